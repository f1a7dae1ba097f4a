// The application delegate with a scripted service on 127.0.0.1, with
// do-nothing-but-record doubles for the parts of the client built elsewhere
// (push, downloads, user centre, wireless share, loading page, uploads,
// personal centre, player): the start-up order, the life cycle with a clock
// jump, the update and cellular alerts, the device token, the login overlay,
// cache clearing and wireless-share invitations.
#include "AppPersonalCenter.h"
#include "QViPadAppDelegate.h"
#include "platform/foundation/Services.h"
#include "Class/Utility/UnavailablePages.h"
#include "Class/Utility/userDefaultUtility.h"
#include "Class/View/CustomView/customVideoDownloadTipView.h"
#include "modules/CarrierCooperation/CarrierCooperation/CarrierCooperationManager.h"
#include "modules/CarrierCooperation/CarrierCooperation/CarrierPurchaseDialog.h"
#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

using namespace platform::ui;
using testing_support::runUntil;

namespace {

QString utf8(const char* text)
{
    return QString::fromUtf8(text);
}

// A login overlay's controller (the personal-centre pages are built elsewhere).
struct LoginPanelDouble : LoginPanel {
    explicit LoginPanelDouble(QStringList& log) : log(log) {}
    // Deletes views that were never put under a superview. One already destroyed with its
    // superview has turned its QPointer null, and deleting null does nothing, so no view is freed
    // twice.
    ~LoginPanelDouble() override { delete content; delete close; delete mask; }
    View* view() override { return content; }
    View* closeButton() override { return close; }
    View* maskView() override { return mask; }
    void setDescription(const QString& text) override { log << "login.description " + text; }
    void viewDidAppear() override { log << "login.appeared"; }
    void cancelLogin() override { log << "login.cancel"; }
    void switchToRegistration() override { log << "login.register"; }
    QPointer<View> content = new View(), close = new View(), mask = new View();
    // Refers to the log of the Neighbours object that made the panel, so panel calls appear in
    // order among the other services' calls. The panel must not outlive that object.
    QStringList& log;
};

// Records, in one log, what the delegate asks of its neighbours.
struct Neighbours : CrashReporter,
                    RemoteNotificationService,
                    ActionURLService,
                    DownloadService,
                    UserCenterService,
                    WirelessShareService,
                    LoadingPageService,
                    UploadService,
                    PersonalCenterService,
                    HomeAndPlayerService,
                    MessagingShareService {
    void start(const QString&, double delay) override { log << QString("crash.start %1").arg(delay); }
    void stopUploads(const QString&) override {}
    void registerForRemoteNotification() override
    {
        // Besides logging, this passes the registration on to the platform application, so the
        // double does not cut the delegate off from the platform side of push registration.
        log << "push.register";
        Application::shared().registerForRemoteNotificationTypes(7);
    }
    void registerDeviceToken(const QString& token, const QString& passport) override
    {
        log << "push.token " + token + " " + (passport.isNull() ? QString("<none>") : passport);
    }
    void didFinishLaunchingWithOptions(const QVariantMap&) override { log << "push.launchOptions"; }
    bool hasAssistant() const override { return actionAssistant != nullptr; }
    // Takes ownership of the assistant, after which hasAssistant() answers true. The
    // opened-address test uses that to see that the delegate supplied one.
    void setAssistant(std::unique_ptr<ActionAssistance> assistant) override { actionAssistant = std::move(assistant); }
    void handleUrl(const QString& url, ActionOrigin origin) override
    {
        log << "actions.handle " + url + (origin == ActionOrigin::Outside ? " outside" : " trusted");
    }
    void registerNotifications() override { log << "downloads.registerNotifications"; }
    void setOrganizedForm(int form) override { log << QString("downloads.organizedForm %1").arg(form); }
    void touchDownloadPage() override { log << "downloads.page"; }
    bool hasCurrentUser() const override { return !userPassport.isEmpty(); }
    // Independent of userPassport, so a test can have an account whose passport is present while
    // its login is no longer valid, or the reverse.
    bool currentUserIsValid() const override { return userValid; }
    QString currentUserPassport() const override { return userPassport; }
    void requestThirdPartyList() override { log << "user.providers"; }
    int updateSubscribeStatus(std::function<void(const ResponseItemPtr&)> succeed,
                              std::function<void(const ResponseItemPtr&)> failed) override
    {
        // Answers nothing by itself. Both callbacks are kept, so a test decides when and how often
        // to answer, and the fixed id 7 is what the cancelling test later expects in "user.cancel
        // 7".
        log << "user.subscriptions";
        pollSucceed = std::move(succeed);
        pollFailed = std::move(failed);
        return 7;
    }
    void cancelRequest(int id) override { log << QString("user.cancel %1").arg(id); }
    void respondToInvitation(const QString& peer, bool accepts) override
    {
        log << QString("wireless.respond %1 %2").arg(peer).arg(accepts);
    }
    void disconnect() override { log << "wireless.disconnect"; }
    void downloadNewLoadingResource() override { log << "loading.download"; }
    // Each call gives the caller a fresh panel to own, with all panels writing to this object's
    // log.
    std::unique_ptr<LoginPanel> makeLoginPanel() override { return std::make_unique<LoginPanelDouble>(log); }
    bool isOpendByWeiXin(const QString& source) const override { return source == "com.example.messaging"; }

    // Installs itself in every slot the delegate uses, as installServices()
    // (ClientStartup.cpp) installs the real services.
    static void install(const std::shared_ptr<Neighbours>& self)
    {
        auto& root = platform::Services::root();
        root.install<CrashReporter>(self);
        root.install<RemoteNotificationService>(self);
        root.install<ActionURLService>(self);
        root.install<DownloadService>(self);
        root.install<UserCenterService>(self);
        root.install<WirelessShareService>(self);
        root.install<LoadingPageService>(self);
        root.install<UploadService>(self);
        root.install<PersonalCenterService>(self);
        root.install<HomeAndPlayerService>(self);
        root.install<MessagingShareService>(self);
        root.install<STTabBarNeighbours>(std::make_shared<AppTabBarNeighbours>());
    }
    // Hands over the log and leaves it empty, so an expectation covers just the calls made since
    // the previous take(). Tests also call it without using the result, to drop calls they are not
    // about.
    QStringList take() { return std::exchange(log, {}); }

    QStringList log;
    QString userPassport;
    bool userValid = false;
    std::function<void(const ResponseItemPtr&)> pollSucceed, pollFailed;
    std::unique_ptr<ActionAssistance> actionAssistant;
};

// Runs the delegate against a virtual clock, a temporary home and a local scripted server. SetUp()
// prepares the shared singletons but creates no delegate: each test calls launch() for that, with
// its own options if it needs them. Exits and opened addresses are recorded in lists instead of
// being carried out.
class AppDelegateTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // Every start-up request is answered with an empty success, and the
        // connection closed.
        service.setHandler([](const testing_support::RecordedRequest&) {
            testing_support::ScriptedResponse r;
            r.headers = {{"Content-Type", "application/json"}, {"Connection", "close"}};
            r.body = R"({"status": 200, "data": {}})";
            return r;
        });
        Application::shared().resetForTesting();
        CustomAlertViewController::resetForTesting();
        View::setAnimationsEnabled(true);
        // All the service addresses are pointed at the scripted server before any delegate exists,
        // because the start-up sends its requests during launch.
        QString base = QString::fromStdString(service.url(""));
        auto& config = ConfigurationCenter::sharedCenter();
        config.setOpenAPIUrlBase(base);
        config.setUrlBase(base + "/mobile/");
        config.setDmUrlAction(base + "/stat");
        config.setDmUrlPlaying(base + "/stat");
        config.setLogURLPlayingQuality(base + "/stat");
        config.setAppVersion("3.1");
        platform::NetworkMonitor::shared().setStatus(1);
        // The change is told to the main thread: heard now, before the
        // delegate exists, not by the next test's delegate as a network
        // coming back.
        platform::mainthread::drain();
        // The exit status is noted instead of ending the process, so a test can press a button
        // that quits the client and still check what followed.
        Application::shared().setExitHandler([this](int status) { exits << status; });
        // Returning true reports that the address was opened. Tests of the failing case replace
        // this handler with one that returns false, and from then on nothing more is added to the
        // list.
        Application::shared().setOpenURLHandler([this](const QString& url) {
            opened << url;
            return true;
        });
    }
    void TearDown() override
    {
        // This has to come before app.reset(), while there is still a delegate to call. The
        // pointer is null when a test ended before launching.
        if (app)
            app->joinCacheClearing();
        app.reset();
        ImageNamed::removeSwizzle();
        // Ten virtual seconds let timers left over from the test run out now, after the delegate
        // is gone, instead of in the next test. The posted deferred deletions are then carried out
        // by hand, because no event loop is running here to do it.
        time.advance(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The channel list and the configuration belong to singletons that outlive the test, so
        // they are put back here to keep one test's values out of the next.
        ChannelDataManager::sharedInstance().setChannelList({});
        ConfigurationCenter::sharedCenter().load();
        Application::shared().resetForTesting();
        CustomAlertViewController::resetForTesting();
    }

    // Launches and lets the start-up's own version and device answers arrive,
    // then forgets what they changed, so that each test gives its own answers.
    QViPadAppDelegate& launch(const QVariantMap& options = {})
    {
        // Both observers are registered before the delegate is created, so that neither answer can
        // be missed. They share one counter, and the wait below ends when it stands at exactly 2,
        // one post for each of the two start-up requests.
        int answers = 0;
        auto& centre = platform::NotificationCenter::defaultCenter();
        auto update = centre.addObserver(kNotificationGotUpdateResult, nullptr,
                                         [&](const platform::Notification&) { ++answers; });
        auto device = centre.addObserver(kNotificationGotIPAnd3GResult, nullptr,
                                         [&](const platform::Notification&) { ++answers; });
        // The services go in before the delegate is constructed and launched, since the start-up
        // already calls them: the launch test finds their calls in the log straight afterwards.
        Neighbours::install(neighbours);
        app = std::make_unique<QViPadAppDelegate>();
        launched = Application::shared().launch(options);
        EXPECT_TRUE(runUntil([&] { return answers == 2; }));
        platform::mainthread::drain();
        // Index -1 matches no button, so the alert goes away without opening the store page or
        // counting as an answer. It is closed without animation, leaving nothing to wait for.
        if (AlertView* alert = app->optionalUpdateAlertView())
            alert->dismissWithClickedButtonIndex(-1, false);
        // The reminder count, the cellular setting and the reachability flag are set to known
        // values after the start-up answers, because those answers may have changed them. Doing it
        // earlier would let a late answer overwrite the values.
        userDefaultUtility::reSetUserUpdateNotificationTimes();
        ConfigurationCenter::sharedCenter().setPlayVideoOn3G(true);
        app->setNetworkReachable(true);
        return *app;
    }
    void settle()
    {
        // Queued main-thread work runs first, so that timers or animations it starts also get the
        // virtual second that follows.
        platform::mainthread::drain();
        time.advance(1);
    }
    // The version check's answer, as the configuration centre reports it.
    void versionAnswer(int updateState, int returnCode = 0)
    {
        // The state and the tip are stored before the notification is posted, because the response
        // carries just a return code and no data: an observer has to read both from the
        // configuration centre.
        ConfigurationCenter::sharedCenter().setUpdateState(updateState);
        ConfigurationCenter::sharedCenter().setUpdateTip(utf8("新版本"));
        auto response = std::make_shared<ResponseItem>(nullptr, returnCode, QVariant());
        platform::NotificationCenter::defaultCenter().post(
            kNotificationGotUpdateResult, nullptr, {{kResponseItem, QVariant::fromValue(response)}});
        platform::mainthread::drain();
    }
    // Sends the touch event to the alert's own button, so the test follows the same path as a tap.
    // An absent alert or an index without a button fails here, but the ASSERT leaves just this
    // helper and not the calling test.
    static void press(AlertView* alert, int index)
    {
        ASSERT_TRUE(alert);
        ASSERT_TRUE(alert->buttonAtIndex(index));
        alert->buttonAtIndex(index)->sendActionsForControlEvents(ControlEventTouchUpInside);
    }
    static QStringList titles(AlertView* alert)
    {
        QStringList out;
        // The null check is part of the loop condition, so an alert that was never shown gives an
        // empty list, and the comparison in the test fails instead of crashing.
        for (int i = 0; alert && i < alert->numberOfButtons(); ++i)
            out << alert->buttonTitleAtIndex(i);
        return out;
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    testing_support::ScriptedHttpServer service;
    std::shared_ptr<Neighbours> neighbours = std::make_shared<Neighbours>();
    Neighbours& n = *neighbours;
    std::unique_ptr<QViPadAppDelegate> app;
    bool launched = false;
    QList<int> exits;
    QStringList opened;
};

TEST_F(AppDelegateTest, LaunchRunsTheStartUpInItsOrder)
{
    QViPadAppDelegate& a = launch();
    EXPECT_TRUE(launched);
    // Becoming active right after launching asks for a device token again
    // while none is stored; the download page waits for the next pass of the loop.
    time.advance(0);
    // The whole log is compared, so an extra, absent or reordered start-up call fails the test.
    // The launch options are not among these calls: they are handed on later, once the virtual
    // clock has moved.
    EXPECT_EQ(n.take(), QStringList({"crash.start 5", "downloads.registerNotifications", "user.providers",
                                     "push.register", "loading.download", "push.register",
                                     "downloads.organizedForm 1", "downloads.page"}));
    EXPECT_EQ(LogCenter::sharedCenter().delegate(), &a);
    EXPECT_TRUE(a.bAppActive());
    EXPECT_EQ(a.lastMissedAlert(), 2);
    EXPECT_TRUE(a.networkReachable());
    EXPECT_FALSE(a.bOfflineState());
    EXPECT_EQ(Application::shared().applicationIconBadgeNumber(), 0);
    ASSERT_TRUE(a.tabBarController());
    EXPECT_EQ(a.window()->rootViewController(), a.tabBarController());
    EXPECT_TRUE(a.window()->isKeyWindow());
    EXPECT_FALSE(a.tabBarController()->storedShouldAutorotate());
    View* image = a.tabBarController()->view()->viewWithTag(QViPadAppDelegate::kLaunchImageTag);
    ASSERT_TRUE(image);
    // The picture starts 20 points down and is 748 high, so its lower edge lies at 20 + 748 = 768.
    EXPECT_EQ(image->frame(), Rect(0, 20, 1024, 748));
    a.addDefaultImageView();  // never laid twice
    int images = 0;
    // Each comparison adds 0 or 1, so the sum is the number of direct subviews carrying the launch
    // picture's tag. It must still be 1 after the second call above.
    for (View* v : a.tabBarController()->view()->subviews())
        images += v->tag() == QViPadAppDelegate::kLaunchImageTag;
    EXPECT_EQ(images, 1);

    time.advance(2);
    EXPECT_EQ(n.take(), QStringList({"push.launchOptions"}));
    // The steps taken so far are 0, 2 and 3 seconds, which together reach the five seconds after
    // which the picture must be gone.
    time.advance(3);  // the launch picture stays five seconds
    EXPECT_FALSE(a.tabBarController()->view()->viewWithTag(QViPadAppDelegate::kLaunchImageTag));
}

TEST_F(AppDelegateTest, WakeUpModeFromTheLaunchOptions)
{
    const QVariantMap push{{"aps", QVariantMap{{"alert", "x"}}}};
    // The first case carries both a source application and a push, and expects 1, so the source
    // application takes precedence over the push. The last case has no options and expects 0,
    // which also shows that the earlier modes do not linger.
    const struct {
        QVariantMap options;
        int mode;
    } cases[] = {
        {{{UIApplicationLaunchOptionsSourceApplicationKey, "com.example.other"},
          {UIApplicationLaunchOptionsRemoteNotificationKey, push}}, 1},
        {{{UIApplicationLaunchOptionsRemoteNotificationKey, push}}, 2},
        {{{UIApplicationLaunchOptionsLocalNotificationKey, QVariantMap{{"aid", "1"}}}}, 3},
        {{}, 0},
    };
    for (const auto& c : cases) {
        // The previous delegate is destroyed before the application is reset and a new one
        // launched, so that two delegates never exist side by side and answer the same
        // notifications.
        app.reset();
        Application::shared().resetForTesting();
        launch(c.options);
        EXPECT_TRUE(launched);
        EXPECT_EQ(ConfigurationCenter::sharedCenter().applicationWakeUpMode(), c.mode) << c.mode;
    }
    // The last launch had no source application, so the name given in the first case must have
    // been cleared. This comparison accepts a null as well as an empty string.
    EXPECT_EQ(ConfigurationCenter::sharedCenter().sourceApplication(), QString());
}

TEST_F(AppDelegateTest, BecomingActiveMoreThan1800SecondsAfterTheBackgroundReinitialisesTheService)
{
    QViPadAppDelegate& a = launch();
    QList<const void*> posts;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kReinitializeServiceNotification, nullptr, [&](const platform::Notification& note) { posts << note.object; });
    EXPECT_TRUE(posts.isEmpty());  // never in the background yet
    // The limit is exclusive: exactly 1800 seconds in the background post nothing, while 1801 in
    // the next step post once.
    uitest::backgroundFor(1800);
    EXPECT_TRUE(posts.isEmpty());
    EXPECT_TRUE(a.bAppActive());
    uitest::backgroundFor(1801);
    ASSERT_EQ(posts.size(), 1);
    // The notification's object is the delegate itself, so an observer can register for this
    // sender alone.
    EXPECT_EQ(posts.front(), &a);
    // The time of the last entry stays: the next activation posts again.
    Application::shared().resignActive();
    // The application only resigned and became active here, without a new background entry. The
    // time is still counted from the old one, so 1801 + 1 seconds exceed 1800 and a second post
    // follows.
    time.advance(1);
    Application::shared().becomeActive();
    EXPECT_EQ(posts.size(), 2);
}

