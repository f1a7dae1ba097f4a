#pragma once
// Answers of the push server's feedback endpoint ("callback.json"): for a
// message that needs detail ("needsdetail=1") whose push id has a fixture in
// data/push/ ("detail-<id>.json", a link list), that list; otherwise
// {"status": 200}.
#include <map>
#include <string>

namespace sample::pushdetails {

std::string feedbackAnswer(const std::string& dataDir, const std::multimap<std::string, std::string>& params);

} // namespace sample::pushdetails
