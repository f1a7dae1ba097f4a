/*
 * Breaks text into lines, measures it and paints it. Measuring with a constraint and drawing both
 * go through layoutText(), so the size reported and the lines painted come from the same rules.
 * Two caches save repeated work: one keeps finished layouts, the other keeps glyphs already shaped
 * for single lines. drawText() takes its lines from the first and hands each to drawLine(), which
 * uses the second when kept glyphs can stand for the text and otherwise lets the painter draw the
 * string.
 */
#include "platform/ui/Text.h"

#include "platform/ui/Fonts.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QPainter>
#include <QTextLayout>
#include <QTextOption>

#include <cmath>
#include <limits>
#include <mutex>
#include <optional>
#include <unordered_map>

namespace platform::ui {

namespace {
// The wrapping modes and Clip fall to ElideNone; computeLayout() then tells Clip apart itself.
Qt::TextElideMode elideFor(LineBreakMode mode)
{
    switch (mode) {
    case LineBreakMode::HeadTruncation:
        return Qt::ElideLeft;
    case LineBreakMode::MiddleTruncation:
        return Qt::ElideMiddle;
    case LineBreakMode::TailTruncation:
        return Qt::ElideRight;
    default:
        return Qt::ElideNone;
    }
}

QString normalised(const QString& text)
{
    QString t = text;
    // Must come before the next replacement, which would otherwise leave a stray carriage return
    // at the end of each line. "a\r\nb" becomes three characters, so positions in the layout refer
    // to this text and not to the original.
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}
} // namespace

namespace {
// Lays out the whole text first and then decides how many lines may stay, which is how it knows
// whether something was cut. Empty text yields no lines, but lineHeight is still filled in.
TextLines computeLayout(const QString& text, const QFont& font, double maxWidth, double maxHeight, int maxLines,
                        LineBreakMode mode)
{
    TextLines out;
    out.lineHeight = fonts::lineHeight(font);
    if (text.isEmpty())
        return out;
    const double inf = std::numeric_limits<double>::infinity();
    // Zero, a negative number and NaN all mean no limit; written as a negated test so that NaN is
    // caught as well.
    if (!(maxWidth > 0))
        maxWidth = inf;
    if (!(maxHeight > 0))
        maxHeight = inf;
    const QString t = normalised(text);
    QFontMetricsF metrics(font);

    QTextLayout layout(t, font);
    QTextOption option;
    option.setWrapMode(mode == LineBreakMode::CharacterWrap ? QTextOption::WrapAnywhere
                                                            : QTextOption::WrapAtWordBoundaryOrAnywhere);
    layout.setTextOption(option);
    layout.beginLayout();
    struct Piece {
        int start;
        int length;
        double width;
    };
    std::vector<Piece> pieces;
    // The line breaker gets a large finite width in place of infinity.
    const double layoutWidth = std::isinf(maxWidth) ? 1e7 : maxWidth;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        // The width has to be set before the next createLine() call, since it decides where this
        // line ends and the next one starts.
        line.setLineWidth(layoutWidth);
        pieces.push_back({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    layout.endLayout();

    int allowed = int(pieces.size());
    if (maxLines > 0)
        allowed = std::min(allowed, maxLines);
    // With a height of 50 and lines of 20, two lines fit. The small addition keeps a height that
    // misses a whole number of lines by rounding alone, such as 59.99999, at three. One line is
    // allowed even when the height is less than that.
    if (!std::isinf(maxHeight) && out.lineHeight > 0)
        allowed = std::min(allowed, std::max(1, int(std::floor(maxHeight / out.lineHeight + 1e-6))));
    allowed = std::max(allowed, pieces.empty() ? 0 : 1);
    out.truncated = allowed < int(pieces.size());

    double widest = 0;
    for (int i = 0; i < allowed; ++i) {
        const Piece& p = pieces[size_t(i)];
        // Positions index the normalised text. The separator that ended the line belongs to its
        // piece and is cut off here.
        QString s = t.mid(p.start, p.length);
        while (!s.isEmpty() && (s.back() == QChar::LineSeparator))
            s.chop(1);
        double w = p.width;
        const bool last = i == allowed - 1;
        if (last && out.truncated) {
            // The last visible line carries the rest of the text, cut to fit.
            QString rest = t.mid(p.start);
            rest.replace(QChar::LineSeparator, QLatin1Char(' '));
            const Qt::TextElideMode elide = elideFor(mode);
            // Elision applies to everything from this line's start to the end of the text, with
            // breaks turned into spaces. Clip keeps all of that and leaves the cutting to
            // drawText(); the wrapping modes keep just the piece that fitted.
            if (elide != Qt::ElideNone)
                s = metrics.elidedText(rest, elide, std::isinf(maxWidth) ? 1e7 : maxWidth);
            else if (mode == LineBreakMode::Clip)
                s = rest;
            w = metrics.horizontalAdvance(s);
        }
        s.replace(QChar::LineSeparator, QString());
        out.lines.push_back(s);
        // Capped at the limit so that a clipped line, whose text can be far wider, is not pushed
        // out past the left edge when centred or right-aligned.
        out.widths.push_back(std::min(w, maxWidth));
        widest = std::max(widest, std::min(w, maxWidth));
    }
    // Rounded up so that the box is never smaller than its text: three lines of 14.4 make 43.2,
    // reported as 44.
    out.size = Size(std::ceil(widest), std::ceil(out.lineHeight * double(out.lines.size())));
    return out;
}

// Results kept for their key, bounded by dropping everything when full;
// any thread (one lock). Never destroyed (see shared()).
template<typename Key, typename Value, typename Hash>
class KeptUntilFull {
public:
    // Returns a copy, because another thread may clear the map as soon as the lock is released.
    std::optional<Value> find(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_values.find(key);
        if (it == m_values.end())
            return std::nullopt;
        return it->second;
    }

    // Empties the map before adding once it holds kLimit entries, so it never grows past that. If
    // two threads worked out the same key, emplace() leaves the first value in place.
    void keep(Key key, const Value& value)
    {
        std::lock_guard lock(m_mutex);
        if (m_values.size() >= kLimit)
            m_values.clear();
        m_values.emplace(std::move(key), value);
    }

private:
    static constexpr std::size_t kLimit = 2048;
    std::mutex m_mutex;
    std::unordered_map<Key, Value, Hash> m_values;
};

// Layouts already made: a label asks for the same one at every paint until
// its text, font or size changes.
struct LayoutKey {
    // The key holds every argument that computeLayout() receives. A new argument that affects the
    // result must be added here and to the hash, or layouts made for different values would be
    // mixed up.
    QString text;
    QFont font;
    double maxWidth;
    double maxHeight;
    int maxLines;
    LineBreakMode mode;
    friend bool operator==(const LayoutKey&, const LayoutKey&) = default;
};
struct LayoutKeyHash {
    std::size_t operator()(const LayoutKey& k) const
    {
        return qHashMulti(0, k.text, k.font, k.maxWidth, k.maxHeight, k.maxLines, int(k.mode));
    }
};
using LayoutCache = KeptUntilFull<LayoutKey, TextLines, LayoutKeyHash>;

LayoutCache& layoutCache()
{
    // Never destroyed: fonts must not outlive the application's font
    // database at exit.
    static auto* cache = new LayoutCache;
    return *cache;
}

// A line of text shaped once into glyphs: drawing them gives the pixels of
// drawing the text, which shapes it anew at every paint. With the place of
// the line's baseline in its layout.
struct ShapedLine {
    QList<QGlyphRun> runs;
    double x = 0;
    double ascent = 0;
};
// Colour is not part of the key: glyph runs carry none, and the painter's pen supplies it when
// they are drawn.
struct ShapedKey {
    QString text;
    QFont font;
    friend bool operator==(const ShapedKey&, const ShapedKey&) = default;
};
struct ShapedKeyHash {
    std::size_t operator()(const ShapedKey& k) const { return qHashMulti(0, k.text, k.font); }
};
using ShapedLineCache = KeptUntilFull<ShapedKey, ShapedLine, ShapedKeyHash>;

ShapedLineCache& shapedLineCache()
{
    // Never destroyed, as the layouts.
    static auto* cache = new ShapedLineCache;
    return *cache;
}

// Whether a line drawn from its kept glyphs gives the pixels of drawing the
// text: left to right, in a font sized in pixels (not by the device's
// resolution), without lines drawn along the text, and with no character
// that a layout places otherwise than a single drawn line (tabs, breaks,
// right-to-left text, direction marks).
bool drawsFromGlyphs(const QPainter& painter, const QString& text, const QFont& font)
{
    // pixelSize() is -1 for a font set in points, so such fonts take the plain route.
    if (painter.layoutDirection() != Qt::LeftToRight || font.pixelSize() <= 0 || font.underline()
        || font.overline() || font.strikeOut())
        return false;
    for (const QChar c : text) {
        if (c.unicode() < 0x20 || c.unicode() == 0x7f)
            return false;
        switch (c.direction()) {
        case QChar::DirR:
        case QChar::DirAL:
        case QChar::DirB:
        case QChar::DirS:
        case QChar::DirLRE:
        case QChar::DirLRO:
        case QChar::DirRLE:
        case QChar::DirRLO:
        case QChar::DirPDF:
        case QChar::DirLRI:
        case QChar::DirRLI:
        case QChar::DirFSI:
        case QChar::DirPDI:
            return false;
        default:
            break;
        }
    }
    return true;
}

// Draws one line of text with its baseline's left end at `baseline`, in
// the painter's font.
void drawLine(QPainter& painter, const QPointF& baseline, const QString& text)
{
    const QFont font = painter.font();
    if (!drawsFromGlyphs(painter, text, font)) {
        painter.drawText(baseline, text);
        return;
    }
    ShapedKey key{text, font};
    ShapedLineCache& cache = shapedLineCache();
    std::optional<ShapedLine> shaped = cache.find(key);
    if (!shaped) {
        QTextLayout layout(text, font);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        // Wide enough that the text stays on the single line created here.
        line.setLineWidth(std::numeric_limits<int>::max() / 2);
        layout.endLayout();
        shaped = ShapedLine{layout.glyphRuns(), line.x(), line.ascent()};
        cache.keep(std::move(key), *shaped);
    }
    // Glyph positions count from the layout's origin, not from the baseline, so the line's own
    // offset is taken off. For a baseline at (10, 30) with x 0 and ascent 12, the runs are drawn
    // from (10, 18).
    const QPointF origin(baseline.x() - shaped->x, baseline.y() - shaped->ascent);
    for (const QGlyphRun& run : shaped->runs)
        painter.drawGlyphRun(origin, run);
}
} // namespace

// The layout is computed without holding the cache's lock, so a long text does not hold up other
// threads; at worst two of them do the same work.
TextLines layoutText(const QString& text, const QFont& font, double maxWidth, double maxHeight, int maxLines,
                     LineBreakMode mode)
{
    LayoutKey key{text, font, maxWidth, maxHeight, maxLines, mode};
    LayoutCache& cache = layoutCache();
    if (std::optional<TextLines> kept = cache.find(key))
        return *kept;
    TextLines out = computeLayout(text, font, maxWidth, maxHeight, maxLines, mode);
    cache.keep(std::move(key), out);
    return out;
}

// Measures the text as one line, with each newline counted as a space. Empty text still has the
// height of a line, so a field does not collapse when it is cleared.
Size textSize(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return Size(0, fonts::lineHeight(font));
    QFontMetricsF m(font);
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return Size(std::ceil(m.horizontalAdvance(t)), fonts::lineHeight(font));
}

// Passes 0 as the line limit, which means any number of lines. A width or height of 0 in the
// constraint likewise sets no limit.
Size textSize(const QString& text, const QFont& font, Size constraint, LineBreakMode mode)
{
    return layoutText(text, font, constraint.width, constraint.height, 0, mode).size;
}

Size textSizeForWidth(const QString& text, const QFont& font, double width, LineBreakMode mode)
{
    return layoutText(text, font, width, 0, 1, mode).size;
}

// Starts at the top of the rectangle and does not centre in height. Returns the size of the laid
// out text, which can exceed the rectangle's height because one line is always allowed.
Size drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& color, const Rect& rect,
              TextAlignment alignment, LineBreakMode mode, int maxLines)
{
    const TextLines lines = layoutText(text, font, rect.width(), rect.height(), maxLines, mode);
    painter.save();
    // Has to be set before drawLine(), which reads the font back from the painter for its cache
    // key.
    painter.setFont(font);
    painter.setPen(color);
    QFontMetricsF m(font);
    double y = rect.minY();
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        const double w = lines.widths[i];
        double x = rect.minX();
        // For a rectangle 200 wide and a line of 80, centring adds 60 to the left edge and right
        // alignment 120.
        if (alignment == TextAlignment::Center)
            x = rect.minX() + (rect.width() - w) / 2;
        else if (alignment == TextAlignment::Right)
            x = rect.maxX() - w;
        // Intersects with the clip already set, so the text cannot spill outside the caller's own
        // clip; restore() brings that one back.
        if (mode == LineBreakMode::Clip)
            painter.setClipRect(rect.toQt(), Qt::IntersectClip);
        // y is the top of the line while drawLine() wants the baseline, hence the ascent.
        drawLine(painter, QPointF(x, y + m.ascent()), lines.lines[i]);
        y += lines.lineHeight;
    }
    painter.restore();
    return lines.size;
}

} // namespace platform::ui
