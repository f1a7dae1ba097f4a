/*
 * Runs the movie player screen: shows it over a page or inside a host view, plays what the data
 * manager delivers and takes everything down again. A request hands over a manager and asks it for
 * an item; the notification that the item's data came leads to the movie player, whose callbacks
 * then update the play state, the tracker and the views. A timer of ten ticks a second compares
 * states, hides the overlay and announces the end of a video to the manager. The wanted play state
 * is kept apart from the movie's real one, so that pauses made for the background, a covering
 * panel or a network question can be undone. The helpers that present a video first go through a
 * close, and the new presentation runs as that close's callback.
 */
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "modules/VideoPlayer/Logging.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "modules/VideoPlayer/QMVideoPlayer.h"
#include "modules/VideoPlayer/QMVideoPlayerHostView.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ViewControllerRegistry.h"
#include "platform/ui/Window.h"
#include "platform/foundation/Shutdown.h"

#include <QMap>

#include <cmath>
#include <mutex>

using platform::ui::Application;
using platform::ui::Rect;
using platform::ui::View;
using platform::ui::ViewController;

namespace {

// Counted in ticks of kViewTimerInterval: 300 ticks of 0.1 s are 30 s of waiting for a video's
// data.
constexpr int kAsyncPresentTimeoutTicks = 300;
// 51 ticks are about 5 s without a touch before the overlay fades.
constexpr int kOverlayHideTicks = 51;
constexpr double kViewTimerInterval = 0.1;

bool isPad()
{
    return platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
}

// Whether the system's version lies within [from, to] (dotted numbers).
bool systemVersionWithin(const char* from, const char* to)
{
    const QString version = platform::Device::current().facts().systemVersion;
    // Both ends are included, but a longer version text counts as later: with an upper end of 5.2,
    // version 5.2 is within and 5.2.1 is not.
    return QMVideoPlayerUtil::compareVersions(version, QString::fromLatin1(from)) >= 0
           && QMVideoPlayerUtil::compareVersions(version, QString::fromLatin1(to)) <= 0;
}

QMMusicAlbumSlideshowFactory& slideshowFactory()
{
    // Empty until setMusicAlbumSlideshowFactory() is called, so users test it before calling it.
    static QMMusicAlbumSlideshowFactory factory;
    return factory;
}

bool applicationIsActive()
{
    return Application::shared().applicationState() == platform::ui::ApplicationState::Active;
}

QMVideoPlayerTracker& tracker()
{
    return QMVideoPlayerTracker::currentPlayerTracker();
}

void post(const char* name, const void* object)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), object);
}

// Recursive because the lock is held while a factory makes a controller and while the shared ones
// are deleted. Code running from there on the same thread can come back to these functions.
std::recursive_mutex& sharedLock()
{
    static std::recursive_mutex lock;
    return lock;
}

// The shared controllers by class name.
struct SharedControllers {
    QMap<QString, std::function<QMVideoPlayerViewController*()>> factories;
    // Guarded pointers, so a controller deleted elsewhere reads as null and sharedOf() makes a new
    // one in its place.
    QMap<QString, QPointer<QMVideoPlayerViewController>> instances;
};

SharedControllers& shared()
{
    static SharedControllers s;
    return s;
}

const QString kLibraryClassName = QStringLiteral("QMVideoPlayerViewController");

QMVideoPlayerViewController* sharedOf(const QString& className)
{
    std::lock_guard<std::recursive_mutex> lock(sharedLock());
    auto& s = shared();
    if (QMVideoPlayerViewController* existing = s.instances.value(className))
        return existing;
    // A class name nobody registered gives null, which the callers pass on.
    const auto factory = s.factories.value(className);
    if (!factory)
        return nullptr;
    // The shared players stop with the other engines: at exit and after
    // each test.
    static const auto step = platform::shutdown::addStep(platform::shutdown::Engines, "shared movie players",
                                                         [] { QMVideoPlayerViewController::destroySharedControllers(); });
    // Registered once per process through the static, on the first controller made, and not again
    // after destroySharedControllers().
    Q_UNUSED(step);
    QMVideoPlayerViewController* made = factory();
    s.instances.insert(className, made);
    return made;
}

} // namespace

// Both flags belong to the class, so they speak for every controller: one screen at a time counts
// as shown. The first means that a screen is up, the second that one was asked for and its video
// is still awaited.
bool QMVideoPlayerViewController::s_beingPresented = false;
bool QMVideoPlayerViewController::s_willBePresented = false;

QMVideoPlayerView::QMVideoPlayerView(const Rect& frame) : View(frame)
{
    setClipsToBounds(true);
    setBackgroundColor(Qt::black);
}

// ==================================================================== shared instance

void QMVideoPlayerViewController::registerSharedController(const QString& className,
                                                           std::function<QMVideoPlayerViewController*()> factory)
{
    std::lock_guard<std::recursive_mutex> lock(sharedLock());
    // A second registration replaces the factory but not a controller already made from the old
    // one.
    shared().factories.insert(className, std::move(factory));
}

std::function<QMVideoPlayerViewController*()> QMVideoPlayerViewController::sharedControllerFactory(
    const QString& className)
{
    std::lock_guard<std::recursive_mutex> lock(sharedLock());
    return shared().factories.value(className);
}

QMVideoPlayerViewController* QMVideoPlayerViewController::defaultVideoPlayerViewController()
{
    {
        std::lock_guard<std::recursive_mutex> lock(sharedLock());
        // A factory registered earlier under this name is kept; the plain controller is only the
        // fallback.
        if (!shared().factories.contains(kLibraryClassName))
            shared().factories.insert(kLibraryClassName, [] { return new QMVideoPlayerViewController(); });
    }
    return sharedOf(kLibraryClassName);
}

QMVideoPlayerViewController* QMVideoPlayerViewController::defaultVideoPlayer()
{
    // The phone and the pad have separate class names, and there is no fallback factory here:
    // without a registration under the name the result is null.
    return sharedOf(QStringLiteral("QMVideoPlayerViewController_%1").arg(isPad() ? "iPad" : "iPhone"));
}

bool QMVideoPlayerViewController::isBeingShowed()
{
    return s_beingPresented ? true : s_willBePresented;
}

void QMVideoPlayerViewController::destroySharedControllers()
{
    std::lock_guard<std::recursive_mutex> lock(sharedLock());
    for (const auto& instance : std::as_const(shared().instances))
        delete instance.data();
    shared().instances.clear();
    // The destructor leaves these flags alone. Left set after a deletion in mid-play, they would
    // make the next controller refuse to present.
    s_beingPresented = false;
    s_willBePresented = false;
}

// ==================================================================== life cycle

QMVideoPlayerViewController::QMVideoPlayerViewController()
{
    setWantsFullScreenLayout(true);
    supportDoubleClickGesture = !isPad();
    switchViewModeAnimationDuration = 0.3;
    // The maker of the movie player is held as a member; generateVideoPlayer() calls it when the
    // first video is played.
    m_moviePlayerFactory = &QMVideoPlayerControl::make;
    registerNotification();
    // The tracker measures one screen, so the controller made last becomes the measured one.
    tracker().setVideoPlayerVC(this, guard().ref());
}

QMVideoPlayerViewController::~QMVideoPlayerViewController()
{
    // The observers go first, so that no notification reaches a controller that is being taken
    // apart.
    m_observers.clear();
    m_reachabilityObserver.reset();
    // Delayed calls are filed under two owners: the delayed play under playTimerOwner(), the
    // closing and external display calls under this object. Both sets have to be cancelled.
    platform::cancelPreviousPerformRequests(playTimerOwner());
    platform::cancelPreviousPerformRequests(this);
    m_viewTimer.invalidate();
    if (m_asyncPresentPlayerLoadingView)
        m_asyncPresentPlayerLoadingView->deleteLater();
    if (m_videoPlayer && m_videoPlayer->view() && !m_videoPlayer->view()->superview())
        m_videoPlayer.reset();
    else if (m_videoPlayer && m_videoPlayer->view())
        m_videoPlayer->view()->removeFromSuperview();
}

void QMVideoPlayerViewController::viewDidLoad()
{
    View* v = view();
    v->setBackgroundColor(Qt::black);
    v->setAutoresizingMask(63);
    v->setClipsToBounds(true);
    // On the phone the return to the host view makes a new view while the player area lives on,
    // and then the timer is running already.
    if (!m_videoPlayerView)
        registerViewTimer();
    // A host view deleted with its page takes the screen's view with it,
    // whatever took the page away: the screen closes on the next turn of
    // the main loop rather than play on unseen.
    connect(v, &QObject::destroyed, this, [this] {
        QMetaObject::invokeMethod(this, [this] { viewTakenWithItsHost(); }, Qt::QueuedConnection);
    });
}

void QMVideoPlayerViewController::viewTakenWithItsHost()
{
    // Shown again meanwhile (a new host took the screen): nothing to do.
    if (!s_beingPresented || playerDestorying || !isVideoPlayerType(QMPlayerTypeInline)
        || (isViewLoaded() && view()->superview()))
        return;
    qCDebug(lcPlayer) << "its page went with its view: closing";
    destoryVideoPlayerWithCompletion({});
}

void QMVideoPlayerViewController::viewDidUnload()
{
    removeGestureRecognizer();
}

bool QMVideoPlayerViewController::shouldAutorotateToInterfaceOrientation(
    platform::ui::InterfaceOrientation orientation) const
{
    // The screen turns only between the two landscape orientations.
    return orientation == platform::ui::InterfaceOrientation::LandscapeLeft
           || orientation == platform::ui::InterfaceOrientation::LandscapeRight;
}

void QMVideoPlayerViewController::registerNotification()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    const platform::GuardRef alive = guard().ref();
    // No sender is given, so these arrive whoever posts them and even when this screen is not
    // shown. The handlers therefore test for themselves whether there is something to do.
    auto on = [&](const QString& name, std::function<void(QMVideoPlayerViewController*)> handler) {
        m_observers.push_back(centre.addObserver(name, nullptr, [alive, this, handler](const platform::Notification&) {
            if (alive.alive())
                handler(this);
        }));
    };
    on(QString::fromLatin1(QMVideoPlayerShowOverlayNotification), [](auto* c) { c->videoPlayerShowOverlay(); });
    on(QString::fromLatin1(QMVideoPlayerSkipVideoTailNotification), [](auto* c) { c->videoPlayerAutoSkipVideoTail(); });
    on(platform::ui::UIApplicationWillResignActiveNotification, [](auto* c) { c->appsWillEnterBackground(); });
    on(platform::ui::UIApplicationDidEnterBackgroundNotification, [](auto* c) { c->appsDidEnterBackground(); });
    on(platform::ui::UIApplicationWillEnterForegroundNotification, [](auto* c) { c->appsWillEnterForground(); });
    on(platform::ui::UIApplicationDidBecomeActiveNotification, [](auto* c) { c->appsDidEnterForground(); });
    on(platform::ui::UIApplicationWillTerminateNotification, [](auto* c) { c->appsWillTerminal(); });
    on(QString::fromLatin1(QMPlayerVideoManagerVideoItemDataFinishedNotification),
       [](auto* c) { c->videoPlayerPreparedPlayVideo(); });
    on(QString::fromLatin1(QMPlayerVideoManagerVideoItemDefinitionFinishedNotification),
       [](auto* c) { c->playVideoWithNewDefinitionURL(); });
    on(QString::fromLatin1(QMPlayerCoversDidChangeNotification), [](auto* c) { c->updateHold(); });
    // One pass for appearing and one for disappearing; the captured flag tells the handler which
    // of the two it hears.
    for (const bool hidden : {false, true})
        m_observers.push_back(centre.addObserver(
            QString::fromLatin1(hidden ? platform::ui::ViewControllerDidDisappearNotification
                                      : platform::ui::ViewControllerDidAppearNotification),
            nullptr, [alive, this, hidden](const platform::Notification& note) {
                if (alive.alive())
                    pageAppearanceChanged(note, hidden);
            }));
}

