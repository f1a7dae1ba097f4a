// The stall watchdog on virtual time, over a player double (a real player
// cannot be held buffering for 30 s in a test).
#include "modules/VideoPlayer/QMVPAccessBuffer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Plays the watched player: the fields are what the watchdog reads, and `resumes` counts its
// recommendations. Being Guarded, it can hand out a reference that shows when it has gone.
struct PlayerDouble : QMVPAccessBufferDelegate, platform::Guarded {
    void recommendAutoResumeVideoPlayer(QMVPAccessBuffer*) override { ++resumes; }
    double currentPlaybackTime() const override { return position; }
    bool preLoadDidFinsih() const override { return prepared; }
    platform::media::MovieAccessLog accessLog() const override { return log; }
    int resumes = 0;
    double position = 0;
    bool prepared = true;
    platform::media::MovieAccessLog log;
};

struct QMVPAccessBufferTest : ::testing::Test {
    // The order of the members matters: virtual time is in place before the watchdog is built, and
    // the player exists before its address is taken. Destruction runs backwards, so the watchdog
    // goes first.
    testing_support::VirtualTime time;
    PlayerDouble player;
    QMVPAccessBuffer buffer{&player, player.guard().ref()};
};

TEST_F(QMVPAccessBufferTest, BufferingPastThirtySecondsRecommendsOneResumeAtTheNextCheck)
{
    // At 34 s the limit has passed, but the last check was at 30 s, which is not yet over it, so
    // nothing is recommended. At 35.5 s the check at 35 s has run and gives the one resume.
    const struct {
        double buffering;
        int resumes;
    } cases[] = {{29, 0}, {34, 0}, {35.5, 1}, {40, 1}, {64, 1}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.buffering);
        player.resumes = 0;
        buffer.active();
        EXPECT_TRUE(buffer.beingManualSkipPeriod());
        time.advance(c.buffering);
        // Checks at 5, 10, ... 35 s: the first one past 30 s recommends; the
        // period stays open, so later checks stay quiet.
        EXPECT_EQ(player.resumes, c.resumes);
        buffer.clean();
        EXPECT_FALSE(buffer.isActive());
        // A check left running by clean() would show up as an extra resume within this minute.
        time.advance(60);
        EXPECT_EQ(player.resumes, c.resumes);
    }
}

TEST_F(QMVPAccessBufferTest, ANewItemThatNeverBecomesReadyIsNeverTimed)
{
    player.prepared = false;
    buffer.active();
    EXPECT_TRUE(buffer.isActive());
    // The watch is active but its start stays negative, meaning not timed, so even 120 s of checks
    // find no period past the limit.
    EXPECT_LT(buffer.stalledDate(), 0);
    time.advance(120);
    EXPECT_EQ(player.resumes, 0);
}

TEST_F(QMVPAccessBufferTest, ReactivationAfterAResumeTimesANewPeriod)
{
    buffer.active();
    // Exactly 35 s is enough, because the check due at 35 s runs within the advance.
    time.advance(35);
    ASSERT_EQ(player.resumes, 1);
    // The player's resume: clean, seek back, activate again.
    buffer.clean();
    // The count is not reset here, so the 2 expected below is one resume from each period. Without
    // clean() the first period would stay open and quiet.
    buffer.active();
    time.advance(35);
    EXPECT_EQ(player.resumes, 2);
}

TEST_F(QMVPAccessBufferTest, KeepsTheLastPositivePositionSeenAtAnActivation)
{
    player.position = 42.5;
    buffer.active();
    EXPECT_FLOAT_EQ(buffer.recordStallPlaybackTime(), 42.5f);
    buffer.clean();
    // A position of 0 must not overwrite the one kept from the first activation, or the place of
    // the stall would be lost.
    player.position = 0;
    buffer.active();
    EXPECT_FLOAT_EQ(buffer.recordStallPlaybackTime(), 42.5f);
    EXPECT_FLOAT_EQ(buffer.manualSkipPlaybackTime(), 5.0f);
}

TEST_F(QMVPAccessBufferTest, AccessLogTextListsEveryLoadAndTheBufferingSoFar)
{
    platform::media::MovieAccessLogEvent event;
    event.uri = QStringLiteral("http://127.0.0.1/a.m3u8");
    event.numberOfStalls = 2;
    // Chosen to give a round figure: 2 * 1048576 bytes appear in the text as 2.00.
    event.numberOfBytesTransferred = 2 * 1048576;
    player.log.events = {event, event};
    player.log.extendedLogData = "extended";
    buffer.active();
    // Stays below the first check at 5 s, so the text is taken during an open period, whose 3 s
    // appear as 3.000000.
    time.advance(3);
    const QString text = buffer.analysisAccessLog();
    EXPECT_TRUE(text.startsWith(QStringLiteral("\n=============== 开始解析Log ===============\nExtendedLog:\nextended\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("MPMovieAccessLogEvent(2)\t(新一轮的视频加载事件)\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("URI:http://127.0.0.1/a.m3u8\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("numberOfStalls:2\t(本轮事件中缓冲次数)\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("NumberOfBytesTransferred:2.00(MB/s)\n")));
    EXPECT_TRUE(text.contains(QStringLiteral("\n\n已缓冲时长:3.000000\n")));
    EXPECT_TRUE(text.endsWith(QStringLiteral("=============== 解析Log结束 ===============\n")));
}

TEST_F(QMVPAccessBufferTest, AGonePlayerGetsNothing)
{
    auto gone = std::make_unique<PlayerDouble>();
    QMVPAccessBuffer orphan(gone.get(), gone->guard().ref());
    orphan.active();
    // The player goes while the watch is active, so the checks during the next 60 s run without
    // one. The guard reference is what lets delegate() answer null instead of the old address.
    gone.reset();
    time.advance(60);
    EXPECT_EQ(orphan.delegate(), nullptr);
    // The text can still be asked for, but it has no player section, as there is no player left to
    // supply an access log.
    EXPECT_FALSE(orphan.analysisAccessLog().contains(QStringLiteral("ExtendedLog")));
}

} // namespace
