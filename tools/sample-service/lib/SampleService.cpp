#include "SampleService.h"

#include "platform/net/LocalHttpServer.h"

#include <httplib.h>

#include <atomic>
#include <chrono>
#include <fstream>
#include <iterator>
#include <mutex>
#include <regex>
#include <thread>

namespace sample {

namespace {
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
    Context context;
    std::thread thread;
    std::atomic<bool> listenEnded{false}; // the listening thread gave up or was stopped
    int port = -1;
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
    // The connection pool cpp-httplib makes by default is compiled into its
    // shared library; this is the same pool (same class, same size) made from
    // its header, so it is built with the program: a ThreadSanitizer build
    // then sees how connections are handed to the pool's threads.
    d->server.new_task_queue = [] { return new httplib::ThreadPool(CPPHTTPLIB_THREAD_POOL_COUNT); };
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

bool SampleService::start(int port)
{
    d->port = bindServer(d->server, port);
    if (d->port <= 0)
        return false;
    d->context.baseUrl = "http://127.0.0.1:" + std::to_string(d->port);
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
    return false;
}

bool SampleService::run(int port, const std::function<void(int)>& onListening)
{
    d->port = bindServer(d->server, port);
    if (d->port <= 0)
        return false;
    d->context.baseUrl = "http://127.0.0.1:" + std::to_string(d->port);
    install(d->server, d->context);
    if (onListening)
        onListening(d->port);
    return d->server.listen_after_bind();
}

void SampleService::stop()
{
    d->server.stop();
    if (d->thread.joinable())
        d->thread.join();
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
