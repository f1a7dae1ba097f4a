#pragma once
// Short video clips for playback tests, benchmarks and the sample service,
// made by the `ffmpeg` command: a test picture, optionally with a 440 Hz
// tone, written as an MP4 file or as an HLS stream. Every clip is encoded
// the same way (below); only its length, picture size and sound differ.
// `MediaClips::shared()` holds the clips most playback tests use; a way to
// serve them from a local test server is below.
#include "support/ScriptedHttpServer.h"

#include <QString>

namespace testing_support {

// What a clip holds. The encoding is one for all: H.264 at 10 frames a
// second with a key frame every half second (so HLS segments of half a
// second or any whole number of seconds cut exactly), AAC sound.
struct ClipSpec {
    double seconds = 2;
    QString size = QStringLiteral("160x120");
    bool sound = true;
    int trackTimescale = 0; // the video track's time scale; 0: ffmpeg's choice
};
inline constexpr int kClipFramesPerSecond = 10;
inline constexpr int kClipKeyFrameEvery = 5; // frames

// How a clip is split into an HLS stream: the playlist and its segments,
// named after `segmentPattern` ("seg%d.ts" gives "seg0.ts", "seg1.ts", ...)
// in the playlist's folder.
struct HlsLayout {
    QString playlist;
    double segmentSeconds = 1;
    QString segmentPattern = QStringLiteral("seg%d.ts");
    bool markedVod = true; // "#EXT-X-PLAYLIST-TYPE:VOD" in the playlist
};

// Each answers whether ffmpeg ran and wrote what was asked.
bool makeMp4(const ClipSpec& clip, const QString& path);
bool makeHls(const ClipSpec& clip, const HlsLayout& layout);
// The pictures (and sound) of an existing file, split without re-encoding.
bool splitIntoHls(const QString& file, const HlsLayout& layout);

struct MediaClips {
    bool ok = false;     // ffmpeg ran and every clip exists
    QString folder;      // holds everything below
    QString mp4;         // "clip.mp4": 2 s, 160x120, with sound
    QString hlsPlaylist; // "hls/index.m3u8": the same picture as HLS, 0.5 s segments
    double duration = 2.0;
    QString longMp4;         // "long.mp4": 24 s, 80x60, no sound
    QString longHlsPlaylist; // "longhls/index.m3u8": the same as HLS, 2 s segments "seg0.ts".."seg11.ts"
    double longDuration = 24.0;

    // Made on first use; later calls answer the same clips.
    static const MediaClips& shared();
};

// Answers a request for a path below `folder` with that file (404 when
// missing), with a content type by extension.
ScriptedResponse serveFile(const QString& folder, const RecordedRequest& request);

} // namespace testing_support
