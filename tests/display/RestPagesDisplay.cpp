// Pages that let their views go at rest while another page shows over them
// or in their place, and come back as they were when shown again: each
// row opens its page, leaves it for another (the page kept, out of the
// window), asks for a rest, sees the page's view go, shows the page again
// and compares the screen with what it showed before, besides what moves
// by itself (a playing video). Every row of the personal centre comes back
// so for a new user and for the member, and so does the subscriptions page
// the centre keeps aside while another row shows. A channel's scroll place,
// the centre's other pages and the downloads come back so for a returning
// user too.
#include "driver/DisplayJourney.h"
#include "driver/ScreenControls.h"
#include "driver/SignedServiceRequest.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

const QStringList kRestPagesOnSignal{QStringLiteral("NIMB_REST_ON_SIGNAL=1")};
// The same, and the list of what can be tapped on a signal (ScreenControls).
const QStringList kRestPagesCentreOnSignal{QStringLiteral("NIMB_REST_ON_SIGNAL=1"),
                                           QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")};
const QPoint kRestPagesFilmsTab(224, 740);
const QPoint kRestPagesRankTab(799, 740);
const QPoint kRestPagesMoreTab(684, 740);
const QPoint kRestPagesHomeTab(109, 740);
const QPoint kRestPagesDownloadsTab(968, 737);
// The downloads page's disk space, which other programs move.
const QRect kRestPagesDiskSpace(0, 640, 1024, 66);
const QPoint kRestPagesLiveEntry(800, 680);
const QPoint kRestPagesSearch(744, 47);
const QPoint kRestPagesSearchField(820, 47);
const QPoint kRestPagesBack(50, 45);
// The live page's player, where its video and adverts move.
const QRect kRestPagesLivePlayer(245, 72, 779, 382);
// The home page's first topic, and the topic page's Mossy Ford.
const QPoint kRestPagesTopic(150, 560);
const QPoint kRestPagesTopicItem(390, 285);
const QPoint kRestPagesCentre(973, 46);
// The personal centre's menu (rows 62 points high under its header), the
// history's first record and the favourites' first poster.
const int kRestPagesHistoryRow = 1;
const int kRestPagesFavouritesRow = 2;
const int kRestPagesSubscriptionsRow = 4;
const int kRestPagesAboutRow = 7;
const int kRestPagesAppsRow = 8;
const QPoint kRestPagesFirstRecord(383, 198);
// The record's title and progress, which the video watched from it moves
// on: the sample's episodes last seconds, and when one ends the next plays
// and becomes the record ("Mossy Ford 3" turns "Mossy Ford 4").
const QRect kRestPagesRecordText(460, 160, 300, 55);
const QPoint kRestPagesFirstFavourite(312, 218);

using RestPagesStep = std::function<bool(display::DisplayJourney&)>;

struct RestPagesRow {
    const char* name;
    // The page's class (a pattern), whose view goes at rest; none for a
    // page that keeps its view.
    const char* page;
    RestPagesStep open;  // the page shown, still
    RestPagesStep leave; // another page shown over it or in its place
    RestPagesStep back;  // the page shown again
    QRect moving;
};

// Each row in turn: the page as it showed, and again after its view went.
void restPagesCheck(display::DisplayJourney& journey, const std::vector<RestPagesRow>& rows)
{
    for (const RestPagesRow& row : rows) {
        SCOPED_TRACE(row.name);
        const QString name = QLatin1String(row.name);
        ASSERT_TRUE(row.open(journey));
        ASSERT_TRUE(journey.waitForStillBesides(row.moving, 20, 1500));
        const display::DisplayJourney::ShownScreen before = journey.shownScreen(row.moving);
        ASSERT_FALSE(before.picture.isNull());
        journey.step(name);

        ASSERT_TRUE(row.leave(journey));
        ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo(), 20, 1000));
        const qsizetype mark = journey.client().logMark();
        ASSERT_TRUE(journey.rest());
        if (row.page)
            EXPECT_TRUE(journey.client().waitForLogAfter(
                mark, QStringLiteral("^debug nimb\\.ui: let its view go: %1$").arg(QLatin1String(row.page)), 10))
                << "the page kept its view";
        ASSERT_TRUE(row.back(journey));
        ASSERT_TRUE(journey.waitForStillBesides(row.moving, 20, 1500));
        EXPECT_TRUE(journey.showsAgain(name + QStringLiteral("-after-rest"), before, row.moving));
        journey.step(name + QStringLiteral("-after-rest"));
    }
}

