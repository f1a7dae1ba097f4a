#pragma once
// The album catalogue of the sample service, and the count of requests it
// has answered per path (tests check that shared loads ask only once).
#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace sample::albums {

// The catalogue is read from data/catalogue/albums.tsv of the checkout the
// service was built from.

// Requests answered whose path equals `path` since the last reset.
int requestCount(const std::string& path);
void resetRequestCounts();

// The album of the catalogue with that title and its first video's id, as
// {aid, vid}; {0, 0} when none has it.
std::pair<int, int> catalogueAlbumNamed(const std::string& title);

// What a poster's corner says of the catalogue's album `aid` ("高清" for a
// film, "更新至N集" for episodes); empty for an album it does not hold.
std::string catalogueTip(int aid);

// An album of the channel shelf (catalogue albums 5000 and up, in order),
// as the channel and home pages list it.
struct ShelfAlbum {
    int aid = 0;
    int firstVid = 0;
    int cid = 0;
    std::string title;
    std::string tip; // "高清" for a film, "更新至N集" for episodes
    std::string channel; // the cateCode of the channel that lists it
    int year = 0;
    std::string area;
    std::string categories; // as the catalogue words them, "剧情，家庭"
    double score = 0;
    std::string director;
    std::vector<std::string> actors; // the main actors, in the catalogue's order
    std::string description;
};
const std::vector<ShelfAlbum>& shelf();

// The catalogue's album `aid` (any, not only the shelf's) as the lists show
// it; none when the catalogue does not hold it.
std::optional<ShelfAlbum> catalogueAlbum(int aid);

// The albums of the whole catalogue whose title, director or an actor holds
// `key` (letters in any case), in the catalogue's order, each with the id
// of its first video; none for an empty key.
std::vector<ShelfAlbum> searchCatalogue(const std::string& key);
// The people (directors and actors) whose name is `key` (letters in any
// case), with whether each directs (else acts); their albums by searchCatalogue.
std::vector<std::pair<std::string, bool>> catalogueNamesEqual(const std::string& key);

// The album's poster of the service's picture route, wide or upright.
std::string posterUrl(const std::string& baseUrl, int aid, bool horizontal);

// JSON members, each after a comma, with what the catalogue tells of the
// album: director, actors, year, area, categories, score, description,
// play count and its posters; empty for an album it does not hold.
std::string albumFacts(int aid, const std::string& baseUrl);

// What the catalogue says of an album, or of one of its videos, for the
// user centre's records (favourites) that name them by id.
struct CatalogueEntry {
    int aid = 0;
    int vid = 0; // the video's, or a single-video album's only one; 0 else
    int cid = 0;
    bool singleVideo = false; // an album of one video
    std::string albumTitle;
    std::string videoTitle; // the video's; the album's title for an album
    std::string cateCode;
    int order = 0; // the video's place in its album; 0 for an album
    int plannedEpisodes = 0;
    int episodes = 0; // out so far
    bool fee = false;
};
// The video `vid` when it is above 0, else the album `aid`; none when the
// catalogue has neither.
std::optional<CatalogueEntry> catalogueEntry(long long aid, long long vid);

} // namespace sample::albums
