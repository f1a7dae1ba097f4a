// Fixture answers of the endpoint sets (data/endpoints/). Every request is
// recorded with its decoded parameters. Special answers:
//   - "$SERVICE" in a fixture is the service's own address;
//   - the comment posting keeps the comment without the blanks around it
//     (in the state folder too) and answers status 1: the album's list
//     begins with it, newest first; one of blanks alone answers status 0;
//   - the comment list of album 4545 holds 45 comments and answers the page
//     asked for by "start" and "size"; album 4500 has none; every album of
//     the catalogue has a few of its own, made from its facts; the fixture
//     answers for albums the catalogue does not hold;
//   - the exact and the video search answer generated results for the
//     keywords of routes/search.h (video searches can be made to fail);
//     an outside video's play information is a web page of the service;
//   - a live channel's guide is "live-guide-<tvId>.json" when there is
//     one, else "live-guide.json";
//   - the push endpoint answers {"status": 200}, the feedback endpoint
//     too, or a message's link list (routes/pushdetails.h).
// The play permission of the store is answered by the older route set.
#include "routes/endpoints.h"
#include "routes/albums.h"
#include "routes/homepage.h"
#include "routes/pushdetails.h"
#include "routes/search.h"

#include "SampleService.h"
#include "SampleState.h"
#include "routes/usercenter.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <map>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace sample::endpoints {

