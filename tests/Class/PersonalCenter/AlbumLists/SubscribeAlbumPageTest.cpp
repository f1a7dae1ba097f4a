// The subscriptions page against the sample service: a tap on an album
// with news (its mark dropped, one consume, the detail page), a consume the
// service did not take (said and logged once), coming back from a detail
// page (the albums shown reloaded in one page, the tapped row in view), the
// news broadcasts page by page, a failed second page pulled again,
// unsubscribing everything, a time-out beside a refused list, and logging
// out; the page set aside by the centre coming back whole after its view
// went at rest; with a picture.
#include "AlbumListsTestSupport.h"

#include "Class/Controller/viewController/PersonalCenterTestSupport.h"
#include "Class/PersonalCenter/NoLoginViewController.h"
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "platform/ui/Button.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "support/LogCapture.h"
#include "support/ScreenPictures.h"

#include <set>

using namespace platform::ui;

namespace {

// Subscriptions of albums 9001.. newest first; those of `withNews` have two new videos.
void setSubscriptionsOfViewer(int count, const std::set<int>& withNews = {})
{
    std::vector<sample::subscriptions::Subscription> list;
    for (int i = 0; i < count; ++i) {
        const bool news = withNews.count(i) > 0;
        list.push_back({500 + i, 9001 + i, 2, 20, news ? 3 : 0, "订阅 " + std::to_string(i + 1), news ? 2 : 0});
    }
    sample::subscriptions::setSubscriptions(kAlbumListsViewer, list);
}

class SubscribeAlbumPageTest : public AlbumListsFixture {
protected:
    // The page shown and refreshed as the personal centre does, its first page loaded.
    SubscribeAlbumViewController* openLoaded(int expected)
    {
        auto* page = show(new SubscribeAlbumViewController());
        page->refreshData();
        EXPECT_TRUE(waitFor([&] { return page->videoAlbums().size() == expected && !page->waitingView(); }));
        return page;
    }
};

TEST_F(SubscribeAlbumPageTest, ATapOnAnAlbumWithNewsDropsItsMarkConsumesOnceAndOpensItsDetailPage)
{
    setSubscriptionsOfViewer(6, {1});
    login();
    SubscribeAlbumViewController* page = openLoaded(6);
    EXPECT_EQ(broadcasts, QStringList{kSubscribedAlbumVideoUpdated});
    EXPECT_EQ(tabBar->polls, 1);
    auto posters = postersOfRow<VideoPosterViewForSubScribe>(page, 0);
    ASSERT_EQ(posters.size(), 4u);
    EXPECT_FALSE(posters[0]->isPosterViewForSubscribeAlbumLatestUpdate());
    ASSERT_TRUE(posters[1]->isPosterViewForSubscribeAlbumLatestUpdate());
    page->view()->layoutIfNeeded();
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("personal-centre-subscriptions"), page->view()).isEmpty());

    page->videoViewTouched(posters[1], QStringLiteral("1000050003"));
    EXPECT_TRUE(waitFor([&] { return !posters[1]->isPosterViewForSubscribeAlbumLatestUpdate(); }));
    EXPECT_EQ(detailPages->opened, QList<int>({9002}));
    EXPECT_TRUE(page->isEnterBriefViewController());
    ASSERT_TRUE(waitFor([&] { return tabBar->polls == 2; }));
    auto consumed = queriesOf("/passport/subscribe/consume.json");
    ASSERT_EQ(consumed.size(), 1);
    EXPECT_EQ(consumed[0].value("albumids"), QStringLiteral("9002"));

    page->videoViewTouched(posters[1], QStringLiteral("1000050003"));
    EXPECT_EQ(detailPages->opened, QList<int>({9002, 9002}));
    ASSERT_TRUE(requestsEnded()); // a second consume sent is among them
    EXPECT_EQ(queriesOf("/passport/subscribe/consume.json").size(), 1);
}

