// Ends the client while it plays video. Each run starts the client against
// the sample service with a detail page's address, as another application
// opens it ("action=1.1": the page opens and plays the episode), and asks
// it to quit at one moment between 5 and 40 s after its start: by SIGTERM,
// or by closing its window. Runs go in pairs, one of each way, started
// together and asked at the same moment of their own, so that both ways
// meet the same load. On a virtual X display the window is closed as
// the person closes it, by the WM_DELETE_WINDOW message a window manager
// sends; on Qt's offscreen platform, which has no windows of the system, the
// client closes it itself ($NIMB_CLOSE_WINDOW_AFTER: the window gets its
// close event then). Every run must end with exit status 0 within
// clientruns::kNeverEnds of being asked, and write no crash report
// ("Library/Caches/CrashReports" in its home). A run still alive then is
// killed and counts as a failure. A closed window ends the client as fast
// as a signal does: the lower quartile of the window-closing runs' times
// within half again the signalled runs' plus 0.1 s. Not the medians: on a loaded machine the
// system's own teardown of an ended client (freeing its memory, after its
// last instruction) took from 0.05 to 3.4 s, for either way, and eight runs
// of one way had their median more than doubled by it, the other's not. A
// close that waits half a second more than the signal's way fails.
//
// Most of those seconds were the GL driver's: its shader disk cache keeps a
// thread at idle priority (SCHED_IDLE), and when that thread is the last of
// the process to go, the kernel frees the whole address space in it, behind
// every busy process: beside eight busy loops, two to seven ends in sixteen
// took 1.4 to 2.9 s, one of them 15 ms of work after 1.2 s of waiting for a
// processor. The clients here run with that cache off, so that what is timed
// is the client's quit and not the driver's thread.
//
// The times themselves are printed, not held to a bound: how quick a quit
// is is a benchmark's question, asked against a peer in the same run (below).
//
// Built as a benchmark (NIMB_STOP_BENCH), the pairs are a client signalled
// while it plays beside one signalled at rest on its home page, started
// together and asked at the same moment of their own: letting go of the
// player should add little to quitting. Goal: the playing clients' median
// time to end within twice the resting ones' plus half a second.
//
// A run's end is the moment its process ended, taken by a thread that waits
// for it, not when the loop below next looks.
//
// Memory given back is filled with a pattern (MALLOC_PERTURB_), so that an
// object used after the exit tore it down ends the run by a crash instead
// of going unnoticed. Runs go in parallel, PARALLEL clients at a time (a
// pair at least), each in a home of its own; the longest go first. With
// "xvfb" the clients show on a virtual X display of the program's own
// (Xvfb, on a display number the server picks) instead of Qt's offscreen
// platform.
//   stop_while_playing CLIENT [PARALLEL] [SEED|-] [xvfb]
//   bench_stop_after_play CLIENT [PARALLEL] [SEED|-] [xvfb]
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
#include <memory>
#include <random>
#include <string>
#include <thread>
#include <vector>

using clientruns::Clock;

namespace {

namespace fs = std::filesystem;

constexpr const char* kDetailPageAddress = "qumavideohd://qva://action.cmd?action=1.1&sid=2001&cid=2";
constexpr auto kExitLimit = clientruns::kNeverEnds;
constexpr auto kShowLimit = std::chrono::seconds(60);
constexpr long kCloseSlackMs = 100;
// The benchmark's goal: playing within this times the resting median, plus the slack.
constexpr long kPlayingOverRestFactor = 2;
constexpr long kPlayingOverRestSlackMs = 500;
#ifdef NIMB_STOP_BENCH
constexpr bool kAgainstRest = true;
#else
constexpr bool kAgainstRest = false;
#endif
constexpr int kPairs = 8;

enum class Ending { Signal, CloseWindow, SignalAtRest };

struct Run {
    Run(Ending ending, double atSeconds) : ending(ending), atSeconds(atSeconds) {}

