// Favourite endpoints of the sample service (see favourites.h).
#include "routes/favourites.h"

#include "SampleService.h"
#include "SampleState.h"
#include "routes/albums.h"
#include "routes/media.h"
#include "routes/usercenter.h"

#include <httplib.h>

#include <algorithm>
#include <map>
#include <optional>
#include <mutex>
#include <set>
#include <sstream>

namespace sample::favourites {

namespace {

// Keeps each account's bookmarked videos and albums in memory and answers the requests that save,
// remove, check and page through them. A request must pass the signature and token check before
// its answerer takes the one lock, which guards the lists, the refused album ids and the favorid
// counter. The public functions set and read the same lists directly, and the state functions turn
// them into flat records and back. Saves insert at the front, and storing and loading keep the
// order, so lists stay newest first. The mutex is not recursive: code holding it must not call a
// function here that takes it.
std::mutex g_favouritesLock;
std::map<std::string, std::vector<Favourite>> g_favourites;
std::set<long long> g_refusedSids;
// The last favorid handed out, not the next one: answerSave increments before use, so the first
// favourite gets 1001.
long long g_nextFavorid = 1000;

// A missing, non-numeric or overflowing parameter becomes 0, which the callers then treat as "not
// given": saves refuse it, and paging raises it to 1.
long long favouriteNumber(const httplib::Request& req, const char* key)
{
    try {
        return std::stoll(req.get_param_value(key));
    } catch (...) {
        return 0;
    }
}

// `more` lands inside the attachment object, so it must be empty or start with a comma:
// `,"favorid":1001` gives {"status":200,"attachment":{"status":0,"favorid":1001}}.
std::string favouriteAccepted(const std::string& more = {})
{
    return R"({"status":200,"attachment":{"status":0)" + more + "}}";
}

// The signature, then the account's token; a refusal text when either fails.
std::optional<std::string> favouriteRefused(const httplib::Request& req, int tokenRefused)
{
    if (auto refused = usercenter::checkSignature(req))
        return refused;
    const auto account = usercenter::findAccount(req.get_param_value("passport"));
    // An account without a current token is refused even when the request sends an empty one;
    // without the empty() test the two empty strings would match.
    if (!account || account->token.empty() || account->token != req.get_param_value("token"))
        return usercenter::refusal(tokenRefused, "token无效");
    return std::nullopt;
}

// One record of the list. A video or album of the catalogue is described
// as the service describes its records: titles, pictures of the service's
// picture route, counts, people; another keeps the few fields it always had.
std::string favouriteJson(const Favourite& f, const std::string& baseUrl)
{
    const bool video = f.vid > 0;
    std::string out = "{\"favorid\":" + std::to_string(f.favorid);
    // Looked up at listing time, so a favourite saved with nothing but its vid still gets its
    // album, titles and pictures from the catalogue.
    const auto entry = albums::catalogueEntry(f.sid, f.vid);
    if (!entry) {
        out += ",\"sid\":" + std::to_string(f.sid) + ",\"vid\":" + std::to_string(f.vid)
            + ",\"isVideo\":" + (video ? "true" : "false");
        if (!f.title.empty())
            out += ",\"albumTitle\":" + usercenter::jsonText(f.title);
        return out + ",\"cid\":2,\"totalSet\":20,\"vcount\":5,\"tv_score\":8.5}";
    }
    // The album id comes from the catalogue entry, not from the favourite, because answerSave
    // leaves sid at 0 for a video.
    out += ",\"sid\":" + std::to_string(entry->aid) + ",\"vid\":" + std::to_string(video ? entry->vid : 0)
        + ",\"isVideo\":" + (video ? "true" : "false")
        + ",\"albumTitle\":" + usercenter::jsonText(f.title.empty() ? entry->albumTitle : f.title)
        + ",\"tv_name\":" + usercenter::jsonText(video ? entry->videoTitle : entry->albumTitle);
    // Only an episode of a series gets a place in it: order 3 gives "第3集" and tv_play_order "3",
    // while an album, a single video or an entry without an order gets neither field.
    if (video && entry->order > 0 && !entry->singleVideo)
        out += ",\"sub_title\":" + usercenter::jsonText("第" + std::to_string(entry->order) + "集")
            + ",\"tv_play_order\":\"" + std::to_string(entry->order) + "\"";
    out += ",\"video_big_pic\":" + usercenter::jsonText(albums::posterUrl(baseUrl, entry->aid, true))
        + albums::albumFacts(entry->aid, baseUrl) + ",\"cid\":" + std::to_string(entry->cid) + ",\"cateCode\":" + usercenter::jsonText(entry->cateCode)
        + ",\"totalSet\":" + std::to_string(entry->plannedEpisodes) + ",\"vcount\":" + std::to_string(entry->episodes)
        + ",\"time_length\":\"" + std::to_string(sample::kClipSeconds) + "\",\"vTV_IS_DOWNLOAD\":1,\"ipadNot\":0,\"vIP_LIMIT\":0"
        + ",\"fee\":" + (entry->fee ? "1" : "0");
    return out + "}";
}

// Shared by both save routes; `album` decides whether the id is read from "sid" or "vid" and which
// field of the new favourite it fills. The other id stays 0, and that is how an album is told from
// a video later.
std::string answerSave(const httplib::Request& req, bool album)
{
    if (auto refused = favouriteRefused(req, -2))
        return *refused;
    const long long id = favouriteNumber(req, album ? "sid" : "vid");
    std::lock_guard lock(g_favouritesLock);
    // The refused ids are album ids, so they are consulted for album saves only; a video of such
    // an album can still be saved.
    if (id <= 0 || (album && g_refusedSids.count(id)))
        return usercenter::refusal(5, "收藏失败");
    auto& list = g_favourites[req.get_param_value("passport")];
    // An album counts as saved only through a favourite with vid 0. A favourite video that carries
    // the same sid does not block saving its album, nor the reverse.
    const auto same = [&](const Favourite& f) { return album ? (f.vid == 0 && f.sid == id) : f.vid == id; };
    if (std::any_of(list.begin(), list.end(), same))
        return usercenter::refusal(-1, "已收藏");
    Favourite favourite;
    favourite.favorid = ++g_nextFavorid;
    (album ? favourite.sid : favourite.vid) = id;
    // Inserting at the front is what keeps the list newest first; answerList pages through it
    // without sorting.
    list.insert(list.begin(), favourite);
    return favouriteAccepted(",\"favorid\":" + std::to_string(favourite.favorid));
}

std::string answerSaveVideo(const httplib::Request& req)
{
    return answerSave(req, false);
}

std::string answerSaveAlbum(const httplib::Request& req)
{
    return answerSave(req, true);
}

// Parses the whole id list before touching anything, so one malformed id refuses the request with
// status 3 and removes nothing. Ids the account does not have are ignored, and an empty list is
// accepted without removing anything.
std::string answerRemove(const httplib::Request& req)
{
    if (auto refused = favouriteRefused(req, -1))
        return *refused;
    std::set<long long> ids;
    std::istringstream text(req.get_param_value("favorid"));
    for (std::string id; std::getline(text, id, ',');) {
        try {
            // An empty piece also throws: "1001,,1002" is refused, while "1001," passes because
            // getline yields nothing after the last comma.
            ids.insert(std::stoll(id));
        } catch (...) {
            return usercenter::refusal(3, "参数错误");
        }
    }
    std::lock_guard lock(g_favouritesLock);
    auto& list = g_favourites[req.get_param_value("passport")];
    list.erase(std::remove_if(list.begin(), list.end(), [&](const Favourite& f) { return ids.count(f.favorid) > 0; }),
               list.end());
    return favouriteAccepted();
}

std::string answerCheck(const httplib::Request& req, bool album)
{
    if (auto refused = favouriteRefused(req, -2))
        return *refused;
    const long long id = favouriteNumber(req, album ? "sid" : "vid");
    std::lock_guard lock(g_favouritesLock);
    const auto& list = g_favourites[req.get_param_value("passport")];
    const auto found = std::find_if(list.begin(), list.end(), [&](const Favourite& f) {
        // The same match as in answerSave; the two must agree, or a check would deny a favourite
        // that a save reports as already there.
        return album ? (f.vid == 0 && f.sid == id) : f.vid == id;
    });
    if (found == list.end())
        return favouriteAccepted(",\"isfavor\":false,\"favorid\":0");
    return favouriteAccepted(",\"isfavor\":true,\"favorid\":" + std::to_string(found->favorid));
}

std::string answerCheckVideo(const httplib::Request& req)
{
    return answerCheck(req, false);
}

std::string answerCheckAlbum(const httplib::Request& req)
{
    return answerCheck(req, true);
}

std::string answerList(const httplib::Request& req, const std::string& baseUrl)
{
    if (auto refused = favouriteRefused(req, -2))
        return *refused;
    // Pages count from 1. A missing or non-positive page or size becomes 1, which also keeps the
    // start index below from going negative.
    const long long page = std::max(1LL, favouriteNumber(req, "pg"));
    const long long size = std::max(1LL, favouriteNumber(req, "size"));
    std::lock_guard lock(g_favouritesLock);
    const auto& list = g_favourites[req.get_param_value("passport")];
    std::string videos;
    // With 25 favourites, page 2 of size 20 runs from index 20 up to min(40, 25) = 25 and lists
    // five. A page past the end gives an empty array, while "count" still tells the full length.
    for (long long i = (page - 1) * size; i < std::min<long long>(page * size, (long long)list.size()); ++i)
        videos += (videos.empty() ? "" : ",") + favouriteJson(list[size_t(i)], baseUrl);
    return favouriteAccepted(",\"count\":" + std::to_string(list.size()) + ",\"page\":" + std::to_string(page)
                             + ",\"videos\":[" + videos + "]");
}

} // namespace

// Replaces the account's whole list and keeps it as given, so the caller provides the favorids and
// the newest-first order.
void setFavourites(const std::string& passport, const std::vector<Favourite>& favourites)
{
    std::lock_guard lock(g_favouritesLock);
    g_favourites[passport] = favourites;
}

std::vector<Favourite> favourites(const std::string& passport)
{
    std::lock_guard lock(g_favouritesLock);
    auto found = g_favourites.find(passport);
    // find() rather than [] keeps a mere question from creating an entry for an unknown account.
    // The result is a copy, usable after the lock is released.
    return found == g_favourites.end() ? std::vector<Favourite>() : found->second;
}

void refuseSavesOf(long long sid)
{
    std::lock_guard lock(g_favouritesLock);
    g_refusedSids.insert(sid);
}

// Leaves the favorid counter running, so ids handed out afterwards differ from those answered
// before; resetFavourites restarts it as well.
void reset()
{
    std::lock_guard lock(g_favouritesLock);
    g_favourites.clear();
    g_refusedSids.clear();
}

namespace {

// Every account's favourites as the state folder keeps them, newest first.
void saveFavourites(std::vector<state::Record>& records)
{
    std::lock_guard lock(g_favouritesLock);
    // Stored so that a later run does not hand out a favorid again, even one whose favourite has
    // since been removed.
    records.push_back({"next", std::to_string(g_nextFavorid)});
    for (const auto& [passport, list] : g_favourites)
        for (const Favourite& f : list)
            records.push_back({"favourite", passport, std::to_string(f.favorid), std::to_string(f.vid),
                               std::to_string(f.sid), f.title});
}

void loadFavourites(const std::vector<state::Record>& records)
{
    std::lock_guard lock(g_favouritesLock);
    for (const state::Record& r : records) {
        const std::string kind = state::text(r, 0);
        if (kind == "next")
            g_nextFavorid = std::max(g_nextFavorid, state::number(r, 1));
        else if (kind == "favourite")
            g_favourites[state::text(r, 1)].push_back(
                Favourite{state::number(r, 2), state::number(r, 3), state::number(r, 4), state::text(r, 5)});
    }
}

void resetFavourites()
{
    // reset() takes and releases the lock itself, so it has to run before the lock is taken here;
    // the other way round would deadlock.
    reset();
    std::lock_guard lock(g_favouritesLock);
    g_nextFavorid = 1000;
}

SAMPLE_SERVICE_STATE(favourites, &saveFavourites, &loadFavourites, &resetFavourites);

} // namespace

} // namespace sample::favourites

