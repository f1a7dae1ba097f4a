// The lenient list-answer parser on every answer shape it accepts, and the
// records it makes by category.
#include "Class/Model/VideoClasses/CategoryVideos.h"
#include "Class/Model/VideoClasses/SeriesVideo.h"
#include "Class/Utility/JsonDataAnalyser.h"

#include <gtest/gtest.h>

namespace {

using A = JsonDataAnalyser;

// Feeds the parser both strict JSON and looser answers, then checks the two steps that follow:
// turning the list into video objects, and cutting a record down to the keys a mask asks for. The
// parser gives a list for an answer it can read and an invalid variant otherwise. The steps are
// static calls, so results travel through return values and through the count and list arguments.
TEST(LenientParser, DecodesEveryAnswerShape)
{
    EXPECT_FALSE(A::analyse("[]").isValid()); // too short to hold anything
    EXPECT_EQ(A::analyse("[ ]").toList(), QVariantList());
    // A lone object is wrapped in a list, so a caller can loop over records either way.
    EXPECT_EQ(A::analyse("{ }").toList(), (QVariantList{QVariantMap()}));
    EXPECT_EQ(A::analyse("[{\"id\":1},\r\n{\"id\":\n2}]").toList().size(), 2);
    EXPECT_EQ(A::analyse("{\"id\":3}").toList(), (QVariantList{QVariantMap{{"id", 3}}}));
    EXPECT_FALSE(A::analyse("not json at all").isValid());
    EXPECT_FALSE(A::analyse("[{\"id\":1},").isValid());

    // Unquoted keys, with and without a count pointer.
    int count = -1;
    const QVariantList records = A::analyse("{c:12,r:[{\"id\":1},{\"id\":2}]}", &count).toList();
    // The count is the answer's own c, 12, not the number of records it holds, 2.
    EXPECT_EQ(count, 12);
    ASSERT_EQ(records.size(), 2);
    EXPECT_EQ(records.at(1).toMap().value("id").toInt(), 2);
    EXPECT_EQ(A::analyse("{c:1,r:[{\"id\":1}]}").toList().size(), 1);
    count = -1;
    EXPECT_FALSE(A::analyse("{c:3,x:[]}", &count).isValid()); // no records, but the count is kept
    EXPECT_EQ(count, 3);

    // The quoted count form.
    count = -1;
    EXPECT_EQ(A::analyse("{\"c\":5,\"details\":[{\"id\":9}]}", &count).toList().size(), 1);
    EXPECT_EQ(count, 5);
    // With both lists present, r is taken and details is ignored.
    EXPECT_EQ(A::analyse("{\"c\":2,\"r\":[1,2],\"details\":[3]}").toList(), (QVariantList{1, 2}));
    // With the last argument false, each member other than c becomes one element, so r stays a
    // nested list beside the text of st.
    EXPECT_EQ(A::analyse("{\"c\":2,\"r\":[1],\"st\":\"more\"}", nullptr, false).toList(),
              (QVariantList{QVariantList{1}, "more"}));
    EXPECT_EQ(A::analyse("{\"c\":2}", nullptr, false).toList(), QVariantList());
    EXPECT_FALSE(A::analyse("{\"c\":2,broken}").isValid());
}

TEST(LenientParser, MakesRecordsOfTheCategoryClass)
{
    const QVariantList records{
        QVariantMap{{"cid", 1}, {"tipNum", "3/10"}, {"title", "film in parts"}},
        QVariantMap{{"cid", 1}, {"tipNum", "1/1"}},
        QVariantMap{{"cid", "1"}},
        QVariantMap{{"cid", 2}},
        QVariantMap{{"cid", 16}, {"tipNum", ""}},
        QVariantMap{{"cid", 16}, {"tipNum", "4/26"}},
        QVariantMap{{"cid", -1}},
        QVariantMap{{"cid", 6}},
        QVariantMap{{"cid", 7}},
        QVariantMap{{"cid", 9001}},
        QVariant("not a record"),
    };
    BasicVideoList videos;
    // False means the list could be read, even with an entry that is no record. That entry is
    // skipped, so 11 entries make 10 videos; as it stands last, the indexes below match the input.
    EXPECT_FALSE(A::parseJsonDataToVideos(records, 0, false, videos, -1, true));
    ASSERT_EQ(videos.size(), 10);
    // For category 1 tipNum decides: 3/10 makes a NewseelVideo marked as coming from a movie,
    // while 1/1 or no tipNum stays a MovieVideo.
    auto* fromMovie = dynamic_cast<NewseelVideo*>(videos.at(0).get());
    ASSERT_TRUE(fromMovie);
    EXPECT_TRUE(fromMovie->isFromMovie);
    EXPECT_TRUE(dynamic_cast<MovieVideo*>(videos.at(1).get()));
    EXPECT_TRUE(dynamic_cast<MovieVideo*>(videos.at(2).get()));
    EXPECT_TRUE(dynamic_cast<TVVideo*>(videos.at(3).get()));
    // Category 16 is split by tipNum too: empty gives a MovieVideo, 4/26 a TVVideo that keeps type
    // 16.
    EXPECT_TRUE(dynamic_cast<MovieVideo*>(videos.at(4).get()));
    EXPECT_EQ(videos.at(5)->videoType, 16);
    EXPECT_TRUE(dynamic_cast<TVVideo*>(videos.at(5).get()));
    EXPECT_TRUE(dynamic_cast<OtherVideo*>(videos.at(6).get()));
    EXPECT_EQ(videos.at(6)->videoType, -1);
    EXPECT_TRUE(dynamic_cast<OriginalVideo*>(videos.at(7).get()));
    EXPECT_TRUE(dynamic_cast<VarietyChinaVideo*>(videos.at(8).get()));
    EXPECT_TRUE(dynamic_cast<BlogVideo*>(videos.at(9).get()));

    // Not generic: the category comes from "categoryId".
    BasicVideoList byCategoryId;
    A::parseJsonDataToVideos(QVariantList{QVariantMap{{"categoryId", 2}, {"cid", 1}}}, 0, false, byCategoryId, -1,
                             false);
    EXPECT_TRUE(dynamic_cast<TVVideo*>(byCategoryId.at(0).get()));

    // A given category makes every record of that class.
    BasicVideoList others;
    // The given 3 overrides the records' own cid of 1 and 2, where -1 above left the choice to
    // each record. The type is then 0, not 3.
    A::parseJsonDataToVideos(QVariantList{QVariantMap{{"cid", 1}}, QVariantMap{{"cid", 2}}}, 0, false, others, 3, true);
    ASSERT_EQ(others.size(), 2);
    for (const auto& video : others) {
        EXPECT_TRUE(dynamic_cast<OtherVideo*>(video.get()));
        EXPECT_EQ(video->videoType, 0);
    }

    BasicVideoList untouched;
    // True reports an answer without a list, while an empty list is a normal one; neither adds to
    // the output.
    EXPECT_TRUE(A::parseJsonDataToVideos(QVariant(), 0, false, untouched, -1, true));
    EXPECT_FALSE(A::parseJsonDataToVideos(QVariantList(), 0, false, untouched, -1, true));
    EXPECT_TRUE(untouched.isEmpty());

    EXPECT_TRUE(A::isSeriesMovie({}));
    EXPECT_FALSE(A::isSeriesMovie({{"title", "x"}}));
    EXPECT_TRUE(A::isSeriesMovie({{"tipNum", "2/2"}}));
}

TEST(LenientParser, KeepsOnlyTheKeysOfTheMask)
{
    const QVariantMap record{{"pic", "p"},        {"bigPic", "b"}, {"type", "t"}, {"cid", 2},
                             {"categoryId", 3},  {"title", "x"},  {"area", "a"}, {"timeLength", 60},
                             {"unlisted", "u"}, {"playId", 7}};
    const quint32 basicMask = BasicVideo().videoInfoFilter();
    EXPECT_EQ(basicMask, 0xF3EFFFFDu);
    const QVariantMap generic = *A::makeupVideoDic(record, basicMask, true);
    // The flag chooses which category key survives: cid when true, categoryId when false.
    EXPECT_EQ(generic, (QVariantMap{{"bigPic", "b"}, {"cid", 2}, {"title", "x"}, {"playId", 7}}));
    const QVariantMap older = *A::makeupVideoDic(record, basicMask, false);
    EXPECT_EQ(older, (QVariantMap{{"bigPic", "b"}, {"categoryId", 3}, {"title", "x"}, {"playId", 7}}));
    // A mask of 0 means no filter, so even the key "unlisted" stays, which the basic mask drops.
    EXPECT_EQ(*A::makeupVideoDic(record, 0, true), record);
    EXPECT_EQ(*A::makeupVideoDic(record, 0b10, false), (QVariantMap{{"bigPic", "b"}}));
    EXPECT_FALSE(A::makeupVideoDic(QVariant(), basicMask, true));
}

} // namespace
