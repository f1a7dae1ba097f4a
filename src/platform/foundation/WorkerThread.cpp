/*
 * Runs one named thread, with either the caller's own loop or the built-in loop over posted calls.
 * One mutex guards the state and the queue; stop asks the loop to end, and join waits for it and
 * clears the state so that start works again.
 */
#include "platform/foundation/WorkerThread.h"

#include <pthread.h>

namespace platform {

WorkerThread::WorkerThread(std::string name) : m_name(std::move(name)) {}

WorkerThread::~WorkerThread()
{
    shutdown();
}

void WorkerThread::start()
{
    start([this] { runPosted(); }, {});
}

void WorkerThread::start(std::function<void()> run, std::function<void()> requestStop)
{
    std::lock_guard lock(m_mutex);
    if (m_running)
        return;
    if (m_thread.joinable())
        m_thread.join(); // stopped but never joined: finish that first
    m_running = true;
    m_stopping = false;
    m_requestStop = std::move(requestStop);
    m_thread = std::thread([this, run = std::move(run)] {
        // Thread names are limited to 15 bytes.
        pthread_setname_np(pthread_self(), m_name.substr(0, 15).c_str());
        run();
    });
    // Set with the lock still held, so isCurrent called early on the new thread waits until the id
    // is known.
    m_threadId = m_thread.get_id();
}

void WorkerThread::stop()
{
    std::function<void()> requestStop;
    {
        std::lock_guard lock(m_mutex);
        if (!m_running || m_stopping)
            return;
        m_stopping = true;
        requestStop = m_requestStop;
    }
    m_changed.notify_all();
    // Called outside the lock, so the callback may use this object.
    if (requestStop)
        requestStop();
}

void WorkerThread::join()
{
    std::thread thread;
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            return;
        // Moved out so that the wait happens without the lock, which runPosted needs in order to
        // finish.
        thread = std::move(m_thread);
    }
    thread.join();
    std::lock_guard lock(m_mutex);
    m_running = false;
    m_stopping = false;
    m_threadId = {};
}

void WorkerThread::shutdown()
{
    stop();
    join();
}

bool WorkerThread::isRunning() const
{
    std::lock_guard lock(m_mutex);
    return m_running && !m_stopping;
}

bool WorkerThread::isCurrent() const
{
    std::lock_guard lock(m_mutex);
    return m_threadId == std::this_thread::get_id();
}

void WorkerThread::post(std::function<void()> fn)
{
    {
        std::lock_guard lock(m_mutex);
        m_work.push_back(std::move(fn));
    }
    m_changed.notify_all();
}

void WorkerThread::runPosted()
{
    std::unique_lock lock(m_mutex);
    for (;;) {
        m_changed.wait(lock, [this] { return m_stopping || !m_work.empty(); });
        // Stopping alone does not end the loop: calls still queued run first, in order of posting.
        if (m_work.empty())
            return; // stopping, and nothing is left to run
        auto fn = std::move(m_work.front());
        m_work.pop_front();
        lock.unlock();
        fn();
        // Destroys the call's captures before the lock is taken again, since their destructors may
        // post more work.
        fn = nullptr;
        lock.lock();
    }
}

} // namespace platform
