// The fee-video play permission against the sample service's paid-video
// store, and a scripted store for two requests in a row.
#include "Class/Utility/payVideoUtility.h"
#include "SampleService.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::runUntil;

// A copy of one notification, kept so that a test can examine it after delivery.
struct Outcome {
    QString name;
    QVariantMap userInfo;
};

// The permission check reports its result as one of two notifications. The fixture collects both
// kinds in a single list, so a test can wait for a number of answers and also check the order in
// which they came.
class FeePermission : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(service.start());
        // The service is asked for its address only after it has started. The store base is an
        // info value of the bundle, so a test can point it at another server later.
        setStore(QString::fromStdString(service.baseUrl()) + "/store");
        // A fixed key lets a test compute the expected signature by itself.
        platform::Bundle::main().setInfoValue("PermissionSignKey", "0123456789abcdef0123456789abcdef");
        for (const char* name : {kUserAuthSuccess, kUserAuthFailed})
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification& n) { outcomes.append({n.name, n.userInfo}); }));
    }
    // The configuration center is shared by the whole process and two of the tests change its
    // entertainment base, so it is loaded again after each test.
    void TearDown() override { ConfigurationCenter::sharedCenter().load(); }
    static void setStore(const QString& base) { platform::Bundle::main().setInfoValue("PaidVideoStoreBase", base); }
    bool waitFor(int count) { return runUntil([&] { return outcomes.size() >= count; }); }

    sample::SampleService service;
    std::vector<platform::ObserverToken> tokens;
    QList<Outcome> outcomes;
};

TEST_F(FeePermission, AnswersOfTheStore)
{
    // The passport alone selects the answer of the sample store; the other two arguments stay the
    // same. An unreadable answer and an HTTP error both end as a failure without user info, so a
    // caller hears back in each case.
    const struct {
        const char* passport;
        const char* outcome;
        QVariantMap userInfo;
    } cases[] = {
        // Text before the answer object is skipped.
        {"member", kUserAuthSuccess, {{"antileechkey", "member-key-77"}}},
        // A refusal still carries the key it holds.
        {"lapsed", kUserAuthFailed, {{"antileechkey", "lapsed-key"}}},
        {"broken", kUserAuthFailed, {}},
        {"unknown", kUserAuthFailed, {}}, // HTTP 404
    };
    for (const auto& c : cases) {
        // Without this, waitFor(1) would be satisfied by the outcome of the previous case.
        outcomes.clear();
        payVideoUtility::sendUserAuthRequest(c.passport, "300", "4001");
        ASSERT_TRUE(waitFor(1)) << c.passport;
        EXPECT_EQ(outcomes.first().name, c.outcome) << c.passport;
        EXPECT_EQ(outcomes.first().userInfo, c.userInfo) << c.passport;
    }

    outcomes.clear();
    payVideoUtility::sendUserAuthRequest("", "300", "4001");
    ASSERT_EQ(outcomes.size(), 1); // at once, without a request
    EXPECT_EQ(outcomes.first().name, kUserAuthFailed);

    // The unsigned check at the entertainment base.
    outcomes.clear();
    // The form with four arguments goes to the entertainment base instead of the paid-video store,
    // so that base is pointed at the sample service first.
    ConfigurationCenter::sharedCenter().setUrlBase_yule(QString::fromStdString(service.baseUrl()) + "/yule");
    payVideoUtility::sendUserAuthRequest("member", "2", "300", "4001");
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(outcomes.first().name, kUserAuthSuccess);
}

// Each request gets its own outcome: the cancelled one reports a failure without a key, and it
// does so before the second one succeeds.
TEST_F(FeePermission, ASecondRequestCancelsTheFirst)
{
    testing_support::ScriptedHttpServer store;
    // The handler tells the requests apart by the escaped passport: "p&1" must arrive as p%261.
    // Sent unescaped, the first request would get the quick second answer.
    store.setHandler([](const testing_support::RecordedRequest& request) {
        testing_support::ScriptedResponse response;
        // Tells the client not to use the connection for another request.
        response.headers = {{"Connection", "close"}};
        if (request.body.find("passport=p%261") != std::string::npos) {
            response.delayMs = 400; // still pending when the second request comes
            response.body = R"({"state":1,"antileechkey":"first"})";
        } else {
            // The state is text here and a number in the other answer; the text "1" has to count
            // as permission too.
            response.body = R"({"state":"1","antileechkey":"second"})";
        }
        return response;
    });
    setStore(QString::fromStdString(store.url("/store")));

    // Both calls are made without running the event loop in between, so the first cannot have been
    // answered when the second starts.
    payVideoUtility::sendUserAuthRequest("p&1", "300", "4001");
    payVideoUtility::sendUserAuthRequest("p2", "301", "4002");
    ASSERT_TRUE(waitFor(2));
    EXPECT_EQ(outcomes.at(0).name, kUserAuthFailed);
    EXPECT_TRUE(outcomes.at(0).userInfo.isEmpty());
    EXPECT_EQ(outcomes.at(1).name, kUserAuthSuccess);
    EXPECT_EQ(outcomes.at(1).userInfo.value("antileechkey"), "second");

    const auto requests = store.requests();
    // The cancelled request may or may not have reached the server, so the second one is found by
    // its passport and not by its position.
    const auto second = std::find_if(requests.begin(), requests.end(),
                                     [](const auto& r) { return r.body.find("passport=p2&") == 0; });
    ASSERT_NE(second, requests.end());
    const auto& last = *second;
    EXPECT_EQ(last.method, "POST");
    EXPECT_EQ(last.target, "/store/view/checkpermission");
    // The signature is the MD5 of passport, pid, vid, channel and key, joined without separators
    // in the order of the body: p2, 301, 4002, 0, then the key set in SetUp. The adjacent literals
    // form one string.
    const QString expectedSign = StringAdditions::md5Hash("p23014002" "0" "0123456789abcdef0123456789abcdef");
    EXPECT_EQ(QString::fromStdString(last.body),
              "passport=p2&pid=301&vid=4002&channel=0&sign=" + expectedSign);
    EXPECT_EQ(payVideoUtility::signature("p2", "301", "4002"), expectedSign);
}

TEST_F(FeePermission, UnsignedCheckEscapesItsValues)
{
    // A single queued answer is enough, since the test expects exactly one request. Its state 0 is
    // a refusal.
    testing_support::ScriptedHttpServer yule;
    testing_support::ScriptedResponse answer;
    answer.body = R"({"state":0})";
    answer.headers = {{"Connection", "close"}};
    yule.enqueue(answer);
    ConfigurationCenter::sharedCenter().setUrlBase_yule(QString::fromStdString(yule.url("/yule")));
    // Unescaped, this passport would add a second vid parameter to the query. In the expected
    // target its & is %26 and its = is %3D, so the whole text stays the value of ppt.
    payVideoUtility::sendUserAuthRequest("a&vid=9", "2", "300", "4001");
    ASSERT_TRUE(waitFor(1));
    EXPECT_EQ(outcomes.first().name, kUserAuthFailed);
    ASSERT_EQ(yule.requestCount(), 1);
    EXPECT_EQ(yule.requests().front().target,
              "/yule/client/tv/checkUserForFeeVideo.action?ppt=a%26vid%3D9&cid=2&subjectId=300&vid=4001");
}

} // namespace
