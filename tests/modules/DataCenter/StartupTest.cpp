// Start-up requests, server switches, client reload, cellular traffic and
// debug overrides of the configuration, against the sample service.
#include "SampleServiceFixture.h"
#include "modules/DataCenter/DataCenter/DataCenter+StartupExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "routes/startup.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QUrl>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using testing_support::runUntil;

ConfigurationCenter& config()
{
    return ConfigurationCenter::sharedCenter();
}

// The tests read the effects of a post straight after this call without running the main loop, so
// they count on observers being called before it returns.
void post(const QString& name)
{
    platform::NotificationCenter::defaultCenter().post(name);
}

class Startup : public SampleServiceFixture {
protected:
    // Gives each test the same start: service running, Wi-Fi on with that change already handled,
    // and an empty request log. Network status and configuration belong to shared objects, so what
    // an earlier test left there must be overwritten here.
    void SetUp() override
    {
        // A fatal assertion in the base only returns from the base's own SetUp; the wrapper makes
        // this one stop as well, so no test runs without a service.
        ASSERT_NO_FATAL_FAILURE(SampleServiceFixture::SetUp());
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        // A status change is handled through work posted to the main thread. Draining here keeps
        // that work from running in the middle of a test, and the log is cleared only afterwards.
        platform::mainthread::drain();
        sample::startup::resetRequestLog();
    }
    void TearDown() override
    {
        // Back on Wi-Fi while the service still answers what that sends.
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        // The base goes last because it waits for the requests to end and then puts the earlier
        // service base back; a request sent after that would go to another address.
        SampleServiceFixture::TearDown();
    }
    std::vector<std::string> log() const { return sample::startup::requestLog(); }
};

// Launches offline, checks that the three requests are only marked as pending, then brings Wi-Fi
// up and checks that each is sent once, in a fixed order, and that its answer is stored.
TEST_F(Startup, LaunchWithoutNetworkSendsTheThreeRequestsOnceWhenWiFiComes)
{
    // Request ids follow the order in which the requests were handed to the engine.
    std::vector<std::pair<int, QString>> answered;
    // Declared after the vector the lambdas write to, so the tokens are destroyed first, while
    // that vector still exists.
    std::vector<platform::ObserverToken> tokens;
    for (const char* name : {kNotificationGotIPAnd3GResult, kNotificationGotUpdateResult, kNotificationSentStartupResult})
        tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(name), nullptr, [&answered, name](const platform::Notification& note) {
                // The request id is stored first in the pair, so that sorting the pairs later
                // orders them by sending. The name is captured by value because the loop variable
                // changes with each turn.
                const auto response = responseItemFromUserInfo(note.userInfo);
                answered.emplace_back(response->requestItem->requestID, QString::fromUtf8(name));
            }));

    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    // The loss of the network has to be handled before the launch is posted, or the launch would
    // still find Wi-Fi.
    platform::mainthread::drain();
    post(platform::ui::UIApplicationDidFinishLaunchingNotification);
    platform::mainthread::drain();
    // Offline, the launch sends nothing and leaves one pending flag for each request; the next
    // network change reads these flags.
    EXPECT_TRUE(config().shouldRequestIPAnd3GInfoWhenNetworkBecomeAvaliable());
    EXPECT_TRUE(config().shouldRequestUpdateInfoWhenNetworkBecomeAvaliable());
    EXPECT_TRUE(config().shouldSendStartupInfoWhenNetworkBecomeAvaliable());
    EXPECT_TRUE(log().empty());

    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    // Waits for the answers and not just for the sending, since the checks on stored values below
    // need all three to be handled.
    ASSERT_TRUE(runUntil([&] { return answered.size() == 3; }));
    // Becoming active again sends nothing more: no request is pending.
    post(platform::ui::UIApplicationDidBecomeActiveNotification);
    // Without this wait a surplus request could still be on its way when the log is read, and the
    // count of three would pass too early.
    ASSERT_TRUE(requestsEnded());

    // Answers may arrive in any order. Pairs compare by their first member, so sorting by request
    // id restores the order of sending: device configuration, version check, start-up report.
    std::sort(answered.begin(), answered.end());
    ASSERT_EQ(answered.size(), 3u);
    EXPECT_EQ(answered[0].second, kNotificationGotIPAnd3GResult);
    EXPECT_EQ(answered[1].second, kNotificationGotUpdateResult);
    EXPECT_EQ(answered[2].second, kNotificationSentStartupResult);
    const auto paths = log();
    // Three entries in total, with each of the three paths counted once, leaves no room for a
    // repeat or for a fourth address.
    EXPECT_EQ(paths.size(), 3u);
    for (const char* path : {"/mobile_user/device/clientconf.json", "/mobile_user/version/checkver.json",
                             "/mobile_stat/stat/bdstat.json"})
        EXPECT_EQ(std::count(paths.begin(), paths.end(), path), 1) << path;

    // The answers were stored on the way.
    EXPECT_TRUE(config().isLimitedIP());
    EXPECT_FALSE(config().playVideoOn3G());
    EXPECT_EQ(config().updateState(), 1);
    EXPECT_EQ(config().latestVersion(), "3.7");
    // An answered request is no longer pending, so a later network change has no reason to send it
    // again.
    EXPECT_FALSE(config().shouldRequestIPAnd3GInfoWhenNetworkBecomeAvaliable());
    EXPECT_FALSE(config().shouldSendStartupInfoWhenNetworkBecomeAvaliable());
}

