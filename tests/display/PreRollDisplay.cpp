// Pre-roll adverts and the sample service's member: logged in as the member
// (at the detail page's comment field), an album episode, a downloaded
// episode and a live channel each play without an advert: no countdown is
// drawn, the service sends no advert video and hears of no exposure,
// pingback or finish, and the toast 尊敬的会员，已为您跳过广告 shows once
// for each. Logged out, the same steps show each advert with its countdown
// and report it, and no toast.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

#include <functional>

namespace {

// Where each kind of play draws its advert's countdown, the red seconds
// after "VIP去广告" in the player's top right corner: the detail page's
// inline player, the full-screen player of a downloaded episode and the
// live page's player. The clip's picture is white there.
const QRect kPreRollDetailCountdown(980, 87, 24, 20);
const QRect kPreRollLocalCountdown(990, 104, 24, 20);
const QRect kPreRollLiveCountdown(938, 80, 28, 20);
// What the client's log and the service's request log say of a pre-roll.
const QString kPreRollCountdownLine = QStringLiteral("nimb\\.advert: advert countdown ");
const QString kPreRollEndLine = QStringLiteral("nimb\\.advert: advert ended, 0 left");
const QString kPreRollSkipLine = QStringLiteral("nimb\\.playerscreen: pre-roll skipped for a member");
const QString kPreRollReports = QStringLiteral("^GET /adverts/track/");
// The adverts' videos (the episodes and channels play HLS streams).
const QString kPreRollAdvertVideos = QStringLiteral("^GET /videos/[12]/whole\\.mp4");

// How many pixels of `area` are red.
int preRollRedPixels(const QImage& screen, const QRect& area)
{
    int red = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x) {
            const QRgb p = screen.pixel(x, y);
            red += qRed(p) > 150 && qGreen(p) < 100 && qBlue(p) < 100;
        }
    return red;
}

// The countdown's red digits in `area`.
bool preRollCountdownDrawn(const QImage& screen, const QRect& area)
{
    return preRollRedPixels(screen, area) > 4;
}

// The sample clip's yellow bar at `at`: the video shows there.
bool preRollVideoShown(const QImage& screen, QPoint at)
{
    const QRgb bar = screen.pixel(at);
    return qRed(bar) > 200 && qGreen(bar) > 200 && qBlue(bar) < 80;
}

// What one play showed and reported of its pre-roll, from the tap that
// started it until it was over.
struct PreRollSeen {
    int countdownPictures = 0;
    int toastPictures = 0;
    qsizetype countdownLines = 0;
    qsizetype endLines = 0;
    qsizetype skipLines = 0;
    qsizetype reports = 0;
    qsizetype advertVideos = 0;
};

class PreRollJourney {
public:
    PreRollJourney(const QString& name, bool member) : member(member), journey(name) {}

    // The detail page by its address; its first episode plays, after its
    // pre-roll (the journey starts logged out).
    bool startOnTheDetailPage()
    {
        if (!journey.ready()) {
            ADD_FAILURE() << journey.error().toStdString();
            return false;
        }
        return journey.startClient({display::DisplayJourney::seriesDetailAddress()})
            && journey.passFirstLaunch(display::DisplayJourney::detailPageVideo())
            && journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController"))
            && journey.waitForScreen([&](const QImage&) { return !journey.logLines(kPreRollEndLine).isEmpty(); }, 40)
            && journey.waitForStillBesides(display::DisplayJourney::detailPageVideo());
    }

    // Starts a play with `start`, then watches the screen and the logs until
    // the play is past its pre-roll: for a member, once the client told of
    // the advert it skipped and the toast showed; for anyone else, once the
    // advert counted down and ended. Either way until video `vid` plays, its
    // picture shown at `video`. Every picture is looked at for the countdown
    // in `countdown` and for the toast.
    PreRollSeen watchPlay(const std::function<void()>& start, int vid, QPoint video, const QRect& countdown,
                          const QString& stepName)
    {
        const QString playing = QStringLiteral("nimb\\.player: playing video %1 ").arg(vid);
        const qsizetype playingBefore = journey.logLines(playing).size();
        const auto over = [&](const PreRollSeen& seen, const QImage& screen) {
            const bool advertOver = member ? seen.skipLines > 0 && seen.toastPictures > 0
                                           : seen.countdownLines > 0 && seen.endLines > 0;
            return advertOver && journey.logLines(playing).size() > playingBefore && preRollVideoShown(screen, video);
        };
        const qsizetype countdownLines = journey.logLines(kPreRollCountdownLine).size();
        const qsizetype endLines = journey.logLines(kPreRollEndLine).size();
        const qsizetype skipLines = journey.logLines(kPreRollSkipLine).size();
        const qsizetype reports = journey.serviceRequests(kPreRollReports).size();
        const qsizetype advertVideos = journey.serviceRequests(kPreRollAdvertVideos).size();
        PreRollSeen seen;
        const auto update = [&] {
            seen.countdownLines = journey.logLines(kPreRollCountdownLine).size() - countdownLines;
            seen.endLines = journey.logLines(kPreRollEndLine).size() - endLines;
            seen.skipLines = journey.logLines(kPreRollSkipLine).size() - skipLines;
            seen.reports = journey.serviceRequests(kPreRollReports).size() - reports;
            seen.advertVideos = journey.serviceRequests(kPreRollAdvertVideos).size() - advertVideos;
        };
        start();
        const auto look = [&](const QImage& s) {
            seen.countdownPictures += preRollCountdownDrawn(s, countdown);
            seen.toastPictures += display::DisplayJourney::skippedAdvertNoticeShown(s);
            update();
        };
        // Anyone else's advert, while it counts down: its picture.
        if (!member && journey.waitForScreen([&](const QImage& s) {
                look(s);
                return preRollCountdownDrawn(s, countdown);
            }, 40))
            journey.step(stepName + QStringLiteral("-advert"));
        EXPECT_TRUE(journey.waitForScreen([&](const QImage& s) {
            look(s);
            return over(seen, s);
        }, 40)) << stepName.toStdString() << " did not get past its pre-roll";
        update();
        journey.step(stepName);
        return seen;
    }

