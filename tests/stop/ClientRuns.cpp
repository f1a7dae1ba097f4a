/*
 * Starts client processes and observes them from outside until they end. A pid from the spawn can
 * be polled with waitFor, which reaps the child, or handed to an EndWatch, which records the end
 * and leaves the reaping to the caller. The signal checks read the kernel's masks in /proc, so
 * they need no help from the client. A wait status collected by either route can be turned into
 * text for a report.
 */
#include "ClientRuns.h"

#include "support/ProcessReaper.h"

#include <algorithm>
#include <cerrno>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <thread>

extern char** environ;

namespace clientruns {

pid_t spawnClient(const std::string& client, const std::vector<std::string>& arguments,
                  const std::vector<std::string>& extraEnvironment, const std::string& outputFile)
{
    // An extra entry replaces an inherited one of the same name: the C
    // library's getenv takes the first, so a duplicate would not count
    // (ctest's QT_QPA_PLATFORM=offscreen kept a display run offscreen).
    const auto nameOf = [](const std::string& entry) { return entry.substr(0, entry.find('=')); };
    std::vector<std::string> storage;
    for (char** e = environ; *e; ++e) {
        const std::string entry(*e);
        // Whole names are compared, so an extra PATH=x leaves PATHEXT alone; an entry without '='
        // counts as all name.
        const bool replaced = std::any_of(extraEnvironment.begin(), extraEnvironment.end(),
                                          [&](const std::string& extra) { return nameOf(extra) == nameOf(entry); });
        if (!replaced)
            storage.push_back(entry);
    }
    storage.insert(storage.end(), extraEnvironment.begin(), extraEnvironment.end());
    // The client, and what it starts, end with this process however it ends.
    storage.push_back(testing_support::ownProgramsMark());
    // These pointers refer into storage, so they are taken only once it is complete: a later
    // push_back could move the strings.
    std::vector<char*> envp;
    for (auto& entry : storage)
        envp.push_back(entry.data());
    envp.push_back(nullptr);
    std::vector<std::string> argStorage{client};
    argStorage.insert(argStorage.end(), arguments.begin(), arguments.end());
    std::vector<char*> argv;
    for (auto& argument : argStorage)
        argv.push_back(argument.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    // Output is opened first and then duplicated onto error, so both share one file offset and do
    // not overwrite each other.
    if (!outputFile.empty()) {
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                           0644);
        ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    pid_t child = -1;
    // posix_spawn returns an error number instead of setting errno; 0 means success.
    const int spawned = ::posix_spawn(&child, client.c_str(), &actions, nullptr, argv.data(), envp.data());
    ::posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

bool pollUntil(const std::function<bool()>& done, std::chrono::milliseconds limit)
{
    const auto deadline = Clock::now() + limit;
    for (;;) {
        // Looking before checking the deadline gives even a zero limit one try.
        if (done())
            return true;
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

bool waitFor(pid_t child, std::chrono::milliseconds limit, int& status)
{
    // WNOHANG yields 0 while the child runs, so only its own pid counts as ended; success also
    // reaps it.
    return pollUntil([&] { return ::waitpid(child, &status, WNOHANG) == child; }, limit);
}

bool catchesTerminate(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigCgt:", 0) == 0)
            return (std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1u;
    return false;
}

bool terminatePending(pid_t pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    bool pending = false;
    // The kernel lists signals pending for the thread and for the whole process separately; kill()
    // uses the latter. A process already gone has no file and answers false.
    for (std::string line; std::getline(status, line);)
        if (line.rfind("SigPnd:", 0) == 0 || line.rfind("ShdPnd:", 0) == 0)
            pending = pending || ((std::stoull(line.substr(7), nullptr, 16) >> (SIGTERM - 1)) & 1u);
    return pending;
}

EndWatch::EndWatch(pid_t child)
    : m_thread([this, child] {
          siginfo_t info{};
          // WNOWAIT: the child stays a zombie for its owner's waitpid.
          while (::waitid(P_PID, id_t(child), &info, WEXITED | WNOWAIT) != 0 && errno == EINTR) {
          }
          // Written before the release store, so a reader that sees ended() true also sees this
          // time.
          m_endedAt = Clock::now();
          m_ended.store(true, std::memory_order_release);
      })
{
}

EndWatch::~EndWatch()
{
    m_thread.join();
}

std::string describe(int status)
{
    if (WIFEXITED(status))
        return "exit status " + std::to_string(WEXITSTATUS(status));
    if (WIFSIGNALED(status))
        return "ended by signal " + std::to_string(WTERMSIG(status));
    return "status " + std::to_string(status);
}

} // namespace clientruns
