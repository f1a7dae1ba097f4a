#include "platform/foundation/Scheduler.h"

#include "platform/foundation/MainThread.h"
#include "platform/foundation/Shutdown.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QTimer>

#include <atomic>
#include <limits>
#include <map>
#include <mutex>
#include <unordered_map>

namespace platform {

namespace {
struct Entry {
    double due = 0;
    unsigned long long seq = 0;
    double repeat = 0;
    const void* owner = nullptr;
    GuardRef guard; // when set, the call is dropped once the guard is gone
    bool guarded = false;
    std::shared_ptr<std::function<void()>> fn;
};
using Key = std::pair<double, unsigned long long>;
} // namespace

struct Scheduler::Impl {
    mutable std::mutex mutex;
    std::map<Key, TimerId> queue;
    std::unordered_map<TimerId, Entry> entries;
    TimerId nextId = 1;
    unsigned long long nextSeq = 1;
    // Written under the mutex; read without it by now(), which needs no
    // lock while the real clock runs (requests ask for the time often, from
    // many threads).
    std::atomic<bool> virtualMode{false};
    double virtualNow = 0;
    double realEpochAtStart = 0;
    QElapsedTimer elapsed; // started once, read only

    double realNow() const { return realEpochAtStart + double(elapsed.nsecsElapsed()) / 1e9; }
    double nowLocked() const
    {
        if (virtualMode)
            return virtualNow;
        return realNow();
    }

    // Takes the call at `it` out of the queue (a repeating one goes back in
    // one interval later). The function comes back also when the call is
    // dropped, so that its captures die after the lock is released: their
    // destructors may take other locks, or this one.
    struct Taken {
        std::shared_ptr<std::function<void()>> fn;
        bool run = true;
    };
    Taken takeLocked(std::map<Key, TimerId>::iterator it)
    {
        TimerId id = it->second;
        Entry& e = entries.at(id);
        Taken taken{e.fn, true};
        if (e.guarded && !e.guard.alive()) {
            // The owner is gone: the call (and its repeats) is dropped.
            taken.run = false;
            e.repeat = 0;
        }
        queue.erase(it);
        if (e.repeat > 0) {
            // Repeating calls are due again one interval after this one.
            e.due += e.repeat;
            if (e.due <= nowLocked() && !virtualMode)
                e.due = nowLocked() + e.repeat;
            e.seq = nextSeq++;
            queue.emplace(Key{e.due, e.seq}, id);
        } else {
            entries.erase(id);
        }
        return taken;
    }

    TimerId addLocked(double delay, std::function<void()> fn, const void* owner, double repeatInterval)
    {
        const TimerId id = nextId++;
        Entry e;
        e.due = nowLocked() + std::max(0.0, delay);
        e.seq = nextSeq++;
        e.repeat = repeatInterval > 0 ? repeatInterval : 0;
        e.owner = owner;
        e.fn = std::make_shared<std::function<void()>>(std::move(fn));
        queue.emplace(Key{e.due, e.seq}, id);
        entries.emplace(id, std::move(e));
        return id;
    }

    // Answers the removed call's function for the caller to let go of
    // after the lock is released.
    std::shared_ptr<std::function<void()>> removeLocked(TimerId id)
    {
        auto it = entries.find(id);
        if (it == entries.end())
            return nullptr;
        auto fn = std::move(it->second.fn);
        queue.erase(Key{it->second.due, it->second.seq});
        entries.erase(it);
        return fn;
    }

    // The main-thread timer that drives the queue in real time. `armedDue` is
    // the due time it is set for (infinity when it is not set) and
    // `armPosted` says that a call to set it is on its way to the main
    // thread; both under the mutex. A call scheduled from another thread
    // wakes the main thread only when the timer would otherwise fire too
    // late for it: most calls are due after one that the timer already
    // waits for (every running request keeps a status timer), and those
    // are picked up when the timer fires, which sets it again.
    static constexpr double kNotArmed = std::numeric_limits<double>::infinity();
    double armedDue = kNotArmed;
    bool armPosted = false;