TEST_F(AppDelegateTest, TheBackgroundResetsTheWakeUpModeAndTheForegroundKeepsOfflineFlags)
{
    QViPadAppDelegate& a = launch({{UIApplicationLaunchOptionsSourceApplicationKey, "com.example.other"}});
    n.take();
    Application::shared().enterBackground();
    // The launch with a source application had set mode 1. Entering the background puts it back to
    // 0 and forgets the source, so a later return is not taken for a launch by another
    // application.
    EXPECT_EQ(ConfigurationCenter::sharedCenter().applicationWakeUpMode(), 0);
    EXPECT_TRUE(ConfigurationCenter::sharedCenter().sourceApplication().isNull());
    ASSERT_TRUE(a.enterBackgroundTime());
    // The network goes away while the application is in the background. Coming to the foreground
    // must not turn the flag back to reachable on its own: that takes a new status from the
    // monitor, as below.
    platform::NetworkMonitor::shared().setStatus(0);
    platform::mainthread::drain();
    EXPECT_FALSE(a.networkReachable());
    Application::shared().enterForeground();
    EXPECT_FALSE(a.networkReachable());
    EXPECT_FALSE(a.is3GNetwork());
    // The network's return (Wi-Fi, then cellular) is posted each time.
    int reachable = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kNetworkReachableNotification, nullptr, [&](const platform::Notification&) { ++reachable; });
    platform::NetworkMonitor::shared().setStatus(1);
    // Both changes are queued before a single drain, and two posts are still expected: each status
    // is delivered separately and not merged into the latest one.
    platform::NetworkMonitor::shared().setStatus(2);
    platform::mainthread::drain();
    EXPECT_EQ(reachable, 2);
    EXPECT_TRUE(a.networkReachable());
}

