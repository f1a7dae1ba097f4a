/*
 * Picks the answer to a push feedback request: the fixture named by the push id when detail is
 * asked for, and a bare status in the other cases, an unreadable fixture included.
 */
#include "routes/pushdetails.h"

#include <fstream>
#include <sstream>

namespace sample::pushdetails {

namespace {

std::string pushDetailsParam(const std::multimap<std::string, std::string>& params, const std::string& key)
{
    const auto it = params.find(key);
    return it == params.end() ? std::string() : it->second;
}

bool pushDetailsAllDigits(const std::string& text)
{
    // An absent parameter arrives here as empty text and is refused. The length limit also bounds
    // the file name.
    if (text.empty() || text.size() > 18)
        return false;
    for (const char c : text)
        if (c < '0' || c > '9')
            return false;
    return true;
}

} // namespace

std::string feedbackAnswer(const std::string& dataDir, const std::multimap<std::string, std::string>& params)
{
    const std::string plain = R"({"status": 200})";
    const std::string pushId = pushDetailsParam(params, "pushId");
    // The id names a file: digits only.
    if (pushDetailsParam(params, "needsdetail") != "1" || !pushDetailsAllDigits(pushId))
        return plain;
    // The id is pasted in as sent, so "007" and "7" name different fixtures.
    std::ifstream in(dataDir + "/push/detail-" + pushId + ".json", std::ios::binary);
    if (!in)
        return plain;
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

} // namespace sample::pushdetails
