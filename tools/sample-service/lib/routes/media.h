#pragma once
// The folder of the sample service's media, made at build time
// (media/make-sample-media.cpp); $NIMB_SAMPLE_MEDIA names another.
#include <string>

namespace sample {

std::string mediaFolder();

} // namespace sample
