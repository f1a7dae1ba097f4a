#pragma once
// The diagnostic log. The client records nothing through it: no logger is
// installed, so fileLogger() stays null unless one is set from outside, and
// the debug screen that sends log files finds none. The line format of the
// log files is QVDDLogFileFormatter's.
#include "modules/Utility/Classes/M9/Singleton.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <memory>
#include <mutex>

// A logger that writes log files (none is installed by the client).
class FileLogger {
public:
    virtual ~FileLogger() = default;
    virtual QStringList logFilePaths() const = 0;
};

struct LogMessage {
    enum Flag { Error = 1, Warning = 2, Info = 4, Verbose = 8 };
    QString message;
    int flag = Verbose;
    QDateTime timestamp;
};

class QVDDLog : public m9::GuardedSingleton<QVDDLog> {
    friend class m9::GuardedSingleton<QVDDLog>;

public:
    // Makes the log at start-up unless the system version begins with "4.".
    static void load();

    void configureLoggers();
    std::shared_ptr<FileLogger> fileLogger() const;
    void setFileLogger(std::shared_ptr<FileLogger> logger);

private:
    QVDDLog();
    ~QVDDLog() = default;

    mutable std::mutex m_mutex;
    std::shared_ptr<FileLogger> m_fileLogger;
};

class QVDDLogFileFormatter {
public:
    // "<time stamp> [<level>] <message>", the level "ERR", "WAR", "INF" or
    // "VER" by the message's flag, the time stamp as "yyyy/MM/dd HH:mm:ss:zzz".
    QString formatLogMessage(const LogMessage& message) const;
};
