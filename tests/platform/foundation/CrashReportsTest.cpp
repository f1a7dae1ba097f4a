// Crash reports, each crash in a child process of its own (the handlers stay
// in the child): the report names the program and the signal and carries
// the call stack, and the signal still ends the process.
#include "platform/foundation/CrashReports.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>

using namespace platform;

TEST(CrashReportsDeathTest, AnAbortLeavesAReportAndStillEndsTheProcess)
{
    const QString folder = QDir::temp().filePath(QStringLiteral("crash-reports-%1").arg(QCoreApplication::applicationPid()));
    QDir(folder).removeRecursively();
    EXPECT_TRUE(crashreports::pending(folder).isEmpty());
    EXPECT_EXIT(
        {
            crashreports::install(folder, QStringLiteral("tablet-video-client"), QStringLiteral("3.4"));
            std::abort();
        },
        testing::KilledBySignal(SIGABRT), "");
    const QStringList reports = crashreports::pending(folder);
    ASSERT_EQ(reports.size(), 1);
    EXPECT_TRUE(QFileInfo(reports[0]).fileName().startsWith(QStringLiteral("crash-")));
    QFile file(reports[0]);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(file.readAll());
    EXPECT_TRUE(text.startsWith(QStringLiteral("program: tablet-video-client 3.4\nsignal: SIGABRT\nstack:\n"))) << text.toStdString();
    EXPECT_GT(text.count(QLatin1Char('\n')), 4) << "a few frames of the stack";
    QDir(folder).removeRecursively();
}
