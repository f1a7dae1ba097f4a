// Live TV: addresses of the four endpoints, the channel list and guide
// parses of the sample service's answers and of uneven ones, programme
// times and programme status.
#include "EndpointTestSupport.h"
#include "modules/DataCenter/DataCenter/DataCenter+LiveExtend.h"

namespace {

using namespace endpoint_test;
using namespace LiveExtend;

// Follows live TV from request address to programme status. The fixture tests compare the
// addresses that the four validation functions build, then fetch channels and guides from the
// sample service; the plain tests give JSON text to the parses and call the item functions
// directly. Programme times tie the guide and status checks together: dates written in the
// service's UTC+8 clock become epoch seconds, and the status comes from comparing these with the
// server time and the next programme's start.
class LiveEndpoints : public EndpointService {};

TEST_F(LiveEndpoints, AddressesOfTheFourEndpoints)
{
    // The flags say what a row adds to a common base: guide brings the channel and date, liveApp
    // the poid, and attachesRequest whether the item asks for its request to come back with the
    // answer.
    struct Case {
        const char* name;
        ValidateMethod validate;
        bool guide, liveApp, attachesRequest;
    };
    const Case cases[] = {
        {"list", validateLiveTVListRequest, false, false, true},
        {"list for the live app", validateLiveForLiveAppTVListRequest, false, true, false},
        {"guide", validateLiveTVInfoRequest, true, false, false},
        {"guide for the live app", validateLiveTVInfoForLiveAppRequest, true, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        LiveRequestItem item;
        item.size = "20";
        item.page = "1";
        // Filled for the list rows as well; the comparison of whole maps then shows that list
        // addresses leave channel and date out.
        item.tvId = 11;
        item.dateString = "2013-5-6";
        ASSERT_TRUE(c.validate(dc(), item));
        EXPECT_EQ(pathOf(item.finalUrl),
                  c.guide ? "/tv_live/live/LiveDetail.json" : "/tv_live/live/liveBroadcast.json");
        QMap<QString, QString> expected = withCommon({{"n", "20"}, {"p", "1"}});
        if (c.guide) {
            expected.insert("tvId", "11");
            expected.insert("idate", "2013-5-6");
        }
        if (c.liveApp)
            expected.insert("poid", "10");
        EXPECT_EQ(queryOf(item.finalUrl), expected);
        // Checked on the raw text because the decoded map keeps no parameter order: for the live
        // app, poid has to come last.
        EXPECT_EQ(item.finalUrl.endsWith("&poid=10"), c.liveApp);
        EXPECT_EQ(item.needsResponseNimbRequest, c.attachesRequest);
    }
}

TEST_F(LiveEndpoints, ChannelsAndGuideFromTheService)
{
    Answers lists(kNotificationGotLiveTVList);
    ASSERT_NE(requestLiveTVListWithCount(dc(), 20, 1), 0);
    const auto list = lists.first();
    ASSERT_TRUE(list);
    // The outcome of needsResponseNimbRequest, which the address test expects to be set for the
    // plain list.
    EXPECT_TRUE(list->responseNimbRequest != nullptr);
    EXPECT_EQ(list->responseDictionary().value("count").toInt(), 2);
    const QVariantList channels = list->responseDictionary().value("list").toList();
    ASSERT_EQ(channels.size(), 2);
    const QString base = QString::fromStdString(service.baseUrl());
    const auto one = channels[0].value<LiveVideoItemPtr>();
    EXPECT_EQ(one->tvId, 11);
    // The high address is taken as the stream, while the low one stays readable in its own field.
    EXPECT_EQ(one->m3u8Url, base + "/live/11/high.m3u8");
    EXPECT_EQ(one->liveLowUrl, base + "/live/11/nor.m3u8");
    EXPECT_FALSE(one->ipLimit);
    EXPECT_EQ(one->action, 0);
    EXPECT_EQ(one->nowTime, "19:00");
    const auto two = channels[1].value<LiveVideoItemPtr>();
    EXPECT_EQ(two->tvId, 12);
    EXPECT_EQ(two->m3u8Url, base + "/live/12/high.m3u8");

    Answers guides(kNotificationGotLiveTVInfo);
    ASSERT_NE(requestLiveTVInfoForLiveAppWithCount(dc(), 50, 1, 11, QString()), 0);
    const auto guide = guides.first();
    ASSERT_TRUE(guide);
    EXPECT_EQ(receivedOn("/LiveDetail.json").value("idate"), "");
    EXPECT_EQ(receivedOn("/LiveDetail.json").value("poid"), "10");
    const QVariantList menu = guide->responseDictionary().value("menu").toList();
    ASSERT_EQ(menu.size(), 3);
    const auto news = menu[1].value<LiveProgramItemPtr>();
    EXPECT_EQ(news->programId, 2);
    // The leading space is part of the value, so code that compares this text must allow for it.
    EXPECT_EQ(news->stringTime, " 19:00");
    EXPECT_EQ(news->stringDate, "2013-05-06 19:00:00");
    // 1367791200 is 06:00 on 6 May 2013 at UTC+8; thirteen hours more give 19:00, or 1367838000.
    EXPECT_EQ(news->intDate, 1367791200 + 13 * 3600); // the service's clock, whatever the device's zone
    EXPECT_EQ(news->soon, "夜间新闻");
    EXPECT_EQ(news->soonTime, "23:00");

    // Each channel has its own programmes.
    ASSERT_NE(requestLiveTVInfoWithCount(dc(), 100, 1, 12, QString()), 0);
    // The observer of the earlier request is still collecting, so first() would hand back the
    // guide of channel 11 again. Waiting for two answers makes index 1 the new one and keeps it in
    // range.
    ASSERT_TRUE(runUntil([&] { return guides.list.size() == 2; }));
    const auto films = guides.list.at(1);
    ASSERT_TRUE(films);
    const QVariantList filmMenu = films->responseDictionary().value("menu").toList();
    ASSERT_EQ(filmMenu.size(), 4);
    EXPECT_EQ(filmMenu[0].value<LiveProgramItemPtr>()->tvId, 12);
}

// Entries the parses pass over or read leniently, as a service may write them.
TEST(LiveParses, ChannelsAndProgrammesAsTheServiceMayWriteThem)
{
    DataParser parser;
    // Inside a raw string the \n stays a JSON escape, so the JSON parser turns it into a line
    // break and the address consists of white space only.
    const QVariantList channels = parseLiveTVListData(parser, R"({"status": 200, "data": {"count": 2, "list": [
        {"tvId": 11, "liveUrl": "  \n", "lowerUrl": "http://127.0.0.1:9/11/nor.m3u8", "ipLimit": 1, "action": 3,
         "webUrl": [{"webUrl": 42}]},
        "skipped",
        {"tvId": 12, "liveUrl": "http://127.0.0.1:9/12/high.m3u8", "webUrl": [{"webUrl": "http://127.0.0.1:9/two"}]}]}})")
                                      .toMap()
                                      .value("list")
                                      .toList();
    // The text entry is dropped without ending the parse and the entries after it move up, so
    // index 1 is channel 12.
    ASSERT_EQ(channels.size(), 2);
    const auto one = channels[0].value<LiveVideoItemPtr>();
    EXPECT_EQ(one->m3u8Url, "http://127.0.0.1:9/11/nor.m3u8"); // the blank high address is passed over
    EXPECT_TRUE(one->webUrl.isNull());                        // a number is no address
    EXPECT_TRUE(one->ipLimit);
    EXPECT_EQ(one->action, 3);
    const auto two = channels[1].value<LiveVideoItemPtr>();
    EXPECT_EQ(two->m3u8Url, "http://127.0.0.1:9/12/high.m3u8");
    EXPECT_EQ(two->webUrl, "http://127.0.0.1:9/two");
    // A missing ipLimit counts as no limit.
    EXPECT_FALSE(two->ipLimit);

    const QVariantList menu = parseLiveTVInfoData(parser, R"({"status": 200, "data": {"time": "2013-05-06 19:30:00",
        "menu": [{"id": 1, "name": "a", "startDate": "2013-05-06 06:00:00.0"}, "skipped",
                 {"id": 2, "name": "b", "startDate": "2013-05-06 19:00:00.0"}]}})")
                                  .toMap()
                                  .value("menu")
                                  .toList();
    ASSERT_EQ(menu.size(), 2);
    EXPECT_EQ(menu[1].value<LiveProgramItemPtr>()->programId, 2);
}

