/*
 * Runs an Xvfb server and acts as its user: it finds windows, takes pictures, and sends pointer,
 * key and wheel input through XTest. start() must succeed before any input is sent, because the
 * input methods use the connection without checking it. Input is followed by sync(), so the server
 * has handled it before the caller goes on, though the client may still be busy with it.
 * Characters that no key carries are put on a spare key for one press, which is why pressKeysym()
 * pauses around such a change.
 */
#include "driver/VirtualDisplay.h"

#include "driver/Waits.h"

#include <QFile>

#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <chrono>
#include <thread>

namespace display {

namespace {

// The descriptor number the server writes its display number to.
constexpr int kDisplayFdInServer = 9;

// Reads the line the server writes once it accepts connections, within the
// bound; empty when it did not come.
QString readDisplayNumber(int fd, int timeoutMs)
{
    QByteArray line;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!line.contains('\n')) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
        if (left.count() <= 0)
            return {};
        pollfd watched{fd, POLLIN, 0};
        // A timeout or an interrupted poll goes back to the loop's head, where the deadline alone
        // decides whether to give up.
        if (::poll(&watched, 1, int(left.count())) <= 0)
            continue;
        char buffer[32];
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        // Zero bytes mean that the server closed its end before a whole line came, as when it
        // exits at startup.
        if (n <= 0)
            return {};
        line.append(buffer, n);
    }
    return QString::fromLatin1(line.trimmed());
}

// A window can go between listing the tree and asking about it (a menu, a
// page's engine): Xlib's own handler would end the test program for that.
// The call then fails, and its answer is left out.
int ignoreXErrors(Display*, XErrorEvent*)
{
    return 0;
}

void pause(int milliseconds)
{
    std::this_thread::sleep_for(std::chrono::milliseconds(milliseconds));
}

} // namespace

VirtualDisplay::~VirtualDisplay()
{
    // The connection closes while the server still runs. In the other order Xlib would meet a
    // broken connection, and its I/O error handling ends the whole process.
    if (m_display)
        XCloseDisplay(m_display);
    m_server.stop(5000);
}

bool VirtualDisplay::start(QSize size, const QString& logFile, testing_support::ChildSetup setup)
{
    int fds[2];
    if (::pipe2(fds, O_CLOEXEC) != 0) {
        m_error = QStringLiteral("no pipe for the display number");
        return false;
    }
    setup.standardOutputFile = logFile;
    setup.errorsWithOutput = true;
    setup.passFd = fds[1];
    setup.passedAs = kDisplayFdInServer;
    const QStringList arguments{QStringLiteral("-displayfd"), QString::number(kDisplayFdInServer),
                                QStringLiteral("-screen"), QStringLiteral("0"),
                                QStringLiteral("%1x%2x24").arg(size.width()).arg(size.height()),
                                QStringLiteral("-nolisten"), QStringLiteral("tcp"), QStringLiteral("-noreset")};
    const bool started = m_server.start(QStringLiteral("Xvfb"), arguments, setup);
    ::close(fds[1]);
    // This process has closed its own write end by now, so a server that dies early ends the read
    // at once instead of using up the 20 seconds.
    const QString number = started ? readDisplayNumber(fds[0], 20000) : QString();
    ::close(fds[0]);
    if (number.isEmpty()) {
        m_error = started ? QStringLiteral("Xvfb gave no display number (see %1)").arg(logFile)
                          : QStringLiteral("Xvfb could not be started (scripts/bootstrap installs it)");
        return false;
    }
    m_name = QLatin1Char(':') + number;
    // Xlib keeps one error handler for the whole process, so this also covers any other connection
    // the test program holds.
    XSetErrorHandler(ignoreXErrors);
    m_display = XOpenDisplay(m_name.toLatin1().constData());
    if (!m_display) {
        m_error = QStringLiteral("cannot connect to the display %1").arg(m_name);
        return false;
    }
    int event = 0, error = 0, major = 0, minor = 0;
    if (!XTestQueryExtension(m_display, &event, &error, &major, &minor)) {
        m_error = QStringLiteral("the display has no XTest extension");
        return false;
    }
    // A Compose key, as the keyboard of a user who composes has, before any
    // program on the display reads the keyboard's map. Put on a key only
    // for the time of a press, a busy client would read the map after the
    // key was taken back, and the press would reach it as no key at all.
    if (const int compose = spareKeycode()) {
        // The symbol fills both the plain and the shifted level, so Shift makes no difference. The
        // key is no longer empty, and spareKeycode() will not hand it out for another character.
        KeySym both[2] = {XK_Multi_key, XK_Multi_key};
        XChangeKeyboardMapping(m_display, compose, 2, both, 1);
        sync();
    }
    return true;
}

