#pragma once
// Runs of the client executable for the tests that stop it from outside:
// started with posix_spawn (not QProcess: these programs run no Qt event
// loop), waited for with a bound, their end described.
#include <sys/types.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <vector>

namespace clientruns {

using Clock = std::chrono::steady_clock;

// How long a client asked to quit may take before it counts as one that
// never ends. A bound for a hang, not a speed: on a machine at a load of
// 40, clients asked during their start took up to 12 s to end. How quick a
// quit is, is measured by the benchmarks.
constexpr std::chrono::seconds kNeverEnds{30};

// Starts `client` with `arguments`, this process's environment and
// `extraEnvironment` ("NAME=value") after it, and this process's mark
// (support/ProcessReaper.h): it ends with this process, however that ends.
// Its standard output and error go to `outputFile` when one is given. -1
// when it could not start.
pid_t spawnClient(const std::string& client, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& extraEnvironment, const std::string& outputFile = {});
// Waits up to `limit` for the child; answers whether it ended, and its status.
bool waitFor(pid_t child, std::chrono::milliseconds limit, int& status);
// Whether the process catches SIGTERM now (its handler is installed), from
// the "SigCgt" mask of /proc/<pid>/status. Loading the client's libraries
// takes a while before main runs; a signal before that ends it by the
// default action, with nothing started yet to stop.
bool catchesTerminate(pid_t pid);
// Whether a SIGTERM sent to the process waits to be delivered.
bool terminatePending(pid_t pid);
// Looks at `done` every few milliseconds until it answers true or `limit`
// passed; whether it did.
bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit);
// The moment a child ended, taken by a thread that waits for it (without
// reaping it), so that it does not depend on how often, or how late on a
// busy machine, the program looks. The child is reaped by waitpid as before,
// once ended() is true; the watch is joined when it goes, so the child must
// have ended (or been killed) by then.
class EndWatch {
public:
    explicit EndWatch(pid_t child);
    ~EndWatch();
    EndWatch(const EndWatch&) = delete;
    EndWatch& operator=(const EndWatch&) = delete;

    bool ended() const { return m_ended.load(std::memory_order_acquire); }
    // When it ended; valid once ended() is true.
    Clock::time_point endedAt() const { return m_endedAt; }

private:
    Clock::time_point m_endedAt;
    std::atomic<bool> m_ended{false};
    std::thread m_thread;
};
// "exit status N", "ended by signal N".
std::string describe(int status);

} // namespace clientruns
