#pragma once
// Where a screen's wheel and touchpad scrolls go: to the innermost scroll
// view under the pointer that can move that way, else to its nearest
// ancestor that can; where none can, the innermost that scrolls that way
// at all pulls past its edge, as a finger would. A touchpad's gesture
// stays with the view it began on until it ends. Main thread only.
#include "platform/ui/Geometry.h"

#include <QPointer>

class QWheelEvent;

namespace platform::ui {

class Screen;
class ScrollView;

class WheelRouter {
public:
    // The event at a point of the screen (screen points). True when a
    // scroll view took it.
    bool route(Screen& screen, Point point, const QWheelEvent& event);

private:
    QPointer<ScrollView> m_gestureView;
};

} // namespace platform::ui