// Marks requests as pending by parsing failed answers directly, without a launch, then checks that
// a network change sends just the one still marked.
TEST_F(Startup, AFailedStartupAnswerIsSentAgainOnTheNextNetworkChange)
{
    // Makes the service fail the next version check, the one sent by the network change below. The
    // log must still show it once: a failing answer does not set off an immediate repeat.
    sample::startup::failNext("/mobile_user/version/checkver.json", 1);
    DataParser parser;
    // An answer without a "data" dictionary counts as failed; a status other than 200 does not.
    StartupExtend::parseUpdateInfo(parser, R"({"status": 500})");
    EXPECT_TRUE(config().shouldRequestUpdateInfoWhenNetworkBecomeAvaliable());
    // The same status 500, but with a "data" dictionary, even an empty one, leaves the start-up
    // report not pending.
    StartupExtend::parseStartupInfo(parser, R"({"status": 500, "data": {}})");
    EXPECT_FALSE(config().shouldSendStartupInfoWhenNetworkBecomeAvaliable());

    // SetUp left the status at Wi-Fi, so moving to cellular counts as a change and triggers the
    // pending requests.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
    // First waits until something has reached the service, then until all has ended, so that the
    // exact comparison sees the full log.
    ASSERT_TRUE(runUntil([&] { return !log().empty(); }));
    ASSERT_TRUE(requestsEnded());
    EXPECT_EQ(log(), std::vector<std::string>{"/mobile_user/version/checkver.json"});
}

