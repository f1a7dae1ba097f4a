#pragma once
// A virtual X display for one journey: an Xvfb server on a display number
// the server picks itself (-displayfd), so journeys in parallel and other
// programs' displays never collide, and a connection to it that reads the
// window tree, takes pictures of the screen and sends real input through
// the XTest extension (the server's own pointer and keyboard, as from
// a person's devices).
#include "driver/Program.h"

#include <QImage>
#include <QPoint>
#include <QRect>
#include <QString>

#include <sys/types.h>

#include <vector>

typedef struct _XDisplay Display;

namespace display {

// The way a mouse wheel turns: X's wheel buttons (4 and 5 up and down, 6
// and 7 to the left and right, as a sideways wheel or a tilted one sends).
enum class WheelTurn { Up = 4, Down = 5, Left = 6, Right = 7 };
// A key held while the wheel turns: Shift turns a vertical wheel sideways,
// Control makes the turn a pinch (away spreads, back closes).
enum class WheelKey { None, Shift, Control };

// A mapped window that is a direct child of the root window (there is no
// window manager, so every top-level window of a program is one).
struct TopLevelWindow {
    unsigned long id = 0;
    QRect geometry;
    // The process that made it, from its _NET_WM_PID (0 when it has none).
    pid_t pid = 0;
    QString name;
};

class VirtualDisplay {
public:
    VirtualDisplay() = default;
    ~VirtualDisplay();
    VirtualDisplay(const VirtualDisplay&) = delete;
    VirtualDisplay& operator=(const VirtualDisplay&) = delete;

    // Starts the server with one screen of `size` and connects to it. False
    // (with the reason in error()) when either failed. `setup`: the
    // environment it runs in (its output goes to `logFile`).
    bool start(QSize size, const QString& logFile, testing_support::ChildSetup setup = {});
    QString error() const { return m_error; }
    // ":<number>", for the DISPLAY of the programs shown on it.
    QString name() const { return m_name; }
    // The server's process id (0 before it started).
    pid_t serverPid() const { return m_server.pid(); }

    // The mapped top-level windows, bottom to top.
    std::vector<TopLevelWindow> mappedTopLevels() const;
    // The screen's pixels as shown now.
    QImage picture() const;

    // A finger's tap: the pointer moves to the point, the button goes down
    // and up.
    void tap(QPoint point);
    // A drag from one point to another in `steps` moves, the button held,
    // over about `milliseconds`.
    void drag(QPoint from, QPoint to, int steps = 12, int milliseconds = 300);
    // The same drag with the button still held at its end (a finger that
    // rests on the screen), until release().
    void dragAndHold(QPoint from, QPoint to, int steps = 12, int milliseconds = 300);
    void release();
    // Types the text key by key; characters without a key of the keyboard's
    // map are put on a spare key for the time of their press.
    void type(const QString& text);
    // One key by its X name ("Return", "BackSpace", "Escape"). The
    // keyboard has a Compose key ("Multi_key") from the display's start.
    void key(const char* keysymName);
    // One key pressed with the Control key held ("a" for Ctrl+A).
    void controlKey(const char* keysymName);
    // The text its owner holds on the display's clipboard (what a program
    // on it copied last), as another program pastes it; empty when none
    // answered within `seconds`.
    QString clipboardText(double seconds = 5);
    // The pointer moves to the point and the wheel turns `notches` notches
    // there, a few hundredths of a second apart (a quick turn), `key` held.
    void wheel(QPoint point, WheelTurn turn, int notches = 1, WheelKey key = WheelKey::None);
    // X's keyboard focus goes to the window, or to none (0): a program
    // whose window loses it is no longer the active one, as when a person
    // turns to another program, and is again when it comes back.
    void setInputFocus(unsigned long window);

private:
    void pressKeysym(unsigned long keysym);
    // A key of the keyboard that has no symbols, 0 when there is none.
    int spareKeycode() const;
    void sync() const;

    Program m_server;
    Display* m_display = nullptr;
    QString m_name;
    QString m_error;
};

} // namespace display
