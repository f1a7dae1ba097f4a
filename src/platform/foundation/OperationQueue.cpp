/*
 * Runs operations on worker threads that share one mutex and one condition variable. Adding an
 * operation puts it at the back of the waiting list and starts a thread if one is due; a worker
 * takes the front one, runs it unlocked and then lets go of it. Wakes go to every sleeper, because
 * idle workers and callers waiting for the queue to empty sleep on the same condition variable.
 */
#include "platform/foundation/OperationQueue.h"

namespace platform {

void Operation::start()
{
    if (m_finished || m_executing)
        return;
    m_executing = true;
    if (!m_cancelled)
        main();
    m_executing = false;
    // Set before the completion runs, so that the completion already sees a finished operation.
    m_finished = true;
    if (m_completion)
        m_completion();
}

OperationQueue::OperationQueue(int maxConcurrent) : m_width(std::max(1, maxConcurrent)) {}

OperationQueue::~OperationQueue()
{
    cancelAllOperations();
    {
        std::lock_guard lock(m_mutex);
        m_stopping = true;
        m_suspended = false;
    }
    m_changed.notify_all();
    for (auto& t : m_threads)
        if (t.joinable())
            t.join();
}

void OperationQueue::setMaxConcurrentOperationCount(int count)
{
    std::lock_guard lock(m_mutex);
    // A lower width ends no thread: with four operations running and a new width of 2, the next
    // one starts only when a single one is left running.
    m_width = std::max(1, count);
    spawnWorkersLocked();
    m_changed.notify_all();
}

int OperationQueue::maxConcurrentOperationCount() const
{
    std::lock_guard lock(m_mutex);
    return m_width;
}

void OperationQueue::addOperation(std::shared_ptr<Operation> op)
{
    if (!op)
        return;
    std::lock_guard lock(m_mutex);
    m_waiting.push_back(std::move(op));
    spawnWorkersLocked();
    m_changed.notify_all();
}

std::shared_ptr<Operation> OperationQueue::addOperation(std::function<void()> body)
{
    auto op = std::make_shared<Operation>(std::move(body));
    addOperation(op);
    return op;
}

void OperationQueue::cancelAllOperations()
{
    std::lock_guard lock(m_mutex);
    for (auto& op : m_waiting)
        op->cancel();
}

void OperationQueue::stop()
{
    std::vector<std::shared_ptr<Operation>> running;
    {
        std::lock_guard lock(m_mutex);
        for (auto& op : m_waiting)
            op->cancel();
        running = m_runningOps;
        m_stopping = true;
    }
    m_changed.notify_all();
    // Outside the lock: abandoning may call into the operation's work.
    for (auto& op : running)
        op->abandon();
    running.clear();
    std::vector<std::thread> threads;
    {
        std::unique_lock lock(m_mutex);
        // Waiting operations, now cancelled, still pass through the workers, so their completions
        // run before this wait ends. An operation of this queue must not call stop(): its own
        // worker would never leave the count.
        m_changed.wait(lock, [this] { return m_workers == 0; });
        threads.swap(m_threads);
    }
    for (auto& t : threads)
        t.join();
    std::lock_guard lock(m_mutex);
    m_stopping = false;
    spawnWorkersLocked(); // operations added while stopping
}

void OperationQueue::waitUntilAllOperationsAreFinished()
{
    std::unique_lock lock(m_mutex);
    m_changed.wait(lock, [this] { return m_waiting.empty() && m_running == 0; });
}

int OperationQueue::operationCount() const
{
    std::lock_guard lock(m_mutex);
    return int(m_waiting.size()) + m_running;
}

void OperationQueue::setSuspended(bool suspended)
{
    std::lock_guard lock(m_mutex);
    m_suspended = suspended;
    if (!suspended)
        spawnWorkersLocked();
    m_changed.notify_all();
}

bool OperationQueue::isSuspended() const
{
    std::lock_guard lock(m_mutex);
    return m_suspended;
}

// With width 3, one worker, one operation running and one waiting, 1 < 2 starts a second thread
// and 2 < 2 ends the loop.
void OperationQueue::spawnWorkersLocked()
{
    // Threads are kept for the queue's life; one per unit of width at most.
    while (m_workers < m_width && m_workers < int(m_waiting.size()) + m_running) {
        ++m_workers;
        m_threads.emplace_back([this] { workerLoop(); });
    }
}

void OperationQueue::workerLoop()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] {
            return m_stopping || (!m_suspended && !m_waiting.empty() && m_running < m_width);
        });
        // Stopping alone does not end a worker; it first empties the waiting list, even while the
        // queue is suspended.
        if (m_waiting.empty() && m_stopping)
            break;
        if (m_waiting.empty())
            continue;
        auto op = std::move(m_waiting.front());
        m_waiting.pop_front();
        ++m_running;
        m_runningOps.push_back(op);
        lock.unlock();
        op->start();
        lock.lock();
        std::erase(m_runningOps, op);
        lock.unlock();
        op.reset(); // the operation's last owner may be here: outside the lock
        lock.lock();
        // Lowered only after the reference is dropped, so that waitUntilAllOperationsAreFinished()
        // cannot return while a worker still holds an operation.
        --m_running;
        m_changed.notify_all();
    }
    --m_workers;
    m_changed.notify_all();
}

} // namespace platform
