/*
 * Checks that stopping a queue ends both an operation that is blocked and one still waiting its
 * turn, calls the completion of each, and lets the queue take new work. The blocked one is a
 * WaitingOperation, whose main() sleeps until abandon() sets a flag under a shared mutex. A queue
 * of width 1 keeps the second operation behind it.
 */
#include "platform/foundation/OperationQueue.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

using platform::Operation;
using platform::OperationQueue;

namespace {

// Waits until it is abandoned, as an operation waiting for a request does.
class WaitingOperation : public Operation {
public:
    std::atomic<bool> started{false};
    void abandon() override
    {
        Operation::abandon();
        // The flag changes under the mutex main() waits with, so the wake-up cannot fall between
        // its check and its sleep. If abandon() comes first, the flag stays set and the wait ends
        // at once.
        std::lock_guard lock(m_mutex);
        m_released = true;
        m_changed.notify_all();
    }

protected:
    void main() override
    {
        started = true;
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_released; });
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_released = false;
};

} // namespace

TEST(OperationQueue, StopAbandonsWhatRunsCancelsWhatWaitsAndLeavesTheQueueUsable)
{
    OperationQueue queue(1);
    auto running = std::make_shared<WaitingOperation>();
    std::atomic<int> completions{0};
    std::atomic<bool> waitingRan{false};
    running->setCompletion([&] { ++completions; });
    queue.addOperation(running);
    auto waiting = queue.addOperation([&] { waitingRan = true; });
    // Setting this after adding is in time, because the first operation still holds the only
    // worker.
    waiting->setCompletion([&] { ++completions; });
    // Width 1: the second waits behind the first, which waits until abandoned.
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    // Stopping before the first operation has started could cancel it as a waiting one, and
    // abandoning a running one would go untested.
    while (!running->started && std::chrono::steady_clock::now() < deadline)
        std::this_thread::yield();
    ASSERT_TRUE(running->started);

    queue.stop();
    EXPECT_TRUE(running->isFinished());
    EXPECT_TRUE(waiting->isFinished());
    EXPECT_TRUE(waiting->isCancelled());
    EXPECT_FALSE(waitingRan);
    // One from the abandoned operation and one from the cancelled one, which completes without
    // having run.
    EXPECT_EQ(completions.load(), 2);
    EXPECT_EQ(queue.operationCount(), 0);

    // Workers start again with the next operation.
    std::atomic<bool> ranAfter{false};
    queue.addOperation([&] { ranAfter = true; });
    queue.waitUntilAllOperationsAreFinished();
    EXPECT_TRUE(ranAfter);
    queue.stop(); // nothing runs: returns at once
}
