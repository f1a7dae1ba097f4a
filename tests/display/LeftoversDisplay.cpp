// What moves, animates or hides leaves nothing where it was drawn: after
// each change below the screen holds what a whole paint of it shows. The
// tab bar switching channels, the filter panel of 电视剧 opened and shut,
// its sort row choosing the newest, the home carousel turning by itself,
// and the search's popover of hints shown and gone.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

// Painted whole on a signal, and its controls listed on another: the head
// row shows under the strip of suggested videos at the top of the list, at
// the page's top once the open filter panel has scrolled the strip away.
const QStringList kWholePaintOnSignal{QStringLiteral("NIMB_WHOLE_PAINT_ON_SIGNAL=1"),
                                      QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")};
// The tab bar's channels.
const QPoint kLeftoversHomeTab(109, 740);
const QPoint kFilmsTab(224, 740);
const QPoint kLeftoversSeriesTab(339, 740);
const QPoint kShowsTab(454, 740);
const QPoint kCartoonsTab(569, 740);
// A channel's head panel: its 更多分类 and the newest first of its sort row.
const QString kLeftoversMoreFilters = QStringLiteral("更多分类");
const QString kLeftoversNewest = QStringLiteral("最新");
// The home page's focus carousel, which turns by itself.
const QRect kCarousel(0, 76, 1024, 340);

// A channel's list shows its posters (vivid pictures) over its first row,
// not the loading row: a screen that holds still meanwhile is only slow.
bool leftoversPostersShown(const QImage& screen)
{
    const QRect row(20, 135, 1000, 60);
    int vivid = 0;
    for (int y = row.top(); y <= row.bottom(); y += 2)
        for (int x = row.left(); x <= row.right(); x += 2)
            vivid += QColor(screen.pixel(x, y)).hsvSaturation() > 90;
    return vivid > row.width() * row.height() / 8;
}

} // namespace

TEST(LeftoversDisplay, TheTabBarTheFilterPanelAndTheSortRowLeaveNothingBehind)
{
    display::DisplayJourney journey(QStringLiteral("LeftoversChannels"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({}, kWholePaintOnSignal));
    ASSERT_TRUE(journey.passFirstLaunch());
    // A list may be loaded again as the channel's topics come, its posters
    // shown anew as their pictures come: the posters are waited for at rest.
    const auto postersAtRest = [&] {
        return journey.waitForScreen(leftoversPostersShown, 20) && journey.waitForStill(10, 1500)
            && journey.waitForScreen(leftoversPostersShown, 20);
    };

    journey.tap(kLeftoversSeriesTab);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=101&")));
    ASSERT_TRUE(postersAtRest());
    EXPECT_TRUE(journey.noLeftovers(QStringLiteral("series")));
    for (int round = 0; round < 4; ++round) {
        journey.tap(journey.controlWithText(kLeftoversMoreFilters).at);
        EXPECT_TRUE(journey.noLeftovers(QStringLiteral("series-panel-open-%1").arg(round)));
        journey.tap(journey.controlWithText(kLeftoversMoreFilters).at);
        EXPECT_TRUE(journey.noLeftovers(QStringLiteral("series-panel-shut-%1").arg(round)));
    }
    journey.step(QStringLiteral("series-panel-shut"));

    journey.tap(journey.controlWithText(kLeftoversNewest).at);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=101&\\S*[?&]o=1&")));
    EXPECT_TRUE(journey.noLeftovers(QStringLiteral("series-newest")));
    journey.step(QStringLiteral("series-newest"));

    const std::pair<const char*, QPoint> tabs[] = {
        {"films", kFilmsTab}, {"shows", kShowsTab}, {"cartoons", kCartoonsTab}, {"series-again", kLeftoversSeriesTab}};
    for (const auto& [name, tab] : tabs) {
        journey.tap(tab);
        EXPECT_TRUE(postersAtRest()) << name;
        EXPECT_TRUE(journey.noLeftovers(QLatin1String(name)));
    }
    journey.tap(kLeftoversHomeTab);
    EXPECT_TRUE(journey.noLeftovers(QStringLiteral("home"), kCarousel));
    journey.step(QStringLiteral("home"));
}

TEST(LeftoversDisplay, TheCarouselAndThePopoverOfHintsLeaveNothingBehind)
{
    display::DisplayJourney journey(QStringLiteral("LeftoversCarousel"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({}, kWholePaintOnSignal));
    ASSERT_TRUE(journey.passFirstLaunch());

    // Each turn by itself (every five seconds), once it has come to rest.
    for (int turn = 0; turn < 3; ++turn) {
        ASSERT_TRUE(journey.waitForStillBesides(QRect(), 15));
        ASSERT_FALSE(journey.nextChange(journey.screen(), 15).isEmpty()) << "the carousel did not turn";
        EXPECT_TRUE(journey.noLeftovers(QStringLiteral("carousel-%1").arg(turn)));
    }
    journey.step(QStringLiteral("carousel"));

    // The search's hints: a popover under the field as a word is typed, and
    // gone when the field is emptied. The carousel turns on under the
    // search's dimmed overlay: its place is left out.
    journey.tap(QPoint(743, 47)); // 搜索
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hot\\.json")));
    EXPECT_TRUE(journey.noLeftovers(QStringLiteral("search"), kCarousel));
    journey.type(QStringLiteral("Mo"));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hint\\.json\\S*key=Mo")));
    EXPECT_TRUE(journey.noLeftovers(QStringLiteral("hints"), kCarousel));
    journey.step(QStringLiteral("hints"));
    journey.key("BackSpace");
    journey.key("BackSpace");
    EXPECT_TRUE(journey.noLeftovers(QStringLiteral("hints-gone"), kCarousel));
    journey.step(QStringLiteral("hints-gone"));
}
