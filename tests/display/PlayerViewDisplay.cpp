// The shared player's video after the client rested: a rest lets the views
// of a hidden detail page go, the player's video view with them, and the
// next video shows in a view the player makes anew. Full screen entered
// after it fills the screen, at any moment of a play, and leaving it draws
// the inline player whole, as it was before: on the detail page, on the
// live page, and on the singing contest's page, whose player goes full
// screen and back by a pinch alone. And a channel tab pressed while its
// detail page waits hidden closes that page's player without letting it
// play again first.
// A download from the download page, which plays only full screen, fills
// the screen too, and that page shows whole once the player closed.
#include "driver/DisplayJourney.h"

#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const QPoint kPvHomeIcon(109, 740);
const QPoint kPvRankIcon(799, 740);
const QPoint kPvMoreIcon(684, 740);
// The home page header's microphone, to the singing contest, and the
// contest panel's 开始 and 下一位, with a spot of its blue 开始 and of its
// red I Want U, shown once its script has drawn its buttons.
const QPoint kPvMicrophone(222, 47);
const QPoint kPvContestStart(466, 641);
const QPoint kPvContestStartShown(425, 625);
const QPoint kPvContestNext(477, 651);
const QPoint kPvContestVote(636, 651);
// 直播 in the More box, and the live page's channels.
const QPoint kPvLiveEntry(800, 680);
const QPoint kPvFirstChannel(150, 107);
const QPoint kPvSecondChannel(150, 177);

// The ranking's first album, Mossy Ford.
const QPoint kPvMossyFord(400, 200);
// A point on the video, inline and full screen.
const QPoint kPvOnTheVideo(660, 200);
// The sixth episode in the detail page's list.
const QPoint kPvSixthEpisode(561, 568);

// The full-screen player's back button, and the download page's disk
// space, which other programs move.
const QPoint kPvDownloadBack(50, 45);
const QRect kPvDiskSpace(0, 640, 1024, 66);

const QString kPvPlaying = QStringLiteral("nimb\\.player: playing video (\\d+) ");
const QString kPvHeld = QStringLiteral("nimb\\.player: held ");
const QString kPvReleased = QStringLiteral("nimb\\.player: released ");
const QString kPvClosed = QStringLiteral("nimb\\.player: closed$");
const QString kPvSkipped = QStringLiteral("nimb\\.playerscreen: pre-roll skipped for a member");
// The client giving up on a video segment the service held (after 5 s).
const QString kPvSegmentTimedOut = QStringLiteral("nimb\\.http: request failed.*timed out");

// A pixel of the sample clip's colour bars (the clip's black and white
// columns and the page's greys are not).
bool pvColoured(QRgb p)
{
    const int high = std::max({qRed(p), qGreen(p), qBlue(p)});
    const int low = std::min({qRed(p), qGreen(p), qBlue(p)});
    return high - low > 100;
}

// Where the clip's colours begin and end along a line of the screen.
struct PvSpan {
    int first = -1;
    int last = -1;
};

// Along `count` pixels from `from` in steps of `step` (across or down).
PvSpan pvSpanAlong(const QImage& screen, QPoint from, QPoint step, int count)
{
    PvSpan span;
    for (int i = 0; i < count; ++i) {
        const QPoint at = from + step * i;
        if (!pvColoured(screen.pixel(at)))
            continue;
        const int position = step.x() != 0 ? at.x() : at.y();
        if (span.first < 0)
            span.first = position;
        span.last = position;
    }
    return span;
}

PvSpan pvRowSpan(const QImage& screen, int y, int from, int to)
{
    return pvSpanAlong(screen, QPoint(from, y), QPoint(1, 0), to - from + 1);
}

PvSpan pvColumnSpan(const QImage& screen, int x, int from, int to)
{
    return pvSpanAlong(screen, QPoint(x, from), QPoint(0, 1), to - from + 1);
}

// The clip fills the screen: its colour bars run from an eighth of the
// width to seven eighths (along the row at `rowY`), and from the top to the
// bottom between the full-screen player's title bar and its control panel.
bool pvFillsTheScreen(const QImage& screen, int rowY = 384);

// Some of the clip on the lines pvFillsTheScreen looks at.
bool pvFullScreenShown(const QImage& screen)
{
    return pvRowSpan(screen, 384, 0, 1023).first >= 0 || pvColumnSpan(screen, 600, 100, 620).first >= 0;
}

