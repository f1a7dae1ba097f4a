#pragma once
// Closing a client's window on an X display the way a window manager does
// when the person presses its close button: the window is sent the
// WM_DELETE_WINDOW message of its WM_PROTOCOLS (the display has no window
// manager; the message is what the client sees either way).
#include <string>

namespace clientruns {

// Sends the message to `window` on the display named `displayName`
// (":<number>") and waits until the server has taken it. False when the
// display could not be reached; a window that is gone already (its client
// ended) is not an error.
bool askWindowToClose(const std::string& displayName, unsigned long window);

} // namespace clientruns
