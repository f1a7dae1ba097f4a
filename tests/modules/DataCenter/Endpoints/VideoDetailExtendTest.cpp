// The detail page's endpoints: addresses for each input, the comment
// object types, the signed comment posting, and the comment and critics
// parses.
#include "EndpointTestSupport.h"
#include "modules/DataCenter/DataCenter/DataCenter+VideoDetailExtend.h"
#include "modules/DataCenter/DataCenter/SupportItems/CommentItem.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"

namespace {

using namespace endpoint_test;
using namespace VideoDetailExtend;

// Covers the requests behind a video's detail page and the comment and critics answers. Addresses
// are checked by running the validate calls and reading finalUrl, or additionalParams for the
// posted comment; the other tests send to the test service and read the parsed comment items. The
// service keeps a posted comment, so the posting test finds three entries where the reading test
// expects two, and each test needs a service that starts with the fixture's own list.
class VideoDetailEndpoints : public EndpointService {};

// An album the service's catalogue does not hold: its comment list is the
// fixture file's, with an entry that is no comment.
constexpr int kFixtureCommentsAlbum = 2999;

TEST_F(VideoDetailEndpoints, AddressesAndRefusals)
{
    struct CommentCase {
        int cid, aid, vid, start, size;
        QMap<QString, QString> query;
    };
    // The video id is sent as objid. An album id of 0 means none and leaves subobjid out, while
    // 456 adds it. The category becomes objtype through the mapping checked below, so 1 is sent as
    // 1000 and 103 as 9001.
    const CommentCase comments[] = {
        {1, 0, 123, 1, 10, {{"objtype", "1000"}, {"objid", "123"}, {"pagetype", "data"}, {"size", "10"}, {"start", "1"}}},
        {1, 456, 123, 1, 10,
         {{"objtype", "1000"}, {"objid", "123"}, {"subobjid", "456"}, {"pagetype", "data"}, {"size", "10"},
          {"start", "1"}}},
        {2, 0, 9, 3, 5, {{"objtype", "2"}, {"objid", "9"}, {"pagetype", "data"}, {"size", "5"}, {"start", "3"}}},
        {103, 0, 9, 1, 5, {{"objtype", "9001"}, {"objid", "9"}, {"pagetype", "data"}, {"size", "5"}, {"start", "1"}}},
    };
    for (const auto& c : comments) {
        VideoRequestItem item;
        item.categoryID = QString::number(c.cid);
        item.subjectID = QString::number(c.aid);
        item.videoID = QString::number(c.vid);
        item.page = QString::number(c.start);
        item.size = QString::number(c.size);
        ASSERT_TRUE(validateVideoCommentsRequest(dc(), item));
        EXPECT_EQ(pathOf(item.finalUrl), "/comment/reply/list.do");
        EXPECT_EQ(queryOf(item.finalUrl), c.query) << c.cid << " " << c.aid;
    }
    // Four categories have a comment type of their own; the other two, 2 and 7, pass through
    // unchanged.
    for (const auto& [cid, type] : {std::pair{1u, 1000u}, {25u, 1300u}, {99u, 6u}, {103u, 9001u}, {2u, 2u}, {7u, 7u}})
        EXPECT_EQ(mapCommentTypeID(cid), type);

    VideoRequestItem details;
    details.subjectID = "5";
    ASSERT_TRUE(validateVideoDetailsRequest(dc(), details));
    EXPECT_EQ(pathOf(details.finalUrl), "/yule/client/tv/listvideo.action");
    EXPECT_EQ(queryOf(details.finalUrl), (QMap<QString, QString>{{"device", "ipad"}, {"mobile", "phone"}, {"p", "1"},
                                                                {"n", "30"}, {"subjectId", "5"}, {"pagecut", "1"}}));
    // A size of 0 is not the same as no size: unset gives 30 entries with pagecut 1, while an
    // explicit 0 is sent as 0 and sets pagecut to 0.
    details.size = "0";
    ASSERT_TRUE(validateVideoDetailsRequest(dc(), details));
    EXPECT_EQ(queryOf(details.finalUrl).value("n"), "0");
    EXPECT_EQ(queryOf(details.finalUrl).value("pagecut"), "0");

    VideoRequestItem suggestions;
    suggestions.categoryID = "2";
    suggestions.videoID = "2001";
    suggestions.playID = "200105";
    ASSERT_TRUE(validateVideoSuggestionsRequest(dc(), suggestions));
    // The item has neither page nor size, so the defaults 1 and 6 are sent.
    EXPECT_EQ(queryOf(suggestions.finalUrl),
              (QMap<QString, QString>{{"cid", "2"}, {"subjectId", "2001"}, {"playId", "200105"}, {"plat", "1"},
                                      {"sver", config().appVersion()}, {"p", "1"}, {"s", "6"}}));

    VideoRequestItem critics;
    critics.videoID = "2001";
    critics.page = "2";
    critics.size = "10";
    ASSERT_TRUE(validateVideoCriticsRequest(dc(), critics));
    // Page, size and video id are built into the file name, here as 2, 10 and 2001, and not into a
    // query.
    EXPECT_EQ(pathOf(critics.finalUrl), "/comment/user/entries.-15-gbk-2-10-0-2001.html");

    UserInputRequestItem vote;
    vote.videoID = "2001";
    vote.userInput = "8";
    vote.categoryID = "2";
    ASSERT_TRUE(validateUserRatingRequest(dc(), vote));
    EXPECT_EQ(pathOf(vote.finalUrl), "/vote/answer.jhtm");
    // The score of 8 does not appear in the query; the vote is sent as question and answer ids.
    EXPECT_EQ(queryOf(vote.finalUrl),
              (QMap<QString, QString>{{"voteId", "77"}, {"subType", "2"}, {"subId", "2001"},
                                      {"listAnswer[0].questionId", "224"}, {"listAnswer[0].checkitemId", "1010"}}));
    // The same album and score are refused when the last argument is 5, so nothing is sent for it.
    expectRefused(kNotificationGotUserRatingResult, [] { return postScoreWithAid(dc(), 2001, 8, 5); });
}

TEST_F(VideoDetailEndpoints, CommentPostingIsSignedAndLeavesOutUnsetFields)
{
    // The time goes into both a field and the signature, so the clock is fixed to make them
    // predictable. The fraction is dropped: 1368142200.4 is sent as 1368142200.
    testing_support::VirtualTime clock(1368142200.4);
    UserInputRequestItem item;
    item.userInput = "Nice & short";
    item.playID = "";
    item.categoryID = "1";
    item.videoID = "100101";
    item.userInfo = QStringLiteral("reader@example");
    ASSERT_TRUE(validatePostUserCommentRequest(dc(), item));
    EXPECT_EQ(item.httpType, RequestHttpTypePost);
    // The whole address is compared to show that it has no query; the values travel as POST
    // fields.
    EXPECT_EQ(item.finalUrl, QString::fromStdString(service.baseUrl()) + "/uservideo/reply/save.do");
    const QVariantMap& fields = item.additionalParams;
    EXPECT_EQ(fields.value("time").toString(), "1368142200");
    // The signature is the MD5 of the user, the time in seconds and the signing text. It must use
    // the same second as the time field, or the two would contradict each other.
    EXPECT_EQ(fields.value("sig").toString(),
              StringAdditions::md5Hash("reader@example1368142200" + platform::Bundle::main().stringForInfoDictionaryKey(
                                                                         "CommentSigningText")));
    EXPECT_EQ(fields.value("objtype").toString(), "1000");
    EXPECT_EQ(fields.value("objid").toString(), "100101");
    EXPECT_EQ(fields.value("uploadFrom").toString(), config().from());
    // Optional fields that were not given are missing altogether, not sent empty.
    EXPECT_FALSE(fields.contains("subobjid"));
    EXPECT_FALSE(fields.contains("replyIds"));

    // Sent with an aid and site ids: the service receives every field.
    Answers posted(kNotificationGotUserComment);
    ASSERT_NE(postUserCommentWithComment(dc(), "Nice & short", kFixtureCommentsAlbum, 2, 200101, "reader@example", "1,2"), 0);
    const auto answer = posted.first();
    ASSERT_TRUE(answer);
    // The comment service reports success as 1, not as 200 like the search and ranking endpoints.
    EXPECT_EQ(answer->responseDictionary().value("status").toInt(), 1);
    const auto received = receivedOn("/uservideo/reply/save.do");
    EXPECT_EQ(received.value("content"), "Nice & short");
    EXPECT_EQ(received.value("subobjid"), QString::number(kFixtureCommentsAlbum));
    EXPECT_EQ(received.value("replyIds"), "1,2");
    EXPECT_EQ(received.value("objtype"), "2");

    // The service keeps it: the album's list begins with it.
    Answers comments(kNotificationGotVideoComments);
    // Asks with the category, album and video id used for the post. The count of 3 is the new
    // comment plus the two valid entries of the fixture.
    ASSERT_NE(requestVideoCommentsWithCid(dc(), 2, kFixtureCommentsAlbum, 200101, 1, 10), 0);
    const auto listed = comments.first();
    ASSERT_TRUE(listed);
    EXPECT_EQ(listed->responseDictionary().value("count").toInt(), 3);
    const QVariantList list = listed->responseDictionary().value("list").toList();
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list.first().value<CommentItemPtr>()->comment, QStringLiteral("Nice & short"));
}

