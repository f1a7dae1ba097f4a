// Exploration.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

TEST(ServiceBackDisplay, Explore)
{
    display::DisplayJourney journey(QStringLiteral("ServiceBack"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient());
    ASSERT_TRUE(journey.passFirstLaunch());
    journey.tap(QPoint(339, 740));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=101&")));
    journey.waitForStill();
    journey.step(QStringLiteral("series"));
    ASSERT_TRUE(journey.stopService());
    journey.tap(QPoint(145, 152));
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("MidPageDetailsViewController")));
    journey.pass(8);
    journey.waitForStill();
    journey.step(QStringLiteral("detail-failed"));
    ASSERT_TRUE(journey.restartService());
    journey.tap(QPoint(657, 577));
    journey.pass(3);
    journey.waitForStill();
    journey.step(QStringLiteral("retried"));
    journey.tap(QPoint(331, 568));
    journey.pass(5);
    journey.step(QStringLiteral("episode-tapped"));
    for (const QString& l : journey.logLines(QStringLiteral(".")))
        std::cerr << l.toStdString() << "\n";
}