bool pvFillsTheScreen(const QImage& screen, int rowY)
{
    const PvSpan row = pvRowSpan(screen, rowY, 0, 1023);
    const PvSpan column = pvColumnSpan(screen, 600, 100, 620);
    return row.first >= 0 && row.first <= 150 && row.last >= 870 && column.first >= 0 && column.first <= 110
        && column.last >= 610;
}

// Where a page's inline player plays, and the buttons of its control bar
// inline and full screen: the clip is looked at along a row and down a
// column. A player without a full-screen button (the contest's) goes full
// screen and back by a pinch. Full screen, the clip is looked at along the
// row at `fullScreenRowY` (pvFillsTheScreen).
struct PvPlace {
    int rowY, rowFrom, rowTo;
    int columnX, columnFrom, columnTo;
    QPoint fullScreenButton;
    QPoint inlinePauseButton;
    QPoint inlineButton;
    QPoint fullScreenPauseButton;
    QPoint nextEpisodeButton;
    int fullScreenRowY = 384;
};

// The detail page's player.
const PvPlace kPvDetailPlayer{200, 296, 1023, 660, 76, 470,
                              QPoint(988, 447), QPoint(340, 447), QPoint(984, 712), QPoint(512, 712), QPoint(650, 712)};

// The live page's player, under the page's header beside its channels.
const PvPlace kPvLivePlayer{200, 245, 1023, 660, 72, 440,
                            QPoint(994, 423), QPoint(287, 423), QPoint(984, 712), QPoint(512, 712), QPoint()};

// The contest page's player, beside the introduction, over the panel. Full
// screen, the singer's board lies over the middle of the screen's left
// half, by design: the clip is looked at above it. The cover that hides the
// singer until a vote stays where it was centred as the player grows or
// shrinks (centred inline, or full screen when a song started there): the
// inline column runs left of wherever it lies.
const PvPlace kPvContestPlayer{200, 390, 1013, 500, 86, 437,
                               QPoint(), QPoint(432, 406), QPoint(), QPoint(512, 712), QPoint(), 300};

// The clip in an inline player: where its colours run along the row and
// down the column.
struct PvInline {
    PvSpan row;
    PvSpan column;
};

PvInline pvInlinePicture(const QImage& screen, const PvPlace& place)
{
    return {pvRowSpan(screen, place.rowY, place.rowFrom, place.rowTo),
            pvColumnSpan(screen, place.columnX, place.columnFrom, place.columnTo)};
}

bool pvInlineShown(const QImage& screen, const PvPlace& place)
{
    const PvInline picture = pvInlinePicture(screen, place);
    return picture.row.first >= 0 && picture.row.last - picture.row.first > 300 && picture.column.first >= 0;
}

// The same picture within a few points.
bool pvSameInline(const PvInline& a, const PvInline& b)
{
    const auto near = [](int x, int y) { return std::abs(x - y) <= 3; };
    return near(a.row.first, b.row.first) && near(a.row.last, b.row.last) && near(a.column.first, b.column.first);
}

std::string pvDescribe(const PvInline& p)
{
    return QStringLiteral("row %1..%2, column from %3")
        .arg(p.row.first)
        .arg(p.row.last)
        .arg(p.column.first)
        .toStdString();
}

// When full screen is entered: the video paused inline first; the same,
// then another episode started in full screen; at once, playing, while
// the notice of the skipped advert shows (then paused in full screen); or
// by a pinch while a play loads, before its first picture (then paused in
// full screen once it plays).
enum class PvMoment { Paused, NextEpisode, Notice, BeforeTheFirstFrame };

// A page's header bar, light, rather than the full-screen player's dark one.
bool pvPageHeaderShown(const QImage& screen)
{
    return qGray(screen.pixel(600, 45)) > 200;
}

class PlayerViewJourney {
public:
    PlayerViewJourney(const QString& name, const PvPlace& place) : name(name), journey(name), place(place) {}

    qsizetype started() const { return journey.logLines(kPvPlaying).size(); }

