// The player's play-position store as the application installs it, and its
// release by the personal centre's service on memory pressure.
#include "Class/Utility/RecordPlayHistoryUtility.h"
#include "AppPersonalCenter.h"
#include "UserCenterNeighbours.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

TEST(PlayHistoryNeighbours, ThePlayerResumesFromTheStoreAfterARelease)
{
    testing_support::TemporaryHome home;
    PlayerPlayHistoryStoreNeighbour store;
    EXPECT_FALSE(store.getLocalHistoryByAid(5));
    store.saveLocalHistoryByAid(5, 2, 75.5f, 2, false, 11);
    ASSERT_TRUE(RecordPlayHistoryUtility::hasInstance());
    AppPersonalCenterService().releasePlayRecordStore();
    EXPECT_FALSE(RecordPlayHistoryUtility::hasInstance());
    const auto records = store.getLocalHistoryByAid(5);
    ASSERT_TRUE(records);
    ASSERT_EQ(records->size(), 1);
    EXPECT_EQ(records->first().toMap().value("video playId"), 11);
    EXPECT_EQ(records->first().toMap().value("videoPlayTimeLength"), 75.5);
}

} // namespace
