// Sample endpoints of the open API used to exercise the Data center's
// request engine: a catalogue answer, an answer whose status says the
// service failed, a missing page, and a form echo.
#include "SampleService.h"

#include <httplib.h>

#include <fstream>
#include <sstream>

namespace {

std::string readFixture(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream out;
    out << in.rdbuf();
    return out.str();
}

std::string jsonText(const std::string& text)
{
    std::string out = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            out += '\\';
        out += c;
    }
    return out + "\"";
}

} // namespace

SAMPLE_SERVICE_ROUTES(datacenter)(httplib::Server& server, const sample::Context& context)
{
    const std::string folder = context.dataDir + "/datacenter/";
    for (const char* name : {"focus", "broken"}) {
        const std::string file = folder + name + ".json";
        server.Get(std::string("/openapi/sample/") + name + ".json",
                   [file](const httplib::Request&, httplib::Response& res) {
                       res.set_content(readFixture(file), "application/json; charset=utf-8");
                   });
    }
    server.Get("/openapi/sample/missing.json", [](const httplib::Request&, httplib::Response& res) {
        res.status = 404;
        res.set_content("not here", "text/plain");
    });
    // {"status": 200, "data": {"method": ..., "fields": {name: value, ...}}}
    server.Post("/openapi/sample/echo.json", [](const httplib::Request& req, httplib::Response& res) {
        std::string fields;
        for (const auto& [name, value] : req.params)
            fields += (fields.empty() ? "" : ",") + jsonText(name) + ":" + jsonText(value);
        res.set_content("{\"status\": 200, \"data\": {\"method\": " + jsonText(req.method) + ", \"fields\": {" + fields
                            + "}}}",
                        "application/json; charset=utf-8");
    });
}
