/*
 * Brings the client up and keeps it running: it builds the window and tab bar at launch, then
 * answers application callbacks and the notifications registered in registerObservers(). Handlers
 * change a small shared state (reachability flags, the passport, pointers to open alerts and
 * overlays) and pass the real work to services looked up at each call. Button clicks find their
 * meaning by comparing the alert with the stored pointers. Timers and queued or answered calls
 * carry a reference to m_guard, so they come to nothing once the delegate is gone. Cache clearing
 * alone runs on a worker thread, which must be shut down before the object dies.
 */
#include "QViPadAppDelegate.h"

#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/UserGuidance/UGUserGuidanceViewController.h"
#include "Class/View/CustomView/customVideoDownloadTipView.h"
#include "Class/Utility/CommVideoUrlGenerator.h"
#include "Class/Utility/UnavailablePages.h"
#include "Class/Utility/userDefaultUtility.h"
#include "Class/Utility/userScoreUtility.h"
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "modules/UserCenter/UserCenter/UserCenterStoredLogin.h"
#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "modules/CarrierCooperation/CarrierCooperation/CarrierPurchaseDialog.h"
#include "modules/CarrierCooperation/CarrierCooperation/OAuthManager.h"
#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/Utility/Classes/HDMI/HDMIController.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QFile>
#include <QUrl>
#include <QVersionNumber>

using namespace platform::ui;
using namespace Qt::StringLiterals;

namespace {

// Set by the constructor and cleared by the destructor, so getAppDelegate() gives null outside the
// delegate's lifetime and callers must test for that.
QViPadAppDelegate* g_delegate = nullptr;

ConfigurationCenter& config()
{
    return ConfigurationCenter::sharedCenter();
}

QString localized(const char* key)
{
    return platform::localizedString(QString::fromUtf8(key));
}

// A version text that cannot be parsed counts as not below 6, so the newer store path is taken.
// "5.1" gives true, "6.0" gives false.
bool systemBelow6()
{
    const auto version = QVersionNumber::fromString(platform::Device::current().facts().systemVersion);
    return !version.isNull() && version < QVersionNumber(6, 0);
}

// The comparison is case-sensitive: "a.jpg" matches, "a.JPG" does not.
bool isImageName(const QString& name)
{
    return name.endsWith(QLatin1String(".jpg")) || name.endsWith(QLatin1String(".png"));
}

// isDir() follows links, so a link to a folder is told apart first. It is removed as a link;
// recursing into it would empty the folder it points to, which may lie outside the caches.
void removeEntry(const QString& path)
{
    QFileInfo info(path);
    if (info.isDir() && !info.isSymLink())
        QDir(path).removeRecursively();
    else
        QFile::remove(path);
}

} // namespace

// The window is made here, before launch, because applicationDidFinishLaunching() uses it without
// a test. From here on the application's callbacks and the custom alerts reach this object.
QViPadAppDelegate::QViPadAppDelegate()
{
    m_window = std::make_unique<Window>();
    g_delegate = this;
    Application::shared().setDelegate(this, this);
    CustomAlertViewController::setHost(this, this);
}

QViPadAppDelegate::~QViPadAppDelegate()
{
    // Teardown order matters. The guard goes first, so that work already queued finds it invalid;
    // then timers are cancelled, the worker stopped and the observers dropped, and only after that
    // are the views and controllers which all of these touch taken apart.
    m_guard.invalidate();
    platform::Scheduler::shared().cancelOwner(m_guard.ref());
    // The clearing task holds a plain pointer to this object, so the thread has to end before any
    // member it uses is destroyed.
    if (m_clearThread)
        m_clearThread->shutdown();
    // The handlers capture this object as well; dropping them now keeps notifications posted
    // during the rest of the teardown from entering a half-destroyed delegate.
    m_observers.clear();
    // hasInstance() is asked first, so sharedCenter() is called only when a log center already
    // exists. A delegate set by someone else is left in place.
    if (LogCenter::hasInstance() && LogCenter::sharedCenter().delegate() == this)
        LogCenter::sharedCenter().setDelegate(nullptr);
    closeLoginView();
    // Gone with the delegate, without telling anyone it closed.
    delete m_purchaseDialog.data();
    m_userBindView.reset();
    // The window was given a plain pointer to the tab bar controller, so it has to let go of it
    // before the controller is destroyed.
    if (m_window)
        m_window->setRootViewController(nullptr);
    m_tabBarController.reset();
    m_window.reset();
    // A newer delegate may have put itself here in the meantime; its pointer must survive the end
    // of this one.
    if (g_delegate == this)
        g_delegate = nullptr;
}

QViPadAppDelegate* QViPadAppDelegate::getAppDelegate()
{
    return g_delegate;
}

// ------------------------------------------------------------ launch

bool QViPadAppDelegate::applicationDidFinishLaunching(Application* app, const QVariantMap& options)
{
    // Launch runs in a fixed order: settings and logging first, then requests and observers, then
    // the screens, and last the work that can wait, put on timers with the guard.
    Q_UNUSED(app);
    auto& scheduler = platform::Scheduler::shared();
    const platform::GuardRef guard = m_guard.ref();

    ImageNamed::applySwizzle();

    // The crash reporter learns nothing about the user: no account, no
    // device name.
    platform::service<CrashReporter>()->start(platform::Bundle::main().stringForInfoDictionaryKey(u"CrashReporterAPIKey"_s), 5.0);

    // The first matching key wins: 1 for another application, 2 for a remote notification, 3 for a
    // local one, 0 for a plain start. Options with both a source application and a remote
    // notification give 1.
    int wakeUp = 0;
    if (options.contains(UIApplicationLaunchOptionsSourceApplicationKey))
        wakeUp = 1;
    else if (options.contains(UIApplicationLaunchOptionsRemoteNotificationKey))
        wakeUp = 2;
    else if (options.contains(UIApplicationLaunchOptionsLocalNotificationKey))
        wakeUp = 3;
    config().setApplicationWakeUpMode(wakeUp);
    config().setSourceApplication(options.value(UIApplicationLaunchOptionsSourceApplicationKey).toString());

    DataCenter::setLogLevel(1);
    config().setIsDebug(false);
    LogCenter::sharedCenter().isDebugAccount = false;
    // The delegate is set before startTrack(), so tracking begins with it in place.
    LogCenter::sharedCenter().setDelegate(this);
    LogCenter::sharedCenter().startTrack();
    LogCenterInitExtend::loggingAppFinishLaunching(false);

    StartupExtend::requestRootControlData(DataCenter::sharedCenter());

    platform::service<DownloadService>()->registerNotifications();
    scheduler.schedule(0.0, [this] { startupDownloadCenter(); }, guard);

    reloadProviderList();
    platform::service<RemoteNotificationService>()->registerForRemoteNotification();
    registerObservers();

    m_bAppActive = true;
    // 2 means that no missed network alert is waiting; becomeActive() shows one only when it finds
    // 0.
    m_lastMissedAlert = 2;
    checkReachability();

    // The tab bar must exist before the next two steps: addDefaultImageView() does nothing without
    // it, and the window would get a null root controller.
    setupTabBarController();
    addDefaultImageView();
    m_window->setRootViewController(m_tabBarController.get());
    m_tabBarController->setShouldAutorotate(false);
    m_window->makeKeyAndVisible();

    platform::service<LoadingPageService>()->downloadNewLoadingResource();
    userDefaultUtility::setUserLoginTimes(DateAdditions::timeIntervalSinceReferenceDate());
    Application::shared().setApplicationIconBadgeNumber(0);
    // The task itself does not use this object, but the guard still ties it to the delegate, so
    // the destructor's cancelOwner() covers it too.
    scheduler.schedule(6.0, [] { userScoreUtility::sharedInstance()->checkUserScore(); }, guard);
    if (userDefaultUtility::isFirstLanch())
        LogCenterInitExtend::loggingAppFirstLanuchingAfterInstall();
    // The options are captured by value because the parameter is only a reference, which may no
    // longer be valid two seconds later.
    scheduler.schedule(2.0, [options] { platform::service<RemoteNotificationService>()->didFinishLaunchingWithOptions(options); }, guard);
    LogCenterInitExtend::loggingAppFinishLaunching(true);
    return true;
}

