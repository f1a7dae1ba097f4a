#include "platform/ui/CompositionEcho.h"

#include "platform/foundation/Scheduler.h"

#include <QInputMethodEvent>

namespace platform::ui {

void CompositionEcho::commitBegins()
{
    m_committing = true;
    m_committed.clear();
}

void CompositionEcho::commitEnds()
{
    m_committing = false;
    m_committedAt = Scheduler::shared().now();
}

bool CompositionEcho::isEcho(const QInputMethodEvent& event)
{
    if (m_committing) {
        m_committed += event.commitString();
        return false;
    }
    // An event that carries nothing (the engine hiding its emptied
    // composition) comes between the two as it likes.
    const bool carries =
        !event.commitString().isEmpty() || !event.preeditString().isEmpty() || event.replacementLength() != 0;
    if (!carries || m_committed.isEmpty())
        return false;
    const bool inTime = Scheduler::shared().now() - m_committedAt <= kCopyWithin;
    const bool echo = inTime && event.preeditString().isEmpty() && event.replacementLength() == 0
        && event.commitString() == m_committed;
    m_committed.clear();
    return echo;
}

} // namespace platform::ui
