// Start-up and channel endpoints of the sample service's open API.
#include "routes/startup.h"
#include "routes/homepage.h"

#include "SampleService.h"

#include <httplib.h>

#include <cctype>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <vector>

namespace sample::startup {

namespace {

std::mutex g_lock;
std::vector<std::string> g_log;
std::map<std::string, int> g_failures;

// Logs the request; answers whether it is to fail.
bool record(const httplib::Request& req, httplib::Response& res)
{
    // Answers close their connections so that the service stops at once.
    res.set_header("Connection", "close");
    std::lock_guard lock(g_lock);
    g_log.push_back(req.path);
    if (req.has_param("cateCode"))
        g_log.push_back(req.path + "?cateCode=" + req.get_param_value("cateCode"));
    auto found = g_failures.find(req.path);
    if (found == g_failures.end() || found->second == 0)
        found = g_failures.find(req.path + "?cateCode=" + req.get_param_value("cateCode"));
    if (found != g_failures.end() && found->second > 0) {
        --found->second;
        res.status = 500;
        res.set_content("failing on purpose", "text/plain");
        return true;
    }
    return false;
}

void json(httplib::Response& res, const std::string& body)
{
    res.set_content(body, "application/json; charset=utf-8");
}

// Every byte but letters, digits and "-._~" as %XX, for a value inside an address.
std::string percentEncoded(const std::string& text)
{
    static const char* hex = "0123456789ABCDEF";
    std::string out;
    for (unsigned char c : text) {
        if (std::isalnum(c) || c == '-' || c == '.' || c == '_' || c == '~') {
            out += char(c);
        } else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}

// The switches; the singing-contest entry's icon is a picture of the
// service, and its list opens the contest page (action 1.20) on the
// service's introduction and control-panel pages.
std::string switchesAnswer(const std::string& base)
{
    const std::string contest = "qva://action.cmd?action=1.20&urls=" + percentEncoded(base + "/static/web/contest-intro.html")
        + "," + percentEncoded(base + "/static/web/contest-panel.html") + "&ex3=" + percentEncoded("Quma歌会");
    return R"({"status": 200, "data": {
  "videoPlayModes": {"limitPlayMode": 7},
  "advertises": {"advertises": 1},
  "inAppHttpserver": {"playViaLocalserver": true},
  "bannerAdvertises": {"openbannerAds": 0},
  "frontAdvertises": {"openfrontAds": 1, "frontAdsovertime": 8},
  "startPicAdvertises": {"openstartPicAds": 0, "startPicAdsTime": 4},
  "stopAdvertises": {"openstopAds": 0},
  "advertise3gs": {"advertise3g": 1},
  "freeFlows": {"freeMasterFlow": 0},
  "CUfreeFlowsAll": {"bufferLengthCtrl": "30", "businessTips": "1", "CUfreeMasterFlowAll": 0},
  "doorChains": {"doorChain": 3600},
  "uploadDatas": {"uploadDataTime": 120},
  "specialTopic": {"topicCtrl": 1},
  "vocRockCtrl": {"vocRock": 1, "iconURLforPad": ")"
        + base + R"(/static/contest-entry.png", "listUrlCtrlforPad": ")" + contest + R"("},
  "globalSoCtrl": {"all": 2, "ds": "film", "ugc": 1}
}})";
}

// A 1 x 1 PNG.
const unsigned char kPng[] = {0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x48,
                              0x44, 0x52, 0x00, 0x00, 0x00, 0x01, 0x00, 0x00, 0x00, 0x01, 0x08, 0x06, 0x00, 0x00,
                              0x00, 0x1f, 0x15, 0xc4, 0x89, 0x00, 0x00, 0x00, 0x0d, 0x49, 0x44, 0x41, 0x54, 0x78,
                              0x9c, 0x63, 0xf8, 0xcf, 0xc0, 0xf0, 0x1f, 0x00, 0x05, 0x00, 0x01, 0xff, 0x89, 0x99,
                              0x3d, 0x1d, 0x00, 0x00, 0x00, 0x00, 0x49, 0x45, 0x4e, 0x44, 0xae, 0x42, 0x60, 0x82};
const char* kIconDate = "Sat, 01 Aug 2026 10:00:00 GMT";

// Each channel with filters recommends shortcuts to its own body filters
// (routes of /mobile/category/list.json below): the first one clears them,
// each other one is a choice of one of its rows. The films channel has a
// dozen, more than one row can show.
std::string recommendedFilters(const std::string& code)
{
    static const std::map<std::string, std::vector<const char*>> names = {
        {"100", {"全部", "喜剧", "内地", "动作", "爱情", "科幻", "悬疑", "动画", "香港", "战争", "家庭", "纪录"}},
        {"101", {"全部", "剧情", "爱情", "悬疑", "家庭", "喜剧", "年代", "内地", "台湾"}},
        {"106", {"全部", "真人秀", "音乐", "访谈", "美食"}},
        {"115", {"全部", "儿童", "冒险", "奇幻", "海外"}},
        {"122", {"全部", "时事", "民生", "科技"}},
    };
    const auto found = names.find(code);
    if (found == names.end())
        return "[]";
    std::string out = "[";
    for (const char* name : found->second)
        out += std::string(out.size() > 1 ? ", " : "") + "{\"cateValue\": \"" + name + "\", \"searchKey\": \"" + name + "\"}";
    return out + "]";
}