TEST_F(AppDelegateTest, TheOptionalUpdateAlertShowsTwiceThreeDaysApartAndNeverAThirdTime)
{
    QViPadAppDelegate& a = launch();
    versionAnswer(1);
    AlertView* first = a.optionalUpdateAlertView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), utf8("提示"));
    EXPECT_EQ(first->message(), utf8("新版本"));
    EXPECT_EQ(titles(first), QStringList({utf8("升级"), utf8("3天内不再提醒")}));
    // Button 1 puts the reminder off. The alert is dropped at once and no address is opened.
    press(first, 1);
    EXPECT_FALSE(a.optionalUpdateAlertView());
    EXPECT_TRUE(opened.isEmpty());

    // 259200 seconds are 3 × 86400. The comparison is strict, so an answer arriving at exactly
    // that age shows nothing, and one second later the second alert appears.
    time.advance(259200);  // exactly three days: not yet
    versionAnswer(1);
    EXPECT_FALSE(a.optionalUpdateAlertView());
    time.advance(1);
    versionAnswer(1);
    AlertView* second = a.optionalUpdateAlertView();
    ASSERT_TRUE(second);
    // The second alert is the last one, so its refusing button no longer speaks of three days but
    // says there will be no more reminders.
    EXPECT_EQ(titles(second), QStringList({utf8("升级"), utf8("不再提醒")}));
    press(second, 0);  // "升级" opens the store page
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.front().endsWith("/app/id" + platform::Bundle::main().stringForInfoDictionaryKey("appid_iPad")));

    // Ten times the interval, thirty days, makes sure that it is the count and not the elapsed
    // time that holds back a third alert.
    time.advance(10 * 259200);
    versionAnswer(1);
    EXPECT_FALSE(a.optionalUpdateAlertView());
    // An answer without an update starts the count again.
    versionAnswer(0);
    // State 0 cleared the count, so this answer is treated as a first one again, which the
    // three-day wording on the last button confirms.
    versionAnswer(1);
    ASSERT_TRUE(a.optionalUpdateAlertView());
    EXPECT_EQ(titles(a.optionalUpdateAlertView()).last(), utf8("3天内不再提醒"));
    EXPECT_TRUE(exits.isEmpty());
}

