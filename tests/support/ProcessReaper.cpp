#include "support/ProcessReaper.h"

#include <fcntl.h>
#include <spawn.h>
#include <unistd.h>

#include <cinttypes>
#include <cstdio>
#include <random>
#include <vector>

extern char** environ;

namespace testing_support {

namespace {

// The name of this process's mark: its process id and a random part, so
// that a later process with the same id is not taken for it.
std::string markName()
{
    std::random_device source;
    const uint64_t random = uint64_t(source()) << 32 | source();
    char name[96];
    std::snprintf(name, sizeof name, "NIMB_PROGRAM_OF_TEST_%d_%016" PRIx64, int(::getpid()), random);
    return name;
}

// Starts the reaper for programs marked `name`. Its standard input is the
// reading end of a pipe whose writing end this process alone holds (closed
// on the exec of any program it starts), so that the reaper reads the end
// of it once this process has ended.
void startReaper(const std::string& name)
{
    int ends[2];
    if (::pipe2(ends, O_CLOEXEC) != 0) {
        std::fprintf(stderr, "process reaper: no pipe; the programs of this test may outlive it\n");
        return;
    }
    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    ::posix_spawn_file_actions_adddup2(&actions, ends[0], STDIN_FILENO);
    // Not the test's own output, which whoever runs the test reads until
    // every holder of it has closed it.
    ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    ::posix_spawn_file_actions_addchdir_np(&actions, "/");
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // A session of its own: a kill of the test's process group, or the
    // terminal's interrupt and hang-up, leave it to do its work.
    ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSID);
    std::string program = NIMB_PROCESS_REAPER_PROGRAM;
    std::string mark = name;
    char* argv[] = {program.data(), mark.data(), nullptr};
    pid_t reaper = 0;
    const int spawned = ::posix_spawn(&reaper, program.c_str(), &actions, &attributes, argv, environ);
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    ::close(ends[0]);
    if (spawned != 0) {
        ::close(ends[1]);
        std::fprintf(stderr, "process reaper: %s could not be started; the programs of this test may outlive it\n",
                     program.c_str());
    }
    // The writing end stays open for this process's life, on purpose.
}

} // namespace

const std::string& ownProgramsMark()
{
    static const std::string entry = [] {
        const std::string name = markName();
        startReaper(name);
        return name + '=' + std::to_string(::getpid());
    }();
    return entry;
}

} // namespace testing_support
