#pragma once
// A small file and console logging component over Qt's message handling.
//
// A CentralLogger hands every message it is given to the loggers added to
// it. While a central logger has a logger, the messages of the whole
// process (qDebug, qCWarning, ... from any thread) reach it too: they are
// taken from Qt's message handling and passed on to the handler that was
// there before, so the console and other handlers see them as ever.
// A logger writes a message as its formatter makes it; a FileLogger writes
// lines to one file a day in a folder of its own, and lists those files.
//
// Loggers are called on the thread that logs; they lock what they share.
#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>
#include <vector>

namespace platform::diagnostics {

enum LogFlag : int { LogFlagError = 1, LogFlagWarning = 2, LogFlagInfo = 4, LogFlagVerbose = 8 };

struct LogMessage {
    QString message;
    int flag = LogFlagVerbose;
    QDateTime timestamp;
    QString category;
};

// Qt's message types as log flags: critical and fatal are errors, debug is verbose.
int logFlagForMessageType(QtMsgType type);

class LogFormatter {
public:
    virtual ~LogFormatter() = default;
    virtual QString formatLogMessage(const LogMessage& message) const = 0;
};

// The file loggers' default line: "<time stamp>  <message>", the time stamp
// as formattedTimestamp() writes it.
class LogFileFormatter : public LogFormatter {
public:
    QString formatLogMessage(const LogMessage& message) const override;

protected:
    // "yyyy/MM/dd HH:mm:ss:zzz"
    static QString formattedTimestamp(const QDateTime& timestamp);
};

class Logger {
public:
    virtual ~Logger() = default;
    virtual void logMessage(const LogMessage& message) = 0;
    // Null: the logger's own default.
    void setLogFormatter(std::shared_ptr<const LogFormatter> formatter);
    std::shared_ptr<const LogFormatter> logFormatter() const;

private:
    mutable std::mutex m_formatterMutex;
    std::shared_ptr<const LogFormatter> m_formatter;
};

class FileLogger : public Logger {
public:
    // Writes to files in `logsDirectory` (made when missing).
    explicit FileLogger(QString logsDirectory);
    QString logsDirectory() const { return m_logsDirectory; }
    // The log files' names, newest first.
    virtual QStringList sortedLogFileNames() const;
    void logMessage(const LogMessage& message) override;

private:
    const QString m_logsDirectory;
    std::mutex m_writeMutex;
};

class CentralLogger {
public:
    CentralLogger();
    virtual ~CentralLogger();
    CentralLogger(const CentralLogger&) = delete;
    CentralLogger& operator=(const CentralLogger&) = delete;

    void addLogger(std::shared_ptr<Logger> logger);
    void removeLogger(const std::shared_ptr<Logger>& logger);
    void removeAllLoggers();
    std::vector<std::shared_ptr<Logger>> allLoggers() const;

    // Hands the message to every logger.
    void log(const LogMessage& message) const;

private:
    mutable std::mutex m_mutex;
    std::vector<std::shared_ptr<Logger>> m_loggers;
};

} // namespace platform::diagnostics