TEST_F(AppDelegateTest, TheForcedUpdatesTwoAnswers)
{
    QViPadAppDelegate& a = launch();
    versionAnswer(2);
    ASSERT_TRUE(a.imperativeUpdateAlertView());
    EXPECT_EQ(titles(a.imperativeUpdateAlertView()), QStringList({utf8("升级"), utf8("不升级")}));
    // The monitor still reports the status set in SetUp(), so it is the pending forced update that
    // makes the client count as offline. Pressing the upgrade button does not lift this, as
    // checked again below.
    EXPECT_FALSE(a.networkReachable());
    press(a.imperativeUpdateAlertView(), 0);  // "升级": store page, the client keeps running
    EXPECT_EQ(opened.size(), 1);
    EXPECT_TRUE(exits.isEmpty());
    EXPECT_FALSE(a.networkReachable());

    versionAnswer(2);
    press(a.imperativeUpdateAlertView(), 1);  // "不升级" ends the process
    // The process ends through the application's exit handler with status 0, and the unchanged
    // number of opened addresses shows that refusing does not also open the store page.
    EXPECT_EQ(exits, QList<int>({0}));
    EXPECT_EQ(opened.size(), 1);

    // Where no store page opens, "升级" says so instead of doing nothing.
    Application::shared().setOpenURLHandler([](const QString&) { return false; });
    versionAnswer(2);
    press(a.imperativeUpdateAlertView(), 0);
    bool told = false;
    // All alerts on screen are searched, since the message comes in an alert of its own and not in
    // the update alert that was just pressed. The expected wording is built by the same function
    // the client uses.
    for (AlertView* alert : uitest::findViews<AlertView>())
        told = told || alert->message() == UnavailablePages::storeMissingText(utf8("新版本的下载页面"));
    EXPECT_TRUE(told);
}

