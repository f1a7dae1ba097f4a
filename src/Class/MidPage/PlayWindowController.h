#pragma once
// The detail body's play window (720 x 405): the holder in which the shared
// player plays inline, the play button, a loading cover with its spinner
// until the player is on screen, frame and shadow pictures and the logo.
// It starts inline playback of the page's album (resuming its last played
// episode), plays a chosen episode in the running player, follows the
// player's switch to a recommended album and closes the player when the page
// goes. Main thread only.
#include "Class/MidPage/MidPageCommonViewController.h"
#include "platform/foundation/NotificationCenter.h"

#include <QPointer>

#include <vector>

class QMVideoPlayerViewController;

namespace platform::ui {
class Button;
class ImageView;
class View;
}

class PlayWindowController : public MidPageCommonViewController {
    Q_OBJECT
public:
    PlayWindowController();
    ~PlayWindowController() override;

    // The skeleton (not owned): the source of the enter-source codes.
    void setParentViewController(platform::ui::ViewController* skeleton) { m_parentViewController = skeleton; }
    platform::ui::ViewController* parentPage() const { return m_parentViewController.data(); }

    void loadView() override;
    void viewDidLoad() override;

    // Starts inline playback, resuming the album's last played episode (not
    // for a single video); nothing while it is started already.
    void reloadData() override;
    void reloadDataWithoutResume();
    // Plays the video at (page, index) of the album.
    void playSelectedVideoWithIndexPath(const VideoIndexPath& path);
    void playVideo();
    // The album's information could not be had: no cover, no spinner, the
    // play button gone and the failure said in its place.
    void loadingDataErr();
    // The information came after all: the failure goes and the play button
    // is back.
    void loadingDataRecovered();
    // Tears the shared player down when it plays in this window.
    void closePlayer();
    void cancelLoadingData() override {}
    void startLoadingAnimation();
    void stopLoadingAnimation();

    platform::ui::View* playerHolder() const { return m_playerHolder.data(); }
    platform::ui::Button* playButton() const { return m_playButton.data(); }
    platform::ui::View* loadingView() const { return m_loadingView.data(); }
    platform::ui::ImageView* indicator() const { return m_ind.data(); }
    platform::ui::ImageView* logoImageView() const { return m_logoImageView.data(); }
    // The failure shown by loadingDataErr (none otherwise).
    platform::ui::View* failureView() const { return m_failureView.data(); }
    bool videoPlayerBingShow() const { return m_videoPlayerBingShow; }

    static constexpr const char* kTmpSourceOfChosenEpisode = "1000060001";

private:
    // The shared player when it plays in this window, or null.
    QMVideoPlayerViewController* playerPlayingHere() const;
    void startInlinePlayback(bool resume);
    void removeLoadingCover();
    void releaseLoadingCover();

    QPointer<platform::ui::ViewController> m_parentViewController;
    QPointer<platform::ui::View> m_playerHolder;
    QPointer<platform::ui::Button> m_playButton;
    QPointer<platform::ui::View> m_loadingView;
    QPointer<platform::ui::View> m_failureView;
    QPointer<platform::ui::ImageView> m_ind;
    QPointer<platform::ui::ImageView> m_boundsView;
    QPointer<platform::ui::ImageView> m_shadowView;
    QPointer<platform::ui::ImageView> m_logoImageView;
    bool m_videoPlayerBingShow = false;
    std::vector<platform::ObserverToken> m_observers;
};
