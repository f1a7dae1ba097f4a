// Every control of the main pages tapped once on a real display, through
// the client's own list of what can be tapped (ControlSweep.h): the tabs'
// first pages, the personal centre's sections, a detail page, the search
// overlay and the download page. Each prints its table of controls and
// what each tap brought; a control that did nothing fails the journey
// unless it is listed below with why it is inert.
#include "ControlSweep.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

// The tab bar and the header bar, swept with the home page; the page under them.
const QRect kSweepTabBar(0, 708, 1024, 60);
const QRect kSweepHeaderBar(0, 20, 1024, 56);
const QRect kSweepBody(0, 76, 1024, 632);
const QPoint kSweepHomeIcon(108, 739);
const QPoint kSweepPersonalCentre(973, 46);
const QPoint kSweepSearch(743, 46);
// The home page's focus carousel, its titles and dots: it turns by itself.
const QRect kSweepCarousel(0, 76, 1024, 340);

// Opens a page by a tap and waits for its controller.
std::function<bool()> sweepOpenBy(display::DisplayJourney& journey, QPoint at, const QString& controller)
{
    return [&journey, at, controller] {
        const qsizetype mark = journey.client().logMark();
        journey.tap(at);
        // It appears, or it showed already (under a board the tap closed).
        if (journey.client().waitForAppearedAfter(mark, controller, 5))
            return true;
        return display::ScreenControls::ask(journey.client()).pages.contains(controller);
    };
}

// What the home page shows of itself: the icon of the page shown, and the
// rows of posters whose posters take the taps.
std::vector<display::InertControl> sweepTabPageInert(const QRect& shownIcon)
{
    return {
        // Choosing the page shown again shows the same page.
        {QStringLiteral("customDragView|DownLoadDragView"), {}, QStringLiteral("the icon of the page shown"), shownIcon},
        // A row of posters: each poster takes its own tap; the row between them selects nothing.
        {QStringLiteral("ChannelTopicCustomCell|ChannelCustomCell"), {},
         QStringLiteral("a row of posters, whose posters take the taps"), {}},
    };
}

} // namespace

