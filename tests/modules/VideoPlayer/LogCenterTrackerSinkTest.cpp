// The tracker over the real Log center: its records reach the Log center's
// senders as playing and quality records carrying one play id (the senders
// themselves are the Log center's business; here they only keep what comes).
#include "TrackerDoubles.h"
#include "platform/foundation/Services.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogItem/PlayingQualityLogItem.h"
#include "modules/LogCenter/LogSender.h"
#include "modules/VideoPlayer/LogCenterTrackerSink.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(LogCenterTrackerSink, TheTrackersRecordsReachTheLogCenterWithOnePlayId)
{
    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    std::vector<std::shared_ptr<LogItem>> sent;
    auto& center = LogCenter::sharedCenter();
    // Both slots get a sender built on the same list, so a record lands in `sent` whichever way
    // the Log center routes it, and the checks below need not know which sender carried it.
    center.setDMManager(std::make_unique<CapturingSender>(sent));
    center.setDMRealTimeLogManager(std::make_unique<CapturingSender>(sent));
    ScreenDouble screen;
    platform::Services::root().install<TrackerLogSink>(std::make_shared<LogCenterTrackerSink>());
    QMVideoPlayerTracker& tracker = QMVideoPlayerTracker::currentPlayerTracker();
    // The tracker gets a raw pointer to a local, together with a guard reference, so the screen
    // has to stay alive until endPlayerTracker() below.
    tracker.setVideoPlayerVC(&screen, screen.guard().ref());

    tracker.videoPlayerLifecycleStep(2);
    tracker.videoPlayerStateVV();
    tracker.videoPlayerLifecycleStep(3);
    time.advance(2);
    tracker.videoPlayerLifecycleStep(4);
    tracker.videoPlayerStateRealVV();
    time.advance(10);
    tracker.videoPlayerLifecycleStep(7);
    tracker.setPlaybackEndReason(2);
    tracker.videoPlayerLifecycleStep(11);
    tracker.videoPlayerStatePlaybackFinished();

    QList<int> actions;
    QList<int> codes;
    QSet<qint64> playIds;
    // The casts sort the mixed list by record type and skip other items. Each code list keeps
    // arrival order, but how playing and quality records interleave is not checked.
    for (const auto& item : sent) {
        if (auto playing = std::dynamic_pointer_cast<DMPlayingLogItem>(item)) {
            actions << playing->playerAction;
            playIds << playing->playingID_playid;
            EXPECT_EQ(playing->vid, "1001");
            EXPECT_EQ(playing->channelID, "31");
        } else if (auto quality = std::dynamic_pointer_cast<PlayingQualityLogItem>(item)) {
            codes << quality->code;
            playIds << quality->playingID_playid;
        }
    }
    EXPECT_EQ(actions, (QList<int>{1, 2, 5})); // VV, real VV, closed by the user
    EXPECT_EQ(codes, (QList<int>{10, 5, 6, 7}));
    // A set drops duplicates, so a size of 1 means the playing and quality records collected above
    // share a single id. A new id in the middle of the session would make it 2.
    EXPECT_EQ(playIds.size(), 1);
    EXPECT_TRUE(LogCenterTrackerSink().playingRecordURL(TrackerPlayingRecord{}).contains("msg="));

    QMVideoPlayerTracker::endPlayerTracker();
    // The Log center is shared and the senders write to a list local to this test, so they are
    // taken out before `sent` goes out of scope.
    center.setDMRealTimeLogManager(nullptr);
    center.setDMManager(nullptr);
}

} // namespace
