#include "platform/foundation/MainThread.h"

#include <QCoreApplication>
#include <QAbstractEventDispatcher>
#include <QThread>

namespace platform::mainthread {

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
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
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
    QMetaObject::invokeMethod(app, [&fn] { fn(); }, Qt::BlockingQueuedConnection);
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
