#pragma once
// The sample service's start-up and channel answers: server switches, the
// per-device configuration, the version check, the start-up report, loading
// pictures, the channel list with its columns, filters and icons. It keeps
// the paths it answered, in order, and can be told to fail a path.
#include <string>
#include <vector>

namespace sample::startup {

// Paths answered since the last reset, in order; a request with a
// "cateCode" parameter is also logged as "path?cateCode=<value>".
std::vector<std::string> requestLog();
void resetRequestLog();
// The next `count` requests of `path` (or of "path?cateCode=<value>") answer 500.
void failNext(const std::string& path, int count);

} // namespace sample::startup
