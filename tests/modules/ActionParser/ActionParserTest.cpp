// Action addresses: the grammar (older forms, the prefix, action numbers,
// keys), the command each number makes with its argument list, and the
// parser's event.
#include "modules/ActionParser/ActionParser/ActionCommandFactory.h"
#include "modules/ActionParser/ActionParser/ActionParser.h"
#include "modules/ActionParser/ActionParser/ActionUrlParsUtility.h"
#include "platform/foundation/NotificationCenter.h"

#include <gtest/gtest.h>

#include <optional>

using namespace ActionUrlParsUtility;

namespace {

// Takes action addresses through the parser at three depths. The grammar tests stop at the fields
// read from an address, the command test goes on to the command built from them, and the last test
// follows handleUrl to the posted event and the command the parser keeps. The first two work
// mostly from tables, where a row holds an address and the outcome it must have, a refusal
// included. Refusals matter as much as results here, since an address that is not understood must
// lead to no command at all.
const QString kScheme = QStringLiteral("qumavideohd");
// The form that the older ones are rewritten to. It ends just after "action=", so kPrefix + "1.20"
// is already a whole address. The scheme is written out again here and must stay equal to kScheme.
const QString kPrefix = QStringLiteral("qumavideohd://qva://action.cmd?action=");

// What the manager does with an incoming address before the command is made.
std::optional<ActionCommandFactory> readAddress(const QString& url)
{
    // The rewriting has to come first: the prefix is looked for in its new form only, so an older
    // address would otherwise count as having none.
    const auto actionUrl = getClearLowercaseActionStr(convert2NewActionUrl(url, kScheme), kPrefix);
    if (!actionUrl)
        return std::nullopt;
    ActionCommandFactory f = ActionCommandFactory::read(*actionUrl, kPrefix);
    // Action groups are held from zero, so 1 and 2 become 0 and 1, and a cmdType of 2 means no
    // usable action. Without this check number() would print such a result as group 3.
    if (f.cmdType == 2)
        return std::nullopt;
    return f;
}

// Turns both outcomes into text, so that one column of the table can expect either an action
// number or a refusal.
QString number(const std::optional<ActionCommandFactory>& f)
{
    // Both parts are stored one lower than written: "1.20" is held as 0 and 19 and comes back as
    // "1.20". As they are integers, leading zeros are lost and "01.01" reads "1.1".
    return f ? QStringLiteral("%1.%2").arg(f->cmdType + 1).arg(f->cmdSubType + 1) : QStringLiteral("none");
}

} // namespace

