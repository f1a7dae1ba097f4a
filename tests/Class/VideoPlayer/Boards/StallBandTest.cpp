// The stall notice band on virtual time, reading a stand-in of the player
// screen (the band's small interface): it waits 26 ticks during the first
// stalls and 6 from the third, stays 6 ticks, leaves at once when playback
// goes on, never shows for a live stream and only resets while the player
// is not on screen.
#include "Class/VideoPlayer/Notice/QMVPBufferNoticeViewController.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// The player screen, its movie player and the tracker, as the band reads them.
struct BandPlayer : QMVPBufferNoticePlayer {
    bool hasMoviePlayer() const override { return true; }
    int playerLoadState() const override { return loadState; }
    bool preLoadDidFinsih() const override { return preloaded; }
    std::optional<int> currentVideoDefinition() const override { return definition; }
    bool isPlayerShowing() const override { return showing; }
    bool isLivePlay() const override { return live; }
    View* playerView() const override { return view; }
    View* overlayView() const override { return view; }
    void showOverlayView() override { ++overlays; }
    int curLifecycleEvent() const override { return lifecycle; }
    int bufferCount() const override { return stalls; }

    int loadState = 1;
    bool preloaded = true;
    std::optional<int> definition = 1;
    bool showing = true;
    bool live = false;
    View* view = nullptr;
    int overlays = 0;
    int lifecycle = 7;
    int stalls = 0;
};

class StallBand : public ::testing::Test {
protected:
    void SetUp() override
    {
        window.makeKeyAndVisible();
        screen = new View(Rect(0, 0, 1024, 768));
        window.addSubview(screen);
        auto owned = std::make_unique<BandPlayer>();
        player = owned.get();
        player->view = screen;
        band = std::make_unique<QMVPBufferNoticeViewController>(std::move(owned));
    }
    void stall(int count)
    {
        player->loadState = kPlayerLoadStateStalled;
        player->stalls = count;
        platform::NotificationCenter::defaultCenter().post(QMVideoPlayerLoadStateDidChangeNotification);
    }
    void resume()
    {
        player->loadState = 1;
        platform::NotificationCenter::defaultCenter().post(QMVideoPlayerLoadStateDidChangeNotification);
    }
    bool shown() { return band->getNoticeBoardIsShowing(); }

    testing_support::VirtualTime clock;
    Window window;
    View* screen = nullptr;
    BandPlayer* player = nullptr;
    std::unique_ptr<QMVPBufferNoticeViewController> band;
};

TEST_F(StallBand, AFirstStallShowsTheBandAfter26TicksForSixTicks)
{
    stall(1);
    EXPECT_TRUE(band->getNoticeBoardIsActiving());
    EXPECT_EQ(band->noticeKind(), QMVPBufferNoticeEarlyStall);
    clock.advance(25);
    EXPECT_EQ(band->tickCount(), 25);
    EXPECT_FALSE(shown());
    clock.advance(1);
    ASSERT_TRUE(shown());
    EXPECT_EQ(band->noticeLabel()->text(), QStringLiteral("播放不流畅?试试暂停一会再看,或者切换至高清."));
    EXPECT_EQ(player->overlays, 1);
    clock.advance(0.7);
    EXPECT_EQ(band->view()->frame().y(), 2);
    EXPECT_NEAR(band->view()->center().x, 512, 0.5);
    // Laid out again: still one label.
    band->showBoard();
    int labels = 0;
    for (View* v : band->view()->subviews())
        labels += qobject_cast<Label*>(v) != nullptr;
    EXPECT_EQ(labels, 1);

    clock.advance(5.3);
    EXPECT_TRUE(shown());
    clock.advance(1.2);
    EXPECT_FALSE(shown());
}

TEST_F(StallBand, FromTheThirdStallSixTicksAreEnoughAndResumingRemovesTheBand)
{
    player->definition = 2;
    stall(3);
    EXPECT_EQ(band->noticeKind(), QMVPBufferNoticeRepeatedStall);
    clock.advance(5);
    EXPECT_FALSE(shown());
    clock.advance(1);
    ASSERT_TRUE(shown());
    EXPECT_EQ(band->noticeLabel()->text(), QStringLiteral("播放不流畅?试试暂停一会再看."));
    resume();
    clock.advance(0.15);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(band->getNoticeBoardIsActiving());
}

TEST_F(StallBand, LiveStreamsAndHiddenPlayersNeverShowIt)
{
    player->live = true;
    stall(3);
    clock.advance(10);
    EXPECT_FALSE(shown());

    player->live = false;
    player->showing = false;
    stall(3);
    clock.advance(10);
    EXPECT_FALSE(shown());
    EXPECT_FALSE(band->getNoticeBoardIsActiving());

    // Shown, then the play turns live: gone at the next tick.
    player->showing = true;
    stall(3);
    clock.advance(6);
    ASSERT_TRUE(shown());
    player->live = true;
    clock.advance(1.2);
    EXPECT_FALSE(shown());
}

} // namespace