void QViPadAppDelegate::startupDownloadCenter()
{
    platform::service<DownloadService>()->setOrganizedForm(1);
    platform::service<DownloadService>()->touchDownloadPage();
}

void QViPadAppDelegate::setupTabBarController()
{
    // The controller is made once and kept; a second call only runs its own setup again.
    if (!m_tabBarController) {
        m_tabBarController = std::make_unique<STTabBarController>();
    }
    m_tabBarController->setupTabBarController();
}

// Lays the launch picture over the tab bar's view until a timer takes it away after five seconds.
// The tag lookup keeps a second call from adding another picture and another timer.
void QViPadAppDelegate::addDefaultImageView()
{
    if (!m_tabBarController)
        return;
    View* root = m_tabBarController->view();
    if (root->viewWithTag(kLaunchImageTag))
        return;
    // Leaves the top 20 points free for the status bar: 20 + 748 = 768, the full height of a 1024
    // by 768 screen.
    auto* image = new ImageView(Rect(0, 20, 1024, 748));
    image->setUserInteractionEnabled(true);
    image->setImage(Image::named(u"Default-Landscape.png"_s));
    image->setTag(kLaunchImageTag);
    root->addSubview(image);
    m_launchImage = image;
    platform::Scheduler::shared().schedule(5.0, [this] { removeDefaultImageView(); }, m_guard.ref());
}

// Reached from the timer set in addDefaultImageView(). A picture that has already been taken out
// of its parent is left alone.
void QViPadAppDelegate::removeDefaultImageView()
{
    if (m_launchImage && m_launchImage->superview())
        m_launchImage->removeAndDelete();
}

// Keeps the observer in m_observers, whose clearing ends the subscription. No sender is named, so
// a handler that cares who posted has to check the object itself, as reachabilityChanged() does.
void QViPadAppDelegate::observe(const char* name, std::function<void(const platform::Notification&)> handler)
{
    m_observers.push_back(
        platform::NotificationCenter::defaultCenter().addObserver(QString::fromUtf8(name), nullptr, std::move(handler)));
}

void QViPadAppDelegate::registerObservers()
{
    // Without this, registering a second time would run every handler twice for each notification.
    m_observers.clear();
    using N = platform::Notification;
    // The temporary byte array lives until the end of the full statement, and observe() turns the
    // name into its own string before that, so the pointer is valid for as long as it is needed.
    observe(UIApplicationDidBecomeActiveNotification.toUtf8().constData(), [this](const N&) { becomeActive(); });
    observe(platform::kNetworkReachabilityChangedNotification, [this](const N& n) { reachabilityChanged(n.object); });
    observe(kNotificationGotUpdateResult, [this](const N& n) { didGetUpdateState(n.userInfo); });
    observe(kQVUserLoginNotification, [this](const N& n) { onLoginNotification(n.userInfo); });
    observe(kQVUserLogoutNotification, [this](const N&) { onLogoutNotification(); });
    observe(kNotificationGotThirdPartyList, [this](const N& n) { providersRequestFinished(n.userInfo); });
    observe(kWirelessShareDidReceiveConnectionRequest,
            [this](const N& n) { wirelessShareDidReceiveConnectionRequest(n.userInfo); });
    observe(kWirelessShareDidAcceptConnectionRequest,
            [this](const N& n) { wirelessShareDidAcceptConnectionRequest(n.userInfo); });
    observe(kWirelessShareWasCancelledBySender, [this](const N&) { wirelessShareWasCancelledBySender(); });
    observe(UIKeyboardDidShowNotification.toUtf8().constData(), [this](const N&) {
        // Remembered besides being passed on to the open alert, so the keyboard's state is still
        // known after this notification has gone by.
        m_hasKeyboard = true;
        if (m_lastAlertViewController)
            m_lastAlertViewController->adjustFrameWithKeyboard(true);
    });
    observe(UIKeyboardDidHideNotification.toUtf8().constData(), [this](const N&) {
        m_hasKeyboard = false;
        if (m_lastAlertViewController)
            m_lastAlertViewController->adjustFrameWithKeyboard(false);
    });
    observe(kNotificationDidClickQVStatusBar, [this](const N& n) { didClickQVStatusBar(n.userInfo); });
    observe(kShowPurchaseDialogNotification, [this](const N&) { showPurchaseDialog(); });
    observe(kClosePurchaseDialogNotification, [this](const N&) { closePurchaseDialog(); });
}

// ------------------------------------------------------------ life cycle

void QViPadAppDelegate::becomeActive()
{
    // Runs on each activation, not only after a stay in the background: it shows a missed alert,
    // resets the badge, resumes the loading video and checks how long the client was away.
    m_bAppActive = true;
    if (m_lastMissedAlert == 0) {
        // Set back before the alert is shown, so one missed alert appears once and the next
        // activation does not repeat it.
        m_lastMissedAlert = 2;
        netWorkChangedAlert();
    }
    Application::shared().setApplicationIconBadgeNumber(0);
    platform::service<LoadingPageService>()->playLoadingVideo();
    checkIfNeedsToInitService();
    if (m_tabBarController && !m_tabBarController->viewControllers().empty()) {
        // The first tab is the home tab. Fewer than two controllers on its stack means that its
        // root page is in front: with one the focus content is enabled, with a second page pushed
        // over it, it is not.
        auto* home = qobject_cast<NavigationController*>(m_tabBarController->viewControllers().front());
        if (home && home->viewControllers().size() < 2)
            platform::service<HomeAndPlayerService>()->enableFocusContent();
    }
    registerPushIfNoToken();
}

// Asks for a fresh start of the services after a long absence. Before the first trip to the
// background there is no time to measure from, and nothing happens.
void QViPadAppDelegate::checkIfNeedsToInitService()
{
    if (!m_enterBackgroundTime)
        return;
    // Milliseconds are turned into seconds, the unit of kReinitializeAfter. Exactly that many
    // seconds is not enough; the absence must be longer. Both moments come from the scheduler's
    // clock, so they stay comparable when a test moves time itself.
    const double away = m_enterBackgroundTime->msecsTo(platform::Scheduler::shared().currentDate()) / 1000.0;
    if (away > kReinitializeAfter)
        platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kReinitializeServiceNotification), this);
}

