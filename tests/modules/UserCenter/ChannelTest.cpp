// The signed request channel against the sample service: signed queries,
// the timestamp's life on the platform clock, failures for want of a
// timestamp, and sending again when the network returns.
#include "UserCenterTestSupport.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"

#include <algorithm>
#include <cctype>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace {

using UserCenterChannelTest = UserCenterFixture;

// An item for "/login.json" of the fixture account, answered as text.
RequestItemPtr channelTestLoginItem(UserCenterRequester& requester)
{
    RequestItemPtr item = requester.item;
    item->finalUrl = UserCenterExtend::userCenterHost() + QStringLiteral("/login.json");
    item->additionalParams = {{"passport", "viewer@example.com"}, {"pwd", "x"}};
    item->validateMethod = &UserCenterExtend::defaultValidateMethod;
    return item;
}

TEST_F(UserCenterChannelTest, AddressesCarryEncodedValuesAndTheDefaultsThatHaveOne)
{
    ConfigurationCenter::sharedCenter().setPoid(QString()); // a default without value
    const QString url = UserCenterExtend::constructUrlWithBase(
        "http://h/p.json", {{"n", 42}, {"s", "a&b=c#d+e%f 中"}, {"none", QVariant()}}, true);
    EXPECT_TRUE(url.startsWith("http://h/p.json?"));
    QMap<QString, QString> query = queryOf(url.toStdString());
    EXPECT_EQ(query.value("n"), "42");
    EXPECT_EQ(query.value("s"), "a&b=c#d+e%f 中");
    for (const char* absent : {"none", "poid", "ts", "verify"}) // no timestamp yet
        EXPECT_FALSE(query.contains(absent)) << absent;
    for (const char* present : {"plat", "partner", "sver", "sysver", "api_key"})
        EXPECT_FALSE(query.value(present).isEmpty()) << present;
    EXPECT_EQ(UserCenterExtend::constructUrlWithBase("http://h/getts.json", {}, false), "http://h/getts.json");

    ASSERT_TRUE(waitForTimestamp());
    query = queryOf(UserCenterExtend::constructUrlWithBase("http://h/p.json", {}, true).toStdString());
    EXPECT_FALSE(query.value("ts").isEmpty());
    EXPECT_EQ(query.value("verify"), StringAdditions::md5Hash(query.value("ts") + UserCenterExtend::userCenterSalt()));
    EXPECT_EQ(UserCenterExtend::userCenterSalt().size(), 21);
    const auto ts = sample::usercenter::receivedOn("/passport/getts.json");
    ASSERT_EQ(ts.size(), 1u);
    EXPECT_EQ(ts.front().target, "/passport/getts.json");
}

TEST_F(UserCenterChannelTest, GidPerDeviceModelIsKeptOnceMade)
{
    const struct {
        const char* model;
        const char* code;
    } models[] = {{"Tablet", "0102"}, {"iPad", "0102"}, {"iPhone", "0101"}, {"Phone", "0101"},
                  {"iPod touch", "0103"}, {"Desktop", "ffff"}};
    for (const auto& m : models)
        EXPECT_EQ(UserCenterExtend::deviceCodeForModel(m.model), m.code) << m.model;

    const QString made = UserCenterExtend::gid();
    ASSERT_EQ(made.size(), 46);
    EXPECT_TRUE(made.startsWith("01010210741000")); // the client reads as the tablet
    EXPECT_EQ(made.mid(14), StringAdditions::md5Hash(ConfigurationCenter::sharedCenter().userID()));
    // Kept: a later model change, or a new run reading the stored defaults, keeps it.
    auto& facts = platform::Device::current().mutableFacts();
    const QString model = facts.model;
    facts.model = QStringLiteral("iPhone");
    EXPECT_EQ(UserCenterExtend::gid(), made);
    facts.model = model;
    platform::UserDefaults::standard().synchronize();
    EXPECT_EQ(platform::UserDefaults(platform::UserDefaults::standard().path()).stringForKey("userCenterGid"), made);
}

