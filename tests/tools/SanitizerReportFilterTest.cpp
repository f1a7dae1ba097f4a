// The filter of ThreadSanitizer's reports (support/SanitizerReportFilter.h)
// against reports the sanitizer wrote, two ways.
//
// A real run: a small program (sanitizer-programs/) is built here with
// GCC's ThreadSanitizer and the test executables' filter, and run; two of
// its threads copy into a frame a decoder thread made, calling FFmpeg
// straight from their entry, and their race must be reported.
//
// Captured reports: the decoder threads' own race shows in only some runs of
// such a program (a second frame thread's first use of the buffer pool
// another made), too seldom for a steady test, so it and the other cases are
// real report texts captured from that program and from a player in
// test_platform_media (libavcodec 59, libmpv 2), read back into what the
// sanitizer's hook hands the filter: the accesses' stacks and the stacks
// that made the threads, each frame by its library.
#include "support/SanitizerReportFilter.h"

#include "support/ChildProcess.h"
#include "support/Files.h"
#include "support/MediaClips.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <algorithm>
#include <regex>
#include <sstream>
#include <string>

namespace {

namespace sanitizer = testing_support::sanitizer;

// Reads one report as the sanitizer prints it. The main thread is thread 0
// and has no stack that made it.
sanitizer::RaceReport reportFromText(const std::string& text)
{
    static const std::regex access(R"(^  (?:Previous )?(?:[Ww]rite|[Rr]ead|[Aa]tomic \w+) of size \d+ at 0x[0-9a-f]+)"
                                   R"( by (?:main thread|thread T(\d+)).*:$)");
    static const std::regex thread(R"(^  Thread T(\d+) .* created by .*:$)");
    static const std::regex frame(R"(^    #\d+ .* \((\S+)\+0x[0-9a-f]+\)$)");
    sanitizer::RaceReport report;
    report.dataRace = text.find("WARNING: ThreadSanitizer: data race") != std::string::npos;
    enum class Reading { Nothing, Access, Thread } reading = Reading::Nothing;
    sanitizer::RaceAccess currentAccess;
    sanitizer::RaceThread currentThread;
    const auto finish = [&] {
        if (reading == Reading::Access)
            report.accesses.push_back(currentAccess);
        else if (reading == Reading::Thread)
            report.threads.push_back(currentThread);
        reading = Reading::Nothing;
    };
    std::istringstream lines(text);
    std::string line;
    std::smatch match;
    while (std::getline(lines, line)) {
        if (std::regex_match(line, match, frame)) {
            const auto module = sanitizer::moduleNamed(match[1].str());
            if (reading == Reading::Access)
                currentAccess.frames.push_back(module);
            else if (reading == Reading::Thread)
                currentThread.creation.push_back(module);
            continue;
        }
        finish();
        if (std::regex_match(line, match, access)) {
            currentAccess = {match[1].matched ? std::stoi(match[1].str()) : 0, {}};
            reading = Reading::Access;
        } else if (std::regex_match(line, match, thread)) {
            currentThread = {std::stoi(match[1].str()), {}};
            reading = Reading::Thread;
        }
    }
    finish();
    return report;
}

// Two threads of the program (made by its main) copy into one frame with
// av_frame_copy, straight from their entry: no frame of the program on
// either access, and the frame's buffer was allocated by a decoder thread
// (T1), which the report names too.
const char* const kOurThreadsOnADecodedFrame = R"(WARNING: ThreadSanitizer: data race (pid=14032)
  Write of size 8 at 0x7bb4000c8000 by thread T6:
    #0 memcpy ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:827 (libtsan.so.2+0x5dda6)
    #1 memcpy ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:819 (libtsan.so.2+0x5dda6)
    #2 <null> <null> (libavutil.so.57+0x51e4d)

