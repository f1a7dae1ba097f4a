/*
 * Lays out an editable text through one QTextLayout, with the text being composed spliced in, and
 * answers from that layout where a point falls, where the caret goes and what is drawn. update()
 * stores the inputs and has layOut() rebuild the lines when one of them differs; the queries read
 * what it left. Callers count positions without the composition, so toLayout() and toText()
 * convert on the way in and out. Until the first update() there are no lines, and the queries that
 * need one fall back to 0 or a caret at the origin.
 */
#include "platform/ui/TextEditLayout.h"

#include "platform/ui/Fonts.h"

#include <QGlyphRun>
#include <QPainter>
#include <QRawFont>
#include <QTextLayout>
#include <QTextOption>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// Justified and Natural are set to the left as well.
Qt::Alignment editAlignment(TextAlignment alignment)
{
    switch (alignment) {
    case TextAlignment::Center:
        return Qt::AlignHCenter;
    case TextAlignment::Right:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}
} // namespace

TextEditLayout::TextEditLayout() : m_layout(std::make_unique<QTextLayout>()) {}

// Defined here because the unique_ptr needs the complete QTextLayout to delete it, and the header
// only declares that class.
TextEditLayout::~TextEditLayout() = default;

void TextEditLayout::update(const QString& shown, const QString& marked, int markedAt, const QFont& font,
                            double wrapWidth, TextAlignment alignment)
{
    // Even an empty text gets one line, so zero lines means nothing was laid out yet, and the
    // first call goes through whatever its arguments.
    if (m_lines > 0 && shown == m_shown && marked == m_marked && markedAt == m_markedAt && font == m_font
        && wrapWidth == m_wrapWidth && alignment == m_alignment)
        return;
    m_shown = shown;
    m_marked = marked;
    m_markedAt = std::clamp(markedAt, 0, int(shown.size()));
    m_font = font;
    m_wrapWidth = wrapWidth;
    m_alignment = alignment;
    layOut();
}

