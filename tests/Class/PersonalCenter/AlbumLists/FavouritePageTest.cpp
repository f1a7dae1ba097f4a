// The favourites page against the sample service: pages of four-poster
// rows and the pull-up for the next page (again after a failed one), the
// footer of a last first page and the empty state, edit mode from a long
// press and the edit button, deleting a selection, logging out and in, the
// not-logged-in guide, and the expired-login alert beside the plain failure
// tip, the page built as at first after its view went; with pictures of
// the page in the personal centre.
#include "AlbumListsTestSupport.h"

#include "Class/PersonalCenter/NoLoginViewController.h"
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "modules/UserCenter/UserCenter/UserCenterFavouriteManager.h"
#include "Class/Controller/viewController/PersonalCenterTestSupport.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "support/ScreenPictures.h"

using namespace platform::ui;

namespace {

// Favourites with ids 1..count, newest first, titled after their id.
void setFavouritesOfViewer(int count)
{
    std::vector<sample::favourites::Favourite> list;
    // Favourite 1 belongs to album 701, favourite 2 to album 702 and so on; the detail page test
    // relies on this when it expects 701 for the first poster.
    for (int i = 1; i <= count; ++i)
        list.push_back({i, 5000 + i, 700 + i, "收藏 " + std::to_string(i)});
    // Replaces the account's whole list, so a test can call this again to change what the next
    // load brings.
    sample::favourites::setFavourites(kAlbumListsViewer, list);
}

class FavouritePageTest : public AlbumListsFixture {
protected:
    // A favourites page shown with its first page loaded.
    FavouriteViewController* openLoaded(int expected)
    {
        auto* page = show(new FavouriteViewController());
        // The count alone is not enough: the waiting view must be gone too, or the test would go
        // on while the page is still busy. EXPECT is used because ASSERT cannot stand in a
        // function that returns a value.
        EXPECT_TRUE(waitFor([&] { return page->videoAlbums().size() == expected && !page->waitingView(); }));
        return page;
    }
    static QString footerTitle(FavouriteViewController* page)
    {
        // A hidden footer gives an empty string, so comparing with a title also checks that the
        // footer can be seen.
        return page->footerButton()->isHidden() ? QString() : page->footerButton()->titleForState(ControlStateNormal);
    }
};

// Covers the arithmetic of pages and rows. The first 20 of 25 favourites fill 20 / 4 = 5 rows; the
// pull adds the other 5, and 25 posters need 7 rows, the last with a single poster.
TEST_F(FavouritePageTest, TwentyFiveFavouritesFillRowsOfFourAndThePullLoadsTheSecondPage)
{
    setFavouritesOfViewer(25);
    login();
    FavouriteViewController* page = openLoaded(20);
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 5);
    EXPECT_EQ(page->favouriteIDs().mid(0, 3), QList<int>({1, 2, 3}));
    EXPECT_EQ(footerTitle(page), QStringLiteral("拖动刷新列表"));
    EXPECT_FALSE(page->headerView()->isHidden());
    EXPECT_TRUE(page->noLoginVC()->view()->isHidden());
    EXPECT_TRUE(page->editButton()->isEnabled());
    EXPECT_TRUE(page->deleteButton()->isHidden());
    ASSERT_TRUE(page->logoView());
    EXPECT_EQ(page->logoView()->superview(), page->tableView());
    EXPECT_EQ(postersOfRow<VideoPosterViewForFavourite>(page, 0).size(), 4u);

    pullUp(page);
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 25; }));
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 7);
    EXPECT_EQ(page->favouriteIDs().last(), 25);
    EXPECT_EQ(footerTitle(page), QStringLiteral("已到末页"));
    const auto lists = queriesOf("/passport/bookmark/list.json");
    // Exactly two requests: one for the first page and one for the pull. The scroll and the
    // release of one pull must not both start a load.
    ASSERT_EQ(lists.size(), 2);
    EXPECT_EQ(lists[1].value("pg"), QStringLiteral("2"));
    EXPECT_EQ(lists[1].value("size"), QStringLiteral("20"));
}

