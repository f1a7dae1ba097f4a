#include "modules/Utility/Classes/QVDDLog.h"

#include "platform/foundation/Device.h"

void QVDDLog::load()
{
    if (!platform::Device::current().facts().systemVersion.startsWith(QLatin1String("4.")))
        sharedInstance().configureLoggers();
}

QVDDLog::QVDDLog() = default;

void QVDDLog::configureLoggers()
{
    // No file or console logger is installed.
}

std::shared_ptr<FileLogger> QVDDLog::fileLogger() const
{
    std::lock_guard lock(m_mutex);
    return m_fileLogger;
}

void QVDDLog::setFileLogger(std::shared_ptr<FileLogger> logger)
{
    std::lock_guard lock(m_mutex);
    m_fileLogger = std::move(logger);
}

QString QVDDLogFileFormatter::formatLogMessage(const LogMessage& message) const
{
    QString level;
    switch (message.flag) {
    case LogMessage::Error: level = QStringLiteral("ERR"); break;
    case LogMessage::Warning: level = QStringLiteral("WAR"); break;
    case LogMessage::Info: level = QStringLiteral("INF"); break;
    default: level = QStringLiteral("VER"); break;
    }
    const QString stamp = message.timestamp.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss:zzz"));
    return QStringLiteral("%1 [%2] %3").arg(stamp, level, message.message);
}
