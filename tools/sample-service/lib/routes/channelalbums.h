#pragma once
// The album search of a channel ("/search2/album.json"): every channel holds
// the same 45 albums (titles from data/channel-albums/titles.txt), answered
// page by page; each album's poster is a picture drawn by the service. The
// videos of a column ("/mobile/column/videos.json") are the channel's first
// nine albums.
#include <map>
#include <string>

namespace sample::channelalbums {

// Decoded parameters of the last album search, and how many were received.
std::map<std::string, std::string> lastSearch();
int searchCount();
// How many column video lists were asked for.
int columnCount();
// The next `count` album searches answer HTTP 500.
void failNext(int count);
// Forgets what was received and any pending failures.
void reset();

} // namespace sample::channelalbums