    Ending ending;
    double atSeconds;
    std::string home;
    pid_t pid = -1;
    Clock::time_point started;
    bool asked = false;
    Clock::time_point askedAt;
    std::unique_ptr<clientruns::EndWatch> end;
};

std::string name(const Run& run)
{
    char text[96];
    const char* way = run.ending == Ending::CloseWindow ? "window closed"
                      : run.ending == Ending::Signal ? "SIGTERM"
                                                       : "SIGTERM at rest";
    std::snprintf(text, sizeof text, "%s at %.1f s", way, run.atSeconds);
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

// The time a `fraction` of the times are under (the median at a half), 0 for none.
long quantileOf(std::vector<long> times, double fraction)
{
    if (times.empty())
        return 0;
    std::sort(times.begin(), times.end());
    return times[size_t(double(times.size()) * fraction)];
}

long medianOf(const std::vector<long>& times)
{
    return quantileOf(times, 0.5);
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

    // A pair at each moment, the longest first: its two runs start together
    // and are asked at the same moment of their own, one by the signal and
    // one by closing the window, so both meet the same load.
    std::vector<double> at = moments(kPairs, random);
    std::sort(at.rbegin(), at.rend());
    std::vector<Run> runs;
    for (double moment : at) {
        runs.emplace_back(Ending::Signal, moment);
        runs.emplace_back(kAgainstRest ? Ending::SignalAtRest : Ending::CloseWindow, moment);
    }
    for (size_t i = 0; i < runs.size(); ++i) {
        runs[i].home = (fs::path(root) / ("run-" + std::to_string(i))).string();
        fs::create_directories(runs[i].home);
    }

    int passed = 0, failed = 0;
    std::vector<long> exitTimes, signalTimes, closeTimes, restTimes;
    size_t next = 0;
    std::vector<Run*> active;
    while (next < runs.size() || !active.empty()) {
        // A pair starts whole, when there is room for both of its runs.
        while (next < runs.size() && (next % 2 == 1 || int(active.size()) + 2 <= std::max(2, parallel))) {
            Run& run = runs[next++];
            char at[32];
            std::snprintf(at, sizeof at, "%.2f", run.atSeconds);
            std::vector<std::string> environment = {
                onDisplay ? "QT_QPA_PLATFORM=xcb" : "QT_QPA_PLATFORM=offscreen",
                "NIMB_SERVICE_URL=" + service.baseUrl(),
                "NIMB_PUBLIC_IP_URL=" + service.baseUrl() + "/ip",
                "NIMB_HOME=" + run.home,
                "MALLOC_PERTURB_=165",
                // No idle-priority thread of the GL driver's to free the
                // address space last (above).
                "MESA_SHADER_CACHE_DISABLE=true",
            };
            if (onDisplay)
                environment.push_back("DISPLAY=" + display.name().toStdString());
            if (run.ending == Ending::CloseWindow && !onDisplay) {
                environment.push_back(std::string("NIMB_CLOSE_WINDOW_AFTER=") + at);
                environment.push_back("QT_LOGGING_RULES=nimb.app.info=true");
            }
            std::vector<std::string> arguments;
            if (run.ending != Ending::SignalAtRest)
                arguments.push_back(kDetailPageAddress);
            run.pid = clientruns::spawnClient(client, arguments, environment,
                                              (fs::path(run.home) / "output.txt").string());
            if (run.pid < 0) {
                std::fprintf(stderr, "could not start %s\n", client.c_str());
                // The runs' watches wait for their clients' end as they go.
                for (Run* started : active)
                    ::kill(started->pid, SIGKILL);
                return 1;
            }
            run.started = Clock::now();
            run.end = std::make_unique<clientruns::EndWatch>(run.pid);
            active.push_back(&run);
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
        const auto now = Clock::now();
        for (auto it = active.begin(); it != active.end();) {
            Run& run = **it;
            const auto moment = run.started + std::chrono::milliseconds(long(run.atSeconds * 1000));
            if (!run.asked && now >= moment) {
                if (run.ending != Ending::CloseWindow) {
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
            const bool ended = run.end->ended() && ::waitpid(run.pid, &status, 0) == run.pid;
            // A window that never shows is not waited for past a bound: the
            // run fails instead of holding its place until the test's timeout.
            const bool overdue = run.asked ? now - run.askedAt > kExitLimit : now - moment > kShowLimit;
            if (!ended && !overdue) {
                ++it;
                continue;
            }
            // From the moment it ended, not from when this loop looked.
            const auto took = ended ? run.end->endedAt() - run.askedAt : Clock::duration::zero();
            const long tookMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(took).count());
            const std::vector<std::string> reports = crashReports(run);
            std::string verdict;
            if (!ended) {
                ::kill(run.pid, SIGKILL);
                ::waitpid(run.pid, &status, 0);
                verdict = run.asked ? "still running past the bound for a hang" : "its window did not show within 60 s";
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
                (run.ending == Ending::CloseWindow ? closeTimes
                 : run.ending == Ending::Signal    ? signalTimes
                                                   : restTimes)
                    .push_back(tookMs);
                ++passed;
            } else {
                std::printf("%s: %s (FAILED)\n", name(run).c_str(), verdict.c_str());
                printOutputTail(run);
                ++failed;
            }
            std::fflush(stdout);
            run.end.reset();
            it = active.erase(it);
        }
    }

    std::printf("median time to end of all runs: %ld ms\n", medianOf(exitTimes));
    for (const auto& [what, times] :
         {std::pair{"after SIGTERM", &signalTimes}, std::pair{"after the window closed", &closeTimes},
          std::pair{"after SIGTERM at rest", &restTimes}})
        if (!times->empty())
            std::printf("time to end %s: median %ld ms, from %ld to %ld ms\n", what, medianOf(*times),
                        *std::min_element(times->begin(), times->end()),
                        *std::max_element(times->begin(), times->end()));
    // The closes against the signals of the same pairs, by their faster
    // quarter: a close that waits for more than the signal's way moves it as
    // much as the median, while the ends a loaded machine holds up (the
    // system tearing the process down, up to seconds for either way of
    // asking) move the slower half only.
    if (!closeTimes.empty() && !signalTimes.empty()) {
        const long close = quantileOf(closeTimes, 0.25), signal = quantileOf(signalTimes, 0.25);
        const long limit = signal * 3 / 2 + kCloseSlackMs;
        const bool quick = close <= limit;
        std::printf("lower quartile of the time to end: %ld ms after the window closed, %ld ms after SIGTERM (up to "
                    "%ld ms wanted)%s\n",
                    close, signal, limit, quick ? "" : " (FAILED)");
        if (!quick)
            ++failed;
    }
    if (!restTimes.empty() && !signalTimes.empty()) {
        const long playing = medianOf(signalTimes), resting = medianOf(restTimes);
        const long goal = resting * kPlayingOverRestFactor + kPlayingOverRestSlackMs;
        const bool quick = playing <= goal;
        std::printf("median time to end: %ld ms while playing, %ld ms at rest, ratio %.2f (up to %ld ms wanted)%s\n",
                    playing, resting, resting > 0 ? double(playing) / double(resting) : 0.0, goal,
                    quick ? "" : " (MISSED)");
        if (!quick)
            ++failed;
    }
    std::error_code ignored;
    if (failed == 0)
        fs::remove_all(root, ignored);
    else
        std::printf("the runs' homes are kept in %s\n", root);
    service.stop();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
