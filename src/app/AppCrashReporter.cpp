/*
 * Sets up crash reporting in a delayed task. start() only queues the task and returns; the task
 * installs the reporter on the reports folder and then logs how many reports are pending there.
 */
#include "AppCrashReporter.h"
#include "Logging.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/CrashReports.h"
#include "platform/foundation/Scheduler.h"

#include <QDir>

QString AppCrashReporter::reportsFolder()
{
    return QDir(platform::folders::caches()).filePath(QStringLiteral("CrashReports"));
}

void AppCrashReporter::start(const QString& apiKey, double delay)
{
    Q_UNUSED(apiKey);
    // Until the delay has passed nothing is installed from here, so an earlier crash leaves no
    // report through this class.
    platform::Scheduler::shared().schedule(delay, [] {
        const QString folder = reportsFolder();
        auto& bundle = platform::Bundle::main();
        // A failed install ends the task, and the pending reports are then not counted either.
        if (!platform::crashreports::install(folder, bundle.stringForInfoDictionaryKey(QStringLiteral("CFBundleName")),
                                             bundle.stringForInfoDictionaryKey(QStringLiteral("CFBundleVersion"))))
            return;
        if (const qsizetype left = platform::crashreports::pending(folder).size())
            qCWarning(lcApp) << left << "crash reports of earlier runs in Library/Caches/CrashReports";
    });
}
