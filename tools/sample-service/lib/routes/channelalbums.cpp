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
    const auto album = [ctx](size_t i) {
        const sample::albums::ShelfAlbum& a = sample::albums::shelf()[i];
        std::ostringstream out;
        out << "{\"sid\": " << a.aid << ", \"vid\": " << a.firstVid << ", \"cid\": " << a.cid << ", \"album_name\": \""
            << sample::pictures::jsonEscaped(a.title) << "\", \"tv_name\": \"" << sample::pictures::jsonEscaped(a.title)
            << "\", \"tip\": \"" << a.tip << "\"" << sample::albums::albumFacts(a.aid, ctx->baseUrl) << "}";
        return out.str();
    };
    server.Get("/mobile/column/videos.json", [album](const httplib::Request&, httplib::Response& res) {
        res.set_header("Connection", "close");
        {
            std::lock_guard lock(g_lock);
            ++g_columnCount;
        }
        const int count = std::min(kColumnVideos, int(sample::albums::shelf().size()));
        std::ostringstream body;
        body << "{\"status\": 200, \"data\": {\"count\": " << count << ", \"videos\": [";
        for (int i = 0; i < count; ++i)
            body << (i ? ", " : "") << album(size_t(i));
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
        const int total = int(sample::albums::shelf().size());
        const int page = std::max(1, std::atoi(req.get_param_value("page").c_str()));
        const int size = std::max(1, std::atoi(req.get_param_value("pageSize").c_str()));
        std::ostringstream body;
        body << "{\"status\": 200, \"data\": {\"count\": " << total << ", \"videos\": [";
        for (int i = (page - 1) * size, n = 0; i < total && n < size; ++i, ++n)
            body << (n ? ", " : "") << album(size_t(i));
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
