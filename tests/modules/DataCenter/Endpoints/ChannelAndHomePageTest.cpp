// The channel and home-page endpoints on the older web API: addresses by
// device and category, refusals, raw list answers and the theme strip.
#include "EndpointTestSupport.h"
#include "modules/DataCenter/DataCenter/DataCenter+ChannelExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+HomePageExtend.h"
#include "modules/DataCenter/DataCenter/SupportItems/ThemeItem.h"

namespace {

using namespace endpoint_test;
using namespace ChannelExtend;
using namespace HomePageExtend;

// Checks the channel and home-page requests at three depths. Two table-driven tests hand filled
// items to the validation functions and compare the address written into finalUrl, or the refusal,
// on tablet and phone. Another test sends requests to the sample service and reads both what the
// service received and what came back through notifications. The last one feeds text straight to
// the parse functions. The device is one shared object, so each table row sets its idiom before
// validating, and the fixture puts the saved facts back afterwards.
class ChannelAndHomePage : public EndpointService {};

TEST_F(ChannelAndHomePage, ChannelVideoAddressesByCategory)
{
    const QString sver = config().appVersion();
    struct Case {
        const char* name;
        bool phone;
        QString category;
        int order;
        QString categoryFilter;
        const char* path; // none: refused
        QMap<QString, QString> query;
    };
    // Common to the rows built with the helper below. The user-video and phone rows do without
    // these, and since maps are compared whole, one of them turning up there would fail the row.
    const QMap<QString, QString> fixed{{"plat", "1"}, {"sver", sver}, {"mtype", "1"}, {"mq", "0"}, {"tvType", "-1"}};
    // Takes the map by value, so the row's own literal is what gets extended; a key present in
    // both would end with the fixed value.
    auto with = [&](QMap<QString, QString> q) {
        for (auto it = fixed.cbegin(); it != fixed.cend(); ++it)
            q.insert(it.key(), it.value());
        return q;
    };
    // The same order number has a different effect by category: 2 gives o=4 for variety shows, the
    // playranking path for user videos and order=playNum for phone news. Order 3 still gives o=4
    // for category 2 but is refused for user videos. The page size follows the device, 36 on a
    // tablet and 20 on a phone, whether it travels as s, pagesize or n.
    const Case cases[] = {
        {"films", false, "1", 0, "爱情 & 喜剧", "/mobile/api/channel.action",
         with({{"c", "1"}, {"area", ""}, {"cat", "爱情 & 喜剧"}, {"year", ""}, {"o", "3"}, {"p", "1"}, {"s", "36"}})},
        {"variety", false, "7", 2, "", "/mobile/api/videoAlbumList.action",
         with({{"cid", "7"}, {"area", ""}, {"typeName", ""}, {"o", "4"}, {"v", "4"}, {"p", "1"}, {"s", "36"}})},
        {"animation without filters", false, "16", 0, QString(), "/mobile/api/jsp.action",
         with({{"c", "16"}, {"age", ""}, {"cat", ""}, {"cs", ""}, {"year", ""}, {"o", "3"}, {"v", "4"}, {"p", "1"},
               {"s", "36"}})},
        {"other category", false, "2", 3, "", "/mobile/api/jsp.action",
         with({{"c", "2"}, {"area", ""}, {"cat", ""}, {"year", ""}, {"o", "4"}, {"v", "4"}, {"p", "1"}, {"s", "36"}})},
        {"user videos, most played", false, "9001", 2, "33", "/uservideo/video/playranking.do",
         {{"cateId", "33"}, {"pagesize", "36"}, {"pageno", "1"}}},
        {"user videos, newest", true, "9001", 1, "33", "/uservideo/video/newp.do",
         {{"cateId", "33"}, {"pagesize", "20"}, {"pageno", "1"}}},
        {"user videos, other order", false, "9001", 3, "33", nullptr, {}},
        {"news on a phone", true, "9", 2, "all", "/yule/client/tvnews/list.action",
         {{"device", "ipad"}, {"p", "1"}, {"n", "20"}, {"order", "playNum"}, {"t", ""}}},
        {"films on a phone", true, "1", 0, QString(), "/yule/client/tv/list.action",
         {{"mobile", "phone"}, {"v", "4"}, {"p", "1"}, {"n", "20"}, {"c", "1"}, {"order", "uptime"}, {"tn", "all"},
          {"a", "all"}, {"year", "all"}, {"fee", "0"}, {"feeMonth", "1"}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Set in both directions, because a phone row would otherwise leave the tablet row after
        // it on phone addresses.
        platform::Device::current().mutableFacts().idiom =
            c.phone ? platform::InterfaceIdiom::Phone : platform::InterfaceIdiom::Pad;
        ChannelRequestItem item;
        item.categoryID = c.category;
        item.orderType = c.order;
        item.categoryFilter = c.categoryFilter;
        // ASSERT ends the whole test and not just the row, so a wrong verdict hides the rows after
        // it; the EXPECT checks below let the loop go on.
        ASSERT_EQ(validateChannelVideosRequest(dc(), item), c.path != nullptr);
        if (!c.path)
            continue;
        EXPECT_EQ(pathOf(item.finalUrl), c.path);
        // Compared decoded and as a map, so the order of parameters is free but a missing or extra
        // one fails. The films filter holds an &, which would split the value in two unless the
        // address already carries it escaped.
        EXPECT_EQ(queryOf(item.finalUrl), c.query);
        EXPECT_EQ(item.needsCacheResponse, !c.phone);
        // With the filter already escaped, another encoding pass would turn its % signs into %25.
        EXPECT_FALSE(item.shouldEncodeUrl);
    }
}

TEST_F(ChannelAndHomePage, ListsAndHomePageAddresses)
{
    struct Case {
        const char* name;
        ValidateMethod validate;
        QString category, size;
        bool phone;
        const char* path; // none: refused
        QMap<QString, QString> query;
    };
    const QString sver = config().appVersion();
    // A null size has a different outcome by function: topic videos fall back to 24 on a tablet
    // and 20 on a phone, focus on a phone asks for 7, and themes are refused. The filters row
    // expects the system version under sver, where the other tablet rows with that key expect the
    // app version.
    const Case cases[] = {
        {"type list", validateVideoTypeListRequest, "2", "", false, "/yule/client/tv/listtypemobile.action", {{"c", "2"}}},
        {"news kinds", validateVideoTypeListRequest, "9", "", false, "/yule/client/tvnews/listkind.action", {}},
        {"no type list for user videos", validateVideoTypeListRequest, "9001", "", false, nullptr, {}},
        {"areas", validateVideoAreaListRequest, QString(), "", false, "/yule/client/tv/areasmobile.action", {{"c", ""}}},
        {"years", validateReleaseYearListRequest, "1", "", false, "/yule/client/tv/yearsmobile.action", {{"c", "1"}}},
        {"filters", validateChannelFilterParamsRequest, "2", "", false, "/mobile/api/listtype.action",
         {{"plat", "1"}, {"sver", config().systemVersion()}, {"c", "2"}}},
        {"focus", validateFocusVideosRequest, "", "", false, "/mobile/api/tvhome.action",
         {{"a", "home"}, {"plat", "1"}, {"sver", sver}, {"mtype", "1"}, {"mq", "0"}, {"cus", "2"}}},
        {"focus on a phone", validateFocusVideosRequest, "", QString(), true, "/yule/client/tv/tvhome.action",
         {{"device", "ipad"}, {"n", "7"}, {"cus", "2"}}},
        {"topics", validateHomePageTopicsRequest, "", "", false, "/mobile/api/topics.action",
         {{"a", "home"}, {"plat", "1"}, {"sver", sver}, {"mtype", "1"}, {"mq", "0"}, {"s", ""}}},
        {"topics on a phone", validateHomePageTopicsRequest, "", "", true, "/yule/client/tv/topics.action",
         {{"p", "1"}, {"n", ""}}},
        {"topic videos", validateTopicVideosRequest, "31", QString(), false, "/mobile/api/listtopic.action",
         {{"customTopicId", "31"}, {"plat", "1"}, {"sver", sver}, {"mtype", "1"}, {"mq", "0"}, {"s", "24"}}},
        {"topic videos on a phone", validateTopicVideosRequest, QString(), QString(), true,
         "/yule/client/tv/listtopic.action", {{"customTopicId", ""}, {"p", "1"}, {"n", "20"}}},
        {"themes", validateThemeInfoRequest, "", "12", false, "/m/subject/api/list",
         {{"poid", config().poid()}, {"plat", "1"}, {"sver", sver}, {"pageSize", "12"},
          {"partner", config().partnerID()}}},
        {"themes without size", validateThemeInfoRequest, "", QString(), false, nullptr, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        platform::Device::current().mutableFacts().idiom =
            c.phone ? platform::InterfaceIdiom::Phone : platform::InterfaceIdiom::Pad;
        RequestItem item;
        item.categoryID = c.category;
        item.size = c.size;
        ASSERT_EQ(c.validate(dc(), item), c.path != nullptr);
        if (!c.path)
            continue;
        EXPECT_EQ(pathOf(item.finalUrl), c.path);
        EXPECT_EQ(queryOf(item.finalUrl), c.query);
    }
    // Makes the device for the two sends below independent of whichever row stands last in the
    // table.
    platform::Device::current().mutableFacts().idiom = platform::InterfaceIdiom::Pad;
    // Repeats two refusals of the table from the caller's side: the send returns 0, yet a failure
    // answer is still posted, so an observer waiting for the notification gets its reply.
    expectRefused(kNotificationGotVideoTypeList_iPhone, [] { return requestVideoTypeListWithCategoryID(dc(), 9001); });
    expectRefused(kNotificationGotThemeInfo, [] { return requestThemeInfo(dc(), std::make_shared<RequestItem>()); });
}

TEST_F(ChannelAndHomePage, AnswersFromTheService)
{
    // Observes before sending, so the answer cannot be posted unheard.
    Answers types(kNotificationGotVideoTypeList_iPhone);
    ASSERT_NE(requestVideoTypeListWithCategoryID(dc(), 2), 0);
    const auto list = types.first();
    // first() gives null when the wait ends without an answer, hence the fatal check before the
    // pointer is used.
    ASSERT_TRUE(list);
    EXPECT_EQ(list->responseData.typeId(), QMetaType::QString); // the raw text, although it is JSON
    EXPECT_TRUE(list->responseString().startsWith("{\"status\": 200"));

    Answers videos(kNotificationGotChannelVideos);
    auto item = std::make_shared<ChannelRequestItem>();
    item->categoryID = "1";
    item->categoryFilter = "喜剧&动作";
    ASSERT_NE(requestChannelVideos(dc(), item), 0);
    const auto page = videos.first();
    ASSERT_TRUE(page);
    EXPECT_EQ(page->responseDictionary().value("count").toInt(), 1);
    // Read from what the service itself took in: an unescaped & would have cut the value to 喜剧 and
    // made 动作 a parameter of its own.
    EXPECT_EQ(receivedOn("/api/channel.action").value("cat"), "喜剧&动作");

    Answers themes(kNotificationGotThemeInfo);
    ASSERT_NE(requestThemeInfoWithPageSize(dc(), 12), 0);
    const auto strip = themes.first();
    ASSERT_TRUE(strip);
    EXPECT_EQ(receivedOn("/subject/api/list").value("pageSize"), "12");
    const QVariantMap result = strip->responseDictionary();
    const QString base = QString::fromStdString(service.baseUrl());
    EXPECT_EQ(result.value(kNotificationThemeInfoDicKeyThemesWebUrl).toString(), base + "/static/web/themes.html");
    const QVariantList list2 = result.value(kNotificationThemeInfoDicKeyThemesList).toList();
    // Fatal, because both entries are read by index below.
    ASSERT_EQ(list2.size(), 2);
    const auto spring = list2[0].value<ThemeItemPtr>();
    EXPECT_EQ(spring->themeId, "12");
    EXPECT_EQ(spring->title, "Spring");
    EXPECT_EQ(spring->imageUrl, base + "/pictures/theme/1.bmp");
    EXPECT_EQ(spring->webUrl, base + "/static/web/theme.html?theme=12");
    // Needs 64 bits: 1368142200000 is far above the 32-bit limit of 2147483647, so a pass through
    // int would change it.
    EXPECT_EQ(spring->createTime, Q_INT64_C(1368142200000));
    const auto other = list2[1].value<ThemeItemPtr>();
    EXPECT_EQ(other->themeId, "13");
    EXPECT_TRUE(other->title.isNull()); // a number is no title
    EXPECT_EQ(other->createTime, spring->createTime);
}

// Uses a bare parser without the service fixture. An invalid QVariant is how these parses report
// an answer they cannot use.
TEST(HomePageParses, ThemeAnswersWithoutWebAddress)
{
    DataParser parser;
    // A list of themes does not stand on its own: with no web address in the answer the whole
    // result is invalid.
    EXPECT_FALSE(parseThemeInfoData(parser, R"({"subjectListData":[{"id":1}]})").isValid());
    EXPECT_FALSE(parseThemeInfoData(parser, R"({"subjectListH5Adress":""})").isValid());
    const QVariantMap webOnly = parseThemeInfoData(parser, R"({"subjectListH5Adress":"http://w","subjectListData":[]})")
                                    .toMap();
    // The empty theme list adds no key, so the map holds the web address alone.
    EXPECT_EQ(webOnly.size(), 1);
    EXPECT_FALSE(parseFocusVideosData(parser, "not json").isValid());
}

} // namespace
