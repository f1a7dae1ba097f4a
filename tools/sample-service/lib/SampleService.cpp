#include "SampleService.h"
#include "SampleState.h"
#include "SegmentGate.h"

#include "platform/net/LocalHttpServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <deque>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <thread>

namespace sample {

namespace {

// Hands each accepted connection to an idle connection thread, or to a new
// thread when none is idle, so that no request waits for a thread. A kept
// connection holds its thread while it waits for the client's next request
// (up to the keep-alive time-out): with the library's fixed pool of eight,
// a few clients' idle kept connections made every later connection wait
// for that time-out. Threads stay, idle, until the server stops; they are
// as many as the connections that were open at once.
class SampleConnectionThreads final : public httplib::TaskQueue {
public:
    void enqueue(std::function<void()> fn) override
    {
        std::unique_lock lock(m_mutex);
        m_jobs.push_back(std::move(fn));
        if (m_idle >= m_jobs.size()) {
            lock.unlock();
            m_wake.notify_one();
            return;
        }
        m_threads.emplace_back([this] { work(); });
    }

    // Called by the listening thread once it stopped accepting: the threads
    // finish the connections they were handed and end.
    void shutdown() override
    {
        std::vector<std::thread> threads;
        {
            std::lock_guard lock(m_mutex);
            m_stopping = true;
            threads.swap(m_threads);
        }
        m_wake.notify_all();
        for (auto& thread : threads)
            thread.join();
    }

private:
    void work()
    {
        std::unique_lock lock(m_mutex);
        for (;;) {
            ++m_idle;
            m_wake.wait(lock, [this] { return !m_jobs.empty() || m_stopping; });
            --m_idle;
            if (m_jobs.empty())
                return;
            std::function<void()> fn = std::move(m_jobs.front());
            m_jobs.pop_front();
            lock.unlock();
            fn();
            lock.lock();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::deque<std::function<void()>> m_jobs;
    std::vector<std::thread> m_threads;
    size_t m_idle = 0;
    bool m_stopping = false;
};

std::vector<std::pair<std::string, RouteInstaller>>& routeSets()
{
    static std::vector<std::pair<std::string, RouteInstaller>> sets;
    return sets;
}
} // namespace

bool registerRouteSet(const char* name, RouteInstaller installer)
{
    routeSets().emplace_back(name, installer);
    return true;
}

std::vector<std::string> routeSetNames()
{
    std::vector<std::string> names;
    for (const auto& [name, installer] : routeSets())
        names.push_back(name);
    return names;
}

struct SampleService::Impl {
    httplib::Server server;
    SegmentGate segmentGate;
    Context context{{}, {}, &segmentGate};
    std::thread thread;
    std::atomic<bool> listenEnded{false}; // the listening thread gave up or was stopped
    int port = -1;
    std::string stateFolder;
    bool stateOpen = false;

    // Reads the state folder, if one is given; false when it cannot be made.
    bool openState()
    {
        if (stateFolder.empty())
            return true;
        std::string warning;
        if (!state::open(stateFolder, &warning)) {
            std::fprintf(stderr, "sample-service: the state folder %s cannot be made\n", stateFolder.c_str());
            return false;
        }
        if (!warning.empty())
            std::fprintf(stderr, "sample-service: warning: %s\n", warning.c_str());
        stateOpen = true;
        return true;
    }
    void closeState()
    {
        if (stateOpen)
            state::close();
        stateOpen = false;
    }
};

std::string SampleService::defaultDataDir()
{
    return SAMPLE_SERVICE_DATA_DIR;
}

std::string SampleService::infoSetting(const std::string& key)
{
    std::ifstream in(SAMPLE_SERVICE_INFO_PLIST);
    const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    const std::regex entry("<key>" + key + R"(</key>\s*<string>([^<]*)</string>)");
    std::smatch match;
    return std::regex_search(text, match, entry) ? match[1].str() : std::string();
}

SampleService::SampleService(std::string dataDir) : d(std::make_unique<Impl>())
{
    d->context.dataDir = std::move(dataDir);
    // The connection threads are made here, not in the library's compiled
    // code, so a ThreadSanitizer build sees how connections are handed to them.
    d->server.new_task_queue = [] { return new SampleConnectionThreads; };
    // A kept connection serves up to 100 requests, as common web servers
    // allow; the library's own 5, announced as "max=5", is too few for the
    // HTTP client to reuse a connection at all.
    d->server.set_keep_alive_max_count(100);
    // A kept connection waits 1 s for its next request (the library's own 5 s
    // made every stop of the service wait that long for a client's idle
    // connection); the answers announce it, so the client lets go of a kept
    // connection before the service does.
    d->server.set_keep_alive_timeout(1);
}

SampleService::~SampleService()
{
    stop();
}

static int bindServer(httplib::Server& server, int port)
{
    return platform::net::bindLocalServer(server, "127.0.0.1", port);
}

static void install(httplib::Server& server, Context& context)
{
    server.Get("/ping", [](const httplib::Request&, httplib::Response& res) {
        res.set_content("pong", "text/plain");
    });
    server.set_mount_point("/static", context.dataDir + "/static");
    for (const auto& [name, installer] : routeSets())
        installer(server, context);
}

void SampleService::setRequestLog(std::function<void(const std::string& line)> log)
{
    if (!log) {
        d->server.set_logger(nullptr);
        return;
    }
    d->server.set_logger([log = std::move(log)](const httplib::Request& req, const httplib::Response& res) {
        std::string line = req.method + ' ' + req.path;
        std::string query;
        for (const auto& [name, value] : req.params)
            query += (query.empty() ? "" : "&") + name + '=' + value;
        if (!query.empty())
            line += '?' + query;
        log(line + ' ' + std::to_string(res.status));
    });
}

void SampleService::setStateFolder(std::string folder)
{
    d->stateFolder = std::move(folder);
}

bool SampleService::start(int port)
{
    if (!d->openState())
        return false;
    d->port = bindServer(d->server, port);
    if (d->port <= 0) {
        d->closeState();
        return false;
    }
    d->context.baseUrl = "http://127.0.0.1:" + std::to_string(d->port);
    d->segmentGate.reset();
    install(d->server, d->context);
    d->listenEnded = false;
    d->thread = std::thread([this] {
        d->server.listen_after_bind();
        d->listenEnded = true;
    });
    // The listening thread marks the server running as it starts serving;
    // if it gives up instead (it returns at once), the start failed.
    while (!d->server.is_running() && !d->listenEnded)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (d->server.is_running())
        return true;
    d->thread.join();
    d->port = -1;
    d->closeState();
    return false;
}

bool SampleService::run(int port, const std::function<void(int)>& onListening)
{
    if (!d->openState())
        return false;
    d->port = bindServer(d->server, port);
    if (d->port <= 0) {
        d->closeState();
        return false;
    }
    d->context.baseUrl = "http://127.0.0.1:" + std::to_string(d->port);
    d->segmentGate.reset();
    install(d->server, d->context);
    if (onListening)
        onListening(d->port);
    return d->server.listen_after_bind();
}

void SampleService::stop()
{
    // The stop waits for every connection's thread: none may stay held.
    d->segmentGate.shutDown();
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
    d->closeState();
}

int SampleService::port() const
{
    return d->port;
}

std::string SampleService::baseUrl() const
{
    return d->context.baseUrl;
}

} // namespace sample
