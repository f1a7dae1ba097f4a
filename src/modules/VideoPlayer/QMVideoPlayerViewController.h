#pragma once
// The player screen of the player library: the one shared controller through
// which every video of the client plays, modally over a page (full screen) or
// inline in a host view of a page (and from there full screen and back). It
// takes a play request, waits for its item data (with a waiting overlay over
// the page and a 30 s time-out), plays the item in one movie player kept
// across videos, keeps the play state the user asked for apart from the movie
// player's, runs a 0.1 s view timer (open time-out, overlay auto-hide,
// preloading of the next video), reacts to the movie player's events and the
// end of each video, and closes. The tablet edition subclasses it and
// overrides the hooks (the virtual operations below).
//
// Owned by the main thread: every operation, callback and timer runs there.
#include "modules/Utility/Classes/GrowlView/CustomProgressHUD.h"
#include "modules/VideoPlayer/QMMoviePlayerControl.h"
#include "modules/VideoPlayer/QMPlayerDataManager.h"
#include "modules/VideoPlayer/QMPlayerLoadingKind.h"
#include "modules/VideoPlayer/PlayerEngineNeighbours.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <functional>
#include <mutex>
#include <vector>

// Notifications of the screen (object: the controller unless said otherwise).
inline constexpr const char* QMVideoPlayerViewControllerWillBePresentedNotification =
    "QMVideoPlayerViewControllerWillBePresentedNotification";
inline constexpr const char* QMVideoPlayerViewControllerHasBeenClosedNotification =
    "QMVideoPlayerViewControllerHasBeenClosedNotification";
inline constexpr const char* QMVideoPlayerVideoItemDidLoadNotification = "QMVideoPlayerVideoItemDidLoadNotification";
inline constexpr const char* QMVideoPlayerPlaybackStateDidChangeNotification =
    "QMVideoPlayerPlaybackStateDidChangeNotification";
inline constexpr const char* QMVideoPlayerVideoItemDefinitionDidChangeNotification =
    "QMVideoPlayerVideoItemDefinitionDidChangeNotification";
inline constexpr const char* QMVideoPlayerVideoItemPreloadDidFinishedNotfication =
    "QMVideoPlayerVideoItemPreloadDidFinishedNotfication";
inline constexpr const char* QMVideoPlayerLoadStateDidChangeNotification = "QMVideoPlayerLoadStateDidChangeNotification";
// Object: none.
inline constexpr const char* QMVideoPlayerVideoItemDurationAvailableNotification =
    "QMVideoPlayerVideoItemDurationAvailableNotification";
inline constexpr const char* QMVideoPlayerVideoItemPlaybackDidFinishedNotification =
    "QMVideoPlayerVideoItemPlaybackDidFinishedNotification";
inline constexpr const char* QMVideoPlayerVideoItemPlaybackDidFailedNotfication =
    "QMVideoPlayerVideoItemPlaybackDidFailedNotfication";
inline constexpr const char* QMVideoPlayerVidewModeDidChangeNotification = "QMVideoPlayerVidewModeDidChangeNotification";
inline constexpr const char* QMVideoPlayerDidEnterFullscreenNotification = "QMVideoPlayerDidEnterFullscreenNotification";
inline constexpr const char* QMVideoPlayerScreenDidEnterInlineNotification = "QMVideoPlayerDidEnterInlineNotification";
// Observed: any part of the client that wants the controls shown.
inline constexpr const char* QMVideoPlayerShowOverlayNotification = "QMVideoPlayerShowOverlayNotification";
inline constexpr const char* QMVideoPlayerSkipVideoTailNotification = "QMVideoPlayerSkipVideoTailNotification";


// The player area: clips to its bounds, clear.
class QMVideoPlayerView : public platform::ui::View {
public:
    explicit QMVideoPlayerView(const platform::ui::Rect& frame = {});
};

// The waiting view of the subclass, as far as the base uses it.
class QMPlayerLoadingView {
public:
    virtual ~QMPlayerLoadingView() = default;
    virtual void dismissLoadingView() = 0;
};

