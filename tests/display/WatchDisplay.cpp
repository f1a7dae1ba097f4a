// A detail page on a real display, opened by its action address: the first
// episode plays inline, the comment composer comes (after a login), the
// share panel covers the page whole, and a tap on another episode plays it.
// EpisodesDisplay.cpp follows the episodes' own ends.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

const QString kDetailAddress = QStringLiteral("qumavideohd://qva://action.cmd?action=1.1&sid=2001&cid=2");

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

} // namespace

TEST(WatchDisplay, EpisodesTheComposerAndTheSharePanel)
{
    display::DisplayJourney journey(QStringLiteral("WatchDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({kDetailAddress}));
    ASSERT_TRUE(journey.passFirstLaunch());
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController")));

    // The first episode starts inline. It has played its four seconds by
    // the time the guidance is read: what the screen shows of it is the step.
    // (It may start before the update question, so any line of the log.)
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) {
        return !journey.logLines(QStringLiteral("nimb\\.player: playing video 200101 ")).isEmpty();
    }, 30));
    journey.waitForStill();
    journey.step(QStringLiteral("episode-1"));

    // The comment field asks for a login first, then the composer comes.
    journey.tap(QPoint(150, 390));
    // The login panel: light over the video, the page dimmed around it.
    const auto loginPanelShown = [](const QImage& s) {
        return qGray(s.pixel(240, 120)) > 230 && qGray(s.pixel(700, 250)) > 230 && qGray(s.pixel(150, 650)) < 225;
    };
    ASSERT_TRUE(journey.waitForScreen(loginPanelShown, 10));
    journey.waitForStill();
    journey.type(QStringLiteral("viewer@example.com"));
    journey.tap(QPoint(508, 222));
    journey.type(QStringLiteral("p&ss#w0rd=+%"));
    journey.tap(QPoint(420, 308)); // 登录
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /passport/login\\.json\\S* 200$")));
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return s.pixel(500, 300) == qRgb(255, 255, 255); }, 10));
    journey.waitForStill();
    journey.step(QStringLiteral("comment-composer"));
    journey.tap(QPoint(240, 165)); // 取消
    ASSERT_TRUE(journey.waitForScreen(watchDetailHeaderShown));
    journey.waitForStill();

    // The share panel: the page dimmed all round it, its title bar clear.
    const auto sharePanelShown = [](const QImage& s) {
        return display::DisplayJourney::darkPixels(s, QRect(480, 230, 60, 30)) > 50 && qGray(s.pixel(700, 300)) > 240;
    };
    for (int taps = 0; taps < 3 && !journey.waitForScreen(sharePanelShown, taps ? 3 : 0.1); ++taps)
        journey.tap(QPoint(911, 45));
    ASSERT_TRUE(journey.waitForScreen(sharePanelShown));
    journey.waitForStill();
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

// Disabled: the full-screen button sits on the player's control bar, which
// hides itself after a moment and comes back with a tap on the video; the
// journey cannot yet tell from outside whether the bar shows, so while
// episodes follow each other its taps land on a shown or a hidden bar by
// chance. It wants a log line of the bar's showing to wait for.
TEST(WatchDisplay, DISABLED_FullScreenAndBack)
{
    display::DisplayJourney journey(QStringLiteral("FullScreenDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({kDetailAddress}));
    ASSERT_TRUE(journey.passFirstLaunch());
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController")));
    // Full screen from the control bar, and back by the player's back
    // button (a first tap brings the controls back when they went). Logged
    // in, no advert comes between.
    const QString fullScreen = QStringLiteral("appeared QMVideoPlayerViewController_iPad$");
    for (int taps = 0; taps < 4 && journey.logLines(fullScreen).isEmpty(); ++taps) {
        // A tap on the video shows the controls or hides them; the button
        // is there after one of two such taps.
        journey.tap(QPoint(658, 250));
        journey.pass(0.3);
        journey.tap(QPoint(988, 446));
        journey.waitForScreen([&](const QImage&) { return !journey.logLines(fullScreen).isEmpty(); }, 1.5);
    }
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("QMVideoPlayerViewController_iPad")));
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return qGray(s.pixel(600, 45)) < 60; }));
    journey.waitForStill();
    journey.step(QStringLiteral("full-screen"));
    bool inlineAgain = false;
    for (int taps = 0; taps < 4 && !inlineAgain; ++taps) {
        journey.tap(QPoint(50, 45));
        inlineAgain = journey.waitForScreen(watchDetailHeaderShown, 2);
    }
    ASSERT_TRUE(inlineAgain) << "the detail page did not come back from full screen";
    journey.waitForStill();
    journey.step(QStringLiteral("inline-again"));

}
