// A player whose video fails while the sample service is away says so, and
// plays again from its controls once the service is back. The live page's
// channel, cut by the outage while it plays, shows "暂无内容" with its
// control bar, which stays; its play control plays the channel again. A
// film's detail page opened again during the outage (its information kept
// from its first opening, its video's data not to be had) draws
// "视频加载失败" in its player with the player's controls, whose play
// control plays the film once the service is back; nothing below it waits
// for the video any longer, and its comments, which failed, load again
// once the film plays. The singing contest's song, played again at its
// end while the service is away, fails and says so over its last picture;
// its play control plays it once the service is back. A film's pre-roll
// cut by the outage passes over the advert it cannot have and plays the
// film it already holds.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

const QPoint kFailureMoreIcon(684, 740);
const QPoint kFailureLiveEntry(800, 680);
const QPoint kFailureFilmsIcon(224, 740);
const QPoint kFailureFirstFilmPoster(145, 152);
const QPoint kFailureBackButton(50, 45);
// The play controls of the players' control bars: the live page's, and
// the detail page's.
const QPoint kFailureLivePlayControl(288, 423);
const QPoint kFailureDetailPlayControl(341, 447);
// Where the players' tips stand, under the logo in the middle of the
// video: the live page's player, and the detail page's.
const QRect kFailureLiveTip(535, 308, 200, 34);
const QRect kFailureDetailTip(558, 323, 200, 34);
// The comment list's requests the service answered.
const QString kFailureCommentsAnswered = QStringLiteral("^GET /\\S*reply/list\\.do\\S* 200");
// What the screen shows while the service is away: its requests fail, and
// so does the video loading from it.
const QStringList kFailureServiceAway{QStringLiteral("request failed: "), QStringLiteral("nimb\\.media: .* failed ")};
// The films tab's first film and its one video.
const QString kFailureFilmPlays = QStringLiteral("nimb\\.player: playing video 500001 ");
// The player's failure, said in its log.
const QString kFailureSaid = QStringLiteral("nimb\\.player: video \\d+ failed to load: its tip shows");
// Longer than the control bar takes to hide by itself while a video plays.
constexpr int kFailureBarWouldHideMs = 6500;

// The live channel's picture (the sample clip's yellow bar) in the live page's player.
bool failureLiveVideoShown(const QImage& screen)
{
    const QRgb bar = screen.pixel(675, 200);
    return qRed(bar) > 200 && qGreen(bar) > 200 && qBlue(bar) < 80;
}

// Whether white words stand in the area, on the player's black.
bool failureTipDrawn(const QImage& screen, const QRect& area)
{
    int white = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            white += qGray(screen.pixel(x, y)) > 200;
    return white > 60;
}

// The control the client lists whose area holds the point, a button.
bool failureButtonAt(display::DisplayJourney& journey, QPoint point)
{
    const display::ScreenControls now = display::ScreenControls::ask(journey.client());
    for (const display::ScreenControl& control : now.controls)
        if (control.kind == QLatin1String("button") && control.area.contains(point))
            return true;
    return false;
}

// Video segments of a video the service answered.
qsizetype failureSegmentsOf(const display::DisplayJourney& journey, const QString& vid)
{
    return journey.serviceRequests(QStringLiteral("^GET /videos/%1/\\w+\\.ts\\S* 20[06]").arg(vid)).size();
}

// The failed player's step: its tip drawn and its play control offered.
void failureShownWithItsPlayControl(display::DisplayJourney& journey, bool tipDrawn, QPoint playControl,
                                    const QString& step)
{
    EXPECT_TRUE(tipDrawn) << "no tip in the player at " << step.toStdString();
    EXPECT_TRUE(failureButtonAt(journey, playControl)) << "no play control at " << step.toStdString();
    journey.step(step, kFailureServiceAway);
}

// More segments of the video than `before` come from the service.
bool failureSegmentsCome(display::DisplayJourney& journey, const QString& vid, qsizetype before, double seconds)
{
    return journey.waitForScreen([&](const QImage&) { return failureSegmentsOf(journey, vid) > before; }, seconds);
}

// The client started, on the films tab with its films shown.
bool failureOnTheFilmsTab(display::DisplayJourney& journey, const QStringList& environment)
{
    if (!journey.ready() || !journey.startClient({}, environment) || !journey.passFirstLaunch())
        return false;
    journey.tap(kFailureFilmsIcon);
    return journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController"))
           && journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json")) && journey.waitForStill();
}

} // namespace

