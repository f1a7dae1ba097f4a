#pragma once
// Worker operation queues: operations run on threads of the queue, at most
// `maxConcurrentOperationCount` at a time, in the order they were added.
#include <atomic>
#include <condition_variable>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>
#include <vector>

namespace platform {

class Operation {
public:
    Operation() = default;
    explicit Operation(std::function<void()> body) : m_body(std::move(body)) {}
    virtual ~Operation() = default;

    // Asks the operation to stop; an operation cancelled before it starts
    // skips its work, but is still finished (its completion runs).
    void cancel() { m_cancelled = true; }
    bool isCancelled() const { return m_cancelled; }
    bool isExecuting() const { return m_executing; }
    bool isFinished() const { return m_finished; }

    // Asks a running operation to end soon: the queue is stopping. An
    // operation that waits for something (a request) ends that wait here.
    virtual void abandon() { cancel(); }

    // Runs on the worker thread after the work, cancelled or not.
    void setCompletion(std::function<void()> fn) { m_completion = std::move(fn); }

    // Runs the operation on the calling thread.
    void start();

protected:
    virtual void main()
    {
        if (m_body)
            m_body();
    }

private:
    std::function<void()> m_body;
    std::function<void()> m_completion;
    std::atomic<bool> m_cancelled{false};
    std::atomic<bool> m_executing{false};
    std::atomic<bool> m_finished{false};
};

class OperationQueue {
public:
    explicit OperationQueue(int maxConcurrent = 1);
    // Cancels what has not started and waits for the running operations.
    ~OperationQueue();
    OperationQueue(const OperationQueue&) = delete;
    OperationQueue& operator=(const OperationQueue&) = delete;

    void setMaxConcurrentOperationCount(int count);
    int maxConcurrentOperationCount() const;

    void addOperation(std::shared_ptr<Operation> op);
    std::shared_ptr<Operation> addOperation(std::function<void()> body);

    void cancelAllOperations();
    void waitUntilAllOperationsAreFinished();
    // Cancels what waits, abandons what runs, waits for both and joins the
    // worker threads. The queue stays usable: workers start again with the
    // next operation added. For the shutdown order of a queue that lives
    // for the whole process.
    void stop();
    // Operations waiting or running.
    int operationCount() const;
    void setSuspended(bool suspended);
    bool isSuspended() const;

private:
    void spawnWorkersLocked();
    void workerLoop();

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::shared_ptr<Operation>> m_waiting;
    std::vector<std::shared_ptr<Operation>> m_runningOps;
    std::vector<std::thread> m_threads;
    int m_width;
    int m_running = 0;
    int m_workers = 0;
    bool m_suspended = false;
    bool m_stopping = false;
};

} // namespace platform
