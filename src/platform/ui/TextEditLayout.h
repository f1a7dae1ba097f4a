#pragma once
// The lines of an editable text as drawn, with the text being composed in
// place at the caret: what an editable control draws, and where a point
// falls in it, where the caret goes and what lies above or below it all
// come from this one layout, so that a click lands where the text shows.
// Positions are those of the text without the composition; points are in
// the layout's own coordinates (its first line's top left at 0, 0).
#include "platform/ui/Geometry.h"
#include "platform/ui/Text.h"
#include "platform/ui/TextEditing.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <memory>

class QPainter;
class QTextLayout;

namespace platform::ui {

class TextEditLayout {
public:
    TextEditLayout();
    ~TextEditLayout();
    TextEditLayout(const TextEditLayout&) = delete;
    TextEditLayout& operator=(const TextEditLayout&) = delete;

    // Lays out `shown` (the text as drawn: bullets for a secure entry) with
    // `marked` composed at `markedAt`, on one line (`wrapWidth` 0) or
    // wrapped within `wrapWidth` at words as the controls' text wraps. Only
    // what changed is laid out again.
    void update(const QString& shown, const QString& marked, int markedAt, const QFont& font, double wrapWidth,
                TextAlignment alignment);

    int lineCount() const { return m_lines; }
    double lineHeight() const { return m_lineHeight; }
    // The width of the widest line (its natural width) and the lines' height.
    Size size() const;

    // The caret position nearest to a point.
    int positionAt(Point point) const;
    // The line a position's caret shows on, and the positions of a line's
    // ends (its end before a line break or a space it wraps at).
    int lineOf(int position) const;
    int lineStart(int line) const;
    int lineEnd(int line) const;
    // The position on a line nearest to `x`.
    int positionOnLine(int line, double x) const;
    // The caret stop next to a position to the left or the right on screen
    // (in right-to-left text, the one after or before it), over whole
    // characters as drawn.
    int positionLeftOf(int position) const;
    int positionRightOf(int position) const;
    // The caret at a position, or at the input method's cursor within the
    // composition when `inComposition`; 2 points wide.
    Rect caretRect(int position, bool inComposition = false, int compositionCursor = 0) const;
    // A caret (from caretRect()) reaching down as far as its line draws:
    // glyphs of a fallback font (Chinese in a Latin font) and the
    // composition's underline reach below the line height. An input method
    // puts its candidate window under this, clear of the composition.
    Rect caretLineRect(const Rect& caret) const;

    // Draws the text in the painter's font settings at `origin`, the
    // selection behind it and the composition underlined.
    void draw(QPainter& painter, Point origin, const QColor& color, TextRange selection) const;

    static constexpr double kCaretWidth = 2;
    static QColor caretColor() { return QColor(66, 107, 242); }
    static QColor selectionColor() { return QColor(180, 205, 250); }

private:
    int toLayout(int position) const;
    int toText(int layoutPosition) const;
    int lineAtLayoutPosition(int layoutPosition) const;
    void layOut();

    std::unique_ptr<QTextLayout> m_layout;
    QString m_shown;
    QString m_marked;
    int m_markedAt = 0;
    QFont m_font;
    double m_wrapWidth = -1;
    TextAlignment m_alignment = TextAlignment::Left;
    int m_lines = 0;
    double m_lineHeight = 0;
    double m_widest = 0;
};

} // namespace platform::ui
