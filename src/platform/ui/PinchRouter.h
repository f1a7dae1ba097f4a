#pragma once
// Where a screen's pinches made without two fingers go: a wheel turned with
// Ctrl held, whose run of notches is one pinch that a short pause ends, and
// a touchpad's zoom gesture, which ends when the touchpad says. Either goes
// to the innermost pinch recogniser under the pointer that takes it and
// stays with it until the pinch ends. Main thread only.
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Geometry.h"

#include <QPointer>

class QNativeGestureEvent;
class QWheelEvent;

namespace platform::ui {

class PinchGestureRecognizer;
class Screen;

class PinchRouter {
public:
    // Quiet time that ends a run of Ctrl + wheel notches.
    static constexpr double kWheelPause = 0.3;
    // Scale a notch of the wheel (120) makes: turned away, it spreads.
    static constexpr double kNotchScale = 1.25;

    // A wheel's event at a point of the screen (screen points). True when
    // it was a pinch a recogniser took; else it scrolls as any wheel's.
    bool routeWheel(Screen& screen, Point point, const QWheelEvent& event);
    // A touchpad's gesture at a point of the screen. True when it was the
    // begin of one, a zoom a recogniser took, or the end of that.
    bool routeGesture(Screen& screen, Point point, const QNativeGestureEvent& event);

private:
    // Scales the pinch under way, or begins one under the pointer.
    bool pinchBy(Screen& screen, Point point, double factor);
    void end();

    QPointer<PinchGestureRecognizer> m_pinch;
    RepeatingTimer m_wheelPause;
};

} // namespace platform::ui
