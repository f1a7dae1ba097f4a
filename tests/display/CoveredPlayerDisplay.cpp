// A page laid over a playing player holds it, heard on the journey's own
// sound server: the live page's pre-roll advert under the personal centre and
// under the play-history board, and a detail page's video under the share
// card (the detail page's header has no play-history button). Each falls
// silent while covered, its picture standing still, and plays again (a
// stream uncorked, the picture moving: the advert's countdown goes on)
// within three seconds of the page going. A detail page's video under the
// login board its comment field asks for, and under the comment composer
// that comes after the login. And a film's page held under another tab
// through a rest: closed with its views, silent, and opened again from its
// poster.
#include "driver/DisplayJourney.h"

#include "support/SoundServer.h"

#include <QDebug>
#include <QElapsedTimer>
#include <QMap>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <algorithm>

namespace {

const QPoint kCoveredMoreIcon(684, 740);
const QPoint kCoveredLiveEntry(800, 680);
const QPoint kCoveredPersonalCentre(974, 46);
const QPoint kCoveredPersonalCentreBack(50, 45);
const QPoint kCoveredHistoryButton(857, 48);
// Outside the board, on the mask over the page: closes the board.
const QPoint kCoveredBesidesBoard(120, 500);
// The seconds of the detail page's advert countdown, in its player's top
// right corner: the address's episode has a pre-roll advert.
const QRect kCoveredDetailCountdown(980, 87, 24, 20);
// The detail page's share button and the share card's 取消.
const QPoint kCoveredShareButton(911, 46);
const QPoint kCoveredShareCancel(281, 248);
// The detail page's comment field, the dimmed screen beside the login board
// (a tap there closes it) and the comment composer's 取消.
const QPoint kCoveredCommentField(150, 390);
const QPoint kCoveredBesidesLoginBoard(60, 700);
const QPoint kCoveredComposerCancel(240, 165);
// The live page's player, where its video moves.
const QRect kCoveredLivePlayer(245, 72, 779, 382);
// The seconds of the live page's advert countdown ("VIP去广告 08"), in the
// player's top right corner.
const QRect kCoveredLiveCountdown(938, 80, 28, 20);
const QPoint kCoveredFilmsIcon(224, 740);
const QPoint kCoveredSeriesIcon(339, 740);
const QPoint kCoveredFirstFilmPoster(145, 152);
// The hold names the video, or says that none is known yet (an advert's).
const QString kCoveredHeld =
    QStringLiteral("nimb\\.player: held (video \\d+|the player \\(no video yet\\)) while its page is hidden or covered");
const QString kCoveredReleased =
    QStringLiteral("nimb\\.player: released (video \\d+|the player \\(no video yet\\)) as its page shows");

// A journey with the client's sound on the journey's own server.
class CoveredJourney {
public:
    explicit CoveredJourney(const QString& name) : journey(name), sound(journey.sound()) {}
    // Starts the client with the address (none: the home page) and passes its first launch.
    bool start(const QStringList& arguments, const QRect& moving = QRect())
    {
        return journey.ready()
            && journey.startClient(arguments)
            && journey.passFirstLaunch(moving);
    }
    // Starts the client on a detail page by its address: the page comes and
    // its first episode (its pre-roll advert first) is heard.
    bool startOnADetailPage()
    {
        if (!start({display::DisplayJourney::seriesDetailAddress()},
                   display::DisplayJourney::detailPageVideo())) {
            ADD_FAILURE() << journey.error().toStdString();
            return false;
        }
        if (!journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")))
            return false;
        if (!heardWithin(30))
            ADD_FAILURE() << "no sound of the detail page";
        return !::testing::Test::HasFailure();
    }
    int streams() const { return sound.playingStreams(journey.clientPid()); }
    bool heardWithin(double seconds)
    {
        return journey.waitForScreen([&](const QImage&) { return streams() >= 1; }, seconds);
    }
    // The area of the screen changes within the time (the advert's countdown goes on).
    bool movesWithin(const QRect& area, double seconds)
    {
        const QImage before = journey.screen().copy(area);
        return journey.waitForScreen([&](const QImage& s) { return s.copy(area) != before; }, seconds);
    }
    // The countdown at `countdown` moves within three seconds of `since`,
    // once what the page's going moved besides the video is over.
    bool countdownMovesWithinThreeSeconds(const QRect& video, const QRect& countdown, const QElapsedTimer& since)
    {
        if (!journey.waitForStillBesides(video, 3))
            return false;
        return movesWithin(countdown, std::max(0.5, 3 - since.elapsed() / 1000.0));
    }
    // A tap lays a page over the player: it is held and silent, and stays
    // so, its advert's countdown (where `moving` gives it) standing still; a
    // tap takes the page away: within three seconds a stream plays
    // again and, when `moving` is given (an advert's countdown), the picture
    // there changes.
    void coverAndUncover(QPoint cover, QPoint uncover, const QRect& video, const QRect& moving,
                         const QString& coveredStep, const QString& uncoveredStep)
    {
        journey.tap(cover);
        ASSERT_TRUE(journey.waitForLog(kCoveredHeld, 5)) << "the player was not held";
        EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return streams() == 0; }, 5))
            << streams() << " streams play under the page laid over the player";
        // The page's own slide or fade over, nothing moves: the video is held.
        EXPECT_TRUE(journey.waitForStill(5)) << "the screen moves under the page laid over the player";
        // The page laid over it may hide the badge: the advert's own log
        // says whether its countdown went on.
        const QString countdownLine = QStringLiteral("nimb\\.advert: advert countdown ");
        const qsizetype countedBefore = journey.logLines(countdownLine).size();
        // Nothing more happens: no stream starts nor countdown goes on for
        // this long (a bound, not a witness).
        journey.pass(2);
        EXPECT_EQ(streams(), 0) << "a stream plays again under the page";
        if (!moving.isNull())
            EXPECT_EQ(journey.logLines(countdownLine).size(), countedBefore)
                << "the advert's countdown goes on under the page";
        journey.step(coveredStep);