namespace {

std::mutex g_lock;
std::vector<ReceivedRequest> g_requests;
// Path endings whose next requests answer 500, with how many still fail.
std::map<std::string, int> g_failures;

bool endsWith(const std::string& path, const std::string& suffix)
{
    return path.size() >= suffix.size() && path.compare(path.size() - suffix.size(), suffix.size(), suffix) == 0;
}

void record(const httplib::Request& req)
{
    ReceivedRequest r{req.method, req.path, {}};
    for (const auto& [name, value] : req.params)
        r.params.emplace(name, value);
    std::lock_guard lock(g_lock);
    g_requests.push_back(std::move(r));
}

// A comment users posted, kept by the album (or video) it was posted on.
struct PostedComment {
    std::string passport;
    std::string nickname;
    std::string content;
    long long timeMs = 0;
};
std::mutex g_commentsLock;
std::map<std::string, std::vector<PostedComment>> g_posted; // newest first

// The album a comment list or posting is about ("subobjid"), or its video
// ("objid") when it names no album.
std::string commentSubject(const httplib::Request& req)
{
    const std::string album = req.get_param_value("subobjid");
    return !album.empty() && album != "0" ? album : "video " + req.get_param_value("objid");
}

// A comment's text without the blanks around it, as the list shows it.
std::string trimmedComment(const std::string& text)
{
    const char* const blanks = " \t\r\n";
    const size_t from = text.find_first_not_of(blanks);
    return from == std::string::npos ? std::string() : text.substr(from, text.find_last_not_of(blanks) + 1 - from);
}

// Keeps the posted comment; false (nothing kept) when it holds no words.
bool postComment(const httplib::Request& req)
{
    PostedComment comment;
    comment.passport = req.get_param_value("passport");
    comment.content = trimmedComment(req.get_param_value("content"));
    if (comment.content.empty())
        return false;
    const auto account = sample::usercenter::findAccount(comment.passport);
    comment.nickname = account ? account->nickname : comment.passport.substr(0, comment.passport.find('@'));
    comment.timeMs = std::chrono::duration_cast<std::chrono::milliseconds>(
                         std::chrono::system_clock::now().time_since_epoch())
                         .count();
    {
        std::lock_guard lock(g_commentsLock);
        auto& list = g_posted[commentSubject(req)];
        list.insert(list.begin(), comment);
    }
    sample::state::changed();
    return true;
}

std::vector<PostedComment> postedComments(const std::string& subject)
{
    std::lock_guard lock(g_commentsLock);
    const auto found = g_posted.find(subject);
    return found == g_posted.end() ? std::vector<PostedComment>() : found->second;
}

std::string postedCommentJson(const PostedComment& c, const std::string& baseUrl)
{
    const std::time_t seconds = std::time_t(c.timeMs / 1000);
    std::tm local{};
    localtime_r(&seconds, &local);
    char when[32];
    std::strftime(when, sizeof when, "%Y-%m-%d %H:%M", &local);
    using sample::usercenter::jsonText;
    return "{\"content\": " + jsonText(c.content) + ", \"time\": " + std::to_string(c.timeMs)
        + ", \"createTime\": " + jsonText(when) + ", \"nickname\": " + jsonText(c.nickname)
        + ", \"smallphoto\": " + jsonText(baseUrl + "/static/avatar.png") + "}";
}

void saveComments(std::vector<sample::state::Record>& records)
{
    std::lock_guard lock(g_commentsLock);
    for (const auto& [subject, list] : g_posted)
        for (const PostedComment& c : list)
            records.push_back({"comment", subject, c.passport, c.nickname, c.content, std::to_string(c.timeMs)});
}

void loadComments(const std::vector<sample::state::Record>& records)
{
    using namespace sample::state;
    std::lock_guard lock(g_commentsLock);
    // Earlier runs kept comments as they were typed: they come back trimmed.
    for (const Record& r : records)
        if (const std::string content = trimmedComment(text(r, 4)); text(r, 0) == "comment" && !content.empty())
            g_posted[text(r, 1)].push_back(PostedComment{text(r, 2), text(r, 3), content, number(r, 5)});
}

void resetComments()
{
    std::lock_guard lock(g_commentsLock);
    g_posted.clear();
}

SAMPLE_SERVICE_STATE(comments, &saveComments, &loadComments, &resetComments);

// What viewers say of a catalogue album, made from what the catalogue
// tells of it: its title, director, first actor, year, first category,
// description and area. Each album has a few, each of another kind.
constexpr int kCommentKinds = 8;
std::string catalogueComment(const sample::albums::ShelfAlbum& a, int kind)
{
    const std::string title = "《" + a.title + "》";
    switch (kind % kCommentKinds) {
    case 0:
        return title + "画面太好看了，每一帧都能当壁纸。";
    case 1:
        return a.director + "导演的节奏一向稳，这一部也不例外。";
    case 2:
        return "冲着" + (a.actors.empty() ? std::string("主演") : a.actors.front()) + "来的，演得很自然，像身边的人一样。";
    case 3:
        return std::to_string(a.year) + "年的作品，现在看一点也不过时。";
    case 4:
        return a.categories.substr(0, a.categories.find("，")) + "题材里算拍得用心的，推荐给家里人一起看。";
    case 5:
        return "“" + a.description + "”看完觉得这句简介一点不夸张。";
    case 6:
        return a.cid == 1 ? title + "看完意犹未尽，结局让我想了很久。" : "一口气追完" + title + "，越往后越好看。";
    default:
        return "第二遍看才发现好多细节，" + a.area + "的作品很少拍得这么细腻。";
    }
}
const char* const kCommentNames[] = {"江边看客", "晚风", "小石头", "追剧的猫", "渡口阿婆", "北窗", "半杯茶", "夜航船"};

// A fixture's comment list with the comments users posted on the album
// put before its own.
std::string withPostedComments(const httplib::Request& req, std::string body, const std::string& baseUrl)
{
    const std::vector<PostedComment> posted = postedComments(commentSubject(req));
    const std::string listKey = "\"list\": [";
    const size_t list = body.find(listKey);
    if (posted.empty() || list == std::string::npos)
        return body;
    std::string own;
    for (const PostedComment& c : posted)
        own += postedCommentJson(c, baseUrl) + ", ";
    body.insert(list + listKey.size(), own);
    const std::string countKey = "\"allCount\": \"";
    if (const size_t count = body.find(countKey); count != std::string::npos) {
        const size_t from = count + countKey.size();
        const size_t to = body.find('"', from);
        body.replace(from, to - from, std::to_string(std::atoi(body.c_str() + from) + int(posted.size())));
    }
    return body;
}

// The generated comment list of the albums above, after the comments users
// posted on the album, or empty for albums the catalogue does not hold (the
// fixture answers them, with the posted comments first).
std::string generatedComments(const httplib::Request& req, const std::string& baseUrl)
{
    const std::string aid = req.get_param_value("subobjid");
    const int number = std::atoi(aid.c_str());
    const auto album = number > 0 ? sample::albums::catalogueAlbum(number) : std::nullopt;
    if (aid != "4545" && aid != "4500" && !album)
        return {};
    const std::vector<PostedComment> posted = postedComments(commentSubject(req));
    const int own = int(posted.size());
    // Albums with numbers close together still differ in how many comments,
    // of which kinds, by whom.
    const unsigned mixed = unsigned(number) * 2654435761u;
    const int total = own + (aid == "4545" ? 45 : album ? 4 + int(mixed >> 8) % 5 : 0);
    const int start = std::max(0, std::atoi(req.get_param_value("start").c_str()));
    const int size = std::max(0, std::atoi(req.get_param_value("size").c_str()));
    std::ostringstream out;
    out << R"({"status": 1, "data": {"allCount": ")" << total << R"(", "list": [)";
    for (int at = start; at < std::min(total, start + size); ++at) {
        out << (at == start ? "" : ",");
        if (at < own) {
            out << postedCommentJson(posted[size_t(at)], baseUrl);
            continue;
        }
        const int i = at - own;
        if (album)
            out << R"({"content": )" << sample::usercenter::jsonText(catalogueComment(*album, int(mixed >> 12) + i))
                << R"(, "time": )" << 1368142200000LL - i * 5400000LL << R"(, "createTime": ")" << i + 1
                << R"(小时前", "nickname": ")" << kCommentNames[(int(mixed >> 16) + 3 * i) % 8] << R"(", "smallphoto": ")"
                << baseUrl << R"(/static/avatar.png"})";
        else
            out << R"({"content": "Comment )" << i + 1 << R"(", "time": 1368142200000, "createTime": "today", "nickname": "viewer)"
                << i + 1 << R"("})";
    }
    out << "]}}";
    return out.str();
}