bool restPagesTab(display::DisplayJourney& journey, QPoint tab)
{
    journey.tap(tab);
    return journey.waitForScreen([&](const QImage& screen) {
        const QColor box(screen.pixel(tab.x() - 40, tab.y() + 20));
        return box.blue() > box.red() + 60;
    }, 20);
}

bool restPagesOpenLive(display::DisplayJourney& journey)
{
    journey.tap(kRestPagesMoreTab);
    if (!journey.waitForScreen(display::DisplayJourney::liveEntryShown) || !journey.waitForStill())
        return false;
    const qsizetype mark = journey.client().logMark();
    journey.tap(kRestPagesLiveEntry);
    return bool(journey.client().waitForAppearedAfter(mark, QStringLiteral("LiveTVViewController"), 20));
}

// A tap that opens a page over the one shown: true once it appeared.
bool restPagesOpens(display::DisplayJourney& journey, QPoint at, const QString& page)
{
    const qsizetype mark = journey.client().logMark();
    journey.tap(at);
    return bool(journey.client().waitForAppearedAfter(mark, page, 20));
}

// The personal centre (opened when it is not shown) at a row of its menu.
bool restPagesCentreRow(display::DisplayJourney& journey, int row)
{
    const QString centre = QStringLiteral("PersonalCenterViewController");
    if (!display::ScreenControls::ask(journey.client()).pages.contains(centre)
        && !restPagesOpens(journey, kRestPagesCentre, centre))
        return false;
    if (!journey.waitForStill(10))
        return false;
    journey.tap(QPoint(100, 72 + 62 * row + 31));
    return journey.waitForStill(15, 1000);
}

// The sample account logs in from the centre's account row.
bool restPagesLogIn(display::DisplayJourney& journey)
{
    if (!restPagesCentreRow(journey, 0))
        return false;
    const display::ScreenControls shown = display::ScreenControls::ask(journey.client());
    const auto login = std::find_if(shown.controls.begin(), shown.controls.end(), [](const display::ScreenControl& c) {
        return QString(c.text).remove(QLatin1Char(' ')) == QStringLiteral("登录") && c.at.x() > 204;
    });
    if (login == shown.controls.end())
        return false;
    journey.tap(login->at);
    if (!journey.waitForStill())
        return false;
    return journey.fillLoginPanel() && journey.waitForStill(15);
}

const QString kRestPagesDetailPage = QStringLiteral("MidPageDetailsViewController");

// The films channel's list scrolled down, then shown again after another
// tab and after a rest: where the user left it each time.
void restPagesScrollPlace(display::DisplayJourney& journey)
{
    ASSERT_TRUE(restPagesTab(journey, kRestPagesFilmsTab));
    ASSERT_TRUE(journey.waitForStill(20, 2000));
    journey.wheel(QPoint(512, 560), display::WheelTurn::Down, 3);
    ASSERT_TRUE(journey.waitForStill(20, 2000));
    const display::DisplayJourney::ShownScreen before = journey.shownScreen();
    ASSERT_FALSE(before.picture.isNull());
    journey.step(QStringLiteral("films-scrolled"));

    ASSERT_TRUE(restPagesTab(journey, kRestPagesRankTab));
    ASSERT_TRUE(journey.waitForStill(20, 1000));
    ASSERT_TRUE(restPagesTab(journey, kRestPagesFilmsTab));
    ASSERT_TRUE(journey.waitForStill(20, 2000));
    EXPECT_TRUE(journey.showsAgain(QStringLiteral("films-after-another-tab"), before));
    journey.step(QStringLiteral("films-after-another-tab"));

    ASSERT_TRUE(restPagesTab(journey, kRestPagesRankTab));
    ASSERT_TRUE(journey.waitForStill(20, 1000));
    ASSERT_TRUE(journey.rest());
    ASSERT_TRUE(restPagesTab(journey, kRestPagesFilmsTab));
    ASSERT_TRUE(journey.waitForStill(20, 2000));
    EXPECT_TRUE(journey.showsAgain(QStringLiteral("films-after-rest"), before));
    journey.step(QStringLiteral("films-after-rest"));
}