// A start while the service is away: the start-up requests and the
// switches get no answer and are asked again once the service answers; an
// answer of the service, even a failing one, is not asked again; the
// version check says nothing until an answer says something.
TEST_F(Startup, AStartInAnOutageAsksItsRequestsAgainOnceTheServiceAnswers)
{
    // One row of the table: how the service behaves during the launch, and what the version check
    // must have left in the configuration at the end.
    struct Case {
        const char* name;
        bool serviceAway;
        bool checkFails; // the service answers the version check with a failure
        int updateState;
        bool answered;
    };
    const Case cases[] = {
        {"the service away, then back", true, false, 1, true},
        {"the service answers", false, false, 1, true},
        {"the service answers with a failure", false, true, 0, false},
    };
    // The service base was set once in SetUp with this port. The restarted service must listen on
    // the same one, or the repeated requests would not find it.
    const int port = service.port();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The configuration is shared by the rows, so the version answer stored by one row is
        // wiped before the next; otherwise the failing row would still see state 1.
        config().setHasUpdateAnswer(false);
        config().setUpdateState(0);
        // Counts version check results of both kinds. A request that gets no answer also posts
        // one, which is why the outage row reaches 1 before the service is back and 2 after the
        // repeat.
        int ended = 0;
        auto token = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(kNotificationGotUpdateResult), nullptr, [&](const platform::Notification&) { ++ended; });
        if (c.serviceAway)
            service.stop();
        if (c.checkFails)
            sample::startup::failNext("/mobile_user/version/checkver.json", 1);
        post(platform::ui::UIApplicationDidFinishLaunchingNotification);
        StartupExtend::requestRootControlData(DataCenter::sharedCenter());
        // The count is tested first, so the inner wait for the remaining requests starts only once
        // the version check has reported.
        ASSERT_TRUE(runUntil([&] { return ended == 1 && requestsEnded(); }));
        // Only the outage row is tested here: a request without any answer must not pass for an
        // update answer.
        EXPECT_FALSE(config().hasUpdateAnswer() && c.serviceAway);
        // In the outage the launch gives three requests and the switches one, so 3 + 1 = 4 are
        // kept. An answer that reports a failure is still an answer, so nothing is kept in the
        // third row.
        EXPECT_EQ(NimbServiceRecovery::shared().keptCount(), c.serviceAway ? 4 : 0)
            << "the three start-up requests and the switches";
        if (c.serviceAway) {
            ASSERT_TRUE(service.start(port));
            // Another request gets an answer: the service is back.
            StartupExtend::requestLoadingPage(DataCenter::sharedCenter());
            // Both conditions are needed: the second version result shows that the repeat was
            // answered, and the empty store shows that the other kept requests were taken up too.
            ASSERT_TRUE(runUntil([&] { return ended == 2 && NimbServiceRecovery::shared().keptCount() == 0; }));
            EXPECT_TRUE(requestsEnded());
            // The attempts made while the service was stopped never reached it, so each path
            // counts 1 for its repeat. A count of 2 would mean that it was repeated twice.
            const auto asked = log();
            for (const char* path : {"/mobile_user/device/clientconf.json", "/mobile_user/version/checkver.json",
                                     "/mobile_stat/stat/bdstat.json", "/mobile/control/switch.json"})
                EXPECT_EQ(std::count(asked.begin(), asked.end(), path), 1) << path;
        }
        // In the failing row the state is still the 0 set at the top of the loop, and the answer
        // flag stays off.
        EXPECT_EQ(config().hasUpdateAnswer(), c.answered);
        EXPECT_EQ(config().updateState(), c.updateState);
        if (c.answered)
            EXPECT_EQ(config().latestVersion(), QStringLiteral("3.7"));
        sample::startup::resetRequestLog();
    }
}