void QMVideoPlayerViewController::registerViewTimer()
{
    // Several paths start the timer without knowing whether it runs, so a second start does
    // nothing.
    if (m_viewTimer.isValid())
        return;
    const platform::GuardRef alive = guard().ref();
    m_viewTimer.start(kViewTimerInterval, [alive, this] {
        if (alive.alive())
            tick();
    });
}

// ==================================================================== presentation

void QMVideoPlayerViewController::presentVideoPlayerInViewController(ViewController* page, View* hostView)
{
    m_beingAsynchronousPresentVideoPlayer = false;
    s_willBePresented = false;
    s_beingPresented = page || hostView;
    // A view loaded only now starts the timer in viewDidLoad(). One that is loaded already needs
    // it here, because closing stopped the timer.
    if (s_beingPresented && isViewLoaded())
        registerViewTimer();
    // A host view wins over a page: it gives the inline mode 0, where the screen's view becomes a
    // subview. A page alone gives full screen, mode 1, by presentation.
    if (hostView) {
        m_viewMode = 0;
        view()->setFrame(hostView->bounds());
        hostView->addSubview(view());
        m_containerView = hostView;
        m_container = page;
    } else if (page) {
        // A page presents one screen at a time, so whatever it still shows goes first, without
        // animation.
        if (page->presentedViewController())
            page->dismissViewControllerAnimated(false);
        m_viewMode = 1;
        view()->setFrame(platform::ui::Screen::mainScreen()->bounds());
        m_container = page;
        page->presentViewController(this, true);
    }
    // Comes after the view has its frame, since the player area and the overlay take their sizes
    // from it.
    videoPlayerWillAppear();
    post(QMVideoPlayerViewControllerWillBePresentedNotification, this);
    // A new host's page shows; a panel may lie over it already.
    m_pageHidden = false;
    updateHold();
}

void QMVideoPlayerViewController::presentVideoPlayerInViewController(ViewController* page)
{
    if (s_beingPresented)
        return;
    // A local video needs no network, so only a streamed one is refused here.
    if (platform::NetworkMonitor::shared().currentReachabilityStatus() != platform::NotReachable || isLocaPlay()) {
        presentVideoPlayerInViewController(page, nullptr);
        return;
    }
    // The reason is set first because playerPlaybackDidFailed() fills in its own when none is set.
    // That call sends the failure statistics, and videoPlayerOpenFailed() then tells the user and
    // closes.
    tracker().setErrorReason(2);
    playerPlaybackDidFailed(nullptr);
    videoPlayerOpenFailed();
}

void QMVideoPlayerViewController::videoPlayerWillAsyload()
{
    m_beingAsynchronousPresentVideoPlayer = true;
    // The count starts anew for each wait; tick() raises it and gives up at
    // kAsyncPresentTimeoutTicks.
    m_videoPlayerAsyncPresentTimerCount = 0;
    registerViewTimer();
    // The waiting view is laid over the page, so the container has to be set before this method is
    // called.
    if (!m_asyncPresentPlayerLoadingView && m_container) {
        auto* hud = new CustomProgressHUD(m_container->view());
        m_container->view()->addSubview(hud);
        hud->setLabelText(QStringLiteral("正在加载 ..."));
        hud->show(true);
        m_asyncPresentPlayerLoadingView = hud;
    }
}

void QMVideoPlayerViewController::videoPlayerWillAppear()
{
    const platform::GuardRef alive = guard().ref();
    // Network changes are followed only while the screen is up; videoPlayerDidDestory() drops this
    // observer again.
    m_reachabilityObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(platform::kNetworkReachabilityChangedNotification), nullptr,
        [alive, this](const platform::Notification&) {
            if (alive.alive())
                reachabilityChangedNotification();
        });
    // The area gets its frame before the overlay is made, because layoutOverlayView() computes the
    // overlay's size from it.
    videoPlayerView()->setFrame(view()->bounds());
    layoutBackgroundView();
    layoutOverlayView();
    if (m_asyncPresentPlayerLoadingView) {
        m_asyncPresentPlayerLoadingView->hide(false);
        m_asyncPresentPlayerLoadingView->removeAndDelete();
        m_asyncPresentPlayerLoadingView = nullptr;
    }
    showLoadingView(QMPlayerLoadingKind::WaitingForVideo);
}

// ==================================================================== closing

void QMVideoPlayerViewController::dismissPlayerViewControllerWithCompletion(std::function<void()> completion)
{
    // An inline video in full screen returns to its host view first. The close then starts in mode
    // 0, where its own switchViewMode(0) completes at once.
    if (isVideoPlayerType(QMPlayerTypeInline) && m_viewMode == 1) {
        const platform::GuardRef alive = guard().ref();
        switchViewMode(0, [alive, this, completion] {
            if (alive.alive())
                destoryVideoPlayerWithCompletion(completion);
        });
        return;
    }
    destoryVideoPlayerWithCompletion(std::move(completion));
}

void QMVideoPlayerViewController::dismissModalViewControllerAnimated(bool animated)
{
    Q_UNUSED(animated);
    // A plain dismissal would take away only the view. The full close also ends the movie, the
    // manager and the tracker's play, and clears the flags that would block the next presentation.
    destoryVideoPlayerWithCompletion({});
}

void QMVideoPlayerViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    Q_UNUSED(animated);
    destoryVideoPlayerWithCompletion(std::move(completion));
}

void QMVideoPlayerViewController::destoryVideoPlayerWithCompletion(std::function<void()> completion)
{
    // Every caller is answered: a callback given while a close runs (or while
    // closing is held back) waits with the others for the close that ends.
    if (completion)
        m_pendingCloseCallbacks.push_back(std::move(completion));
    // Nothing is on the screen, as when a video is still being waited for, so the final cleanup
    // runs directly and the callback is answered within this call.
    if (!s_beingPresented) {
        videoPlayerDidDestory();
        return;
    }
    // A second close during a running one ends here; its callback is already in the list and is
    // answered with the others.
    if (playerDestorying || !canDismissVideoPlayer)
        return;
    if (m_videoPlayer)
        m_videoPlayer->setScalingMode(1);
    // Set before any teardown, as tick() and play() stay out of a closing screen by this flag.
    // videoPlayerDidDestory() clears it.
    playerDestorying = true;
    videoPlayerWillDestory();
    const platform::GuardRef alive = guard().ref();
    // Each kind of presentation is undone in its own way: an inline view leaves its host, a
    // presented screen is dismissed by its presenter, and a screen with neither goes straight to
    // the cleanup. All of them end in videoPlayerDidDestory(), where the waiting callbacks run.
    if (isVideoPlayerType(QMPlayerTypeInline)) {
        switchViewMode(0, [alive, this] {
            if (!alive.alive())
                return;
            if (View* host = m_containerView.data())
                QMVideoPlayerHostView::videoPlayerDidEndShow(host);
            view()->removeFromSuperview();
            videoPlayerDidDestory();
        });
    } else if (presentingViewController()) {
        platform::performAfterDelay(this, 0.4, [alive, this] {
            if (!alive.alive())
                return;
            // The state may have changed during the 0.4 s, so the presenter is looked up now. If
            // there is none left the close still has to finish, or its callbacks would wait
            // forever and playerDestorying would stay set.
            ViewController* presenter = m_container ? m_container.data() : presentingViewController();
            if (!presenter) {
                videoPlayerDidDestory();
                return;
            }
            presenter->dismissViewControllerAnimated(true, [alive, this] {
                if (alive.alive())
                    videoPlayerDidDestory();
            });
        });
    } else {
        videoPlayerDidDestory();
    }
}

void QMVideoPlayerViewController::videoPlayerWillDestory()
{
    Application::shared().endReceivingRemoteControlEvents();
    Application::shared().setStatusBarHidden(false, false);
    resignFirstResponder();
    // The screen may be closed from inside the overlay: it goes once that call is over.
    if (m_overlay) {
        m_overlay->removeFromSuperview();
        m_overlay->deleteLater();
        m_overlay = nullptr;
    }
    if (m_backgroundView) {
        m_backgroundView->removeAndDelete();
        m_backgroundView = nullptr;
    }
    if (m_videoPlayer)
        m_videoPlayer->startupAirPlay(true);
    if (m_videoManager)
        m_videoManager->playerManagerWillTerminate();
    // Options set for one showing go back to their defaults, so that the next video does not
    // inherit a replay mode or a block on playing.
    supportReplayMode = false;
    m_asynchronousPresentVideoPlayer = true;
    m_beingAsynchronousPresentVideoPlayer = false;
    canDismissVideoPlayer = true;
    shouldBlockPlayerTOPlay = false;
    m_isPlayerLoading = false;
}

void QMVideoPlayerViewController::videoPlayerDidDestory()
{
    if (m_videoPlayer) {
        // The movie lets its video go while the manager is still there:
        // playerPlaybackDidFinished() saves the play record through m_videoManager.
        m_videoPlayer->exitPlayer(QMVideoFinishedUserExited);
        m_videoPlayer->stopHDMIVideo();
        if (View* movie = m_videoPlayer->view())
            movie->removeFromSuperview();
    } else if (m_videoManager) {
        m_videoManager->playerManagerWillTerminate();
    }
    // The screen may be closed from inside the waiting view: it goes once that call is over.
    if (m_asyncPresentPlayerLoadingView) {
        m_asyncPresentPlayerLoadingView->hide(false);
        m_asyncPresentPlayerLoadingView->removeFromSuperview();
        m_asyncPresentPlayerLoadingView->deleteLater();
        m_asyncPresentPlayerLoadingView = nullptr;
    }
    // Cleared before the callbacks run, since a callback that presents again sets its own
    // container.
    m_container = nullptr;
    m_containerView = nullptr;
    if (isViewLoaded() && !view()->superview() && !presentingViewController()) {
        // Rebuilt on the next presentation. Out of
        // the screen's view at once: a presentation from a close callback
        // below makes the new area before this one is deleted, and this one
        // would lie over it.
        if (m_videoPlayerView) {
            removeGestureRecognizer();
            m_videoPlayerView->removeFromSuperview();
            m_videoPlayerView->deleteLater();
            m_videoPlayerView = nullptr;
        }
    }
    if (s_beingPresented)
        qCDebug(lcPlayer) << "closed";
    // The fields are cleared directly and not through setHeld(false), which would start playing or
    // loading again in a screen that is closing.
    m_held = false;
    m_pageHidden = false;
    m_heldIdleTimer = false;
    m_advanceWhenShown = false;
    m_loadWhenShown = false;
    m_loadFailureShown = false;
    // Without a manager videoPlayerType() is 0 and tests such as the one for an inline video
    // answer false, so type-dependent steps belong before this line. The movie player object stays
    // and is used again for the next video.
    m_videoManager.reset();
    s_beingPresented = false;
    playerDestorying = false;
    s_willBePresented = false;
    // Comes after the movie has let its video go, because end statistics read the values of this
    // play.
    tracker().reset();
    m_reachabilityObserver.reset();
    // Nothing is left for the timer until the next presentation or load,
    // which starts it again: a closed player wakes nobody ten times a second.
    m_viewTimer.invalidate();
    // Runs after every flag is cleared, because a callback may present the next video at once and
    // that needs s_beingPresented to be false.
    runDestoryCompletions();
    // Posted after the callbacks, so an observer may find a new presentation already under way.
    post(QMVideoPlayerViewControllerHasBeenClosedNotification, this);
}

void QMVideoPlayerViewController::runDestoryCompletions()
{
    std::vector<std::function<void()>> callbacks;
    // The list is emptied before the calls. A callback that closes again then adds to a fresh list
    // and not to the one being walked.
    callbacks.swap(m_pendingCloseCallbacks);
    // destoryCompletion is for one close only and runs after the queued callbacks. It is set to
    // null because a moved-from function is not sure to be empty.
    if (destoryCompletion) {
        callbacks.push_back(std::move(destoryCompletion));
        destoryCompletion = nullptr;
    }
    for (auto& callback : callbacks)
        callback();
}