TEST_F(AppDelegateTest, AStoreLinkOfAPageOpensTheItemsStorePageOrSaysThereIsNone)
{
    QViPadAppDelegate& a = launch();
    // The item number is taken from the link's path, from after "id" up to the query:
    // "id100000011?mt=8" gives "100000011", and the address opened is built from that number
    // instead of being the link itself.
    EXPECT_TRUE(a.showAppStoreConnectWithiTunesUrl(utf8("https://apps.example.com/app/id100000011?mt=8")));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_EQ(opened.front(), Application::storeProductAddress(utf8("100000011")));

    // Where no store page opens, the user is told so instead of nothing happening.
    Application::shared().setOpenURLHandler([](const QString&) { return false; });
    // The result is true here too, although the handler refuses the address. A caller therefore
    // can't tell from it whether a store page was opened.
    EXPECT_TRUE(a.showAppStoreConnectWithiTunesUrl(utf8("https://apps.example.com/app/id100000011")));
    bool told = false;
    for (AlertView* alert : uitest::findViews<AlertView>())
        told = told || alert->message() == UnavailablePages::storeMissingText(utf8("这个应用的下载页面"));
    EXPECT_TRUE(told);
}

TEST_F(AppDelegateTest, OnACellularNetworkWithoutCellularPlaybackOnlyThatAlertShows)
{
    QViPadAppDelegate& a = launch();
    platform::NetworkMonitor::shared().setStatus(2);
    platform::mainthread::drain();
    // Cellular playback is turned off only after the network change has been delivered, so the
    // version answer is the event that meets both conditions. It reports a forced update, yet the
    // cellular alert takes its place.
    ConfigurationCenter::sharedCenter().setPlayVideoOn3G(false);
    versionAnswer(2);
    EXPECT_FALSE(a.imperativeUpdateAlertView());
    ASSERT_TRUE(a.network3GAlert());
    EXPECT_TRUE(a.is3GNetwork());
    EXPECT_FALSE(a.networkReachable());
    press(a.network3GAlert(), 0);  // "关闭"
    EXPECT_EQ(exits, QList<int>({0}));
}

TEST_F(AppDelegateTest, TheCellularQuestionsThreeAnswersAndEveryCallerHearsTheChoice)
{
    QViPadAppDelegate& a = launch();
    auto& config = ConfigurationCenter::sharedCenter();
    // The index selects the title tapped, in the order listed below: continue and don't ask again,
    // continue but ask next time, cancel. "answer" is what the callbacks must hear, while "allow"
    // and "ask" are the two settings expected afterwards.
    const struct {
        int index;
        bool answer, allow, ask;
    } cases[] = {{0, true, true, false}, {1, true, true, true}, {2, false, false, true}};
    for (const auto& c : cases) {
        // Both settings are put back for each round, because the first case switches the question
        // off and the following rounds need it to appear again.
        config.setShouldAllowHugeFlowActionVia3G(false);
        config.setShouldShowHugeFlowActionAlert(true);
        QList<bool> first, second;
        a.showHugeAction3GAlertWithCallBack([&](bool go) { first << go; });
        // A second caller while the question is open waits for the same answer.
        a.showHugeAction3GAlertWithCallBack([&](bool go) { second << go; });
        M9AlertView* alert = a.hugeFlowActionAlert();
        ASSERT_TRUE(alert);
        EXPECT_EQ(alert->title(), utf8("流量提醒"));
        QStringList shown = titles(alert);
        // Both lists are sorted before they are compared, so the test fixes which buttons exist
        // but not their layout. For the same reason the button to press is looked up by its title
        // and not by a fixed index.
        shown.sort();
        QStringList expected{utf8("取消"), utf8("继续，不再询问"), utf8("继续，下次询问我")};
        expected.sort();
        EXPECT_EQ(shown, expected);
        const QString title = QStringList({utf8("继续，不再询问"), utf8("继续，下次询问我"), utf8("取消")})[c.index];
        press(alert, int(titles(alert).indexOf(title)));
        // Each list must hold exactly one value: both callers are answered, and neither is called
        // twice.
        EXPECT_EQ(first, QList<bool>({c.answer})) << c.index;
        EXPECT_EQ(second, QList<bool>({c.answer})) << c.index;
        EXPECT_EQ(config.shouldAllowHugeFlowActionVia3G(), c.allow) << c.index;
        EXPECT_EQ(config.shouldShowHugeFlowActionAlert(), c.ask) << c.index;
        EXPECT_FALSE(a.hugeFlowActionAlert());
    }
}

TEST_F(AppDelegateTest, ADeviceTokenIsRegisteredWithTheLoggedInAccountOnlyWhenNew)
{
    launch();
    n.take();
    // Logged in before the token arrives.
    n.userPassport = "pp-1";
    auto ok = std::make_shared<ResponseItem>(nullptr, 0, QVariant());
    platform::NotificationCenter::defaultCenter().post(kQVUserLoginNotification, nullptr,
                                                       {{kResponseItem, QVariant::fromValue(ok)}});
    EXPECT_EQ(app->passport(), "pp-1");
    n.take();
    const QByteArray token = QByteArray::fromHex("0123456789abcdef0123456789abcdef");
    Application::shared().deliverDeviceToken(token);
    // The 16 bytes become four groups of eight hex digits between angle brackets. This text, and
    // not the raw bytes, is what gets registered and stored.
    const QString text = "<01234567 89abcdef 01234567 89abcdef>";
    EXPECT_EQ(n.take(), QStringList({"push.token " + text + " pp-1"}));
    EXPECT_EQ(userDefaultUtility::getDeviceToken(), text);
    // The same bytes give the text already stored, so nothing is sent a second time.
    Application::shared().deliverDeviceToken(token);
    EXPECT_TRUE(n.take().isEmpty());
    // Logged out: the stored token goes again, without an account.
    platform::NotificationCenter::defaultCenter().post(kQVUserLogoutNotification);
    EXPECT_TRUE(app->passport().isNull());
    // The check is for the one entry and not for the whole log, so other calls made on logout do
    // not matter here.
    EXPECT_TRUE(n.take().contains("push.token " + text + " <none>"));
}

