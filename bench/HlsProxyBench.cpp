// Fetches one HLS stream (120 one-second segments made by the `ffmpeg`
// command) segment by segment, once straight from a local origin and once
// through the on-device proxy, and prints the ratios: the proxy's
// throughput against the direct one (goal: at least 0.9) and its time to
// the first segment against the direct one (goal: at most 1.1).
//
// Two origins, both on 127.0.0.1: "loopback" answers from memory at once
// (it shows the proxy's own cost per segment: every byte is fetched, stored
// and served again), "network" answers like a content network would, after
// a delay per request and at a limited rate per connection
// (--origin-delay-ms, --origin-rate-mbit).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMB_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_hls_proxy
//   build-bench/bench/bench_hls_proxy [--segments=120]
#include "modules/VideoStreaming/QVVideoService.h"
#include "modules/VideoStreaming/VideoStreaming.h"
#include "platform/foundation/AppFolders.h"
#include "support/MediaClips.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <atomic>
#include <future>
#include <map>
#include <thread>

namespace {

using Clock = std::chrono::steady_clock;

int g_segments = 120;
std::atomic<int> g_delayMs{0};
std::atomic<double> g_bytesPerSecond{0}; // 0: no limit
int g_networkDelayMs = 20;
double g_networkMbit = 40;
std::map<std::string, QByteArray> g_files;
std::string g_origin;
int g_vid = 1000;

struct Run {
    double total = 0;
    double first = 0;
    qint64 bytes = 0;
    bool ok = true;
};
std::map<std::string, std::vector<Run>> g_runs;

// Fetches the playlist, then every segment it lists, one after the other.
Run fetchStream(const std::string& base, const std::string& playlistPath)
{
    Run run;
    const auto start = Clock::now();
    httplib::Client client(base);
    client.set_read_timeout(60, 0);
    client.set_keep_alive(true);
    auto playlist = client.Get(playlistPath.c_str());
    if (!playlist || playlist->status != 200)
        return Run{0, 0, 0, false};
    std::vector<std::string> entries;
    for (const QByteArray& line : QByteArray::fromStdString(playlist->body).split('\n'))
        if (!line.isEmpty() && !line.startsWith('#'))
            entries.push_back(line.startsWith('/') ? line.toStdString() : "/media/" + line.toStdString());
    for (size_t i = 0; i < entries.size(); ++i) {
        auto segment = client.Get(entries[i].c_str());
        if (!segment || segment->status != 200) {
            run.ok = false;
            break;
        }
        run.bytes += qint64(segment->body.size());
        if (i == 0)
            run.first = std::chrono::duration<double>(Clock::now() - start).count();
    }
    run.ok = run.ok && int(entries.size()) == g_segments;
    run.total = std::chrono::duration<double>(Clock::now() - start).count();
    return run;
}

void record(benchmark::State& state, const std::string& name, const Run& run)
{
    if (!run.ok)
        state.SkipWithError("the stream did not come through whole");
    state.SetIterationTime(run.total);
    g_runs[name].push_back(run);
}

// Sets the origin's behaviour for one benchmark.
void useOrigin(bool network)
{
    g_delayMs = network ? g_networkDelayMs : 0;
    g_bytesPerSecond = network ? g_networkMbit * 1e6 / 8 : 0;
}

void BM_direct(benchmark::State& state, bool network, std::string name)
{
    useOrigin(network);
    for (auto _ : state)
        record(state, name, fetchStream(g_origin, "/media/index.m3u8"));
}

void BM_proxy(benchmark::State& state, bool network, std::string name)
{
    useOrigin(network);
    auto& service = QVVideoService::sharedVideoService();
    for (auto _ : state) {
        const int vid = ++g_vid;
        service.startForCDNWithVid(vid, 2, QString::fromStdString(g_origin + "/media/index.m3u8"), nullptr);
        auto result = std::async(std::launch::async, [&service, vid] {
            return fetchStream(service.httpServer()->serverURL().toStdString(),
                               "/playing/m3u8/" + std::to_string(vid) + ".m3u8");
        });
        // The proxy's downloads report on the main thread: serve it.
        while (result.wait_for(std::chrono::milliseconds(0)) != std::future_status::ready)
            QCoreApplication::processEvents(QEventLoop::AllEvents, 1);
        record(state, name, result.get());
        service.stop();
    }
}

double mean(const std::vector<Run>& runs, double Run::*field)
{
    double sum = 0;
    for (const Run& r : runs)
        sum += r.*field;
    return runs.empty() ? 0 : sum / double(runs.size());
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--segments=", 11) == 0)
            g_segments = std::atoi(argv[i] + 11);
        else if (std::strncmp(argv[i], "--origin-delay-ms=", 18) == 0)
            g_networkDelayMs = std::atoi(argv[i] + 18);
        else if (std::strncmp(argv[i], "--origin-rate-mbit=", 19) == 0)
            g_networkMbit = std::atof(argv[i] + 19);

    QTemporaryDir dir;
    platform::folders::setHome(dir.filePath("home"));
    const QString media = dir.filePath("media");
    const testing_support::ClipSpec clip{double(g_segments), QStringLiteral("640x360"), false};
    if (!testing_support::makeHls(clip, {media + "/index.m3u8", 1, QStringLiteral("seg%d.ts"), false})) {
        std::fprintf(stderr, "ffmpeg could not make the stream\n");
        return 1;
    }
    for (const QString& name : QDir(media).entryList(QDir::Files)) {
        QFile file(media + "/" + name);
        file.open(QIODevice::ReadOnly);
        g_files["/media/" + name.toStdString()] = file.readAll();
    }

    // The origin serves from memory, so the disk does not weigh on its side.
    httplib::Server origin;
    origin.Get(R"(/media/.*)", [](const httplib::Request& request, httplib::Response& response) {
        auto it = g_files.find(request.path);
        if (it == g_files.end()) {
            response.status = 404;
            return;
        }
        const char* type = request.path.ends_with(".m3u8") ? "application/x-mpegURL" : "video/MP2T";
        if (const int delay = g_delayMs; delay > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(delay));
        const double rate = g_bytesPerSecond;
        if (rate <= 0) {
            response.set_content(it->second.constData(), size_t(it->second.size()), type);
            return;
        }
        // Paced in slices of 16 KiB so that the rate holds over the body.
        const QByteArray body = it->second;
        const auto begin = Clock::now();
        response.set_content_provider(size_t(body.size()), type,
                                      [body, rate, begin](size_t offset, size_t, httplib::DataSink& sink) {
                                          const size_t n = std::min<size_t>(16384, size_t(body.size()) - offset);
                                          std::this_thread::sleep_until(
                                              begin + std::chrono::duration_cast<Clock::duration>(
                                                          std::chrono::duration<double>(double(offset + n) / rate)));
                                          sink.write(body.constData() + offset, n);
                                          return true;
                                      });
    });
    const int port = origin.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { origin.listen_after_bind(); });
    g_origin = "http://127.0.0.1:" + std::to_string(port);

