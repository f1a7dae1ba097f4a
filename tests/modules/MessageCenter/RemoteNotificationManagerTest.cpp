// The push manager against the sample service: token registration, the
// foreground alert and its replacement, messages opened from outside,
// disabled processing, a launching message and the feedback callback.
#include "modules/DataCenter/DataCenter/DataCenter+PushExtend.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "modules/MessageCenter/MessageCenter/RemoteNotificationManager.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "routes/endpoints.h"
#include "support/TestEnvironment.h"
#include "support/ScreenPictures.h"

#include <QCoreApplication>
#include <QImage>
#include <QUrlQuery>

using namespace platform::ui;

namespace {

using testing_support::runUntil;

// Reads one parameter of the last request recorded for a path. A missing key gives a null QString,
// which compares equal to "", so a check against "" passes both for an absent parameter and for an
// empty one.
QString pushManagerParam(const std::string& path, const std::string& key)
{
    const auto request = sample::endpoints::lastRequest(path);
    const auto it = request.params.find(key);
    return it == request.params.end() ? QString() : QString::fromStdString(it->second);
}

// Runs the shared manager with a key window in an active application and turns its three
// notifications into short strings in events, so a test can compare their order and number in one
// go.
class PushManagerTest : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        // A fatal failure in the base set-up would otherwise return from that function alone, and
        // the rest of this one would run without a working service.
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        // Requests are looked up by path, so one left from an earlier test could satisfy a check
        // here.
        sample::endpoints::resetRequests();
        Application::shared().resetForTesting();
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        // The active state is what makes a message show an alert; in the background the same call
        // opens the message at once.
        Application::shared().becomeActive();
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const char* name : {RNPushMessageWillShowNotification, RNPushMessageDidOpenNotification,
                                 RNPushMessageDidCancelNotification})
            tokens.push_back(center.addObserver(QString::fromUtf8(name), nullptr, [this](const platform::Notification& n) {
                const RNPushMsgPtr msg = pushMsgFromUserInfo(n.userInfo);
                // Cuts 13 characters off the front and 12 off the end, the lengths of
                // "RNPushMessage" and "Notification", so "RNPushMessageWillShowNotification"
                // becomes "WillShow". A renamed notification needs new numbers here.
                events << n.name.mid(13).chopped(12) + ":" + (msg ? msg->alertMsg : QString());
            }));
    }
    void TearDown() override
    {
        // The observers capture this fixture, so their tokens go first, before the window and the
        // service are taken down.
        tokens.clear();
        window.reset();
        // Objects released with deleteLater wait for an event loop that does not run between
        // tests, so their deletion is forced here while the service still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        SampleServiceFixture::TearDown();
        Application::shared().resetForTesting();
    }
    // Builds a message with its text under aps.alert.body and the ids under usrdefined. A null
    // label leaves out action-loc-key, and the alert then shows its default "查看" button; an empty
    // but non-null label would still be inserted.
    static QVariantMap payload(const QString& body, const QString& pushId, const QString& label = QString())
    {
        QVariantMap alert{{"body", body}};
        if (!label.isNull())
            alert.insert("action-loc-key", label);
        return {{"aps", QVariantMap{{"alert", alert}}},
                {"usrdefined", QVariantMap{{"ptype", 3}, {"pushid", pushId}, {"aid", 4}}}};
    }
    static RemoteNotificationManager& manager() { return RemoteNotificationManager::sharedInstance(); }

    std::unique_ptr<Window> window;
    std::vector<platform::ObserverToken> tokens;
    QStringList events; // "WillShow:<alert text>", "DidOpen:...", "DidCancel:..."
};

