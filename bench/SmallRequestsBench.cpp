// A burst of small catalogue requests, as every page of the client sends:
// 2,000 GETs of about 1 KiB of JSON each, 8 at a time over kept-alive
// connections to a local server. Timed through the request engine (with
// answer parsing and delivery on the main thread) and through the HTTP
// client's queue, each against a bare libcurl multi loop of the same width
// on the same server, in one run. The bare loop asks for gzip as the client
// does, so that both exchange the same bytes. Prints rate ratios (ours /
// bare loop; 1.0 means the same pace, above 1 faster), the most
// connections the server saw in a round, and the processor time the whole
// process spent in each part.
//
// The server answers from bodies gzipped before the timing starts, so that
// its own cost per answer stays small and the ratios show the clients.
//
//   cmake -S . -B build-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DNIMB_BUILD_BENCH=ON
//   cmake --build build-bench --target bench_small_requests
//   build-bench/bench/bench_small_requests [--requests=2000] [--rounds=3] [--only=engine|queue]
//
// --only times the bare loop and that one path (for a profiler's view).
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/LocalHttpServer.h"
#include "platform/net/NetworkMonitor.h"

#include <curl/curl.h>
#include <httplib.h>
#include <zlib.h>

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

namespace {

constexpr int kWidth = 8;
int g_requests = 2000;
int g_rounds = 3;
std::string g_only;

// The client ports the server saw: one per connection opened.
std::mutex g_portsMutex;
std::set<int> g_ports;

int takeConnectionCount()
{
    std::lock_guard lock(g_portsMutex);
    const int count = int(g_ports.size());
    g_ports.clear();
    return count;
}
std::string g_base;

// gzip of one body, as a server would send it with "Content-Encoding: gzip".
std::string gzipped(const std::string& body)
{
    z_stream zs{};
    deflateInit2(&zs, Z_DEFAULT_COMPRESSION, Z_DEFLATED, 15 + 16, 8, Z_DEFAULT_STRATEGY);
    std::string out(deflateBound(&zs, uLong(body.size())) + 32, '\0');
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(body.data()));
    zs.avail_in = uInt(body.size());
    zs.next_out = reinterpret_cast<Bytef*>(out.data());
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    out.resize(zs.total_out);
    deflateEnd(&zs);
    return out;
}

std::string urlOf(int round, int i)
{
    return g_base + "/item/" + std::to_string(round) + "-" + std::to_string(i) + ".json";
}

