#pragma once
// The detail body, the top of the detail page's inner stack: it lays out the
// play window (the shared player inline), the list window (episode list over
// the recommendations) and the information panel, loads the album's
// information and production data, starts inline playback as soon as the
// information is there, and follows the shared player to position the
// episode list, reload the recommendations, retitle a single video's page and
// refresh the tool bar. Main thread only.
#include "Class/MidPage/AnimationController.h"
#include "Class/MidPage/MidPageCommonViewController.h"
#include "platform/foundation/NotificationCenter.h"

#include <QPointer>
#include <QVariantList>

#include <memory>
#include <optional>
#include <vector>

class BasicInfoCommentPanelViewController;
class MidPageToolBarViewController;
class PlayWindowController;
class VideoListRecommendWindowController;

inline constexpr const char* kVideoListPlayCurrentVideoNoti = "kVideoListPlayCurrentVideoNoti";

// Which loads of the body have ended.
enum MidPageDataMask : unsigned {
    MidPageDataAlbumInfoLoaded = 0x10000,
    MidPageDataAlbumInfoFailed = 0x20000,
    MidPageDataUsingDataLoaded = 0x40000,
    MidPageDataUsingDataFailed = 0x80000,
};

class MidPageDetailsViewController : public MidPageCommonViewController,
                                     public VideoAlbumObserver,
                                     public AnimationDelegate {
    Q_OBJECT
public:
    MidPageDetailsViewController();
    ~MidPageDetailsViewController() override;

    // Not owned: the skeleton's base page and the skeleton.
    void setBaseViewContrller(platform::ui::ViewController* base) { m_baseViewContrller = base; }
    platform::ui::ViewController* baseViewContrller() const { return m_baseViewContrller.data(); }
    void setSuperViewCtrl(platform::ui::ViewController* skeleton) { m_superViewCtrl = skeleton; }
    platform::ui::ViewController* superViewCtrl() const { return m_superViewCtrl.data(); }
    // The skeleton's tool bar (not owned: the skeleton keeps it).
    // The skeleton's tool bar (not owned); it goes with the skeleton's view.
    void setOperationBarCtrl(MidPageToolBarViewController* bar);
    MidPageToolBarViewController* operationBarCtrl() const;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;

    void setVideoAlbum(const VideoAlbumPtr& album) override;
    void setupUi() override;
    void reloadData() override;
    void cancelLoadingData() override;
    // The page's retry: what failed to load (the album's information and
    // production data) loads again, as on opening. Its success clears what
    // the failure left: the play window's tip, the list's error, the tool
    // bar's refused download, the comments' failure.
    void retryLoadingData();
    void refreshWithVideoAlbum(const VideoAlbumPtr& album);
    void closePlayer();
    // The body's view drawn into a picture of its size.
    QImage duplicateViewImage();
    // Play orders and vids of the album's videos in the local play history.
    QVariantList playedVideos();
    QVariantList playedVideosWithVid();

    PlayWindowController* playWindowCtrl() const { return m_playWindowCtrl.get(); }
    VideoListRecommendWindowController* videoListRcmdWndCtrl() const { return m_videoListRcmdWndCtrl.get(); }
    BasicInfoCommentPanelViewController* infoCommentPanelViewCtrl() const { return m_infoCommentPanelViewCtrl.get(); }
    unsigned dataRequestingResultMask() const { return m_dataRequestingResultMask; }
    bool refresh() const { return m_refresh; }
    bool isLocatedVideo() const { return m_isLocatedVideo; }
    bool playerDataPrepared() const { return m_playerDataPrepared; }
    bool shouldRefreshSubscribeStateWhenPlaying() const { return m_shouldRefreshSubscribeStateWhenPlaying; }

    // ------------------------------------------------------------ album observer
    bool videoAlbumShouldClearVideoItems(VideoAlbum&) override { return true; }
    void videoAlbumLoadAlbumInfo(VideoAlbum& album, const VideoAlbumInfoPtr& info, bool success) override;
    void videoAlbumLoadVideoItem(VideoAlbum& album, const VideoItemPtr& item, int vid, bool success) override;
    void videoAlbumLoadUsingData(VideoAlbum& album, const VideoAlbumUsingData& data, bool success) override;

    // ------------------------------------------------------------ the fly animation
    void animationDidStart() override;
    void animationDidStop() override;

private:
    void makeListWindowAndInfoPanel();
    void finishLoadVideoInfoWithSuccess(bool success);
    void stopObservingAlbumWhenDone();
    void observeAlbum();
    void stopObservingAlbum();
    void registerNotifications();
    void observeSeriesUpdate();
    void playerVideoItemDidLoad();
    void locateVideoList();
    void dropPlayedVideos();
    // The skeleton's title names the album's current episode.
    void showTitle();
    bool isBodyAlbum(const VideoAlbum& album) const { return videoAlbum().get() == &album; }

    QPointer<platform::ui::ViewController> m_baseViewContrller;
    QPointer<platform::ui::ViewController> m_superViewCtrl;
    QPointer<MidPageToolBarViewController> m_operationBarCtrl;
    std::unique_ptr<PlayWindowController> m_playWindowCtrl;
    std::unique_ptr<VideoListRecommendWindowController> m_videoListRcmdWndCtrl;
    std::unique_ptr<BasicInfoCommentPanelViewController> m_infoCommentPanelViewCtrl;
    std::optional<QVariantList> m_playedVideos;
    std::optional<QVariantList> m_playedVideosWithVid;
    unsigned m_dataRequestingResultMask = 0;
    bool m_refresh = false;
    bool m_isLocatedVideo = false;
    bool m_shouldRefreshSubscribeStateWhenPlaying = false;
    bool m_playerDataPrepared = false;
    // The album's information failed and its failure is shown.
    bool m_loadFailureShown = false;
    VideoAlbum* m_observedAlbum = nullptr;
    std::vector<platform::ObserverToken> m_observers;
    platform::ObserverToken m_seriesUpdateObserver;
};
