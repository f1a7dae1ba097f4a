// The category video endpoints: addresses built by the validate operations,
// the parse operations, and one round trip through the sample service.
#include "AlbumTestSupport.h"
#include "modules/DataCenter/DataCenter/DataCenter+CategoryVideoExtend.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "platform/foundation/NotificationCenter.h"

#include <stdexcept>

namespace {

using namespace CategoryVideoExtend;
using album_test::runUntil;

DataCenter& dc()
{
    return DataCenter::sharedCenter();
}

// Leaves out scheme, host and port, so the comparisons hold for whichever service base is
// configured.
QString pathAndQuery(const QString& url)
{
    const QUrl u(url);
    return u.path() + QLatin1Char('?') + u.query();
}

// Calls the validate operations directly, with no request sent. Each one either refuses the item
// by returning false or writes the finished address, and for some endpoints cache or posting
// settings, into it.
TEST(CategoryVideoEndpoints, AddressesOfEachEndpoint)
{
    auto& c = ConfigurationCenter::sharedCenter();
    const QString tail = QStringLiteral("api_key=%1&plat=%2&sver=%3&partner=%4")
                             .arg(c.getOpenApiKey(), c.plat(), c.appVersion(), c.partnerID());

    VideoRequestItem detail;
    detail.subjectID = "77";
    ASSERT_TRUE(validateCategoryVideoDetail(dc(), detail));
    EXPECT_EQ(pathAndQuery(detail.finalUrl), "/set/info2/77.json?" + tail);
    EXPECT_EQ(detail.cachePolicy, 2);
    EXPECT_EQ(detail.cacheSecond, 600);
    // An id of "0" counts as no id, and the item is refused.
    detail.subjectID = "0";
    EXPECT_FALSE(validateCategoryVideoDetail(dc(), detail));

    VideoRequestItem page;
    page.subjectID = "5";
    page.page = "0";
    page.size = "0";
    ASSERT_TRUE(validateCategoryVideoByPage(dc(), page));
    // Unlike the id, a page and a size of 0 are accepted and passed on as they are.
    EXPECT_TRUE(pathAndQuery(page.finalUrl).startsWith("/set/list2/5.json?page=0&pagesize=0&api_key="));
    // The same item is validated again: the address is built anew and not appended to, with the
    // order parameter at its end.
    page.orderReverse = true;
    ASSERT_TRUE(validateCategoryVideoByPage(dc(), page));
    EXPECT_TRUE(page.finalUrl.endsWith("&partner=" + c.partnerID() + "&order=1"));

    VideoRequestItem video;
    video.videoID = "12";
    // Only type 9001 gives ugc=1; another type, or none at all, gives ugc=2.
    for (const auto& [type, ugc] : {std::pair{"9001", "ugc=1"}, {"2", "ugc=2"}, {"", "ugc=2"}}) {
        video.videoTypeID = type;
        ASSERT_TRUE(validateCategoryVideoItemByVid(dc(), video));
        EXPECT_EQ(pathAndQuery(video.finalUrl),
                  "/video/info/12.json?" + c.getOpenAPIParamsString() + "&" + ugc + "&playurls=1");
    }

    VideoRequestItem play;
    EXPECT_FALSE(validateVideoPlayInfo(dc(), play));
    play.videoID = "12";
    play.categoryID = "2001";
    play.videoTypeID = "2";
    play.videoSubTypeID = "101";
    ASSERT_TRUE(validateVideoPlayInfo(dc(), play));
    EXPECT_TRUE(pathAndQuery(play.finalUrl).contains("/video/playinfo/12.json?api_key="));
    // Shows which field feeds which parameter: categoryID goes to sid, videoTypeID to c and
    // videoSubTypeID to cateCode.
    EXPECT_TRUE(play.finalUrl.contains("&sid=2001&c=2&cateCode=101&"));

    RequestItem usage;
    EXPECT_FALSE(validateVideoUsingProductionData(dc(), usage));
    usage.userInfo = QVariantMap{{"videoids", QStringList{"1_100", "2_200"}}};
    ASSERT_TRUE(validateVideoUsingProductionData(dc(), usage));
    EXPECT_EQ(usage.httpType, RequestHttpTypePost);
    // Each pair is followed by a semicolon, the last one included, so two pairs give
    // "1_100;2_200;".
    EXPECT_EQ(usage.additionalParams.value("cid_sid_pairs").toString(), "1_100;2_200;");
    // An empty list is an error for the caller here and throws, whereas the validate operation
    // above reports missing ids by returning false.
    EXPECT_THROW(makeupUsingProductionDataPostingParams(QVariantList()), std::invalid_argument);
}

// Failures come in two forms that callers must test differently: an invalid variant, or a value
// recognised by DataParser::isInvalidData.
TEST(CategoryVideoEndpoints, ParseOperations)
{
    DataParser parser;
    const QVariantMap page =
        parseCategoryVideoByPageDataForVideoAlbum(
            parser, R"({"status":200,"data":{"count":9,"videos":[{"map":{"vid":1}},{"vid":2},3]}})")
            .toMap();
    // The count is taken from the answer and not from the list: it says 9 although two videos
    // remain. Of the three entries the one wrapped in "map" is unwrapped, the plain one is kept
    // and the number 3 is dropped.
    EXPECT_EQ(page.value("count").toInt(), 9);
    const QVariantList videos = page.value("videos").toList();
    ASSERT_EQ(videos.size(), 2);
    EXPECT_EQ(videos[0].toMap().value("vid").toInt(), 1);
    EXPECT_EQ(videos[1].toMap().value("vid").toInt(), 2);
    EXPECT_EQ(parseCategoryVideoByPageDataForVideoAlbum(parser, R"({"status":200,"data":{}})")
                  .toMap()
                  .value("count")
                  .toInt(),
              0);
    EXPECT_FALSE(parseCategoryVideoByPageDataForVideoAlbum(parser, R"({"status":500})").isValid());

    EXPECT_TRUE(parseCategoryVideoItemByPVidForVideoAlbum(parser, R"({"status":200,"data":{"vid":4}})").isValid());
    // The outer status is 200, but a status of 0 inside "data" still makes the answer a failure.
    EXPECT_FALSE(
        parseCategoryVideoItemByPVidForVideoAlbum(parser, R"({"status":200,"data":{"status":0}})").isValid());

    // The same inner failure as above, reported by this operation in the other form.
    EXPECT_TRUE(DataParser::isInvalidData(parseVideoPlayInfoData(parser, R"({"status":200,"data":{"status":0}})")));
    const auto played = parseVideoPlayInfoData(parser, R"({"status":200,"data":{"vid":4,"url_nor":"u"}})")
                            .value<VideoItemPtr>();
    ASSERT_TRUE(played);
    EXPECT_EQ(played->mediumM3u8UrlString, "u");
    EXPECT_FALSE(played->isExpiredWithVideoDuration(60)); // refreshed by the parse

    // An empty list of figures gives an invalid variant, while an answer that is not a dictionary
    // at all gives the DataParser form.
    EXPECT_FALSE(parseVideoUsingProductionData(parser, R"({"status":200,"data":{"videos":[]}})").isValid());
    EXPECT_TRUE(DataParser::isInvalidData(parseVideoUsingProductionData(parser, R"([1])")));
    EXPECT_EQ(parseVideoUsingProductionData(parser, R"({"status":200,"data":{"videos":[{"a":1}]}})").toList().size(),
              1);
}

// Adds nothing to the base; it gives these tests a suite name of their own.
class CategoryVideoService : public album_test::AlbumService {};

TEST_F(CategoryVideoService, PageAndFiguresFromTheSampleService)
{
    QList<ResponseItemPtr> answers;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kNotificationGotCategoryVideosByPageResult, nullptr,
        [&](const platform::Notification& n) { answers << responseItemFromUserInfo(n.userInfo); });
    // A negative id is refused before anything is sent, which the return value 0 shows.
    EXPECT_EQ(requestCategoryVideosByPage(dc(), -1, 1, 10, false), 0);
    // Page 2 with 30 entries in reverse order: of 100 episodes the first page holds 100 down to
    // 71, so this one begins at 70.
    ASSERT_NE(requestCategoryVideosByPage(dc(), 2001, 2, 30, true), 0);
    ASSERT_TRUE(runUntil([&] { return !answers.isEmpty(); }));
    const QVariantMap page = answers.first()->responseDictionary();
    EXPECT_EQ(page.value("count").toInt(), 100);
    const QVariantList videos = page.value("videos").toList();
    ASSERT_EQ(videos.size(), 30);
    // Newest first: the second page starts at episode 70.
    EXPECT_EQ(videos.first().toMap().value("video_order").toInt(), 70);

    QList<ResponseItemPtr> figures;
    auto figuresToken = platform::NotificationCenter::defaultCenter().addObserver(
        kNotificationGotUsingProductionData, nullptr,
        [&](const platform::Notification& n) { figures << responseItemFromUserInfo(n.userInfo); });
    // Each text is one pair as the posting parameters expect it; two pairs are asked for and two
    // figures must come back.
    ASSERT_NE(requestVideoUsingProductionData(dc(), {"2_2001", "1_1002"}), 0);
    ASSERT_TRUE(runUntil([&] { return !figures.isEmpty(); }));
    EXPECT_EQ(figures.first()->responseArray().size(), 2);
}

} // namespace
