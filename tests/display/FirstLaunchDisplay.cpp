// A new user's first minutes on a real display: the update question, the
// home page under its guidance, the personal centre in and out, then the
// pages one reaches from the home page's bars.
#include "driver/DisplayJourney.h"

#include <gtest/gtest.h>

TEST(FirstLaunchDisplay, TheUpdateQuestionTheHomePageAndItsBars)
{
    display::DisplayJourney journey(QStringLiteral("FirstLaunchDisplay"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    // Its controls listed on a signal: the films page's filter row shows
    // under its strip of suggested videos, and is tapped where it shows.
    ASSERT_TRUE(journey.startClient({}, {QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")}));
    ASSERT_TRUE(journey.passFirstLaunch());
    journey.step(QStringLiteral("home"));

    // The personal centre slides in from the right and out again: the home
    // page's left edge, where the centre stood when it began to slide away,
    // shows the home page again (its plain margin, down to the tab bar).
    const QRect leftEdge(0, 20, 8, 680);
    const QImage homeEdge = journey.screen().copy(leftEdge);
    journey.tap(QPoint(970, 45)); // 空间
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")));
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(QPoint(50, 45)); // back
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::homeHeaderShown));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("home-after-personal-centre"));
    EXPECT_TRUE(journey.screen().copy(leftEdge) == homeEdge) << "a strip of the personal centre stays at the left edge";

    // A channel of the tab bar, then one of its filters.
    journey.tap(QPoint(224, 740)); // 电影
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("VLayoutVideoViewController")));
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("films"));
    journey.tap(journey.controlWithText(QStringLiteral("喜剧")).at);
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cat=101&")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("films-comedy"));
    // Another channel lists its own albums.
    journey.tap(QPoint(569, 740)); // 动漫
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/album\\.json\\S*[?&]cateCode=115")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("animation"));

    // Search from the header bar: typed, sent with the return key.
    journey.tap(QPoint(743, 47)); // 搜索
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("search"));
    journey.type(QStringLiteral("Mossy"));
    journey.key("Return");
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /search2/keyword/video\\.json\\S*[?&]key=Mossy&")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("search-results"));
    journey.tap(QPoint(65, 47)); // 取消
    ASSERT_TRUE(journey.waitForStill());

    // The download page and the personal centre from the bars.
    journey.tap(QPoint(977, 740)); // 离线缓存
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("DownloadViewController")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("downloads"));
    journey.tap(QPoint(970, 45)); // 空间
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("personal-centre"));
}