TEST_F(FavouritePageTest, ASecondPageThatFailedIsLoadedByTheNextPullOnceTheServiceAnswers)
{
    setFavouritesOfViewer(25);
    login();
    // The helper expects a page that already shows its first 20 albums, which openLoaded waits for
    // before the helper starts.
    pullAgainAfterAFailedSecondPage(openLoaded(20), 25, "/passport/bookmark/list.json", QStringLiteral("pg"));
}

TEST_F(FavouritePageTest, AFirstPageThatHoldsEverythingHidesTheFooterAndNoneShowsTheEmptyGuide)
{
    // Both counts are edges of the first page. Exactly 20 fills it with nothing to follow, so the
    // footer is hidden instead of offering another pull; 0 also brings up the guide and disables
    // editing.
    struct Case {
        int count;
        bool guide;
    };
    for (const Case c : {Case{20, false}, Case{0, true}}) {
        SCOPED_TRACE(c.count);
        setFavouritesOfViewer(c.count);
        // The user stays logged in from one case to the next, so only the first round has to log
        // in.
        if (!UserCenter::shareInstance().getCurrentUser())
            login();
        auto* page = show(new FavouriteViewController());
        // Waits for the end of loading and not for a count, because with no favourites a count of
        // 0 is already true before the answer comes.
        ASSERT_TRUE(waitFor([&] { return !page->waitingView(); }));
        EXPECT_EQ(page->videoAlbums().size(), c.count);
        EXPECT_TRUE(page->footerButton()->isHidden());
        EXPECT_EQ(page->noLoginVC()->view()->isHidden(), !c.guide);
        EXPECT_EQ(page->editButton()->isEnabled(), !c.guide);
        if (c.guide) {
            EXPECT_EQ(page->noLoginVC()->titleLabel()->text(), QStringLiteral("您还没有收藏视频"));
            EXPECT_TRUE(page->noLoginVC()->loginButton()->isHidden());
            EXPECT_TRUE(page->headerView()->isHidden());
        }
    }
}

TEST_F(FavouritePageTest, ARefusedFirstPageSaysItFailedInsteadOfLeavingThePaneBlank)
{
    setFavouritesOfViewer(4);
    login();
    // The HTTP status and the outer status both say 200; the refusal is the status 3 inside the
    // attachment. The page has to look there, or it would take this answer for an empty list.
    sample::usercenter::scriptNext("/passport/bookmark/list.json",
                                   {200, R"({"status":200,"attachment":{"status":3,"msg":"参数错误"}})"});
    auto* page = show(new FavouriteViewController());
    ASSERT_TRUE(waitFor([&] { return !page->waitingView() && page->networkErrTipView(); }));
    EXPECT_TRUE(page->videoAlbums().isEmpty());
    // Once the tip has faded, the pane still says what happened.
    EXPECT_FALSE(page->noLoginVC()->view()->isHidden());
    EXPECT_EQ(page->noLoginVC()->titleLabel()->text(), QStringLiteral("网络不给力，获取收藏视频失败"));
    EXPECT_FALSE(page->noLoginVC()->textLabel()->text().isEmpty());
    EXPECT_TRUE(page->noLoginVC()->loginButton()->isHidden());
    EXPECT_TRUE(page->headerView()->isHidden());
    testing_support::saveViewPicture(QStringLiteral("favourites-failed"), page->view());

    // The next refresh that succeeds shows the list again.
    page->refreshData();
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 4 && !page->waitingView(); }));
    EXPECT_TRUE(page->noLoginVC()->view()->isHidden());
}

