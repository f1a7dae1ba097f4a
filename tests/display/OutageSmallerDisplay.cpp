// Smaller pages while the sample service is away and once it is back on
// its port, and a toast that must not outlive its page. The search page's
// hot words, asked for while the service is away, say they failed with the
// lists' network tip, and its retry shows the words. The uploads page,
// refreshed while the service is away, shows that tip in place of its list
// (never "您还没有上传视频"), and its retry asks for the list again. The
// member's "尊敬的会员，已为您跳过广告" goes with the detail page it was
// shown on once the user leaves that page.
#include "driver/DisplayJourney.h"
#include "driver/ScreenControls.h"

#include <gtest/gtest.h>

namespace {

// What a stopped service gives: each request refused.
const QString kSmallerRefused = QStringLiteral("request failed: .* Couldn't connect to server");
const QString kSmallerRetry = QStringLiteral("重新再试");
const QStringList kSmallerListedControls{QStringLiteral("NIMB_CONTROLS_ON_SIGNAL=1")};

// Whether a control with this text shows now (no failure when none does).
bool smallerControlShown(display::DisplayJourney& journey, const QString& text)
{
    const display::ScreenControls now = display::ScreenControls::ask(journey.client());
    for (const display::ScreenControl& control : now.controls)
        if (control.text == text)
            return true;
    return false;
}

// The grey ink of the area: a label's text on the page's light ground.
int smallerInk(const QImage& screen, const QRect& area)
{
    int ink = 0;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            ink += qGray(screen.pixel(x, y)) < 140;
    return ink;
}

} // namespace

TEST(OutageSmallerDisplay, TheHotWordsSayTheyFailedAndTheRetryShowsThem)
{
    display::DisplayJourney journey(QStringLiteral("OutageSmallerHotWords"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({}, kSmallerListedControls));
    ASSERT_TRUE(journey.passFirstLaunch());

    // Away: the search page's hot words fail and say so under their title.
    ASSERT_TRUE(journey.stopService());
    journey.tap(QPoint(743, 47)); // 搜索
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("request failed: GET \\S+/searcher/hot\\.json"), 20));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("hot-words-failed"), {kSmallerRefused});
    const display::ScreenControl retry = journey.networkTipRetry();
    ASSERT_FALSE(retry.area.isEmpty()) << "the failed hot words say nothing";
    // Under the panel's title (热搜词), left of the history panel.
    EXPECT_LT(retry.area.right(), 520);
    EXPECT_GT(retry.area.top(), 120);

    // Back on its port: the retry brings the service's words.
    ASSERT_TRUE(journey.startServiceAgain());
    journey.tap(display::DisplayJourney::lowerFifth(retry));
    EXPECT_TRUE(journey.waitForRequest(QStringLiteral("^GET /searcher/hot\\.json\\S* 200$"), 20))
        << "the retry asked for no hot words";
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return smallerControlShown(journey, "Mossy Ford"); }, 20))
        << "the hot words did not come";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("hot-words-retried"));
    EXPECT_FALSE(smallerControlShown(journey, kSmallerRetry)) << "the tip stays over the hot words";
}

