#pragma once
// Work handed to the main thread, which is Qt's GUI thread.
#include "platform/foundation/Guard.h"

#include <QPointer>

#include <chrono>
#include <functional>
#include <optional>

class QObject;

namespace platform::mainthread {

bool isMain();

// Runs fn on the main thread on a later pass of its event loop.
void async(std::function<void()> fn);
// The same, but fn is dropped when `guard` is gone by then.
void async(QObject* guard, std::function<void()> fn);
// The same, bound to a guard: dropped when its owner is gone by then. This is
// the way work crosses to the main thread.
void async(GuardRef guard, std::function<void()> fn);
// Runs fn on the main thread and waits for it; on the main thread it runs at once.
void sync(const std::function<void()>& fn);

template <class T>
T syncValue(const std::function<T()>& fn)
{
    std::optional<T> result;
    sync([&] { result.emplace(fn()); });
    return std::move(*result);
}

// Runs the main thread's posted work until none is left (tests and shut-down).
void drain(int maxRounds = 100);
// Serves the main thread's posted work while `busy` answers true, checking
// it again every millisecond: a shut-down step that waits for workers which
// may themselves wait for the main thread.
//
// It does not give up: its callers join those workers next, and a worker
// that asks the main thread for something after the caller went on would
// then wait for ever. When `busy` still holds after `reportAfter`, it says
// so once through the log, naming `what`, and again when the wait ends; it
// then returns false.
bool serveWhile(const std::function<bool()>& busy, const char* what,
                std::chrono::milliseconds reportAfter = std::chrono::seconds(30));

} // namespace platform::mainthread
