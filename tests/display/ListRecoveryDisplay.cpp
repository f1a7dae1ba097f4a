// A channel's list while the service is away and after it is back, on a
// real display: with the service stopped, a filter of the recommended row
// (悬疑 on 电视剧) fails and the page shows its network tip with its retry,
// whole between the head row and the tab bar under the strip of suggested
// videos, holding still (no wait view spinning on); with the service started again
// on its port, the retry fills the list with that filter's albums; and once
// the page is left and opened again, its recommended row marks one title,
// 全部, over the list of all. With the filter panel open (更多分类) the
// recommended row, which takes no tap then, shows its titles dimmed.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

const QPoint kRecoveryHomeTab(109, 740);
const QPoint kRecoverySeriesTab(339, 740);
// The channel page lists its controls, so that the head row is found where
// it shows: under the strip of suggested videos at the list's top, at the
// page's top once the open filter panel has scrolled the strip away.
const QStringList kRecoveryListedControls{QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")};
// 悬疑 in the recommended row, and 更多分类 right of it.
const QString kMystery = QStringLiteral("悬疑");
const QString kRecoveryMoreFilters = QStringLiteral("更多分类");
// Where the head row shows, as 悬疑's centre, and the places below as they
// are when it shows at the page's top (悬疑 at y 97).
constexpr int kMysteryAtTop = 97;
// The recommended row's titles right of 全部 (剧情 ... 内地).
const QRect kRecommendedTitles(280, 86, 500, 22);
// The recommended row, and a line across the top of its titles where only
// the mark (a white pill on the row's grey track) is white.
const QRect kRecommendedRow(196, 78, 634, 40);
constexpr int kMarkLine = 84;
// What a stopped service gives: each request refused.
const QString kRefused = QStringLiteral("request failed: .* Couldn't connect to server");

// The network tip: its red 离线缓存 button (below its words), left of its
// retry at `retry`.
bool listRecoveryTipShown(const QImage& screen, QPoint retry)
{
    const QColor offline = screen.pixelColor(retry + QPoint(-178, 12));
    return offline.red() > 150 && offline.green() < 80 && offline.blue() < 80;
}

// The list's first poster (a vivid picture where the tip or the wait view
// would be plain).
bool listRecoveryPostersShown(const QImage& screen)
{
    const QRect poster(34, 140, 116, 100);
    int vivid = 0;
    for (int y = poster.top(); y <= poster.bottom(); ++y)
        for (int x = poster.left(); x <= poster.right(); ++x)
            vivid += QColor(screen.pixel(x, y)).hsvSaturation() > 90;
    return vivid > poster.width() * poster.height() / 2;
}

// The marks of the recommended row: the runs of white across its titles.
std::vector<std::pair<int, int>> listRecoveryMarks(const QImage& screen, int down)
{
    const QRect row = kRecommendedRow.translated(0, down);
    std::vector<std::pair<int, int>> marks;
    int start = -1;
    for (int x = row.left(); x <= row.right() + 1; ++x) {
        const QColor c = x <= row.right() ? screen.pixelColor(x, kMarkLine + down) : QColor(Qt::black);
        const bool white = std::min({c.red(), c.green(), c.blue()}) >= 250;
        if (white && start < 0)
            start = x;
        if (!white && start >= 0) {
            if (x - start >= 20)
                marks.emplace_back(start, x);
            start = -1;
        }
    }
    return marks;
}

// The darkest grey of the area: a title's ink, or lighter where it is dimmed.
int listRecoveryDarkest(const QImage& screen, const QRect& area)
{
    int darkest = 255;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            darkest = std::min(darkest, qGray(screen.pixel(x, y)));
    return darkest;
}

} // namespace

