// The play history against the sample service: the logged-out list uploaded
// at login (and what a refused ping leaves), offline additions and removals
// replayed when the network returns, listing, the first page's local copy
// and positions, pings lost on their way, and passports that name no folder.
#include "UserCenterTestSupport.h"

#include "modules/UserCenter/UserCenter/PlayedVideoStore.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterFiles.h"
#include "modules/UserCenter/UserCenter/UserCenterHistoryManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/net/NetworkMonitor.h"
#include "routes/history.h"
#include "support/LogCapture.h"

#include <QDir>
#include <QFile>

#include <algorithm>
#include <cctype>
#include <ostream>

namespace {

const QString kHistoryViewer = QStringLiteral("viewer@example.com");

class HistorySyncTest : public UserCenterFixture {
protected:
    void SetUp() override
    {
        sample::history::reset();
        UserCenterFixture::SetUp();
        setNetwork(platform::ReachableViaWiFi);
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const char* name : {kNotificationHistoryUploadFinish, kNotificationHistoryUploadFailed,
                                 kNotificationHistorySyncFinish, kNotificationHistorySyncFailed})
            observers.push_back(center.addObserver(name, nullptr, [this](const platform::Notification& n) {
                posted << n.name;
            }));
        UserCenter::shareInstance();
        ASSERT_TRUE(waitForTimestamp());
    }
    void TearDown() override
    {
        setNetwork(platform::ReachableViaWiFi);
        UserCenterFixture::TearDown();
    }
    static platform::NetworkMonitor& network() { return platform::NetworkMonitor::shared(); }
    // Changes the network state and delivers the change.
    static void setNetwork(int status)
    {
        network().setStatus(status);
        platform::mainthread::drain();
    }
    static UserCenter& users() { return UserCenter::shareInstance(); }
    static UserCenterHistoryManager& manager() { return UserCenterHistoryManager::sharedInstance(); }
    static void login()
    {
        UserCenterRequester requester;
        users().doLoginWithPassport(kHistoryViewer, QStringLiteral("p&ss#w0rd=+%"), requester.item);
        ASSERT_TRUE(requester.waitForAnswer());
        ASSERT_EQ(requester.answers.first()->returnCode, 0);
    }
    static QVariantMap play(int aid, int vid, int seconds, int type = 2)
    {
        return {{"video aid", aid}, {"video playId", vid}, {"videoPlayTimeLength", seconds}, {"videoType", type},
                {"title", QStringLiteral("专辑%1").arg(aid)}, {"videoViewTime", "2013-05-01 20:15:00"},
                {"videoPlayEnd", 0}};
    }
    static QList<int> vids(const QString& path)
    {
        QList<int> out;
        for (const QVariant& entry : UserCenterFiles::readList(path))
            out << entry.toMap().value("video playId").toInt();
        return out;
    }
    static QString loggedOutList() { return UserCenterHistoryManager::getUserPlayHistoryPlistWithPassport({}); }
    static QString accountList() { return UserCenterHistoryManager::getUserPlayHistoryPlistWithPassport(kHistoryViewer); }
    static QString additions() { return UserCenterHistoryManager::getPlayHistoryForUploadPlist(kHistoryViewer); }
    static QString removals() { return UserCenterHistoryManager::getRemoveHistoryForUploadPlist(kHistoryViewer); }
    static std::vector<QMap<QString, QString>> queries(const char* path)
    {
        std::vector<QMap<QString, QString>> out;
        for (const auto& request : sample::usercenter::receivedOn(path))
            out.push_back(queryOf(request.target));
        return out;
    }
    // Waits until every request sent, pings of the queues too, has ended
    // with its answer handled.
    static void settle() { EXPECT_TRUE(allRequestsEnded()) << "requests are still under way"; }

    testing_support::DeviceTimeZone zone{"Asia/Shanghai"};
    testing_support::VirtualTime time;
    QStringList posted;
    std::vector<platform::ObserverToken> observers;
};