TEST_F(UserCenterChannelTest, ItemsWaitForTheTimestampThenGoSigned)
{
    UserCenterRequester requester;
    channel().addRequestToManager(channelTestLoginItem(requester));
    EXPECT_EQ(requester.item->requestID, 0); // the first timestamp is on its way
    ASSERT_TRUE(requester.waitForAnswer());
    EXPECT_EQ(requester.answers.size(), 1);
    // The item asked for a timestamp too; only then did it go.
    const auto all = sample::usercenter::received();
    ASSERT_GE(all.size(), 2u);
    EXPECT_EQ(all.front().path, "/passport/getts.json");
    EXPECT_EQ(all.back().path, "/passport/login.json");
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/login.json").size(), 1u);
    const auto query = queryOf(all.back().target);
    EXPECT_EQ(query.value("verify"), StringAdditions::md5Hash(query.value("ts") + UserCenterExtend::userCenterSalt()));
    EXPECT_TRUE(channel().trackedItems().isEmpty());
}

TEST_F(UserCenterChannelTest, ATimestampLivesLessThan3600Seconds)
{
    testing_support::VirtualTime time;
    ASSERT_TRUE(waitForTimestamp());
    time.advance(3599);
    UserCenterRequester early;
    channel().addRequestToManager(channelTestLoginItem(early));
    EXPECT_NE(early.item->requestID, 0); // sent at once
    ASSERT_TRUE(early.waitForAnswer());

    time.advance(1);
    EXPECT_FALSE(channel().timestampIsValid());
    UserCenterRequester late;
    channel().addRequestToManager(channelTestLoginItem(late));
    EXPECT_EQ(late.item->requestID, 0); // a refresh first
    ASSERT_TRUE(late.waitForAnswer());
    // The late login went out only after a new timestamp: a "/getts.json"
    // arrived between the two logins. (The 3600 s timer's own refresh may
    // still arrive after the late login, so the order after it is open.)
    std::vector<std::string> paths;
    for (const auto& request : sample::usercenter::received())
        paths.push_back(request.path);
    const auto lateLogin = std::find(paths.rbegin(), paths.rend(), "/passport/login.json");
    ASSERT_NE(lateLogin, paths.rend());
    const auto earlyLogin = std::find(std::next(lateLogin), paths.rend(), "/passport/login.json");
    ASSERT_NE(earlyLogin, paths.rend());
    EXPECT_NE(std::find(std::next(lateLogin), earlyLogin, "/passport/getts.json"), earlyLogin);
    EXPECT_EQ(late.answers.last()->returnCode, 0);
}

TEST_F(UserCenterChannelTest, ExpiredWithTheServiceDownEveryItemFailsWithCode32)
{
    testing_support::VirtualTime time;
    ASSERT_TRUE(waitForTimestamp());
    service.stop();
    time.advance(3600);
    UserCenterRequester first;
    UserCenterRequester second;
    channel().addRequestToManager(channelTestLoginItem(first));
    channel().addRequestToManager(channelTestLoginItem(second));
    ASSERT_TRUE(first.waitForAnswer());
    ASSERT_TRUE(second.waitForAnswer());
    for (const UserCenterRequester* r : {&first, &second}) {
        EXPECT_EQ(r->answers.size(), 1);
        EXPECT_EQ(r->answers.last()->returnCode, -4);
        EXPECT_EQ(r->errorCode(), 32);
    }
    EXPECT_TRUE(channel().trackedItems().isEmpty());
}

