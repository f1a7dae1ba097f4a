#pragma once
// Parsing JSON text into Qt values and writing values as JSON text.
//
// The reader maps objects to QVariantMap, arrays to QVariantList, strings to
// QString, numbers and booleans to numeric variants and null to the null
// object (Shortcuts::nullObject()); malformed text reads as nothing.
//
// The writers build compact text (no white space) in the order the
// collections enumerate (dictionary keys sorted). Texts and keys are fully
// escaped (quote, backslash, control characters), the null object is written
// as null, numbers as their decimal text, booleans as 1 and 0; dates, data,
// URLs and other values are written as the quoted text of their description,
// so the output always reads back.
#include "modules/Utility/Classes/JSONObject/JSONObject.h"

#include <QList>
#include <QString>
#include <QVariant>

#include <memory>
#include <optional>

namespace JSON {

// Any JSON value (object, array, string, number, boolean, null).
std::optional<QVariant> parse(const QString& text);
std::optional<QVariant> parse(const QByteArray& utf8);
// The parsed value when it is an array / a dictionary.
std::optional<QVariantList> JSONArray(const QString& text);
std::optional<QVariantMap> JSONDictionary(const QString& text);

// A new instance of T from text holding a JSON object; null otherwise.
template <JSONObjectClass T>
std::shared_ptr<T> JSONObjectWithClass(const QString& text)
{
    if (auto dictionary = JSONDictionary(text))
        return instanceWithJSONDictionary<T>(*dictionary);
    return nullptr;
}

// One instance of T for each object of a JSON array, in order (other elements
// are skipped); nothing when the text is not an array.
template <JSONObjectClass T>
std::optional<QList<std::shared_ptr<T>>> arrayOfJSONObjectsWithClass(const QString& text)
{
    auto array = JSONArray(text);
    if (!array)
        return std::nullopt;
    QList<std::shared_ptr<T>> out;
    for (const QVariant& element : *array)
        if (element.typeId() == QMetaType::QVariantMap)
            out.append(instanceWithJSONDictionary<T>(element.toMap()));
    return out;
}

// The quoted, escaped text.
QString jsonStringWithString(const QString& text);
// Elements whose text is null (nil elements) are left out.
QString jsonStringWithArray(const QVariantList& array);
// Members whose value text is null are left out.
QString jsonStringWithDictionary(const QVariantMap& dictionary);
// A null QString for nil.
QString jsonStringWithObject(const QVariant& value);

} // namespace JSON
