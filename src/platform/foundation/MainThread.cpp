#include "platform/foundation/MainThread.h"
#include "platform/foundation/HeldPosts.h"
#include "platform/foundation/Logging.h"

#include "platform/foundation/WakeSignal.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QPointer>
#include <QSocketNotifier>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <utility>

namespace platform::mainthread {

namespace {

// Work waiting for the main thread. The closures pass through this queue
// under a standard mutex, and the main thread is woken through an eventfd
// of our own that a socket notifier of the main thread watches, not through
// a Qt event: what the posting thread wrote before posting is seen by the
// main thread, and ThreadSanitizer sees the order (it cannot see through
// Qt's event queue). Work runs in the order it was posted, also when a
// piece of it runs a nested event loop.
struct PostedWork {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
    WakeSignal wake;
    // A wake is on its way: the descriptor is readable, or is about to be
    // made so by the thread that set the flag (under the mutex).
    bool signalled = false;
    QSocketNotifier* notifier = nullptr; // main thread only; owned by the application
};

PostedWork& postedWork()
{
    static auto* work = new PostedWork; // posting may go on while statics die
    return *work;
}

// Under the mutex: answers whether the caller is to raise the wake signal
// (after letting go of the mutex, so that the main thread never waits for
// the mutex while a system call runs under it): work waits and no wake is
// on its way yet.
bool claimWakeLocked(PostedWork& work)
{
    if (work.queue.empty() || work.signalled)
        return false;
    work.signalled = true;
    return true;
}

// Runs the work posted so far, one piece at a time; work posted while it
// runs waits for the next pass of the event loop, as a posted event would.
// While a piece runs, the descriptor stays readable if more work waits, so
// that a nested event loop in that piece (a modal dialog) runs the rest in
// order.
void runPosted()
{
    auto& work = postedWork();
    // Emptied before the flag is cleared: work posted from here on either
    // finds the flag still set and is counted below, or sets it again and
    // makes the descriptor readable once more. A write that comes after the
    // clearing only causes a pass with nothing (new) to run.
    work.wake.clear();
    size_t pending = 0;
    {
        std::lock_guard lock(work.mutex);
        work.signalled = false;
        pending = work.queue.size();
    }
    for (; pending > 0; --pending) {
        std::function<void()> fn;
        bool wakeAgain = false;
        {
            std::lock_guard lock(work.mutex);
            if (work.queue.empty())
                return; // a nested loop ran it
            fn = std::move(work.queue.front());
            work.queue.pop_front();
            wakeAgain = claimWakeLocked(work);
        }
        if (wakeAgain)
            work.wake.raise();
        fn();
    }
}

// The notifier belongs to the main thread: it is made when the application
// is, and goes with it.
void installWaker()
{
    auto& work = postedWork();
    auto* app = QCoreApplication::instance();
    work.notifier = new QSocketNotifier(work.wake.fd(), QSocketNotifier::Read, app);
    QObject::connect(work.notifier, &QSocketNotifier::activated, app, [] { runPosted(); });
    bool wakeNow = false;
    {
        std::lock_guard lock(work.mutex);
        wakeNow = claimWakeLocked(work);
    }
    if (wakeNow)
        work.wake.raise();
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installWaker)

bool isMain()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

namespace {

// The calling thread's held work (HeldPosts): holders alive, the work in
// the order it was posted, and when the oldest of it was.
struct HeldWork {
    int holders = 0;
    std::deque<std::function<void()>> work;
    std::chrono::steady_clock::time_point oldest;
};
thread_local HeldWork t_held;

// Puts work on the main thread's queue (`add` does, under the queue's lock)
// and wakes the main thread when no wake is on its way.
template <class Add>
void enqueue(Add add)
{
    auto& work = postedWork();
    bool wakeNow = false;
    {
        std::lock_guard lock(work.mutex);
        add(work.queue);
        wakeNow = claimWakeLocked(work);
    }
    if (wakeNow)
        work.wake.raise();
}

} // namespace

void async(std::function<void()> fn)
{
    if (!QCoreApplication::instance())
        return;
    HeldWork& held = t_held;
    if (held.holders > 0) {
        if (held.work.empty())
            held.oldest = std::chrono::steady_clock::now();
        held.work.push_back(std::move(fn));
        return;
    }
    enqueue([&](std::deque<std::function<void()>>& queue) { queue.push_back(std::move(fn)); });
}

HeldPosts::HeldPosts()
{
    ++t_held.holders;
}

HeldPosts::~HeldPosts()
{
    if (--t_held.holders == 0)
        releaseHeldPosts();
}

void releaseHeldPosts()
{
    HeldWork& held = t_held;
    if (held.work.empty())
        return;
    if (QCoreApplication::instance())
        enqueue([&](std::deque<std::function<void()>>& queue) {
            for (auto& fn : held.work)
                queue.push_back(std::move(fn));
        });
    held.work.clear();
}

std::chrono::steady_clock::duration heldPostsAge()
{
    const HeldWork& held = t_held;
    return held.work.empty() ? std::chrono::steady_clock::duration{} : std::chrono::steady_clock::now() - held.oldest;
}

void async(QObject* guard, std::function<void()> fn)
{
    QPointer<QObject> weak(guard);
    async([weak, fn = std::move(fn)] {
        if (weak)
            fn();
    });
}

void async(GuardRef guard, std::function<void()> fn)
{
    async([guard = std::move(guard), fn = std::move(fn)] {
        if (guard.alive())
            fn();
    });
}

void sync(const std::function<void()>& fn)
{
    auto* app = QCoreApplication::instance();
    if (!app || isMain()) {
        fn();
        return;
    }
    // The caller waits on a standard mutex, so that both sides see each
    // other's writes in order.
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    // What this thread posted before comes first; the call itself cannot wait
    // in a list of this thread while the thread waits for it.
    releaseHeldPosts();
    const int holders = std::exchange(t_held.holders, 0);
    async([&] {
        fn();
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
    t_held.holders = holders;
    std::unique_lock lock(mutex);
    done.wait(lock, [&] { return finished; });
}

void drain(int maxRounds)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    auto* dispatcher = app->thread()->eventDispatcher();
    for (int i = 0; i < maxRounds; ++i) {
        QCoreApplication::sendPostedEvents();
        if (!dispatcher || !dispatcher->processEvents(QEventLoop::AllEvents))
            break;
    }
}

bool serveWhile(const std::function<bool()>& busy, const char* what, std::chrono::milliseconds reportAfter)
{
    using Clock = std::chrono::steady_clock;
    const auto start = Clock::now();
    bool reported = false;
    while (busy()) {
        if (!reported && Clock::now() - start >= reportAfter) {
            reported = true;
            qCCritical(lcFoundation, "Still waiting for %s after %lld ms; the main thread keeps serving them", what,
                      static_cast<long long>(reportAfter.count()));
        }
        drain(1);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    if (reported) {
        const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start);
        qCCritical(lcFoundation, "Waited %lld ms for %s", static_cast<long long>(took.count()), what);
    }
    return !reported;
}

} // namespace platform::mainthread
