// The live page reached as a user reaches it, through the tab bar's More
// box and its 直播 entry: the first channel plays inline under the page's
// header with its programmes below, and a tapped channel plays in its place
// and goes on playing.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

namespace {

// The sample clip's colour bars in the live page's player (its pre-roll
// advert shows them too): the yellow bar.
bool liveVideoShown(const QImage& screen)
{
    const QRgb bar = screen.pixel(675, 200);
    return qRed(bar) > 200 && qGreen(bar) > 200 && qBlue(bar) < 80;
}

} // namespace

TEST(LiveDisplay, TheMoreBoxOpensTheLivePageWhoseChannelsPlay)
{
    display::DisplayJourney journey(QStringLiteral("LiveDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());

    journey.tap(QPoint(684, 740)); // 更多
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::liveEntryShown));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("more-box"));

    journey.tap(QPoint(800, 680)); // 直播
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("LiveTVViewController")));
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 11 "), 30));
    EXPECT_TRUE(journey.waitForScreen(liveVideoShown, 20)) << "the first channel's video did not show";
    journey.step(QStringLiteral("first-channel"));

    // The channel list takes taps again a second after its selection.
    ASSERT_TRUE(journey.waitForScreen([&](const QImage&) {
        return !journey.logLines(QStringLiteral("nimb\\.pages: live channels take taps again$")).isEmpty();
    }, 10)) << "the channel list did not take taps again";
    journey.tap(QPoint(150, 177)); // Quma影视台
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("nimb\\.player: playing video 12 "), 30));
    EXPECT_TRUE(journey.waitForScreen(liveVideoShown, 20)) << "the second channel's video did not show";
    journey.step(QStringLiteral("second-channel"));

    // Live, it goes on past the clip's four seconds (and the pre-roll adverts).
    const auto segmentsPlayed = [&] { return journey.serviceRequests(QStringLiteral("^GET /videos/12/\\w+\\.ts ")).size(); };
    EXPECT_TRUE(journey.waitForScreen([&](const QImage& s) { return segmentsPlayed() >= 12 && liveVideoShown(s); }, 45))
        << segmentsPlayed() << " segments of the second channel";
    journey.step(QStringLiteral("second-channel-later"));
}
