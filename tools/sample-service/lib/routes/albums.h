#pragma once
// The album catalogue of the sample service, and the count of requests it
// has answered per path (tests check that shared loads ask only once).
#include <string>
#include <utility>

namespace sample::albums {

// Requests answered whose path equals `path` since the last reset.
int requestCount(const std::string& path);
void resetRequestCounts();

// The album of the catalogue with that title and its first video's id, as
// {aid, vid}; {0, 0} when none has it.
std::pair<int, int> catalogueAlbumNamed(const std::string& title);

} // namespace sample::albums