// A consume the service did not take, refused or with the service away: the
// detail page still opens, the toast says the news mark was not cleared,
// and one warning is logged.
TEST_F(SubscribeAlbumPageTest, AConsumeTheServiceDidNotTakeIsSaidAndLoggedOnce)
{
    struct Case {
        const char* name;
        bool serviceAway;
    };
    const Case cases[] = {{"refused", false}, {"service away", true}};
    setSubscriptionsOfViewer(6, {0, 1});
    login();
    SubscribeAlbumViewController* page = openLoaded(6);
    auto posters = postersOfRow<VideoPosterViewForSubScribe>(page, 0);
    ASSERT_EQ(posters.size(), 4u);
    const QString said = QString::fromUtf8(SubscribeAlbumViewController::kConsumeFailedText);
    const auto toastShown = [&] {
        const auto toasts = GrowlView::growlViews();
        return std::any_of(toasts.begin(), toasts.end(), [&](GrowlView* t) { return t->message() == said; });
    };
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(cases[i].name);
        GrowlView::clearMessages();
        testing_support::LogCapture log;
        if (cases[i].serviceAway)
            service.stop();
        else
            sample::usercenter::scriptNext("/passport/subscribe/consume.json",
                                           {200, R"({"status":200,"attachment":{"status":3,"msg":"参数错误"}})"});
        ASSERT_TRUE(posters[i]->isPosterViewForSubscribeAlbumLatestUpdate());
        page->videoViewTouched(posters[i], QStringLiteral("1000050003"));
        ASSERT_FALSE(detailPages->opened.isEmpty());
        EXPECT_EQ(detailPages->opened.last(), 9001 + i);
        EXPECT_TRUE(waitFor([&] { return toastShown(); }));
        ASSERT_TRUE(requestsEnded());
        const auto warned = log.lines(QtWarningMsg, QStringLiteral("nimb.personalcenter"));
        ASSERT_EQ(warned.size(), 1u);
        EXPECT_TRUE(warned[0].text.contains(QString::number(9001 + i))) << warned[0].text.toStdString();
    }
}

TEST_F(SubscribeAlbumPageTest, BackFromADetailPageReloadsTheAlbumsShownInOnePageAndScrollsToTheTappedRow)
{
    setSubscriptionsOfViewer(35);
    login();
    SubscribeAlbumViewController* page = openLoaded(20);
    pullUp(page);
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 35; }));
    page->videoViewTouched(postersOfRow<VideoPosterViewForSubScribe>(page, 7)[2], QString());
    EXPECT_EQ(detailPages->opened, QList<int>({9031}));
    EXPECT_EQ(page->currIndexRow(), 7);

    // The centre refreshes the page when it shows again.
    page->refreshData();
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 35 && !page->waitingView(); }));
    const auto lists = queriesOf("/passport/subscribe/list.json");
    ASSERT_EQ(lists.size(), 3);
    EXPECT_EQ(lists[2].value("page"), QStringLiteral("1"));
    EXPECT_EQ(lists[2].value("pagesize"), QStringLiteral("40"));
    EXPECT_FALSE(page->isEnterBriefViewController());
    EXPECT_FALSE(page->currIndexRow());
    const std::vector<IndexPath> shown = page->tableView()->indexPathsForVisibleRows();
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back().row, 7);

    // A refresh not after a detail page starts over from the first page.
    page->refreshData();
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 20 && !page->waitingView(); }));
    EXPECT_EQ(queriesOf("/passport/subscribe/list.json").last().value("pagesize"), QStringLiteral("20"));
}

TEST_F(SubscribeAlbumPageTest, TheNewsBroadcastsFollowTheAlbumsShownPageByPage)
{
    struct Case {
        std::set<int> withNews;
        QStringList afterEachPage[3];
    };
    const QString updated = QString::fromLatin1(kSubscribedAlbumVideoUpdated);
    const QString unUpdated = QString::fromLatin1(kSubscribedAlbumVideoUnUpdated);
    const Case cases[] = {
        {{}, {{}, {}, {unUpdated}}},
        {{45}, {{}, {}, {updated}}},
        {{3}, {{updated}, {updated}, {updated}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.withNews.empty() ? -1 : *c.withNews.begin());
        setSubscriptionsOfViewer(60, c.withNews);
        if (!UserCenter::shareInstance().getCurrentUser())
            login();
        broadcasts.clear();
        SubscribeAlbumViewController* page = openLoaded(20);
        EXPECT_EQ(broadcasts, c.afterEachPage[0]);
        for (int next = 1; next < 3; ++next) {
            broadcasts.clear();
            pullUp(page);
            ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 20 * (next + 1); }));
            EXPECT_EQ(broadcasts, c.afterEachPage[next]) << next;
        }
        EXPECT_EQ(page->footerButton()->titleForState(ControlStateNormal), QStringLiteral("已到末页"));
    }
}

