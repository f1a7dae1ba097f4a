#pragma once
// The sample service's advert server (the configuration's advert base is
// the service itself):
//   GET /m?pt=oad|pad|banner|open        adverts of a type, from the fixtures
//                                        in data/adverts (the pre-roll reply
//                                        has an entry without media)
//   GET /moffm                           the list of media the client keeps
//   GET /adverts/media/<name>.png        advert pictures
//   GET /adverts/page.html               a click-through page
//   GET /adverts/track/<name>            tracking addresses: every hit is
//                                        logged with its time
//   GET /adverts/stall                   an address that answers nothing
//                                        until released (a video never ready)
//   GET /adverts/held/<n>.mp4?at=&wait=  the sample clip, its bytes from the
//                                        fraction `at` on held back until
//                                        released or `wait` seconds passed
// Fixture addresses name the service as "{base}", and the adverts that play
// the sample clip say they last "{clip}" seconds (routes/media.h). Tests can
// replace a type's reply and read the logs.
#include <string>
#include <vector>

namespace sample::adverts {

struct Hit {
    std::string path;   // e.g. "/adverts/track/b-exposure"
    std::string target; // path and raw query
    double seconds = 0; // since the Unix epoch, wall clock
};

// Tracking hits since the last reset, in order of arrival.
std::vector<Hit> trackingHits();
// The names of the tracked addresses hit ("b-exposure", ...), in order.
std::vector<std::string> trackingNames();
// Every advert request ("/m", "/moffm", the pictures) with its query, in order.
std::vector<std::string> requests();
// The reply to "/m?pt=<type>" (or to "/moffm" for the type "moffm") until reset.
void setReply(const std::string& type, const std::string& body);
// Lets every stalled request that came before it end, and held media that
// were asked for before it go on, also those not yet at their hold (a test
// that saw the request in requests() releases it for sure); later ones stall
// again.
void releaseStalls();
void reset();

} // namespace sample::adverts
