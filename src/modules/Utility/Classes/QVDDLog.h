#pragma once
// The diagnostic log. The client records nothing through it: no logger is
// installed, so fileLogger() stays null unless one is set from outside, and
// the debug screen that mails log files finds none. The line format of its
// log files is QVDDLogFileFormatter's.
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/DiagnosticLog.h"

#include <QString>

#include <memory>
#include <mutex>

class QVDDLog : public m9::GuardedSingleton<QVDDLog>, public platform::diagnostics::CentralLogger {
    friend class m9::GuardedSingleton<QVDDLog>;

public:
    // What the program does at its start: makes the log and configures its
    // loggers, unless the system version begins with "4.".
    static void load();

    void configureLoggers();
    std::shared_ptr<platform::diagnostics::FileLogger> fileLogger() const;
    void setFileLogger(std::shared_ptr<platform::diagnostics::FileLogger> logger);

private:
    QVDDLog(); // init
    ~QVDDLog() override;

    mutable std::mutex m_fileLoggerMutex;
    std::shared_ptr<platform::diagnostics::FileLogger> m_fileLogger;
};

class QVDDLogFileFormatter : public platform::diagnostics::LogFileFormatter {
public:
    // "<time stamp> [<level>] <message>": the level "ERR", "WAR", "INF" for
    // the flags 1, 2 and 4, "VER" for any other; the time stamp as the file
    // formatter writes it ("yyyy/MM/dd HH:mm:ss:zzz").
    QString formatLogMessage(const platform::diagnostics::LogMessage& message) const override;
};
