// Wire forms and stored forms of every record kind.
#include "LogFixture.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogItem/DebugLogItem.h"
#include "modules/LogCenter/LogItem/PlayingQualityLogItem.h"
#include "modules/LogCenter/LogItem/ScoreWallLogItem.h"
#include "modules/LogCenter/LogItem/SearchLogItem.h"
#include "platform/foundation/PropertyList.h"

#include <functional>

namespace {

class LogItemWire : public LogFixture {};

// A user action whose text fields hold characters with a meaning in an address: "&", "=", "+", a
// space, "#" and Chinese text. It has both a memo dictionary and a memo text; the dictionary goes
// out as JSON and the text stays in the record.
std::shared_ptr<LogItem> userActionWithMemo()
{
    auto item = LogItem::logItem<DMUserActionLogItem>();
    item->actionID = QStringLiteral("3001");
    item->vid = QStringLiteral("55");
    item->aid = QStringLiteral("7");
    item->catecode = QStringLiteral("a&b=c+d #");
    item->actionValue = QStringLiteral("电影");
    item->memoDictionary = {{QStringLiteral("name"), QStringLiteral("a&b")}, {QStringLiteral("pos"), 2}};
    item->memo = QStringLiteral("kept, never sent");
    return item;
}

// A playing record of a local video. Its values show up under other names in the address:
// videoLength 600 as td=600, isPlayLocalVideo as wtype=2, channelID as channeled=1_2 and areaId as
// area=us. The parameter channelid is something else and holds the partner id 1000.
std::shared_ptr<LogItem> playing()
{
    auto item = LogItem::logItem<DMPlayingLogItem>();
    item->vid = QStringLiteral("55");
    item->aid = QStringLiteral("7");
    item->cateid = 9001;
    item->playerAction = 2;
    item->playtime = 30;
    item->videoLength = 600;
    item->videoQuality = 2;
    item->playingID_playid = 123;
    item->isPlayLocalVideo = true;
    item->isFullScreen_screen = true;
    item->channelID = QStringLiteral("1_2");
    item->areaId = QStringLiteral("us");
    return item;
}

// A quality record. The fields that are left alone show how defaults are sent: playmode=0 and
// buffernm=0 for numbers, empty values for texts such as code and cdnip.
std::shared_ptr<LogItem> quality()
{
    auto item = LogItem::logItem<PlayingQualityLogItem>();
    item->httpcode = 404;
    item->vid = QStringLiteral("55");
    item->aid_sid = QStringLiteral("7");
    item->ct = 2;
    item->duration = 30;
    item->vtype = QStringLiteral("m3u8");
    item->playingID_playid = 123;
    return item;
}

// The type is given at construction because it decides which parameters the record has. The
// callback then sets the fields that one case needs.
std::shared_ptr<LogItem> search(int type, std::function<void(SearchLogItem&)> fill)
{
    auto item = std::make_shared<SearchLogItem>(type);
    fill(*item);
    return item;
}

TEST_F(LogItemWire, EachKindGivesItsExactAddress)
{
    // The run of parameters that both user action cases have in the middle of their address. The
    // whole string is compared, so their order counts too. ltype is empty here although the record
    // itself holds -1.
    const QString common = QStringLiteral("mtype=1&ltype=&cv=3.6.0&mos=1&mosv=12.1&pro=prod-key&mfo=Apple&mfov=iPad3,1");
    // Built ahead of the table because its expected address needs the record's own macMD5.
    auto scoreWall = std::make_shared<ScoreWallLogItem>();
    auto typed = LogItem::logItem<DMUserActionLogItem>();
    // A type set on the record goes out as it is, type=9, where the user action above without one
    // sends type=1. With a memo text but no dictionary, the memo parameter is present and empty.
    typed->type = QStringLiteral("9");
    typed->isUserAction = false;
    typed->memo = QStringLiteral("only the memo text");
    auto bare = std::make_shared<LogItem>();
    auto other = std::make_shared<LogItem>();
    // No address belongs to this kind, so toLogURL() gives a null string. The base record without
    // keys is different: it still gives the address of the user action service, with nothing after
    // the "?".
    other->logType = 9;

    const struct {
        const char* name;
        std::shared_ptr<LogItem> item;
        QString expected;
    } cases[] = {
        {"user action with memo", userActionWithMemo(),
         "http://s.test/mc.gif?uid=" + uid() + "&url=3001&passport=pa%2Bss%3D1@example&" + common
             + "&webtype=wifi&vid=55&time=1700000000000&memo=%7B%22name%22%3A%22a%26b%22%2C%22pos%22%3A2%7D"
               "&type=1&channelid=1000&value=%E7%94%B5%E5%BD%B1&sim=-1&playlistid=7&catecode=a%26b%3Dc%2Bd%20%23"
               "&preid=&newuser=0&enterid=0&startid="
             + startID() + "&loc="},
        {"user action with its own type and only a memo text", typed,
         "http://s.test/mc.gif?uid=" + uid() + "&url=&passport=pa%2Bss%3D1@example&" + common
             + "&webtype=wifi&vid=&time=1700000000000&memo=&type=9&channelid=1000&value=&sim=-1&playlistid="
               "&catecode=&preid=&newuser=0&enterid=0&startid="
             + startID() + "&loc="},
        {"playing", playing(),
         "http://s.test/mvv.gif?msg=videoStart&uid=" + uid()
             + "&vid=55&type=my&playtime=30&ltype=0&mtype=1&cv=3.6.0&mos=1&mosv=12.1&pro=prod-key&mfo=Apple"
               "&mfov=iPad3,1&td=600&webtype=wifi&memo=&version=2&time=1700000000000&passport=pa%2Bss%3D1@example"
               "&cateid=9001&company=&channeled=1_2&playlistid=7&language=&area=us&wtype=2&channelid=1000&sim=-1"
               "&catecode=&preid=&newuser=0&enterid=0&playid=123&startid="
             + startID() + "&playmode=0&screen=1&loc="},
        {"quality", quality(),
         "http://q.test/caton/video/?uid=" + uid()
             + "&poid=prod-key&plat=1&sver=3.6.0&os=1&sysver=12.1&net=wifi&playmode=0&sid=7&vid=55&ltype=0"
               "&pn=iPad3,1&version=0&code=&error=&duration=30&ct=2&isp2p=0&cdnid=&cdnip=&clientip=&duFile="
               "&cdnFile=&time=1700000000000&httpcode=404&buffernm=0&startid="
             + startID() + "&playid=123&cttime=&vtype=m3u8&tip=&catecode=&other="},
        {"search made", search(1001, [](SearchLogItem& s) { s.key = QStringLiteral("猫 & 狗"); }),
         "http://c.test/s.gif?type=1001&expand1=%E7%8C%AB%20%26%20%E7%8B%97&expand2=1&expand3=3.6.0&expand4=0"
         "&expand5=-1"},
        {"search result chosen",
         search(1002,
                [](SearchLogItem& s) {
                    // The domain is not set here, yet expand6=quma is expected, so it comes from
                    // the record's default. Type 1002 adds expand6 to expand8 to the five
                    // parameters of type 1001.
                    s.key = QStringLiteral("cat");
                    s.rID = QStringLiteral("9");
                    s.urlID = QStringLiteral("u1");
                }),
         "http://c.test/s.gif?type=1002&expand1=cat&expand2=1&expand3=3.6.0&expand4=0&expand5=-1&expand6=quma"
         "&expand7=9&expand8=u1"},
        {"search result played on the web",
         search(1003, [](SearchLogItem& s) { s.url = QStringLiteral("http://v.test/a?b=1"); }),
         "http://c.test/s.gif?type=1003&expand1=http://v.test/a?b%3D1&expand2=1&expand3=3.6.0"},
        {"search of another type", search(7, [](SearchLogItem&) {}), "http://c.test/s.gif?"},
        {"score wall", scoreWall,
         "http://w.test/score/active.json?mac=" + scoreWall->macMD5
             + "&source=scorewall&poid=16&plat=1&sver=3.6.0&sysver=12.1&partner=1000"},
        {"base record without keys", bare, "http://s.test/mc.gif?"},
        {"kind outside 1 to 5", other, QString()},
        {"debug record", std::make_shared<DebugLogItem>(), QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(c.item->toLogURL(), c.expected);
        // Checks that the address has as many parameters as the record has keys. Four "&" in the
        // address of search 1001 mean five parameters. An address without parameters has no "&"
        // either, so the 1 added for the first parameter is taken off again: 0 + 1 - 1 = 0. An
        // unescaped "&" inside a value would also show up here as one too many.
        if (!c.expected.isNull()) {
            EXPECT_EQ(c.item->toLogURL().count(QLatin1Char('&')) + 1 - (c.item->allKeys().isEmpty() ? 1 : 0),
                      c.item->allKeys().size());
        }
    }
    // Pins the number of keys of each kind, so that a key added or lost by accident is noticed.
    // The debug record has no address, so this is the one place in the test that looks at its
    // keys.
    EXPECT_EQ(DMPlayingLogItem().allKeys().size(), 37);
    EXPECT_EQ(DMUserActionLogItem().allKeys().size(), 26);
    EXPECT_EQ(PlayingQualityLogItem().allKeys().size(), 33);
    EXPECT_EQ(DebugLogItem().allKeys().size(), 28);
    EXPECT_EQ(ScoreWallLogItem().allKeys().size(), 7);
}

TEST_F(LogItemWire, PlayingCategoryAndEventMappings)
{
    // Pairs of a category id with the type and the id that are sent. Zero is sent as an empty id,
    // while -5 goes out unchanged, so a negative id does not count as missing. 9001 gives "my",
    // its neighbour 9002 falls back to "vrs", and the ids 9, 25 and 1300 give "vms".
    const struct {
        int cateid;
        const char* type;
        const char* sentCateid;
    } categories[] = {{0, "vrs", ""},      {9001, "my", "9001"}, {25, "vms", "25"},  {9, "vms", "9"},
                      {1300, "vms", "1300"}, {9002, "vrs", "9002"}, {-5, "vrs", "-5"}, {100, "vrs", "100"}};
    for (const auto& c : categories) {
        DMPlayingLogItem item;
        item.cateid = c.cateid;
        const QVariantMap params = item.toLogParameters();
        EXPECT_EQ(params.value("type").toString(), c.type) << c.cateid;
        EXPECT_EQ(params.value("cateid").toString(), c.sentCateid) << c.cateid;
    }
    // The player action is sent as a word in msg. The numbers 4 and 7 have no word, and the
    // parameter is then present but empty.
    const std::pair<int, const char*> events[] = {{1, "playCount"}, {2, "videoStart"}, {3, "videoends"}, {4, ""},
                                                  {5, "vclose"},   {6, "cclose"},     {100, "caltime"}, {200, "breakoff"},
                                                  {7, ""}};
    for (const auto& [action, msg] : events) {
        DMPlayingLogItem item;
        item.playerAction = action;
        // The counterpart of the local video above: wtype is 1 here and 2 there.
        item.isPlayLocalVideo = false;
        const QVariantMap params = item.toLogParameters();
        EXPECT_EQ(params.value("msg").toString(), msg) << action;
        // The number of the action is replaced by msg and must not go out as well.
        EXPECT_FALSE(params.contains("playAction"));
        EXPECT_EQ(params.value("wtype").toString(), "1");
    }
}

TEST_F(LogItemWire, SendingValuesComeFromTheMomentOfSending)
{
    // The record is created on the mobile network and its parameters are built on Wi-Fi. webtype
    // stays "3g", so it describes the moment of creation. A test that wants another value has to
    // switch the network before it creates the record.
    setNetwork(platform::ReachableViaWWAN);
    auto item = std::make_shared<DMUserActionLogItem>();
    EXPECT_EQ(item->webtype, "3g");
    setNetwork(platform::ReachableViaWiFi);
    const QVariantMap params = item->toLogParameters();
    EXPECT_EQ(params.value("webtype").toString(), "3g");
    EXPECT_EQ(params.value("sim").toString(), "-1");
    // The test never set a passport; the record took it from the delegate.
    EXPECT_EQ(item->passport, delegate.passport);
}

TEST_F(LogItemWire, FilterIntParamsEmptiesZerosAndAddsNothing)
{
    // The four kinds of outcome: "a" is zero and becomes empty, "b" has no number at its start and
    // becomes empty, "c" starts with 12 and is kept whole, "d" is not in the list and is left
    // alone. "e" is in the list but not in the map, and must not be inserted as an empty value.
    QVariantMap params{{"a", 0}, {"b", "abc"}, {"c", "12x"}, {"d", 5}};
    LogItem::filterIntParams(params, {"a", "b", "c", "e"});
    EXPECT_EQ(params.value("a").toString(), "");
    EXPECT_EQ(params.value("b").toString(), "");
    EXPECT_EQ(params.value("c").toString(), "12x");
    EXPECT_EQ(params.value("d").toInt(), 5);
    EXPECT_FALSE(params.contains("e"));
}

// Through a property list, as the stored queue keeps records.
QVariantMap throughPropertyList(const QVariantMap& stored, platform::plist::Format format)
{
    // Writes the map as bytes and reads it again, so the record is restored from the value types
    // that the format gives back, not from those the record put in.
    const auto bytes = platform::plist::serialize(stored, format);
    EXPECT_TRUE(bytes.has_value());
    const auto parsed = platform::plist::parse(*bytes);
    EXPECT_TRUE(parsed.has_value());
    return parsed->toMap();
}

TEST_F(LogItemWire, StoredFormsRoundTripWithNegativeValues)
{
    // Both formats are tried because they write numbers in different ways, one as text and one as
    // bytes.
    for (auto format : {platform::plist::Format::Xml, platform::plist::Format::Binary}) {
        for (const auto& original : {userActionWithMemo(), playing(), quality()}) {
            const QVariantMap stored = throughPropertyList(original->toDictionary(), format);
            // The factory gets nothing but the dictionary, so the stored form must itself tell
            // which kind of record to build.
            auto restored = LogItem::logItemByParsingDictionary(stored);
            ASSERT_TRUE(restored);
            // The sending mode is not part of the address, so the comparison of the addresses
            // below would not notice its loss.
            EXPECT_EQ(restored->sendingMode, original->sendingMode);
            EXPECT_EQ(restored->toLogURL(), original->toLogURL());
        }
        // ltype -1 of a user action and mode -1 of a playing record stay negative.
        auto action = userActionWithMemo();
        // Looks at the stored value itself. The address can't show it, because a user action with
        // -1 sends an empty ltype.
        const QVariantMap storedAction = throughPropertyList(action->toDictionary(), format);
        EXPECT_EQ(storedAction.value("ltype").toLongLong(), -1);
        EXPECT_EQ(std::static_pointer_cast<DMLogItem>(LogItem::logItemByParsingDictionary(storedAction))->dmVideoType, -1);
        // The mode is stored under a key of its own, apart from the names used in the address.
        EXPECT_EQ(throughPropertyList(playing()->toDictionary(), format).value("LogItemKey_sendingMode").toLongLong(), -1);
    }
}

TEST_F(LogItemWire, OlderAndIncompleteStoredForms)
{
    // Makes an older form out of a current one: the category is under "videoType", and "cateid"
    // and "ltype" are missing. The category must be taken from the old key, so 25 gives type=vms,
    // and the missing ltype must come back as 0.
    QVariantMap stored = playing()->toDictionary();
    stored.remove("cateid");
    stored.remove("ltype");
    stored.insert("videoType", 25);
    auto restored = std::static_pointer_cast<DMPlayingLogItem>(LogItem::logItemByParsingDictionary(stored));
    ASSERT_TRUE(restored);
    EXPECT_EQ(restored->cateid, 25);
    EXPECT_EQ(restored->dmVideoType, 0);
    EXPECT_TRUE(restored->toLogURL().contains("&type=vms&"));
    EXPECT_TRUE(restored->toLogURL().contains("&ltype=0&"));

    auto searchItem = std::make_shared<SearchLogItem>(1001);
    // The factory gives null for search records and score wall records. A caller has to expect
    // that even when the dictionary came from a valid record.
    EXPECT_FALSE(LogItem::logItemByParsingDictionary(searchItem->toDictionary()));
    EXPECT_FALSE(LogItem::logItemByParsingDictionary(ScoreWallLogItem().toDictionary()));
    // A search type without parameters has nothing to store either.
    EXPECT_TRUE(SearchLogItem(8).toDictionary().isEmpty());
    // A search record can still be restored through its own constructor, which takes the
    // dictionary. The domain comes back too, although the callback never set it.
    const SearchLogItem back(search(1002, [](SearchLogItem& s) { s.rID = "4"; })->toDictionary());
    EXPECT_EQ(back.rID, "4");
    EXPECT_EQ(back.domain, "quma");

    // Restoring applies no creation values and counts nothing.
    const qlonglong generated = counter("allLogGenerated");
    // An empty dictionary leaves the plain zeros in place. A user action that is created in the
    // normal way has -1 as its video type, so a 0 here proves that the creation values were not
    // applied.
    DMUserActionLogItem fromNothing{QVariantMap()};
    EXPECT_EQ(fromNothing.sendingMode, 0);
    EXPECT_EQ(fromNothing.dmVideoType, 0);
    EXPECT_EQ(counter("allLogGenerated"), generated);
    // The contrast to the restored record: normal creation raises the counter by exactly one. The
    // comparison is with the earlier reading because the records made above were counted as well.
    DMUserActionLogItem created;
    EXPECT_EQ(counter("allLogGenerated"), generated + 1);
}

} // namespace