// Called on activation and again when the network is reachable, so a registration that got no
// token the first time gets further chances.
void QViPadAppDelegate::registerPushIfNoToken()
{
    if (userDefaultUtility::getDeviceToken().isEmpty())
        platform::service<RemoteNotificationService>()->registerForRemoteNotification();
}

void QViPadAppDelegate::applicationWillResignActive(Application*)
{
    m_bAppActive = false;
    platform::service<LoadingPageService>()->pauseLoadingVideo();
}

// Asks for the installed upload service instead of a default one, so nothing happens where none is
// installed, which is possible while the client is closing.
void QViPadAppDelegate::stopUploads()
{
    if (const auto uploads = platform::Services::root().installed<UploadService>())
        uploads->stopUploads(passport());
}

void QViPadAppDelegate::applicationDidEnterBackground(Application*)
{
    // Remembered only while reachable, so a status saved earlier is not overwritten during an
    // offline spell.
    if (networkReachable())
        m_networkStatusPrev = config().currentReachabilityStatus();
    platform::service<LoadingPageService>()->cancelLoading();
    // The pointer is cleared before the alert is dismissed, here and for the wireless request
    // below, so whatever the dismissal sets off no longer finds this alert listed as open.
    if (m_offlineAlert) {
        CustomAlertViewController* alert = m_offlineAlert.data();
        m_offlineAlert = nullptr;
        alert->dismissAlertView();
    }
    platform::service<WirelessShareService>()->endService();
    stopUploads();
    if (m_currentWirelessShare) {
        CustomAlertViewController* alert = m_currentWirelessShare.data();
        m_currentWirelessShare = nullptr;
        alert->dismissAlertView();
    }
    if (m_tabBarController)
        m_tabBarController->customMaskViewTouched(nullptr);
    // The starting point for checkIfNeedsToInitService(), which measures the absence at the next
    // activation.
    m_enterBackgroundTime = platform::Scheduler::shared().currentDate();
    // How the client was woken holds for one stay in the foreground. Without the reset, a later
    // plain return would still be put down to the earlier address or notification.
    config().setApplicationWakeUpMode(0);
    config().setSourceApplication(QString());
}

void QViPadAppDelegate::applicationWillEnterForeground(Application*)
{
    config().setNeedsShow3GDownloadAlert(true);
    const platform::NetworkStatus status = config().currentReachabilityStatus();
    // Only good news is taken over here. When the status is not reachable the flags stay as they
    // were, and reachabilityChanged() is left to lower them.
    if (status != platform::NotReachable) {
        setNetworkReachable(true);
        m_is3GNetwork = status == platform::ReachableViaWWAN;
    }
    platform::Scheduler::shared().schedule(1.0, [] { userScoreUtility::sharedInstance()->checkUserScore(); },
                                           m_guard.ref());
    requestVideosUpdateStatus();
}

void QViPadAppDelegate::applicationDidReceiveMemoryWarning(Application*)
{
    platform::service<PersonalCenterService>()->releasePlayRecordStore();
    CommVideoUrlGenerator::releaseInstance();
}

void QViPadAppDelegate::applicationWillTerminate(Application*)
{
    // Uploads are stopped first, while the passport that they are stopped for can still be read.
    stopUploads();
    CommVideoUrlGenerator::releaseInstance();
    platform::service<PersonalCenterService>()->releasePlayRecordStore();
    platform::service<WirelessShareService>()->endService();
    HDMIController::releaseInstance();
}

// A tap without a video id is ignored. The album id may be empty and is only logged. The final
// true sets this path apart from a tapped local notification, which logs false.
void QViPadAppDelegate::didClickQVStatusBar(const QVariantMap& userInfo)
{
    const QString vid = userInfo.value(u"vid"_s).toString();
    const QString aid = userInfo.value(u"aid"_s).toString();
    if (vid.isEmpty())
        return;
    if (m_tabBarController)
        m_tabBarController->enterDownloadPage();
    LogCenterInitExtend::loggingLocalPushViewDownloadNotificationWithAid(aid, vid, true);
}

// Finds out whether subscribed albums have new videos and tells the interface by notification.
// Without a user there is nothing to ask, so the "no news" notification goes out at once and no
// request is made.
void QViPadAppDelegate::requestVideosUpdateStatus()
{
    if (!platform::service<UserCenterService>()->hasCurrentUser()) {
        m_bSubscribeUpdate = false;
        platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kSubscribedAlbumVideoUnUpdated));
        return;
    }
    // The service may answer after the delegate is gone, so both callbacks test the guard before
    // they touch this object.
    const platform::GuardRef guard = m_guard.ref();
    m_subscribeUpdateRequestId = platform::service<UserCenterService>()->updateSubscribeStatus(
        [this, guard](const ResponseItemPtr& r) {
            if (guard)
                onRequestSubscribeUpdateSucceed(r);
        },
        [this, guard](const ResponseItemPtr& r) {
            if (guard)
                onRequestSubscribeUpdateFailed(r);
        });
}

void QViPadAppDelegate::onRequestSubscribeUpdateSucceed(const ResponseItemPtr& response)
{
    // Comes before the return-code test so that the recovery hears of every outcome, including
    // answers with an error code.
    askAgainWhenUnanswered(QStringLiteral("subscriptions' news"), response, [this] { requestVideosUpdateStatus(); });
    if (!response || response->returnCode != 0)
        return;
    // Any entry in the list counts as news. Two entries set the flag and post the updated
    // notification; an empty list clears it and posts the other. An error code has already
    // returned above and keeps the old flag.
    m_bSubscribeUpdate = !response->responseArray().isEmpty();
    platform::NotificationCenter::defaultCenter().post(
        QString::fromUtf8(m_bSubscribeUpdate ? kSubscribedAlbumVideoUpdated : kSubscribedAlbumVideoUnUpdated));
}

void QViPadAppDelegate::onRequestSubscribeUpdateFailed(const ResponseItemPtr& response)
{
    // With no response at all the flag keeps its value, nothing is posted and no new attempt is
    // arranged.
    if (!response)
        return;
    askAgainWhenUnanswered(QStringLiteral("subscriptions' news"), response, [this] { requestVideosUpdateStatus(); });
    m_bSubscribeUpdate = false;
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kSubscribedAlbumVideoUnUpdated));
}

void QViPadAppDelegate::cancelRequestVideosUpdateStatus()
{
    // The id is set by requestVideosUpdateStatus() when it asks the service; before that there is
    // nothing to cancel.
    if (m_subscribeUpdateRequestId)
        platform::service<UserCenterService>()->cancelRequest(m_subscribeUpdateRequestId);
}

// ------------------------------------------------------------ network and alerts

