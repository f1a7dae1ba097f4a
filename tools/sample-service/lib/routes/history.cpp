// Play-history endpoints of the sample service (see history.h).
#include "routes/history.h"

#include "SampleService.h"
#include "SampleState.h"
#include "routes/albums.h"
#include "routes/endpoints.h"
#include "routes/usercenter.h"

#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <map>
#include <mutex>
#include <set>
#include <sstream>

namespace sample::history {

namespace {

// Keeps each account's play history in memory and answers the requests that record a playing
// position, delete records and page through the list. Requests are checked for their signature
// only; the passport parameter then picks the history. A ping moves its record to the front and
// drops others of the same album, so a list stays newest first with one record per album, and
// loading stored records applies the same rule through historySameEntry. One non-recursive lock
// guards the histories and the refused video ids, so code holding it must not call a function here
// that takes it.
std::mutex g_historyLock;
std::map<std::string, std::vector<Record>> g_histories;
std::set<long long> g_refusedVids;

// Yields 0 for a missing, non-numeric or overflowing parameter; a ping refuses vid 0, and the list
// raises page and size to at least 1.
long long historyNumber(const httplib::Request& req, const char* key)
{
    try {
        return std::stoll(req.get_param_value(key));
    } catch (...) {
        return 0;
    }
}

// `more` continues the attachment object after its status, so it must be empty or begin with a
// comma.
std::string historyAccepted(const std::string& more = {})
{
    return R"({"status":200,"attachment":{"status":0)" + more + "}}";
}

// A record as the list answers it, with its album's posters when the
// catalogue holds the album (taken from it when listed, not kept).
std::string historyRecordJson(const Record& r, const std::string& baseUrl)
{
    std::string out = "{\"sid\":" + std::to_string(r.sid) + ",\"vid\":" + std::to_string(r.vid)
        + ",\"t\":" + std::to_string(r.t);
    if (!r.title.empty())
        out += ",\"title\":" + usercenter::jsonText(r.title);
    // posterUrl is given an int, so the range is tested before the casts; a larger sid would be
    // cut to some other album's number.
    if (r.sid > 0 && r.sid <= INT32_MAX && albums::catalogueEntry(r.sid, 0))
        out += ",\"tvHorBigPic\":" + usercenter::jsonText(albums::posterUrl(baseUrl, int(r.sid), true))
            + ",\"tvVerBigPic\":" + usercenter::jsonText(albums::posterUrl(baseUrl, int(r.sid), false));
    if (!r.viewTime.empty())
        out += ",\"viewTime\":" + usercenter::jsonText(r.viewTime);
    const std::pair<const char*, int> numbers[] = {
        {"status", r.status}, {"version", r.version}, {"channel", r.channel}, {"client", r.client}};
    for (const auto& [key, value] : numbers)
        if (value >= 0)
            out += std::string(",\"") + key + "\":" + std::to_string(value);
    return out + "}";
}

// One entry of a history: the same album, or the same video when its album is unknown.
bool historySameEntry(const Record& a, const Record& b)
{
    // The sid > 0 test matters: without it, all records whose album is unknown (sid 0) would count
    // as one entry and replace each other.
    return a.vid == b.vid || (a.sid > 0 && a.sid == b.sid);
}

// Builds the new record from the video's old one if there is one, else from the catalogue, else
// from the vid alone. Then it sets the position, removes what the record replaces and puts it on
// top.
std::string answerPing(const httplib::Request& req)
{
    if (auto refused = usercenter::checkSignature(req))
        return *refused;
    const std::string passport = req.get_param_value("passport");
    const long long vid = historyNumber(req, "vid");
    std::lock_guard lock(g_historyLock);
    if (passport.empty() || vid <= 0 || g_refusedVids.count(vid))
        return R"({"status":200,"attachment":{"status":5,"msg":"记录失败"}})";
    auto& list = g_histories[passport];
    Record record;
    auto found = std::find_if(list.begin(), list.end(), [vid](const Record& r) { return r.vid == vid; });
    if (found != list.end()) {
        // A copy, because the erase and insert below invalidate `found`. It carries over the
        // title, channel and other fields that a ping does not send.
        record = *found;
    } else if (const auto entry = albums::catalogueEntry(0, vid)) {
        // A video of the catalogue is recorded with its album, title and place.
        record.sid = entry->aid;
        record.title = entry->videoTitle;
        if (entry->order > 0)
            record.channel = entry->order;
    }
    record.vid = vid;
    record.t = historyNumber(req, "time");
    // The video's album keeps one record: this one, on top.
    std::erase_if(list, [&record](const Record& r) { return historySameEntry(r, record); });
    list.insert(list.begin(), record);
    return historyAccepted();
}

// Collects all video and album ids before taking the lock, so a malformed pair answers status 3
// with nothing deleted. An empty "vs" deletes nothing and is accepted.
std::string answerDelete(const httplib::Request& req)
{
    if (auto refused = usercenter::checkSignature(req))
        return *refused;
    // Each pair names a video and its album ("vid|sid"); a record goes with
    // the video or with any video of its album, as the album has one record.
    std::set<long long> vids;
    std::set<long long> sids;
    std::istringstream pairs(req.get_param_value("vs"));
    for (std::string pair; std::getline(pairs, pair, ';');) {
        const size_t bar = pair.find('|');
        long long vid = 0;
        try {
            // Without a bar, `bar` is npos and substr returns the whole piece, so a plain "501"
            // works like "501|90" but names no album.
            vid = std::stoll(pair.substr(0, bar));
        } catch (...) {
            return R"({"status":200,"attachment":{"status":3,"msg":"参数错误"}})";
        }
        vids.insert(vid);
        // The catalogue's album wins over the one sent; the sid after the bar counts only for
        // videos the catalogue does not know.
        if (const auto entry = albums::catalogueEntry(0, vid))
            sids.insert(entry->aid);
        else if (bar != std::string::npos)
            sids.insert(std::atoll(pair.c_str() + bar + 1));
    }
    std::lock_guard lock(g_historyLock);
    std::erase_if(g_histories[req.get_param_value("passport")],
                  [&](const Record& r) { return vids.count(r.vid) > 0 || (r.sid > 0 && sids.count(r.sid) > 0); });
    return historyAccepted();
}

std::string answerList(const httplib::Request& req, const std::string& baseUrl)
{
    if (auto refused = usercenter::checkSignature(req))
        return *refused;
    const long long page = std::max(1LL, historyNumber(req, "pg"));
    const long long size = std::max(1LL, historyNumber(req, "size"));
    std::lock_guard lock(g_historyLock);
    const auto& list = g_histories[req.get_param_value("passport")];
    std::string videos;
    // With 24 records, page 3 of size 10 covers indexes 20 to 23, as the end is min(30, 24). A
    // page past the end lists nothing but still reports the full count.
    for (long long i = (page - 1) * size; i < std::min<long long>(page * size, (long long)list.size()); ++i)
        videos += (videos.empty() ? "" : ",") + historyRecordJson(list[size_t(i)], baseUrl);
    return historyAccepted(",\"count\":" + std::to_string(list.size()) + ",\"page\":" + std::to_string(page)
                           + ",\"videos\":[" + videos + "]");
}

} // namespace

// Replaces the account's whole history without merging records of one album; the caller provides
// them newest first.
void setRecords(const std::string& passport, const std::vector<Record>& records)
{
    std::lock_guard lock(g_historyLock);
    g_histories[passport] = records;
}

std::vector<Record> records(const std::string& passport)
{
    std::lock_guard lock(g_historyLock);
    // Looks up without creating an entry for an unknown account, and returns a copy that stays
    // valid once the lock is released.
    auto found = g_histories.find(passport);
    return found == g_histories.end() ? std::vector<Record>() : found->second;
}

// From now until reset(), pings of this video answer status 5 and leave the history as it was,
// including a record already there.
void refusePingsOf(long long vid)
{
    std::lock_guard lock(g_historyLock);
    g_refusedVids.insert(vid);
}

void reset()
{
    std::lock_guard lock(g_historyLock);
    g_histories.clear();
    g_refusedVids.clear();
}

namespace {

// Every account's history as the state folder keeps it, newest first.
void saveHistories(std::vector<state::Record>& records)
{
    std::lock_guard lock(g_historyLock);
    for (const auto& [passport, list] : g_histories)
        for (const Record& r : list)
            records.push_back({"record", passport, std::to_string(r.sid), std::to_string(r.vid), std::to_string(r.t),
                               r.title, std::to_string(r.status), std::to_string(r.version),
                               std::to_string(r.channel), std::to_string(r.client), r.viewTime});
}

void loadHistories(const std::vector<state::Record>& records)
{
    std::lock_guard lock(g_historyLock);
    for (const state::Record& r : records) {
        if (state::text(r, 0) != "record")
            continue;
        Record record;
        record.sid = state::number(r, 2);
        record.vid = state::number(r, 3);
        record.t = state::number(r, 4);
        record.title = state::text(r, 5);
        // The fallback of -1 for these four numbers is what historyRecordJson takes as "not set";
        // a fallback of 0 would make the list send them.
        record.status = int(state::number(r, 6, -1));
        record.version = int(state::number(r, 7, -1));
        record.channel = int(state::number(r, 8, -1));
        record.client = int(state::number(r, 9, -1));
        record.viewTime = state::text(r, 10);
        // An earlier run kept a record per video: the newest (listed first)
        // stands for its album.
        auto& list = g_histories[state::text(r, 1)];
        // Works only because records arrive newest first: the first one of an album is kept and
        // later ones are skipped. Appending then preserves the order.
        if (std::none_of(list.begin(), list.end(), [&record](const Record& kept) { return historySameEntry(kept, record); }))
            list.push_back(record);
    }
}

// The public reset() serves here unchanged, since a history has no counter to restart.
SAMPLE_SERVICE_STATE(history, &saveHistories, &loadHistories, &reset);

} // namespace

} // namespace sample::history

SAMPLE_SERVICE_ROUTES(history)(httplib::Server& server, const sample::Context& context)
{
    using namespace sample;
    // Ping and delete change the stored histories and so go through serveChange; the list only
    // reads and uses serve.
    server.Get("/passport/his/ping.json", [](const httplib::Request& q, httplib::Response& r) {
        usercenter::serveChange(q, r, &history::answerPing);
    });
    server.Get("/passport/his/del.json", [](const httplib::Request& q, httplib::Response& r) {
        usercenter::serveChange(q, r, &history::answerDelete);
    });
    // The list handler keeps this pointer and reads baseUrl at each request, so the context must
    // live as long as the server's handlers.
    const Context* ctx = &context;
    server.Get("/passport/his/list.json", [ctx](const httplib::Request& q, httplib::Response& r) {
        // Asked before anything else, so a failure requested through endpoints::failNext answers
        // 500 without checking the signature or reading the history.
        if (endpoints::takeFailure(q.path)) {
            r.status = 500;
            r.set_content("failing on purpose", "text/plain");
            return;
        }
        usercenter::serve(q, r, [ctx](const httplib::Request& req) { return history::answerList(req, ctx->baseUrl); });
    });
}