  Previous write of size 8 at 0x7bb4000c8000 by thread T5:
    #0 memcpy ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:827 (libtsan.so.2+0x5dda6)
    #1 memcpy ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:819 (libtsan.so.2+0x5dda6)
    #2 <null> <null> (libavutil.so.57+0x51e4d)

  Location is heap block of size 33359 at 0x7bb4000c8000 allocated by thread T1:
    #0 posix_memalign ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:839 (libtsan.so.2+0x3ef28)
    #1 av_malloc <null> (libavutil.so.57+0x57b8c)

  Thread T6 (tid=14121, running) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 main /tmp/bproto/race.cpp:48 (race_none+0x2707)

  Thread T5 (tid=14120, finished) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 main /tmp/bproto/race.cpp:47 (race_none+0x26f3)

  Thread T1 (tid=14060, running) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 <null> <null> (libavcodec.so.59+0xcc124)
    #2 __libc_start_call_main ../sysdeps/nptl/libc_start_call_main.h:58 (libc.so.6+0x27249)

SUMMARY: ThreadSanitizer: data race (/lib/x86_64-linux-gnu/libavutil.so.57+0x51e4d)
)";

// Two frame threads of the decoder (both made by libavcodec): one takes a
// buffer from the pool the other made, ordered by FFmpeg's own atomics.
const char* const kDecoderThreadsOwnRace = R"(WARNING: ThreadSanitizer: data race (pid=14127)
  Atomic read of size 1 at 0x7b2000004200 by thread T2:
    #0 pthread_mutex_lock ../../../../src/libsanitizer/sanitizer_common/sanitizer_common_interceptors.inc:4324 (libtsan.so.2+0x558e1)
    #1 av_buffer_pool_get <null> (libavutil.so.57+0x25585)

  Previous write of size 8 at 0x7b2000004200 by thread T1:
    #0 posix_memalign ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:839 (libtsan.so.2+0x3ef28)
    #1 av_malloc <null> (libavutil.so.57+0x57b8c)

  Location is heap block of size 96 at 0x7b2000004200 allocated by thread T1:
    #0 posix_memalign ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:839 (libtsan.so.2+0x3ef28)
    #1 av_malloc <null> (libavutil.so.57+0x57b8c)

  Thread T2 (tid=14158, running) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 <null> <null> (libavcodec.so.59+0xcc124)
    #2 __libc_start_call_main ../sysdeps/nptl/libc_start_call_main.h:58 (libc.so.6+0x27249)

  Thread T1 (tid=14157, running) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 <null> <null> (libavcodec.so.59+0xcc124)
    #2 __libc_start_call_main ../sysdeps/nptl/libc_start_call_main.h:58 (libc.so.6+0x27249)

SUMMARY: ThreadSanitizer: data race (/lib/x86_64-linux-gnu/libavutil.so.57+0x25585) in av_buffer_pool_get
)";

// The program's main thread frees a frame whose buffer a decoder thread
// allocated: a frame of the program on one access.
const char* const kOurMainThreadAgainstADecoderThread = R"(WARNING: ThreadSanitizer: data race (pid=14032)
  Write of size 8 at 0x7b1000005500 by main thread:
    #0 free ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:706 (libtsan.so.2+0x47e82)
    #1 av_buffer_unref <null> (libavutil.so.57+0x24e8a)
    #2 main /tmp/bproto/race.cpp:42 (race_none+0x25ee)

  Previous write of size 8 at 0x7b1000005500 by thread T2:
    #0 posix_memalign ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:839 (libtsan.so.2+0x3ef28)
    #1 av_malloc <null> (libavutil.so.57+0x57b8c)

  Thread T2 (tid=14067, running) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 <null> <null> (libavcodec.so.59+0xcc124)
    #2 __libc_start_call_main ../sysdeps/nptl/libc_start_call_main.h:58 (libc.so.6+0x27249)

SUMMARY: ThreadSanitizer: data race (/lib/x86_64-linux-gnu/libavutil.so.57+0x24e8a) in av_buffer_unref
)";

