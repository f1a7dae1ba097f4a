#pragma once
// A label: text in a font and colour, aligned, on one or more lines, cut
// with an ellipsis where it does not fit, with an optional shadow. The text
// is centred vertically in the label.
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

namespace platform::ui {

class Label : public View {
    Q_OBJECT
public:
    explicit Label(const Rect& frame = Rect());

    QString text() const { return m_text; }
    void setText(const QString& text);
    QFont font() const { return m_font; }
    void setFont(const QFont& font);
    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& color);
    QColor highlightedTextColor() const { return m_highlightedTextColor; }
    void setHighlightedTextColor(const QColor& color);
    bool isHighlighted() const { return m_highlighted; }
    void setHighlighted(bool highlighted);
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    TextAlignment textAlignment() const { return m_alignment; }
    void setTextAlignment(TextAlignment alignment);
    LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(LineBreakMode mode);
    // 0 means as many lines as fit.
    int numberOfLines() const { return m_numberOfLines; }
    void setNumberOfLines(int lines);
    QColor shadowColor() const { return m_shadowColor; }
    void setShadowColor(const QColor& color);
    Size shadowOffset() const { return m_shadowOffset; }
    void setShadowOffset(Size offset);
    bool adjustsFontSizeToFitWidth() const { return m_adjustsFontSize; }
    void setAdjustsFontSizeToFitWidth(bool on);
    double minimumFontSize() const { return m_minimumFontSize; }
    void setMinimumFontSize(double size);

    // The rectangle the text takes within `bounds`, limited to `lines` lines.
    Rect textRectForBounds(const Rect& bounds, int lines) const;
    // Where the text's lines are drawn for `bounds` (none for no text): past
    // the bounds where they are narrower than the text and nothing cuts it,
    // as a zero width draws the text whole.
    Rect drawnTextRect(const Rect& bounds) const;
    Size sizeThatFits(Size size) const override;
    void drawRect(QPainter& painter, const Rect& rect) override;
    // Drawing of the text alone, for subclasses that draw around it.
    virtual void drawTextInRect(QPainter& painter, const Rect& rect);
    QString accessibleText() const override { return m_text; }

private:
    QFont fittedFont(double width) const;

    QString m_text;
    QFont m_font;
    QColor m_textColor = Qt::black;
    QColor m_highlightedTextColor;
    bool m_highlighted = false;
    bool m_enabled = true;
    TextAlignment m_alignment = TextAlignment::Left;
    LineBreakMode m_lineBreakMode = LineBreakMode::TailTruncation;
    int m_numberOfLines = 1;
    QColor m_shadowColor;
    Size m_shadowOffset{0, -1};
    bool m_adjustsFontSize = false;
    double m_minimumFontSize = 0;
};

} // namespace platform::ui
