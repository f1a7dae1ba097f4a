// Every control of the main pages tapped once on a real display, through
// the client's own list of what can be tapped (ControlSweep.h): the tabs'
// first pages, the personal centre's sections, a detail page, the player
// in full screen, the search overlay and the download page. Each prints
// its table of controls and what each tap brought; a control that did
// nothing fails the journey unless it is listed below with why it is inert.
#include "ControlSweep.h"

#include <QImage>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>
#include <utility>
#include <vector>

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
// The personal centre's section, right of its menu.
const QRect kSweepCentreSection(204, 72, 820, 636);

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

namespace {

// The 电影 page at its start: the channel's strip of suggested videos, under
// it the row of filters and orders, and under that its list of posters.
const QRect kSweepFilmsStrip(0, 76, 1024, 232);
const QRect kSweepFilmsFilters(0, 308, 1024, 44);
const QRect kSweepFilmsList(0, 352, 1024, 356);
// Its first row of posters, and the rows below it (swept apart: each
// poster opens a detail page and comes back, some 15 s each). The strip's
// posters go with the first row.
const QRect kSweepFilmsFirstRow(0, 352, 1024, 235);
const QRect kSweepFilmsLowerRows(0, 587, 1024, 121);

// The 电影 page swept apart from the areas `elsewhere`. A filter choice or another
// order loads another list in place of the first, and opening the panel of
// more filters may scroll the strip of suggestions away, which moves every
// control. So before each tap the page is brought back to its start by its
// own controls: its first filter choice and its first order, told by their
// pictures in the row of filters (its chosen pills). Should that fail, it
// is started anew.
void sweepFilmsPage(const QString& name, const std::vector<QRect>& elsewhere)
{
    display::DisplayJourney journey(name);
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    display::ControlSweep sweep(journey);
    ASSERT_TRUE(sweep.start({}, kSweepCarousel));
    // The orders' segment and the filters' pills (更多分类 beside them
    // turns its arrow while its panel is open, and is closed by the sweep).
    const QRect orders(0, 310, 195, 40);
    const QRect filters(195, 310, 640, 40);
    // Taken before the first tap, once the page's first list has loaded.
    QImage start;
    const auto showsAsAtStart = [&](const QRect& area) { return journey.screen().copy(area) == start.copy(area); };
    // Taps the button `text` in the row of filters and waits for the list it asks for.
    const auto choose = [&journey](const QString& text) {
        const display::ScreenControls shown = display::ScreenControls::ask(journey.client());
        const auto button = std::find_if(shown.controls.begin(), shown.controls.end(), [&](const display::ScreenControl& c) {
            return c.text == text && kSweepFilmsFilters.contains(c.at);
        });
        if (button == shown.controls.end())
            return;
        const qsizetype mark = journey.client().logMark();
        journey.tap(button->at);
        (void)journey.client().waitForLogAfter(mark, QStringLiteral("^debug nimb\\.http: GET \\S+/search2/album\\.json"), 15);
        (void)journey.client().waitForStillBesides(QRect(), 15, 400);
    };
    display::SweptPage films;
    films.name = QStringLiteral("films");
    films.open = sweepOpenBy(journey, QPoint(223, 739), QStringLiteral("VLayoutVideoViewController"));
    films.sweptElsewhere = {kSweepTabBar, kSweepHeaderBar};
    films.sweptElsewhere.insert(films.sweptElsewhere.end(), elsewhere.begin(), elsewhere.end());
    films.ready = [&] {
        if (start.isNull()) {
            start = journey.screen();
            return;
        }
        if (!showsAsAtStart(filters))
            choose(QStringLiteral("全部"));
        if (!showsAsAtStart(orders))
            choose(QStringLiteral("最热"));
    };
    films.showsItsStart = [&] { return showsAsAtStart(orders) && showsAsAtStart(filters); };
    films.inert = sweepTabPageInert(QRect());
    // The order already chosen: choosing it again changes nothing.
    films.inert.push_back({QStringLiteral("platform::ui::Button"), QStringLiteral("最热"),
                           QStringLiteral("the order already chosen"), QRect(0, 312, 200, 35)});
    sweep.sweep(films);
    sweep.printTable();
}

} // namespace