TEST_F(HistorySyncTest, TheLoggedOutListGoesUpOldestFirstAtLogin)
{
    users().addHistoryRecord(play(7, 71, 100));
    users().addHistoryRecord(play(8, 81, 200));
    users().addHistoryRecord(play(7, 72, 300));
    users().addHistoryRecord(play(9, 91, 400));
    EXPECT_EQ(vids(loggedOutList()), QList<int>({91, 72, 81}));
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/his/ping.json").empty());

    login();
    ASSERT_TRUE(testing_support::runUntil([&] { return posted.contains(kNotificationHistoryUploadFinish); }));
    const auto pings = queries("/passport/his/ping.json");
    ASSERT_EQ(pings.size(), 3u);
    const int expected[][2] = {{81, 200}, {72, 300}, {91, 400}};
    for (size_t i = 0; i < 3; ++i) {
        EXPECT_EQ(pings[i].value("passport"), kHistoryViewer);
        EXPECT_EQ(pings[i].value("vid").toInt(), expected[i][0]);
        EXPECT_EQ(pings[i].value("time").toInt(), expected[i][1]);
        EXPECT_FALSE(pings[i].contains("ismytv"));
    }
    EXPECT_FALSE(QFile::exists(loggedOutList()));
    EXPECT_EQ(users().getHistorySyncStatus(), UserCenterSyncStatus::Done);
    EXPECT_FALSE(posted.contains(kNotificationHistoryUploadFailed));
    // The first page of the account was asked for too.
    settle();
    EXPECT_FALSE(sample::usercenter::receivedOn("/passport/his/list.json").empty());
}

TEST_F(HistorySyncTest, ARefusedPingKeepsItsEntry)
{
    sample::history::refusePingsOf(72);
    for (const auto& [aid, vid] : {std::pair{7, 72}, std::pair{8, 81}, std::pair{9, 91}})
        users().addHistoryRecord(play(aid, vid, 60));
    login();
    ASSERT_TRUE(testing_support::runUntil([&] {
        return sample::usercenter::receivedOn("/passport/his/ping.json").size() == 3
            && users().getHistorySyncStatus() != UserCenterSyncStatus::Uploading;
    }));
    settle();
    EXPECT_EQ(vids(loggedOutList()), QList<int>{72});
    EXPECT_EQ(users().getHistorySyncStatus(), UserCenterSyncStatus::Waiting);
    EXPECT_TRUE(posted.contains(kNotificationHistoryUploadFailed));
    EXPECT_FALSE(posted.contains(kNotificationHistoryUploadFinish));
}

TEST_F(HistorySyncTest, OfflineWorkIsReplayedWhenTheNetworkReturns)
{
    login();
    settle();
    setNetwork(platform::NotReachable);
    users().addHistoryRecord(play(5, 12, 100));
    users().addHistoryRecord(play(8, 20, 50));
    users().addHistoryRecord(play(5, 12, 110)); // again: to the end of the additions
    EXPECT_EQ(vids(additions()), QList<int>({20, 12}));
    users().removeHistoryRecords({QVariantMap{{"vid", 12}, {"sid", 5}}});
    EXPECT_EQ(vids(additions()), QList<int>{20});
    EXPECT_EQ(UserCenterFiles::readList(removals()), QVariantList{QVariantMap({{"vid", 12}, {"sid", 5}})});
    EXPECT_EQ(vids(accountList()), QList<int>{20});
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/his/ping.json").empty());
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/his/del.json").empty());

    setNetwork(platform::ReachableViaWiFi);
    ASSERT_TRUE(testing_support::runUntil(
        [] { return !QFile::exists(additions()) && !QFile::exists(removals()); }));
    const auto pings = queries("/passport/his/ping.json");
    ASSERT_EQ(pings.size(), 1u);
    EXPECT_EQ(pings[0].value("vid"), "20");
    const auto deletions = queries("/passport/his/del.json");
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_EQ(deletions[0].value("vs"), "12|5");
    EXPECT_TRUE(posted.contains(kNotificationHistorySyncFinish));

    // Wi-Fi to cellular is no return of the network.
    users().addHistoryRecord(play(3, 30, 10)); // online: a ping of its own
    settle();
    setNetwork(platform::ReachableViaWWAN);
    settle();
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/his/ping.json").size(), 2u);
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/his/del.json").size(), 1u);
}

