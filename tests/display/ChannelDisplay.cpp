// A channel page on a real display. Its filters: the head panel's 更多分类
// opens the body panel over the list, a filter tapped there loads the list
// again, and once the panel is closed (by its arrow, or by a new load on
// coming back to the channel) the posters under it show and take the taps.
// Its list, scrolled far down into its second page: a new order, or a
// return from another channel, loads it again from its first page, and the
// screen shows its posters.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

const QPoint kFilms(224, 740);
const QPoint kNewest(55, 97);
const QPoint kSeries(339, 740);
const QString kMoreFilters = QStringLiteral("更多分类");
// The channel page lists its controls, so that the head row is found where
// it shows: under the strip of suggested videos at the list's top, at the
// page's top once the open body panel has scrolled the strip away.
const QStringList kListedControls{QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")};
// The head row, as placed by its 更多分类 button (centre and area).
struct ChannelHead {
    QPoint moreFilters;
    QRect moreFiltersButton;
    // 内地 in the body panel's area row; the first poster's top when it is shut.
    QPoint mainland() const { return QPoint(145, moreFilters.y() + 57); }
    // The part of the list the open body panel covers: the first row's posters.
    QRect panelArea() const { return QRect(20, moreFilters.y() + 40, 1000, 60); }
};
ChannelHead channelHead(display::DisplayJourney& journey)
{
    const display::ScreenControl button = journey.controlWithText(kMoreFilters);
    return {button.at, button.area};
}

// Posters are vivid pictures; the panel is light grey with a few words.
int channelVividPixels(const QImage& screen, const QRect& area)
{
    int vivid = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            vivid += QColor(screen.pixel(x, y)).hsvSaturation() > 90;
    return vivid;
}

bool channelPostersShown(const QImage& screen, const QRect& panelArea)
{
    return channelVividPixels(screen, panelArea) > panelArea.width() * panelArea.height() / 2;
}

// Posters over most of the list's area (not an empty stretch past its end).
bool channelListShown(const QImage& screen)
{
    const QRect list(20, 130, 1000, 560);
    return channelVividPixels(screen, list) > list.width() * list.height() / 4;
}

bool channelBodyPanelShown(const QImage& screen, const QRect& panelArea)
{
    return channelVividPixels(screen, panelArea) < panelArea.width() * panelArea.height() / 20;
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
    ASSERT_TRUE(journey.startClient({}, kListedControls));
    ASSERT_TRUE(journey.passFirstLaunch());
    const auto detailPages = [&] { return journey.logLines(QStringLiteral("appeared MidPageDetailsViewController$")).size(); };
    // A tap on the head row's 更多分类, and the screen still once it changed.
    const auto tapMoreFilters = [&](const ChannelHead& head) {
        const QImage before = journey.screen();
        journey.tap(head.moreFilters);
        return !journey.nextChange(before, 10).isEmpty() && journey.waitForStill();
    };

    journey.tap(kFilms);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController")));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json")));
    ASSERT_TRUE(journey.waitForScreen(channelListShown));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("films"));
    const ChannelHead shut = channelHead(journey);
    ASSERT_FALSE(shut.moreFiltersButton.isEmpty());
    ASSERT_TRUE(channelPostersShown(journey.screen(), shut.panelArea()));
    const QImage shutButton = journey.screen().copy(shut.moreFiltersButton);

    // Open: the body panel covers the first posters and takes the tap on 内地.
    ASSERT_TRUE(tapMoreFilters(shut));
    const ChannelHead open = channelHead(journey);
    ASSERT_TRUE(journey.waitForScreen([&](const QImage& screen) { return channelBodyPanelShown(screen, open.panelArea()); }));
    journey.step(QStringLiteral("films-more-filters"));
    journey.tap(open.mainland());
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]area=5&")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("films-mainland"));
    EXPECT_TRUE(channelBodyPanelShown(journey.screen(), open.panelArea()));
    EXPECT_EQ(detailPages(), 0) << "the tap on 内地 opened the poster under the panel";

    // Shut by its arrow: the posters show again where the panel was.
    ASSERT_TRUE(tapMoreFilters(open));
    const ChannelHead shutAgain = channelHead(journey);
    EXPECT_TRUE(journey.waitForScreen([&](const QImage& screen) { return channelPostersShown(screen, shutAgain.panelArea()); }));
    journey.step(QStringLiteral("films-shut"));
    EXPECT_TRUE(channelShowsAt(journey.screen(), shutButton, shutAgain.moreFiltersButton)) << "the arrow does not say shut";

    // Open, then away to another channel and back: the new load shuts the
    // panel, and the list shows whole under its shut arrow.
    ASSERT_TRUE(tapMoreFilters(shutAgain));
    const ChannelHead openAgain = channelHead(journey);
    ASSERT_TRUE(journey.waitForScreen([&](const QImage& screen) { return channelBodyPanelShown(screen, openAgain.panelArea()); }));
    journey.tap(kSeries);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=101&")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("series"));
    const auto filmLoads = [&] {
        return journey.serviceRequests(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=100&")).size();
    };
    const auto loadsBefore = filmLoads();
    journey.tap(kFilms);
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) { return filmLoads() > loadsBefore; }));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("films-again"));
    const QImage again = journey.screen();
    const ChannelHead back = channelHead(journey);
    EXPECT_TRUE(channelShowsAt(again, shutButton, back.moreFiltersButton)) << "the arrow does not say shut";
    EXPECT_TRUE(channelPostersShown(again, back.panelArea())) << "the body panel is still drawn over the list";

    // What shows there takes the tap: the first poster opens its page.
    ASSERT_EQ(detailPages(), 0);
    journey.tap(back.mainland());
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController")));
    // Its first episode plays inline.
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("first-poster"));
}

