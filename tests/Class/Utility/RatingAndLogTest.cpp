// The rating prompt over virtual days.
#include "platform/ui/UiTestSupport.h"

#include "Class/Utility/userDefaultUtility.h"
#include "Class/Utility/userScoreUtility.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"

#include <memory>

using namespace platform::ui;

class RatingPromptTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Application::shared().setOpenURLHandler([this](const QString& url) { opened << url; return true; });
    }
    void TearDown() override
    {
        userScoreUtility::releaseInstance();
        UiTest::TearDown();
    }
    // One launch on the next day (or the same day with `days` 0); answers whether the prompt showed.
    bool launchAfterDays(int days)
    {
        time.advance(days * 86400.0);
        userScoreUtility::sharedInstance()->checkUserScore();
        QCoreApplication::processEvents();
        return userScoreUtility::sharedInstance()->shownAlert() != nullptr;
    }
    void answer(const QString& title)
    {
        Button* b = uitest::findButtonWithTitle(title);
        ASSERT_NE(b, nullptr);
        ASSERT_TRUE(uitest::tap(b));
        time.advance(0.5);
        flushDeletes();
    }
    testing_support::TemporaryHome home;
    QStringList opened;
};

TEST_F(RatingPromptTest, ThirdConsecutiveDayPromptsUntilAnswered)
{
    EXPECT_FALSE(launchAfterDays(0));
    EXPECT_EQ(userDefaultUtility::getUserUseVideoClientTimes(), 1);
    EXPECT_FALSE(launchAfterDays(0));  // same day: nothing changes
    EXPECT_EQ(userDefaultUtility::getUserUseVideoClientTimes(), 1);
    EXPECT_FALSE(launchAfterDays(1));
    EXPECT_EQ(userDefaultUtility::getUserUseVideoClientTimes(), 2);
    EXPECT_TRUE(launchAfterDays(1));  // day 3
    EXPECT_NE(uitest::findViewWithText(userScoreUtility::kTitle), nullptr);
    answer(userScoreUtility::kLaterButton);  // "稍后再说": counting restarts at 1
    EXPECT_EQ(userDefaultUtility::getUserUseVideoClientTimes(), 1);
    EXPECT_FALSE(launchAfterDays(1));
    EXPECT_TRUE(launchAfterDays(1));
    answer(userScoreUtility::kRateButton);  // "立即评分": flag set and the review page opens
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened[0].startsWith("itms-apps://"));
    EXPECT_TRUE(opened[0].contains("/WebObjects/MZStore.woa/wa/viewContentsUserReviews?type=Purple+Software&id="));
    EXPECT_FALSE(launchAfterDays(1));
    EXPECT_FALSE(launchAfterDays(1));
}

TEST_F(RatingPromptTest, AGapRestartsAndAPushActivationSkipsOnePrompt)
{
    launchAfterDays(0);
    launchAfterDays(2);  // a gap
    EXPECT_EQ(userDefaultUtility::getUserUseVideoClientTimes(), 1);
    launchAfterDays(1);
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("APNsAppWillBeActive"));
    EXPECT_FALSE(launchAfterDays(1));  // skipped once
    EXPECT_TRUE(launchAfterDays(1));   // the next day prompts again (the count was not stored)
    answer(userScoreUtility::kNeverButton);
    EXPECT_TRUE(userDefaultUtility::getNotNoticeUserScore());
    EXPECT_FALSE(launchAfterDays(1));
}