void QViPadAppDelegate::checkReachability()
{
    // At launch the network counts as reachable whatever the status says. Being offline is
    // recorded apart, in m_bOfflineState, which keeps the "cannot connect" alert quiet.
    const platform::NetworkStatus status = config().currentReachabilityStatus();
    setNetworkReachable(true);
    if (status != platform::NotReachable) {
        m_bWiFiNetwork = status == platform::ReachableViaWiFi;
        m_bOfflineState = false;
    } else {
        m_is3GNetwork = false;
        m_bOfflineState = true;
    }
}

void QViPadAppDelegate::reachabilityChanged(const void* sender)
{
    auto& monitor = platform::NetworkMonitor::shared();
    // Other objects could post the same notification; only the shared monitor's word changes the
    // flags.
    if (sender != &monitor)
        return;
    const platform::NetworkStatus status = monitor.currentReachabilityStatus();
    // The old value is read before setNetworkReachable() replaces it, since both tests below
    // compare before with after.
    const bool was = networkReachable();
    if (was && status == platform::NotReachable)
        m_networkStatusPrev = platform::NotReachable;
    // Once the connection is back, an alert about its loss is out of date, so a waiting one (0) is
    // dropped (2) before becomeActive() can show it.
    if (!was && status != platform::NotReachable && m_lastMissedAlert == 0)
        m_lastMissedAlert = 2;
    setNetworkReachable(status != platform::NotReachable);
    if (networkReachable()) {
        // Sent for every change that ends reachable, so a switch from Wi-Fi to mobile data posts
        // it too, not just a return from offline. Listeners must bear repeats.
        platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNetworkReachableNotification));
        registerPushIfNoToken();
    }
}

// The answer to the update check doubles as a test of the connection: a good one marks the network
// reachable, a missing or failed one marks it unreachable.
void QViPadAppDelegate::didGetUpdateState(const QVariantMap& userInfo)
{
    const ResponseItemPtr response = responseItemFromUserInfo(userInfo);
    if (response && response->returnCode == 0) {
        setNetworkReachable(true);
        // The alerts are put off to the main thread's queue, so they open after this notification
        // has been delivered, and not at all if the delegate is gone by then.
        platform::mainthread::async(m_guard.ref(), [this] { updateUserNotice(); });
    } else if (networkReachable()) {
        setNetworkReachable(false);
        m_is3GNetwork = false;
    }
}

void QViPadAppDelegate::updateUserNotice()
{
    const platform::NetworkStatus status = config().currentReachabilityStatus();
    // When playback over mobile data is not allowed and the device is on it, the network is marked
    // unreachable, the user gets the alert that ends the program, and the update check is skipped.
    // On Wi-Fi or with no network the check runs as usual.
    if (!config().playVideoOn3G()) {
        if (status == platform::ReachableViaWWAN) {
            setNetworkReachable(false);
            m_is3GNetwork = true;
            notSupport3GNetworkAlert();
        } else {
            AppUpdate();
        }
        return;
    }
    AppUpdate();
    m_is3GNetwork = status == platform::ReachableViaWWAN;
}

// State 2 is an update the user must take, state 1 one that may be put off. Any other state clears
// the count of reminders, so the next optional update starts again with the first reminder.
void QViPadAppDelegate::AppUpdate()
{
    switch (config().updateState()) {
    case 2:
        imperativeUpdateNewAppAlert();
        // A required update also marks the network unreachable, as updateUserNotice() does for
        // mobile data that may not be used.
        setNetworkReachable(false);
        break;
    case 1:
        optionalUpdateNewAppAlert();
        break;
    default:
        userDefaultUtility::reSetUserUpdateNotificationTimes();
        break;
    }
}

// The returned pointer is what alertViewClickedButtonAtIndex() later compares, so a caller whose
// buttons have an effect must keep it. With withDelegate false, the clicks are not reported here
// at all.
AlertView* QViPadAppDelegate::showSystemAlert(const QString& title, const QString& message,
                                              const QStringList& buttons, bool withDelegate)
{
    auto* alert = new AlertView(title, message, withDelegate ? this : nullptr, withDelegate ? this : nullptr,
                                QString(), buttons);
    alert->show();
    return alert;
}

// Reminds at most twice before the count is reset. At 0 the first alert opens and its time is
// stored; at 1 the second opens if isNeedNoticeAgain() agrees; from 2 on no alert opens.
void QViPadAppDelegate::optionalUpdateNewAppAlert()
{
    const qint64 times = userDefaultUtility::getUserUpdateNotificationTimes();
    if (times == 0) {
        m_optionalUpdateAlertView = showSystemAlert(u"提示"_s, config().updateTip(), {u"升级"_s, u"3天内不再提醒"_s});
        userDefaultUtility::setLastNotificationTime(DateAdditions::timeIntervalSinceReferenceDate());
    } else if (times == 1 && userDefaultUtility::isNeedNoticeAgain()) {
        m_optionalUpdateAlertView = showSystemAlert(u"提示"_s, config().updateTip(), {u"升级"_s, u"不再提醒"_s});
    }
    if (m_optionalUpdateAlertView)
        userDefaultUtility::addUserUpdateNotificationTimes();
}

void QViPadAppDelegate::imperativeUpdateNewAppAlert()
{
    // The order of the buttons is part of the logic: index 0 goes to the store, index 1 ends the
    // program.
    m_imperativeUpdateAlertView = showSystemAlert(u"提示"_s, config().updateTip(), {u"升级"_s, u"不升级"_s});
}

// The single button of this alert ends the program, through the m_network3GAlert branch of
// alertViewClickedButtonAtIndex().
void QViPadAppDelegate::notSupport3GNetworkAlert()
{
    m_network3GAlert = showSystemAlert(u"提示"_s, localized("3GNetworkAppStoreCheck"), {u"关闭"_s});
}

void QViPadAppDelegate::UserUse3GNetworkAlert()
{
    if (!userDefaultUtility::isShouldNotice3GNetwork())
        return;
    m_networkNotWifiAlertView = showSystemAlert(u"友情提示"_s, localized("3GNetworkAlert"), {u"好的"_s, u"不再提醒"_s});
}

void QViPadAppDelegate::showWifiTo3GAlert()
{
    if (config().playVideoOn3G())
        showSystemAlert(u"友情提示"_s, localized("3GNetworkAlert"), {u"好的"_s});
    else
        notSupport3GNetworkAlert();
}

void QViPadAppDelegate::networkOfflineAlert()
{
    auto* alert = new CustomAlertViewController(u"提示"_s, localized("NetworkOffline"), nullptr, u"好的"_s, QString());
    // An alert that could not be shown is deleted here, as nothing else holds it. One that was
    // shown is remembered, so that going to the background can dismiss it.
    if (alert->showAlertView())
        m_offlineAlert = alert;
    else
        delete alert;
}

void QViPadAppDelegate::CannotConnectToQumaVideoAlert()
{
    showSystemAlert(u"提示"_s, localized("CannotConnectToQumaVideo"), {u"好的"_s}, false);
}

// Stays silent when the client was started offline, as recorded by checkReachability().
void QViPadAppDelegate::CannotConnectToQumaVideoAlert(const QVariant&)
{
    if (!m_bOfflineState)
        CannotConnectToQumaVideoAlert();
}

