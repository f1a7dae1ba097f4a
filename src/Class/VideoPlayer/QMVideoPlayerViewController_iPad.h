#pragma once
// The tablet's one player screen: the library's shared player controller
// with the tablet's widgets around the video (navigation bar, control panel,
// loading view, background), the side panel of additional functions with
// its share board and download sheet, the pre-roll and pause adverts, the
// login board with the actions it continues, the player toasts, related
// video play, the swipe and volume gestures, and the entries through which
// action addresses start on-line and live videos. Every page presents,
// pauses, resumes and closes the player through the shared instance.
//
// The class is split over files by concern: this file's .cpp holds the
// screen itself; "+Advert", "+AdditionFunctionality", "+LoginAddition"
// (login board and related-video play) and "+GestureAddition" the rest.
//
// Owned by the main thread: every operation, callback and timer runs there.
#include "Class/VideoPlayer/QMPlayerControlPanelHost.h"
#include "Class/VideoPlayer/QMPlayerSettingAdditionFunctionalityView.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "Class/VideoPlayer/QMPlayerVideoManager_iPad.h"
#include "Class/VideoPlayer/QMSeekingGestureRecognizer.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/MainThread.h"

#include <QPointer>

#include <memory>
#include <vector>

class ActionTargets;
class GrowlView;
class LiveVideoItem;

// Posted by the screen (object: the screen).
inline constexpr const char* QMVPVideoPlayerViewControllerWillStartPlay = "the player will start palay";
inline constexpr const char* QMVPVideoPlayerViewControllerWillBeginPlayVideo =
    "QMVPVideoPlayerViewControllerWillBeginPlayVideo";
inline constexpr const char* QMVPVideoPlayerViewControllerNotificationDidPlayRecommendedVideo =
    "QMVPVideoPlayerViewControllerNotificationDidPlayRecommendedVideo";
// userInfo of the will-begin-play notification after a pre-roll advert: the
// whole seconds the advert ran after the main video had become ready.
inline constexpr const char* kPlayAdvertDurationFromFormalVideoPreloadFinished =
    "PlayAdvertDurationFromFormalVideoPreloadFinished";
// Observed: the wireless share asks for the screen and is done with it.
inline constexpr const char* WirelessShareDidReceiveConnectionRequestNotification =
    "WirelessShareDidReceiveConnectionRequestNotification";
inline constexpr const char* kWirelessShareWirelessShareDidEndNotification =
    "kWirelessShareWirelessShareDidEndNotification";

