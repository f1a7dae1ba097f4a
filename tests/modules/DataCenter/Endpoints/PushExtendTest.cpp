// The push endpoints: token forms, the daily window in the service's time
// zone, the refusal flag, refusals, and the feedback.
#include "EndpointTestSupport.h"
#include "modules/DataCenter/DataCenter/DataCenter+PushExtend.h"
#include "support/TestEnvironment.h"

namespace {

using namespace endpoint_test;
using namespace PushExtend;

// Checks how push registration and feedback requests are built and sent. The validate calls write
// finalUrl into an item without sending, so the query can be compared directly; the send calls go
// to the test service, and both its answer and the query it received are read. Begin and end are
// clock times written as numbers, 2130 for 21:30, and depend on the device's time zone, so the
// tests that compare converted times fix that zone first.
const QString kToken = QStringLiteral("0123456789abcdef0123456789abcdef0123456789abcdef0123456789abcdef");

// Cuts the 64 digits into eight groups of eight, joined by seven spaces and put in angle brackets,
// which makes 73 characters. Validation has to turn this back into the compact form.
QString descriptiveForm(const QString& token)
{
    QStringList groups;
    for (int i = 0; i < 64; i += 8)
        groups << token.mid(i, 8);
    return "<" + groups.join(' ') + ">";
}


class PushEndpoints : public EndpointService {};

TEST_F(PushEndpoints, TokenAndWindowTable)
{
    // In this zone the times pass unshifted, so 900 stays 900 and the table shows the window rule
    // alone; with the device on UTC, 2200 becomes 600.
    testing_support::DeviceTimeZone zone("Asia/Shanghai");
    struct Case {
        const char* name;
        QString token;
        int begin, end;
        // Set in each row, so the stored setting plays no part here; the unset case has its own
        // test below.
        std::optional<bool> disable;
        bool accepted;
        QString start, stop, deny;
    };
    // An end that is not later than the begin belongs to the next day and gets 2400 added: 2200 to
    // 800 is sent as 2200 to 3200, and 800 to 800 as 800 to 3200. An end later than the begin, as
    // in 900 to 2130, stays as it is.
    const Case cases[] = {
        {"compact token", kToken, 2200, 800, false, true, "2200", "3200", "0"},
        {"descriptive token", descriptiveForm(kToken), 900, 2130, false, true, "900", "2130", "0"},
        {"same begin and end is a whole day", kToken, 800, 800, true, true, "800", "3200", "1"},
        {"short token", kToken.left(63), 800, 900, false, false, "", "", ""},
        {"73 characters that are not the descriptive form", "<" + kToken + "12345678>", 800, 900, false, false, "", "",
         ""},
        {"begin that is no time of day", kToken, 2460, 100, false, false, "", "", ""},
        {"end that is no time of day", kToken, 100, 4900, false, false, "", "", ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        PushRequestItem item;
        item.token = c.token;
        item.beginTime = c.begin;
        item.endTime = c.end;
        item.shouldDisable = c.disable;
        ASSERT_EQ(validateRemoteNotificationConfiguration(dc(), item), c.accepted);
        if (!c.accepted)
            continue;
        EXPECT_EQ(pathOf(item.finalUrl), "/mobile_user/push/uploadtoken.json");
        EXPECT_EQ(queryOf(item.finalUrl),
                  withAccountCommon({{"passport", ""},
                                     {"devicetoken", kToken},
                                     {"devicekind", "1"},
                                     {"starttime", c.start},
                                     {"endtime", c.stop},
                                     {"denymsg", c.deny}}));
    }
    expectRefused(kNotificationDidGetRemoteNotificationConfiguration,
                  [] { return sendRemoteNotificationConfiguration(dc(), "abc", "p", false, 800, 900); });
}

TEST_F(PushEndpoints, WindowIsSentInTheServiceTimeZone)
{
    testing_support::DeviceTimeZone zone("UTC");
    // Eight hours are added and the result wraps at midnight: 22:00 becomes 30:00, which is 06:00.
    // 01:30 becomes 09:30 without a wrap, and 2500 gives no value at all.
    EXPECT_EQ(serviceTimeOfLocalTime(2200), 600);
    EXPECT_FALSE(serviceTimeOfLocalTime(2500));
    EXPECT_EQ(serviceTimeOfLocalTime(130), 930);
    PushRequestItem item;
    item.token = kToken;
    // Local 2200 to 100 crosses midnight, but after conversion it is 600 to 900 and does not. The
    // end is sent as 900, not 3300, so the next-day rule must be applied to the converted times.
    item.beginTime = 2200; // 06:00 at the service
    item.endTime = 100;    // 09:00 at the service
    // Changes devicekind to 0; the items in the table above leave this flag alone and send 1.
    item.sandBox = true;
    ASSERT_TRUE(validateRemoteNotificationConfiguration(dc(), item));
    EXPECT_EQ(queryOf(item.finalUrl).value("starttime"), "600");
    EXPECT_EQ(queryOf(item.finalUrl).value("endtime"), "900");
    EXPECT_EQ(queryOf(item.finalUrl).value("devicekind"), "0");
}

TEST_F(PushEndpoints, RefusalFollowsTheSettingOnlyWhenUnset)
{
    config().setWantReceivePush(false);
    PushRequestItem item;
    item.token = kToken;
    ASSERT_TRUE(validateRemoteNotificationConfiguration(dc(), item));
    EXPECT_EQ(queryOf(item.finalUrl).value("denymsg"), "1");
    // The same item is validated again and now gives 0, so the first validation must not leave the
    // setting's value behind in the item.
    config().setWantReceivePush(true);
    ASSERT_TRUE(validateRemoteNotificationConfiguration(dc(), item));
    EXPECT_EQ(queryOf(item.finalUrl).value("denymsg"), "0");

    // The five-argument form always sends 0.
    config().setWantReceivePush(false);
    Answers uploads(kNotificationDidGetRemoteNotificationConfiguration);
    ASSERT_NE(sendRemoteNotificationConfiguration(dc(), descriptiveForm(kToken), "reader", false, 800, 2200), 0);
    const auto answer = uploads.first();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->responseString(), R"({"status": 200})"); // the text unchanged
    const auto received = receivedOn("/push/uploadtoken.json");
    EXPECT_EQ(received.value("denymsg"), "0");
    EXPECT_EQ(received.value("passport"), "reader");
    // The token went in with brackets and spaces and arrives as the plain 64 digits.
    EXPECT_EQ(received.value("devicetoken"), kToken);

    // A simulator sends the development token of the configuration.
    platform::Device::current().mutableFacts().isSimulator = true;
    // This text would be refused as a token on a device. It passes here because the development
    // token takes its place before the form is checked.
    item.token = "not a token";
    ASSERT_TRUE(validateRemoteNotificationConfiguration(dc(), item));
    EXPECT_EQ(queryOf(item.finalUrl).value("devicetoken"),
              platform::Bundle::main().stringForInfoDictionaryKey("DevelopmentPushToken"));
}

TEST_F(PushEndpoints, Feedback)
{
    Answers feedback(kNotificationDidGetRemoteNotificationFeedback);
    // A null push id is not refused; it reaches the service as pushId 0.
    ASSERT_NE(sendRemoteNotificationFeedbackWithPushID(dc(), QString(), 3, 2, true), 0);
    const auto answer = feedback.first();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->responseDictionary().value("status").toInt(), 200);
    EXPECT_EQ(receivedOn("/push/callback.json"),
              withAccountCommon({{"devicekind", "1"},
                                 {"ptype", "3"},
                                 {"appstate", "2"},
                                 {"needsdetail", "1"},
                                 {"pushId", "0"}}));
    RequestItem item;
    // Here the id comes from the notification's own dictionary, and needsdetail is 0 because
    // nothing on the item asks for details.
    item.userInfo = QVariantMap{{"pushID", "771"}, {"pushType", 1}};
    ASSERT_TRUE(validateRemoteNotificationFeedback(dc(), item));
    EXPECT_EQ(queryOf(item.finalUrl).value("pushId"), "771");
    EXPECT_EQ(queryOf(item.finalUrl).value("needsdetail"), "0");
}

} // namespace
