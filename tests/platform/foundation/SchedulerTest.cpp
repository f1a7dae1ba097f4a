#include "platform/foundation/MainThread.h"
#include "platform/foundation/OperationQueue.h"
#include "platform/foundation/Scheduler.h"
#include "support/TestEnvironment.h"

#include <QDateTime>
#include <QThread>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using platform::Scheduler;
using testing_support::VirtualTime;

TEST(Scheduler, VirtualTimeFiresDelayedCallsAndTimersInOrder)
{
    VirtualTime time(1000);
    std::vector<std::string> fired;
    auto& s = Scheduler::shared();
    s.schedule(2.0, [&] { fired.push_back("b@" + std::to_string(int(s.now()))); });
    s.schedule(1.0, [&] { fired.push_back("a@" + std::to_string(int(s.now()))); });
    s.schedule(2.0, [&] { fired.push_back("c@" + std::to_string(int(s.now()))); });
    platform::RepeatingTimer timer;
    timer.start(1.5, [&] { fired.push_back("t@" + std::to_string(s.now())); });

    time.advance(0.5);
    EXPECT_TRUE(fired.empty());
    time.advance(3.0);
    std::vector<std::string> expected{"a@1001", "t@1001.500000", "b@1002", "c@1002", "t@1003.000000"};
    EXPECT_EQ(fired, expected);
    EXPECT_DOUBLE_EQ(s.now(), 1003.5);
    EXPECT_EQ(s.currentDate().toSecsSinceEpoch(), 1003);
}

TEST(Scheduler, CancelledCallsNeverRun)
{
    VirtualTime time;
    auto& s = Scheduler::shared();
    int owner = 0;
    int ran = 0;
    auto id = s.schedule(1, [&] { ran += 1; });
    platform::performAfterDelay(&owner, 1, [&] { ran += 10; });
    platform::performAfterDelay(&owner, 2, [&] { ran += 100; });
    s.schedule(1, [&] { ran += 1000; }); // not cancelled
    s.cancel(id);
    platform::cancelPreviousPerformRequests(&owner);
    time.advance(5);
    EXPECT_EQ(ran, 1000);

    // A timer invalidated from inside its own call fires once.
    platform::RepeatingTimer timer;
    int ticks = 0;
    timer.start(1, [&] { if (++ticks == 2) timer.invalidate(); });
    time.advance(10);
    EXPECT_EQ(ticks, 2);
    EXPECT_FALSE(timer.isValid());
    {
        platform::RepeatingTimer scoped;
        scoped.start(1, [&] { ticks += 100; });
    }
    time.advance(10);
    EXPECT_EQ(ticks, 2);
}

TEST(Scheduler, RealTimeCallsRunOnTheMainThreadFromAnyThread)
{
    std::atomic<bool> onMain{false};
    std::atomic<bool> done{false};
    std::thread worker([&] {
        Scheduler::shared().schedule(0.02, [&] {
            onMain = platform::mainthread::isMain();
            done = true;
        });
    });
    worker.join();
    ASSERT_TRUE(testing_support::runUntil([&] { return done.load(); }));
    EXPECT_TRUE(onMain);
}

// The main-thread timer is set for the earliest call; calls that other
// threads schedule before it, after it, and while it is set must each run
// at their time, in order of due time. The worker already runs when the
// main thread sets its calls and is then only woken, and its calls lie
// 0.2 s apart, so how late the worker gets to them does not change their
// order (unless it is 0.2 s late).
TEST(Scheduler, RealTimeCallsFromWorkersRunInDueOrderWhateverTheTimerWaitsFor)
{
    auto& s = Scheduler::shared();
    std::vector<std::string> fired;
    double start = 0;
    std::promise<void> mainCallsSet;
    std::thread worker([&, set = mainCallsSet.get_future()] {
        if (set.wait_for(std::chrono::seconds(10)) != std::future_status::ready)
            return;
        // After the call the timer waits for, then before it, then at the
        // same delay as that call (so due after it).
        s.schedule(start + 0.4 - s.now(), [&] { fired.push_back("later"); });
        s.schedule(start + 0.02 - s.now(), [&] { fired.push_back("sooner"); });
        s.schedule(0.2, [&] { fired.push_back("same delay"); });
    });
    // Set from the main thread: a far call and a near one.
    start = s.now();
    s.schedule(30, [&] { fired.push_back("far"); });
    s.schedule(0.2, [&] { fired.push_back("main"); });
    mainCallsSet.set_value();
    worker.join();
    ASSERT_TRUE(testing_support::runUntil([&] { return fired.size() >= 4; }));
    EXPECT_EQ(fired, (std::vector<std::string>{"sooner", "main", "same delay", "later"}));

    // The timer now waits for the far call; a worker's call comes before it.
    std::atomic<bool> lone{false};
    std::thread again([&] { s.schedule(0.01, [&] { lone = true; }); });
    again.join();
    EXPECT_TRUE(testing_support::runUntil([&] { return lone.load(); }));
    EXPECT_EQ(fired.size(), 4u);
}

