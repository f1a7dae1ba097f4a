#pragma once
// The album catalogue of the sample service, and the count of requests it
// has answered per path (tests check that shared loads ask only once).
#include <string>

namespace sample::albums {

// Requests answered whose path equals `path` since the last reset.
int requestCount(const std::string& path);
void resetRequestCounts();

} // namespace sample::albums
