#pragma once
// The crash reporter as the application starts it: after the delay, a fatal
// signal leaves a report in "Library/Caches/CrashReports" of the home
// (platform/foundation/CrashReports.h); reports left by earlier runs are
// counted in the log. The reports stay on the device: the key, which names
// the application to a crash service, has no service here to go to.
// Installed by the client's start-up. Main thread only.
#include "AppNeighbours.h"

class AppCrashReporter : public CrashReporter {
public:
    void start(const QString& apiKey, double delay) override;
    // The folder of the reports.
    static QString reportsFolder();
};
