// The client started while the sample service is away, the service back a
// while later: what the start and the first pages asked for and got no
// answer to is asked again once the service answers (the failed theme
// strip shows its retry meanwhile). Within a minute the
// member's stored login has gone again, the home page's theme strip
// (精彩专题) shows its themes with their pictures, the personal centre's
// 上传 asks for its list and 关于 offers the service's newer version.
#include "driver/DisplayJourney.h"
#include "driver/PersonalCentre.h"

#include <gtest/gtest.h>

namespace {

// The personal centre's menu rows (62 points high under its header).
QPoint startOutageCentreRow(int index)
{
    return QPoint(100, 72 + 62 * index + 31);
}
const int kStartOutageUploadsRow = 3;
const int kStartOutageAboutRow = 7;
// The title bars at the foot of the theme strip's three posters: white
// titles on dark bars once the themes are there, bare dark bars before.
const QRect kStartOutageThemeTitles[] = {QRect(28, 626, 300, 24), QRect(362, 626, 300, 24), QRect(696, 626, 300, 24)};

bool startOutageThemeTitlesShown(const QImage& screen)
{
    for (const QRect& bar : kStartOutageThemeTitles) {
        int light = 0;
        for (int y = bar.top(); y <= bar.bottom(); ++y)
            for (int x = bar.left(); x <= bar.right(); ++x)
                light += qGray(screen.pixel(x, y)) > 200;
        if (light < 20)
            return false;
    }
    return true;
}
// What the start meets while the service is away: its requests fail.
const QStringList kStartOutageFailures{QStringLiteral("request failed: ")};

// Whether the about page's row offers the update: text past where "已经是
// 最新版本" ends (the version, "V3.7") and the arrow to the store.
bool startOutageUpdateOffered(const QImage& screen)
{
    const auto drawn = [&screen](const QRect& area) {
        int count = 0;
        for (int y = area.top(); y <= area.bottom(); ++y)
            for (int x = area.left(); x <= area.right(); ++x)
                count += qGray(screen.pixel(x, y)) < 160;
        return count;
    };
    return drawn(QRect(345, 330, 40, 22)) > 10 && drawn(QRect(975, 328, 22, 24)) > 5;
}

// The client started again in its home while the service is away, then the
// service back after `away` seconds; every part asked for again within a
// minute. `member`: the sample account logged in before (its stored login).
void startInAnOutage(display::DisplayJourney& journey, bool member, double away)
{
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    if (member) {
        ASSERT_TRUE(display::logInAtTheCentre(journey));
        journey.tap(QPoint(50, 46)); // the centre's back button
        ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::homeHeaderShown));
    }
    ASSERT_TRUE(journey.stopClient());

    ASSERT_TRUE(journey.stopService());
    // (The client lists its controls when asked: the themes' retry is found.)
    ASSERT_TRUE(journey.startClient({}, {QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")}));
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("HomeViewController"), 30));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("request failed: GET \\S+/mobile_user/version/checkver\\.json"), 30));
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::homeCarousel(), 20));
    EXPECT_FALSE(journey.networkTipRetry().area.isEmpty()) << "the failed theme strip shows no retry";
    journey.step(QStringLiteral("started-in-the-outage"), kStartOutageFailures);
    journey.pass(away);

    // What the service answered before (the first run): each is asked anew.
    const auto answered = [&](const QString& pattern) { return int(journey.serviceRequests(pattern).size()); };
    const QString themes = QStringLiteral("^GET /m/subject/api/list\\S* 200$");
    const QString check = QStringLiteral("^GET /mobile_user/version/checkver\\.json\\S* 200$");
    const QString login = QStringLiteral("^GET /passport/login\\.json\\S* 200$");
    const int themesBefore = answered(themes), checksBefore = answered(check), loginsBefore = answered(login);
    ASSERT_TRUE(journey.startServiceAgain());
    EXPECT_TRUE(journey.waitForRequest(themes, 60, themesBefore + 1)) << "the theme strip was not asked again";
    EXPECT_TRUE(journey.waitForRequest(check, 60, checksBefore + 1)) << "the version check was not asked again";
    if (member)
        EXPECT_TRUE(journey.waitForRequest(login, 60, loginsBefore + 1)) << "the stored login was not asked again";
    EXPECT_TRUE(journey.waitForScreen(startOutageThemeTitlesShown, 30)) << "the themes' titles do not show";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::homeCarousel(), 20));
    journey.step(QStringLiteral("home-after-the-return"), kStartOutageFailures);

    // 关于 offers the newer version the service told of.
    journey.tap(display::kCentreButton);
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(startOutageCentreRow(kStartOutageAboutRow));
    ASSERT_TRUE(journey.waitForStill());
    EXPECT_TRUE(journey.waitForScreen(startOutageUpdateOffered)) << "关于 does not offer the update";
    journey.step(QStringLiteral("about"), kStartOutageFailures);

    // 上传 asks for its list: the member's, or the guide to log in first.
    const QString list = QStringLiteral("^GET /\\S*videinfo\\.jhtml\\?m=list&\\S* 200$");
    const int listsBefore = answered(list);
    journey.tap(startOutageCentreRow(kStartOutageUploadsRow));
    if (member)
        EXPECT_TRUE(journey.waitForRequest(list, 20, listsBefore + 1)) << "上传 did not ask for its list";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("uploads"), kStartOutageFailures);
}

} // namespace

TEST(StartInOutageDisplay, TheMembersClientBecomesWholeWhenTheServiceIsBackAfter15Seconds)
{
    display::DisplayJourney journey(QStringLiteral("StartInOutageMember"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    startInAnOutage(journey, true, 15);
}

TEST(StartInOutageDisplay, TheMembersClientBecomesWholeWhenTheServiceIsBackAfter60Seconds)
{
    display::DisplayJourney journey(QStringLiteral("StartInOutageLater"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    startInAnOutage(journey, true, 60);
}

TEST(StartInOutageDisplay, ANewUsersClientBecomesWholeWhenTheServiceIsBack)
{
    display::DisplayJourney journey(QStringLiteral("StartInOutageNewUser"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    startInAnOutage(journey, false, 15);
}
