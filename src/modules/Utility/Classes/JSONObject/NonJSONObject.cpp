/*
 * Separates values that a property list can hold from the rest, for arrays and dictionaries.
 * isNonJSONObject() and the hasNonJSONObject() overloads call each other, so one bad value deep
 * inside marks each container around it. Removal gathers the offenders first and then deletes them
 * from the caller's collection; the copying variants run the same removal on a copy.
 */
#include "modules/Utility/Classes/JSONObject/NonJSONObject.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

namespace NonJSONObject {

bool isNonJSONObject(const QVariant& value)
{
    const int id = value.typeId();
    // A QStringList can hold nothing but texts, so it needs no look inside.
    if (id == QMetaType::QString || id == QMetaType::QByteArray || id == QMetaType::QDateTime
        || id == QMetaType::QStringList || Shortcuts::isNumber(value))
        return false;
    if (id == QMetaType::QVariantList)
        return hasNonJSONObject(value.toList());
    if (id == QMetaType::QVariantMap)
        return hasNonJSONObject(value.toMap());
    return true;
}

bool hasNonJSONObject(const QVariantList& array)
{
    // An empty array has no offender and gives false.
    return std::any_of(array.begin(), array.end(), isNonJSONObject);
}

QVariantList nonJSONObjects(const QVariantList& array)
{
    QVariantList out;
    for (const QVariant& v : array)
        if (isNonJSONObject(v))
            out.append(v);
    return out;
}

void removeNonJSONObjects(QVariantList& array)
{
    // Collected up front, so the array is not changed while it is being walked. If a bad value
    // occurs twice, the first removeAll() takes both and the second finds nothing.
    const QVariantList offending = nonJSONObjects(array);
    for (const QVariant& bad : offending)
        array.removeAll(bad);
}

QVariantList arrayByRemovingNonJSONObjects(const QVariantList& array)
{
    QVariantList copy = array;
    removeNonJSONObjects(copy);
    return copy;
}

bool hasNonJSONObject(const QVariantMap& dictionary)
{
    // Keys are always texts here, so only values can offend.
    return std::any_of(dictionary.begin(), dictionary.end(), isNonJSONObject);
}

QVariantMap nonJSONObjects(const QVariantMap& dictionary)
{
    QVariantMap out;
    for (auto it = dictionary.begin(); it != dictionary.end(); ++it)
        if (isNonJSONObject(it.value()))
            out.insert(it.key(), it.value());
    return out;
}

void removeNonJSONObjects(QVariantMap& dictionary)
{
    const QVariantMap offending = nonJSONObjects(dictionary);
    for (auto it = offending.begin(); it != offending.end(); ++it)
        dictionary.remove(it.key());
}

QVariantMap dictionaryByRemovingNonJSONObjects(const QVariantMap& dictionary)
{
    QVariantMap copy = dictionary;
    removeNonJSONObjects(copy);
    return copy;
}

} // namespace NonJSONObject