TEST_F(FavouritePageTest, ALongPressEditsTwoSelectedAreDeletedAndTheListIsLoadedAgain)
{
    setFavouritesOfViewer(12);
    login();
    PersonalCenterOnScreen screen;
    PersonalCenterViewController* centre = screen.centre();
    // Goes through the installed page maker, whose row 2 is the favourites page; the cast below
    // confirms that this is the page the centre holds.
    centre->enterSubViewControllerWithType(2);
    auto* page = dynamic_cast<FavouriteViewController*>(centre->favouriteViewCtrl());
    ASSERT_TRUE(page);
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 12 && !page->waitingView(); }));
    centre->view()->layoutIfNeeded();
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("personal-centre-favourites"), centre->view()).isEmpty());

    // A long press on a poster reaches the page through the centre.
    logs.clear();
    // The first press starts edit mode and the second leaves it on, as the button tap after it
    // shows by ending it. The last tap starts it again. These four gestures together must leave
    // just the two records checked below.
    postersOfRow<VideoPosterViewForFavourite>(page, 0)[1]->handleLongPress(nullptr);
    EXPECT_TRUE(page->isEditing());
    postersOfRow<VideoPosterViewForFavourite>(page, 0)[1]->handleLongPress(nullptr);
    page->editButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_FALSE(page->isEditing());
    page->editButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(logs, QStringList({"14001 1", "14001 0"}));
    EXPECT_FALSE(page->deleteButton()->isHidden());
    EXPECT_FALSE(page->deleteButton()->isEnabled());

    // Favourites 3 and 7: a tap selects, a second tap lets go, a third selects again.
    auto row0 = postersOfRow<VideoPosterViewForFavourite>(page, 0);
    auto row1 = postersOfRow<VideoPosterViewForFavourite>(page, 1);
    // While editing, a touch changes the selection and opens nothing, which the empty list of
    // opened pages confirms further down. The delete button is enabled only as long as something
    // is selected.
    page->videoViewTouched(row0[2], QString());
    EXPECT_TRUE(page->deleteButton()->isEnabled());
    page->videoViewTouched(row0[2], QString());
    EXPECT_FALSE(page->deleteButton()->isEnabled());
    page->videoViewTouched(row0[2], QString());
    page->videoViewTouched(row1[2], QString());
    EXPECT_EQ(page->selectedArray(), QList<int>({3, 7}));
    EXPECT_TRUE(page->isInSelectedArray(row1[2]->videoAlbum()));
    EXPECT_FALSE(row1[2]->selectedImageView()->isHidden());
    EXPECT_TRUE(detailPages->opened.isEmpty());
    centre->view()->layoutIfNeeded();
    EXPECT_FALSE(
        testing_support::saveViewPicture(QStringLiteral("personal-centre-favourites-editing"), centre->view()).isEmpty());

    logs.clear();
    page->deleteButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    // These two checks come before the event loop turns again, so the answer cannot have arrived
    // yet: the page shows its waiting text and takes no touches that could change the selection
    // during the deletion.
    EXPECT_EQ(page->waitingText(), QStringLiteral("正在删除..."));
    EXPECT_FALSE(page->view()->isUserInteractionEnabled());
    // 12 favourites less the 2 deleted. The page takes the new count from a fresh load, hence the
    // two list requests expected below: the first one and the one after the deletion.
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 10 && !page->waitingView(); }));
    const auto removals = queriesOf("/passport/bookmark/remove.json");
    ASSERT_EQ(removals.size(), 1);
    // The whole selection goes out in one request, with the ids joined by a comma in the order
    // they were selected.
    EXPECT_EQ(removals[0].value("favorid"), QStringLiteral("3,7"));
    EXPECT_EQ(queriesOf("/passport/bookmark/list.json").size(), 2);
    EXPECT_EQ(logs.size(), 2);
    EXPECT_FALSE(page->isEditing());
    EXPECT_TRUE(page->selectedArray().isEmpty());
    EXPECT_FALSE(page->favouriteIDs().contains(3));
    EXPECT_TRUE(page->view()->isUserInteractionEnabled());

    // Not editing, a tap opens the favourite's detail page.
    page->videoViewTouched(postersOfRow<VideoPosterViewForFavourite>(page, 0)[0], QStringLiteral("1000050002"));
    EXPECT_EQ(detailPages->opened, QList<int>({701}));
}

