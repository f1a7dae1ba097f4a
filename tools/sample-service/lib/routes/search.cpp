// Generated search answers (routes/search.h); served by the endpoint set.
#include "routes/search.h"
#include "routes/albums.h"
#include "routes/pictures.h"

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <iterator>
#include <sstream>
#include <vector>

namespace sample::search {

namespace {

std::atomic<int> g_videoSearchFailures{0};

std::string searchParam(const std::multimap<std::string, std::string>& params, const std::string& name)
{
    const auto it = params.find(name);
    return it == params.end() ? std::string() : it->second;
}

std::string searchFolded(std::string text)
{
    for (char& c : text)
        if (c >= 'A' && c <= 'Z')
            c = char(c - 'A' + 'a');
    return text;
}

std::string searchQuoted(const std::string& text)
{
    return "\"" + sample::pictures::jsonEscaped(text) + "\"";
}

// A poster tile's album of the person's videos or of the video search, with
// what the catalogue tells of it.
std::string searchTileAlbum(const std::string& baseUrl, int sid, const std::string& title, const std::string& tip,
                            int vid = 0)
{
    std::ostringstream out;
    out << "{\"sid\": " << sid << ", \"vid\": " << (vid ? vid : sid * 10 + 1) << ", \"tv_name\": " << searchQuoted(title)
        << ", \"album_name\": " << searchQuoted(title) << ", \"type\": 1, \"tip\": " << searchQuoted(tip)
        << sample::albums::albumFacts(sid, baseUrl) << "}";
    return out.str();
}

struct SearchSite {
    int id;
    const char* domain;
    const char* name;
};

constexpr SearchSite kSearchSites[] = {
    {1, "qiu.example", "本站"},     {11, "river.example", "河流网"}, {12, "bridge.example", "桥梁视频"},
    {13, "lamp.example", "灯塔"},   {14, "cloud.example", "云影"},   {15, "pine.example", "松林"},
    {16, "stone.example", "石桥"}, {17, "sail.example", "帆影"},    {18, "moon.example", "月台"},
};

// A site offering one video of the album; the service's own site has no web page.
std::string searchSource(const std::string& baseUrl, const SearchSite& site, int vid)
{
    std::ostringstream out;
    out << "{\"id\": " << site.id << ", \"domain\": " << searchQuoted(site.domain) << ", \"name\": "
        << searchQuoted(site.name) << ", \"img\": " << searchQuoted(baseUrl + "/pictures/site/" + std::to_string(site.id) + ".png")
        << ", \"list\": [{\"vid\": " << vid << ", \"tv_name\": \"1\", \"url_html5\": "
        << searchQuoted(baseUrl + "/web/echo?site=" + site.domain) << "}]}";
    return out.str();
}

// An album of the exact search: the catalogue's album with its sources.
std::string searchAlbum(const std::string& baseUrl, int sid, const std::string& tip, const std::string& sources)
{
    const auto entry = sample::albums::catalogueEntry(sid, 0);
    std::ostringstream out;
    out << "{\"sid\": " << sid << ", \"cid\": " << (entry ? entry->cid : 1) << ", \"type\": 1, \"tv_name\": "
        << searchQuoted(entry ? entry->albumTitle : std::string()) << sample::albums::albumFacts(sid, baseUrl);
    if (!tip.empty())
        out << ", \"tip\": " << searchQuoted(tip);
    out << ", \"video_list\": [" << sources << "]}";
    return out.str();
}

// The albums of the exact search at most: the video search pages them all.
constexpr size_t kExactAlbums = 10;
// Association words at most.
constexpr size_t kHintWords = 10;

// A person of the catalogue named by the whole keyword, with the albums the
// keyword finds as their films and series.
std::string searchStar(const std::string& baseUrl, const std::string& name, bool directs,
                       const std::vector<sample::albums::ShelfAlbum>& found)
{
    std::string films, series;
    for (const auto& album : found) {
        std::string& list = album.cid == 1 ? films : series;
        list += (list.empty() ? "" : ", ") + searchTileAlbum(baseUrl, album.aid, album.title, album.tip, album.firstVid);
    }
    const int picture = found.empty() ? 0 : found.front().aid;
    std::ostringstream out;
    out << "{\"name\": " << searchQuoted(name) << ", \"image\": "
        << searchQuoted(sample::albums::posterUrl(baseUrl, picture, false)) << ", \"professional\": "
        << searchQuoted(directs ? "导演" : "演员") << ", \"relate_videos\": {\"movie\": [" << films
        << "], \"tv\": [" << series << "]}}";
    return out.str();
}

// The catalogue's albums the key finds, the ones of `first` before the
// others (each part in the catalogue's order).
std::vector<sample::albums::ShelfAlbum> searchFound(const std::string& key, const std::vector<int>& first = {})
{
    std::vector<sample::albums::ShelfAlbum> found, others;
    for (auto& album : sample::albums::searchCatalogue(key))
        (std::find(first.begin(), first.end(), album.aid) != first.end() ? found : others).push_back(std::move(album));
    found.insert(found.end(), std::make_move_iterator(others.begin()), std::make_move_iterator(others.end()));
    return found;
}

// The albums of the found keyword's own answer: its exact search's, then
// its video search's (the albums "渡口 1" to "渡口 45").
const std::vector<int> kFoundExactAlbums = {6001, 6002, 6003, 6004};
std::vector<int> foundVideoAlbums()
{
    std::vector<int> aids;
    for (int i = 0; i < 45; ++i)
        aids.push_back(6301 + i);
    return aids;
}

// An album of the exact search as the service's own site offers it.
std::string searchOwnAlbum(const std::string& baseUrl, const sample::albums::ShelfAlbum& album)
{
    return searchAlbum(baseUrl, album.aid, album.tip, searchSource(baseUrl, kSearchSites[0], album.firstVid));
}

// The exact search of any other keyword: the catalogue's albums whose
// title or people hold it, and the person it names, if any.
std::string catalogueExactAnswer(const std::string& key, const std::string& baseUrl)
{
    const auto found = searchFound(key);
    const auto people = sample::albums::catalogueNamesEqual(key);
    if (found.empty())
        return R"({"status": 200, "data": {}})";
    std::ostringstream out;
    out << R"({"status": 200, "data": {)";
    if (!people.empty())
        out << "\"star\": " << searchStar(baseUrl, people.front().first, people.front().second, found) << ", ";
    out << "\"albums\": [";
    for (size_t i = 0; i < found.size() && i < kExactAlbums; ++i)
        out << (i ? ", " : "") << searchOwnAlbum(baseUrl, found[i]);
    out << "]}}";
    return out.str();
}

// The video search of a keyword: the catalogue's albums it finds (those of
// `first` before the others), in pages.
std::string catalogueVideosAnswer(const std::string& key, int page, int size, const std::string& baseUrl,
                                  const std::vector<int>& first = {})
{
    const auto found = searchFound(key, first);
    std::ostringstream out;
    out << "{\"status\": 200, \"data\": {\"count\": " << found.size() << ", \"videos\": [";
    const size_t from = size_t(page - 1) * size_t(size);
    for (size_t i = from; i < found.size() && i < from + size_t(size); ++i) {
        const auto& album = found[i];
        out << (i > from ? ", " : "") << searchTileAlbum(baseUrl, album.aid, album.title, album.tip, album.firstVid);
    }
    out << "]}}";
    return out.str();
}

} // namespace

std::string exactAnswer(const std::multimap<std::string, std::string>& params, const std::string& baseUrl)
{
    const std::string key = searchParam(params, "key");
    if (key == kNothingKeyword)
        return R"({"status": 200, "data": {}})";
    if (key == kFixtureKeyword)
        return {};
    if (key != kFoundKeyword)
        return catalogueExactAnswer(key, baseUrl);
    std::ostringstream films, songs;
    for (int i = 0; i < 7; ++i)
        films << (i ? ", " : "") << searchTileAlbum(baseUrl, 6101 + i, "渡口故事 " + std::to_string(i + 1), "高清");
    for (int i = 0; i < 6; ++i)
        songs << (i ? ", " : "") << searchTileAlbum(baseUrl, 6201 + i, "渡口之歌 " + std::to_string(i + 1), "04:1" + std::to_string(i));
    std::string outside;
    for (int i = 1; i <= 8; ++i)
        outside += (i > 1 ? ", " : "") + searchSource(baseUrl, kSearchSites[i], 620000 + i);
    // After its own four albums, the others the catalogue finds, as for any keyword.
    std::string others;
    size_t listed = kFoundExactAlbums.size();
    for (const auto& album : searchFound(key))
        if (listed < kExactAlbums
            && std::find(kFoundExactAlbums.begin(), kFoundExactAlbums.end(), album.aid) == kFoundExactAlbums.end()) {
            others += ", " + searchOwnAlbum(baseUrl, album);
            ++listed;
        }
    std::ostringstream out;
    out << R"({"status": 200, "data": {"star": {"name": "林秋", "birth": "1980-02-03", "image": )"
        << searchQuoted(baseUrl + "/pictures/album/6900-v.bmp")
        << R"(, "nation": "中国", "professional": "演员", "desc": "舞台与银幕演员，出演多部以江河为题材的电影。",)"
        << R"( "relate_videos": {"movie": [)" << films.str() << R"(], "music": [)" << songs.str() << "]}}, \"albums\": ["
        << searchAlbum(baseUrl, 6001, "更新至12集", searchSource(baseUrl, kSearchSites[0], 600101)) << ", "
        << searchAlbum(baseUrl, 6002, "高清", outside) << ", "
        << searchAlbum(baseUrl, 6003, "", searchSource(baseUrl, kSearchSites[1], 630001)) << ", "
        << searchAlbum(baseUrl, 6004, "", searchSource(baseUrl, kSearchSites[2], 640001)) << others
        << "]}}";
    return out.str();
}

std::string videosAnswer(const std::multimap<std::string, std::string>& params, const std::string& baseUrl)
{
    const std::string key = searchParam(params, "key");
    if (key == kNothingKeyword)
        return R"({"status": 200, "data": {"count": 0, "videos": []}})";
    if (key == kFixtureKeyword)
        return {};
    const int page = std::max(1, std::atoi(searchParam(params, "page").c_str()));
    const int size = std::max(1, std::atoi(searchParam(params, "pageSize").c_str()));
    return catalogueVideosAnswer(key, page, size, baseUrl, key == kFoundKeyword ? foundVideoAlbums() : std::vector<int>());
}

std::string hintsAnswer(const std::multimap<std::string, std::string>& params)
{
    const std::string key = searchParam(params, "key");
    const std::string found = kFoundKeyword;
    std::vector<std::string> titles;
    if (!key.empty() && found.starts_with(key))
        titles = {"渡口", "渡口人家", "渡口之夜", "渡口夜话"};
    // The catalogue's titles that hold the key, each once.
    for (const auto& album : sample::albums::searchCatalogue(key))
        if (titles.size() < kHintWords && album.title.size() >= key.size()
            && searchFolded(album.title).find(searchFolded(key)) != std::string::npos
            && std::find(titles.begin(), titles.end(), album.title) == titles.end())
            titles.push_back(album.title);
    std::string out = R"({"status": 200, "data": {"hints": [)";
    for (size_t i = 0; i < titles.size(); ++i)
        out += (i ? ", " : "") + std::string(R"({"tipName": )") + searchQuoted(titles[i]) + "}";
    return out + "]}}";
}

std::string outsidePlayInfo(int vid, const std::string& baseUrl)
{
    return "{\"status\": 200, \"data\": {\"id\": " + std::to_string(vid) + ", \"url\": "
           + searchQuoted(baseUrl + "/web/echo?vid=" + std::to_string(vid)) + "}}";
}

void failNextVideoSearches(int count)
{
    g_videoSearchFailures = count;
}

bool takeVideoSearchFailure()
{
    int left = g_videoSearchFailures.load();
    while (left > 0)
        if (g_videoSearchFailures.compare_exchange_weak(left, left - 1))
            return true;
    return false;
}

} // namespace sample::search
