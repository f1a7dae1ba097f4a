#pragma once
// A worker thread owned by an object: started, stopped and joined by its
// owner, never detached.
//
// By default the thread runs a loop of posted work in order. A thread that
// runs a loop of its own (the HTTP client's transfer loop, a player's event
// loop) passes that loop's run and wake-up to start(); stop() then calls the
// wake-up so that the run returns.
//
// Thread rule: start, stop and join are called by the owner's thread; post
// and isCurrent from any thread.
#include <condition_variable>
#include <deque>
#include <functional>
#include <mutex>
#include <string>
#include <thread>

namespace platform {

class WorkerThread {
public:
    explicit WorkerThread(std::string name);
    // Stops and joins.
    ~WorkerThread();
    WorkerThread(const WorkerThread&) = delete;
    WorkerThread& operator=(const WorkerThread&) = delete;

    // Starts the loop of posted work; does nothing while running.
    void start();
    // Starts a thread that runs `run` until `requestStop` makes it return.
    void start(std::function<void()> run, std::function<void()> requestStop);
    // Asks the thread to end: work already posted still runs first.
    void stop();
    // Waits for the thread to end (after stop()); does nothing when not started.
    void join();
    // Stop and join in one.
    void shutdown();

    bool isRunning() const;
    bool isCurrent() const;
    const std::string& name() const { return m_name; }

    // Runs fn on the thread (the loop of posted work only). Work posted while
    // stopped waits for the next start.
    void post(std::function<void()> fn);

private:
    void runPosted();

    std::string m_name;
    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::deque<std::function<void()>> m_work;
    std::function<void()> m_requestStop;
    std::thread m_thread;
    std::thread::id m_threadId;
    bool m_running = false;
    bool m_stopping = false;
};

} // namespace platform
