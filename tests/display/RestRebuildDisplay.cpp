// Pages rebuilt after a rest. At rest the client lets the views of the
// pages not shown go (the journeys ask for the rest at once); shown again,
// each page builds them anew and looks as it did. A new user's series page
// keeps its strip of suggested videos and its head panel's recommended row;
// and each page of the tab bar, for a new user and a returning one, shows
// again what it showed before.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

const QStringList kRestsOnSignal{QStringLiteral("NIMB_REST_ON_SIGNAL=1")};
const QPoint kRestHomeTab(109, 740);
const QPoint kRestFilmsTab(224, 740);
const QPoint kRestSeriesTab(339, 740);
const QPoint kRestShowsTab(454, 740);
const QPoint kRestCartoonsTab(569, 740);
const QPoint kRestRankTab(799, 740);
const QPoint kRestDownloadsTab(977, 740);
const QRect kRestCarousel = display::DisplayJourney::homeCarousel();
// The downloads page's capacity: the machine's disk, which others fill.
const QRect kRestCapacity(0, 632, 1024, 80);

// The series page scrolled to its top: the strip of suggested videos (vivid
// posters) across the top of the list, and under it the head panel's
// recommended row (全部 剧情 爱情 …: dark words on light grey, no poster).
const QRect kRestStrip(22, 90, 980, 170);
const QRect kRestRecommendedRow(280, 315, 540, 30);

int restVividPixels(const QImage& screen, const QRect& area)
{
    int vivid = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            vivid += QColor(screen.pixel(x, y)).hsvSaturation() > 90;
    return vivid;
}

bool restStripShown(const QImage& screen)
{
    return restVividPixels(screen, kRestStrip) > kRestStrip.width() * kRestStrip.height() / 2;
}

bool restRecommendedRowShown(const QImage& screen)
{
    return restVividPixels(screen, kRestRecommendedRow) < 50
        && display::DisplayJourney::darkPixels(screen, kRestRecommendedRow) > 400;
}

// The tab bar shows `tab` chosen (its blue box): the page it chose is
// drawn with it, however long a busy machine keeps the screen as it was.
bool restTabChosen(const QImage& screen, QPoint tab)
{
    const QColor box(screen.pixel(tab.x() - 40, tab.y() + 20));
    return box.blue() > box.red() + 60;
}

// The downloads page, whose tab has no box: its capacity bar's orange.
bool restDownloadsShown(const QImage& screen, QPoint)
{
    const QColor bar(screen.pixel(130, 656));
    return bar.red() > 200 && bar.blue() < 100;
}

void eachTabPageShowsAgainAfterARest(bool returning)
{
    display::DisplayJourney journey(returning ? QStringLiteral("RestRebuildReturning")
                                              : QStringLiteral("RestRebuildNew"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startAs(returning, kRestsOnSignal));

    const struct {
        const char* page;
        QPoint tab;
        QRect moving;
        QPoint away; // the tab shown while it rests
        bool (*shown)(const QImage&, QPoint tab) = restTabChosen;
    } pages[] = {
        // A new user's first tap on a channel is the one that left the
        // series page without its strip and recommended row: it comes first.
        {"series", kRestSeriesTab, {}, kRestRankTab},
        {"home", kRestHomeTab, kRestCarousel, kRestRankTab},
        {"films", kRestFilmsTab, {}, kRestRankTab},
        {"shows", kRestShowsTab, {}, kRestRankTab},
        {"cartoons", kRestCartoonsTab, {}, kRestRankTab},
        {"rank", kRestRankTab, {}, kRestFilmsTab},
        {"downloads", kRestDownloadsTab, kRestCapacity, kRestRankTab, restDownloadsShown},
    };
    for (const auto& p : pages) {
        SCOPED_TRACE(p.page);
        const QString name = QLatin1String(p.page);
        const auto choose = [&](QPoint tab, bool (*shown)(const QImage&, QPoint)) {
            journey.tap(tab);
            return journey.waitForScreen([&](const QImage& screen) { return shown(screen, tab); }, 20);
        };
        ASSERT_TRUE(choose(p.tab, p.shown));
        // Its list loaded, and the pictures in it: a screen that holds
        // still for long.
        ASSERT_TRUE(journey.waitForStillBesides(p.moving, 20, 2000));
        const display::DisplayJourney::ShownScreen before = journey.shownScreen(p.moving);
        ASSERT_FALSE(before.picture.isNull());
        journey.step(name);

        ASSERT_TRUE(choose(p.away, restTabChosen));
        ASSERT_TRUE(journey.waitForStillBesides(QRect(), 20, 1000));
        ASSERT_TRUE(journey.rest());
        ASSERT_TRUE(choose(p.tab, p.shown));
        ASSERT_TRUE(journey.waitForStillBesides(p.moving, 20, 2000));
        EXPECT_TRUE(journey.showsAgain(name + QStringLiteral("-after-rest"), before, p.moving));
        journey.step(name + QStringLiteral("-after-rest"));
    }
}

} // namespace

TEST(RestRebuildDisplay, ANewUsersSeriesPageComesBackWholeAfterARest)
{
    display::DisplayJourney journey(QStringLiteral("RestRebuildSeries"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({}, kRestsOnSignal));
    ASSERT_TRUE(journey.passFirstLaunch());

    journey.tap(kRestSeriesTab);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=101&")));
    ASSERT_TRUE(journey.waitForStill(20, 2000));
    journey.step(QStringLiteral("series"));

    journey.tap(kRestFilmsTab);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=100&")));
    ASSERT_TRUE(journey.waitForStill(20, 2000));
    journey.step(QStringLiteral("films"));
    ASSERT_TRUE(journey.rest());

    journey.tap(kRestSeriesTab);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=101&"), 20, 2));
    ASSERT_TRUE(journey.waitForStill(20, 2000));
    journey.step(QStringLiteral("series-after-rest"));
    const QImage again = journey.screen();
    EXPECT_TRUE(restStripShown(again)) << "the strip of suggested videos went";
    EXPECT_TRUE(restRecommendedRowShown(again)) << "the recommended row went";
}

TEST(RestRebuildDisplay, ANewUsersTabPagesShowAgainAfterARest)
{
    eachTabPageShowsAgainAfterARest(false);
}

TEST(RestRebuildDisplay, AReturningUsersTabPagesShowAgainAfterARest)
{
    eachTabPageShowsAgainAfterARest(true);
}