TEST_F(SubscribeAlbumPageTest, ASecondPageThatFailedIsLoadedByTheNextPullOnceTheServiceAnswers)
{
    setSubscriptionsOfViewer(30);
    login();
    pullAgainAfterAFailedSecondPage(openLoaded(20), 30, "/passport/subscribe/list.json", QStringLiteral("page"));
}

TEST_F(SubscribeAlbumPageTest, UnsubscribingEveryAlbumShowsTheEmptyGuide)
{
    setSubscriptionsOfViewer(2, {0});
    login();
    SubscribeAlbumViewController* page = openLoaded(2);
    logs.clear();
    page->startEdit();
    auto posters = postersOfRow<VideoPosterViewForSubScribe>(page, 0);
    page->videoViewTouched(posters[0], QString());
    page->videoViewTouched(posters[1], QString());
    EXPECT_TRUE(page->isSubscribePosterViewSelected(posters[1]->videoAlbum()));
    broadcasts.clear();
    const int polls = tabBar->polls;
    page->deleteButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().isEmpty() && !page->waitingView(); }));
    EXPECT_EQ(queriesOf("/passport/subscribe/cancel.json").value(0).value("albumids"), QStringLiteral("9001,9002"));
    EXPECT_EQ(logs, QStringList({"15001 1", "15002 订阅 1,订阅 2"}));
    EXPECT_EQ(broadcasts, QStringList{QString::fromLatin1(kSubscribedAlbumVideoUnUpdated)});
    EXPECT_EQ(tabBar->polls, polls + 1);
    EXPECT_FALSE(page->isEditing());
    EXPECT_FALSE(page->noLoginVC()->view()->isHidden());
    EXPECT_TRUE(page->noLoginVC()->loginButton()->isHidden());
    EXPECT_EQ(page->noLoginVC()->titleLabel()->text(), QStringLiteral("您还没有订阅剧集"));
    EXPECT_TRUE(sample::subscriptions::subscriptions(kAlbumListsViewer).empty());
}

TEST_F(SubscribeAlbumPageTest, ARefusedOrTimedOutListSaysItFailedAndNeverShowsTheEmptyGuide)
{
    setSubscriptionsOfViewer(5);
    login();
    SubscribeAlbumViewController* page = openLoaded(5);

    // A refused list: the failure, not the guide for no subscriptions.
    sample::usercenter::scriptNext("/passport/subscribe/list.json",
                                   {200, R"({"status":200,"attachment":{"status":3,"msg":"参数错误"}})"});
    page->refreshData();
    ASSERT_TRUE(waitFor([&] { return !page->waitingView(); }));
    EXPECT_FALSE(page->noLoginVC()->view()->isHidden());
    EXPECT_TRUE(page->noLoginVC()->loginButton()->isHidden());
    EXPECT_EQ(page->noLoginVC()->titleLabel()->text(), QStringLiteral("获取订阅失败"));
    EXPECT_TRUE(page->networkErrTipView());
    testing_support::saveViewPicture(QStringLiteral("subscriptions-failed"), page->view());

    // The service stalls until the request times out: the tips, not the
    // guide; the list's offline tip stands in for the list, and its retry
    // loads it.
    testing_support::VirtualTime clock;
    sample::usercenter::scriptNext("/passport/subscribe/list.json", {200, "", 1500}, 5);
    page->refreshData();
    EXPECT_EQ(page->waitingText(), QStringLiteral("正在加载..."));
    for (int step = 0; step < 20 && page->waitingView(); ++step) {
        testing_support::runUntil([&] { return !page->waitingView(); }, 100);
        if (page->waitingView())
            clock.advance(11);
    }
    ASSERT_FALSE(page->waitingView());
    ASSERT_TRUE(page->networkErrTipView());
    EXPECT_TRUE(page->noLoginVC()->view()->isHidden());
    ASSERT_TRUE(page->offlineTipView());
    EXPECT_TRUE(page->offlineTipView()->window());
    clock.advance(2.5);
    testing_support::runUntil([&] { return !page->networkErrTipView(); }, 1000);
    EXPECT_FALSE(page->networkErrTipView());
    EXPECT_TRUE(page->offlineTipView());

    page->reTryButtonClicked();
    EXPECT_FALSE(page->offlineTipView());
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 5 && !page->waitingView(); }));
    EXPECT_FALSE(page->offlineTipView());
}

