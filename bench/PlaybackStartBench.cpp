// Time to the first frame of one HLS stream, played directly from its origin
// and through the on-device proxy (the client's own playback service on
// 127.0.0.1), and the ratio of the two (proxy / direct; the goal is at most
// 1.1). The origin answers every request after a fixed delay, like a distant
// server. The proxy's time runs from its start for the video, as the player
// starts it, to the first frame; every run is a new video to the proxy, so
// nothing comes from its cache of an earlier run.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMB_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_playback_start
//   build-bench/bench/bench_playback_start [--origin-delay-ms=40]
#include "modules/VideoStreaming/QVVideoService.h"
#include "modules/VideoStreaming/VideoStreaming.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/LocalHttpServer.h"
#include "platform/media/MoviePlayer.h"
#include "support/MediaClips.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <map>
#include <thread>
#include <vector>

namespace {

QString g_dir;
int g_originDelayMs = 40;
std::string g_directURL;
int g_vid = 1000;
std::map<std::string, double> g_seconds;
// Every iteration's time: a single slow start hides in a mean.
std::map<std::string, std::vector<double>> g_samples;

// Seconds from `start` until playback of the address it answers runs.
template <class Start>
double timeToFirstFrame(Start start)
{
    using namespace platform::media;
    MoviePlayer player;
    bool playing = false;
    bool failed = false;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString(), &player, [&](const platform::Notification& note) {
            if (note.name == MoviePlayerLoadStateDidChangeNotification
                && (player.loadState() & MovieLoadStatePlaythroughOK))
                playing = true;
            if (note.name == MoviePlayerPlaybackDidFinishNotification)
                failed = true;
        });
    QElapsedTimer timer;
    timer.start();
    player.setContentURL(QUrl(QString::fromStdString(start())));
    // The main thread sleeps until the player or the proxy posts to it (a
    // loop that polled would keep a core busy beside the player's threads).
    QTimer limit;
    limit.setSingleShot(true);
    limit.start(20000);
    while (!playing && !failed && limit.isActive())
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    const double seconds = double(timer.nsecsElapsed()) / 1e9;
    player.stop();
    return playing ? seconds : -1;
}

std::string startDirect()
{
    return g_directURL;
}

std::string startProxy()
{
    auto& service = QVVideoService::sharedVideoService();
    service.startForCDNWithVid(++g_vid, 2, QString::fromStdString(g_directURL), nullptr);
    return service.m3u8URL().toStdString();
}

template <class Start>
void run(benchmark::State& state, const std::string& name, Start start)
{
    double total = 0;
    for (auto _ : state) {
        const double seconds = timeToFirstFrame(start);
        QVVideoService::sharedVideoService().stop();
        if (seconds < 0) {
            state.SkipWithError("the stream did not start");
            break;
        }
        state.SetIterationTime(seconds);
        total += seconds;
        g_samples[name].push_back(seconds);
    }
    if (state.iterations() > 0)
        g_seconds[name] = total / double(state.iterations());
}

void BM_direct(benchmark::State& state) { run(state, "direct", startDirect); }
void BM_proxy(benchmark::State& state) { run(state, "proxy", startProxy); }

std::string readFile(const QString& path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().toStdString() : std::string();
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--origin-delay-ms=", 18) == 0)
            g_originDelayMs = std::atoi(argv[i] + 18);
    platform::media::MoviePlayer::setOutputs({false, false});

    QTemporaryDir dir;
    g_dir = dir.path();
    QTemporaryDir home;
    platform::folders::setHome(home.path());
    const testing_support::ClipSpec clip{30, QStringLiteral("640x360")};
    if (!testing_support::makeHls(clip, {dir.filePath("index.m3u8"), 2})) {
        std::fprintf(stderr, "ffmpeg could not make the stream\n");
        return 1;
    }

    // The origin: the stream's files, each after the delay.
    httplib::Server origin;
    origin.Get(R"(/(.+))", [&](const httplib::Request& req, httplib::Response& res) {
        std::this_thread::sleep_for(std::chrono::milliseconds(g_originDelayMs));
        const QString name = QString::fromStdString(req.matches[1]);
        if (name.contains("..") || !QFile::exists(QDir(g_dir).filePath(name))) {
            res.status = 404;
            return;
        }
        res.set_content(readFile(QDir(g_dir).filePath(name)),
                        name.endsWith(".m3u8") ? "application/vnd.apple.mpegurl" : "video/mp2t");
    });
    // Bound as the project's servers are: no Nagle delay on its answers.
    platform::net::ServerLoop originLoop(origin);
    const int originPort = originLoop.start();

    g_directURL = "http://127.0.0.1:" + std::to_string(originPort) + "/index.m3u8";

    benchmark::RegisterBenchmark("first-frame/direct", BM_direct)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
    benchmark::RegisterBenchmark("first-frame/proxy", BM_proxy)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(8);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    VideoStreaming::resetForTesting();
    originLoop.stop();

    if (g_seconds.count("direct") && g_seconds.count("proxy") && g_seconds["direct"] > 0) {
        std::printf("\nfirst frame: direct %.1f ms, proxy %.1f ms, ratio proxy/direct %.2f (goal <= 1.10)\n",
                    g_seconds["direct"] * 1000, g_seconds["proxy"] * 1000, g_seconds["proxy"] / g_seconds["direct"]);
        for (const char* name : {"direct", "proxy"}) {
            std::vector<double> times = g_samples[name];
            if (times.empty())
                continue;
            std::sort(times.begin(), times.end());
            std::printf("%s: min %.1f ms, median %.1f ms, max %.1f ms\n", name, times.front() * 1000,
                        times[times.size() / 2] * 1000, times.back() * 1000);
        }
    }
    return 0;
}
