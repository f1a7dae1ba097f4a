// A mouse wheel on a real display: notches of X's wheel buttons (4 and 5
// down and up, 6 and 7 sideways, or 4 and 5 with Shift held) scroll the
// client's pages as a finger's drag does. The home page scrolls, its theme
// strip moves across with Shift, its banner a page per notch; a channel's
// grid moves, and a list longer than a page, wheeled on at its end, asks
// for its next page; a detail
// page's comment list and the feedback page (a web page) scroll.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

#include <optional>

namespace {

using display::WheelKey;
using display::WheelTurn;

const QPoint kWheelFilms(224, 740);
const QPoint kWheelSeries(339, 740);
const QPoint kWheelBack(50, 46);
const QPoint kWheelPersonalCentre(970, 45);
const QPoint kWheelFeedbackRow(100, 475);

// How far what `area` of `after` shows had to move to get there from
// `before`, along one axis, within `reach` pixels: the shift at which most
// of the area's pixels agree (nearly all of them must); none when no shift
// does. A plain area agrees at any shift: the areas looked at hold pictures.
std::optional<int> wheelShift(const QImage& before, const QImage& after, const QRect& area, Qt::Orientation axis,
                              int reach)
{
    std::optional<int> best;
    int bestSame = area.width() * area.height() * 97 / 100;
    for (int d = -reach; d <= reach; ++d) {
        const QRect from = area.translated(axis == Qt::Vertical ? QPoint(0, d) : QPoint(d, 0));
        if (!before.rect().contains(from))
            continue;
        int same = 0;
        for (int y = 0; y < area.height(); ++y)
            for (int x = 0; x < area.width(); ++x)
                same += before.pixel(from.x() + x, from.y() + y) == after.pixel(area.x() + x, area.y() + y);
        if (same > bestSame) {
            bestSame = same;
            best = d;
        }
    }
    return best;
}

std::string wheelShiftText(const std::optional<int>& shift)
{
    return shift ? std::to_string(*shift) : std::string("none");
}

// Which dot of a page control on the row `y`, at `xs`, is the coloured one
// (the page shown; the others are grey); -1 when none is.
int wheelChosenDot(const QImage& screen, int y, const std::vector<int>& xs)
{
    for (size_t i = 0; i < xs.size(); ++i)
        if (QColor(screen.pixel(xs[i], y)).hsvSaturation() > 120)
            return int(i);
    return -1;
}

// The banner's seven dots and the theme strip's three, on the home page at its top.
int wheelBannerPage(const QImage& screen)
{
    return wheelChosenDot(screen, 396, {897, 913, 929, 945, 961, 977, 993});
}

int wheelThemePage(const QImage& screen)
{
    return wheelChosenDot(screen, 675, {496, 512, 528});
}

// Whether a channel's list shows its scroll indicator: a dark bar at least
// 12 pixels long in the margin right of its posters (the light page
// background alone there otherwise).
bool wheelListIndicatorShown(const QImage& screen)
{
    for (int x = 1004; x < 1024; ++x) {
        int run = 0;
        for (int y = 130; y < 705; ++y) {
            run = qGray(screen.pixel(x, y)) < 200 ? run + 1 : 0;
            if (run >= 12)
                return true;
        }
    }
    return false;
}

} // namespace

