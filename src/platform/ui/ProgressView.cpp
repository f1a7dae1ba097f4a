/*
 * Keeps the progress within 0 to 1 and paints it as a bar that fills from the left edge. drawRect
 * works out the filled part afresh from the bounds on every paint, so a resize needs no extra
 * bookkeeping here.
 */
#include "platform/ui/ProgressView.h"

#include <QPainter>
#include <QPainterPath>

namespace platform::ui {

ProgressView::ProgressView(ProgressViewStyle style) : View(Rect(0, 0, 150, 9)), m_style(style)
{
    setBackgroundColor(QColor());
    setUserInteractionEnabled(false);
}

ProgressView::ProgressView(const Rect& frame) : View(frame), m_style(ProgressViewStyle::Default)
{
    setBackgroundColor(QColor());
    setUserInteractionEnabled(false);
}

void ProgressView::setProgress(double progress, bool)
{
    m_progress = std::clamp(progress, 0.0, 1.0);
    setNeedsDisplay();
}

void ProgressView::drawRect(QPainter& painter, const Rect& rect)
{
    View::drawRect(painter, rect);
    const Rect b = bounds();
    // Only the width scales with the progress: at 0.4, a bar 150 wide is filled for 60.
    const Rect filled(b.x(), b.y(), b.width() * m_progress, b.height());
    if (!m_trackImage.isNull())
        m_trackImage.draw(painter, b);
    if (!m_progressImage.isNull()) {
        if (filled.width() > 0)
            m_progressImage.draw(painter, filled);
        if (!m_trackImage.isNull())
            return;
    }
    // Half the height makes the ends semicircles (4.5 for the default height of 9); Bar gets
    // square corners.
    const double radius = m_style == ProgressViewStyle::Bar ? 0 : b.height() / 2;
    if (m_trackImage.isNull()) {
        QPainterPath track;
        track.addRoundedRect(b.toQt(), radius, radius);
        painter.fillPath(track, m_trackTint);
    }
    if (m_progressImage.isNull() && filled.width() > 0) {
        QPainterPath bar;
        bar.addRoundedRect(filled.toQt(), radius, radius);
        painter.fillPath(bar, m_progressTint);
    }
}

} // namespace platform::ui