// Started while the service is away, with the timestamp of an earlier run
// still valid: the items held for the refresh go once it failed (and fail
// on their way), and the service back, the next item is answered.
TEST_F(UserCenterChannelTest, AFailedRefreshSendsTheItemsHeldWithTheStoredTimestamp)
{
    ASSERT_TRUE(waitForTimestamp());
    const int port = service.port();
    service.stop();
    UserCenterRequestManager::autoreleaseSingleton();
    ASSERT_TRUE(channel().isUpdatingTimestamp()); // a new channel asks at once
    UserCenterRequester held;
    channel().addRequestToManager(channelTestLoginItem(held));
    EXPECT_EQ(held.item->requestID, 0);
    ASSERT_TRUE(held.waitForAnswer()) << "the held item was never sent";
    EXPECT_NE(held.answers.last()->returnCode, 0);
    EXPECT_TRUE(channel().timestampIsValid());

    ASSERT_TRUE(service.start(port));
    UserCenterRequester after;
    channel().addRequestToManager(channelTestLoginItem(after));
    ASSERT_TRUE(after.waitForAnswer());
    EXPECT_EQ(after.answers.last()->returnCode, 0);
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/login.json").size(), 1u);
}

// One refresh at a time: an item that finds the timestamp expired while
// the hourly refresh is under way waits for that one, and ends with it
// (failed, the stored timestamp having expired), as does work waiting for
// a valid timestamp. Refreshes started one after another would each hand
// the last word to the next, and hold the item for as long as new ones
// kept coming. The next item asks for a new one, which brings a timestamp.
TEST_F(UserCenterChannelTest, AnItemFindingARefreshUnderWayEndsWithIt)
{
    testing_support::VirtualTime time;
    ASSERT_TRUE(waitForTimestamp());
    const size_t asked = sample::usercenter::receivedOn("/passport/getts.json").size();
    sample::usercenter::scriptNext("/passport/getts.json", {500, "failing", 300});
    time.advance(3600); // expired; the hourly refresh starts
    ASSERT_TRUE(channel().isUpdatingTimestamp());
    UserCenterRequester requester;
    channel().addRequestToManager(channelTestLoginItem(requester));
    platform::Guard owner;
    std::optional<bool> told;
    channel().whenTimestampValid(owner.ref(), [&](bool valid) { told = valid; });
    ASSERT_TRUE(requester.waitForAnswer());
    EXPECT_NE(requester.answers.last()->returnCode, 0);
    EXPECT_EQ(requester.errorCode(), 32);
    ASSERT_TRUE(testing_support::runUntil([&] { return told.has_value(); }));
    EXPECT_FALSE(*told);
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/getts.json").size(), asked + 1);
    EXPECT_FALSE(channel().isUpdatingTimestamp());

    UserCenterRequester later;
    channel().addRequestToManager(channelTestLoginItem(later));
    ASSERT_TRUE(later.waitForAnswer());
    EXPECT_EQ(later.answers.last()->returnCode, 0) << "code " << later.errorCode();
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/getts.json").size(), asked + 2);
}

// Timestamp refreshes that end in every way: asked for again while one is
// waiting in the engine's queue (one slot, held by the first refresh) or
// under way, failed, answered with a page the client cannot read, and
// with an item the engine refuses at its door when the refresh sends it.
// The stored timestamp has expired, so each item asks for a refresh.
// However they end, the channel is no longer updating, each item is
// answered once, nothing stays tracked, and a later item is answered.
struct ChannelRefreshCase {
    const char* name;
    // The engine's slots; 0 keeps the network's width.
    int slots;
    // The service's next answers to "/getts.json", from the first.
    std::vector<sample::usercenter::Scripted> timestamps;
    // Items added one after the other; true for one the engine refuses.
    std::vector<bool> refused;
    // The answer of the items not refused: 0, or -4 with code 32.
    int code;
};

void PrintTo(const ChannelRefreshCase& c, std::ostream* out)
{
    *out << c.name;
}

class ChannelRefreshTest : public UserCenterFixture, public ::testing::WithParamInterface<ChannelRefreshCase> {
protected:
    void TearDown() override
    {
        NetRequestManager::sharedManager().setMaxThreadCountByReachability();
        UserCenterFixture::TearDown();
    }
};

