// Under ThreadSanitizer: leaves out the data races that FFmpeg's decoder
// threads report among themselves, and nothing else.
//
// libmpv decodes with frame threads that libavcodec makes. They take,
// return and free pooled frame buffers (in libavutil) that another of them
// or the player's own thread allocated, ordered by atomics of FFmpeg that
// the sanitizer cannot see, so it reports those frees and allocations as
// races. A suppression file cannot single them out: its entries match any
// frame of either access (this runtime does not look at the stacks that
// made the threads), and our own calls into libavutil (the thumbnails'
// av_frame_alloc, av_frame_unref, av_frame_move_ref and av_frame_free, also
// on the uploads' background scan) show the same libavutil functions on
// top of frames of ours. So a report is left out here only when every
// stack of its accesses lies wholly in FFmpeg (and the sanitizer's own
// interceptors), with no frame of ours or of any other library, and one of
// its threads was made by libavcodec. A race with a frame of our code is
// always reported.
#include "support/TestMain.h"

#if defined(__SANITIZE_THREAD__)

#include <sanitizer/common_interface_defs.h>

#include <cstdint>
#include <cstring>

extern "C" {
// The sanitizer's interface for reading a report (its debugging API).
int __tsan_get_report_data(void* report, const char** description, int* count, int* stackCount, int* mopCount,
                           int* locCount, int* mutexCount, int* threadCount, int* uniqueTidCount, void** sleepTrace,
                           uintptr_t traceSize);
int __tsan_get_report_mop(void* report, uintptr_t idx, int* tid, void** addr, int* size, int* write, int* atomic,
                          void** trace, uintptr_t traceSize);
int __tsan_get_report_thread(void* report, uintptr_t idx, int* tid, uint64_t* osId, int* running, const char** name,
                             int* parentTid, void** trace, uintptr_t traceSize);
}

namespace __tsan {
struct ReportDesc;
// The sanitizer's hook, asked before each report is printed (a weak
// definition in its runtime): true leaves the report out.
bool OnReport(const ReportDesc* report, bool suppressed);
} // namespace __tsan

namespace {

constexpr uintptr_t kTraceSize = 64;

enum class Module { Sanitizer, Libavutil, Libavcodec, Other };

Module moduleOf(void* pc)
{
    char path[4096] = {};
    void* offset = nullptr;
    if (!__sanitizer_get_module_and_offset_for_pc(pc, path, sizeof path, &offset))
        return Module::Other;
    if (std::strstr(path, "/libtsan.so."))
        return Module::Sanitizer;
    if (std::strstr(path, "/libavcodec.so."))
        return Module::Libavcodec;
    if (std::strstr(path, "/libavutil.so."))
        return Module::Libavutil;
    return Module::Other;
}

// Whether the access's stack has frames, lies wholly in FFmpeg and the
// sanitizer's interceptors, and reaches FFmpeg.
bool accessLiesInFfmpeg(void* report, int index)
{
    void* trace[kTraceSize] = {};
    int tid = 0, size = 0, write = 0, atomic = 0;
    void* address = nullptr;
    if (!__tsan_get_report_mop(report, uintptr_t(index), &tid, &address, &size, &write, &atomic, trace, kTraceSize))
        return false;
    bool inFfmpeg = false;
    for (uintptr_t i = 0; i < kTraceSize && trace[i]; ++i) {
        const Module module = moduleOf(trace[i]);
        if (module == Module::Other)
            return false;
        inFfmpeg = inFfmpeg || module != Module::Sanitizer;
    }
    return inFfmpeg;
}

// Whether libavcodec made the thread (the frame that called
// pthread_create lies in it).
bool madeByLibavcodec(void* report, int index)
{
    void* trace[kTraceSize] = {};
    int tid = 0, running = 0, parent = 0;
    uint64_t osId = 0;
    const char* name = nullptr;
    if (!__tsan_get_report_thread(report, uintptr_t(index), &tid, &osId, &running, &name, &parent, trace,
                                  kTraceSize))
        return false;
    return trace[0] && moduleOf(trace[0]) == Module::Sanitizer && trace[1]
        && moduleOf(trace[1]) == Module::Libavcodec;
}

bool isFfmpegDecoderThreadsOwnRace(void* report)
{
    const char* description = nullptr;
    int count = 0, stacks = 0, mops = 0, locations = 0, mutexes = 0, threads = 0, uniqueTids = 0;
    void* sleepTrace[1] = {};
    if (!__tsan_get_report_data(report, &description, &count, &stacks, &mops, &locations, &mutexes, &threads,
                                &uniqueTids, sleepTrace, 1)
        || !description || std::strcmp(description, "data-race") != 0 || mops == 0)
        return false;
    for (int i = 0; i < mops; ++i)
        if (!accessLiesInFfmpeg(report, i))
            return false;
    for (int i = 0; i < threads; ++i)
        if (madeByLibavcodec(report, i))
            return true;
    return false;
}

} // namespace

bool __tsan::OnReport(const ReportDesc* report, bool suppressed)
{
    return suppressed || isFfmpegDecoderThreadsOwnRace(const_cast<ReportDesc*>(report));
}

#endif

void testing_support::linkSanitizerReportFilter() {}
