// The small endpoint sets: custom requests, the feedback form, the play
// permission, recommendations (also through the album model) and the
// rankings, whose answers keep their own video type.
#include "EndpointTestSupport.h"
#include "modules/DataCenter/DataCenter/DataCenter+CustomExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+PersonalCenterExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+PlayerExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+RankVideoExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter+VideoPlayerRecommended.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"

namespace {

using namespace endpoint_test;

// Runs each of the small endpoint sets against the test service and compares the parsed answer
// with the parameters the service received. The request calls take items as shared pointers, so a
// test can read back what a call wrote into its item, as it does for the signed permission fields.
// The rankings test sends several requests before it waits, and matches the answers to them by
// request id.
class SmallSets : public EndpointService {};

TEST_F(SmallSets, CustomRequestsAndFeedback)
{
    // A custom request has no address of its own to fall back on, so an item without finalUrl is
    // refused.
    expectRefused(kNotificationGotCustomResponse,
                  [] { return CustomExtend::requestWithRequestItem(std::make_shared<RequestItem>()); });
    Answers custom(kNotificationGotCustomResponse);
    auto item = std::make_shared<RequestItem>();
    item->finalUrl = QString::fromStdString(service.baseUrl()) + "/searcher/hot.json?n=3";
    ASSERT_NE(CustomExtend::requestWithRequestItem(item), 0);
    const auto answer = custom.first();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->responseDictionary().value("status").toInt(), 200);

    Answers feedback(kNotificationDidSendUserFeedBack);
    auto form = std::make_shared<UserInputRequestItem>();
    form->userInput = "Playback stops & restarts";
    form->inputPhoneNumber = "13800000000";
    ASSERT_NE(PersonalCenterExtend::sendUserFeedBack(dc(), form), 0);
    const auto sent = feedback.first();
    ASSERT_TRUE(sent);
    // The feedback answer is kept as raw text, whereas the custom answer above is parsed into a
    // dictionary.
    EXPECT_EQ(sent->responseString(), R"({"status": 200})");
    EXPECT_TRUE(sent->responseNimbRequest != nullptr);
    const auto request = sample::endpoints::lastRequest("/user/feedback.json");
    EXPECT_EQ(request.method, "POST");
    // The & in the content would split the field if the form were not escaped; it must come back
    // as one value. The email was never set and is sent as an empty field.
    EXPECT_EQ(receivedOn("/user/feedback.json"),
              withAccountCommon({{"passport", ""},
                                 {"unittype", config().hardwarePlatform()},
                                 {"phone", "13800000000"},
                                 {"email", ""},
                                 {"content", "Playback stops & restarts"}}));
}

TEST_F(SmallSets, PlayPermissionIsSignedAndParsedFromItsFirstBrace)
{
    auto item = std::make_shared<VideoRequestItem>();
    item->subjectID = "2001";
    item->playID = "200101";
    // The item is complete, but without a passport nothing is sent and the request id is 0.
    EXPECT_EQ(PlayerExtend::requestVideoPermision(dc(), item, QString()), 0);

    Answers permission(kNotificationVideoPlayCheckPermission);
    ASSERT_NE(PlayerExtend::requestVideoPermision(dc(), item, "member"), 0);
    // The store answers 400 unless every field is sent; its answer starts
    // with a byte-order mark and a script prefix.
    const auto answer = permission.first();
    ASSERT_TRUE(answer);
    EXPECT_EQ(answer->returnCode, RequestReturnCodeSuccess);
    EXPECT_EQ(answer->responseDictionary().value("antileechkey").toString(), "member-key-77");
    const QString signing = platform::Bundle::main().stringForInfoDictionaryKey("PermissionSignKey");
    // The signature is the MD5 of passport, subject id, play id and signing key, joined in that
    // order with no separators: "member", "2001" and "200101" give "member2001200101" before the
    // key. The subject id is sent as pid and the play id as vid.
    EXPECT_EQ(item->additionalParams, (QVariantMap{{"passport", "member"},
                                                   {"pid", "2001"},
                                                   {"vid", "200101"},
                                                   {"channel", ""},
                                                   {"sign", StringAdditions::md5Hash("member2001200101" + signing)}}));
    DataParser parser;
    // Parsing starts at the first brace, so text without a prefix works in the same way, and text
    // with no brace gives an invalid variant.
    EXPECT_EQ(PlayerExtend::parseVideoPermisionRequestData(parser, R"({"a":1})").toMap().value("a").toInt(), 1);
    EXPECT_FALSE(PlayerExtend::parseVideoPermisionRequestData(parser, "no brace").isValid());
}

