/*
 * Builds a QFont from a requested face name by choosing a substitute family and reading weight and
 * slant out of the name. The named and the system fonts all go through make(), which sets the size
 * and the Chinese fallback. The two measuring functions take any QFont, not just those built here.
 */
#include "platform/ui/Fonts.h"

#include <QFontMetricsF>
#include <QStringList>

#include <cmath>

namespace platform::ui::fonts {

namespace {
const QString kCjk = QStringLiteral("Noto Sans CJK SC");
const QString kCjkSerif = QStringLiteral("Noto Serif CJK SC");
const QString kSans = QStringLiteral("Liberation Sans");
const QString kSerif = QStringLiteral("Liberation Serif");
const QString kMono = QStringLiteral("Liberation Mono");

bool startsWithAny(const QString& s, std::initializer_list<const char*> prefixes)
{
    for (const char* p : prefixes)
        if (s.startsWith(QLatin1String(p)))
            return true;
    return false;
}

QFont make(const QString& family, double size, bool bold, bool italic)
{
    QFont f;
    QStringList families{family};
    if (family != kCjk)
        families << kCjk;
    f.setFamilies(families);
    // Qt takes whole pixel sizes above zero, so 12.5 becomes 13 and 0.3 is raised to 1.
    f.setPixelSize(std::max(1, int(std::lround(size))));
    f.setBold(bold);
    f.setItalic(italic);
    f.setStyleStrategy(QFont::PreferAntialias);
    return f;
}
} // namespace

QString substituteFamily(const QString& name)
{
    const QString n = name.toLower();
    // Must come before the next test, whose bare "st" prefix would also take "STSong" and give it
    // the sans face.
    if (startsWithAny(n, {"stsong", "stkaiti", "stfangsong", "songti", "kaiti", "fangsong", "simsun"}))
        return kCjkSerif;
    if (startsWithAny(n, {"st", "heiti", "hiragino", "pingfang", "fz", "hannotate", "microsoft yahei",
                          "simhei", "noto sans cjk", "lantinghei", "yuanti"}))
        return kCjk;
    if (startsWithAny(n, {"courier", "menlo", "monaco"}))
        return kMono;
    if (startsWithAny(n, {"georgia", "times", "palatino", "baskerville", "didot", "bodoni", "aparajita"}))
        return kSerif;
    return kSans;
}

QFont fontWithName(const QString& name, double size)
{
    const QString n = name.toLower();
    // Medium counts as bold only at the end of the name, as in "PingFangSC-Medium".
    const bool bold = n.contains(QLatin1String("bold")) || n.contains(QLatin1String("heavy"))
        || n.contains(QLatin1String("black")) || n.endsWith(QLatin1String("-medium"));
    const bool italic = n.contains(QLatin1String("italic")) || n.contains(QLatin1String("oblique"));
    return make(substituteFamily(name), size, bold, italic);
}

QFont systemFont(double size)
{
    return make(kSans, size, false, false);
}

QFont boldSystemFont(double size)
{
    return make(kSans, size, true, false);
}

QFont italicSystemFont(double size)
{
    return make(kSans, size, false, true);
}

double fontSize(const QFont& font)
{
    if (font.pixelSize() > 0)
        return font.pixelSize();
    // pixelSize() is -1 for a font whose size was set in points.
    return font.pointSizeF();
}

double lineHeight(const QFont& font)
{
    QFontMetricsF m(font);
    // Leading is left out, and the sum is rounded up: 11.2 + 3.1 gives 15.
    return std::ceil(m.ascent() + m.descent());
}

} // namespace platform::ui::fonts