// Follows one switch answer through its whole path: request, single fields in the configuration,
// notification, cache file, the same answer a second time, and a load from the cache.
TEST_F(Startup, SwitchAnswerIsAppliedFieldByFieldPostedAndCached)
{
    // Optional, so that "nothing posted yet" differs from "posted with empty user info", which the
    // second request below expects.
    std::optional<QVariantMap> report;
    int carrierPosts = 0;
    auto& centre = platform::NotificationCenter::defaultCenter();
    auto got = centre.addObserver(kNotificationGotRootControlData, nullptr,
                                  [&](const platform::Notification& note) { report = note.userInfo; });
    auto carrier = centre.addObserver(kNotificationGotCarrierCooperationSwitch, nullptr,
                                      [&](const platform::Notification&) { ++carrierPosts; });

    // A positive return value is the id of a request that was sent; 0 means that none was.
    EXPECT_GT(StartupExtend::requestRootControlData(DataCenter::sharedCenter()), 0);
    ASSERT_TRUE(runUntil([&] { return report.has_value(); }));

    EXPECT_EQ(config().limitVideoPlayMode(), 3); // 7 is out of range
    EXPECT_TRUE(config().isLoadAdvert());
    EXPECT_TRUE(config().shouldLoadVideoByLocalServer());
    EXPECT_FALSE(config().isShowBannerAdvert());
    EXPECT_TRUE(config().isShowVideoAdvert());
    EXPECT_EQ(config().maxLoadOadAdvertTime(), 8);
    EXPECT_FALSE(config().isShowInitPicAdvert());
    EXPECT_EQ(config().initAdvertPlayTimeLimit(), 4);
    EXPECT_FALSE(config().isShowPauseAdvert());
    EXPECT_TRUE(config().isShowVideoAndPausAdvertVia3G());
    EXPECT_FALSE(config().carrierCooperationSHUnicomMasterSwitch());
    EXPECT_EQ(config().cacheDurationMinute(), 30); // given as a text
    EXPECT_TRUE(config().isCMUBusinessChanged());
    EXPECT_FALSE(config().carrierCooperationCNUnicomMasterSwitch());
    EXPECT_DOUBLE_EQ(config().playURLsExpiringTimeInterval(), 3600);
    EXPECT_DOUBLE_EQ(config().uploadTimeInterval(), 120);
    EXPECT_TRUE(config().showThemes());
    EXPECT_TRUE(config().showRurodAvuvu());
    EXPECT_EQ(config().globalSearchScope(), 2);
    EXPECT_EQ(config().globalSearchFilter(), "film");
    EXPECT_TRUE(config().globalSearchIncludingUgc());
    EXPECT_EQ(carrierPosts, 1);

    const QString base = QString::fromStdString(service.baseUrl());
    const QString contestPages = QString::fromUtf8(QUrl::toPercentEncoding(base + "/static/web/contest-intro.html")) + ","
        + QString::fromUtf8(QUrl::toPercentEncoding(base + "/static/web/contest-panel.html"));
    // The whole map is compared, so a switch reported beyond these four entries fails the test
    // too.
    const QVariantMap expected{
        {"showThemes", 1},
        {"showRurodAvuvu", 1},
        {"rurodAvuvuIconUrl", base + "/static/contest-entry.png"},
        {"rurodAvuvuFeatureListWebUrl", "qva://action.cmd?action=1.20&urls=" + contestPages + "&ex3=Quma%E6%AD%8C%E4%BC%9A"}};
    EXPECT_EQ(*report, expected);

    // The cache file keeps the answer, with the local-server switch off.
    const QString cache = home.path() + "/Library/UserInfo/root-control-data-cache.plist";
    EXPECT_EQ(cache, ConfigurationCenter::rootControlDataCachePath());
    ASSERT_TRUE(QFile::exists(cache));
    QFile file(cache);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_TRUE(file.read(6) == "<?xml ");
    // The file differs from memory on purpose: the local-server switch is on in the configuration
    // above but stored as false. The buffer length is stored as the text "30", as it was received,
    // not as the number read from it.
    const QVariantMap stored = platform::plist::readFile(cache)->toMap();
    EXPECT_EQ(stored.value("inAppHttpserver").toMap().value("playViaLocalserver"), QVariant(false));
    EXPECT_EQ(stored.value("CUfreeFlowsAll").toMap().value("bufferLengthCtrl"), QVariant("30"));

    // The same answer again changes nothing visible: posted without user info.
    report.reset();
    // The reset before this call matters: with the first report still in place, the wait would end
    // at once and the old map would be checked.
    StartupExtend::requestRootControlData(DataCenter::sharedCenter());
    ASSERT_TRUE(runUntil([&] { return report.has_value(); }));
    EXPECT_TRUE(report->isEmpty());

    // The next launch starts from the cache, with the local server off.
    config().load();
    // This getter returned true before the load, so the false shows that the value now comes from
    // the file.
    EXPECT_FALSE(config().shouldLoadVideoByLocalServer());
    EXPECT_EQ(config().limitVideoPlayMode(), 3);
    EXPECT_TRUE(config().showThemes());
}

