/*
 * Converts loosely typed variants to C++ numbers, texts, collections and dates, with a default for
 * values that do not fit. The lookups by key rely on map.value(key) giving an invalid variant for
 * a missing key, which the numeric converters then treat like a wrong kind. Numbers are converted
 * according to their variant type, while texts go through small scanners that read a leading
 * number and ignore what follows. describe() writes values as readable text and works through
 * collections together with describeElement().
 */
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QTimeZone>

#include <cmath>
#include <limits>

namespace Shortcuts {

namespace {

// Decides what counts as a number for isNumber() and the converters built on it. Bool is included,
// so true reads as 1.
bool isNumericType(int id)
{
    switch (id) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Double:
    case QMetaType::Float:
        return true;
    default:
        return false;
    }
}

bool isFloatingType(int id)
{
    return id == QMetaType::Double || id == QMetaType::Float;
}

// These types are read with toULongLong(), since values above the signed maximum would not survive
// toLongLong().
bool isUnsignedType(int id)
{
    return id == QMetaType::UInt || id == QMetaType::ULongLong || id == QMetaType::ULong
           || id == QMetaType::UShort || id == QMetaType::UChar;
}

// White space before a number: spaces, tabs and other space separators.
bool isLeadingSpace(QChar c)
{
    return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c.category() == QChar::Separator_Space;
}

// Returns the index of the first other character, or the size of the text when it is blank.
qsizetype skipSpace(const QString& s, qsizetype i = 0)
{
    while (i < s.size() && isLeadingSpace(s.at(i)))
        ++i;
    return i;
}

bool isDigit(QChar c)
{
    return c >= QLatin1Char('0') && c <= QLatin1Char('9');
}

qint64 saturateToLongLong(double d)
{
    if (std::isnan(d))
        return 0;
    // As a double this literal rounds up to 2^63, the first value out of range, so the comparison
    // has to include equality. Casting an out-of-range double to an integer is undefined, hence
    // both limits are tested before the cast.
    if (d >= 9223372036854775807.0)
        return std::numeric_limits<qint64>::max();
    if (d <= -9223372036854775808.0)
        return std::numeric_limits<qint64>::min();
    return qint64(d); // truncates towards zero
}

// Reads an optional sign and the digits after it, and stops at the first other character: 42abc
// gives 42, 12.9 gives 12 and abc gives 0. Numbers too large for the type stop at its limits.
qint64 textLongLong(const QString& s)
{
    qsizetype i = skipSpace(s);
    bool negative = false;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-'))) {
        negative = s.at(i) == QLatin1Char('-');
        ++i;
    }
    // Accumulate as a negative value so that the minimum fits.
    qint64 acc = 0;
    bool overflow = false;
    for (; i < s.size() && isDigit(s.at(i)); ++i) {
        const int digit = s.at(i).unicode() - '0';
        // Tests the step before taking it, as signed overflow is undefined. With acc at
        // -922337203685477580, the digit 8 gives that same number as the limit, so the step is
        // taken and lands on the minimum; the digit 9 gives -922337203685477579, and acc lies
        // below it.
        if (acc < (std::numeric_limits<qint64>::min() + digit) / 10) {
            overflow = true;
            break;
        }
        acc = acc * 10 - digit;
    }
    if (overflow)
        return negative ? std::numeric_limits<qint64>::min() : std::numeric_limits<qint64>::max();
    if (negative)
        return acc;
    // The minimum has no positive counterpart, so 9223372036854775808 without a minus sign becomes
    // the maximum.
    return acc == std::numeric_limits<qint64>::min() ? std::numeric_limits<qint64>::max() : -acc;
}

