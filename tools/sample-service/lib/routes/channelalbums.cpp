#include "routes/channelalbums.h"
#include "routes/albums.h"

#include "SampleService.h"
#include "routes/pictures.h"

#include <httplib.h>

#include <algorithm>
#include <cstdint>
#include <mutex>
#include <sstream>
#include <vector>

namespace sample::channelalbums {

namespace {

std::mutex g_lock;
std::map<std::string, std::string> g_last;
int g_count = 0;
int g_columnCount = 0;
int g_failures = 0;
constexpr int kColumnVideos = 9;

using sample::albums::ShelfAlbum;

// The catalogue's word for each genre key of the channels' filter rows
// (routes/startup.cpp): the films' keys run from 101, the series' from 201,
// variety's from 301, animation's from 401, news' from 501.
const std::map<std::string, std::string>& genreWords()
{
    static const std::map<std::string, std::string> words = {
        {"101", "喜剧"}, {"102", "动作"}, {"103", "爱情"}, {"104", "科幻"}, {"105", "悬疑"}, {"106", "动画"},
        {"107", "战争"}, {"108", "家庭"}, {"109", "纪录"}, {"201", "剧情"}, {"202", "爱情"}, {"203", "悬疑"},
        {"204", "古装"}, {"205", "家庭"}, {"206", "喜剧"}, {"207", "年代"}, {"301", "真人秀"}, {"302", "音乐"},
        {"303", "访谈"}, {"304", "美食"}, {"401", "儿童"}, {"402", "冒险"}, {"403", "奇幻"}, {"404", "喜剧"},
        {"501", "时事"}, {"502", "民生"}, {"503", "科技"}};
    return words;
}

// Whether a filter's key is unset: absent, or "0" for all.
bool unset(const std::string& key)
{
    return key.empty() || key == "0";
}

bool matchesGenre(const ShelfAlbum& a, const std::string& key)
{
    if (unset(key))
        return true;
    const auto word = genreWords().find(key);
    if (word == genreWords().end())
        return false;
    // The catalogue parts its categories with a full-width comma.
    static const std::string comma = "，";
    for (size_t from = 0;;) {
        const size_t to = a.categories.find(comma, from);
        if (a.categories.substr(from, to == std::string::npos ? std::string::npos : to - from) == word->second)
            return true;
        if (to == std::string::npos)
            return false;
        from = to + comma.size();
    }
}

// The area keys of the filter rows; "7" (海外) is every area outside them.
bool matchesArea(const ShelfAlbum& a, const std::string& key)
{
    static const std::map<std::string, std::string> areas = {{"5", "内地"}, {"6", "香港"}, {"8", "台湾"}};
    if (unset(key))
        return true;
    if (key == "7")
        return std::none_of(areas.begin(), areas.end(), [&](const auto& area) { return area.second == a.area; });
    const auto area = areas.find(key);
    return area != areas.end() && area->second == a.area;
}

// The shelf's albums a request asks for: those of its channel ("cateCode";
// the home channel's "0" or none lists the whole shelf) that match its
// genre ("cat"), area and year, newest first for the order "1", best rated
// first for "3", else in the shelf's order.
std::vector<const ShelfAlbum*> albumsAskedFor(const httplib::Request& req)
{
    const std::string channel = req.get_param_value("cateCode");
    const std::string genre = req.get_param_value("cat");
    const std::string area = req.get_param_value("area");
    const std::string year = req.get_param_value("year");
    std::vector<const ShelfAlbum*> out;
    for (const ShelfAlbum& a : sample::albums::shelf())
        if ((unset(channel) || a.channel == channel) && matchesGenre(a, genre) && matchesArea(a, area)
            && (unset(year) || std::to_string(a.year) == year))
            out.push_back(&a);
    const std::string order = req.get_param_value("o");
    if (order == "1")
        std::stable_sort(out.begin(), out.end(), [](const ShelfAlbum* x, const ShelfAlbum* y) { return x->year > y->year; });
    else if (order == "3")
        std::stable_sort(out.begin(), out.end(), [](const ShelfAlbum* x, const ShelfAlbum* y) { return x->score > y->score; });
    return out;
}

// A 24-bit picture of a diagonal gradient in a colour chosen by the number,
// with a light disc, as BMP.
std::string posterPicture(int number, int w, int h)
{
    static const uint8_t palette[][3] = {{30, 90, 170}, {170, 60, 40}, {40, 130, 70},
                                         {120, 70, 160}, {200, 140, 30}, {20, 120, 130}};
    const uint8_t* base = palette[number % 6];
    const double cx = w * 0.7, cy = h * 0.35, r = w * 0.16;
    return sample::pictures::bitmap(w, h, [&](int x, int y, uint8_t* rgb) {
        const double t = double(x + y) / double(w + h);
        const double shade = 1.4 - t; // lighter at the top left
        const bool disc = (x - cx) * (x - cx) + (y - cy) * (y - cy) < r * r;
        for (int i = 0; i < 3; ++i)
            rgb[i] = uint8_t(std::clamp(disc ? base[i] * 0.5 + 120 : base[i] * shade, 0.0, 255.0));
    });
}

} // namespace

std::map<std::string, std::string> lastSearch()
{
    std::lock_guard lock(g_lock);
    return g_last;
}

int searchCount()
{
    std::lock_guard lock(g_lock);
    return g_count;
}

int columnCount()
{
    std::lock_guard lock(g_lock);
    return g_columnCount;
}

void failNext(int count)
{
    std::lock_guard lock(g_lock);
    g_failures = count;
}

void reset()
{
    std::lock_guard lock(g_lock);
    g_last.clear();
    g_count = 0;
    g_columnCount = 0;
    g_failures = 0;
}

} // namespace sample::channelalbums

