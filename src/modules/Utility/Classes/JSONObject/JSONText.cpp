/*
 * Reads JSON text through Qt's document parser and writes variants back as text by recursion. The
 * typed readers parse any value first and then check its kind, so malformed text and a wrong kind
 * both give nullopt. On the writing side jsonStringWithObject() picks the form by type, and the
 * array and dictionary writers call it back for each element; a null QString is its sign to leave
 * the element out.
 */
#include "modules/Utility/Classes/JSONObject/JSONText.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonParseError>

#include <cmath>

namespace JSON {

std::optional<QVariant> parse(const QByteArray& utf8)
{
    // The document parser takes only objects and arrays at the top level, so
    // a scalar is read as the single element of an array.
    QJsonParseError error;
    QJsonDocument doc = QJsonDocument::fromJson(utf8, &error);
    if (error.error == QJsonParseError::NoError)
        return doc.toVariant();
    doc = QJsonDocument::fromJson("[" + utf8 + "]", &error);
    // The size check refuses text such as 1,2, which wraps into a valid array of two, and blank
    // text, which wraps into an empty one.
    if (error.error != QJsonParseError::NoError || !doc.isArray() || doc.array().size() != 1)
        return std::nullopt;
    return doc.toVariant().toList().first();
}

std::optional<QVariant> parse(const QString& text)
{
    return parse(text.toUtf8());
}

std::optional<QVariantList> JSONArray(const QString& text)
{
    auto v = parse(text);
    if (v && v->typeId() == QMetaType::QVariantList)
        return v->toList();
    return std::nullopt;
}

std::optional<QVariantMap> JSONDictionary(const QString& text)
{
    auto v = parse(text);
    if (v && v->typeId() == QMetaType::QVariantMap)
        return v->toMap();
    return std::nullopt;
}

QString jsonStringWithString(const QString& text)
{
    // Qt's writer escapes the quote, the backslash and control characters;
    // a one-element array is the smallest document that holds a string.
    const QByteArray doc = QJsonDocument(QJsonArray{text}).toJson(QJsonDocument::Compact);
    // Cuts off the two brackets: for the text a the document has 5 bytes, and mid(1, 3) leaves the
    // quoted a.
    return QString::fromUtf8(doc.mid(1, doc.size() - 2));
}

QString jsonStringWithArray(const QVariantList& array)
{
    QStringList parts;
    for (const QVariant& element : array) {
        const QString text = jsonStringWithObject(element);
        // A skipped element leaves no gap, so the ones after it move down an index.
        if (!text.isNull())
            parts.append(text);
    }
    return QLatin1Char('[') + parts.join(QLatin1Char(',')) + QLatin1Char(']');
}

QString jsonStringWithDictionary(const QVariantMap& dictionary)
{
    QStringList parts;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it) {
        const QString text = jsonStringWithObject(it.value());
        if (!text.isNull())
            parts.append(jsonStringWithString(it.key()) + QLatin1Char(':') + text);
    }
    return QLatin1Char('{') + parts.join(QLatin1Char(',')) + QLatin1Char('}');
}

QString jsonStringWithObject(const QVariant& value)
{
    const int id = value.typeId();
    if (!value.isValid())
        return QString();
    // Without this branch the null object would reach the last line and be written as an empty
    // quoted text.
    if (Shortcuts::isNullObject(value))
        return QStringLiteral("null");
    if (id == QMetaType::QString)
        return jsonStringWithString(value.toString());
    if (id == QMetaType::QVariantMap)
        return jsonStringWithDictionary(value.toMap());
    if (Shortcuts::isArray(value))
        return jsonStringWithArray(value.toList());
    if (Shortcuts::isNumber(value)) {
        // JSON has no number form for infinity or NaN, and their descriptions would be bare words
        // that do not parse.
        if ((id == QMetaType::Double || id == QMetaType::Float) && !std::isfinite(value.toDouble()))
            return QStringLiteral("null");
        return Shortcuts::descriptionText(value);
    }
    return jsonStringWithString(Shortcuts::descriptionText(value));
}

} // namespace JSON