TEST(SweepDisplay, TheTabBarAndTheHeaderBar)
{
    display::DisplayJourney journey(QStringLiteral("SweepBars"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    display::ControlSweep sweep(journey);
    ASSERT_TRUE(sweep.start({}, kSweepCarousel));
    display::SweptPage bars;
    bars.name = QStringLiteral("tab-and-header-bars");
    bars.open = sweepOpenBy(journey, kSweepHomeIcon, QStringLiteral("HomeViewController"));
    bars.moving = kSweepCarousel;
    bars.neutral = QPoint(511, 47);
    bars.sweptElsewhere = {kSweepBody};
    bars.inert = sweepTabPageInert(QRect(59, 712, 100, 56));
    sweep.sweep(bars);
    sweep.printTable();
}

TEST(SweepDisplay, TheHomePage)
{
    display::DisplayJourney journey(QStringLiteral("SweepHome"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    display::ControlSweep sweep(journey);
    ASSERT_TRUE(sweep.start({}, kSweepCarousel));
    display::SweptPage home;
    home.name = QStringLiteral("home");
    home.open = sweepOpenBy(journey, kSweepHomeIcon, QStringLiteral("HomeViewController"));
    home.moving = kSweepCarousel;
    home.neutral = QPoint(511, 47);
    home.sweptElsewhere = {kSweepTabBar, kSweepHeaderBar};
    home.inert = sweepTabPageInert(QRect());
    sweep.sweep(home);
    sweep.printTable();
}

TEST(SweepDisplay, TheFilmsPage)
{
    display::DisplayJourney journey(QStringLiteral("SweepFilms"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    display::ControlSweep sweep(journey);
    ASSERT_TRUE(sweep.start({}, kSweepCarousel));
    display::SweptPage films;
    films.name = QStringLiteral("films");
    films.open = sweepOpenBy(journey, QPoint(223, 739), QStringLiteral("VLayoutVideoViewController"));
    films.sweptElsewhere = {kSweepTabBar, kSweepHeaderBar};
    films.inert = sweepTabPageInert(QRect());
    // The order already chosen: choosing it again changes nothing.
    films.inert.push_back({QStringLiteral("platform::ui::Button"), QStringLiteral("最热"),
                           QStringLiteral("the order already chosen"), QRect(0, 80, 200, 35)});
    sweep.sweep(films);
    sweep.printTable();
}

TEST(SweepDisplay, TheSearchOverlay)
{
    display::DisplayJourney journey(QStringLiteral("SweepSearch"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    display::ControlSweep sweep(journey);
    ASSERT_TRUE(sweep.start({}, kSweepCarousel));
    display::SweptPage search;
    search.name = QStringLiteral("search-overlay");
    search.open = [&] {
        const qsizetype mark = journey.client().logMark();
        journey.tap(kSweepSearch);
        return bool(journey.client().waitForLogAfter(mark, QStringLiteral("^debug nimb\\.http: GET \\S+/searcher/hot\\.json")))
            && journey.waitForStill();
    };
    search.neutral = QPoint(511, 740);
    search.sweptElsewhere = {kSweepTabBar};
    // A word's results stay under the overlay, which shows over them.
    search.variablePages = QStringLiteral("SearchResViewController");
    search.inert = {
        // The overlay's header strip: a tap there keeps the overlay open (a
        // tap below it closes the overlay).
        {QStringLiteral("_QVHeaderBar"), {}, QStringLiteral("the overlay's header strip keeps the overlay open"), {}},
        // The field edits from the moment the overlay opens: a tap places the caret.
        {QStringLiteral("CustomTextField"), {}, QStringLiteral("the field already edits; a tap only places the caret"), {}},
    };
    sweep.sweep(search);
    sweep.printTable();
}

TEST(SweepDisplay, ThePersonalCentre)
{
    display::DisplayJourney journey(QStringLiteral("SweepPersonal"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    display::ControlSweep sweep(journey);
    ASSERT_TRUE(sweep.start({}, kSweepCarousel));
    display::SweptPage centre;
    centre.name = QStringLiteral("personal-centre");
    centre.open = sweepOpenBy(journey, kSweepPersonalCentre, QStringLiteral("PersonalCenterViewController"));
    centre.sweptElsewhere = {kSweepTabBar};
    // Its sections come and go beside its menu.
    centre.variablePages = QStringLiteral(
        "Favourite\\w*|NoLogin\\w*|PostMedia\\w*|SubscribeAlbum\\w*|PersonalSetting\\w*|PersonalCenterWeb\\w*|"
        "PersonalCenterAbout\\w*|\\w*PlayRecording\\w*|UserInfo\\w*|\\w*Login\\w*");
    sweep.sweep(centre);
    sweep.printTable();
}

TEST(SweepDisplay, TheDownloadPage)
{
    display::DisplayJourney journey(QStringLiteral("SweepDownloads"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    display::ControlSweep sweep(journey);
    ASSERT_TRUE(sweep.start({}, kSweepCarousel));
    display::SweptPage downloads;
    downloads.name = QStringLiteral("downloads");
    downloads.open = sweepOpenBy(journey, QPoint(968, 737), QStringLiteral("DownloadViewController"));
    downloads.sweptElsewhere = {kSweepTabBar};
    downloads.inert = sweepTabPageInert(QRect(919, 708, 100, 60));
    sweep.sweep(downloads);
    sweep.printTable();
}

namespace {

// The album the detail page shows: the last one whose information it loaded.
QString sweepAlbumShown(display::DisplayJourney& journey)
{
    static const QRegularExpression info(QStringLiteral("^debug nimb\\.http: GET \\S+/set/info2/(\\d+)\\.json"));
    const QStringList lines = journey.logLines(info.pattern());
    return lines.isEmpty() ? QString() : info.match(lines.last()).captured(1);
}

// A detail page opened by its address, swept apart from `elsewhere`.
void sweepDetailPage(const QString& name, const std::vector<QRect>& elsewhere)
{
    display::DisplayJourney journey(name);
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    display::ControlSweep sweep(journey);
    const QRect video = display::DisplayJourney::detailPageVideo();
    ASSERT_TRUE(sweep.start({QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=2001&cid=2")}, video));
    display::SweptPage detail;
    detail.name = QStringLiteral("detail-page");
    // Opened by its address at each start of the client.
    detail.open = [&] {
        return journey.waitForScreen([&](const QImage&) {
            return display::ScreenControls::ask(journey.client()).pages.contains(
                QStringLiteral("MidPageDetailsViewController"));
        }, 30);
    };
    // A recommended video opens in the same page, in place of the album:
    // its episodes are not those listed.
    detail.showsItsStart = [&] { return sweepAlbumShown(journey) == QLatin1String("2001"); };
    detail.moving = video;
    // Beside the login board its comment field asks for: closes the board.
    detail.neutral = QPoint(60, 700);
    detail.sweptElsewhere = elsewhere;
    detail.inert = {
        // The range of episodes shown: choosing it again shows the same episodes.
        {QStringLiteral("platform::ui::Button"), QStringLiteral("1-30"), QStringLiteral("the range of episodes shown"), {}},
    };
    detail.passing = {
        // Drawn over the video only while its pre-roll plays (its last
        // seconds when the list is taken).
        {QStringLiteral("platform::ui::Button"), QStringLiteral("VIP去广告"),
         QStringLiteral("the pre-roll's skip offer shows only while the pre-roll plays"), {}},
    };
    sweep.sweep(detail);
    sweep.printTable();
}

} // namespace

// Its header: back, favourite, subscribe, share and download (each leaves
// the page or lays a panel over it, so each costs a new start).
TEST(SweepDisplay, TheDetailPagesHeader)
{
    sweepDetailPage(QStringLiteral("SweepDetailHeader"), {kSweepTabBar, kSweepBody});
}

// Its information, comments, player, episodes and recommendations.
TEST(SweepDisplay, TheDetailPagesBody)
{
    sweepDetailPage(QStringLiteral("SweepDetailBody"), {kSweepTabBar, kSweepHeaderBar});
}
