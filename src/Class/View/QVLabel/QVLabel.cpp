/*
 * Splits, measures and draws the label's text. With automatic breaking, setText calls adjustFrame,
 * which stores the lines, the line height and a new frame, and drawRect later works from those
 * stored values. The setters for font, space and breaking do not split again, so set them before
 * the text or call adjustFrame afterwards.
 */
#include "Class/View/QVLabel/QVLabel.h"

#include "platform/ui/Fonts.h"

#include <QPainter>
#include <QFontMetricsF>

using namespace platform::ui;

namespace {
bool startsWithBreak(const QString& line)
{
    return line.startsWith(QLatin1Char('\r')) || line.startsWith(QLatin1Char('\n'));
}
} // namespace

QVLabel::QVLabel(const Rect& frame) : View(frame), m_font(fonts::systemFont(16))
{
}

void QVLabel::setText(const QString& text)
{
    // The same text again only redraws; a null text differs from any text.
    const bool same = m_hasText && text == m_text && !text.isNull();
    if (!same) {
        m_text = text;
        m_hasText = !text.isNull();
        if (m_autoBreakLine)
            adjustFrame();
    }
    setNeedsDisplay();
}

int QVLabel::getRealLineCnt() const
{
    if (!m_lines)
        return 0;
    int n = 0;
    for (const QString& l : *m_lines)
        if (!startsWithBreak(l))
            ++n;
    return n;
}

double QVLabel::getTextHeight() const
{
    if (m_text.isEmpty())
        return 0;
    return textSize(m_text, m_font, frame().size).height;
}

void QVLabel::adjustFrame()
{
    const Rect f = frame();
    QStringList split;
    for (const QString& l : splitTextIntoLines(m_text, m_font, f.width()))
        split << l;
    // Stored before the count is taken, since getRealLineCnt reads m_lines.
    m_lines = split;
    const int n = getRealLineCnt();
    if (m_lines->isEmpty() || n == 0)
        return;
    m_lineHeight = textSize(m_lines->first(), m_font, Size(f.width(), 10000)).height;
    if (m_bFocusUsed) {
        const double w1 = QFontMetricsF(m_font).horizontalAdvance(m_lines->first());
        setFrame(m_bReLayout ? Rect(286 - w1, 40, f.width(), 59) : Rect(286 - w1, 72, f.width(), 27));
        return;
    }
    // Three text lines of height 20 with a space of 10 give 20 * 3 + 10 * 2 = 80.
    setFrame(Rect(f.origin, Size(f.width(), m_lineHeight * n + double(m_lineSpace) * (n - 1))));
}

void QVLabel::drawRect(QPainter& painter, const Rect& rect)
{
    View::drawRect(painter, rect);
    // A line space of 0 takes the whole-text path below, even with automatic breaking on.
    if (m_autoBreakLine && m_lineSpace != 0) {
        if (!m_lines || m_lines->isEmpty())
            return;
        painter.save();
        painter.setFont(m_font);
        painter.setPen(m_textColor);
        const QFontMetricsF metrics(m_font);
        double y = rect.minY();
        for (const QString& line : *m_lines) {
            if (startsWithBreak(line))
                continue;
            QString shown = line;
            while (!shown.isEmpty() && (shown.back() == QLatin1Char('\n') || shown.back() == QLatin1Char('\r')))
                shown.chop(1);
            // The painter takes the baseline, so the ascent is added to the line's top.
            painter.drawText(QPointF(0, y + metrics.ascent()), shown);
            y += m_bFocusUsed ? 32 : m_lineHeight + double(m_lineSpace);
        }
        painter.restore();
        return;
    }
    if (!m_text.isEmpty()) {
        const Rect box(m_textOrigin, frame().size);
        drawText(painter, m_text, m_font, m_textColor, box, m_alignment, m_lineBreakMode);
    }
}
