#include "platform/foundation/MainThread.h"

#include <QCoreApplication>
#include <QAbstractEventDispatcher>
#include <QThread>

#include <condition_variable>
#include <deque>
#include <mutex>

namespace platform::mainthread {

namespace {

// Work waiting for the main thread. The closures pass through this queue
// under a standard mutex, so that what the posting thread wrote before
// posting is seen by the main thread (and ThreadSanitizer sees the order);
// Qt's event only says "run the next one".
struct PostedWork {
    std::mutex mutex;
    std::deque<std::function<void()>> queue;
};

PostedWork& postedWork()
{
    static auto* work = new PostedWork; // posting may go on while statics die
    return *work;
}

void runNextPosted()
{
    std::function<void()> fn;
    {
        auto& work = postedWork();
        std::lock_guard lock(work.mutex);
        if (work.queue.empty())
            return;
        fn = std::move(work.queue.front());
        work.queue.pop_front();
    }
    fn();
}

} // namespace

bool isMain()
{
    auto* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void async(std::function<void()> fn)
{
    auto* app = QCoreApplication::instance();
    if (!app)
        return;
    {
        auto& work = postedWork();
        std::lock_guard lock(work.mutex);
        work.queue.push_back(std::move(fn));
    }
    QMetaObject::invokeMethod(app, &runNextPosted, Qt::QueuedConnection);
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
    async([&] {
        fn();
        std::lock_guard lock(mutex);
        finished = true;
        done.notify_all();
    });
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

} // namespace platform::mainthread
