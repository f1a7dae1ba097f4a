#pragma once
// How far beyond its bounds a text control takes touches. A field or a
// text view drawn on a box larger than itself sets the box's margins here,
// so that a click anywhere in the box edits it; a press in that band places
// the caret as a press at the nearest point of the control's bounds would
// (left of a line its start, right of it its end, above or below the text
// on its first or last line shown).
#include "platform/ui/Geometry.h"

namespace platform::ui {

class TouchOutsets {
public:
    const EdgeInsets& insets() const { return m_insets; }
    void setInsets(const EdgeInsets& insets) { m_insets = insets; }
    // `bounds` grown by the outsets on each side.
    Rect around(const Rect& bounds) const;
    // How far `box` reaches beyond `frame` on each side (none where it
    // does not), both in the same view's coordinates: the outsets of a
    // control whose frame is `frame`, drawn on `box`.
    static EdgeInsets reaching(const Rect& frame, const Rect& box);
    // The point of `bounds` nearest to `point` (the point itself inside them).
    static Point nearestIn(const Rect& bounds, Point point);

private:
    EdgeInsets m_insets;
};

} // namespace platform::ui