        journey.tap(uncover);
        ASSERT_TRUE(journey.waitForLog(kCoveredReleased, 5)) << "the player was not let go";
        QElapsedTimer released;
        released.start();
        EXPECT_TRUE(heardWithin(3)) << "no stream plays again within 3 s of the page going";
        if (!moving.isNull())
            EXPECT_TRUE(countdownMovesWithinThreeSeconds(video, moving, released))
                << "the advert's countdown stands still after the page went";
        else
            EXPECT_TRUE(journey.waitForStillBesides(video, 3)) << "the page's going does not end";
        journey.step(uncoveredStep);
    }

    display::DisplayJourney journey;
    const testing_support::PrivateSoundServer& sound;
};

} // namespace

TEST(CoveredPlayerDisplay, TheLivePagesAdvertWaitsUnderThePersonalCentre)
{
    CoveredJourney covered(QStringLiteral("CoveredLive"));
    if (!covered.sound.ready())
        GTEST_SKIP() << "no sound server of the test's own on this machine: " << covered.sound.whyNot().toStdString();
    ASSERT_TRUE(covered.start({})) << covered.journey.error().toStdString();
    display::DisplayJourney& journey = covered.journey;

    journey.tap(kCoveredMoreIcon);
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kCoveredLiveEntry);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("LiveTVViewController")));
    // The first channel's pre-roll advert plays, heard, its countdown in
    // the player's top right corner.
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 11 "), 30));
    ASSERT_TRUE(covered.heardWithin(30)) << "no sound of the live page's advert";
    ASSERT_TRUE(covered.movesWithin(kCoveredLiveCountdown, 5)) << "the advert's countdown stands still";
    journey.step(QStringLiteral("advert-plays"));

    covered.coverAndUncover(kCoveredPersonalCentre, kCoveredPersonalCentreBack, kCoveredLivePlayer, kCoveredLiveCountdown,
                            QStringLiteral("personal-centre-over-it"), QStringLiteral("back-on-the-live-page"));
    // The play-history board dropped over it, then tapped away beside it.
    covered.coverAndUncover(kCoveredHistoryButton, kCoveredBesidesBoard, kCoveredLivePlayer, QRect(),
                            QStringLiteral("history-board-over-it"), QStringLiteral("board-tapped-away"));
}

