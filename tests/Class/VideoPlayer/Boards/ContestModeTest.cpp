// The singing-contest mode on virtual time with a stand-in of the tablet
// player screen (the mode's small interface): the cover stays until a vote,
// an unvoted song loops, the vote uncovers the video and brings the board
// up, the end of a voted song adds the replay button once, and outside the
// contest's play type nothing happens.
#include "BoardsSupport.h"

#include "Class/VideoPlayer/Contest/RurodAvuvuAddition.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {

using namespace boards_test;

// Records what the contest mode asks of the player and plays nothing. Its fields are open, so a
// test can change the play type or the vote between two calls.
struct ContestPlayer : RurodAvuvuPlayer {
    // True when at least one bit of the mask is set in the type.
    bool isVideoPlayerType(int mask) const override { return type & mask; }
    CVSingerItemPtr singerItem() const override { return singer; }
    View* overlay() const override { return overlayView; }
    View* controlPanel() const override { return panel; }
    void resetViewTimerCount() override { ++timerResets; }
    void replay() override { ++replays; }
    void showLoadingView(QMPlayerLoadingKind state, const QString& tip, bool indicator) override
    {
        // Only the tip state has a name of its own; the other states share one word.
        const char* kind = state == QMPlayerLoadingKind::Tip ? "tip" : "other";
        loading << QStringLiteral("%1 %2 %3").arg(kind).arg(tip).arg(indicator);
    }
    void playVideoWithManager(QMPlayerDataManagerPtr manager) override { played = manager; }

    // 0x108 is 264, the play type that the second test expects of the manager.
    int type = 0x108;
    CVSingerItemPtr singer = std::make_shared<CVSingerItem>();
    // The views are only referred to here; they sit in the fixture's window.
    View* overlayView = nullptr;
    View* panel = nullptr;
    int timerResets = 0;
    int replays = 0;
    QStringList loading;
    QMPlayerDataManagerPtr played;
};

class ContestMode : public Boards {
protected:
    void SetUp() override
    {
        Boards::SetUp();
        // The base fixture switches animations off, but here their course is part of the test.
        // This has to follow the base SetUp, which would undo it.
        View::setAnimationsEnabled(true);
        // Created before the contest mode, so that the mode's timing runs on the virtual clock
        // from the start.
        clock = std::make_unique<testing_support::VirtualTime>();
        // Fills the lowest 100 points of the overlay, which is 768 high.
        panel = new View(Rect(0, 668, 1024, 100));
        overlay->addSubview(panel);
        auto owned = std::make_unique<ContestPlayer>();
        // Taken before ownership moves to the contest mode; the pointer is valid only as long as
        // that object lives.
        player = owned.get();
        player->overlayView = overlay;
        player->panel = panel;
        contest = std::make_unique<RurodAvuvuAddition>(std::move(owned));
    }
    void TearDown() override
    {
        // The mode goes first, while its clock and the overlay still exist. The base TearDown then
        // destroys the window and restores the animation setting.
        contest.reset();
        clock.reset();
        Boards::TearDown();
    }
    std::unique_ptr<testing_support::VirtualTime> clock;
    View* panel = nullptr;
    ContestPlayer* player = nullptr;
    std::unique_ptr<RurodAvuvuAddition> contest;
};

