// The playback tracker and its statistics over a player-screen double on
// virtual time (the screen and the Log center are built elsewhere).
#include "TrackerDoubles.h"
#include "platform/foundation/Services.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// Drives the shared tracker with numbered life-cycle steps and state calls, and checks the records
// that reach the log sink. The screen double answers what the tracker asks about the video, the
// sink double keeps playing, quality, buffer and watch records in separate lists, and virtual time
// makes the durations exact. Tests begin mostly with startPlay, clear the lists they want to see
// fresh, send further steps and compare. The order of the steps matters, since the tracker judges
// a stall by the step before it. The tracker is shared, so it is ended after each test.
struct TrackerTest : ::testing::Test {
    void SetUp() override
    {
        sink = std::make_shared<LogSinkDouble>();
        platform::Services::root().install<TrackerLogSink>(sink);
        // The tracker gets a bare pointer with the guard's ref beside it; the screen itself stays
        // a member of the fixture.
        tracker().setVideoPlayerVC(&screen, screen.guard().ref());
    }
    void TearDown() override
    {
        // Runs before the fixture's members are destroyed, so the tracker ends while its screen
        // and sink still exist.
        QMVideoPlayerTracker::endPlayerTracker();
    }
    // Asks for the current tracker on each use, so no test keeps a reference from before
    // endPlayerTracker().
    static QMVideoPlayerTracker& tracker() { return QMVideoPlayerTracker::currentPlayerTracker(); }

