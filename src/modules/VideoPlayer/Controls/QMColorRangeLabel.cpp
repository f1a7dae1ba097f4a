/*
 * Draws a line of text as three runs, before, inside and after the coloured range, each starting
 * where the last one ended. The range is checked against the text at drawing time, because the
 * text can change after setStringColor().
 */
#include "modules/VideoPlayer/Controls/QMColorRangeLabel.h"

#include <QFontMetricsF>
#include <QPainter>

using namespace platform::ui;

QMColorRangeLabel::QMColorRangeLabel(const Rect& frame) : Label(frame)
{
    setNumberOfLines(1);
}

void QMColorRangeLabel::setStringColor(const QColor& color, int start, int length)
{
    m_color = color;
    // Only negative values are corrected; a range running past the end is cut by mid().
    m_start = std::max(0, start);
    m_length = std::max(0, length);
    setNeedsDisplay();
}

QString QMColorRangeLabel::coloredText() const
{
    return m_length > 0 ? text().mid(m_start, m_length) : QString();
}

void QMColorRangeLabel::drawTextInRect(QPainter& painter, const Rect& b)
{
    const QString all = text();
    if (m_length <= 0 || m_start >= all.size() || all.isEmpty()) {
        Label::drawTextInRect(painter, b);
        return;
    }
    const QFontMetricsF metrics(font());
    // With "12:34", start 0 and length 2, the parts are "", "12" and ":34".
    const QString parts[3] = {all.left(m_start), all.mid(m_start, m_length), all.mid(m_start + m_length)};
    const QColor colours[3] = {textColor(), m_color, textColor()};
    const double total = metrics.horizontalAdvance(all);
    double x = b.x();
    if (textAlignment() == TextAlignment::Center)
        x += (b.width() - total) / 2;
    else if (textAlignment() == TextAlignment::Right)
        x += b.width() - total;
    // drawText() takes the baseline: a height of 20 with metrics 16 high and an ascent of 12 gives
    // 2 + 12 = 14.
    const double baseline = b.y() + (b.height() - metrics.height()) / 2 + metrics.ascent();
    painter.save();
    painter.setFont(font());
    for (int i = 0; i < 3; ++i) {
        if (parts[i].isEmpty())
            continue;
        painter.setPen(colours[i]);
        painter.drawText(QPointF(x, baseline), parts[i]);
        x += metrics.horizontalAdvance(parts[i]);
    }
    painter.restore();
}