TEST(MainThread, SynchronousHopFromAWorkerReturnsTheValue)
{
    std::atomic<int> value{0};
    std::thread worker([&] {
        value = platform::mainthread::syncValue<int>([] { return platform::mainthread::isMain() ? 42 : -1; });
    });
    // The main thread must keep its loop turning while the worker waits.
    testing_support::runUntil([&] { return value != 0; });
    worker.join();
    EXPECT_EQ(value.load(), 42);
    // On the main thread itself the call runs at once.
    EXPECT_EQ(platform::mainthread::syncValue<int>([] { return 7; }), 7);
}

TEST(MainThread, AsyncRunsOnALaterPassAndRespectsItsGuard)
{
    std::vector<int> order;
    auto* guard = new QObject;
    platform::mainthread::async([&] { order.push_back(1); });
    platform::mainthread::async(guard, [&] { order.push_back(2); });
    order.push_back(0);
    delete guard;
    platform::mainthread::drain();
    EXPECT_EQ(order, (std::vector<int>{0, 1}));
}

TEST(OperationQueue, RunsAtMostItsWidthAndFinishesCancelledOperations)
{
    platform::OperationQueue queue(2);
    std::atomic<int> running{0}, peak{0}, ran{0}, completions{0};
    std::vector<std::shared_ptr<platform::Operation>> ops;
    queue.setSuspended(true);
    for (int i = 0; i < 8; ++i) {
        auto op = std::make_shared<platform::Operation>([&] {
            int now = ++running;
            int p = peak.load();
            while (now > p && !peak.compare_exchange_weak(p, now)) {}
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
            --running;
            ++ran;
        });
        op->setCompletion([&] { ++completions; });
        ops.push_back(op);
        queue.addOperation(op);
    }
    ops[5]->cancel();
    ops[6]->cancel();
    queue.setSuspended(false);
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(ran.load(), 6);
    EXPECT_EQ(completions.load(), 8);
    EXPECT_LE(peak.load(), 2);
    EXPECT_TRUE(ops[5]->isFinished());
    EXPECT_EQ(queue.operationCount(), 0);

    queue.setMaxConcurrentOperationCount(4);
    std::atomic<int> later{0};
    for (int i = 0; i < 4; ++i)
        queue.addOperation([&] { ++later; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_EQ(later.load(), 4);
}

TEST(Scheduler, CallsBoundToAGuardAreDroppedWithTheirOwnerAndCancelledTogether)
{
    VirtualTime time;
    auto& s = Scheduler::shared();
    std::vector<std::string> fired;
    auto gone = std::make_unique<platform::Guard>();
    platform::Guard kept;
    platform::Guard cancelled;
    s.schedule(1.0, [&] { fired.push_back("gone"); }, gone->ref(), 1.0);
    s.schedule(1.0, [&] { fired.push_back("kept"); }, kept.ref());
    platform::performAfterDelay(cancelled, 1.0, [&] { fired.push_back("cancelled"); });
    platform::performAfterDelay(cancelled, 2.0, [&] { fired.push_back("cancelled too"); });
    gone.reset();
    platform::cancelPreviousPerformRequests(cancelled);
    time.advance(5.0);
    EXPECT_EQ(fired, std::vector<std::string>{"kept"});
    EXPECT_EQ(s.pendingCount(), 0); // the repeating call of the gone owner is gone too
}

// A call that goes without running lets go of its captures after the
// scheduler's lock is released: a capture's destructor may reach the
// scheduler itself, or take a lock that another thread holds while it asks
// the scheduler for the time.
TEST(Scheduler, CallsThatGoWithoutRunningReleaseTheirCapturesOutsideTheLock)
{
    struct Probe {
        int& seen;
        ~Probe() { seen = Scheduler::shared().pendingCount(); }
    };
    struct Case {
        const char* name;
        std::function<void(Scheduler&, VirtualTime&, std::shared_ptr<Probe>)> drop;
    };
    const std::vector<Case> cases{
        {"cancel", [](Scheduler& s, VirtualTime&, std::shared_ptr<Probe> p) {
             const auto id = s.schedule(1, [p] {});
             p.reset();
             s.cancel(id);
         }},
        {"cancelOwner", [](Scheduler& s, VirtualTime&, std::shared_ptr<Probe> p) {
             int owner = 0;
             s.schedule(1, [p] {}, &owner);
             p.reset();
             s.cancelOwner(&owner);
         }},
        {"owner gone", [](Scheduler& s, VirtualTime& time, std::shared_ptr<Probe> p) {
             auto owner = std::make_unique<platform::Guard>();
             s.schedule(1, [p] {}, owner->ref());
             p.reset();
             owner.reset();
             time.advance(2);
         }},
        {"useVirtualTime", [](Scheduler& s, VirtualTime&, std::shared_ptr<Probe> p) {
             s.schedule(1, [p] {});
             p.reset();
             s.useVirtualTime(2000);
         }},
        {"useRealTime", [](Scheduler& s, VirtualTime&, std::shared_ptr<Probe> p) {
             s.schedule(1, [p] {});
             p.reset();
             s.useRealTime();
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        VirtualTime time;
        int seen = -1;
        c.drop(Scheduler::shared(), time, std::make_shared<Probe>(seen));
        EXPECT_EQ(seen, 0);
    }
}
