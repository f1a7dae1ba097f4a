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

QString percentEncoded(const QString& text, const char* alsoEscaped)
{
    static const char kHex[] = "0123456789ABCDEF";
    static const QByteArray kUnsafe = QByteArrayLiteral(" \"`#%<>[\\]^{|}&=+");
    const QByteArray extra(alsoEscaped);
    const QByteArray bytes = text.toUtf8();
    QString out;
    out.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x21 || byte >= 0x7F || kUnsafe.contains(c) || extra.contains(c)) {
            out.append(QLatin1Char('%'));
            out.append(QLatin1Char(kHex[byte >> 4]));
            out.append(QLatin1Char(kHex[byte & 0xF]));
        } else {
            out.append(QLatin1Char(c));
        }
    }
    return out;
}

} // namespace

namespace LogItemEncoding {

QString valueEncoded(const QString& text)
{
    return percentEncoded(text, "");
}

QString fullEncoded(const QString& text)
{
    return percentEncoded(text, "!()*,-./:;?@_~");
}

} // namespace LogItemEncoding

LogItem::LogItem()
{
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
    for (const QString& key : allKeys()) {
        const QString encodedKey = LogItemEncoding::fullEncoded(key);
        QString value = Shortcuts::descriptionText(params.value(encodedKey));
        if (value.isNull())
            value = QStringLiteral("");
        const bool isMemo = key == QLatin1String("memo");
        pairs.append(encodedKey + QLatin1Char('=')
                     + (isMemo ? LogItemEncoding::fullEncoded(value) : LogItemEncoding::valueEncoded(value)));
    }
    return base + pairs.join(QLatin1Char('&'));
}

std::shared_ptr<LogItem> LogItem::logItemByParsingDictionary(const QVariantMap& stored)
{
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
        if (found != params.end() && Shortcuts::integerValue(found.value()) == 0)
            found.value() = QStringLiteral("");
    }
}