std::string readFixture(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

// The guide of a live channel that has one of its own
// ("live-guide-<tvId>.json"); empty for any other request.
std::string ownGuideOf(const httplib::Request& req, const std::string& folder)
{
    const std::string tvId = req.get_param_value("tvId");
    if (!req.path.ends_with("/LiveDetail.json") || tvId.empty() || tvId.size() > 9
        || !std::all_of(tvId.begin(), tvId.end(), [](char c) { return c >= '0' && c <= '9'; }))
        return {};
    return folder + "live-guide-" + tvId + ".json";
}

// A guide fixture answers for the day of its "time"; asked for another day
// ("idate", year-month-day), its programmes start on that day, each name
// followed by that day's edition, so that every day has a list of its own
// and none of another day's programmes is on air now.
std::string guideForDay(std::string body, const std::string& idate)
{
    int year = 0, month = 0, day = 0;
    if (std::sscanf(idate.c_str(), "%d-%d-%d", &year, &month, &day) != 3 || month < 1 || month > 12 || day < 1
        || day > 31)
        return body;
    char date[16];
    std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, day);
    const std::string timeKey = "\"time\": \"";
    const size_t time = body.find(timeKey);
    if (time == std::string::npos || body.compare(time + timeKey.size(), 10, date) == 0)
        return body;
    const std::string fixtureDay = body.substr(time + timeKey.size(), 10);
    const size_t menu = body.find("\"menu\"");
    if (menu == std::string::npos)
        return body;
    const std::string edition = "（" + std::to_string(month) + "月" + std::to_string(day) + "日）";
    const std::string startKey = "\"startDate\": \"" + fixtureDay;
    for (size_t at = body.find(startKey, menu); at != std::string::npos; at = body.find(startKey, at))
        body.replace(at + startKey.size() - fixtureDay.size(), fixtureDay.size(), date);
    const std::string nameKey = "\"name\": \"";
    for (size_t at = body.find(nameKey, menu); at != std::string::npos; at = body.find(nameKey, at)) {
        const size_t end = body.find('"', at + nameKey.size());
        if (end == std::string::npos)
            break;
        body.insert(end, edition);
        at = end + edition.size();
    }
    return body;
}

} // namespace

