#pragma once
// Crash reports: once installed, a fatal signal (SIGSEGV, SIGBUS, SIGILL,
// SIGFPE, SIGABRT) writes a report into the folder given, then takes the
// course it had before (an earlier handler, or the default end with a core).
// A report is a text file "crash-<seconds since 1970>-<pid>.txt": the
// program's name and version, the signal and the call stack as addresses
// with their symbols. Nothing about the user is written. The reports stay
// on the device until they are read and removed.
//
// Thread: install and pending are called by the main thread; the signal may
// land on any thread. The handler does only what is safe there: it writes
// into a descriptor with text prepared at install.
#include <QString>
#include <QStringList>

namespace platform::crashreports {

// Makes the folder and installs the handlers (a second call moves the
// reports to the new folder). False when the folder cannot be made.
bool install(const QString& folder, const QString& program, const QString& version);
// Reports in the folder, oldest first (file paths).
QStringList pending(const QString& folder);

} // namespace platform::crashreports
