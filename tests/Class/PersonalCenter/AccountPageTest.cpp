// The account page: which view it shows for which account, the login and
// logout buttons, and the outside provider's line and icon, against the
// sample service's user centre; the page shown afresh after its view went.
#include "AccountPagesTestShell.h"
#include "Class/PersonalCenter/UserInfo/UserBindView.h"
#include "Class/PersonalCenter/UserInfo/UserInfoView_Quma.h"
#include "Class/PersonalCenter/UserInfo/UserInfoViewController.h"
#include "modules/UserCenter/AccountTestSupport.h"
#include "modules/UserCenter/UserCenter/UserInterface.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"

#include <algorithm>

using namespace platform::ui;

namespace {

class AccountPageTest : public UserCenterAccountFixture {
protected:
    void SetUp() override
    {
        // The base fixture is set up first, and the shell is installed before a test builds its
        // page.
        UserCenterAccountFixture::SetUp();
        platform::Services::root().install<PersonalCenterShell>(shell);
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        window.makeKeyAndVisible();
        centre->setBackgroundColor(QColor(244, 244, 245));
        window.addSubview(centre);
        shell->centreView = centre;
    }
    void TearDown() override
    {
        // The page goes first, while the shell and the base fixture's service are still there.
        page.reset();
        // Alerts are not part of the page's view, so one left open by a failed test has to be
        // closed here, without animation.
        for (AlertView* alert : uitest::findViews<AlertView>())
            alert->dismissWithClickedButtonIndex(0, false);
        // The root services outlive the test; a plain shell takes the place of this one so that
        // later tests do not reach this fixture's views.
        platform::Services::root().install<PersonalCenterShell>(std::make_shared<PersonalCenterShell>());
        UserCenterAccountFixture::TearDown();
    }
    // The page as the personal centre shows it.
    UserInfoViewController* showPage()
    {
        // A second call destroys the earlier page, so pointers from the first call are no longer
        // valid. The fixture keeps the ownership.
        page = std::make_unique<UserInfoViewController>();
        page->view()->setFrame(Rect(204, 52, 823, 640));
        centre->addSubview(page->view());
        // The view is put in place first; this call then chooses the account's view, or refreshes
        // it when the kind is the same.
        page->myViewWillAppear();
        return page.get();
    }
    // Hidden alerts are passed over, and null is returned when none matches; press() turns that
    // null into a test failure.
    static AlertView* alertTitled(const QString& title)
    {
        for (AlertView* alert : uitest::findViews<AlertView>())
            if (alert->title() == title && !alert->isHidden())
                return alert;
        return nullptr;
    }
    // The function returns void because ASSERT_TRUE and FAIL need it. A failure ends only this
    // function, and the calling test goes on.
    static void press(AlertView* alert, const QString& title)
    {
        ASSERT_TRUE(alert);
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            if (alert->buttonTitleAtIndex(i) == title) {
                alert->buttonAtIndex(i)->sendActionsForControlEvents(ControlEventTouchUpInside);
                // Returning at once matters: the action may close the alert, so it is not touched
                // afterwards.
                return;
            }
        FAIL() << "no button " << title.toStdString();
    }
    // Logs in through the provider's result page, as its login pages end.
    ProviderItemPtr logInThrough(const QString& code, bool withIcon = true)
    {
        // The providers are read from the shell below, so the list has to be filled first.
        shell->reloadProviderList();
        ProviderItemPtr provider;
        // The provider is copied, so clearing its icon address further down does not change the
        // shell's own list.
        for (const ProviderItemPtr& p : shell->providers)
            if (p->provider == code)
                provider = std::make_shared<ProviderItem>(*p);
        // ASSERT_TRUE cannot be used in a function that returns a value, hence the check and the
        // separate return. Callers test the result for null.
        EXPECT_TRUE(provider);
        if (!provider)
            return nullptr;
        if (!withIcon)
            provider->iconLoginLarge.clear();
        // The result is handed in as text and the answer comes through the requester, so the login
        // counts only after waitForAnswer(). The account has a passport but an empty nickname,
        // which the confirmation text of a later test relies on.
        UserCenterRequester requester;
        UserCenter::shareInstance().parseLoginResultWithString(
            R"({"status":200,"attachment":{"status":0,"uid":5,"passport":"q@example.com","nick":"","utype":1}})",
            provider, requester.item);
        EXPECT_TRUE(requester.waitForAnswer());
        return provider;
    }