double secondsSince(std::chrono::steady_clock::time_point start)
{
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// The peer: one multi handle, kWidth easy handles reused for every request.
double bareCurlLoop(int round)
{
    CURLM* multi = curl_multi_init();
    curl_multi_setopt(multi, CURLMOPT_MAX_HOST_CONNECTIONS, long(kWidth));
    struct Slot {
        CURL* easy = nullptr;
        std::string body;
    };
    std::vector<Slot> slots(kWidth);
    auto write = [](char* data, size_t size, size_t n, void* user) -> size_t {
        static_cast<std::string*>(user)->append(data, size * n);
        return size * n;
    };
    int next = 0;
    int done = 0;
    auto start = [&](Slot& slot) {
        slot.body.clear();
        curl_easy_setopt(slot.easy, CURLOPT_URL, urlOf(round, next++).c_str());
        curl_multi_add_handle(multi, slot.easy);
    };
    const auto began = std::chrono::steady_clock::now();
    for (auto& slot : slots) {
        slot.easy = curl_easy_init();
        curl_easy_setopt(slot.easy, CURLOPT_WRITEFUNCTION, +write);
        curl_easy_setopt(slot.easy, CURLOPT_WRITEDATA, &slot.body);
        curl_easy_setopt(slot.easy, CURLOPT_PRIVATE, &slot);
        curl_easy_setopt(slot.easy, CURLOPT_NOPROXY, "*");
        curl_easy_setopt(slot.easy, CURLOPT_ACCEPT_ENCODING, "gzip");
        if (next < g_requests)
            start(slot);
    }
    while (done < g_requests) {
        int running = 0;
        curl_multi_perform(multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl_multi_info_read(multi, &left)) {
            if (msg->msg != CURLMSG_DONE)
                continue;
            Slot* slot = nullptr;
            curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &slot);
            curl_multi_remove_handle(multi, msg->easy_handle);
            if (msg->data.result != CURLE_OK || slot->body.empty())
                std::fprintf(stderr, "bare loop: request failed\n");
            ++done;
            if (next < g_requests)
                start(*slot);
        }
        if (done < g_requests)
            curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    const double seconds = secondsSince(began);
    for (auto& slot : slots) {
        curl_multi_remove_handle(multi, slot.easy);
        curl_easy_cleanup(slot.easy);
    }
    curl_multi_cleanup(multi);
    return seconds;
}

// Waits in the main thread's event loop, as the application does: the
// thread sleeps until work is posted to it, so that it takes no processor
// time from the request threads and the server while nothing is due.
bool runUntil(const std::function<bool()>& done, double limitSeconds = 120)
{
    bool late = false;
    QTimer limit;
    limit.setSingleShot(true);
    QObject::connect(&limit, &QTimer::timeout, [&] { late = true; });
    limit.start(int(limitSeconds * 1000));
    while (!done() && !late)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    return done();
}

// The request engine: validate, HTTP, parse on a worker, deliver on the
// main thread, counted by the answers' notification.
double requestEngine(int round)
{
    const QString note = QStringLiteral("kNotificationBenchSmallAnswer");
    int answered = 0;
    int failed = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        note, nullptr, [&](const platform::Notification& n) {
            ++answered;
            const auto response = responseItemFromUserInfo(n.userInfo);
            if (!response || response->returnCode != 0)
                ++failed;
        });
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < g_requests; ++i) {
        const QString url = QString::fromStdString(urlOf(round, i));
        auto item = std::make_shared<RequestItem>();
        NetRequestManager::sharedManager().sendRequestWithRequestItem(
            item,
            [url, note](DataCenter&, RequestItem& copy) {
                copy.setDefaultResponseSettingWithNotifyName(note, {}, {});
                copy.finalUrl = url;
                return true;
            },
            [](DataParser&, const QString& text) { return DataParser::openAPIDataOrInvalid(text); });
    }
    if (!runUntil([&] { return answered >= g_requests; }))
        std::fprintf(stderr, "engine: only %d of %d answers\n", answered, g_requests);
    if (failed)
        std::fprintf(stderr, "engine: %d failed answers\n", failed);
    return secondsSince(began);
}

// The HTTP client's queue, 8 wide, with a delegate counting finished requests.
class CountingDelegate : public NimbNetworkQueueDelegate {
public:
    int finished = 0;
    int failed = 0;
    void requestFinished(NimbHTTPRequest&) override { ++finished; }
    void requestFailed(NimbHTTPRequest&) override { ++failed; }
};

double clientQueue(int round)
{
    CountingDelegate delegate;
    auto queue = NimbNetworkQueue::queue();
    queue->setMaxConcurrentOperationCount(kWidth);
    queue->setDelegate(&delegate);
    queue->requestDidFinishSelector = &NimbNetworkQueueDelegate::requestFinished;
    queue->requestDidFailSelector = &NimbNetworkQueueDelegate::requestFailed;
    const auto began = std::chrono::steady_clock::now();
    for (int i = 0; i < g_requests; ++i)
        queue->addOperation(NimbHTTPRequest::requestWithURL(QUrl(QString::fromStdString(urlOf(round, i)))));
    queue->go();
    if (!runUntil([&] { return delegate.finished + delegate.failed >= g_requests; }))
        std::fprintf(stderr, "queue: only %d of %d answers\n", delegate.finished + delegate.failed, g_requests);
    if (delegate.failed)
        std::fprintf(stderr, "queue: %d failed requests\n", delegate.failed);
    return secondsSince(began);
}

double processCpuSeconds()
{
    timespec now{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &now);
    return double(now.tv_sec) + double(now.tv_nsec) / 1e9;
}

