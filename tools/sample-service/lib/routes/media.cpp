// The play addresses of the catalogue: every video plays the same short
// clip, as an HLS stream per definition and as one MP4 file, made by the
// shared clip maker at build time (media/make-sample-media.cpp).
//
//   GET /videos/<vid>/<nor|high|super|ori>.m3u8   the playlist of a definition
//   GET /videos/<vid>/<definition><n>.ts          its segments
//   GET /videos/<vid>/whole.mp4                   the MP4 file
//
// $NIMB_SAMPLE_MEDIA names another media folder.
#include "routes/media.h"

#include "SampleService.h"

#include <httplib.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

namespace sample {

std::string mediaFolder()
{
    if (const char* folder = std::getenv("NIMB_SAMPLE_MEDIA"); folder && *folder)
        return folder;
#ifdef SAMPLE_SERVICE_MEDIA_DIR
    return SAMPLE_SERVICE_MEDIA_DIR;
#else
    return "sample-media";
#endif
}

} // namespace sample

namespace {

std::string contentTypeOf(const std::string& name)
{
    if (name.ends_with(".m3u8"))
        return "application/vnd.apple.mpegurl";
    if (name.ends_with(".ts"))
        return "video/mp2t";
    return "video/mp4";
}

} // namespace

SAMPLE_SERVICE_ROUTES(media)(httplib::Server& server, const sample::Context&)
{
    // The pattern admits plain names only, so no request reaches outside the folder.
    server.Get(R"(/videos/\d+/((nor|high|super|ori)(\d*)\.(m3u8|ts)|whole\.mp4))",
               [](const httplib::Request& req, httplib::Response& res) {
                   const std::string name = req.matches[1];
                   std::ifstream in(sample::mediaFolder() + "/" + name, std::ios::binary);
                   res.set_header("Connection", "close");
                   if (!in) {
                       res.status = 404;
                       res.set_content("no such media", "text/plain");
                       return;
                   }
                   std::ostringstream body;
                   body << in.rdbuf();
                   res.set_content(body.str(), contentTypeOf(name));
               });
}
