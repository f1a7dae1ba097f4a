/*
 * Picks the scroll view that takes a wheel event and hands the event over. A gesture's update,
 * momentum and end events go to the view latched earlier in m_gestureView, while other events
 * search upwards from the view under the point. The answer is false when no scroll view took the
 * event.
 */
#include "platform/ui/WheelRouter.h"

#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"

#include <QWheelEvent>

namespace platform::ui {

namespace {
ScrollView* wheelTarget(Screen& screen, Point point, const QWheelEvent& event)
{
    const double pixelsPerPoint = screen.surfaceScale();
    ScrollView* pulled = nullptr;
    for (View* v = screen.hitTest(point).view; v; v = v->superview()) {
        auto* scrollView = qobject_cast<ScrollView*>(v);
        if (!scrollView)
            continue;
        if (scrollView->wheelCanMove(event, pixelsPerPoint))
            return scrollView;
        // Remembers the innermost view that can be pulled, used only if no scroll view up the
        // chain can move.
        if (!pulled && scrollView->wheelCanPull(event, pixelsPerPoint))
            pulled = scrollView;
    }
    return pulled;
}
} // namespace

bool WheelRouter::route(Screen& screen, Point point, const QWheelEvent& event)
{
    const Qt::ScrollPhase phase = event.phase();
    const double pixelsPerPoint = screen.surfaceScale();
    // The rest of a touchpad's gesture goes where it began.
    if (phase == Qt::ScrollUpdate || phase == Qt::ScrollMomentum || phase == Qt::ScrollEnd) {
        // Copied before the latch is cleared, so the end event still reaches its view.
        QPointer<ScrollView> latched = m_gestureView;
        if (phase == Qt::ScrollEnd)
            m_gestureView = nullptr;
        if (latched) {
            latched->scrollByWheel(event, pixelsPerPoint);
            return true;
        }
        // An update without a living latch searches afresh and latches what it finds.
        if (phase != Qt::ScrollUpdate)
            return false;
    }
    if (phase == Qt::ScrollBegin)
        m_gestureView = nullptr;
    if (Application::shared().isIgnoringInteractionEvents())
        return false;
    ScrollView* target = wheelTarget(screen, point, event);
    if (!target)
        return false;
    if (phase != Qt::NoScrollPhase)
        m_gestureView = target;
    target->scrollByWheel(event, pixelsPerPoint);
    return true;
}

} // namespace platform::ui