// Feeds bad values straight into the store and parse operations and checks that the earlier values
// stay, that no file is written and that no notification is posted.
TEST_F(Startup, SwitchValuesOfTheWrongKindAndInvalidAnswersChangeNothing)
{
    auto& c = config();
    // All three values are refused: "7200" and "0" are texts where numbers are expected, and -1 is
    // out of range. The values checked next are therefore those from before the call.
    c.storeNewRootControlResult({{"doorChains", QVariantMap{{"doorChain", "7200"}}},
                                 {"videoPlayModes", QVariantMap{{"limitPlayMode", -1}}},
                                 {"bannerAdvertises", QVariantMap{{"openbannerAds", "0"}}}},
                                false);
    EXPECT_DOUBLE_EQ(c.playURLsExpiringTimeInterval(), 18000);
    EXPECT_EQ(c.limitVideoPlayMode(), 3);
    EXPECT_TRUE(c.isShowBannerAdvert());
    // A valid number through the same call is applied, so the refusals above are due to the values
    // and not to the call.
    c.storeNewRootControlResult({{"videoPlayModes", QVariantMap{{"limitPlayMode", 2}}}}, false);
    EXPECT_EQ(c.limitVideoPlayMode(), 2);
    // Both stores passed false as the last argument, and the home directory is new for this test,
    // so no cache file may exist.
    EXPECT_FALSE(QFile::exists(ConfigurationCenter::rootControlDataCachePath()));

    DataParser parser;
    // A failed status gives an invalid variant, while a success with no content gives a valid but
    // empty map. The two stay distinct here, yet neither leads to a notification below.
    EXPECT_FALSE(StartupExtend::parseNewRootControleResultData(parser, R"({"status": 404})").isValid());
    EXPECT_EQ(StartupExtend::parseNewRootControleResultData(parser, R"({"status": 200, "data": {}})"),
              QVariant(QVariantMap()));
    int posts = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kNotificationGotRootControlData, nullptr, [&](const platform::Notification&) { ++posts; });
    for (const QVariant& data : {QVariant(), QVariant(QVariantMap())})
        StartupExtend::requestNewRootControlDataFinished(DataCenter::sharedCenter(),
                                                         std::make_shared<ResponseItem>(nullptr, 0, data));
    EXPECT_EQ(posts, 0);
    EXPECT_EQ(StartupExtend::requestInitService(DataCenter::sharedCenter()), 0);

    // Older flat form.
    c.storeRootControlResult({{"playModeForLimitVideo", 0}, {"videoControl", 3}});
    // The mode was 2 from the nested form, so reading 1 shows that the flat 0 was taken over and
    // shifted to 1.
    EXPECT_EQ(c.limitVideoPlayMode(), 1);
    EXPECT_TRUE(c.shareEnable());
}

// Checks how loading page entries are translated and what the built addresses contain, without
// sending a request.
TEST_F(Startup, LoadingPageEntriesAndStartupUrls)
{
    DataParser parser;
    const QVariant pages = StartupExtend::parseOpenLoadingPageData(
        parser, R"({"status": 200, "data": {"loadings": [{"type": 1, "status": 1, "url": "u"}, {"type": 3, "status": 0}]}})");
    const QVariantList list = pages.toList();
    ASSERT_EQ(list.size(), 2);
    // Type 1 becomes mediaType 2 and status 1 becomes flag 0. In the second entry type 3 becomes
    // mediaType 1 and status 0 becomes flag 1; having no url, it gets no picUrl key at all.
    EXPECT_EQ(list[0].toMap(), (QVariantMap{{"mediaType", 2}, {"flag", 0}, {"order", 1}, {"picUrl", "u"}}));
    EXPECT_EQ(list[1].toMap(), (QVariantMap{{"mediaType", 1}, {"flag", 1}, {"order", 1}}));
    EXPECT_TRUE(DataParser::isInvalidData(StartupExtend::parseOpenLoadingPageData(parser, R"({"status": 200})")));

    RequestItem item;
    ASSERT_TRUE(StartupExtend::validateLoadingPage(DataCenter::sharedCenter(), item));
    // Only the end of the address is compared, because the service base in front of it varies with
    // the port.
    EXPECT_TRUE(item.finalUrl.endsWith("/api/loadingPage.action?platform=1&product=16&sver=3.6.0&p=1&s=10"))
        << item.finalUrl.toStdString();
    RequestItem startup;
    ASSERT_TRUE(StartupExtend::validateStartupInfo(DataCenter::sharedCenter(), startup));
    // Values that are not known stay in the address, as an empty netname and a sim of -1, and the
    // parameters are not dropped.
    EXPECT_TRUE(startup.finalUrl.contains("&netname=&")) << startup.finalUrl.toStdString();
    EXPECT_TRUE(startup.finalUrl.contains("&sim=-1&api_key=")) << startup.finalUrl.toStdString();
    EXPECT_EQ(startup.defaultNotificationName, kNotificationSentStartupResult);
}