// The player's thread that drives the decoder (made by libmpv) frees a
// frame buffer that a frame thread (made by libavcodec) allocated: captured
// from test_platform_media, a player of our MoviePlayer playing a clip.
const char* const kPlayerThreadAgainstADecoderThread = R"(WARNING: ThreadSanitizer: data race (pid=25016)
  Write of size 8 at 0x7b100000ae80 by thread T2:
    #0 free ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:706 (libtsan.so.2+0x47e82)
    #1 av_buffer_unref <null> (libavutil.so.57+0x24e8a)

  Previous write of size 8 at 0x7b100000ae80 by thread T7 (mutexes: write M838):
    #0 posix_memalign ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:839 (libtsan.so.2+0x3ef28)
    #1 av_malloc <null> (libavutil.so.57+0x57b8c)

  Mutex M838 (0x7b7c000000a8) created at:
    #0 pthread_mutex_init ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1295 (libtsan.so.2+0x50468)
    #1 <null> <null> (libavcodec.so.59+0xcbf5b)

  Thread T2 'mpv/mpv core' (tid=25144, running) created by main thread at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 mpv_create <null> (libmpv.so.2+0xb74d0)
    #2 TestBody tests/platform/media/unity/../../../../../tests/platform/media/MoviePlayerTest.cpp:121 (test_platform_media+0xbe76e)
    #3 void testing::internal::HandleExceptionsInMethodIfSupported<testing::Test, void>(testing::Test*, void (testing::Test::*)(), char const*) <null> (test_platform_media+0x19b3f6)
    #4 main ../tests/support/TestMain.cpp:6 (test_platform_media+0xe7d9e)

  Thread T7 (tid=25154, running) created by thread T2 at:
    #0 pthread_create ../../../../src/libsanitizer/tsan/tsan_interceptors_posix.cpp:1001 (libtsan.so.2+0x5e686)
    #1 <null> <null> (libavcodec.so.59+0xcc124)

SUMMARY: ThreadSanitizer: data race (/lib/x86_64-linux-gnu/libavutil.so.57+0x24e8a) in av_buffer_unref
)";

struct FilterCase {
    const char* name;
    const char* report;
    bool leftOut;
};

void PrintTo(const FilterCase& filterCase, std::ostream* out)
{
    *out << filterCase.name;
}

// The library or program that made the thread, as the report names it.
std::string creatorOf(const std::string& report, int thread)
{
    const std::regex made("  Thread T" + std::to_string(thread)
                          + R"( \(.*\) created by .*:\n    #0 .*\n    #1 .* \((\S+)\+0x[0-9a-f]+\)\n)");
    std::smatch match;
    return std::regex_search(report, match, made) ? match[1].str() : std::string();
}

std::vector<std::string> reportsIn(const std::string& output)
{
    const std::string mark = "WARNING: ThreadSanitizer:";
    std::vector<std::string> reports;
    for (auto at = output.find(mark); at != std::string::npos;) {
        const auto next = output.find(mark, at + mark.size());
        reports.push_back(output.substr(at, next == std::string::npos ? std::string::npos : next - at));
        at = next;
    }
    return reports;
}

class SanitizerReportFilterTest : public testing::TestWithParam<FilterCase> {};

} // namespace

TEST_P(SanitizerReportFilterTest, LeavesOutOnlyTheDecoderThreadsOwnRaces)
{
    const auto report = reportFromText(GetParam().report);
    ASSERT_TRUE(report.dataRace);
    ASSERT_EQ(report.accesses.size(), 2u) << "the text was not read";
    EXPECT_EQ(sanitizer::isFfmpegDecoderThreadsOwnRace(report), GetParam().leftOut);
}