TEST_F(AppDelegateTest, ALocalNotificationLowersTheBadgeButNeverBelowZero)
{
    launch();
    Application::shared().setApplicationIconBadgeNumber(1);
    // The badge goes from 1 to 0 with this notification. The second one, which has no contents at
    // all, finds it at 0 and must leave it there instead of making it -1.
    Application::shared().deliverLocalNotification({{kDownloadTaskStateLocalNotificationKey, 4}});
    EXPECT_EQ(Application::shared().applicationIconBadgeNumber(), 0);
    EXPECT_EQ(ConfigurationCenter::sharedCenter().applicationWakeUpMode(), 3);
    Application::shared().deliverLocalNotification({});
    EXPECT_EQ(Application::shared().applicationIconBadgeNumber(), 0);
}

TEST_F(AppDelegateTest, AnOpenedAddressReachesTheActionLayerAndTheMessagingWrapper)
{
    launch();
    n.take();
    QList<QVariant> shared;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kWeiXinHandleOpenUrlNotification, nullptr,
        [&](const platform::Notification& note) { shared << note.userInfo.value(kWeiXinShareAppURLKey); });
    // The address has a second one nested inside it. It has to reach the action layer unchanged,
    // and marked as coming from outside because another application sent it.
    const QString url = "qumavideohd://qva://action.cmd?action=1.1&vid=5";
    EXPECT_TRUE(Application::shared().deliverURL(url, "com.example.other"));
    EXPECT_EQ(n.take(), QStringList({"actions.handle " + url + " outside"}));
    // The double starts without an assistant, so the delegate must have provided one while
    // handling the address.
    EXPECT_TRUE(n.hasAssistant());
    EXPECT_EQ(ConfigurationCenter::sharedCenter().applicationWakeUpMode(), 1);
    EXPECT_TRUE(shared.isEmpty());
    // The sender decides the route here: the double recognises "com.example.messaging", and the
    // address is then posted as a notification. The earlier address came from another application,
    // so nothing had been posted for it.
    EXPECT_TRUE(app->openURL("wxapp://back", "com.example.messaging"));
    ASSERT_EQ(shared.size(), 1);
    EXPECT_EQ(shared.front().toUrl(), QUrl("wxapp://back"));
    // The partner operator's pages answer on the handset scheme: those
    // answers go to the carrier cooperation, not to the action layer.
    n.take();
    // The scheme is "qumavideo", without the "hd" of the address used above. The empty log shows
    // that the action layer was not called.
    EXPECT_TRUE(app->openURL("qumavideo://cum/subscribe?pay=1", "com.example.other"));
    EXPECT_TRUE(n.take().isEmpty());
}

TEST_F(AppDelegateTest, TheLoginOverlayIsDecidedByTheUsersValidityNotAStoredPassport)
{
    QViPadAppDelegate& a = launch();
    View host(Rect(0, 0, 1024, 768));
    // A passport is stored while the double's userValid is still false, so a decision based on the
    // passport alone would wrongly skip the overlay.
    a.setPassport("stale");  // the account's passport outlived its login
    n.take();
    a.showLoginViewWithController(nullptr, &host, utf8("登录后同步"));
    ASSERT_TRUE(a.loginCtrl());
    EXPECT_EQ(n.take(), QStringList({utf8("login.description 登录后同步"), "login.appeared"}));
    View* container = a.loginCtrl()->view()->superview();
    ASSERT_TRUE(container);
    // The container is centred across the 1024-point host: 203.5 + 617 / 2 = 512. Its vertical
    // middle lies at 85 + 430 / 2 = 300, above the host's middle at 384.
    EXPECT_EQ(container->frame(), Rect(203.5, 85, 617, 430));
    EXPECT_TRUE(container->viewWithTag(QViPadAppDelegate::kLoginBackgroundTag));
    a.closeLoginView();
    EXPECT_FALSE(a.loginCtrl());
    EXPECT_EQ(n.take(), QStringList({"login.cancel"}));

    // With a valid user the call returns without creating a panel. The empty log confirms it,
    // since a panel would have recorded its description and its appearance.
    n.userValid = true;
    a.showLoginViewWithController(nullptr, &host, QString());
    EXPECT_FALSE(a.loginCtrl());
    EXPECT_TRUE(n.take().isEmpty());  // nothing shown, the player not paused
}

TEST_F(AppDelegateTest, ThePurchaseDialogueOpensAndClosesOnItsEventsAndSaysOnceThatItClosed)
{
    QViPadAppDelegate& a = launch();
    auto& centre = platform::NotificationCenter::defaultCenter();
    int closed = 0;
    auto token = centre.addObserver(kCUPurchaseDialogDidCloseNotification, nullptr,
                                    [&](const platform::Notification&) { ++closed; });
    centre.post(kShowPurchaseDialogNotification);
    // A QPointer turns null when the dialogue is destroyed, so the later checks can still use it
    // after closing. "first && first->isVisible()" is false both for a destroyed dialogue and for
    // a hidden one.
    QPointer<CarrierPurchaseDialog> first = a.purchaseDialog();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    settle();
    ASSERT_FALSE(testing_support::saveScreenPicture("carrier-purchase-dialogue-app").isEmpty());
    // One at a time.
    centre.post(kShowPurchaseDialogNotification);
    // A second request while the dialogue is open keeps the existing instance, so whatever the
    // user has begun in it is not lost.
    EXPECT_EQ(a.purchaseDialog(), first.data());

    // Closed by the event; a second close event finds nothing to close.
    centre.post(kClosePurchaseDialogNotification);
    EXPECT_FALSE(first && first->isVisible());
    centre.post(kClosePurchaseDialogNotification);
    // Two close events were posted but the closing is reported once, because the second found no
    // dialogue.
    EXPECT_EQ(closed, 1);

    // Closed by the user.
    centre.post(kShowPurchaseDialogNotification);
    QPointer<CarrierPurchaseDialog> second = a.purchaseDialog();
    ASSERT_TRUE(second);
    EXPECT_NE(second.data(), first.data());
    // Closing by the button must report in the same way as closing by the event, so the count
    // rises to 2, and the close event that follows must not raise it again.
    press(second, CarrierPurchaseDialog::ButtonClose);
    settle();
    EXPECT_FALSE(second && second->isVisible());
    EXPECT_EQ(closed, 2);
    centre.post(kClosePurchaseDialogNotification);
    EXPECT_EQ(closed, 2);
}