const sample::usercenter::Scripted kTimestampSlow{200, "", 300};
const sample::usercenter::Scripted kTimestampFailing{500, "failing", 0};
const sample::usercenter::Scripted kTimestampFailingSlowly{500, "failing", 300};
const sample::usercenter::Scripted kTimestampUnreadable{200, "<html><body>portal</body></html>", 0};

INSTANTIATE_TEST_SUITE_P(
    Ends, ChannelRefreshTest,
    ::testing::Values(
        ChannelRefreshCase{"slots full asked again", 1, {kTimestampSlow}, {false, false, false}, 0},
        ChannelRefreshCase{"slots full asked again failing", 1, {kTimestampFailingSlowly},
                           {false, false, false}, -4},
        ChannelRefreshCase{"refused at the door", 1, {kTimestampSlow}, {false, true, false}, 0},
        ChannelRefreshCase{"failed", 0, {kTimestampFailing}, {false}, -4},
        ChannelRefreshCase{"unreadable", 0, {kTimestampUnreadable}, {false}, -4},
        ChannelRefreshCase{"an item while a refresh fails", 0, {kTimestampFailingSlowly}, {false, false}, -4},
        ChannelRefreshCase{"an item while a refresh answers", 0, {kTimestampSlow}, {false, false}, 0}),
    [](const ::testing::TestParamInfo<ChannelRefreshCase>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST_P(ChannelRefreshTest, EveryEndLeavesTheChannelIdleAndEachItemAnsweredOnce)
{
    const ChannelRefreshCase& c = GetParam();
    ASSERT_TRUE(waitForTimestamp());
    ASSERT_TRUE(allRequestsEnded());
    platform::UserDefaults::standard().setDouble(
        platform::Scheduler::shared().now() - UserCenterRequestManager::kTimestampLifetime, "tsQuestTime");
    ASSERT_FALSE(channel().timestampIsValid());
    if (c.slots > 0)
        NetRequestManager::sharedManager().setMaxThreadCountFor3G(c.slots);
    for (const auto& answer : c.timestamps)
        sample::usercenter::scriptNext("/passport/getts.json", answer);

    std::vector<std::unique_ptr<UserCenterRequester>> requesters;
    for (const bool refused : c.refused) {
        requesters.push_back(std::make_unique<UserCenterRequester>());
        RequestItemPtr item = channelTestLoginItem(*requesters.back());
        if (refused)
            item->validateMethod = [](DataCenter&, RequestItem&) { return false; };
        channel().addRequestToManager(item);
        EXPECT_EQ(item->requestID, 0) << "held for the refresh";
    }
    for (const auto& requester : requesters)
        ASSERT_TRUE(requester->waitForAnswer()) << "an item held for ever";
    EXPECT_TRUE(testing_support::runUntil([] { return !channel().isUpdatingTimestamp(); }))
        << "the channel stays updating";
    ASSERT_TRUE(allRequestsEnded()); // an answer twice would have come by now
    for (size_t i = 0; i < requesters.size(); ++i) {
        const UserCenterRequester& requester = *requesters[i];
        ASSERT_EQ(requester.answers.size(), 1) << "item " << i;
        if (c.refused[i]) {
            EXPECT_EQ(requester.answers.last()->returnCode, RequestReturnCodeValidateFailed) << "item " << i;
            continue;
        }
        EXPECT_EQ(requester.answers.last()->returnCode, c.code) << "item " << i;
        if (c.code != 0)
            EXPECT_EQ(requester.errorCode(), 32) << "item " << i;
    }
    EXPECT_TRUE(channel().trackedItems().isEmpty());

    UserCenterRequester later;
    channel().addRequestToManager(channelTestLoginItem(later));
    ASSERT_TRUE(later.waitForAnswer()) << "a later item is held for ever";
    EXPECT_EQ(later.answers.last()->returnCode, 0) << "code " << later.errorCode();
    EXPECT_TRUE(testing_support::runUntil([] { return !channel().isUpdatingTimestamp(); }));
}

TEST_F(UserCenterChannelTest, OnlyAnAcceptedTimestampAnswerIsStored)
{
    struct Case {
        const char* body;
        const char* stored;
    };
    for (const Case& c : {Case{R"({"status":200,"attachment":{"ts":999}})", "old"},
                          Case{R"({"status":200,"attachment":{"status":0,"ts":123}})", "123"},
                          Case{R"({"status":500,"attachment":{"status":0,"ts":5}})", "old"}}) {
        auto& defaults = platform::UserDefaults::standard();
        defaults.setObject(QStringLiteral("old"), "tsKey");
        sample::usercenter::scriptNext("/passport/getts.json", {200, c.body, 0});
        UserCenterRequestManager::autoreleaseSingleton();
        channel(); // a new channel asks for a timestamp at once
        ASSERT_TRUE(testing_support::runUntil([] { return !channel().isUpdatingTimestamp(); }));
        EXPECT_EQ(channel().ts(), c.stored) << c.body;
        EXPECT_EQ(defaults.stringForKey("tsKey"), c.stored) << c.body;
        EXPECT_EQ(channel().verify(), StringAdditions::md5Hash(c.stored + UserCenterExtend::userCenterSalt()));
    }
}

TEST_F(UserCenterChannelTest, ANetworkReturnSendsEachItemOnceAndItAnswersOnce)
{
    ASSERT_TRUE(waitForTimestamp());
    sample::usercenter::scriptNext("/passport/login.json", {200, "", 1500});
    UserCenterRequester requester;
    channel().addRequestToManager(channelTestLoginItem(requester));
    ASSERT_TRUE(testing_support::runUntil([] { return sample::usercenter::receivedOn("/passport/login.json").size() == 1; }));
    auto& network = platform::NetworkMonitor::shared();
    // The network goes, is seen gone (its notification delivered), and comes
    // back. Both changes at once would deliver both notifications after the
    // return, and each would send the item again.
    network.setStatus(platform::NotReachable);
    platform::mainthread::drain();
    network.setStatus(platform::ReachableViaWiFi);
    ASSERT_TRUE(requester.waitForAnswer());
    ASSERT_TRUE(allRequestsEnded()); // an answer twice would have come by now
    EXPECT_EQ(requester.answers.size(), 1);
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/login.json").size(), 2u);
    EXPECT_TRUE(channel().trackedItems().isEmpty());
}

// A refresh under way when the network comes back went out on the network
// that went: a new one takes its place, and the held item goes with the
// new one's timestamp although the first one fails afterwards.
TEST_F(UserCenterChannelTest, ANetworkReturnReplacesARefreshUnderWay)
{
    testing_support::VirtualTime time;
    ASSERT_TRUE(waitForTimestamp());
    const size_t asked = sample::usercenter::receivedOn("/passport/getts.json").size();
    sample::usercenter::scriptNext("/passport/getts.json", {500, "failing", 1000});
    time.advance(3600); // expired; the hourly refresh starts and fails slowly
    ASSERT_TRUE(channel().isUpdatingTimestamp());
    UserCenterRequester requester;
    channel().addRequestToManager(channelTestLoginItem(requester));
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return sample::usercenter::receivedOn("/passport/getts.json").size() == asked + 1; }));
    auto& network = platform::NetworkMonitor::shared();
    network.setStatus(platform::NotReachable);
    platform::mainthread::drain();
    network.setStatus(platform::ReachableViaWiFi);
    ASSERT_TRUE(requester.waitForAnswer());
    EXPECT_EQ(requester.answers.last()->returnCode, 0) << "code " << requester.errorCode();
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/getts.json").size(), asked + 2);
    ASSERT_TRUE(allRequestsEnded());
    EXPECT_FALSE(channel().isUpdatingTimestamp());
    EXPECT_EQ(requester.answers.size(), 1);
}