    // Each play's pre-roll as a member sees it, or as anyone else does.
    void expectPreRoll(const PreRollSeen& seen, const char* play)
    {
        SCOPED_TRACE(play);
        if (member) {
            EXPECT_EQ(seen.countdownPictures, 0) << "a countdown was drawn";
            EXPECT_EQ(seen.countdownLines, 0) << "an advert counted down";
            EXPECT_EQ(seen.advertVideos, 0) << "the service sent an advert's video";
            EXPECT_EQ(seen.reports, 0) << "the service was told of an advert";
            EXPECT_EQ(seen.skipLines, 1) << "the advert was not skipped once";
            EXPECT_GT(seen.toastPictures, 0) << "no toast";
        } else {
            EXPECT_GT(seen.countdownPictures, 0) << "no countdown was drawn";
            EXPECT_GT(seen.advertVideos, 0) << "no advert's video was sent";
            EXPECT_GT(seen.reports, 0) << "the service was told of no advert";
            EXPECT_EQ(seen.skipLines, 0) << "an advert was skipped";
            EXPECT_EQ(seen.toastPictures, 0) << "a toast showed";
        }
    }

    // The three plays that may ask for a pre-roll, from the detail page
    // with its episode list: an episode of the album, an episode downloaded
    // from the page's download sheet and played from the download page, and
    // the live page's first channel.
    void playTheThreeKinds()
    {
        expectPreRoll(watchPlay([&] { journey.tap(QPoint(515, 568)); }, 200105, QPoint(700, 200),
                                kPreRollDetailCountdown, QStringLiteral("album-episode")),
                      "an album episode");
        if (::testing::Test::HasFatalFailure())
            return;

        // The tenth episode, from the header's download button; then the
        // download page from the tab bar, the album's folder open.
        ASSERT_TRUE(journey.chooseDownloads({10}));
        ASSERT_TRUE(journey.commitDownloads());
        ASSERT_TRUE(journey.openFinishedDownloads());
        ASSERT_TRUE(journey.openDownloadedFolder());
        expectPreRoll(watchPlay([&] { EXPECT_TRUE(journey.playDownloadedEpisode()); }, 200110, QPoint(570, 300),
                                kPreRollLocalCountdown, QStringLiteral("downloaded-episode")),
                      "a downloaded episode");
        if (::testing::Test::HasFatalFailure())
            return;

        // Back to the download page; the live page from the More box.
        journey.tap(QPoint(50, 45));
        ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::downloadsFinishedShown))
            << "the download page did not come back";
        ASSERT_TRUE(journey.waitForStill());
        journey.tap(QPoint(684, 740)); // 更多
        ASSERT_TRUE(journey.waitForStill());
        expectPreRoll(watchPlay([&] { journey.tap(QPoint(800, 680)); }, 11, QPoint(675, 200), kPreRollLiveCountdown,
                                QStringLiteral("live-channel")),
                      "a live channel");
    }

    const bool member;
    display::DisplayJourney journey;
};

} // namespace

TEST(PreRollDisplay, AMemberSeesNoPreRollAndIsToldOnceEachTime)
{
    PreRollJourney preRoll(QStringLiteral("PreRollMemberDisplay"), true);
    display::DisplayJourney& journey = preRoll.journey;
    ASSERT_TRUE(preRoll.startOnTheDetailPage());
    journey.step(QStringLiteral("first-episode"));
    ASSERT_TRUE(journey.logInAtTheCommentField());
    journey.tap(QPoint(262, 167)); // the composer's 取消
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return s.pixel(500, 300) != qRgb(255, 255, 255); }))
        << "the comment composer did not close";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("logged-in"));
    const qsizetype reportsBefore = journey.serviceRequests(kPreRollReports).size();
    // Every play the member starts from here skips its pre-roll once: the
    // three, and any episode the player goes on to when one ends (a short
    // clip may end before the journey moves on). The page's first episode
    // may have ended and its next one started before this point.
    const QString plays = QStringLiteral("nimb\\.player: playing video ");
    const qsizetype skipsBefore = journey.logLines(kPreRollSkipLine).size();
    const qsizetype playsBefore = journey.logLines(plays).size();
    preRoll.playTheThreeKinds();
    const qsizetype played = journey.logLines(plays).size() - playsBefore;
    EXPECT_GE(played, 3);
    EXPECT_EQ(journey.logLines(kPreRollSkipLine).size() - skipsBefore, played)
        << "the toast did not show once for each play";
    // Nor is the service told of a skipped advert later: bounded, since
    // this waits for nothing to arrive.
    EXPECT_FALSE(journey.waitForScreen([&](const QImage&) {
        return journey.serviceRequests(kPreRollReports).size() > reportsBefore;
    }, 3)) << "the service was told of an advert the member never saw";
}

TEST(PreRollDisplay, LoggedOutTheSameStepsShowTheAdverts)
{
    PreRollJourney preRoll(QStringLiteral("PreRollLoggedOutDisplay"), false);
    ASSERT_TRUE(preRoll.startOnTheDetailPage());
    preRoll.journey.step(QStringLiteral("first-episode"));
    preRoll.playTheThreeKinds();
}