TEST_F(FavouritePageTest, LoggingOutEmptiesThePageAndLoggingInLoadsItAgain)
{
    setFavouritesOfViewer(6);
    // Without a user: the not-logged-in guide, whose button opens the login overlay.
    auto* page = show(new FavouriteViewController());
    // No wait is needed here: without a user the page has nothing to load and shows its guide at
    // once. The check at the end of this part confirms that it sent no list request.
    EXPECT_FALSE(page->noLoginVC()->view()->isHidden());
    EXPECT_FALSE(page->noLoginVC()->loginButton()->isHidden());
    EXPECT_EQ(page->noLoginVC()->titleLabel()->text(), QStringLiteral("登录后即可查看您的收藏"));
    EXPECT_TRUE(page->headerView()->isHidden());
    page->view()->layoutIfNeeded();
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("favourites-not-logged-in"), page->view()).isEmpty());
    page->noLoginVC()->loginButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(shell->logins, 1);
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/bookmark/list.json").empty());

    // The page is already on screen and nobody calls refreshData, so the list can only come from
    // the page's own reaction to the login.
    login();
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 6 && !page->waitingView(); }));
    EXPECT_TRUE(page->noLoginVC()->view()->isHidden());

    UserCenter::shareInstance().logoutCurrentUser();
    // Checked directly after the logout, without a wait: the page must drop the former user's
    // favourites at once and not at its next load.
    EXPECT_TRUE(page->videoAlbums().isEmpty());
    EXPECT_TRUE(page->favouriteIDs().isEmpty());
    EXPECT_EQ(page->tableView()->numberOfRowsInSection(0), 0);
    EXPECT_FALSE(page->noLoginVC()->view()->isHidden());
    EXPECT_TRUE(page->headerView()->isHidden());
    EXPECT_FALSE(page->editButton()->isEnabled());
}

// A page whose view went (taken off the screen, then a rest) is built as at
// first when shown again: its guide on its view, and no edit mode left from
// the view that went.
TEST_F(FavouritePageTest, APageWhoseViewWentAtRestComesBackWithItsGuideAndWithoutEditMode)
{
    auto* page = show(new FavouriteViewController());
    const auto restAndShowAgain = [&] {
        // The view has to be off the window before the memory warning for the page to let go of
        // it. The next call of view() then builds a new one, which needs its frame set and has to
        // be added to the window again.
        page->view()->removeFromSuperview();
        Application::shared().receiveMemoryWarning();
        EXPECT_FALSE(page->isViewLoaded());
        page->view()->setFrame(PersonalCenterViewController::kPageFrame);
        window->addSubview(page->view());
    };
    restAndShowAgain();
    // The guide must hang on the new view; if it stayed with the old one, the page would come back
    // blank.
    EXPECT_EQ(page->noLoginVC()->view()->superview(), page->view());
    EXPECT_FALSE(page->noLoginVC()->view()->isHidden());
    EXPECT_EQ(page->noLoginVC()->titleLabel()->text(), QStringLiteral("登录后即可查看您的收藏"));

    setFavouritesOfViewer(5);
    login();
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 5 && !page->waitingView(); }));
    // Second round, now with a list loaded and edit mode on. The mode must not outlive the view,
    // or the new page would stand in edit mode with its delete button out.
    page->startEdit();
    ASSERT_TRUE(page->isEditing());
    restAndShowAgain();
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 5 && !page->waitingView(); }));
    EXPECT_FALSE(page->isEditing());
    EXPECT_TRUE(page->deleteButton()->isHidden());
    EXPECT_TRUE(page->noLoginVC()->view()->isHidden());
    EXPECT_EQ(page->noLoginVC()->view()->superview(), page->view());
}

TEST_F(FavouritePageTest, AFailedUploadOfLoggedOutFavouritesAsksForALoginAndAFinishedOneReloads)
{
    setFavouritesOfViewer(3);
    login();
    FavouriteViewController* page = openLoaded(3);
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The user is still logged in here; the notification alone must bring up the guide with its
    // login button, and it must do so before post returns.
    centre.post(QString::fromLatin1(kNotificationFavoriteUploadFailed), nullptr);
    EXPECT_FALSE(page->noLoginVC()->view()->isHidden());
    EXPECT_FALSE(page->noLoginVC()->loginButton()->isHidden());
    EXPECT_TRUE(page->headerView()->isHidden());

    // The list grows from 3 to 5 before the second notification, so the new count proves that the
    // page loaded again and did not just show its old albums.
    setFavouritesOfViewer(5);
    centre.post(QString::fromLatin1(kNotificationFavoriteUploadFinish), nullptr);
    ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 5 && !page->waitingView(); }));
    EXPECT_TRUE(page->noLoginVC()->view()->isHidden());
    // The first load and the one after the finished upload; the failed upload must not cause a
    // request.
    EXPECT_EQ(queriesOf("/passport/bookmark/list.json").size(), 2);
}

