// Starts the client again and again against the sample service and sends it
// SIGTERM at a random moment 0.1 to 3 s after its start. Every run must end
// by itself (within kNeverEnds), with status 0 once the client catches the signal
// (before that, the signal's default action ends it); a run still alive
// then is killed and counts as a failure. A second signal must not keep it from ending.
//   stop_during_start_up CLIENT [RUNS] [SEED]
#include "SampleService.h"

#include "ClientRuns.h"

#include <signal.h>
#include <sys/wait.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <random>
#include <string>
#include <thread>
#include <vector>

using clientruns::Clock;
using clientruns::catchesTerminate;
using clientruns::describe;
using clientruns::pollUntil;
using clientruns::terminatePending;
using clientruns::waitFor;

namespace {

pid_t spawnClient(const std::string& client, const std::vector<std::string>& extraEnvironment)
{
    return clientruns::spawnClient(client, {}, extraEnvironment);
}

} // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: stop_during_start_up CLIENT [RUNS] [SEED]\n");
        return 2;
    }
    const std::string client = argv[1];
    const int runs = argc > 2 ? std::atoi(argv[2]) : 20;
    const unsigned seed = argc > 3 ? unsigned(std::strtoul(argv[3], nullptr, 10)) : std::random_device{}();
    std::printf("seed %u\n", seed);
    std::mt19937 random(seed);
    std::uniform_int_distribution<int> moment(100, 3000);

    sample::SampleService service;
    if (!service.start(0)) {
        std::fprintf(stderr, "the sample service could not listen\n");
        return 1;
    }
    char home[] = "/tmp/stop-during-start-up-XXXXXX";
    if (!::mkdtemp(home))
        return 1;
    const std::vector<std::string> environment = {
        "QT_QPA_PLATFORM=offscreen",
        "NIMB_SERVICE_URL=" + service.baseUrl(),
        "NIMB_PUBLIC_IP_URL=" + service.baseUrl() + "/ip",
        std::string("NIMB_HOME=") + home,
    };

    int passed = 0, failed = 0;
    for (int run = 0; run < runs; ++run) {
        const int afterMs = moment(random);
        const pid_t child = spawnClient(client, environment);
        if (child < 0) {
            std::fprintf(stderr, "could not start %s\n", client.c_str());
            return 1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(afterMs));
        const bool caught = catchesTerminate(child);
        ::kill(child, SIGTERM);
        const auto signalled = Clock::now();
        int status = 0;
        const bool ended = waitFor(child, clientruns::kNeverEnds, status);
        const long tookMs = long(std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - signalled).count());
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
            std::printf("run %d: SIGTERM %d ms after the start: still running after %lld s (FAILED)\n", run, afterMs,
                        static_cast<long long>(clientruns::kNeverEnds.count()));
            ++failed;
        } else if (!caught && WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) {
            std::printf("run %d: SIGTERM %d ms after the start, before main: ended by it\n", run, afterMs);
            ++passed;
        } else if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) {
            std::printf("run %d: SIGTERM %d ms after the start: %s (FAILED)\n", run, afterMs, describe(status).c_str());
            ++failed;
        } else {
            std::printf("run %d: SIGTERM %d ms after the start: exit status 0 after %ld ms\n", run, afterMs, tookMs);
            ++passed;
        }
        std::fflush(stdout);
    }

    // Two signals in a row: the second ends the client at once, by that
    // signal, whatever its shutdown is doing (the foundation's tests check
    // that the second signal ends the process).
    {
        const pid_t child = spawnClient(client, environment);
        // The first once the client catches it; the second once the first
        // was delivered, so that the two are not merged into one delivery.
        pollUntil([&] { return catchesTerminate(child); }, std::chrono::seconds(10));
        ::kill(child, SIGTERM);
        pollUntil([&] { return !terminatePending(child); }, std::chrono::seconds(5));
        ::kill(child, SIGTERM);
        int status = 0;
        const bool ended = waitFor(child, std::chrono::seconds(5), status);
        if (!ended) {
            ::kill(child, SIGKILL);
            ::waitpid(child, &status, 0);
        }
        // Ended by the second signal, or cleanly before it came.
        const bool ok = ended
            && ((WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) || (WIFEXITED(status) && WEXITSTATUS(status) == 0));
        std::printf("two signals: %s%s\n", ended ? describe(status).c_str() : "still running after 5 s",
                    ok ? "" : " (FAILED)");
        ok ? ++passed : ++failed;
    }

    std::error_code ignored;
    std::filesystem::remove_all(home, ignored);
    service.stop();
    std::printf("%d passed, %d failed\n", passed, failed);
    return failed == 0 ? 0 : 1;
}
