/*
 * Checks typed reads from variant maps, writes that tolerate missing values, and the filter that
 * takes out what JSON cannot hold. Three states are kept apart throughout: an invalid QVariant
 * means no value, the null object is a real stored value, and the rest are ordinary values.
 * Getters treat the first two alike and answer with a default, while setters remove or skip on the
 * first and store the second. The getter rules are held in one table, and each row is run through
 * the whole family of getters.
 */
#include "modules/Utility/Classes/JSONObject/NonJSONObject.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QTimeZone>

#include <gtest/gtest.h>

using namespace Shortcuts;

namespace {

// One stored value with the answer expected from each kind of getter. `integer` also serves the
// long long getter, `unsignedInteger` both unsigned ones, and `real` the float getter after
// narrowing.
struct GetterCase {
    const char* name;
    QVariant value; // invalid: the key is missing
    qint64 integer;
    qint64 integerOrNotFound;
    quint64 unsignedInteger;
    quint64 unsignedOrNotFound;
    bool boolean;
    double real;
    QString string; // null: nil
};

// The same not-found marker as in the signed column, cast so that it can be compared with unsigned
// results.
const quint64 NF = quint64(NSNotFound);

} // namespace

TEST(TypedGetters, AwkwardInputsFollowTheConversionRules)
{
    // Signed reads of a text take the leading number and stop at the first character that does not
    // fit: "12.7" gives 12 and "1.5e3x" gives 1, though the double getter reads 1500 from the
    // latter. Too large a text stops at the qint64 maximum. A text without digits gives 0, not the
    // not-found marker, which is left for missing, null and container values. Unsigned reads of
    // negative numbers drop the fraction and then wrap: -2.5 becomes -2, then 2^64 - 2.
    const std::vector<GetterCase> cases{
        {"missing", QVariant(), 0, NSNotFound, 0, NF, false, 0.0, QString()},
        {"null", nullObject(), 0, NSNotFound, 0, NF, false, 0.0, QString()},
        {"numeric text", "12", 12, 12, 0, NF, true, 12.0, "12"},
        {"text with sign and tail", "  -7abc", -7, -7, 0, NF, true, -7.0, "  -7abc"},
        {"decimal text", "12.7", 12, 12, 0, NF, true, 12.7, "12.7"},
        {"exponent text", "1.5e3x", 1, 1, 0, NF, true, 1500.0, "1.5e3x"},
        {"word", "abc", 0, 0, 0, NF, false, 0.0, "abc"},
        {"YES", "YES", 0, 0, 0, NF, true, 0.0, "YES"},
        {"true", "true", 0, 0, 0, NF, true, 0.0, "true"},
        {"no", "no", 0, 0, 0, NF, false, 0.0, "no"},
        {"leading zeros", "0001", 1, 1, 0, NF, true, 1.0, "0001"},
        {"zero point five", "0.5", 0, 0, 0, NF, false, 0.5, "0.5"},
        {"empty text", "", 0, 0, 0, NF, false, 0.0, ""},
        {"huge text", "99999999999999999999", std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max(),
         0, NF, true, 1e20, "99999999999999999999"},
        {"true number", true, 1, 1, 1, 1, true, 1.0, "1"},
        {"false number", false, 0, 0, 0, 0, false, 0.0, "0"},
        {"integer", qlonglong(5), 5, 5, 5, 5, true, 5.0, "5"},
        {"negative integer", qlonglong(-1), -1, -1, 18446744073709551615ULL, 18446744073709551615ULL, true, -1.0,
         "-1"},
        {"fraction", 3.9, 3, 3, 3, 3, true, 3.9, "3.9"},
        {"negative fraction", -2.5, -2, -2, 18446744073709551614ULL, 18446744073709551614ULL, true, -2.5, "-2.5"},
        {"small fraction", 0.25, 0, 0, 0, 0, true, 0.25, "0.25"},
        {"array", QVariantList{1, 2}, 0, NSNotFound, 0, NF, false, 0.0, "(\n    1,\n    2\n)"},
        {"dictionary", QVariantMap{{"a", 1}}, 0, NSNotFound, 0, NF, false, 0.0, "{\n    a = 1;\n}"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The unrelated entry keeps the map from being empty, so the "missing" row tests an absent
        // key and not an empty map.
        QVariantMap map{{"other", 1}};
        if (c.value.isValid())
            map.insert("count", c.value);
        EXPECT_EQ(integerForKey(map, "count"), c.integer);
        EXPECT_EQ(integerOrNotFoundForKey(map, "count"), c.integerOrNotFound);
        EXPECT_EQ(longLongForKey(map, "count"), c.integer);
        EXPECT_EQ(unsignedIntegerForKey(map, "count"), c.unsignedInteger);
        EXPECT_EQ(unsignedLongLongForKey(map, "count"), c.unsignedInteger);
        // Texts give the marker here even when numeric: "12" is 12 for the signed getter but not
        // found for this one.
        EXPECT_EQ(unsignedIntegerOrNotFoundForKey(map, "count"), c.unsignedOrNotFound);
        // Numbers and texts differ: the number 0.25 is true because it is not zero, while the text
        // "0.5" is false although "0001" is true.
        EXPECT_EQ(boolForKey(map, "count"), c.boolean);
        EXPECT_DOUBLE_EQ(doubleForKey(map, "count"), c.real);
        EXPECT_FLOAT_EQ(floatForKey(map, "count"), float(c.real));
        EXPECT_EQ(stringForKey(map, "count"), c.string);
        // QString compares null and empty as equal, so the check above cannot tell a missing value
        // from an empty text; this one can.
        EXPECT_EQ(stringForKey(map, "count").isNull(), c.string.isNull());
        const QString orEmpty = stringOrEmptyStringForKey(map, "count");
        EXPECT_FALSE(orEmpty.isNull());
        EXPECT_EQ(orEmpty, c.string.isNull() ? QString("") : c.string);
    }
}

TEST(TypedGetters, DefaultsAndKindChecks)
{
    const QVariantMap map{{"n", 7},
                          {"s", "text"},
                          {"null", nullObject()},
                          {"list", QVariantList{1}},
                          {"dict", QVariantMap{{"k", "v"}}},
                          {"data", QByteArray("\x01\x02", 2)},
                          {"date", QDateTime::fromSecsSinceEpoch(0, Qt::UTC)},
                          {"url", QUrl("http://127.0.0.1/x")}};
    // Defaults of the long forms.
    EXPECT_EQ(integerForKey(map, "missing", 9), 9);
    // A stored null yields the default just as a missing key does.
    EXPECT_EQ(integerForKey(map, "null", 9), 9);
    // A value of a kind that cannot be converted, here a list, also yields the default.
    EXPECT_EQ(boolForKey(map, "list", true), true);
    EXPECT_DOUBLE_EQ(doubleForKey(map, "dict", 2.5), 2.5);
    EXPECT_EQ(unsignedIntegerForKey(map, "s", 4), 4u); // a text never answers the unsigned conversion
    EXPECT_EQ(stringForKey(map, "null", "fallback"), "fallback");
    // Kind checks.
    EXPECT_EQ(numberForKey(map, "n"), QVariant(7));
    EXPECT_FALSE(numberForKey(map, "s").isValid());
    EXPECT_EQ(arrayForKey(map, "list"), (QVariantList{1}));
    EXPECT_TRUE(arrayForKey(map, "dict").isEmpty());
    EXPECT_EQ(arrayForKey(map, "dict", QVariantList{"d"}), (QVariantList{"d"}));
    // A QStringList is accepted as an array and comes back as a list of variants.
    EXPECT_EQ(arrayForKey({{"names", QStringList{"a", "b"}}}, "names"), (QVariantList{"a", "b"}));
    EXPECT_EQ(dictionaryForKey(map, "dict").value("k"), "v");
    EXPECT_TRUE(dictionaryForKey(map, "list").isEmpty());
    EXPECT_EQ(dataForKey(map, "data").size(), 2);
    EXPECT_TRUE(dataForKey(map, "s").isNull());
    EXPECT_EQ(dateForKey(map, "date").toSecsSinceEpoch(), 0);
    EXPECT_FALSE(dateForKey(map, "s").isValid());
    EXPECT_EQ(URLForKey(map, "url"), QUrl("http://127.0.0.1/x"));
    // QUrl("text") would not be empty, so an empty result shows that a text is not converted into
    // a URL.
    EXPECT_TRUE(URLForKey(map, "s").isEmpty());
    // Bytes read as a string become hexadecimal digits in angle brackets.
    EXPECT_EQ(stringForKey(map, "data"), "<0102>");
    // Class and protocol checks, and the callback form.
    EXPECT_EQ(objectForKey(map, "s", QMetaType::fromType<QString>()), "text");
    EXPECT_EQ(objectForKey(map, "n", QMetaType::fromType<QString>(), {}, "d"), "d");
    auto shortText = [](const QVariant& v) { return v.toString().size() < 3; };
    // The invalid QMetaType asks for no class check, so only the callback decides: "text" has 4
    // characters, which is not below 3, and the default is returned.
    EXPECT_EQ(objectForKey(map, "s", QMetaType(), shortText, "d"), "d");
    // With neither a class nor a callback to satisfy, the null object is returned as it is and not
    // replaced by a default.
    EXPECT_TRUE(isNullObject(objectForKey(map, "null", QMetaType())));
    EXPECT_EQ(objectForKey(map, "n", [](const QVariant& v) { return QVariant(v.toInt() * 2); }), 14);
    // An empty std::function would throw if called, so it must be recognised and the stored value
    // returned unchanged.
    EXPECT_EQ(objectForKey(map, "n", std::function<QVariant(const QVariant&)>()), 7);
}

TEST(TypedSetters, NilSafeDictionaryAndArrayOperations)
{
    QVariantMap map{{"old", 1}};
    // Setting an invalid value removes the entry already stored under that key.
    setObjectOrNil(map, QVariant(), "old");
    EXPECT_FALSE(map.contains("old"));
    // A null key stores nothing, so the map stays empty after the removal above.
    setObjectOrNil(map, 5, QString());
    EXPECT_TRUE(map.isEmpty());
    setObjectOrNil(map, nullObject(), "null");
    EXPECT_TRUE(isNullObject(map.value("null")));
    setUnsignedLongLong(map, 18446744073709551615ULL, "u");
    setBool(map, true, "b");
    setFloat(map, 1.5f, "f");
    // This number exceeds the qint64 range, so it survives only if it is stored and read as
    // unsigned.
    EXPECT_EQ(unsignedLongLongForKey(map, "u"), 18446744073709551615ULL);
    EXPECT_TRUE(boolForKey(map, "b"));
    EXPECT_FLOAT_EQ(floatForKey(map, "f"), 1.5f);

    QVariantList list;
    EXPECT_FALSE(objectOrNilAtIndex(list, 0).isValid());
    EXPECT_FALSE(firstObject(list).isValid());
    addObjectOrNil(list, QVariant());
    EXPECT_TRUE(list.isEmpty());
    EXPECT_TRUE(insertObjectOrNil(list, QVariant("a"), 0));
    EXPECT_TRUE(insertObjectOrNil(list, QVariant("c"), 1)); // index == count appends
    // The list holds two items; index 3 would leave a gap, so it is refused and the list stays
    // unchanged.
    EXPECT_FALSE(insertObjectOrNil(list, QVariant("x"), 3));
    EXPECT_FALSE(insertObjectOrNil(list, QVariant(), 0));
    EXPECT_TRUE(insertObjectOrNil(list, QVariant("b"), 1));
    EXPECT_EQ(list, (QVariantList{"a", "b", "c"}));
    // With three items, index 3 would be allowed for an insertion, but a replacement needs an
    // existing item.
    EXPECT_FALSE(replaceObjectAtIndex(list, 3, QVariant("x")));
    EXPECT_FALSE(replaceObjectAtIndex(list, 0, QVariant()));
    EXPECT_TRUE(replaceObjectAtIndex(list, 2, QVariant("z")));
    EXPECT_EQ(objectOrNilAtIndex(list, 2), "z");
    // The largest size_t turns into -1 when read as signed, so a check of the upper bound alone
    // after such a conversion would wrongly accept it.
    EXPECT_FALSE(containsIndex(list, std::size_t(-1)));

    QList<std::shared_ptr<int>> pointers;
    // A null shared_ptr counts as no value, like an invalid QVariant.
    addObjectOrNil(pointers, std::shared_ptr<int>());
    EXPECT_TRUE(pointers.isEmpty());
    EXPECT_EQ(objectOrNilAtIndex(pointers, 4), nullptr);
}

TEST(NonJSONObjects, FoundAndRemovedWholeWithoutCleaningInside)
{
    const QVariant date = QDateTime::currentDateTimeUtc();
    const QVariant data = QByteArray("x");
    // One null inside is enough to make the whole list unfit; its good element 1 is not rescued.
    const QVariantList badList{1, nullObject()};
    const QVariantMap map{{"keep", "s"}, {"date", date}, {"data", data}, {"null", nullObject()},
                          {"nested", badList},  {"url", QUrl("http://127.0.0.1")}, {"ok", QVariantList{1, "a"}}};
    EXPECT_TRUE(NonJSONObject::hasNonJSONObject(map));
    // Dates and byte arrays pass as acceptable here, while a URL does not. The keys come out
    // sorted because QVariantMap orders them.
    EXPECT_EQ(NonJSONObject::nonJSONObjects(map).keys(), (QStringList{"nested", "null", "url"}));
    const QVariantMap clean = NonJSONObject::dictionaryByRemovingNonJSONObjects(map);
    EXPECT_EQ(clean.keys(), (QStringList{"data", "date", "keep", "ok"}));
    EXPECT_FALSE(NonJSONObject::hasNonJSONObject(clean));
    EXPECT_TRUE(NonJSONObject::nonJSONObjects(clean).isEmpty());

    QVariantList list{"a", nullObject(), 2, nullObject(), badList, QVariantMap{{"k", 1}}};
    EXPECT_TRUE(NonJSONObject::hasNonJSONObject(list));
    // Two nulls and the list containing a null make three.
    EXPECT_EQ(NonJSONObject::nonJSONObjects(list).size(), 3);
    // Works on the list in place, unlike the dictionary form above, which returns a new map; the
    // remaining items keep their order.
    NonJSONObject::removeNonJSONObjects(list);
    EXPECT_EQ(list, (QVariantList{"a", 2, QVariantMap{{"k", 1}}}));
}