    for (const bool network : {false, true}) {
        const std::string origin = network ? "network" : "loopback";
        benchmark::RegisterBenchmark(("hls/" + origin + "/direct").c_str(), BM_direct, network, origin + "/direct")
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(network ? 2 : 5);
        benchmark::RegisterBenchmark(("hls/" + origin + "/proxy").c_str(), BM_proxy, network, origin + "/proxy")
            ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(network ? 2 : 5);
    }
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    VideoStreaming::resetForTesting();
    origin.stop();
    serving.join();

    for (const char* origin : {"loopback", "network"}) {
        const auto& direct = g_runs[std::string(origin) + "/direct"];
        const auto& proxy = g_runs[std::string(origin) + "/proxy"];
        if (direct.empty() || proxy.empty())
            continue;
        std::printf("\n%s origin", origin);
        if (std::string(origin) == "network")
            std::printf(" (%d ms per request, %.0f Mbit/s)", g_networkDelayMs, g_networkMbit);
        const double directTotal = mean(direct, &Run::total), proxyTotal = mean(proxy, &Run::total);
        const double directFirst = mean(direct, &Run::first), proxyFirst = mean(proxy, &Run::first);
        std::printf(":\n%d segments, %.1f MiB: direct %.1f ms, proxy %.1f ms; throughput proxy/direct %.2f\n",
                    g_segments, double(direct.front().bytes) / (1 << 20), directTotal * 1000, proxyTotal * 1000,
                    directTotal / proxyTotal);
        std::printf("first segment: direct %.2f ms, proxy %.2f ms; time proxy/direct %.2f\n", directFirst * 1000,
                    proxyFirst * 1000, proxyFirst / directFirst);
    }
    return 0;
}