// Tells the alerts apart by pointer and takes the index as the position in the button list given
// to showSystemAlert(). Each pointer is cleared before the click is acted on, so the next alert of
// that kind starts from an empty slot.
void QViPadAppDelegate::alertViewClickedButtonAtIndex(AlertView* alert, int index)
{
    if (!alert)
        return;
    if (alert == m_network3GAlert) {
        m_network3GAlert = nullptr;
        Application::shared().exitProcess(0);
    } else if (alert == m_optionalUpdateAlertView) {
        m_optionalUpdateAlertView = nullptr;
        if (index == 1) {
            LogCenterInitExtend::loggingAppUpdateTapCancel();
        } else if (index == 0) {
            LogCenterInitExtend::loggingAppUpdateTapUpdate();
            showAppStoreUpdateVC();
        }
    } else if (alert == m_imperativeUpdateAlertView) {
        m_imperativeUpdateAlertView = nullptr;
        if (index == 1) {
            LogCenterInitExtend::loggingAppUpdateTapCancel();
            Application::shared().exitProcess(0);
        } else if (index == 0) {
            LogCenterInitExtend::loggingAppUpdateTapUpdate();
            showAppStoreUpdateVC();
        }
    } else if (alert == m_networkNotWifiAlertView) {
        m_networkNotWifiAlertView = nullptr;
        userDefaultUtility::setNotice3GNetwork(index != 0);
    }
}

// Asks once, however many callers want to know. The first opens the question, later ones join the
// list, and the answer goes to all of them in the order they asked.
void QViPadAppDelegate::showHugeAction3GAlertWithCallBack(std::function<void(bool)> callback)
{
    // A caller who asks while the question is open waits for the same answer.
    if (m_hugeFlowActionAlert) {
        m_hugeFlowCallers.push_back(std::move(callback));
        return;
    }
    // Callers still listed at this point had a question that was never answered; they must not
    // receive the answer to this one.
    m_hugeFlowCallers.clear();
    m_hugeFlowCallers.push_back(std::move(callback));
    auto* alert = new M9AlertView(u"流量提醒"_s,
                                  u"您正在使用3G/2G网络播放/缓存/上传视频，可能产生流量费用，是否继续？"_s);
    const platform::GuardRef guard = m_guard.ref();
    // Two settings are kept: whether heavy traffic is allowed and whether to ask again. The first
    // button stores yes and no, the second yes and yes. Cancelling changes neither and just tells
    // the callers false.
    alert->addButtonWithTitle(u"继续，不再询问"_s, [this, guard](int, const QString&) {
        if (!guard)
            return;
        config().setShouldAllowHugeFlowActionVia3G(true);
        config().setShouldShowHugeFlowActionAlert(false);
        answerHugeFlowCallers(true);
    });
    alert->addButtonWithTitle(u"继续，下次询问我"_s, [this, guard](int, const QString&) {
        if (!guard)
            return;
        config().setShouldAllowHugeFlowActionVia3G(true);
        config().setShouldShowHugeFlowActionAlert(true);
        answerHugeFlowCallers(true);
    });
    alert->addCancelButtonWithTitle(u"取消"_s, [this, guard](int, const QString&) {
        if (guard)
            answerHugeFlowCallers(false);
    });
    m_hugeFlowActionAlert = alert;
    alert->show();
}

void QViPadAppDelegate::answerHugeFlowCallers(bool goOn)
{
    // Cleared before the callers are told, so a caller that asks again from its callback opens a
    // new question instead of joining the one just answered.
    m_hugeFlowActionAlert = nullptr;
    // The list is moved out before it is walked. A callback may add a new caller, and growing the
    // list inside the loop would invalidate the iteration.
    const auto callers = std::exchange(m_hugeFlowCallers, {});
    for (const auto& callback : callers)
        if (callback)
            callback(goOn);
}

// Reads the present status instead of m_is3GNetwork, which is updated only at certain events.
bool QViPadAppDelegate::isUserUse3GNetwork() const
{
    return config().currentReachabilityStatus() == platform::ReachableViaWWAN;
}

void QViPadAppDelegate::showAppStoreUpdateVC()
{
    // Before version 6 the update's address is opened instead of the store product. From 6 on the
    // product page is tried, and the user is told when it cannot be opened.
    if (systemBelow6()) {
        enterItunesConnect();
        return;
    }
    if (!Application::shared().openStoreProduct(platform::Bundle::main().stringForInfoDictionaryKey(u"appid_iPad"_s)))
        UnavailablePages::sayStoreIsMissing(u"新版本的下载页面"_s);
}

// Drops the query, then takes what follows the last "id". "app/id123?mt=8" becomes "app/id123" and
// then "123". A text without "id" comes back whole.
QString QViPadAppDelegate::storeItemIdentifierFromUrl(const QString& url)
{
    QString text = url;
    if (text.contains(QLatin1Char('?'))) {
        const QStringList parts = text.split(QLatin1Char('?'));
        text = parts.at(parts.size() - 2);
    }
    return text.split(u"id"_s).last();
}

// False means that nothing was done and the caller still has to deal with the address. True also
// covers a store page that failed to open, since the user has already been told.
bool QViPadAppDelegate::showAppStoreConnectWithiTunesUrl(const QString& url)
{
    if (systemBelow6())
        return false;
    if (!Application::shared().openStoreProduct(storeItemIdentifierFromUrl(url)))
        UnavailablePages::sayStoreIsMissing(u"这个应用的下载页面"_s);
    return true;
}

void QViPadAppDelegate::productViewControllerDidFinish()
{
    if (m_tabBarController && m_tabBarController->presentedViewController())
        m_tabBarController->dismissViewControllerAnimated(true);
}

void QViPadAppDelegate::enterItunesConnect()
{
    const QString url = config().updateUrl();
    // The address comes from the update check and is empty until one is known; then nothing opens.
    if (!url.isEmpty())
        Application::shared().openURL(url);
}

// ------------------------------------------------------------ URL, push, local notifications

bool QViPadAppDelegate::openURL(const QString& url, const QString& sourceApplication)
{
    // Both values are set before anyone handles the address, so the handlers already see who woke
    // the client. An address taken by the authorisation step ends there; the others go on to the
    // action layer.
    config().setApplicationWakeUpMode(1);
    config().setSourceApplication(sourceApplication);
    // The partner operator's pages answer on the handset scheme.
    if (OAuthManager::defaultOAuthManager()->handleOpenURL(url))
        return true;
    // The assistant is made when the first such address arrives and is then kept by the service.
    // It holds a pointer to this delegate.
    if (!platform::service<ActionURLService>()->hasAssistant())
        platform::service<ActionURLService>()->setAssistant(std::make_unique<ActionAssistance_iPad>(this));
    // The action layer checks the address before it acts on it.
    platform::service<ActionURLService>()->handleUrl(url, ActionOrigin::Outside);
    // Comes in addition to the action layer, not in its place: an address from that application is
    // also posted to whoever waits for a share's result.
    if (platform::service<MessagingShareService>()->isOpendByWeiXin(sourceApplication))
        platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kWeiXinHandleOpenUrlNotification), nullptr,
                                                           {{QString::fromUtf8(kWeiXinShareAppURLKey), QUrl(url)}});
    return true;
}