    // Mossy Ford from the ranking shown: its detail page, an episode
    // playing inline.
    void openMossyFord(const QString& stepName)
    {
        ASSERT_TRUE(journey.waitForStill());
        const qsizetype before = started();
        // A tap while the ranking's list reloads under the finger (its
        // answer, or the tab bar rebuilt at the first tab chosen) selects
        // no row: the user taps again.
        const qsizetype mark = journey.client().logMark();
        bool opened = false;
        for (int attempt = 0; attempt < 3 && !opened; ++attempt) {
            journey.tap(kPvMossyFord);
            opened = bool(journey.client().waitForAppearedAfter(mark, QStringLiteral("MidPageDetailsViewController"), 10));
            if (!opened)
                ASSERT_TRUE(journey.waitForStill());
        }
        ASSERT_TRUE(opened) << "Mossy Ford's detail page did not open";
        ASSERT_TRUE(journey.waitForScreen([&](const QImage& s) { return started() > before && pvInlineShown(s, place); }, 60))
            << "the episode did not play inline";
        ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
        journey.step(stepName);
    }

    // A new user's client started on the detail page's address, resting
    // when asked rather than after a quiet minute: the page's first episode
    // plays (after its advert), the page at rest around it. Then the
    // member logs in: each episode starts with the notice that its advert
    // was skipped.
    void startAsTheMember()
    {
        ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
        ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()},
                                        {QStringLiteral("NIMB_REST_ON_SIGNAL=1")}));
        ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));
        ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));
        ASSERT_TRUE(journey.waitForScreen([&](const QImage&) { return started() > 0; }, 30));
        ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
        ASSERT_TRUE(journey.logInAtTheCommentField());
        journey.tap(QPoint(262, 167)); // the composer's 取消
        ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    }

    // 推荐 hides the detail page shown, whose player is held; the rest
    // lets the page's views go and its player with them.
    void hideTheDetailPageAndRest()
    {
        const qsizetype held = journey.logLines(kPvHeld).size();
        journey.tap(kPvHomeIcon);
        ASSERT_TRUE(journey.waitForScreen([&](const QImage&) { return journey.logLines(kPvHeld).size() > held; }, 5))
            << "the hidden page's player was not held";
        ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::homeHeaderShown));
        ASSERT_TRUE(journey.rest()) << "the client did not rest";
        ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: its page went with its view: closing$"), 10));
        journey.step(QStringLiteral("rested"));
    }

    // Mossy Ford from the ranking, hidden and let go at the rest whatever
    // moment of its episodes it was held at.
    void restAfterTheDetailPage()
    {
        ASSERT_NO_FATAL_FAILURE(showTheRanking());
        ASSERT_NO_FATAL_FAILURE(openMossyFord(QStringLiteral("detail-page")));
        ASSERT_NO_FATAL_FAILURE(hideTheDetailPageAndRest());
    }

    // The clip shown inline, and `also`, within `seconds`: its picture there.
    bool waitForInline(PvInline& picture, double seconds, const std::function<bool()>& also)
    {
        return journey.waitForScreen([&](const QImage& s) {
            picture = pvInlinePicture(s, place);
            return also() && pvInlineShown(s, place);
        }, seconds);
    }

    // The ranking from its tab.
    void showTheRanking()
    {
        journey.tap(kPvRankIcon);
        ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("RankVideoViewController")));
    }

    // The waits below may try again: those that run out are not failures.

    // Whether the control bar shows, as the log last told.
    bool barLastShown() const
    {
        const QStringList lines = journey.logLines(QStringLiteral("nimb\\.player: control bar (shown|hidden) "));
        return !lines.isEmpty() && lines.last().contains(QLatin1String(" shown "));
    }

    // The control bar shows: a tap on the video brings it when it hides.
    bool barShown(double seconds)
    {
        if (barLastShown())
            return true;
        journey.tap(kPvOnTheVideo);
        return bool(journey.client().waitForScreen([&](const QImage&) { return barLastShown(); }, seconds));
    }

    // Whether the player goes full screen and back by a pinch, having no button for it.
    bool byPinch() const { return place.fullScreenButton.isNull(); }

    // A pinch on the video as the desktop makes one: the wheel turned with
    // Control held, away to spread the fingers, back to close them.
    void pinch(bool spread)
    {
        journey.wheel(kPvOnTheVideo, spread ? display::WheelTurn::Up : display::WheelTurn::Down, 2,
                      display::WheelKey::Control);
    }

    // Full screen, or inline again, until `done`: the control bar's button
    // (tapOnTheBar), or a pinch, spreading or closing (three tries).
    bool switchViewMode(bool fullScreen, const std::function<bool()>& done)
    {
        if (!byPinch())
            return tapOnTheBar(fullScreen ? place.fullScreenButton : place.inlineButton, done);
        return pinchUntil(fullScreen, done);
    }

    // Pinches, spreading or closing, until `done` (three tries).
    bool pinchUntil(bool spread, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            pinch(spread);
            if (journey.client().waitForScreen([&](const QImage&) { return done(); }, 5))
                return true;
        }
        return false;
    }

    // Full screen asked while a play loads, before its first picture: the
    // service holds the video's segments, `start(0)` starts a play, and once
    // a segment waits at the gate and the play started (the inline player
    // showing none of the clip, a step) a pinch takes the player full
    // screen; the segments go once full screen appeared. The control bar
    // shows only once a video is ready to play, with its first picture: on
    // every page only a pinch reaches full screen at this moment. A hold
    // that outlasts the client's patience with a segment (5 s, on a busy
    // machine) leaves its give-ups logged: the steps name them.
    bool fullScreenBeforeTheFirstFrame(const std::function<void(int)>& start, const QString& fullScreen,
                                       const QString& stepName)
    {
        if (!journey.holdVideoSegments())
            return false;
        const qsizetype before = started();
        start(0);
        bool entered = journey.waitForHeldVideoSegment();
        if (entered) {
            entered = journey.waitForScreen(
                [&](const QImage& s) { return started() > before && !pvInlineShown(s, place); }, 10);
            EXPECT_TRUE(entered) << "no play started, or the inline player shows a picture before the segments came";
        }
        if (entered) {
            // The video playing before asks for segments too, which wait as well.
            journey.step(stepName + QStringLiteral("-loading"), {kPvSegmentTimedOut});
            const qsizetype full = journey.logLines(fullScreen).size();
            entered = pinchUntil(true, [&] { return journey.logLines(fullScreen).size() > full; });
        }
        return journey.releaseVideoSegments() && entered;
    }

    // Full screen asked while the notice of the skipped advert shows, the
    // video playing: `start(attempt)` starts a play, whose notice is waited
    // for; the bar, once it shows, and the full-screen button tapped (or
    // the pinch made) while a picture still shows the notice. The notice
    // lasts three seconds: a play whose notice went before the tap is
    // followed by another, three plays at most.
    bool fullScreenWhileTheNoticeShows(const std::function<void(int)>& start, const QString& fullScreen)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            const qsizetype skipped = journey.logLines(kPvSkipped).size();
            start(attempt);
            if (!journey.client().waitForScreen([&](const QImage& s) {
                    return journey.logLines(kPvSkipped).size() > skipped
                        && display::DisplayJourney::skippedAdvertNoticeShown(s);
                }, 30))
                continue;
            // The bar shows by itself once the advert is skipped; a tap on
            // the video meanwhile would hide it again.
            if (!byPinch()) {
                (void)journey.client().waitForScreen([&](const QImage&) { return barLastShown(); }, 1.5);
                for (int tap = 0; tap < 2 && !barLastShown(); ++tap) {
                    journey.tap(kPvOnTheVideo);
                    (void)journey.client().waitForScreen([&](const QImage&) { return barLastShown(); }, 0.7);
                }
                if (!barLastShown())
                    continue;
            }
            if (!display::DisplayJourney::skippedAdvertNoticeShown(journey.screen()))
                continue;
            const qsizetype full = journey.logLines(fullScreen).size();
            if (byPinch())
                pinch(true);
            else
                journey.tap(place.fullScreenButton);
            const auto entered = [&](const QImage&) { return journey.logLines(fullScreen).size() > full; };
            if (journey.client().waitForScreen(entered, 5))
                return true;
        }
        return false;
    }

    // A button of the control bar, the bar brought up first, until `done`:
    // an episode's load hides the bar, and may do so under the finger (an
    // episode lasts four seconds), so up to three tries.
    bool tapOnTheBar(QPoint button, const std::function<bool()>& done)
    {
        for (int attempt = 0; attempt < 3; ++attempt) {
            if (!barShown(5))
                continue;
            journey.tap(button);
            if (journey.client().waitForScreen([&](const QImage&) { return done(); }, 5))
                return true;
        }
        return false;
    }

    // Pauses the video from the control bar: the screen holds still (a
    // load hides the bar, and may do so under the finger: six tries).
    // Paused, no episode's load sets the video view's size afresh: what
    // the screen shows is the view as the switches left it.
    bool pause(QPoint button)
    {
        for (int attempt = 0; attempt < 6; ++attempt) {
            if (!barShown(5))
                continue;
            journey.tap(button);
            if (journey.client().waitForStillBesides(QRect(), 5, 1000))
                return true;
        }
        return false;
    }

    // A wrong picture, beside the steps' pictures.
    void keep(const QImage& picture, const QString& stepName) const
    {
        if (!picture.isNull())
            testing_support::savePicture(name + QLatin1Char('-') + stepName,
                                         [&](const QString& path) { return picture.save(path, "PNG"); });
    }

    // The clip fills the screen, else a failure saying when (`what`), its
    // picture kept.
    void expectFillsTheScreen(const QString& stepName, const QString& what)
    {
        QImage last;
        EXPECT_TRUE(journey.waitForScreen([&](const QImage& s) {
            last = s;
            return pvFillsTheScreen(s, place.fullScreenRowY);
        })) << "the video does not fill the screen " << what.toStdString();
        if (!pvFillsTheScreen(last, place.fullScreenRowY))
            keep(last, stepName + QStringLiteral("-not-filled"));
    }

    // In full screen, the next episode from the control bar: shown, then
    // paused, it fills the screen.
    void nextEpisodeFillsTheScreen(const QString& stepName)
    {
        const qsizetype before = started();
        ASSERT_TRUE(tapOnTheBar(place.nextEpisodeButton, [&] { return started() > before; }))
            << "no other episode started";
        ASSERT_TRUE(journey.waitForScreen(pvFullScreenShown)) << "the next episode did not show";
        ASSERT_TRUE(pause(place.fullScreenPauseButton)) << "the next episode did not pause";
        expectFillsTheScreen(stepName, QStringLiteral("with the next episode"));
        journey.step(stepName + QStringLiteral("-next-episode"));
    }

    // Full screen from the control bar (or by a pinch) at `moment`: the
    // clip fills the screen, also once another episode started there or
    // once paused after the notice; back inline, the picture is
    // `inlineBefore` again.
    // For the notice and before the first picture, `start` starts the plays
    // (fullScreenWhileTheNoticeShows, fullScreenBeforeTheFirstFrame).
    void fullScreenAndBack(const PvInline& inlineBefore, const QString& stepName, PvMoment moment = PvMoment::Paused,
                           const std::function<void(int)>& start = {})
    {
        const QString fullScreen = QStringLiteral("^debug nimb\\.ui: appeared QMVideoPlayerViewController_iPad$");
        if (moment == PvMoment::Notice) {
            ASSERT_TRUE(fullScreenWhileTheNoticeShows(start, fullScreen))
                << "full screen was not reached while the notice showed";
        } else if (moment == PvMoment::BeforeTheFirstFrame) {
            ASSERT_TRUE(fullScreenBeforeTheFirstFrame(start, fullScreen, stepName))
                << "the pinch did not take the player full screen before the video's first picture";
        } else {
            ASSERT_TRUE(pause(place.inlinePauseButton)) << "the video did not pause";
            const qsizetype full = journey.logLines(fullScreen).size();
            ASSERT_TRUE(switchViewMode(true, [&] { return journey.logLines(fullScreen).size() > full; }))
                << "the full-screen button or the pinch did not take the player full screen";
        }
        if (moment == PvMoment::Notice || moment == PvMoment::BeforeTheFirstFrame) {
            // Playing, then paused in full screen.
            expectFillsTheScreen(stepName, QStringLiteral("while it plays"));
            journey.step(stepName + QStringLiteral("-full-screen-playing"),
                         moment == PvMoment::BeforeTheFirstFrame ? QStringList{kPvSegmentTimedOut} : QStringList{});
            ASSERT_TRUE(pause(place.fullScreenPauseButton)) << "the video did not pause in full screen";
        }
        expectFillsTheScreen(stepName, QStringLiteral("in full screen"));
        journey.step(stepName + QStringLiteral("-full-screen"));
        if (moment == PvMoment::NextEpisode)
            ASSERT_NO_FATAL_FAILURE(nextEpisodeFillsTheScreen(stepName));
        ASSERT_TRUE(switchViewMode(false, [&] { return pvPageHeaderShown(journey.screen()); }))
            << "the player did not come back inline";
        PvInline after;
        QImage last;
        EXPECT_TRUE(journey.waitForScreen([&](const QImage& s) {
            last = s;
            after = pvInlinePicture(s, place);
            return pvSameInline(after, inlineBefore);
        })) << "inline again the picture is " << pvDescribe(after) << ", not " << pvDescribe(inlineBefore);
        if (!pvSameInline(after, inlineBefore))
            keep(last, stepName + QStringLiteral("-not-whole"));
        journey.step(stepName + QStringLiteral("-inline"));
        // Played on: the picture above the bar moves again.
        const QRect picture(place.rowFrom, place.columnFrom, place.rowTo - place.rowFrom, place.columnTo - place.columnFrom - 120);
        const QImage paused = journey.screen().copy(picture);
        ASSERT_TRUE(tapOnTheBar(place.inlinePauseButton, [&] { return journey.screen().copy(picture) != paused; }))
            << "the video did not play on";
    }

    const QString name;
    display::DisplayJourney journey;
    const PvPlace place;
};

} // namespace

