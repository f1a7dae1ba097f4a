#include "driver/ApartRun.h"

#include "support/ChildProcess.h"
#include "support/JourneyEnvironment.h"

#include <QFileInfo>
#include <QStringList>
#include <QTemporaryDir>

#include <signal.h>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

namespace journeys {

namespace {

// The program run apart, for the signal handler to pass an end on to.
volatile sig_atomic_t apartChild = 0;

void passOnTheEnd(int signal)
{
    if (apartChild > 0)
        ::kill(pid_t(apartChild), signal);
}

} // namespace

bool runsApart()
{
    const char* folder = std::getenv(kJourneyApartVariable);
    if (!folder || !*folder)
        return false;
    // Ends with the process that runs it apart, should that one be killed.
    ::prctl(PR_SET_PDEATHSIG, SIGKILL);
    return true;
}

int runApart(int argc, char** argv)
{
    QTemporaryDir folder;
    if (!folder.isValid()) {
        std::fprintf(stderr, "journey: no folder for the journey's own environment\n");
        return 1;
    }
    testing_support::JourneyEnvironment environment(folder.path());
    if (!environment.ready()) {
        std::fprintf(stderr, "journey: %s\n", environment.whyNot().toLocal8Bit().constData());
        return 1;
    }
    testing_support::ChildSetup setup;
    setup.environment << QString::fromLatin1(kJourneyApartVariable) + QLatin1Char('=') + folder.path();
    environment.apply(setup);
    QStringList arguments;
    for (int i = 1; i < argc; ++i)
        arguments << QString::fromLocal8Bit(argv[i]);
    // An end asked of this process (a second client's first side ending it)
    // is the journey's; an interrupt of the terminal reaches both already.
    struct sigaction passOn {};
    passOn.sa_handler = passOnTheEnd;
    ::sigemptyset(&passOn.sa_mask);
    ::sigaction(SIGTERM, &passOn, nullptr);
    ::sigaction(SIGHUP, &passOn, nullptr);
    const QString program = QFileInfo(QStringLiteral("/proc/self/exe")).symLinkTarget();
    const pid_t child = testing_support::startProgram(program, arguments, setup);
    if (child <= 0) {
        std::fprintf(stderr, "journey: the program could not be started again apart\n");
        return 1;
    }
    apartChild = child;
    int status = 0;
    while (::waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
    apartChild = 0;
    if (WIFSIGNALED(status))
        return 128 + WTERMSIG(status);
    return WIFEXITED(status) ? WEXITSTATUS(status) : 1;
}

} // namespace journeys
