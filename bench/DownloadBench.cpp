// Downloads one large generated file from a local server through the HTTP
// client and through the `curl` command, and prints the ratio of their
// times (client / curl; below 1 means the client is faster).
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMB_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_download
//   build-bench/bench/bench_download [--size-mb=256]
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "platform/foundation/AppFolders.h"

#include <benchmark/benchmark.h>
#include <httplib.h>

#include <QCoreApplication>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>

#include <cstdio>
#include <cstring>
#include <thread>

namespace {

// The benchmark functions receive only the benchmark state, so main passes them the address,
// folder and size through these globals and must fill them before the benchmarks run.
std::string g_url;
QString g_dir;
// 256 shifted left by 20 is 268435456 bytes; both benchmarks compare the downloaded file's size
// with it.
qint64 g_size = 256LL << 20;
std::map<std::string, double> g_seconds; // mean seconds per download, by name

// With no iterations the name stays out of the map, which main tests before it prints the ratio.
void recordMean(const std::string& name, const benchmark::State& state, double total)
{
    if (state.iterations() > 0)
        g_seconds[name] = total / double(state.iterations());
}

void BM_NimbHTTPRequest(benchmark::State& state)
{
    const QString target = QDir(g_dir).filePath("client.bin");
    double total = 0;
    for (auto _ : state) {
        // Removed before the clock starts, so the deletion is not timed and a file left by the
        // previous iteration cannot pass the size check below.
        QFile::remove(target);
        const auto start = std::chrono::steady_clock::now();
        auto request = NimbHTTPRequest::requestWithURL(QUrl(QString::fromStdString(g_url)));
        request->setDownloadDestinationPath(target);
        request->setTimeOutSeconds(60);
        request->startSynchronous();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        if (request->error().isValid() || QFileInfo(target).size() != g_size)
            state.SkipWithError("client download failed");
    }
    state.SetBytesProcessed(state.iterations() * g_size);
    recordMean("client", state, total);
}

void BM_curl(benchmark::State& state)
{
    const QString target = QDir(g_dir).filePath("curl.bin");
    double total = 0;
    for (auto _ : state) {
        QFile::remove(target);
        const auto start = std::chrono::steady_clock::now();
        // Waits for the command to exit, so the measured time includes starting the process. The
        // "--noproxy *" option keeps proxy settings in the environment from diverting the loopback
        // request.
        const int rc = QProcess::execute(QStringLiteral("curl"),
                                         {"-s", "--noproxy", "*", "-o", target, QString::fromStdString(g_url)});
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        state.SetIterationTime(seconds);
        total += seconds;
        if (rc != 0 || QFileInfo(target).size() != g_size)
            state.SkipWithError("curl download failed");
    }
    state.SetBytesProcessed(state.iterations() * g_size);
    recordMean("curl", state, total);
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication app(argc, argv);
    // The value is in MiB: "--size-mb=64" gives 64 << 20 = 67108864 bytes. The 10 is the length of
    // the prefix, so parsing starts just after the equals sign.
    for (int i = 1; i < argc; ++i)
        if (std::strncmp(argv[i], "--size-mb=", 10) == 0)
            g_size = std::atoll(argv[i] + 10) << 20;

    QTemporaryDir dir;
    g_dir = dir.path();
    platform::folders::setHome(dir.filePath("home"));

    // The file's bytes, served from memory so the disk does not weigh on
    // the server's side.
    std::string content(size_t(g_size), '\0');
    // Keeps the low eight bits of the shifted product: index 0 gives 0, index 1 gives 324027,
    // stored as 0xBB.
    for (size_t i = 0; i < content.size(); ++i)
        content[i] = char((i * 2654435761u) >> 13);

    httplib::Server server;
    server.Get("/large.bin", [&](const httplib::Request&, httplib::Response& res) {
        res.set_content_provider(content.size(), "application/octet-stream",
                                 [&](size_t offset, size_t length, httplib::DataSink& sink) {
                                     // Hands out at most 1 MiB a call; the server calls again with
                                     // a higher offset until the whole length is sent. The bytes
                                     // come straight from content, which must outlive the serving
                                     // thread.
                                     const size_t n = std::min<size_t>(length, 1 << 20);
                                     sink.write(content.data() + offset, n);
                                     return true;
                                 });
    });
    // Binding before the thread starts makes the port known in time for the URL.
    const int port = server.bind_to_any_port("127.0.0.1");
    std::thread serving([&] { server.listen_after_bind(); });
    g_url = "http://127.0.0.1:" + std::to_string(port) + "/large.bin";

    benchmark::RegisterBenchmark("download/NimbHTTPRequest", BM_NimbHTTPRequest)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::RegisterBenchmark("download/curl", BM_curl)
        ->UseManualTime()->Unit(benchmark::kMillisecond)->Iterations(5);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();

    // The listening call returns only once the server is stopped, so joining first would block
    // forever.
    server.stop();
    serving.join();

    // Looking up a missing name with [] would insert a zero, hence the count tests; the last test
    // prevents a division by zero. Means of 0.3 s and 0.2 s print a ratio of 1.50.
    if (g_seconds.count("client") && g_seconds.count("curl") && g_seconds["curl"] > 0)
        std::printf("\n%lld MiB: client %.1f ms, curl %.1f ms, ratio client/curl %.2f\n", g_size >> 20,
                    g_seconds["client"] * 1000, g_seconds["curl"] * 1000, g_seconds["client"] / g_seconds["curl"]);
    return 0;
}
