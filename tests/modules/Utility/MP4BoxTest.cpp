// Joining MP4 segments: clips made by ffmpeg (one video track, time scale
// 600) joined by the real export over libavformat; durations cut to whole
// half seconds, failures and cancelling, and the announcement on the main
// thread.
#include "modules/Utility/Classes/MP4Box/MP4Box.h"
#include "platform/foundation/BackgroundTime.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AssetExportSession.h"
#include "support/LogCapture.h"
#include "support/MediaClips.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using platform::media::ExportStatus;
using testing_support::runUntil;

namespace {

// Counts the announcements of one box.
struct MP4BoxAnnouncements {
    explicit MP4BoxAnnouncements(const MP4Box* box)
        : token(platform::NotificationCenter::defaultCenter().addObserver(
              QString::fromLatin1(kExporteStatusNotification), box,
              [this](const platform::Notification&) { ++count; }))
    {
    }
    int count = 0;
    platform::ObserverToken token;
};

class MP4BoxTest : public ::testing::Test {
protected:
    // Segments of the given lengths in `folder` (0.mp4, 1.mp4, ...).
    bool makeSegments(const QString& folder, std::initializer_list<double> seconds)
    {
        QDir().mkpath(folder);
        int i = 0;
        for (const double s : seconds) {
            const testing_support::ClipSpec clip{s, QStringLiteral("64x36"), false, 600};
            if (!testing_support::makeMp4(clip, QDir(folder).filePath(MP4Box::segmentFileNameAtIndex(i++))))
                return false;
        }
        return true;
    }
    QTemporaryDir dir;
};

} // namespace

TEST_F(MP4BoxTest, JoinsSegmentsCutToWholeHalfSeconds)
{
    const QString folder = dir.filePath(QStringLiteral("7_8"));
    ASSERT_TRUE(makeSegments(folder, {10.3, 9.8, 5.2})) << "ffmpeg could not make the segments";
    const auto first = platform::media::assetDurationOfFile(QDir(folder).filePath(QStringLiteral("0.mp4")));
    EXPECT_EQ(first.timescale, 600);
    EXPECT_EQ(first.value, 6180);

    for (const bool deleteSegments : {false, true}) {
        SCOPED_TRACE(deleteSegments);
        const QString output = dir.filePath(QStringLiteral("7_8.mp4"));
        const auto box = MP4Box::initWithVideoStatus();
        MP4BoxAnnouncements heard(box.get());
        {
            // The export thread waits until the second merge was refused: a
            // few tiny segments join in milliseconds, and on a busy machine the
            // first export could end before the second call.
            platform::media::ExportThreadHold hold;
            ASSERT_TRUE(box->mergeVideoWithFilePathArray(folder, output, deleteSegments));
            EXPECT_EQ(box->filePathArray().size(), 3);
            EXPECT_FALSE(box->mergeVideoWithFilePathArray(folder, output, false)); // one export at a time
        }
        ASSERT_TRUE(runUntil([&] { return heard.count > 0; }, 30000));
        EXPECT_EQ(heard.count, 1);
        EXPECT_EQ(box->exportStatus(), ExportStatus::Completed);
        EXPECT_FALSE(box->isExportting());
        // 10.0 + 9.5 + 5.0 s, within one frame (0.1 s).
        EXPECT_NEAR(platform::media::assetDurationOfFile(output).seconds(), 24.5, 0.1);
        // The export's thread tidies up after the announcement.
        EXPECT_TRUE(runUntil([&] { return platform::BackgroundTime::shared().heldCount() == 0; }));
        EXPECT_EQ(QFileInfo::exists(folder), !deleteSegments);
    }
}

TEST_F(MP4BoxTest, NothingToJoinOrUnreadableSegmentsLeaveNoOutput)
{
    const QString empty = dir.filePath(QStringLiteral("empty"));
    QDir().mkpath(empty);
    EXPECT_FALSE(MP4Box::initWithVideoStatus()->mergeVideoWithFilePathArray(empty, dir.filePath("a.mp4"), false));
    EXPECT_FALSE(MP4Box::initWithVideoStatus()->mergeVideoWithFilePathArray(dir.filePath("none"), dir.filePath("a.mp4"), false));
    EXPECT_FALSE(MP4Box::initWithVideoStatus(QStringLiteral("HighestQuality"))
                     ->mergeVideoWithFilePathArray(dir.filePath("none"), dir.filePath("a.mp4"), false));

    const QString broken = dir.filePath(QStringLiteral("broken"));
    QDir().mkpath(broken);
    for (int i = 0; i < 2; ++i) {
        QFile f(QDir(broken).filePath(MP4Box::segmentFileNameAtIndex(i)));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("not a movie");
    }
    const QString output = dir.filePath(QStringLiteral("broken.mp4"));
    QFile stale(output);
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    const auto box = MP4Box::initWithVideoStatus();
    MP4BoxAnnouncements heard(box.get());
    testing_support::LogCapture log;
    ASSERT_TRUE(box->mergeVideoWithFilePathArray(broken, output, true));
    ASSERT_TRUE(runUntil([&] { return heard.count > 0; }, 30000));
    EXPECT_EQ(box->exportStatus(), ExportStatus::Failed);
    // The failed join is logged once, the output by its name alone.
    const auto lines = log.lines(QtWarningMsg, QStringLiteral("nimb.media"));
    ASSERT_EQ(lines.size(), 1u);
    EXPECT_TRUE(lines.front().text.startsWith(QStringLiteral("joining 2 clips into broken.mp4 failed:")))
        << lines.front().text.toStdString();
    EXPECT_TRUE(runUntil([&] { return !QFileInfo::exists(output); }));
    EXPECT_TRUE(QFileInfo::exists(broken)); // segments stay unless the join succeeded
}

TEST_F(MP4BoxTest, RunningOutOfBackgroundTimeCancelsTheExport)
{
    const QString folder = dir.filePath(QStringLiteral("1_2"));
    ASSERT_TRUE(makeSegments(folder, {1.0, 1.0})) << "ffmpeg could not make the segments";
    const QString output = dir.filePath(QStringLiteral("1_2.mp4"));
    const auto box = MP4Box::initWithVideoStatus();
    MP4BoxAnnouncements heard(box.get());
    {
        platform::media::ExportThreadHold hold; // the export waits behind it
        ASSERT_TRUE(box->mergeVideoWithFilePathArray(folder, output, true));
        EXPECT_TRUE(box->isExportting());
        EXPECT_TRUE(platform::BackgroundTime::shared().isHeld(box->backgroundTaskIdentifier()));
        platform::BackgroundTime::shared().expireNow();
        EXPECT_FALSE(box->isExportting());
    }
    ASSERT_TRUE(runUntil([&] { return heard.count > 0; }, 30000));
    EXPECT_EQ(box->exportStatus(), ExportStatus::Cancelled);
    EXPECT_TRUE(runUntil([&] { return platform::BackgroundTime::shared().heldCount() == 0; }));
    EXPECT_FALSE(QFileInfo::exists(output));
    EXPECT_TRUE(QFileInfo::exists(folder));
}
