#pragma once
// Reading the user-centre service's answers. Every answer is a JSON object;
// an accepted one has "status" 200 and an "attachment" object whose own
// "status" is 0, and the attachment carries the endpoint's data.
#include <QString>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <optional>

class DataParser;

// The key of the channel's and the service's error codes in a result.
inline constexpr const char* kUserCenterReqestError = "KUserCenterReqestError";

namespace UserCenterParser {

// The outcome of the answer check.
struct CheckedAnswer {
    // The attachment of an accepted answer.
    std::optional<QVariantMap> attachment;
    // Of a refused one: the attachment once an attachment object was found,
    // otherwise the whole decoded answer (nothing when it was no JSON).
    QVariant refused;
};
CheckedAnswer checkAnswer(const QVariant& decoded);
CheckedAnswer checkAnswerText(const QString& text);

// A list answer: the attachment and its array under the key; or, when the
// answer was refused or the key holds no array, the failure presentation.
struct AttachedList {
    QVariantMap attachment;
    QVariantList list;
    std::optional<QVariantMap> failure;
};
AttachedList attachedListText(const QString& text, const QString& key);

// The first half of the check, for parsers that read the attachment's own
// "status" themselves: the attachment when the decoded answer is an object
// with "status" 200 and an "attachment" object.
struct FoundAttachment {
    QVariant decoded; // the whole decoded answer (nothing when it was no JSON)
    std::optional<QVariantMap> attachment;
};
FoundAttachment attachmentOf(const QString& text);

// The attachment's own "status" as a code: 2147483647 when it is absent or
// no number, clamped to the integer range.
int statusCodeOf(const QVariantMap& attachment);

// The timestamp answer: the decoded JSON value.
QVariant parseTSResult(DataParser& parser, const QString& text);

// {"dataInvalid": true} with every entry of a dictionary value, a text under
// "errorString" or any other value under "errorObject".
QVariantMap getFailedPresentationFrom(const QVariant& value);
// {"KUserCenterReqestError": code, "errorString": text} (no text, no entry)
// with the attachment's entries (a dictionary) or the attachment under
// "errorObject", passed through getFailedPresentationFrom.
QVariantMap getFailedPresentationFromErrorCode(int code, const QString& errorString, const QVariant& attachment);

} // namespace UserCenterParser