TEST(PlayerViewDisplay, AfterARestFullScreenFillsTheScreenAndInlineComesBackWhole)
{
    PlayerViewJourney pv(QStringLiteral("PlayerViewRest"), kPvDetailPlayer);
    display::DisplayJourney& journey = pv.journey;
    ASSERT_NO_FATAL_FAILURE(pv.startAsTheMember());

    // 推荐 hides the detail page; 排行榜 pressed again closes its player,
    // which is never let go on the way.
    ASSERT_NO_FATAL_FAILURE(pv.showTheRanking());
    ASSERT_NO_FATAL_FAILURE(pv.openMossyFord(QStringLiteral("first-play")));
    journey.tap(kPvHomeIcon);
    ASSERT_TRUE(journey.waitForLog(kPvHeld, 5)) << "the hidden page's player was not held";
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::homeHeaderShown));
    const qsizetype released = journey.logLines(kPvReleased).size();
    const qsizetype closed = journey.logLines(kPvClosed).size();
    ASSERT_NO_FATAL_FAILURE(pv.showTheRanking());
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return journey.logLines(kPvClosed).size() > closed; }, 10))
        << "the player of the page the tab left was not closed";
    EXPECT_EQ(journey.logLines(kPvReleased).size(), released)
        << "the player of the page the tab left was let go before it closed";
    journey.step(QStringLiteral("ranking-again"));

    // Played again and hidden again, the page goes at the rest, and its
    // player with it.
    ASSERT_NO_FATAL_FAILURE(pv.openMossyFord(QStringLiteral("second-play")));
    // The inline picture as it is before any switch (a picture between two
    // episodes shows none of the clip).
    PvInline inlineBefore;
    ASSERT_TRUE(journey.waitForScreen([&](const QImage& s) {
        inlineBefore = pvInlinePicture(s, kPvDetailPlayer);
        return pvInlineShown(s, kPvDetailPlayer);
    }));
    // Hidden at whatever moment of its episodes, between two of them too:
    // the held player loads no next episode, so nothing keeps the rest off.
    ASSERT_NO_FATAL_FAILURE(pv.hideTheDetailPageAndRest());

    // A video opened after the rest, full screen mid-play and back.
    ASSERT_NO_FATAL_FAILURE(pv.showTheRanking());
    ASSERT_NO_FATAL_FAILURE(pv.openMossyFord(QStringLiteral("after-the-rest")));
    ASSERT_NO_FATAL_FAILURE(pv.fullScreenAndBack(inlineBefore, QStringLiteral("mid-play")));

    // In full screen, the next episode's load (its first picture comes
    // after full screen was entered); and full screen while the notice of
    // the skipped advert shows.
    ASSERT_NO_FATAL_FAILURE(
        pv.fullScreenAndBack(inlineBefore, QStringLiteral("load-in-full-screen"), PvMoment::NextEpisode));
    // Plays of the sixth episode, then the seventh and the eighth.
    const auto tapAnEpisode = [&](int attempt) { journey.tap(kPvSixthEpisode + QPoint(46 * attempt, 0)); };
    ASSERT_NO_FATAL_FAILURE(
        pv.fullScreenAndBack(inlineBefore, QStringLiteral("skipped-notice"), PvMoment::Notice, tapAnEpisode));
    // And by a pinch before the first picture of the first episode, which
    // none of the plays above left playing.
    const auto tapTheFirstEpisode = [&](int) { journey.tap(kPvSixthEpisode - QPoint(46 * 5, 0)); };
    ASSERT_NO_FATAL_FAILURE(pv.fullScreenAndBack(inlineBefore, QStringLiteral("before-the-first-frame"),
                                                 PvMoment::BeforeTheFirstFrame, tapTheFirstEpisode));
}