// Its row of filters and orders (each choice loads another list).
TEST(SweepDisplay, TheFilmsPagesFilters)
{
    sweepFilmsPage(QStringLiteral("SweepFilmsFilters"), {kSweepFilmsStrip, kSweepFilmsList});
}

// Its strip of suggestions and its first row of posters (each opens a detail page).
TEST(SweepDisplay, TheFilmsPagesFirstRow)
{
    sweepFilmsPage(QStringLiteral("SweepFilmsFirstRow"), {kSweepFilmsFilters, kSweepFilmsLowerRows});
}

// The rows of posters below the first.
TEST(SweepDisplay, TheFilmsPagesLowerRows)
{
    sweepFilmsPage(QStringLiteral("SweepFilmsLowerRows"), {kSweepFilmsStrip, kSweepFilmsFilters, kSweepFilmsFirstRow});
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
    // The section beside the menu (at the start the account's, with its
    // login button) is swept by the centre's own journeys
    // (SweepPersonalDisplay.cpp): each row of the menu here puts another
    // section in its place.
    centre.sweptElsewhere = {kSweepTabBar, kSweepCentreSection};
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
    ASSERT_TRUE(sweep.start({display::DisplayJourney::seriesDetailAddress()}, video));
    display::SweptPage detail;
    detail.name = QStringLiteral("detail-page");
    // Opened by its address at each start of the client.
    detail.open = [&] {
        return journey.waitForScreen([&](const QImage&) {
            return display::ScreenControls::ask(journey.client()).pages.contains(
                QStringLiteral("MidPageDetailsViewController"));
        }, 30);
    };
    // The same pages may show something else: a recommended video opens
    // in the same page, in place of the album (its episodes are not those
    // listed), and a tap on the video during its pre-roll opens the
    // advert's page over everything (the player's own view, not a page).
    // The album's own episode ranges tell the page is back.
    detail.showsItsStart = [&] {
        if (sweepAlbumShown(journey) != QLatin1String("2001"))
            return false;
        const display::ScreenControls shown = display::ScreenControls::ask(journey.client());
        return std::any_of(shown.controls.begin(), shown.controls.end(),
                           [](const display::ScreenControl& c) { return c.text == QLatin1String("1-30"); });
    };
    detail.moving = video;
    // Beside the login board its comment field asks for: closes the board.
    detail.neutral = QPoint(60, 700);
    detail.sweptElsewhere = elsewhere;
    detail.inert = {
        // The range of episodes shown: choosing it again shows the same episodes.
        {QStringLiteral("platform::ui::Button"), QStringLiteral("1-30"), QStringLiteral("the range of episodes shown"), {}},
    };
    detail.notReached = {
        // Drawn over the video only while its pre-roll plays (its last
        // seconds when the list is taken): reached only when the tap before
        // it led to a new start.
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

namespace {

// The full-screen player's control bar: its lines say when it shows or hides.
const QString kSweepBarLines = QStringLiteral("nimb\\.player: control bar (shown|hidden) ");
const QString kSweepFullScreenPlayer = QStringLiteral("QMVideoPlayerViewController_iPad");
const QRegularExpression kSweepPlayingLine(QStringLiteral("nimb\\.player: playing video (\\d+)"));
// The bar's buttons, and a point on the video beside them that calls the bar.
const QPoint kSweepPlayButton(512, 716);
const QPoint kSweepPreviousButton(365, 712);
const QPoint kSweepNextButton(648, 712);
const QPoint kSweepExitButton(984, 712);
const QPoint kSweepVideoEdge(60, 384);
// On the detail page: the inline bar's full-screen button, and a point on
// the inline video away from its bar that calls the bar.
const QPoint kSweepInlineFullScreenButton(988, 446);
const QPoint kSweepInlineVideo(340, 280);
// The pause advert, centred over the video (its close button at its top right).
const QRect kSweepPauseAdvert(317, 266, 390, 236);
// Where the lower bar starts (its progress slider, above its buttons).
constexpr int kSweepLowerBarTop = 620;

// Whether the player shows in full screen: its page in front (the inline
// player, of the same class, lies within the detail page).
bool sweepInFullScreen(const display::ScreenControls& shown)
{
    return !shown.pages.isEmpty() && shown.pages.first() == kSweepFullScreenPlayer;
}

// Whether the control bar last showed (and has not hidden since).
bool sweepBarShown(display::DisplayJourney& journey)
{
    const QStringList lines = journey.logLines(kSweepBarLines);
    return !lines.isEmpty() && lines.last().contains(QLatin1String(" shown "));
}

// Waits until the bar shows again after `before` of its lines.
bool sweepWaitForBarShown(display::DisplayJourney& journey, qsizetype before, double seconds)
{
    return journey.waitForScreen([&](const QImage&) {
        return journey.logLines(kSweepBarLines).size() > before && sweepBarShown(journey);
    }, seconds);
}

// The video the player plays last (empty before the first).
QString sweepVideoPlaying(display::DisplayJourney& journey)
{
    const QStringList lines = journey.logLines(kSweepPlayingLine.pattern());
    return lines.isEmpty() ? QString() : kSweepPlayingLine.match(lines.last()).captured(1);
}

// Whether the bar's middle button shows its triangle (paused): its middle is
// light, where the pause sign has its gap between two bars.
bool sweepPausedSign(const QImage& screen)
{
    return qGray(screen.pixel(kSweepPlayButton + QPoint(-3, 0))) > 150
        && qGray(screen.pixel(kSweepPlayButton + QPoint(2, 0))) > 150;
}

// Whether it shows the pause sign (playing): two light bars, dark between them.
bool sweepPlayingSign(const QImage& screen)
{
    return qGray(screen.pixel(kSweepPlayButton + QPoint(-12, 0))) > 150
        && qGray(screen.pixel(kSweepPlayButton + QPoint(12, 0))) > 150
        && qGray(screen.pixel(kSweepPlayButton)) < 100;
}

bool sweepListed(const display::ScreenControls& shown, QPoint at)
{
    return std::any_of(shown.controls.begin(), shown.controls.end(),
                       [&](const display::ScreenControl& c) { return (c.at - at).manhattanLength() < 24; });
}

// What the sweep of the full-screen player keeps between its steps.
struct SweepPlayerState {
    // The video the player was paused on when its controls were listed.
    QString pinned;
    // How many videos had started when their pre-roll was last waited for.
    qsizetype prerollAwaited = -1;
};

// Each video the player starts comes after its pre-roll: its countdown
// lines, then "ended, 0 left" (for a member: a line that it was skipped).
// Waits for the pre-roll of the last video started (once for each video):
// for its countdown, then for its end. False when it did not end.
bool sweepPreRollOver(display::DisplayJourney& journey, SweepPlayerState& state)
{
    const QString lines = QStringLiteral("nimb\\.player: playing video |nimb\\.advert: advert (countdown|ended, 0 left)|"
                                         "nimb\\.playerscreen: pre-roll skipped");
    enum class PreRoll { NotYet, Counting, Over };
    const auto playsAndLeft = [&] {
        qsizetype plays = 0;
        PreRoll preRoll = PreRoll::Over;
        for (const QString& line : journey.logLines(lines)) {
            if (line.contains(QLatin1String("playing video"))) {
                ++plays;
                preRoll = PreRoll::NotYet;
            } else if (line.contains(QLatin1String("ended, 0 left")) || line.contains(QLatin1String("skipped"))) {
                preRoll = PreRoll::Over;
            } else if (preRoll == PreRoll::NotYet) {
                preRoll = PreRoll::Counting;
            }
        }
        return std::pair{plays, preRoll};
    };
    const auto [plays, preRoll] = playsAndLeft();
    if (plays == state.prerollAwaited || preRoll == PreRoll::Over) {
        state.prerollAwaited = plays;
        return true;
    }
    // The countdown starts once the advert has loaded (bounded: a video
    // without a pre-roll goes on after it).
    if (preRoll == PreRoll::NotYet)
        (void)journey.waitForScreen([&](const QImage&) { return playsAndLeft().second != PreRoll::NotYet; }, 8);
    const bool over = journey.waitForScreen([&](const QImage&) { return playsAndLeft().second != PreRoll::Counting; }, 60);
    state.prerollAwaited = playsAndLeft().first;
    return over;
}

// A video plays for a few seconds only (the next one follows, after its
// pre-roll unless for a member): paused as soon as the bar's middle button
// shows it plays, and only while the same video plays (a pre-roll would
// take the tap as a click on its advert). `starting`: a video chosen while
// paused, which shows the paused sign until it plays. True when it tapped.
bool sweepPauseNow(display::DisplayJourney& journey, bool starting)
{
    const QString playing = sweepVideoPlaying(journey);
    const bool shown = starting ? journey.waitForScreen(sweepPlayingSign, 10)
                                : journey.waitForScreen([](const QImage& screen) {
                                      return sweepPlayingSign(screen) || sweepPausedSign(screen);
                                  }, 5);
    if (!shown || sweepPausedSign(journey.client().screen()) || sweepVideoPlaying(journey) != playing)
        return false;
    journey.tap(kSweepPlayButton);
    (void)journey.waitForScreen(sweepPausedSign, 5);
    return true;
}

// Brings the full-screen player to the state its controls were listed in:
// in full screen, its pre-roll over, its control bar shown, the pause
// advert closed, on the pinned video (the first time: the first one that
// has a video before it, so that both of the bar's episode buttons act),
// paused. Each round mends one thing and looks again. False when it could
// not (something else lies over the player: the sweep closes it).
bool sweepFullScreenReady(display::DisplayJourney& journey, SweepPlayerState& state)
{
    display::DisplayedClient& client = journey.client();
    int withoutBar = 0;
    int fullScreenMissed = 0;
    for (int round = 0; round < 30; ++round) {
        display::ScreenControls shown = display::ScreenControls::ask(client);
        if (!shown.came)
            return false;
        if (!sweepInFullScreen(shown)) {
            // Left for the detail page: its inline bar's full-screen button,
            // once that bar shows.
            if (!shown.pages.contains(QStringLiteral("MidPageDetailsViewController")))
                return false;
            if (!sweepBarShown(journey) && !sweepWaitForBarShown(journey, journey.logLines(kSweepBarLines).size(), 10)) {
                // The inline bar hides a few seconds after it shows, and a
                // tap meant for it that came later reached the bare video:
                // a tap on the video calls it back.
                const qsizetype before = journey.logLines(kSweepBarLines).size();
                journey.tap(kSweepInlineVideo);
                (void)sweepWaitForBarShown(journey, before, 5);
                continue;
            }
            const qsizetype mark = client.logMark();
            journey.tap(kSweepInlineFullScreenButton);
            if (!client.waitForAppearedAfter(mark, kSweepFullScreenPlayer, 10)) {
                if (++fullScreenMissed > 2)
                    return false;
                continue;
            }
            (void)sweepWaitForBarShown(journey, journey.logLines(kSweepBarLines).size(), 10);
            continue;
        }
        if (!sweepPreRollOver(journey, state))
            return false;
        if (!sweepBarShown(journey)) {
            const qsizetype before = journey.logLines(kSweepBarLines).size();
            journey.tap(kSweepVideoEdge);
            (void)sweepWaitForBarShown(journey, before, 5);
            continue;
        }
        // Paused first: the video plays for a few seconds only.
        const QString playing = sweepVideoPlaying(journey);
        if (sweepPauseNow(journey, false))
            continue;
        shown = display::ScreenControls::ask(client);
        // The pause advert takes the taps on the video it covers.
        const auto advertClose = std::find_if(shown.controls.begin(), shown.controls.end(), [](const display::ScreenControl& c) {
            return c.kind == QLatin1String("button") && kSweepPauseAdvert.contains(c.at);
        });
        if (advertClose != shown.controls.end()) {
            journey.tap(advertClose->at);
            (void)client.waitForStillBesides(QRect(), 5, 400);
            continue;
        }
        if (!sweepListed(shown, kSweepPlayButton) || !sweepListed(shown, kSweepExitButton)) {
            // Shown, the bar's lower panel may lag behind its upper one;
            // else something lies over the player.
            if (++withoutBar > 2)
                return false;
            (void)client.waitForStillBesides(QRect(), 5, 400);
            continue;
        }
        const bool hasPrevious = sweepListed(shown, kSweepPreviousButton);
        // Another video than the pinned one (the short videos follow one
        // another by themselves; a tap may have chosen another): an episode
        // back or on.
        QPoint step;
        if (state.pinned.isEmpty() && !hasPrevious)
            step = kSweepNextButton;
        else if (!state.pinned.isEmpty() && playing != state.pinned)
            step = playing.toLongLong() > state.pinned.toLongLong() ? kSweepPreviousButton : kSweepNextButton;
        if (!step.isNull()) {
            if (!sweepListed(shown, step))
                return false;
            const qsizetype mark = client.logMark();
            journey.tap(step);
            if (client.waitForLogAfter(mark, kSweepPlayingLine.pattern(), 15))
                (void)sweepPauseNow(journey, true);
            continue;
        }
        if (!sweepListed(shown, kSweepNextButton) || !client.waitForStillBesides(QRect(), 5, 600))
            continue;
        if (state.pinned.isEmpty())
            state.pinned = playing;
        // Paused, still, and the list shows the whole bar: the picture
        // stays, and a list taken now is the page's.
        if (sweepVideoPlaying(journey) == state.pinned && sweepPausedSign(client.screen()))
            return true;
    }
    return false;
}

// The player in full screen, paused on one video, its control bar shown
// before each tap; swept apart from `elsewhere`.
void sweepFullScreenPlayer(const QString& name, const std::vector<QRect>& elsewhere)
{
    display::DisplayJourney journey(name);
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    display::ControlSweep sweep(journey);
    const QRect video = display::DisplayJourney::detailPageVideo();
    ASSERT_TRUE(sweep.start({display::DisplayJourney::seriesDetailAddress()}, video));
    SweepPlayerState state;
    display::SweptPage player;
    player.name = QStringLiteral("full-screen-player");
    // From the detail page opened by its address (at each start of the
    // client). Logged in as the sample service's member first, whose
    // videos play without a pre-roll: the sample episodes last a few
    // seconds each, and with a pre-roll before each the bar would show
    // for a moment only between two adverts.
    bool member = false;
    player.open = [&] {
        if (!journey.waitForScreen([&](const QImage&) {
                const display::ScreenControls shown = display::ScreenControls::ask(journey.client());
                return sweepInFullScreen(shown) || shown.pages.contains(QStringLiteral("MidPageDetailsViewController"));
            }, 30))
            return false;
        if (!member) {
            if (!journey.waitForStillBesides(video) || !journey.logInAtTheCommentField())
                return false;
            member = true;
            journey.tap(QPoint(262, 167)); // the comment composer's 取消
            if (!journey.waitForStillBesides(video))
                return false;
        }
        return sweepFullScreenReady(journey, state);
    };
    player.ready = [&] { (void)sweepFullScreenReady(journey, state); };
    // The detail page shows the same pages inline as in full screen (in
    // another order), so a tap that left full screen (the header's back
    // button, tapped by a restore to close the episode list) looks undone:
    // back in full screen, else a new start, so that what follows is swept
    // where its list was taken.
    player.showsItsStart = [&] { return sweepFullScreenReady(journey, state); };
    // The picture under the bars, letterboxed: not looked at.
    player.moving = QRect(0, 96, 1024, 576);
    player.neutral = kSweepVideoEdge;
    player.inert = {
        // The progress slider seeks by a drag of its thumb (a tap on a view
        // point's callout plays there); a tap on the track beside the thumb
        // leaves the time as it is.
        {QStringLiteral("QMProgressSlider"), {},
         QStringLiteral("the progress slider seeks by a drag of its thumb, not by a tap on its track"), {}},
    };
    player.sweptElsewhere = elsewhere;
    sweep.sweep(player);
    sweep.printTable();
}

} // namespace

// Its lower bar: play, episodes, volume, progress, quality, exit.
TEST(SweepDisplay, TheFullScreenPlayersBar)
{
    sweepFullScreenPlayer(QStringLiteral("SweepFullScreenBar"), {QRect(0, 0, 1024, kSweepLowerBarTop)});
}

// Its header, side panel and video.
TEST(SweepDisplay, TheFullScreenPlayersPanels)
{
    sweepFullScreenPlayer(QStringLiteral("SweepFullScreenPanels"), {QRect(0, kSweepLowerBarTop, 1024, 768 - kSweepLowerBarTop)});
}
