// A channel page's filters on a real display: the head panel's 更多分类
// opens the body panel over the list, a filter tapped there loads the list
// again, and once the panel is closed (by its arrow, or by a new load on
// coming back to the channel) the posters under it show and take the taps.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

const QPoint kFilms(224, 740);
const QPoint kSeries(339, 740);
const QPoint kMoreFilters(965, 95);
// 内地 in the body panel's area row; the first poster's top when it is shut.
const QPoint kMainland(145, 152);
// The part of the list the open body panel covers: the first row's posters.
const QRect kPanelArea(20, 135, 1000, 60);
// The head panel's 更多分类 button with its arrow.
const QRect kMoreFiltersButton(925, 80, 95, 32);

// Posters are vivid pictures; the panel is light grey with a few words.
int channelVividPixels(const QImage& screen, const QRect& area)
{
    int vivid = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            vivid += QColor(screen.pixel(x, y)).hsvSaturation() > 90;
    return vivid;
}

bool channelPostersShown(const QImage& screen)
{
    return channelVividPixels(screen, kPanelArea) > kPanelArea.width() * kPanelArea.height() / 2;
}

bool channelBodyPanelShown(const QImage& screen)
{
    return channelVividPixels(screen, kPanelArea) < kPanelArea.width() * kPanelArea.height() / 20;
}

// Whether the screen shows `part` at `area`, or up to two points lower: each
// new load that shuts the body panel moves the list a point down.
bool channelShowsAt(const QImage& screen, const QImage& part, const QRect& area)
{
    for (int dy = 0; dy <= 2; ++dy)
        if (screen.copy(area.translated(0, dy)) == part)
            return true;
    return false;
}

} // namespace

TEST(ChannelDisplay, TheFilterPanelOpensTakesItsTapsAndLeavesThePostersWhenShut)
{
    display::DisplayJourney journey(QStringLiteral("ChannelDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    const auto detailPages = [&] { return journey.logLines(QStringLiteral("appeared MidPageDetailsViewController$")).size(); };

    journey.tap(kFilms);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController")));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json")));
    ASSERT_TRUE(journey.waitForScreen(channelPostersShown));
    journey.waitForStill();
    journey.step(QStringLiteral("films"));
    const QImage shutButton = journey.screen().copy(kMoreFiltersButton);

    // Open: the body panel covers the first posters and takes the tap on 内地.
    journey.tap(kMoreFilters);
    ASSERT_TRUE(journey.waitForScreen(channelBodyPanelShown));
    journey.waitForStill();
    journey.step(QStringLiteral("films-more-filters"));
    journey.tap(kMainland);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]area=5&")));
    journey.waitForStill();
    journey.step(QStringLiteral("films-mainland"));
    EXPECT_TRUE(channelBodyPanelShown(journey.screen()));
    EXPECT_EQ(detailPages(), 0) << "the tap on 内地 opened the poster under the panel";

    // Shut by its arrow: the posters show again where the panel was.
    journey.tap(kMoreFilters);
    EXPECT_TRUE(journey.waitForScreen(channelPostersShown));
    journey.waitForStill();
    journey.step(QStringLiteral("films-shut"));
    EXPECT_TRUE(channelShowsAt(journey.screen(), shutButton, kMoreFiltersButton)) << "the arrow does not say shut";

    // Open, then away to another channel and back: the new load shuts the
    // panel, and the list shows whole under its shut arrow.
    journey.tap(kMoreFilters);
    ASSERT_TRUE(journey.waitForScreen(channelBodyPanelShown));
    journey.waitForStill();
    journey.tap(kSeries);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=101&")));
    journey.waitForStill();
    journey.step(QStringLiteral("series"));
    const auto filmLoads = [&] {
        return journey.serviceRequests(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=100&")).size();
    };
    const auto loadsBefore = filmLoads();
    journey.tap(kFilms);
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) { return filmLoads() > loadsBefore; }));
    journey.waitForStill();
    journey.step(QStringLiteral("films-again"));
    const QImage again = journey.screen();
    EXPECT_TRUE(channelShowsAt(again, shutButton, kMoreFiltersButton)) << "the arrow does not say shut";
    EXPECT_TRUE(channelPostersShown(again)) << "the body panel is still drawn over the list";

    // What shows there takes the tap: the first poster opens its page.
    ASSERT_EQ(detailPages(), 0);
    journey.tap(kMainland);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController")));
    journey.waitForStill();
    journey.step(QStringLiteral("first-poster"));
}
