#pragma once
// The text view of the poster tiles and rank rows: the whole text drawn into
// the rectangle (textOrigin, frame size) in its font, colour and alignment,
// wrapped at words, the last visible line ending in an ellipsis.
//
// It stands in for the kit's line-drawn label until that label lands; it
// offers the same operations the tiles use (text, font, colour, alignment,
// text origin, getTextHeight) so that the swap is a change of type.
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

class PosterLabel : public platform::ui::View {
    Q_OBJECT
public:
    explicit PosterLabel(const platform::ui::Rect& frame = {});
    // A left-aligned label on a clear background, added to `parent`.
    static PosterLabel* make(platform::ui::View* parent, const platform::ui::Rect& frame, const QFont& font,
                             const QColor& colour);

    QString getText() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font) { m_font = font; }
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color) { m_textColor = color; }
    platform::ui::TextAlignment alignment() const { return m_alignment; }
    void setAlignment(platform::ui::TextAlignment alignment) { m_alignment = alignment; }
    platform::ui::Point textOrigin() const { return m_textOrigin; }
    void setTextOrigin(platform::ui::Point origin) { m_textOrigin = origin; }
    // The measured height of the whole text within the frame's size; 0 without text.
    double getTextHeight() const;

    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;
    QString accessibleText() const override { return m_text; }

private:
    QString m_text;
    QFont m_font;
    QColor m_textColor = Qt::black;
    platform::ui::TextAlignment m_alignment = platform::ui::TextAlignment::Center;
    platform::ui::Point m_textOrigin;
};