    // Sets the timer to the earliest due call (main thread only).
    void arm(Scheduler& s);
    // After `due` was added (or calls ran): sets the timer on the main
    // thread, or asks the main thread to when that is needed.
    void rearm(Scheduler& s, double due);
};

Scheduler& Scheduler::shared()
{
    static Scheduler instance;
    static const auto step = shutdown::addStep(shutdown::Services, "scheduler", [] { instance.reset(); });
    (void)step;
    return instance;
}

void Scheduler::reset()
{
    useRealTime();
}

Scheduler::Scheduler() : d(std::make_unique<Impl>())
{
    d->realEpochAtStart = double(QDateTime::currentMSecsSinceEpoch()) / 1000.0;
    d->elapsed.start();
}

Scheduler::~Scheduler() = default;

double Scheduler::now() const
{
    if (!d->virtualMode.load())
        return d->realNow();
    std::lock_guard lock(d->mutex);
    return d->nowLocked();
}

QDateTime Scheduler::currentDate() const
{
    return QDateTime::fromMSecsSinceEpoch(qint64(now() * 1000.0));
}

TimerId Scheduler::schedule(double delay, std::function<void()> fn, const GuardRef& guard, double repeatInterval)
{
    TimerId id;
    double due;
    {
        std::lock_guard lock(d->mutex);
        id = d->addLocked(delay, std::move(fn), guard.key(), repeatInterval);
        Entry& e = d->entries.at(id);
        e.guard = guard;
        e.guarded = true;
        due = e.due;
    }
    d->rearm(*this, due);
    return id;
}

TimerId Scheduler::schedule(double delay, std::function<void()> fn, const void* owner,
                            double repeatInterval)
{
    TimerId id;
    double due;
    {
        std::lock_guard lock(d->mutex);
        id = d->addLocked(delay, std::move(fn), owner, repeatInterval);
        due = d->entries.at(id).due;
    }
    d->rearm(*this, due);
    return id;
}

void Scheduler::cancel(TimerId id)
{
    std::shared_ptr<std::function<void()>> removed; // dies after the lock
    std::lock_guard lock(d->mutex);
    removed = d->removeLocked(id);
}

void Scheduler::cancelOwner(const void* owner)
{
    if (!owner)
        return;
    std::vector<std::shared_ptr<std::function<void()>>> removed; // die after the lock
    std::lock_guard lock(d->mutex);
    std::vector<TimerId> ids;
    for (auto& [id, e] : d->entries)
        if (e.owner == owner)
            ids.push_back(id);
    for (TimerId id : ids)
        removed.push_back(d->removeLocked(id));
}

bool Scheduler::isScheduled(TimerId id) const
{
    std::lock_guard lock(d->mutex);
    return d->entries.count(id) != 0;
}

int Scheduler::pendingCount() const
{
    std::lock_guard lock(d->mutex);
    return int(d->entries.size());
}

double Scheduler::secondsUntilNext() const
{
    std::lock_guard lock(d->mutex);
    if (d->queue.empty())
        return -1;
    return std::max(0.0, d->queue.begin()->first.first - d->nowLocked());
}

void Scheduler::useVirtualTime(double epochSeconds)
{
    std::unordered_map<TimerId, Entry> dropped; // dies after the lock
    {
        std::lock_guard lock(d->mutex);
        d->virtualMode = true;
        d->virtualNow = epochSeconds;
        d->queue.clear();
        dropped.swap(d->entries);
        d->armedDue = Impl::kNotArmed;
        d->armPosted = false;
    }
}

void Scheduler::useRealTime()
{
    std::unordered_map<TimerId, Entry> dropped; // dies after the lock
    {
        std::lock_guard lock(d->mutex);
        d->virtualMode = false;
        d->queue.clear();
        dropped.swap(d->entries);
        d->armedDue = Impl::kNotArmed;
        d->armPosted = false;
    }
}

bool Scheduler::isVirtual() const
{
    std::lock_guard lock(d->mutex);
    return d->virtualMode;
}

void Scheduler::runDue()
{
    for (;;) {
        Impl::Taken taken;
        {
            std::lock_guard lock(d->mutex);
            if (d->queue.empty())
                break;
            auto first = d->queue.begin();
            if (first->first.first > d->nowLocked())
                break;
            taken = d->takeLocked(first);
        }
        if (taken.run && taken.fn && *taken.fn)
            (*taken.fn)();
    }
    d->rearm(*this, -Impl::kNotArmed);
}

void Scheduler::runDueFor(const void* owner)
{
    if (!owner)
        return;
    std::vector<TimerId> ran; // each call runs at most once per pass
    for (;;) {
        Impl::Taken taken;
        {
            std::lock_guard lock(d->mutex);
            const double now = d->nowLocked();
            auto found = d->queue.end();
            for (auto it = d->queue.begin(); it != d->queue.end() && it->first.first <= now; ++it) {
                if (d->entries.at(it->second).owner == owner
                    && std::find(ran.begin(), ran.end(), it->second) == ran.end()) {
                    found = it;
                    break;
                }
            }
            if (found == d->queue.end())
                break;
            ran.push_back(found->second);
            taken = d->takeLocked(found);
        }
        if (taken.run && taken.fn && *taken.fn)
            (*taken.fn)();
    }
}

void Scheduler::advance(double seconds)
{
    double target;
    {
        std::lock_guard lock(d->mutex);
        target = d->virtualNow + std::max(0.0, seconds);
    }
    for (;;) {
        {
            std::lock_guard lock(d->mutex);
            if (d->queue.empty() || d->queue.begin()->first.first > target) {
                d->virtualNow = target;
                break;
            }
            d->virtualNow = std::max(d->virtualNow, d->queue.begin()->first.first);
        }
        runDue();
    }
}

void Scheduler::Impl::arm(Scheduler& s)
{
    static QTimer* timer = nullptr;
    double wait = -1;
    {
        std::lock_guard lock(mutex);
        armPosted = false;
        if (virtualMode) {
            armedDue = kNotArmed;
            return;
        }
        if (!queue.empty()) {
            armedDue = queue.begin()->first.first;
            wait = std::max(0.0, armedDue - nowLocked());
        } else {
            armedDue = kNotArmed;
        }
    }
    if (!timer) {
        timer = new QTimer(QCoreApplication::instance());
        timer->setSingleShot(true);
        timer->setTimerType(Qt::PreciseTimer);
        QObject::connect(timer, &QTimer::timeout, [&s] { s.runDue(); });
    }
    if (wait < 0) {
        timer->stop();
        return;
    }
    timer->start(int(std::min(wait * 1000.0 + 0.999, 2.0e9)));
}

void Scheduler::Impl::rearm(Scheduler& s, double due)
{
    if (!QCoreApplication::instance())
        return;
    if (mainthread::isMain()) {
        arm(s);
        return;
    }
    {
        std::lock_guard lock(mutex);
        // The timer fires by then, or it is about to be set anyway.
        if (armPosted || due >= armedDue)
            return;
        armPosted = true;
    }
    mainthread::async([this, &s] { arm(s); });
}

RepeatingTimer::~RepeatingTimer()
{
    invalidate();
}

void RepeatingTimer::start(double interval, std::function<void()> fn, bool repeats)
{
    invalidate();
    m_interval = interval;
    m_repeats = repeats;
    if (repeats) {
        m_id = Scheduler::shared().schedule(interval, std::move(fn), this, interval);
    } else {
        m_id = Scheduler::shared().schedule(interval, std::move(fn), this);
    }
}

void RepeatingTimer::invalidate()
{
    if (m_id)
        Scheduler::shared().cancel(m_id);
    m_id = 0;
}

bool RepeatingTimer::isValid() const
{
    return m_id && Scheduler::shared().isScheduled(m_id);
}

} // namespace platform