TEST(WheelDisplay, TheHomePageItsRowsAndAChannelsGridFollowTheWheel)
{
    display::DisplayJourney journey(QStringLiteral("WheelDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("home"));
    const QImage home = journey.screen();

    // Three notches down over the theme strip (which moves only across):
    // the page moves up three notches.
    journey.wheel(QPoint(512, 600), WheelTurn::Down, 3);
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("home-down"));
    const QImage down = journey.screen();
    const auto pageMoved = wheelShift(home, down, QRect(100, 300, 800, 120), Qt::Vertical, 300);
    EXPECT_TRUE(pageMoved && *pageMoved > 0) << "the home page moved " << wheelShiftText(pageMoved);
    // And back up.
    journey.wheel(QPoint(512, 600), WheelTurn::Up, 3);
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("home-up"));
    const auto pageBack = wheelShift(home, journey.screen(), QRect(100, 430, 800, 200), Qt::Vertical, 300);
    EXPECT_EQ(pageBack, std::optional<int>(0)) << "the home page is off by " << wheelShiftText(pageBack);

    // The theme strip, turned with Shift held, moves a page across.
    ASSERT_EQ(wheelThemePage(journey.screen()), 0);
    journey.wheel(QPoint(512, 560), WheelTurn::Down, 1, WheelKey::Shift);
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("themes-across"));
    EXPECT_EQ(wheelThemePage(journey.screen()), 1);
    // (精彩专题 above the strip stays where it was.)
    EXPECT_EQ(wheelShift(home, journey.screen(), QRect(20, 430, 300, 35), Qt::Vertical, 300), std::optional<int>(0))
        << "the page moved with the strip";

    // The banner, by a sideways wheel: a page per notch. (It moves by
    // itself too, five seconds after it last came to rest: each look
    // follows a notch.)
    journey.wheel(QPoint(400, 250), WheelTurn::Left);
    ASSERT_TRUE(journey.waitForStill());
    const int first = wheelBannerPage(journey.screen());
    ASSERT_GE(first, 0);
    journey.wheel(QPoint(400, 250), WheelTurn::Right);
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("banner-next"));
    EXPECT_EQ(wheelBannerPage(journey.screen()), (first + 1) % 7);
    journey.wheel(QPoint(400, 250), WheelTurn::Right, 2);
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("banner-two-on"));
    EXPECT_EQ(wheelBannerPage(journey.screen()), (first + 3) % 7);
    journey.wheel(QPoint(400, 250), WheelTurn::Left);
    ASSERT_TRUE(journey.waitForStill());
    EXPECT_EQ(wheelBannerPage(journey.screen()), (first + 2) % 7);

    // The TV series channel's grid moves by the wheel.
    journey.tap(kWheelSeries);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController")));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=101&")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("series"));
    const QImage series = journey.screen();
    journey.wheel(QPoint(500, 450), WheelTurn::Down, 2);
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("series-down"));
    const auto gridMoved = wheelShift(series, journey.screen(), QRect(40, 300, 900, 150), Qt::Vertical, 200);
    EXPECT_TRUE(gridMoved && *gridMoved > 0) << "the grid moved " << wheelShiftText(gridMoved);

    // The films channel's list, longer than a page, wheeled down to its
    // end and on past it (a pull past the end, as a finger's): it asks for
    // its next page, whose posters the wheel then brings.
    journey.tap(kWheelFilms);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=100&")));
    ASSERT_TRUE(journey.waitForStill());
    const auto secondPages = [&] {
        return journey.serviceRequests(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=100&\\S*[?&]page=2&"))
            .size();
    };
    ASSERT_EQ(secondPages(), 0);
    int turns = 0;
    for (; turns < 40 && secondPages() == 0; ++turns) {
        journey.wheel(QPoint(500, 450), WheelTurn::Down, 2);
        ASSERT_TRUE(journey.waitForStill());
    }
    ASSERT_GT(secondPages(), 0) << "the list wheeled past its end did not ask for its next page";
    // (It took the list's length: a few screens of posters.)
    EXPECT_GE(turns, 5) << "the next page was asked for before the list's end";
    // Once the list rests, its scroll indicator is gone, though the next
    // page's rows came in while it sprang back from the pull.
    EXPECT_TRUE(journey.waitForScreen([](const QImage& screen) { return !wheelListIndicatorShown(screen); }))
        << "the list's scroll indicator stayed drawn after the wheel stopped";
    journey.step(QStringLiteral("films-end"));
    const QImage end = journey.screen();
    journey.wheel(QPoint(500, 450), WheelTurn::Down, 3);
    ASSERT_TRUE(journey.waitForStill());
    const auto onward = wheelShift(end, journey.screen(), QRect(40, 200, 900, 150), Qt::Vertical, 200);
    EXPECT_TRUE(onward && *onward > 0) << "the next page's posters did not come: the list moved "
                                       << wheelShiftText(onward);
    journey.step(QStringLiteral("films-next-page"));
}