void QMVideoPlayerViewController::appsWillTerminal()
{
    destoryVideoPlayerWithCompletion({});
}

void QMVideoPlayerViewController::videoPlayerOpenFailed()
{
    s_willBePresented = false;
    const bool network = ConfigurationCenter::sharedCenter().currentReachabilityStatus() != platform::NotReachable;
    // A local video that fails has nothing to do with the network, so it gets the server wording
    // even when the device is offline.
    GrowlView::showMessage(network || isLocaPlay() ? QStringLiteral("服务器出错\n该视频无法播放")
                                                  : QStringLiteral("网络加载出错\n该视频无法播放"),
                           true);
    videoPlayerBeingAsynchronousPresent = false;
    // The close also removes the waiting view and answers callbacks that wait for it.
    destoryVideoPlayerWithCompletion({});
}

// ==================================================================== starting a request

void QMVideoPlayerViewController::playVideoWithManager(QMPlayerDataManagerPtr manager, std::function<void()> completion)
{
    if (!videoPlayerWillLoadRecommendVideo() || !manager)
        return;
    if (manager->isPlayabelVideo()) {
        showLoadingView(QMPlayerLoadingKind::Tip, QStringLiteral("视频加载中..."), true);
        startPlayingManager(std::move(manager), std::move(completion));
        return;
    }
    // The user is asked first when the video cannot be played here. Agreeing takes the same path
    // as a playable video, and for a web-only type videoPlayerPreparedPlayVideo() then opens the
    // page in the browser.
    auto* alert = new M9AlertView(QString(), QStringLiteral("该视频将使用浏览器播放"));
    const platform::GuardRef alive = guard().ref();
    alert->addCancelButtonWithTitle(QStringLiteral("取消"), [alive, this](int, const QString&) {
        if (alive.alive())
            destoryVideoPlayerWithCompletion({});
    });
    alert->addButtonWithTitle(QStringLiteral("播放"), [alive, this, manager, completion](int, const QString&) {
        if (alive.alive())
            startPlayingManager(manager, completion);
    });
    alert->show();
}

void QMVideoPlayerViewController::startPlayingManager(QMPlayerDataManagerPtr manager, std::function<void()> completion)
{
    // The old video is left while its own manager is still m_videoManager, so that its play record
    // goes to the right one.
    if (m_videoPlayer)
        m_videoPlayer->exitPlayer(QMVideoFinishedUserExited);
    // Starting again with the same manager must not end it, as it is about to be asked for its
    // item.
    if (m_videoManager && m_videoManager != manager)
        m_videoManager->playerManagerWillTerminate();
    m_videoManager = std::move(manager);
    // The answer comes as a notification that its data finished, which calls
    // videoPlayerPreparedPlayVideo().
    m_videoManager->loadPlayerItemWithVideoOrder(QMPlayerVideoOrderCurrent);
    if (completion)
        completion();
}

void QMVideoPlayerViewController::videoPlayerPreparedPlayVideo()
{
    // The notification is heard from any sender, so it can come after a close, when there is no
    // manager left.
    if (!m_videoManager)
        return;
    // Held, a video whose data came (the next episode asked for just before
    // the page went) neither loads nor keeps the screen awake: it loads
    // once the page shows again.
    if (m_held) {
        m_loadWhenShown = true;
        const QMPlayerVideoItemPtr waiting = m_videoManager->currentVideoItem();
        qCDebug(lcPlayer) << "video" << (waiting ? waiting->vid : 0)
                          << "came while held: it loads when its page shows";
        return;
    }
    s_willBePresented = false;
    // Types are tested before the address: a web-only video leaves for the browser, whether or not
    // it has a playable address.
    if (isVideoPlayerType(QMPlayerTypeWebOnly)) {
        videoPlayerPlayUncopyrightVideo();
        return;
    }
    if (!m_videoManager->shouldOpenVideoPlayer()) {
        destoryVideoPlayerWithCompletion({});
        return;
    }
    const QMPlayerVideoItemPtr item = m_videoManager->currentVideoItem();
    // An item without an address for its current definition counts as failed; see the branch at
    // the end.
    if (item && !item->adapterVideoURL(item->currentVideoDefinition()).isEmpty()) {
        presentVideoPlayerInViewController(m_container.data());
        // The call above returns at once when the screen is already up, and refuses when there is
        // no network for a streamed video. In that second case the screen is still not shown and
        // nothing may be played.
        if (!s_beingPresented)
            return;
        // The screen stays up with the tip and no movie is started.
        if (!m_videoManager->isPlayabelVideo()) {
            showLoadingView(QMPlayerLoadingKind::Tip, QStringLiteral("因版权限制，该视频无法为您正常播放"),
                            false);
        } else if (videoPlayerWillLoad()) {
            // A stored position is cut to whole seconds, 83.7 to 83. The unset mark is passed on
            // unchanged, since the movie player has to recognise it.
            const float history = item->historyPlaybackTime();
            playVideo(item, history == kPlayerTimeUnset ? kPlayerTimeUnset : std::trunc(history));
        }
        return;
    }
    // A screen that is up keeps showing the failure so that the user can try again; without one
    // there is only the message and the close.
    if (s_beingPresented)
        playerPlaybackDidFailed(m_videoPlayer.get());
    else
        videoPlayerOpenFailed();
}

void QMVideoPlayerViewController::videoPlayerPlayUncopyrightVideo()
{
    m_beingAsynchronousPresentVideoPlayer = false;
    const QMPlayerVideoItemPtr item = m_videoManager ? m_videoManager->currentVideoItem() : nullptr;
    if (!item || item->videoWebURL.isEmpty()) {
        if (s_beingPresented)
            playerPlaybackDidFailed(m_videoPlayer.get());
        else
            videoPlayerOpenFailed();
        return;
    }
    // A hook for subclasses: answering false keeps the browser closed and leaves the screen as it
    // is.
    if (!videoPlayerWillOpenSafari())
        return;
    QString address = item->videoWebURL.toString();
    if (address.startsWith(QLatin1String("http://"))) {
        const QString mark = isPad() ? QStringLiteral("?back=app_ipad") : QStringLiteral("?back=app_iphone");
        // The address has to carry this device's mark once. An address ending in v?back=web&t=5 is
        // cut at "?back" and ends in v?back=app_iphone on the phone; whatever followed the old
        // mark is dropped. One that has the right mark is left alone.
        if (!address.contains(mark, Qt::CaseInsensitive)) {
            const int cut = int(address.indexOf(QLatin1String("?back"), 0, Qt::CaseInsensitive));
            if (cut >= 0)
                address.truncate(cut);
            address += mark;
        }
    }
    // The browser opens only after the close has ended. The callback holds the address by value
    // and nothing of the screen.
    destoryVideoPlayerWithCompletion([address] {
        Application& app = Application::shared();
        if (app.canOpenURL(address))
            app.openURL(address);
    });
}

bool QMVideoPlayerViewController::videoPlayerWillOpenSafari()
{
    videoPlayerBeingAsynchronousPresent = false;
    return true;
}

bool QMVideoPlayerViewController::videoPlayerWillLoad()
{
    // shouldAutoCloseVideoPlayer() sets this when it asks for a recommended album. It is used up
    // here, so the hook runs for that one video.
    if (m_willAutoPlayRecommendVideo)
        videoPlayerWillPlayRecommendVideo();
    m_willAutoPlayRecommendVideo = false;
    return true;
}

void QMVideoPlayerViewController::playVideo(const QMPlayerVideoItemPtr& item, float initPlaybackTime)
{
    if (!item)
        return;
    // The movie player is kept between videos, so the last video has to be left first. Step 10
    // closes its watched time in the tracker before the exit reports its end.
    if (m_videoPlayer) {
        tracker().videoPlayerLifecycleStep(10);
        m_videoPlayer->setUserEvent(2);
        if (m_videoPlayer->playerItem())
            m_videoPlayer->exitPlayer(QMVideoFinishedUserExited);
    }
    generateVideoPlayer(item, initPlaybackTime);
}

void QMVideoPlayerViewController::generateVideoPlayer(const QMPlayerVideoItemPtr& item, float initPlaybackTime)
{
    if (!item)
        return;
    // Made once and then reused. setSupportHDMI() could only store its switch while there was no
    // movie player, so it is applied again here.
    if (!m_videoPlayer) {
        m_videoPlayer = m_moviePlayerFactory(item, this, guard().ref());
        setSupportHDMI(m_supportHDMI);
    }
    // Cleared before the load, because showLoadingView() suppresses the waiting states while a
    // failure is shown.
    m_loadFailureShown = false;
    m_videoPlayer->playVideo(item, initPlaybackTime);
    m_recordCurrentPlayerPlaybackTime = initPlaybackTime;
    // A live stream is not retried by the movie player; resume() starts it anew after a return to
    // the foreground.
    if (isLivePlay())
        m_videoPlayer->setMaxRetryCount(0);
    // The movie is put in front of the background and the overlay in front of the movie. Without
    // the last step the movie would cover the controls.
    if (View* movie = m_videoPlayer->view()) {
        QMVideoPlayerView* area = videoPlayerView();
        movie->setFrame(area->bounds());
        area->insertSubview(movie, 1);
        area->bringSubviewToFront(movie);
        if (m_overlay)
            area->bringSubviewToFront(m_overlay.data());
    }
    m_videoPlayer->setControlStyleNone();
    videoPlayerDidLoad();
    // Starts the tracker's loading time, which playerIsPreparedToPlay() ends with step 4 or a
    // failure with step 12.
    tracker().videoPlayerLifecycleStep(3);
}

void QMVideoPlayerViewController::videoPlayerDidLoad()
{
    // A new video begins as one the user wants to play: both the wanted and the recorded state are
    // 1 (play; 2 is pause) and no automatic pause is on record.
    m_isBeingRecordPlaybackStatePause = false;
    m_currentPlayerPlayState = 1;
    m_recordPlaybackState = 1;
    // With the picture on an AirPlay device the movie's own state counts, so detachPlayerState()
    // does not force the wanted state on it.
    synchPlaybackStateWithUserControlState = !(m_videoPlayer && m_videoPlayer->isAirPlayActive());
    showLoadingView(QMPlayerLoadingKind::WaitingForVideo);
    if (m_viewMode == 1) {
        timerCount = 0;
        if (m_supportHDMI && m_videoPlayer)
            m_videoPlayer->startupHDMIVideo();
    }
    showOverlayView(true);
    post(QMVideoPlayerVideoItemDidLoadNotification, this);
}

// ==================================================================== play control

bool QMVideoPlayerViewController::hasVideo() const
{
    return m_videoPlayer && m_videoPlayer->playerItem();
}

double QMVideoPlayerViewController::remainingSeconds()
{
    const double left = playerVideoDuration() - currentPlayerPlaybackTime();
    // The position can pass the known duration, so the rest is held at 0.
    return left > 0 ? left : 0;
}

bool QMVideoPlayerViewController::play()
{
    // Playing needs a loaded video that has not ended, an active application and a page in view.
    // Callers may ask at any time; a refused call returns false and changes nothing.
    if (!hasVideo() || !isPlayerPreloadDidFinished() || m_videoPlayer->videoFinishedReason() != QMVideoFinishedIdle
        || playerDestorying || !applicationIsActive() || m_held)
        return false;
    m_currentPlayerPlayState = 1;
    m_videoPlayer->prepareToPlay();
    m_videoPlayer->play();
    // The flag is set by videoPlayerWillPlay() when loading ends, so only the first successful
    // start of a video sends the real-play statistics.
    if (m_videoPlayerWillPlay)
        videoPlayerDidPlay();
    // With the data not ready the watched time must not run yet; playerLoadStateDidChanged() sends
    // step 6 when load state 1 comes.
    if (m_videoPlayer->getPlayerLoadState() == 1)
        tracker().videoPlayerLifecycleStep(6);
    if (m_videoManager)
        m_videoManager->checkDeployedVideoURLAvailable(remainingSeconds(), QMPlayerAuthenticationPlayback);
    return true;
}

