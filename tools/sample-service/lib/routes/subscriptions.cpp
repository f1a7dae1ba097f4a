// Subscription endpoints of the sample service (see subscriptions.h).
#include "routes/subscriptions.h"

#include "SampleService.h"
#include "SampleState.h"
#include "routes/albums.h"
#include "routes/usercenter.h"

#include <httplib.h>

#include <algorithm>
#include <map>
#include <optional>
#include <mutex>
#include <sstream>

namespace sample::subscriptions {

namespace {

// Answers the subscription requests from one in-memory map of lists, keyed by the "passport"
// parameter. A request passes the signature check and, where it names albums, the parsing of their
// ids before the lock is taken and the list is read or changed. Saving, loading and resetting work
// on the same map and id counter, so this mutex guards both. It is not recursive: code that holds
// it must not call a function here that locks it again.
std::mutex g_subscriptionsLock;
std::map<std::string, std::vector<Subscription>> g_subscriptions;
// The last id given out, raised before use: from 500 the first appended subscription gets 501.
long long g_nextSubscriptionId = 500;

// A missing, unreadable or out-of-range value counts as 0; leading digits are enough, so "12x"
// gives 12.
long long subscriptionNumber(const httplib::Request& req, const char* key)
{
    try {
        return std::stoll(req.get_param_value(key));
    } catch (...) {
        return 0;
    }
}

// `more` is pasted as raw JSON after the inner status, so it must bring its own leading comma, as
// in ,"total":3.
std::string subscriptionAccepted(const std::string& more = {})
{
    return R"({"status":200,"attachment":{"status":0)" + more + "}}";
}

// The album ids of "albumids"; nothing when one is no number.
std::optional<std::vector<long long>> subscriptionIds(const httplib::Request& req)
{
    std::vector<long long> ids;
    std::istringstream text(req.get_param_value("albumids"));
    for (std::string id; std::getline(text, id, ',');) {
        try {
            // One bad item rejects the whole list: "1,,2" fails on its empty middle item, while
            // "1,2," passes because nothing is read after the last comma.
            ids.push_back(std::stoll(id));
        } catch (...) {
            return std::nullopt;
        }
    }
    if (ids.empty())
        return std::nullopt;
    return ids;
}

// One subscription entry. An album of the catalogue is described as the
// catalogue describes it (its channel, episodes, title and the pictures of
// the service's picture route); another keeps the fields it was given.
std::string subscriptionJson(const Subscription& s, const std::string& baseUrl)
{
    std::string detail;
    // Video ids are made up from the album's: album 12 with two new videos lists 1200 and 1201.
    for (int i = 0; i < s.newVideos; ++i)
        detail += (i ? "," : "") + std::string("{\"vid\":") + std::to_string(s.albumId * 100 + i) + "}";
    const auto entry = albums::catalogueEntry(s.albumId, 0);
    const long long catId = entry ? entry->cid : s.catId;
    const long long totalSets = entry ? entry->plannedEpisodes : s.totalSets;
    // The name goes the other way round from the two fields above: a stored name wins and the
    // catalogue's title only fills in for an empty one.
    const std::string albumName = !s.albumName.empty() ? s.albumName : entry ? entry->albumTitle : std::string();
    std::string out = "{\"id\":" + std::to_string(s.id) + ",\"albumId\":" + std::to_string(s.albumId)
        + ",\"catId\":" + std::to_string(catId) + ",\"totalSets\":" + std::to_string(totalSets)
        + ",\"lastOrder\":" + std::to_string(s.lastOrder) + ",\"update\":\"2013-05-01 20:15:00\""
        + ",\"videoDetail\":[" + detail + "]";
    if (!albumName.empty())
        out += ",\"albumName\":" + usercenter::jsonText(albumName);
    if (entry) {
        out += ",\"imageUrl\":" + usercenter::jsonText(albums::posterUrl(baseUrl, entry->aid, true))
            + ",\"imageVerUrl\":" + usercenter::jsonText(albums::posterUrl(baseUrl, entry->aid, false));
    }
    return out + "}";
}

// Changes the account's subscriptions of the albums asked for.
std::string changeSubscriptions(const httplib::Request& req,
                                void (*change)(std::vector<Subscription>&, long long albumId))
{
    // Both checks come before any change, so a refused request leaves the account's list as it
    // was.
    if (auto refused = usercenter::checkSignature(req))
        return *refused;
    const auto ids = subscriptionIds(req);
    if (!ids)
        return usercenter::refusal(3, "参数错误");
    // Held over the whole loop, so other requests see either none or all of the albums changed.
    // `change` therefore must not lock.
    std::lock_guard lock(g_subscriptionsLock);
    auto& list = g_subscriptions[req.get_param_value("passport")];
    for (const long long id : *ids)
        change(list, id);
    return subscriptionAccepted();
}

// An album already in the list keeps its place and id, and the request is still accepted. New ones
// go to the front, so appending "1,2" leaves album 2 before album 1.
std::string answerAppend(const httplib::Request& req)
{
    return changeSubscriptions(req, [](std::vector<Subscription>& list, long long albumId) {
        if (std::any_of(list.begin(), list.end(), [&](const Subscription& s) { return s.albumId == albumId; }))
            return;
        Subscription subscription;
        subscription.id = ++g_nextSubscriptionId;
        subscription.albumId = albumId;
        list.insert(list.begin(), subscription);
    });
}

// Cancelling an album that is not in the list changes nothing and is accepted too.
std::string answerCancel(const httplib::Request& req)
{
    return changeSubscriptions(req, [](std::vector<Subscription>& list, long long albumId) {
        list.erase(std::remove_if(list.begin(), list.end(), [&](const Subscription& s) { return s.albumId == albumId; }),
                   list.end());
    });
}

// Clears the two values that answerUpdateAlert needs above zero, so the album drops out of the
// alerts but stays subscribed.
std::string answerConsume(const httplib::Request& req)
{
    return changeSubscriptions(req, [](std::vector<Subscription>& list, long long albumId) {
        for (Subscription& s : list)
            if (s.albumId == albumId) {
                s.lastOrder = 0;
                s.newVideos = 0;
            }
    });
}

// Answers one entry per id asked for, in the request's order, with "purchased" telling whether the
// account's list holds that album.
std::string answerCheckStatus(const httplib::Request& req)
{
    if (auto refused = usercenter::checkSignature(req))
        return *refused;
    const auto ids = subscriptionIds(req);
    if (!ids)
        return usercenter::refusal(3, "参数错误");
    std::lock_guard lock(g_subscriptionsLock);
    const auto& list = g_subscriptions[req.get_param_value("passport")];
    std::string albums;
    for (const long long id : *ids) {
        const bool purchased =
            std::any_of(list.begin(), list.end(), [&](const Subscription& s) { return s.albumId == id; });
        albums += (albums.empty() ? "" : ",") + std::string("{\"albumId\":") + std::to_string(id)
            + ",\"purchased\":" + (purchased ? "true" : "false") + "}";
    }
    return subscriptionAccepted(",\"albums\":[" + albums + "]");
}

// Reports only subscriptions with both a last order and new videos above zero; with none the
// "detail" array is empty.
std::string answerUpdateAlert(const httplib::Request& req, const std::string& baseUrl)
{
    if (auto refused = usercenter::checkSignature(req))
        return *refused;
    std::lock_guard lock(g_subscriptionsLock);
    std::string detail;
    for (const Subscription& s : g_subscriptions[req.get_param_value("passport")])
        if (s.lastOrder > 0 && s.newVideos > 0)
            detail += (detail.empty() ? "" : ",") + subscriptionJson(s, baseUrl);
    return subscriptionAccepted(",\"detail\":[" + detail + "]");
}

std::string answerList(const httplib::Request& req, const std::string& baseUrl)
{
    if (auto refused = usercenter::checkSignature(req))
        return *refused;
    // Pages count from 1. A missing, unreadable or negative value becomes 1, for the page size as
    // well.
    const long long page = std::max(1LL, subscriptionNumber(req, "page"));
    const long long size = std::max(1LL, subscriptionNumber(req, "pagesize"));
    std::lock_guard lock(g_subscriptionsLock);
    const auto& list = g_subscriptions[req.get_param_value("passport")];
    std::string entries;
    // Page 2 of size 3 over five subscriptions covers indexes 3 and 4; a page past the end gives
    // an empty list.
    for (long long i = (page - 1) * size; i < std::min<long long>(page * size, (long long)list.size()); ++i)
        entries += (entries.empty() ? "" : ",") + subscriptionJson(list[size_t(i)], baseUrl);
    // The total counts the whole list, not the page, so a client can tell how many pages there
    // are.
    return subscriptionAccepted(",\"total\":" + std::to_string(list.size()) + ",\"detailedlist\":[" + entries + "]");
}

} // namespace

void setSubscriptions(const std::string& passport, const std::vector<Subscription>& subscriptions)
{
    std::lock_guard lock(g_subscriptionsLock);
    g_subscriptions[passport] = subscriptions;
}

// Returns a copy, usable without the lock, and looks up with find so that asking for an unknown
// account does not create it.
std::vector<Subscription> subscriptions(const std::string& passport)
{
    std::lock_guard lock(g_subscriptionsLock);
    auto found = g_subscriptions.find(passport);
    return found == g_subscriptions.end() ? std::vector<Subscription>() : found->second;
}

// Leaves the id counter alone, so later subscriptions keep getting fresh ids; resetSubscriptions
// also sets it back.
void reset()
{
    std::lock_guard lock(g_subscriptionsLock);
    g_subscriptions.clear();
}

namespace {

// Every account's subscriptions as the state folder keeps them, newest first.
void saveSubscriptions(std::vector<state::Record>& records)
{
    std::lock_guard lock(g_subscriptionsLock);
    records.push_back({"next", std::to_string(g_nextSubscriptionId)});
    // The field order is the format loadSubscriptions reads by position: 0 kind, 1 passport, 2 id,
    // 3 album, 4 category, 5 total sets, 6 last order, 7 name, 8 new videos. Change both together.
    for (const auto& [passport, list] : g_subscriptions)
        for (const Subscription& s : list)
            records.push_back({"subscription", passport, std::to_string(s.id), std::to_string(s.albumId),
                               std::to_string(s.catId), std::to_string(s.totalSets), std::to_string(s.lastOrder),
                               s.albumName, std::to_string(s.newVideos)});
}

void loadSubscriptions(const std::vector<state::Record>& records)
{
    std::lock_guard lock(g_subscriptionsLock);
    for (const state::Record& r : records) {
        const std::string kind = state::text(r, 0);
        if (kind == "next") {
            // The counter never moves backwards: a saved 520 makes the next id 521, a saved 400
            // leaves 500 standing.
            g_nextSubscriptionId = std::max(g_nextSubscriptionId, state::number(r, 1));
            continue;
        }
        if (kind != "subscription")
            continue;
        Subscription s;
        s.id = state::number(r, 2);
        s.albumId = state::number(r, 3);
        s.catId = state::number(r, 4, 2);
        s.totalSets = state::number(r, 5, 20);
        s.lastOrder = state::number(r, 6);
        s.albumName = state::text(r, 7);
        s.newVideos = int(state::number(r, 8));
        // Appending at the end keeps the saved order, and adds to whatever the account already
        // holds.
        g_subscriptions[state::text(r, 1)].push_back(s);
    }
}

void resetSubscriptions()
{
    // Must run before the lock below is taken, since reset() locks the same mutex.
    reset();
    std::lock_guard lock(g_subscriptionsLock);
    g_nextSubscriptionId = 500;
}

SAMPLE_SERVICE_STATE(subscriptions, &saveSubscriptions, &loadSubscriptions, &resetSubscriptions);

} // namespace

} // namespace sample::subscriptions