double textDouble(const QString& s)
{
    qsizetype i = skipSpace(s);
    const qsizetype start = i;
    if (i < s.size() && (s.at(i) == QLatin1Char('+') || s.at(i) == QLatin1Char('-')))
        ++i;
    qsizetype digits = 0;
    while (i < s.size() && isDigit(s.at(i)))
        ++i, ++digits;
    if (i < s.size() && s.at(i) == QLatin1Char('.')) {
        ++i;
        while (i < s.size() && isDigit(s.at(i)))
            ++i, ++digits;
    }
    // Digits on both sides of the point are counted together, so a lone sign or point gives zero.
    if (digits == 0)
        return 0.0;
    qsizetype end = i;
    if (i < s.size() && (s.at(i) == QLatin1Char('e') || s.at(i) == QLatin1Char('E'))) {
        qsizetype j = i + 1;
        if (j < s.size() && (s.at(j) == QLatin1Char('+') || s.at(j) == QLatin1Char('-')))
            ++j;
        // An exponent counts only if a digit follows it: in 2em the end stays after the 2, and 2e3
        // is taken whole.
        if (j < s.size() && isDigit(s.at(j))) {
            while (j < s.size() && isDigit(s.at(j)))
                ++j;
            end = j;
        }
    }
    QByteArray text = s.mid(start, end - start).toLatin1();
    if (text.startsWith('+'))
        text.remove(0, 1);
    bool ok = false;
    const double d = text.toDouble(&ok); // locale-independent
    if (ok)
        return d;
    // Out of range: infinity with the sign of the text.
    return text.startsWith('-') ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
}

// A first letter Y or T in either case means true. Otherwise a sign and zeros are skipped and a
// digit from 1 to 9 must follow: -007 is true, while 0.5 is false because the point ends the scan.
bool textBool(const QString& s)
{
    qsizetype i = skipSpace(s);
    if (i >= s.size())
        return false;
    const QChar c = s.at(i);
    if (c == QLatin1Char('Y') || c == QLatin1Char('y') || c == QLatin1Char('T') || c == QLatin1Char('t'))
        return true;
    if (c == QLatin1Char('+') || c == QLatin1Char('-'))
        ++i;
    while (i < s.size() && s.at(i) == QLatin1Char('0'))
        ++i;
    return i < s.size() && s.at(i) >= QLatin1Char('1') && s.at(i) <= QLatin1Char('9');
}

qint64 numberLongLong(const QVariant& v)
{
    const int id = v.typeId();
    // Floating values are cut towards zero and held in range: 2.9 gives 2, 1e30 gives the maximum
    // and NaN gives 0.
    if (isFloatingType(id))
        return saturateToLongLong(v.toDouble());
    if (id == QMetaType::ULongLong || id == QMetaType::ULong)
        return qint64(v.toULongLong()); // wraps, as the platform's conversion does
    return v.toLongLong();
}

quint64 numberUnsignedLongLong(const QVariant& v)
{
    const int id = v.typeId();
    if (isUnsignedType(id))
        return v.toULongLong();
    // Signed and floating values go through the signed form first, so -1 wraps to
    // 18446744073709551615 and a large double stops at 9223372036854775807.
    return quint64(numberLongLong(v));
}

QString doubleText(double d)
{
    if (std::isnan(d))
        return QStringLiteral("nan");
    if (std::isinf(d))
        return d > 0 ? QStringLiteral("inf") : QStringLiteral("-inf");
    // The shortest digits that read back as the same double, so 0.1 is written as 0.1 and not with
    // seventeen digits.
    return QString::number(d, 'g', QLocale::FloatingPointShortest);
}

QString indent(int level)
{
    return QString(level * 4, QLatin1Char(' '));
}

// Declared ahead because describe() and describeElement() call each other.
QString describe(const QVariant& v, int level);

