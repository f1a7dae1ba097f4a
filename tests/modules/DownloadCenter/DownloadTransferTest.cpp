// The engine's stages against the sample service on 127.0.0.1: play
// information, ranged and resumed transfers with the engine's User-Agent,
// the definition choice, failures and retries in virtual time, the join of
// the segments by the real export, and offline play of the joined file.
#include "DownloadFixture.h"

#include "modules/DownloadCenter/DownloadCenter/DownloadEngineStages.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadMerge.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadTransfer.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/BackgroundTime.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AssetExportSession.h"
#include "platform/media/MoviePlayer.h"
#include "routes/downloads.h"
#include "routes/media.h"
#include "support/Files.h"
#include "support/MediaClips.h"

#include "SampleService.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

using namespace Qt::StringLiterals;
using testing_support::runUntil;
namespace downloads = sample::downloads;

namespace {

// Runs the real engine stages through the download manager against a sample service in the same
// process. A task added there takes its addresses from the play information, fetches segment after
// segment into its folder, and has them joined into one file, after which the folder goes. The
// tests watch this from three sides: the fields of the task, the files on disk and the file
// requests the service recorded. Network and join work is waited for with runUntil, but retry
// pauses run on the fixture's virtual clock, so a test has to advance that clock itself.
constexpr qint64 kTransferAlbum = 1001;
constexpr qint64 kTransferVideo = 100101;

// Every status the engine posts for a task: (state, running state).
struct TransferStatusLog {
    // The callback holds this object's address, so a log has to stay where it was created and must
    // not be copied or moved while it listens.
    TransferStatusLog()
        : token(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(kDownloadTaskStatusDidUpdatedNotification), nullptr,
              [this](const platform::Notification& note) {
                  const auto task = note.userInfo.value(QString::fromLatin1(kDownloadTaskNotificationKey))
                                        .value<DownloadTaskPtr>();
                  // A notification without a task under the key converts to a null pointer and is
                  // skipped.
                  if (task)
                      seen.push_back({task->downloadState, task->runningState});
              }))
    {
    }
    std::vector<std::pair<int, int>> seen;
    // Declared after the vector, so the vector exists before the observer is registered and the
    // token is destroyed before the vector its callback writes to.
    platform::ObserverToken token;
};

} // namespace

class DownloadTransferTest : public DownloadFixture {
protected:
    void SetUp() override
    {
        // The order matters: the sample state outlives a single service, so it is reset before the
        // start, and the base address is read only once the service runs.
        DownloadFixture::SetUp();
        downloads::reset();
        ASSERT_TRUE(service->start());
        ConfigurationCenter::sharedCenter().setOpenAPIUrlBase(QString::fromStdString(service->baseUrl()));
        platform::Services::root().install<DownloadStages>(engine);
    }
    void TearDown() override
    {
        service->stop();
        downloads::reset();
        DownloadFixture::TearDown();
    }

    // The ids give the names "1001_100101" used below. No addresses are set, so the play
    // information stage has to supply them, and definition 2 is the one served under "high".
    static DownloadTaskPtr newTask(int definition = 2)
    {
        auto task = DownloadTask::create();
        task->categoryID = kTransferAlbum;
        task->videoID = kTransferVideo;
        task->videoTitle = u"Ferry Lanterns"_s;
        task->hasAlbumInfo = true;
        task->videoDefinition = definition;
        return task;
    }
    static QString joinedFile() { return folder() + u"/1001_100101.mp4"_s; }
    static QString segmentFolder() { return folder() + u"/1001_100101"_s; }
    // Holds requests for video files only: the play information request is not among them, so a
    // clean run of three segments counts three.
    static std::vector<downloads::Received> fileRequests() { return downloads::received(); }
    // Looks at the state only from time to time, so a short-lived state can be missed; passing
    // states are checked with TransferStatusLog instead.
    bool waitForState(const DownloadTaskPtr& task, int state, int ms = 30000)
    {
        return runUntil([&] { return task->downloadState == state; }, ms);
    }

