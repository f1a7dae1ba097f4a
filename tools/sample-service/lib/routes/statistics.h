#pragma once
// The sample service's statistics sink: it accepts every statistics GET
// (records, watch, play-error, buffer and upgrade statistics, the usage
// reporter) and keeps what it received, in order, for tests to read. It can
// be told to answer the next requests with another status.
#include <map>
#include <string>
#include <vector>

namespace sample::statistics {

struct Received {
    std::string path;                          // as requested, e.g. "/stat/mc.gif"
    std::string target;                        // path and raw query
    std::multimap<std::string, std::string> params; // decoded query pairs
    std::string userAgent;
    int status = 200;                          // what the sink answered
};

// Requests since the last reset, in order of arrival.
std::vector<Received> received();
// Only those whose path ends with `suffix` (e.g. "/mc.gif").
std::vector<Received> receivedWithPathSuffix(const std::string& suffix);
void reset();
// The next `count` statistics requests (every one for a negative count,
// until reset) answer `status`; calls queue up behind each other.
void answerNext(int status, int count = 1);

} // namespace sample::statistics