bool QViPadAppDelegate::applicationOpenURL(Application*, const QString& url, const QString& sourceApplication,
                                           const QVariant&)
{
    return openURL(url, sourceApplication);
}

// Registers with the service only when the token differs from the stored one. Saving has to come
// last: done first, it would make the two equal and a new token would never be registered.
void QViPadAppDelegate::applicationDidRegisterForRemoteNotifications(Application*, const QByteArray& deviceToken)
{
    const QString text = Application::deviceTokenDescription(deviceToken);
    const QString stored = userDefaultUtility::getDeviceToken();
    // Registered with the account that is logged in now (none when logged out).
    if (stored.isEmpty() || stored != text)
        platform::service<RemoteNotificationService>()->registerDeviceToken(text, passport());
    saveRemoteNotificationDeviceToken(text);
}

void QViPadAppDelegate::saveRemoteNotificationDeviceToken(const QString& token)
{
    // A null token leaves the stored one in place. An empty token that is not null would still
    // replace it.
    if (!token.isNull())
        userDefaultUtility::setDeviceToken(token);
}

void QViPadAppDelegate::applicationDidReceiveRemoteNotification(Application*, const QVariantMap& payload)
{
    config().setApplicationWakeUpMode(2);
    platform::service<RemoteNotificationService>()->didReceiveRemoteNotification(payload);
}

void QViPadAppDelegate::applicationDidReceiveLocalNotification(Application*, const QVariantMap& userInfo)
{
    auto& app = Application::shared();
    // One notification has been dealt with, so the badge drops by one and stops at zero: 3 becomes
    // 2, 0 stays 0.
    app.setApplicationIconBadgeNumber(std::max(0, app.applicationIconBadgeNumber() - 1));
    config().setApplicationWakeUpMode(3);
    if (userInfo.isEmpty())
        return;
    // A missing or non-numeric state leaves ok false, so it is not mistaken for a real state 0.
    // Only state 5 leads to the download page.
    bool ok = false;
    const int state = userInfo.value(QString::fromUtf8(kDownloadTaskStateLocalNotificationKey)).toInt(&ok);
    if (!ok || state != 5)
        return;
    if (m_tabBarController)
        m_tabBarController->enterDownloadPage();
    LogCenterInitExtend::loggingLocalPushViewDownloadNotificationWithAid(
        userInfo.value(u"aid"_s).toString(), userInfo.value(u"vid"_s).toString(), false);
}

// ------------------------------------------------------------ account overlays

void QViPadAppDelegate::showLoginViewWithController(ViewController*, View* view, const QString& description)
{
    // Decided on the user's validity: a stale stored passport does not block a login.
    if (platform::service<UserCenterService>()->currentUserIsValid())
        return;
    // A board that is still open is closed first, so there are never two. If no panel can be made
    // or there is no view to put it on, the user is left without a board.
    closeLoginView();
    std::unique_ptr<LoginPanel> panel = platform::service<PersonalCenterService>()->makeLoginPanel();
    if (panel && view) {
        auto* container = new View(Rect(0, 0, 617, 430));
        // Centred across a 1024 wide screen and placed high: with a height of 430 the board runs
        // from 85 to 515, which leaves the lower part of the screen free.
        container->setCenter(Point(512, 300));
        container->setBackgroundColor(Qt::transparent);
        container->setClipsToBounds(true);
        container->setCornerRadius(9.0);
        auto* bg = new ImageView(Rect(0, 0, 617, 430));
        bg->setImage(Image::named(u"Login-Bg.png"_s).stretchable(50, 35));
        bg->setTag(kLoginBackgroundTag);
        container->addSubview(bg);
        View* content = panel->view();
        content->setFrame(container->bounds());
        if (!description.isEmpty())
            panel->setDescription(description);
        container->addSubview(content);
        // Added after the content so that it lies on top and can be reached.
        if (View* close = panel->closeButton())
            container->addSubview(close);
        // The mask goes in before the container, so it covers the page but lies under the board.
        // It is a separate child of the page, which is why closeLoginView() has to remove it by
        // itself.
        if (View* mask = panel->maskView())
            view->addSubview(mask);
        view->addSubview(container);
        m_loginContainer = container;
        m_loginCtrl = std::move(panel);
    }
    // Appearing, the board lays itself over the player, which waits under it.
    if (m_loginCtrl)
        m_loginCtrl->viewDidAppear();
}

void QViPadAppDelegate::showRegisterViewWithSubscribeRemind(bool, ViewController* controller, View* view)
{
    // Registration is a second side of the login board, so the board is opened first. With none
    // open there is nothing to switch.
    showLoginViewWithController(controller, view, QString());
    if (m_loginCtrl)
        m_loginCtrl->switchToRegistration();
}

// Does nothing when no board is open, so the destructor, closeAllPopUpViews() and the opening of a
// new board can call it freely. A login under way is cancelled before the views go.
void QViPadAppDelegate::closeLoginView()
{
    if (!m_loginCtrl)
        return;
    m_loginCtrl->cancelLogin();
    if (View* mask = m_loginCtrl->maskView())
        mask->removeFromSuperview();
    // Moving the panel out empties m_loginCtrl at once. The panel itself is destroyed when this
    // method returns, before the container, which deleteLater() leaves to the event loop.
    std::unique_ptr<LoginPanel> panel = std::move(m_loginCtrl);
    if (View* container = m_loginContainer.data()) {
        container->removeFromSuperview();
        container->deleteLater();
    }
}

// Takes over the new account after a successful login. A failed one changes nothing here.
void QViPadAppDelegate::onLoginNotification(const QVariantMap& userInfo)
{
    const ResponseItemPtr response = responseItemFromUserInfo(userInfo);
    if (!response || response->returnCode != 0)
        return;
    // Has to come before the token is registered, since that call reads the passport back to tie
    // the device to the account.
    setPassport(platform::service<UserCenterService>()->currentUserPassport());
    platform::service<RemoteNotificationService>()->registerDeviceToken(userDefaultUtility::getDeviceToken(), passport());
    requestVideosUpdateStatus();
    switch (platform::service<UserCenterService>()->currentUserLoginType()) {
    case 1:
        LogCenterUserExtend::loggingUserLoginSuccessed();
        break;
    case 31:
        LogCenterUserExtend::loggingUserLoginWithProvider(u"sina"_s);
        break;
    case 32:
        LogCenterUserExtend::loggingUserLoginWithProvider(u"qq"_s);
        break;
    // Other kinds of login are valid too; they just leave no entry in the log here.
    default:
        break;
    }
}

void QViPadAppDelegate::onLogoutNotification()
{
    LogCenterUserExtend::loggingUserLogout();
    setPassport(QString());
    // The empty passport ties the device's token to no account after the logout.
    platform::service<RemoteNotificationService>()->registerDeviceToken(userDefaultUtility::getDeviceToken(), QString());
    // With the user gone this takes the short path and posts that there is no news, so a mark left
    // by the old account is cleared.
    requestVideosUpdateStatus();
    reloadProviderList();
}

