// The pictures drawn for the service by scripts/pictures and kept in
// data/pictures: the albums' posters ("/pictures/album/<aid>-h.png" and
// "-v.png"), the home page's focus pictures ("/pictures/focus/<n>.png")
// and the search's site logos ("/pictures/site/<id>.png"). A picture that
// was not drawn answers 404.
#include "SampleService.h"

#include <httplib.h>

#include <fstream>
#include <iterator>

SAMPLE_SERVICE_ROUTES(drawnpictures)(httplib::Server& server, const sample::Context& context)
{
    const std::string folder = context.dataDir + "/pictures/";
    server.Get(R"(/pictures/((album/\d+-[hv])|(focus/\d+)|(site/\d+))\.png)",
               [folder](const httplib::Request& req, httplib::Response& res) {
                   res.set_header("Connection", "close");
                   std::ifstream file(folder + req.matches[1].str() + ".png", std::ios::binary);
                   std::string picture((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
                   if (picture.empty()) {
                       res.status = 404;
                       return;
                   }
                   res.set_content(picture, "image/png");
               });
}