TEST(PlayerFailureDisplay, ALiveChannelCutByAnOutageSaysSoAndPlaysAgainFromItsPlayControl)
{
    display::DisplayJourney journey(QStringLiteral("PlayerFailureLive"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({}, {QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")}));
    ASSERT_TRUE(journey.passFirstLaunch());
    journey.tap(kFailureMoreIcon);
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::liveEntryShown));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kFailureLiveEntry);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("LiveTVViewController")));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 11 "), 30));
    // The channel itself plays, its pre-roll over.
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.advert: advert ended, 0 left"), 40));
    // The channel plays on: more of its segments come, its picture shows.
    const auto playsOn = [&] {
        const qsizetype before = failureSegmentsOf(journey, QStringLiteral("11"));
        return journey.waitForScreen(
            [&](const QImage& screen) {
                return failureSegmentsOf(journey, QStringLiteral("11")) >= before + 2 && failureLiveVideoShown(screen);
            },
            30);
    };
    ASSERT_TRUE(playsOn()) << "the channel did not play on after its pre-roll";
    journey.step(QStringLiteral("channel-plays"));

    // Away: the channel ends with what it had, and says so, its control
    // bar shown and staying.
    ASSERT_TRUE(journey.stopService());
    ASSERT_TRUE(journey.waitForLog(kFailureSaid, 60)) << "the cut channel said nothing";
    ASSERT_TRUE(journey.waitForStill(20, kFailureBarWouldHideMs));
    EXPECT_TRUE(failureTipDrawn(journey.screen(), kFailureLiveTip)) << "no tip in the live player";
    EXPECT_TRUE(failureButtonAt(journey, kFailureLivePlayControl)) << "no play control on the failed channel";
    journey.step(QStringLiteral("channel-cut"), kFailureServiceAway);

    // Back: the play control plays the channel again.
    ASSERT_TRUE(journey.startServiceAgain());
    journey.tap(kFailureLivePlayControl);
    EXPECT_TRUE(playsOn()) << "the channel did not play again";
    journey.step(QStringLiteral("channel-plays-again"), kFailureServiceAway);
}

TEST(PlayerFailureDisplay, ADetailPageOpenedInAnOutageDrawsItsPlayersTipAndPlaysAfterARetry)
{
    display::DisplayJourney journey(QStringLiteral("PlayerFailureDetail"));
    ASSERT_TRUE(failureOnTheFilmsTab(journey, {QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")}))
        << journey.error().toStdString();

    // The film's page once, and back.
    journey.tap(kFailureFirstFilmPoster);
    ASSERT_TRUE(journey.waitForLog(kFailureFilmPlays, 30));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));
    journey.tap(kFailureBackButton);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: closed")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("films-again"));

    // Away: the page opens again from what it kept; its video fails, and
    // its player says so, with its controls.
    ASSERT_TRUE(journey.stopService());
    journey.tap(kFailureFirstFilmPoster);
    ASSERT_TRUE(journey.waitForLog(kFailureSaid, 30)) << "the film's player said nothing";
    // Nothing below the player waits for the video any longer.
    ASSERT_TRUE(journey.waitForStill(20)) << "the page did not come to rest below its failed player";
    failureShownWithItsPlayControl(journey, failureTipDrawn(journey.screen(), kFailureDetailTip),
                                   kFailureDetailPlayControl, QStringLiteral("film-failed"));

    // Back: the play control plays the film, and the comments that failed
    // are asked for again.
    ASSERT_TRUE(journey.startServiceAgain());
    const qsizetype commentsAnswered = journey.serviceRequests(kFailureCommentsAnswered).size();
    const qsizetype failed = failureSegmentsOf(journey, QStringLiteral("500001"));
    journey.tap(kFailureDetailPlayControl);
    EXPECT_TRUE(journey.waitForLog(kFailureFilmPlays, 30)) << "the retry did not play the film";
    EXPECT_TRUE(failureSegmentsCome(journey, QStringLiteral("500001"), failed, 30))
        << "no segment of the film was asked for";
    EXPECT_TRUE(journey.waitForRequest(kFailureCommentsAnswered, 30, int(commentsAnswered) + 1))
        << "the comments that failed were not asked for again";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("film-plays"), kFailureServiceAway);
}

