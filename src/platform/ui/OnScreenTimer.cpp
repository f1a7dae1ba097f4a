#include "platform/ui/OnScreenTimer.h"

#include "platform/ui/ViewInternals.h"

namespace platform::ui {

void OnScreenTimer::start(double interval, std::function<void()> tick, bool endless)
{
    m_tick = std::move(tick);
    m_interval = interval;
    m_endless = endless;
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