TEST(LiveParses, StatusOfProgrammesAndWrongAnswers)
{
    DataParser parser;
    EXPECT_FALSE(parseLiveTVListData(parser, R"({"status":500})").isValid());
    // Unlike the list parse, which gives nothing for its failed answer, the guide parse still
    // returns a map here, so a valid result does not mean success and the status has to be read.
    EXPECT_EQ(parseLiveTVInfoData(parser, R"({"status":500,"data":{}})").toMap().value("status").toInt(), 500);

    const int morning = LiveProgramItem::intDateFromStringDate("2013-05-06 06:00:00");
    EXPECT_EQ(morning, 1367791200);
    // Unreadable text gives 0 and no error.
    EXPECT_EQ(LiveProgramItem::intDateFromStringDate("not a date"), 0);
    // The way back drops the time of day and the leading zeros, giving the same form the address
    // test sends as idate.
    EXPECT_EQ(LiveProgramItem::stringDateFromIntDate(morning), "2013-5-6");

    const int evening = morning + 13 * 3600, late = morning + 17 * 3600;
    // With last set, the third argument is the programme's own start; otherwise it is 0, which
    // stands for no last value. The call leaves its verdict in the item's status.
    auto statusOf = [](int start, int server, int next, bool last) {
        LiveProgramItem item;
        item.intDate = start;
        item.getProgramTypeWithServerDate(server, next, last ? start : 0);
        return item.status;
    };
    // Server time is 19:30: past the 19:00 start that ends the morning programme, and before the
    // 23:00 start of the late one.
    const int server = evening + 1800;
    EXPECT_EQ(statusOf(morning, server, evening, true), LiveProgramStatusEnded);
    EXPECT_EQ(statusOf(evening, server, late, true), LiveProgramStatusOnAir);
    EXPECT_EQ(statusOf(late, server, 0, true), LiveProgramStatusComing);
    // The last programme runs to the service's next midnight (UTC+8), not
    // to the next whole multiple of 86400 seconds (08:00 there).
    const int dayEnd = LiveProgramItem::intDateFromStringDate("2013-05-07 00:00:00");
    // Eighteen hours after the morning programme: 1367791200 + 64800.
    EXPECT_EQ(dayEnd, 1367856000);
    // With 0 as the next start, midnight is the end, and midnight itself still counts as on air;
    // one second later the programme is over.
    EXPECT_EQ(statusOf(late, dayEnd, 0, true), LiveProgramStatusOnAir);
    EXPECT_EQ(statusOf(late, dayEnd + 1, 0, true), LiveProgramStatusEnded);
    // late is 1367852400, which leaves 54000 when divided by 86400, so the server time here is
    // 1367884800, eight hours past the service's midnight.
    EXPECT_EQ(statusOf(late, late - late % 86400 + 86400, 0, true), LiveProgramStatusEnded);
    // Without a last value the programme starts at the service's midnight.
    const int dayStart = LiveProgramItem::intDateFromStringDate("2013-05-06 00:00:00");
    // The item's own start is 19:00, yet it is on air at 00:00 because midnight takes the place of
    // that start; one second before midnight it is still to come.
    EXPECT_EQ(statusOf(evening, dayStart, late, false), LiveProgramStatusOnAir);
    EXPECT_EQ(statusOf(evening, dayStart - 1, late, false), LiveProgramStatusComing);

    // The clock stands 0.7 seconds past a whole second, to show that the fraction is cut off and
    // not rounded up to 1367791201.
    testing_support::VirtualTime clock(1367791200.7);
    EXPECT_EQ(LiveProgramItem::intDateFromLocal(), 1367791200);
}

TEST(LiveItems, BlankAddressesLeaveTheStreamUnset)
{
    // Both addresses are white space, so falling back from the high one to the low one finds
    // nothing either, and the stream stays null instead of blank.
    LiveVideoItem item;
    item.fromDictionary({{"liveUrl", " "}, {"lowerUrl", "\n"}});
    EXPECT_TRUE(item.m3u8Url.isNull());
    EXPECT_FALSE(item.ipLimit);
}

} // namespace