TEST(ActionUrlGrammarTest, PrefixFormsAndActionNumbers)
{
    // The rows stand on both sides of each limit: 1.20 and 2.5 are the last numbers accepted, 1.21
    // and 2.6 the first refused, and zero is refused in either place. The twenty-digit number must
    // be refused too, not wrapped round into a valid one.
    const struct {
        QString url;
        QString expected;
    } cases[] = {
        {"qumavideohd://qva://action.cmd?action=1.1&vid=123", "1.1"},
        // The three older forms are rewritten.
        {"qumavideohd://action.cmd?action=1.2&cid=7", "1.2"},
        {"qva://action.cmd?action=1.2&cid=7", "1.2"},
        {"qumavideohd://qva//action.cmd?action=1.2&cid=7", "1.2"},
        // Text before the prefix is dropped.
        {"see qumavideohd://qva://action.cmd?action=1.1&vid=1", "1.1"},
        // Another scheme, or this one in capitals, is not ours.
        {"QUMAVIDEOHD://qva://action.cmd?action=1.1&vid=1", "none"},
        {"qumavideo://qva://action.cmd?action=1.1&vid=1", "none"},
        {"", "none"},
        {kPrefix + "1.20", "1.20"},
        {kPrefix + "2.5&ex1=a", "2.5"},
        {kPrefix + "01.01&vid=1", "1.1"},
        {kPrefix + "1.21", "none"},
        {kPrefix + "2.6", "none"},
        {kPrefix + "3.1", "none"},
        {kPrefix + "0.1", "none"},
        {kPrefix + "1.0", "none"},
        {kPrefix + "1.1.1", "none"},
        {kPrefix + "1.x", "none"},
        {kPrefix + "1.", "none"},
        {kPrefix + "-1.1", "none"},
        {kPrefix + "1.99999999999999999999", "none"},
        {kPrefix, "none"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(number(readAddress(c.url)), c.expected) << c.url.toStdString();
}

TEST(ActionUrlGrammarTest, ValuesAreWholeParametersKeptAsTheyStand)
{
    const auto plain = readAddress("qumavideohd://qva://action.cmd?action=1.1&vid=123");
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain->vid, "123");
    // A key that is absent reads as an empty string, so a command can pass it on as it is.
    for (const QString& v : {plain->sid, plain->cid, plain->cateCode, plain->open, plain->ex1, plain->ex2,
                             plain->ex3, plain->more})
        EXPECT_TRUE(v.isEmpty());
    // The list of addresses is the exception: it is an optional, and absent differs from a list.
    EXPECT_FALSE(plain->urls);

    const auto f = readAddress(kPrefix + "1.1&xvid=5&vid=7&ex3=%41&catecode=99&cateCode=11&urls=a,,b&ex1=");
    ASSERT_TRUE(f);
    EXPECT_EQ(f->vid, "7");          // "xvid" is another key
    EXPECT_EQ(f->ex3, "%41");        // escapes stay
    EXPECT_EQ(f->cateCode, "99");    // only the lower-case key
    // The empty piece between the commas is kept, so "a,,b" gives three entries and "b" stays
    // third.
    EXPECT_EQ(f->urls, QStringList({"a", "", "b"}));
    EXPECT_EQ(f->ex1, "");

    // An empty value gives no list at all, not a list holding one empty string.
    EXPECT_FALSE(readAddress(kPrefix + "1.18&urls=&vid=1")->urls);
    EXPECT_EQ(readAddress(kPrefix + "1.1&cateCode=11&vid=1")->cateCode, "");
    // A "?" inside a value starts no parameter.
    EXPECT_EQ(readAddress(kPrefix + "1.18&urls=http://h/p?vid=9&vid=7")->vid, "7");

    // Leading blanks are skipped, then a sign and digits are read up to the first other character.
    EXPECT_EQ(intValue("  -42abc"), -42);
    EXPECT_EQ(intValue("x1"), 0);
    // Numbers too large for an int stop at its limits instead of overflowing.
    EXPECT_EQ(intValue("99999999999999999999"), 2147483647);
    // Written as a subtraction because 2147483648 does not fit an int, so the plain literal would
    // have a wider type.
    EXPECT_EQ(intValue("-99999999999999999999"), -2147483647 - 1);
    EXPECT_TRUE(boolValue("YES"));
    // Blanks and zeros in front are passed over, and the 1 decides.
    EXPECT_TRUE(boolValue(" 001"));
    EXPECT_FALSE(boolValue("0"));
    EXPECT_FALSE(boolValue("no"));
}

TEST(ActionCommandTest, ClassesAndArgumentLists)
{
    // Escaped on purpose: the scheme is judged through the escapes, yet the expected arguments
    // hold the address still escaped.
    const QString http = "http%3A%2F%2F127.0.0.1%2Fa.m3u8";
    // The fields choose the command as well as fill it. Under 1.1 a vid opens the single video
    // page, a sid alone the album page, and a cid alone nothing; under 1.17 ex1 picks the player.
    // In the 1.18 rows ex2=3 is passed on when ex1 is 0 but becomes "0" when ex1 is 1.
    const struct {
        QString query;
        QString className;  // "" for no command
        // The order is part of the contract, with the value of "more" last. A command lacking its
        // main value may shrink to that one entry, as 1.18 without urls does.
        QVariantList args;
    } cases[] = {
        {"1.1&sid=1&cid=2&catecode=3&vid=4&more=m", "ActionCommandOpenSingleVideoMidPage", {"1", "2", "3", "4", "m"}},
        {"1.1&sid=1", "ActionCommandOpenAlbumVideoMidPage", {"1", "", "", ""}},
        {"1.1&cid=2", "", {}},
        {"1.2&cid=5", "ActionCommandOpenCommonChannel", {"5", ""}},
        {"1.4&ex1=k", "ActionCommandOpenSearchResult", {"k", ""}},
        {"1.16", "ActionCommandOpenAppCenter", {""}},
        {"1.17&ex1=1&sid=1&vid=4", "ActionCommandOpenFullScreenPlayInApp", {"1", "", "", "4", ""}},
        {"1.17&ex1=2&sid=1&vid=4", "ActionCommandOpenFullScreenPlayInWebView", {"1", "", "", "4", ""}},
        {"1.17&ex1=3&ex2=9&ex3=" + http + "&more=s", "ActionCommandOpenFullScreenPlayLiveStream", {"9", http, "s"}},
        {"1.17&ex1=3&ex2=9&ex3=HTTPS://h/x", "ActionCommandOpenFullScreenPlayLiveStream", {"9", "HTTPS://h/x", ""}},
        // Stream and page addresses other than plain web ones make no command.
        {"1.17&ex1=3&ex2=9&ex3=ftp%3A%2F%2Fh%2Fx", "", {}},
        {"1.17&ex1=3&ex2=9&ex3=file:///etc/passwd", "", {}},
        {"1.17&ex1=3&ex2=9", "", {}},
        {"1.17&ex1=4", "", {}},
        {"1.18&urls=" + http + "&ex1=1&ex2=3&ex3=t", "ActionCommandOpenSingleHTML5", {http, "1", "0", "t", ""}},
        {"1.18&urls=" + http + "&ex1=0&ex2=3", "ActionCommandOpenSingleHTML5", {http, "0", "3", "", ""}},
        {"1.18&urls=file%3A%2F%2F%2Fetc%2Fpasswd", "", {}},
        {"1.18&urls=%20http://h", "", {}},
        {"1.18&ex1=1", "ActionCommandOpenSingleHTML5", {""}},
        {"1.19&sid=1&vid=2&urls=u&ex1=a&ex2=b&ex3=c", "ActionCommandOpenHTML5AndPlayer",
         {"1", "", "", "2", "u", "c", "a", "b", ""}},
        {"1.20&vid=2&urls=http://a,https://b&ex1=v&ex2=r&ex3=t", "ActionCommandOpen2HTML5And1Player",
         {"", "", "", "2", QStringList{"http://a", "https://b"}, "t", "v", "r", ""}},
        {"1.20&vid=2&urls=http://a,file:///b", "", {}},
        {"1.20&vid=2", "ActionCommandOpen2HTML5And1Player", {"", "", "", "2", ""}},
        {"2.1&urls=" + http + "&ex1=5&ex2=3", "ActionCommandAPKInstall", {http, "5", "0", "", ""}},
        {"2.2&vid=2&ex1=v&ex2=r", "ActionCommandRurodAvuvuNextVideo", {"", "", "", "2", "v", "r", ""}},
        {"2.3&vid=2&ex1=10", "ActionCommandRurodAvuvuIWantYou", {"2", "10", ""}},
        {"2.4&cid=3&ex1=%7B%22a%22%3A1%7D", "ActionCommandGoToSpecifiedChannelAndCategoryVideo",
         {"3", QVariantMap{{"a", 1.0}}, ""}},
        {"2.4&cid=3&ex1=%7Bbad", "ActionCommandGoToSpecifiedChannelAndCategoryVideo", {""}},
        {"2.5", "ActionCommandLoginInfoSync", {"", "", ""}},
        {"2.5&ex1=p%40x&ex2=tok&more=src", "ActionCommandLoginInfoSync", {"p%40x", "tok", "src"}},
    };
    const ActionParser parser(kScheme);
    for (const auto& c : cases) {
        const ActionCommandPtr command = parser.parseActionUrl(kPrefix + c.query);
        SCOPED_TRACE(c.query.toStdString());
        // A refused address gives a null command, so the row must end before the checks below
        // dereference it.
        if (c.className.isEmpty()) {
            EXPECT_FALSE(command);
            continue;
        }
        ASSERT_TRUE(command);
        EXPECT_EQ(command->className, c.className);
        EXPECT_EQ(command->args, c.args);
        // Holds for commands without other arguments too: their list still has this one entry, so
        // last() has something to return.
        EXPECT_EQ(command->args.last(), command->exParams);
        EXPECT_EQ(command->actionUrl, kPrefix + c.query);
    }
    // The "open" value is not among the arguments; it only sets this flag.
    EXPECT_TRUE(parser.parseActionUrl(kPrefix + "1.1&vid=1&open=1")->openNewPage);
    EXPECT_TRUE(parser.parseActionUrl(kPrefix + "1.1&vid=1&open=YES")->openNewPage);
    EXPECT_FALSE(parser.parseActionUrl(kPrefix + "1.1&vid=1&open=0")->openNewPage);
}

TEST(ActionParserTest, PostsTheCommandOfAnAcceptedAddressOnly)
{
    ActionParser parser(kScheme);
    QStringList seen;
    // Only events sent by this parser are observed. The token is declared after the list and the
    // parser, so it is destroyed before them, while what the lambda refers to still exists.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kActionParsingNotification, &parser, [&](const platform::Notification& note) {
            seen << note.userInfo.value(kActionParserNotificaitonCommandKey).value<ActionCommandPtr>()->className;
        });
    parser.handleUrl("x" + kPrefix + "1.3");
    // Checked without running the main loop, so the event must be delivered before handleUrl
    // returns.
    EXPECT_EQ(seen, QStringList({"ActionCommandOpenLiveChannel"}));
    parser.handleUrl("http://elsewhere/");  // no prefix: the last command stays
    ASSERT_TRUE(parser.actionCmd());
    parser.handleUrl(kPrefix + "9.9");  // malformed: no command, no event
    EXPECT_FALSE(parser.actionCmd());
    // The value alone is as long as the limit, so the prefix and number in front push the whole
    // address over it.
    parser.handleUrl(kPrefix + "1.3&ex1=" + QString(ActionParser::kMaxActionUrlLength, u'a'));
    EXPECT_EQ(seen.size(), 1);
    EXPECT_FALSE(ActionParser(QString()).isValid());
}