// The live page's pre-roll (an advert without video, then two of four
// seconds) under the personal centre at three moments, each timed from the
// adverts' own log lines and reports: in the first advert's first second
// (its countdown's first reading, 08), in its last second as it hands over
// to the second (the countdown first reading 05, where a person taps), and
// as the second begins (the first one's finish report). After each return
// the countdown reads no more than it did before the cover, it never goes
// back at all, and each advert's reports reach the service once (the one
// without video is exposed at the load and again as the next is ready).
TEST(CoveredPlayerDisplay, TheLivePreRollGoesOnWhereItStoodAfterEachCover)
{
    CoveredJourney covered(QStringLiteral("CoveredPreRoll"));
    if (!covered.sound.ready())
        GTEST_SKIP() << "no sound server of the test's own on this machine: " << covered.sound.whyNot().toStdString();
    ASSERT_TRUE(covered.start({})) << covered.journey.error().toStdString();
    display::DisplayJourney& journey = covered.journey;
    const QString countdownLine = QStringLiteral("nimb\\.advert: advert countdown (\\d+)$");
    const auto countdowns = [&] {
        QList<int> seconds;
        const QRegularExpression line(countdownLine);
        for (const QString& logged : journey.logLines(countdownLine))
            seconds.append(line.match(logged).captured(1).toInt());
        return seconds;
    };
    // A cover from 空间 that stays 2.5 s, then back: the countdown goes on
    // from no more than it read.
    const auto coverFor = [&](const QString& moment) {
        const int before = countdowns().value(countdowns().size() - 1, 99);
        journey.tap(kCoveredPersonalCentre);
        ASSERT_TRUE(journey.waitForLog(kCoveredHeld, 5)) << "the player was not held";
        EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return covered.streams() == 0; }, 5))
            << "the advert is heard under the personal centre";
        journey.pass(2.5);
        EXPECT_EQ(covered.streams(), 0) << "a stream plays again under the personal centre";
        journey.step(moment + QStringLiteral("-covered"));
        const qsizetype shownBefore = countdowns().size();
        journey.tap(kCoveredPersonalCentreBack);
        ASSERT_TRUE(journey.waitForLog(kCoveredReleased, 5)) << "the player was not let go";
        EXPECT_TRUE(covered.heardWithin(3)) << "no stream plays again within 3 s of the return";
        ASSERT_TRUE(journey.waitForScreen([&](const QImage&) { return countdowns().size() > shownBefore; }, 5))
            << "the countdown stands still after the return";
        EXPECT_LE(countdowns().value(shownBefore), before) << "the countdown went back after the cover " << moment.toStdString();
        journey.step(moment + QStringLiteral("-back"));
    };

    journey.tap(kCoveredMoreIcon);
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kCoveredLiveEntry);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("LiveTVViewController")));

    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.advert: advert countdown 08$"), 30));
    coverFor(QStringLiteral("first-advert-begins"));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.advert: advert countdown 05$"), 10));
    coverFor(QStringLiteral("first-advert-hands-over"));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /adverts/track/b-finish "), 10));
    coverFor(QStringLiteral("second-advert-begins"));

    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.advert: advert ended, 0 left$"), 15));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /adverts/track/c-finish "), 5));
    const QMap<QString, int> once{{QStringLiteral("a-exposure"), 2},    {QStringLiteral("b-exposure"), 1},
                                  {QStringLiteral("b-exposure-2"), 1},  {QStringLiteral("b-pingback-0"), 1}, {QStringLiteral("b-pingback-15"), 1},
                                  {QStringLiteral("b-finish"), 1},      {QStringLiteral("c-exposure"), 1},
                                  {QStringLiteral("c-finish"), 1}};
    // The reports on their way arrive: each has come as often as it should.
    for (auto it = once.cbegin(); it != once.cend(); ++it)
        EXPECT_TRUE(journey.waitForRequest(QStringLiteral("^GET /adverts/track/%1 ").arg(it.key()), 5, it.value()));
    journey.step(QStringLiteral("the-channel-plays"));
    const QList<int> shown = countdowns();
    EXPECT_TRUE(std::is_sorted(shown.rbegin(), shown.rend()))
        << "the countdown went back: " << QDebug::toString(shown).toStdString();
    QMap<QString, int> reports;
    const QRegularExpression report(QStringLiteral("^GET /adverts/track/([\\w.-]+) "));
    for (const QString& line : journey.serviceRequests(report.pattern()))
        ++reports[report.match(line).captured(1)];
    EXPECT_EQ(QDebug::toString(reports).toStdString(), QDebug::toString(once).toStdString());
}

TEST(CoveredPlayerDisplay, TheDetailPagesVideoWaitsUnderTheShareCard)
{
    CoveredJourney covered(QStringLiteral("CoveredDetail"));
    if (!covered.sound.ready())
        GTEST_SKIP() << "no sound server of the test's own on this machine: " << covered.sound.whyNot().toStdString();
    ASSERT_TRUE(covered.startOnADetailPage());
    display::DisplayJourney& journey = covered.journey;
    journey.step(QStringLiteral("advert-plays"));

    covered.coverAndUncover(kCoveredShareButton, kCoveredShareCancel, display::DisplayJourney::detailPageVideo(),
                            kCoveredDetailCountdown,
                            QStringLiteral("share-card-over-it"), QStringLiteral("back-on-the-detail-page"));
}

