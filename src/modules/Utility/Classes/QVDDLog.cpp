/*
 * Holds the shared file logger behind a mutex and turns log messages into single text entries with
 * a time, a level and the message.
 */
#include "modules/Utility/Classes/QVDDLog.h"

#include "platform/foundation/Device.h"

using namespace platform::diagnostics;

void QVDDLog::load()
{
    // On a 4.x system the shared instance is not even created here.
    if (!platform::Device::current().facts().systemVersion.startsWith(QLatin1String("4.")))
        sharedInstance().configureLoggers();
}

QVDDLog::QVDDLog() = default;

QVDDLog::~QVDDLog()
{
    setFileLogger(nullptr);
}

void QVDDLog::configureLoggers()
{
    // Neither a file logger nor a console logger is set up: the program's
    // messages go to the console through Qt alone.
}

std::shared_ptr<FileLogger> QVDDLog::fileLogger() const
{
    // The caller gets its own reference, so a logger replaced meanwhile stays alive while in use.
    std::lock_guard lock(m_fileLoggerMutex);
    return m_fileLogger;
}

void QVDDLog::setFileLogger(std::shared_ptr<FileLogger> logger)
{
    std::lock_guard lock(m_fileLoggerMutex);
    m_fileLogger = std::move(logger);
}

QString QVDDLogFileFormatter::formatLogMessage(const LogMessage& message) const
{
    QString level;
    switch (message.flag) {
    case LogFlagError: level = QStringLiteral("ERR"); break;
    case LogFlagWarning: level = QStringLiteral("WAR"); break;
    case LogFlagInfo: level = QStringLiteral("INF"); break;
    default: level = QStringLiteral("VER"); break;
    }
    // An error reads as the time, then [ERR], then the text. All three are filled in one pass, so
    // a %1 inside the message stays as written.
    return QStringLiteral("%1 [%2] %3").arg(formattedTimestamp(message.timestamp), level, message.message);
}