TEST_F(Startup, BecomingActiveMoreThan7200SecondsAfterResigningAsksForAReload)
{
    // Replaces the clock, so that hours pass without waiting.
    testing_support::VirtualTime time;
    int reloads = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kNotificationClientShouldReload, nullptr, [&](const platform::Notification&) { ++reloads; });

    post(platform::ui::UIApplicationWillResignActiveNotification);
    // Exactly 7200 seconds is not enough: the limit must be exceeded, as the 7201 seconds further
    // down show.
    time.advance(7200);
    post(platform::ui::UIApplicationDidBecomeActiveNotification);
    EXPECT_EQ(reloads, 0);

    post(platform::ui::UIApplicationWillResignActiveNotification);
    time.advance(7201);
    post(platform::ui::UIApplicationDidBecomeActiveNotification);
    EXPECT_EQ(reloads, 1);

    // Without a network nothing happens.
    post(platform::ui::UIApplicationWillResignActiveNotification);
    time.advance(9000);
    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    // The status change has to be handled before the activation, or the 9000 seconds would count
    // as time away with a network.
    platform::mainthread::drain();
    post(platform::ui::UIApplicationDidBecomeActiveNotification);
    EXPECT_EQ(reloads, 1);
}

// Stands in for the UI layer's alert helper; tests press its buttons.
class RecordingPresenter : public ConfigurationCenter::AlertPresenter {
public:
    void showAlert(const QString& title, const QString& message, const QStringList& buttons,
                   std::function<void(int)> pressed) override
    {
        ++shown;
        lastTitle = title;
        lastMessage = message;
        lastButtons = buttons;
        // Keeps the callback in place of showing buttons. A test calls it with the button's index
        // in the list; before the first alert it is empty and must not be called.
        press = std::move(pressed);
    }
    int shown = 0;
    QString lastTitle, lastMessage;
    QStringList lastButtons;
    std::function<void(int)> press;
};

// Walks through the alert styles: not on cellular, ask, alert showing, and go ahead once the user
// has chosen not to be asked again.
TEST_F(Startup, CellularTrafficAlertStylesAndButtons)
{
    RecordingPresenter presenter;
    // The shared configuration is given the address of a local object, so it is set back to null
    // at the end of the test, before the presenter goes out of scope.
    config().setAlertPresenter(&presenter);
    EXPECT_EQ(config().getHugeFlowActionAlertStyle(), HugeFlowAlertStyle::NotCellular);
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
    platform::mainthread::drain();
    EXPECT_EQ(config().getHugeFlowActionAlertStyle(), HugeFlowAlertStyle::AskNow);
    EXPECT_FALSE(config().shouldProcessHugeFlowActionWhenWiFiTo3G());

    std::vector<bool> answers;
    config().showHugeAction3GAlertWithCallBack([&](bool go) { answers.push_back(go); });
    ASSERT_EQ(presenter.shown, 1);
    EXPECT_EQ(presenter.lastTitle, "流量提醒");
    // The order of the buttons gives the indexes used with press: 0 continues and stops asking, 1
    // continues and asks next time, 2 cancels.
    EXPECT_EQ(presenter.lastButtons, (QStringList{"继续，不再询问", "继续，下次询问我", "取消"}));
    EXPECT_EQ(config().getHugeFlowActionAlertStyle(), HugeFlowAlertStyle::AlertShowing);
    // A second request while the alert is up shows nothing and never answers.
    config().showHugeAction3GAlertWithCallBack([&](bool go) { answers.push_back(!go); });
    // The second callback stores the opposite value, so if it were called by the press below, the
    // list would no longer hold a single true.
    EXPECT_EQ(presenter.shown, 1);

    presenter.press(0);
    EXPECT_EQ(answers, std::vector<bool>{true});
    EXPECT_FALSE(config().isShowing3GAlert());
    EXPECT_EQ(config().getHugeFlowActionAlertStyle(), HugeFlowAlertStyle::GoAhead);
    EXPECT_TRUE(config().shouldProcessHugeFlowActionWhenWiFiTo3G());

    config().showHugeAction3GAlertWithCallBack([&](bool go) { answers.push_back(go); });
    // Cancel answers false for this one action; the earlier choice not to be asked again stays in
    // force.
    presenter.press(2);
    EXPECT_EQ(answers, (std::vector<bool>{true, false}));
    EXPECT_EQ(config().getHugeFlowActionAlertStyle(), HugeFlowAlertStyle::GoAhead); // cancel stores nothing
    config().setAlertPresenter(nullptr);
}

