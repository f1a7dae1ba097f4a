/*
 * Runs the text and URL helpers on literal inputs and compares the results: percent encoding,
 * entity and JSON escaping, URL building, plausibility checks, line splitting, URL recognition,
 * backup exclusion and labelled facts. Most calls depend on their arguments alone. Two tests
 * change state that outlives a call: the configured URL hosts, set and then cleared again, and the
 * device's system version, saved first and put back at the end. The backup test also needs a real
 * file on a file system with extended attributes.
 */
#include "modules/Utility/Classes/Additions/FactText.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/Additions/URLAdditions.h"
#include "modules/Utility/Classes/Additions/URLEncoding.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/FileAttributes.h"
#include "support/TestEnvironment.h"

#include <QFile>
#include <QFontMetricsF>

#include <gtest/gtest.h>

using namespace URLEncoding;
using namespace URLEncodeExtended;
using namespace UrlComponents;

TEST(PercentEncoding, EachEncoderEscapesItsOwnSet)
{
    EXPECT_EQ(URLEncodedString("a b&c/d"), "a%20b%26c%2Fd");
    // Of this punctuation only "-", "_", "." and "~" pass unescaped; encodedUTF8String below
    // escapes those four as well.
    EXPECT_EQ(URLEncodedString("-_.~!*'();:@=+$,?%#[]"), "-_.~%21%2A%27%28%29%3B%3A%40%3D%2B%24%2C%3F%25%23%5B%5D");
    // One character can give several escapes: "中" is three bytes in UTF-8, so it becomes
    // %E4%B8%AD.
    EXPECT_EQ(URLEncodedString(QString::fromUtf8("中 \"<>")), "%E4%B8%AD%20%22%3C%3E");

    EXPECT_EQ(encodedUTF8String("a-b.c"), "a%2Db%2Ec");
    EXPECT_EQ(encodedUTF8String("_~&=?/:;@+,*()[]!"), "%5F%7E%26%3D%3F%2F%3A%3B%40%2B%2C%2A%28%29%5B%5D%21");
    // The apostrophe, "$", "%" and "#" are not in this set.
    EXPECT_EQ(encodedUTF8String("it's $5 100% #1"), "it's%20$5%20100%%20#1");
    // The typographic apostrophe is outside ASCII and is escaped as its three UTF-8 bytes, unlike
    // the plain one above.
    EXPECT_EQ(encodedUTF8String(QString::fromUtf8("\u2019")), "%E2%80%99");
    // QString treats null and empty as equal, so this accepts either for a null input.
    EXPECT_EQ(stringWithStringEncodeUTF8(QString()), "");
    EXPECT_EQ(stringWithStringUrlEncoded(QString(), "GB18030"), "");

    // An already escaped text is not escaped twice.
    EXPECT_EQ(urlEncodedUsingCFStringEncoding("a%20b", "UTF-8"), "a%20b");
    EXPECT_EQ(urlEncodedStringUsingEncoding("a%20b", "UTF-8"), "a%20b"); // "%" is legal as it is
    EXPECT_EQ(urlEncodedUsingCFStringEncoding("a%zz b", "UTF-8"), "a%zz%20b"); // unreadable escape: text as is

    // Other encodings, escaped byte by byte.
    EXPECT_EQ(urlEncodedStringUsingEncoding(QString::fromUtf8("中文 a"), "GB18030"), "%D6%D0%CE%C4%20a");
    // The encoding name must match the one used to encode: in GB18030 each of these two characters
    // takes two bytes, D6 D0 and CE C4.
    EXPECT_EQ(urlDedcodeStringUsingEncoding("%D6%D0%CE%C4%20a", "GB18030"), QString::fromUtf8("中文 a"));
    // "+" stays a plus sign; it is not read as a space, as form decoding would do.
    EXPECT_EQ(urlDecodeUsingCFStringEncoding("%E4%B8%AD+x", "UTF-8"), QString::fromUtf8("中+x"));
    // E4 B8 is only the start of a three-byte character, so the bytes are not valid UTF-8 and the
    // input comes back unchanged.
    EXPECT_EQ(urlDecodeUsingCFStringEncoding("bad %E4%B8", "UTF-8"), "bad %E4%B8");
    EXPECT_EQ(URLDecodedString("a%2Fb%20c"), "a/b c");
    // Here an unreadable escape gives a null string instead of the input, so a caller has to test
    // isNull().
    EXPECT_TRUE(URLDecodedString("100%").isNull());
    EXPECT_TRUE(URLDecodedString("%zz").isNull());
}

