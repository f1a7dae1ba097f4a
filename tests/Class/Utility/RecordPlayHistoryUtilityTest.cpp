// The player's play-position store as the player reaches it, its release,
// the definition of a service record and the older record form's details.
#include "Class/Utility/RecordPlayHistoryUtility.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

// The position is saved through one instance and read through the next, so it has to come back
// from storage and not from memory. The static helpers for the path and for searching the records
// are checked at the end.
TEST(RecordPlayHistoryUtility, PositionsSurviveAReleaseOfTheSharedInstance)
{
    // The positions live in a file below the user's home. A home of its own starts without
    // records, which the count of exactly one below relies on.
    testing_support::TemporaryHome home;
    RecordPlayHistoryUtility::sharedInstance()->saveLocalHistoryByAid(5, 0, 120, 2, false, 11);
    RecordPlayHistoryUtility::releaseInstance();
    EXPECT_FALSE(RecordPlayHistoryUtility::hasInstance());
    const auto records = RecordPlayHistoryUtility::sharedInstance()->getLocalHistoryByAid(5);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1);
    // None of the arguments saved above is 1, so playOrder is not simply one of them stored
    // unchanged.
    EXPECT_EQ(records->first().toMap().value("playOrder"), 1);
    EXPECT_TRUE(RecordPlayHistoryUtility::GetUserPlayedVideoPlist().endsWith("/Documents/PlayedVideo.plist"));
    // A name that climbs out of the directory gives a null string instead of a path.
    EXPECT_TRUE(RecordPlayHistoryUtility::getUserMainDirectory("../up").isNull());
    // The answer is an index into the list: the number 5 in the second record matches the text
    // "5", so ids are compared across types.
    EXPECT_EQ(RecordPlayHistoryUtility::findPlayInfoInHistory({QVariantMap{{"video aid", 3}}, QVariantMap{{"video aid", 5}}},
                                                              {{"video aid", "5"}}),
              1);
}

TEST(RecordPlayHistoryUtility, DefinitionOfAServiceRecord)
{
    // A record without a version gives 4, the same as version 0.
    const struct {
        QVariantMap record;
        int quality;
    } cases[] = {{{{"version", 21}}, 1}, {{{"version", 0}}, 4}, {{{"version", 1}}, 2}, {{}, 4}};
    for (const auto& c : cases)
        EXPECT_EQ(RecordPlayHistoryUtility::getVideoQualityFromServer(c.record), c.quality);
}

TEST(RecordPlayHistoryUtility, ViewPageDetailsByCategory)
{
    // The two bases get different hosts, so each expected address shows which base its category
    // uses.
    auto& config = ConfigurationCenter::sharedCenter();
    config.setUrlBase("http://m.example");
    config.setUrlBase_yule("http://yule.example");
    // Category and order both decide: category 1 without a next video gets the full details at
    // order 2, but only a title at order 1. Category 3 gets only a title even with a next video
    // and order 5.
    const struct {
        int cid;
        int nextVid;
        int order;
        QVariantMap expected;
    } cases[] = {
        {1, 0, 2,
         {{"vurlList", "http://yule.example/client/tv/view.action?subjectId=5&device=ipad&ipadNot=0"},
          {"videoType", 8}, {"isIsNewsreelVideo", 1}, {"videoTitle", "集"}, {"title", "专辑"}}},
        {1, 0, 1, {{"title", "集"}}},
        {2, 0, 1,
         {{"vurlList", "http://m.example/api/view.action?subjectId=5&device=ipad&ipadNot=0"}, {"isTVVideo", 1},
          {"videoTitle", "集"}, {"title", "专辑"}}},
        {6, 0, 1,
         {{"vurlList", "http://yule.example/client/tv/view.action?subjectId=5&device=ipad&rev=2"}, {"videoType", 6},
          {"isOriginal_StarVideo", 1}, {"videoTitle", "集"}, {"title", "专辑"}}},
        {7, 0, 1, {{"videoType", 7}, {"videoTitle", "集"}, {"title", "专辑"}}},
        {16, 9, 1,
         {{"vurlList", "http://m.example/api/view.action?subjectId=5&device=ipad&ipadNot=0"}, {"isTVVideo", 1},
          {"videoTitle", "集"}, {"title", "专辑"}}},
        {3, 9, 5, {{"title", "集"}}},
    };
    for (const auto& c : cases) {
        // The function adds to the map it is given, so each case starts with an empty one. Keys
        // left from an earlier case would break the comparison of whole maps.
        QVariantMap saved;
        RecordPlayHistoryUtility::saveVideoTitleAndVURLWithCid(c.cid, 5, 11, c.nextVid, "集", "专辑", c.order, saved);
        EXPECT_EQ(saved, c.expected) << c.cid;
    }
}

} // namespace
