// Statistics sink of the sample service.
//   GET /stat/mvv.gif, /stat/mc.gif, /stat/caton/video/, /stat/s.gif   records
//   GET /score/active.json                                              score wall
//   GET /stat/odd/dov.do, /stat/even/dov.do                             buffer statistic
//   GET /mobile/stat/video/, /mobile/expire/record.action,
//       /mobile/stat/upgradeAction/index.html, /mobile/random/randomUrl.action
//   GET /stat/usage                                                     usage reporter
#include "routes/statistics.h"

#include "SampleService.h"

#include <httplib.h>

#include <deque>
#include <mutex>

namespace sample::statistics {

namespace {

std::mutex g_lock;
std::vector<Received> g_received;
std::deque<int> g_answers; // statuses of the next requests, in order
int g_always = 0;          // the status of every request, when set

void answer(const httplib::Request& req, httplib::Response& res)
{
    Received entry;
    entry.path = req.path;
    entry.target = req.target;
    for (const auto& [key, value] : req.params)
        entry.params.emplace(key, value);
    entry.userAgent = req.get_header_value("User-Agent");
    {
        std::lock_guard lock(g_lock);
        if (!g_answers.empty()) {
            entry.status = g_answers.front();
            g_answers.pop_front();
        } else if (g_always) {
            entry.status = g_always;
        }
        res.status = entry.status;
        g_received.push_back(entry);
    }
    res.set_header("Connection", "close");
    if (res.status == 200)
        res.set_content(R"({"status": 200})", "application/json");
    else
        res.set_content("refused on purpose", "text/plain");
}

} // namespace

std::vector<Received> received()
{
    std::lock_guard lock(g_lock);
    return g_received;
}

std::vector<Received> receivedWithPathSuffix(const std::string& suffix)
{
    // Filtered under the lock: tests poll this while records arrive, so it
    // copies only the records it answers.
    std::lock_guard lock(g_lock);
    std::vector<Received> out;
    for (const auto& entry : g_received)
        if (entry.path.size() >= suffix.size()
            && entry.path.compare(entry.path.size() - suffix.size(), suffix.size(), suffix) == 0)
            out.push_back(entry);
    return out;
}

void reset()
{
    std::lock_guard lock(g_lock);
    g_received.clear();
    g_answers.clear();
    g_always = 0;
}

void answerNext(int status, int count)
{
    std::lock_guard lock(g_lock);
    if (count < 0)
        g_always = status;
    for (int i = 0; i < count; ++i)
        g_answers.push_back(status);
}

} // namespace sample::statistics

SAMPLE_SERVICE_ROUTES(statistics)(httplib::Server& server, const sample::Context&)
{
    using sample::statistics::answer;
    for (const char* pattern :
         {R"(/stat/(mvv|mc|s)\.gif)", R"(/stat/caton/video/?)", R"(/score/active\.json)",
          R"(/stat/(odd|even)/dov\.do)", R"(/mobile/stat/video/?)", R"(/mobile/expire/record\.action)",
          R"(/mobile/stat/upgradeAction/index\.html)", R"(/mobile/random/randomUrl\.action)", R"(/stat/usage)"})
        server.Get(pattern, answer);
}
