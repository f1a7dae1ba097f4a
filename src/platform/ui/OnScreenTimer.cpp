#include "platform/ui/OnScreenTimer.h"

#include "platform/ui/ViewInternals.h"

#include <cmath>

namespace platform::ui {

void OnScreenTimer::start(double interval, std::function<void()> tick, bool endless)
{
    m_tick = std::move(tick);
    m_interval = interval;
    m_endless = endless;
    m_start = Scheduler::shared().now();
    m_started = true;
    m_resting = false;
    schedule();
}

void OnScreenTimer::invalidate()
{
    m_timer.invalidate();
    m_started = false;
    m_resting = false;
}

long long OnScreenTimer::intervalsSinceStart() const
{
    // The timer fires one interval apart from the start: a little slack keeps
    // an interval from being counted short by the rounding of their sum.
    const double intervals = (Scheduler::shared().now() - m_start) / m_interval;
    return intervals > 0 ? (long long)std::floor(intervals + 1e-6) : 0;
}

void OnScreenTimer::viewDraws()
{
    if (!m_resting || !isPaintedOnScreen(&m_view))
        return;
    m_resting = false;
    schedule();
}

void OnScreenTimer::schedule()
{
    m_timer.start(m_interval, [this] { fire(); });
}

void OnScreenTimer::fire()
{
    if (m_endless && !isPaintedOnScreen(&m_view)) {
        m_timer.invalidate();
        m_resting = true;
        return;
    }
    // The tick may invalidate the timer (a play that has ended), so it comes
    // last; it must not start the timer again.
    m_tick();
}

} // namespace platform::ui