// The same after a rest for the live page: its channels play in a video
// view the player makes anew. Full screen mid-play, for another channel
// while the notice of its skipped advert shows, and by a pinch before a
// channel's first picture.
TEST(PlayerViewDisplay, AfterARestTheLivePagesFullScreenFillsTheScreenAndInlineComesBackWhole)
{
    PlayerViewJourney pv(QStringLiteral("PlayerViewLive"), kPvLivePlayer);
    display::DisplayJourney& journey = pv.journey;
    ASSERT_NO_FATAL_FAILURE(pv.startAsTheMember());
    ASSERT_NO_FATAL_FAILURE(pv.restAfterTheDetailPage());

    // The live page from the More box: its first channel plays.
    journey.tap(kPvMoreIcon);
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::liveEntryShown));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kPvLiveEntry);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("LiveTVViewController")));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 11 "), 30));
    PvInline inlineBefore;
    ASSERT_TRUE(pv.waitForInline(inlineBefore, 20, [] { return true; })) << "the first channel did not play inline";
    journey.step(QStringLiteral("first-channel"));
    ASSERT_NO_FATAL_FAILURE(pv.fullScreenAndBack(inlineBefore, QStringLiteral("first-channel-mid-play")));

    // Another channel, full screen while its notice shows, then mid-play.
    // A channel takes taps again a second after its selection; the plays
    // go to the channel not playing: the second, then the first, and so on.
    const QString takesTaps = QStringLiteral("nimb\\.pages: live channels take taps again$");
    qsizetype takesTapsBefore = 0;
    bool secondChannelNext = true;
    const auto selectChannel = [&](int) {
        EXPECT_TRUE(journey.waitForScreen([&](const QImage&) {
            return journey.logLines(takesTaps).size() > takesTapsBefore;
        }, 10)) << "the channel list did not take taps again";
        takesTapsBefore = journey.logLines(takesTaps).size();
        journey.tap(secondChannelNext ? kPvSecondChannel : kPvFirstChannel);
        secondChannelNext = !secondChannelNext;
    };
    ASSERT_NO_FATAL_FAILURE(
        pv.fullScreenAndBack(inlineBefore, QStringLiteral("another-channel-notice"), PvMoment::Notice, selectChannel));
    ASSERT_NO_FATAL_FAILURE(pv.fullScreenAndBack(inlineBefore, QStringLiteral("another-channel-mid-play")));
    ASSERT_NO_FATAL_FAILURE(pv.fullScreenAndBack(inlineBefore, QStringLiteral("channel-before-the-first-frame"),
                                                 PvMoment::BeforeTheFirstFrame, selectChannel));
}

