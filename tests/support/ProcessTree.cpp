/*
 * Reads /proc to find processes by environment or ancestry, and to check or kill them later. Each
 * query takes a fresh look: statusFields() parses one process's status, ended() judges it, and
 * seen() turns a live one into a SeenProcess. The start time kept there lets stillRuns() tell that
 * process from a later one with the same id.
 */
#include "support/ProcessTree.h"

#include "support/ChildProcess.h"
#include "support/Files.h"

#include <QDir>
#include <QFileInfo>
#include <QMultiMap>
#include <QStringList>

#include <signal.h>

namespace testing_support {

namespace {

// The fields of /proc/<pid>/stat after the program's name (which may hold
// spaces and parentheses), from its state on; empty when it is gone.
QList<QByteArray> statusFields(long long pid)
{
    const QByteArray stat = readFile(QStringLiteral("/proc/%1/stat").arg(pid));
    // The last parenthesis ends the name, even if the name holds some itself: "42 (a) b) S 1 ..."
    // gives "S" and "1" as the first two fields.
    const qsizetype close = stat.lastIndexOf(')');
    if (stat.isEmpty() || close < 0 || close + 2 >= stat.size())
        return {};
    return stat.mid(close + 2).split(' ');
}

// The fields' places after the name: state 0, parent 1, start time 19.
constexpr int kState = 0;
constexpr int kParent = 1;
constexpr int kStartTime = 19;

bool ended(const QList<QByteArray>& fields)
{
    // The size test comes first and counts an unreadable status as ended. Callers rely on it: they
    // index the fields up to kStartTime only after this answered false.
    return fields.size() <= kStartTime || fields.at(kState) == "Z" || fields.at(kState) == "X";
}

SeenProcess seen(long long pid, const QList<QByteArray>& fields)
{
    SeenProcess process;
    process.pid = pid;
    process.startTime = fields.at(kStartTime).toULongLong();
    const QByteArray commandLine = readFile(QStringLiteral("/proc/%1/cmdline").arg(pid));
    // The arguments are separated by NUL, so the first one is the program: "/usr/bin/foo" gives
    // "foo". An empty command line gives an empty name.
    process.name = QFileInfo(QString::fromLocal8Bit(commandLine.left(commandLine.indexOf('\0')))).fileName();
    return process;
}

// The running processes' ids.
QList<long long> runningIds()
{
    QList<long long> ids;
    for (const QString& entry : QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot)) {
        bool number = false;
        const long long pid = entry.toLongLong(&number);
        // /proc also holds folders that are no processes, such as "sys"; only names that are
        // numbers count.
        if (number)
            ids << pid;
    }
    return ids;
}

} // namespace

bool processEnded(long long pid)
{
    return ended(statusFields(pid));
}

bool stillRuns(const SeenProcess& process)
{
    const QList<QByteArray> fields = statusFields(process.pid);
    return !ended(fields) && fields.at(kStartTime).toULongLong() == process.startTime;
}

QList<SeenProcess> stillRunning(const QList<SeenProcess>& processes)
{
    QList<SeenProcess> running;
    for (const SeenProcess& process : processes)
        if (stillRuns(process))
            running << process;
    return running;
}

void killStillRunning(const QList<SeenProcess>& processes)
{
    for (const SeenProcess& process : stillRunning(processes))
        ::kill(pid_t(process.pid), SIGKILL);
}

QList<SeenProcess> processesWithInEnvironment(const QString& text, long long except)
{
    QList<SeenProcess> found;
    for (const long long pid : runningIds()) {
        const QList<QByteArray> fields = statusFields(pid);
        if (pid == except || ended(fields))
            continue;
        for (const QString& value : processEnvironment(pid))
            if (value.contains(text)) {
                found << seen(pid, fields);
                // One match is enough; going on would list the process again for each further
                // value with the text.
                break;
            }
    }
    return found;
}

QList<SeenProcess> descendantsOf(long long ancestor)
{
    // Maps each parent to its children from a single pass, then walks down level by level. The
    // ancestor itself is not in the result. It should still run when this is called, as Linux
    // gives the children of an ended process another parent.
    QMultiMap<long long, long long> children;
    QMap<long long, QList<QByteArray>> statuses;
    for (const long long pid : runningIds()) {
        const QList<QByteArray> fields = statusFields(pid);
        if (ended(fields))
            continue;
        statuses.insert(pid, fields);
        children.insert(fields.at(kParent).toLongLong(), pid);
    }
    QList<SeenProcess> found;
    QList<long long> parents{ancestor};
    while (!parents.isEmpty())
        for (const long long child : children.values(parents.takeFirst())) {
            // Uses the status from the pass, so a process that has ended since is still listed,
            // with its start time. Appending to parents here is fine, as the loop runs over a
            // separate list of children.
            found << seen(child, statuses.value(child));
            parents << child;
        }
    return found;
}

QString describeProcesses(const QList<SeenProcess>& processes)
{
    QStringList named;
    for (const SeenProcess& process : processes)
        named << process.name + QLatin1Char(' ') + QString::number(process.pid);
    return named.join(QStringLiteral(", "));
}

} // namespace testing_support