int VirtualDisplay::spareKeycode() const
{
    int low = 0, high = 0, perCode = 0;
    XDisplayKeycodes(m_display, &low, &high);
    // The map is one flat array with perCode symbols for each key, starting at the lowest keycode.
    // With low 8 and perCode 7, the symbols of key 10 start at index 14.
    KeySym* map = XGetKeyboardMapping(m_display, KeyCode(low), high - low + 1, &perCode);
    int spare = 0;
    // The search runs from the highest keycode down and stops at the first key with no symbol on
    // any level. 0 can stand for "none" because X keycodes start at 8.
    for (int c = high; c >= low && !spare; --c) {
        bool empty = true;
        for (int i = 0; i < perCode; ++i)
            empty = empty && map[(c - low) * perCode + i] == NoSymbol;
        if (empty)
            spare = c;
    }
    XFree(map);
    return spare;
}

void VirtualDisplay::sync() const
{
    // XSync sends what is buffered and waits until the server has processed it. False keeps events
    // that arrived meanwhile in the queue, where clipboardText() looks for its answer.
    XSync(m_display, False);
}

std::vector<TopLevelWindow> VirtualDisplay::mappedTopLevels() const
{
    std::vector<TopLevelWindow> found;
    if (!m_display)
        return found;
    const Atom pidAtom = XInternAtom(m_display, "_NET_WM_PID", False);
    Window root = 0, parent = 0;
    Window* children = nullptr;
    unsigned int count = 0;
    // The children come in stacking order, bottom first, so the topmost window is the last in the
    // result.
    if (!XQueryTree(m_display, DefaultRootWindow(m_display), &root, &parent, &children, &count))
        return found;
    for (unsigned int i = 0; i < count; ++i) {
        XWindowAttributes attributes;
        // A window that vanished since the listing fails here and is passed over, like one that is
        // not viewable.
        if (!XGetWindowAttributes(m_display, children[i], &attributes) || attributes.map_state != IsViewable)
            continue;
        TopLevelWindow window;
        window.id = children[i];
        window.geometry = QRect(attributes.x, attributes.y, attributes.width, attributes.height);
        Atom type = 0;
        int format = 0;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        if (XGetWindowProperty(m_display, children[i], pidAtom, 0, 1, False, XA_CARDINAL, &type, &format, &items,
                               &after, &data) == Success && data) {
            // Xlib returns items of format 32 as longs, which take eight bytes on 64-bit systems,
            // hence the cast to unsigned long. A window without the property keeps the default
            // pid.
            if (format == 32 && items == 1)
                window.pid = pid_t(*reinterpret_cast<unsigned long*>(data));
            XFree(data);
        }
        char* name = nullptr;
        if (XFetchName(m_display, children[i], &name) && name) {
            window.name = QString::fromUtf8(name);
            XFree(name);
        }
        found.push_back(window);
    }
    if (children)
        XFree(children);
    return found;
}

QImage VirtualDisplay::picture() const
{
    if (!m_display)
        return {};
    const Window root = DefaultRootWindow(m_display);
    XWindowAttributes attributes;
    XGetWindowAttributes(m_display, root, &attributes);
    XImage* image = XGetImage(m_display, root, 0, 0, attributes.width, attributes.height, AllPlanes, ZPixmap);
    if (!image)
        return {};
    QImage picture;
    // The QImage only wraps the XImage's memory, so copy() must come before XDestroyImage frees
    // it. Any other pixel size gives a null picture.
    if (image->bits_per_pixel == 32)
        picture = QImage(reinterpret_cast<const uchar*>(image->data), image->width, image->height,
                         image->bytes_per_line, QImage::Format_RGB32)
                      .copy();
    XDestroyImage(image);
    return picture;
}