TEST_F(HistorySyncTest, AfterTwoHoursOfflineTheReplayIsSignedWithAFreshTimestamp)
{
    login();
    settle();
    setNetwork(platform::NotReachable);
    users().addHistoryRecord(play(5, 11, 60));
    const auto before = std::ptrdiff_t(sample::usercenter::received().size());
    time.advance(7200);
    EXPECT_FALSE(channel().timestampIsValid());
    setNetwork(platform::ReachableViaWiFi);
    ASSERT_TRUE(testing_support::runUntil([] { return !QFile::exists(additions()); }));
    std::vector<std::string> paths;
    for (const auto& request : sample::usercenter::received())
        paths.push_back(request.path);
    const auto ping = std::find(paths.begin(), paths.end(), "/passport/his/ping.json");
    ASSERT_NE(ping, paths.end());
    // A fresh timestamp came after the two hours and before the ping.
    ASSERT_GT(ping - paths.begin(), before);
    EXPECT_NE(std::find(paths.begin() + before, ping, "/passport/getts.json"), ping);
    EXPECT_EQ(sample::history::records(kHistoryViewer.toStdString()).front().vid, 11);
}

// A ping lost on its way, or answered with something that is not the
// service's (a portal's page), joins the additions, and goes again the
// next time the list is shown; one the service refused does not.
TEST_F(HistorySyncTest, APingLostOnItsWayJoinsTheAdditions)
{
    login();
    settle();
    sample::usercenter::scriptNext("/passport/his/ping.json", {500, "", 0});
    users().addHistoryRecord(play(5, 11, 60));
    ASSERT_TRUE(testing_support::runUntil([] { return QFile::exists(additions()); }));
    EXPECT_EQ(vids(additions()), QList<int>{11});
    sample::usercenter::scriptNext("/passport/his/ping.json", {200, "<html><body>portal</body></html>", 0});
    users().addHistoryRecord(play(7, 13, 60));
    ASSERT_TRUE(testing_support::runUntil([] { return vids(additions()).size() == 2; }));
    EXPECT_TRUE(vids(additions()).contains(13));
    // A ping the service refuses is not replayed.
    sample::history::refusePingsOf(12);
    users().addHistoryRecord(play(6, 12, 60));
    settle();
    EXPECT_FALSE(vids(additions()).contains(12));
    EXPECT_EQ(vids(additions()).size(), 2);

    // The network stayed up: the next time the list is shown, the lost
    // ping goes again.
    UserCenterRequester page;
    users().getHistoryListWithRequestItem(page.item, 1, 20);
    ASSERT_TRUE(testing_support::runUntil([] { return !QFile::exists(additions()); }));
    settle();
    QList<int> kept;
    for (const auto& record : sample::history::records(kHistoryViewer.toStdString()))
        kept.append(record.vid);
    EXPECT_TRUE(kept.contains(11));
    EXPECT_TRUE(kept.contains(13));
    EXPECT_FALSE(kept.contains(12));
}

