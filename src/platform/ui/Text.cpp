#include "platform/ui/Text.h"

#include "platform/ui/Fonts.h"

#include <QFontMetricsF>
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
    t.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    t.replace(QLatin1Char('\n'), QChar::LineSeparator);
    return t;
}
} // namespace

namespace {
TextLines computeLayout(const QString& text, const QFont& font, double maxWidth, double maxHeight, int maxLines,
                        LineBreakMode mode)
{
    TextLines out;
    out.lineHeight = fonts::lineHeight(font);
    if (text.isEmpty())
        return out;
    const double inf = std::numeric_limits<double>::infinity();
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
    const double layoutWidth = std::isinf(maxWidth) ? 1e7 : maxWidth;
    for (;;) {
        QTextLine line = layout.createLine();
        if (!line.isValid())
            break;
        line.setLineWidth(layoutWidth);
        pieces.push_back({line.textStart(), line.textLength(), line.naturalTextWidth()});
    }
    layout.endLayout();

    int allowed = int(pieces.size());
    if (maxLines > 0)
        allowed = std::min(allowed, maxLines);
    if (!std::isinf(maxHeight) && out.lineHeight > 0)
        allowed = std::min(allowed, std::max(1, int(std::floor(maxHeight / out.lineHeight + 1e-6))));
    allowed = std::max(allowed, pieces.empty() ? 0 : 1);
    out.truncated = allowed < int(pieces.size());

    double widest = 0;
    for (int i = 0; i < allowed; ++i) {
        const Piece& p = pieces[size_t(i)];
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
            if (elide != Qt::ElideNone)
                s = metrics.elidedText(rest, elide, std::isinf(maxWidth) ? 1e7 : maxWidth);
            else if (mode == LineBreakMode::Clip)
                s = rest;
            w = metrics.horizontalAdvance(s);
        }
        s.replace(QChar::LineSeparator, QString());
        out.lines.push_back(s);
        out.widths.push_back(std::min(w, maxWidth));
        widest = std::max(widest, std::min(w, maxWidth));
    }
    out.size = Size(std::ceil(widest), std::ceil(out.lineHeight * double(out.lines.size())));
    return out;
}

// Layouts already made: a label asks for the same one at every paint until
// its text, font or size changes. Bounded by dropping everything when full.
class LayoutCache {
public:
    struct Key {
        QString text;
        QFont font;
        double maxWidth;
        double maxHeight;
        int maxLines;
        LineBreakMode mode;
        friend bool operator==(const Key&, const Key&) = default;
    };

    static LayoutCache& shared()
    {
        // Never destroyed: fonts must not outlive the application's font
        // database at exit.
        static auto* cache = new LayoutCache;
        return *cache;
    }

    std::optional<TextLines> find(const Key& key)
    {
        std::lock_guard lock(m_mutex);
        const auto it = m_layouts.find(key);
        if (it == m_layouts.end())
            return std::nullopt;
        return it->second;
    }

    void keep(Key key, const TextLines& lines)
    {
        std::lock_guard lock(m_mutex);
        if (m_layouts.size() >= kLimit)
            m_layouts.clear();
        m_layouts.emplace(std::move(key), lines);
    }

private:
    struct Hash {
        std::size_t operator()(const Key& k) const
        {
            return qHashMulti(0, k.text, k.font, k.maxWidth, k.maxHeight, k.maxLines, int(k.mode));
        }
    };
    static constexpr std::size_t kLimit = 2048;
    std::mutex m_mutex;
    std::unordered_map<Key, TextLines, Hash> m_layouts;
};
} // namespace

TextLines layoutText(const QString& text, const QFont& font, double maxWidth, double maxHeight, int maxLines,
                     LineBreakMode mode)
{
    LayoutCache::Key key{text, font, maxWidth, maxHeight, maxLines, mode};
    LayoutCache& cache = LayoutCache::shared();
    if (std::optional<TextLines> kept = cache.find(key))
        return *kept;
    TextLines out = computeLayout(text, font, maxWidth, maxHeight, maxLines, mode);
    cache.keep(std::move(key), out);
    return out;
}

Size textSize(const QString& text, const QFont& font)
{
    if (text.isEmpty())
        return Size(0, fonts::lineHeight(font));
    QFontMetricsF m(font);
    QString t = text;
    t.replace(QLatin1Char('\n'), QLatin1Char(' '));
    return Size(std::ceil(m.horizontalAdvance(t)), fonts::lineHeight(font));
}

Size textSize(const QString& text, const QFont& font, Size constraint, LineBreakMode mode)
{
    return layoutText(text, font, constraint.width, constraint.height, 0, mode).size;
}

Size textSizeForWidth(const QString& text, const QFont& font, double width, LineBreakMode mode)
{
    return layoutText(text, font, width, 0, 1, mode).size;
}

Size drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& color, const Rect& rect,
              TextAlignment alignment, LineBreakMode mode, int maxLines)
{
    const TextLines lines = layoutText(text, font, rect.width(), rect.height(), maxLines, mode);
    painter.save();
    painter.setFont(font);
    painter.setPen(color);
    QFontMetricsF m(font);
    double y = rect.minY();
    for (size_t i = 0; i < lines.lines.size(); ++i) {
        const double w = lines.widths[i];
        double x = rect.minX();
        if (alignment == TextAlignment::Center)
            x = rect.minX() + (rect.width() - w) / 2;
        else if (alignment == TextAlignment::Right)
            x = rect.maxX() - w;
        if (mode == LineBreakMode::Clip)
            painter.setClipRect(rect.toQt(), Qt::IntersectClip);
        painter.drawText(QPointF(x, y + m.ascent()), lines.lines[i]);
        y += lines.lineHeight;
    }
    painter.restore();
    return lines.size;
}

} // namespace platform::ui