QString describeElement(const QVariant& v, int level)
{
    const int id = v.typeId();
    if (id == QMetaType::QString) {
        // Strings inside collections are quoted unless they are plain words.
        const QString s = v.toString();
        // Plain means not empty and made of ASCII letters, digits, underscores and dots: a.b_1
        // stays bare, while a-b is quoted.
        bool plain = !s.isEmpty();
        for (QChar c : s)
            if (!(c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('.')) || c.unicode() > 127)
                plain = false;
        if (plain)
            return s;
        QString q = s;
        // Backslashes are doubled first; in the other order, the ones added before quotes would be
        // doubled as well.
        q.replace(QLatin1Char('\\'), QStringLiteral("\\\\")).replace(QLatin1Char('"'), QStringLiteral("\\\""));
        return QLatin1Char('"') + q + QLatin1Char('"');
    }
    return describe(v, level);
}

// Writes the value by its type, with level as the nesting depth of the collection being written.
// Elements are indented one step deeper, and the closing bracket returns to the level itself.
QString describe(const QVariant& v, int level)
{
    const int id = v.typeId();
    if (!v.isValid())
        return QStringLiteral("(null)");
    if (isNullObject(v))
        return QStringLiteral("<null>");
    if (id == QMetaType::QString)
        return v.toString();
    if (id == QMetaType::Bool)
        return v.toBool() ? QStringLiteral("1") : QStringLiteral("0");
    if (isFloatingType(id))
        return doubleText(v.toDouble());
    // Has to come before the general integer case, which reads values as signed.
    if (isUnsignedType(id))
        return QString::number(v.toULongLong());
    if (isNumericType(id))
        return QString::number(v.toLongLong());
    // Converted to UTC first, because the +0000 in the pattern is fixed text.
    if (id == QMetaType::QDateTime)
        return v.toDateTime().toUTC().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss +0000"));
    if (id == QMetaType::QByteArray) {
        const QByteArray hex = v.toByteArray().toHex();
        QString out = QStringLiteral("<");
        // Eight hex digits make a group of four bytes: the five bytes 01 to 05 are written as
        // 01020304 05 between the angle brackets.
        for (qsizetype i = 0; i < hex.size(); i += 8) {
            if (i)
                out += QLatin1Char(' ');
            out += QString::fromLatin1(hex.mid(i, 8));
        }
        return out + QLatin1Char('>');
    }
    if (id == QMetaType::QUrl)
        return v.toUrl().toString();
    if (isArray(v)) {
        const QVariantList list = v.toList();
        QString out = QStringLiteral("(\n");
        for (qsizetype i = 0; i < list.size(); ++i) {
            out += indent(level + 1) + describeElement(list.at(i), level + 1);
            // Commas stand between array elements and not after the last, whereas each dictionary
            // entry below ends in a semicolon.
            out += (i + 1 < list.size()) ? QStringLiteral(",\n") : QStringLiteral("\n");
        }
        return out + indent(level) + QLatin1Char(')');
    }
    if (id == QMetaType::QVariantMap) {
        const QVariantMap map = v.toMap();
        QString out = QStringLiteral("{\n");
        for (auto it = map.begin(); it != map.end(); ++it)
            out += indent(level + 1) + describeElement(it.key(), level + 1) + QStringLiteral(" = ")
                   + describeElement(it.value(), level + 1) + QStringLiteral(";\n");
        return out + indent(level) + QLatin1Char('}');
    }
    // For the remaining kinds, Qt's own text conversion is used where there is one, and otherwise
    // the type name.
    if (v.canConvert<QString>())
        return v.toString();
    return QStringLiteral("<%1>").arg(QString::fromLatin1(v.metaType().name()));
}

} // namespace

// Wraps nullptr in a valid variant, so a JSON null stored under a key differs from the invalid
// variant of a missing key.
QVariant nullObject()
{
    return QVariant::fromValue(nullptr);
}

bool isNullObject(const QVariant& value)
{
    return value.typeId() == QMetaType::Nullptr;
}

bool isNumber(const QVariant& value)
{
    return isNumericType(value.typeId());
}

bool isString(const QVariant& value)
{
    return value.typeId() == QMetaType::QString;
}

bool isArray(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantList || value.typeId() == QMetaType::QStringList;
}

bool isDictionary(const QVariant& value)
{
    return value.typeId() == QMetaType::QVariantMap;
}

