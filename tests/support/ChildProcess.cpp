#include "support/ChildProcess.h"

#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

extern char** environ;

namespace testing_support {

bool runProgram(const QString& program, const QStringList& arguments, int timeoutMs)
{
    std::vector<std::string> storage;
    storage.push_back(program.toStdString());
    for (const QString& argument : arguments)
        storage.push_back(argument.toStdString());
    std::vector<char*> argv;
    for (std::string& s : storage)
        argv.push_back(s.data());
    argv.push_back(nullptr);

    pid_t child = 0;
    if (::posix_spawnp(&child, argv[0], nullptr, nullptr, argv.data(), environ) != 0)
        return false;

    // Waits on a descriptor of the child that turns readable when it ends.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    bool ended = false;
    if (pidFd >= 0) {
        pollfd watched{pidFd, POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            const int ready = ::poll(&watched, 1, static_cast<int>(std::max<int64_t>(left.count(), 0)));
            if (ready > 0) {
                ended = true;
                break;
            }
            if (ready == 0 || errno != EINTR)
                break;
        }
        ::close(pidFd);
    }
    if (!ended)
        ::kill(child, SIGKILL);
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

} // namespace testing_support
