#pragma once
// The processes of the machine as /proc shows them, for tests that look at
// what a test's programs left running: which carry a text in their
// environment (a journey's folder), which descend from a process, and
// whether one of them still runs.
#include <QList>
#include <QString>

namespace testing_support {

// A process seen running, told apart from a later one with its id by the
// moment it started.
struct SeenProcess {
    long long pid = 0;
    unsigned long long startTime = 0;
    // Its program's file name.
    QString name;
};

// Whether the process has ended: gone, or dead and waiting to be reaped.
bool processEnded(long long pid);
// Whether that very process still runs (not a later one with its id).
bool stillRuns(const SeenProcess& process);
// Those of `processes` that still run.
QList<SeenProcess> stillRunning(const QList<SeenProcess>& processes);
// Kills (SIGKILL) those of `processes` that still run: what a test's
// programs left behind goes with the test.
void killStillRunning(const QList<SeenProcess>& processes);
// The running processes but `except` that have `text` in a value of their
// environment (those this user may read).
QList<SeenProcess> processesWithInEnvironment(const QString& text, long long except = -1);
// The running processes that descend from `ancestor`: its children, theirs,
// and so on.
QList<SeenProcess> descendantsOf(long long ancestor);
// "name pid" of each, for a failure's message.
QString describeProcesses(const QList<SeenProcess>& processes);

} // namespace testing_support