TEST_F(AppDelegateTest, CacheClearingKeepsExactlyTheListedNames)
{
    QViPadAppDelegate& a = launch();
    const QString caches = platform::folders::caches();
    const QString temp = platform::folders::library() + "/Caches-temp";
    // "download" and "Download" differ only in case: the first must survive and the second must
    // go. The test therefore needs a file system that tells the two names apart.
    for (const char* dir : {"download", "NimbHTTPRequestCache", "com.quma.qumavideoipad", "smallFocusVideoImages",
                               "Download", "other-folder"})
        ASSERT_TRUE(QDir().mkpath(caches + "/" + dir));
    QDir().mkpath(temp);
    // The helper returns void because ASSERT_TRUE can be used only in functions that do. A file
    // that can't be created fails the test here.
    auto touch = [](const QString& path) {
        QFile f(path);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("x");
    };
    for (const char* name : {"a.png", "b.jpg", "notes.txt", "other-folder/inside.txt", "download/keep.png",
                                "com.quma.qumavideoipad/Cache.db", "com.quma.qumavideoipad/other.db"})
        touch(caches + "/" + name);
    for (const char* name : {"x.jpg", "y.gif", "z.png"})
        touch(temp + "/" + name);

    int cleared = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kNotificationDidClearCache, nullptr, [&](const platform::Notification&) { ++cleared; });
    a.clearCache();
    // The clearing reports its end by notification, so the test waits for it before looking at the
    // folders. Checking straight after the call could find files that are still to be removed.
    ASSERT_TRUE(runUntil([&] { return cleared == 1; }));
    QStringList left = QDir(caches).entryList(QDir::AllEntries | QDir::NoDotAndDotDot);
    left.sort();
    // The sort puts upper-case letters before lower-case ones, which is why "NimbHTTPRequestCache"
    // leads the list. The loose files are gone whatever their type, "notes.txt" included.
    EXPECT_EQ(left, QStringList({"NimbHTTPRequestCache", "com.quma.qumavideoipad", "download",
                                 "smallFocusVideoImages"}));
    EXPECT_TRUE(QFile::exists(caches + "/download/keep.png"));
    // A kept folder is not always kept whole: "Cache.db" is removed from this one while its
    // neighbour "other.db" stays.
    EXPECT_FALSE(QFile::exists(caches + "/com.quma.qumavideoipad/Cache.db"));
    EXPECT_TRUE(QFile::exists(caches + "/com.quma.qumavideoipad/other.db"));
    // The second folder follows another rule and is cleared by file type: the jpg and the png go,
    // the gif stays.
    EXPECT_EQ(QDir(temp).entryList(QDir::Files), QStringList({"y.gif"}));

    auto hints = uitest::findViews<customVideoDownloadTipView>();
    ASSERT_EQ(hints.size(), 1u);
    EXPECT_EQ(hints.front()->frame().size, Size(180, 130));
    EXPECT_TRUE(uitest::findViewWithText(utf8("清除成功")));
    // The hint needs 1 + 0.5 = 1.5 virtual seconds, and 1.6 takes the clock just past that. The
    // view is then deleted by a posted event, which has to be delivered by hand before the search.
    time.advance(1.6);  // one second, then half a second of fading
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(uitest::findViews<customVideoDownloadTipView>().empty());
}

TEST_F(AppDelegateTest, AWirelessShareInvitationAsksAndAnswers)
{
    QViPadAppDelegate& a = launch();
    // Six seconds let the timed parts of the start-up finish, such as handing on the launch
    // options. Their calls are then dropped, so that the log holds only what the invitations
    // cause.
    time.advance(6);
    n.take();
    auto invite = [](const QString& peer) {
        platform::NotificationCenter::defaultCenter().post(kWirelessShareDidReceiveConnectionRequest, nullptr,
                                                           {{"peerID", peer}});
    };
    invite("peer-a");
    CustomAlertViewController* first = a.currentWirelessShareViewController();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), utf8("无线分享"));
    EXPECT_TRUE(first->message().contains("peer-a"));
    // A second invitation replaces the first, whose sender hears "no".
    invite("peer-b");
    EXPECT_EQ(n.take(), QStringList({"wireless.respond peer-a 0"}));
    CustomAlertViewController* second = a.currentWirelessShareViewController();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first);
    time.advance(1);  // the bounce ends, the buttons take taps
    second->buttonAtIndex(CustomAlertViewController::kConfirmButtonIndex)
        ->sendActionsForControlEvents(ControlEventTouchUpInside);
    // The trailing 1 is the accepting answer, against the 0 sent to peer-a. The controller is
    // given up at once, before its closing animation has had time to run.
    EXPECT_EQ(n.take(), QStringList({"wireless.respond peer-b 1"}));
    EXPECT_FALSE(a.currentWirelessShareViewController());
    time.advance(1);

    // Withdrawn by its sender: closed without an answer.
    invite("peer-c");
    ASSERT_TRUE(a.currentWirelessShareViewController());
    platform::NotificationCenter::defaultCenter().post(kWirelessShareWasCancelledBySender);
    // The sender has already withdrawn, so the connection is dropped and no "wireless.respond" is
    // logged for peer-c.
    EXPECT_EQ(n.take(), QStringList({"wireless.disconnect"}));
    EXPECT_TRUE(a.wirelessShareCanceledBySender());
    time.advance(1);

    // Inactive: ignored.
    Application::shared().resignActive();
    // While the application is inactive the invitation opens nothing and also sends no refusal, so
    // peer-d hears nothing from this client.
    invite("peer-d");
    EXPECT_FALSE(a.currentWirelessShareViewController());
    EXPECT_TRUE(n.take().isEmpty());
}

