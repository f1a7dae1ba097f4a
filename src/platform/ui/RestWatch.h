#pragma once
// The client at rest. When the user has left it alone for a while (no touch,
// click, key or wheel for `interval` seconds while the idle timer is not
// held off), it gives back what a resting application can, as the tablet's
// system would have it do: the application receives a memory warning (the
// views of pages not on screen go, the caches that follow warnings empty),
// and once what that let go has been deleted the allocator hands its free
// memory back to the system. So a client used for a long time holds at
// rest about what a fresh one holds, rather than every page it ever showed.
//
// Once per rest: the next input starts a new one. While the idle timer is
// disabled (a video loading or in full screen) the rest waits for it.
// Main thread only; watches the whole application's input while it lives.
#include "platform/foundation/Guard.h"
#include "platform/foundation/Scheduler.h"

#include <QObject>

namespace platform::ui {

class RestWatch : public QObject {
public:
    static constexpr double kDefaultInterval = 60;
    // How long after a warning the free memory is handed back: the views
    // and pages it let go are deleted on later passes of the main loop.
    static constexpr double kReturnDelay = 2;

    explicit RestWatch(double interval = kDefaultInterval);
    ~RestWatch() override;

    // Rests at once, as if the quiet interval had just passed, even while
    // the idle timer is disabled: for a program that drives the client from
    // outside and would otherwise wait a minute (see restOnSignal).
    void restNow();
    // From now on SIGRTMIN + 1 makes this watch rest at once (main thread,
    // at the loop's next pass); once the watch is gone it does nothing.
    void restOnSignal();
    // Rests so far (tests).
    int restCount() const { return m_rests; }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void arm(double delay);
    void due();
    void rest();

    double m_interval;
    double m_lastInput;
    bool m_rested = false;
    int m_rests = 0;
    TimerId m_check = 0;
    Guard m_guard; // the pending check and return are bound to it
};

} // namespace platform::ui
