#pragma once
// A drawing that stays the same, kept as device pixels and drawn again by
// copying them: filling and stroking paths costs far more than copying the
// pixels they give, and a view over a moving page is drawn again at every
// step of the page.
//
// The copy gives exactly the pixels of the drawing in place. The pixels are
// made in the device rows the drawing covers and at its place within a
// device pixel across (a gradient is worked out from device rows, and made
// elsewhere some rows would round differently); and a drawing of several
// see-through layers (a border over a fill) is kept as one KeptDrawing per
// layer, drawn in turn, so that each layer blends onto what is under it as
// it does in place.
//
// The pixels are made the second time a drawing is asked at one place
// (device transform, area and painter hints) in a row, so that a drawing
// that moves or scales at every frame (an alert bouncing in) is drawn in
// place and nothing is kept for it. Drawn in place too: under a rotation,
// a see-through painter or another composition mode.
#include <QImage>
#include <QPainter>
#include <QPoint>
#include <QRectF>
#include <QTransform>

#include <functional>

namespace platform::ui {

class KeptDrawing {
public:
    // Draws `drawing`, which paints within `area` (in the painter's
    // coordinates), in place or from the kept pixels.
    void draw(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& drawing);
    // Forgets the pixels (the drawing changed).
    void clear();
    bool holdsPixels() const { return !m_pixels.isNull(); }

private:
    struct Place {
        QTransform transform;
        QRectF area;
        QPainter::RenderHints hints;
        bool operator==(const Place& other) const;
    };
    void make(const QPainter& painter, const Place& place, const std::function<void(QPainter&)>& drawing);

    Place m_lastPlace;
    bool m_placeSeen = false;
    QImage m_pixels;
    // The device pixel of the kept pixels' top left corner.
    QPoint m_at;
};

} // namespace platform::ui