TEST_F(HistorySyncTest, AddingAndListingOnline)
{
    login();
    settle();
    UserCenterFiles::writeList(accountList(), {play(1, 10, 1), play(2, 20, 1), play(3, 30, 1), play(7, 70, 1)});
    users().addHistoryRecord(play(7, 77, 30));
    EXPECT_EQ(vids(accountList()), QList<int>({77, 10, 20, 30}));
    users().addHistoryRecord(play(4, 40, 5, 9001));
    settle();
    // Online pings are requests of their own: they may arrive in any order.
    QMap<QString, QMap<QString, QString>> pings;
    for (const auto& query : queries("/passport/his/ping.json"))
        pings.insert(query.value("vid"), query);
    ASSERT_EQ(pings.size(), 2);
    EXPECT_EQ(pings.value("77").value("ismytv"), "1");
    EXPECT_EQ(pings.value("77").value("time"), "30");
    EXPECT_EQ(pings.value("40").value("ismytv"), "0");

    // Page 1 shortly after a ping comes from the local copy, at once.
    const size_t asked = sample::usercenter::receivedOn("/passport/his/list.json").size();
    UserCenterRequester local;
    users().getHistoryListWithRequestItem(local.item, 1, 20);
    ASSERT_EQ(local.answers.size(), 1);
    EXPECT_EQ(local.answers[0]->returnCode, 0);
    const QVariantMap page = local.answers[0]->responseDictionary();
    EXPECT_EQ(page.value("historyTotalCount").toInt(), 0);
    const QVariantList list = page.value("historyList").toList();
    ASSERT_EQ(list.size(), 5);
    EXPECT_EQ(list.first().value<HistoryItemPtr>()->videoID, 40);
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/his/list.json").size(), asked);

    // 300 s later the service answers page 1.
    time.advance(300);
    sample::history::setRecords(kHistoryViewer.toStdString(), {{5, 11, 300, "三", 2, 21, 3, 3, ""}});
    UserCenterRequester remote;
    users().getHistoryListWithRequestItem(remote.item, 1, 20);
    ASSERT_TRUE(remote.waitForAnswer());
    EXPECT_EQ(remote.answers[0]->responseDictionary().value("historyTotalCount").toInt(), 1);
    EXPECT_EQ(vids(accountList()), QList<int>{11});

    // Two removals in one request.
    users().removeHistoryRecords({QVariantMap{{"vid", 11}, {"sid", 5}}, QVariantMap{{"vid", 12}, {"sid", 5}}});
    settle();
    const auto deletions = queries("/passport/his/del.json");
    ASSERT_EQ(deletions.size(), 1u);
    EXPECT_EQ(deletions[0].value("vs"), "11|5;12|5");
    EXPECT_TRUE(vids(accountList()).isEmpty());
}

// A removal sent while the network is up that the service did not take
// (the service away, or failing) joins the queue of removals made offline,
// removals made after it join behind it, and the queue reaches the service
// before the next page is asked for (even shortly after a ping, when page 1
// would come from the local copy): the records stay gone from the service
// and from the list it answers.
TEST_F(HistorySyncTest, RemovalsTheServiceDidNotTakeGoBeforeTheNextListing)
{
    login();
    settle();
    users().addHistoryRecord(play(9, 91, 10));
    settle();
    const std::string viewer = kHistoryViewer.toStdString();
    sample::history::setRecords(viewer, {{5, 11, 300, "三", 2, 21, 3, 3, ""}, {6, 21, 100, "四", 2, 21, 3, 3, ""},
                                         {7, 31, 100, "五", 2, 21, 3, 3, ""}});
    const QVariantMap first{{"vid", 11}, {"sid", 5}};
    const QVariantMap second{{"vid", 31}, {"sid", 7}};
    sample::usercenter::scriptNext("/passport/his/del.json", {502, "service away", 0}, 2);
    users().removeHistoryRecords({first});
    settle();
    users().removeHistoryRecords({second});
    settle();
    EXPECT_EQ(UserCenterFiles::readList(removals()), (QVariantList{first, second}));
    EXPECT_EQ(sample::history::records(viewer).size(), 3u);

    // The next listing: the queue goes first, in one request, then the page.
    UserCenterRequester page;
    users().getHistoryListWithRequestItem(page.item, 1, 20);
    ASSERT_TRUE(page.waitForAnswer());
    settle();
    EXPECT_FALSE(QFile::exists(removals()));
    const auto records = sample::history::records(viewer);
    ASSERT_EQ(records.size(), 1u);
    EXPECT_EQ(records.front().vid, 21);
    std::vector<std::string> paths;
    for (const auto& request : sample::usercenter::received())
        if (request.path == "/passport/his/del.json" || request.path == "/passport/his/list.json")
            paths.push_back(request.path);
    ASSERT_GE(paths.size(), 4u);
    EXPECT_EQ(std::vector<std::string>(paths.end() - 2, paths.end()),
              (std::vector<std::string>{"/passport/his/del.json", "/passport/his/list.json"}));
    EXPECT_EQ(queries("/passport/his/del.json").back().value("vs"), "11|5;31|7");
    ASSERT_EQ(page.answers[0]->returnCode, 0);
    const QVariantList listed = page.answers[0]->responseDictionary().value("historyList").toList();
    ASSERT_EQ(listed.size(), 1);
    EXPECT_EQ(listed.first().value<HistoryItemPtr>()->videoID, 21);
}

