// The singing contest's data for its two pages (data/static/web/contest-intro.html
// and contest-panel.html, which read it with their scripts):
//   GET  /web/contest/contestants.json   the contestants in order, each with
//        the song's video (album 7100 of the catalogue) and the votes so far
//   POST /web/contest/vote?vid=<vid>     one vote for a contestant: the votes
//        it has now; an unknown contestant is refused (404)
// Votes are kept while the service runs.
#include "SampleService.h"
#include "routes/albums.h"
#include "routes/pictures.h"

#include <httplib.h>

#include <cstdlib>
#include <map>
#include <mutex>
#include <sstream>
#include <string>

namespace {

struct Contestant {
    int vid;
    const char* singer;
    const char* song;
    int votes; // before the service started
};

constexpr int kContestAlbum = 7100;
constexpr Contestant kContestants[] = {
    {710001, "林小满", "夏夜", 128}, {710002, "白露芽", "渡口的风", 96}, {710003, "许拾", "灯笼街", 211},
    {710004, "苏晚晴", "青苔", 64},  {710005, "陆青禾", "远山", 150},    {710006, "江小渔", "归帆", 87},
};

std::mutex g_contestLock;
std::map<int, int> g_contestVotes; // vid -> votes added while the service runs

int contestVotes(const Contestant& c)
{
    const auto added = g_contestVotes.find(c.vid);
    return c.votes + (added == g_contestVotes.end() ? 0 : added->second);
}

std::string contestQuoted(const std::string& text)
{
    return "\"" + sample::pictures::jsonEscaped(text) + "\"";
}

std::string contestantsAnswer()
{
    const auto album = sample::albums::catalogueEntry(kContestAlbum, 0);
    std::ostringstream out;
    out << "{\"status\": 200, \"data\": {\"title\": " << contestQuoted(album ? album->albumTitle : std::string())
        << ", \"sid\": " << kContestAlbum << ", \"cid\": " << (album ? album->cid : 0)
        << ", \"cateCode\": " << contestQuoted(album ? album->cateCode : std::string()) << ", \"contestants\": [";
    std::lock_guard lock(g_contestLock);
    bool first = true;
    for (const Contestant& c : kContestants) {
        out << (first ? "" : ", ") << "{\"vid\": " << c.vid << ", \"singer\": " << contestQuoted(c.singer)
            << ", \"song\": " << contestQuoted(c.song) << ", \"votes\": " << contestVotes(c) << "}";
        first = false;
    }
    out << "]}}";
    return out.str();
}

} // namespace

SAMPLE_SERVICE_ROUTES(contest)(httplib::Server& server, const sample::Context&)
{
    server.Get("/web/contest/contestants.json", [](const httplib::Request&, httplib::Response& res) {
        res.set_content(contestantsAnswer(), "application/json; charset=utf-8");
    });
    server.Post("/web/contest/vote", [](const httplib::Request& req, httplib::Response& res) {
        const int vid = std::atoi(req.get_param_value("vid").c_str());
        std::lock_guard lock(g_contestLock);
        for (const Contestant& c : kContestants)
            if (c.vid == vid) {
                ++g_contestVotes[vid];
                res.set_content("{\"status\": 200, \"data\": {\"vid\": " + std::to_string(vid)
                                    + ", \"votes\": " + std::to_string(contestVotes(c)) + "}}",
                                "application/json; charset=utf-8");
                return;
            }
        res.status = 404;
        res.set_content(R"({"status": 404, "statusText": "no such contestant"})", "application/json; charset=utf-8");
    });
}
