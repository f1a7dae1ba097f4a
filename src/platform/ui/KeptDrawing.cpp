#include "platform/ui/KeptDrawing.h"

#include <QPaintDevice>

#include <cmath>

namespace platform::ui {

namespace {
// Exact, unlike QRectF's own comparison: pixels made for one place are
// copied to that place only.
bool sameRect(const QRectF& a, const QRectF& b)
{
    return a.x() == b.x() && a.y() == b.y() && a.width() == b.width() && a.height() == b.height();
}

// The most device pixels kept pixels are made in (the rows above the
// drawing included): a drawing far down a long view is drawn in place.
constexpr qint64 kMostPixels = 4'000'000;
} // namespace

bool KeptDrawing::Place::operator==(const Place& other) const
{
    return transform == other.transform && sameRect(area, other.area) && hints == other.hints;
}

void KeptDrawing::draw(QPainter& painter, const QRectF& area, const std::function<void(QPainter&)>& drawing)
{
    const QTransform transform = painter.deviceTransform();
    const bool copyable = painter.device() && transform.type() <= QTransform::TxScale && transform.m11() > 0
        && transform.m22() > 0 && painter.opacity() == 1.0
        && painter.compositionMode() == QPainter::CompositionMode_SourceOver;
    if (!copyable) {
        drawing(painter);
        return;
    }
    const Place place{transform, area, painter.renderHints()};
    if (!m_placeSeen || !(place == m_lastPlace)) {
        m_lastPlace = place;
        m_placeSeen = true;
        m_pixels = QImage();
        drawing(painter);
        return;
    }
    if (m_pixels.isNull())
        make(painter, place, drawing);
    if (m_pixels.isNull()) {
        drawing(painter);
        return;
    }
    // Device pixels one to one.
    const double ratio = painter.device()->devicePixelRatio();
    painter.save();
    painter.resetTransform();
    painter.setRenderHint(QPainter::SmoothPixmapTransform, false);
    painter.drawImage(QPointF(m_at) / ratio, m_pixels);
    painter.restore();
}

void KeptDrawing::make(const QPainter& painter, const Place& place, const std::function<void(QPainter&)>& drawing)
{
    const QRectF device = place.transform.mapRect(place.area);
    const int left = int(std::floor(device.left()));
    const int top = int(std::floor(device.top()));
    const int right = int(std::ceil(device.right()));
    const int bottom = int(std::ceil(device.bottom()));
    if (right <= left || bottom <= top || top < 0 || qint64(right - left) * bottom > kMostPixels)
        return;
    // Made in the device's own rows, from the top, and cut to the
    // drawing's rows after.
    QImage rows(right - left, bottom, QImage::Format_ARGB32_Premultiplied);
    if (rows.isNull())
        return;
    rows.fill(Qt::transparent);
    {
        QPainter p(&rows);
        p.setRenderHints(place.hints);
        p.setPen(painter.pen());
        p.setBrush(painter.brush());
        p.setFont(painter.font());
        p.setTransform(place.transform * QTransform::fromTranslate(-left, 0));
        drawing(p);
    }
    m_pixels = rows.copy(0, top, right - left, bottom - top);
    m_pixels.setDevicePixelRatio(painter.device()->devicePixelRatio());
    m_at = QPoint(left, top);
}

void KeptDrawing::clear()
{
    m_placeSeen = false;
    m_pixels = QImage();
}

} // namespace platform::ui