// Each way a batch of the removal queue can end, and a queue whose file
// cannot be written. Record 11 of two is deleted while the network is up;
// then page 1 is listed (the queue goes first), and listed again. However
// the batch ended, both listings load; a record whose removal still waits
// is not shown; a removal the service refused is dropped (and said once),
// one lost on its way goes again with the next listing.
struct HistoryRemovalEnd {
    const char* name;
    // The service's answers to the removals, from the first.
    std::vector<sample::usercenter::Scripted> answers;
    // A logout and a login while the first removal is under way.
    bool logoutMeanwhile = false;
    // The client starts again (a new manager) before the listing.
    bool restart = false;
    // The queue's file cannot be written.
    bool unwritable = false;
    QList<int> firstListing;
    // Removals sent by the second listing.
    size_t sentBySecondListing = 0;
    QList<int> onTheServiceAtTheEnd;
    // Warnings of the module: a refusal, a file not written.
    size_t warnings = 0;
};

void PrintTo(const HistoryRemovalEnd& end, std::ostream* out)
{
    *out << end.name;
}

class HistoryRemovalEndTest : public HistorySyncTest, public ::testing::WithParamInterface<HistoryRemovalEnd> {};

const sample::usercenter::Scripted kRemovalLost{502, "service away", 0};
const sample::usercenter::Scripted kRemovalRefused{200, R"({"status":200,"attachment":{"status":3}})", 0};
const sample::usercenter::Scripted kRemovalSlow{200, "", 2500};
// A hotel's portal answers in the service's place.
const sample::usercenter::Scripted kRemovalUnreadable{200, "<html><body>Welcome, guest</body></html>", 0};

INSTANTIATE_TEST_SUITE_P(
    Ends, HistoryRemovalEndTest,
    ::testing::Values(HistoryRemovalEnd{"taken", {}, false, false, false, {21}, 0, {21}, 0},
                      HistoryRemovalEnd{"refused", {kRemovalRefused}, false, false, false, {11, 21}, 0, {11, 21}, 1},
                      // Lost again when the listing sends it: the page leaves it out.
                      HistoryRemovalEnd{"lost", {kRemovalLost, kRemovalLost}, false, false, false, {21}, 1, {21}, 0},
                      // No refusal: kept, and sent again by each listing until taken.
                      HistoryRemovalEnd{"unreadable", {kRemovalUnreadable, kRemovalUnreadable}, false, false, false,
                                        {21}, 1, {21}, 0},
                      // The logout cancels it: the login's first page sends it again.
                      HistoryRemovalEnd{"cancelled", {kRemovalSlow}, true, false, false, {21}, 0, {21}, 0},
                      HistoryRemovalEnd{"restart", {kRemovalLost}, false, true, false, {21}, 0, {21}, 0},
                      HistoryRemovalEnd{"not written", {kRemovalLost, kRemovalLost}, false, false, true, {21}, 1, {21}, 1},
                      HistoryRemovalEnd{"not written, taken", {}, false, false, true, {21}, 0, {21}, 1}),
    [](const ::testing::TestParamInfo<HistoryRemovalEnd>& info) {
        std::string name;
        for (const char* c = info.param.name; *c; ++c)
            if (std::isalnum(static_cast<unsigned char>(*c)))
                name += *c;
        return name;
    });

