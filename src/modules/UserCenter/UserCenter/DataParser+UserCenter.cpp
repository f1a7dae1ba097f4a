/*
 * Turns the text of a service answer into its attachment or into a dictionary that describes the
 * failure. Text is decoded first, then the outer and the inner status are tested, and whatever was
 * refused can be passed to getFailedPresentationFrom, which gives failures their common shape. The
 * functions share no state, so each can be called on its own.
 */
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"

#include "modules/DataCenter/DataCenter/SupportManager/DataParser.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <algorithm>
#include <limits>

namespace UserCenterParser {

CheckedAnswer checkAnswer(const QVariant& decoded)
{
    CheckedAnswer out;
    // Set before the tests so that an early return already carries the refused value. It narrows
    // to the attachment once that proves to be a dictionary, and is cleared on success.
    out.refused = decoded;
    if (!Shortcuts::isDictionary(decoded))
        return out;
    const QVariantMap answer = decoded.toMap();
    const QVariant attachment = answer.value(QStringLiteral("attachment"));
    if (!Shortcuts::isDictionary(attachment))
        return out;
    const QVariantMap inner = attachment.toMap();
    out.refused = inner;
    // An attachment without "status" is refused.
    if (Shortcuts::integerOrNotFoundForKey(answer, QStringLiteral("status")) != 200
        || Shortcuts::integerOrNotFoundForKey(inner, QStringLiteral("status")) != 0)
        return out;
    out.attachment = inner;
    out.refused = QVariant();
    return out;
}

CheckedAnswer checkAnswerText(const QString& text)
{
    return checkAnswer(JSON::parse(text).value_or(QVariant()));
}

AttachedList attachedListText(const QString& text, const QString& key)
{
    AttachedList out;
    const CheckedAnswer checked = checkAnswerText(text);
    if (!checked.attachment) {
        out.failure = getFailedPresentationFrom(checked.refused);
        return out;
    }
    out.attachment = *checked.attachment;
    // A key without an array fails even though the status was accepted, and the attachment stays
    // filled. An empty array is a success with an empty list, so callers have to test failure, not
    // the list.
    const QVariant list = out.attachment.value(key);
    if (!Shortcuts::isArray(list))
        out.failure = getFailedPresentationFrom(out.attachment);
    else
        out.list = list.toList();
    return out;
}

FoundAttachment attachmentOf(const QString& text)
{
    FoundAttachment out;
    out.decoded = JSON::parse(text).value_or(QVariant());
    if (!Shortcuts::isDictionary(out.decoded))
        return out;
    const QVariantMap answer = out.decoded.toMap();
    const QVariant attachment = answer.value(QStringLiteral("attachment"));
    if (Shortcuts::integerOrNotFoundForKey(answer, QStringLiteral("status")) == 200 && Shortcuts::isDictionary(attachment))
        out.attachment = attachment.toMap();
    return out;
}

int statusCodeOf(const QVariantMap& attachment)
{
    const qint64 status = Shortcuts::integerOrNotFoundForKey(attachment, QStringLiteral("status"));
    // Clamping before the narrowing keeps a large status from wrapping: 4294967296 becomes
    // 2147483647 here, while a bare cast would give 0, the accepted value.
    return int(std::clamp<qint64>(status, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

QVariant parseTSResult(DataParser&, const QString& text)
{
    return JSON::parse(text).value_or(QVariant());
}

QVariantMap getFailedPresentationFrom(const QVariant& value)
{
    QVariantMap out = DataParser::getInvalidDataDict();
    if (!value.isValid() || Shortcuts::isNullObject(value))
        return out;
    if (Shortcuts::isDictionary(value)) {
        const QVariantMap entries = value.toMap();
        // Inserted after the defaults, so an entry of the value replaces a default with the same
        // key.
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            out.insert(it.key(), it.value());
    } else if (Shortcuts::isString(value)) {
        out.insert(QStringLiteral("errorString"), value);
    } else {
        out.insert(QStringLiteral("errorObject"), value);
    }
    return out;
}

QVariantMap getFailedPresentationFromErrorCode(int code, const QString& errorString, const QVariant& attachment)
{
    QVariantMap out{{QString::fromLatin1(kUserCenterReqestError), code}};
    if (!errorString.isNull())
        out.insert(QStringLiteral("errorString"), errorString);
    if (Shortcuts::isDictionary(attachment)) {
        const QVariantMap entries = attachment.toMap();
        // These entries go in last: an "errorString" in the attachment replaces the text passed
        // in, and an entry under the error-code key replaces the code.
        for (auto it = entries.cbegin(); it != entries.cend(); ++it)
            out.insert(it.key(), it.value());
    } else if (attachment.isValid() && !Shortcuts::isNullObject(attachment)) {
        out.insert(QStringLiteral("errorObject"), attachment);
    }
    return getFailedPresentationFrom(out);
}

} // namespace UserCenterParser
