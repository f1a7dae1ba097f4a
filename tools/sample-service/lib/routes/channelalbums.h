#pragma once
// The album search of a channel ("/search2/album.json"): a channel holds the
// albums of the catalogue's shelf (routes/albums.h) it lists, narrowed by the
// filters of its rows, with their facts, answered page by page. The videos
// of a column ("/mobile/column/videos.json") are its channel's first nine. The posters ("/pictures/album/<aid>-h.png"
// and "-v.png") are the pictures drawn with the album's title in
// data/pictures/album; an address ending in ".bmp" answers a plain picture
// drawn for any number.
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