ReceivedRequest lastRequest(const std::string& pathSuffix)
{
    std::lock_guard lock(g_lock);
    for (auto it = g_requests.rbegin(); it != g_requests.rend(); ++it)
        if (it->path.size() >= pathSuffix.size()
            && it->path.compare(it->path.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) == 0)
            return *it;
    return {};
}

std::vector<ReceivedRequest> requestsOn(const std::string& pathSuffix)
{
    std::vector<ReceivedRequest> found;
    std::lock_guard lock(g_lock);
    for (const ReceivedRequest& r : g_requests)
        if (r.path.size() >= pathSuffix.size()
            && r.path.compare(r.path.size() - pathSuffix.size(), pathSuffix.size(), pathSuffix) == 0)
            found.push_back(r);
    return found;
}

void failNext(const std::string& pathSuffix, int count)
{
    std::lock_guard lock(g_lock);
    g_failures[pathSuffix] = count;
}

bool takeFailure(const std::string& path)
{
    std::lock_guard lock(g_lock);
    for (auto& [suffix, left] : g_failures)
        if (left > 0 && endsWith(path, suffix)) {
            --left;
            return true;
        }
    return false;
}

void resetRequests()
{
    {
        std::lock_guard lock(g_lock);
        g_requests.clear();
        g_failures.clear();
    }
    resetComments();
}

} // namespace sample::endpoints