// Logged out, the comment field brings the login board: the video waits
// under it and plays again when it is closed. Asked again, the sample
// viewer logs in there: the board goes and the comment composer comes, and
// the video is not let go (no line of the log says so) nor heard between
// them or under the composer; its 取消 lets the video play again.
TEST(CoveredPlayerDisplay, TheDetailPagesVideoWaitsUnderTheLoginBoardAndTheCommentComposer)
{
    CoveredJourney covered(QStringLiteral("CoveredComment"));
    if (!covered.sound.ready())
        GTEST_SKIP() << "no sound server of the test's own on this machine: " << covered.sound.whyNot().toStdString();
    ASSERT_TRUE(covered.startOnADetailPage());
    display::DisplayJourney& journey = covered.journey;
    journey.step(QStringLiteral("page-plays"));

    covered.coverAndUncover(kCoveredCommentField, kCoveredBesidesLoginBoard, display::DisplayJourney::detailPageVideo(),
                            QRect(), QStringLiteral("login-board-over-it"), QStringLiteral("login-board-closed"));

    const qsizetype releases = journey.logLines(kCoveredReleased).size();
    ASSERT_TRUE(journey.logInAtTheCommentField()) << "the login at the comment field did not bring the composer";
    EXPECT_TRUE(journey.waitForLog(kCoveredHeld, 1)) << "the login board did not hold the video";
    EXPECT_EQ(journey.logLines(kCoveredReleased).size(), releases)
        << "the video was let go between the login board and the composer";
    EXPECT_EQ(covered.streams(), 0) << "a stream plays under the comment composer";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    // Nothing more happens: no stream starts nor is the video let go for
    // this long (a bound, not a witness).
    journey.pass(2);
    EXPECT_EQ(covered.streams(), 0) << "a stream plays again under the comment composer";
    EXPECT_EQ(journey.logLines(kCoveredReleased).size(), releases) << "the video was let go under the composer";
    journey.step(QStringLiteral("comment-composer-over-it"));

    journey.tap(kCoveredComposerCancel);
    ASSERT_TRUE(journey.waitForLog(kCoveredReleased, 5)) << "the composer's going did not let the video go";
    EXPECT_TRUE(covered.heardWithin(3)) << "no stream plays again within 3 s of the composer going";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("composer-closed"));
}

// A film's page held under another tab, and a rest (a quiet minute) that
// unloads the hidden tab's pages and closes the held player with them:
// nothing is left playing unseen; the films tab chosen again shows its first
// page (as it does without a rest), and the film's poster opens the film's
// page again, playing the same episode, heard.
TEST(CoveredPlayerDisplay, AfterARestTheHeldFilmIsClosedAndItsPosterPlaysItAgain)
{
    CoveredJourney covered(QStringLiteral("CoveredRest"));
    if (!covered.sound.ready())
        GTEST_SKIP() << "no sound server of the test's own on this machine: " << covered.sound.whyNot().toStdString();
    ASSERT_TRUE(covered.start({})) << covered.journey.error().toStdString();
    display::DisplayJourney& journey = covered.journey;
    const QString playing = QStringLiteral("nimb\\.player: playing video (\\d+) ");
    const auto started = [&] { return journey.logLines(playing).size(); };
    // The page's player starts, maybe before the page's appearance is logged.
    const auto startsAfter = [&](qsizetype count) {
        return journey.waitForScreen([&](const QImage&) { return started() > count; }, 30);
    };
    const auto openFilm = [&](const QString& stepName) {
        ASSERT_TRUE(journey.waitForStill());
        const qsizetype count = started();
        journey.tap(kCoveredFirstFilmPoster);
        ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController")));
        ASSERT_TRUE(startsAfter(count));
        ASSERT_TRUE(covered.heardWithin(20)) << "no sound of the film";
        journey.step(stepName);
    };

    journey.tap(kCoveredFilmsIcon);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController")));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json")));
    openFilm(QStringLiteral("film-plays"));
    const QStringList before = journey.logLines(playing);

    journey.tap(kCoveredSeriesIcon);
    ASSERT_TRUE(journey.waitForLog(kCoveredHeld, 5));
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return covered.streams() == 0; }, 10));
    // Left alone, the client rests after a minute: the hidden film's page
    // goes, and its held player with it.
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: its page went with its view: closing$"), 120))
        << "no rest unloaded the held page";
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: closed$"), 10));
    EXPECT_EQ(covered.streams(), 0);
    journey.step(QStringLiteral("rested-under-the-series-tab"));

    journey.tap(kCoveredFilmsIcon);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController")));
    EXPECT_EQ(covered.streams(), 0) << "a stream plays on the films page";
    openFilm(QStringLiteral("film-plays-again"));
    const QRegularExpression vid(playing);
    EXPECT_EQ(vid.match(journey.logLines(playing).last()).captured(1).toStdString(),
              vid.match(before.last()).captured(1).toStdString())
        << "another video plays on the film's page";
}