TEST_F(SubscribeAlbumPageTest, LoggingOutShowsTheGuideWithItsLoginButton)
{
    setSubscriptionsOfViewer(3);
    login();
    SubscribeAlbumViewController* page = openLoaded(3);
    UserCenter::shareInstance().logoutCurrentUser();
    EXPECT_TRUE(page->videoAlbums().isEmpty());
    EXPECT_FALSE(page->noLoginVC()->view()->isHidden());
    EXPECT_FALSE(page->noLoginVC()->loginButton()->isHidden());
    EXPECT_EQ(page->noLoginVC()->titleLabel()->text(), QStringLiteral("登录后即可查看您的订阅"));
    EXPECT_TRUE(page->headerView()->isHidden());

    login();
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 3 && !page->waitingView(); }));
    EXPECT_TRUE(page->noLoginVC()->view()->isHidden());
}

// The centre keeps the subscriptions page aside while another row shows;
// the page's view goes at rest there. Chosen again, it shows what it showed
// before: the guide to a login for a new user, the guide saying there are
// none for the member without subscriptions, the list for one with them.
TEST_F(SubscribeAlbumPageTest, APageSetAsideComesBackWholeAfterItsViewWentAtRest)
{
    struct Case {
        const char* name;
        bool loggedIn;
        int subscriptions;
        const char* guideTitle; // none where the list shows
    };
    const Case cases[] = {
        {"new user", false, 0, "登录后即可查看您的订阅"},
        {"member without subscriptions", true, 0, "您还没有订阅剧集"},
        {"member with subscriptions", true, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        setSubscriptionsOfViewer(c.subscriptions);
        if (c.loggedIn && !UserCenter::shareInstance().getCurrentUser())
            login();
        PersonalCenterOnScreen screen;
        PersonalCenterViewController* centre = screen.centre();
        const auto chooseSubscriptions = [&] {
            centre->enterSubViewControllerWithType(PersonalCenterViewController::kSubscribeRow);
            auto* page = dynamic_cast<SubscribeAlbumViewController*>(centre->subscribeAlbumViewCtrl());
            EXPECT_TRUE(page && waitFor([&] {
                return page->videoAlbums().size() == c.subscriptions && !page->waitingView();
            }));
            return page;
        };
        const auto expectWhole = [&](SubscribeAlbumViewController* page) {
            ASSERT_TRUE(page);
            EXPECT_EQ(page->view()->superview(), centre->view());
            NoLoginViewController* guide = page->noLoginVC();
            EXPECT_EQ(guide->view()->superview(), page->view());
            EXPECT_EQ(guide->view()->isHidden(), c.guideTitle == nullptr);
            EXPECT_EQ(page->headerView()->isHidden(), c.guideTitle != nullptr);
            if (c.guideTitle) {
                EXPECT_EQ(guide->titleLabel()->text(), QString::fromUtf8(c.guideTitle));
                EXPECT_EQ(guide->loginButton()->isHidden(), c.loggedIn);
            }
        };
        SubscribeAlbumViewController* page = chooseSubscriptions();
        expectWhole(page);

        centre->enterSubViewControllerWithType(PersonalCenterViewController::kAboutRow);
        ASSERT_EQ(centre->subscribeAlbumViewCtrl(), page);
        Application::shared().receiveMemoryWarning();
        ASSERT_TRUE(centre->isViewLoaded());
        ASSERT_FALSE(page->isViewLoaded());

        ASSERT_EQ(chooseSubscriptions(), page);
        expectWhole(page);
        if (!c.guideTitle)
            EXPECT_EQ(postersOfRow<VideoPosterViewForSubScribe>(page, 0).size(), 3u);
        PersonalCenterViewController::releaseInstance();
    }
}

} // namespace