// The singing contest's player, its song playing when the service goes:
// the song, played again at its end, fails and the player says so with its
// controls; once the service is back its play control plays the song.
TEST(PlayerFailureDisplay, TheContestsSongInAnOutageSaysSoAndPlaysAfterARetry)
{
    const QPoint microphone(222, 47);
    const QPoint contestStart(466, 641);
    const QPoint contestStartShown(425, 625);
    const QPoint contestPlayControl(432, 406);
    // The contest's tip stands above the control bar, over the song's last
    // picture: its white words, where the picture has none.
    const QRect contestTip(640, 333, 130, 26);
    const auto contestTipDrawn = [&](const QImage& screen) {
        int white = 0;
        for (int y = contestTip.top(); y <= contestTip.bottom(); ++y)
            for (int x = contestTip.left(); x <= contestTip.right(); ++x) {
                const QRgb p = screen.pixel(x, y);
                white += qRed(p) > 230 && qGreen(p) > 230 && qBlue(p) > 230;
            }
        return white > 40;
    };
    // The song's picture: the clip's yellow bar, right of the cover.
    const auto songShown = [](const QImage& screen) {
        const QRgb bar = screen.pixel(740, 120);
        return qRed(bar) > 200 && qGreen(bar) > 200 && qBlue(bar) < 80;
    };
    const QString songPlays = QStringLiteral("nimb\\.player: playing video 710001 ");

    display::DisplayJourney journey(QStringLiteral("PlayerFailureContest"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({}, {QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")}));
    ASSERT_TRUE(journey.passFirstLaunch());
    journey.tap(microphone);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("CVRurodAvuvuViewController")));
    ASSERT_TRUE(journey.waitForScreen([&](const QImage& s) {
        const QRgb start = s.pixel(contestStartShown);
        return qBlue(start) > 140 && qRed(start) < 80;
    }, display::DisplayJourney::kWebPageSeconds)) << "the panel's 开始 did not show";
    ASSERT_TRUE(journey.waitForStill(10, 800));
    journey.tap(contestStart);
    ASSERT_TRUE(journey.waitForLog(songPlays, 30));
    ASSERT_TRUE(journey.waitForScreen(songShown, 40)) << "the song's picture did not show";
    EXPECT_FALSE(contestTipDrawn(journey.screen())) << "white words where the tip would stand";
    const qsizetype segments = failureSegmentsOf(journey, QStringLiteral("710001"));
    ASSERT_TRUE(failureSegmentsCome(journey, QStringLiteral("710001"), segments, 40))
        << "the song's segments were not asked for";

    // Away: the song fails, and its player says so, with its controls.
    ASSERT_TRUE(journey.stopService());
    ASSERT_TRUE(journey.waitForLog(kFailureSaid, 90)) << "the contest's player said nothing";
    ASSERT_TRUE(journey.waitForStill(20, kFailureBarWouldHideMs));
    failureShownWithItsPlayControl(journey, contestTipDrawn(journey.screen()), contestPlayControl,
                                   QStringLiteral("song-failed"));

    // Back: the play control plays the song, after its pre-roll (its
    // segments may be held from its first play: no request is waited for).
    ASSERT_TRUE(journey.startServiceAgain());
    const QString preRollOver = QStringLiteral("nimb\\.advert: advert ended, 0 left");
    const qsizetype plays = journey.logLines(songPlays).size();
    const qsizetype preRolls = journey.logLines(preRollOver).size();
    journey.tap(contestPlayControl);
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return journey.logLines(songPlays).size() > plays; }, 30))
        << "the retry did not play the song";
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return journey.logLines(preRollOver).size() > preRolls; }, 40))
        << "the song's pre-roll did not end";
    EXPECT_TRUE(journey.waitForScreen(
        [&](const QImage& screen) { return songShown(screen) && !contestTipDrawn(screen); }, 30))
        << "the song's picture did not show";
    journey.step(QStringLiteral("song-plays"), kFailureServiceAway);
}

// A film's pre-roll advert playing when the service goes: the advert that
// cannot be had is passed over and the film, whose segments came while the
// first advert played, plays to its end without a failure to tell; once
// the service is back the page plays it again.
TEST(PlayerFailureDisplay, APreRollInAnOutagePassesOverTheAdvertItCannotHave)
{
    display::DisplayJourney journey(QStringLiteral("PlayerFailurePreRoll"));
    ASSERT_TRUE(failureOnTheFilmsTab(journey, {})) << journey.error().toStdString();
    journey.tap(kFailureFirstFilmPoster);
    ASSERT_TRUE(journey.waitForLog(kFailureFilmPlays, 30));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.advert: advert countdown "), 30)) << "no pre-roll";
    // The film's last segment came while the first advert plays.
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /videos/500001/high3\\.ts\\S* 20[06]"), 30));

    // Away: the second advert cannot be had; the film plays on to its end.
    ASSERT_TRUE(journey.stopService());
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.media: \\S*/videos/\\d+/whole\\.mp4 failed"), 30))
        << "the advert did not fail";
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: closed"), 60)) << "the film did not play to its end";
    ASSERT_TRUE(journey.waitForStill(20));
    EXPECT_TRUE(journey.logLines(kFailureSaid).isEmpty()) << "the player told of a failure";
    journey.step(QStringLiteral("film-played-out"), kFailureServiceAway);

    // Back: the page's play button plays the film again.
    ASSERT_TRUE(journey.startServiceAgain());
    journey.tap(QPoint(658, 357));
    EXPECT_TRUE(journey.waitForLog(kFailureFilmPlays, 30)) << "the film did not play again";
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.advert: advert countdown "), 30)) << "no pre-roll";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("film-plays-again"), kFailureServiceAway);
}
