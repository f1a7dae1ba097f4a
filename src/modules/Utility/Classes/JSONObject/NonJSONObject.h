#pragma once
// Finding and removing values that a property list cannot hold.
//
// Property-list-safe values are strings, numbers, dates, data, and arrays and
// dictionaries made only of such values. The null object, nil and every other
// kind are non-JSON objects. An offending nested array or dictionary is
// removed whole; nothing is cleaned inside it.
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

namespace NonJSONObject {

bool isNonJSONObject(const QVariant& value);

bool hasNonJSONObject(const QVariantList& array);
// The offending elements in order (empty when there is none).
QVariantList nonJSONObjects(const QVariantList& array);
// Removes, for each offending element, every element equal to it.
void removeNonJSONObjects(QVariantList& array);
QVariantList arrayByRemovingNonJSONObjects(const QVariantList& array);

bool hasNonJSONObject(const QVariantMap& dictionary);
// The offending entries (empty when there is none).
QVariantMap nonJSONObjects(const QVariantMap& dictionary);
void removeNonJSONObjects(QVariantMap& dictionary);
QVariantMap dictionaryByRemovingNonJSONObjects(const QVariantMap& dictionary);

} // namespace NonJSONObject
