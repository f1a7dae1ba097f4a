/*
 * Draws a label's text inside insets, by handing the base class a smaller rectangle.
 */
#include "Class/View/CustomView/CustomLabel.h"

using namespace platform::ui;

void CustomLabel::setTextInsets(const EdgeInsets& insets)
{
    m_textInsets = insets;
    setNeedsDisplay();
}

void CustomLabel::drawTextInRect(QPainter& painter, const Rect& rect)
{
    // Insets of 10 all round turn 100 by 40 into 80 by 20.
    const Rect inner(rect.x() + m_textInsets.left, rect.y() + m_textInsets.top,
                     rect.width() - m_textInsets.left - m_textInsets.right,
                     rect.height() - m_textInsets.top - m_textInsets.bottom);
    Label::drawTextInRect(painter, inner);
}