SAMPLE_SERVICE_ROUTES(endpoints)(httplib::Server& server, const sample::Context& context)
{
    using sample::endpoints::readFixture;
    using sample::endpoints::record;
    const std::string folder = context.dataDir + "/endpoints/";
    const std::pair<const char*, const char*> fixtures[] = {
        {R"(/search2/keyword/album\.json)", "search-albums.json"},
        {R"(/search2/keyword/video\.json)", "search-videos.json"},
        {R"(/searcher/hot\.json)", "hot-words.json"},
        {R"(/searcher/hint\.json)", "hint-words.json"},
        {R"(/tv_live/live/liveBroadcast\.json)", "live-list.json"},
        {R"(/tv_live/live/LiveDetail\.json)", "live-guide.json"},
        {R"(/comment/reply/list\.do)", "comments.json"},
        {R"(/comment/user/entries\.-15-gbk-[0-9]+-[0-9]+-0-[0-9]+\.html)", "critics.json"},
        {R"(/movie/top(50)?/views/(all|daily|weekly|monthly)\.json)", "rank-movie.json"},
        {R"(/teleplay/top(50)?/views/(all|daily|weekly|monthly)\.json)", "rank-teleplay.json"},
        {R"(/animation/top(50)?/views/(all|daily|weekly|monthly)\.json)", "rank-animation.json"},
        {R"(/search2/recommend\.json)", "recommend.json"},
        {R"(/m/subject/api/list)", "themes.json"},
        {R"(/mobile/api/(channel|jsp|videoAlbumList|tvhome|topics|listtopic|listtype|suggest)\.action)",
         "channel.json"},
        {R"(/yule/+client/(tv|tvnews)/[a-z]+\.action)", "channel.json"},
    };
    const sample::Context* ctx = &context;
    for (const auto& [pattern, file] : fixtures) {
        const std::string path = folder + file;
        const bool themes = std::string(file) == "themes.json";
        server.Get(pattern, [path, folder, themes, ctx](const httplib::Request& req, httplib::Response& res) {
            record(req);
            // Closed after the answer, so that a stopping service never waits for idle connections.
            res.set_header("Connection", "close");
            // A page of nine themes is the home page's strip, with pictures of the service.
            if (const std::string comments = sample::endpoints::generatedComments(req, ctx->baseUrl); !comments.empty()) {
                res.set_content(comments, "application/json; charset=utf-8");
                return;
            }
            if ((req.path.ends_with("/keyword/video.json") && sample::search::takeVideoSearchFailure())
                || sample::endpoints::takeFailure(req.path)) {
                res.status = 500;
                res.set_content("failing on purpose", "text/plain");
                return;
            }
            const std::string generated = req.path.ends_with("/album.json")   ? sample::search::exactAnswer(req.params, ctx->baseUrl)
                                          : req.path.ends_with("/video.json") ? sample::search::videosAnswer(req.params, ctx->baseUrl)
                                          : req.path.ends_with("/hint.json")  ? sample::search::hintsAnswer(req.params)
                                                                              : std::string();
            if (!generated.empty()) {
                res.set_content(generated, "application/json; charset=utf-8");
                return;
            }
            if (themes && req.get_param_value("pageSize") == "9") {
                res.set_content(sample::homepage::homeThemes(ctx->baseUrl), "application/json; charset=utf-8");
                return;
            }
            // "$SERVICE" in a fixture stands for the service's own address.
            std::string body = readFixture(sample::endpoints::ownGuideOf(req, folder));
            if (body.empty())
                body = readFixture(path);
            for (size_t at = body.find("$SERVICE"); at != std::string::npos; at = body.find("$SERVICE", at))
                body.replace(at, 8, ctx->baseUrl);
            if (req.path.ends_with("/reply/list.do"))
                body = sample::endpoints::withPostedComments(req, body, ctx->baseUrl);
            if (req.path.ends_with("/LiveDetail.json"))
                body = sample::endpoints::guideForDay(std::move(body), req.get_param_value("idate"));
            res.set_content(body, "application/json; charset=utf-8");
        });
    }
    server.Get(R"(/video/webVideoInfo/(\d+)\.json)", [ctx](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_header("Connection", "close");
        res.set_content(sample::search::outsidePlayInfo(std::atoi(req.matches[1].str().c_str()), ctx->baseUrl),
                        "application/json; charset=utf-8");
    });
    server.Get(R"(/mobile_user/push/uploadtoken\.json)", [](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_header("Connection", "close");
        res.set_content(R"({"status": 200})", "application/json; charset=utf-8");
    });
    server.Get(R"(/mobile_user/push/callback\.json)",
               [dataDir = context.dataDir](const httplib::Request& req, httplib::Response& res) {
                   record(req);
                   res.set_header("Connection", "close");
                   res.set_content(sample::pushdetails::feedbackAnswer(dataDir, req.params),
                                   "application/json; charset=utf-8");
               });
    server.Post(R"(/mobile_user/user/feedback\.json)", [](const httplib::Request& req, httplib::Response& res) {
        record(req);
        res.set_content(R"({"status": 200})", "application/json; charset=utf-8");
    });
    server.Post("/uservideo/reply/save.do", [](const httplib::Request& req, httplib::Response& res) {
        record(req);
        if (sample::endpoints::takeFailure(req.path)) {
            res.status = 500;
            res.set_content("failing on purpose", "text/plain");
            return;
        }
        // A comment of blanks alone is refused, not kept.
        res.set_content(sample::endpoints::postComment(req) ? R"({"status": 1})" : R"({"status": 0})",
                        "application/json; charset=utf-8");
    });
}