void QMVideoPlayerViewController::pause()
{
    // Before loading ends there is nothing to pause. playerPause() covers that case by noting the
    // wish for videoPlayerWillPlay().
    if (!isPlayerPreloadDidFinished())
        return;
    // Recorded before the movie stops, so that the watched time ends here and a stall reported
    // right after is not counted.
    tracker().videoPlayerLifecycleStep(5);
    m_currentPlayerPlayState = 2;
    dismissLoadingView();
    m_videoPlayer->pause();
    // Drops a start that playerPlay() has delayed, which would otherwise undo this pause within
    // 0.2 s.
    platform::cancelPreviousPerformRequests(playTimerOwner());
}

void QMVideoPlayerViewController::playerPause()
{
    if (!s_beingPresented)
        return;
    if (isPlayerPreloadDidFinished()) {
        // Only the first automatic pause records the state. When the application goes to the
        // background and a panel then covers the page, the first call records 1 and the second
        // finds 2 but leaves the record alone, so the video plays again afterwards.
        if (!m_isBeingRecordPlaybackStatePause) {
            m_isBeingRecordPlaybackStatePause = true;
            m_recordPlaybackState = m_currentPlayerPlayState;
        }
        if (m_currentPlayerPlayState != 2)
            pause();
        platform::cancelPreviousPerformRequests(playTimerOwner());
    } else {
        // Still loading: state 2 makes videoPlayerWillPlay() answer false, so the video waits
        // paused once it is ready. The record of 1 lets playerPlay() start it later.
        m_currentPlayerPlayState = 2;
        m_recordPlaybackState = 1;
    }
}

void QMVideoPlayerViewController::playerPlay()
{
    if (!hasVideo() || m_held)
        return;
    m_isBeingRecordPlaybackStatePause = false;
    if (isPlayerPreloadDidFinished()) {
        // The video was paused by the user before the automatic pause, so it stays paused.
        if (m_recordPlaybackState != 1)
            return;
        // The question about playing over the mobile network is still open.
        if (shouldBlockPlayerTOPlay)
            return;
        const platform::GuardRef alive = guard().ref();
        // play() checks its conditions again when the delay is over, and a pause in between
        // cancels the call.
        platform::performAfterDelay(playTimerOwner(), 0.2, [alive, this] {
            if (alive.alive())
                play();
        });
        // Set at once, so that the controls show the wanted state during the delay.
        m_currentPlayerPlayState = 1;
    } else {
        m_currentPlayerPlayState = 1;
        m_recordPlaybackState = 1;
    }
}

ViewController* QMVideoPlayerViewController::hostPage() const
{
    // A screen presented over a page has no host view. pageAppearanceChanged() then only looks
    // again at what covers it.
    if (!m_containerView)
        return nullptr;
    if (ViewController* page = QMVideoPlayerHostView::parentViewController(m_containerView))
        return page;
    // A page that named none: the controller of the nearest view around the host.
    for (View* v = m_containerView; v; v = v->superview())
        if (ViewController* owner = v->viewController())
            return owner;
    return nullptr;
}

void QMVideoPlayerViewController::pageAppearanceChanged(const platform::Notification& note, bool hidden)
{
    // Any page's coming and going may take a panel over the player on or
    // off the screen; the host's own page hides or shows the player.
    const ViewController* page = hostPage();
    if (page && note.object == page)
        m_pageHidden = hidden;
    updateHold();
}

void QMVideoPlayerViewController::updateHold()
{
    // Full screen, the screen's own view is what a panel may lie over.
    const View* shown = m_containerView ? m_containerView.data() : (isViewLoaded() ? view() : nullptr);
    setHeld(m_pageHidden || platform::service<QMPlayerCovers>()->covers(shown));
}

void QMVideoPlayerViewController::setHeld(bool held)
{
    // A screen that is not shown cannot be held, but a hold may be lifted at any time.
    if (held == m_held || (held && !s_beingPresented))
        return;
    // The page may hold the player before its video is known.
    const QString what = hasVideo() ? QStringLiteral("video %1").arg(m_videoPlayer->playerItem()->vid)
                                    : QStringLiteral("the player (no video yet)");
    using namespace AppInfoAdditions;
    if (held) {
        playerPause();
        m_held = true;
        // A paused video out of sight keeps the screen awake no longer.
        m_heldIdleTimer = idleTimerReasonMask() & IdleTimerReasonPlayer;
        // Only a reason that was set is taken away, and the flag remembers it. The release below
        // restores just that and does not keep the screen awake for a video that never asked for
        // it.
        if (m_heldIdleTimer)
            idleTimerDisabled(false, IdleTimerReasonPlayer);
        qCDebug(lcPlayer).noquote() << "held" << what << "while its page is hidden or covered";
        return;
    }
    // Cleared first, because the load, the advance and the play below each stop while m_held is
    // set.
    m_held = false;
    if (std::exchange(m_heldIdleTimer, false))
        idleTimerDisabled(true, IdleTimerReasonPlayer);
    qCDebug(lcPlayer).noquote() << "released" << what << "as its page shows";
    // What was put off during the hold is done now, and one thing only: a video whose data came is
    // loaded, else a finished video moves on to the next, else the paused one continues.
    if (std::exchange(m_loadWhenShown, false)) {
        videoPlayerPreparedPlayVideo();
        return;
    }
    if (std::exchange(m_advanceWhenShown, false)) {
        videoPlayerWillAutoPlay();
        return;
    }
    // A video the user had paused stays paused, as playerPlay() goes by the recorded state.
    playerPlay();
}

void QMVideoPlayerViewController::resume()
{
    if (!m_videoPlayer)
        return;
    stop();
    m_loadFailureShown = false;
    showLoadingView(QMPlayerLoadingKind::WaitingForVideo);
    // The recorded state becomes the wanted one, so a video paused before the restart does not
    // start by itself when it is loaded again.
    m_currentPlayerPlayState = m_recordPlaybackState;
    m_recordPlaybackState = 1;
    m_isBeingRecordPlaybackStatePause = false;
    // Starts from the initial position and not from where the video stood; after a seek() that
    // position is unset.
    m_videoPlayer->playVideoFromPlaybackTime(m_videoPlayer->initPlaybackTime());
}

void QMVideoPlayerViewController::replay()
{
    playVideoWithOrder(QMPlayerVideoOrderCurrent);
}

void QMVideoPlayerViewController::stop()
{
    if (!m_videoPlayer)
        return;
    // A delayed start would otherwise meet a movie that has just been stopped.
    platform::cancelPreviousPerformRequests(playTimerOwner());
    m_videoPlayer->stopPlay();
    showLoadingView(QMPlayerLoadingKind::Idle);
}

void QMVideoPlayerViewController::exitPlayerVideo()
{
    if (hasVideo())
        m_videoPlayer->exitPlayer(QMVideoFinishedUserExited);
}

void QMVideoPlayerViewController::playVideoWithOrder(int order)
{
    // The current video is left before the manager moves on, so that its end and its play record
    // belong to the old item.
    exitPlayerVideo();
    if (m_videoManager)
        m_videoManager->loadPlayerItemWithVideoOrder(order);
}

void QMVideoPlayerViewController::playerPlayVideo(int vid)
{
    exitPlayerVideo();
    if (m_videoManager)
        m_videoManager->loadPlayerItemWithVideoID(vid);
}

void QMVideoPlayerViewController::seek(float seconds)
{
    // Negative targets are ignored and not moved to 0. Callers that compute a position, such as
    // the step back after the background, rely on that.
    if (seconds < 0 || !isPlayerPreloadDidFinished())
        return;
    // Recorded so that the wait caused by the seek is not counted as a stall.
    if (!isLocaPlay() && m_videoPlayer->getPlayerLoadState() != 1)
        tracker().videoPlayerLifecycleStep(8);
    // While loading is marked, currentPlayerPlaybackTime() returns this value, so the controls
    // show the target and do not jump back.
    m_recordCurrentPlayerPlaybackTime = seconds;
    m_videoPlayer->setCurrentPlaybackTime(seconds);
    m_videoPlayer->setInitPlaybackTime(kPlayerTimeUnset);
}

bool QMVideoPlayerViewController::videoPlayerWillPlay()
{
    m_videoPlayerWillPlay = true;
    bool answer = false;
    // Tells whether a video that has just loaded may start. Recorded 1 and wanted 1 gives true.
    // Recorded 1 and wanted 2, a pause during loading, gives false. Recorded 2 gives false and is
    // used up, so it holds back one start only.
    if (m_recordPlaybackState == 1)
        answer = m_currentPlayerPlayState == 1;
    else
        m_recordPlaybackState = 1;
    // Set to play in either case; when the answer is false, playerIsPreparedToPlay() calls
    // pause(), which turns it to 2.
    m_currentPlayerPlayState = 1;
    post(QMVideoPlayerPlaybackStateDidChangeNotification, this);
    return answer;
}

void QMVideoPlayerViewController::videoPlayerDidPlay()
{
    m_videoPlayerWillPlay = false;
    tracker().videoPlayerStateRealVV();
}

bool QMVideoPlayerViewController::playerShouldPlay()
{
    return m_recordPlaybackState == 1;
}

void QMVideoPlayerViewController::videoPlayerSwitchVideoDefinition(int definition)
{
    if (!m_videoManager || !m_videoManager->shouldOpenVideoPlayer()) {
        destoryVideoPlayerWithCompletion({});
        return;
    }
    ConfigurationCenter::sharedCenter().setDefaultPlayQuality(definition);
    // When the check answers false nothing is switched yet. The notification that the definition's
    // data finished calls playVideoWithNewDefinitionURL() later.
    if (m_videoManager->checkDeployedVideoURLAvailable(remainingSeconds(), QMPlayerAuthenticationDefault))
        playVideoWithNewDefinitionURL();
}

void QMVideoPlayerViewController::playVideoWithNewDefinitionURL()
{
    if (!m_videoPlayer || !m_videoManager)
        return;
    // Leaving a video that has been loading for more than 5000 ms counts as a failed load, with
    // error reason 0: a wait of 6 s is reported, one of 3 s is not. The date is cleared in the
    // background, so time spent there does not make a failure.
    if (!m_videoPlayer->preLoadDidFinsih() && m_videoPlayer->playerDate().isValid()
        && std::fabs(m_videoPlayer->playerDate().msecsTo(platform::Scheduler::shared().currentDate())) > 5000) {
        tracker().setErrorReason(0);
        tracker().videoPlayerStateFailed(std::nullopt);
    }
    tracker().videoPlayerLifecycleStep(13);
    // Read before the stop, as the new source continues from this position.
    const float position = currentPlayerPlaybackTime();
    m_videoPlayer->setUserEvent(1);
    if (m_videoManager->shouldOpenVideoPlayer()) {
        m_videoPlayer->stopPlay();
        m_videoPlayer->setVideoFinishedReason(QMVideoFinishedSourceSwitched);
        m_videoPlayer->playVideoFromPlaybackTime(position);
        post(QMVideoPlayerVideoItemDefinitionDidChangeNotification, this);
    } else {
        destoryVideoPlayerWithCompletion({});
    }
}

// ==================================================================== the view timer