// The sample account subscribed to two albums on the service.
bool restPagesSubscribe(display::DisplayJourney& journey)
{
    return display::signedServiceRequest(journey.serviceUrl(), "/passport/subscribe/append.json", "albumids=2001,2004")
               .value("status")
               .toInt()
        == 200;
}

// The first page chosen after a new user's first launch rebuilds the tab
// bar's pages from the channel list the service gave at the start (the bar
// was built from the bundled one), and the rebuild drops the personal
// centre with them: it is made anew, on its first row, when next opened. A
// centre hidden by that first choice is gone, not resting (it has no view
// to let go): a tab is chosen once before the centre opens, so that the
// rows hide and rest the centre they show.
bool restPagesTabsSettled(display::DisplayJourney& journey)
{
    return restPagesTab(journey, kRestPagesRankTab) && journey.waitForStill(20, 1000)
        && restPagesTab(journey, kRestPagesHomeTab)
        && journey.waitForStillBesides(display::DisplayJourney::homeCarousel(), 20, 1000);
}

// A centre row hidden as a user hides it: a tab chosen closes the centre
// (kept with its row, its view and the row's page's going at rest), which
// the 空间 button opens again on that row.
RestPagesRow restPagesCentreRowUnderTab(const char* name, int row)
{
    return RestPagesRow{name, "PersonalCenterViewController",
                        [row](display::DisplayJourney& j) { return restPagesCentreRow(j, row); },
                        [](display::DisplayJourney& j) { return restPagesTab(j, kRestPagesRankTab); },
                        [](display::DisplayJourney& j) {
                            return restPagesTab(j, kRestPagesHomeTab)
                                && restPagesOpens(j, kRestPagesCentre, QStringLiteral("PersonalCenterViewController"));
                        },
                        {}};
}

// The subscriptions row left for the about row: the centre keeps the
// subscriptions page aside, out of the window, and that page's own view
// goes at rest while the centre shows the about page.
RestPagesRow restPagesSubscriptionsUnderAbout(const char* name)
{
    const auto row = [](int index) {
        return [index](display::DisplayJourney& j) { return restPagesCentreRow(j, index); };
    };
    return RestPagesRow{name, "SubscribeAlbumViewController", row(kRestPagesSubscriptionsRow), row(kRestPagesAboutRow),
                        row(kRestPagesSubscriptionsRow), {}};
}

// The centre's account, uploads, subscriptions, settings and feedback rows
// hidden under another tab, the subscriptions left for the about row, and
// the downloads page, each rested and shown again; the sample account
// logged in from the centre first.
void restPagesCentreRowsAndDownloads(display::DisplayJourney& journey)
{
    ASSERT_TRUE(restPagesTabsSettled(journey));
    ASSERT_TRUE(restPagesLogIn(journey));

    const auto openDownloads = [](display::DisplayJourney& j) {
        return restPagesOpens(j, kRestPagesDownloadsTab, QStringLiteral("DownloadViewController"));
    };
    const std::vector<RestPagesRow> rows{
        restPagesCentreRowUnderTab("account", 0),
        restPagesCentreRowUnderTab("uploads", 3),
        restPagesCentreRowUnderTab("subscriptions", kRestPagesSubscriptionsRow),
        restPagesCentreRowUnderTab("settings", 5),
        restPagesCentreRowUnderTab("feedback", 6),
        restPagesSubscriptionsUnderAbout("subscriptions-aside"),
        {"downloads", "DownloadViewController", openDownloads,
         [](display::DisplayJourney& j) { return restPagesTab(j, kRestPagesHomeTab); }, openDownloads,
         kRestPagesDiskSpace},
    };
    restPagesCheck(journey, rows);
}

} // namespace

