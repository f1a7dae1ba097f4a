#pragma once
// The sample service's upload service, below "/upload":
//   POST v.jhtml                       the upload form (GB18030): registers a
//                                      video, answers its id and part address
//   POST part?id=&type=6&partNo=&partsize=   one part (multipart), stored
//   GET  part?id=&type=7&size=[&file=.EXT]   the end: the parts joined must
//                                      have that size
//   GET  videinfo.jhtml?m=list|mcat    the user's videos (JSON), the categories
//   POST videinfo.jhtml m=updateInfo (GB18030) | m=delete (UTF-8)
//   GET  new/client/agreementPad.html  the upload agreement (HTML)
// Signed requests are checked ("sig" = MD5 of passport, "t" and the signing
// text the client holds in its information file). Every request is recorded
// in order for tests to read.
#include <map>
#include <string>
#include <utility>
#include <vector>

namespace sample::uploads {

struct Received {
    std::string method;
    std::string path;   // below "/upload", e.g. "/v.jhtml"
    std::string query;  // the raw query
    // Form fields in the order sent, decoded to UTF-8 (GB18030 forms
    // converted); query parameters for requests without a form.
    std::vector<std::pair<std::string, std::string>> fields;
    std::string contentType;
    std::string partFieldName; // the file field of a part
    std::string partFileName;
    size_t partBytes = 0;
    int status = 200;
};

std::vector<Received> received();
// Only those to that path ("/v.jhtml", "/part", "/videinfo.jhtml").
std::vector<Received> receivedAt(const std::string& path);
// The stored parts of a video joined in part order.
std::string joinedParts(const std::string& vid);
// Whether the end request of that video succeeded.
bool ended(const std::string& vid);
void reset();
// The next upload form answers with this HTTP status (500: refused).
void answerNextForm(int status);
// The next upload form answers this text instead of registering a video.
void answerNextFormWith(const std::string& text);
// The part address handed out from now on (default: this service's own).
void setPartBase(const std::string& base);
// The next request for that part number answers "<code>101</code>".
void refusePartOnce(int partNo);
// The next request for that part number, once it came whole, is held before
// it is stored, recorded and answered, as by a busy service, until
// releaseHeldPart() or reset() (or a minute at most).
void holdPartOnce(int partNo);
// Whether a part held that way came and waits.
bool partIsHeld();
void releaseHeldPart();
// The list the list request answers: entries as JSON object texts. Until
// it is given (and after reset()) the list holds the videos whose upload
// ended, newest first, in review (status 30).
void setListEntries(const std::vector<std::string>& entries, int count);
// The "status" of the next list answer (default 1).
void answerNextListWithStatus(int status);
// The video ids registered so far, in order.
std::vector<std::string> registeredVids();
std::string signingText();

} // namespace sample::uploads
