/*
 * Turns records into stored dictionaries and GET addresses, and picks the class that restores a
 * stored one. toLogURL is the fixed frame: it asks the virtual baseLogURL, toLogParameters and
 * allKeys for the address, the values and the key order, then escapes and joins them.
 * toLogParameters in turn starts from the virtual toDictionary, so a kind that overrides only
 * toDictionary and allKeys already gets a complete wire form.
 */
#include "modules/LogCenter/LogItem/LogItem.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DebugCenter/DebugCenter+LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogItem/PlayingQualityLogItem.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

namespace {

const QString kLogType = QStringLiteral("logItem_logType");
const QString kSendingMode = QStringLiteral("LogItemKey_sendingMode");
const QString kRetries = QStringLiteral("LogItemKey_numberOfTimesToRetryOnTimeout");

// What QByteArray::toPercentEncoding needs to escape exactly the bytes
// outside printable ASCII, the characters that are unsafe in an address
// (" \"`#%<>[\\]^{|}"), the parameter separators ("&=+") and the characters
// of `alsoEscaped`: it keeps letters, digits and "-._~" by itself, so the
// other printable characters are kept by naming them in `keep`, and the
// unreserved ones among the escaped are named in `escape`.
struct LogItemEscapes {
    QByteArray keep;
    QByteArray escape;
};

// Sorts each printable character by what Qt would do with it unasked. With "-" in `alsoEscaped`,
// "-" goes to `escape`, since Qt would keep it; "/" when not listed goes to `keep`, since Qt would
// escape it; "&" goes to neither, since Qt escapes it anyway.
LogItemEscapes logItemEscapes(const char* alsoEscaped)
{
    static const QByteArray kUnsafe = QByteArrayLiteral(" \"`#%<>[\\]^{|}&=+");
    const QByteArray escaped = kUnsafe + QByteArray(alsoEscaped);
    LogItemEscapes sets;
    // Blank, control bytes and bytes from 0x7F up are left out of the loop because
    // toPercentEncoding escapes them by default.
    for (char c = 0x21; c < 0x7F; ++c) {
        const bool unreserved = QByteArrayView("-._~").contains(c) || QChar::isLetterOrNumber(char16_t(c));
        if (escaped.contains(c)) {
            if (unreserved)
                sets.escape.append(c);
        } else if (!unreserved) {
            sets.keep.append(c);
        }
    }
    return sets;
}

QString percentEncoded(const QString& text, const LogItemEscapes& sets)
{
    // The escaped result is pure ASCII, so reading it back as Latin-1 loses nothing.
    return QString::fromLatin1(text.toUtf8().toPercentEncoding(sets.keep, sets.escape));
}

} // namespace

namespace LogItemEncoding {

QString valueEncoded(const QString& text)
{
    static const LogItemEscapes sets = logItemEscapes("");
    return percentEncoded(text, sets);
}

QString fullEncoded(const QString& text)
{
    // With this set "a/b" becomes "a%2Fb", while valueEncoded leaves it as "a/b". The set is built
    // once, on the first call.
    static const LogItemEscapes sets = logItemEscapes("!()*,-./:;?@_~");
    return percentEncoded(text, sets);
}

} // namespace LogItemEncoding

LogItem::LogItem()
{
    // Constructors of derived kinds run this before their own body, so each new record is counted
    // once and they then replace the defaults they need.
    DebugCenterLogCenter::addToCounter(QStringLiteral("allLogGenerated"));
}

LogItem::LogItem(const QVariantMap& stored)
    : numberOfTimesToRetryOnTimeout(int(Shortcuts::integerForKey(stored, kRetries)))
    , sendingMode(int(Shortcuts::integerForKey(stored, kSendingMode)))
    , logType(int(Shortcuts::integerForKey(stored, kLogType)))
{
}

QVariantMap LogItem::toDictionary() const
{
    return {{kLogType, logType}, {kSendingMode, sendingMode}, {kRetries, numberOfTimesToRetryOnTimeout}};
}

QStringList LogItem::allKeys() const
{
    return {};
}

QVariantMap LogItem::toLogParameters() const
{
    // The call is virtual: for a derived record it returns that kind's fields too, and only the
    // bookkeeping keys are taken out.
    QVariantMap params = toDictionary();
    params.remove(kLogType);
    params.remove(kSendingMode);
    params.remove(kRetries);
    return params;
}

QString LogItem::baseLogURL() const
{
    auto& config = ConfigurationCenter::sharedCenter();
    switch (logType) {
    case KindPlaying: return config.dmUrlPlaying();
    case KindUserAction: return config.dmUrlAction();
    case KindPlayingQuality: return config.logURLPlayingQuality();
    case KindSearch: return config.logURLSearch();
    case KindScoreWall: return config.logURLScoreWall();
    default: return {};
    }
}

QString LogItem::toLogURL() const
{
    const QString base = baseLogURL();
    if (base.isEmpty())
        return {};
    const QVariantMap params = toLogParameters();
    QStringList pairs;
    // The keys, not the parameters, decide what is sent: a key without a parameter still yields
    // "key=", and a parameter whose key is not listed is left out.
    for (const QString& key : allKeys()) {
        const QString encodedKey = LogItemEncoding::fullEncoded(key);
        QString value = Shortcuts::descriptionText(params.value(encodedKey));
        if (value.isNull())
            value = QStringLiteral("");
        // Only the memo's value gets the wider escaping; the others keep characters such as "/"
        // and ":".
        const bool isMemo = key == QLatin1String("memo");
        pairs.append(encodedKey + QLatin1Char('=')
                     + (isMemo ? LogItemEncoding::fullEncoded(value) : LogItemEncoding::valueEncoded(value)));
    }
    return base + pairs.join(QLatin1Char('&'));
}

std::shared_ptr<LogItem> LogItem::logItemByParsingDictionary(const QVariantMap& stored)
{
    // Kinds 4 and 5 end in the default although their classes can be built from a dictionary, and
    // so does a dictionary without the kind key, which reads as 0.
    switch (Shortcuts::integerForKey(stored, kLogType)) {
    case KindPlaying: return logItemWithDictionary<DMPlayingLogItem>(stored);
    case KindUserAction: return logItemWithDictionary<DMUserActionLogItem>(stored);
    case KindPlayingQuality: return logItemWithDictionary<PlayingQualityLogItem>(stored);
    default: return nullptr;
    }
}

void LogItem::filterIntParams(QVariantMap& params, const QStringList& keys)
{
    for (const QString& key : keys) {
        auto found = params.find(key);
        // Absent keys are skipped rather than added, so the map keeps its set of keys.
        if (found != params.end() && Shortcuts::integerValue(found.value()) == 0)
            found.value() = QStringLiteral("");
    }
}
