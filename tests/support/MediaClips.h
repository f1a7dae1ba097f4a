#pragma once
// Short video clips for playback tests, made by the `ffmpeg` command once per
// test process in a temporary folder, and a way to serve them from a local
// test server.
#include "support/ScriptedHttpServer.h"

#include <QString>

namespace testing_support {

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
