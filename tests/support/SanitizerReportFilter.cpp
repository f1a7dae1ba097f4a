#include "support/SanitizerReportFilter.h"

#include <algorithm>

namespace testing_support::sanitizer {

namespace {

bool fileNameStartsWith(std::string_view path, std::string_view prefix)
{
    const auto slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    return name.substr(0, prefix.size()) == prefix;
}

// Whether the access has frames, lies wholly in FFmpeg and the sanitizer's
// interceptors, and reaches FFmpeg (not libmpv, which calls our code back).
bool liesInFfmpeg(const RaceAccess& access)
{
    if (access.frames.overflowed())
        return false;
    bool inFfmpeg = false;
    for (const Module module : access.frames) {
        if (module == Module::Other || module == Module::Libmpv)
            return false;
        inFfmpeg = inFfmpeg || module != Module::Sanitizer;
    }
    return inFfmpeg;
}

// Whether libavcodec or libmpv made the thread: the frame that called
// pthread_create (below the sanitizer's interceptor) lies in one of them.
bool madeByADecoder(const RaceReport& report, int thread)
{
    const auto it = std::find_if(report.threads.begin(), report.threads.end(),
                                 [thread](const RaceThread& t) { return t.thread == thread; });
    return it != report.threads.end() && it->creation.size() >= 2 && it->creation[0] == Module::Sanitizer
        && (it->creation[1] == Module::Libavcodec || it->creation[1] == Module::Libmpv);
}

} // namespace

Module moduleNamed(std::string_view path)
{
    if (fileNameStartsWith(path, "libtsan.so."))
        return Module::Sanitizer;
    if (fileNameStartsWith(path, "libavcodec.so."))
        return Module::Libavcodec;
    if (fileNameStartsWith(path, "libavutil.so."))
        return Module::Libavutil;
    if (fileNameStartsWith(path, "libmpv.so."))
        return Module::Libmpv;
    return Module::Other;
}

bool isFfmpegDecoderThreadsOwnRace(const RaceReport& report)
{
    if (!report.dataRace || report.accesses.empty() || report.accesses.overflowed())
        return false;
    return std::all_of(report.accesses.begin(), report.accesses.end(), [&](const RaceAccess& access) {
        return liesInFfmpeg(access) && madeByADecoder(report, access.thread);
    });
}

} // namespace testing_support::sanitizer