TEST_F(UserCenterChannelTest, ACopyOfATrackedRequestIsSentButNotTracked)
{
    ASSERT_TRUE(waitForTimestamp());
    UserCenterRequester requester;
    channel().addRequestToManager(channelTestLoginItem(requester));
    auto copy = std::make_shared<RequestItem>(*requester.item);
    copy->requestID = 0;
    channel().addRequestToManager(copy);
    EXPECT_NE(copy->requestID, 0);
    // The first item may already be answered and untracked: its answer is
    // parsed off the main thread, which a busy machine can hold up here.
    const auto tracked = channel().trackedItems();
    EXPECT_FALSE(tracked.contains(copy));
    EXPECT_TRUE(tracked.isEmpty() || tracked == QList<RequestItemPtr>{requester.item});
    ASSERT_TRUE(requester.waitForAnswer(2));
    EXPECT_TRUE(channel().trackedItems().isEmpty());
}

// Two removals to one address, the second while the first is unanswered:
// the second is no copy and is sent as well.
TEST_F(UserCenterChannelTest, AnotherRequestToATrackedAddressIsSentToo)
{
    ASSERT_TRUE(waitForTimestamp());
    sample::usercenter::scriptNext("/passport/his/del.json", {200, "", 1500});
    std::vector<RequestItemPtr> removals;
    for (const char* vs : {"1000|100", "1002|102"}) {
        auto item = std::make_shared<RequestItem>();
        item->finalUrl = UserCenterExtend::userCenterHost() + QStringLiteral("/his/del.json");
        item->additionalParams = {{"passport", "viewer@example.com"}, {"vs", vs}};
        item->validateMethod = &UserCenterExtend::defaultValidateMethod;
        channel().addRequestToManager(item);
        EXPECT_NE(item->requestID, 0) << vs;
        removals.push_back(item);
    }
    ASSERT_TRUE(testing_support::runUntil([] { return sample::usercenter::receivedOn("/passport/his/del.json").size() == 2; }));
    std::vector<std::string> sent;
    for (const auto& request : sample::usercenter::receivedOn("/passport/his/del.json"))
        sent.push_back(request.params.find("vs")->second);
    std::sort(sent.begin(), sent.end());
    EXPECT_EQ(sent, (std::vector<std::string>{"1000|100", "1002|102"}));
    EXPECT_TRUE(testing_support::runUntil([] { return channel().trackedItems().isEmpty(); }));
}

