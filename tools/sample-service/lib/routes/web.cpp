// Web pages for the client's web views: the fixed pages are files under
// data/static/web; these routes answer what a file cannot: the address the
// page was asked with, a redirect, a page that answers late, and the
// personal centre's feedback and app-centre pages on the mobile web paths
// (each with a telephone link and a store link).
#include "SampleService.h"

#include <httplib.h>

#include <algorithm>
#include <chrono>
#include <string>
#include <thread>

static std::string webRoutesEscapeHtml(const std::string& text)
{
    std::string out;
    for (char c : text) {
        switch (c) {
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '&': out += "&amp;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

SAMPLE_SERVICE_ROUTES(web)(httplib::Server& server, const sample::Context&)
{
    // Web pages close their connections: a browser keeps idle ones open,
    // which would hold the service's stop for the keep-alive time.
    server.set_post_routing_handler([](const httplib::Request& req, httplib::Response& res) {
        if (req.path.rfind("/web/", 0) == 0 || req.path.rfind("/static/web/", 0) == 0
            || req.path.find("-ipad/index.shtml") != std::string::npos)
            res.set_header("Connection", "close");
    });
    // A page titled with the query it was asked with (as sent, still encoded).
    server.Get("/web/echo", [](const httplib::Request& req, httplib::Response& res) {
        const std::string target = req.target;
        const auto mark = target.find('?');
        const std::string query = webRoutesEscapeHtml(mark == std::string::npos ? "" : target.substr(mark + 1));
        res.set_content("<!DOCTYPE html><html><head><title>" + query + "</title></head><body><p id=\"query\">" +
                            query + "</p></body></html>",
                        "text/html; charset=utf-8");
    });
    // Sends the browser on to the path given in "to" (a path of this service).
    server.Get("/web/redirect", [](const httplib::Request& req, httplib::Response& res) {
        const std::string to = req.get_param_value("to");
        res.set_redirect(to.empty() || to[0] != '/' ? "/static/web/page.html" : to);
    });
    // Answers after "ms" milliseconds (at most two seconds).
    server.Get("/web/slow", [](const httplib::Request& req, httplib::Response& res) {
        int ms = 0;
        try {
            ms = std::stoi(req.get_param_value("ms"));
        } catch (...) {
            ms = 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(std::clamp(ms, 0, 2000)));
        res.set_content("<!DOCTYPE html><html><head><title>Late page</title></head><body>late</body></html>",
                        "text/html; charset=utf-8");
    });
    // The personal centre's pages, titled with the query they were asked with.
    server.Get(R"(/mobile/(feedback|rec)-ipad/index\.shtml)", [](const httplib::Request& req, httplib::Response& res) {
        const bool feedback = req.matches[1] == "feedback";
        const auto mark = req.target.find('?');
        const std::string query = webRoutesEscapeHtml(mark == std::string::npos ? "" : req.target.substr(mark + 1));
        res.set_content(std::string("<!DOCTYPE html><html><head><meta charset=\"utf-8\"><title>") + query +
                            "</title></head><body style=\"font-family: sans-serif\"><h2>" +
                            (feedback ? "意见反馈" : "应用推荐") +
                            "</h2><p><a id=\"tel\" href=\"tel:4000000000\">客服电话</a></p>"
                            "<p><a id=\"store\" href=\"https://apps.example.com/app/id100000009\">推荐应用</a></p>"
                            "</body></html>",
                        "text/html; charset=utf-8");
    });
}