void QViPadAppDelegate::showBindViewWithProviderItem(const QVariant& provider, ViewController* controller)
{
    // Takes the old panel's views off the page before the assignment below destroys that panel.
    closeThirdPartBindView();
    m_userBindView = platform::service<PersonalCenterService>()->makeBindPanel();
    if (!m_userBindView)
        return;
    View* bind = m_userBindView->view();
    bind->setFrame(Rect(203, 80, 617, 630));
    // A view that already has a parent is left where it is. The mask goes in first, so that it
    // lies beneath the panel.
    if (!bind->superview() && controller) {
        if (View* mask = m_userBindView->maskView())
            controller->view()->addSubview(mask);
        controller->view()->addSubview(bind);
    }
    m_userBindView->loadBindPage(provider);
}

// Only takes the views off the page. The panel object stays in m_userBindView until the next one
// replaces it or the delegate is destroyed.
void QViPadAppDelegate::closeThirdPartBindView()
{
    if (!m_userBindView)
        return;
    if (View* mask = m_userBindView->maskView())
        mask->removeFromSuperview();
    if (View* bind = m_userBindView->view())
        bind->removeFromSuperview();
}

// The answer does not come back here but as a notification, which leads to
// providersRequestFinished().
void QViPadAppDelegate::reloadProviderList()
{
    platform::service<UserCenterService>()->requestThirdPartyList();
}

// Reports under one name whether a request went unanswered, with the call that would ask again.
// Both outcomes of the subscription request use the same name, so they settle the same entry.
void QViPadAppDelegate::askAgainWhenUnanswered(const QString& name, const ResponseItemPtr& response,
                                                std::function<void()> ask)
{
    NimbServiceRecovery::shared().settle(m_guard.ref(), name, UserCenterStoredLogin::isUnanswered(response),
                                         std::move(ask));
}

void QViPadAppDelegate::providersRequestFinished(const QVariantMap& userInfo)
{
    const ResponseItemPtr response = responseItemFromUserInfo(userInfo);
    askAgainWhenUnanswered(QStringLiteral("login providers"), response, [this] { reloadProviderList(); });
    // A failed answer keeps the last good list and posts nothing, so the login pages go on with
    // what they have.
    if (!response || response->returnCode != 0)
        return;
    m_providerList = response->responseArray();
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNotificationDidUpdateBindList));
}

void QViPadAppDelegate::closeAllPopUpViews()
{
    platform::service<PersonalCenterService>()->closeRurodAvuvuPage();
    closeLoginView();
    closeThirdPartBindView();
    // Pop-ups the delegate holds no pointer to are closed by their owners, who listen for this.
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNotificationCloseAllPopUpViews));
}

void QViPadAppDelegate::showPurchaseDialog()
{
    // A dialog that is still visible is kept. One that was closed or hidden does not count, and a
    // new one takes its place.
    if (m_purchaseDialog && m_purchaseDialog->isVisible())
        return;
    auto* dialogue = new CarrierPurchaseDialog();
    m_purchaseDialog = dialogue;
    dialogue->show();
}

void QViPadAppDelegate::closePurchaseDialog()
{
    if (m_purchaseDialog)
        m_purchaseDialog->closeDialogue();
}

CarrierPurchaseDialog* QViPadAppDelegate::purchaseDialog() const
{
    return m_purchaseDialog.data();
}

// The order decides when several apply: 2 for the player before 1 for a middle page on top, then 3
// for the user guidance, and 0 when none is shown.
int QViPadAppDelegate::getAppSubState()
{
    if (platform::service<HomeAndPlayerService>()->isPlayerShown())
        return 2;
    if (m_tabBarController) {
        ViewController* selected = m_tabBarController->getSelectedViewController();
        auto* nav = qobject_cast<NavigationController*>(selected);
        // Takes the root page of the tab's stack, not the page on top, because the root is the one
        // that may hold the middle page. A tab without a navigation controller is its own page.
        ViewController* page = nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : selected;
        if (auto* base = dynamic_cast<VideoPlayBaseController*>(page))
            if (MidPageSkeletonViewController* mid = base->midPageViewController(); mid && mid->isTopViewController())
                return 1;
    }
    if (UGUserGuidanceViewController::userGuidanceViewControllerBeingShown())
        return 3;
    return 0;
}

bool QViPadAppDelegate::isPlayingVideo()
{
    return platform::service<HomeAndPlayerService>()->isPlayerShown();
}

// ------------------------------------------------------------ cache clearing

void QViPadAppDelegate::clearCache()
{
    // The worker starts with the first request and is kept for later ones. The task uses a plain
    // pointer to this object, so the thread must be shut down before the delegate goes.
    if (!m_clearThread) {
        m_clearThread = std::make_unique<platform::WorkerThread>("cache-clearing");
        m_clearThread->start();
    }
    m_clearThread->post([this] { clearCacheOnThread(); });
}

// Ends the worker at shutdown. Dropping the object as well lets a later clearCache() start a new
// thread instead of posting to a stopped one.
void QViPadAppDelegate::joinCacheClearing()
{
    if (m_clearThread)
        m_clearThread->shutdown();
    m_clearThread.reset();
}

// Everything directly in the caches folder goes except these exact names. The match is
// case-sensitive and is made on files and folders alike.
bool QViPadAppDelegate::directoryShouldBeRemoved(const QString& name)
{
    static const QStringList kept{u"download"_s, u"NimbHTTPRequestCache"_s, u"com.quma.qumavideoipad"_s,
                                  u"smallFocusVideoImages"_s};
    return !kept.contains(name);
}

void QViPadAppDelegate::clearCacheOnThread()
{
    // This method runs on the worker thread, so it must not touch any view.
    DataCenter::sharedCenter().clearCache();
    // The HTTP client keeps no other shared cache of answers than the one above.
    const QString caches = platform::folders::caches();
    // Hidden and system entries are listed as well, so dot files do not stay behind. Leaving out
    // "." and ".." is vital: each entry is removed recursively, and ".." would take the parent
    // folder with it.
    for (const QString& name : QDir(caches).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (isImageName(name) || directoryShouldBeRemoved(name))
            removeEntry(caches + u'/' + name);
    const QString temp = platform::folders::library() + u"/Caches-temp"_s;
    // In this folder only pictures are removed; whatever else lies here stays.
    for (const QString& name : QDir(temp).entryList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System))
        if (isImageName(name))
            removeEntry(temp + u'/' + name);
    // Its folder is on the list of names to keep, so the loop above has passed it over and this
    // one file needs its own removal.
    QFile::remove(caches + u"/com.quma.qumavideoipad/Cache.db"_s);
    // Views belong to the main thread, so the hint is queued there; the guard drops it if the
    // delegate has gone meanwhile.
    platform::mainthread::async(m_guard.ref(), [this] { showSuccessClearCacheHint(); });
}