void QMVideoPlayerViewController::tick()
{
    if (m_beingAsynchronousPresentVideoPlayer) {
        ++m_videoPlayerAsyncPresentTimerCount;
        // Tested for equality, so the failure is raised once even if the count goes on.
        if (m_videoPlayerAsyncPresentTimerCount == kAsyncPresentTimeoutTicks)
            videoPlayerOpenFailed();
    }
    if (s_beingPresented && !playerDestorying && applicationIsActive()) {
        detachPlayerState();
        // A failed video keeps its overlay, so that it can be closed or tried again.
        if (m_overlay && !m_overlay->isHidden() && isPlayerPreloadDidFinished() && !isAirPlayVideoActive()
            && !isHDMIVideoActive() && !m_loadFailureShown) {
            if (shouldAutomaticallyHideOverlay()) {
                ++timerCount;
                // At the limit the overlay is hidden only while the video plays. For a paused one
                // the count starts over and the controls stay.
                if (timerCount >= kOverlayHideTicks) {
                    timerCount = 0;
                    if (currentPlayerPlayState() == 1)
                        showOverlayView(false);
                }
            } else {
                // While something keeps the overlay up the count is held at 0, so the full 5 s run
                // afterwards.
                timerCount = 0;
            }
        }
        // Tells the manager early that the end is near. For a downloaded video any position above
        // 0 is enough. A streamed one has to have less than 30 s left to fetch: with 2700 s in all
        // and 2671 s fetched, 29 s are left and the call is made. It is repeated on each tick
        // while this holds, so the manager has to bear repeated calls.
        if (m_videoManager && !isLivePlay() && currentPlayerLoadState() == 1) {
            const double duration = playerVideoDuration();
            const double position = currentPlayerPlaybackTime();
            bool preload = false;
            if (isVideoPlayerType(QMPlayerTypeDownloaded))
                preload = duration > 0 && position / duration > 0;
            else
                preload = duration - m_videoPlayer->downloadDuration() < 30;
            if (preload)
                m_videoManager->currentVideoWillPlaybackEnd();
        }
    }
    // Stands outside the conditions above, so the pictures follow the movie's position even while
    // the application is not active.
    showMusicAlbumPictures();
}

void QMVideoPlayerViewController::showMusicAlbumPictures()
{
    const QMPlayerVideoItemPtr item = m_videoManager ? m_videoManager->currentVideoItem() : nullptr;
    View* movie = m_videoPlayer ? m_videoPlayer->view() : nullptr;
    if (!item || !item->musicAlbumPics || !movie)
        return;
    // Made on the first tick that has both pictures and a movie view. If the factory returns null
    // the next tick tries again.
    if (!m_musicAlbumVC) {
        if (!slideshowFactory())
            return;
        m_musicAlbumVC = slideshowFactory()(movie->frame(), *item->musicAlbumPics, isLocaPlay());
        if (!m_musicAlbumVC)
            return;
    }
    if (View* pictures = m_musicAlbumVC->view(); pictures && !pictures->superview())
        movie->addSubview(pictures);
    const double position = m_videoPlayer->currentPlaybackTime();
    // The position is not a number while the movie does not know it; the pictures then start from
    // 0.
    m_musicAlbumVC->showPictureOnTime(std::isnan(position) ? 0.f : float(position));
}

void QMVideoPlayerViewController::setMusicAlbumSlideshowFactory(QMMusicAlbumSlideshowFactory factory)
{
    slideshowFactory() = std::move(factory);
}

void QMVideoPlayerViewController::setMusicAlbumVC(std::unique_ptr<QMMusicAlbumSlideshow> slideshow)
{
    // The old pictures hang in the movie's view and have to leave it before their owner is
    // replaced.
    if (m_musicAlbumVC && m_musicAlbumVC->view())
        m_musicAlbumVC->view()->removeFromSuperview();
    m_musicAlbumVC = std::move(slideshow);
}

void QMVideoPlayerViewController::detachPlayerState()
{
    if (!hasVideo() || !s_beingPresented)
        return;
    QMMoviePlayerControl* player = m_videoPlayer.get();
    // The second value is the load state handled last. A difference means a change that has not
    // been dealt with, and the handler brings the two together for states 1 and 4.
    if (player->getPlayerLoadState() != player->getQMLoadState())
        playerLoadStateDidChanged(player);
    if (player->getPlayerLoadState() == 1 && player->getPlayaerPlaybackState() != m_currentPlayerPlayState
        && isPlayerPreloadDidFinished()) {
        // The movie can start or stop by itself. If play is wanted and the movie has paused, it is
        // started again, and the other way round. With AirPlay this is switched off, and only the
        // change is announced.
        if (synchPlaybackStateWithUserControlState) {
            if (m_currentPlayerPlayState == 2)
                pause();
            else if (m_currentPlayerPlayState == 1)
                play();
        }
        playerPlaybackStateDidChanged(player);
    }
}

// ==================================================================== movie-player events

void QMVideoPlayerViewController::playerDurationAvailable(QMMoviePlayerControl* player)
{
    if (player && player->duration() > 0)
        post(QMVideoPlayerVideoItemDurationAvailableNotification, nullptr);
}

void QMVideoPlayerViewController::playerIsPreparedToPlay(QMMoviePlayerControl* player)
{
    // Step 4 closes the loading time and has to come before play(), whose step 6 belongs to the
    // watching.
    tracker().videoPlayerLifecycleStep(4);
    m_loadFailureShown = false;
    // The movie starts by itself: held, it waits paused for its page.
    if (videoPlayerWillPlay() && !m_held)
        play();
    else
        pause();
    Q_UNUSED(player);
    post(QMVideoPlayerVideoItemPreloadDidFinishedNotfication, this);
    showLoadingView(QMPlayerLoadingKind::WaitingForVideo);
    showOverlayView(true);
}

void QMVideoPlayerViewController::playerLoadStateDidChanged(QMMoviePlayerControl* player)
{
    std::lock_guard<std::recursive_mutex> lock(m_playerLoadStateLock);
    if (!player)
        return;
    const int state = player->getPlayerLoadState();
    if (state == 4) {
        // Handled once on entering state 4; after that both values are 4 until the data comes
        // again.
        if (player->getQMLoadState() != 4) {
            player->setQMLoadState(4);
            if (!isLivePlay() || player->getPlayaerPlaybackState() == 1)
                showLoadingView(player->preLoadDidFinsih() ? QMPlayerLoadingKind::Buffering
                                                           : QMPlayerLoadingKind::WaitingForVideo);
            const int systemState = player->playbackState();
            const double position = player->currentPlaybackTime();
            // A stall counts only for a streamed video that has begun and is at least 5 s from its
            // end. With a duration of 100 s, a wait at 94.5 s gives 5 and counts, one at 96.2 s
            // gives 3 and does not. The tracker then drops those that follow a seek, a pause or a
            // similar step.
            if (!isLocaPlay() && systemState != 4 && systemState != 5 && !std::isnan(position) && position > 0
                && std::abs(int(player->duration() - position)) >= 5)
                tracker().videoPlayerLifecycleStep(7);
        }
    } else if (state == 1) {
        player->setQMLoadState(1);
        m_loadFailureShown = false; // the video came again (a retry of a failed one)
        // A video that is meant to be paused gets its data too, but its watched time must not run.
        if (isPlayerPreloadDidFinished() && m_currentPlayerPlayState == 1)
            tracker().videoPlayerLifecycleStep(6);
        dismissLoadingView();
        player->setUserEvent(0);
    }
    post(QMVideoPlayerLoadStateDidChangeNotification, this);
    // Cleared after the notification, so that observers can still read the event.
    if (player->userEvent() == 3)
        player->setUserEvent(0);
}

void QMVideoPlayerViewController::playerPlaybackStateDidChanged(QMMoviePlayerControl* player)
{
    std::lock_guard<std::recursive_mutex> lock(m_playerPlaybackStateLock);
    if (player) {
        const int load = player->getPlayerLoadState();
        if (load == 1) {
            if (player->preLoadDidFinsih() && player->playerState() == QMPlayerState::Active)
                dismissLoadingView();
            else
                showLoadingView(QMPlayerLoadingKind::Buffering);
        } else if (load == 4 && m_currentPlayerPlayState == 1) {
            // User event 1 is set by a definition switch. The new source is not loaded yet, but
            // for the viewer the video is already under way, so it shows as buffering.
            const bool buffering = player->preLoadDidFinsih() || player->userEvent() == 1;
            showLoadingView(buffering ? QMPlayerLoadingKind::Buffering : QMPlayerLoadingKind::WaitingForVideo);
        }
    }
    post(QMVideoPlayerPlaybackStateDidChangeNotification, this);
}

void QMVideoPlayerViewController::playerPlaybackDidFinished(QMMoviePlayerControl* player, int reason,
                                                            double playbackTime)
{
    showLoadingView(QMPlayerLoadingKind::Idle);
    tracker().videoPlayerLifecycleStep(11);
    // The same 5000 ms rule as for a definition switch: a video left after a long wait for its
    // first picture is reported as a failed load.
    if (player && !player->preLoadDidFinsih() && player->playerDate().isValid()
        && std::abs(player->playerDate().msecsTo(platform::Scheduler::shared().currentDate())) > 5000) {
        tracker().setErrorReason(0);
        tracker().videoPlayerStateFailed(std::nullopt);
    }
    // 1 is saved for a video that came to its end or had its tail skipped, 0 for one the user
    // left, and 999 for other reasons such as a change of source.
    int recordReason = 999;
    if (reason == QMVideoFinishedEnded || reason == QMVideoFinishedCallerExit) {
        tracker().setPlaybackEndReason(1);
        recordReason = 1;
    } else if (reason == QMVideoFinishedUserExited) {
        tracker().setPlaybackEndReason(2);
        recordReason = 0;
    }
    // Sends the end statistics, so the end reason has to be set by now.
    videoPlayerDidEnd();
    // A video that never loaded, a live stream or a position of 0 leaves no record, and so does
    // not overwrite an earlier position. The time is cut to whole seconds.
    if (player && player->preLoadDidFinsih() && !isLivePlay() && playbackTime > 0 && m_videoManager)
        m_videoManager->saveVideoPlayRecord(currentPlayerVideoItem(), recordReason, int(playbackTime));
    // The movie player has let its video go and plays nothing now; the
    // controls learn it here, as no play-state change of the movie follows
    // an end. The next video's start tells them again.
    post(QMVideoPlayerPlaybackStateDidChangeNotification, this);
    post(QMVideoPlayerVideoItemPlaybackDidFinishedNotification, this);
    // Only an end of the video leads on to the next one. When the user leaves, whoever called for
    // the exit decides what follows.
    if (recordReason == 1)
        videoPlayerWillAutoPlay();
}

void QMVideoPlayerViewController::playerPlaybackDidFailed(QMMoviePlayerControl* player)
{
    playerPlaybackStateDidChanged(player);
    s_willBePresented = false;
    // A reason set earlier is more exact and stays, such as 2 for the missing network. Otherwise
    // it is 1 when the movie had an address and 3 when it had none.
    if (tracker().errorReason() == -1)
        tracker().setErrorReason(player && !player->contentURL().isEmpty() ? 1 : 3);
    // Comes before the report, because it stores how long the failed phase had lasted.
    tracker().videoPlayerLifecycleStep(12);
    tracker().videoPlayerStateFailed(std::nullopt);
    showLoadingView(QMPlayerLoadingKind::Tip, isLivePlay() ? QStringLiteral("暂无内容") : QStringLiteral("视频加载失败"),
                    false);
    // From now on the plain waiting states no longer replace the tip. A new load, a prepared video
    // or load state 1 lifts this.
    m_loadFailureShown = true;
    const QMPlayerVideoItemPtr failed = currentPlayerVideoItem();
    qCDebug(lcPlayer) << "video" << (failed ? failed->vid : 0) << "failed to load: its tip shows";
    showOverlayView(true);
    post(QMVideoPlayerVideoItemPlaybackDidFailedNotfication, this);
}

bool QMVideoPlayerViewController::playerPlaybackError(QMMoviePlayerControl* player,
                                                      const std::optional<QVariantMap>& userInfo)
{
    Q_UNUSED(player);
    // An error with details is only reported. Without them the answer is true for a local video or
    // a missing network, and otherwise it is the manager's check of the address for the remaining
    // time.
    if (userInfo) {
        tracker().videoPlayerStateError(*userInfo);
        return false;
    }
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable || isLocaPlay())
        return true;
    return m_videoManager && m_videoManager->checkDeployedVideoURLAvailable(remainingSeconds(),
                                                                           QMPlayerAuthenticationDefault);
}