void TextEditLayout::layOut()
{
    // With "abcd" shown and "XY" composed at 2, the layout holds "abXYcd"; toLayout() and toText()
    // rely on this order.
    const QString all = m_shown.left(m_markedAt) + m_marked + m_shown.mid(m_markedAt);
    m_layout = std::make_unique<QTextLayout>(withLayoutLineBreaks(all), m_font);
    QTextOption option;
    const bool wraps = m_wrapWidth > 0;
    option.setWrapMode(wraps ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    // An unwrapped line is 1e7 wide, so centering or right alignment would put its text far out of
    // view.
    option.setAlignment(wraps ? editAlignment(m_alignment) : Qt::AlignLeft);
    m_layout->setTextOption(option);
    if (!m_marked.isEmpty()) {
        QTextLayout::FormatRange underline;
        underline.start = m_markedAt;
        underline.length = int(m_marked.size());
        underline.format.setFontUnderline(true);
        m_layout->setFormats({underline});
    }
    m_lineHeight = fonts::lineHeight(m_font);
    m_lines = 0;
    m_widest = 0;
    m_layout->beginLayout();
    for (;;) {
        QTextLine line = m_layout->createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(wraps ? m_wrapWidth : 1e7);
        // Lines are stacked at the font's fixed height, not at their own, so that positionAt() can
        // find a line by dividing; a taller fallback glyph does not push the next lines down.
        line.setPosition(QPointF(0, m_lines * m_lineHeight));
        m_widest = std::max(m_widest, line.naturalTextWidth());
        ++m_lines;
    }
    m_layout->endLayout();
}

Size TextEditLayout::size() const
{
    return Size(std::ceil(m_widest), m_lineHeight * std::max(1, m_lines));
}

// The position where the composition sits maps to after it. With "XY" composed at 2, position 1
// stays 1, 2 becomes 4 and 3 becomes 5.
int TextEditLayout::toLayout(int position) const
{
    return position < m_markedAt ? position : position + int(m_marked.size());
}

// Undoes toLayout(), and takes what falls inside the composition to the place it is composed at:
// with "XY" at 2, layout positions 2, 3 and 4 all give 2, and 5 gives 3.
int TextEditLayout::toText(int layoutPosition) const
{
    if (layoutPosition <= m_markedAt)
        return layoutPosition;
    const int markedEnd = m_markedAt + int(m_marked.size());
    return layoutPosition >= markedEnd ? layoutPosition - int(m_marked.size()) : m_markedAt;
}

int TextEditLayout::lineAtLayoutPosition(int layoutPosition) const
{
    if (m_lines == 0)
        return 0;
    // The last line that starts at or before the position: a position where
    // a wrapped line ends shows at the start of the next.
    for (int i = m_lines - 1; i > 0; --i)
        if (m_layout->lineAt(i).textStart() <= layoutPosition)
            return i;
    return 0;
}

int TextEditLayout::lineOf(int position) const
{
    return lineAtLayoutPosition(toLayout(position));
}

int TextEditLayout::lineStart(int line) const
{
    if (m_lines == 0)
        return 0;
    return toText(m_layout->lineAt(std::clamp(line, 0, m_lines - 1)).textStart());
}

int TextEditLayout::lineEnd(int line) const
{
    if (m_lines == 0)
        return 0;
    const QTextLine l = m_layout->lineAt(std::clamp(line, 0, m_lines - 1));
    int end = l.textStart() + l.textLength();
    const QString& text = m_layout->text();
    // Before the line's break, or before the space a wrapped line ends at.
    if (end > l.textStart() && end <= text.size()) {
        const QChar last = text[end - 1];
        // "ab cd" wrapped after its space has a first line from 0 to 3; its end becomes 2, since a
        // caret at 3 shows on the next line. The last line keeps its trailing space, as the caret
        // can stand after it.
        if (last == QChar::LineSeparator || (l.lineNumber() < m_lines - 1 && last.isSpace()))
            --end;
    }
    return toText(end);
}

int TextEditLayout::positionOnLine(int line, double x) const
{
    if (m_lines == 0)
        return 0;
    const QTextLine l = m_layout->lineAt(std::clamp(line, 0, m_lines - 1));
    int p = l.xToCursor(x, QTextLine::CursorBetweenCharacters);
    // A click past a line's end stays on that line, before its break.
    const int end = l.textStart() + l.textLength();
    // This index is also where the next line starts, and lineAtLayoutPosition() would show the
    // caret there.
    if (p == end && l.lineNumber() < m_lines - 1)
        return std::min(toText(p), lineEnd(l.lineNumber()));
    return toText(p);
}

int TextEditLayout::positionLeftOf(int position) const
{
    return toText(m_layout->leftCursorPosition(toLayout(position)));
}

int TextEditLayout::positionRightOf(int position) const
{
    return toText(m_layout->rightCursorPosition(toLayout(position)));
}

int TextEditLayout::positionAt(Point point) const
{
    if (m_lines == 0 || m_lineHeight <= 0)
        return 0;
    const int line = std::clamp(int(std::floor(point.y / m_lineHeight)), 0, m_lines - 1);
    return positionOnLine(line, point.x);
}

Rect TextEditLayout::caretRect(int position, bool inComposition, int compositionCursor) const
{
    if (m_lines == 0)
        return Rect(0, 0, kCaretWidth, m_lineHeight);
    // toLayout() cannot name a place inside the composition, so its cursor is counted from where
    // the composition starts.
    int at = inComposition ? m_markedAt + std::clamp(compositionCursor, 0, int(m_marked.size())) : toLayout(position);
    at = std::clamp(at, 0, int(m_layout->text().size()));
    const QTextLine line = m_layout->lineAt(lineAtLayoutPosition(at));
    const double x = line.cursorToX(at);
    return Rect(x, line.y(), kCaretWidth, m_lineHeight);
}

Rect TextEditLayout::caretLineRect(const Rect& caret) const
{
    if (m_lines == 0 || m_lineHeight <= 0)
        return caret;
    // caretRect() put the caret at a multiple of the line height, so the division gives back its
    // line; rounding absorbs floating-point error that truncation would turn into the line above.
    const QTextLine line = m_layout->lineAt(std::clamp(int(std::lround(caret.y() / m_lineHeight)), 0, m_lines - 1));
    // Starts from what the line height leaves under the baseline, so the result is never shorter
    // than the line. With a height of 20 and an ascent of 15 that is 5; a run whose font descends
    // 7 makes the rectangle 22 high.
    double below = m_lineHeight - line.ascent();
    for (const QGlyphRun& run : line.glyphRuns()) {
        const QRawFont font = run.rawFont();
        below = std::max({below, font.descent(), font.underlinePosition() + font.lineThickness()});
    }
    return Rect(caret.x(), caret.y(), caret.width(), std::ceil(line.ascent() + below));
}

void TextEditLayout::draw(QPainter& painter, Point origin, const QColor& color, TextRange selection) const
{
    QList<QTextLayout::FormatRange> selections;
    if (selection.length > 0) {
        QTextLayout::FormatRange range;
        range.start = toLayout(selection.location);
        // Both ends are converted separately, so a selection that spans the composition covers it
        // too: 1 to 3 around "XY" at 2 becomes 1 to 5.
        range.length = toLayout(selection.end()) - range.start;
        range.format.setBackground(selectionColor());
        range.format.setForeground(color);
        selections.push_back(range);
    }
    painter.save();
    painter.setPen(color);
    m_layout->draw(&painter, origin.toQt(), selections);
    painter.restore();
}

} // namespace platform::ui