// The default is for values that are neither number nor text; a text without a leading number
// gives 0 instead.
float floatValue(const QVariant& value, float defaultValue)
{
    if (isNumber(value))
        return float(value.toDouble());
    if (isString(value))
        return float(textDouble(value.toString()));
    return defaultValue;
}

double doubleValue(const QVariant& value, double defaultValue)
{
    if (isNumber(value))
        return value.toDouble();
    if (isString(value))
        return textDouble(value.toString());
    return defaultValue;
}

qint64 longLongValue(const QVariant& value, qint64 defaultValue)
{
    if (isNumber(value))
        return numberLongLong(value);
    // Scanned as an integer and not through double, which could not hold 9007199254740993 exactly.
    if (isString(value))
        return textLongLong(value.toString());
    return defaultValue;
}

// Takes numbers alone: a text gives the default here, unlike in longLongValue().
quint64 unsignedLongLongValue(const QVariant& value, quint64 defaultValue)
{
    return isNumber(value) ? numberUnsignedLongLong(value) : defaultValue;
}

bool boolValue(const QVariant& value, bool defaultValue)
{
    if (isNumber(value)) {
        // Compared as a double, since converting to an integer first would turn 0.5 into 0 and so
        // into false.
        if (isFloatingType(value.typeId()))
            return value.toDouble() != 0.0;
        return numberUnsignedLongLong(value) != 0;
    }
    if (isString(value))
        return textBool(value.toString());
    return defaultValue;
}

qint64 integerValue(const QVariant& value, qint64 defaultValue)
{
    return longLongValue(value, defaultValue);
}

quint64 unsignedIntegerValue(const QVariant& value, quint64 defaultValue)
{
    return unsignedLongLongValue(value, defaultValue);
}

// Nil and the null object give a null QString at the top level, which the JSON writer and
// stringForKey() keep apart from real text. Inside a collection describe() writes a marker for
// them.
QString descriptionText(const QVariant& value)
{
    if (!value.isValid() || isNullObject(value))
        return QString();
    return describe(value, 0);
}

float floatForKey(const QVariantMap& map, const QString& key, float defaultValue)
{
    return floatValue(map.value(key), defaultValue);
}

double doubleForKey(const QVariantMap& map, const QString& key, double defaultValue)
{
    return doubleValue(map.value(key), defaultValue);
}

qint64 longLongForKey(const QVariantMap& map, const QString& key)
{
    return longLongValue(map.value(key), 0);
}

quint64 unsignedLongLongForKey(const QVariantMap& map, const QString& key)
{
    return unsignedLongLongValue(map.value(key), 0);
}

bool boolForKey(const QVariantMap& map, const QString& key, bool defaultValue)
{
    return boolValue(map.value(key), defaultValue);
}

qint64 integerForKey(const QVariantMap& map, const QString& key, qint64 defaultValue)
{
    return integerValue(map.value(key), defaultValue);
}

// The marker lets a caller tell a missing key from a stored 0. A text is still parsed, so one
// without digits gives 0 and not the marker.
qint64 integerOrNotFoundForKey(const QVariantMap& map, const QString& key)
{
    return integerValue(map.value(key), NSNotFound);
}

quint64 unsignedIntegerForKey(const QVariantMap& map, const QString& key, quint64 defaultValue)
{
    return unsignedIntegerValue(map.value(key), defaultValue);
}

quint64 unsignedIntegerOrNotFoundForKey(const QVariantMap& map, const QString& key)
{
    return unsignedIntegerValue(map.value(key), quint64(NSNotFound));
}

// Hands back the stored variant unconverted, so it keeps its numeric type. A text holding digits
// does not count as a number here.
QVariant numberForKey(const QVariantMap& map, const QString& key, const QVariant& defaultValue)
{
    const QVariant v = map.value(key);
    return isNumber(v) ? v : defaultValue;
}

