/*
 * Starts child processes with posix_spawnp and waits for their end on a process descriptor instead
 * of sleeping. runProgram, startProgram and BackgroundProgram all start through spawnChild, which
 * turns one ChildSetup into the argument and environment arrays, the redirections and the process
 * group. waitForEnd only observes that the child ended, while reap collects the status and gives
 * up the process id, so a kill has to come before reap, while the id still belongs to the child.
 * startProgram leaves the reaping to its caller.
 */
#include "support/ChildProcess.h"

#include "support/ProcessReaper.h"

#include <QFile>

#include <fcntl.h>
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

namespace {

// Pointers into `storage`, ended by a null pointer, as exec wants them.
std::vector<char*> pointersTo(std::vector<std::string>& storage)
{
    // The pointers lead into the strings themselves, so `storage` must neither change nor go away
    // until the spawn call has returned. Short strings keep their characters inside the string
    // object, so even a reallocation of the vector would leave these pointers dangling.
    std::vector<char*> pointers;
    for (std::string& s : storage)
        pointers.push_back(s.data());
    pointers.push_back(nullptr);
    return pointers;
}

// This process's environment without the names in `removals`, with
// `additions` put over it, and this process's mark.
std::vector<std::string> environmentWith(const QStringList& additions, const QStringList& removals)
{
    std::vector<std::string> entries;
    for (char** e = environ; *e; ++e)
        entries.emplace_back(*e);
    for (const QString& removal : removals) {
        // The '=' belongs to the compared prefix: removing "HOME" takes out "HOME=/root" but
        // leaves "HOMEPAGE=x".
        const std::string name = removal.toStdString() + '=';
        std::erase_if(entries, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
    }
    for (const QString& addition : additions) {
        const std::string entry = addition.toStdString();
        // An addition without '=' is skipped and changes nothing. For "TZ=UTC" the name is "TZ=",
        // and whatever entry has that prefix goes first, one from an earlier addition included, so
        // the last addition of a name wins.
        const auto equals = entry.find('=');
        if (equals == std::string::npos)
            continue;
        const std::string name = entry.substr(0, equals + 1);
        std::erase_if(entries, [&](const std::string& e) { return e.compare(0, name.size(), name) == 0; });
        entries.push_back(entry);
    }
    // Comes after the removals, so that `removals` cannot take the mark away.
    entries.push_back(ownProgramsMark());
    return entries;
}

// Starts the child; its process id, or -1 when it could not start.
pid_t spawnChild(const QString& program, const QStringList& arguments, const ChildSetup& setup)
{
    std::vector<std::string> argStorage;
    argStorage.push_back(program.toStdString());
    for (const QString& argument : arguments)
        argStorage.push_back(argument.toStdString());
    std::vector<char*> argv = pointersTo(argStorage);
    std::vector<std::string> envStorage = environmentWith(setup.environment, setup.unset);
    std::vector<char*> envp = pointersTo(envStorage);

    posix_spawn_file_actions_t actions;
    ::posix_spawn_file_actions_init(&actions);
    const std::string outputPath = setup.standardOutputFile.toStdString();
    if (!outputPath.empty()) {
        ::posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, outputPath.c_str(),
                                           O_WRONLY | O_CREAT | O_TRUNC, 0644);
        // The child carries out file actions in the order they were added: descriptor 1 must
        // already be the file when it is copied to 2. Without an output file, errorsWithOutput has
        // no effect.
        if (setup.errorsWithOutput)
            ::posix_spawn_file_actions_adddup2(&actions, STDOUT_FILENO, STDERR_FILENO);
    }
    if (setup.passFd >= 0 && setup.passedAs >= 0)
        ::posix_spawn_file_actions_adddup2(&actions, setup.passFd, setup.passedAs);
    posix_spawnattr_t attributes;
    ::posix_spawnattr_init(&attributes);
    // Group 0 means a new group whose id is the child's own process id; the destructor of
    // BackgroundProgram relies on this when it signals the negated id.
    if (setup.ownProcessGroup) {
        ::posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
        ::posix_spawnattr_setpgroup(&attributes, 0);
    }
    pid_t child = 0;
    const int spawned = ::posix_spawnp(&child, argv[0], &actions, &attributes, argv.data(), envp.data());
    ::posix_spawnattr_destroy(&attributes);
    ::posix_spawn_file_actions_destroy(&actions);
    return spawned == 0 ? child : -1;
}

// Waits up to `timeoutMs` for the child to end, on a descriptor of it that
// turns readable when it does; true when it ended.
bool waitForEnd(pid_t child, int timeoutMs)
{
    // If no descriptor can be had, the answer is false at once, which the callers treat like a
    // time-out.
    const int pidFd = static_cast<int>(::syscall(SYS_pidfd_open, child, 0));
    bool ended = false;
    if (pidFd >= 0) {
        pollfd watched{pidFd, POLLIN, 0};
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
        for (;;) {
            const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
                deadline - std::chrono::steady_clock::now());
            // The remaining time is worked out anew each round, so a signal does not restart the
            // wait: with 5000 ms, an interruption after 1200 ms leaves about 3800. It is held at 0
            // or above because a negative time-out makes poll wait forever.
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
    return ended;
}

// Blocks until the child has ended, so callers first see it end or send it SIGKILL.
int reap(pid_t child)
{
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    return status;
}

} // namespace

QMap<QString, QString> processEnvironment(long long pid)
{
    QMap<QString, QString> named;
    QFile file(QStringLiteral("/proc/%1/environ").arg(pid));
    if (!file.open(QIODevice::ReadOnly))
        return named;
    for (const QByteArray& entry : file.readAll().split('\0')) {
        // The split is at the first '=', so "A=b=c" gives "A" with the value "b=c". The empty
        // piece after the final null byte has no '=' and is dropped, as is an entry with an empty
        // name.
        const qsizetype equals = entry.indexOf('=');
        if (equals > 0)
            named.insert(QString::fromLocal8Bit(entry.left(equals)), QString::fromLocal8Bit(entry.mid(equals + 1)));
    }
    return named;
}

pid_t startProgram(const QString& program, const QStringList& arguments, const ChildSetup& setup)
{
    const pid_t child = spawnChild(program, arguments, setup);
    // Callers must check for 0 before passing the id to kill(), where 0 means their own whole
    // process group.
    return child > 0 ? child : 0;
}

bool runProgram(const QString& program, const QStringList& arguments, int timeoutMs, const ChildSetup& setup)
{
    const pid_t child = spawnChild(program, arguments, setup);
    if (child < 0)
        return false;
    const bool ended = waitForEnd(child, timeoutMs);
    if (!ended)
        ::kill(child, SIGKILL);
    const int status = reap(child);
    // `ended` counts as well as the status: a child that exits with 0 just after the time-out is
    // still a failure.
    return ended && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

BackgroundProgram::BackgroundProgram(const QString& program, const QStringList& arguments, const ChildSetup& setup)
    : m_pid(spawnChild(program, arguments, setup)), m_ownGroup(setup.ownProcessGroup)
{
}

BackgroundProgram::~BackgroundProgram()
{
    // An id of -1 would make kill() signal every process it may reach, and an id already reaped by
    // running() may belong to another process by now.
    if (m_pid <= 0 || m_reaped)
        return;
    ::kill(pid_t(m_pid), SIGTERM);
    if (!waitForEnd(pid_t(m_pid), 5000))
        ::kill(pid_t(m_pid), SIGKILL);
    // Its group's leftovers go before it is reaped: until then its process
    // id, the group's, is nobody else's.
    if (m_ownGroup)
        ::kill(-pid_t(m_pid), SIGKILL);
    reap(pid_t(m_pid));
}

bool BackgroundProgram::running()
{
    if (m_pid <= 0 || m_reaped)
        return false;
    int status = 0;
    // With WNOHANG, waitpid answers 0 while the child runs and its id once it has ended. That
    // second answer also reaps it, which m_reaped records for later calls and for the destructor.
    if (::waitpid(pid_t(m_pid), &status, WNOHANG) != pid_t(m_pid))
        return true;
    m_reaped = true;
    return false;
}

} // namespace testing_support
