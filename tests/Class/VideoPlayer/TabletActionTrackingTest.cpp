/*
 * Checks how the tablet's play tracking keeps its last action code, its item descriptions and its
 * debug reports. The code, the descriptions, the viewer and the switches are reached through free
 * functions and shared objects, so they outlive a single test. The fixture therefore turns the
 * debug switches off, puts the earlier viewer back and removes alerts after each test.
 * Descriptions and reports depend on the debug switches, while the action code is tested without
 * them.
 */
#include "Class/VideoPlayer/QMVideoPlayerTracker+QM_iPad.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Testing.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace QM_iPad;

namespace {

// Keeps both calls that one dictionary report makes: the whole item, and the key it is shown
// under.
struct ViewerDouble : TrackReportViewer {
    void reportLogItem(const TrackReportItem& item) override { reported << item; }
    void showLog(const TrackReportItem& item) override { shown << item.key; }
    QList<TrackReportItem> reported;
    QStringList shown;
};

struct TabletTrackingTest : ::testing::Test {
    // Alerts closed by earlier tests of this binary may still wait for their
    // deletion: they go first, so that only this test's alerts are counted.
    void SetUp() override { removeAlerts(); }
    void TearDown() override
    {
        setDebugReport(false);
        setReportViewer(savedViewer); // the installed viewer, if any, stays
        removeAlerts();
    }
    static void removeAlerts()
    {
        for (auto* alert : platform::ui::uitest::findViews<platform::ui::AlertView>())
            alert->deleteLater();
        // deleteLater only posts an event. Delivering it here destroys the alerts now, including
        // ones already waiting, without running an event loop.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void setDebugReport(bool on)
    {
        ConfigurationCenter::sharedCenter().setIsDebug(on);
        platform::UserDefaults::standard().setBool(on, QStringLiteral("Debug_MasterSwitch"));
        platform::UserDefaults::standard().setBool(on, QStringLiteral("Debug_PlayerLocalReport"));
    }
    // Declared first, so it is in place before the tracker and the viewer are fetched, and is
    // destroyed after them.
    testing_support::TemporaryHome home;
    QMVideoPlayerTracker& tracker = QMVideoPlayerTracker::currentPlayerTracker();
    std::shared_ptr<TrackReportViewer> savedViewer = reportViewer();
};

TEST_F(TabletTrackingTest, OnlyPlayActionCodesAreKept)
{
    EXPECT_EQ(playActionCode(), 100000);
    // The order matters, as each row starts from the code the row before left: 100006 and 99999
    // are refused and leave 100003, then 100001 replaces it.
    const struct {
        int code;
        int kept;
    } cases[] = {{100003, 100003}, {100006, 100003}, {99999, 100003}, {100001, 100001}, {100005, 100005}};
    for (const auto& c : cases) {
        videoPlayerActionTrack(tracker, c.code);
        EXPECT_EQ(playActionCode(), c.kept) << c.code;
    }
    // Sending puts the code back to 100000, the value this test also expects at its start.
    actualSendPlayActionTracker(tracker);
    EXPECT_EQ(playActionCode(), 100000);
}

TEST_F(TabletTrackingTest, DescriptionsAreKeptOnlyWithTheDebugSwitch)
{
    // Set while the switch is still off, so it is dropped: turning the switch on afterwards does
    // not bring it back.
    setTrackItem(QStringLiteral("vid"), QStringLiteral("视频"));
    setDebugReport(true);
    EXPECT_EQ(trackItemDescription(QStringLiteral("vid")), std::nullopt);
    setTrackItem(QStringLiteral("vid"), QStringLiteral("视频"));
    setTrackItem(QStringLiteral("other"), QStringLiteral("视频")); // one description, one key
    setTrackItem(QStringLiteral("vid"), QStringLiteral("视频编号")); // replaces
    EXPECT_EQ(trackItemDescription(QStringLiteral("vid")), QStringLiteral("视频编号"));
    EXPECT_EQ(trackItemDescription(QStringLiteral("other")), std::nullopt);
    setDebugReport(false);
    EXPECT_EQ(trackItemDescription(QStringLiteral("vid")), std::nullopt);
}

TEST_F(TabletTrackingTest, ReportsADictionaryToTheViewerAndATextInAnAlert)
{
    auto viewer = std::make_shared<ViewerDouble>();
    setReportViewer(viewer);
    reportLog(QStringLiteral("title"), QVariantMap{{"vid", 5}});
    EXPECT_TRUE(viewer->reported.isEmpty()); // switch off

    setDebugReport(true);
    setTrackItem(QStringLiteral("vid"), QStringLiteral("视频"));
    reportLog(QStringLiteral("QF"), QVariantMap{{"vid", 5}, {"cateCode", "200"}});
    ASSERT_EQ(viewer->reported.size(), 1);
    EXPECT_EQ(viewer->shown, QStringList{"QF"});
    const TrackReportItem& item = viewer->reported[0];
    // QVariantMap iterates in key order, so cateCode comes first and vid is cell 1, with the
    // number 5 turned into the text "5".
    ASSERT_EQ(item.cells.size(), 2);
    EXPECT_EQ(item.cells[1].key, "vid");
    EXPECT_EQ(item.cells[1].value, QVariant(QStringLiteral("5")));
    EXPECT_EQ(item.cells[1].description, QStringLiteral("视频"));

    // Alerts an earlier test of the process left up do not count.
    const auto before = platform::ui::uitest::findViews<platform::ui::AlertView>();
    reportLog(QStringLiteral("提示"), QStringLiteral("一段文字"));
    std::vector<platform::ui::AlertView*> alerts;
    for (auto* alert : platform::ui::uitest::findViews<platform::ui::AlertView>())
        if (std::find(before.begin(), before.end(), alert) == before.end())
            alerts.push_back(alert);
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->message(), QStringLiteral("一段文字"));
    EXPECT_NE(platform::ui::uitest::findButtonWithTitle(QStringLiteral("确定")), nullptr);
}

} // namespace
