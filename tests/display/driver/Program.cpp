/*
 * Starts a child in its own process group and follows it to its end through waitpid. running(),
 * stop() and the destructor all collect it in reap(), which then zeroes the pid. Later calls
 * therefore see nothing left to signal or wait for, and the kept status or signal stays readable.
 */
#include "driver/Program.h"

#include <signal.h>
#include <sys/wait.h>

#include <cerrno>
#include <chrono>
#include <thread>

namespace display {

Program::~Program()
{
    stop(5000);
}

bool Program::start(const QString& program, const QStringList& arguments, testing_support::ChildSetup setup)
{
    setup.ownProcessGroup = true;
    m_exitStatus = -1;
    m_pid = testing_support::startProgram(program, arguments, setup);
    return m_pid > 0;
}

bool Program::reap(bool wait)
{
    if (m_pid <= 0)
        return true;
    int status = 0;
    pid_t r;
    while ((r = ::waitpid(m_pid, &status, wait ? 0 : WNOHANG)) < 0 && errno == EINTR) {
    }
    if (r == 0)
        return false;
    // A child that exits with 3 leaves 3 here and signal 0; one ended by SIGKILL leaves -1 and
    // signal 9.
    m_exitStatus = r > 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    m_signal = r > 0 && WIFSIGNALED(status) ? WTERMSIG(status) : 0;
    m_pid = 0;
    return true;
}

bool Program::running()
{
    return !reap(false);
}

bool Program::stop(int timeoutMs)
{
    if (m_pid <= 0)
        return true;
    ::kill(m_pid, SIGTERM);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (std::chrono::steady_clock::now() < deadline) {
        if (reap(false))
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(m_pid, SIGKILL);
    reap(true);
    return false;
}

} // namespace display
