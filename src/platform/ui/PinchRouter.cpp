/*
 * Turns Ctrl + wheel notches and touchpad zooms into scale factors and feeds both through
 * pinchBy(). It holds on to the recogniser that took the first factor, so later ones reach it even
 * if the pointer has moved. A wheel has no event for its end, so a timer calls the end() that a
 * touchpad's end event calls directly.
 */
#include "platform/ui/PinchRouter.h"

#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

#include <QNativeGestureEvent>
#include <QWheelEvent>

#include <cmath>
#include <utility>

namespace platform::ui {

bool PinchRouter::routeWheel(Screen& screen, Point point, const QWheelEvent& event)
{
    if (!(event.modifiers() & Qt::ControlModifier) || event.angleDelta().y() == 0)
        return false;
    // Part notches multiply up to a whole one: two deltas of 60 scale by about 1.118 each, 1.25
    // together; -120 gives 0.8.
    const double notches = event.angleDelta().y() / 120.0;
    if (!pinchBy(screen, point, std::pow(kNotchScale, notches)))
        return false;
    // Armed again by each notch taken, so a pause is counted from the last one.
    m_wheelPause.start(kWheelPause, [this] { end(); }, false);
    return true;
}

bool PinchRouter::routeGesture(Screen& screen, Point point, const QNativeGestureEvent& event)
{
    switch (event.gestureType()) {
    case Qt::BeginNativeGesture:
        // A new gesture: what an earlier one left under way ends.
        end();
        return true;
    case Qt::ZoomNativeGesture:
        // The value is the change of scale since the last event.
        return pinchBy(screen, point, 1 + event.value());
    case Qt::EndNativeGesture: {
        // Read before end(), which empties m_pinch.
        const bool taken = bool(m_pinch);
        end();
        return taken;
    }
    default:
        return false;
    }
}

bool PinchRouter::pinchBy(Screen& screen, Point point, double factor)
{
    if (m_pinch) {
        if (m_pinch->pinchBy(factor))
            return true;
        // It refused the factor, so a taker is looked for afresh under the pointer.
        m_pinch = nullptr;
    }
    if (Application::shared().isIgnoringInteractionEvents())
        return false;
    for (View* v = screen.hitTest(point).view; v; v = v->superview())
        for (GestureRecognizer* r : v->gestureRecognizers())
            if (auto* pinch = qobject_cast<PinchGestureRecognizer*>(r); pinch && pinch->pinchBy(factor)) {
                m_pinch = pinch;
                return true;
            }
    return false;
}

void PinchRouter::end()
{
    m_wheelPause.invalidate();
    // Emptied before endPinch() runs, so whatever that call sets off finds no pinch under way.
    if (QPointer<PinchGestureRecognizer> pinch = std::exchange(m_pinch, nullptr))
        pinch->endPinch();
}

} // namespace platform::ui
