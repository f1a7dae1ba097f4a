// The shared player's video after the client rested: a rest lets the views
// of a hidden detail page go, the player's video view with them, and the
// next video shows in a view the player makes anew. Full screen entered
// after it fills the screen, at any moment of a play, and leaving it draws
// the inline player whole, as it was before. And a channel tab pressed while
// its detail page waits hidden closes that page's player without letting
// it play again first.
#include "driver/DisplayJourney.h"

#include "support/Pictures.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

namespace {

const QPoint kPvHomeIcon(109, 740);
const QPoint kPvRankIcon(799, 740);

// The ranking's first album, Mossy Ford.
const QPoint kPvMossyFord(400, 200);
// A point on the video, inline and full screen.
const QPoint kPvOnTheVideo(660, 200);
// The sixth episode in the detail page's list.
const QPoint kPvSixthEpisode(561, 568);

const QString kPvPlaying = QStringLiteral("nimb\\.player: playing video (\\d+) ");
const QString kPvHeld = QStringLiteral("nimb\\.player: held ");
const QString kPvReleased = QStringLiteral("nimb\\.player: released ");
const QString kPvClosed = QStringLiteral("nimb\\.player: closed$");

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
// width to seven eighths, and from the top to the bottom between the
// full-screen player's title bar and its control panel.
bool pvFillsTheScreen(const QImage& screen);

// Some of the clip on the lines pvFillsTheScreen looks at.
bool pvFullScreenShown(const QImage& screen)
{
    return pvRowSpan(screen, 384, 0, 1023).first >= 0 || pvColumnSpan(screen, 600, 100, 620).first >= 0;
}

bool pvFillsTheScreen(const QImage& screen)
{
    const PvSpan row = pvRowSpan(screen, 384, 0, 1023);
    const PvSpan column = pvColumnSpan(screen, 600, 100, 620);
    return row.first >= 0 && row.first <= 150 && row.last >= 870 && column.first >= 0 && column.first <= 110
        && column.last >= 610;
}

// Where a page's inline player plays, and the buttons of its control bar
// inline and full screen: the clip is looked at along a row and down a
// column.
struct PvPlace {
    int rowY, rowFrom, rowTo;
    int columnX, columnFrom, columnTo;
    QPoint fullScreenButton;
    QPoint inlinePauseButton;
    QPoint inlineButton;
    QPoint fullScreenPauseButton;
    QPoint nextEpisodeButton;
};

// The detail page's player.
const PvPlace kPvDetailPlayer{200, 296, 1023, 660, 76, 470,
                              QPoint(988, 447), QPoint(340, 447), QPoint(984, 712), QPoint(512, 712), QPoint(650, 712)};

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
        journey.tap(kPvMossyFord);
        ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController")));
        ASSERT_TRUE(journey.waitForScreen([&](const QImage& s) { return started() > before && pvInlineShown(s, place); }, 60))
            << "the episode did not play inline";
        ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
        journey.step(stepName);
    }

    // The ranking from its tab.
    void showTheRanking()
    {
        journey.tap(kPvRankIcon);
        ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("RankVideoViewController")));
    }

    // The waits below may try again: those that run out are not failures.

    // The control bar shows: a tap on the video brings it when it hides.
    bool barShown(double seconds)
    {
        const QString bar = QStringLiteral("nimb\\.player: control bar (shown|hidden) ");
        const auto lastShown = [&] {
            const QStringList lines = journey.logLines(bar);
            return !lines.isEmpty() && lines.last().contains(QLatin1String(" shown "));
        };
        if (lastShown())
            return true;
        journey.tap(kPvOnTheVideo);
        return bool(journey.client().waitForScreen([&](const QImage&) { return lastShown(); }, seconds));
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

    // Full screen from the control bar, the video paused: the clip fills
    // the screen, also once `nextEpisode` has started another episode
    // there (paused again); back inline, the picture is `inlineBefore`
    // again.
    void fullScreenAndBack(const PvInline& inlineBefore, const QString& stepName, bool nextEpisode = false)
    {
        ASSERT_TRUE(pause(place.inlinePauseButton)) << "the video did not pause";
        const QString fullScreen = QStringLiteral("^debug nimb\\.ui: appeared QMVideoPlayerViewController_iPad$");
        const qsizetype full = journey.logLines(fullScreen).size();
        ASSERT_TRUE(tapOnTheBar(place.fullScreenButton, [&] { return journey.logLines(fullScreen).size() > full; }))
            << "the full-screen button did not take the player full screen";
        const auto fills = [&](const QString& what) {
            QImage last;
            EXPECT_TRUE(journey.waitForScreen([&](const QImage& s) {
                last = s;
                return pvFillsTheScreen(s);
            })) << "the video does not fill the screen " << what.toStdString();
            if (!pvFillsTheScreen(last))
                keep(last, stepName + QStringLiteral("-not-filled"));
        };
        fills(QStringLiteral("in full screen"));
        journey.step(stepName + QStringLiteral("-full-screen"));
        if (nextEpisode) {
            const qsizetype before = started();
            ASSERT_TRUE(tapOnTheBar(place.nextEpisodeButton, [&] { return started() > before; }))
                << "no other episode started";
            ASSERT_TRUE(journey.waitForScreen(pvFullScreenShown)) << "the next episode did not show";
            ASSERT_TRUE(pause(place.fullScreenPauseButton)) << "the next episode did not pause";
            fills(QStringLiteral("with the next episode"));
            journey.step(stepName + QStringLiteral("-next-episode"));
        }
        ASSERT_TRUE(tapOnTheBar(place.inlineButton, [&] { return pvPageHeaderShown(journey.screen()); }))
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
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    // The client rests when asked rather than after a quiet minute.
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()},
                                    {QStringLiteral("NIMB_REST_ON_SIGNAL=1")}));
    ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));
    // The page's first episode plays (after its advert), the page at rest
    // around it.
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) { return pv.started() > 0; }, 30));
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    // The member plays without adverts: each episode starts with the notice
    // that its advert was skipped.
    ASSERT_TRUE(journey.logInAtTheCommentField());
    journey.tap(QPoint(262, 167)); // the composer's 取消
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));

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
    // Paused first: hidden between two episodes, the page's player starts
    // loading the next one even so, and the rest waits for that load.
    ASSERT_TRUE(pv.pause(kPvDetailPlayer.inlinePauseButton)) << "the video did not pause";
    journey.tap(kPvHomeIcon);
    ASSERT_TRUE(journey.waitForLog(kPvHeld, 5));
    ASSERT_TRUE(journey.rest()) << "the client did not rest";
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: its page went with its view: closing$"), 10));
    journey.step(QStringLiteral("rested"));

    // A video opened after the rest, full screen mid-play and back.
    ASSERT_NO_FATAL_FAILURE(pv.showTheRanking());
    ASSERT_NO_FATAL_FAILURE(pv.openMossyFord(QStringLiteral("after-the-rest")));
    ASSERT_NO_FATAL_FAILURE(pv.fullScreenAndBack(inlineBefore, QStringLiteral("mid-play")));

    // In full screen, the next episode's load (the picture comes after
    // full screen was entered); and full screen while the notice of the
    // skipped advert shows.
    ASSERT_NO_FATAL_FAILURE(pv.fullScreenAndBack(inlineBefore, QStringLiteral("load-in-full-screen"), true));
    journey.tap(kPvSixthEpisode);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.playerscreen: pre-roll skipped for a member"), 30));
    ASSERT_NO_FATAL_FAILURE(pv.fullScreenAndBack(inlineBefore, QStringLiteral("skipped-notice")));
}