TEST_F(AppDelegateTest, TheSubscriptionPollAndTheProviderList)
{
    QViPadAppDelegate& a = launch();
    QStringList posted;
    auto& centre = platform::NotificationCenter::defaultCenter();
    std::vector<platform::ObserverToken> tokens;
    // One list collects all three names. Taking the first entry after each step and checking for
    // emptiness shows that a step posted the expected notification and no other.
    for (const char* name : {kSubscribedAlbumVideoUpdated, kSubscribedAlbumVideoUnUpdated, kNotificationDidUpdateBindList})
        tokens.push_back(centre.addObserver(name, nullptr, [&](const platform::Notification& note) { posted << note.name; }));
    auto answer = [](int code, const QVariant& data) { return std::make_shared<ResponseItem>(nullptr, code, data); };

    // Nobody logged in: no request, "not updated".
    n.take();
    a.requestVideosUpdateStatus();
    EXPECT_TRUE(n.take().isEmpty());
    EXPECT_EQ(posted.takeFirst(), kSubscribedAlbumVideoUnUpdated);

    n.userPassport = "pp";
    // Set by hand so that both effects can be seen: the error code below must leave it true, and
    // the empty list must turn it false.
    a.setBSubscribeUpdate(true);
    a.requestVideosUpdateStatus();
    EXPECT_EQ(n.take(), QStringList({"user.subscriptions"}));
    n.pollSucceed(answer(3, QVariantList{1}));  // an error code changes nothing
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_TRUE(a.bSubscribeUpdate());
    // Code 0 with an empty list means no news, so the flag falls. The double keeps the callback,
    // which lets the test answer the same poll again with one entry, and the flag rises.
    n.pollSucceed(answer(0, QVariantList{}));
    EXPECT_EQ(posted.takeFirst(), kSubscribedAlbumVideoUnUpdated);
    EXPECT_FALSE(a.bSubscribeUpdate());
    n.pollSucceed(answer(0, QVariantList{QVariantMap{{"aid", "1"}}}));
    EXPECT_EQ(posted.takeFirst(), kSubscribedAlbumVideoUpdated);
    EXPECT_TRUE(a.bSubscribeUpdate());
    // A failed poll also posts "not updated", unlike the error code delivered through the success
    // callback, which posted nothing.
    n.pollFailed(answer(-1, QVariant()));
    EXPECT_EQ(posted.takeFirst(), kSubscribedAlbumVideoUnUpdated);
    a.cancelRequestVideosUpdateStatus();
    EXPECT_EQ(n.take(), QStringList({"user.cancel 7"}));

    // The provider list: replaced on success, kept on failure.
    auto providers = [&](int code, const QVariantList& list) {
        centre.post(kNotificationGotThirdPartyList, nullptr, {{kResponseItem, QVariant::fromValue(answer(code, list))}});
    };
    providers(0, {QVariantMap{{"provider", "sina"}}});
    EXPECT_EQ(a.providerList().size(), 1);
    EXPECT_EQ(posted.takeFirst(), kNotificationDidUpdateBindList);
    // The code is not 0, so the empty list that comes with it must not replace the one provider
    // already held, and no update is announced.
    providers(5, {});
    EXPECT_EQ(a.providerList().size(), 1);
    EXPECT_TRUE(posted.isEmpty());
    EXPECT_FALSE(a.isRequestingBindList());
}

} // namespace

// Uses the application's own personal-centre classes instead of the recording double, to check
// that they reach the delegate launched here. The fixture is still visible, since the unnamed
// namespace above belongs to this same source file.
TEST_F(AppDelegateTest, TheTabBarOpensThePersonalCentreOnARowAndDropsItWhenRebuilt)
{
    QViPadAppDelegate& a = launch();
    settle();
    ASSERT_TRUE(a.tabBarController());
    // A second instance beside the one installed at launch works just as well, because the centre
    // is reached through its shared instance and not through the object that opened it.
    AppTabBarNeighbours bar;
    bar.enterPersonalCenterSubPage(4);
    PersonalCenterViewController* centre = PersonalCenterViewController::existingInstance();
    ASSERT_TRUE(centre);
    EXPECT_EQ(centre->currentIndex(), 4);
    // Row 4 must also have brought up its page, so the current controller is compared with the
    // subscribed albums' controller and not just the index.
    EXPECT_EQ(centre->curCtrl(), centre->subscribeAlbumViewCtrl());
    bar.releasePersonalCenter();
    EXPECT_FALSE(PersonalCenterViewController::hasInstance());

    // What the centre's pages ask of the delegate.
    a.setPassport(QStringLiteral("fan@tv.example"));
    a.setBSubscribeUpdate(true);
    AppPersonalCenterShell shell;
    EXPECT_EQ(shell.passport(), QStringLiteral("fan@tv.example"));
    EXPECT_TRUE(shell.bSubscribeUpdate());
    EXPECT_EQ(shell.rootView(), a.tabBarController()->view());
    // The installed slot still holds the double, which does not override this method, so the
    // interface's own answer of null comes back. The application's service, asked directly on the
    // next line, gives the shared centre.
    EXPECT_EQ(platform::service<PersonalCenterService>()->personalCenterViewController(), nullptr);
    EXPECT_EQ(AppPersonalCenterService().personalCenterViewController(), PersonalCenterViewController::sharedInstance());
}
