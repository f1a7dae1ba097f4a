/*
 * Extracts single values from the query part of a promotion item's action text. The number getters
 * share activityZoneNumber, which first checks that the key occurs, then isolates its value with
 * getSufStringByPreString and converts the leading digits. The address getter uses the same lookup
 * but returns the text unconverted.
 */
#include "modules/Utility/Classes/ActivityZone/ActivityZoneInfoParser.h"

#include <QStringList>

#include <algorithm>
#include <climits>

namespace ActivityZoneInfoParser {

namespace {

// The leading integer of a text: an optional sign and the digits that
// follow; 0 when there are none (and at the ends of the int range).
int activityZoneLeadingInteger(const QString& text)
{
    qsizetype i = 0;
    while (i < text.size() && text.at(i).isSpace())
        ++i;
    bool negative = false;
    if (i < text.size() && (text.at(i) == u'-' || text.at(i) == u'+')) {
        negative = text.at(i) == u'-';
        ++i;
    }
    qint64 value = 0;
    for (; i < text.size() && text.at(i) >= u'0' && text.at(i) <= u'9'; ++i) {
        value = value * 10 + (text.at(i).unicode() - u'0');
        // Stops before further digits could overflow qint64. The limit is one above INT_MAX so
        // that -2147483648 is still read in full; "9999999999" stops here and is clamped to
        // 2147483647.
        if (value > qint64(INT_MAX) + 1)
            break;
    }
    if (negative)
        value = -value;
    return int(std::clamp<qint64>(value, INT_MIN, INT_MAX));
}

int activityZoneNumber(const QString& info, const QString& key)
{
    const QString prefix = key + u'=';
    // This looks at the whole text, while the lookup below wants a component that begins with the
    // key. For "a?xvid=5" and "vid" the test passes, no component matches, and the answer is 0,
    // not -1.
    if (!info.contains(prefix))
        return -1;
    return activityZoneLeadingInteger(getSufStringByPreString(prefix, info));
}

} // namespace

QString getSufStringByPreString(const QString& prefix, const QString& sourceString)
{
    const qsizetype mark = sourceString.indexOf(u'?');
    if (mark < 0)
        return QString();
    const QStringList components = sourceString.mid(mark + 1).split(u'&');
    // The first match wins. In "a?vid=12&sid=7" the prefix "sid=" skips "vid=12" and returns "7".
    for (const QString& component : components)
        if (component.startsWith(prefix))
            return component.mid(prefix.size());
    return QString();
}

int getActivityType(const QString& info)
{
    return activityZoneNumber(info, QStringLiteral("urlFlag"));
}

int getActivityActionId(const QString& info)
{
    return activityZoneNumber(info, QStringLiteral("action"));
}

int getActivityVid(const QString& info)
{
    return activityZoneNumber(info, QStringLiteral("vid"));
}

int getActivitySid(const QString& info)
{
    return activityZoneNumber(info, QStringLiteral("sid"));
}

int getActivityCateCode(const QString& info)
{
    return activityZoneNumber(info, QStringLiteral("cateCode"));
}

QString getActivityActionUrl(const QString& info)
{
    // The "=" keeps "urlFlag=1" from being taken for the address.
    const QString prefix = QStringLiteral("url=");
    if (!info.contains(prefix))
        return QString();
    return getSufStringByPreString(prefix, info);
}

} // namespace ActivityZoneInfoParser
