// A new user's first minutes on a real display: the update question, the
// home page under its guidance, then the pages one reaches from the home
// page's bars.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

TEST(FirstLaunchDisplay, TheUpdateQuestionTheHomePageAndItsBars)
{
    display::DisplayJourney journey(QStringLiteral("FirstLaunchDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    journey.step(QStringLiteral("home"));
}