void VirtualDisplay::tap(QPoint point)
{
    // The pointer moves first, so that the press lands on the point; -1 means the screen the
    // pointer is already on.
    XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    sync();
    pause(60);
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    sync();
}

void VirtualDisplay::drag(QPoint from, QPoint to, int steps, int milliseconds)
{
    dragAndHold(from, to, steps, milliseconds);
    release();
}

void VirtualDisplay::dragAndHold(QPoint from, QPoint to, int steps, int milliseconds)
{
    // At least one step, since the count divides both the time and the distance.
    steps = qMax(1, steps);
    XTestFakeMotionEvent(m_display, -1, from.x(), from.y(), CurrentTime);
    XTestFakeButtonEvent(m_display, 1, True, CurrentTime);
    sync();
    for (int i = 1; i <= steps; ++i) {
        pause(milliseconds / steps);
        // Each place is worked out from the start, so rounding does not add up and the last step
        // lands exactly on `to`. From x 0 to 100 in 4 steps the pointer visits 25, 50, 75 and 100.
        const QPoint at = from + (to - from) * i / steps;
        XTestFakeMotionEvent(m_display, -1, at.x(), at.y(), CurrentTime);
        sync();
    }
}

// Ends a dragAndHold(), which returns with the button still down; until then the client sees an
// unfinished drag.
void VirtualDisplay::release()
{
    XTestFakeButtonEvent(m_display, 1, False, CurrentTime);
    sync();
}

void VirtualDisplay::pressKeysym(unsigned long keysym)
{
    KeyCode code = XKeysymToKeycode(m_display, keysym);
    bool shifted = false;
    int spare = 0;
    if (code) {
        // "a" and "A" share a key whose plain level is "a", so "A" differs from it and needs Shift
        // held around the press.
        shifted = XkbKeycodeToKeysym(m_display, code, 0, 0) != keysym;
    } else {
        // No key has it: a key without symbols carries it for this press.
        spare = spareKeycode();
        if (!spare)
            return;
        // Both levels get the symbol, so this press needs no Shift.
        KeySym both[2] = {keysym, keysym};
        XChangeKeyboardMapping(m_display, spare, 2, both, 1);
        sync();
        // The client reads the changed map before the key comes.
        pause(80);
        code = KeyCode(spare);
    }
    const KeyCode shift = XKeysymToKeycode(m_display, XK_Shift_L);
    if (shifted)
        XTestFakeKeyEvent(m_display, shift, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, True, CurrentTime);
    XTestFakeKeyEvent(m_display, code, False, CurrentTime);
    if (shifted)
        XTestFakeKeyEvent(m_display, shift, False, CurrentTime);
    sync();
    if (spare) {
        // The client looks the key up when it handles the press, so the symbol must stay a while.
        // Clearing it afterwards makes the key spare again for the next such character.
        pause(80);
        KeySym none[2] = {NoSymbol, NoSymbol};
        XChangeKeyboardMapping(m_display, spare, 2, none, 1);
        sync();
    }
    pause(20);
}

void VirtualDisplay::type(const QString& text)
{
    // toUcs4() joins surrogate pairs, so each code point is one press. U+4E2D, for example, goes
    // out as keysym 0x01004E2D.
    for (const uint codepoint : text.toUcs4()) {
        // Latin-1 keysyms are their code points; the others are 0x01000000
        // plus the code point.
        pressKeysym(codepoint < 0x100 ? codepoint : 0x01000000 | codepoint);
    }
}

void VirtualDisplay::key(const char* keysymName)
{
    // A name Xlib does not know gives NoSymbol, and then nothing is pressed.
    const KeySym keysym = XStringToKeysym(keysymName);
    if (keysym != NoSymbol)
        pressKeysym(keysym);
}

