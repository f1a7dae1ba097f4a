#include "WindowClose.h"

#include <X11/Xlib.h>

namespace clientruns {

namespace {

// The window may go while the message is sent (its client ended already):
// Xlib's own handler would end the test program for that.
int noteXError(Display*, XErrorEvent*)
{
    return 0;
}

} // namespace

bool askWindowToClose(const std::string& displayName, unsigned long window)
{
    Display* display = XOpenDisplay(displayName.c_str());
    if (!display)
        return false;
    XSetErrorHandler(&noteXError);
    XEvent event{};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = long(XInternAtom(display, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    const bool sent = XSendEvent(display, window, False, NoEventMask, &event) != 0;
    XSync(display, False);
    XCloseDisplay(display);
    return sent;
}

} // namespace clientruns
