/*
 * Checks the shared Application object: the order of its life cycle calls, the events it passes on
 * and the handlers that stand between it and the system. The tests install a delegate or observers
 * that write what they receive into lists, drive the application by direct calls and compare the
 * lists. Since Application, Device and the notification centre are shared, each test works on the
 * same objects as the others and sets its own delegate where it needs one.
 */
#include "UiTestSupport.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Screen.h"

#include <QStringList>

using namespace platform::ui;

namespace {
// Writes each call it receives as a line in one list, so a single comparison checks both the calls
// and their order.
class Delegate : public QObject, public ApplicationDelegate {
public:
    bool applicationDidFinishLaunching(Application*, const QVariantMap& options) override
    {
        log << "launched:" + options.value("url").toString();
        return true;
    }
    void applicationDidBecomeActive(Application*) override { log << "active"; }
    void applicationWillResignActive(Application*) override { log << "resign"; }
    void applicationDidEnterBackground(Application*) override { log << "background"; }
    void applicationWillEnterForeground(Application*) override { log << "foreground"; }
    void applicationDidReceiveMemoryWarning(Application*) override { log << "memory"; }
    void applicationWillTerminate(Application*) override { log << "terminate"; }
    bool applicationOpenURL(Application*, const QString& url, const QString& source, const QVariant&) override
    {
        log << "open:" + url + " from " + source;
        return true;
    }
    QStringList log;
};
} // namespace

using ApplicationTest = UiTest;

TEST_F(ApplicationTest, LifeCycleReachesTheDelegateAndIsPostedAsNotifications)
{
    Application& app = Application::shared();
    Delegate delegate;
    // The delegate interface is not itself a QObject, so the object is passed a second time as
    // one; that lets the application notice when it is destroyed.
    app.setDelegate(&delegate, &delegate);
    QStringList posted;
    // An empty name matches notifications of every name, and the sender narrows them to those the
    // application posts.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString(), &app, [&](const platform::Notification& n) { posted << n.name; });

    EXPECT_TRUE(app.launch({{"url", "qumavideohd://x"}}));
    EXPECT_EQ(app.applicationState(), ApplicationState::Active);
    app.enterBackground();
    EXPECT_EQ(app.applicationState(), ApplicationState::Background);
    app.enterForeground();
    app.receiveMemoryWarning();
    app.terminate();
    // Going to the background passes through resign first, and coming back is foreground followed
    // by active, so active appears twice in the log. The posted notifications below follow the
    // same order.
    EXPECT_EQ(delegate.log, QStringList({"launched:qumavideohd://x", "active", "resign", "background", "foreground",
                                         "active", "memory", "terminate"}));
    EXPECT_EQ(posted, QStringList({UIApplicationDidFinishLaunchingNotification, UIApplicationDidBecomeActiveNotification,
                                   UIApplicationWillResignActiveNotification, UIApplicationDidEnterBackgroundNotification,
                                   UIApplicationWillEnterForegroundNotification, UIApplicationDidBecomeActiveNotification,
                                   UIApplicationDidReceiveMemoryWarningNotification,
                                   UIApplicationWillTerminateNotification}));

    // The address holds a second scheme inside it and has to reach the delegate whole, along with
    // the name of its source.
    EXPECT_TRUE(app.deliverURL("qumavideohd://qva://action.cmd?action=1.1", "com.example.other"));
    EXPECT_EQ(delegate.log.last(), "open:qumavideohd://qva://action.cmd?action=1.1 from com.example.other");
    // Without a handler nothing outside the application opens.
    EXPECT_FALSE(app.openURL("http://127.0.0.1/"));
}

TEST_F(ApplicationTest, IgnoringInteractionDropsTouchesAndADelegateThatIsGoneIsNotCalled)
{
    Application& app = Application::shared();
    int touches = 0;
    class Counter : public View {
    public:
        explicit Counter(int* n) : View(Rect(0, 0, 100, 100)), m_n(n) {}
        void touchesBegan(const TouchSet&, const Event*) override { ++*m_n; }
        int* m_n;
    };
    window->addSubview(new Counter(&touches));
    // The calls nest: after two begins and one end, touches are still ignored, and only the second
    // end lets them through. Of the two taps only the later one is counted.
    app.beginIgnoringInteractionEvents();
    app.beginIgnoringInteractionEvents();
    Screen::mainScreen()->touchBegan(0, Point(10, 10));
    Screen::mainScreen()->touchEnded(0, Point(10, 10));
    app.endIgnoringInteractionEvents();
    EXPECT_TRUE(app.isIgnoringInteractionEvents());
    app.endIgnoringInteractionEvents();
    Screen::mainScreen()->touchBegan(0, Point(10, 10));
    Screen::mainScreen()->touchEnded(0, Point(10, 10));
    EXPECT_EQ(touches, 1);

    auto delegate = std::make_unique<Delegate>();
    app.setDelegate(delegate.get(), delegate.get());
    // The delegate is destroyed without the application being told; its delegate pointer has to
    // read as null from then on.
    delegate.reset();
    app.launch();  // no crash, no call
    EXPECT_EQ(app.delegate(), nullptr);
}