TEST_F(ContestMode, TheCoverStaysUntilAVoteAndTheReplayButtonComesOnce)
{
    contest->layoutSingerDetailBoard();
    ASSERT_TRUE(contest->singerDetailBoard());
    // 768 is the height of the overlay, so the board waits just below its visible part.
    EXPECT_EQ(contest->singerDetailBoard()->frame().y(), 768);

    // Not voted: covered, no board, and the song loops.
    contest->showRurodAvuvuMask(true);
    ImageView* cover = contest->rurodAvuvuPlayerMask();
    ASSERT_TRUE(cover);
    EXPECT_EQ(cover->superview(), overlay);
    // The panel stays the last subview and so lies above the cover.
    EXPECT_EQ(overlay->subviews().back(), panel);
    contest->showSingerDetailBoard(true);
    // Time enough for a board to move, so its unchanged position shows that the request was
    // refused.
    clock->advance(1.1);
    EXPECT_EQ(contest->singerDetailBoard()->frame().y(), 768);
    contest->showRurodAvuvuReplayLoadingView();
    // Without a vote, the end of the song starts it again at once, with no button, and the cover
    // stays.
    EXPECT_EQ(player->replays, 1);
    EXPECT_FALSE(overlay->viewWithTag(kRurodAvuvuReplayButtonTag));
    EXPECT_TRUE(contest->rurodAvuvuPlayerMask());

    // The vote: the cover slides away (0.8 s) and the board comes up.
    player->singer->beenHaveWanted = true;
    contest->showRurodAvuvuMask(false);
    // Just past the 0.8 seconds of the slide, after which the cover is gone.
    clock->advance(0.85);
    EXPECT_FALSE(contest->rurodAvuvuPlayerMask());
    clock->advance(1.05);
    // Fully up: the lower edge of the board meets the lower edge of the overlay.
    EXPECT_EQ(contest->singerDetailBoard()->frame().y(), 768 - CVSingerDetailBoard::kHeight);
    EXPECT_TRUE(panel->isHidden());

    // The end of the voted song: the panel returns and one replay button.
    contest->showRurodAvuvuReplayLoadingView();
    // Reported twice on purpose, since the second call must not add another button.
    contest->showRurodAvuvuReplayLoadingView();
    clock->advance(1.1);
    int buttons = 0;
    // The subviews are counted because a search by tag returns a single view and would hide a
    // duplicate.
    for (View* v : overlay->subviews())
        buttons += v->tag() == kRurodAvuvuReplayButtonTag;
    EXPECT_EQ(buttons, 1);
    EXPECT_FALSE(panel->isHidden());
    // Still the one replay from before the vote: a voted song waits for the button.
    EXPECT_EQ(player->replays, 1);

    contest->removeRurodAvuvuView();
    EXPECT_FALSE(contest->singerDetailBoard());
    EXPECT_FALSE(overlay->viewWithTag(kRurodAvuvuReplayButtonTag));
}

TEST_F(ContestMode, ASongPlaysWithTheContestTypeAndNothingHappensOutsideIt)
{
    auto singer = std::make_shared<CVSingerItem>();
    singer->sid = 1001;
    singer->vid = 100101;
    singer->cid = 1;
    contest->playRurodAvuvuVideo(singer);
    EXPECT_EQ(player->loading, QStringList{QStringLiteral("tip 视频加载中... 1")});
    // The player is handed a request that wraps the tablet manager, so both layers are unpacked by
    // casts.
    auto request = std::dynamic_pointer_cast<QMPlayerVideoManagerRequest>(player->played);
    ASSERT_TRUE(request);
    auto tablet = std::dynamic_pointer_cast<QMPlayerVideoManager_iPad>(request->manager());
    ASSERT_TRUE(tablet);
    EXPECT_EQ(tablet->playerType(), 264);
    EXPECT_EQ(tablet->singerItem, singer);
    EXPECT_EQ(tablet->userInfo().value(kUserInfoKeyPlayerSourceID).toString(), QStringLiteral("10007"));
    EXPECT_EQ(QM_iPad::playActionCode(), QM_iPad::QMPlayActionFromList);
    tablet->playerManagerWillTerminate();

    // Without the 0x100 bit, bit 0x8 alone is not enough. The singer has no vote, so within the
    // contest the call at the song's end would have raised the replay count.
    player->type = 0x8;
    contest->layoutSingerDetailBoard();
    contest->showRurodAvuvuMask(true);
    contest->showRurodAvuvuReplayLoadingView();
    EXPECT_FALSE(contest->singerDetailBoard());
    EXPECT_FALSE(contest->rurodAvuvuPlayerMask());
    EXPECT_EQ(player->replays, 0);
}

} // namespace
