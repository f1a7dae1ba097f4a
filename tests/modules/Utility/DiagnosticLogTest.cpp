// The diagnostic log: no logger at the start, its line format for each
// level, and a file logger set from outside taking the process's messages.
#include "modules/Utility/Classes/QVDDLog.h"

#include <QDir>
#include <QFile>
#include <QLoggingCategory>
#include <QTemporaryDir>

#include <gtest/gtest.h>

#include <thread>

using namespace platform::diagnostics;

namespace {
// The category is enabled from debug level up, so the info and warning messages below both get
// past it.
Q_LOGGING_CATEGORY(lcDiagnosticLogTest, "nimb.diagnostictest", QtDebugMsg)
} // namespace

TEST(DiagnosticLog, NoLoggerIsSetUpAtTheStart)
{
    // Neither load nor configureLoggers may create a logger. A file logger has to be handed in by
    // the caller.
    QVDDLog::load();
    EXPECT_EQ(QVDDLog::sharedInstance().fileLogger(), nullptr);
    EXPECT_TRUE(QVDDLog::sharedInstance().allLoggers().empty());
    QVDDLog::sharedInstance().configureLoggers();
    EXPECT_EQ(QVDDLog::sharedInstance().fileLogger(), nullptr);
}

TEST(DiagnosticLog, TheLineFormatTagsEachLevel)
{
    const QVDDLogFileFormatter formatter;
    const QDateTime when(QDate(2013, 5, 6), QTime(7, 8, 9, 10));
    // The values 3 and 0 match none of the four levels and fall back to VER. The 10 milliseconds
    // of the time are padded to 010.
    const std::vector<std::pair<int, QString>> table{
        {LogFlagError, "ERR"}, {LogFlagWarning, "WAR"}, {LogFlagInfo, "INF"}, {LogFlagVerbose, "VER"}, {3, "VER"}, {0, "VER"}};
    for (const auto& [flag, tag] : table)
        EXPECT_EQ(formatter.formatLogMessage({"播放 msg", flag, when, {}}), "2013/05/06 07:08:09:010 [" + tag + "] 播放 msg");
    // Qt's message types as levels.
    EXPECT_EQ(logFlagForMessageType(QtCriticalMsg), LogFlagError);
    // Fatal has no level of its own and shares the one for critical messages.
    EXPECT_EQ(logFlagForMessageType(QtFatalMsg), LogFlagError);
    EXPECT_EQ(logFlagForMessageType(QtWarningMsg), LogFlagWarning);
    EXPECT_EQ(logFlagForMessageType(QtInfoMsg), LogFlagInfo);
    EXPECT_EQ(logFlagForMessageType(QtDebugMsg), LogFlagVerbose);
}

TEST(DiagnosticLog, AFileLoggerAddedFromOutsideWritesTheProcesssMessagesInItsFormat)
{
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    const auto logger = std::make_shared<FileLogger>(folder.filePath("logs"));
    logger->setLogFormatter(std::make_shared<QVDDLogFileFormatter>());
    QVDDLog& log = QVDDLog::sharedInstance();
    log.setFileLogger(logger);
    log.addLogger(logger);
    // If the logger were held twice, each message would be written twice and the file would have
    // four lines instead of two.
    log.addLogger(logger); // once only

    qCWarning(lcDiagnosticLogTest) << "a warning";
    // Joining at once makes sure this message is logged before the logger is removed, and after
    // the warning, so the line order is fixed.
    std::thread([] { qCInfo(lcDiagnosticLogTest) << "from another thread"; }).join();
    log.removeLogger(logger);
    qCWarning(lcDiagnosticLogTest) << "after the logger went";

    const QStringList files = logger->sortedLogFileNames();
    ASSERT_EQ(files.size(), 1);
    QFile file(QDir(logger->logsDirectory()).filePath(files.first()));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(file.readAll()).split('\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), 2) << lines.join('\n').toStdString();
    EXPECT_TRUE(lines[0].endsWith(" [WAR] a warning")) << lines[0].toStdString();
    EXPECT_TRUE(lines[1].endsWith(" [INF] from another thread")) << lines[1].toStdString();
    // The stamp is 23 characters long, so the level tag has to start at index 23.
    EXPECT_EQ(lines[0].indexOf(" ["), QStringLiteral("yyyy/MM/dd HH:mm:ss:zzz").size());
    // The log is shared by the process. Clearing the file logger lets NoLoggerIsSetUpAtTheStart
    // hold in whatever order the tests run.
    log.setFileLogger(nullptr);
}
