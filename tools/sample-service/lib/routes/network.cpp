// The public-address lookup: answers the caller's address as plain text.
#include "SampleService.h"

#include <httplib.h>

SAMPLE_SERVICE_ROUTES(network)(httplib::Server& server, const sample::Context&)
{
    server.Get("/ip", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Connection", "close");
        res.set_content(req.remote_addr + "\n", "text/plain");
    });
}
