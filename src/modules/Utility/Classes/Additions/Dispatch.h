#pragma once
// Running work on a background thread or on the main thread.
#include <functional>

namespace Dispatch {

// Runs the work on a worker of the shared pool, at high priority. The work
// keeps what it captured alive until it has run.
void performSelectorInGCDThread(std::function<void()> work);
// Runs the work on the main thread and returns after it has run (at once
// when called on the main thread).
void performSelectorInGCDMainThread(const std::function<void()>& work);

} // namespace Dispatch