SAMPLE_SERVICE_ROUTES(subscriptions)(httplib::Server& server, const sample::Context& context)
{
    using namespace sample;
    // The two answers that build picture addresses need the base address, so their lambdas keep a
    // pointer to the context, which must outlive the server's handlers.
    const std::pair<const char*, usercenter::Answerer> routes[] = {
        {"/passport/subscribe/append.json", &subscriptions::answerAppend},
        {"/passport/subscribe/cancel.json", &subscriptions::answerCancel},
        {"/passport/subscribe/checkstatus.json", &subscriptions::answerCheckStatus},
        {"/passport/subscribe/consume.json", &subscriptions::answerConsume},
        {"/passport/subscribe/list.json",
         [ctx = &context](const httplib::Request& q) { return subscriptions::answerList(q, ctx->baseUrl); }},
        {"/passport/subscribe/updatealert.json",
         [ctx = &context](const httplib::Request& q) { return subscriptions::answerUpdateAlert(q, ctx->baseUrl); }},
    };
    // Each handler copies its path and answerer, because this table is gone once the function
    // returns.
    for (const auto& [path, answer] : routes)
        server.Get(path, [answer = answer, path = std::string(path)](const httplib::Request& q, httplib::Response& r) {
            // Appending, cancelling and consuming change what is stored.
            if (path.ends_with("/append.json") || path.ends_with("/cancel.json") || path.ends_with("/consume.json"))
                usercenter::serveChange(q, r, answer);
            else
                usercenter::serve(q, r, answer);
        });
}
