/*
 * Keeps a text and draws it wrapped into a rectangle, with make as the short way to a label
 * already placed in its parent.
 */
#include "Class/View/VideoViews/PosterLabel.h"

#include "platform/ui/Fonts.h"

using namespace platform::ui;

PosterLabel::PosterLabel(const Rect& frame) : View(frame), m_font(fonts::systemFont(16))
{
}

PosterLabel* PosterLabel::make(View* parent, const Rect& frame, const QFont& font, const QColor& colour)
{
    auto* label = new PosterLabel(frame);
    label->setFont(font);
    label->setAlignment(TextAlignment::Left);
    label->setBackgroundColor(Qt::transparent);
    label->setTextColor(colour);
    parent->addSubview(label);
    return label;
}

// Only a new text asks for a redraw; a font, colour or alignment set later shows at the next one.
void PosterLabel::setText(const QString& text)
{
    m_text = text;
    setNeedsDisplay();
}

double PosterLabel::getTextHeight() const
{
    if (m_text.isEmpty())
        return 0;
    // Measured against the current frame, so the frame and font must be set first.
    return textSize(m_text, m_font, frame().size, LineBreakMode::WordWrap).height;
}

void PosterLabel::drawRect(QPainter& painter, const Rect& rect)
{
    View::drawRect(painter, rect);
    if (m_text.isEmpty())
        return;
    const Rect box(m_textOrigin, frame().size);
    drawText(painter, m_text, m_font, m_textColor, box, m_alignment, LineBreakMode::TailTruncation);
}
