// A video of ten MP4 segments of about 20 MB on 127.0.0.1 (the sample
// service's download routes over a media folder of its own): downloaded
// through the download engine versus the `curl` command fetching the same
// segments one after another, and the engine's join of the segments versus
// the `ffmpeg` command's concat with stream copy. Prints two ratios:
//   transfer  curl's time / the engine's time (goal: 1.0 or more)
//   merge     the engine's time / ffmpeg's time (goal: 1.0 or less)
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMB_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_segment_download
//   build-bench/bench/bench_segment_download [--rounds=3]
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadDataManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineStages.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/Shutdown.h"
#include "platform/net/NetworkMonitor.h"
#include "routes/downloads.h"

#include "SampleService.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>

namespace {

constexpr int kSegments = 10;

bool runCommand(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    return process.waitForFinished(600000) && process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0;
}

// One segment of about 20 MB: 8 s of noise, which no encoder can shrink.
bool makeSegment(const QString& path)
{
    return runCommand(QStringLiteral("ffmpeg"),
                      {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                       "nullsrc=size=640x360:rate=25,geq=random(1)*255:128:128", "-t", "8", "-c:v", "libx264",
                       "-preset", "ultrafast", "-b:v", "20M", "-maxrate", "20M", "-bufsize", "20M", "-g", "12",
                       "-pix_fmt", "yuv420p", path});
}

void waitFor(const std::function<bool()>& done)
{
    while (!done())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int rounds = 3;
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            rounds = std::max(1, std::atoi(argv[i] + 9));

    QTemporaryDir dir;
    const QString media = dir.filePath("media");
    QDir().mkpath(media);
    std::fprintf(stderr, "making the segments with ffmpeg...\n");
    if (!makeSegment(QDir(media).filePath("dl0.mp4")))
        return std::fprintf(stderr, "ffmpeg could not make a segment\n"), 1;
    for (int i = 1; i < kSegments; ++i)
        QFile::copy(QDir(media).filePath("dl0.mp4"), QDir(media).filePath(QStringLiteral("dl%1.mp4").arg(i)));
    const qint64 segmentBytes = QFileInfo(QDir(media).filePath("dl0.mp4")).size();
    qputenv("NIMB_SAMPLE_MEDIA", media.toLocal8Bit());

    platform::folders::setHome(dir.filePath("home"));
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    sample::SampleService service;
    if (!service.start())
        return std::fprintf(stderr, "the sample service did not start\n"), 1;
    sample::downloads::setSegmentCount(kSegments);
    const QString base = QString::fromStdString(service.baseUrl());

    double engineTransfer = 0, engineMerge = 0, curlTransfer = 0, ffmpegMerge = 0;
    for (int round = 0; round < rounds; ++round) {
        // The engine: play information, ten ranged transfers, then the join.
        platform::Services::root().install<DownloadStages>(std::make_shared<DownloadEngineStages>());
        ConfigurationCenter::sharedCenter().setOpenAPIUrlBase(base);
        auto task = DownloadTask::create();
        task->categoryID = 1001;
        task->videoID = 100101;
        task->videoTitle = QStringLiteral("Ferry Lanterns");
        task->hasAlbumInfo = true;
        task->videoDefinition = 2;
        QElapsedTimer clock;
        clock.start();
        DownloadManager::sharedInstance().addDownloadTask(task);
        waitFor([&] { return task->downloadState != DownloadTaskStateDownloading; });
        engineTransfer += clock.nsecsElapsed() / 1e9;
        clock.restart();
        waitFor([&] { return task->downloadState != DownloadTaskStateMerging; });
        engineMerge += clock.nsecsElapsed() / 1e9;
        if (task->downloadState != DownloadTaskStateFinished)
            return std::fprintf(stderr, "the engine's download failed (code %d)\n", task->errorCode), 1;
        DownloadManager::sharedInstance().removeDownloadTasks({task});
        platform::shutdown::runAll();
        platform::folders::setHome(dir.filePath("home"));
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);

        // curl: the same ten segments, one after another.
        const QString curled = dir.filePath("curl");
        QDir(curled).removeRecursively();
        QDir().mkpath(curled);
        clock.restart();
        for (int i = 0; i < kSegments; ++i) {
            const QString url = base + QStringLiteral("/downloads/100101/high/%1.mp4").arg(i);
            if (!runCommand("curl", {"-s", "--noproxy", "*", "-o", QDir(curled).filePath(QStringLiteral("%1.mp4").arg(i)), url}))
                return std::fprintf(stderr, "curl failed\n"), 1;
        }
        curlTransfer += clock.nsecsElapsed() / 1e9;

        // ffmpeg: concat with stream copy of the same segments.
        QFile list(dir.filePath("list.txt"));
        list.open(QIODevice::WriteOnly | QIODevice::Truncate);
        for (int i = 0; i < kSegments; ++i)
            list.write(QStringLiteral("file '%1'\n").arg(QDir(curled).filePath(QStringLiteral("%1.mp4").arg(i))).toUtf8());
        list.close();
        clock.restart();
        if (!runCommand("ffmpeg", {"-hide_banner", "-loglevel", "error", "-nostdin", "-y", "-f", "concat", "-safe", "0",
                                   "-i", list.fileName(), "-c", "copy", dir.filePath("joined.mp4")}))
            return std::fprintf(stderr, "ffmpeg concat failed\n"), 1;
        ffmpegMerge += clock.nsecsElapsed() / 1e9;
    }
    service.stop();
    std::printf("%d segments of %.1f MB, %d rounds\n", kSegments, segmentBytes / 1e6, rounds);
    std::printf("transfer: engine %.3f s, curl %.3f s, ratio curl/engine %.2f (goal >= 1.0)\n", engineTransfer / rounds,
                curlTransfer / rounds, curlTransfer / engineTransfer);
    std::printf("merge: engine %.3f s, ffmpeg %.3f s, ratio engine/ffmpeg %.2f (goal <= 1.0)\n", engineMerge / rounds,
                ffmpegMerge / rounds, engineMerge / ffmpegMerge);
    platform::shutdown::runAll();
    return 0;
}
