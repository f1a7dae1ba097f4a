// Ends the client while it plays video. Each run starts the client against
// the sample service with a detail page's address, as another application
// opens it ("action=1.1": the page opens and plays the episode), and asks
// it to quit at one moment between 5 and 40 s after its start: by SIGTERM,
// or by closing its window. On a virtual X display the window is closed as
// the person closes it, by the WM_DELETE_WINDOW message a window manager
// sends; on Qt's offscreen platform, which has no windows of the system, the
// client closes it itself ($NIMB_CLOSE_WINDOW_AFTER: the window gets its
// close event then). Every run must end with exit status 0 within 10 s of
// being asked, and write no crash report ("Library/Caches/CrashReports" in
// its home). A run still alive then is killed and counts as a failure. A
// quit after playing is quick in the usual case: the runs' median time from
// the request to the end must be under a second offscreen, two on the
// display, where the player also lets go of its video output drawn in
// software (the 10 s bound is for the rare player the library is slow to
// let go of), and a closed window ends the client as fast as a signal does:
// the window-closing runs' median under half a second, or, on a machine so
// busy that the signalled runs take longer too, within half of theirs again
// (a close that waits for more than the signal's way takes twice as long or
// more; five closes against ten signals on a loaded machine differ by a
// quarter).
//
// Memory given back is filled with a pattern (MALLOC_PERTURB_), so that an
// object used after the exit tore it down ends the run by a crash instead
// of going unnoticed. Runs go in parallel, a few at a time, each in a home
// of its own; the longest go first. With "xvfb" the clients show on a
// virtual X display of the program's own (Xvfb, on a display number the
// server picks) instead of Qt's offscreen platform.
//   stop_while_playing CLIENT [PARALLEL] [SEED|-] [xvfb]
#include "SampleService.h"

#include "ClientRuns.h"
#include "WindowClose.h"
#include "driver/VirtualDisplay.h"

#include <signal.h>
#include <unistd.h>
#include <sys/wait.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <thread>
#include <vector>

using clientruns::Clock;

namespace {

namespace fs = std::filesystem;

constexpr const char* kDetailPageAddress = "qumavideohd://qva://action.cmd?action=1.1&sid=2001&cid=2";
constexpr auto kExitLimit = std::chrono::seconds(10);
constexpr auto kShowLimit = std::chrono::seconds(60);
constexpr long kMedianExitLimitMs = 1000;
constexpr long kMedianExitLimitOnDisplayMs = 2000;
constexpr long kMedianCloseLimitMs = 500;

enum class Ending { Signal, CloseWindow };

struct Run {
    Ending ending;
    double atSeconds;
    std::string home;
    pid_t pid = -1;
    Clock::time_point started;
    bool asked = false;
    Clock::time_point askedAt;
};

std::string name(const Run& run)
{
    char text[96];
    std::snprintf(text, sizeof text, "%s at %.1f s", run.ending == Ending::Signal ? "SIGTERM" : "window closed",
                  run.atSeconds);
    return text;
}

// The crash reports the run left in its home.
std::vector<std::string> crashReports(const Run& run)
{
    std::vector<std::string> found;
    std::error_code ignored;
    for (const auto& entry : fs::directory_iterator(fs::path(run.home) / "Library/Caches/CrashReports", ignored))
        found.push_back(entry.path().filename().string());
    return found;
}

// Whether the run's client has said that it closes its window (the moment
// its own clock, which starts with the client, reached the asked one).
bool saidItClosesItsWindow(const Run& run)
{
    std::ifstream output(fs::path(run.home) / "output.txt");
    for (std::string line; std::getline(output, line);)
        if (line.find("closing the window as asked") != std::string::npos)
            return true;
    return false;
}

// The last lines the run wrote, for a failure's report.
void printOutputTail(const Run& run)
{
    std::ifstream output(fs::path(run.home) / "output.txt");
    std::deque<std::string> lines;
    for (std::string line; std::getline(output, line);) {
        lines.push_back(line);
        if (lines.size() > 25)
            lines.pop_front();
    }
    for (const std::string& line : lines)
        std::printf("    | %s\n", line.c_str());
}

// The client's window on the display: its largest mapped top-level window
// (0 while it has none yet).
unsigned long windowOf(const display::VirtualDisplay& display, pid_t pid)
{
    unsigned long found = 0;
    long largest = 0;
    for (const display::TopLevelWindow& window : display.mappedTopLevels()) {
        const long area = long(window.geometry.width()) * window.geometry.height();
        if (window.pid == pid && area > largest) {
            found = window.id;
            largest = area;
        }
    }
    return found;
}

// The median of the times, 0 for none.
long medianOf(std::vector<long> times)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[times.size() / 2];
}

