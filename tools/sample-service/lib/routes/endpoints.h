#pragma once
// The endpoint sets of search, live TV, push, comments, rankings,
// recommendations, themes, channels and the small sets: fixture answers,
// and the last request each route received (tests compare what was sent).
#include <map>
#include <string>
#include <vector>

namespace sample::endpoints {

struct ReceivedRequest {
    std::string method;
    std::string path;
    // Decoded query parameters, or form fields of a POST.
    std::multimap<std::string, std::string> params;
};

// The last request whose path ends with `pathSuffix`; empty when none.
ReceivedRequest lastRequest(const std::string& pathSuffix);
// Every request whose path ends with `pathSuffix`, oldest first.
std::vector<ReceivedRequest> requestsOn(const std::string& pathSuffix);
// The next `count` requests of a fixture route (or of the comment posting)
// whose path ends with `pathSuffix` answer 500, keeping nothing; the failure
// tells whether a request is one.
void failNext(const std::string& pathSuffix, int count);
bool takeFailure(const std::string& path);
// Forgets the requests received, the failures asked for and the comments posted.
void resetRequests();

} // namespace sample::endpoints
