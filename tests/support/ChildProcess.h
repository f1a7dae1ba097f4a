#pragma once
// Runs a program (found on PATH) to its end for test fixtures that make
// their data with a command-line tool.
//
// Not QProcess: Qt starts its children through a clone that shares the
// parent's memory until the child executes the program, and the child's
// calls then run ThreadSanitizer's bookkeeping on the parent's own state.
// The parent comes back with its lock and thread records corrupted, and
// every later hand-off of the main thread goes unseen. posix_spawn's child
// runs only the C library's internal calls before it executes the program.
#include <QMap>
#include <QString>
#include <QStringList>

#include <sys/types.h>

namespace testing_support {

// What a child gets besides its arguments.
struct ChildSetup {
    // "NAME=value" entries added to (or replacing in) this process's
    // environment.
    QStringList environment;
    // Names of this process's environment the child does not get (unless
    // `environment` gives them anew): where this process's own desktop is,
    // for a child that must not reach it.
    QStringList unset = {};
    // Where its standard output goes (created or truncated); empty: this
    // process's standard output.
    QString standardOutputFile;
    // Standard error into the same file as standard output.
    bool errorsWithOutput = false;
    // A descriptor of this process handed to the child as descriptor
    // `passedAs` (-1: none).
    int passFd = -1;
    int passedAs = -1;
    // A process group of its own: a Ctrl-C of the terminal reaches the test
    // alone, which then ends the child in its own order.
    bool ownProcessGroup = false;
};

// Every child started here carries this process's mark (support/
// ProcessReaper.h) and passes it on to what it starts: all of them end once
// this process has ended, however it ended (a Ctrl-C, a crash, a time-out,
// a SIGKILL), whatever process group or session they are in.

// Starts the program without waiting for it. Answers its process id, 0 when it could not be started; the caller reaps it.
pid_t startProgram(const QString& program, const QStringList& arguments, const ChildSetup& setup = {});

// True when the program ran and exited with 0 within `timeoutMs`; a child
// still running then is killed and reaped. `program` is looked up on PATH
// unless it is a path.
bool runProgram(const QString& program, const QStringList& arguments, int timeoutMs,
                const ChildSetup& setup = {});

// The environment a process of this user was started with
// (/proc/<pid>/environ), by name; empty when it cannot be read.
QMap<QString, QString> processEnvironment(long long pid);

// A program that runs beside the test (a server of the test's own) while
// the object lives; then ended (SIGTERM, SIGKILL after five seconds) and
// reaped, with what is left of its process group when it had one of its own.
class BackgroundProgram {
public:
    BackgroundProgram(const QString& program, const QStringList& arguments, const ChildSetup& setup = {});
    ~BackgroundProgram();
    BackgroundProgram(const BackgroundProgram&) = delete;
    BackgroundProgram& operator=(const BackgroundProgram&) = delete;

    // Whether it started at all (the program was found and executed).
    bool started() const { return m_pid > 0; }
    // Its process id (-1 when it did not start).
    long long pid() const { return m_pid; }
    // Whether it started and has not ended since.
    bool running();

private:
    long long m_pid = -1;
    bool m_reaped = false;
    // Started in a process group of its own: what it started and left
    // behind in that group ends with it.
    bool m_ownGroup = false;
};

} // namespace testing_support
