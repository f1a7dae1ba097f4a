#pragma once
// The sample service's album subscriptions, under the user centre's host:
// "/subscribe/append.json" and "/subscribe/cancel.json" (passport, albumids
// "id,id") subscribe and unsubscribe, "/subscribe/checkstatus.json" answers
// {"albums": [{"albumId", "purchased"}]} in the order asked,
// "/subscribe/consume.json" marks albums' news as seen,
// "/subscribe/updatealert.json" answers {"detail": [...]} with the albums
// that have news, "/subscribe/list.json" (passport, catcode, page, pagesize)
// answers {"total", "detailedlist"}, newest first; the entries of an album
// of the catalogue carry its title, channel, episodes and pictures. Each
// account has subscriptions of its own; every request is signed.
#include <string>
#include <vector>

namespace sample::subscriptions {

struct Subscription {
    long long id = 0;
    long long albumId = 0;
    long long catId = 2;
    long long totalSets = 20;
    long long lastOrder = 0; // above 0 with news
    std::string albumName;
    int newVideos = 0; // entries of "videoDetail"
};

// The account's subscriptions, newest first.
void setSubscriptions(const std::string& passport, const std::vector<Subscription>& subscriptions);
std::vector<Subscription> subscriptions(const std::string& passport);
// Everything emptied.
void reset();

} // namespace sample::subscriptions