TEST_P(HistoryRemovalEndTest, TheListLoadsAndWhatWaitsIsLeftOut)
{
    const HistoryRemovalEnd& c = GetParam();
    testing_support::LogCapture log;
    login();
    settle();
    const std::string viewer = kHistoryViewer.toStdString();
    sample::history::setRecords(viewer, {{5, 11, 300, "三", 2, 21, 3, 3, ""}, {6, 21, 100, "四", 2, 21, 3, 3, ""}});
    if (c.unwritable)
        ASSERT_TRUE(QDir().mkpath(removals())); // a folder where the file goes
    for (const auto& answer : c.answers)
        sample::usercenter::scriptNext("/passport/his/del.json", answer);
    users().removeHistoryRecords({QVariantMap{{"vid", 11}, {"sid", 5}}});
    if (c.logoutMeanwhile) {
        ASSERT_TRUE(testing_support::runUntil([] { return !sample::usercenter::receivedOn("/passport/his/del.json").empty(); }));
        users().logoutCurrentUser();
        login();
    }
    settle();
    if (c.restart)
        UserCenterHistoryManager::autoreleaseSingleton();
    time.advance(300); // page 1 is due from the service

    const auto listing = [](UserCenterRequester& page) {
        users().getHistoryListWithRequestItem(page.item, 1, 20);
        if (!page.waitForAnswer())
            return QList<int>{-1};
        QList<int> listed;
        for (const QVariant& entry : page.answers[0]->responseDictionary().value("historyList").toList())
            listed << entry.value<HistoryItemPtr>()->videoID;
        return listed;
    };
    UserCenterRequester first;
    EXPECT_EQ(listing(first), c.firstListing) << "the first listing";
    settle();
    EXPECT_EQ(vids(accountList()), c.firstListing) << "the account's copy";
    const size_t sent = sample::usercenter::receivedOn("/passport/his/del.json").size();
    UserCenterRequester second;
    EXPECT_NE(listing(second), QList<int>{-1}) << "the second listing";
    settle();
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/his/del.json").size() - sent, c.sentBySecondListing);
    QList<int> kept;
    for (const auto& record : sample::history::records(viewer))
        kept << int(record.vid);
    EXPECT_EQ(kept, c.onTheServiceAtTheEnd);
    EXPECT_TRUE(UserCenterFiles::readList(removals()).isEmpty());
    EXPECT_EQ(log.lines(QtWarningMsg, QStringLiteral("nimb.usercenter")).size(), c.warnings);
}