TEST(WheelDisplay, TheCommentListAndTheFeedbackPageFollowTheWheel)
{
    display::DisplayJourney journey(QStringLiteral("WheelPagesDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    const QRect video = display::DisplayJourney::detailPageVideo();
    ASSERT_TRUE(journey.passFirstLaunch(video));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /comment/reply/list\\.do")));
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("detail"));
    const QImage detail = journey.screen();

    // The comment list, under the comment field, moves up by two notches
    // (with the facts above it: the panel scrolls as one).
    journey.wheel(QPoint(150, 560), WheelTurn::Down, 2);
    ASSERT_TRUE(journey.waitForStillBesides(video));
    journey.step(QStringLiteral("comments-down"));
    const QRect comments(5, 440, 285, 90);
    const auto listMoved = wheelShift(detail, journey.screen(), comments, Qt::Vertical, 120);
    EXPECT_TRUE(listMoved && *listMoved > 0) << "the comment list moved " << wheelShiftText(listMoved);
    // The episodes beside it stay.
    EXPECT_EQ(wheelShift(detail, journey.screen(), QRect(310, 540, 700, 110), Qt::Vertical, 60), std::optional<int>(0));

    // The feedback page, a web page: the engine scrolls it under the wheel.
    journey.tap(kWheelBack);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("HomeViewController")));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kWheelPersonalCentre);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kWheelFeedbackRow);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /mobile/feedback-ipad/index\\.shtml")));
    ASSERT_TRUE(journey.waitForStill(30, 800));
    journey.step(QStringLiteral("feedback"));
    const QImage feedback = journey.screen();
    journey.wheel(QPoint(600, 450), WheelTurn::Down, 3);
    ASSERT_TRUE(journey.waitForStill(30, 800));
    journey.step(QStringLiteral("feedback-down"));
    const auto pageMoved = wheelShift(feedback, journey.screen(), QRect(260, 330, 700, 100), Qt::Vertical, 300);
    EXPECT_TRUE(pageMoved && *pageMoved > 0) << "the feedback page moved " << wheelShiftText(pageMoved);
}

// A notch on the banner and, within its settle, a step of the banner's own:
// the client turned away from and back to at once (becoming the active
// program again, the home page steps its banner a page on). The banner then
// turns on by itself and takes a tap.
TEST(WheelDisplay, TheBannerTurnsOnAndTakesATapAfterANotchAndItsOwnStep)
{
    display::DisplayJourney journey(QStringLiteral("WheelBannerDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    ASSERT_TRUE(journey.waitForStill());
    // The client is the active program, then another is.
    journey.focusClient(true);
    journey.focusClient(false);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.ui: application inactive")));
    ASSERT_TRUE(journey.waitForStill());
    const int before = wheelBannerPage(journey.screen());
    ASSERT_GE(before, 0);
    // The notch, and the client back at once.
    journey.wheel(QPoint(400, 250), WheelTurn::Right);
    journey.focusClient(true);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.ui: application active")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("banner-notch-and-step"));
    const int rested = wheelBannerPage(journey.screen());
    EXPECT_NE(rested, before) << "the banner did not move";
    // It turns on by itself (five seconds after it rested).
    EXPECT_TRUE(journey.waitForScreen([&](const QImage& s) { return wheelBannerPage(s) == (rested + 1) % 7; }, 12))
        << "the banner stopped turning on page " << rested;
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("banner-turned-on"));
    // A tap on its picture opens its item.
    journey.tap(QPoint(400, 250));
    EXPECT_TRUE(journey.waitForLog(QStringLiteral("appeared (MidPageDetailsViewController|QMVideoPlayerViewController"
                                                  "|WebViewController|ActivityZoneViewController)")))
        << "the banner's picture took no tap";
    journey.step(QStringLiteral("banner-tapped"));
}