TEST_F(VideoDetailEndpoints, CommentsAndCriticsFromTheService)
{
    Answers comments(kNotificationGotVideoComments);
    ASSERT_NE(requestVideoCommentsWithCid(dc(), 2, kFixtureCommentsAlbum, 200101, 1, 10), 0);
    const auto answer = comments.first();
    ASSERT_TRUE(answer);
    const QVariantMap result = answer->responseDictionary();
    EXPECT_EQ(result.value("count").toInt(), 2);
    const QVariantList list = result.value("list").toList();
    ASSERT_EQ(list.size(), 2); // the entry that is no comment passed over
    const auto first = list.first().value<CommentItemPtr>();
    EXPECT_EQ(first->comment, QStringLiteral("这一集的渡口拍得真美。"));
    // So late an hour tells time zones apart: at UTC+8 it is already 07:30 on 10 May, so this date
    // rules out a day taken in that zone.
    EXPECT_EQ(first->numberTime, "2013-05-09"); // 23:30 UTC
    EXPECT_EQ(first->name, QStringLiteral("河边读者"));
    EXPECT_EQ(first->avatar, QString::fromStdString(service.baseUrl()) + "/static/avatar.png");
    EXPECT_EQ(receivedOn("/comment/reply/list.do").value("subobjid"), QString::number(kFixtureCommentsAlbum));

    Answers critics(kNotificationGotVideoCritics);
    ASSERT_NE(requestVideoCriticsWithAid(dc(), 2001, 1, 10), 0);
    const auto review = critics.first();
    ASSERT_TRUE(review);
    EXPECT_EQ(review->responseDictionary().value("count").toInt(), 1);
    // Critics are parsed into the same item type as comments. The item keeps both the service's
    // own wording of the time, a relative "yesterday", and a plain date in numberTime.
    const auto item = review->responseDictionary().value("list").toList().first().value<CommentItemPtr>();
    EXPECT_EQ(item->numberTime, "2013-05-09");
    EXPECT_EQ(item->name, QStringLiteral("影评人周舟"));
    EXPECT_EQ(item->time, QStringLiteral("昨天"));
}

TEST(VideoDetailParses, OnlyStatusOneCounts)
{
    DataParser parser;
    // A status of 200, which means success elsewhere in these endpoints, is a failure for these
    // parses and gives an invalid variant.
    EXPECT_FALSE(parseVideoCommentsData(parser, R"({"status":200,"data":{"list":[]}})").isValid());
    // With status 1 but neither count nor list, the answer reads as no entries: a count of 0 and
    // an empty list.
    const QVariantMap noList = parseVideoCriticsData(parser, R"({"status":1,"data":{}})").toMap();
    EXPECT_EQ(noList.value("count").toInt(), 0);
    EXPECT_TRUE(noList.value("list").toList().isEmpty());
}

} // namespace