class QMVideoPlayerViewController_iPad : public QMVideoPlayerViewController,
                                         public ASAdvertPlayerViewControllerDelegate,
                                         public QMPlayerSettingAdditionFunctionalityViewDelegate,
                                         public QMPlayerShareBoardDelegate,
                                         public QMPlayerDownloadSelectionSheetDelegate,
                                         public QMPlayerGestureRecognizerDelegate,
                                         public QMPlayerControlPanelHost {
    Q_OBJECT
public:
    // Layout styles of the overlay's boards.
    enum LayoutStyle { LayoutStyleNormal = 0, LayoutStyleSettingBoard = 1, LayoutStylePauseAdvert = 2,
                       LayoutStyleEpisodeList = 3 };
    // Why the login board is open.
    enum LoginReason { LoginReasonNone = 0, LoginReasonShare = 1, LoginReasonFavouriteOrSubscribe = 2,
                       LoginReasonSkipAdvert = 3 };
    // Gesture toasts.
    enum GestureToast { GestureToastForbidden = 0, GestureToastForward = 3, GestureToastBackward = 4 };

    QMVideoPlayerViewController_iPad();
    ~QMVideoPlayerViewController_iPad() override;

    // ------------------------------------------------------------ class entries
    // The one shared screen, made on first use.
    static QMVideoPlayerViewController_iPad* defaultVideoPlayerViewController();
    // The shared screen's playerPlay and playerPause.
    static void sharedPlayerPlay();
    static void sharedPlayerPause();
    // Action addresses: an on-line video (sid as aid) and a live channel;
    // the extra argument is URL-encoded JSON (bad or missing JSON adds nothing).
    static void playActionVideoWithSid(const QString& sid, const QString& cid, const QString& cateCode,
                                       const QString& vid, const QString& moreArg);
    static void playActionLiveVideoWithVid(const QString& vid, const QString& videoUrl, const QString& moreArg);
    // Registers the two entries above as the action layer's class operations
    // "playActionVideoWithSid:cid:cateCode:vid:moreArg:" and
    // "playActionLiveVideoWithVid:videoUrl:moreArg:".
    static void registerActionTargets(ActionTargets& targets);

    // ------------------------------------------------------------ the singing-contest page
    // The next contestant's song, in the contest mode shown.
    void playRurodAvuvuVideo(const std::shared_ptr<CVSingerItem>& item);
    // Covers the video until a vote; without the cover, the contestant's
    // board is refreshed and comes up.
    void showRurodAvuvuMask(bool show);

    // ------------------------------------------------------------ the screen's own operations
    void layoutWidgetsForStyle(int style) override;
    void showNavigationBar();
    void showControlPanel();
    void destorySettingAdditionView();
    void playerResume();
    void playLiveVideo(const std::shared_ptr<LiveVideoItem>& item);
    bool videoPlayerNetworkReachable();
    QString loadingTipString(QMPlayerLoadingKind kind);
    void didReceiveWirelessShareRequest();
    void wirelessShareDidEnd();
    void showUserGuianceOverlay() {}
    void removeUserGuidanceOverlay();
    void userGuidanceOverlayViewDelegateOverlayDidDisappear();

    // ------------------------------------------------------------ hooks of the library screen
    bool videoPlayerWillLoad() override;
    bool videoPlayerWillPlay() override;
    void videoPlayerWillPlayRecommendVideo() override;
    void videoPlayerDidEnd() override;
    bool videoPlayerWillOpenSafari() override;
    void videoPlayerDidLoad() override;
    void videoPlayerWaitingForReplay() override;
    void layoutBackgroundView() override;
    using QMVideoPlayerViewController::showLoadingView;
    void showLoadingView(QMPlayerLoadingKind state, const QString& tip, bool activityIndicator) override;
    void playerOverlayWillBeHidden() override;
    using QMVideoPlayerViewController::showOverlayView;
    void showOverlayView(bool show) override;
    void tick() override;
    bool shouldAutomaticallyHideOverlay() override;
    void registerGestureRecognizer() override;
    void removeGestureRecognizer() override;
    void callPlayerOverlay(platform::ui::GestureRecognizer* tap) override;
    void switchViewModeGesture(int mode, bool gesture) override;
    void videoPlayerWillEnterFullscreen() override;
    void videoPlayerDidEnterFullscreen() override;
    void videoPlayerWillEnterInline() override;
    void videoPlayerDidEnterInline() override;
    bool play() override;
    void resume() override;
    void replay() override;
    void playerPlay() override;
    void playerPause() override;
    using QMVideoPlayerViewController::presentVideoPlayerInViewController;
    void presentVideoPlayerInViewController(platform::ui::ViewController* page, platform::ui::View* hostView) override;
    void videoPlayerWillAppear() override;
    void videoPlayerWillDestory() override;
    void videoPlayerDidDestory() override;
    bool videoPlayerWillLoadRecommendVideo() override;
    bool videoPlayerWillAutoPlay() override;
    void videoPlayerWillLoadOnlineVideo(bool load, bool automatic) override;
    bool playerShouldPlay() override;
    void playerPlaybackDidFailed(QMMoviePlayerControl* player) override;
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer* recognizer) override;

    // ------------------------------------------------------------ adverts
    void tryLoadAdvert();
    void advertManagerRequestFinished(const platform::Notification& note);
    void forbidVideoControlWhenAd();
    void advertPlayerFinished();
    bool checkUserIsVIP();
    // The member check's skip, without the resume: for a member, ends the
    // pre-roll on screen, or drops the one that has just arrived
    // (`advertArrived`) before anything of it shows, with the toast when an
    // advert was cut. True for a member.
    bool skipAdvertForMember(bool advertArrived);
    void showAdvertWebPosterView(const QString& address);
    void showPauseAdvertBoard(bool show) override;
    void layoutAdvertBoard();
    bool shouldLoadAdvert();
    void advertPlayerViewControllerShowWebView(ASAdvertPlayerViewController_iPad* player,
                                               const ASAdvertItemPtr& item) override;
    void advertPlayerViewControllerPlaybackFinished(ASAdvertPlayerViewController_iPad* player) override;
    void advertPlayerViewControllerPlaybackFailed(ASAdvertPlayerViewController_iPad* player) override;
    void advertPlayerViewControllerDelegateAlertSkipAdvert(ASAdvertPlayerViewController_iPad* player) override;
    void advertPlayerViewControllerPreparedLoadDidFinished(ASAdvertPlayerViewController_iPad* player) override;
    bool advertPlayerViewControllerResponedToClick(ASAdvertPlayerViewController_iPad* player,
                                                   platform::ui::Point at) override;
    void advertWebPosterViewDelegateDidClosed(ASAdvertWebPosterView* view);
    void advertImageLoadDidFinished(ASAdvertView* view);
    void advertImageClicked(const QString& address);
    void advertImageShouldbeRemoved(ASAdvertView* view);

    // ------------------------------------------------------------ side panel, share board, download sheet
    void initAdditionFunctionalityView();
    void showAdditionFunctionaltyView(bool show);
    void destoryAdditionFunctionaltyView();
    void showTipView(const QString& text, bool successed) override;
    void shareAlbum() override;
    void closeShareBoard();
    void userNotLogin() override;
    void shareSuccess() override;
    void shareFailed() override;
    void sendingPostCommentInfo() override {}
    void shareManagerViewClosed() override;
    void showMidPageDownloadSelectionVC();
    void closeDownloadSelectionViewController() override;
    void downloadPlayerItem(const QMPlayerVideoItemPtr& item, std::function<void()> successCompletion);
    void playerSettingAdditionFunctionalityViewDelegateDownloadVideo(
        QMPlayerSettingAdditionFunctionalityView* view) override;
    bool playerSettingAdditionFunctionalityViewDelegateCurrentVideoDownloadState() override;
    void playerVideoFavouriteStatusChanged(bool changed) override;
    void playerVideoSubscribedStatusChanged(bool changed) override;

    // ------------------------------------------------------------ login board and related videos
    void showLoginBoard(int reason);
    void loginViewDidRemoveUI();
    void closeLoginBoard();
    void playRecommandCategoryVideo(const VideoAlbumPtr& album, std::function<void()> completion);
    void playRecommandCategoryVideo(const VideoAlbumPtr& album) { playRecommandCategoryVideo(album, {}); }
    void resetPlayerVideoWithCategoryVideo(const VideoAlbumPtr& album) { playRecommandCategoryVideo(album, {}); }
    void videoPlayerRecommenedVideoDidLoad();

    // ------------------------------------------------------------ gestures
    void registerSeekingPlayGesture();
    void removeSeekingPlayGesture();
    void configRecognizerRect();
    void gestureSeekingPlay(platform::ui::GestureRecognizer* recognizer);
    void gestureAdjustVolume(platform::ui::GestureRecognizer* recognizer);
    float playbackTimeForSeeingDirection(unsigned direction);
    void showGrowlViewWithGestureType(int type);
    bool playerGestureDelegateWillBeginRecognizer(platform::ui::GestureRecognizer* recognizer) override;

    // ------------------------------------------------------------ state
    // The play request's tablet manager (null without one).
    QMPlayerVideoManager_iPadPtr tabletVideoManager() const;
    QMPlayerControlPanelInterface* controlPanel() const { return m_controlPanel.get(); }
    QMPlayerNavigationBarInterface* navigationBar() const { return m_navigationBar.get(); }
    QMPlayerSettingAdditionFunctionalityView* settingAdditionView() const { return m_settingAdditionView.data(); }
    ASAdvertPlayerViewController_iPad* advertPlayerVC() const { return m_advertPlayerVC.get(); }
    ASAdvertWebPosterView* advertWebPosterView() const { return m_advertWebPosterView.get(); }
    ASAdvertView* pauseAdvertView() const { return m_pauseAdvertView.get(); }
    QMPlayerShareBoard* shareMgrViewCtrl() const { return m_shareMgrViewCtrl.get(); }
    QMPlayerDownloadSelectionSheet* downloadSelectionViewCtrl() const { return m_downloadSelectionViewCtrl.get(); }
    QMSeekingGestureRecognizer* forwardPlayGestureRecognizer() const { return m_forwardPlayGestureRecognizer.data(); }
    QMSeekingGestureRecognizer* backwardPlayGestureRecognizer() const { return m_backwardPlayGestureRecognizer.data(); }
    platform::ui::PanGestureRecognizer* adjustVolumeGestureRecognizer() const
    {
        return m_adjustVolumeGestureRecognizer.data();
    }
    bool beingShowAd() const { return m_beingShowAd; }
    bool shareBoardShowing() const { return m_shareBoardShowing; }
    int showLoginBoardReason() const { return m_showLoginBoardReason; }
    bool isShowingLoginBoard() const { return m_isShowingLoginBoard; }
    bool beWillLoadRecommenedVideo() const { return m_beWillLoadRecommenedVideo; }
    bool beingShowPauseAdvertBoard() const { return m_beingShowPauseAdvertBoard; }
    bool shouldPausedAdvertPlayer() const { return m_shouldPausedAdvertPlayer; }
    platform::ui::View* userGuidanceOverlay() const { return m_userGuidanceOverlay.data(); }
    GrowlView* gestureGrowlView() const;

