// Albums of the open API: album information, pages of an album's videos,
// variety-show months, one video's information and play information, and
// the usage figures of albums. The catalogue (data/catalogue/albums.tsv)
// gives every album its kind, episodes and facts; a few albums behave in
// ways the tests rely on:
//   1001  a film (one video, vid 100101)
//   1002  a film collection of three (vids 100201-100203), answered in the
//         wrapped form
//   2001  a TV series of 100 episodes (vid 200100 + episode)
//   7001  a variety show, four shows a month in 2012-11, 2012-12 and
//         2013-01 to 2013-05 (aired on the 6th, 13th, 20th and 27th)
//   7100  the singing contest's songs, one a contestant (vids 710001-710006,
//         routes/contest.cpp)
//   2002  a TV series of 90 episodes, three pages of 30 (vid 300100 + episode)
//   2003  a fee (member) series of 3 episodes (vid 300200 + episode)
//   2004  a TV series of 90 episodes whose pages from the second on fail
//         with status 500 (vid 300300 + episode)
//   6001  the service's own album the search finds for its keyword, a TV
//         series still airing: 12 of its 20 episodes (vid 600100 + episode)
//   5000 and up: the channel shelf, films, series, variety shows and news
//         (vid aid * 100 + episode, or + show for a variety show)
// Play addresses point at the service's own media (routes/media.cpp); the
// pictures are the album's posters of the service's picture route.
// Answers have the service's shape {"status": 200, "data": ...}.
#include "routes/albums.h"
#include "routes/downloads.h"
#include "routes/media.h"

#include "SampleService.h"

#include <httplib.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

