/*
 * Loads four FFmpeg libraries and fills one table of function pointers from them. The statics in
 * ffmpeg() are made once, on its first call, and later calls return the same table.
 */
#include "platform/media/FfmpegFunctions.h"

#include "platform/media/SharedLibrary.h"

extern "C" {
#include <libavcodec/version.h>
#include <libavformat/version.h>
#include <libavutil/version.h>
#include <libswscale/version.h>
}

#include <string>

namespace platform::media {

namespace {

// The name "avutil" with major 1 gives "libavutil.so.1".
std::string ffmpegLibraryName(const char* name, int major)
{
    return std::string("lib") + name + ".so." + std::to_string(major);
}

} // namespace

const FfmpegFunctions& ffmpeg()
{
    // The major versions are those of the headers this was built with.
    static const SharedLibrary avutil(ffmpegLibraryName("avutil", LIBAVUTIL_VERSION_MAJOR));
    static const SharedLibrary avcodec(ffmpegLibraryName("avcodec", LIBAVCODEC_VERSION_MAJOR));
    static const SharedLibrary avformat(ffmpegLibraryName("avformat", LIBAVFORMAT_VERSION_MAJOR));
    static const SharedLibrary swscale(ffmpegLibraryName("swscale", LIBSWSCALE_VERSION_MAJOR));
    // Built last, since it resolves from the libraries above; the list gives the values in the
    // struct's member order.
    static const FfmpegFunctions functions{
#define NIMB_FFMPEG_RESOLVE(library, name) library.resolve<decltype(::name)>(#name),
        NIMB_FFMPEG_FUNCTIONS(NIMB_FFMPEG_RESOLVE)
#undef NIMB_FFMPEG_RESOLVE
    };
    return functions;
}

} // namespace platform::media
