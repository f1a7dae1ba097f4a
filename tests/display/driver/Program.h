#pragma once
// A program run in the background for the display journeys: the virtual X
// server, the sample service and the client, started through
// support/ChildProcess.h in a process group of its own, and stopped by
// SIGTERM (then SIGKILL after a bound) when asked or when the object goes;
// with what it started, it ends with the test's process however that ends
// (support/ProcessReaper.h).
#include "support/ChildProcess.h"

#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace display {

class Program {
public:
    Program() = default;
    ~Program();
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    // False when the program could not be started.
    bool start(const QString& program, const QStringList& arguments, testing_support::ChildSetup setup);
    pid_t pid() const { return m_pid; }
    // Whether it still runs (a child that ended is reaped here).
    bool running();
    // Its exit status once it ended by itself (-1 while running, or when a
    // signal ended it).
    int exitStatus() const { return m_exitStatus; }
    // The signal that ended it (0: none, or still running).
    int endingSignal() const { return m_signal; }
    // Asks it to end (SIGTERM) and waits up to `timeoutMs`, then kills it.
    // True when it ended by itself within the bound.
    bool stop(int timeoutMs = 10000);

private:
    bool reap(bool wait);

    pid_t m_pid = 0;
    int m_exitStatus = -1;
    int m_signal = 0;
};

} // namespace display
