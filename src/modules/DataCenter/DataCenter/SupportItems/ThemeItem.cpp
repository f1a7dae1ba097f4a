/*
 * Reads one theme from a loosely typed value, where a field of an unexpected kind falls back to a
 * null text or 0 without spoiling the rest.
 */
#include "modules/DataCenter/DataCenter/SupportItems/ThemeItem.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace Shortcuts;

namespace {

QString textOrNull(const QVariant& value)
{
    return isString(value) ? value.toString() : QString();
}

} // namespace

ThemeItem::ThemeItem(const QVariant& dictionary)
{
    if (!isDictionary(dictionary))
        return;
    const QVariantMap d = dictionary.toMap();
    const QVariant id = d.value(QStringLiteral("id"));
    // The service's id may be a text or a number; 42 and "42" both end as "42", and any other kind
    // leaves themeId null.
    if (isString(id))
        themeId = id.toString();
    else if (isNumber(id))
        themeId = QString::number(longLongValue(id));
    title = textOrNull(d.value(QStringLiteral("name")));
    imageUrl = textOrNull(d.value(QStringLiteral("entryImgUrl")));
    webUrl = textOrNull(d.value(QStringLiteral("entryAddressUrl")));
    tip = textOrNull(d.value(QStringLiteral("tip")));
    const QVariant created = d.value(QStringLiteral("createTime"));
    // The kind is tested first, so a missing time gives 0.
    createTime = isString(created) || isNumber(created) ? longLongValue(created) : 0;
}