TEST_F(ApplicationTest, KeyWindowChangesDeviceTurnsAndRemoteControlsAreTold)
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    std::vector<const void*> resigned;
    int turns = 0;
    auto keyToken = centre.addObserver(UIWindowDidResignKeyNotification, nullptr,
                                       [&](const platform::Notification& n) { resigned.push_back(n.object); });
    auto turnToken = centre.addObserver(platform::UIDeviceOrientationDidChangeNotification, nullptr,
                                        [&](const platform::Notification&) { ++turns; });

    // Key status moving away from a window tells which window lost it.
    Window other;
    // This takes key status from the fixture's window, which is the first entry. Asking again for
    // a window that is already key posts nothing, and the last call takes it from the other
    // window, the second entry.
    other.makeKeyAndVisible();
    other.makeKeyWindow();
    window->makeKeyWindow();
    EXPECT_EQ(resigned, (std::vector<const void*>{window.get(), &other}));

    // The device's turns are told only while someone asked for them.
    platform::Device& device = platform::Device::current();
    device.setOrientation(4);
    EXPECT_EQ(turns, 0);
    device.beginGeneratingDeviceOrientationNotifications();
    // A turn is told only when the orientation changes: setting 3 twice counts once.
    device.setOrientation(3);
    device.setOrientation(3);
    EXPECT_EQ(turns, 1);
    EXPECT_EQ(device.orientation(), 3);
    // The reset also ends the generating of notifications, with no matching end call.
    device.reset();
    EXPECT_FALSE(device.isGeneratingDeviceOrientationNotifications());

    Application& app = Application::shared();
    EXPECT_FALSE(app.isReceivingRemoteControlEvents());
    app.beginReceivingRemoteControlEvents();
    EXPECT_TRUE(app.isReceivingRemoteControlEvents());
    app.endReceivingRemoteControlEvents();
    EXPECT_FALSE(app.isReceivingRemoteControlEvents());
}

namespace {
// Logs the push callbacks with their contents, the token in its printed form, so the tests can
// compare plain text.
class PushDelegate : public QObject, public ApplicationDelegate {
public:
    void applicationDidRegisterForRemoteNotifications(Application*, const QByteArray& token) override
    {
        log << "token " + Application::deviceTokenDescription(token);
    }
    void applicationDidReceiveRemoteNotification(Application*, const QVariantMap& payload) override
    {
        log << "remote " + payload.value("aps").toString();
    }
    void applicationDidReceiveLocalNotification(Application*, const QVariantMap& info) override
    {
        log << "local " + info.value("vid").toString();
    }
    QStringList log;
};
} // namespace

TEST_F(ApplicationTest, PushRegistrationStorePageAndProcessExit)
{
    Application& app = Application::shared();
    PushDelegate delegate;
    app.setDelegate(&delegate, &delegate);
    // Without a push service a registration is only recorded.
    app.registerForRemoteNotificationTypes(RemoteNotificationTypeAlert | RemoteNotificationTypeBadge);
    // Runs what is due without moving the clock; a registration's answer would arrive in this
    // pass.
    platform::Scheduler::shared().runDue();
    EXPECT_EQ(app.remoteNotificationRegistrationCount(), 1);
    // The types are bit flags, and the two asked for above combine to 5.
    EXPECT_EQ(app.enabledRemoteNotificationTypes(), 5);
    EXPECT_TRUE(delegate.log.isEmpty());
    // A given token answers the next registration on the next pass.
    app.setDeviceToken(QByteArray::fromHex("00ff00ff10203040aa"));
    app.registerForRemoteNotificationTypes(7);
    // The answer must not come from inside the registering call, so the log is still empty until
    // the scheduler runs.
    EXPECT_TRUE(delegate.log.isEmpty());
    platform::Scheduler::shared().runDue();
    // The nine bytes are printed as hex in groups of four, the last group holding the one left
    // over.
    EXPECT_EQ(delegate.log, QStringList({"token <00ff00ff 10203040 aa>"}));
    app.deliverRemoteNotification({{"aps", "hello"}});
    app.deliverLocalNotification({{"vid", "9"}});
    // The first entry is the token, so the comparison starts after it.
    EXPECT_EQ(delegate.log.mid(1), QStringList({"remote hello", "local 9"}));

    // A negative badge number is kept as 0.
    app.setApplicationIconBadgeNumber(-3);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 0);

    QStringList opened;
    // The store page goes out through this same handler, so the test sees the address it was given
    // and nothing is really opened.
    app.setOpenURLHandler([&](const QString& url) { opened << url; return true; });
    EXPECT_TRUE(app.openStoreProduct("123"));
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.front().endsWith("/app/id123"));
    // Whether an address can be opened is the handler's check, when it has one.
    EXPECT_TRUE(app.canOpenURL("prefs:root=NOTIFICATIONS_ID"));
    // Until this check is set, having a handler is enough for an address to count as openable;
    // afterwards the check decides each one.
    app.setOpenableURLCheck([](const QString& url) { return url.startsWith("http"); });
    EXPECT_FALSE(app.canOpenURL("prefs:root=NOTIFICATIONS_ID"));
    EXPECT_TRUE(app.canOpenURL("http://127.0.0.1/"));

    QList<int> exits;
    // With a handler set, exitProcess hands it the status and returns, so the test process lives
    // on to look at the list.
    app.setExitHandler([&](int status) { exits << status; });
    app.exitProcess(0);
    EXPECT_EQ(exits, QList<int>({0}));
}
