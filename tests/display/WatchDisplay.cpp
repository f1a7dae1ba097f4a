// A detail page on a real display, opened by its action address: the first
// episode plays inline, the comment composer comes (after a login), the
// share panel covers the page whole, and a tap on another episode plays it.
// The player goes full screen from its control bar and back by its back
// button, its episode list and its progress slider worked while paused.
// EpisodesDisplay.cpp follows the episodes' own ends.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

#include <cstdlib>

namespace {

// The sample clip's colour bars in the inline player: its yellow bar.
bool watchInlineVideoShown(const QImage& screen)
{
    const QRgb bar = screen.pixel(700, 200);
    return qRed(bar) > 200 && qGreen(bar) > 200 && qBlue(bar) < 80;
}

// The detail page's header bar, undimmed: light middle, red download button.
bool watchDetailHeaderShown(const QImage& screen)
{
    const QRgb download = screen.pixel(1010, 30);
    return qGray(screen.pixel(600, 45)) > 200 && qRed(download) > 180 && qGreen(download) < 90;
}

// The full-screen player: its dark title bar over the top, its dark
// control panel over the bottom.
bool watchFullScreenShown(const QImage& screen)
{
    return qGray(screen.pixel(600, 45)) < 60 && qGray(screen.pixel(300, 740)) < 60;
}

// The x of a progress slider's red thumb on the row `y` (-1: none there).
int watchSliderThumb(const QImage& screen, int y)
{
    for (int x = 0; x < 940; ++x) {
        const QRgb pixel = screen.pixel(x, y);
        if (qRed(pixel) > 180 && qGreen(pixel) < 90 && qBlue(pixel) < 90)
            return x;
    }
    return -1;
}

// How many pixels of the area differ between two pictures of the screen.
int watchChangedPixels(const QImage& before, const QImage& after, const QRect& area)
{
    int changed = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            changed += before.pixel(x, y) != after.pixel(x, y);
    return changed;
}

} // namespace

TEST(WatchDisplay, EpisodesTheComposerAndTheSharePanel)
{
    display::DisplayJourney journey(QStringLiteral("WatchDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));

    // The first episode starts inline. It has played its four seconds by
    // the time the guidance is read: what the screen shows of it is the step.
    // (It may start before the update question, so any line of the log.)
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) {
        return !journey.logLines(QStringLiteral("nimb\\.player: playing video 200101 ")).isEmpty();
    }, 30));
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("episode-1"));

    // The comment field asks for a login first, then the composer comes.
    ASSERT_TRUE(journey.logInAtTheCommentField());
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("comment-composer"));
    // The word 取消, beside its arrow, as a person taps it.
    journey.tap(QPoint(262, 167));
    // The composer's text box, white, gives way to the video under it.
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) {
        return watchDetailHeaderShown(s) && s.pixel(500, 300) != qRgb(255, 255, 255);
    })) << "a tap on the word 取消 did not close the composer";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));

    // The share panel: the page dimmed all round it, its title bar clear.
    const auto sharePanelShown = [](const QImage& s) {
        return display::DisplayJourney::darkPixels(s, QRect(480, 230, 60, 30)) > 50 && qGray(s.pixel(700, 300)) > 240;
    };
    journey.tap(QPoint(911, 45));
    ASSERT_TRUE(journey.waitForScreen(sharePanelShown)) << "the tap on the share button did not open the panel";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::detailPageVideo()));
    journey.step(QStringLiteral("share-panel"));
    const QImage shared = journey.screen();
    EXPECT_EQ(display::DisplayJourney::darkPixels(shared, QRect(345, 205, 120, 65)), 0)
        << "something dark over the panel's title bar";
    // Light parts of the page behind the panel: each dimmed.
    for (const QPoint at : {QPoint(250, 150), QPoint(100, 600), QPoint(600, 45), QPoint(150, 520), QPoint(331, 620),
                            QPoint(900, 690)})
        EXPECT_LT(qGray(shared.pixel(at)), 215) << "undimmed at " << at.x() << ',' << at.y();
    journey.tap(QPoint(281, 247)); // 取消
    ASSERT_TRUE(journey.waitForScreen(watchDetailHeaderShown));

    // An episode from the list (the fifth: the first ones may have followed
    // each other by now).
    journey.tap(QPoint(515, 568));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 200105 "), 30));
    // Its pre-roll adverts come first; the page plays video again either way.
    ASSERT_TRUE(journey.waitForScreen(watchInlineVideoShown, 20));
    journey.step(QStringLiteral("episode-2"));
}