TEST_F(PushManagerTest, RegistrationSendsTokenHoursAndPassport)
{
    // In the service's time zone the daily window is sent as set.
    testing_support::DeviceTimeZone zone("Asia/Shanghai");
    QByteArray data;
    // 32 consecutive bytes from 0xa0 to 0xbf, so a lost, swapped or repeated byte changes the hex
    // text.
    for (int i = 0; i < 32; ++i)
        data.append(char(0xa0 + i));
    const QString token = Application::deviceTokenDescription(data);
    // The 32 bytes take 64 hex digits, so 9 of the 73 characters are decoration. The request must
    // carry the 64 digits alone, as the checks on devicetoken show.
    ASSERT_EQ(token.size(), 73);

    QList<ResponseItemPtr> answers;
    // The token stays in a local to keep the observer for the whole test. It is declared after
    // answers, so it is destroyed before the list its lambda refers to.
    const auto token1 = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kNotificationDidGetRemoteNotificationConfiguration), nullptr,
        [&](const platform::Notification& n) { answers << responseItemFromUserInfo(n.userInfo); });

    manager().registerDeviceToken(token, "reader");
    EXPECT_NE(manager().registerDeviceTokenRequestID(), 0);
    ASSERT_TRUE(runUntil([&] { return answers.size() == 1; }));
    const std::string path = "/push/uploadtoken.json";
    EXPECT_EQ(pushManagerParam(path, "devicetoken"), QString::fromLatin1(data.toHex()));
    EXPECT_EQ(pushManagerParam(path, "devicetoken").size(), 64);
    // Hours travel as hour times 100 plus minutes without a leading zero: nine o'clock is 900 and
    // 22:00 is 2200. The hourValue check at the end shows the same rule with "22:30" giving 2230.
    EXPECT_EQ(pushManagerParam(path, "starttime"), "900");
    EXPECT_EQ(pushManagerParam(path, "endtime"), "2200");
    EXPECT_EQ(pushManagerParam(path, "passport"), "reader");
    EXPECT_EQ(pushManagerParam(path, "denymsg"), "0");

    // Logged out, then in again at once: the earlier request is cancelled
    // and only the last one answers.
    answers.clear();
    manager().registerDeviceToken(token, QString());
    // The id has to be read now, because the next registration overwrites it.
    const int cancelled = manager().registerDeviceTokenRequestID();
    manager().registerDeviceToken(token, "writer");
    const int last = manager().registerDeviceTokenRequestID();
    EXPECT_NE(cancelled, last);
    ASSERT_TRUE(runUntil([&] { return !answers.isEmpty(); }));
    // The wait above ends at the first answer. Letting the engine go idle and emptying the
    // main-thread queue gives a second, unwanted answer the chance to arrive before the count.
    waitUntilEngineIdle();
    platform::mainthread::drain();
    ASSERT_EQ(answers.size(), 1);
    EXPECT_EQ(answers.first()->requestItem->requestID, last);
    // The passport is read from the request that answered, not from the last one recorded, which
    // ties the answer to "writer".
    const QUrlQuery sent(QUrl(answers.first()->requestItem->finalUrl).query());
    EXPECT_EQ(sent.queryItemValue("passport"), "writer");

    // Logged out: no passport.
    answers.clear();
    manager().registerDeviceToken(token, QString());
    ASSERT_TRUE(runUntil([&] { return answers.size() == 1; }));
    EXPECT_EQ(pushManagerParam(path, "passport"), "");
    EXPECT_EQ(RemoteNotificationManager::hourValue("22:30"), 2230);
}

TEST_F(PushManagerTest, ActiveClientShowsTheAlertAndASecondReplacesIt)
{
    manager().didReceiveRemoteNotification(payload("《山海》更新到第12集", "701"));
    EXPECT_EQ(events, QStringList({"WillShow:《山海》更新到第12集"}));
    // Held weakly because the replaced alert may be deleted when the next message arrives; the
    // click further down is tried only if it still exists.
    QPointer<M9AlertView> first = manager().alertView();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->title(), "提醒");
    EXPECT_EQ(first->message(), "《山海》更新到第12集");
    EXPECT_EQ(first->buttonTitleAtIndex(first->cancelButtonIndex()), "取消");
    EXPECT_EQ(first->buttonTitleAtIndex(first->firstOtherButtonIndex()), "查看");
    const QString picture = testing_support::saveScreenPicture("push-alert");
    ASSERT_FALSE(picture.isEmpty());
    EXPECT_EQ(QImage(picture).size(), QSize(1024, 768));

    // The second message replaces the alert; the first one's buttons do nothing.
    manager().didReceiveRemoteNotification(payload("《远山》上线", "702", "马上看"));
    M9AlertView* second = manager().alertView();
    ASSERT_TRUE(second);
    EXPECT_NE(second, first.data());
    EXPECT_EQ(second->buttonTitleAtIndex(second->firstOtherButtonIndex()), "马上看");
    // Calls the click handler directly with the old alert, as a late tap would. No DidOpen may
    // follow, for either message.
    if (first)
        first->alertViewClickedButtonAtIndex(first, first->firstOtherButtonIndex());
    EXPECT_EQ(events, QStringList({"WillShow:《山海》更新到第12集", "WillShow:《远山》上线"}));

    // The button is found by its title, and "马上看" belongs to the second alert alone.
    ASSERT_TRUE(uitest::tap(uitest::findButtonWithTitle("马上看")));
    EXPECT_EQ(events.last(), "DidOpen:《远山》上线");
    EXPECT_EQ(manager().pushMsg()->processState, RNPushMsg::ProcessStateOpened);
    EXPECT_EQ(manager().alertView(), nullptr);

    // A message handled to its end leaves the manager ready: this one gets a fresh alert and takes
    // the cancel path.
    manager().didReceiveRemoteNotification(payload("《远山》第2集", "703"));
    ASSERT_TRUE(uitest::tap(uitest::findButtonWithTitle("取消")));
    EXPECT_EQ(events.last(), "DidCancel:《远山》第2集");
    EXPECT_EQ(manager().pushMsg()->processState, RNPushMsg::ProcessStateCancelled);
}

