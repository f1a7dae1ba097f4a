#pragma once
// The strip of playback controls over the video: turns taps into commands on
// the player controller, keeps the play button in step with the play state,
// reports some actions to a delegate and keeps the overlay visible while the
// user acts. The tablet panel lays the widgets out and adds its own.
//
// Owned by the main thread.
#include "modules/VideoPlayer/Controls/QMPlayerProgressBar.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"
#include "platform/ui/Button.h"
#include "modules/VideoPlayer/Controls/QMVideoDefinitionListView.h"

#include <QPointer>

namespace platform::ui {
class Button;
}
class QMVideoDefinitionListView;
class QMPlayerControlPanel;

// Play commands of the panel.
enum QMPlayerControlCommand : int {
    QMPlayerControlPlay = 1099,
    QMPlayerControlPause = 1100,
    QMPlayerControlNextVideo = 20101,
    QMPlayerControlPreviousVideo = 20103,
};

inline constexpr const char* QMPlayerControlPanelPlaybackStateDidChange = "QMPlayerControlPanelPlaybackStateDidChange";

class QMPlayerControlPanelDelegate {
public:
    virtual ~QMPlayerControlPanelDelegate() = default;
    virtual void controlPanelDelegatePlaybackStateDidChange(QMPlayerControlPanel* panel) { Q_UNUSED(panel); }
    virtual void controlPanelDidSelectVideoItem(QMPlayerControlPanel* panel, const QMPlayerVideoItemPtr& item)
    {
        Q_UNUSED(panel); Q_UNUSED(item);
    }
    virtual void controlPanelDidSelectDefinition(QMPlayerControlPanel* panel, int definition)
    {
        Q_UNUSED(panel); Q_UNUSED(definition);
    }
    virtual void controlPanelDidSelectAirPlay(QMPlayerControlPanel* panel) { Q_UNUSED(panel); }
};

class QMPlayerControlPanel : public platform::ui::View, public QMPlayerProgressBarDelegate {
    Q_OBJECT
public:
    explicit QMPlayerControlPanel(QMVideoPlayerViewController* controller);
    ~QMPlayerControlPanel() override;

    QMVideoPlayerViewController* videoPlayerVC() const { return m_videoPlayerVC.get(); }
    QMPlayerControlPanelDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QMPlayerControlPanelDelegate* delegate, QObject* guard) { m_delegate.set(delegate, guard); }
    // What the user last asked for, in the movie player's playback states:
    // playing or paused.
    static constexpr int kUserPlaying = int(platform::media::MoviePlaybackState::Playing);
    static constexpr int kUserPaused = int(platform::media::MoviePlaybackState::Paused);
    int getUserPlaybackState() const { return m_userPlaybackState; }

    void playControl(int command);
    void play(int command);
    void selectVideo(int order);
    void selectAirPlay();
    virtual void selectVideoDefinition(int definition);
    virtual bool isControlPanelActivating() const;
    virtual void videoDefinitionDidChange();
    void playerPlaybackStateDidChanged();
    // A video that failed plays nothing: the button offers play (which tries
    // it again), never pause.
    void playerPlaybackDidFail();
    void updatePlayBtnState();
    void updatePreAndNxtBtnState();
    void playerProgressBarDidChangePlaybackTime(QMPlayerProgressBar* bar) override;
    float currentPlayerPlaybackTime() const;

    virtual void layoutWidgets() {}
    virtual void reloadData() {}
    virtual void removeAssistantViews() {}
    virtual int videoItemIndex(const QMPlayerVideoItemPtr& item) const
    {
        Q_UNUSED(item);
        return -9999;
    }
    virtual QMPlayerVideoItemPtr videoItemWithIndex(int index) const
    {
        Q_UNUSED(index);
        return nullptr;
    }

    QMPlayerProgressBar* progressBar() const { return m_progressBar.data(); }
    platform::ui::Button* playBtn() const { return m_playBtn.data(); }
    platform::ui::Button* preBtn() const { return m_preBtn.data(); }
    platform::ui::Button* nxtBtn() const { return m_nxtBtn.data(); }
    platform::ui::Button* definitionBtn() const { return m_definitionBtn.data(); }
    QMVideoDefinitionListView* definitionListView() const { return m_definitionList.data(); }

protected:
    // The play-request manager of the controller (null when it has none).
    QMPlayerVideoManager* playManager() const;

    platform::GuardedPtr<QMVideoPlayerViewController> m_videoPlayerVC;
    platform::ui::WeakRef<QMPlayerControlPanelDelegate> m_delegate;
    int m_userPlaybackState = kUserPlaying;
    QPointer<QMPlayerProgressBar> m_progressBar;
    QPointer<platform::ui::Button> m_playBtn;
    QPointer<platform::ui::Button> m_preBtn;
    QPointer<platform::ui::Button> m_nxtBtn;
    QPointer<platform::ui::Button> m_definitionBtn;
    QPointer<QMVideoDefinitionListView> m_definitionList;

private:
    std::vector<platform::ObserverToken> m_observers;
};
