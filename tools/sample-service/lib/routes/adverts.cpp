// The sample service's advert server: see adverts.h.
#include "routes/adverts.h"

#include "SampleService.h"
#include "routes/media.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdlib>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <sstream>

namespace sample::adverts {

namespace {

std::mutex g_lock;
std::condition_variable g_released;
unsigned g_releases = 0;
std::vector<Hit> g_hits;
std::vector<std::string> g_requests;
std::map<std::string, std::string> g_replies;

std::string readFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return {};
    std::ostringstream body;
    body << in.rdbuf();
    return body.str();
}

std::string replaceAll(std::string text, const std::string& mark, const std::string& by)
{
    for (size_t at = text.find(mark); at != std::string::npos; at = text.find(mark, at + by.size()))
        text.replace(at, mark.size(), by);
    return text;
}

// The fixture text with every "{base}" replaced by the service's address,
// and every "{clip}" by the sample clip's length in seconds.
std::string withBase(std::string text, const std::string& base)
{
    return replaceAll(replaceAll(std::move(text), "{base}", base), "{clip}", std::to_string(sample::kClipSeconds));
}

double wallSeconds()
{
    using namespace std::chrono;
    return duration<double>(system_clock::now().time_since_epoch()).count();
}

// The reply of a type: the one a test set, else the fixture.
std::string replyOf(const std::string& type, const Context& context)
{
    {
        std::lock_guard lock(g_lock);
        const auto set = g_replies.find(type);
        if (set != g_replies.end())
            return withBase(set->second, context.baseUrl);
    }
    const std::string fixture = readFile(context.dataDir + "/adverts/" + type + ".json");
    return fixture.empty() ? std::string(R"({"status": 0})") : withBase(fixture, context.baseUrl);
}

// The releases so far: a request holds until the count moves past what it
// was when the request came.
unsigned releasesSoFar()
{
    std::lock_guard lock(g_lock);
    return g_releases;
}

// Waits until releaseStalls() was called after `releases` were counted, or
// `seconds` have passed. A release that came before the wait began counts:
// the request it was for may reach its hold only after a test, which saw the
// request come, released it.
void waitForRelease(unsigned releases, double seconds)
{
    std::unique_lock lock(g_lock);
    g_released.wait_for(lock, std::chrono::duration<double>(seconds), [releases] { return g_releases != releases; });
}

// Logs the request; answers the releases so far, counted in the same step,
// so that every release after the request shows in the log holds it no more.
unsigned logRequest(const httplib::Request& req)
{
    std::lock_guard lock(g_lock);
    g_requests.push_back(req.target);
    return g_releases;
}

} // namespace

std::vector<Hit> trackingHits()
{
    std::lock_guard lock(g_lock);
    return g_hits;
}

std::vector<std::string> trackingNames()
{
    std::lock_guard lock(g_lock);
    std::vector<std::string> names;
    const std::string prefix = "/adverts/track/";
    for (const Hit& hit : g_hits)
        names.push_back(hit.path.substr(prefix.size()));
    return names;
}

std::vector<std::string> requests()
{
    std::lock_guard lock(g_lock);
    return g_requests;
}

void setReply(const std::string& type, const std::string& body)
{
    std::lock_guard lock(g_lock);
    g_replies[type] = body;
}

void releaseStalls()
{
    {
        std::lock_guard lock(g_lock);
        ++g_releases;
    }
    g_released.notify_all();
}

void reset()
{
    releaseStalls();
    std::lock_guard lock(g_lock);
    g_hits.clear();
    g_requests.clear();
    g_replies.clear();
}

} // namespace sample::adverts

SAMPLE_SERVICE_ROUTES(adverts)(httplib::Server& server, const sample::Context& context)
{
    using namespace sample::adverts;
    server.Get("/m", [&context](const httplib::Request& req, httplib::Response& res) {
        logRequest(req);
        res.set_header("Connection", "close");
        const std::string type = req.get_param_value("pt");
        const bool known = type == "oad" || type == "pad" || type == "banner" || type == "open";
        res.set_content(known ? replyOf(type, context) : std::string(R"({"status": 0})"),
                        "application/json; charset=utf-8");
    });
    server.Get("/moffm", [&context](const httplib::Request& req, httplib::Response& res) {
        logRequest(req);
        res.set_header("Connection", "close");
        res.set_content(replyOf("moffm", context), "application/json; charset=utf-8");
    });
    // The pattern admits plain names only, so no request reaches outside the folder.
    server.Get(R"(/adverts/media/([a-z]+\.png))", [&context](const httplib::Request& req, httplib::Response& res) {
        logRequest(req);
        res.set_header("Connection", "close");
        const std::string body = readFile(context.dataDir + "/adverts/" + req.matches[1].str());
        if (body.empty()) {
            res.status = 404;
            res.set_content("no such picture", "text/plain");
            return;
        }
        res.set_content(body, "image/png");
    });
    server.Get("/adverts/page.html", [&context](const httplib::Request&, httplib::Response& res) {
        res.set_header("Connection", "close");
        res.set_content(readFile(context.dataDir + "/adverts/page.html"), "text/html; charset=utf-8");
    });
    server.Get(R"(/adverts/track/([A-Za-z0-9_.-]+))", [](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(g_lock);
            g_hits.push_back(Hit{req.path, req.target, wallSeconds()});
        }
        res.set_header("Connection", "close");
        res.set_content("", "image/gif");
    });
    // The clip of the media folder, its bytes from `at` (a fraction of the
    // file) on held back until the stalls are released or `wait` seconds
    // have passed (a minute at most): an advert whose video stops arriving
    // part-way, or, with at=0, one that is slow to arrive at all.
    server.Get(R"(/adverts/held/(\d+)\.mp4)", [](const httplib::Request& req, httplib::Response& res) {
        const unsigned releases = logRequest(req);
        res.set_header("Connection", "close");
        auto body = std::make_shared<std::string>(readFile(sample::mediaFolder() + "/whole.mp4"));
        if (body->empty()) {
            res.status = 404;
            res.set_content("no such media", "text/plain");
            return;
        }
        const double at = std::clamp(std::atof(req.get_param_value("at").c_str()), 0.0, 1.0);
        const std::string waitParam = req.get_param_value("wait");
        const double wait = std::clamp(waitParam.empty() ? 60.0 : std::atof(waitParam.c_str()), 0.0, 60.0);
        const std::size_t holdAt = std::size_t(double(body->size()) * at);
        auto waited = std::make_shared<bool>(false);
        res.set_content_provider(body->size(), "video/mp4",
                                 [body, holdAt, wait, waited, releases](std::size_t offset, std::size_t length, httplib::DataSink& sink) {
                                     const std::size_t end = std::min(body->size(), offset + length);
                                     const std::size_t before = std::clamp(holdAt, offset, end);
                                     if (before > offset && !sink.write(body->data() + offset, before - offset))
                                         return false;
                                     if (before == end)
                                         return true;
                                     if (!*waited) {
                                         *waited = true;
                                         waitForRelease(releases, wait);
                                     }
                                     return sink.write(body->data() + before, end - before);
                                 });
    });
    server.Get("/adverts/stall", [](const httplib::Request&, httplib::Response& res) {
        // Never longer than a minute, so a forgotten stall cannot hold the service.
        waitForRelease(releasesSoFar(), 60);
        res.set_header("Connection", "close");
        res.status = 404;
        res.set_content("released", "text/plain");
    });
}
