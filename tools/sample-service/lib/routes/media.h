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

} // namespace sample
