#pragma once
// The timer of an animation that one view draws over and over. It fires
// only while the view is painted somewhere on a screen: while it is painted
// nowhere (hidden, in no window, or clipped away by an ancestor, like a
// scroll view's page out of view) an endless animation's timer rests and
// wakes the program no more, and the view's next drawing starts it again.
// The view takes its frame from the clock, so the animation looks the same
// after a rest as if the timer had run all along.
#include "platform/foundation/Scheduler.h"

#include <functional>

namespace platform::ui {

class View;

class OnScreenTimer {
public:
    // The view owns the timer (it is a member of the view).
    explicit OnScreenTimer(View& view) : m_view(view) {}
    OnScreenTimer(const OnScreenTimer&) = delete;
    OnScreenTimer& operator=(const OnScreenTimer&) = delete;

    // Calls `tick` every `interval` seconds until invalidated (the tick may
    // invalidate, but not start, the timer). An endless animation rests while
    // its view is painted nowhere; one that ends by itself keeps ticking, so
    // that its end comes on time.
    void start(double interval, std::function<void()> tick, bool endless = true);
    void invalidate();
    // Started and not invalidated since, ticking or resting.
    bool isStarted() const { return m_started; }
    // Whether the timer is scheduled now (false while resting).
    bool isTicking() const { return m_timer.isValid(); }
    // Whole intervals since the start, on the clock (the frames an
    // animation has played, rests included).
    long long intervalsSinceStart() const;
    // Called by the view when it draws itself: a resting timer starts again
    // when the view is painted on a screen now.
    void viewDraws();

private:
    void fire();
    void schedule();

    View& m_view;
    std::function<void()> m_tick;
    double m_interval = 0;
    double m_start = 0;
    bool m_endless = true;
    bool m_started = false;
    bool m_resting = false;
    RepeatingTimer m_timer;
};

} // namespace platform::ui
