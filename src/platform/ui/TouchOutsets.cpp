/*
 * Measures the touch band around a control, grows bounds by it and brings a press in it back to
 * them.
 */
#include "platform/ui/TouchOutsets.h"

#include <algorithm>

namespace platform::ui {

Rect TouchOutsets::around(const Rect& bounds) const
{
    const EdgeInsets& o = m_insets;
    return bounds.inset(EdgeInsets(-o.top, -o.left, -o.bottom, -o.right));
}

EdgeInsets TouchOutsets::reaching(const Rect& frame, const Rect& box)
{
    return EdgeInsets(std::max(0.0, frame.minY() - box.minY()), std::max(0.0, frame.minX() - box.minX()),
                      std::max(0.0, box.maxY() - frame.maxY()), std::max(0.0, box.maxX() - frame.maxX()));
}

Point TouchOutsets::nearestIn(const Rect& bounds, Point point)
{
    // The upper limit is kept from falling below the lower one, as std::clamp requires, even for a
    // negative size.
    return Point(std::clamp(point.x, bounds.minX(), std::max(bounds.minX(), bounds.maxX())),
                 std::clamp(point.y, bounds.minY(), std::max(bounds.minY(), bounds.maxY())));
}

} // namespace platform::ui
