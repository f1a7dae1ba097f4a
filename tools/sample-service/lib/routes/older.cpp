// Answers of the older mobile web API, in their own awkward shapes: episode
// lists with "details" beside the album text, bare objects and arrays,
// unquoted keys, answers with text before the JSON, and the fee-video
// permission of the paid-video store. Fixtures live in data/older/.
//
//   GET  /mobile/api/view/<name>.<json|txt>      a fixture as it is
//   GET  /mobile/<variant>/api/activateZone.action  activity-<variant>.txt
//   GET  /mobile/static/<file>                   a file (pictures and not)
//   POST /store/view/checkpermission             permission-<passport>.txt;
//        400 unless passport, pid, vid, channel and sign are all sent
//   GET  /yule/client/tv/checkUserForFeeVideo.action?ppt=<passport>&...
#include "SampleService.h"

#include <httplib.h>

#include <fstream>
#include <regex>
#include <sstream>

namespace {

bool readOlderFixture(const std::string& path, std::string& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    std::ostringstream text;
    text << in.rdbuf();
    out = text.str();
    return true;
}

// Names are plain words, so a request never reaches outside the folder.
bool isPlainName(const std::string& name)
{
    static const std::regex plain("[A-Za-z0-9_-]+(\\.[A-Za-z0-9]+)?");
    return std::regex_match(name, plain);
}

void answerFixture(httplib::Response& res, const std::string& folder, const std::string& name,
                   const std::string& type)
{
    // The older service keeps no connection open, so a test's server stops at once.
    res.set_header("Connection", "close");
    std::string body;
    if (!isPlainName(name) || !readOlderFixture(folder + name, body)) {
        res.status = 404;
        res.set_content("no such answer", "text/plain");
        return;
    }
    res.set_content(body, type);
}

} // namespace

SAMPLE_SERVICE_ROUTES(older)(httplib::Server& server, const sample::Context& context)
{
    const std::string folder = context.dataDir + "/older/";
    server.Get(R"(/mobile/api/view/([A-Za-z0-9_-]+\.(json|txt)))",
               [folder](const httplib::Request& req, httplib::Response& res) {
                   answerFixture(res, folder, req.matches[1], "text/html; charset=utf-8");
               });
    server.Get(R"(/mobile/([A-Za-z0-9_-]+)/api/activateZone\.action)",
               [folder](const httplib::Request& req, httplib::Response& res) {
                   answerFixture(res, folder, "activity-" + std::string(req.matches[1]) + ".txt",
                                 "text/html; charset=utf-8");
               });
    server.Get(R"(/mobile/static/([A-Za-z0-9_.-]+))", [folder](const httplib::Request& req, httplib::Response& res) {
        answerFixture(res, folder, req.matches[1], "image/png");
    });
    server.Post("/store/view/checkpermission", [folder](const httplib::Request& req, httplib::Response& res) {
        for (const char* field : {"passport", "pid", "vid", "channel", "sign"}) {
            if (!req.has_param(field)) {
                res.status = 400;
                res.set_content(std::string("missing ") + field, "text/plain");
                return;
            }
        }
        answerFixture(res, folder, "permission-" + req.get_param_value("passport") + ".txt",
                      "text/html; charset=utf-8");
    });
    server.Get("/yule/client/tv/checkUserForFeeVideo.action", [folder](const httplib::Request& req,
                                                                      httplib::Response& res) {
        answerFixture(res, folder, "permission-" + req.get_param_value("ppt") + ".txt", "text/html; charset=utf-8");
    });
}
