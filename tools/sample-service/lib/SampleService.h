#pragma once
// The sample service: an HTTP server on 127.0.0.1 answering the client's
// endpoints from fixture data. Route sets live in lib/routes/ and register
// themselves with SAMPLE_SERVICE_ROUTES.
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace httplib {
class Server;
}

namespace sample {

class SegmentGate;

struct Context {
    std::string dataDir; // fixture folder
    // "http://127.0.0.1:<port>", known once the server listens
    std::string baseUrl;
    // The gate on video segments' answers (SegmentGate.h), the service's own.
    SegmentGate* segmentGate = nullptr;
};

using RouteInstaller = void (*)(httplib::Server&, const Context&);

// Adds a route set; called by SAMPLE_SERVICE_ROUTES at start-up.
bool registerRouteSet(const char* name, RouteInstaller installer);
std::vector<std::string> routeSetNames();

class SampleService {
public:
    explicit SampleService(std::string dataDir = defaultDataDir());
    // The data folder of the checkout the service was built from.
    static std::string defaultDataDir();
    // A text setting of the client's information file ("Info.plist" of the
    // checkout's resources), so the service checks signatures with the very
    // value the client signs with; empty when the key is missing.
    static std::string infoSetting(const std::string& key);
    ~SampleService();
    SampleService(const SampleService&) = delete;
    SampleService& operator=(const SampleService&) = delete;

    // Each answered request as one line, "<method> <path>[?<query>] <status>",
    // handed to `log` on the connection's thread (calls may come from several
    // threads at once) until stop() returns: stop the service before what
    // `log` reaches goes. Set before start().
    void setRequestLog(std::function<void(const std::string& line)> log);
    // What users change is kept in `folder` (see SampleState.h), read when
    // the service starts; none (the default): kept in memory only. Set
    // before start(). A state file that cannot be read is set aside with a
    // warning on the standard error.
    void setStateFolder(std::string folder);
    // Listens on 127.0.0.1 (port 0 picks a free port) in a thread of its own.
    // False when the port cannot be bound or the state folder cannot be made.
    bool start(int port = 0);
    // Listens on the calling thread until stop(); answers false when binding fails.
    bool run(int port, const std::function<void(int)>& onListening);
    // Ends the service; answers held at its segment gate go on first.
    void stop();
    int port() const;
    std::string baseUrl() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace sample

#define SAMPLE_SERVICE_CONCAT2(a, b) a##b
#define SAMPLE_SERVICE_CONCAT(a, b) SAMPLE_SERVICE_CONCAT2(a, b)
#define SAMPLE_SERVICE_ROUTES(name)                                                                   \
    static void SAMPLE_SERVICE_CONCAT(installRoutes_, name)(httplib::Server&, const sample::Context&); \
    static const bool SAMPLE_SERVICE_CONCAT(registered_, name) =                                       \
        sample::registerRouteSet(#name, &SAMPLE_SERVICE_CONCAT(installRoutes_, name));                 \
    static void SAMPLE_SERVICE_CONCAT(installRoutes_, name)
