#include "platform/foundation/DiagnosticLog.h"

#include <QDir>
#include <QFile>

#include <algorithm>

namespace platform::diagnostics {

namespace {

// The central loggers that exist; Qt's messages go to each of them.
std::mutex g_centralMutex;
std::vector<const CentralLogger*> g_centralLoggers;
QtMessageHandler g_previousHandler = nullptr;

void diagnosticMessageHandler(QtMsgType type, const QMessageLogContext& context, const QString& text)
{
    // A logger that logs while it writes is not given its own message again.
    static thread_local bool handling = false;
    if (!handling) {
        handling = true;
        const LogMessage message{text, logFlagForMessageType(type), QDateTime::currentDateTime(),
                                 QString::fromLatin1(context.category ? context.category : "")};
        {
            std::lock_guard lock(g_centralMutex);
            for (const CentralLogger* central : g_centralLoggers)
                central->log(message);
        }
        handling = false;
    }
    if (g_previousHandler)
        g_previousHandler(type, context, text);
    else
        qt_message_output(type, context, text);
}

// Installed once, when the first logger is added, and kept: the handler
// installed before it goes on receiving every message through it. (A
// handler installed later and taken away again puts back the one it found,
// so this one stays in the chain.)
void takeQtMessages()
{
    static std::once_flag installed;
    std::call_once(installed, [] { g_previousHandler = qInstallMessageHandler(&diagnosticMessageHandler); });
}

} // namespace

int logFlagForMessageType(QtMsgType type)
{
    switch (type) {
    case QtCriticalMsg:
    case QtFatalMsg: return LogFlagError;
    case QtWarningMsg: return LogFlagWarning;
    case QtInfoMsg: return LogFlagInfo;
    case QtDebugMsg: break;
    }
    return LogFlagVerbose;
}

QString LogFileFormatter::formattedTimestamp(const QDateTime& timestamp)
{
    return timestamp.toString(QStringLiteral("yyyy/MM/dd HH:mm:ss:zzz"));
}

QString LogFileFormatter::formatLogMessage(const LogMessage& message) const
{
    return formattedTimestamp(message.timestamp) + QStringLiteral("  ") + message.message;
}

void Logger::setLogFormatter(std::shared_ptr<const LogFormatter> formatter)
{
    std::lock_guard lock(m_formatterMutex);
    m_formatter = std::move(formatter);
}

std::shared_ptr<const LogFormatter> Logger::logFormatter() const
{
    std::lock_guard lock(m_formatterMutex);
    return m_formatter;
}

FileLogger::FileLogger(QString logsDirectory) : m_logsDirectory(std::move(logsDirectory))
{
    QDir().mkpath(m_logsDirectory);
}

QStringList FileLogger::sortedLogFileNames() const
{
    // Named by their day: the newest sorts last by name.
    QStringList names = QDir(m_logsDirectory).entryList({QStringLiteral("*.log")}, QDir::Files, QDir::Name);
    std::reverse(names.begin(), names.end());
    return names;
}

void FileLogger::logMessage(const LogMessage& message)
{
    static const LogFileFormatter defaultFormatter;
    const auto formatter = logFormatter();
    const QString line = (formatter ? *formatter : static_cast<const LogFormatter&>(defaultFormatter))
                             .formatLogMessage(message);
    const QDateTime when = message.timestamp.isValid() ? message.timestamp : QDateTime::currentDateTime();
    std::lock_guard lock(m_writeMutex);
    QFile file(QDir(m_logsDirectory).filePath(when.toString(QStringLiteral("yyyy-MM-dd")) + QStringLiteral(".log")));
    // A line that cannot be written is dropped: reporting it would log again.
    if (file.open(QIODevice::Append))
        file.write(line.toUtf8() + '\n');
}

CentralLogger::CentralLogger()
{
    std::lock_guard lock(g_centralMutex);
    g_centralLoggers.push_back(this);
}

CentralLogger::~CentralLogger()
{
    std::lock_guard lock(g_centralMutex);
    g_centralLoggers.erase(std::remove(g_centralLoggers.begin(), g_centralLoggers.end(), this), g_centralLoggers.end());
}

void CentralLogger::addLogger(std::shared_ptr<Logger> logger)
{
    if (!logger)
        return;
    {
        std::lock_guard lock(m_mutex);
        if (std::find(m_loggers.begin(), m_loggers.end(), logger) != m_loggers.end())
            return;
        m_loggers.push_back(std::move(logger));
    }
    takeQtMessages();
}

void CentralLogger::removeLogger(const std::shared_ptr<Logger>& logger)
{
    std::lock_guard lock(m_mutex);
    m_loggers.erase(std::remove(m_loggers.begin(), m_loggers.end(), logger), m_loggers.end());
}

void CentralLogger::removeAllLoggers()
{
    std::lock_guard lock(m_mutex);
    m_loggers.clear();
}

std::vector<std::shared_ptr<Logger>> CentralLogger::allLoggers() const
{
    std::lock_guard lock(m_mutex);
    return m_loggers;
}

void CentralLogger::log(const LogMessage& message) const
{
    for (const auto& logger : allLoggers())
        logger->logMessage(message);
}

} // namespace platform::diagnostics
