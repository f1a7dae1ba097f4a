// The smallest journey: the client starts in a fresh home against the
// sample service and its home page comes; stopped and started again in the
// same home, it comes again.
#include "driver/Journey.h"

#include "Class/Controller/viewController/HomeViewController.h"
#include "Class/View/CustomNetWorkErrTipView.h"

#include <gtest/gtest.h>

TEST(ClientStartsJourney, TheHomePageComesAndComesAgainAfterARestart)
{
    journeys::Journey journey(QStringLiteral("ClientStarts"));
    journey.start();
    ASSERT_TRUE(journey.waitForPage<HomeViewController>(20));
    journey.pass(5);
    journey.picture(QStringLiteral("started"));
    journey.restart();
    ASSERT_TRUE(journey.waitForPage<HomeViewController>(20));
    journey.pass(5);
    journey.picture(QStringLiteral("restarted"));
}