TEST_F(UserCenterChannelTest, FailureDictionaries)
{
    using namespace UserCenterParser;
    EXPECT_EQ(getFailedPresentationFrom(QVariant()), QVariantMap({{"dataInvalid", true}}));
    EXPECT_EQ(getFailedPresentationFrom("x").value("errorString"), "x");
    EXPECT_EQ(getFailedPresentationFrom(3).value("errorObject"), 3);
    const QVariantMap coded = getFailedPresentationFromErrorCode(16, "msg", QVariantMap{{"errorString", "other"}, {"k", 1}});
    EXPECT_EQ(coded.value("KUserCenterReqestError"), 16);
    EXPECT_EQ(coded.value("errorString"), "other"); // the attachment wins
    EXPECT_TRUE(coded.value("dataInvalid").toBool());
    EXPECT_FALSE(checkAnswerText(R"({"status":200,"attachment":{"ts":1}})").attachment);
    EXPECT_EQ(checkAnswerText(R"({"status":200,"attachment":{"ts":1}})").refused.toMap().value("ts"), 1);
    EXPECT_TRUE(checkAnswerText(R"({"status":200,"attachment":{"status":0}})").attachment);
    EXPECT_EQ(checkAnswerText(R"({"status":403})").refused.toMap().value("status"), 403);
}

} // namespace
