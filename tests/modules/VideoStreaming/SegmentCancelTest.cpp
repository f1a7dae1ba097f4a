// A segment download stopped while its bytes are arriving: the stream
// cache's stop cancels it and (for a task that cleans up after itself)
// removes its folder at once, while the cancel reaches the request thread
// only later. Bytes that arrive in between are neither written nor make
// the download fail with a warning; a piece being written as the stop comes
// is written before the stop returns, and nothing after.
#include "ProxyTestSupport.h"

#include "support/HeldFileWrite.h"
#include "support/LogCapture.h"
#include "support/RequestThreadHold.h"

#include <QDir>
#include <QFileInfo>

using testing_support::runUntil;

namespace {

enum class CacheAtStop { Removed, Kept };

class SegmentCancelTest : public ProxyTest, public testing::WithParamInterface<CacheAtStop> {};
class SegmentWriteStopTest : public ProxyTest {};

} // namespace

TEST_P(SegmentCancelTest, BytesArrivingAfterTheStopAreNeitherWrittenNorWarnedAbout)
{
    const int vid = 41;
    auto task = VideoStreaming::sharedInstance().addPlayingTaskWithVid(
        vid, 2, QString::fromStdString(origin.url("/rooted.m3u8")));
    if (GetParam() == CacheAtStop::Kept) {
        auto keeping = VideoDownloadStrategyFactory::getVideoDownloadStrategyViaType(0);
        keeping->setReleaseCacheBySelf(false);
        task->setVideoDownloadStrategy(keeping);
    }
    task->startForPlaying();
    std::atomic<bool> ready{false};
    task->prepareForPlayingWithTSPrefix(QVVideoService::tsPrefixWithVid(vid),
                                        [&](int, int, const QString& path, int, int, bool) { ready = !path.isNull(); });
    ASSERT_TRUE(runUntil([&] { return ready.load(); }, 10000));

    origin.setGated("/media/seg5.ts");
    task->loadTSFileForPlayingWithName(QStringLiteral("segment5"), nullptr);
    ASSERT_TRUE(runUntil([&] { return origin.requested("/media/seg5.ts"); }));
    const QString folder = task->localVideoFilePath();
    testing_support::LogCapture log;
    {
        // The segment's first bytes reach the client while its request
        // thread is busy, and the stop comes before that thread reads them.
        testing_support::RequestThreadHold hold;
        ASSERT_TRUE(hold.holding());
        origin.openGate();
        ASSERT_TRUE(testing_support::blockUntil([&] { return origin.gatedBytesSent() > 0; }));
        task->stopForPlaying();
    }
    ASSERT_TRUE(runUntil([] { return NimbHTTPRequest::unfinishedRequestCount() == 0; }, 10000));

    if (GetParam() == CacheAtStop::Removed)
        EXPECT_FALSE(QFileInfo::exists(folder)) << "the removed folder came back";
    else
        EXPECT_FALSE(QFileInfo::exists(folder + QStringLiteral("/5.ts.part"))) << "bytes were written after the stop";
    for (const auto& line : log.lines(QtWarningMsg, QString()))
        ADD_FAILURE() << "warned: " << line.text.toStdString();
}

INSTANTIATE_TEST_SUITE_P(StreamCache, SegmentCancelTest, testing::Values(CacheAtStop::Removed, CacheAtStop::Kept),
                         [](const testing::TestParamInfo<CacheAtStop>& info) {
                             return info.param == CacheAtStop::Removed ? "FolderRemoved" : "FolderKept";
                         });

// A segment download stopped while the request thread is inside the write
// of a piece into the segment's part file: the stop returns once that write
// is done, and nothing is written after it.
TEST_F(SegmentWriteStopTest, AStopWhileAPieceIsWrittenReturnsAfterItAndNothingIsWrittenLater)
{
    const int vid = 43;
    auto task = VideoStreaming::sharedInstance().addPlayingTaskWithVid(
        vid, 2, QString::fromStdString(origin.url("/rooted.m3u8")));
    auto keeping = VideoDownloadStrategyFactory::getVideoDownloadStrategyViaType(0);
    keeping->setReleaseCacheBySelf(false);
    task->setVideoDownloadStrategy(keeping);
    task->startForPlaying();
    std::atomic<bool> ready{false};
    task->prepareForPlayingWithTSPrefix(QVVideoService::tsPrefixWithVid(vid),
                                        [&](int, int, const QString& path, int, int, bool) { ready = !path.isNull(); });
    ASSERT_TRUE(runUntil([&] { return ready.load(); }, 10000));

    testing_support::HeldFileWrite part(task->localVideoFilePath() + QStringLiteral("/5.ts.part"));
    ASSERT_TRUE(part.ok());
    origin.setGated("/media/seg5.ts");
    origin.openGate();
    task->loadTSFileForPlayingWithName(QStringLiteral("segment5"), nullptr);
    ASSERT_TRUE(runUntil([&] { return part.writerInside("nimb-requests"); }, 10000))
        << "the download never wrote into its part file while its bytes arrived";

    const pid_t stopping = testing_support::HeldFileWrite::currentThread();
    std::atomic<bool> stopped{false};
    part.letThroughOnce([&] { return stopped || testing_support::HeldFileWrite::threadWaitsOnLock(stopping); });
    task->stopForPlaying();
    const long long writtenAtTheStop = part.written();
    stopped = true;
    EXPECT_GT(writtenAtTheStop, 0) << "the stop returned before the write under way";
    ASSERT_TRUE(runUntil([] { return NimbHTTPRequest::unfinishedRequestCount() == 0; }, 10000));
    EXPECT_EQ(part.written(), writtenAtTheStop) << "bytes were written after the stop returned";
}
