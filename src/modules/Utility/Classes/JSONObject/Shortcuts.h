#pragma once
// Nil-safe, type-safe reading of decoded JSON and building of dictionaries.
//
// Decoded JSON is held in Qt values: objects as QVariantMap, arrays as
// QVariantList (a QStringList built by the client counts as an array), strings as QString, numbers and booleans as numeric variants,
// and JSON null as the null object (a QVariant holding std::nullptr_t, see
// isNullObject). A missing key reads as an invalid QVariant ("nil").
//
// Conversion rules of the numeric getters:
//  - a number answers every conversion (booleans are numbers: 1 and 0);
//  - a text answers the float, double, long-long, integer and boolean
//    conversions but not the unsigned ones, so an unsigned getter gives its
//    default for a numeric text;
//  - anything else (missing key, the null object, an array, a dictionary, ...)
//    gives the default.
// A text converts by its leading number after white space and an optional
// sign ("12abc" is 12, "abc" is 0, "12.7" is 12 for the integer getters); it
// reads as true when its first significant character (after white space, an
// optional sign and leading zeros) is "Y", "y", "T", "t" or a digit 1 to 9.
// Integers saturate at the limits of their type. A negative number read by
// an unsigned getter wraps around as a two's-complement value, as the
// platform's number conversion does (-1 reads as 18446744073709551615).
#include <QDateTime>
#include <QMetaType>
#include <QString>
#include <QUrl>
#include <QVariant>
#include <QVariantList>
#include <QVariantMap>

#include <cstddef>
#include <functional>

namespace Shortcuts {

// Answered by the OrNotFound getters for a missing or non-numeric value.
inline constexpr qint64 NSNotFound = 2147483647;

// The null object: what JSON null decodes to.
QVariant nullObject();
bool isNullObject(const QVariant& value);
// A numeric variant (integers of any width, floating point, boolean).
bool isNumber(const QVariant& value);
bool isString(const QVariant& value);
bool isArray(const QVariant& value);
bool isDictionary(const QVariant& value);

// The same conversions on a single value (the getters below use them).
float floatValue(const QVariant& value, float defaultValue = 0.0f);
double doubleValue(const QVariant& value, double defaultValue = 0.0);
qint64 longLongValue(const QVariant& value, qint64 defaultValue = 0);
quint64 unsignedLongLongValue(const QVariant& value, quint64 defaultValue = 0);
bool boolValue(const QVariant& value, bool defaultValue = false);
qint64 integerValue(const QVariant& value, qint64 defaultValue = 0);
quint64 unsignedIntegerValue(const QVariant& value, quint64 defaultValue = 0);
// The description text of a value: a string unchanged, a number in decimal
// (booleans as 1 and 0), dates, data, arrays and dictionaries in the
// platform's description form; a null QString for nil and the null object.
QString descriptionText(const QVariant& value);

// Dictionary getters (defaults as in the declarations).
float floatForKey(const QVariantMap& map, const QString& key, float defaultValue = 0.0f);
double doubleForKey(const QVariantMap& map, const QString& key, double defaultValue = 0.0);
qint64 longLongForKey(const QVariantMap& map, const QString& key);
quint64 unsignedLongLongForKey(const QVariantMap& map, const QString& key);
bool boolForKey(const QVariantMap& map, const QString& key, bool defaultValue = false);
qint64 integerForKey(const QVariantMap& map, const QString& key, qint64 defaultValue = 0);
qint64 integerOrNotFoundForKey(const QVariantMap& map, const QString& key);
quint64 unsignedIntegerForKey(const QVariantMap& map, const QString& key, quint64 defaultValue = 0);
quint64 unsignedIntegerOrNotFoundForKey(const QVariantMap& map, const QString& key);
// The value when it is a number, else the default (nil by default).
QVariant numberForKey(const QVariantMap& map, const QString& key, const QVariant& defaultValue = QVariant());
// A string unchanged, any other value's description text; the default (a
// null QString) for nil and the null object.
QString stringForKey(const QVariantMap& map, const QString& key, const QString& defaultValue = QString());
QString stringOrEmptyStringForKey(const QVariantMap& map, const QString& key);
// The value when it has the named kind, else the default.
QVariantList arrayForKey(const QVariantMap& map, const QString& key, const QVariantList& defaultValue = {});
QVariantMap dictionaryForKey(const QVariantMap& map, const QString& key, const QVariantMap& defaultValue = {});
QByteArray dataForKey(const QVariantMap& map, const QString& key, const QByteArray& defaultValue = {});
QDateTime dateForKey(const QVariantMap& map, const QString& key, const QDateTime& defaultValue = {});
QUrl URLForKey(const QVariantMap& map, const QString& key, const QUrl& defaultValue = {});

// Class and protocol checks. With a valid type, a value of another type (or
// none) gives the default; then, with a predicate (the "protocol"), a value it
// refuses gives the default; otherwise the value itself (which may be nil or
// the null object).
QVariant objectForKey(const QVariantMap& map, const QString& key, QMetaType type,
                      const std::function<bool(const QVariant&)>& conforms = {},
                      const QVariant& defaultValue = QVariant());
// The value passed through the callback when one is given, else the value.
QVariant objectForKey(const QVariantMap& map, const QString& key,
                      const std::function<QVariant(const QVariant&)>& callback);

// Mutable-dictionary setters: the value is stored as a number of that type.
void setFloat(QVariantMap& map, float value, const QString& key);
void setDouble(QVariantMap& map, double value, const QString& key);
void setLongLong(QVariantMap& map, qint64 value, const QString& key);
void setUnsignedLongLong(QVariantMap& map, quint64 value, const QString& key);
void setBool(QVariantMap& map, bool value, const QString& key);
void setInteger(QVariantMap& map, qint64 value, const QString& key);
void setUnsignedInteger(QVariantMap& map, quint64 value, const QString& key);
// Nothing for a null key; removes the key for nil; stores the value otherwise.
void setObjectOrNil(QVariantMap& map, const QVariant& object, const QString& key);

// Array access. Indices are unsigned; "nil" is an invalid QVariant for
// variant lists and a default-constructed value (null pointer) otherwise.
namespace detail {
template <class T>
bool isNil(const T& value)
{
    if constexpr (std::is_same_v<T, QVariant>)
        return !value.isValid();
    else if constexpr (requires { static_cast<bool>(value); })
        return !static_cast<bool>(value);
    else
        return false;
}
} // namespace detail

template <class List>
bool containsIndex(const List& list, std::size_t index)
{
    return index < std::size_t(list.size());
}

template <class List>
typename List::value_type objectOrNilAtIndex(const List& list, std::size_t index)
{
    return containsIndex(list, index) ? list.at(qsizetype(index)) : typename List::value_type{};
}

template <class List>
typename List::value_type firstObject(const List& list)
{
    return objectOrNilAtIndex(list, 0);
}

template <class List>
void addObjectOrNil(List& list, const typename List::value_type& object)
{
    if (!detail::isNil(object))
        list.append(object);
}

// False (list unchanged) for nil or index > count; index == count appends.
template <class List>
bool insertObjectOrNil(List& list, const typename List::value_type& object, std::size_t index)
{
    if (detail::isNil(object) || index > std::size_t(list.size()))
        return false;
    list.insert(qsizetype(index), object);
    return true;
}

// False (list unchanged) for nil or index >= count.
template <class List>
bool replaceObjectAtIndex(List& list, std::size_t index, const typename List::value_type& object)
{
    if (detail::isNil(object) || index >= std::size_t(list.size()))
        return false;
    list[qsizetype(index)] = object;
    return true;
}

} // namespace Shortcuts
