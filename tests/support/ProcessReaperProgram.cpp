// The process reaper (support/ProcessReaper.h): waits until the test
// process that started it has ended (its standard input, a pipe only that
// process held open, reads its end), then kills every process that carries
// the test's mark in its environment, pass after pass (one may have started
// another meanwhile), until a pass finds none.
//
//     process-reaper NAME     (the mark's variable name; standard input: the pipe)
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

namespace {

// The environment the process was started with, its entries ended by NUL;
// empty when it cannot be read (gone, a zombie, a kernel thread, another
// user's).
std::string environmentOf(const char* pid)
{
    const std::string path = std::string("/proc/") + pid + "/environ";
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        return {};
    std::string text;
    char buffer[8192];
    for (;;) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        text.append(buffer, size_t(n));
    }
    ::close(fd);
    return text;
}

bool carries(const std::string& environment, const std::string& entryStart)
{
    for (size_t at = 0; at < environment.size();) {
        if (environment.compare(at, entryStart.size(), entryStart) == 0)
            return true;
        const size_t end = environment.find('\0', at);
        if (end == std::string::npos)
            break;
        at = end + 1;
    }
    return false;
}

// One pass over the processes: kills each that carries the mark. Each is
// held by a descriptor of its own before its environment is read, so that
// the signal reaches that process and no later one with its id. Answers
// how many it killed.
int killMarked(const std::string& entryStart)
{
    DIR* proc = ::opendir("/proc");
    if (!proc)
        return 0;
    const pid_t self = ::getpid();
    int killed = 0;
    while (const dirent* entry = ::readdir(proc)) {
        char* end = nullptr;
        const long pid = std::strtol(entry->d_name, &end, 10);
        if (pid <= 0 || *end != '\0' || pid == self)
            continue;
        const int held = int(::syscall(SYS_pidfd_open, pid_t(pid), 0));
        if (held < 0)
            continue;
        if (carries(environmentOf(entry->d_name), entryStart)
            && ::syscall(SYS_pidfd_send_signal, held, SIGKILL, nullptr, 0) == 0)
            ++killed;
        ::close(held);
    }
    ::closedir(proc);
    return killed;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 2 || !*argv[1])
        return 2;
    // Nothing of the test's but the pipe: a descriptor it passed on by
    // mistake (its output's pipe) would keep its reader waiting for us.
    ::close_range(3, UINT_MAX, 0);
    char byte;
    for (;;) {
        const ssize_t n = ::read(STDIN_FILENO, &byte, 1);
        if (n == 0 || (n < 0 && errno != EINTR))
            break;
    }
    const std::string entryStart = std::string(argv[1]) + '=';
    // A process that does not die at once (stuck in the kernel) is tried
    // again for a while, not for ever.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (killMarked(entryStart) > 0 && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    return 0;
}
