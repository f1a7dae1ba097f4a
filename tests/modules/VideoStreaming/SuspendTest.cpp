/*
 * Parks threads in IASuspend under a string key and checks the status with which each wait ends or
 * is refused. Waits that a test has to wake run on a worker through waitOnWorker, which leaves the
 * main thread free to resume, cancel or let time pass and then read the future. One wait is made
 * on the main thread itself, to see a second one nested inside it refused. Time-outs come from
 * moving VirtualTime by hand, so a 15-second wait ends without that time passing.
 */
#include "modules/VideoStreaming/IASuspend.h"
#include "platform/foundation/MainThread.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <QThread>

#include <future>

using testing_support::runUntil;
using testing_support::VirtualTime;

namespace {

const QString kKey = QStringLiteral("SuspendTestKey");

// Parks a worker thread under the key; the future gives its wake status.
std::future<int> waitOnWorker(const QString& key, double timeout)
{
    auto future = std::async(std::launch::async, [key, timeout] {
        return IASuspend::sharedSuspend().suspendWithKey(key, timeout);
    });
    // A resume that finds no waiter is lost, so callers get the future only after the key shows as
    // waiting, or after 3000 ms at the latest.
    runUntil([&] { return IASuspend::sharedSuspend().isWaiting(key); }, 3000);
    return future;
}

bool ready(std::future<int>& f)
{
    return f.wait_for(std::chrono::milliseconds(0)) == std::future_status::ready;
}

} // namespace

TEST(IASuspend, WakesWithTheStatusOfWhoEndedTheWait)
{
    VirtualTime time;
    struct Case {
        const char* name;
        std::function<void()> wake;
        int expected;
    };
    const Case cases[] = {
        {"resumed", [] { IASuspend::sharedSuspend().resumeWithKey(kKey); }, IASuspend::Resumed},
        {"cancelled", [] { IASuspend::sharedSuspend().cancelWithKey(kKey); }, IASuspend::Cancelled},
        {"timed out", [&] { time.advance(15.01); }, IASuspend::TimedOut},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto status = waitOnWorker(kKey, 15);
        ASSERT_TRUE(IASuspend::sharedSuspend().isWaiting(kKey));
        // 14.9 of the 15 seconds must leave the wait parked; the timed-out case then adds 15.01,
        // which makes 29.91 and passes the end.
        time.advance(14.9);
        QThread::msleep(20); // a bound: a wake, were one due, would come within it
        EXPECT_FALSE(ready(status)) << "woke before anything happened";
        c.wake();
        ASSERT_TRUE(runUntil([&] { return ready(status); }, 3000));
        EXPECT_EQ(status.get(), c.expected);
        EXPECT_FALSE(IASuspend::sharedSuspend().isWaiting(kKey));
    }
}

TEST(IASuspend, RefusesNilKeysBusyKeysAndBusyThreads)
{
    VirtualTime time;
    auto& suspend = IASuspend::sharedSuspend();
    EXPECT_EQ(suspend.suspendWithKey(QString(), 1), IASuspend::RefusedNilKey);

    auto first = waitOnWorker(kKey, 15);
    // This wait has a thread of its own, so it is the busy key that refuses it and not a busy
    // thread.
    EXPECT_EQ(std::async(std::launch::async, [] { return IASuspend::sharedSuspend().suspendWithKey(kKey, 15); }).get(),
              IASuspend::RefusedKeyBusy);
    EXPECT_FALSE(ready(first)) << "a refused wait must not disturb the waiting one";
    suspend.resumeWithKey(kKey);
    ASSERT_TRUE(runUntil([&] { return ready(first); }, 3000));
    EXPECT_EQ(first.get(), IASuspend::Resumed);

    // The main thread keeps serving its events while it waits; work posted
    // to it that waits again is refused with 6.
    int nested = -1;
    // Queued first, this work runs inside the wait that follows. Its resume of kKey is what ends
    // that outer wait, so nested is already set when the wait returns.
    platform::mainthread::async([&] {
        nested = suspend.suspendWithKey(QStringLiteral("OtherKey"), 15);
        suspend.resumeWithKey(kKey);
    });
    EXPECT_EQ(suspend.suspendWithKey(kKey, 15), IASuspend::Resumed);
    EXPECT_EQ(nested, IASuspend::RefusedThreadBusy);
}

TEST(IASuspend, AResumeBeforeTheWaitDoesNotWakeIt)
{
    VirtualTime time;
    IASuspend::sharedSuspend().resumeWithKey(kKey);
    auto status = waitOnWorker(kKey, 15);
    QThread::msleep(30); // a bound: a wake, were one due, would come within it
    EXPECT_FALSE(ready(status));
    time.advance(15.01);
    ASSERT_TRUE(runUntil([&] { return ready(status); }, 3000));
    EXPECT_EQ(status.get(), IASuspend::TimedOut);
}