// The same after a rest for the download page, whose downloads play only
// full screen, in the video view the player makes anew: the clip fills the
// screen as a download starts, paused, and once the next download plays;
// the player closed, the download page shows whole as before. The player
// is full screen before each load, which sets the view's frame to the
// whole player: the view fills it whether or not it follows the player's
// area.
TEST(PlayerViewDisplay, AfterARestADownloadFillsTheScreenAndTheDownloadPageComesBackWhole)
{
    // The full-screen player's buttons are the detail page's.
    PlayerViewJourney pv(QStringLiteral("PlayerViewDownload"), kPvDetailPlayer);
    display::DisplayJourney& journey = pv.journey;
    ASSERT_NO_FATAL_FAILURE(pv.startAsTheMember());
    // Three episodes from the page's download sheet: whichever plays when
    // the first is paused (each lasts four seconds), another follows it.
    ASSERT_TRUE(journey.chooseDownloads({8, 9, 10}));
    ASSERT_TRUE(journey.commitDownloads());
    // Mossy Ford from the ranking, hidden and let go at the rest.
    ASSERT_NO_FATAL_FAILURE(pv.showTheRanking());
    ASSERT_NO_FATAL_FAILURE(pv.openMossyFord(QStringLiteral("detail-page")));
    ASSERT_NO_FATAL_FAILURE(pv.hideTheDetailPageAndRest());

    // The download page, its downloads finished, as it shows before a play:
    // the notice of a play's skipped advert, which outlasts its page and
    // its player by its three seconds, gone.
    ASSERT_TRUE(journey.openFinishedDownloads());
    const auto noNotice = [](const QImage& s) { return !display::DisplayJourney::skippedAdvertNoticeShown(s); };
    ASSERT_TRUE(journey.waitForScreen(noNotice)) << "the notice of the skipped advert stayed";
    const display::DisplayJourney::ShownScreen downloads = journey.shownScreen(kPvDiskSpace);
    ASSERT_FALSE(downloads.picture.isNull()) << "the download page did not hold still";
    ASSERT_TRUE(journey.openDownloadedFolder());
    const qsizetype before = pv.started();
    ASSERT_TRUE(journey.playDownloadedEpisode());
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) { return pv.started() > before; }, 30))
        << "the download did not play";
    pv.expectFillsTheScreen(QStringLiteral("download"), QStringLiteral("as the download starts"));
    journey.step(QStringLiteral("download-starts"));
    ASSERT_TRUE(pv.pause(kPvDetailPlayer.fullScreenPauseButton)) << "the download did not pause";
    pv.expectFillsTheScreen(QStringLiteral("download"), QStringLiteral("paused"));
    journey.step(QStringLiteral("download-paused"));
    ASSERT_NO_FATAL_FAILURE(pv.nextEpisodeFillsTheScreen(QStringLiteral("download")));

    // The player closed from its title bar's back button.
    const qsizetype closed = journey.logLines(kPvClosed).size();
    ASSERT_TRUE(pv.tapOnTheBar(kPvDownloadBack, [&] { return journey.logLines(kPvClosed).size() > closed; }))
        << "the player did not close";
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::downloadsFinishedShown))
        << "the download page did not come back";
    ASSERT_TRUE(journey.waitForScreen(noNotice)) << "the notice of the skipped advert stayed";
    EXPECT_TRUE(journey.showsAgain(QStringLiteral("download-page-again"), downloads, kPvDiskSpace));
    journey.step(QStringLiteral("download-page-again"));
}