void QViPadAppDelegate::showSuccessClearCacheHint()
{
    if (m_tabBarController) {
        View* root = m_tabBarController->view();
        const Rect b = root->bounds();
        // Starts 100 points left of and above the middle: in a 1024 by 768 view that is (412,
        // 284), with a size of 180 by 130.
        auto* hint = new customVideoDownloadTipView(Rect(b.width() / 2 - 100, b.height() / 2 - 100, 180, 130),
                                                    u"清除成功"_s);
        root->addSubview(hint);
        // The view tree owns the hint and may delete it within the second, so the timer keeps a
        // weak pointer, which is then null.
        QPointer<View> ref = hint;
        platform::Scheduler::shared().schedule(1.0, [this, ref] { removeCacheHint(ref.data()); }, m_guard.ref());
    }
    // Sent even when there is no tab bar to show the hint on, so listeners learn of the clearing
    // either way.
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNotificationDidClearCache));
}

void QViPadAppDelegate::removeCacheHint(View* hint)
{
    if (!hint)
        return;
    QPointer<View> ref = hint;
    // Fades for half a second and deletes the hint only when the fade is over. The hint can go
    // away during the animation, so both steps check it again.
    View::animate(0.5, 0, AnimationOptionCurveEaseIn, [ref] { if (ref) ref->setAlpha(0); }, [ref](bool) {
        if (ref)
            ref->removeAndDelete();
    });
}

// ------------------------------------------------------------ wireless share

void QViPadAppDelegate::wirelessShareDidReceiveConnectionRequest(const QVariantMap& userInfo)
{
    // The question is put to the user only while the client is active; otherwise no alert is made.
    if (!m_bAppActive)
        return;
    const QString peer = userInfo.value(u"peerID"_s).toString();
    const QString name = platform::service<WirelessShareService>()->displayNameFromPeerID(peer);
    auto* alert = new CustomAlertViewController(
        localized("Wireless Share Alert View Title"), localized("Wireless Share Connection Request Did Come From").arg(name), this,
        localized("Wireless Share Alert View Decline Button Title"), localized("Wireless Share Alert View Accept Button Title"));
    alert->setDelegate(this, this);
    alert->setForceDismissEnabled(true);
    // The peer travels with the alert, so the button handler knows whom to answer without a member
    // of its own.
    alert->setUserInfo(peer);
    // Remembered only when it is really on screen. One that was refused has no owner and is
    // deleted at once.
    if (alert->showAlertView())
        m_currentWirelessShare = alert;
    else
        delete alert;
    m_wirelessShareCanceledBySender = false;
}

void QViPadAppDelegate::customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController* alert, int index)
{
    if (alert == m_currentWirelessShare)
        m_currentWirelessShare = nullptr;
    // Alerts without a stored peer end here with no answer sent. A peer that is not empty also
    // proves that the alert is not null, which the next call relies on.
    const QString peer = alert ? alert->userInfo().toString() : QString();
    if (!peer.isEmpty())
        platform::service<WirelessShareService>()->respondToInvitation(peer, index == alert->confirmButtonIndex());
}

void QViPadAppDelegate::wirelessShareDidAcceptConnectionRequest(const QVariantMap& userInfo)
{
    const QString peer = userInfo.value(u"peerID"_s).toString();
    View* host = nullptr;
    // A presented page covers the tab bar, so the receiver has to go onto that page's view to be
    // seen. Without a tab bar the host is null.
    if (m_tabBarController)
        host = m_tabBarController->presentedViewController() ? m_tabBarController->presentedViewController()->view()
                                                             : m_tabBarController->view();
    platform::service<DownloadService>()->showWirelessShareReceiver(peer, host);
    m_wirelessShareCanceledBySender = false;
}

void QViPadAppDelegate::wirelessShareWasCancelledBySender()
{
    // Noted even when no question is open. The next request or accepted connection clears it
    // again.
    m_wirelessShareCanceledBySender = true;
    if (!m_currentWirelessShare)
        return;
    // Forgotten before it is dismissed, so the dismissal cannot be taken for the user's answer to
    // an open request. The connection is dropped only when a question was open.
    CustomAlertViewController* alert = m_currentWirelessShare.data();
    m_currentWirelessShare = nullptr;
    alert->dismissAlertView();
    platform::service<WirelessShareService>()->disconnect();
}

// ------------------------------------------------------------ shared values

QString QViPadAppDelegate::passport() const
{
    // The copy is made under the lock, so a reader on another thread cannot meet the string while
    // setPassport() is replacing it.
    std::lock_guard lock(m_passportLock);
    return m_passport;
}

void QViPadAppDelegate::setPassport(const QString& value)
{
    std::lock_guard lock(m_passportLock);
    m_passport = value;
}

QString QViPadAppDelegate::autoLoginPassport()
{
    // Asks the user center directly, unlike passport(), which returns the value stored at the last
    // login or logout.
    return platform::service<UserCenterService>()->currentUserPassport();
}

QString QViPadAppDelegate::getSubscribePassportStr() const
{
    // Read once, so the test and the result use the same value even if a logout comes in between.
    // "abc" gives "abc,0"; without a passport the result is empty, with no stray ",0".
    const QString p = passport();
    return p.isEmpty() ? QString() : p + u",0"_s;
}

void QViPadAppDelegate::downloadHistoryWithPassport(const QString& value)
{
    userDefaultUtility::setLastPassport(value);
}

void QViPadAppDelegate::enterPersonalCenter()
{
    if (m_tabBarController)
        m_tabBarController->enterPersonalCenter();
}

// Leads to the upload page inside the personal center.
void QViPadAppDelegate::enterUpdateVideo()
{
    if (m_tabBarController)
        m_tabBarController->enterPersonalCenterUploadPage();
}

void QViPadAppDelegate::enableTabbar(bool enable)
{
    if (m_tabBarController)
        m_tabBarController->setEnable(enable);
}

void QViPadAppDelegate::hideStatusBar()
{
    Application::shared().setStatusBarHidden(true);
}

ViewController* QViPadAppDelegate::personalCenterViewController()
{
    return platform::service<PersonalCenterService>()->personalCenterViewController();
}

bool QViPadAppDelegate::isPlayerShown()
{
    return platform::service<HomeAndPlayerService>()->isPlayerShown();
}

void QViPadAppDelegate::destroyPlayer()
{
    platform::service<HomeAndPlayerService>()->destroyPlayer();
}

bool QViPadAppDelegate::isPlayerController(ViewController* controller)
{
    return platform::service<HomeAndPlayerService>()->isPlayerController(controller);
}

// ==================================================================== the tab bar's neighbours

bool AppTabBarNeighbours::isOfflineState() const
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    // Without a delegate, before the launch or after the stop, the answer is "not offline".
    return app && app->bOfflineState();
}

bool AppTabBarNeighbours::isPlayerShown() const
{
    return platform::service<HomeAndPlayerService>()->isPlayerShown();
}

void AppTabBarNeighbours::requestVideosUpdateStatus()
{
    // The tab bar may ask while no delegate exists; then the request is dropped.
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->requestVideosUpdateStatus();
}