void QMVideoPlayerViewController::playerAirPlayVideoActiveDidChange(QMMoviePlayerControl* player)
{
    synchPlaybackStateWithUserControlState = !(player && player->isAirPlayActive());
}

void QMVideoPlayerViewController::playerHDMIPlayVideoActiveDidChange(QMMoviePlayerControl* player)
{
    // Acts only when the external display is given up: the movie's view then returns to the player
    // area.
    if (!player || player != m_videoPlayer.get() || player->isHDMIvideoActive())
        return;
    View* movie = player->view();
    if (!movie)
        return;
    QMVideoPlayerView* area = videoPlayerView();
    movie->setFrame(area->bounds());
    // Placed just above the background, or at the very bottom without one, so that the overlay
    // stays on top.
    if (m_backgroundView && m_backgroundView->superview() == area)
        area->insertSubviewAbove(movie, m_backgroundView.data());
    else
        area->insertSubview(movie, 0);
}

// ==================================================================== end of video

void QMVideoPlayerViewController::videoPlayerDidEnd()
{
    tracker().videoPlayerStatePlaybackFinished();
}

bool QMVideoPlayerViewController::videoPlayerWillAutoPlay()
{
    if (!s_beingPresented)
        return false;
    // Moving on would start a video out of sight. The wish is kept and setHeld(false) calls this
    // method again.
    if (m_held) {
        m_advanceWhenShown = true;
        return false;
    }
    if (m_videoPlayer)
        m_videoPlayer->exitPlayer(QMVideoFinishedUserExited);
    // The question also acts: an answer of false means that the next video has been asked for or
    // that the user is being asked about it.
    if (shouldAutoCloseVideoPlayer()) {
        if (supportReplayMode)
            videoPlayerWaitingForReplay();
        else
            dismissPlayerViewControllerWithCompletion({});
        return false;
    }
    showLoadingView(QMPlayerLoadingKind::Idle);
    return true;
}

bool QMVideoPlayerViewController::shouldAutoCloseVideoPlayer()
{
    if (!m_videoManager)
        return true;
    // The ways to go on are tried in order: the next episode, then a recommended album, then the
    // online continuation of a local album. With none of them the screen may close.
    if (m_videoManager->isSeriesVideo() && m_videoManager->haveNextVideo()) {
        m_videoManager->loadPlayerItemWithVideoOrder(QMPlayerVideoOrderNext);
        return false;
    }
    if (m_videoManager->haveNextVideoAlbum() && videoPlayerWillLoadRecommendVideo()) {
        // Tells videoPlayerWillLoad() that the next item is a recommended one.
        m_willAutoPlayRecommendVideo = true;
        m_videoManager->loadRecommendVideoAlbum();
        showLoadingView(QMPlayerLoadingKind::WaitingForVideo);
        return false;
    }
    if (!m_videoManager->freshVideoAlbum())
        return true;
    showLoadingView(QMPlayerLoadingKind::Tip);
    const platform::NetworkStatus network = ConfigurationCenter::sharedCenter().currentReachabilityStatus();
    // On a mobile network the user decides, as playing costs traffic; on Wi-Fi it goes on without
    // asking. The method returns before the question is answered, and the buttons continue in
    // videoPlayerWillLoadOnlineVideo().
    if (network == platform::ReachableViaWWAN) {
        auto* alert = new M9AlertView(QString(), QStringLiteral("您处在3G网络下,\n是否在线播放下一集?"));
        const platform::GuardRef alive = guard().ref();
        alert->addCancelButtonWithTitle(QStringLiteral("取消"), [alive, this](int, const QString&) {
            if (alive.alive())
                videoPlayerWillLoadOnlineVideo(false, false);
        });
        alert->addButtonWithTitle(QStringLiteral("立即播放"), [alive, this](int, const QString&) {
            if (alive.alive())
                videoPlayerWillLoadOnlineVideo(true, false);
        });
        alert->show();
    } else if (network == platform::ReachableViaWiFi) {
        videoPlayerWillLoadOnlineVideo(true, true);
    }
    return false;
}

void QMVideoPlayerViewController::videoPlayerWillLoadOnlineVideo(bool load, bool automatic)
{
    Q_UNUSED(automatic);
    if (load) {
        if (m_videoManager)
            m_videoManager->loadOnlineVideoAlbumForLocalVideoAlbum();
    } else {
        // Declining closes the screen, as the local video has ended and nothing else is left to
        // play.
        dismissPlayerViewControllerWithCompletion({});
    }
}

void QMVideoPlayerViewController::videoPlayerWaitingForReplay()
{
    const QMPlayerVideoItemPtr item = currentPlayerVideoItem();
    qCDebug(lcPlayer) << "waiting for a replay of video" << (item ? item->vid : 0);
    showLoadingView(QMPlayerLoadingKind::WaitingForReplay);
}

void QMVideoPlayerViewController::videoPlayerAutoSkipVideoTail()
{
    if (!m_videoPlayer)
        return;
    m_videoPlayer->setUserEvent(0);
    // This reason is treated like a natural end by playerPlaybackDidFinished(), so the next video
    // follows the skipped tail.
    m_videoPlayer->exitPlayer(QMVideoFinishedCallerExit);
}

// ==================================================================== application and network

void QMVideoPlayerViewController::appsWillEnterBackground()
{
    if (!s_beingPresented || !hasVideo())
        return;
    isBeingBackgroundMode = true;
    tracker().videoPlayerLifecycleStep(14);
    // Without a date the 5 s loading rule cannot fire for time spent in the background; the return
    // sets a new one.
    m_videoPlayer->setPlayerDate(QDateTime());
    // Sound that goes on over AirPlay in the background is the one case where the video is not
    // paused.
    if (!(m_videoPlayer->isAirPlayActive() && m_videoPlayer->isSupportBackgroundAudio())) {
        // An automatic pause is already in force, for example under a covering panel. Whoever made
        // it will lift it, so the return to the foreground must not.
        if (m_isBeingRecordPlaybackStatePause) {
            m_shouldRecoverFromBackground = false;
        } else {
            m_shouldRecoverFromBackground = true;
            playerPause();
        }
    }
    // The position is saved now because the application may be ended in the background without
    // another chance.
    if (m_videoManager) {
        const double position = m_videoPlayer->currentPlaybackTime();
        m_videoManager->saveVideoPlayRecord(m_videoPlayer->playerItem(), 0,
                                            std::isnan(position) ? 0 : int(position));
    }
}

void QMVideoPlayerViewController::appsDidEnterBackground()
{
    showOverlayView(true);
}

void QMVideoPlayerViewController::appsWillEnterForground()
{
    if (!s_beingPresented || !hasVideo())
        return;
    tracker().videoPlayerStateWakeup();
    // These systems come back a little ahead of the picture: step back 1 s.
    if (!systemVersionWithin("5.0", "5.2"))
        return;
    if (isLivePlay() && m_videoPlayer->isAirPlayActive() && m_videoPlayer->isSupportBackgroundAudio())
        return;
    const double position = m_videoPlayer->currentPlaybackTime();
    // In the first second the target is negative, 0.4 - 1 = -0.6, and seek() leaves the position
    // as it is.
    if (m_recordPlaybackState == 1 && !std::isnan(position))
        seek(float(position - 1));
}

void QMVideoPlayerViewController::appsDidEnterForground()
{
    if (s_beingPresented && hasVideo()) {
        m_videoPlayer->setPlayerDate(platform::Scheduler::shared().currentDate());
        // A live stream is loaded anew and does not continue from old data.
        if (isLivePlay()) {
            resume();
        } else if (m_shouldRecoverFromBackground) {
            // The video is started here and not on the will-enter notification, because play()
            // refuses while the application is not active.
            m_shouldRecoverFromBackground = false;
            playerPlay();
        }
        tracker().videoPlayerLifecycleStep(15);
        if (!isLocaPlay() && m_videoPlayer->getPlayerLoadState() == 4)
            tracker().videoPlayerLifecycleStep(8);
    }
    isBeingBackgroundMode = false;
}

void QMVideoPlayerViewController::reachabilityChangedNotification()
{
    auto& config = ConfigurationCenter::sharedCenter();
    // Only a change to the mobile network matters, and only for a streamed video that is not
    // covered by the carrier's cooperation.
    if (config.currentReachabilityStatus() != platform::ReachableViaWWAN || !m_videoManager
        || m_videoManager->isCarrierCooperationVideo()
        || !hasVideo() || isLocaPlay())
        return;
    switch (config.getHugeFlowActionAlertStyle()) {
    case HugeFlowAlertStyle::AskNow: {
        // Set before the question appears, so that other calls of playerPlay() cannot start the
        // video while it is open.
        shouldBlockPlayerTOPlay = true;
        if (carrierPackageInUse(platform::service<QMPlayerCarrierService>()->mobilePhoneSubscribeState())) {
            shouldBlockPlayerTOPlay = false;
            stop();
            return;
        }
        // An automatic pause, so agreeing below continues the video only if it was playing before.
        playerPause();
        if (m_videoManager->isPausedByCarrierSubscribe())
            return;
        const platform::GuardRef alive = guard().ref();
        config.showHugeAction3GAlertWithCallBack([alive, this](bool go) {
            if (!alive.alive())
                return;
            // The block is lifted before playerPlay(), which would otherwise return without doing
            // anything.
            shouldBlockPlayerTOPlay = false;
            if (go) {
                playerPlay();
                showOverlayView(true);
            } else {
                dismissPlayerViewControllerWithCompletion({});
            }
        });
        break;
    }
    case HugeFlowAlertStyle::GoAhead:
        GrowlView::showMessage(QStringLiteral("将使用3G/2G网络为您播放视频"), true);
        break;
    default:
        break;
    }
}

// ==================================================================== views and overlay

QMVideoPlayerView* QMVideoPlayerViewController::videoPlayerView()
{
    // Made on first use, also after a close has thrown the old area away. The gestures belong to
    // the area and are made with it.
    if (!m_videoPlayerView) {
        m_videoPlayerView = new QMVideoPlayerView(view()->bounds());
        m_videoPlayerView->setAutoresizingMask(63);
        registerGestureRecognizer();
    }
    // Done on each call, not only on the first: after the screen's view was replaced this moves
    // the area into the new one, at the bottom.
    view()->insertSubview(m_videoPlayerView.data(), 0);
    return m_videoPlayerView.data();
}

void QMVideoPlayerViewController::layoutOverlayView()
{
    if (m_overlay)
        return;
    QMVideoPlayerView* area = videoPlayerView();
    const Rect f = area->frame();
    // In full screen the top 20 points are left to the status bar, so an area 320 high gives an
    // overlay 300 high.
    auto* overlay = new View(m_viewMode == 1 ? Rect(0, 20, f.width(), f.height() - 20) : area->bounds());
    overlay->setAutoresizingMask(63);
    area->insertSubview(overlay, 3);
    m_overlay = overlay;
}

void QMVideoPlayerViewController::showLoadingView(QMPlayerLoadingKind state)
{
    // A failed load stays said until a new load starts or the video comes:
    // the failing movie's own state changes (its error end, a retry in the
    // background) bring no spinner back over it.
    if (m_loadFailureShown && (state == QMPlayerLoadingKind::WaitingForVideo || state == QMPlayerLoadingKind::Buffering))
        return;
    showLoadingView(state, QString(), true);
}

void QMVideoPlayerViewController::showLoadingView(QMPlayerLoadingKind state, const QString& tip, bool activityIndicator)
{
    Q_UNUSED(state); Q_UNUSED(tip); Q_UNUSED(activityIndicator);
    // This version draws nothing and only marks that loading is shown. While the mark is set
    // currentPlayerPlaybackTime() keeps the last known position.
    m_isPlayerLoading = true;
}