// A record deleted while the service is away; the client starts again (a
// new channel and manager) before the service is back. The list asked for
// then fails at once, and the service back, the next listing sends the
// removal first and loads.
TEST_F(HistorySyncTest, StartedInAnOutageTheListLoadsOnceTheServiceIsBack)
{
    login();
    settle();
    const std::string viewer = kHistoryViewer.toStdString();
    sample::history::setRecords(viewer, {{5, 11, 300, "三", 2, 21, 3, 3, ""}, {6, 21, 100, "四", 2, 21, 3, 3, ""}});
    const int port = service.port();
    service.stop();
    users().removeHistoryRecords({QVariantMap{{"vid", 11}, {"sid", 5}}});
    settle();
    ASSERT_FALSE(UserCenterFiles::readList(removals()).isEmpty());

    UserCenterRequestManager::autoreleaseSingleton();
    UserCenterHistoryManager::autoreleaseSingleton();
    time.advance(300);
    UserCenterRequester away;
    users().getHistoryListWithRequestItem(away.item, 1, 20);
    ASSERT_TRUE(away.waitForAnswer()) << "the list waited for ever in the outage";
    EXPECT_NE(away.answers[0]->returnCode, 0);

    ASSERT_TRUE(service.start(port));
    UserCenterRequester back;
    users().getHistoryListWithRequestItem(back.item, 1, 20);
    ASSERT_TRUE(back.waitForAnswer()) << "the list waited for ever after the outage";
    ASSERT_EQ(back.answers[0]->returnCode, 0);
    QList<int> listed;
    for (const QVariant& entry : back.answers[0]->responseDictionary().value("historyList").toList())
        listed << entry.value<HistoryItemPtr>()->videoID;
    EXPECT_EQ(listed, QList<int>{21});
    settle();
    ASSERT_EQ(sample::history::records(viewer).size(), 1u);
    EXPECT_EQ(sample::history::records(viewer).front().vid, 21);
    EXPECT_FALSE(QFile::exists(removals()));
}

TEST_F(HistorySyncTest, LoggedOutPagesComeFromTheLocalList)
{
    QVariantList entries;
    for (int i = 0; i < 45; ++i)
        entries << play(100 + i, i, 1);
    UserCenterFiles::writeList(loggedOutList(), entries);
    UserCenterRequester requester;
    users().getHistoryListWithRequestItem(requester.item, 2, 20);
    ASSERT_EQ(requester.answers.size(), 1);
    const QVariantMap page = requester.answers[0]->responseDictionary();
    EXPECT_EQ(page.value("historyTotalCount").toInt(), 45);
    const QVariantList list = page.value("historyList").toList();
    ASSERT_EQ(list.size(), 20);
    EXPECT_EQ(list.first().value<HistoryItemPtr>()->videoID, 20);
    EXPECT_EQ(list.last().value<HistoryItemPtr>()->videoID, 39);
}

// A service that answers a record per episode (album 5 twice here) gives
// one entry per album all the same, its newest, and that episode's position.
TEST_F(HistorySyncTest, TheFirstPageIsTheAccountsCopyAndItsPositions)
{
    sample::history::setRecords(kHistoryViewer.toStdString(),
                                {{5, 11, 300, "三", 2, 21, 3, 3, "2013-05-20 14:30:00"},
                                 {6, 12, 40, "", -1, -1, -1, -1, ""},
                                 {5, 10, 80, "二", 2, 21, 2, 3, "2013-05-19 14:30:00"}});
    // The answer is held back while a logged-out play changes the manager's passport.
    sample::usercenter::scriptNext("/passport/his/list.json", {200, "", 1500});
    login();
    manager().addHistoryRecord(play(9, 90, 1), QString());
    ASSERT_TRUE(testing_support::runUntil([] { return QFile::exists(accountList()); }, 8000));
    EXPECT_EQ(vids(accountList()), QList<int>({11, 12}));
    EXPECT_EQ(vids(loggedOutList()), QList<int>{90});

    const QVariantMap played = platform::plist::readFile(PlayedVideoStore::path()).value_or(QVariant()).toMap();
    EXPECT_EQ(played.value("5").toList().at(1).toMap(),
              QVariantMap({{"videoPlayTimeLength", 300.0}, {"videoQuality", 21}, {"playOrder", 3},
                           {"video play ended", true}, {"video playId", 11}}));
    EXPECT_EQ(played.value("6").toList().at(1).toMap().value("playOrder"), 2147483647);
}

