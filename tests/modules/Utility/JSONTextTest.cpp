/*
 * Checks JSON text in both directions: parsing into Qt values, making model objects from parsed
 * objects, and writing values back as text. Parse results kept in a variable are asserted present
 * before they are dereferenced. The last test feeds the writer's output to the parser, so the two
 * must agree on escaping, nulls and nested values.
 */
#include "modules/Utility/Classes/JSONObject/JSONObject.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <QTimeZone>

#include <gtest/gtest.h>

namespace {

class Video : public JSONObject {
public:
    using JSONObject::JSONObject;
    QString title() const { return Shortcuts::stringForKey(JSONDictionary(), "title"); }
};

} // namespace

TEST(JSONText, ParsesIntoQtValuesAndRefusesMalformedText)
{
    const auto dict = JSON::JSONDictionary(R"({"count":"12","n":null,"b":true,"list":[1,"x"]})");
    ASSERT_TRUE(dict);
    // The value is the text "12", so this passes through the getter's conversion from text to
    // number.
    EXPECT_EQ(Shortcuts::integerOrNotFoundForKey(*dict, "count"), 12);
    EXPECT_TRUE(Shortcuts::isNullObject(dict->value("n")));
    // The key is present, but a JSON null reads the same as a missing key.
    EXPECT_EQ(Shortcuts::integerOrNotFoundForKey(*dict, "n"), Shortcuts::NSNotFound);
    EXPECT_TRUE(Shortcuts::boolForKey(*dict, "b"));
    // Well-formed text with the wrong outermost kind is refused; an empty array still counts as a
    // successful parse.
    EXPECT_FALSE(JSON::JSONArray(R"({"a":1})"));
    EXPECT_TRUE(JSON::JSONArray("[]"));
    EXPECT_FALSE(JSON::JSONDictionary("{not json"));
    EXPECT_FALSE(JSON::parse(QString("")));
    EXPECT_EQ(JSON::parse(QString("42"))->toInt(), 42);
    EXPECT_EQ(JSON::parse(QString("\"s\""))->toString(), "s");
}

TEST(JSONText, ModelsAreMadeFromObjectsOnly)
{
    const auto one = JSON::JSONObjectWithClass<Video>(R"({"title":"a"})");
    ASSERT_TRUE(one);
    EXPECT_EQ(one->title(), "a");
    EXPECT_FALSE(JSON::JSONObjectWithClass<Video>("[1]"));

    const auto many = JSON::arrayOfJSONObjectsWithClass<Video>(R"([{"title":"x"}, 5, "text"])");
    ASSERT_TRUE(many);
    // The number 5 and the text are skipped without failing the whole array, so three elements
    // give one model.
    ASSERT_EQ(many->size(), 1);
    EXPECT_EQ(many->first()->title(), "x");
    EXPECT_FALSE(JSON::arrayOfJSONObjectsWithClass<Video>("{}"));

    Video video(QVariantMap{{"title", "t"}, {"id", 1}});
    // The update merges: "id" is overwritten, "extra" is added and "title" stays.
    video.updateWithJSONDictionary({{"id", 2}, {"extra", true}});
    EXPECT_EQ(video.toJSONDictionary(), (QVariantMap{{"title", "t"}, {"id", 2}, {"extra", true}}));
    EXPECT_TRUE(Video().toJSONDictionary().isEmpty());
    static_assert(!JSONObjectClass<QString>, "a class that is not a JSON object is refused");
}

TEST(JSONText, WritersEscapeFullyAndReadBack)
{
    EXPECT_EQ(JSON::jsonStringWithDictionary({{"s", "say \"hi\""}}), R"({"s":"say \"hi\""})");
    // Keys come out sorted because QVariantMap orders them, and true is written as 1.
    EXPECT_EQ(JSON::jsonStringWithDictionary({{"n", 5}, {"d", 1.5}, {"b", true}}), R"({"b":1,"d":1.5,"n":5})");
    EXPECT_EQ(JSON::jsonStringWithString("a\nb\\c\td\x01"), R"("a\nb\\c\td\u0001")");
    // An invalid QVariant is dropped while the null object is written as null, so four elements
    // become three.
    EXPECT_EQ(JSON::jsonStringWithArray({1, QVariant(), "x", Shortcuts::nullObject()}), R"([1,"x",null])");
    EXPECT_TRUE(JSON::jsonStringWithObject(QVariant()).isNull());
    EXPECT_EQ(JSON::jsonStringWithObject(QStringList{"a", "b"}), R"(["a","b"])");

    // Stored account data with a backslash, a quote in a key, control
    // characters and nested values reads back as it was written.
    const QVariantMap account{{"passport", "dom\\user"},
                              {"we\"ird key", "line1\nline2\r\t\b\f"},
                              {"nested", QVariantList{QVariantMap{{"k", "v"}}, 3, Shortcuts::nullObject()}},
                              {"when", QDateTime::fromSecsSinceEpoch(978307200, Qt::UTC)},
                              {"ratio", 0.1}};
    const QString text = JSON::jsonStringWithDictionary(account);
    const auto back = JSON::JSONDictionary(text);
    ASSERT_TRUE(back) << text.toStdString();
    EXPECT_EQ(back->value("passport").toString(), "dom\\user");
    EXPECT_EQ(back->value("we\"ird key").toString(), "line1\nline2\r\t\b\f");
    // The date was written as text: 978307200 seconds after 1970 is the start of 2001 in UTC.
    EXPECT_EQ(Shortcuts::stringForKey(*back, "when"), "2001-01-01 00:00:00 +0000");
    EXPECT_DOUBLE_EQ(back->value("ratio").toDouble(), 0.1);
    const QVariantList nested = back->value("nested").toList();
    ASSERT_EQ(nested.size(), 3);
    EXPECT_EQ(nested.at(0).toMap().value("k"), "v");
    EXPECT_TRUE(Shortcuts::isNullObject(nested.at(2)));
}
