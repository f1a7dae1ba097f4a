// What a user does while the sample service is away, on a real display,
// the service stopped and started again on its port: a comment posted
// during the outage is said to have failed and its text stays in the
// composer, and posted again once the service is back it is listed; a play
// history record deleted during the outage stays gone from the service's
// list once the service is back and the list is shown again. And a tap on
// the tab bar right after 立即缓存 of the download sheet reaches the tab bar.
#include "driver/DisplayJourney.h"
#include "driver/PersonalCentre.h"

#include <gtest/gtest.h>

namespace {

// The comment composer's text box and its 立即发表 button.
const QPoint kOutageComposerText(500, 280);
const QPoint kOutagePost(748, 68);
const QString kOutageComment = QStringLiteral("Said during the outage");
// What a stopped service gives: each request refused.
const QString kOutageRefused = QStringLiteral("request failed: ");
// The personal centre's lists' edit button.
const QPoint kOutageEditButton(974, 101);
// The delete mark of the history page's first record, in edit mode.
const QPoint kOutageFirstRecordDelete(324, 154);

// The composer over the page: white where its text box is.
bool outageComposerShown(const QImage& screen)
{
    return screen.pixel(500, 200) == qRgb(255, 255, 255);
}

// The comment list's first row, left of where the composer lies.
const QRect kOutageFirstComment(50, 425, 125, 60);

} // namespace

TEST(OutageActionsDisplay, ACommentPostedDuringAnOutageKeepsItsTextAndIsListedWhenPostedAgain)
{
    display::DisplayJourney journey(QStringLiteral("OutageComment"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    const QRect video = display::DisplayJourney::detailPageVideo();
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    ASSERT_TRUE(journey.passFirstLaunch(video));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));
    ASSERT_TRUE(journey.logInAtTheCommentField());
    journey.tap(kOutageComposerText);
    journey.type(kOutageComment);
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("comment-typed"));

    // Away: the posting fails, says so, and the composer keeps the text.
    ASSERT_TRUE(journey.stopService());
    journey.tap(kOutagePost);
    EXPECT_TRUE(journey.waitForLog(QStringLiteral("toast shown: 网络不给力，评论发表失败"), 20))
        << "the failed posting was not said";
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("comment-failed"), {kOutageRefused});
    const QImage failed = journey.screen();
    ASSERT_TRUE(outageComposerShown(failed)) << "the composer closed on a failed posting";
    journey.tap(kOutageComposerText);
    journey.controlKey("a");
    journey.controlKey("c");
    // The copy is waited for, not read at once (nothing was copied before).
    QString kept;
    static_cast<void>(display::waitUntil([&] { return !(kept = journey.clipboardText()).isEmpty(); }, 10));
    EXPECT_EQ(kept, kOutageComment) << "the composer lost the text";

    // Back: posted again, the service keeps it and the list shows it.
    ASSERT_TRUE(journey.startServiceAgain());
    journey.tap(kOutagePost);
    ASSERT_TRUE(journey.waitForRequest(
        QStringLiteral("^POST /uservideo/reply/save\\.do\\?content=Said during the outage&\\S* 200$"), 20))
        << "the comment did not reach the service";
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return !outageComposerShown(s); }))
        << "the composer stayed after the comment was posted";
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("comment-posted"));
    // The list's first row is the comment now (the row the failure left
    // there moved down).
    EXPECT_NE(journey.screen().copy(kOutageFirstComment), failed.copy(kOutageFirstComment))
        << "the posted comment is not listed";
}

TEST(OutageActionsDisplay, AHistoryRecordDeletedDuringAnOutageStaysGone)
{
    display::DisplayJourney journey(QStringLiteral("OutageHistory"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(display::seedHistoryOfTwoSeries(journey.serviceUrl()));
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    ASSERT_TRUE(display::logInAtTheCentre(journey));
    journey.tap(display::kCentreHistoryRow);
    ASSERT_TRUE(journey.waitForScreen(display::centreHistoryRecordShown, 20)) << "the history page lists nothing";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("history"));

    // Away: the first record deleted in edit mode; leaving the mode sends it.
    ASSERT_TRUE(journey.stopService());
    journey.tap(kOutageEditButton);
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("history-editing"));
    journey.tap(kOutageFirstRecordDelete); // Harbour Watch 2, the newest
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kOutageEditButton);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("request failed: GET \\S+/passport/his/del\\.json "), 20))
        << "the removal was not sent";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("history-deleted"), {kOutageRefused});

    // Back: the list shown again sends the removal first; the record stays
    // gone from the service's list and from the page.
    ASSERT_TRUE(journey.startServiceAgain());
    journey.tap(display::kCentreFavouritesRow);
    ASSERT_TRUE(journey.waitForStill());
    const int listsBefore = int(journey.serviceRequests(QStringLiteral("^GET /passport/his/list\\.json\\S* 200$")).size());
    journey.tap(display::kCentreHistoryRow);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /passport/his/list\\.json\\S* 200$"), 20, listsBefore + 1))
        << "the history was not asked for again";
    ASSERT_TRUE(journey.waitForScreen(display::centreHistoryRecordShown, 20));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("history-again"));
    display::expectNewestOfTwoSeriesRemoved(journey);
}

// The download sheet's 立即缓存 sends its badge flying to the tab bar's
// 离线缓存 before the sheet goes: a tap on the tab bar meanwhile reaches it.
TEST(OutageActionsDisplay, ATapOnTheTabBarRightAfterTheDownloadSheetsCommitReachesIt)
{
    display::DisplayJourney journey(QStringLiteral("OutageTabBar"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    const QRect video = display::DisplayJourney::detailPageVideo();
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    ASSERT_TRUE(journey.passFirstLaunch(video));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));
    // The tenth episode chosen in the download sheet.
    ASSERT_TRUE(journey.chooseDownloads({10}));
    journey.tap(QPoint(510, 512)); // 立即缓存
    journey.tap(QPoint(977, 740)); // 离线缓存, at once
    EXPECT_TRUE(journey.waitForAppeared(QStringLiteral("DownloadViewController"), 10))
        << "the tab bar did not take the tap: "
        << journey.logLines(QStringLiteral("touch ended at 977,740")).join(QLatin1Char('\n')).toStdString();
    ASSERT_TRUE(journey.waitForStill(15));
    journey.step(QStringLiteral("downloads"));
}