INSTANTIATE_TEST_SUITE_P(
    Reports, SanitizerReportFilterTest,
    testing::Values(FilterCase{"OurThreadsOnADecodedFrame", kOurThreadsOnADecodedFrame, false},
                    FilterCase{"DecoderThreadsOwnRace", kDecoderThreadsOwnRace, true},
                    FilterCase{"PlayerThreadAgainstADecoderThread", kPlayerThreadAgainstADecoderThread, true},
                    FilterCase{"OurMainThreadAgainstADecoderThread", kOurMainThreadAgainstADecoderThread, false}),
    [](const testing::TestParamInfo<FilterCase>& info) { return std::string(info.param.name); });

// Built with GCC's ThreadSanitizer here whatever compiles the tests (the
// filter is a hook of GCC's runtime), with the suppressions of
// `scripts/sanitize thread`.
TEST(SanitizerReportFilterRun, ARaceOfTwoThreadsOfOursOnADecodedFrameIsReported)
{
    const QString source = QStringLiteral(NIMB_SOURCE_DIR);
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const QString clip = folder.filePath(QStringLiteral("clip.mp4"));
    ASSERT_TRUE(testing_support::makeMp4({.seconds = 2, .sound = false}, clip));

    testing_support::ChildSetup toLog;
    toLog.standardOutputFile = folder.filePath(QStringLiteral("log"));
    toLog.errorsWithOutput = true;
    const auto inSource = [&source](const char* path) { return source + QLatin1String(path); };
    ASSERT_TRUE(testing_support::runProgram(
        QStringLiteral("pkg-config"),
        {QStringLiteral("--cflags"), QStringLiteral("--libs"), QStringLiteral("libavformat"),
         QStringLiteral("libavcodec"), QStringLiteral("libavutil")},
        60000, toLog));
    const QStringList flags = QString::fromUtf8(testing_support::readFile(toLog.standardOutputFile))
                                  .simplified()
                                  .split(u' ', Qt::SkipEmptyParts);
    const QString program = folder.filePath(QStringLiteral("OurThreadsOnADecodedFrame"));
    const QStringList build =
        QStringList{QStringLiteral("-std=c++20"), QStringLiteral("-O1"), QStringLiteral("-g1"),
                    QStringLiteral("-fsanitize=thread"), QStringLiteral("-I") + inSource("/tests"),
                    inSource("/tests/tools/sanitizer-programs/OurThreadsOnADecodedFrame.cpp"),
                    inSource("/tests/support/SanitizerReports.cpp"),
                    inSource("/tests/support/SanitizerReportFilter.cpp")}
        + flags + QStringList{QStringLiteral("-o"), program};
    ASSERT_TRUE(testing_support::runProgram(QStringLiteral("g++"), build, 600000, toLog))
        << testing_support::readFile(toLog.standardOutputFile).toStdString();

    toLog.environment = {QStringLiteral("TSAN_OPTIONS=suppressions=")
                         + inSource("/scripts/sanitize.d/tsan.supp:halt_on_error=0:exitcode=0")};
    ASSERT_TRUE(testing_support::runProgram(program, {clip}, 600000, toLog))
        << testing_support::readFile(toLog.standardOutputFile).toStdString();
    const std::string output = testing_support::readFile(toLog.standardOutputFile).toStdString();

    int ours = 0;
    for (const auto& text : reportsIn(output)) {
        const auto report = reportFromText(text);
        EXPECT_FALSE(sanitizer::isFfmpegDecoderThreadsOwnRace(report)) << "printed, though left out:\n" << text;
        const bool betweenOurThreads = report.dataRace && report.accesses.size() == 2
            && std::all_of(report.accesses.begin(), report.accesses.end(), [&](const sanitizer::RaceAccess& a) {
                   return creatorOf(text, a.thread) == "OurThreadsOnADecodedFrame";
               });
        ours += betweenOurThreads ? 1 : 0;
    }
    EXPECT_GE(ours, 1) << "the race of the program's two threads was not reported:\n" << output;
}
