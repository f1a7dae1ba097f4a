/*
 * Parks the calling thread under a key until another caller resumes that key with a status or the
 * time-out passes. suspendWithKey registers a waiter and sleeps on m_changed; resumeWithKey stores
 * the status, marks the waiter woken and notifies. The parked thread then removes both entries
 * itself and returns the status. One mutex guards both maps, and a key holds one waiter at a time.
 */
#include "modules/VideoStreaming/IASuspend.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"

#include <QCoreApplication>

#include <chrono>

IASuspend& IASuspend::sharedSuspend()
{
    static IASuspend instance;
    return instance;
}

bool IASuspend::isWaiting(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    // Stays true after a resume until the woken thread has removed its entry.
    return m_suspendedThreadsOfKeys.count(key) > 0;
}

int IASuspend::suspendWithKey(const QString& key, double timeout)
{
    return suspendWithKey(key, timeout, {});
}

int IASuspend::suspendWithKey(const QString& key, double timeout, const std::function<bool()>& stillNeeded)
{
    if (key.isNull())
        return RefusedNilKey;
    auto waiter = std::make_shared<Waiter>();
    {
        std::lock_guard lock(m_mutex);
        if (m_suspendedThreadsOfKeys.count(key))
            return RefusedKeyBusy;
        const auto self = std::this_thread::get_id();
        // A thread waits under one key at a time. The main thread can get here again from an event
        // it serves while parked, and is refused.
        for (const auto& [k, w] : m_suspendedThreadsOfKeys)
            if (w->thread == self)
                return RefusedThreadBusy;
        waiter->thread = self;
        waiter->serial = m_nextSerial++;
        // Asked under the lock that also covers the registration, so no resume can fall between
        // the two. The resuming side must change the condition before it calls resumeWithKey.
        if (stillNeeded && !stillNeeded())
            return Resumed;
        m_suspendedThreadsOfKeys[key] = waiter;
    }

    auto& scheduler = platform::Scheduler::shared();
    platform::TimerId timer = 0;
    // A time-out of 0 or less leaves this at its maximum, so the wait has no limit.
    std::chrono::steady_clock::time_point deadline = std::chrono::steady_clock::time_point::max();
    if (timeout > 0 && !scheduler.isVirtual()) {
        // In real time the parked thread's own deadline is the time-out: a
        // delayed call on the main thread would only wake it for nothing at
        // every wait.
        deadline = std::chrono::steady_clock::now() + std::chrono::microseconds(static_cast<long long>(timeout * 1e6));
    } else if (timeout > 0) {
        // Virtual time moves only when advanced: the time-out is a delayed
        // call, which wakes only this wait, never a later one under the key.
        const unsigned long long serial = waiter->serial;
        timer = scheduler.schedule(timeout, [this, key, serial] {
            {
                std::lock_guard lock(m_mutex);
                auto it = m_suspendedThreadsOfKeys.find(key);
                // If wait 4 has ended and wait 5 holds the key, the call made for 4 finds serial 5
                // and leaves it alone.
                if (it == m_suspendedThreadsOfKeys.end() || it->second->serial != serial)
                    return;
            }
            resumeForTimeoutWithKey(key);
        });
    }

    const bool onMain = platform::mainthread::isMain();
    std::unique_lock lock(m_mutex);
    // The flag is tested before sleeping, so a resume that came since the registration is not
    // lost. It also sends a thread woken for another key back to sleep.
    while (!waiter->woken) {
        if (std::chrono::steady_clock::now() >= deadline) {
            m_suspendStatusesOfKeys[key] = TimedOut;
            break;
        }
        if (onMain) {
            // The main thread goes on serving its events and timers.
            lock.unlock();
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            scheduler.runDue();
            lock.lock();
            m_changed.wait_for(lock, std::chrono::milliseconds(1));
        } else {
            m_changed.wait_until(lock, std::min(deadline, std::chrono::steady_clock::now() + std::chrono::seconds(1)));
        }
    }
    m_suspendedThreadsOfKeys.erase(key);
    int status = WokeWithoutStatus;
    if (auto it = m_suspendStatusesOfKeys.find(key); it != m_suspendStatusesOfKeys.end()) {
        status = it->second;
        // Removed with the waiter, so the next wait under this key does not inherit the status.
        m_suspendStatusesOfKeys.erase(it);
    }
    lock.unlock();
    if (timer)
        scheduler.cancel(timer);
    return status;
}

void IASuspend::resumeWithKey(const QString& key, int status)
{
    if (key.isNull())
        return;
    std::lock_guard lock(m_mutex);
    // Until the waiter picks it up, a second resume replaces the status of the first. With nobody
    // waiting it wakes no one, and a wait that begins later still sleeps, as woken belongs to its
    // own waiter.
    m_suspendStatusesOfKeys[key] = status;
    if (auto it = m_suspendedThreadsOfKeys.find(key); it != m_suspendedThreadsOfKeys.end()) {
        it->second->woken = true;
        // Waiters of all keys share one condition variable; waking a single thread could pick the
        // wrong one.
        m_changed.notify_all();
    }
}
