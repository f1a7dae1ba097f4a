#include "platform/media/MpvFunctions.h"

#include "platform/media/SharedLibrary.h"

#include <string>

namespace platform::media {

const MpvFunctions& libmpv()
{
    return libmpvForReplacing();
}

MpvFunctions& libmpvForReplacing()
{
    // The library's major version is that of the client API in its headers.
    static const SharedLibrary library("libmpv.so." + std::to_string(MPV_CLIENT_API_VERSION >> 16));
    static MpvFunctions functions{
#define NIMB_MPV_RESOLVE(name) library.resolve<decltype(::name)>(#name),
        NIMB_MPV_FUNCTIONS(NIMB_MPV_RESOLVE)
#undef NIMB_MPV_RESOLVE
    };
    return functions;
}

} // namespace platform::media