namespace sample::albums {

namespace {

std::mutex g_countLock;
std::map<std::string, int> g_counts;

void count(const httplib::Request& req)
{
    std::lock_guard lock(g_countLock);
    ++g_counts[req.path];
}

std::string quoted(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

struct Album {
    int aid;
    int cid;
    int type; // 0: a single video
    std::string title;
    std::string cateCode;
    int total;
    int firstVid;
    bool variety;
    bool fee;
    int failFromPage; // 1-based page from which page requests fail; 0 never
    std::string director, actors, year, area, categories, score, description;
};

std::vector<std::string> fieldsOf(const std::string& line)
{
    std::vector<std::string> fields;
    size_t from = 0;
    for (size_t tab = line.find('\t'); tab != std::string::npos; tab = line.find('\t', from)) {
        fields.push_back(line.substr(from, tab - from));
        from = tab + 1;
    }
    fields.push_back(line.substr(from));
    return fields;
}

// The albums of the catalogue file, in its order; lines that are not whole
// albums are left out.
std::vector<Album> readCatalogue(const std::string& path)
{
    std::vector<Album> albums;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#')
            continue;
        const auto f = fieldsOf(line);
        if (f.size() != 14)
            continue;
        Album a;
        try {
            a.aid = std::stoi(f[0]);
            a.cid = std::stoi(f[2]);
            a.firstVid = std::stoi(f[4]);
            a.total = std::stoi(f[5]);
        } catch (...) {
            continue;
        }
        a.type = f[1] == "film" ? 0 : 1;
        a.variety = f[1] == "variety";
        a.cateCode = f[3];
        a.title = f[6];
        a.fee = a.aid == 2003;
        a.failFromPage = a.aid == 2004 ? 2 : 0;
        a.director = f[7];
        a.actors = f[8];
        a.year = f[9];
        a.area = f[10];
        a.categories = f[11];
        a.score = f[12];
        a.description = f[13];
        albums.push_back(std::move(a));
    }
    return albums;
}

const std::vector<Album>& catalogue()
{
    static const std::vector<Album> albums = readCatalogue(sample::SampleService::defaultDataDir() + "/catalogue/albums.tsv");
    return albums;
}

const Album* findAlbum(int aid)
{
    for (const auto& album : catalogue())
        if (album.aid == aid)
            return &album;
    return nullptr;
}

// The months of the variety show, oldest first.
const std::vector<std::pair<int, int>>& varietyMonths()
{
    static const std::vector<std::pair<int, int>> months = {{2012, 11}, {2012, 12}, {2013, 1}, {2013, 2},
                                                            {2013, 3},  {2013, 4},  {2013, 5}};
    return months;
}

constexpr int kShowsPerMonth = 4;
constexpr int kShowDays[kShowsPerMonth] = {6, 13, 20, 27};

struct Video {
    int vid;
    int order;
    std::string title;
    std::string showTime;
};

std::vector<Video> videosOf(const Album& album)
{
    std::vector<Video> videos;
    if (album.variety) {
        int order = 0;
        for (const auto& [year, month] : varietyMonths())
            for (int k = 0; k < kShowsPerMonth; ++k) {
                char date[16];
                std::snprintf(date, sizeof date, "%04d-%02d-%02d", year, month, kShowDays[k]);
                // The first show numbers itself by its date; the others count from their first video.
                const int vid = album.firstVid ? album.firstVid + order : 700000 + (year - 2000) * 1000 + month * 10 + k + 1;
                videos.push_back({vid, ++order, album.title + " " + date, date});
            }
        return videos;
    }
    // A film's one video carries the film's title; episodes are numbered.
    for (int i = 0; i < album.total; ++i)
        videos.push_back({album.firstVid + i, i + 1,
                          album.type == 0 ? album.title : album.title + " " + std::to_string(i + 1), "2013-05-01"});
    return videos;
}

std::optional<std::pair<const Album*, Video>> findVideo(int vid)
{
    for (const auto& album : catalogue())
        for (const auto& video : videosOf(album))
            if (video.vid == vid)
                return std::make_pair(&album, video);
    return std::nullopt;
}

std::string videoJson(const Album& album, const Video& v, const std::string& base)
{
    const std::string stream = base + "/videos/" + std::to_string(v.vid);
    std::ostringstream out;
    out << "{\"sid\":" << album.aid << ",\"vid\":" << v.vid << ",\"cid\":" << album.cid
        << ",\"cateCode\":" << quoted(album.cateCode) << ",\"tv_name\":" << quoted(v.title)
        << ",\"video_order\":" << v.order << ",\"show_time\":" << quoted(v.showTime)
        << ",\"time_length\":\"" << sample::kClipSeconds << "\",\"start_time\":" << sample::kClipHeadEnd
        << ",\"end_time\":" << sample::kClipTailStart << ",\"status\":1"
        << ",\"url_nor\":" << quoted(stream + "/nor.m3u8") << ",\"url_high\":" << quoted(stream + "/high.m3u8")
        << ",\"url_super\":" << quoted(stream + "/super.m3u8") << ",\"url_ori\":" << quoted(stream + "/ori.m3u8")
        << ",\"fee\":" << (album.fee ? 1 : 0)
        << ",\"video_big_pic\":" << quoted(posterUrl(base, album.aid, true))
        << ",\"downloadurl\":" << quoted(stream + "/whole.mp4") << ",\"vcount\":" << album.total << "}";
    return out.str();
}

// Episodes the album will have; more than it has while it is still airing.
int plannedEpisodes(const Album& album)
{
    return album.aid == 6001 ? 20 : album.total;
}

std::string albumJson(const Album& album, const std::string& base)
{
    std::ostringstream out;
    out << "{\"sid\":" << album.aid << ",\"cid\":" << album.cid << ",\"type\":" << album.type
        << ",\"albumTitle\":" << quoted(album.title) << ",\"tv_name\":" << quoted(album.title)
        << ",\"cateCode\":" << quoted(album.cateCode) << ",\"totalSet\":" << plannedEpisodes(album)
        << ",\"vcount\":" << album.total << ",\"update\":" << album.total << ",\"fee\":" << (album.fee ? 1 : 0)
        << albumFacts(album.aid, base);
    if (album.type == 0)
        out << ",\"vid\":" << album.firstVid;
    if (album.variety) {
        out << ",\"yms\":[";
        std::map<int, std::vector<int>> years;
        for (const auto& [year, month] : varietyMonths())
            years[year].push_back(month);
        bool first = true;
        for (const auto& [year, months] : years) {
            out << (first ? "" : ",") << "{\"tv_year\":" << year << ",\"ms\":[";
            for (size_t i = 0; i < months.size(); ++i)
                out << (i ? "," : "") << months[i];
            out << "]}";
            first = false;
        }
        out << "]";
    }
    out << "}";
    return out.str();
}

// Answers close their connection, so that a stopping service never waits
// for idle keep-alive connections of the client.
void answer(httplib::Response& res, const std::string& data)
{
    res.set_header("Connection", "close");
    res.set_content("{\"status\":200,\"data\":" + data + "}", "application/json; charset=utf-8");
}

void refuse(httplib::Response& res, const std::string& why)
{
    res.set_header("Connection", "close");
    res.set_content("{\"status\":404,\"statusText\":" + quoted(why) + "}", "application/json; charset=utf-8");
}

int intParam(const httplib::Request& req, const char* name, int fallback = 0)
{
    if (!req.has_param(name))
        return fallback;
    try {
        return std::stoi(req.get_param_value(name));
    } catch (...) {
        return fallback;
    }
}

// A page of videos; page 0 or size 0 give everything from the start.
std::string pageJson(const Album& album, std::vector<Video> videos, int page, int size, bool newestFirst,
                     bool wrapInMap, const std::string& base)
{
    if (newestFirst)
        std::reverse(videos.begin(), videos.end());
    const size_t total = videos.size();
    size_t from = 0, to = total;
    if (size > 0) {
        from = size_t(std::max(page - 1, 0)) * size_t(size);
        to = std::min(total, from + size_t(size));
    }
    std::ostringstream out;
    out << "{\"count\":" << total << ",\"videos\":[";
    for (size_t i = from; i < to && i < total; ++i) {
        const std::string video = videoJson(album, videos[i], base);
        out << (i > from ? "," : "") << (wrapInMap ? "{\"map\":" + video + "}" : video);
    }
    out << "]}";
    return out.str();
}

} // namespace

int requestCount(const std::string& path)
{
    std::lock_guard lock(g_countLock);
    const auto found = g_counts.find(path);
    return found == g_counts.end() ? 0 : found->second;
}

void resetRequestCounts()
{
    std::lock_guard lock(g_countLock);
    g_counts.clear();
}

std::pair<int, int> catalogueAlbumNamed(const std::string& title)
{
    for (const auto& album : catalogue())
        if (album.title == title) {
            const auto videos = videosOf(album);
            return {album.aid, videos.empty() ? 0 : videos.front().vid};
        }
    return {0, 0};
}

namespace {

// What a poster's corner says of the album: "高清" for a film, "更新至N集"
// for episodes.
std::string tipOf(const Album& album)
{
    return album.type == 0 ? std::string("高清") : "更新至" + std::to_string(album.total) + "集";
}

std::string folded(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

// The people of an album's director or actors field: names parted by "、",
// "，", "," or spaces.
std::vector<std::string> peopleOf(const std::string& field)
{
    std::vector<std::string> names;
    std::string rest = field;
    for (const char* separator : {"、", "，", ",", " "})
        for (size_t at = rest.find(separator); at != std::string::npos; at = rest.find(separator, at + 1))
            rest.replace(at, std::string(separator).size(), "\t");
    std::istringstream in(rest);
    for (std::string name; std::getline(in, name, '\t');)
        if (!name.empty())
            names.push_back(name);
    return names;
}

ShelfAlbum listedAlbum(const Album& a)
{
    return {a.aid, a.firstVid, a.cid, a.title, tipOf(a), a.cateCode.substr(0, a.cateCode.find(';')),
            std::atoi(a.year.c_str()), a.area, a.categories, std::atof(a.score.c_str()), a.director,
            peopleOf(a.actors), a.description};
}

} // namespace

std::vector<ShelfAlbum> searchCatalogue(const std::string& key)
{
    std::vector<ShelfAlbum> found;
    const std::string wanted = folded(key);
    if (wanted.empty())
        return found;
    for (const Album& album : catalogue()) {
        bool matches = folded(album.title).find(wanted) != std::string::npos;
        for (const std::string& person : peopleOf(album.director + "、" + album.actors))
            matches = matches || folded(person).find(wanted) != std::string::npos;
        if (!matches)
            continue;
        const auto videos = videosOf(album);
        found.push_back(listedAlbum(album));
        found.back().firstVid = videos.empty() ? 0 : videos.front().vid;
    }
    return found;
}

std::vector<std::pair<std::string, bool>> catalogueNamesEqual(const std::string& key)
{
    std::vector<std::pair<std::string, bool>> people;
    const std::string wanted = folded(key);
    for (const Album& album : catalogue())
        for (const bool directs : {true, false})
            for (const std::string& person : peopleOf(directs ? album.director : album.actors))
                if (!wanted.empty() && folded(person) == wanted
                    && std::find(people.begin(), people.end(), std::make_pair(person, directs)) == people.end())
                    people.emplace_back(person, directs);
    return people;
}

std::string catalogueTip(int aid)
{
    const Album* album = findAlbum(aid);
    return album ? tipOf(*album) : std::string();
}

std::optional<ShelfAlbum> catalogueAlbum(int aid)
{
    const Album* album = findAlbum(aid);
    if (!album)
        return std::nullopt;
    return listedAlbum(*album);
}

const std::vector<ShelfAlbum>& shelf()
{
    static const std::vector<ShelfAlbum> albums = [] {
        std::vector<ShelfAlbum> out;
        for (const Album& a : catalogue())
            if (a.aid >= 5000 && a.aid < 6000)
                out.push_back(listedAlbum(a));
        return out;
    }();
    return albums;
}

std::string posterUrl(const std::string& baseUrl, int aid, bool horizontal)
{
    return baseUrl + "/pictures/album/" + std::to_string(aid) + (horizontal ? "-h.png" : "-v.png");
}

std::string albumFacts(int aid, const std::string& baseUrl)
{
    const Album* a = findAlbum(aid);
    if (!a)
        return {};
    std::ostringstream out;
    out << ",\"director\":" << quoted(a->director) << ",\"main_actor\":" << quoted(a->actors)
        << ",\"actor\":" << quoted(a->actors) << ",\"tv_year\":" << a->year << ",\"area\":" << quoted(a->area)
        << ",\"tv_cont_cats\":" << quoted(a->categories) << ",\"tv_score\":" << a->score
        << ",\"tv_desc\":" << quoted(a->description) << ",\"tv_play_count\":\"" << a->aid * 1237 % 900000 + 10000 << "\""
        << ",\"ver_big_pic\":" << quoted(posterUrl(baseUrl, a->aid, false))
        << ",\"hor_big_pic\":" << quoted(posterUrl(baseUrl, a->aid, true));
    return out.str();
}

std::optional<CatalogueEntry> catalogueEntry(long long aid, long long vid)
{
    const Album* album = nullptr;
    std::optional<Video> video;
    if (vid > 0) {
        if (auto found = findVideo(int(vid))) {
            album = found->first;
            video = found->second;
        }
    } else if (aid > 0) {
        album = findAlbum(int(aid));
    }
    if (!album)
        return std::nullopt;
    CatalogueEntry entry;
    entry.aid = album->aid;
    entry.vid = video ? video->vid : (album->type == 0 ? album->firstVid : 0);
    entry.cid = album->cid;
    entry.singleVideo = album->type == 0;
    entry.albumTitle = album->title;
    entry.videoTitle = video ? video->title : album->title;
    entry.cateCode = album->cateCode;
    entry.order = video ? video->order : 0;
    entry.plannedEpisodes = plannedEpisodes(*album);
    entry.episodes = album->total;
    entry.fee = album->fee;
    return entry;
}

} // namespace sample::albums

using namespace sample::albums;

SAMPLE_SERVICE_ROUTES(albums)(httplib::Server& server, const sample::Context& context)
{
    const sample::Context* ctx = &context;

    server.Get(R"(/set/info2/(-?\d+)\.json)", [ctx](const httplib::Request& req, httplib::Response& res) {
        count(req);
        const Album* album = findAlbum(std::stoi(req.matches[1]));
        if (!album)
            return refuse(res, "no such album");
        answer(res, albumJson(*album, ctx->baseUrl));
    });

    server.Get(R"(/set/list2/(-?\d+)\.json)", [ctx](const httplib::Request& req, httplib::Response& res) {
        count(req);
        const Album* album = findAlbum(std::stoi(req.matches[1]));
        if (!album)
            return refuse(res, "no such album");
        if (album->failFromPage > 0 && intParam(req, "page") >= album->failFromPage) {
            res.status = 500;
            res.set_header("Connection", "close");
            return res.set_content("page unavailable", "text/plain");
        }
        const bool newestFirst = req.has_param("order") && req.get_param_value("order") == "1";
        // The film collection answers in the wrapped form the service also uses.
        answer(res, pageJson(*album, videosOf(*album), intParam(req, "page"), intParam(req, "pagesize"), newestFirst,
                             album->aid == 1002, ctx->baseUrl));
    });

    server.Get("/search2/zongyi.json", [ctx](const httplib::Request& req, httplib::Response& res) {
        count(req);
        const Album* album = findAlbum(intParam(req, "sid"));
        if (!album || !album->variety)
            return refuse(res, "no such variety show");
        const int year = intParam(req, "year");
        const int month = intParam(req, "month");
        std::vector<Video> inMonth;
        for (const auto& v : videosOf(*album))
            if (std::stoi(v.showTime.substr(0, 4)) == year && std::stoi(v.showTime.substr(5, 2)) == month)
                inMonth.push_back(v);
        const bool newestFirst = req.has_param("order") && req.get_param_value("order") == "6";
        answer(res, pageJson(*album, inMonth, 1, 0, newestFirst, true, ctx->baseUrl));
    });

    const auto videoInfo = [ctx](const httplib::Request& req, httplib::Response& res) {
        count(req);
        const auto found = findVideo(std::stoi(req.matches[1]));
        if (!found)
            return answer(res, "{\"status\":0}");
        answer(res, videoJson(*found->first, found->second, ctx->baseUrl));
    };
    server.Get(R"(/video/info/(-?\d+)\.json)", videoInfo);
    // The play information adds the MP4 addresses of downloads (routes/downloads.h).
    server.Get(R"(/video/playinfo/(-?\d+)\.json)", [ctx](const httplib::Request& req, httplib::Response& res) {
        count(req);
        const int vid = std::stoi(req.matches[1]);
        const auto found = findVideo(vid);
        if (!found)
            return answer(res, "{\"status\":0}");
        answer(res, sample::downloads::decoratePlayInfo(vid, videoJson(*found->first, found->second, ctx->baseUrl),
                                                        ctx->baseUrl));
    });

    // cid_sid_pairs: "cid_sid;" or "cid,sid;" texts; one figure record per known album.
    server.Post("/set/info_new.json", [](const httplib::Request& req, httplib::Response& res) {
        count(req);
        std::string pairs = req.has_param("cid_sid_pairs") ? req.get_param_value("cid_sid_pairs") : "";
        std::ostringstream out;
        out << "{\"videos\":[";
        bool first = true;
        std::istringstream in(pairs);
        for (std::string pair; std::getline(in, pair, ';');) {
            const auto cut = pair.find_first_of("_,");
            if (cut == std::string::npos)
                continue;
            const Album* album = findAlbum(std::atoi(pair.c_str() + cut + 1));
            if (!album)
                continue;
            out << (first ? "" : ",") << "{\"cid\":" << album->cid << ",\"sid\":" << album->aid
                << ",\"playCount\":" << album->aid * 10 + 7 << ",\"commentCount\":" << album->total * 3
                << ",\"score\":" << album->score << "}";
            first = false;
        }
        out << "]}";
        answer(res, out.str());
    });
}