TEST(OutageSmallerDisplay, TheUploadListSaysItFailedAndTheRetryAsksAgain)
{
    display::DisplayJourney journey(QStringLiteral("OutageSmallerUploads"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    ASSERT_TRUE(journey.startClient({}, kSmallerListedControls));
    ASSERT_TRUE(journey.passFirstLaunch());

    // Logged in from the uploads page; the upload sheet that comes after
    // the login is cancelled: the list, empty for this account.
    journey.tap(QPoint(970, 45)); // 空间
    ASSERT_TRUE(journey.waitForAppeared(QStringLiteral("PersonalCenterViewController")));
    journey.tap(QPoint(120, 288)); // 上传
    ASSERT_TRUE(journey.waitForStill());
    journey.tap(QPoint(732, 166)); // 登录
    ASSERT_TRUE(journey.waitForStill());
    ASSERT_TRUE(journey.fillLoginPanel());
    ASSERT_TRUE(journey.waitForRequest(QStringLiteral("^GET /upload/videinfo\\.jhtml\\S* 200$"), 20));
    ASSERT_TRUE(journey.waitForStill(20));
    journey.tap(QPoint(300, 157)); // 取消上传
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("uploads"));
    // Where the empty list says "您还没有上传视频", above its picture.
    const QRect emptyWordsArea(420, 150, 280, 40);
    const int emptyWords = smallerInk(journey.screen(), emptyWordsArea);
    ASSERT_GT(emptyWords, 50) << "the empty list does not say so where it is looked for";
    const auto lists = [&] { return journey.serviceRequests(QStringLiteral("^GET /upload/videinfo\\.jhtml\\S* 200$")).size(); };

    // Away: a refresh fails; the tip stands in place of the list, and the
    // empty list's words do not show.
    ASSERT_TRUE(journey.stopService());
    journey.tap(journey.controlWithText(QStringLiteral(" 刷新 ")).at);
    ASSERT_TRUE(journey.waitForLog(QStringLiteral("request failed: GET \\S+/upload/videinfo\\.jhtml"), 20));
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("uploads-failed"), {kSmallerRefused});
    const display::ScreenControl retry = journey.networkTipRetry();
    ASSERT_FALSE(retry.area.isEmpty()) << "the failed list shows no network tip";
    EXPECT_TRUE(journey.logLines(QStringLiteral("^info nimb\\.uploads\\.page: the list of uploaded videos failed")).size()
                > 0);
    EXPECT_LT(smallerInk(journey.screen(), emptyWordsArea), emptyWords / 5)
        << "the failed list says there are no videos";

    // Back on its port: the retry asks for the list and the tip goes.
    // (The list is also asked by itself once the service answers again:
    // counted from before the return.)
    const auto before = lists();
    ASSERT_TRUE(journey.startServiceAgain());
    journey.tap(display::DisplayJourney::lowerFifth(retry));
    EXPECT_TRUE(journey.waitForScreen([&](const QImage&) { return lists() > before; }, 20))
        << "the retry asked for no list";
    ASSERT_TRUE(journey.waitForStill());
    journey.step(QStringLiteral("uploads-retried"));
    EXPECT_FALSE(smallerControlShown(journey, kSmallerRetry)) << "the tip stays after the list came";
}

TEST(OutageSmallerDisplay, TheMembersToastGoesWithTheDetailPage)
{
    display::DisplayJourney journey(QStringLiteral("OutageSmallerToast"));
    ASSERT_TRUE(journey.ready()) << journey.error().toStdString();
    const QRect video = display::DisplayJourney::detailPageVideo();
    ASSERT_TRUE(journey.startClient({display::DisplayJourney::seriesDetailAddress()}));
    ASSERT_TRUE(journey.passFirstLaunch(video));
    ASSERT_TRUE(journey.waitForAppearedSinceStart(QStringLiteral("MidPageDetailsViewController")));
    ASSERT_TRUE(journey.logInAtTheCommentField());
    journey.tap(QPoint(262, 167)); // the composer's 取消
    ASSERT_TRUE(journey.waitForScreen([](const QImage& s) { return s.pixel(500, 300) != qRgb(255, 255, 255); }));
    ASSERT_TRUE(journey.waitForStillBesides(video));

    // An episode as the member: its advert skipped, the toast says so;
    // the page left at once, the toast goes with it.
    journey.tap(QPoint(515, 568));
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::skippedAdvertNoticeShown, 30)) << "no toast";
    journey.tap(QPoint(50, 45)); // back
    ASSERT_TRUE(journey.waitForScreen(display::DisplayJourney::homeHeaderShown, 20));
    EXPECT_TRUE(journey.waitForLog(QStringLiteral("toast gone with its page: 尊敬的会员，已为您跳过广告"), 5))
        << "the toast did not go with its page";
    // Off the screen well before its three seconds were over.
    EXPECT_TRUE(journey.waitForScreen([](const QImage& s) {
        return !display::DisplayJourney::skippedAdvertNoticeShown(s);
    }, 1.5)) << "the toast stays over the page that came";
    ASSERT_TRUE(journey.waitForStillBesides(display::DisplayJourney::homeCarousel()));
    journey.step(QStringLiteral("detail-page-left"));
}
