// The smallest journeys: the client starts in a fresh home against the
// sample service and its home page comes; stopped and started again in the
// same home, it comes again. A second client starts in a process of its own.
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

// A second client in a process of its own: it starts with its own home
// against the first one's service and answers through the mailbox.
TEST(ClientStartsJourney, ASecondClientStartsWithAHomeOfItsOwn)
{
    journeys::Journey journey(QStringLiteral("SecondClient"));
    journeys::Peer second(journey, QStringLiteral("ClientStartsJourney.DISABLED_TheSecondClient"));
    second.post(QStringLiteral("first-home"), journey.home());
    ASSERT_TRUE(journey.waitUntil([&] { return second.has(QStringLiteral("started")); }, 60));
    EXPECT_NE(second.text(QStringLiteral("started")), journey.home());
    EXPECT_TRUE(second.finish(30));
}

TEST(ClientStartsJourney, DISABLED_TheSecondClient)
{
    if (!journeys::Peer::isSecondClient())
        GTEST_SKIP() << "runs as the second client of ASecondClientStartsWithAHomeOfItsOwn";
    journeys::Journey journey(QStringLiteral("TheSecondClient"));
    EXPECT_FALSE(journey.service());
    journey.start();
    ASSERT_TRUE(journey.waitForPage<HomeViewController>(20));
    ASSERT_TRUE(journey.waitUntil([] { return journeys::Peer::received(QStringLiteral("first-home")); }, 30));
    EXPECT_NE(journeys::Peer::receivedText(QStringLiteral("first-home")), journey.home());
    journeys::Peer::reply(QStringLiteral("started"), journey.home());
}