TEST_F(SmallSets, RecommendationsThroughTheAlbumModel)
{
    VideoRequestItem item;
    item.videoTypeID = "2";
    item.playID = "200101";
    item.size = "6";
    ASSERT_TRUE(VideoPlayerRecommended::validateRecommendedVideosRequest(dc(), item));
    EXPECT_EQ(pathOf(item.finalUrl), "/search2/recommend.json");
    // No page was set on the item, so pageNum takes the default of 1.
    EXPECT_EQ(queryOf(item.finalUrl),
              withCommon({{"cid", "2"}, {"pageNum", "1"}, {"pageSize", "6"}, {"vid", "200101"}}));

    // The album's recommendations use this endpoint without any set-up.
    auto album = VideoAlbum::videoAlbumWithAidCid(2001, 2);
    VideoAlbumList recommended;
    // The album passes its own ids on: 2001 with category 2 and video 200101 must reach the
    // service as cid 2 and vid 200101. The result comes through this callback and not through a
    // notification, so the wait below watches the list it fills.
    album->loadRecommendWithVid(200101, 6, [&](VideoAlbum&, const VideoAlbumList& list, int, bool) {
        recommended = list;
    });
    ASSERT_TRUE(runUntil([&] { return !recommended.isEmpty(); }));
    EXPECT_EQ(recommended.size(), 2);
    EXPECT_EQ(recommended.first()->aid, 1002);
    EXPECT_EQ(receivedOn("/search2/recommend.json").value("vid"), "200101");
    EXPECT_EQ(receivedOn("/search2/recommend.json").value("cid"), "2");

    DataParser parser;
    // An empty list of videos counts as no result and gives an invalid variant, just as a null
    // answer does.
    EXPECT_FALSE(
        VideoPlayerRecommended::parseRecommendedVideoData(parser, R"({"status":200,"data":{"videos":[]}})").isValid());
    EXPECT_FALSE(VideoPlayerRecommended::parseRecommendedVideoData(parser, QString()).isValid());
}

TEST_F(SmallSets, RankPathsAndRefusals)
{
    struct Case {
        int videoType, rankType;
        const char* path; // none: refused
    };
    // The video type picks the first part of the path and the rank type the last: 16 and 2 give
    // animation, with its own top50 folder, and weekly. Rank types run from 0 to 3, so 4 and -1
    // are refused, and so is video type 7.
    const Case cases[] = {
        {1, 0, "/movie/top/views/all.json"},   {2, 1, "/teleplay/top/views/daily.json"},
        {16, 2, "/animation/top50/views/weekly.json"}, {1, 3, "/movie/top/views/monthly.json"},
        {7, 0, nullptr},                       {1, 4, nullptr},
        {2, -1, nullptr},
    };
    for (const auto& c : cases) {
        RankVideoRequestItem item;
        item.videoTypeID = QString::number(c.videoType);
        item.rankType = c.rankType;
        ASSERT_EQ(RankVideoExtend::validateRankVideosRequest(dc(), item), c.path != nullptr)
            << c.videoType << " " << c.rankType;
        if (c.path) {
            EXPECT_EQ(pathOf(item.finalUrl), c.path);
            EXPECT_EQ(queryOf(item.finalUrl), withCommon({}));
        }
    }
    expectRefused(kNotificationDidGetRankVideos, [] { return RankVideoExtend::requestRankVideosByVideoType(dc(), 7, 0); });
}

// Three rankings are under way at once, and each must label its albums with its own type. If the
// type were held in one shared place, the last request sent, type 2, could mark the films and
// animations too.
TEST_F(SmallSets, RankingsInFlightTogetherKeepTheirOwnVideoType)
{
    QMap<int, VideoAlbumList> byType;
    Answers ranks(kNotificationDidGetRankVideos);
    const int films = RankVideoExtend::requestRankVideosByVideoType(dc(), 1, 0);
    const int animations = RankVideoExtend::requestRankVideosByVideoType(dc(), 16, 2);
    const int series = RankVideoExtend::requestRankVideosByVideoType(dc(), 2, 1);
    // A refused request returns 0, so this makes sure that all three were sent before the wait for
    // three answers.
    ASSERT_TRUE(films && animations && series);
    ASSERT_TRUE(runUntil([&] { return ranks.list.size() == 3; }));
    for (const auto& answer : ranks.list) {
        // Answers may arrive in any order, so the id on the answer's request item tells which
        // ranking it is; whatever is neither films nor animations is the series.
        const int type = int(answer->requestItem->requestID == films ? 1 : answer->requestItem->requestID == animations ? 16 : 2);
        for (const QVariant& v : answer->responseArray())
            byType[type].append(v.value<VideoAlbumPtr>());
    }
    for (int type : {1, 16, 2}) {
        ASSERT_EQ(byType.value(type).size(), 2) << type; // the unknown-key entry gives no album
        for (const auto& album : byType.value(type))
            EXPECT_EQ(album->cid(), type);
    }
    // Each type has a list of its own: the series of the day begin with "Mossy Ford".
    EXPECT_EQ(byType.value(1).first()->aid, 5015);
    EXPECT_EQ(byType.value(16).first()->aid, 5012);
    const auto first = byType.value(2).first();
    EXPECT_EQ(first->aid, 2001);
    ASSERT_TRUE(first->albumInfo);
    // The album details are filled from the ranking answer itself; no separate detail request is
    // made here.
    EXPECT_EQ(first->albumInfo->videoTotalCount, 100);
}

} // namespace
