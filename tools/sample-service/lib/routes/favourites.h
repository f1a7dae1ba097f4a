#pragma once
// The sample service's favourites, under the user centre's host:
// "/bookmark/save.json" (passport, vid, token) and "/bookmark/savesid.json"
// (passport, sid, token) add a video or an album and answer its "favorid",
// "/bookmark/remove.json" (passport, favorid "id,id", token) removes,
// "/bookmark/check.json" (vid) and "/bookmark/checksid.json" (sid) answer
// {"isfavor", "favorid"}, "/bookmark/list.json" (passport, pg, size, token)
// answers a page, newest first. Each account has favourites of its own;
// every request is signed, and its token must be the account's current one
// (else attachment status -2, for a removal -1). Adding what is already a
// favourite answers status -1.
#include <string>
#include <vector>

namespace sample::favourites {

struct Favourite {
    long long favorid = 0;
    long long vid = 0; // 0 for an album
    long long sid = 0;
    std::string title;
};

// The account's favourites, newest first.
void setFavourites(const std::string& passport, const std::vector<Favourite>& favourites);
std::vector<Favourite> favourites(const std::string& passport);
// Saves of that album are refused (attachment status 5) from now on.
void refuseSavesOf(long long sid);
// Every account's favourites emptied, nothing refused.
void reset();

} // namespace sample::favourites
