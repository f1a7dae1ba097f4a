#pragma once
// Turns an answer text into the result object. The engine makes a new
// parser for every answer and runs the endpoint's parse operation on it on a
// worker thread; parse operations only build new objects.
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <optional>

class DataParser {
public:
    // {"dataInvalid": YES}: marks an answer the parse operation rejects.
    static QVariantMap getInvalidDataDict();
    // Whether a parse result is a dictionary whose "dataInvalid" is non-zero.
    static bool isInvalidData(const QVariant& result);
    // Copies one value; a missing source value removes the target key.
    static void setObjectForNewDict(QVariantMap& newDict, const QVariantMap& oldDict, const QString& oldKey,
                                    const QString& newKey);
    // Decodes the text and answers nothing.
    QVariant parseOpenAPIResult(const QString& text);
    // The result for an answer no endpoint accepts: the invalid marker.
    QVariantMap getDictionaryForFailedMethod() const { return getInvalidDataDict(); }

    // The open API's validity rule: the "data" of a decoded dictionary whose
    // "status" is 200; nothing for any other answer.
    static std::optional<QVariant> openAPIData(const QString& text);
    // The "data" under the validity rule, or the invalid marker.
    static QVariant openAPIDataOrInvalid(const QString& text);
};