SAMPLE_SERVICE_ROUTES(favourites)(httplib::Server& server, const sample::Context& context)
{
    using namespace sample;
    // The list answerer needs the base URL for its picture links, hence the lambda. It keeps a
    // pointer to the context, which must therefore outlive the server's handlers.
    const std::pair<const char*, usercenter::Answerer> routes[] = {
        {"/passport/bookmark/save.json", &favourites::answerSaveVideo},
        {"/passport/bookmark/savesid.json", &favourites::answerSaveAlbum},
        {"/passport/bookmark/remove.json", &favourites::answerRemove},
        {"/passport/bookmark/check.json", &favourites::answerCheckVideo},
        {"/passport/bookmark/checksid.json", &favourites::answerCheckAlbum},
        {"/passport/bookmark/list.json",
         [ctx = &context](const httplib::Request& q) { return favourites::answerList(q, ctx->baseUrl); }},
    };
    for (const auto& [path, answer] : routes)
        server.Get(path, [answer = answer, path = std::string(path)](const httplib::Request& q, httplib::Response& r) {
            // Saves and removals change what is stored; checks and lists do not.
            if (path.find("/save") != std::string::npos || path.ends_with("/remove.json"))
                usercenter::serveChange(q, r, answer);
            else
                usercenter::serve(q, r, answer);
        });
}