TEST_F(PushManagerTest, OutsideTheClientOpensAtOnceAndDisabledOnlyFeedsBack)
{
    Application::shared().enterBackground();
    manager().didReceiveRemoteNotification(payload("后台消息", "801"));
    // Outside the client both notifications are still posted, WillShow before DidOpen, although no
    // alert appears in between.
    EXPECT_EQ(events, QStringList({"WillShow:后台消息", "DidOpen:后台消息"}));
    EXPECT_EQ(manager().alertView(), nullptr);
    EXPECT_EQ(manager().pushMsg()->appState, RNPushMsg::AppStateBackground);
    EXPECT_EQ(manager().pushMsg()->processState, RNPushMsg::ProcessStateOpened);

    events.clear();
    Application::shared().enterForeground();
    // The switch sits on the shared instance. It is turned off again before message 803, as
    // otherwise that step would say nothing about invalid messages.
    manager().setDisableProcessPushMessage(true);
    manager().didReceiveRemoteNotification(payload("引导中", "802"));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_EQ(manager().alertView(), nullptr);
    EXPECT_EQ(manager().pushMsg()->processState, RNPushMsg::ProcessStateNone);
    // Feedback is sent asynchronously and posts none of the observed notifications, so the test
    // polls the recorded request until this message's id appears.
    ASSERT_TRUE(runUntil([] { return pushManagerParam("/push/callback.json", "pushId") == "802"; }));
    EXPECT_EQ(pushManagerParam("/push/callback.json", "appstate"), "3");

    // An invalid message is fed back too, and nothing else.
    manager().setDisableProcessPushMessage(false);
    // A text of blanks counts as invalid, just like the empty one in the launching test.
    manager().didReceiveRemoteNotification(payload("   ", "803"));
    EXPECT_TRUE(events.isEmpty());
    ASSERT_TRUE(runUntil([] { return pushManagerParam("/push/callback.json", "pushId") == "803"; }));
}

TEST_F(PushManagerTest, LaunchingMessageOpensOnlyWhenValid)
{
    const QVariantMap invalid{{UIApplicationLaunchOptionsRemoteNotificationKey, payload("", "901")}};
    // True is returned for an invalid message, a valid one and empty options alike, so the return
    // value does not tell whether a message was opened.
    EXPECT_TRUE(manager().didFinishLaunchingWithOptions(invalid));
    EXPECT_TRUE(events.isEmpty());
    EXPECT_TRUE(manager().didFinishLaunchingWithOptions({{UIApplicationLaunchOptionsRemoteNotificationKey,
                                                          payload("启动消息", "902")}}));
    // A launching message skips WillShow, unlike one received in the background.
    EXPECT_EQ(events, QStringList({"DidOpen:启动消息"}));
    EXPECT_EQ(manager().pushMsg()->appState, RNPushMsg::AppStateLaunching);
    EXPECT_TRUE(manager().didFinishLaunchingWithOptions({}));
}

TEST_F(PushManagerTest, OnlyTheLastFeedbackCallbackIsCalled)
{
    const auto msg = RNPushMsg::fromPayload(payload("活动", "201"), 3);
    // Overrides the ptype 3 of the payload; the request carries 2, so feedback is built from the
    // message's fields.
    msg->pushType = 2;
    msg->needsDetail = true;
    QStringList calls;
    manager().sendPushFeedback(msg, [&](const QVariant&) { calls << "first"; });
    manager().sendPushFeedback(msg, [&](const QVariant& answer) {
        // value(0) and toMap give empty values for an unexpected answer, so the comparison fails
        // with a readable "second:" instead of an out-of-range access.
        calls << "second:" + answer.toList().value(0).toMap().value("url").toString();
    });
    ASSERT_TRUE(runUntil([&] { return calls.size() == 2; }));
    // Waits past the second call so that a third one would show up in the list.
    waitUntilEngineIdle();
    platform::mainthread::drain();
    // Both answers arrive after the second callback was set: it takes both.
    EXPECT_EQ(calls, QStringList({"second:qv://action.cmd?action=6&sid=5&vid=12",
                                  "second:qv://action.cmd?action=6&sid=5&vid=12"}));
    EXPECT_EQ(pushManagerParam("/push/callback.json", "needsdetail"), "1");
    EXPECT_EQ(pushManagerParam("/push/callback.json", "ptype"), "2");
}

} // namespace