SAMPLE_SERVICE_ROUTES(channelalbums)(httplib::Server& server, const sample::Context& context)
{
    using namespace sample::channelalbums;
    const sample::Context* ctx = &context;
    // One album of the shelf as JSON, with its facts and posters.
    const auto album = [ctx](const sample::albums::ShelfAlbum& a) {
        std::ostringstream out;
        out << "{\"sid\": " << a.aid << ", \"vid\": " << a.firstVid << ", \"cid\": " << a.cid << ", \"album_name\": \""
            << sample::pictures::jsonEscaped(a.title) << "\", \"tv_name\": \"" << sample::pictures::jsonEscaped(a.title)
            << "\", \"tip\": \"" << a.tip << "\"" << sample::albums::albumFacts(a.aid, ctx->baseUrl) << "}";
        return out.str();
    };
    // A channel's columns hold its first albums; a channel without albums
    // of its own (the live one) shows the shelf's.
    server.Get("/mobile/column/videos.json", [album](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Connection", "close");
        {
            std::lock_guard lock(g_lock);
            ++g_columnCount;
        }
        std::vector<const ShelfAlbum*> albums;
        for (const ShelfAlbum& a : sample::albums::shelf())
            if (unset(req.get_param_value("cateCode")) || a.channel == req.get_param_value("cateCode"))
                albums.push_back(&a);
        if (albums.empty())
            for (const ShelfAlbum& a : sample::albums::shelf())
                albums.push_back(&a);
        const int count = std::min(kColumnVideos, int(albums.size()));
        std::ostringstream body;
        body << "{\"status\": 200, \"data\": {\"count\": " << count << ", \"videos\": [";
        for (int i = 0; i < count; ++i)
            body << (i ? ", " : "") << album(*albums[size_t(i)]);
        body << "]}}";
        res.set_content(body.str(), "application/json; charset=utf-8");
    });
    server.Get("/search2/album.json", [album](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Connection", "close");
        {
            std::lock_guard lock(g_lock);
            g_last.clear();
            for (const auto& [name, value] : req.params)
                g_last[name] = value;
            ++g_count;
            if (g_failures > 0) {
                --g_failures;
                res.status = 500;
                res.set_content("failing on purpose", "text/plain");
                return;
            }
        }
        const std::vector<const ShelfAlbum*> albums = albumsAskedFor(req);
        const int total = int(albums.size());
        const int page = std::max(1, std::atoi(req.get_param_value("page").c_str()));
        const int size = std::max(1, std::atoi(req.get_param_value("pageSize").c_str()));
        std::ostringstream body;
        body << "{\"status\": 200, \"data\": {\"count\": " << total << ", \"videos\": [";
        for (long long i = (long long)(page - 1) * size, n = 0; i < total && n < size; ++i, ++n)
            body << (n ? ", " : "") << album(*albums[size_t(i)]);
        body << "]}}";
        res.set_content(body.str(), "application/json; charset=utf-8");
    });
    server.Get(R"(/pictures/album/(\d+)-(h|v)\.bmp)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Connection", "close");
        const int sid = std::atoi(req.matches[1].str().c_str());
        const bool horizontal = req.matches[2] == "h";
        res.set_content(horizontal ? posterPicture(sid, 172, 129) : posterPicture(sid, 120, 165), "image/bmp");
    });
}