TEST_F(FavouritePageTest, AnExpiredLoginAsksForANewOneAndOtherFailuresShowTheTip)
{
    struct Case {
        const char* name;
        bool expired;
    };
    for (const Case c : {Case{"expired", true}, Case{"refused", false}}) {
        SCOPED_TRACE(c.name);
        setFavouritesOfViewer(4);
        login();
        auto* page = show(new FavouriteViewController());
        ASSERT_TRUE(waitFor([&] { return page->videoAlbums().size() == 4 && !page->waitingView(); }));
        // This comes after the list has loaded, so that only the removal fails. In the expired
        // case the service's token no longer matches the one the client got at login; in the other
        // the token is good and the next removal is refused with an inner status of 3.
        if (c.expired)
            sample::usercenter::changeAccount(kAlbumListsViewer, [](auto& a) { a.token = "tok-renewed"; });
        else
            sample::usercenter::scriptNext("/passport/bookmark/remove.json",
                                           {200, R"({"status":200,"attachment":{"status":3,"msg":"参数错误"}})"});
        page->startEdit();
        page->videoViewTouched(postersOfRow<VideoPosterViewForFavourite>(page, 0)[0], QString());
        page->deleteSelected();
        // Waits for either outcome, so a page that reacts in the wrong way fails in the checks
        // below at once and not by running out of time.
        ASSERT_TRUE(waitFor([&] { return page->expiredLoginAlert() || page->networkErrTipView(); }));
        // Both failures have to leave the page usable: the waiting view gone, edit mode ended and
        // the selection empty.
        EXPECT_FALSE(page->waitingView());
        EXPECT_FALSE(page->isEditing());
        EXPECT_TRUE(page->selectedArray().isEmpty());
        if (c.expired) {
            ASSERT_TRUE(page->expiredLoginAlert());
            EXPECT_EQ(page->expiredLoginAlert()->title(), QStringLiteral("用户认证信息过期"));
            EXPECT_EQ(page->expiredLoginAlert()->message(), QStringLiteral("请您重新登陆，更新用户认证信息"));
            EXPECT_EQ(page->expiredLoginAlert()->buttonTitleAtIndex(1), QStringLiteral("取消"));
            ASSERT_TRUE(page->expiredLoginAlert()->buttonAtIndex(0));
            // Button 0 leads to the login overlay, while button 1 is the one that cancels.
            page->expiredLoginAlert()->buttonAtIndex(0)->sendActionsForControlEvents(ControlEventTouchUpInside);
            EXPECT_EQ(shell->logins, 1);
            EXPECT_FALSE(page->networkErrTipView());
            // Gives the account its former token back, so the change does not reach into the next
            // case.
            sample::usercenter::changeAccount(kAlbumListsViewer, [](auto& a) { a.token = "tok-viewer-1"; });
        } else {
            EXPECT_FALSE(page->expiredLoginAlert());
            ASSERT_TRUE(page->networkErrTipView());
            EXPECT_EQ(page->networkErrTipView()->frame().size, Size(300, 170));
            // The centre works out as (411.5 - 197, 320 - 30) = (214.5, 290), which puts the 300
            // by 170 tip's top left corner at (64.5, 205).
            EXPECT_EQ(page->networkErrTipView()->center(), Point(823 / 2.0 - 197, 640 / 2.0 - 30));
            // A refused removal takes nothing out of the list that is shown.
            EXPECT_EQ(page->videoAlbums().size(), 4);
        }
    }
}

} // namespace
