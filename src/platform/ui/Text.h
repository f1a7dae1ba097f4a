#pragma once
// Measuring and drawing text: the size of a text in a font, alone on one
// line or wrapped within a width, and drawing it into a rectangle with an
// alignment, a line limit and truncation of what does not fit.
#include "platform/ui/Geometry.h"

#include <QColor>
#include <QFont>
#include <QString>

#include <vector>

class QPainter;

namespace platform::ui {

enum class TextAlignment { Left, Center, Right, Justified, Natural };
enum class LineBreakMode { WordWrap, CharacterWrap, Clip, HeadTruncation, TailTruncation, MiddleTruncation };

struct TextLines {
    std::vector<QString> lines;
    std::vector<double> widths;
    double lineHeight = 0;
    bool truncated = false;
    Size size;  // whole points
};

// Lays a text out in lines no wider than `maxWidth` (wrapping at words, or at
// any character for CharacterWrap), at most `maxLines` lines (0 = any) and no
// taller than `maxHeight`; the last line shows the cut with an ellipsis in the
// truncation modes. A newline always starts a new line.
TextLines layoutText(const QString& text, const QFont& font, double maxWidth, double maxHeight, int maxLines,
                     LineBreakMode mode);

// Splits the text into the lines it wraps to within `width` (at word
// boundaries, anywhere inside a word that does not fit a line by itself, and
// at every line break). Each entry is the exact text of one line, with its
// trailing spaces and its line-break character; an empty line of the text is
// an entry holding only its line-break character. An empty text gives no lines.
std::vector<QString> splitTextIntoLines(const QString& text, const QFont& font, double width);

// The text with each line break as the layout engine breaks lines, one
// character for one, so that a layout's positions index the text (a
// carriage return before a line feed belongs to that line feed's break).
QString withLayoutLineBreaks(const QString& text);

// Size of the text on a single line.
Size textSize(const QString& text, const QFont& font);
// Size of the text wrapped within `constraint`.
Size textSize(const QString& text, const QFont& font, Size constraint,
              LineBreakMode mode = LineBreakMode::WordWrap);
// Size of the text on one line cut to `width`.
Size textSizeForWidth(const QString& text, const QFont& font, double width,
                      LineBreakMode mode = LineBreakMode::TailTruncation);

// Draws the text into the rectangle, from its top, and answers the size used.
Size drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& color, const Rect& rect,
              TextAlignment alignment = TextAlignment::Left, LineBreakMode mode = LineBreakMode::WordWrap,
              int maxLines = 0);

} // namespace platform::ui