// A channel's list scrolled down is where the user left it when its tab is
// chosen again, after another tab and after a rest.
TEST(RestPagesDisplay, AChannelPageKeepsItsScrollPlace)
{
    display::DisplayJourney journey(QStringLiteral("RestPagesScroll"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startAs(false, kRestPagesOnSignal));
    restPagesScrollPlace(journey);
}

// The search results and a topic page under the detail page of one of
// their videos, and the live page under another tab.
TEST(RestPagesDisplay, SearchResultsATopicAndTheLivePageComeBackWhole)
{
    display::DisplayJourney journey(QStringLiteral("RestPagesSearchLive"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startAs(false, kRestPagesOnSignal));

    const std::vector<RestPagesRow> rows{
        // The page under the search keeps its view while the search is open.
        {"search-results", nullptr,
         [](display::DisplayJourney& j) {
             j.tap(kRestPagesSearch);
             if (!j.waitForRequest(QStringLiteral("^GET /searcher/hot\\.json")) || !j.waitForStill())
                 return false;
             j.tap(kRestPagesSearchField);
             j.type(QStringLiteral("Elsewhere"));
             if (!j.waitForRequest(QStringLiteral("^GET /searcher/hint\\.json\\S*key=E")))
                 return false;
             j.key("Return");
             return j.waitForRequest(QStringLiteral("^GET /search2/keyword/album\\.json\\S*key=Elsewhere"));
         },
         [](display::DisplayJourney& j) {
             // The row "[电视剧] Mossy Ford": its album's detail page.
             const qsizetype mark = j.client().logMark();
             j.tap(QPoint(500, 640));
             return bool(j.client().waitForAppearedAfter(mark, QStringLiteral("MidPageDetailsViewController")));
         },
         [](display::DisplayJourney& j) {
             // The detail page goes; the search over the home page shows again.
             const qsizetype mark = j.client().logMark();
             j.tap(kRestPagesBack);
             return bool(j.client().waitForAppearedAfter(mark, QStringLiteral("HomeViewController")));
         },
         {}},
        {"topic", "WebViewController",
         [](display::DisplayJourney& j) {
             j.tap(QPoint(65, 47)); // the search's 取消
             if (!j.waitForScreen(display::DisplayJourney::homeHeaderShown) || !j.waitForStill())
                 return false;
             j.tap(kRestPagesTopic);
             // The page drawn: its red head across the page.
             return j.waitForScreen([](const QImage& screen) {
                 const QRgb head = screen.pixel(300, 110);
                 return qRed(head) > 180 && qGreen(head) < 40 && qBlue(head) < 40;
             }, display::DisplayJourney::kWebPageSeconds);
         },
         [](display::DisplayJourney& j) { return restPagesOpens(j, kRestPagesTopicItem, kRestPagesDetailPage); },
         [](display::DisplayJourney& j) {
             j.tap(kRestPagesBack);
             return j.waitForScreen([](const QImage& screen) {
                 const QRgb head = screen.pixel(300, 110);
                 return qRed(head) > 180 && qGreen(head) < 40 && qBlue(head) < 40;
             }, display::DisplayJourney::kWebPageSeconds);
         },
         {}},
        {"live", "LiveTVViewController", restPagesOpenLive,
         [](display::DisplayJourney& j) { return restPagesTab(j, kRestPagesRankTab); }, restPagesOpenLive,
         kRestPagesLivePlayer},
    };
    restPagesCheck(journey, rows);
}


// The personal centre under the detail page of a record of its play history
// and of one of its favourites, logged in with both on the service.
TEST(RestPagesDisplay, ThePersonalCentresListsComeBackWhole)
{
    display::DisplayJourney journey(QStringLiteral("RestPagesCentre"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    const auto seed = [&](const std::string& path, const std::string& query) {
        return display::signedServiceRequest(journey.serviceUrl(), path, query).value("status").toInt() == 200;
    };
    ASSERT_TRUE(seed("/passport/his/ping.json", "vid=200103&time=2"));
    ASSERT_TRUE(seed("/passport/bookmark/savesid.json", "sid=2002"));
    ASSERT_TRUE(journey.startAs(false, kRestPagesCentreOnSignal));
    ASSERT_TRUE(restPagesLogIn(journey));

    const auto backToCentre = [](display::DisplayJourney& j) {
        return restPagesOpens(j, kRestPagesBack, QStringLiteral("PersonalCenterViewController"));
    };
    const std::vector<RestPagesRow> rows{
        {"history", "PersonalCenterViewController",
         [](display::DisplayJourney& j) { return restPagesCentreRow(j, kRestPagesHistoryRow); },
         [](display::DisplayJourney& j) { return restPagesOpens(j, kRestPagesFirstRecord, kRestPagesDetailPage); },
         backToCentre, kRestPagesRecordText},
        {"favourites", "PersonalCenterViewController",
         [](display::DisplayJourney& j) { return restPagesCentreRow(j, kRestPagesFavouritesRow); },
         [](display::DisplayJourney& j) { return restPagesOpens(j, kRestPagesFirstFavourite, kRestPagesDetailPage); },
         backToCentre, {}},
    };
    restPagesCheck(journey, rows);
}

// The rest of the personal centre's pages, hidden as a user hides them: a
// tab chosen closes the centre (kept with its row), which the 空间 button
// opens again on that row. The downloads page hides under another tab.
TEST(RestPagesDisplay, TheCentresOtherPagesAndTheDownloadsComeBackWhole)
{
    display::DisplayJourney journey(QStringLiteral("RestPagesCentreRows"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(restPagesSubscribe(journey));
    ASSERT_TRUE(journey.startAs(false, kRestPagesCentreOnSignal));
    restPagesCentreRowsAndDownloads(journey);
}

// A returning user, whose home holds the channels a first run saved: a
// channel's scroll place, the centre's other pages and the downloads.
TEST(RestPagesDisplay, AReturningUsersPagesComeBackWhole)
{
    display::DisplayJourney journey(QStringLiteral("RestPagesReturning"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(restPagesSubscribe(journey));
    ASSERT_TRUE(journey.startAs(true, kRestPagesCentreOnSignal));
    ASSERT_NO_FATAL_FAILURE(restPagesScrollPlace(journey));
    restPagesCentreRowsAndDownloads(journey);
}

// A new user's centre, every row: each hidden under another tab and shown
// again, and the subscriptions page (its guide to a login) left for the
// about row and shown again.
TEST(RestPagesDisplay, ANewUsersCentrePagesComeBackWhole)
{
    display::DisplayJourney journey(QStringLiteral("RestPagesNewUser"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startAs(false, kRestPagesCentreOnSignal));
    ASSERT_TRUE(restPagesTabsSettled(journey));

    const std::vector<RestPagesRow> rows{
        restPagesSubscriptionsUnderAbout("subscriptions-aside"),
        restPagesCentreRowUnderTab("account", 0),
        restPagesCentreRowUnderTab("history", kRestPagesHistoryRow),
        restPagesCentreRowUnderTab("favourites", kRestPagesFavouritesRow),
        restPagesCentreRowUnderTab("uploads", 3),
        restPagesCentreRowUnderTab("subscriptions", kRestPagesSubscriptionsRow),
        restPagesCentreRowUnderTab("settings", 5),
        restPagesCentreRowUnderTab("feedback", 6),
        restPagesCentreRowUnderTab("about", kRestPagesAboutRow),
        restPagesCentreRowUnderTab("apps", kRestPagesAppsRow),
    };
    restPagesCheck(journey, rows);
}

// The member without subscriptions: the subscriptions page (its guide
// saying there are none) left for the about row and shown again, and the
// about and apps rows hidden under another tab.
TEST(RestPagesDisplay, AMembersEmptySubscriptionsAndLastRowsComeBackWhole)
{
    display::DisplayJourney journey(QStringLiteral("RestPagesMember"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startAs(false, kRestPagesCentreOnSignal));
    ASSERT_TRUE(restPagesTabsSettled(journey));
    ASSERT_TRUE(restPagesLogIn(journey));

    const std::vector<RestPagesRow> rows{
        restPagesSubscriptionsUnderAbout("subscriptions-aside"),
        restPagesCentreRowUnderTab("subscriptions", kRestPagesSubscriptionsRow),
        restPagesCentreRowUnderTab("about", kRestPagesAboutRow),
        restPagesCentreRowUnderTab("apps", kRestPagesAppsRow),
    };
    restPagesCheck(journey, rows);
}