TEST(TextEscaping, EntitiesAndJSONStrings)
{
    // The "&" of the input has to be replaced before the other characters, or the "&" inside a
    // fresh "&lt;" would be escaped again.
    EXPECT_EQ(htmlEntityEncode("<a href=\"x\">'&'</a>"), "&lt;a href=&quot;x&quot;&gt;&apos;&amp;&apos;&lt;/a&gt;");
    // The outcome of one replacement is decoded again: "&amp;lt;" becomes "&lt;" and that becomes
    // "<".
    EXPECT_EQ(htmlEntityDecode("&amp;lt;"), "<");
    EXPECT_EQ(htmlEntityDecode("&quot;&apos;&gt;"), "\"'>");
    EXPECT_EQ(jsonEncode("a\\b\"c"), "a\\\\b\\\"c");
    EXPECT_EQ(jsonDecode("a\\\\b\\\"c"), "a\\b\"c");
    // Both kinds of escaping are applied: the angle brackets become entities and the single
    // backslash is doubled.
    EXPECT_EQ(specialCharEntityEncode("<\\>"), "&lt;\\\\&gt;");
}

TEST(TextHelpers, UrlComponentsAndPlausibility)
{
    // Slashes on both sides are both kept; one is added when neither side has it, and an empty
    // component adds nothing.
    EXPECT_EQ(stringByAppendingUrlComponent("http://h/", "/p"), "http://h//p");
    EXPECT_EQ(stringByAppendingUrlComponent("http://h", "p"), "http://h/p");
    EXPECT_EQ(stringByAppendingUrlComponent("http://h/", "p"), "http://h/p");
    EXPECT_EQ(stringByAppendingUrlComponent("http://h", ""), "http://h");
    // The value comes before the key in the arguments and goes in unescaped, space included. "?"
    // starts the query, and "&" continues one that is already there.
    EXPECT_EQ(stringByAppendingUrlParameter("http://h/p", "v 1", "k"), "http://h/p?k=v 1");
    EXPECT_EQ(stringByAppendingUrlParameter("http://h/p?a=1", "v", "k"), "http://h/p?a=1&k=v");
    EXPECT_EQ(stringByAddPrefix("http://x", "http://"), "http://x");
    EXPECT_EQ(stringByAddPrefix("x", "http://"), "http://x");

    // These results fit a number read from the leading digits that must lie strictly between
    // 13000000000 and 18999999999: both ends are refused, trailing letters are ignored, and a
    // 21-digit text is too large.
    EXPECT_FALSE(isNmuberString("13000000000"));
    EXPECT_FALSE(isNmuberString("18999999999"));
    EXPECT_TRUE(isNmuberString("13800000000"));
    EXPECT_TRUE(isNmuberString("18912345678abc"));
    EXPECT_FALSE(isNmuberString("-13800000000"));
    EXPECT_FALSE(isNmuberString("138000000001234567890"));
    // An "@" between two letters is enough; no dot is asked for after it.
    EXPECT_TRUE(isEmailString("a@b"));
    EXPECT_FALSE(isEmailString("ab"));

    EXPECT_TRUE(StringAdditions::trimmedString("   ").isNull());
    EXPECT_EQ(StringAdditions::trimmedString(" \n a b\t\r\n"), "a b");
    EXPECT_TRUE(StringAdditions::isWhitespaceAndNewlines(""));
    EXPECT_TRUE(StringAdditions::isWhitespaceAndNewlines(" \n\t"));
    EXPECT_FALSE(StringAdditions::isWhitespaceAndNewlines(" x"));
    // A newline does not count as blank here, though it does for isWhitespaceAndNewlines above; a
    // tab and the ideographic space U+3000 do count.
    EXPECT_FALSE(StringAdditions::isEmptyOrWhitespace("\n"));
    EXPECT_TRUE(StringAdditions::isEmptyOrWhitespace(QString::fromUtf8(" \t\u3000")));
    EXPECT_TRUE(StringAdditions::isEmptyOrWhitespace(""));
}

