#pragma once
// What a web view shows in place of a page that could not be loaded (no
// answer from the service, a refused connection, the view's own time-out):
// a tip the program makes, with a retry. The engine's own error pages are
// never shown. The program installs its maker in the services root
// (platform::Services); the neutral default makes none, and the view then
// shows the page it had (or nothing) while reload() still retries.
// Main thread only.
#include "platform/ui/View.h"

#include <functional>

namespace platform::ui {

class WebFailureTipMaker {
public:
    virtual ~WebFailureTipMaker() = default;
    // A tip to lay over a web view's `bounds` (it becomes the web view's
    // subview); `retry` runs at each press of its retry. Null for none.
    virtual View* makeFailureTip(const Rect& bounds, std::function<void()> retry)
    {
        Q_UNUSED(bounds);
        Q_UNUSED(retry);
        return nullptr;
    }
};

} // namespace platform::ui