TEST(ListRecoveryDisplay, AFailedFilterShowsItsTipItsRetryFillsTheListAndTheRowMarksOneTitle)
{
    display::DisplayJourney journey(QStringLiteral("ListRecoveryDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({}, kRecoveryListedControls));
    ASSERT_TRUE(journey.passFirstLaunch());
    // The series lists the service answered for a category ("0": all).
    const auto seriesLists = [&](const QString& category) {
        return journey.serviceRequests(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cat=") + category
                                       + QStringLiteral("&\\S*cateCode=101&\\S* 200$"))
            .size();
    };
    journey.tap(kRecoverySeriesTab);
    // The list of all, once the channel's filters came.
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cat=0&\\S*cateCode=101&")));
    ASSERT_TRUE(journey.waitForScreen(listRecoveryPostersShown));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("series"));

    // The service stops; a filter fails: the tip, and a screen at rest.
    ASSERT_TRUE(journey.stopService());
    journey.tap(journey.controlWithText(kMystery).at);
    ASSERT_TRUE(journey.waitForLog(kRefused));
    EXPECT_TRUE(journey.waitForStill()) << "the failed list does not come to rest (a wait view spinning on?)";
    // Under the strip of suggested videos, the tip shows whole between the
    // head row and the tab bar, its retry too.
    const display::ScreenControl retryShown = journey.networkTipRetry();
    const QPoint retry = retryShown.at;
    EXPECT_TRUE(listRecoveryTipShown(journey.screen(), retry)) << "the failed list shows no network tip";
    journey.step(QStringLiteral("series-failed"), {kRefused});
    ASSERT_TRUE(listRecoveryTipShown(journey.screen(), retry));

    // The service comes back on its port; a tap on the lower fifth of the
    // retry fills the list with the filter's albums. (The list, loaded
    // again by itself once the service answers, may come first: the retry
    // is tapped while it shows.)
    const auto filteredBefore = seriesLists(QStringLiteral("[1-9][0-9]*"));
    ASSERT_TRUE(journey.startServiceAgain());
    // The page asked again by itself while the service was away, its tip shown.
    journey.checkLoggedFailures({kRefused});
    if (journey.networkTipRetryShows())
        journey.tap(display::DisplayJourney::lowerFifth(retryShown));
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) {
        return seriesLists(QStringLiteral("[1-9][0-9]*")) > filteredBefore;
    }, 20)) << "the retry asked for no filtered list";
    EXPECT_TRUE(journey.waitForScreen(listRecoveryPostersShown, 20)) << "the retry did not fill the list";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("series-retried"));
    EXPECT_FALSE(listRecoveryTipShown(journey.screen(), retry));

    // Away and back: the list of all, and one mark in the row, on 全部.
    journey.tap(kRecoveryHomeTab);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("HomeViewController")));
    ASSERT_TRUE(journey.waitForStill());
    const auto allBefore = seriesLists(QStringLiteral("0"));
    journey.tap(kRecoverySeriesTab);
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) {
        return seriesLists(QStringLiteral("0")) > allBefore;
    }, 20));
    ASSERT_TRUE(journey.waitForScreen(listRecoveryPostersShown, 20));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("series-again"));
    const display::ScreenControl mystery = journey.controlWithText(kMystery);
    ASSERT_FALSE(mystery.area.isEmpty());
    const int down = mystery.at.y() - kMysteryAtTop;
    const auto marks = listRecoveryMarks(journey.screen(), down);
    ASSERT_EQ(marks.size(), 1u) << "the recommended row marks " << marks.size() << " titles";
    EXPECT_LT(marks.front().first, 236);
    EXPECT_GT(marks.front().second, 236) << "the mark is not on 全部";

    // The panel opens: the row under it takes no tap and looks dimmed.
    const int liveInk = listRecoveryDarkest(journey.screen(), kRecommendedTitles.translated(0, down));
    journey.tap(journey.controlWithText(kRecoveryMoreFilters).at);
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return !listRecoveryPostersShown(s); }));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("series-panel-open"));
    // The open panel has scrolled the strip away: the row shows at the top.
    EXPECT_GT(listRecoveryDarkest(journey.screen(), kRecommendedTitles), liveInk + 40)
        << "the recommended row looks live under the open panel";
}