TEST(WatchDisplay, FullScreenAndBack)
{
    display::DisplayJourney journey(QStringLiteral("FullScreenDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    ASSERT_TRUE(journey.passFirstLaunch(display::DisplayJourney::detailPageVideo()));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));

    // The player's control bar shows from an episode's start (after its
    // pre-roll advert) to its end, or until it hides itself: a tap on it
    // right after it came lands on it, and not on the next advert.
    const QString barLines = QStringLiteral("nimb\\.player: control bar (shown|hidden) ");
    const auto waitForBarShown = [&](double seconds) {
        const qsizetype before = journey.logLines(barLines).size();
        return journey.waitForScreen([&](const QImage&) {
            const QStringList lines = journey.logLines(barLines);
            return lines.size() > before && lines.last().contains(QLatin1String(" shown "));
        }, seconds);
    };
    ASSERT_TRUE(waitForBarShown(20)) << "the control bar did not show";
    journey.tap(QPoint(988, 446));
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("QMVideoPlayerViewController_iPad"), 5))
        << "the full-screen button of the control bar did not take the player full screen";
    // Paused from its control bar (which then stays), so that no episode
    // follows and the pictures below hold still.
    ASSERT_TRUE(waitForBarShown(10));
    journey.tap(QPoint(512, 716));
    ASSERT_TRUE(journey.waitForStill(10, 1000)) << "the video did not pause";
    ASSERT_TRUE(watchFullScreenShown(journey.screen()));
    journey.step(QStringLiteral("full-screen"));

    // The episode list slides in down the right edge; the control panel
    // covers what of it runs below the video.
    const QImage withoutList = journey.screen();
    journey.tap(QPoint(970, 45)); // 剧集
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("QMVPVideoListViewController")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("episode-list"));
    const QImage withList = journey.screen();
    const QRect listColumn(880, 100, 144, 500);
    const QRect panelUnderList(880, 630, 144, 138);
    EXPECT_GT(watchChangedPixels(withoutList, withList, listColumn), 1000) << "the episode list did not show";
    EXPECT_EQ(watchChangedPixels(withoutList, withList, panelUnderList), 0)
        << "the episode list shows under the control panel";
    journey.tap(QPoint(970, 45));
    // Closed, it leaves the paused picture as it was: the parts of the video
    // it uncovered on its way out are drawn from the same frame as the rest.
    EXPECT_TRUE(journey.waitForScreen(
        [&](const QImage& s) { return watchChangedPixels(withoutList, s, listColumn) == 0; }))
        << watchChangedPixels(withoutList, journey.screen(), listColumn)
        << " pixels of the paused picture changed where the episode list was";

    // The progress slider's thumb dragged while the video is paused: the
    // time callout follows it over the still picture, whose parts it
    // uncovers on the way are drawn as they were. The finger rests at the
    // end, so that no seek has changed the frame yet.
    const int thumb = watchSliderThumb(journey.screen(), 640);
    ASSERT_GE(thumb, 0) << "no thumb on the progress slider";
    const int to = thumb < 450 ? 700 : 150;
    const QImage beforeSeek = journey.screen();
    journey.dragAndHold(QPoint(thumb, 640), QPoint(to, 640), 12, 600);
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("seek-dragging"));
    const QImage dragging = journey.screen();
    journey.release();
    // The callout's rows along the way, short of where it rests (centred on
    // the thumb, about 100 points wide).
    const int sweptFrom = to > thumb ? thumb - 50 : to + 60;
    const int sweptTo = to > thumb ? to - 60 : thumb + 50;
    const QRect sweptRows(qMax(0, sweptFrom), 572, sweptTo - qMax(0, sweptFrom), 50);
    EXPECT_EQ(watchChangedPixels(beforeSeek, dragging, sweptRows), 0)
        << "the paused picture was left torn where the time callout passed";
    ASSERT_TRUE(journey.waitForScreen([&](const QImage& s) { return std::abs(watchSliderThumb(s, 640) - to) < 20; }));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("seeked-paused"));

    // Back by the player's back button.
    journey.tap(QPoint(50, 45));
    ASSERT_TRUE(journey.waitForScreen(watchDetailHeaderShown)) << "the detail page did not come back from full screen";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("inline-again"));
}
