#pragma once
// Parks the calling thread under a key until another thread resumes or
// cancels it, or until its time-out, and tells it why it woke.
//
// Threads: any thread may wait (a route handler's connection thread, in
// practice) and any thread may resume or cancel. The two tables are guarded
// by one mutex, never held while a thread is parked. A waiting main thread
// keeps serving its event loop and the platform clock's due calls. In real
// time the parked thread keeps its own deadline (a busy main thread cannot
// stretch a wait, and no thread is woken to time it); under virtual time the
// time-out is a delayed call of the platform scheduler.
#include <QString>

#include <condition_variable>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

class IASuspend {
public:
    enum Status {
        WokeWithoutStatus = 0,
        Resumed = 1,
        TimedOut = 2,
        Cancelled = 3,
        RefusedNilKey = 4,
        RefusedKeyBusy = 5,
        RefusedThreadBusy = 6,
    };

    static IASuspend& sharedSuspend();

    // A null key stands for nil. Blocks the calling thread.
    int suspendWithKey(const QString& key, double timeout);
    // The same, but `stillNeeded` is asked once the key is taken (under the
    // lock that resumes take): when it answers false the wait ends at once
    // with 1. A waker that clears the condition before resuming can then
    // never slip in between the caller's test and its parking.
    int suspendWithKey(const QString& key, double timeout, const std::function<bool()>& stillNeeded);
    void resumeWithKey(const QString& key, int status);
    void resumeWithKey(const QString& key) { resumeWithKey(key, Resumed); }
    void resumeForTimeoutWithKey(const QString& key) { resumeWithKey(key, TimedOut); }
    void cancelWithKey(const QString& key) { resumeWithKey(key, Cancelled); }

    // Whether a thread waits under the key now.
    bool isWaiting(const QString& key) const;

    IASuspend(const IASuspend&) = delete;
    IASuspend& operator=(const IASuspend&) = delete;

private:
    IASuspend() = default;
    struct Waiter {
        std::thread::id thread;
        unsigned long long serial = 0;
        bool woken = false;
    };

    mutable std::mutex m_mutex;
    std::condition_variable m_changed;
    std::map<QString, std::shared_ptr<Waiter>> m_suspendedThreadsOfKeys;
    std::map<QString, int> m_suspendStatusesOfKeys;
    unsigned long long m_nextSerial = 1;
};