// Moments spread evenly from 5 to 40 s, each moved by up to half a second.
std::vector<double> moments(int count, std::mt19937& random)
{
    std::uniform_real_distribution<double> shift(-0.5, 0.5);
    std::vector<double> at;
    for (int i = 0; i < count; ++i)
        at.push_back(std::clamp(5.0 + 35.0 * i / (count - 1) + shift(random), 5.0, 40.0));
    return at;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: stop_while_playing CLIENT [PARALLEL] [SEED]\n");
        return 2;
    }
    const std::string client = argv[1];
    const int parallel = std::max(1, argc > 2 ? std::atoi(argv[2]) : 5);
    const bool seeded = argc > 3 && std::string(argv[3]) != "-";
    const unsigned seed = seeded ? unsigned(std::strtoul(argv[3], nullptr, 10)) : std::random_device{}();
    const bool onDisplay = argc > 4 && std::string(argv[4]) == "xvfb";
    std::printf("seed %u, %d at a time%s\n", seed, parallel, onDisplay ? ", on a virtual X display" : "");
    char root[] = "/tmp/stop-while-playing-XXXXXX";
    if (!::mkdtemp(root))
        return 1;
    display::VirtualDisplay display;
    if (onDisplay && !display.start(QSize(1024, 768), QString::fromLocal8Bit(root) + QStringLiteral("/xvfb.txt"))) {
        std::fprintf(stderr, "%s\n", qPrintable(display.error()));
        return 1;
    }
    std::mt19937 random(seed);

    sample::SampleService service;
    if (!service.start(0)) {
        std::fprintf(stderr, "the sample service could not listen\n");
        return 1;
    }

    std::vector<Run> runs;
    for (double at : moments(10, random))
        runs.push_back(Run{Ending::Signal, at, {}, -1, {}, false, {}});
    for (double at : moments(5, random))
        runs.push_back(Run{Ending::CloseWindow, at, {}, -1, {}, false, {}});
    std::sort(runs.begin(), runs.end(), [](const Run& a, const Run& b) { return a.atSeconds > b.atSeconds; });
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].home = (fs::path(root) / ("run-" + std::to_string(i))).string();
        fs::create_directories(runs[i].home);
    }

    int passed = 0, failed = 0;
    std::vector<long> exitTimes, signalTimes, closeTimes;
    size_t next = 0;
    std::vector<Run*> active;
    while (next < runs.size() || !active.empty()) {
        while (next < runs.size() && int(active.size()) < parallel) {
            Run& run = runs[next++];
            char at[32];
            std::snprintf(at, sizeof at, "%.2f", run.atSeconds);
            std::vector<std::string> environment = {
                onDisplay ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen",
                "NIMB_SERVICE_URL=" + service.baseUrl(),
                "NIMB_PUBLIC_IP_URL=" + service.baseUrl() + "/ip",
                "NIMB_HOME=" + run.home,
                "MALLOC_PERTURB_=165",
            };
            if (onDisplay)
                environment.push_back("DISPLAY=" + display.name().toStdString());
            if (run.ending == Ending::CloseWindow && !onDisplay) {
                environment.push_back(std::string("NIMB_CLOSE_WINDOW_AFTER=") + at);
                environment.push_back("QT_LOGGING_RULES=nimb.app.info=true");
            }
            run.pid = clientruns::spawnClient(client, {kDetailPageAddress}, environment,
                                              (fs::path(run.home) / "output.txt").string());
            if (run.pid < 0) {
                std::fprintf(stderr, "could not start %s\n", client.c_str());
                return 1;
            }
            run.started = Clock::now();
            active.push_back(&run);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now = Clock::now();
        for (auto it = active.begin(); it != active.end();) {
            Run& run = **it;
            const auto moment = run.started + std::chrono::milliseconds(long(run.atSeconds * 1000));
            if (!run.asked && now >= moment) {
                if (run.ending == Ending::Signal) {
                    ::kill(run.pid, SIGTERM);
                    run.asked = true;
                } else if (onDisplay) {
                    // Closed once it shows (a client slow to start shows late).
                    if (const unsigned long window = windowOf(display, run.pid))
                        run.asked = clientruns::askWindowToClose(display.name().toStdString(), window);
                } else {
                    // The client closes it on its own clock, which starts
                    // later than this one (by the client's start, seconds on
                    // a busy machine): its time counts from when the client
                    // says it closes it.
                    run.asked = saidItClosesItsWindow(run);
                }
                run.askedAt = Clock::now();
            }
            int status = 0;
            const bool ended = ::waitpid(run.pid, &status, WNOHANG) == run.pid;
            // A window that never shows is not waited for past a bound: the
            // run fails instead of holding its place until the test's timeout.
            const bool overdue = run.asked ? now - run.askedAt > kExitLimit : now - moment > kShowLimit;
            if (!ended && !overdue) {
                ++it;
                continue;
            }
            const long tookMs =
                long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - run.askedAt).count());
            const std::vector<std::string> reports = crashReports(run);
            std::string verdict;
            if (!ended) {
                ::kill(run.pid, SIGKILL);
                ::waitpid(run.pid, &status, 0);
                verdict = run.asked ? "still running 10 s after" : "its window did not show within 60 s";
            } else if (!run.asked) {
                verdict = "ended before it was asked to: " + clientruns::describe(status);
            } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
                verdict = clientruns::describe(status);
            } else if (!reports.empty()) {
                verdict = "wrote the crash report " + reports.front();
            }
            if (verdict.empty()) {
                std::printf("%s: exit status 0 after %ld ms\n", name(run).c_str(), tookMs);
                exitTimes.push_back(tookMs);
                (run.ending == Ending::CloseWindow ? closeTimes : signalTimes).push_back(tookMs);
                ++passed;
            } else {
                std::printf("%s: %s (FAILED)\n", name(run).c_str(), verdict.c_str());
                printOutputTail(run);
                ++failed;
            }
            std::fflush(stdout);
            it = active.erase(it);
        }
    }

    const auto checkMedian = [&failed](const char* what, const std::vector<long>& times, long limit) {
        if (times.empty())
            return;
        const long median = medianOf(times);
        const bool quick = median < limit;
        std::printf("median time to end %s: %ld ms (under %ld ms wanted)%s\n", what, median, limit,
                    quick ? "" : " (FAILED)");
        if (!quick)
            ++failed;
    };
    checkMedian("of all runs", exitTimes, onDisplay ? kMedianExitLimitOnDisplayMs : kMedianExitLimitMs);
    checkMedian("after the window closed", closeTimes,
                std::max(kMedianCloseLimitMs, medianOf(signalTimes) * 3 / 2 + 1));
    std::error_code ignored;
    if (failed == 0)
        fs::remove_all(root, ignored);
    else
        std::printf("the runs' homes are kept in %s\n", root);
    service.stop();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
