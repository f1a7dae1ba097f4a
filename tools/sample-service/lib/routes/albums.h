#pragma once
// The album catalogue of the sample service, and the count of requests it
// has answered per path (tests check that shared loads ask only once).
#include <optional>
#include <string>
#include <utility>

namespace sample::albums {

// Requests answered whose path equals `path` since the last reset.
int requestCount(const std::string& path);
void resetRequestCounts();

// The album of the catalogue with that title and its first video's id, as
// {aid, vid}; {0, 0} when none has it.
std::pair<int, int> catalogueAlbumNamed(const std::string& title);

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