// The same after a rest for the singing contest's page: its player has no
// full-screen button, and a pinch (the wheel turned with Control held)
// takes it full screen and back. The first contestant's song, after its
// advert, full screen mid-play; the next one's while the notice of its
// skipped advert shows; and the next one's before its first picture.
TEST(PlayerViewDisplay, AfterARestTheContestsPinchFillsTheScreenAndInlineComesBackWhole)
{
    PlayerViewJourney pv(QStringLiteral("PlayerViewContest"), kPvContestPlayer);
    display::DisplayJourney& journey = pv.journey;
    ASSERT_NO_FATAL_FAILURE(pv.startAsTheMember());
    ASSERT_NO_FATAL_FAILURE(pv.restAfterTheDetailPage());

    // The contest from the home header's microphone; 开始 plays the first
    // contestant's song once the panel's script has drawn it.
    journey.tap(kPvMicrophone);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("CVRurodAvuvuViewController")));
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) {
        const QRgb start = s.pixel(kPvContestStartShown);
        return qBlue(start) > 140 && qRed(start) < 80;
    }, display::DisplayJourney::kWebPageSeconds)) << "the panel's 开始 did not show";
    ASSERT_TRUE(journey.waitForStill(10, 800));
    const qsizetype before = pv.started();
    journey.tap(kPvContestStart);
    PvInline inlineBefore;
    ASSERT_TRUE(pv.waitForInline(inlineBefore, 60, [&] { return pv.started() > before; }))
        << "the song did not play inline";
    journey.step(QStringLiteral("song"));
    ASSERT_NO_FATAL_FAILURE(pv.fullScreenAndBack(inlineBefore, QStringLiteral("mid-play")));

    // 下一位, once the panel shows its buttons for the song playing: the
    // next contestant's song, full screen while its notice shows.
    const auto nextSong = [&](int) {
        EXPECT_TRUE(journey.waitForScreen([](const QImage& s) {
            const QRgb p = s.pixel(kPvContestVote);
            return qRed(p) > 150 && qGreen(p) < 60 && qBlue(p) < 60;
        }, display::DisplayJourney::kWebPageSeconds)) << "the panel's buttons did not show";
        journey.tap(kPvContestNext);
    };
    ASSERT_NO_FATAL_FAILURE(
        pv.fullScreenAndBack(inlineBefore, QStringLiteral("next-song-notice"), PvMoment::Notice, nextSong));
    ASSERT_NO_FATAL_FAILURE(pv.fullScreenAndBack(inlineBefore, QStringLiteral("next-song-before-the-first-frame"),
                                                 PvMoment::BeforeTheFirstFrame, nextSong));
}
