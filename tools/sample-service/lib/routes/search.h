#pragma once
// Generated answers of the search. Every keyword searches the catalogue:
// the albums whose title, director or an actor holds it (letters in any
// case), the person it names whole as the star, and the titles that hold it
// as association words. The keyword "渡口" has more of its own before what
// the catalogue finds: its person with films and songs; as its first
// albums an album of the service itself, one offered by eight other sites,
// one offered by a single site and a variety album without tip; the albums
// "渡口 1" to "渡口 45" first in its video search; and association words
// for its beginnings. "无此片" finds nothing. "Elsewhere" answers the
// fixture files of the folder: a person, an album whose one site is
// written under keys the client does not read and one without sites, with
// an entry that is no album between them (the catalogue holds no such word).
// The play address of an outside video is a web page of the service.
#include <map>
#include <string>

namespace sample::search {

// The keyword with a full answer, and the one that finds nothing.
inline constexpr const char* kFoundKeyword = "渡口";
inline constexpr const char* kNothingKeyword = "无此片";
inline constexpr const char* kFixtureKeyword = "Elsewhere";
// The catalogue's albums whose title holds the found keyword: its video search's count.
inline constexpr int kFoundVideoCount = 62;

// The answer of the exact search ("album") or of the video search ("video")
// for the request's parameters; empty for the fixture keyword, whose answer
// is the folder's file.
std::string exactAnswer(const std::multimap<std::string, std::string>& params, const std::string& baseUrl);
std::string videosAnswer(const std::multimap<std::string, std::string>& params, const std::string& baseUrl);
// The association words of a key: the catalogue's titles that hold it,
// after the found keyword's own titles for a key that begins it ("渡", "渡口").
std::string hintsAnswer(const std::multimap<std::string, std::string>& params);
// The play information of an outside video: its web page on the service.
std::string outsidePlayInfo(int vid, const std::string& baseUrl);
// The next `count` video searches answer HTTP 500; taking one answers
// whether this search is to fail.
void failNextVideoSearches(int count);
bool takeVideoSearchFailure();

} // namespace sample::search
