// Under ThreadSanitizer (GCC's runtime, whose report hook this defines):
// leaves out the data races that FFmpeg's decoder threads report among
// themselves, and nothing else (SanitizerReportFilter.h says which). The
// build records whether the hook is built (NIMB_TSAN_REPORT_FILTER in
// tests/support/CMakeLists.txt); `scripts/sanitize thread` stops without it.
#include "support/TestMain.h"

#if defined(__SANITIZE_THREAD__)

#include "support/SanitizerReportFilter.h"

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

namespace sanitizer = testing_support::sanitizer;

constexpr uintptr_t kTraceSize = 64;

sanitizer::Stack modulesOf(void* const (&trace)[kTraceSize])
{
    sanitizer::Stack modules;
    for (uintptr_t i = 0; i < kTraceSize && trace[i]; ++i) {
        char path[4096] = {};
        void* offset = nullptr;
        const bool known = __sanitizer_get_module_and_offset_for_pc(trace[i], path, sizeof path, &offset);
        modules.push_back(known ? sanitizer::moduleNamed(path) : sanitizer::Module::Other);
    }
    // A full trace may have been cut short: what lies beyond is unknown.
    if (trace[kTraceSize - 1])
        modules.push_back(sanitizer::Module::Other);
    return modules;
}

// The report as the filter reads it: its accesses and the threads it names.
// Filled in place (the hook must not allocate).
void readReport(void* report, sanitizer::RaceReport& read)
{
    const char* description = nullptr;
    int count = 0, stacks = 0, mops = 0, locations = 0, mutexes = 0, threads = 0, uniqueTids = 0;
    void* sleepTrace[1] = {};
    if (!__tsan_get_report_data(report, &description, &count, &stacks, &mops, &locations, &mutexes, &threads,
                                &uniqueTids, sleepTrace, 1))
        return;
    read.dataRace = description && std::strcmp(description, "data-race") == 0;
    for (int i = 0; i < mops; ++i) {
        void* trace[kTraceSize] = {};
        int tid = 0, size = 0, write = 0, atomic = 0;
        void* address = nullptr;
        const bool got =
            __tsan_get_report_mop(report, uintptr_t(i), &tid, &address, &size, &write, &atomic, trace, kTraceSize);
        read.dataRace = read.dataRace && got;
        read.accesses.push_back({tid, modulesOf(trace)});
    }
    for (int i = 0; i < threads; ++i) {
        void* trace[kTraceSize] = {};
        int tid = 0, running = 0, parent = 0;
        uint64_t osId = 0;
        const char* name = nullptr;
        if (__tsan_get_report_thread(report, uintptr_t(i), &tid, &osId, &running, &name, &parent, trace, kTraceSize))
            read.threads.push_back({tid, modulesOf(trace)});
    }
}

} // namespace

bool __tsan::OnReport(const ReportDesc* report, bool suppressed)
{
    if (suppressed)
        return true;
    sanitizer::RaceReport read;
    readReport(const_cast<ReportDesc*>(report), read);
    return sanitizer::isFfmpegDecoderThreadsOwnRace(read);
}

#endif

void testing_support::linkSanitizerReportFilter() {}