TEST(ChannelDisplay, AListFarDownLoadedAgainShowsItsPosters)
{
    display::DisplayJourney journey(QStringLiteral("ChannelListDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    const auto loads = [&](const QString& query) {
        return journey.serviceRequests(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=100&\\S*") + query)
            .size();
    };
    const QString firstPage = QStringLiteral("[?&]page=1&");
    const QString secondPage = QStringLiteral("[?&]page=2&");
    // Down to the end of the list, a pull past it for the next page, and
    // down to the end of that.
    const auto intoTheSecondPage = [&] {
        const auto secondPages = loads(secondPage);
        QImage last;
        for (int drags = 0; drags < 8 && journey.screen() != last; ++drags) {
            last = journey.screen();
            journey.drag(QPoint(500, 650), QPoint(500, 150), 12, 250);
            if (!journey.waitForStill())
                return false;
        }
        journey.drag(QPoint(500, 650), QPoint(500, 250), 20, 800);
        if (!journey.waitForScreen([&](const QImage&) { return loads(secondPage) > secondPages; }))
            return false;
        for (int drags = 0; drags < 3; ++drags) {
            journey.drag(QPoint(500, 650), QPoint(500, 150), 12, 250);
            if (!journey.waitForStill())
                return false;
        }
        return true;
    };

    journey.tap(kFilms);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=100&")));
    ASSERT_TRUE(journey.waitForScreen(channelListShown));
    ASSERT_TRUE(journey.waitForStill());

    // The newest first, chosen far down: the list loads from its first
    // page in that order (the channel's topics, which came meanwhile, left
    // the page its order filter).
    ASSERT_TRUE(intoTheSecondPage());
    journey.step(QStringLiteral("films-second-page"));
    const QString newestFirstPage = QStringLiteral("[?&]o=1&page=1&");
    const auto newestLoads = loads(newestFirstPage);
    journey.tap(kNewest);
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return loads(newestFirstPage) > newestLoads; }))
        << "the newest first were not asked for";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("films-newest"));
    EXPECT_TRUE(channelListShown(journey.screen())) << "no posters after a new order";

    // Away to another channel and back, far down: the same.
    ASSERT_TRUE(intoTheSecondPage());
    journey.tap(kSeries);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=101&")));
    ASSERT_TRUE(journey.waitForStill());
    const auto firstPages = loads(firstPage);
    journey.tap(kFilms);
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) { return loads(firstPage) > firstPages; }));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("films-again"));
    EXPECT_TRUE(channelListShown(journey.screen())) << "no posters after coming back to the channel";
}
