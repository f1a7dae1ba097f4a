// Every control inside the personal centre's sections tapped once on a real
// display (ControlSweep.h): each section opened from the centre's menu and
// swept apart from the menu, the header and the tab bar (swept with the
// centre itself). Logged out, and logged in as the sample account with a
// play history, favourites and subscriptions put on the service first, so
// that the lists have rows to tap.
#include "ControlSweep.h"

#include "driver/SignedServiceRequest.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

#include <memory>

namespace {

const QPoint kSweepPcCentreButton(973, 46);
// The centre's header (空间 and its title), its menu and the tab bar: swept
// with the centre's own suite.
const QRect kSweepPcHeader(0, 20, 1024, 52);
const QRect kSweepPcMenu(0, 72, 204, 640);
const QRect kSweepPcTabBar(0, 712, 1024, 56);
const QString kSweepPcCentre = QStringLiteral("PersonalCenterViewController");
// The home page's focus carousel: it turns by itself.
const QRect kSweepPcCarousel(0, 76, 1024, 340);
const QString kSweepPcPassport = QStringLiteral("viewer@example.com");

struct SweepPcSection {
    QString name;
    // Its row in the centre's menu, and its page's class (a regular expression).
    int row = 0;
    QString page;
    std::vector<display::InertControl> inert;
    // A list with an edit button at its top right, whose edit mode a tap
    // on a poster would not leave (it selects the poster).
    bool edits = false;
};

// The lists' edit button: its picture changes while the list edits.
const QRect kSweepPcEditButton(944, 88, 60, 26);

// Whether the list's edit button takes taps (no page lies over the list).
bool sweepPcEditButtonShown(display::DisplayJourney& journey)
{
    const display::ScreenControls shown = display::ScreenControls::ask(journey.client());
    return std::any_of(shown.controls.begin(), shown.controls.end(), [](const display::ScreenControl& c) {
        return c.kind == QLatin1String("button") && kSweepPcEditButton.contains(c.at);
    });
}

// The middle of a menu row: the menu starts under the centre's header, its
// rows 62 points high.
QPoint sweepPcRowPoint(int row)
{
    return QPoint(100, kSweepPcMenu.top() + 62 * row + 31);
}

bool sweepPcShows(const display::ScreenControls& shown, const QString& pagePattern)
{
    const QRegularExpression page(QStringLiteral("^(") + pagePattern + QStringLiteral(")$"));
    return std::any_of(shown.pages.begin(), shown.pages.end(), [&](const QString& p) { return page.match(p).hasMatch(); });
}

// The centre opened (when it is not), its row chosen, and the section's page
// shown and still.
bool sweepPcOpen(display::DisplayJourney& journey, const SweepPcSection& section)
{
    display::DisplayedClient& client = journey.client();
    if (!display::ScreenControls::ask(client).pages.contains(kSweepPcCentre)) {
        const qsizetype mark = client.logMark();
        journey.tap(kSweepPcCentreButton);
        if (!client.waitForAppearedAfter(mark, kSweepPcCentre, 10))
            return false;
        (void)journey.waitForStill(10);
    }
    // A menu of the page's own left open takes the first tap (it closes).
    for (int attempt = 0; attempt < 2; ++attempt) {
        journey.tap(sweepPcRowPoint(section.row));
        if (journey.waitForScreen([&](const QImage&) { return sweepPcShows(display::ScreenControls::ask(client), section.page); }, 10))
            return journey.waitForStill(15);
    }
    return false;
}

// A signed request to the service for the sample account, as the client
// sends it; whether the service accepted it.
bool sweepPcAsk(const QString& serviceUrl, const std::string& path, const std::string& query)
{
    const QJsonObject answer = display::signedServiceRequest(serviceUrl, path, query);
    return answer.value("status").toInt() == 200 && answer.value("attachment").toObject().value("status").toInt(-1) == 0;
}

// The account's play history (two series' episodes), favourites (an album
// and an episode) and subscriptions (two series) on the service. The
// history's places lie within the sample service's clips (a few seconds
// long): a record opened resumes there.
bool sweepPcSeedAccount(const QString& serviceUrl)
{
    return sweepPcAsk(serviceUrl, "/passport/his/ping.json", "vid=200103&time=2")
        && sweepPcAsk(serviceUrl, "/passport/his/ping.json", "vid=300102&time=1")
        && sweepPcAsk(serviceUrl, "/passport/bookmark/savesid.json", "sid=2002")
        && sweepPcAsk(serviceUrl, "/passport/bookmark/save.json", "vid=200105")
        && sweepPcAsk(serviceUrl, "/passport/subscribe/append.json", "albumids=2001,2004");
}

// The sample account logs in from the account row's page: its 登录 button,
// the login panel's two fields and its 登录.
bool sweepPcLogIn(display::DisplayJourney& journey)
{
    if (!sweepPcOpen(journey, {QStringLiteral("account"), 0, QStringLiteral("UserInfo\\w*"), {}}))
        return false;
    const display::ScreenControls shown = display::ScreenControls::ask(journey.client());
    const auto login = std::find_if(shown.controls.begin(), shown.controls.end(), [](const display::ScreenControl& c) {
        return QString(c.text).remove(QLatin1Char(' ')) == QStringLiteral("登录") && !kSweepPcMenu.contains(c.at);
    });
    if (login == shown.controls.end()) {
        ADD_FAILURE() << "no login button on the account's page";
        return false;
    }
    journey.tap(login->at);
    if (!journey.waitForStill())
        return false;
    journey.type(kSweepPcPassport);
    journey.tap(QPoint(508, 222));
    journey.type(QStringLiteral("p&ss#w0rd=+%"));
    journey.tap(QPoint(420, 308)); // 登录
    return journey.waitForRequest(QStringLiteral("^GET /passport/login\\.json\\S* 200$")) && journey.waitForStill(15);
}

// Each section in turn, swept apart from the centre's own controls.
void sweepPcSections(display::DisplayJourney& journey, display::ControlSweep& sweep,
                     const std::vector<SweepPcSection>& sections, const QString& suffix)
{
    for (const SweepPcSection& section : sections) {
        display::SweptPage page;
        page.name = section.name + suffix;
        page.open = [&journey, section] { return sweepPcOpen(journey, section); };
        // Beside the header's title: closes a board or a menu over the page.
        page.neutral = QPoint(600, 45);
        page.sweptElsewhere = {kSweepPcHeader, kSweepPcMenu, kSweepPcTabBar};
        page.inert = section.inert;
        if (section.edits) {
            // Each tap on the list out of edit mode: the edit button as the
            // section first showed it, else tapped once to leave the mode.
            auto shown = std::make_shared<QImage>();
            page.ready = [&journey, shown] {
                const QImage now = journey.screen().copy(kSweepPcEditButton);
                if (shown->isNull())
                    *shown = now;
                else if (now != *shown && sweepPcEditButtonShown(journey)) {
                    journey.tap(kSweepPcEditButton.center());
                    (void)journey.waitForStill(10);
                }
            };
        }
        sweep.sweep(page);
    }
    sweep.printTable();
}

// The sections that do not change with the account: settings and about.
// The feedback and app-centre sections are web pages, drawn by the web
// engine: the client's list of controls holds none of what they offer, so
// a sweep would tap nothing there. Their controls are tapped by
// DeadEndsDisplay.ThePersonalCentresFeedbackAndAppsPages.
std::vector<SweepPcSection> sweepPcFixedSections()
{
    return {
        {QStringLiteral("settings"), 5, QStringLiteral("PersonalSetting\\w*"),
         {
             // The rows of switches: the switch at a row's end takes the taps,
             // the row itself selects nothing.
             {QStringLiteral("platform::ui::TableViewCell"), {}, QStringLiteral("a row whose switch takes the taps"),
              QRect(204, 136, 820, 112)},
             {QStringLiteral("platform::ui::TableViewCell"), {}, QStringLiteral("a row whose switch takes the taps"),
              QRect(204, 288, 820, 56)},
         }},
        {QStringLiteral("about"), 7, QStringLiteral("PersonalCenterAbout\\w*"), {}},
    };
}

// A list's row of posters: each poster takes its own tap; the row between them selects nothing.
std::vector<display::InertControl> sweepPcPosterRows()
{
    return {{QStringLiteral("ChannelCustomCellFor\\w+"), {}, QStringLiteral("a row of posters, whose posters take the taps"), {}}};
}

// The sections of the account's own: its page, its play history, its
// favourites, its uploads and its subscriptions.
std::vector<SweepPcSection> sweepPcAccountSections()
{
    return {
        {QStringLiteral("account"), 0, QStringLiteral("UserInfo\\w*|NoLogin\\w*"), {}},
        {QStringLiteral("history"), 1, QStringLiteral("\\w*PlayRecording\\w*"), {}, true},
        {QStringLiteral("favourites"), 2, QStringLiteral("Favourite\\w*"), sweepPcPosterRows(), true},
        {QStringLiteral("uploads"), 3, QStringLiteral("PostMedia\\w*"), {}},
        {QStringLiteral("subscriptions"), 4, QStringLiteral("SubscribeAlbum\\w*"), sweepPcPosterRows(), true},
    };
}

} // namespace

