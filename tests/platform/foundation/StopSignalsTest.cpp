// The stop signals, each case in a child process of its own (the handlers
// stay in the child).
#include "platform/foundation/StopSignals.h"

#include <QCoreApplication>
#include <QTimer>

#include <gtest/gtest.h>

#include <csignal>
#include <unistd.h>

using namespace platform;

// The first SIGTERM ends the application's event loop through the main
// thread: exec returns 0 and the program goes on to its shutdown.
TEST(StopSignalsDeathTest, TheFirstSignalEndsTheEventLoop)
{
    EXPECT_EXIT(
        {
            stopsignals::install();
            stopsignals::quitApplicationOnStop();
            QTimer::singleShot(0, [] { std::raise(SIGTERM); });
            const int code = QCoreApplication::exec();
            ::_exit(stopsignals::requested() && code == 0 ? 7 : 1);
        },
        testing::ExitedWithCode(7), "");
}

// A signal that lands before the event loop runs is not lost.
TEST(StopSignalsDeathTest, ASignalBeforeTheEventLoopIsKept)
{
    EXPECT_EXIT(
        {
            stopsignals::install();
            std::raise(SIGTERM);
            ::_exit(stopsignals::requested() ? 7 : 1);
        },
        testing::ExitedWithCode(7), "");
}

// The second signal, while the shutdown runs, ends the process at once.
TEST(StopSignalsDeathTest, TheSecondSignalEndsTheProcessAtOnce)
{
    EXPECT_EXIT(
        {
            stopsignals::install();
            std::raise(SIGTERM);
            std::raise(SIGINT);
            ::_exit(1);
        },
        testing::KilledBySignal(SIGINT), "");
}

// SIGINT inherited ignored stays ignored; SIGTERM is caught all the same.
TEST(StopSignalsDeathTest, AnIgnoredInterruptStaysIgnored)
{
    EXPECT_EXIT(
        {
            std::signal(SIGINT, SIG_IGN);
            stopsignals::install();
            std::raise(SIGINT);
            if (stopsignals::requested())
                ::_exit(1);
            std::raise(SIGTERM);
            ::_exit(stopsignals::requested() ? 7 : 2);
        },
        testing::ExitedWithCode(7), "");
}
