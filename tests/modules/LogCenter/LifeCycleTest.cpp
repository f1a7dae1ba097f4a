// Launch, background and foreground logs, and the upgrade statistic.
#include "DeliveryFixture.h"
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"

#include <set>

namespace {

// Drives the log center through application notifications and reads back what the stored queue
// left on disk. The sending side is watched through actions(), the disk side through
// storedActionIDs().
class LifeCycle : public DeliveryFixture {
protected:
    static void post(const QString& name) { platform::NotificationCenter::defaultCenter().post(name); }
    // The action ids of the stored batches, oldest file first.
    static QStringList storedActionIDs()
    {
        // A batch file holds a list of dictionaries. The action id sits under "url", the same key
        // that carries it in the address, so these ids can be compared directly with param(r,
        // "url").
        QStringList ids;
        for (const QString& name : DMLogManager::loadFileNames())
            for (const QVariant& form : platform::plist::readFile(DMLogManager::getFilePathByFileName(name))->toList())
                ids.append(form.toMap().value("url").toString());
        return ids;
    }
};

TEST_F(LifeCycle, BackgroundLogsAndStopsForegroundRestartsAndLogsInRealTime)
{
    post(platform::ui::UIApplicationWillEnterForegroundNotification);
    ASSERT_TRUE(stored->isTrackerStarted() && realTime->isTrackerStarted());
    ASSERT_TRUE(pump([] { return actions().size() == 1; }));
    EXPECT_EQ(param(actions()[0], "url"), "2002");
    // Waits for 2002 to be over before going to the background. Stopping the trackers with that
    // request still open would make the stored batches depend on timing.
    ASSERT_TRUE(pump([&] { return !realTime->hasRequestInFlight(); }));

    // The time in the foreground is cut to whole seconds, not rounded: 75.9 must give "75", not
    // "76".
    time.advance(75.9);
    post(platform::ui::UIApplicationDidEnterBackgroundNotification);
    EXPECT_FALSE(stored->isTrackerStarted());
    EXPECT_FALSE(realTime->isTrackerStarted());
    // Stopping wrote both records to a batch; the duration stays in the stored memo text.
    EXPECT_EQ(storedActionIDs(), (QStringList{"2001", "4001"}));
    // File names come oldest first, so last() is the batch just written. In it 2001 is at index 0
    // and the duration record 4001 at index 1.
    const auto forms = platform::plist::readFile(DMLogManager::getFilePathByFileName(DMLogManager::loadFileNames().last()));
    EXPECT_EQ(forms->toList().at(1).toMap().value("memo").toString(), "75");

    // Termination right after logs both again, measured from the same date.
    post(platform::ui::UIApplicationWillTerminateNotification);
    EXPECT_EQ(storedActionIDs(), (QStringList{"2001", "4001", "2001", "4001"}));

    // With the delegate reporting a playing video, the return to the foreground is expected as
    // 2003 instead of 2002.
    delegate.playing = true;
    post(platform::ui::UIApplicationWillEnterForegroundNotification);
    // 2003 goes in real time while the stored queue sends its batches.
    ASSERT_TRUE(pump([] { return actions().size() == 6; }));
    // Two queues send at once, so the order of arrival is not fixed. A multiset ignores the order
    // but still counts the doubles: 2002 from the first wake-up, 2003 now, and 2001 and 4001 twice
    // from the two batches make six.
    std::multiset<std::string> urls;
    for (const auto& r : actions())
        urls.insert(param(r, "url"));
    EXPECT_EQ(urls, (std::multiset<std::string>{"2002", "2003", "2001", "4001", "2001", "4001"}));
    // The files go away after their records were sent, which may be a little later than the
    // arrival of the last action, hence the second wait.
    EXPECT_TRUE(pump([] { return DMLogManager::loadFileNames().isEmpty(); }));
    EXPECT_EQ(counter("actionWakeupLogGenerated"), 2);
}

TEST_F(LifeCycle, LaunchFinishedCarriesTheAutoLoginPassportAndGoesInRealTime)
{
    LogCenter::sharedCenter().startTrack();
    LogCenterInitExtend::loggingAppFinishLaunching(true);
    ASSERT_TRUE(pump([] { return actions().size() == 1; }));
    EXPECT_EQ(param(actions()[0], "url"), "1002");
    // The passport comes from autoLoginPassport(), not from getPassport(), which would give the
    // fixture's other value.
    EXPECT_EQ(param(actions()[0], "passport"), "auto@example");
    EXPECT_EQ(param(actions()[0], "memo"), R"({"status":1})");
    EXPECT_EQ(counter("actionStartup1LogGenerated"), 1);
}

TEST_F(LifeCycle, UpgradeStatisticIsSentOnceAfterAVersionChange)
{
    auto& config = ConfigurationCenter::sharedCenter();
    auto upgrades = [] { return sample::statistics::receivedWithPathSuffix("/upgradeAction/index.html"); };
    // The sink sees a request before the client has handled the answer. Both counts must be zero
    // before the stored version can be judged.
    auto idle = [] {
        auto& engine = NetRequestManager::sharedManager();
        return engine.getCurrentNetRequestCount() == 0 && engine.waitingCount() == 0;
    };

    // A first launch stores the version and sends nothing.
    config.setPrevVersion(QString());
    LogCenter::sharedCenter().startUpdatingStatistic();
    EXPECT_EQ(config.prevVersion(), config.appVersion());

    config.setPrevVersion("3.5");
    config.setPrevPartner("999");
    // The first attempt is answered with 500, to show that a refused report leaves the previous
    // version in place.
    sample::statistics::answerNext(500);
    LogCenter::sharedCenter().startUpdatingStatistic();
    ASSERT_TRUE(pump([&] { return upgrades().size() == 1 && idle(); }));
    settle();
    EXPECT_EQ(config.prevVersion(), "3.5"); // refused: the next launch tries again
    const auto first = upgrades()[0];  // a copy: upgrades() returns a fresh list
    EXPECT_EQ(param(first, "osver"), "3.5");
    EXPECT_EQ(param(first, "opartner"), "999");
    EXPECT_EQ(param(first, "sver"), config.appVersion().toStdString());

    // This attempt is not refused, so the current version and partner replace the previous ones.
    // The call after it finds equal versions and sends nothing, which leaves two requests in all:
    // the refused one and this one.
    LogCenter::sharedCenter().startUpdatingStatistic();
    ASSERT_TRUE(pump([&] { return config.prevVersion() == config.appVersion(); }));
    EXPECT_EQ(config.prevPartner(), config.partnerID());
    LogCenter::sharedCenter().startUpdatingStatistic();
    settle();
    EXPECT_EQ(upgrades().size(), 2u);
}

TEST_F(LifeCycle, LaunchReportsToTheUsageReporterWithItsKey)
{
    post(platform::ui::UIApplicationDidFinishLaunchingNotification);
    ASSERT_TRUE(pump([] { return !sample::statistics::receivedWithPathSuffix("/stat/usage").empty(); }));
    const auto report = sample::statistics::receivedWithPathSuffix("/stat/usage")[0];
    EXPECT_EQ(param(report, "appkey").size(), 16u);
    EXPECT_EQ(param(report, "event"), "launch");
    EXPECT_TRUE(LogCenter::sharedCenter().lastEnterForegroundDate().has_value());
}

// The hidden page is the client's web view, tested with the application;
// here a page that notes what it was asked to load stands for it.
struct LifeCycleNotedPage : StatisticsWebView {
    // Keeps the address and the timeout of the latest load and fetches nothing, so the test
    // decides itself when the load is finished.
    void loadRequest(const QUrl& u, double t) override { url = u; timeout = t; }
    void stopLoading() override {}
    QUrl url;
    double timeout = 0;
};
struct LifeCycleNotedPages : StatisticsWebViewMaker {
    std::unique_ptr<StatisticsWebView> makeStatisticsWebView() override
    {
        return std::make_unique<LifeCycleNotedPage>();
    }
};

TEST_F(LifeCycle, AWebPageVisitDropsItsPageAMinuteAfterTheLoad)
{
    auto& center = LogCenter::sharedCenter();
    // Must run before a maker is installed below, since it checks that an answer with a valid
    // address creates no page without one.
    center.requestRandomUrlFinished(R"({"url": "http://127.0.0.1:9/page"})");
    EXPECT_FALSE(center.randomWebView()) << "no page without a maker";

    platform::Services::root().install<StatisticsWebViewMaker>(std::make_shared<LifeCycleNotedPages>());
    center.requestRandomUrlFinished(R"({"url": "http://127.0.0.1:9/page"})");
    // A borrowed pointer. The page is dropped when the minute is over, so the checks on it have to
    // come before the clock is advanced.
    auto* page = dynamic_cast<LifeCycleNotedPage*>(center.randomWebView());
    ASSERT_TRUE(page);
    EXPECT_EQ(page->url, QUrl("http://127.0.0.1:9/page"));
    EXPECT_EQ(page->timeout, 15.0);
    // The minute counts from the end of the load, so advancing the clock by 60 seconds after this
    // call is just enough to drop the page.
    center.webViewDidFinishLoad();
    time.advance(60);
    EXPECT_FALSE(center.randomWebView());
    const auto first = center.lastWebStaticsDate();
    ASSERT_TRUE(first.has_value());
    time.advance(5);
    // No page is left at this point. Invalidating again must keep the recorded date; a date taken
    // anew would be five seconds later than the first.
    center.invalidateWebViewStatics();
    EXPECT_EQ(center.lastWebStaticsDate(), first);
}

} // namespace