// Moves through three layers: debug mode off, debug mode on with the master switch off, and both
// on. The stored overrides take effect only in the last one, apart from the dmUrlAction value.
TEST_F(Startup, DebugOverridesFollowTheMasterSwitch)
{
    auto& defaults = platform::UserDefaults::standard();
    auto& c = config();
    const QString production = c.urlBase();
    defaults.setBool(true, "Debug_TestServerSwitch");
    defaults.setObject(QString("http://127.0.0.1:1/test"), "Debug_TestServerUrl");
    defaults.setBool(false, "Debug_LoadAdvertSwitch");
    // The overrides are already stored at this point, but outside debug mode they are not used.
    EXPECT_EQ(c.urlBase(), production); // not in debug mode

    // Stored as empty before debug mode starts, to show that switching it on fills an empty
    // setting with a default.
    defaults.setObject(QString(""), "Debug_TestAdUrl");
    c.setIsDebug(true);
    // No settings bundle: switching debug mode on switched the master off.
    EXPECT_FALSE(defaults.boolForKey("Debug_MasterSwitch"));
    EXPECT_FALSE(defaults.stringForKey("Debug_TestAdUrl").isEmpty());
    EXPECT_EQ(defaults.stringForKey("Debug_TestOpenAPIKey"), "0000000000000000000000000000000f");
    EXPECT_EQ(c.urlBase(), production);
    EXPECT_EQ(c.dmUrlAction(), defaults.stringForKey("Debug_TestDMUrlAction"));

    // No reload follows this write: the getters look up the stored settings at each call, so a
    // change shows at once.
    defaults.setBool(true, "Debug_MasterSwitch");
    EXPECT_EQ(c.urlBase(), "http://127.0.0.1:1/test");
    // A typed base may end in slashes: the paths joined to it do not double them.
    defaults.setObject(QString("http://127.0.0.1:1/test//"), "Debug_TestServerUrl");
    EXPECT_EQ(c.urlBase(), "http://127.0.0.1:1/test");
    defaults.setObject(QString("http://127.0.0.1:1/test"), "Debug_TestServerUrl");
    // All four advert getters follow the single Debug_LoadAdvertSwitch that was set to false at
    // the start.
    EXPECT_FALSE(c.isShowBannerAdvert());
    EXPECT_FALSE(c.isShowPauseAdvert());
    EXPECT_FALSE(c.isShowVideoAdvert());
    EXPECT_FALSE(c.isShowInitPicAdvert());
    EXPECT_TRUE(c.showRurodAvuvu());
    defaults.setBool(true, "Debug_TestDMSwitch");
    EXPECT_NE(c.dmUrlAction(), defaults.stringForKey("Debug_TestDMUrlAction"));
    // With an empty test address the base falls back to the production one, even though both
    // switches are still on.
    defaults.setObject(QString(""), "Debug_TestServerUrl");
    EXPECT_EQ(c.urlBase(), production);

    // The master switch and the advert override are still stored; leaving debug mode alone is
    // enough to bring the normal values back.
    c.setIsDebug(false);
    EXPECT_TRUE(c.isShowBannerAdvert());
    EXPECT_FALSE(c.playerStreamDebugSwitch());
}

} // namespace
