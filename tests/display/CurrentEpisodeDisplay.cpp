// A series played to its end on its detail page, as the sample's member:
// the page goes on meaning the episode that ended. Its title and its
// episode mark show episode 7, the heart saves episode 7 on the service,
// and the mark is still on it after the download sheet opened and closed
// over the page.
#include "driver/DisplayJourney.h"

#include <QRegularExpression>

#include <gtest/gtest.h>

namespace {

const QPoint kCurrentSeriesIcon(339, 740);
// Glass Harbour's poster on 电视剧 (seven episodes, 501301 to 501307), in
// the second row under the channel's suggestions.
const QPoint kCurrentGlassHarbour(598, 650);
const QPoint kCurrentComposerCancel(240, 165);
const QPoint kCurrentHeart(791, 45);
const QPoint kCurrentDownload(984, 45);
const QPoint kCurrentSheetClose(815, 231);
// The header's title.
const QRect kCurrentTitle(330, 28, 364, 36);

// A corner of the number button of the episode (1 to 7), inside the button
// and clear of its number.
QPoint currentNumberCorner(int episode)
{
    return QPoint(319 + 46 * (episode - 1), 556);
}

bool currentOrange(QRgb p)
{
    return qRed(p) > 200 && qGreen(p) < 150 && qBlue(p) < 110;
}

// The episode list marks this episode, and no other.
bool currentMarkedAlone(const QImage& screen, int episode)
{
    for (int e = 1; e <= 7; ++e)
        if (currentOrange(screen.pixel(currentNumberCorner(e))) != (e == episode))
            return false;
    return true;
}

// The sheet's black close button shows (above the middle of its white cross).
bool currentSheetShown(const QImage& screen)
{
    return qGray(screen.pixel(kCurrentSheetClose - QPoint(0, 9))) < 60;
}

} // namespace

TEST(CurrentEpisodeDisplay, AfterTheSeriesEndsTheHeartAndTheMarkMeanTheEpisodeThatEnded)
{
    display::DisplayJourney journey(QStringLiteral("CurrentEpisodeDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    journey.tap(kCurrentSeriesIcon);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController")));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json")));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(kCurrentGlassHarbour);
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController")));
    ASSERT_TRUE(journey.logInAtTheCommentField());
    journey.tap(kCurrentComposerCancel);
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("logged-in"));

    // The last episode plays: the title names it. Then the series ends and
    // the player closes.
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 501307 "), 60));
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return currentMarkedAlone(s, 7); }, 10));
    const QImage titleOfTheLast = journey.screen().copy(kCurrentTitle);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: closed$"), 30));
    ASSERT_TRUE(journey.waitForStill());
    EXPECT_EQ(journey.screen().copy(kCurrentTitle), titleOfTheLast) << "the title left the last episode";
    EXPECT_TRUE(currentMarkedAlone(journey.screen(), 7)) << "the list does not mark the last episode alone";
    journey.step(QStringLiteral("series-ended"));

    // The heart saves the episode the title and the mark show.
    const QString saved = QStringLiteral("^GET /passport/bookmark/save\\.json\\S*[?&]vid=(\\d+)(&|\\s)");
    journey.tap(kCurrentHeart);
    ASSERT_TRUE(journey.waitForRequest(saved));
    const QStringList saves = journey.serviceRequests(saved);
    ASSERT_EQ(saves.size(), 1);
    EXPECT_EQ(QRegularExpression(saved).match(saves.first()).captured(1).toStdString(), "501307")
        << saves.first().toStdString();
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("hearted"));

    // The download sheet opens over the page and closes: the mark stays.
    journey.tap(kCurrentDownload);
    ASSERT_TRUE(journey.waitForScreen(currentSheetShown, 10));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("download-sheet"));
    journey.tap(kCurrentSheetClose);
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return !currentSheetShown(s); }, 10));
    ASSERT_TRUE(journey.waitForStill());
    EXPECT_TRUE(currentMarkedAlone(journey.screen(), 7)) << "the mark left the last episode under the sheet";
    EXPECT_EQ(journey.screen().copy(kCurrentTitle), titleOfTheLast);
    journey.step(QStringLiteral("sheet-closed"));
}

namespace {

// Orchard Road's detail page (34 episodes, 500401 to 500434): the grid's
// ranges 1-30 and 31-34 on its strip, fifteen numbers a row.
const QString kGridOrchardRoad = QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=5004&cid=2");
const QPoint kGridRangeMarks[] = {QPoint(361, 520), QPoint(457, 520)};

// A corner of the number button of the nth episode of its range (from 0),
// inside the button and clear of its number.
QPoint gridNumberCorner(int n)
{
    return QPoint(319 + 46 * (n % 15), 556 + 58 * (n / 15));
}

// The grid shows the range (0 or 1) with only the nth number of it marked.
bool gridShows(const QImage& screen, int range, int n)
{
    if (!currentOrange(screen.pixel(kGridRangeMarks[range])) || currentOrange(screen.pixel(kGridRangeMarks[1 - range])))
        return false;
    for (int k = 0; k < (range == 0 ? 30 : 4); ++k)
        if (currentOrange(screen.pixel(gridNumberCorner(k))) != (k == n))
            return false;
    return true;
}

} // namespace

// Episode 29 of Orchard Road tapped on its grid and left to play on: from
// episode 31 the grid shows the range 31-34 with 31 marked, and the title
// names it.
TEST(CurrentEpisodeDisplay, TheGridFollowsTheEpisodePastItsRange)
{
    display::DisplayJourney journey(QStringLiteral("GridPastItsRange"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({kGridOrchardRoad}));
    ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 5004\\d\\d "), 60));
    // The first episodes play on, four seconds each: one of them is marked.
    ASSERT_TRUE(journey.waitForScreen(
        [](const QImage& s) {
            for (int n = 0; n < 28; ++n)
                if (gridShows(s, 0, n))
                    return true;
            return false;
        },
        20));
    const QImage firstTitle = journey.screen().copy(kCurrentTitle);
    journey.step(QStringLiteral("first-episode"));

    journey.tap(gridNumberCorner(28) + QPoint(8, 12));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 500429 "), 30));
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return gridShows(s, 0, 28); }, 10));
    // The tap cuts the leaving episode's segment download in flight: the
    // cut says nothing in the log.
    journey.step(QStringLiteral("episode-29"));

    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 500431 "), 60));
    EXPECT_TRUE(journey.waitForScreen([](const QImage& s) { return gridShows(s, 1, 0); }, 10))
        << "the grid did not turn to 31-34 with 31 marked";
    EXPECT_NE(journey.screen().copy(kCurrentTitle), firstTitle) << "the title did not change with the episode";
    journey.step(QStringLiteral("episode-31"));
}
