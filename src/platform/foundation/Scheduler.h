#pragma once
// The clock and scheduler of the whole program. Delayed calls and timers are
// kept in one ordered queue and always run on the main thread. In the
// application the queue is driven by Qt's event loop in real time; in tests
// time can be made virtual, and advancing it fires what falls due, in order.
#include "platform/foundation/Guard.h"

#include <functional>
#include <memory>

class QDateTime;

namespace platform {

using TimerId = unsigned long long;

class Scheduler {
public:
    static Scheduler& shared();

    // Seconds since the Unix epoch, on this clock.
    double now() const;
    // The current date, on this clock; everything that needs "now" asks here.
    QDateTime currentDate() const;

    // Runs fn on the main thread once `delay` seconds have passed, then every
    // `repeatInterval` seconds when that is positive. Callable from any thread.
    // `owner` groups calls so that they can be cancelled together.
    TimerId schedule(double delay, std::function<void()> fn, const void* owner = nullptr,
                     double repeatInterval = 0);
    // The same, bound to a guard: the call is dropped once its owner is gone,
    // and cancelOwner(guard) cancels every call of that owner. This is the
    // way for new code; the `const void*` owner above stays for older callers.
    TimerId schedule(double delay, std::function<void()> fn, const GuardRef& guard, double repeatInterval = 0);
    // A cancelled call never runs; cancelling one that already ran does nothing.
    void cancel(TimerId id);
    void cancelOwner(const void* owner);
    void cancelOwner(const GuardRef& guard) { cancelOwner(guard.key()); }
    bool isScheduled(TimerId id) const;
    int pendingCount() const;
    // Seconds until the next due call, or a negative value when none waits.
    double secondsUntilNext() const;

    // Virtual time: the clock stands still at `epochSeconds` until advanced.
    void useVirtualTime(double epochSeconds = 1700000000.0);
    void useRealTime();
    bool isVirtual() const;
    // Moves virtual time forward, running every call that falls due in order
    // of due time (and of scheduling for equal times). Main thread only.
    void advance(double seconds);
    // Runs what is due now (real or virtual). Main thread only.
    void runDue();
    // Runs what is due now of the calls of one owner only (a thread that
    // waits in a loop of its own on the main thread serves just its timers).
    void runDueFor(const void* owner);

    // Drops every pending call and returns to real time (the state of a new
    // process); runs with the shutdown order after each test.
    void reset();

    Scheduler(const Scheduler&) = delete;
    Scheduler& operator=(const Scheduler&) = delete;

private:
    Scheduler();
    ~Scheduler();
    struct Impl;
    std::unique_ptr<Impl> d;
};

// Shorthands for the common uses of the scheduler.
inline TimerId performAfterDelay(const void* owner, double delay, std::function<void()> fn)
{
    return Scheduler::shared().schedule(delay, std::move(fn), owner);
}
inline void cancelPreviousPerformRequests(const void* owner)
{
    Scheduler::shared().cancelOwner(owner);
}
inline TimerId performAfterDelay(const Guard& owner, double delay, std::function<void()> fn)
{
    return Scheduler::shared().schedule(delay, std::move(fn), owner.ref());
}
inline void cancelPreviousPerformRequests(const Guard& owner)
{
    Scheduler::shared().cancelOwner(owner.ref());
}

// A timer owned by its holder: it stops when invalidated or destroyed.
class RepeatingTimer {
public:
    RepeatingTimer() = default;
    ~RepeatingTimer();
    RepeatingTimer(const RepeatingTimer&) = delete;
    RepeatingTimer& operator=(const RepeatingTimer&) = delete;

    // Starts (or restarts) the timer; a non-repeating timer fires once.
    void start(double interval, std::function<void()> fn, bool repeats = true);
    void invalidate();
    bool isValid() const;
    double interval() const { return m_interval; }

private:
    TimerId m_id = 0;
    double m_interval = 0;
    bool m_repeats = false;
};

} // namespace platform