    // Held by pointer so that a test can replace the service with a fresh one halfway through.
    std::unique_ptr<sample::SampleService> service = std::make_unique<sample::SampleService>();
    std::shared_ptr<DownloadEngineStages> engine = std::make_shared<DownloadEngineStages>();
};

TEST_F(DownloadTransferTest, SegmentsAreFetchedByRangeJoinedAndPlayToTheirEnd)
{
    // Created before the task is added, or the first status would be posted with nobody listening.
    TransferStatusLog log;
    const auto task = newTask();
    ASSERT_EQ(manager().addDownloadTask(task), DownloadManagerAddResult::Added);
    EXPECT_EQ(task->runningState, DownloadTaskRunningStatePlayInfo);
    ASSERT_TRUE(waitForState(task, DownloadTaskStateFinished));

    // Play information, then the three segments, then the join.
    ASSERT_FALSE(log.seen.empty());
    // The second number is the stage: 0 while the play information is fetched, 2 from the join on,
    // which the finished status keeps.
    EXPECT_EQ(log.seen.front(), std::make_pair(int(DownloadTaskStateDownloading), 0));
    const auto merging = std::find(log.seen.begin(), log.seen.end(), std::make_pair(int(DownloadTaskStateMerging), 2));
    EXPECT_NE(merging, log.seen.end());
    EXPECT_EQ(log.seen.back(), std::make_pair(int(DownloadTaskStateFinished), 2));
    EXPECT_EQ(task->downloadURLs->size(), downloads::kSegmentCount);
    EXPECT_EQ(task->videoDefinition, 2);

    const auto requests = fileRequests();
    ASSERT_EQ(requests.size(), size_t(downloads::kSegmentCount));
    // The order of the log is checked as well: segment i has to be request i, so segments are
    // fetched one after the other.
    for (int i = 0; i < downloads::kSegmentCount; ++i) {
        EXPECT_EQ(requests[i].path, "/downloads/100101/high/" + std::to_string(i) + ".mp4");
        // Even a download from the first byte sends an open range, which is why the answer is 206
        // and not 200.
        EXPECT_EQ(requests[i].range, "bytes=0-");
        EXPECT_EQ(requests[i].userAgent, kDownloadTransferFileUserAgent);
        EXPECT_EQ(requests[i].status, 206);
    }
    ASSERT_TRUE(QFileInfo(joinedFile()).isFile());
    // After the join the total is the size of the joined file, not the sum of the segments, which
    // the join rewrites.
    EXPECT_EQ(task->totalSize, quint64(QFileInfo(joinedFile()).size()));
    EXPECT_FALSE(QFileInfo::exists(segmentFolder()));
    EXPECT_EQ(task->errorCode, DownloadTaskErrorNone);
    // What the join keeps of each segment, together the video's length in
    // the catalogue.
    EXPECT_NEAR(platform::media::assetDurationOfFile(joinedFile()).seconds(), sample::kClipSeconds, 0.15);

    // The setting is static and holds for every player, so it is made before the player exists and
    // put back after the player's block ends.
    platform::media::MoviePlayer::setOutputs({false, false});
    {
        platform::media::MoviePlayer player;
        bool ended = false;
        platform::ObserverToken finish = platform::NotificationCenter::defaultCenter().addObserver(
            platform::media::MoviePlayerPlaybackDidFinishNotification, &player,
            [&](const platform::Notification& note) {
                // The notification carries a reason, and only a real end of playback counts: a
                // finish for another reason leaves ended false and the wait runs out.
                ended = note.userInfo.value(platform::media::MoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt()
                    == int(platform::media::MovieFinishReason::PlaybackEnded);
            });
        player.setCurrentPlaybackRate(4.0);
        player.setContentURL(QUrl::fromLocalFile(joinedFile()));
        ASSERT_TRUE(runUntil([&] { return ended; }, 20000));
        EXPECT_NEAR(player.duration(), sample::kClipSeconds, 0.3);
    }
    platform::media::MoviePlayer::setOutputs(platform::media::MoviePlayerOutputs::defaults());
}

TEST_F(DownloadTransferTest, ACutTransferResumesFromItsTemporaryFileAfterTheServerReturns)
{
    constexpr size_t kHeld = 5000;
    // Set before the task is added, so that the one cut falls on the body of segment 0.
    downloads::cutNextBodies(1, kHeld);
    const auto task = newTask();
    manager().addDownloadTask(task);
    ASSERT_TRUE(runUntil([&] { return manager().hasPendingRetry(task); }));
    EXPECT_EQ(task->errorCode, DownloadTaskErrorTransferFailed);
    // A task waiting for its retry still counts as downloading; the error code and the pending
    // retry tell it apart from one that is transferring.
    EXPECT_EQ(task->downloadState, DownloadTaskStateDownloading);
    // The received bytes stay under the temporary name. Their count is the offset of the next
    // request: 5000 bytes held means going on at "bytes=5000-".
    EXPECT_EQ(QFileInfo(segmentFolder() + u"/0.mp4.tmp"_s).size(), qint64(kHeld));

    // The server goes away and comes back on the same port.
    const int port = service->port();
    service->stop();
    service = std::make_unique<sample::SampleService>();
    ASSERT_TRUE(service->start(port));
    // The record of requests survives the change of service, so the counts below run on from the
    // cut request.
    EXPECT_EQ(fileRequests().size(), 1u);
    // 14 s and then 1 s pin the pause at 15 s: nothing may be sent before, and the retry goes out
    // when the last second passes.
    time.advance(14.0);
    EXPECT_EQ(fileRequests().size(), 1u);
    time.advance(1.0);
    ASSERT_TRUE(waitForState(task, DownloadTaskStateFinished));
    const auto requests = fileRequests();
    // The cut request and the one that resumes it both count, so segment 0 appears twice.
    ASSERT_EQ(requests.size(), size_t(downloads::kSegmentCount + 1));
    EXPECT_EQ(requests[0].range, "bytes=0-");
    EXPECT_EQ(requests[1].path, requests[0].path);
    EXPECT_EQ(requests[1].range, "bytes=" + std::to_string(kHeld) + "-");
    EXPECT_EQ(requests[1].status, 206);
    EXPECT_EQ(requests[1].userAgent, kDownloadTransferFileUserAgent);
}

TEST_F(DownloadTransferTest, PlayInformationAndLengthDecideDefinitionFailureAndRetry)
{
    struct Case {
        const char* name;
        std::function<void()> setup;
        int asked;
        int state;        // where the task ends up
        int errorCode;
        bool retryPending;
        int definition;   // the task's definition afterwards
        const char* path; // the first file asked for ("" none)
    };
    // The first row shows the fallback: 1 (super) is asked, only "nor" is offered, and the task
    // ends with definition 4. In the second, 8 asks for the original and gets super, so the task
    // then holds 1.
    const Case cases[] = {
        {"only the normal MP4 while super is asked", [] { downloads::setDefinitions({"nor"}); }, 1,
         DownloadTaskStateFinished, 0, false, 4, "/downloads/100101/nor/0.mp4"},
        {"original asked, super present", [] {}, 8, DownloadTaskStateFinished, 0, false, 1,
         "/downloads/100101/super/0.mp4"},
        {"one whole file: no join", [] { downloads::setSegmentCount(1); }, 2, DownloadTaskStateFinished, 0, false, 2,
         "/downloads/100101/high/whole.mp4"},
        {"not downloadable", [] { downloads::setDataStatus(0); }, 2, DownloadTaskStateFailed,
         DownloadTaskErrorNotDownloadable, false, 2, ""},
        {"no MP4 address", [] { downloads::setDefinitions({}); }, 2, DownloadTaskStateDownloading,
         DownloadTaskErrorTransferFailed, true, 2, ""},
        {"no length announced", [] { downloads::setAnnounceNoLength(true); }, 2, DownloadTaskStateDownloading,
         DownloadTaskErrorTransferFailed, true, 2, "/downloads/100101/high/0.mp4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The manager goes before the files, so no retry of the previous case can reach the new
        // one. The new manager knows no delegate, hence the next line.
        DownloadManager::destroyForReset();
        manager().setDelegate(&delegate);
        QDir(folder()).removeRecursively();
        downloads::reset();
        // After the reset, which would otherwise undo the case's settings.
        c.setup();
        const auto task = newTask(c.asked);
        manager().addDownloadTask(task);
        // Downloading is also the state of a task that has just started, so those rows wait for an
        // error code and a pending retry as well.
        ASSERT_TRUE(runUntil([&] {
            return task->downloadState == c.state && (!c.retryPending || manager().hasPendingRetry(task))
                && (c.state != DownloadTaskStateDownloading || task->errorCode != 0);
        }, 30000));
        EXPECT_EQ(task->errorCode, c.errorCode);
        EXPECT_EQ(manager().hasPendingRetry(task), c.retryPending);
        EXPECT_EQ(task->videoDefinition, c.definition);
        const auto requests = fileRequests();
        // An empty path means that the task must stop before it asks for any file.
        if (*c.path) {
            ASSERT_FALSE(requests.empty());
            EXPECT_EQ(requests[0].path, c.path);
        } else {
            EXPECT_TRUE(requests.empty());
        }
        if (c.state == DownloadTaskStateFinished) {
            EXPECT_TRUE(QFileInfo(joinedFile()).isFile());
            EXPECT_FALSE(QFileInfo::exists(segmentFolder()));
        }
        if (c.retryPending) {
            // The same stage again 15 s later.
            const size_t before = requests.size();
            time.advance(15.0);
            // A repeated transfer shows up as a new file request. A repeated play information
            // request is not recorded there, so only the stage is checked.
            if (*c.path)
                EXPECT_TRUE(runUntil([&] { return fileRequests().size() > before; }));
            else
                EXPECT_EQ(task->runningState, DownloadTaskRunningStatePlayInfo);
        }
    }
}

TEST(DownloadTransferDefinition, ChoiceFollowsTheAskedDefinition)
{
    struct Case {
        int asked;
        int available;
        int chosen;
    };
    // The available value is a sum of 1 (super), 2 (high) and 4 (normal). Asked 1 with 6 gives 2,
    // the best that is left; asked 2 with 5 gives 4, so high falls to normal before it rises to
    // super. 8 chooses like 1, 0 and 3 choose like 2, and nothing available gives 0.
    const Case cases[] = {
        {1, 7, 1}, {1, 6, 2}, {1, 4, 4}, {8, 7, 1}, {8, 6, 2}, {8, 4, 4}, {4, 7, 4}, {4, 3, 2},
        {4, 1, 1}, {2, 7, 2}, {2, 5, 4}, {2, 1, 1}, {0, 7, 2}, {3, 5, 4}, {2, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(DownloadTransfer::chooseDefinition(c.asked, c.available), c.chosen)
            << "asked " << c.asked << ", available " << c.available;
}

TEST_F(DownloadTransferTest, TenSegmentsEstimateTheirSizeFromTheFirstUnlessTheTotalIsPlausible)
{
    constexpr quint64 kMB = 1000 * 1000;
    struct Case {
        quint64 total;
        quint64 estimate;
    };
    // The first of ten segments announces 20 MB, so the estimate is 10 x 20 = 200 MB. A known
    // total of 150 MB is too far below that and is overruled; 180 and 250 MB are believed, and the
    // estimate stays 0.
    for (const Case& c : {Case{0, 200 * kMB}, Case{150 * kMB, 200 * kMB}, Case{180 * kMB, 0}, Case{250 * kMB, 0}}) {
        SCOPED_TRACE(c.total);
        auto task = makeTask(1, 2, 10);
        task->runningState = DownloadTaskRunningStateTransfer;
        task->totalSize = c.total;
        // This request is never sent. It only carries the task in its user info, where the
        // transfer looks it up.
        auto request = NimbHTTPRequest::requestWithURL(QUrl(u"http://127.0.0.1:9/0.mp4"_s));
        request->setUserInfo({{QString::fromLatin1(HTTPRequestDownloadTaskKey), QVariant::fromValue(task)}});
        engine->transfer().requestIncrementDownloadSizeBy(*request, qint64(20 * kMB));
        EXPECT_EQ(task->expectedTotalSize, 20 * kMB);
        EXPECT_EQ(task->estimatedTotalSize, c.estimate);
        EXPECT_EQ(task->totalSize, c.total);
        // A second announcement of 30 MB would give 300 MB if the estimate were made again.
        if (c.estimate) {
            // Made once, at the first announcement.
            engine->transfer().requestIncrementDownloadSizeBy(*request, qint64(30 * kMB));
            EXPECT_EQ(task->estimatedTotalSize, c.estimate);
        }
    }
}

TEST_F(DownloadTransferTest, JoinFailuresEndWithCodeSixAndACancelledJoinFailsWithCodeFive)
{
    // Segments that are no movie: the join fails, is retried once, then the
    // task fails for good.
    {
        auto task = makeTask(3, 4, 3);
        task->runningState = DownloadTaskRunningStateMerge;
        const QString segments = folder() + u"/3_4"_s;
        QDir().mkpath(segments);
        // The files exist under their final names, so the failure comes from their content and not
        // from a missing segment.
        for (int i = 0; i < 3; ++i) {
            QFile f(segments + u'/' + DownloadTask::segmentFileNameAtIndex(i));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write("no movie");
        }
        manager().addDownloadTasks({task});
        manager().startDownloadTask(task);
        // The state changes within the call itself, before the join has produced anything.
        EXPECT_EQ(task->downloadState, DownloadTaskStateMerging);
        ASSERT_TRUE(waitForState(task, DownloadTaskStateFailed));
        EXPECT_EQ(task->errorCode, DownloadTaskErrorDataMissing);
        EXPECT_EQ(task->remainMergeRetryTimes, 0);
        EXPECT_FALSE(QFileInfo::exists(folder() + u"/3_4.mp4"_s));
        EXPECT_TRUE(QFileInfo::exists(segments));
    }
    // Background time running out cancels the join: failed, code 5, and a
    // start by the user joins again.
    {
        auto task = makeTask(5, 6, 2);
        task->runningState = DownloadTaskRunningStateMerge;
        const QString segments = folder() + u"/5_6"_s;
        QDir().mkpath(segments);
        // Real one-second clips this time, because the second start further down has to succeed
        // with these same files.
        for (int i = 0; i < 2; ++i)
            ASSERT_TRUE(testing_support::makeMp4({1.0, u"64x36"_s, false},
                                                 segments + u'/' + DownloadTask::segmentFileNameAtIndex(i)));
        manager().addDownloadTasks({task});
        {
            // Keeps the export waiting for the length of this block, so that the background time
            // runs out during the join and not after two short clips are already joined.
            platform::media::ExportThreadHold hold;
            manager().startDownloadTask(task);
            EXPECT_EQ(task->downloadState, DownloadTaskStateMerging);
            platform::BackgroundTime::shared().expireNow();
        }
        ASSERT_TRUE(waitForState(task, DownloadTaskStateFailed));
        EXPECT_EQ(task->errorCode, DownloadTaskErrorMergeCancelled);
        // Unlike a failed transfer, a cancelled join does not come back by itself; it waits for
        // startDownloadTask().
        EXPECT_FALSE(manager().hasPendingRetry(task));
        EXPECT_TRUE(QFileInfo::exists(segments));
        manager().startDownloadTask(task);
        ASSERT_TRUE(waitForState(task, DownloadTaskStateFinished));
        EXPECT_EQ(task->errorCode, DownloadTaskErrorNone);
        EXPECT_EQ(task->totalSize, quint64(QFileInfo(folder() + u"/5_6.mp4"_s).size()));
        EXPECT_FALSE(QFileInfo::exists(segments));
    }
}

TEST_F(DownloadTransferTest, ABrokenSegmentFailsTheJoinAndKeepsTheSegments)
{
    // Made outside the download folder, so the clip is not mistaken for a downloaded file.
    const QString clip = home.path() + u"/clip.mp4"_s;
    ASSERT_TRUE(testing_support::makeMp4({2.0, u"160x120"_s, false}, clip));
    const QByteArray movie = testing_support::readFile(clip);
    struct Case {
        const char* name;
        QByteArray middleSegment;
    };
    const Case cases[] = {
        {"not a movie", QByteArray("no movie")},
        {"cut short", movie.left(movie.size() / 2)},
    };
    // Counts up for each case, giving the folders "3_11" and "3_12", because the manager and its
    // tasks are kept from one case to the next.
    qint64 video = 10;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto task = makeTask(3, ++video, 3);
        task->runningState = DownloadTaskRunningStateMerge;
        const QString segments = folder() + u"/3_%1"_s.arg(video);
        QDir().mkpath(segments);
        // Only the middle segment is damaged. A join that looked at the first one alone, or
        // skipped what it cannot read, would not fail here.
        for (int i = 0; i < 3; ++i)
            testing_support::writeFile(segments + u'/' + DownloadTask::segmentFileNameAtIndex(i),
                                       i == 1 ? c.middleSegment : movie);
        manager().addDownloadTasks({task});
        manager().startDownloadTask(task);
        ASSERT_TRUE(waitForState(task, DownloadTaskStateFailed));
        // The join ran again once, then failed for good; every segment is
        // still there and no joined file is.
        EXPECT_EQ(task->errorCode, DownloadTaskErrorDataMissing);
        EXPECT_EQ(task->remainMergeRetryTimes, 0);
        EXPECT_FALSE(QFileInfo::exists(folder() + u"/3_%1.mp4"_s.arg(video)));
        EXPECT_EQ(QDir(segments).entryList(QDir::Files).size(), 3);
        // The damaged segment itself has to be left as it was, byte for byte.
        EXPECT_EQ(testing_support::readFile(segments + u"/1.mp4"_s), c.middleSegment);
        // Reads the saved list again instead of asking the manager, so a finished state that was
        // stored too early would be found.
        const auto stored = DownloadDataManager::loadDownloadTasksInfo();
        EXPECT_TRUE(std::none_of(stored.begin(), stored.end(), [](const DownloadTaskPtr& t) {
            return t->downloadState == DownloadTaskStateFinished;
        }));
    }
}

TEST_F(DownloadTransferTest, ASegmentGoneWhenTheNextIsDueFailsTheTaskForGood)
{
    downloads::setPace(1024, 5); // time to take the first segment away
    const auto task = newTask();
    manager().addDownloadTask(task);
    // The index moves to 1 once segment 0 has its final name, which the removal below relies on.
    // Segment 1 is then still on its way.
    ASSERT_TRUE(runUntil([&] { return task->currentSegmentIndex == 1; }, 30000));
    ASSERT_TRUE(QFile::remove(segmentFolder() + u"/0.mp4"_s));
    ASSERT_TRUE(waitForState(task, DownloadTaskStateFailed));
    EXPECT_EQ(task->errorCode, DownloadTaskErrorDataMissing);
    EXPECT_FALSE(manager().hasPendingRetry(task));
    // Segments 0 and 1 were asked for. The gap is noticed before segment 2 is requested, so there
    // is no third request.
    EXPECT_EQ(fileRequests().size(), 2u);
}
