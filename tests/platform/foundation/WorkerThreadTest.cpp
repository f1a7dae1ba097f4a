#include "platform/foundation/MainThread.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/WorkerThread.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <thread>
#include <vector>

using platform::WorkerThread;

TEST(WorkerThread, RunsPostedWorkInOrderOnItsThreadAndFinishesItBeforeItStops)
{
    WorkerThread worker("test-worker");
    std::vector<int> order;
    std::atomic<bool> onWorker{true};
    worker.post([&] { order.push_back(1); }); // waits for the start
    worker.start();
    for (int i = 2; i <= 50; ++i)
        worker.post([&, i] {
            onWorker = onWorker && worker.isCurrent();
            order.push_back(i);
        });
    EXPECT_FALSE(worker.isCurrent());
    worker.shutdown();
    ASSERT_EQ(order.size(), 50u);
    for (int i = 0; i < 50; ++i)
        EXPECT_EQ(order[size_t(i)], i + 1);
    EXPECT_TRUE(onWorker);
    EXPECT_FALSE(worker.isRunning());

    // A stopped worker starts again.
    std::atomic<int> again{0};
    worker.start();
    worker.post([&] { ++again; });
    worker.shutdown();
    EXPECT_EQ(again.load(), 1);
}

TEST(WorkerThread, ALoopOfItsOwnIsStoppedThroughItsWakeUp)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool stop = false;
    WorkerThread worker("test-loop");
    worker.start(
        [&] {
            std::unique_lock lock(mutex);
            changed.wait(lock, [&] { return stop; });
            stop = false;
        },
        [&] {
            std::lock_guard lock(mutex);
            stop = true;
            changed.notify_all();
        });
    worker.stop();
    worker.join();
    EXPECT_FALSE(worker.isRunning());
    // Destroying a running worker stops and joins it.
    auto running = std::make_unique<WorkerThread>("test-dtor");
    running->start();
    running->post([] {});
    running.reset();
}

TEST(Shutdown, StepsRunByStageThenNewestFirst)
{
    std::vector<std::string> ran;
    using namespace platform::shutdown;
    const StepId a = addStep(Network, "a", [&] { ran.push_back("network"); });
    const StepId b = addStep(Engines, "b", [&] { ran.push_back("engine 1"); });
    const StepId c = addStep(Engines, "c", [&] { ran.push_back("engine 2"); });
    const StepId d = addStep(Queues, "d", [&] { ran.push_back("queue"); });
    runAll();
    for (StepId id : {a, b, c, d})
        removeStep(id);
    runAll();
    EXPECT_EQ(ran, (std::vector<std::string>{"engine 2", "engine 1", "queue", "network"}));
}

TEST(MainThread, WorkPostedFromOtherThreadsRunsInOrderAndSeesWhatWasWrittenBeforePosting)
{
    // Plain fields, written before posting and read by the posted work:
    // the hand-off itself orders them (ThreadSanitizer checks that).
    struct Slot {
        int value = 0;
    };
    std::vector<Slot> slots(40);
    std::vector<int> order;
    std::atomic<int> done{0};
    WorkerThread a("test-post-a");
    WorkerThread b("test-post-b");
    a.start();
    b.start();
    for (int i = 0; i < 20; ++i) {
        a.post([&, i] {
            slots[size_t(i)].value = i + 1;
            platform::mainthread::async([&, i] {
                EXPECT_EQ(slots[size_t(i)].value, i + 1);
                order.push_back(i);
                ++done;
            });
        });
        b.post([&, i] {
            slots[size_t(20 + i)].value = 20 + i + 1;
            platform::mainthread::async([&, i] {
                EXPECT_EQ(slots[size_t(20 + i)].value, 20 + i + 1);
                ++done;
            });
        });
    }
    a.shutdown();
    b.shutdown();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (done < 40 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    ASSERT_EQ(done.load(), 40);
    for (int i = 0; i < 20; ++i)
        EXPECT_EQ(order[size_t(i)], i); // one thread's posts keep their order
}

// Many threads post while the main thread sleeps in its loop, wakes and
// runs what came: the wake is made outside the queue's lock, so a post
// that comes while the main thread empties the queue must still be run,
// by this pass or a later one, and none may be left waiting.
TEST(MainThread, BurstsOfWorkFromManyThreadsAllRun)
{
    constexpr int kThreads = 4;
    constexpr int kPosts = 3000;
    std::atomic<int> done{0};
    std::atomic<bool> posting{true};
    std::vector<std::thread> posters;
    for (int t = 0; t < kThreads; ++t) {
        posters.emplace_back([&, t] {
            for (int i = 0; i < kPosts; ++i) {
                platform::mainthread::async([&] { ++done; });
                // Bursts and gaps, so that posts meet the main thread both
                // asleep and in the middle of a pass.
                if ((i + t) % 64 == 0)
                    std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
    }
    std::thread joiner([&] {
        for (auto& p : posters)
            p.join();
        posting = false;
    });
    // The loop sleeps until something wakes it; this timer only bounds the
    // sleep, so that a wake that never comes fails the test instead of
    // hanging it.
    QTimer tick;
    tick.start(20);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while ((posting || done < kThreads * kPosts) && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::WaitForMoreEvents);
    joiner.join();
    EXPECT_EQ(done.load(), kThreads * kPosts);
}

TEST(MainThread, APostedPieceThatRunsANestedLoopKeepsTheOrderOfTheRest)
{
    std::vector<int> order;
    platform::mainthread::async([&] {
        order.push_back(1);
        platform::mainthread::async([&] { order.push_back(4); });
        // A nested loop (a modal dialog) runs the work posted before this
        // piece's successors, then those, in order.
        QEventLoop loop;
        platform::mainthread::async([&] { loop.quit(); });
        loop.exec();
        order.push_back(3);
    });
    platform::mainthread::async([&] { order.push_back(2); });
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (order.size() < 4 && std::chrono::steady_clock::now() < deadline)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    EXPECT_EQ(order, (std::vector<int>{1, 2, 4, 3}));
}
