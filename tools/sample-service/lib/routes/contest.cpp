// The singing contest's data for its two pages (data/static/web/contest-intro.html
// and contest-panel.html, which read it with their scripts):
//   GET  /web/contest/contestants.json   the contestants in order, each with
//        the song's video (album 7100 of the catalogue) and the votes so far
//   POST /web/contest/vote?vid=<vid>     one vote for a contestant: the votes
//        it has now; an unknown contestant is refused (404)
// Votes are kept while the service runs, by each service on its own (tests
// start several in one process, each from the contest's first votes).
#include "SampleService.h"
#include "routes/albums.h"
#include "routes/pictures.h"

#include <httplib.h>

#include <cstdlib>
#include <map>
#include <memory>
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

// The votes one service added while it runs.
struct ContestVotes {
    std::mutex lock;
    std::map<int, int> added; // vid -> votes

    int votes(const Contestant& c) const
    {
        const auto more = added.find(c.vid);
        return c.votes + (more == added.end() ? 0 : more->second);
    }
};

std::string contestQuoted(const std::string& text)
{
    return "\"" + sample::pictures::jsonEscaped(text) + "\"";
}

std::string contestantsAnswer(ContestVotes& votes)
{
    const auto album = sample::albums::catalogueEntry(kContestAlbum, 0);
    std::ostringstream out;
    out << "{\"status\": 200, \"data\": {\"title\": " << contestQuoted(album ? album->albumTitle : std::string())
        << ", \"sid\": " << kContestAlbum << ", \"cid\": " << (album ? album->cid : 0)
        << ", \"cateCode\": " << contestQuoted(album ? album->cateCode : std::string()) << ", \"contestants\": [";
    std::lock_guard lock(votes.lock);
    bool first = true;
    for (const Contestant& c : kContestants) {
        out << (first ? "" : ", ") << "{\"vid\": " << c.vid << ", \"singer\": " << contestQuoted(c.singer)
            << ", \"song\": " << contestQuoted(c.song) << ", \"votes\": " << votes.votes(c) << "}";
        first = false;
    }
    out << "]}}";
    return out.str();
}

} // namespace

SAMPLE_SERVICE_ROUTES(contest)(httplib::Server& server, const sample::Context&)
{
    auto votes = std::make_shared<ContestVotes>();
    server.Get("/web/contest/contestants.json", [votes](const httplib::Request&, httplib::Response& res) {
        res.set_content(contestantsAnswer(*votes), "application/json; charset=utf-8");
    });
    server.Post("/web/contest/vote", [votes](const httplib::Request& req, httplib::Response& res) {
        const int vid = std::atoi(req.get_param_value("vid").c_str());
        std::lock_guard lock(votes->lock);
        for (const Contestant& c : kContestants)
            if (c.vid == vid) {
                ++votes->added[vid];
                res.set_content("{\"status\": 200, \"data\": {\"vid\": " + std::to_string(vid)
                                    + ", \"votes\": " + std::to_string(votes->votes(c)) + "}}",
                                "application/json; charset=utf-8");
                return;
            }
        res.status = 404;
        res.set_content(R"({"status": 404, "statusText": "no such contestant"})", "application/json; charset=utf-8");
    });
}
