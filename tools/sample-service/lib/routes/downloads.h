#pragma once
// The sample service's offline downloads: the MP4 addresses added to the
// play information of every video, and the MP4 files they name, served with
// byte ranges ("Range: bytes=N-" answered 206 from byte N):
//   GET /downloads/<vid>/<super|high|nor>/<n>.mp4   segment n (0, 1, 2)
//   GET /downloads/<vid>/<super|high|nor>/whole.mp4 the video in one file
// The segments are the clip's download pieces (routes/media.h) made with the
// ffmpeg command at build time (media/make-sample-media.cpp); every
// definition serves the same files. Switches let tests cut a body, leave out its length or refuse
// the download; every file request is recorded with its Range and
// User-Agent headers.
#include "routes/media.h"

#include <cstddef>
#include <string>
#include <vector>

namespace sample::downloads {

inline constexpr int kSegmentCount = sample::kDownloadPieces;

struct Received {
    std::string path;
    std::string range;     // the "Range" header, empty when none
    std::string userAgent; // the "User-Agent" header
    int status = 0;
};

// The play information of a video: its answer as the catalogue gives it
// (`videoJson`, an object text), with the MP4 members added and the
// switches applied.
std::string decoratePlayInfo(int vid, const std::string& videoJson, const std::string& base);

// File requests since the last reset, in order.
std::vector<Received> received();
// The size of a segment file; 0 when missing.
std::size_t segmentSize(int index);
// Back to the defaults and an empty record.
void reset();

// "data"'s "status" of play-information answers (default 1).
void setDataStatus(int status);
// The MP4 definitions the play information offers, any of "super", "high",
// "nor" (default all three).
void setDefinitions(const std::vector<std::string>& definitions);
// Segments in each MP4 address: 1 names the whole file (default 3).
void setSegmentCount(int count);
// The "file_size_*" members; 0 leaves them out (default: the files' sizes).
void setAnnouncedFileSize(unsigned long long bytes);
void useTrueFileSize();
// The next `answers` file answers end after `bytes` bytes of their body and
// close the connection.
void cutNextBodies(int answers, std::size_t bytes);
// File answers are sent without a length (chunked) while set.
void setAnnounceNoLength(bool on);
// File bodies go out `chunk` bytes at a time, `delayMs` apart (0: at once).
void setPace(std::size_t chunk, int delayMs);

} // namespace sample::downloads
