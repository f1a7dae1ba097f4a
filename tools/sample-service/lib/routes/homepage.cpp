/*
 * Builds the home page's JSON answers by hand and draws pictures for it. homeColumns() hands out
 * the addresses of the focus and topic lists, homeThemes() those of the theme pictures, and the
 * routes registered at the end answer them. The two list routes take album data from the shelf,
 * and count and record their requests in globals under one lock. requests(), focusCount() and
 * topicCount() read those back until reset() clears them.
 */
#include "routes/homepage.h"
#include "routes/albums.h"

#include "SampleService.h"
#include "routes/pictures.h"

#include <httplib.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <fstream>
#include <mutex>
#include <sstream>
#include <vector>

namespace sample::homepage {

namespace {

// Guards the three globals below, since the server runs its handlers on several threads.
std::mutex g_homeLock;
int g_homeFocusCount = 0;
int g_homeTopicCount = 0;
std::vector<std::pair<std::string, std::map<std::string, std::string>>> g_homeRequests;

// The caller must already hold g_homeLock: the mutex is not recursive, so it cannot be taken a
// second time here.
void homeRecord(const httplib::Request& req)
{
    std::map<std::string, std::string> params;
    // emplace() keeps the first value of a repeated name, so "a=1&a=2" is recorded as a=1.
    for (const auto& [name, value] : req.params)
        params.emplace(name, value);
    g_homeRequests.emplace_back(req.path, std::move(params));
}

struct HomeFocusItem {
    const char* title;
    const char* description;
    int cid;
    // Empty for an album item, never null: the focus route reads its first character to tell a
    // promotion.
    const char* actionUrl;
};

// Seven focus items; the fourth is a promotion that carries an action address.
const HomeFocusItem kHomeFocus[] = {
    {"Ferry Lanterns", "渡口的灯一盏盏亮起，一家人在江边等一条迟到的船。", 2, ""},
    {"Paper Herons", "一位折纸师傅和他的学徒，在老城最后一个夏天。", 1, ""},
    {"Night Market", "夜市的摊主们各有各的故事。", 7, ""},
    {"冬日专场", "", 1, "qumavideohd://qva://action.cmd?action=1.18&urls=http%3A%2F%2F127.0.0.1%2Fweb%2Fpage.html"},
    {"Orchard Road", "果园路上的邻居们。", 2, ""},
    {"Tides of Spring", "春潮来时，渔村迎来了一位外乡人。", 16, ""},
    {"Willow Crossing", "柳树渡头的摆渡人家，三十年里送走又接回了一个个离乡的孩子。", 2, ""},
};

// The shelf's place whose poster the home's sections give to the tests'
// series of a hundred episodes.
constexpr int kMossyFordsPlace = 5006;
constexpr const char* kMossyFord = "Mossy Ford";

// homeThemes() counts to nine by a literal, so a title added or removed here needs that loop
// changed too.
const char* const kHomeThemeTitles[] = {"冬季片单", "经典重温", "动画精选", "纪录时光", "周末影院",
                                        "热剧速递", "城市故事", "音乐现场", "亲子时间"};

// The pictures pick a row with a literal % 8, which must follow the number of rows.
const uint8_t kHomePalette[][3] = {{32, 88, 160}, {168, 58, 44}, {38, 126, 74}, {118, 68, 158},
                                   {196, 136, 34}, {22, 118, 128}, {92, 96, 104}, {150, 40, 90}};

// A wide landscape: a sky in the item's colour, a sun, hills and a horizon.
std::string homeFocusPicture(int number)
{
    const uint8_t* base = kHomePalette[number % 8];
    // The sun moves right by 70 pixels per number and starts over after five: number 3 puts it at
    // x = 410. Its lowest point is y = 156, above the highest far hill (180), so no hill covers
    // it.
    const double sunX = 200 + 70 * (number % 5), sunY = 110, sunR = 46;
    return sample::pictures::bitmap(798, 330, [&](int x, int y, uint8_t* rgb) {
        // y grows downwards, so a pixel with y above this value lies below the ridge. Adding the
        // number shifts the wave, giving each picture its own outline.
        const double hill = 230 + 28 * std::sin(x / 90.0 + number) + 14 * std::sin(x / 31.0);
        const double far = 200 + 20 * std::sin(x / 140.0 + 2 * number);
        double shade;
        const uint8_t* c = base;
        // The near hill is tested first, so it hides the far one where the two overlap.
        if (y > hill) {
            shade = 0.45 + 0.1 * (330 - y) / 100.0;
        } else if (y > far) {
            shade = 0.7;
        } else {
            const bool sun = (x - sunX) * (x - sunX) + (y - sunY) * (y - sunY) < sunR * sunR;
            if (sun) {
                rgb[0] = 250;
                rgb[1] = 232;
                rgb[2] = 170;
                return;
            }
            shade = 1.35 - 0.5 * y / 330.0;
        }
        // The clamp is needed because shades above 1 can leave the byte range: 196 * 1.35 is about
        // 264 at the top of the sky and becomes 255.
        for (int i = 0; i < 3; ++i)
            rgb[i] = uint8_t(std::clamp(c[i] * shade, 0.0, 255.0));
    });
}

// A theme's entry picture: diagonal bands in the theme's colour with a light frame.
std::string homeThemePicture(int number)
{
    // Shifted by three, so that theme 0 does not share its colour with focus picture 0.
    const uint8_t* base = kHomePalette[(number + 3) % 8];
    return sample::pictures::bitmap(300, 176, [&](int x, int y, uint8_t* rgb) {
        const bool frame = x < 10 || y < 10 || x >= 290 || y >= 166;
        // Integer division makes bands 40 units of x + 2y wide, alternating by parity: (50, 20)
        // gives 90 / 40 = 2, an even band, drawn dark.
        const int band = ((x + y * 2) / 40) % 2;
        const double shade = frame ? 1.6 : (band ? 1.15 : 0.85);
        for (int i = 0; i < 3; ++i)
            rgb[i] = uint8_t(std::clamp(base[i] * shade, 0.0, 255.0));
    });
}

// A file that cannot be opened gives an empty string, not an error.
std::string homeReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

void homeJson(httplib::Response& res, const std::string& body)
{
    res.set_header("Connection", "close");
    res.set_content(body, "application/json; charset=utf-8");
}

// The texts are pasted in unescaped, so they must hold no quote or backslash.
std::string homeColumn(const std::string& name, const std::string& layout, const std::string& id,
                       const std::string& type, const std::string& url, const std::string& jump)
{
    return "{\"name\": \"" + name + "\", \"layout\": \"" + layout + "\", \"columnId\": \"" + id
        + "\", \"columnType\": \"" + type + "\", \"jumpCateCode\": \"" + jump + "\", \"video_url\": \"" + url + "\"}";
}

} // namespace

std::string homeColumns(const std::string& baseUrl)
{
    // The trailing "?" lets a query be appended directly.
    const std::string focus = baseUrl + "/mobile/home/focus.json?";
    const std::string topic = baseUrl + "/mobile/home/topic.json?";
    return "{\"status\": 200, \"data\": {\"columns\": [" + homeColumn("焦点", "3", "01", "1", focus, "") + ", "
        + homeColumn("推荐频道", "3", "02", "2", topic, "") + ", " + homeColumn("热播剧集", "3", "03", "3", topic, "101")
        + ", " + homeColumn("院线电影", "4", "04", "3", topic, "100") + ", "
        + homeColumn("综艺娱乐", "3", "05", "3", topic, "") + "]}}";
}

std::string homeThemes(const std::string& baseUrl)
{
    std::ostringstream out;
    out << "{\"subjectListH5Adress\": \"" << baseUrl << "/static/web/themes.html\", \"subjectListData\": [";
    for (int i = 0; i < 9; ++i)
        out << (i ? ", " : "") << "{\"id\": " << 40 + i << ", \"name\": \"" << kHomeThemeTitles[i]
            << "\", \"entryImgUrl\": \"" << baseUrl << "/pictures/theme/" << i << ".bmp\", \"entryAddressUrl\": \""
            << baseUrl << "/static/web/theme.html?theme=" << 40 + i << "\", \"createTime\": 1765584000000}";
    out << "]}";
    return out.str();
}

// Returns a copy made under the lock, so the caller can walk it while handlers go on recording.
std::vector<std::pair<std::string, std::map<std::string, std::string>>> requests()
{
    std::lock_guard lock(g_homeLock);
    return g_homeRequests;
}

int focusCount()
{
    std::lock_guard lock(g_homeLock);
    return g_homeFocusCount;
}

int topicCount()
{
    std::lock_guard lock(g_homeLock);
    return g_homeTopicCount;
}

void reset()
{
    std::lock_guard lock(g_homeLock);
    g_homeFocusCount = 0;
    g_homeTopicCount = 0;
    g_homeRequests.clear();
}

} // namespace sample::homepage