void QMVideoPlayerViewController::dismissLoadingView()
{
    m_isPlayerLoading = false;
    if (loadingView)
        loadingView->dismissLoadingView();
}

void QMVideoPlayerViewController::showOverlayView(bool show)
{
    showOverlayView(show, {});
}

void QMVideoPlayerViewController::showOverlayView(bool show, std::function<void()> completion)
{
    // Any call counts as use of the controls, so the time to automatic hiding starts again.
    timerCount = 0;
    if (!m_supportAutoHiddenOverlay)
        return;
    if (!show)
        playerOverlayWillBeHidden();
    const double target = show ? 1.0 : 0.0;
    const double duration = show ? 0.3 : switchViewModeAnimationDuration;
    QPointer<View> overlay = m_overlay;
    // Made visible before the fade in both directions, as a hidden view would show no fade; it is
    // hidden again at the end.
    if (overlay)
        overlay->setHidden(false);
    // Only in full screen does the status bar come and go with the controls; inline it belongs to
    // the page.
    if (m_viewMode == 1)
        Application::shared().setStatusBarHidden(!show, true);
    // The animation can outlast the screen. The overlay is held by a guarded pointer, and the
    // controller's fields are touched only while its guard lives.
    const platform::GuardRef alive = guard().ref();
    View::animate(
        duration, 0, platform::ui::AnimationOptionLayoutSubviews,
        [overlay, target] {
            if (overlay)
                overlay->setAlpha(target);
        },
        [alive, this, overlay, show, target, completion](bool) {
            // A later call took the fade over (its own end sets the bar's
            // state): hiding the bar here would hide one being shown again.
            if (overlay && overlay->alpha() == target) {
                overlay->setHidden(!show);
                if (alive.alive() && show != m_overlayShown) {
                    m_overlayShown = show;
                    qCDebug(lcPlayer).noquote() << (show ? "control bar shown" : "control bar hidden")
                                                << metaObject()->className();
                }
            }
            if (completion)
                completion();
        });
}

void QMVideoPlayerViewController::videoPlayerShowOverlay()
{
    if (m_overlay && m_overlay->isHidden())
        showOverlayView(true);
    else
        timerCount = 0;
}

void QMVideoPlayerViewController::registerGestureRecognizer()
{
    QMVideoPlayerView* area = m_videoPlayerView.data();
    if (!area)
        return;
    auto* pinch = new platform::ui::PinchGestureRecognizer(this, [this](platform::ui::GestureRecognizer* g) {
        pinchTouchAction(static_cast<platform::ui::PinchGestureRecognizer*>(g));
    });
    pinch->setDelegate(this, this);
    area->addGestureRecognizer(pinch);
    // The single tap only shows and hides the overlay, so it is not made when the overlay cannot
    // hide.
    if (m_supportAutoHiddenOverlay) {
        m_callPlayerOverlayGesture = new platform::ui::TapGestureRecognizer(
            this, [this](platform::ui::GestureRecognizer* g) { callPlayerOverlay(g); });
        m_callPlayerOverlayGesture->setDelegate(this, this);
        area->addGestureRecognizer(m_callPlayerOverlayGesture);
    }
    if (supportDoubleClickGesture) {
        m_playerControlGesture = new platform::ui::TapGestureRecognizer(
            this, [this](platform::ui::GestureRecognizer* g) { playerPlaybackControl(g); });
        m_playerControlGesture->setNumberOfTapsRequired(2);
        area->addGestureRecognizer(m_playerControlGesture);
        // A single tap waits until a double tap is ruled out. Otherwise the first tap of a double
        // one would toggle the controls as well.
        if (m_callPlayerOverlayGesture)
            m_callPlayerOverlayGesture->requireGestureRecognizerToFail(m_playerControlGesture);
    }
}

void QMVideoPlayerViewController::removeGestureRecognizer()
{
    // A recognizer taken off its view has no owner left: it goes too (later,
    // as this may run inside one of its own actions).
    if (QMVideoPlayerView* area = m_videoPlayerView.data())
        for (platform::ui::GestureRecognizer* g : area->gestureRecognizers()) {
            area->removeGestureRecognizer(g);
            g->deleteLater();
        }
    // These point to recognizers that are about to be deleted, and gestureRecognizerShouldBegin()
    // compares against one of them.
    m_callPlayerOverlayGesture = nullptr;
    m_playerControlGesture = nullptr;
}

void QMVideoPlayerViewController::pinchTouchAction(platform::ui::PinchGestureRecognizer* pinch)
{
    if (!isVideoPlayerType(QMPlayerTypeInline) || !m_containerView
        || pinch->state() != platform::ui::GestureState::Ended)
        return;
    // Fingers moving apart ask for full screen, together for inline: a scale of 1.3 gives mode 1,
    // one of 0.8 gives mode 0. Only the end of the gesture counts, so the mode changes once per
    // pinch.
    const int wanted = pinch->scale() > 1 ? 1 : 0;
    if (wanted != m_viewMode)
        switchViewModeGesture(wanted, true);
}

void QMVideoPlayerViewController::callPlayerOverlay(platform::ui::GestureRecognizer* tap)
{
    if (tap->state() != platform::ui::GestureState::Ended)
        return;
    showOverlayView(!m_overlay || m_overlay->isHidden());
}

void QMVideoPlayerViewController::playerPlaybackControl(platform::ui::GestureRecognizer* tap)
{
    if (!supportDoubleClickGesture || tap->state() != platform::ui::GestureState::Ended || !hasVideo())
        return;
    // A double tap plays or pauses on the pad. On the phone it switches between scaling modes 1
    // and 2 in full screen, and leads to full screen from inline.
    if (isPad()) {
        if (currentPlayerPlayState() == 1)
            pause();
        else
            play();
    } else if (m_viewMode == 1) {
        m_videoPlayer->setScalingMode(m_videoPlayer->scalingMode() == 2 ? 1 : 2);
    } else {
        switchViewMode(1);
    }
}

bool QMVideoPlayerViewController::gestureRecognizerShouldBegin(platform::ui::GestureRecognizer* recognizer)
{
    // Only the single tap for the overlay is restricted; the other recognizers may start at any
    // time.
    if (recognizer != m_callPlayerOverlayGesture)
        return true;
    if (m_overlay && !m_overlay->isHidden()) {
        const platform::ui::Point at = recognizer->locationInView(m_overlay.data());
        for (View* control : m_overlay->subviews()) {
            if (control->isHidden() || control->alpha() <= 0)
                continue;
            // A tap on or near a control belongs to the control. Each visible one is widened by 20
            // points on every side, so a button from 100 to 140 claims 80 to 160, and a near miss
            // does not hide the controls.
            if (control->frame().insetBy(-20, -20).contains(at))
                return false;
        }
        return true;
    }
    return !playerDestorying;
}

// ==================================================================== view modes

void QMVideoPlayerViewController::switchViewModeGesture(int mode, bool gesture)
{
    Q_UNUSED(gesture);
    switchViewMode(mode);
}

void QMVideoPlayerViewController::switchViewMode(int mode, std::function<void()> completion)
{
    // Already there: the callback runs within this call. Closing an inline video relies on it.
    if (mode == m_viewMode) {
        if (completion)
            completion();
        return;
    }
    // Posted before m_viewMode changes, so an observer that asks for the mode still gets the old
    // one.
    post(QMVideoPlayerVidewModeDidChangeNotification, this);
    showOverlayView(false, {});
    m_viewMode = mode;
    const platform::GuardRef alive = guard().ref();
    View* host = m_containerView.data();
    // The phone changes mode by presenting or dismissing the screen, without an animation here.
    // The pad keeps the view and animates the player area to its new frame.
    if ((mode == 0 || mode == 1) && !isPad()) {
        switchViewModeInPage(mode, std::move(completion));
        return;
    }
    if (mode == 1) {
        videoPlayerWillEnterFullscreen();
        if (host)
            QMVideoPlayerHostView::registerModelPlayerViewController(host, this);
        // Read before the animation, so that the status bar takes the state the overlay has at
        // this moment.
        const bool overlayHidden = !m_overlay || m_overlay->isHidden();
        QPointer<View> area = m_videoPlayerView.data();
        QPointer<View> overlay = m_overlay;
        const Rect bounds = view()->bounds();
        View::animate(
            switchViewModeAnimationDuration, 0, 0,
            [overlayHidden, area, overlay, bounds] {
                Application::shared().setStatusBarHidden(overlayHidden);
                if (area)
                    area->setFrame(bounds);
                if (overlay && area)
                    overlay->setFrame(Rect(0, 20, area->frame().width(), area->frame().height()));
            },
            [alive, this, completion](bool) {
                if (!alive.alive())
                    return;
                videoPlayerDidEnterFullscreen();
                post(QMVideoPlayerDidEnterFullscreenNotification, this);
                if (completion)
                    completion();
            });
    } else if (mode == 0) {
        videoPlayerWillEnterInline();
        if (host)
            QMVideoPlayerHostView::videoPlayerWillMoveToPlayerView(host);
        // The host view names the place to return to; without a host the area fills the screen's
        // own view.
        const Rect inlineRect = host ? QMVideoPlayerHostView::getInlinePlayerViewRect(host) : view()->bounds();
        QPointer<View> area = m_videoPlayerView.data();
        QPointer<View> overlay = m_overlay;
        View::animate(
            switchViewModeAnimationDuration, 0, 0,
            [area, overlay, inlineRect] {
                Application::shared().setStatusBarHidden(false);
                if (area)
                    area->setFrame(inlineRect);
                if (overlay && area)
                    overlay->setFrame(area->bounds());
            },
            [alive, this, completion](bool) {
                if (!alive.alive())
                    return;
                // The host is looked up again, because it may have gone while the animation ran.
                if (View* h = m_containerView.data())
                    QMVideoPlayerHostView::removeModelPlayerViewController(h, this);
                videoPlayerDidEnterInline();
                post(QMVideoPlayerScreenDidEnterInlineNotification, this);
                if (completion)
                    completion();
            });
    }
}

void QMVideoPlayerViewController::switchViewModeInPage(int mode, std::function<void()> completion)
{
    // On the phone the page of the host view presents the screen for full
    // screen and dismisses it to return; the screen's view is then made anew
    // in the host view.
    View* host = m_containerView.data();
    ViewController* parent = host ? QMVideoPlayerHostView::parentViewController(host) : nullptr;
    Q_ASSERT_X(parent, "switchViewMode", "the host view has no page");
    Application& app = Application::shared();
    if (mode == 1) {
        videoPlayerWillEnterFullscreen();
        app.setStatusBarHidden(true);
        if (parent)
            parent->presentViewController(this, false);
        // Asked for after the presentation, as this call puts the area into the view that is now
        // shown.
        QMVideoPlayerView* area = videoPlayerView();
        area->setFrame(view()->bounds());
        if (m_overlay)
            m_overlay->setFrame(area->bounds());
        if (View* movie = m_videoPlayer ? m_videoPlayer->view() : nullptr)
            movie->setFrame(view()->bounds());
        app.setStatusBarHidden(false);
        videoPlayerDidEnterFullscreen();
        post(QMVideoPlayerDidEnterFullscreenNotification, this);
    } else {
        videoPlayerWillEnterInline();
        app.setStatusBarHidden(false);
        // Dismissed only if this screen is what the page presents; the page may have moved on to
        // something else.
        if (parent && parent->presentedViewController() == this)
            parent->dismissViewControllerAnimated(false);
        // The player area (and the movie and overlay in it) outlives the view.
        QPointer<QMVideoPlayerView> area = m_videoPlayerView;
        if (area)
            area->removeFromSuperview();
        // The next view() call loads a fresh view, which runs viewDidLoad() again. The area was
        // taken out above so that it does not go with the old one.
        setView(nullptr);
        View* v = view();
        v->setFrame(host ? host->bounds() : Rect());
        videoPlayerView()->setFrame(v->bounds());
        if (m_overlay)
            m_overlay->setFrame(videoPlayerView()->bounds());
        // The new view joins the host last, when the area and the overlay already have their final
        // sizes.
        if (host)
            host->addSubview(v);
        videoPlayerDidEnterInline();
        post(QMVideoPlayerScreenDidEnterInlineNotification, this);
    }
    if (completion)
        completion();
}