TEST(TextHelpers, SplitsTextIntoLaidOutLines)
{
    QFont font;
    font.setPixelSize(16);
    const QString text = QString::fromUtf8("第一行的文字比较长 and some English words that wrap around the width");
    const QStringList lines = StringAdditions::splitStringWithFont(text, font, 120);
    ASSERT_GT(lines.size(), 2);
    // The spaces at the breaks stay in the lines, so joining them without a separator must give
    // the whole text back.
    EXPECT_EQ(lines.join(QString()), text);
    const QFontMetricsF metrics(font);
    // Lines are measured without their outer spaces, since a space kept at a break may hang past
    // the width; the extra half point allows for rounding.
    for (const QString& line : lines)
        EXPECT_LE(metrics.horizontalAdvance(line.trimmed()), 120.5) << line.toStdString();
    EXPECT_EQ(StringAdditions::splitStringWithFont("short", font, 500), QStringList{"short"});
    EXPECT_TRUE(StringAdditions::splitStringWithFont("", font, 500).isEmpty());
}

TEST(URLTypes, RecognisedByConfiguredHosts)
{
    URLAdditions::setURLTypeHosts(URLAdditions::URLTypeHosts{{"apps.store.test", "apps2.store.test"}, "m.video.test",
                                                             "item.shop.test"});
    // mailto, tel and sms links have no host and are recognised by their scheme; the web addresses
    // below depend on the configured hosts.
    EXPECT_TRUE(URLAdditions::isAppURL(QUrl("mailto:a@b")));
    EXPECT_TRUE(URLAdditions::isAppURL(QUrl("tel:123")));
    EXPECT_TRUE(URLAdditions::isAppURL(QUrl("sms:123")));
    EXPECT_TRUE(URLAdditions::isAppURL(QUrl("https://Apps.Store.test/app/1")));
    EXPECT_FALSE(URLAdditions::isAppURL(QUrl("http://m.video.test/")));
    EXPECT_TRUE(isAppUrlString("itms://apps2.store.test/x"));
    EXPECT_TRUE(URLAdditions::isOtherLoginCallback(QUrl("http://m.video.test/cb?operator=login&u=1")));
    // Scheme, host and operator all have to fit: the same address over https is refused.
    EXPECT_FALSE(URLAdditions::isOtherLoginCallback(QUrl("https://m.video.test/cb?operator=login")));
    EXPECT_FALSE(URLAdditions::isOtherLoginCallback(QUrl("http://m.video.test/cb?operator=bind")));
    EXPECT_TRUE(URLAdditions::isOtherBindCallback(QUrl("http://m.video.test/cb?operator=bind")));
    EXPECT_TRUE(URLAdditions::isExternalStoreURL(QUrl("http://item.shop.test/item/9")));
    // The host has to match in full; the parent domain of "item.shop.test" is not enough.
    EXPECT_FALSE(URLAdditions::isExternalStoreURL(QUrl("http://shop.test/item/9")));
    // Without settings the mobile web host is the host of "basepath".
    URLAdditions::setURLTypeHosts(std::nullopt);
    EXPECT_EQ(URLAdditions::urlTypeHosts().mobileWebHost, "127.0.0.1");
}

TEST(URLTypes, HostReplacedEverywhereWithoutRegardToCase)
{
    // The host stands in the authority, the path and the query, each time in different capitals.
    const QUrl url("http://Media.Example.test/a/media.example.test?h=MEDIA.EXAMPLE.test");
    EXPECT_EQ(URLAdditions::stringByReplacingUrlHost(url, "127.0.0.1"), "http://127.0.0.1/a/127.0.0.1?h=127.0.0.1");
    // With an empty replacement the address stays as it was.
    EXPECT_EQ(URLAdditions::stringByReplacingUrlHost(url, QString()), url.toString());
    // This one changes the host part of the URL and keeps the port.
    EXPECT_EQ(URLAdditions::urlByReplacingHost(QUrl("http://a.test:81/x"), "b.test"), QUrl("http://b.test:81/x"));
    EXPECT_EQ(stringByReplaceUrlHost("http://a.test/x", "b.test"), "http://b.test/x");
}