double median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

} // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", qgetenv("QT_QPA_PLATFORM").isEmpty() ? "offscreen" : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    for (int i = 1; i < argc; ++i) {
        if (std::strncmp(argv[i], "--requests=", 11) == 0)
            g_requests = std::max(1, std::atoi(argv[i] + 11));
        if (std::strncmp(argv[i], "--rounds=", 9) == 0)
            g_rounds = std::max(1, std::atoi(argv[i] + 9));
        if (std::strncmp(argv[i], "--only=", 7) == 0)
            g_only = argv[i] + 7;
    }
    curl_global_init(CURL_GLOBAL_DEFAULT);
    QTemporaryDir dir;
    platform::folders::setHome(dir.filePath("home"));
    platform::NetworkMonitor::shared().setStatus(1); // Wi-Fi: the engine runs 8 at a time

    // About 1 KiB of JSON per answer, in the service's envelope, gzipped
    // once here. Both clients ask for gzip.
    const std::string pad(900, 'x');
    std::vector<std::string> bodies;
    for (int i = 0; i < g_requests; ++i)
        bodies.push_back(gzipped("{\"status\":200,\"data\":{\"id\":\"" + std::to_string(i)
                                 + "\",\"title\":\"item\",\"pad\":\"" + pad + "\"}}"));
    httplib::Server server;
    // Enough server threads for every connection a client may keep open,
    // and connections kept for the whole run, as a service's front would.
    server.new_task_queue = [] { return new httplib::ThreadPool(64); };
    server.set_keep_alive_max_count(1000000);
    server.Get(R"(/item/([0-9]+)-([0-9]+)\.json)", [&](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(g_portsMutex);
            g_ports.insert(req.remote_port);
        }
        const size_t i = std::stoul(req.matches[2].str());
        if (i >= bodies.size()) {
            res.status = 404;
            return;
        }
        // A content type the server library does not compress on its own.
        res.set_header("Content-Encoding", "gzip");
        res.set_content(bodies[i], "application/octet-stream");
    });
    const int port = platform::net::bindLocalServer(server);
    std::thread serving([&] { server.listen_after_bind(); });
    g_base = "http://127.0.0.1:" + std::to_string(port);
    while (!server.is_running())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));

    std::vector<double> bare, engine, queue;
    std::vector<double> bareCpu, engineCpu, queueCpu;
    std::vector<int> bareConnections, engineConnections, queueConnections;
    // Runs one timed part, noting the processor time the whole process
    // (server included) spent meanwhile: steadier than the wall time on a
    // shared machine, and it shows what a client costs beyond the bare loop.
    auto timed = [](std::vector<double>& cpu, const std::function<double()>& part) {
        const double before = processCpuSeconds();
        const double wall = part();
        cpu.push_back(processCpuSeconds() - before);
        return wall;
    };
    int round = 0;
    for (int r = 0; r < g_rounds; ++r) {
        bare.push_back(timed(bareCpu, [&] { return bareCurlLoop(round); }));
        ++round;
        bareConnections.push_back(takeConnectionCount());
        engine.push_back(g_only.empty() || g_only == "engine" ? timed(engineCpu, [&] { return requestEngine(round); })
                                                              : 0.0);
        engineConnections.push_back(takeConnectionCount());
        ++round;
        queue.push_back(g_only.empty() || g_only == "queue" ? timed(queueCpu, [&] { return clientQueue(round); })
                                                            : 0.0);
        queueConnections.push_back(takeConnectionCount());
        ++round;
    }
    server.stop();
    serving.join();
    curl_global_cleanup();

    const double b = median(bare), e = median(engine), q = median(queue);
    std::printf("%d small GETs, %d at a time, median of %d rounds\n", g_requests, kWidth, g_rounds);
    auto most = [](const std::vector<int>& counts) { return *std::max_element(counts.begin(), counts.end()); };
    const double bc = median(bareCpu), ec = median(engineCpu), qc = median(queueCpu);
    std::printf("  bare libcurl multi loop  %8.1f ms  %8.0f requests/s                   %3d connections  %6.1f ms cpu\n",
                b * 1000, g_requests / b, most(bareConnections), bc * 1000);
    std::printf("  request engine           %8.1f ms  %8.0f requests/s  rate ratio %.2f  %3d connections  %6.1f ms cpu\n",
                e * 1000, g_requests / e, b / e, most(engineConnections), ec * 1000);
    std::printf("  HTTP client queue        %8.1f ms  %8.0f requests/s  rate ratio %.2f  %3d connections  %6.1f ms cpu\n",
                q * 1000, g_requests / q, b / q, most(queueConnections), qc * 1000);
    return 0;
}
