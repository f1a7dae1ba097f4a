/*
 * Turns loosely typed stored values into checked ones, so a value of the wrong kind comes back as
 * none instead of a converted guess. The number readers share one kind check, and the formatters
 * turn the optional results into text.
 */
#include "modules/DownloadCenter/DownloadCenter/DownloadValues.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <cmath>

using namespace Qt::StringLiterals;

namespace DownloadValues {

std::optional<double> readNumber(const QVariant& value)
{
    if (!Shortcuts::isNumber(value))
        return std::nullopt;
    return value.toDouble();
}

std::optional<qint64> readInteger(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Float:
    case QMetaType::Double: {
        const double d = value.toDouble();
        // The limit lies just under the largest qint64, about 9.22e18, since casting beyond it is
        // undefined. The cast drops the fraction: -2.7 gives -2.
        if (!std::isfinite(d) || std::fabs(d) > 9.0e18)
            return std::nullopt;
        return qint64(d);
    }
    default:
        if (readNumber(value))
            return value.toLongLong();
        return std::nullopt;
    }
}

QString readText(const QVariant& value)
{
    if (value.typeId() != QMetaType::QString)
        return {};
    const QString text = value.toString();
    // Null is reserved for values that are not text.
    return text.isNull() ? u""_s : text;
}

std::optional<QStringList> readTextList(const QVariant& value)
{
    if (value.typeId() != QMetaType::QVariantList && value.typeId() != QMetaType::QStringList)
        return std::nullopt;
    QStringList texts;
    for (const QVariant& item : value.toList()) {
        if (item.typeId() == QMetaType::QString)
            texts.append(item.toString());
    }
    return texts;
}

QString numberText(const std::optional<qint64>& value)
{
    return value ? QString::number(*value) : u"(null)"_s;
}

QString numberText(const std::optional<double>& value)
{
    if (!value)
        return u"(null)"_s;
    const double d = *value;
    // Below 2^53, about 9.007e15, whole doubles are exact: 3.0 gives "3", while 1e16 gives
    // "1e+16".
    if (std::isfinite(d) && d == std::floor(d) && std::fabs(d) < 9.0e15)
        return QString::number(qint64(d));
    return QString::number(d, 'g', 15);
}

} // namespace DownloadValues