// Accepts other kinds too: the number 12 gives the text 12, and an array gives its description
// over several lines. A missing key or the null object gives the default.
QString stringForKey(const QVariantMap& map, const QString& key, const QString& defaultValue)
{
    const QVariant v = map.value(key);
    if (!v.isValid() || isNullObject(v))
        return defaultValue;
    return descriptionText(v);
}

QString stringOrEmptyStringForKey(const QVariantMap& map, const QString& key)
{
    return stringForKey(map, key, QStringLiteral(""));
}

QVariantList arrayForKey(const QVariantMap& map, const QString& key, const QVariantList& defaultValue)
{
    const QVariant v = map.value(key);
    // A QStringList passes as well; toList() turns its texts into variants.
    return isArray(v) ? v.toList() : defaultValue;
}

QVariantMap dictionaryForKey(const QVariantMap& map, const QString& key, const QVariantMap& defaultValue)
{
    const QVariant v = map.value(key);
    return isDictionary(v) ? v.toMap() : defaultValue;
}

QByteArray dataForKey(const QVariantMap& map, const QString& key, const QByteArray& defaultValue)
{
    const QVariant v = map.value(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : defaultValue;
}

QDateTime dateForKey(const QVariantMap& map, const QString& key, const QDateTime& defaultValue)
{
    const QVariant v = map.value(key);
    return v.typeId() == QMetaType::QDateTime ? v.toDateTime() : defaultValue;
}

// The stored type must be QUrl itself; an address kept as text gives the default.
QUrl URLForKey(const QVariantMap& map, const QString& key, const QUrl& defaultValue)
{
    const QVariant v = map.value(key);
    return v.typeId() == QMetaType::QUrl ? v.toUrl() : defaultValue;
}

// Checks the type first and the predicate second. With an invalid type the first check is off, so
// the predicate must cope with the invalid variant of a missing key; with no predicate either,
// that variant is returned and not the default.
QVariant objectForKey(const QVariantMap& map, const QString& key, QMetaType type,
                      const std::function<bool(const QVariant&)>& conforms, const QVariant& defaultValue)
{
    const QVariant v = map.value(key);
    if (type.isValid() && (!v.isValid() || v.metaType() != type))
        return defaultValue;
    if (conforms)
        return conforms(v) ? v : defaultValue;
    return v;
}

// The callback also runs for a missing key, with an invalid variant, and its result is returned as
// it is.
QVariant objectForKey(const QVariantMap& map, const QString& key,
                      const std::function<QVariant(const QVariant&)>& callback)
{
    const QVariant v = map.value(key);
    return callback ? callback(v) : v;
}

void setFloat(QVariantMap& map, float value, const QString& key)
{
    map.insert(key, QVariant::fromValue(value));
}

void setDouble(QVariantMap& map, double value, const QString& key)
{
    map.insert(key, QVariant::fromValue(value));
}

// Names qlonglong so that the stored type is LongLong, one of those isNumericType() accepts.
void setLongLong(QVariantMap& map, qint64 value, const QString& key)
{
    map.insert(key, QVariant::fromValue<qlonglong>(value));
}

void setUnsignedLongLong(QVariantMap& map, quint64 value, const QString& key)
{
    map.insert(key, QVariant::fromValue<qulonglong>(value));
}

void setBool(QVariantMap& map, bool value, const QString& key)
{
    map.insert(key, QVariant::fromValue(value));
}

void setInteger(QVariantMap& map, qint64 value, const QString& key)
{
    setLongLong(map, value, key);
}

void setUnsignedInteger(QVariantMap& map, quint64 value, const QString& key)
{
    setUnsignedLongLong(map, value, key);
}

// An invalid object deletes the entry, while the null object is a valid variant and is stored. A
// null key leaves the map untouched.
void setObjectOrNil(QVariantMap& map, const QVariant& object, const QString& key)
{
    if (key.isNull())
        return;
    if (!object.isValid())
        map.remove(key);
    else
        map.insert(key, object);
}

} // namespace Shortcuts