QString VirtualDisplay::clipboardText(double seconds)
{
    if (!m_display)
        return {};
    const Atom clipboard = XInternAtom(m_display, "CLIPBOARD", False);
    const Atom utf8 = XInternAtom(m_display, "UTF8_STRING", False);
    const Atom into = XInternAtom(m_display, "NIMB_DRIVER_PASTE", False);
    // The owner sends the text to a window of the asker's, never mapped.
    const Window asker = XCreateSimpleWindow(m_display, DefaultRootWindow(m_display), 0, 0, 1, 1, 0, 0, 0);
    // The request only starts the transfer; the answer is a SelectionNotify event, awaited below
    // for at most `seconds`.
    XConvertSelection(m_display, clipboard, utf8, into, asker, CurrentTime);
    sync();
    QString text;
    bool answered = false;
    (void)waitUntil([&] {
        XEvent event;
        while (!answered && XCheckTypedWindowEvent(m_display, asker, SelectionNotify, &event)) {
            answered = true;
            // No property means that the selection has no owner or cannot be given as UTF-8. That
            // counts as an answer, so the wait ends early with empty text.
            if (event.xselection.property == None)
                break;
            Atom type = 0;
            int format = 0;
            unsigned long items = 0, after = 0;
            unsigned char* data = nullptr;
            // The length counts 32-bit units, so up to 4 MiB are read. True deletes the property
            // once it has been read to its end.
            if (XGetWindowProperty(m_display, asker, into, 0, 1 << 20, True, AnyPropertyType, &type, &format, &items,
                                   &after, &data) == Success && data) {
                if (format == 8)
                    text = QString::fromUtf8(reinterpret_cast<const char*>(data), int(items));
                XFree(data);
            }
        }
        return answered;
    }, seconds);
    XDestroyWindow(m_display, asker);
    sync();
    return text;
}

void VirtualDisplay::controlKey(const char* keysymName)
{
    const KeySym keysym = XStringToKeysym(keysymName);
    const KeyCode control = XKeysymToKeycode(m_display, XK_Control_L);
    if (keysym == NoSymbol || !control)
        return;
    // Control goes down before the key and up after it, so the client sees the press with Control
    // held. Both keysyms are checked first, so an unknown name never leaves Control down.
    XTestFakeKeyEvent(m_display, control, True, CurrentTime);
    sync();
    pressKeysym(keysym);
    XTestFakeKeyEvent(m_display, control, False, CurrentTime);
    sync();
}

void VirtualDisplay::wheel(QPoint point, WheelTurn turn, int notches, WheelKey key)
{
    // 0 stands for no held key, and the presses of the modifier below are then left out.
    const KeyCode heldKey = key == WheelKey::Shift     ? XKeysymToKeycode(m_display, XK_Shift_L)
                            : key == WheelKey::Control ? XKeysymToKeycode(m_display, XK_Control_L)
                                                       : 0;
    XTestFakeMotionEvent(m_display, -1, point.x(), point.y(), CurrentTime);
    if (heldKey)
        XTestFakeKeyEvent(m_display, heldKey, True, CurrentTime);
    sync();
    for (int i = 0; i < notches; ++i) {
        // A notch is a press and release of the wheel's button.
        XTestFakeButtonEvent(m_display, unsigned(turn), True, CurrentTime);
        // The value of `turn` is itself the button number. The pause after each notch spaces the
        // turns out in time.
        XTestFakeButtonEvent(m_display, unsigned(turn), False, CurrentTime);
        sync();
        pause(40);
    }
    if (heldKey)
        XTestFakeKeyEvent(m_display, heldKey, False, CurrentTime);
    sync();
}

void VirtualDisplay::setInputFocus(unsigned long window)
{
    // Passing 0 takes the focus from every window, and the server then drops key presses until a
    // window gets it again.
    XSetInputFocus(m_display, window ? Window(window) : None, RevertToNone, CurrentTime);
    sync();
}

} // namespace display