// An album the service answers on two pages (a record per episode) shows
// once, on the first page that has it, keeping that newest episode's
// position; the total counts the entries shown. The first page comes from
// the service, or from the local copy while offline.
TEST_F(HistorySyncTest, AnAlbumAnsweredOnTwoPagesShowsOnceAndIsCountedOnce)
{
    // Newest first, two a page: album 5 on pages 1 and 2.
    sample::history::setRecords(kHistoryViewer.toStdString(),
                                {{5, 11, 300, "三", 2, 21, 3, 3, "2013-05-20 14:30:00"},
                                 {6, 12, 40, "", -1, -1, -1, -1, ""},
                                 {5, 10, 80, "二", 2, 21, 2, 3, "2013-05-19 14:30:00"},
                                 {7, 13, 50, "", -1, -1, -1, -1, ""}});
    login();
    ASSERT_TRUE(testing_support::runUntil([] { return QFile::exists(accountList()); }, 8000));
    const auto albumsOf = [](const UserCenterRequester& requester) {
        QList<int> albums;
        for (const QVariant& entry : requester.answers.at(0)->responseDictionary().value("historyList").toList())
            albums << entry.value<HistoryItemPtr>()->categoryID;
        return albums;
    };
    for (const bool fromLocalCopy : {false, true}) {
        SCOPED_TRACE(fromLocalCopy ? "page 1 from the local copy" : "page 1 from the service");
        if (fromLocalCopy)
            setNetwork(platform::NotReachable);
        UserCenterRequester first;
        users().getHistoryListWithRequestItem(first.item, 1, 2);
        ASSERT_TRUE(first.waitForAnswer());
        setNetwork(platform::ReachableViaWiFi);
        UserCenterRequester second;
        users().getHistoryListWithRequestItem(second.item, 2, 2);
        ASSERT_TRUE(second.waitForAnswer());
        EXPECT_EQ(albumsOf(first), QList<int>({5, 6}));
        EXPECT_EQ(albumsOf(second), QList<int>({7}));
        // Four records, three entries.
        EXPECT_EQ(second.answers[0]->responseDictionary().value("historyTotalCount").toInt(), 3);
        const QVariantMap played = platform::plist::readFile(PlayedVideoStore::path()).value_or(QVariant()).toMap();
        EXPECT_EQ(played.value("5").toList().at(1).toMap().value("video playId").toInt(), 11);

        // Page 2 asked again folds against page 1 all the same.
        UserCenterRequester again;
        users().getHistoryListWithRequestItem(again.item, 2, 2);
        ASSERT_TRUE(again.waitForAnswer());
        EXPECT_EQ(albumsOf(again), QList<int>({7}));
    }
}

TEST_F(HistorySyncTest, PassportsThatNameNoFolderReadEmptyAndWriteNothing)
{
    setNetwork(platform::NotReachable);
    const QString outside = QDir(home.path()).filePath("escape");
    for (const QString& passport : {QStringLiteral("../escape"), QStringLiteral("a/b"), QStringLiteral("."),
                                    QStringLiteral(".."), QStringLiteral("x\\y"), QStringLiteral("nul") + QChar(0)}) {
        EXPECT_TRUE(UserCenterFiles::accountFolder(passport).isNull()) << passport.toStdString();
        manager().addHistoryRecord(play(5, 11, 1), passport);
        manager().removeHistoryRecords({QVariantMap{{"vid", 1}, {"sid", 1}}}, passport);
        EXPECT_TRUE(manager().getLocalHistoryListWithPage(1, 20, passport).isEmpty());
    }
    EXPECT_FALSE(QFile::exists(outside));
    EXPECT_FALSE(QFile::exists(QDir(home.path()).filePath("UserPlayHistory.plist")));
    EXPECT_TRUE(QDir(UserCenterFiles::documentsFolder()).entryList(QDir::NoDotAndDotDot | QDir::AllEntries).isEmpty());
    EXPECT_EQ(UserCenterFiles::accountFolder(kHistoryViewer),
              QDir(UserCenterFiles::documentsFolder()).filePath(kHistoryViewer));
}

} // namespace