private:
    void registerTabletNotifications();
    // The advert request of the current item for that advert type.
    AdRequestItem advertRequest(int type) const;
    // A share ended: its toast, play again 0.5 s later, the board closed.
    void finishShare(const QString& message, bool successed);
    QMPlayerSingingContestMode& contest();
    bool isSingingContest() const { return isVideoPlayerType(QMPlayerTypeSingingContest); }
    bool hasNetwork() const;
    void logWithCurrentItem(void (*log)(const QString&, const QString&));
    // Takes the object's view off the screen and drops both.
    template <class T>
    static void drop(std::unique_ptr<T>& object);
    // The same for an object that may be inside one of its own calls: the
    // object itself goes on a later pass of the main loop.
    template <class T>
    static void dropLater(std::unique_ptr<T>& object);
    const void* ownDelayedCalls() const { return &m_delayedCallsTag; }

    bool m_beingShowAd = false;
    bool m_shareBoardShowing = false;
    QPointer<QMSeekingGestureRecognizer> m_forwardPlayGestureRecognizer;
    QPointer<QMSeekingGestureRecognizer> m_backwardPlayGestureRecognizer;
    QPointer<platform::ui::PanGestureRecognizer> m_adjustVolumeGestureRecognizer;
    float m_initialVolume = 0;
    std::unique_ptr<QMPlayerControlPanelInterface> m_controlPanel;
    std::unique_ptr<QMPlayerNavigationBarInterface> m_navigationBar;
    std::unique_ptr<QMPlayerLoadingViewInterface> m_loadingView;
    QPointer<QMPlayerSettingAdditionFunctionalityView> m_settingAdditionView;
    std::unique_ptr<QMPlayerDownloadSelectionSheet> m_downloadSelectionViewCtrl;
    std::unique_ptr<ASAdvertPlayerViewController_iPad> m_advertPlayerVC;
    std::unique_ptr<ASAdvertWebPosterView> m_advertWebPosterView;
    std::unique_ptr<QMPlayerShareBoard> m_shareMgrViewCtrl;
    QPointer<platform::ui::View> m_userGuidanceOverlay;
    std::unique_ptr<QMPlayerSingingContestMode> m_contest;
    // Category values, dropped when the player closes.
    int m_showLoginBoardReason = LoginReasonNone;
    bool m_isShowingLoginBoard = false;
    QPointer<GrowlView> m_gestureGrowlView;
    bool m_beWillLoadRecommenedVideo = false;
    std::unique_ptr<ASAdvertView> m_pauseAdvertView;
    bool m_beingShowPauseAdvertBoard = false;
    bool m_shouldPausedAdvertPlayer = false;
    platform::ObserverToken m_advertRequestObserver;
    platform::ObserverToken m_loginObserver;
    std::vector<platform::ObserverToken> m_tabletObservers;
    char m_delayedCallsTag = 0;
};

template <class T>
void QMVideoPlayerViewController_iPad::drop(std::unique_ptr<T>& object)
{
    if (!object)
        return;
    QPointer<platform::ui::View> view = object->view();
    object.reset();
    if (view) {
        view->removeFromSuperview();
        view->deleteLater();
    }
}

template <class T>
void QMVideoPlayerViewController_iPad::dropLater(std::unique_ptr<T>& object)
{
    if (!object)
        return;
    std::shared_ptr<T> leaving(object.release());
    QPointer<platform::ui::View> view = leaving->view();
    if (view) {
        view->removeFromSuperview();
        view->deleteLater();
    }
    platform::mainthread::async([leaving] {});
}