    std::shared_ptr<AccountPagesTestShell> shell = std::make_shared<AccountPagesTestShell>();
    Window window;
    // Handed to the window as a plain pointer; the fixture does not delete it.
    View* centre = new View(Rect(0, 0, 1024, 768));
    std::unique_ptr<UserInfoViewController> page;
};

TEST_F(AccountPageTest, LoggedOutShowsTheLoginViewWhoseButtonOpensTheOverlay)
{
    UserInfoViewController* p = showPage();
    EXPECT_EQ(p->currentViewType(), UserInfoViewController::ViewTypeLoggedOut);
    ASSERT_TRUE(p->userLoginView());
    EXPECT_EQ(p->userLoginView()->frame(), Rect(0, 0, 823, 640));
    EXPECT_EQ(p->userLoginView()->benefitLabel()->text(), "登录后您可以享受以下特权");
    EXPECT_EQ(p->userLoginView()->loginBt()->titleForState(ControlStateNormal), "登录");
    EXPECT_FALSE(uitest::findButtonWithTitle("注册"));
    // Showing the page asks the shell for the provider list; how often is left open.
    EXPECT_GE(shell->reloads, 1);
    testing_support::saveViewPicture("account-page-logged-out", centre);

    ASSERT_TRUE(uitest::tap(p->userLoginView()->loginBt()));
    // The button does not log in by itself: the page asks the shell to open its login view.
    EXPECT_EQ(shell->loginViews, 1);

    // A login elsewhere: the broadcast switches the page at once.
    logIn();
    // The broadcast is posted by hand and myViewWillAppear() is not called again, so the switch
    // comes from the notification alone.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("KLoginSuccessNotification"));
    EXPECT_EQ(p->currentViewType(), UserInfoViewController::ViewTypeOwnPassport);
    EXPECT_FALSE(p->userLoginView());
}

// The page's view goes at rest while the page is off the screen (the centre
// closed on its row); shown again, the page shows the account's view anew,
// for a new user and for a member.
TEST_F(AccountPageTest, ThePageShowsItsAccountAgainAfterItsViewWentAtRest)
{
    // The logged-out pass has to come first, since the login of the second pass is not undone
    // within the loop.
    for (const bool member : {false, true}) {
        SCOPED_TRACE(member ? "member" : "new user");
        if (member)
            logIn();
        UserInfoViewController* p = showPage();
        const UserInfoViewController::ViewType shown = p->currentViewType();
        ASSERT_EQ(shown, member ? UserInfoViewController::ViewTypeOwnPassport : UserInfoViewController::ViewTypeLoggedOut);
        // The view has to be out of its parent before the memory warning, because a view on the
        // screen is not dropped. The check of isViewLoaded() makes sure that the rest really tests
        // a new view.
        p->view()->removeFromSuperview();
        Application::shared().receiveMemoryWarning();
        ASSERT_FALSE(p->isViewLoaded());

        // Calling view() loads a new, empty page view while the kind of account is still the same
        // as before. A page that compared only the kind would stay blank, so the test also checks
        // that the account's view sits in the new page view.
        centre->addSubview(p->view());
        p->myViewWillAppear();
        EXPECT_EQ(p->currentViewType(), shown);
        // The two account views have different types, so both are cast to View* for the
        // conditional expression.
        View* accountView = member ? static_cast<View*>(p->userLoggedOnWithQumaPassportView())
                                   : static_cast<View*>(p->userLoginView());
        ASSERT_TRUE(accountView);
        EXPECT_EQ(accountView->superview(), p->view());
    }
}

TEST_F(AccountPageTest, OwnAccountShowsDetailsAndBindingsAndLogsOutAfterConfirmation)
{
    logIn();
    // The binding is made before the page is built, so the page starts with one provider already
    // bound.
    sample::usercenter::bindProvider(kViewer, "qq");
    UserInfoViewController* p = showPage();
    ASSERT_EQ(p->currentViewType(), UserInfoViewController::ViewTypeOwnPassport);
    UserLoggedOnWithQumaPassportView* own = p->userLoggedOnWithQumaPassportView();
    ASSERT_TRUE(own);
    EXPECT_EQ(own->userInfoView()->frame(), Rect(0, 0, 823, 400));
    // The details end at 400 and the bindings start at 293, so the two frames overlap by 107
    // points.
    EXPECT_EQ(own->bindView()->frame(), Rect(0, 293, 823, 200));
    EXPECT_EQ(own->userInfoView()->nickNameTextField()->text(), "观众");
    EXPECT_EQ(own->userInfoView()->mailLabel()->text(), kViewer);
    EXPECT_FALSE(own->userInfoView()->mailLabel()->isHidden());
    // The button is centred in whole points, (823 - 210) / 2 = 306, and starts 7 points below the
    // bindings, which end at 293 + 200 = 493.
    EXPECT_EQ(own->logoutBt()->frame(), Rect(306, 500, 210, 60));
    // The provider list's arrival refreshes the row.
    platform::NotificationCenter::defaultCenter().post(QStringLiteral("kNotificationDidUpdateBindList"));
    // This check is needed for the wait below too: all_of is true for an empty list, so without
    // any provider views the wait would pass at once.
    EXPECT_FALSE(own->bindView()->providerViews().empty());
    // The icons come from the service.
    EXPECT_TRUE(testing_support::runUntil([&] {
        const auto& icons = own->bindView()->providerViews();
        return std::all_of(icons.begin(), icons.end(), [](ProviderView* p) { return !p->iconView()->image().isNull(); });
    }));
    testing_support::saveViewPicture("account-page-own-account", centre);

    // An unchanged kind keeps the view and only refreshes it.
    p->myViewWillAppear();
    // The same pointer, not just an equal view: what the user has typed or opened there would be
    // lost with a new one.
    EXPECT_EQ(p->userLoggedOnWithQumaPassportView(), own);

    // Cancel changes nothing; the confirmation names the passport.
    ASSERT_TRUE(uitest::tap(own->logoutBt()));
    AlertView* ask = alertTitled("提示信息");
    ASSERT_TRUE(ask);
    EXPECT_EQ(ask->message(), QStringLiteral("确定注销账号%1?").arg(kViewer));
    press(ask, "取消");
    EXPECT_EQ(p->currentViewType(), UserInfoViewController::ViewTypeOwnPassport);
    // Both the page and the user centre are checked, since a cancel must leave the two in step.
    EXPECT_TRUE(UserCenter::shareInstance().currentUserIsValid());

    own->logoutBt()->sendActionsForControlEvents(ControlEventTouchUpInside);
    press(alertTitled("提示信息"), "确定");
    // The page changes within the button's action; nothing has to be waited for.
    EXPECT_EQ(p->currentViewType(), UserInfoViewController::ViewTypeLoggedOut);
    EXPECT_FALSE(p->userLoggedOnWithQumaPassportView());
    ASSERT_TRUE(p->userLoginView());
    // The stored but logged-out account counts as nobody.
    EXPECT_EQ(UserCenter::shareInstance().getUserList().size(), 1);
    // Showing the page again must not pick up the account that is still in the stored list.
    p->myViewWillAppear();
    EXPECT_EQ(p->currentViewType(), UserInfoViewController::ViewTypeLoggedOut);
}

TEST_F(AccountPageTest, ProviderAccountNamesItsProviderAndLoadsItsIcon)
{
    const ProviderItemPtr provider = logInThrough("qq");
    ASSERT_TRUE(provider);
    UserInfoViewController* p = showPage();
    ASSERT_EQ(p->currentViewType(), UserInfoViewController::ViewTypeOtherPassport);
    UserLoggedOnWithOtherPassportView* other = p->userLoggedOnWithOtherPassportView();
    ASSERT_TRUE(other);
    EXPECT_EQ(other->infoLabel()->text(), QStringLiteral("此账号通过%1注册").arg(provider->loginName));
    // The mail line is hidden although the login answer did contain a passport, so the kind of
    // account decides and not whether there is a text.
    EXPECT_TRUE(other->userInfoView()->mailLabel()->isHidden());
    EXPECT_TRUE(other->userInfoView()->mailImageView()->isHidden());
    // The end of loading does not say that it worked; the image check after it does.
    ASSERT_TRUE(testing_support::runUntil([&] { return !other->isLoadingIcon(); }));
    EXPECT_FALSE(other->thirdPartImageView()->image().isNull());
    testing_support::saveViewPicture("account-page-provider-account", centre);

    // The nickname is empty: so is the name in the confirmation.
    other->logoutBt()->sendActionsForControlEvents(ControlEventTouchUpInside);
    AlertView* ask = alertTitled("提示信息");
    ASSERT_TRUE(ask);
    // An empty nickname leaves the place of the name empty; the passport is not put in instead.
    EXPECT_EQ(ask->message(), "确定注销账号?");
    press(ask, "确定");
    EXPECT_EQ(p->currentViewType(), UserInfoViewController::ViewTypeLoggedOut);
}

TEST_F(AccountPageTest, AProviderWithoutALargeIconStartsNoDownload)
{
    ASSERT_TRUE(logInThrough("sina", false));
    UserInfoViewController* p = showPage();
    ASSERT_EQ(p->currentViewType(), UserInfoViewController::ViewTypeOtherPassport);
    // Checked right after the page is shown, without running the event loop, so a download that
    // had been started would still be seen here.
    EXPECT_FALSE(p->userLoggedOnWithOtherPassportView()->isLoadingIcon());
    EXPECT_TRUE(p->userLoggedOnWithOtherPassportView()->thirdPartImageView()->image().isNull());
}

} // namespace