    // The road of one play up to its first frame: the address is known, the
    // VV records, the player is made, `loading` seconds later the first frame.
    void startPlay(double loading = 2)
    {
        tracker().videoPlayerLifecycleStep(2);
        tracker().videoPlayerStateVV();
        tracker().videoPlayerLifecycleStep(3);
        // The only time that passes in this helper, so it is the whole loading time: with 2 s,
        // RealVV reports a playtime of 2 and quality code 5 a duration of 2.
        time.advance(loading);
        tracker().videoPlayerLifecycleStep(4);
        tracker().videoPlayerStateRealVV();
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    ScreenDouble screen;
    std::shared_ptr<LogSinkDouble> sink;
};

// Follows one play from start to end and compares the complete lists, so an extra or a misplaced
// record fails the test as well as a missing one.
TEST_F(TrackerTest, OnePlaySharesOnePlayIdFromVVToTheEndRecord)
{
    startPlay(2);
    // Exactly two pulse periods of 120 s, which gives pulses at 120 and 240 before the end.
    time.advance(240);
    tracker().videoPlayerLifecycleStep(11);
    tracker().setPlaybackEndReason(1);
    tracker().videoPlayerStatePlaybackFinished();

    EXPECT_EQ(sink->playingKinds(),
              (QStringList{"VV", "RealVV", "Pulse", "Pulse", "End"}));
    for (const SentPlaying& sent : sink->playing)
        EXPECT_EQ(sent.playId, 1);
    EXPECT_EQ(sink->playing[1].record.playtime, 2u); // seconds of loading
    EXPECT_EQ(sink->playing[2].record.playtime, 120u);
    EXPECT_EQ(sink->playing[3].record.playtime, 240u);
    EXPECT_EQ(sink->playing[4].record.playerAction, 3);
    // Code 5 carries the 2 s of loading and code 7 the 240 s played, as the next two checks show.
    EXPECT_EQ(sink->qualityCodes(), (QList<int>{10, 5, 7}));
    EXPECT_EQ(sink->quality[1].record.duration, 2);
    EXPECT_EQ(sink->quality[2].record.duration, 240);
    EXPECT_NEAR(tracker().videoPlayDuration(), 240, 0.01);
    ASSERT_EQ(sink->watch.size(), 1);
    EXPECT_EQ(sink->watch[0].value("logItem_onTime").toInt(), 240);
    EXPECT_EQ(sink->scoreWall, 1); // once per installation

    // The first record already describes the video in full, from what the screen double answers.
    const TrackerPlayingRecord& vv = sink->playing[0].record;
    EXPECT_EQ(vv.vid, "1001");
    EXPECT_EQ(vv.aid, "77");
    EXPECT_EQ(vv.videoLength, 600u);
    EXPECT_EQ(vv.channelID, "31");
    EXPECT_EQ(vv.prevActionID, "0");
    EXPECT_TRUE(vv.isFullScreen_screen);
    EXPECT_EQ(vv.videoQuality, 21u);
    EXPECT_EQ(vv.catecode, "200");

    startPlay(1); // the next play starts a new play id
    EXPECT_EQ(sink->playing.last().playId, 2);
    time.advance(5);
    // The second play has passed its first frame and run 5 s, and the count is still 1.
    EXPECT_EQ(sink->scoreWall, 1);
}

// A stall counts after step 4, 6, 12 or 14, but not after 3, 5, 7 or 8.
TEST_F(TrackerTest, StallsCountOnlyAfterPlayingStepsAndSendTheirStatistics)
{
    // The step before the stall (none: the first frame, step 4, comes last).
    const struct {
        int previous;
        bool counted;
    } cases[] = {{8, false}, {3, false}, {7, false}, {5, false}, {0, true}, {6, true}, {12, true}, {14, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.previous);
        startPlay();
        // 0 stands for no extra step, which leaves step 4 from startPlay as the last one.
        if (c.previous)
            tracker().videoPlayerLifecycleStep(c.previous);
        // The cases share one tracker, so only the difference is compared. For the case 7 it is
        // read after a first stall, and the second stall directly behind it must add nothing.
        const int before = tracker().bufferCount();
        tracker().videoPlayerLifecycleStep(7);
        EXPECT_EQ(tracker().bufferCount() - before, c.counted ? 1 : 0);
        // A stall that is not counted still becomes the current step.
        EXPECT_EQ(tracker().curLifecycleEvent(), 7);
    }
}

TEST_F(TrackerTest, FirstStallSendsCode6AndTheBufferStatisticTheSecondCode4)
{
    startPlay();
    // Drops the records of the start, so the lists below hold only what the stalls send.
    sink->quality.clear();
    tracker().videoPlayerLifecycleStep(7);
    ASSERT_EQ(sink->qualityCodes(), QList<int>{6});
    EXPECT_EQ(sink->quality[0].record.ct, 1);
    EXPECT_EQ(sink->quality[0].record.duration, 30);
    EXPECT_EQ(sink->quality[0].playId, 1);
    ASSERT_EQ(sink->buffer.size(), 1);
    // The flag tells this stall statistic from the preload statistic, which arrives with false.
    EXPECT_TRUE(sink->buffer[0].second);
    EXPECT_EQ(sink->buffer[0].first.value("logItem_quality").toInt(), 21);
    ASSERT_EQ(sink->watch.size(), 1);
    EXPECT_EQ(sink->watch[0].value("ct").toInt(), 1);

    // Needed between the stalls: a step 7 directly after a step 7 would not count.
    tracker().videoPlayerLifecycleStep(6);
    // Set only for the second stall. The space and the slashes in the address show how it is
    // encoded in the record.
    screen.tsStatus = {{QMVideoPlayerServiceDuFileKey, "http://a/b c.ts"}, {QMVideoPlayerServiceCDNIPKey, "1.2.3.4"}};
    tracker().videoPlayerLifecycleStep(7);
    EXPECT_EQ(sink->qualityCodes(), (QList<int>{6, 4}));
    // The whole address is percent-encoded, with ":" as %3A, "/" as %2F and the space as %20.
    EXPECT_EQ(sink->quality[1].record.duFile, "http%3A%2F%2Fa%2Fb%20c.ts");
    EXPECT_EQ(sink->quality[1].record.cdnip, "1.2.3.4");
    // The buffer and watch statistics belong to the first stall alone; the second adds neither.
    EXPECT_EQ(sink->buffer.size(), 1);
    EXPECT_EQ(sink->watch.size(), 1);
}

// Step 4 is never sent here. Even step 6 before the stall does not make it count.
TEST_F(TrackerTest, AStallBeforeTheFirstFrameIsNeverCounted)
{
    tracker().videoPlayerStateVV();
    tracker().videoPlayerLifecycleStep(3);
    tracker().videoPlayerLifecycleStep(6);
    tracker().videoPlayerLifecycleStep(7);
    // Setting the count directly is ignored as well before the first frame.
    tracker().setBufferCount(3);
    EXPECT_EQ(tracker().bufferCount(), 0);
}

TEST_F(TrackerTest, ADownloadedPlaySendsNoQualityRecordsAndNoPulses)
{
    // Set before the play starts, so that its first record is already marked as local.
    screen.type = PlayerRequestDownloaded;
    startPlay();
    // Long enough for the pulses at 120 and 240 s that an online play would send.
    time.advance(250);
    tracker().videoPlayerLifecycleStep(14);
    tracker().videoPlayerLifecycleStep(15);
    tracker().videoPlayerStateWakeup();
    tracker().videoPlayerLifecycleStep(6);
    tracker().videoPlayerLifecycleStep(7);
    tracker().videoPlayerStatePlaybackFinished();
    EXPECT_EQ(sink->playingKinds(), (QStringList{"VV", "RealVV", "Wakeup", "End"}));
    EXPECT_TRUE(sink->quality.isEmpty());
    EXPECT_TRUE(sink->playing[0].record.isPlayLocalVideo);
    EXPECT_EQ(tracker().createBaseStatisticsInfo()->value("WatchType").toInt(), 1);
}

// Reason 1 sends a quality and a watch record, reason 3 only the watch record, and reason -1
// neither.
TEST_F(TrackerTest, FailuresByErrorReason)
{
    const struct {
        int errorReason;
        bool quality;
        bool watch;
    } cases[] = {{1, true, true}, {3, false, true}, {-1, false, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.errorReason);
        startPlay();
        // startPlay has sent records of its own, and the sizes below must count only those of the
        // failure.
        sink->quality.clear();
        sink->watch.clear();
        // Set before the failure is reported, because the reason decides which records it sends.
        tracker().setErrorReason(c.errorReason);
        tracker().videoPlayerLifecycleStep(12);
        // The two numbers take different ways: -1004 becomes the record's error, and the text
        // "503" from the user info becomes its numeric httpcode. The record's code is 8 in either
        // case.
        tracker().videoPlayerStateFailed(TrackerPlayError{-1004, {{"HttpCode", "503"}}});
        ASSERT_EQ(sink->quality.size(), c.quality ? 1 : 0);
        if (c.quality) {
            EXPECT_EQ(sink->quality[0].record.code, 8);
            EXPECT_EQ(sink->quality[0].record.httpcode, 503);
            EXPECT_EQ(sink->quality[0].record.error, -1004);
        }
        ASSERT_EQ(sink->watch.size(), c.watch ? 1 : 0);
        if (c.watch) {
            EXPECT_EQ(sink->watch[0].value("st").toInt(), 2);
        }
        // A normal end after a failure of kind 1 sends no quality end record.
        sink->quality.clear();
        tracker().videoPlayerStatePlaybackFinished();
        // After reasons 3 and -1 the end record, code 7, is still sent.
        EXPECT_EQ(sink->qualityCodes(), c.errorReason == 1 ? QList<int>{} : QList<int>{7});
    }
}

TEST_F(TrackerTest, ServiceErrorsGoToTheQualityRecordAsTheyCome)
{
    startPlay(3);
    sink->quality.clear();
    // The service hands over its values as text; the record holds code, type and status as
    // numbers.
    tracker().videoPlayerStateError({{QMVideoPlayerServiceErrorCode, "700"},
                                     {QMVideoPlayerServiceErrorType, "2"},
                                     {QMVideoPlayerServiceErrorHttpStatus, "404"},
                                     {QMVideoPlayerServiceCDNFileKey, "http://cdn/x.ts?cip=1.1.1.1"}});
    ASSERT_EQ(sink->quality.size(), 1);
    const TrackerQualityRecord& record = sink->quality[0].record;
    EXPECT_EQ(record.code, 700);
    EXPECT_EQ(record.error, 2);
    EXPECT_EQ(record.httpcode, 404);
    EXPECT_EQ(record.duration, 3); // nothing played yet: the loading time
    // Passed on as it came, unlike duFile in the record of a stall, which is percent-encoded.
    EXPECT_EQ(record.cdnFile, "http://cdn/x.ts?cip=1.1.1.1");
    // The report had no such entry, and a missing one becomes an empty text.
    EXPECT_EQ(record.duFile, "");
}

TEST_F(TrackerTest, LivePlaysAreTypedByTheInlineBit)
{
    // A live request with the inline bit is type 1 with category 9002. Without that bit it is type
    // 2 and keeps the video's own category, as the request 0x2 does with type 0.
    const struct {
        int type;
        int videoType;
        const char* catecode;
    } cases[] = {{PlayerRequestLive | PlayerRequestInline, 1, "9002"}, {PlayerRequestLive, 2, "200"}, {0x2, 0, "200"}};
    for (const auto& c : cases) {
        screen.type = c.type;
        // The records are built on demand from the screen, so no play has to be started.
        const auto playing = tracker().createPlayingLogItem();
        const auto quality = tracker().createPlayingQualityLogItem();
        // Both come as optionals; the fatal check keeps the lines below from reading an empty one.
        ASSERT_TRUE(playing && quality);
        EXPECT_EQ(playing->dmVideoType, c.videoType);
        EXPECT_EQ(playing->catecode, c.catecode);
        EXPECT_EQ(quality->dmVideoType_ltype, c.videoType);
        EXPECT_EQ(quality->catecode, c.catecode);
        EXPECT_EQ(quality->vtype, "");
    }
}

TEST_F(TrackerTest, NothingIsSentWithoutItsRecord)
{
    // With no position the stall and the preload below send neither a watch nor a buffer
    // statistic.
    screen.position = 0; // watch statistics need a position
    startPlay();
    tracker().videoPlayerLifecycleStep(7);
    tracker().videoPlayerStateVideoPreloadFinished();
    EXPECT_TRUE(sink->watch.isEmpty());
    EXPECT_TRUE(sink->buffer.isEmpty());
    // The play has already sent records, so the check compares the number before and after the
    // call and does not expect an empty list.
    screen.item.reset(); // no current item: no playing or quality record
    const int sent = int(sink->playing.size());
    tracker().videoPlayerStateRealVV();
    EXPECT_EQ(sink->playing.size(), sent);
    EXPECT_EQ(tracker().createPlayingQualityLogItem(), std::nullopt);
}

TEST_F(TrackerTest, PreloadStatisticReportsTheFirstFrameTime)
{
    startPlay(2.2);
    tracker().videoPlayerStateVideoPreloadFinished();
    ASSERT_EQ(sink->buffer.size(), 1);
    EXPECT_FALSE(sink->buffer[0].second);
    // The loading took 2.2 s, and both statistics report it as 3.
    EXPECT_EQ(sink->buffer[0].first.value("logItem_playDuration").toInt(), 3); // rounded up
    ASSERT_EQ(sink->watch.size(), 1);
    EXPECT_EQ(sink->watch[0].value("wt").toInt(), 3);
    EXPECT_EQ(sink->watch[0].value("vid").toInt(), 1001);
    EXPECT_EQ(sink->watch[0].value("cateCode").toString(), "200");
}

TEST_F(TrackerTest, Stopwatch)
{
    // Pausing before the first frame leaves the stopwatch running: the
    // failure stores the whole time since loading began as the loading time.
    tracker().videoPlayerStateVV();
    tracker().videoPlayerLifecycleStep(3);
    time.advance(1.5);
    // A pause step, but no first frame has come, so the watch must not stop here.
    tracker().videoPlayerLifecycleStep(5);
    time.advance(1.0);
    tracker().videoPlayerLifecycleStep(12);
    // 1.5 s before the pause and 1.0 s after it.
    EXPECT_FLOAT_EQ(tracker().videoPreloadDuration(), 2.5f);
    EXPECT_FALSE(tracker().isStopwatchRunning());

    // A failure after the first frame adds the time since the last restart.
    startPlay(1);
    time.advance(10);
    tracker().videoPlayerLifecycleStep(5); // pause: 10 s watched
    // These 4 s pass while paused and must not be counted.
    time.advance(4);
    tracker().videoPlayerLifecycleStep(6);
    time.advance(3);
    tracker().videoPlayerLifecycleStep(12);
    // 10 s before the pause and 3 s after it give 13. The 4 s of the pause and the 2.5 s of the
    // earlier loading are not in it.
    EXPECT_FLOAT_EQ(tracker().videoPlayDuration(), 13.0f);
    EXPECT_EQ(tracker().videoPlaybackDuration(), 13);

    const int playing = tracker().videoPlaybackDuration();
    // Steps 0 and 17 move the current step but leave the watched time alone.
    tracker().videoPlayerLifecycleStep(0);
    tracker().videoPlayerLifecycleStep(17);
    EXPECT_EQ(tracker().curLifecycleEvent(), 17);
    EXPECT_EQ(tracker().videoPlaybackDuration(), playing);
}

// Once a reason is set, another one is ignored until 0 clears it.
TEST_F(TrackerTest, TheFirstEndReasonWins)
{
    tracker().setPlaybackEndReason(1);
    tracker().setPlaybackEndReason(2);
    EXPECT_EQ(tracker().playbackEndReason(), 1);
    // 0 is accepted at any time and opens the way for the next reason.
    tracker().setPlaybackEndReason(0);
    EXPECT_EQ(tracker().playbackEndReason(), 0);
    tracker().setPlaybackEndReason(2);
    EXPECT_EQ(tracker().playbackEndReason(), 2);
}

TEST_F(TrackerTest, RecordHelpers)
{
    EXPECT_EQ(QMVideoPlayerTracker::logVideoFileTypeWithPath("file:///a/b.mp4"), "mp4");
    EXPECT_EQ(QMVideoPlayerTracker::logVideoFileTypeWithPath("http://a/b.m3u8"), "m3u8");
    EXPECT_EQ(QMVideoPlayerTracker::logVideoFileTypeWithPath(""), "");
    // Milliseconds: the virtual clock stands at 1700000000 s and has not moved in this test, so
    // the value can be compared exactly.
    EXPECT_EQ(QMVideoPlayerTracker::staticsTimestamp(), qint64(1700000000000));
    // The first function renames VideoDefinition to logItem_quality and keeps the rest. The second
    // keeps vid and cateCode, drops td and the definition, and fills the absent cateid and
    // playlistid with 0.
    const QVariantMap info{{"vid", 1}, {"VideoDefinition", 21}, {"td", 600}, {"cateCode", "200"}};
    EXPECT_EQ(QMVideoPlayerTracker::getQFPlayInfo(info),
              (QVariantMap{{"vid", 1}, {"logItem_quality", 21}, {"td", 600}, {"cateCode", "200"}}));
    EXPECT_EQ(QMVideoPlayerTracker::getCommonInfo(info),
              (QVariantMap{{"vid", 1}, {"cateid", 0}, {"playlistid", 0}, {"cateCode", "200"}}));
}

} // namespace