// Settings, feedback, about and the app centre (the same logged in or out).
TEST(SweepDisplay, TheCentresFixedSections)
{
    display::DisplayJourney journey(QStringLiteral("SweepCentreFixed"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    display::ControlSweep sweep(journey);
    ASSERT_TRUE(sweep.start({}, kSweepPcCarousel));
    sweepPcSections(journey, sweep, sweepPcFixedSections(), {});
}

// The account's sections, logged out: each asks for a login.
TEST(SweepDisplay, TheCentresAccountSectionsLoggedOut)
{
    display::DisplayJourney journey(QStringLiteral("SweepCentreLoggedOut"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    display::ControlSweep sweep(journey);
    ASSERT_TRUE(sweep.start({}, kSweepPcCarousel));
    sweepPcSections(journey, sweep, sweepPcAccountSections(), QStringLiteral("-logged-out"));
}

// The account's sections, logged in, with rows in its lists.
TEST(SweepDisplay, TheCentresAccountSectionsLoggedIn)
{
    display::DisplayJourney journey(QStringLiteral("SweepCentreLoggedIn"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(sweepPcSeedAccount(journey.serviceUrl()));
    display::ControlSweep sweep(journey);
    ASSERT_TRUE(sweep.start({}, kSweepPcCarousel));
    ASSERT_TRUE(sweepPcLogIn(journey));
    journey.step(QStringLiteral("logged-in"));
    sweepPcSections(journey, sweep, sweepPcAccountSections(), QStringLiteral("-logged-in"));
}
