/*
 * Keeps the colours and stops being set apart from those being painted. setupHighlightColor()
 * copies a matching pair across, and drawRect() reads only the copies, so setters alone change
 * nothing on screen.
 */
#include "modules/VideoPlayer/Controls/QMHighlightView.h"

#include <QLinearGradient>
#include <QPainter>

using namespace platform::ui;

QMHighlightView::QMHighlightView(const Rect& frame) : View(frame)
{
    setClipsToBounds(true);
}

void QMHighlightView::setHighlightColors(const std::optional<QList<QColor>>& colors)
{
    m_colors.clear();
    if (colors)
        m_colors = *colors;
}

void QMHighlightView::setupHighlightColor()
{
    // Set even when the pair is refused, so layoutSubviews() follows the bounds from the first
    // call on.
    m_layerMade = true;
    if (m_colors.isEmpty() || m_locations.isEmpty() || m_colors.size() != m_locations.size())
        return;
    m_layerFrame = bounds();
    m_layerColors = m_colors;
    m_layerLocations = m_locations;
    setNeedsDisplay();
}

void QMHighlightView::layoutSubviews()
{
    View::layoutSubviews();
    if (m_layerMade)
        m_layerFrame = bounds();
}

void QMHighlightView::drawRect(QPainter& painter, const Rect& rect)
{
    View::drawRect(painter, rect);
    if (m_layerColors.isEmpty() || m_layerFrame.size.width <= 0)
        return;
    const QRectF area(m_layerFrame.origin.x, m_layerFrame.origin.y, m_layerFrame.size.width, m_layerFrame.size.height);
    QLinearGradient gradient(area.left(), area.center().y(), area.right(), area.center().y());
    // QGradient ignores stops outside 0 to 1, so a stop of 1.2 is moved to 1 to keep its colour.
    for (int i = 0; i < m_layerColors.size(); ++i)
        gradient.setColorAt(std::clamp(m_layerLocations[i], 0.0, 1.0), m_layerColors[i]);
    painter.fillRect(area, gradient);
}
