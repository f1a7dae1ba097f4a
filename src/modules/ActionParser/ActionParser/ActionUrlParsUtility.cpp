/*
 * Reads action addresses by plain text scanning and keeps no state between calls. The steps build
 * on each other: convert2NewActionUrl() brings older forms into the current one,
 * getClearLowercaseActionStr() cuts the text so that it starts at the prefix, and parseCmdId()
 * accepts only text that starts there. Key lookups share one scanner that returns views into the
 * caller's address, copied to strings before they leave the public functions.
 */
#include "modules/ActionParser/ActionParser/ActionUrlParsUtility.h"

#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "platform/foundation/WebAddress.h"

#include <QUrl>

#include <limits>

namespace ActionUrlParsUtility {

namespace {

// The value of the first query parameter named `key`, or none. The query is
// the text after the first "?"; parameters are separated by "&".
std::optional<QStringView> actionUrlParsParameter(QStringView url, QStringView key)
{
    if (key.isEmpty())
        return std::nullopt;
    const qsizetype query = url.indexOf(u'?');
    if (query < 0)
        return std::nullopt;
    qsizetype start = query + 1;
    // The bound includes url.size(), so an address ending in "?" or "&" yields one last empty
    // part. Without a further "&", end is the size and start moves past it, which ends the loop.
    while (start <= url.size()) {
        qsizetype end = url.indexOf(u'&', start);
        if (end < 0)
            end = url.size();
        const QStringView part = url.sliced(start, end - start);
        // Requiring "=" right after the key keeps "vid" from matching "video=3"; "vid=" does match
        // and gives an empty value.
        if (part.size() > key.size() && part.startsWith(key) && part[key.size()] == u'=')
            return part.sliced(key.size() + 1);
        start = end + 1;
    }
    return std::nullopt;
}

} // namespace

QString actionUrlPrefix(const QString& scheme)
{
    if (scheme.isEmpty())
        return QString();
    return QStringLiteral("%1://qva://action.cmd?action=").arg(scheme).toLower();
}

QString convert2NewActionUrl(const QString& url, const QString& scheme)
{
    if (scheme.isEmpty())
        return url;
    QString text = url;
    const QString withQva = scheme + QStringLiteral("://qva");
    if (text.startsWith(scheme + QStringLiteral("://action.cmd")))
        text.replace(scheme, withQva);
    else if (text.startsWith(QStringLiteral("qva://action.cmd")))
        text = scheme + QStringLiteral("://") + text;
    if (text.startsWith(withQva + QStringLiteral("//")))
        text = withQva + u':' + text.mid(withQva.size());
    return text;
}

// Despite the name, no case is changed: the search is case-sensitive and the rest of the address
// comes back as written.
std::optional<QString> getClearLowercaseActionStr(const QString& url, const QString& prefix)
{
    if (prefix.isEmpty())
        return std::nullopt;
    const qsizetype at = url.indexOf(prefix);
    if (at < 0)
        return std::nullopt;
    return url.mid(at);
}

std::optional<ActionNumber> parseCmdId(const QString& actionUrl, const QString& prefix)
{
    if (prefix.isEmpty() || !actionUrl.startsWith(prefix))
        return std::nullopt;
    QStringView number = QStringView(actionUrl).sliced(prefix.size());
    if (const qsizetype amp = number.indexOf(u'&'); amp >= 0)
        number = number.first(amp);
    // The shortest number has three characters, such as "1.5".
    if (number.size() <= 2)
        return std::nullopt;
    const qsizetype dot = number.indexOf(u'.');
    if (dot < 0 || number.indexOf(u'.', dot + 1) >= 0)
        return std::nullopt;
    // Both halves go through the lenient intValue(), so "1.5x" still reads as 1 and 5. The result
    // is zero-based: "1.5&vid=7" gives type 0 and subType 4, while "2.6" gives none.
    const int a = intValue(number.first(dot).toString());
    const int b = intValue(number.sliced(dot + 1).toString());
    if ((a != 1 && a != 2) || b < 1 || b > (a == 1 ? 20 : 5))
        return std::nullopt;
    return ActionNumber{a - 1, b - 1};
}

QString getValueForKey(const QString& key, const QString& actionUrl)
{
    const auto value = actionUrlParsParameter(actionUrl, key);
    return value ? value->toString() : QStringLiteral("");
}

std::optional<QStringList> parseUrls(const QString& actionUrl)
{
    const auto value = actionUrlParsParameter(actionUrl, u"urls");
    if (!value || value->isEmpty())
        return std::nullopt;
    return value->toString().split(u',', Qt::KeepEmptyParts);
}

int intValue(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    bool negative = false;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        negative = text[i++] == u'-';
    long long value = 0;
    // One above the int maximum, so that the int minimum can be reached: "-9999999999" stops at
    // 2147483648 and returns -2147483648. Clamping at every digit also keeps the product from
    // overflowing, however long the text is.
    constexpr long long limit = std::numeric_limits<int>::max() + 1LL;
    for (; i < n && text[i] >= u'0' && text[i] <= u'9'; ++i)
        value = std::min(limit, value * 10 + (text[i].unicode() - u'0'));
    if (negative)
        return int(-value);
    return int(std::min<long long>(value, std::numeric_limits<int>::max()));
}

bool boolValue(const QString& text)
{
    qsizetype i = 0;
    const qsizetype n = text.size();
    while (i < n && text[i].isSpace())
        ++i;
    if (i < n && (text[i] == u'+' || text[i] == u'-'))
        ++i;
    // Skipping zeros lets "007" read as true, while "000" runs to the end and is false.
    while (i < n && text[i] == u'0')
        ++i;
    if (i == n)
        return false;
    const QChar c = text[i];
    return c == u'Y' || c == u'y' || c == u'T' || c == u't' || (c >= u'1' && c <= u'9');
}

bool isWebAddress(const QString& encodedAddress)
{
    // Values keep their percent escapes, so "http%3A%2F%2F" shows its scheme only after decoding.
    const QString address = URLEncodeExtended::urlDedcodeStringUsingEncoding(encodedAddress, "UTF-8");
    return platform::isWebAddress(QUrl(address));
}

std::optional<QString> ownActionURL(const QString& address)
{
    static const QString ownScheme = QStringLiteral("qumavideohd://");
    if (address.startsWith(ownScheme, Qt::CaseInsensitive))
        return address;
    if (address.startsWith(QLatin1String("qva://"), Qt::CaseInsensitive))
        return ownScheme + address;
    return std::nullopt;
}

} // namespace ActionUrlParsUtility