SAMPLE_SERVICE_ROUTES(homepage)(httplib::Server& server, const sample::Context& context)
{
    using namespace sample::homepage;
    // The handlers keep this pointer, so the context must outlive them; baseUrl is read at each
    // request.
    const sample::Context* ctx = &context;
    server.Get("/mobile/home/focus.json", [ctx](const httplib::Request& req, httplib::Response& res) {
        {
            // The lock covers only the counting and recording, and is released before the answer
            // is built.
            std::lock_guard lock(g_homeLock);
            ++g_homeFocusCount;
            homeRecord(req);
        }
        // A missing or non-numeric pageSize reads as 0 and gives one item; the upper limit is the
        // length of kHomeFocus.
        const int size = std::clamp(std::atoi(req.get_param_value("pageSize").c_str()), 1, 7);
        std::ostringstream body;
        body << "{\"status\": 200, \"data\": {\"count\": " << size << ", \"videos\": [";
        for (int i = 0; i < size; ++i) {
            const HomeFocusItem& item = kHomeFocus[i];
            // The sid is reckoned from the place while vid and cid come from the shelf entry at
            // that place, so the shelf's order matters here.
            const int sid = 5000 + i;
            const bool promotion = *item.actionUrl != '\0';
            // An album item is the shelf album of its place, with its facts.
            const auto& shelf = sample::albums::shelf();
            // The promotion uses up its place: item 4 takes shelf entry 4, and entry 3 is passed
            // over. An item without an album gets a made-up vid, 90003 for the promotion.
            const bool album = !promotion && size_t(i) < shelf.size();
            body << (i ? ", " : "") << "{\"sid\": " << sid << ", \"vid\": " << (album ? shelf[size_t(i)].firstVid : 90000 + i)
                 << ", \"cid\": " << (album ? shelf[size_t(i)].cid : item.cid) << ", \"album_name\": \""
                 << sample::pictures::jsonEscaped(item.title) << "\", \"tv_name\": \""
                 << sample::pictures::jsonEscaped(item.title) << "\", \"tv_desc\": \"" << sample::pictures::jsonEscaped(item.description)
                 << "\", \"actionUrl\": \"" << sample::pictures::jsonEscaped(item.actionUrl) << "\""
                 << (album ? sample::albums::albumFacts(sid, ctx->baseUrl) : std::string())
                 << ", \"video_big_pic\": \"" << ctx->baseUrl << "/pictures/focus/" << i << ".png\"";
            // Only album items get albumFacts(), so the others have their poster added here.
            if (!album)
                body << ", \"ver_big_pic\": \"" << sample::albums::posterUrl(ctx->baseUrl, sid, false) << "\"";
            body << "}";
        }
        body << "]}}";
        homeJson(res, body.str());
    });
    // The videos of a topic section: as many of the channel albums as asked
    // for, starting at a place the column chooses.
    server.Get("/mobile/home/topic.json", [ctx](const httplib::Request& req, httplib::Response& res) {
        {
            std::lock_guard lock(g_homeLock);
            ++g_homeTopicCount;
            homeRecord(req);
        }
        const int size = std::clamp(std::atoi(req.get_param_value("pageSize").c_str()), 1, 12);
        // Columns start at different places: "02" gives 14, "03" gives 21 % 20 = 1 and "04" gives
        // 8.
        const int start = (std::atoi(req.get_param_value("columnId").c_str()) * 7) % 20;
        const auto& shelf = sample::albums::shelf();
        const int total = int(shelf.size());
        std::ostringstream body;
        body << "{\"status\": 200, \"data\": {\"count\": " << size << ", \"videos\": [";
        // The test of total keeps an empty shelf from causing a remainder by zero below. Past the
        // shelf's end the places wrap round, so a short shelf repeats albums.
        for (int n = 0; n < size && total > 0; ++n) {
            const sample::albums::ShelfAlbum& shelved = shelf[size_t((start + n) % total)];
            // A title of the tests' albums stands for that album, so that its
            // poster opens the detail page those tests know; the place of the
            // series "Willow Crossing" shows the tests' series "Mossy Ford".
            const std::string title = shelved.aid == kMossyFordsPlace ? kMossyFord : shelved.title;
            // An aid of 0 means the catalogue has no album of that title, and the shelf's own ids
            // are kept.
            const auto [catalogueAid, catalogueVid] = sample::albums::catalogueAlbumNamed(title);
            const int sid = catalogueAid ? catalogueAid : shelved.aid;
            const int vid = catalogueAid ? catalogueVid : shelved.firstVid;
            // The tip is the album's whose poster this is: its own episodes.
            const std::string tip =
                catalogueAid && catalogueAid != shelved.aid ? sample::albums::catalogueTip(catalogueAid) : shelved.tip;
            body << (n ? ", " : "") << "{\"sid\": " << sid << ", \"vid\": " << vid << ", \"cid\": " << shelved.cid
                 << ", \"album_name\": \"" << sample::pictures::jsonEscaped(title) << "\", \"tv_name\": \""
                 << sample::pictures::jsonEscaped(title) << "\", \"tip\": \"" << tip << "\""
                 << sample::albums::albumFacts(sid, ctx->baseUrl) << "}";
        }
        body << "]}}";
        homeJson(res, body.str());
    });
    server.Get(R"(/pictures/focus/(\d+)\.bmp)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Connection", "close");
        res.set_content(homeFocusPicture(std::atoi(req.matches[1].str().c_str())), "image/bmp");
    });
    server.Get(R"(/pictures/theme/(\d+)\.bmp)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Connection", "close");
        res.set_content(homeThemePicture(std::atoi(req.matches[1].str().c_str())), "image/bmp");
    });
    // The path is fixed at registration, but the file is read again for each request, so edits
    // show without a restart.
    const std::string history = context.dataDir + "/homepage/history.json";
    server.Get("/sample/home/history.json", [history](const httplib::Request&, httplib::Response& res) {
        homeJson(res, homeReadFile(history));
    });
}
