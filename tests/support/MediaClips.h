#pragma once
// Short video clips for playback tests and benchmarks, made by the `ffmpeg`
// command: a test picture, optionally with a 440 Hz tone, written as an MP4
// file or as an HLS stream. `MediaClips::shared()` holds the clips most
// playback tests use; a way to serve them from a local test server is below.
#include "support/ScriptedHttpServer.h"

#include <QString>

namespace testing_support {

// What a clip holds and how it is encoded.
struct ClipSpec {
    double seconds = 2;
    QString size = QStringLiteral("160x120");
    int framesPerSecond = 25;
    int keyFrameEvery = 12; // frames
    // H.264 with AAC sound, or MPEG-2 with MP2 sound (faster to encode).
    enum class Codec { H264, Mpeg2 } codec = Codec::H264;
    QString videoBitrate; // "2M"; empty: the encoder's default
    bool sound = true;
    int soundSampleRate = 0; // 0: ffmpeg's default
};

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
    QString mp4;         // "clip.mp4": 2 s, 160x120, 25 fps, with sound
    QString hlsPlaylist; // "hls/index.m3u8": the same picture as HLS, 0.5 s segments
    double duration = 2.0;
    QString longMp4;         // "long.mp4": 24 s, 80x60, 10 fps, no sound, a key frame every second
    QString longHlsPlaylist; // "longhls/index.m3u8": the same as HLS, 2 s segments "seg0.ts".."seg11.ts"
    double longDuration = 24.0;

    // Made on first use; later calls answer the same clips.
    static const MediaClips& shared();
};

// Answers a request for a path below `folder` with that file (404 when
// missing), with a content type by extension.
ScriptedResponse serveFile(const QString& folder, const RecordedRequest& request);

} // namespace testing_support