void QMVideoPlayerViewController::videoPlayerDidEnterFullscreen()
{
    showOverlayView(true);
    if (m_supportHDMI && m_videoPlayer) {
        // The delayed call checks both the screen and the movie player, as either may be gone by
        // then.
        const platform::GuardRef alive = guard().ref();
        platform::performAfterDelay(this, 0.1, [alive, this] {
            if (alive.alive() && m_videoPlayer)
                m_videoPlayer->startupHDMIVideo();
        });
    }
}

void QMVideoPlayerViewController::videoPlayerWillEnterInline()
{
    // The external display is given up before the move inline; videoPlayerDidEnterFullscreen()
    // starts it again.
    if (m_videoPlayer)
        m_videoPlayer->stopHDMIVideo();
}

void QMVideoPlayerViewController::videoPlayerDidEnterInline()
{
    showOverlayView(true);
    // On these phone systems a paused video shows no picture after the move: seek and resume.
    if (!isPad() && systemVersionWithin("5.1", "5.2") && currentPlayerPlayState() == 2) {
        seek(currentPlayerPlaybackTime());
        playerPlay();
    }
}

// ==================================================================== external display

void QMVideoPlayerViewController::setSupportHDMI(bool on)
{
    // Stored even without a movie player; generateVideoPlayer() applies it when one is made.
    m_supportHDMI = on;
    if (!m_videoPlayer)
        return;
    if (on)
        m_videoPlayer->startupHDMIVideo();
    else
        m_videoPlayer->stopHDMIVideo();
}

void QMVideoPlayerViewController::setSupportAirPlay(bool on)
{
    m_supportAirPlay = on;
    if (m_videoPlayer)
        m_videoPlayer->startupAirPlay(on);
}

bool QMVideoPlayerViewController::isHDMIVideoActive() const
{
    return hasVideo() && m_videoPlayer->isHDMIvideoActive();
}

bool QMVideoPlayerViewController::isAirPlayVideoActive() const
{
    return hasVideo() && m_videoPlayer->isAirPlayActive();
}

// ==================================================================== state queries

QMPlayerVideoItemPtr QMVideoPlayerViewController::currentPlayerVideoItem() const
{
    // The movie's own item goes first, because the manager may already have moved to the next
    // video while the old one is still ending.
    if (m_videoPlayer && m_videoPlayer->playerItem())
        return m_videoPlayer->playerItem();
    return m_videoManager ? m_videoManager->currentVideoItem() : nullptr;
}

float QMVideoPlayerViewController::currentPlayerPlaybackTime()
{
    if (isLivePlay())
        return 0;
    // Until the video is loaded the position is where it is going to start. Afterwards it is the
    // movie's own, except while loading is shown: then the last value stays, so that a seek does
    // not make the display jump.
    if (!hasVideo() || !isPlayerPreloadDidFinished())
        m_recordCurrentPlayerPlaybackTime = playerInitialPlaybackTime();
    else if (!m_isPlayerLoading) {
        const double position = m_videoPlayer->currentPlaybackTime();
        m_recordCurrentPlayerPlaybackTime = std::isnan(position) ? 0 : float(position);
    }
    // Callers subtract and store this value, so it never goes below 0.
    if (m_recordCurrentPlayerPlaybackTime < 0)
        m_recordCurrentPlayerPlaybackTime = 0;
    return m_recordCurrentPlayerPlaybackTime;
}

double QMVideoPlayerViewController::playerVideoDuration() const
{
    // The movie knows its length only after some loading; until then the length given with the
    // item is used.
    if (hasVideo() && m_videoPlayer->duration() > 0)
        return m_videoPlayer->duration();
    const QMPlayerVideoItemPtr item = currentPlayerVideoItem();
    return item ? item->duration : 0;
}

int QMVideoPlayerViewController::currentPlayerLoadState() const
{
    // A video that is not loaded reports 4, the state handled as waiting for data, so tick() makes
    // no preparations for the next video yet.
    return m_videoPlayer && isPlayerPreloadDidFinished() ? m_videoPlayer->getPlayerLoadState() : 4;
}

int QMVideoPlayerViewController::currentPlayerPlayState() const
{
    // Until loading ends the controls get 2, paused, whatever state is wanted.
    return isPlayerPreloadDidFinished() ? m_currentPlayerPlayState : 2;
}

int QMVideoPlayerViewController::playerScalingMode() const
{
    return m_videoPlayer ? m_videoPlayer->scalingMode() : 0;
}

float QMVideoPlayerViewController::playerInitialPlaybackTime() const
{
    if (!m_videoPlayer)
        return 0;
    const double t = m_videoPlayer->initPlaybackTime();
    return t < 0 ? 0 : float(t);
}

bool QMVideoPlayerViewController::isPlayerPreloadDidFinished() const
{
    return hasVideo() && m_videoPlayer->preLoadDidFinsih();
}

bool QMVideoPlayerViewController::isPlayerActiviting() const
{
    return s_beingPresented && m_videoPlayer && m_videoPlayer->playerState() == QMPlayerState::Active;
}

bool QMVideoPlayerViewController::isPlayerStopped() const
{
    if (!s_beingPresented || !m_videoPlayer)
        return true;
    return m_videoPlayer->playerState() == QMPlayerState::Stopped;
}

bool QMVideoPlayerViewController::isLocaPlay() const
{
    // The type settles it for downloaded videos. For others the address does, taken from the item
    // while the movie has none yet.
    if (isVideoPlayerType(QMPlayerTypeDownloaded))
        return true;
    QUrl url = m_videoPlayer ? m_videoPlayer->contentURL() : QUrl();
    if (url.isEmpty()) {
        if (const QMPlayerVideoItemPtr item = currentPlayerVideoItem())
            url = item->adapterVideoURL(item->currentVideoDefinition());
    }
    return url.toString().startsWith(QLatin1String("file://"));
}

bool QMVideoPlayerViewController::isLivePlay() const
{
    return isVideoPlayerType(QMPlayerTypeLive);
}

bool QMVideoPlayerViewController::isVideoPlayerType(int mask) const
{
    // True if one of the bits in the mask is set; the inline bit is combined with the bits of the
    // other types.
    return (videoPlayerType() & mask) != 0;
}

int QMVideoPlayerViewController::videoPlayerType() const
{
    // Without a manager, before a request and after a close, no type matches.
    return m_videoManager ? m_videoManager->playerType() : 0;
}

// ==================================================================== the tracked screen

std::optional<PlayerVideoFacts> QMVideoPlayerViewController::currentVideoItem() const
{
    const QMPlayerVideoItemPtr item = currentPlayerVideoItem();
    if (!item)
        return std::nullopt;
    // The tracker gets copies of the values and keeps no hold on the item. The address is that of
    // the same definition as reported.
    PlayerVideoFacts facts;
    facts.vid = item->vid;
    facts.aid = item->aid;
    facts.type = item->type;
    facts.duration = item->duration;
    facts.currentVideoDefinition = item->currentVideoDefinition();
    facts.playURL = item->adapterVideoURL(facts.currentVideoDefinition);
    return facts;
}

QVariantMap QMVideoPlayerViewController::playRequestUserInfo() const
{
    return m_videoManager ? m_videoManager->userInfo() : QVariantMap();
}

double QMVideoPlayerViewController::currentPlaybackTime() const
{
    if (!m_videoPlayer)
        return 0;
    const double t = m_videoPlayer->currentPlaybackTime();
    // The movie's position can be not a number, which must not reach the statistics.
    return std::isnan(t) ? 0 : t;
}

// ==================================================================== pages

namespace QMVideoPlayerPresentation {

void presentVideoPlayerViewController(ViewController* page, QMVideoPlayerViewController* player,
                                      QMPlayerDataManagerPtr manager)
{
    if (!page || !player)
        return;
    QMVideoPlayerViewController::setWillBePresented(true);
    page->setModalPresentationStyle(platform::ui::ModalPresentationStyle::FullScreen);
    page->setModalTransitionStyle(platform::ui::ModalTransitionStyle::CoverVertical);
    if (platform::ui::Window* key = platform::ui::Window::keyWindow())
        player->view()->setSize(key->frame().size);
    if (!manager || !manager->isPlayabelVideo() || manager->playerType() == 0) {
        // Refused: the screen does not claim to be showing.
        QMVideoPlayerViewController::setWillBePresented(false);
        return;
    }
    // The close may take a while, and the page can be gone when its callback runs.
    QPointer<ViewController> weakPage = page;
    const platform::GuardRef alive = player->guard().ref();
    // Goes through a close even when nothing is shown: an earlier video is ended in full first,
    // and with none the callback runs within this call.
    player->destoryVideoPlayerWithCompletion([weakPage, player, alive, manager] {
        if (!alive.alive())
            return;
        // With asynchronous presentation the page stays in view under a waiting sign, and the
        // screen appears when the video's data comes. A web-only video takes this path too, as it
        // may never need the screen. Otherwise the screen is shown first and loads in view.
        if (player->willAsynchronousPresentVideoPlayer() || (manager->playerType() & QMPlayerTypeWebOnly)) {
            // Set before videoPlayerWillAsyload(), which lays the waiting view over the container,
            // and used again when the screen is presented at last.
            player->setContainer(weakPage.data());
            player->videoPlayerBeingAsynchronousPresent = true;
            player->videoPlayerWillAsyload();
        } else {
            player->presentVideoPlayerInViewController(weakPage.data(), nullptr);
        }
        player->playVideoWithManager(manager, {});
    });
}

void presentVideoPlayerViewController(ViewController* page, QMVideoPlayerViewController* player,
                                      const std::function<QMPlayerDataManagerPtr()>& playVideo)
{
    if (!player || !playVideo)
        return;
    if (QMPlayerDataManagerPtr manager = playVideo())
        presentVideoPlayerViewController(page, player, std::move(manager));
}

void showInlineVideoPlayerViewController(View* hostView, QMVideoPlayerViewController* player,
                                         QMPlayerDataManagerPtr manager)
{
    if (!hostView || !player)
        return;
    // Full screen on the phone is presented by the host view's page, so a host without one could
    // not switch.
    Q_ASSERT_X(!manager || (manager->playerType() & QMPlayerTypeSingingContest)
                   || QMVideoPlayerHostView::parentViewController(hostView),
               "showInlineVideoPlayerViewController", "the host view has no page");
    QPointer<View> weakHost = hostView;
    const platform::GuardRef alive = player->guard().ref();
    player->destoryVideoPlayerWithCompletion([weakHost, player, alive, manager] {
        if (!alive.alive() || !weakHost)
            return;
        View* host = weakHost.data();
        // The inline bit is added before anything is shown, because the pinch gesture and the way
        // of closing go by it. The other type bits stay.
        if (manager)
            manager->setPlayerType(manager->playerType() | QMPlayerTypeInline);
        QMVideoPlayerHostView::setVideoPlayerViewController(host, player);
        // The close has just dropped the last manager, so the new one is set before the
        // presentation asks for the type.
        if (manager)
            player->setVideoManager(manager);
        player->view()->setFrame(host->bounds());
        player->presentVideoPlayerInViewController(nullptr, host);
        // The screen is up already; when the item's data comes, videoPlayerPreparedPlayVideo()
        // finds it shown and goes straight on to playing.
        if (player->videoManager())
            player->videoManager()->loadPlayerItemWithVideoOrder(QMPlayerVideoOrderCurrent);
    });
}

} // namespace QMVideoPlayerPresentation