TEST(URLTypes, SkipBackupDependsOnTheSystemVersion)
{
    testing_support::TemporaryHome home;
    const QString path = home.path() + "/item";
    // The file has to exist before it can carry an attribute; the temporary QFile closes at the
    // end of the statement and leaves it empty on disk.
    QFile(path).open(QIODevice::WriteOnly);
    if (!platform::files::setExtendedAttribute(path, "probe", "1"))
        GTEST_SKIP() << "the test folder's file system has no extended attributes";
    auto& facts = platform::Device::current().mutableFacts();
    const QString saved = facts.systemVersion;

    facts.systemVersion = "5.0";
    // On 5.0 the call reports failure and leaves the file unmarked.
    EXPECT_FALSE(URLAdditions::urlShouldSkipBackup(QUrl::fromLocalFile(path), true));
    EXPECT_FALSE(platform::files::isExcludedFromBackup(path));

    facts.systemVersion = "5.0.1";
    EXPECT_TRUE(URLAdditions::urlShouldSkipBackup(QUrl::fromLocalFile(path), true));
    // From 5.0.1 the mark is an extended attribute holding one byte of value 1, not the text "1".
    EXPECT_EQ(platform::files::extendedAttribute(path, "com.apple.MobileBackup"), QByteArray(1, 1));

    facts.systemVersion = "6.1";
    EXPECT_TRUE(URLAdditions::urlShouldSkipBackup(QUrl::fromLocalFile(path), true));
    EXPECT_TRUE(platform::files::isExcludedFromBackup(path));
    // The result says whether the change was made, not whether the file is excluded: clearing the
    // mark returns true as well.
    EXPECT_TRUE(URLAdditions::urlShouldSkipBackup(QUrl::fromLocalFile(path), false));
    EXPECT_FALSE(platform::files::isExcludedFromBackup(path));
    EXPECT_FALSE(URLAdditions::urlShouldSkipBackup(QUrl::fromLocalFile(home.path() + "/missing"), true));
    EXPECT_FALSE(URLAdditions::urlShouldSkipBackup(QUrl("http://127.0.0.1/x"), true));
    // The checks above are EXPECTs, which carry on after a failure, so this line is still reached;
    // a failing ASSERT there would leave the changed version to later tests.
    facts.systemVersion = saved;
}

TEST(FactTexts, AFactWithoutAValueIsLeftOut)
{
    // Blank text, "无" and a written zero count as no value, and then the label is dropped too.
    const struct {
        const char* value;
        const char* shown;
    } cases[] = {
        {"", ""}, {"  ", ""}, {"无", ""}, {"0", ""}, {"0.0", ""}, {"李青", "导演：李青"}, {"2010", "导演：2010"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FactText::labelled(QStringLiteral("导演："), QString::fromUtf8(c.value)), QString::fromUtf8(c.shown))
            << c.value;
    EXPECT_EQ(FactText::labelled(QStringLiteral("年代："), 0), QString());
    EXPECT_EQ(FactText::labelled(QStringLiteral("年代："), 2010), QStringLiteral("年代：2010"));
    // A part without a value goes together with its separator, so neither a double nor a trailing
    // one remains.
    EXPECT_EQ(FactText::joined({QStringLiteral("剧情"), QString(), QStringLiteral("无"), QStringLiteral("爱情")},
                               QStringLiteral("，")),
              QStringLiteral("剧情，爱情"));
    EXPECT_EQ(FactText::joined({QStringLiteral("剧情"), QString()}, QStringLiteral("，")), QStringLiteral("剧情"));
    EXPECT_EQ(FactText::score(0), QString());
    // Scores are rounded to one decimal, so 8.46 shows as 8.5; a score of 0 shows nothing.
    EXPECT_EQ(FactText::score(8.46), QStringLiteral("8.5"));
}
