/*
 * Keeps a label's text and styling and turns them into measured rectangles and painted lines. The
 * setters only store a value and ask for a redraw; no layout is cached, so measuring and drawing
 * each lay the text out again from the current fields. Drawing runs from drawRect to the virtual
 * drawTextInRect, which picks a font with fittedFont, breaks the lines with layoutText and centres
 * them with textBand. drawnTextRect goes through the same three steps, so a change to one of the
 * two must be made in the other.
 */
#include "platform/ui/Label.h"

#include "platform/ui/Fonts.h"

#include <QPainter>

#include <cmath>

namespace platform::ui {

Label::Label(const Rect& frame) : View(frame), m_font(fonts::systemFont(17))
{
    setUserInteractionEnabled(false);
    setBackgroundColor(Qt::white);
}

void Label::setText(const QString& text)
{
    // Setting the same text again costs no redraw.
    if (m_text == text)
        return;
    m_text = text;
    setNeedsDisplay();
}

void Label::setFont(const QFont& font)
{
    m_font = font;
    setNeedsDisplay();
}

void Label::setTextColor(const QColor& color)
{
    m_textColor = color;
    setNeedsDisplay();
}

void Label::setHighlightedTextColor(const QColor& color)
{
    m_highlightedTextColor = color;
    setNeedsDisplay();
}

void Label::setHighlighted(bool highlighted)
{
    m_highlighted = highlighted;
    setNeedsDisplay();
}

void Label::setEnabled(bool enabled)
{
    m_enabled = enabled;
    setNeedsDisplay();
}

void Label::setTextAlignment(TextAlignment alignment)
{
    m_alignment = alignment;
    setNeedsDisplay();
}

void Label::setLineBreakMode(LineBreakMode mode)
{
    m_lineBreakMode = mode;
    setNeedsDisplay();
}

void Label::setNumberOfLines(int lines)
{
    m_numberOfLines = std::max(0, lines);
    setNeedsDisplay();
}

void Label::setShadowColor(const QColor& color)
{
    m_shadowColor = color;
    setNeedsDisplay();
}

void Label::setShadowOffset(Size offset)
{
    m_shadowOffset = offset;
    setNeedsDisplay();
}

void Label::setAdjustsFontSizeToFitWidth(bool on)
{
    m_adjustsFontSize = on;
    setNeedsDisplay();
}

void Label::setMinimumFontSize(double size)
{
    m_minimumFontSize = size;
    setNeedsDisplay();
}

// Shrinks only a single-line label with a positive width. The size falls by one until the text
// fits or the minimum is reached; without a set minimum the floor is 4, or the font's own size if
// smaller.
QFont Label::fittedFont(double width) const
{
    if (!m_adjustsFontSize || m_numberOfLines != 1 || width <= 0)
        return m_font;
    QFont f = m_font;
    double size = fonts::fontSize(f);
    const double minimum = m_minimumFontSize > 0 ? m_minimumFontSize : std::min(size, 4.0);
    while (size > minimum && textSize(m_text, f).width > width) {
        size -= 1;
        // The last step may pass the minimum, so it is held there: from 12.5 with a minimum of 12,
        // size becomes 11.5, 12 is set and the loop ends.
        f.setPixelSize(std::max(1, int(std::lround(std::max(size, minimum)))));
    }
    return f;
}

// Gives the text's size at the top left of the bounds, whatever the alignment; drawnTextRect gives
// the place it is painted.
Rect Label::textRectForBounds(const Rect& b, int lines) const
{
    const QFont f = fittedFont(b.width());
    const TextLines t = layoutText(m_text, f, b.width(), b.height(), lines, m_lineBreakMode);
    Size s = t.size;
    if (m_text.isEmpty())
        s = Size(0, 0);
    return Rect(b.x(), b.y(), std::min(s.width, b.width()), s.height);
}

// Measures with the full font, never the shrunk one. A single line ignores the width offered.
Size Label::sizeThatFits(Size size) const
{
    if (m_text.isEmpty())
        return Size(0, 0);
    if (m_numberOfLines == 1)
        return textSize(m_text, m_font);
    const double width = size.width > 0 ? size.width : 1e7;
    return layoutText(m_text, m_font, width, 0, m_numberOfLines, m_lineBreakMode).size;
}

void Label::drawRect(QPainter& painter, const Rect& rect)
{
    View::drawRect(painter, rect);
    drawTextInRect(painter, bounds());
}

namespace {
// The band of the bounds the lines are drawn in, centred vertically.
Rect textBand(const Rect& b, const TextLines& t)
{
    // Whole units keep the offset steady: 16 high in 21 gives 2, not 2.5. Text taller than the
    // bounds starts above them.
    return Rect(b.x(), b.y() + std::floor((b.height() - t.size.height) / 2), b.width(), t.size.height);
}
} // namespace

Rect Label::drawnTextRect(const Rect& b) const
{
    if (m_text.isEmpty())
        return Rect();
    const TextLines t = layoutText(m_text, fittedFont(b.width()), b.width(), b.height(), m_numberOfLines,
                                   m_lineBreakMode);
    const Rect band = textBand(b, t);
    // The widest line decides the width; centred, 60 in a band of 100 starts at 20, and in a band
    // of 0 at -30.
    double w = 0;
    for (double line : t.widths)
        w = std::max(w, line);
    double x = band.x();
    if (m_alignment == TextAlignment::Center)
        x = band.x() + (band.width() - w) / 2;
    else if (m_alignment == TextAlignment::Right)
        x = band.maxX() - w;
    const Rect drawn(x, band.y(), w, band.height());
    return m_lineBreakMode == LineBreakMode::Clip ? drawn.intersected(band) : drawn;
}

void Label::drawTextInRect(QPainter& painter, const Rect& b)
{
    if (m_text.isEmpty())
        return;
    const QFont f = fittedFont(b.width());
    const TextLines t = layoutText(m_text, f, b.width(), b.height(), m_numberOfLines, m_lineBreakMode);
    const Rect area = textBand(b, t);
    QColor color = m_textColor;
    // An unset highlight colour is invalid, so the normal one stays.
    if (m_highlighted && m_highlightedTextColor.isValid())
        color = m_highlightedTextColor;
    if (!m_enabled)
        color = QColor(color.red(), color.green(), color.blue(), color.alpha() / 2);
    const int lines = int(t.lines.size());
    // The shadow goes first so that the text covers it.
    if (m_shadowColor.isValid() && m_shadowColor.alpha() > 0)
        drawText(painter, m_text, f, m_shadowColor, area.offsetBy(m_shadowOffset.width, m_shadowOffset.height),
                 m_alignment, m_lineBreakMode, lines);
    drawText(painter, m_text, f, color, area, m_alignment, m_lineBreakMode, lines);
}

} // namespace platform::ui
