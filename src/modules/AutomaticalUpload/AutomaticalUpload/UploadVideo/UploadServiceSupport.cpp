/*
 * Builds the addresses, the time-zone text and the MD5 signatures for upload requests, and reads
 * the service's answers. Two settings of the main bundle, looked up again on each call, feed the
 * addresses and the signatures. An answer goes through textBetween, which cuts out the code,
 * before isSuccessAnswer compares it as a number.
 */
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/UploadServiceSupport.h"

#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Scheduler.h"

#include <QTimeZone>

namespace UploadServiceSupport {

QString serviceBase()
{
    QString base = platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("UploadServiceBase"));
    // A loop, since the setting may end in several slashes: "base//" becomes "base", and
    // endpointAddress then adds exactly one.
    while (base.endsWith(QLatin1Char('/')))
        base.chop(1);
    return base;
}

QString endpointAddress(const QString& endpoint)
{
    return serviceBase() + QLatin1Char('/') + endpoint;
}

QString signingText()
{
    return platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("UploadSigningText"));
}

QString timeZoneOffsetText()
{
    const QDateTime now = platform::Scheduler::shared().currentDate();
    return QString::number(QTimeZone::systemTimeZone().offsetFromUtc(now));
}

QString signature(const QString& passport, const QString& time)
{
    return StringAdditions::md5Hash(passport + time + signingText());
}

std::optional<QString> textBetween(const QString& text, const QString& open, const QString& close)
{
    const qsizetype start = text.indexOf(open);
    if (start < 0)
        return std::nullopt;
    const qsizetype from = start + open.size();
    // Searching from the end of the opening text skips any earlier closing text. Adjacent markers
    // give an empty string, which is different from none.
    const qsizetype end = text.indexOf(close, from);
    if (end < 0)
        return std::nullopt;
    return text.mid(from, end - from);
}

bool isSuccessAnswer(const QString& answer)
{
    const auto code = textBetween(answer, QStringLiteral("<code>"), QStringLiteral("</code>"));
    if (!code)
        return false;
    bool ok = false;
    const int value = code->trimmed().toInt(&ok);
    return ok && value == 100;
}

bool isSafeVid(const QString& vid)
{
    if (vid.isEmpty() || vid.size() > 64)
        return false;
    // Explicit ASCII ranges keep out dots, slashes and non-Latin letters: "12_a" passes, "../a"
    // does not.
    for (const QChar c : vid) {
        const char16_t u = c.unicode();
        const bool allowed = (u >= '0' && u <= '9') || (u >= 'a' && u <= 'z') || (u >= 'A' && u <= 'Z') || u == '-'
            || u == '_';
        if (!allowed)
            return false;
    }
    return true;
}

} // namespace UploadServiceSupport