// The picture slideshow of a music album, as the screen drives it: its view
// lies over the movie and shows the picture of each play position.
class QMMusicAlbumSlideshow {
public:
    virtual ~QMMusicAlbumSlideshow() = default;
    virtual platform::ui::View* view() = 0;
    virtual void showPictureOnTime(float seconds) = 0;
};
// Makes a slideshow with the movie's frame, the picture addresses and
// whether the video plays from a downloaded file.
using QMMusicAlbumSlideshowFactory = std::function<std::unique_ptr<QMMusicAlbumSlideshow>(
    const platform::ui::Rect& frame, const QStringList& pictures, bool isLocalPlay)>;

class QMVideoPlayerViewController : public platform::ui::ViewController,
                                    public QMMoviePlayerEvents,
                                    public TrackedPlayerScreen,
                                    public platform::ui::GestureRecognizerDelegate,
                                    public platform::Guarded {
public:
    QMVideoPlayerViewController();
    ~QMVideoPlayerViewController() override;

    // ------------------------------------------------------------ shared instance
    // The shared controller of the library, made on first use.
    static QMVideoPlayerViewController* defaultVideoPlayerViewController();
    // The shared controller of the device's edition: the controller class
    // registered as "QMVideoPlayerViewController_iPad" on the tablet (else
    // "..._iPhone"); null when that class is not registered.
    static QMVideoPlayerViewController* defaultVideoPlayer();
    // Registers the factory of the shared controller of a class name (an
    // empty factory takes the name back).
    static void registerSharedController(const QString& className,
                                         std::function<QMVideoPlayerViewController*()> factory);
    // The factory registered for a class name (empty when none is), so that
    // a caller that replaces a registration can put it back.
    static std::function<QMVideoPlayerViewController*()> sharedControllerFactory(const QString& className);
    static bool isBeingShowed();
    // Deletes the shared controllers (each with its player) and clears the
    // class flags: at exit before the windows go, and with the Engines stage.
    static void destroySharedControllers();
    static void resetSharedForTesting() { destroySharedControllers(); }
    static bool beingPresented() { return s_beingPresented; }
    static bool willBePresented() { return s_willBePresented; }
    static void setWillBePresented(bool on) { s_willBePresented = on; }

    // ------------------------------------------------------------ presentation and closing
    virtual void presentVideoPlayerInViewController(platform::ui::ViewController* page, platform::ui::View* hostView);
    void presentVideoPlayerInViewController(platform::ui::ViewController* page);
    virtual void videoPlayerWillAsyload();
    virtual void videoPlayerWillAppear();
    void dismissPlayerViewControllerWithCompletion(std::function<void()> completion);
    // Dismissing the screen closes it as dismissPlayerViewControllerWithCompletion
    // does (without or with the callback); the animation flag does not count.
    void dismissModalViewControllerAnimated(bool animated) override;
    void dismissViewControllerAnimated(bool animated, std::function<void()> completion = {}) override;
    void destoryVideoPlayerWithCompletion(std::function<void()> completion);
    virtual void videoPlayerWillDestory();
    virtual void videoPlayerDidDestory();
    virtual void videoPlayerOpenFailed();

    // ------------------------------------------------------------ loading and play control
    void playVideoWithManager(QMPlayerDataManagerPtr manager, std::function<void()> completion);
    void videoPlayerPreparedPlayVideo();
    void videoPlayerPlayUncopyrightVideo();
    virtual bool videoPlayerWillLoad();
    virtual void videoPlayerWillPlayRecommendVideo() {}
    void playVideo(const QMPlayerVideoItemPtr& item, float initPlaybackTime);
    void generateVideoPlayer(const QMPlayerVideoItemPtr& item, float initPlaybackTime);
    virtual void videoPlayerDidLoad();
    virtual bool videoPlayerWillPlay();
    virtual void videoPlayerDidPlay();
    virtual bool videoPlayerWillOpenSafari();
    virtual bool play();
    void pause();
    virtual void playerPlay();
    virtual void playerPause();
    // Holds the screen while its page is out of sight (another tab, a page
    // pushed or presented over it: the host view's page heard to disappear)
    // or a page or panel lies over it (`QMPlayerCovers`), and lets it go once
    // neither is so. Held, the screen pauses its video and its advert and
    // starts nothing, nor goes on to the next video, nor loads one whose
    // data comes meanwhile; let go, it plays on if it played when it was
    // held, and loads or goes on to the next video if one came or ended. While held it does not hold the idle timer off. Run by itself
    // when a page appears or disappears, when a cover is laid or lifted and
    // when the screen shows in a host.
    void updateHold();
    bool isHeld() const { return m_held; }
    virtual void resume();
    virtual void replay();
    void stop();
    void exitPlayerVideo();
    void playVideoWithOrder(int order);
    void playerPlayVideo(int vid);
    void seek(float seconds);
    virtual bool playerShouldPlay();
    void videoPlayerSwitchVideoDefinition(int definition);
    void playVideoWithNewDefinitionURL();
    virtual void tick();
    void detachPlayerState();
    virtual bool videoPlayerWillLoadRecommendVideo() { return true; }

    // ------------------------------------------------------------ end of video
    virtual void videoPlayerDidEnd();
    virtual bool videoPlayerWillAutoPlay();
    bool shouldAutoCloseVideoPlayer();
    virtual void videoPlayerWillLoadOnlineVideo(bool load, bool automatic);
    virtual void videoPlayerWaitingForReplay();
    void videoPlayerAutoSkipVideoTail();

    // ------------------------------------------------------------ application and network
    virtual void appsWillEnterBackground();
    void appsDidEnterBackground();
    void appsWillEnterForground();
    void appsDidEnterForground();
    void appsWillTerminal();
    void reachabilityChangedNotification();

    // ------------------------------------------------------------ movie-player events
    void playerDurationAvailable(QMMoviePlayerControl* player) override;
    void playerIsPreparedToPlay(QMMoviePlayerControl* player) override;
    void playerLoadStateDidChanged(QMMoviePlayerControl* player) override;
    void playerPlaybackStateDidChanged(QMMoviePlayerControl* player) override;
    void playerPlaybackDidFinished(QMMoviePlayerControl* player, int reason, double playbackTime) override;
    void playerPlaybackDidFailed(QMMoviePlayerControl* player) override;
    bool playerPlaybackError(QMMoviePlayerControl* player, const std::optional<QVariantMap>& userInfo) override;
    void playerAirPlayVideoActiveDidChange(QMMoviePlayerControl* player) override;
    void playerHDMIPlayVideoActiveDidChange(QMMoviePlayerControl* player) override;

    // ------------------------------------------------------------ views and overlay
    QMVideoPlayerView* videoPlayerView();
    virtual void layoutOverlayView();
    virtual void layoutBackgroundView() {}
    void showLoadingView(QMPlayerLoadingKind state);
    virtual void showLoadingView(QMPlayerLoadingKind state, const QString& tip, bool activityIndicator);
    void dismissLoadingView();
    void videoPlayerIsLoading(bool loading) { m_isPlayerLoading = loading; }
    virtual void playerOverlayWillBeHidden() {}
    void showOverlayView(bool show, std::function<void()> completion);
    virtual void showOverlayView(bool show);
    void videoPlayerShowOverlay();
    virtual bool shouldAutomaticallyHideOverlay() { return true; }
    virtual void registerGestureRecognizer();
    virtual void removeGestureRecognizer();
    void pinchTouchAction(platform::ui::PinchGestureRecognizer* pinch);
    virtual void callPlayerOverlay(platform::ui::GestureRecognizer* tap);
    void playerPlaybackControl(platform::ui::GestureRecognizer* tap);
    bool gestureRecognizerShouldBegin(platform::ui::GestureRecognizer* recognizer) override;

    // ------------------------------------------------------------ view modes
    void switchViewMode(int mode, std::function<void()> completion);
    void switchViewMode(int mode) { switchViewMode(mode, {}); }
    virtual void switchViewModeGesture(int mode, bool gesture);
    virtual void videoPlayerWillEnterFullscreen() {}
    virtual void videoPlayerDidEnterFullscreen();
    virtual void videoPlayerWillEnterInline();
    virtual void videoPlayerDidEnterInline();

    // ------------------------------------------------------------ external display and AirPlay
    void setSupportHDMI(bool on);
    bool isSupportHDMI() const { return m_supportHDMI; }
    void setSupportAirPlay(bool on);
    bool isSupportAirPlay() const { return m_supportAirPlay; }
    bool isHDMIVideoActive() const;
    bool isAirPlayVideoActive() const;

    // ------------------------------------------------------------ state queries
    QMPlayerVideoItemPtr currentPlayerVideoItem() const;
    float currentPlayerPlaybackTime();
    double playerVideoDuration() const override;
    int currentPlayerLoadState() const;
    int currentPlayerPlayState() const;
    int playerScalingMode() const;
    float playerInitialPlaybackTime() const;
    bool isPlayerPreloadDidFinished() const;
    bool isPlayerActiviting() const;
    bool isPlayerStopped() const;
    // Whether the current video failed to load and the player shows its
    // failure tip (until a new load of a video starts).
    bool isPlaybackFailed() const { return m_loadFailureShown; }
    bool isLocaPlay() const;
    bool isLivePlay() const;
    bool isVideoPlayerType(int mask) const;
    int videoPlayerType() const;

    // ------------------------------------------------------------ the tracked screen
    std::optional<PlayerVideoFacts> currentVideoItem() const override;
    bool hasPlayRequest() const override { return bool(m_videoManager); }
    int playerType() const override { return videoPlayerType(); }
    QVariantMap playRequestUserInfo() const override;
    double currentPlaybackTime() const override;
    int viewMode() const override { return m_viewMode; }
    QVariantMap localServiceTSFileStatusInfo() const override { return {}; }

    // ------------------------------------------------------------ properties
    int timerCount = 0;
    QMPlayerLoadingView* loadingView = nullptr;
    std::function<void()> destoryCompletion;
    void setViewMode(int mode) { m_viewMode = mode; }
    bool playerDestorying = false;
    platform::ui::ViewController* container() const { return m_container.data(); }
    void setContainer(platform::ui::ViewController* page) { m_container = page; }
    platform::ui::View* containerView() const { return m_containerView.data(); }
    void setContainerView(platform::ui::View* view) { m_containerView = view; }
    // The page the host view belongs to (the one it names, else the
    // controller of the nearest view around it); null full screen.
    platform::ui::ViewController* hostPage() const;
    bool synchPlaybackStateWithUserControlState = true;
    bool isPlayerLoading() const { return m_isPlayerLoading; }
    bool videoPlayerBeingAsynchronousPresent = false;
    bool supportDoubleClickGesture = true;
    double switchViewModeAnimationDuration = 0.3;
    QMMoviePlayerControl* videoPlayer() const { return m_videoPlayer.get(); }
    // The slideshow of a music album's pictures: made by the registered maker
    // on the first tick whose item has pictures, fed the play position on
    // every tick; dropped (null) by whoever ends the video.
    QMMusicAlbumSlideshow* musicAlbumVC() const { return m_musicAlbumVC.get(); }
    void setMusicAlbumVC(std::unique_ptr<QMMusicAlbumSlideshow> slideshow);
    static void setMusicAlbumSlideshowFactory(QMMusicAlbumSlideshowFactory factory);
    bool shouldBlockPlayerTOPlay = false;
    platform::ui::View* backgrounddView() const { return m_backgroundView.data(); }
    void setBackgrounddView(platform::ui::View* view) { m_backgroundView = view; }
    bool isSupportAutoHiddenOverlay() const { return m_supportAutoHiddenOverlay; }
    void setSupportAutoHiddenOverlay(bool on) { m_supportAutoHiddenOverlay = on; }
    CustomProgressHUD* asyncPresentPlayerLoadingView() const { return m_asyncPresentPlayerLoadingView.data(); }
    bool isBeingBackgroundMode = false;
    const QMPlayerDataManagerPtr& videoManager() const { return m_videoManager; }
    void setVideoManager(QMPlayerDataManagerPtr manager) { m_videoManager = std::move(manager); }
    bool canDismissVideoPlayer = true;
    bool supportReplayMode = false;
    bool willAsynchronousPresentVideoPlayer() const { return m_asynchronousPresentVideoPlayer; }
    void setAsynchronousPresentVideoPlayer(bool on) { m_asynchronousPresentVideoPlayer = on; }
    platform::ui::View* overlay() const { return m_overlay.data(); }

    // The movie player's maker (the real movie player by default; tests).
    void setMoviePlayerFactory(QMMoviePlayerFactory factory) { m_moviePlayerFactory = std::move(factory); }
    // Ticks counted while an asynchronous presentation waits.
    int asyncPresentTimerCount() const { return m_videoPlayerAsyncPresentTimerCount; }
    bool isBeingAsynchronousPresentVideoPlayer() const { return m_beingAsynchronousPresentVideoPlayer; }
    int recordPlaybackState() const { return m_recordPlaybackState; }

    // Whether the view timer runs: from a presentation or a load to the close.
    bool viewTimerRunning() const { return m_viewTimer.isValid(); }

    void viewDidLoad() override;
    void viewDidUnload() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

protected:
    virtual void registerNotification();
    void registerViewTimer();
    bool hasVideo() const;
    double remainingSeconds();
    // The whole play-state of the screen.
    int m_currentPlayerPlayState = 2;
    int m_recordPlaybackState = 1;
    bool m_isBeingRecordPlaybackStatePause = false;
    bool m_videoPlayerWillPlay = false;
    bool m_willAutoPlayRecommendVideo = false;
    float m_recordCurrentPlayerPlaybackTime = 0;
    bool m_shouldRecoverFromBackground = false;
    bool m_held = false;
    // The host view's page was heard to disappear (and not to appear since).
    bool m_pageHidden = false;
    // A video ended while the page was hidden: the next one comes when it shows.
    bool m_advanceWhenShown = false;
    // A video's data came while held: it loads when the page shows.
    bool m_loadWhenShown = false;
    // Whether the held video held the idle timer off (given back while held).
    bool m_heldIdleTimer = false;
    // The current load failed and the screen says so.
    bool m_loadFailureShown = false;

private:
    void setHeld(bool held);
    void pageAppearanceChanged(const platform::Notification& note, bool hidden);
    void startPlayingManager(QMPlayerDataManagerPtr manager, std::function<void()> completion);
    void switchViewModeInPage(int mode, std::function<void()> completion);
    void showMusicAlbumPictures();
    void runDestoryCompletions();
    void viewTakenWithItsHost();
    void closeAfterInlineSwitch();
    const void* playTimerOwner() const { return &m_playTimerOwnerTag; }

    static bool s_beingPresented;
    static bool s_willBePresented;

    bool m_beingAsynchronousPresentVideoPlayer = false;
    int m_viewMode = 1;
    QPointer<platform::ui::ViewController> m_container;
    QPointer<platform::ui::View> m_containerView;
    std::recursive_mutex m_playerLoadStateLock;
    std::recursive_mutex m_playerPlaybackStateLock;
    platform::ui::TapGestureRecognizer* m_callPlayerOverlayGesture = nullptr;
    platform::ui::TapGestureRecognizer* m_playerControlGesture = nullptr;
    platform::RepeatingTimer m_viewTimer;
    int m_videoPlayerAsyncPresentTimerCount = 0;
    QPointer<QMVideoPlayerView> m_videoPlayerView;
    bool m_isPlayerLoading = false;
    std::unique_ptr<QMMoviePlayerControl> m_videoPlayer;
    QPointer<platform::ui::View> m_backgroundView;
    bool m_supportAutoHiddenOverlay = false;
    QPointer<CustomProgressHUD> m_asyncPresentPlayerLoadingView;
    QMPlayerDataManagerPtr m_videoManager;
    bool m_supportAirPlay = true;
    bool m_asynchronousPresentVideoPlayer = true;
    QPointer<platform::ui::View> m_overlay;
    // Whether the overlay's control bar showed at the end of its last fade
    // (its changes are logged).
    bool m_overlayShown = false;
    bool m_supportHDMI = false;
    QMMoviePlayerFactory m_moviePlayerFactory;
    std::unique_ptr<QMMusicAlbumSlideshow> m_musicAlbumVC;
    // Close callbacks waiting for the running (or next) close, in order.
    std::vector<std::function<void()>> m_pendingCloseCallbacks;
    std::vector<platform::ObserverToken> m_observers;
    platform::ObserverToken m_reachabilityObserver;
    char m_playTimerOwnerTag = 0;
};

// What pages send to present the player.
namespace QMVideoPlayerPresentation {
// Modal play over `page`.
void presentVideoPlayerViewController(platform::ui::ViewController* page, QMVideoPlayerViewController* player,
                                      QMPlayerDataManagerPtr manager);
// Modal play with the manager the callback makes; nothing without either.
void presentVideoPlayerViewController(platform::ui::ViewController* page, QMVideoPlayerViewController* player,
                                      const std::function<QMPlayerDataManagerPtr()>& playVideo);
// Inline play in `hostView`.
void showInlineVideoPlayerViewController(platform::ui::View* hostView, QMVideoPlayerViewController* player,
                                         QMPlayerDataManagerPtr manager);
} // namespace QMVideoPlayerPresentation
