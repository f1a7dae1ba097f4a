#pragma once
// A view that draws its text itself. With automatic line breaking it splits
// the text into its wrapped lines, sizes its height to the lines that carry
// text (blank lines take no room) and draws them one under the other with a
// fixed space between; otherwise it draws the whole text into a rectangle
// like a multi-line label. The focus layout (`bFocusUsed`) places the label
// so that its first line ends at x = 286 of the superview. Main thread only.
#include "platform/ui/Text.h"
#include "platform/ui/View.h"

#include <QStringList>

#include <optional>

class QVLabel : public platform::ui::View {
    Q_OBJECT
public:
    explicit QVLabel(const platform::ui::Rect& frame = platform::ui::Rect());

    QString getText() const { return m_text; }
    QString text() const { return m_text; }
    // What it reads out: its text, as a kit label's.
    QString accessibleText() const override { return m_text; }
    // Splits again only for a different text (and with autoBreakLine);
    // redraws in every case.
    void setText(const QString& text);

    QColor textColor() const { return m_textColor; }
    void setTextColor(const QColor& c) { m_textColor = c; }
    QFont font() const { return m_font; }
    void setFont(const QFont& f) { m_font = f; }
    platform::ui::TextAlignment alignment() const { return m_alignment; }
    void setAlignment(platform::ui::TextAlignment a) { m_alignment = a; }
    bool autoBreakLine() const { return m_autoBreakLine; }
    void setAutoBreakLine(bool on) { m_autoBreakLine = on; }
    unsigned lineSpace() const { return m_lineSpace; }
    void setLineSpace(unsigned space) { m_lineSpace = space; }
    platform::ui::LineBreakMode lineBreakMode() const { return m_lineBreakMode; }
    void setLineBreakMode(platform::ui::LineBreakMode m) { m_lineBreakMode = m; }
    platform::ui::Point textOrigin() const { return m_textOrigin; }
    void setTextOrigin(platform::ui::Point p) { m_textOrigin = p; }
    bool bFocusUsed() const { return m_bFocusUsed; }
    void setBFocusUsed(bool on) { m_bFocusUsed = on; }
    bool bReLayout() const { return m_bReLayout; }
    void setBReLayout(bool on) { m_bReLayout = on; }
    // Null (no split yet) differs from empty.
    const std::optional<QStringList>& lines() const { return m_lines; }
    void setLines(const std::optional<QStringList>& lines) { m_lines = lines; }
    double lineHeight() const { return m_lineHeight; }

    void adjustFrame();
    int getRealLineCnt() const;
    double getTextHeight() const;

    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;

private:
    QString m_text;
    bool m_hasText = false;
    QColor m_textColor = Qt::black;
    QFont m_font;
    platform::ui::TextAlignment m_alignment = platform::ui::TextAlignment::Center;
    bool m_autoBreakLine = false;
    unsigned m_lineSpace = 10;
    platform::ui::LineBreakMode m_lineBreakMode = platform::ui::LineBreakMode::TailTruncation;
    platform::ui::Point m_textOrigin;
    bool m_bFocusUsed = false;
    bool m_bReLayout = false;
    std::optional<QStringList> m_lines;
    double m_lineHeight = 0;
};
