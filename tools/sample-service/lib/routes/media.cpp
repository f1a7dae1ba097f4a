// The play addresses of the catalogue: every video plays the same short
// clip, as an HLS stream per definition and as one MP4 file, made by the
// shared clip maker at build time (media/make-sample-media.cpp).
//
//   GET /videos/<vid>/<nor|high|super|ori>.m3u8   the playlist of a definition
//   GET /videos/<vid>/<definition><n>.ts          its segments
//   GET /videos/<vid>/whole.mp4                   the MP4 file
//   GET /live/<tvId>/<definition>.m3u8            a live channel: the clip's
//       segments over and over, a window of them that moves on with the clock
//
// The segments' answers pass the service's segment gate (SegmentGate.h),
// which a test closes to hold a video before its first picture:
//   GET  /sample/segment-gate                     {"closed": <bool>, "waiting": <n>}
//   POST /sample/segment-gate?closed=1|0          closes or opens it, the same answer
//
// $NIMB_SAMPLE_MEDIA names another media folder.
#include "routes/media.h"

#include "SampleService.h"
#include "SegmentGate.h"

#include <httplib.h>

#include <chrono>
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

// The live playlist of a channel at the given second: a window of the
// clip's one-second segments that starts one segment later every second,
// the clip starting again after its last segment (a discontinuity).
std::string livePlaylist(const std::string& tvId, const std::string& definition, long long second)
{
    constexpr int kClipSegments = sample::kClipSeconds;
    constexpr int kWindow = 6;
    std::ostringstream out;
    out << "#EXTM3U\n#EXT-X-VERSION:3\n#EXT-X-TARGETDURATION:1\n#EXT-X-MEDIA-SEQUENCE:" << second
        << "\n#EXT-X-DISCONTINUITY-SEQUENCE:" << (second + kClipSegments - 1) / kClipSegments << "\n";
    for (long long n = second; n < second + kWindow; ++n) {
        if (n % kClipSegments == 0 && n != second)
            out << "#EXT-X-DISCONTINUITY\n";
        out << "#EXTINF:1.000000,\n/videos/" << tvId << "/" << definition << n % kClipSegments << ".ts\n";
    }
    return out.str();
}

std::string gateJson(const sample::SegmentGate& gate)
{
    return std::string("{\"closed\": ") + (gate.closed() ? "true" : "false")
        + ", \"waiting\": " + std::to_string(gate.waiting()) + "}";
}

} // namespace

SAMPLE_SERVICE_ROUTES(media)(httplib::Server& server, const sample::Context& context)
{
    sample::SegmentGate* gate = context.segmentGate;
    // The pattern admits plain names only, so no request reaches outside the folder.
    server.Get(R"(/videos/\d+/((nor|high|super|ori)(\d*)\.(m3u8|ts)|whole\.mp4))",
               [gate](const httplib::Request& req, httplib::Response& res) {
                   const std::string name = req.matches[1];
                   if (gate && req.matches[4] == "ts")
                       gate->passThrough();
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
    server.Get(R"(/live/(\d{1,9})/(nor|high|super|ori)\.m3u8)", [](const httplib::Request& req, httplib::Response& res) {
        res.set_header("Connection", "close");
        const auto now = std::chrono::system_clock::now().time_since_epoch();
        res.set_content(livePlaylist(req.matches[1], req.matches[2], std::chrono::duration_cast<std::chrono::seconds>(now).count()),
                        contentTypeOf(".m3u8"));
    });
    if (!gate)
        return;
    server.Get("/sample/segment-gate", [gate](const httplib::Request&, httplib::Response& res) {
        res.set_content(gateJson(*gate), "application/json; charset=utf-8");
    });
    server.Post("/sample/segment-gate", [gate](const httplib::Request& req, httplib::Response& res) {
        const std::string closed = req.get_param_value("closed");
        if (closed != "1" && closed != "0") {
            res.status = 400;
            res.set_content("closed=1 or closed=0", "text/plain");
            return;
        }
        if (closed == "1")
            gate->close();
        else
            gate->open();
        res.set_content(gateJson(*gate), "application/json; charset=utf-8");
    });
}
