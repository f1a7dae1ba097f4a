/*
 * Converts text and names to colours. The strict hexadecimal reader answers an invalid colour for
 * bad text and also reads the entries of the bundle's colour list; the lenient one falls back to
 * red or to zero components. Name lookups share a table that is built on first use and kept from
 * then on, so later changes to the list are not seen.
 */
#include "modules/Utility/Classes/Additions/ColorAdditions.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <QDir>
#include <QHash>
#include <QRegularExpression>

namespace ColorAdditions {

QColor colorWithHexString(const QString& text)
{
    QString s = text;
    // The order matters: "#0x12ab34" loses both prefixes, while "0x#12ab34" keeps its "#" and
    // fails the length test.
    if (s.startsWith(QLatin1Char('#')))
        s.remove(0, 1);
    if (s.startsWith(QLatin1String("0x"), Qt::CaseInsensitive))
        s.remove(0, 2);
    if (s.size() != 6)
        return QColor();
    bool ok = false;
    const uint value = s.toUInt(&ok, 16);
    if (!ok)
        return QColor();
    // Red is the top byte: "ff8000" gives 255, 128 and 0.
    return QColor::fromRgb((value >> 16) & 0xff, (value >> 8) & 0xff, value & 0xff);
}

QColor colorWithHexString(const QString& text, double alpha)
{
    QColor c = colorWithHexString(text);
    if (c.isValid())
        c.setAlphaF(float(alpha));
    return c;
}

QColor colorWithHexStringAndAlpha(const QString& text, double alpha)
{
    QString s = text.trimmed().toUpper();
    // Prefixes are removed only from texts of six or more characters, and in the opposite order to
    // the strict reader. "#0x123456" therefore keeps its "0X", has eight characters left and comes
    // out red.
    if (s.size() >= 6) {
        if (s.startsWith(QLatin1String("0X")))
            s.remove(0, 2);
        if (s.startsWith(QLatin1Char('#')))
            s.remove(0, 1);
    }
    // The fallback red is fully opaque; the alpha argument is not applied to it.
    if (s.size() != 6)
        return QColor(Qt::red);
    // Each pair is read by itself, so one bad pair does not spoil the others: "12GG34" gives 18, 0
    // and 52.
    auto pair = [&](int i) {
        bool ok = false;
        const int v = s.mid(i, 2).toInt(&ok, 16);
        return ok ? v : 0;
    };
    QColor c = QColor::fromRgb(pair(0), pair(2), pair(4));
    c.setAlphaF(float(alpha));
    return c;
}

namespace {
const QHash<QString, QColor>& namedColors()
{
    static const QHash<QString, QColor> table = [] {
        QHash<QString, QColor> t{
            {"_black", QColor(0, 0, 0)},         {"_darkgray", QColor(85, 85, 85)},
            {"_lightgray", QColor(170, 170, 170)}, {"_white", QColor(255, 255, 255)},
            {"_gray", QColor(128, 128, 128)},    {"_red", QColor(255, 0, 0)},
            {"_green", QColor(0, 255, 0)},       {"_blue", QColor(0, 0, 255)},
            {"_cyan", QColor(0, 255, 255)},      {"_yellow", QColor(255, 255, 0)},
            {"_magenta", QColor(255, 0, 255)},   {"_orange", QColor(255, 128, 0)},
            {"_purple", QColor(128, 0, 128)},    {"_brown", QColor(153, 102, 51)},
            {"_clear", QColor(0, 0, 0, 0)},
        };
        const QString path = QDir(platform::Bundle::main().resourcePath())
                                 .filePath(QStringLiteral("Utility.bundle/colors-with-names.plist"));
        if (auto list = platform::plist::readFile(path)) {
            const QVariantMap entries = list->toMap();
            for (auto it = entries.cbegin(); it != entries.cend(); ++it) {
                // An entry that is not six hexadecimal digits adds no colour.
                const QColor c = colorWithHexString(it.value().toString().toUpper());
                // insert() replaces an existing key, so a valid list entry overrides the built-in
                // colour of the same name. Keys are lower-cased to match the lookup in
                // colorWithName.
                if (c.isValid())
                    t.insert(it.key().toLower(), c);
            }
        }
        // Added last, so the list cannot redefine it.
        t.insert(QStringLiteral("transparent"), QColor(0, 0, 0, 0));
        return t;
    }();
    return table;
}
} // namespace

QColor colorWithName(const QString& name)
{
    return namedColors().value(name.toLower());
}

QColor colorWithName(const QString& name, double alpha)
{
    QColor c = colorWithName(name);
    if (c.isValid())
        c.setAlphaF(float(alpha));
    return c;
}

QColor inverseColor(const QColor& color)
{
    // Without this check setRgbF would turn an invalid colour into a valid one.
    if (!color.isValid())
        return QColor();
    QColor c = color;
    // Inverting (85, 85, 85) gives (170, 170, 170), with the alpha carried over.
    c.setRgbF(1.0f - color.redF(), 1.0f - color.greenF(), 1.0f - color.blueF(), color.alphaF());
    return c;
}

} // namespace ColorAdditions