std::string channel(const std::string& base, const std::string& code, const std::string& name,
                    const std::string& layout, bool withFilters)
{
    std::string out = "{\"cateCode\": \"" + code + "\", \"name\": \"" + name + "\", \"layout\": \"" + layout
        + "\", \"cid\": \"" + code + "\", \"icon\": \"" + base + "/upload/clientapp/channelicon/c" + code + ".png\"";
    if (withFilters)
        out += ", \"cate_api\": \"" + base + "/mobile/category/list.json?cateCode=" + code + "&\"";
    out += ", \"common_cate\": " + recommendedFilters(code) + "}";
    return out;
}

} // namespace

std::vector<std::string> requestLog()
{
    std::lock_guard lock(g_lock);
    return g_log;
}

void resetRequestLog()
{
    std::lock_guard lock(g_lock);
    g_log.clear();
    g_failures.clear();
}

void failNext(const std::string& path, int count)
{
    std::lock_guard lock(g_lock);
    g_failures[path] = count;
}

} // namespace sample::startup

using namespace sample::startup;

SAMPLE_SERVICE_ROUTES(startup)(httplib::Server& server, const sample::Context& context)
{
    const sample::Context* ctx = &context;
    server.Get("/mobile/control/switch.json", [ctx](const httplib::Request& req, httplib::Response& res) {
        if (!record(req, res))
            json(res, switchesAnswer(ctx->baseUrl));
    });
    server.Get("/mobile_user/device/clientconf.json", [](const httplib::Request& req, httplib::Response& res) {
        if (!record(req, res))
            json(res, R"({"status": 200, "data": {"iplimit": 1, "thirdg": 0}})");
    });
    server.Get("/mobile_user/version/checkver.json", [](const httplib::Request& req, httplib::Response& res) {
        if (!record(req, res))
            json(res, R"({"status": 200, "data": {"upgrade": 1, "updatetip": "新版本", "updateurl": "http://127.0.0.1/app", "latestver": "3.7"}})");
    });
    server.Get("/mobile_stat/stat/bdstat.json", [](const httplib::Request& req, httplib::Response& res) {
        if (!record(req, res))
            json(res, R"({"status": 200, "data": {}})");
    });
    // The loading page of the launches to come: the start-up advert's
    // picture, half the page's size.
    server.Get("/mobile/loading/list.json", [ctx](const httplib::Request& req, httplib::Response& res) {
        if (!record(req, res))
            json(res, R"({"status": 200, "data": {"loadings": [{"id": 5, "type": 1, "status": 1, "url": ")" + ctx->baseUrl
                          + R"(/adverts/media/open.png", "begin_time": "2013-05-01 00:00:00", "end_time": "2099-12-31 23:59:59"}]}})");
    });
    // The channels of the client's built-in list, named as it names them:
    // home (0), films (100), series (101), variety (106), animation (115),
    // news (122) and live TV (9002); all but the home and live channels have
    // filters.
    server.Get("/mobile/channel/list.json", [ctx](const httplib::Request& req, httplib::Response& res) {
        if (record(req, res))
            return;
        json(res, "{\"status\": 200, \"data\": {\"cateCodes\": [" + channel(ctx->baseUrl, "0", "推荐", "1", false) + ","
                      + channel(ctx->baseUrl, "100", "电影", "2", true) + "," + channel(ctx->baseUrl, "101", "电视剧", "2", true)
                      + "," + channel(ctx->baseUrl, "106", "综艺", "1", true) + "," + channel(ctx->baseUrl, "115", "动漫", "2", true)
                      + "," + channel(ctx->baseUrl, "122", "新闻", "1", true) + "," + channel(ctx->baseUrl, "9002", "直播", "1", false)
                      + "]}}");
    });
    server.Get("/mobile/column/list.json", [ctx](const httplib::Request& req, httplib::Response& res) {
        if (record(req, res))
            return;
        const std::string code = req.get_param_value("cateCode");
        if (code == "0") {
            json(res, sample::homepage::homeColumns(ctx->baseUrl));
            return;
        }
        const std::string url = ctx->baseUrl + "/mobile/column/videos.json?";
        json(res, "{\"status\": 200, \"data\": {\"columns\": [{\"name\": \"焦点\", \"layout\": \"4\", \"columnId\": \"" + code
                      + "1\", \"columnType\": \"2\", \"video_url\": \"" + url + "\"}, {\"name\": \"热播\", \"layout\": \"5\", \"columnId\": \""
                      + code + "2\", \"columnType\": \"1\", \"video_url\": \"" + url + "\"}]}}");
    });
    // Every channel sorts and filters by area and, but for the home and live
    // channels, by genre; films and series by more areas (a channel's body
    // rows are what its recommended filters stand for).
    server.Get("/mobile/category/list.json", [](const httplib::Request& req, httplib::Response& res) {
        if (record(req, res))
            return;
        if (req.get_param_value("cateCode") == "100") {
            json(res, R"({"status": 200, "data": {"categorys": [
            {"cateName": "排序", "cateAlias": "o", "cateValues": ["最新", "最热"], "searchKeys": ["1", "2"], "defaultKeys": "2"},
            {"cateName": "地区", "cateAlias": "area", "cateValues": ["全部", "内地", "香港", "海外"], "searchKeys": ["0", "5", "6", "7"], "defaultKeys": "0"},
            {"cateName": "类型", "cateAlias": "cat", "cateValues": ["全部", "喜剧", "动作", "爱情", "科幻", "悬疑", "动画", "战争", "家庭", "纪录"],
             "searchKeys": ["0", "101", "102", "103", "104", "105", "106", "107", "108", "109"], "defaultKeys": "0"}]}})");
            return;
        }
        if (req.get_param_value("cateCode") == "101") {
            json(res, R"({"status": 200, "data": {"categorys": [
            {"cateName": "排序", "cateAlias": "o", "cateValues": ["最新", "最热"], "searchKeys": ["1", "2"], "defaultKeys": "2"},
            {"cateName": "地区", "cateAlias": "area", "cateValues": ["全部", "内地", "香港", "台湾", "海外"], "searchKeys": ["0", "5", "6", "8", "7"], "defaultKeys": "0"},
            {"cateName": "类型", "cateAlias": "cat", "cateValues": ["全部", "剧情", "爱情", "悬疑", "古装", "家庭", "喜剧", "年代"],
             "searchKeys": ["0", "201", "202", "203", "204", "205", "206", "207"], "defaultKeys": "0"}]}})");
            return;
        }
        const std::string code = req.get_param_value("cateCode");
        const char* genres = code == "106" ? R"("cateValues": ["全部", "真人秀", "音乐", "访谈", "美食"], "searchKeys": ["0", "301", "302", "303", "304"])"
            : code == "115" ? R"("cateValues": ["全部", "儿童", "冒险", "奇幻", "喜剧"], "searchKeys": ["0", "401", "402", "403", "404"])"
            : code == "122" ? R"("cateValues": ["全部", "时事", "民生", "科技"], "searchKeys": ["0", "501", "502", "503"])"
                            : nullptr;
        const char* areas = code == "115" ? R"("cateValues": ["全部", "内地", "海外"], "searchKeys": ["0", "5", "7"])"
                                          : R"("cateValues": ["全部", "内地"], "searchKeys": ["0", "5"])";
        json(res, std::string(R"({"status": 200, "data": {"categorys": [
            {"cateName": "排序", "cateAlias": "o", "cateValues": ["最新", "最热"], "searchKeys": ["1", "2"], "defaultKeys": "2"},
            {"cateName": "地区", "cateAlias": "area", )") + areas + R"(, "defaultKeys": "0"})"
                      + (genres ? std::string(R"(,
            {"cateName": "类型", "cateAlias": "cat", )") + genres + R"(, "defaultKeys": "0"})" : std::string()) + "]}}");
    });
    // A channel's icon is its own picture of data/static/channelicon when it
    // has one, else the common one: a square over a transparent lower part,
    // so the bar's title under it stays readable; a tiny stand-in if the
    // picture is missing.
    const auto readIcon = [](const std::string& path) {
        std::ifstream file(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
    };
    std::string icon = readIcon(context.dataDir + "/static/channelicon@2x.png");
    if (icon.empty())
        icon.assign(reinterpret_cast<const char*>(kPng), sizeof(kPng));
    auto icons = std::make_shared<std::map<std::string, std::string>>();
    // Each in its normal ("_11") and highlighted ("_12") form; the plain
    // name is the normal form.
    for (const std::string code : {"c0", "c100", "c101", "c106", "c115", "c122", "c9002"})
        for (const std::string form : {"_11", "_12"})
            if (std::string picture = readIcon(context.dataDir + "/static/channelicon/" + code + form + ".png");
                !picture.empty()) {
                if (form == "_11")
                    (*icons)[code + ".png"] = picture;
                (*icons)[code + form + ".png"] = std::move(picture);
            }
    server.Get(R"(/upload/clientapp/channelicon/(.*))", [icon, icons](const httplib::Request& req, httplib::Response& res) {
        if (record(req, res))
            return;
        res.set_header("Last-Modified", kIconDate);
        if (req.get_header_value("If-Modified-Since") == kIconDate) {
            res.status = 304;
            return;
        }
        // The client asks for the "@2x" form of the address it was given.
        std::string name = req.matches[1].str();
        if (const size_t at = name.find("@2x."); at != std::string::npos)
            name.erase(at, 3);
        const auto own = icons->find(name);
        res.set_content(own == icons->end() ? icon : own->second, "image/png");
    });
}
