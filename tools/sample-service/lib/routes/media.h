#pragma once
// The folder of the sample service's media, made at build time
// (media/make-sample-media.cpp); $NIMB_SAMPLE_MEDIA names another.
#include <string>

namespace sample {

std::string mediaFolder();

// Every video of the catalogue plays the same clip, made this long (in one-
// second HLS segments and as one MP4 file); the catalogue announces its
// length, where its head ends and where its tail starts, in whole seconds,
// so that what a client reckons from them fits what it plays.
inline constexpr int kClipSeconds = 4;
inline constexpr int kClipHeadEnd = 1;
inline constexpr int kClipTailStart = 3;

// A video's offline download: the clip in kDownloadPieces MP4 pieces. The
// client joins them cutting each to its last whole half second (where its
// key frames lie), so each piece is made longer than what it keeps by less
// than half a second, and the joined video lasts as long as the clip.
inline constexpr int kDownloadPieces = 3;

// The whole half seconds piece `index` keeps when joined: the clip's half
// seconds shared out, the first pieces taking one more where they do not
// share evenly (1.5, 1.5 and 1.0 s of a 4 s clip).
constexpr double downloadPieceKeptSeconds(int index)
{
    constexpr int halves = 2 * kClipSeconds;
    return (halves / kDownloadPieces + (index < halves % kDownloadPieces ? 1 : 0)) / 2.0;
}

// How long piece `index` is made: what it keeps, and a part the join cuts
// away, another for each piece (1.8, 1.6 and 1.2 s of a 4 s clip).
constexpr double downloadPieceSeconds(int index)
{
    constexpr double cutAway[kDownloadPieces] = {0.3, 0.1, 0.2};
    return downloadPieceKeptSeconds(index) + cutAway[index];
}

} // namespace sample
