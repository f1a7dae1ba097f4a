// The account page's binding row: where the providers stand, how a new
// provider list rebuilds or refreshes it, and binding and unbinding through
// the sample service's user centre.
#include "AccountPagesTestShell.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/PersonalCenter/UserInfo/UserBindView.h"
#include "modules/UserCenter/AccountTestSupport.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/AlertView.h"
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

using UserBindViewTestShell = AccountPagesTestShell;

// Makes a provider whose name is derived from its code, so "p0" is shown as "p0 name". Each call
// returns a new item, even for a code used before, which lets the tests tell a refreshed item from
// the old one by comparing pointers.
ProviderItemPtr userBindViewProvider(const QString& code, bool bound = false)
{
    return std::make_shared<ProviderItem>(
        QVariantMap{{"provider", code}, {"name", code + " name"}, {"bindFlag", bound}});
}

// Puts a binding row on a host view in a real window, with a test shell supplying the provider
// list and counting what the row asks for. A test fills `shell->providers` before it makes the
// row, since the row takes its first list while it is being built.
class UserBindViewTest : public UserCenterAccountFixture {
protected:
    void SetUp() override
    {
        UserCenterAccountFixture::SetUp();
        platform::Services::root().install<PersonalCenterShell>(shell);
        // The monitor is shared by all tests and one of them sets it to unreachable, so every test
        // starts by putting it back.
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        window.makeKeyAndVisible();
    }
    void TearDown() override
    {
        // Alerts are found by searching all views, so one left open here could be taken by a later
        // test for its own.
        for (AlertView* alert : uitest::findViews<AlertView>())
            alert->dismissWithClickedButtonIndex(0, false);
        // The service registry outlives the fixture. A plain shell replaces the recording one, so
        // later code does not reach this test's counters.
        platform::Services::root().install<PersonalCenterShell>(std::make_shared<PersonalCenterShell>());
        UserCenterAccountFixture::TearDown();
    }
    // The caller takes ownership: the tests wrap the row in a unique_ptr, which deletes it when
    // its scope ends, before TearDown runs. In a loop this also clears the host for the next row.
    UserBindView* makeRow()
    {
        auto* row = new UserBindView(Rect(0, 0, 823, 200));
        host->addSubview(row);
        return row;
    }
    // Finds the first visible alert with this title, or null when there is none; tests use the
    // null to prove that no alert came up. Hidden ones are skipped, since a dismissed alert may
    // still be among the views.
    static AlertView* alertTitled(const QString& title)
    {
        for (AlertView* alert : uitest::findViews<AlertView>())
            if (alert->title() == title && !alert->isHidden())
                return alert;
        return nullptr;
    }
    // Presses a button by its title, so the tests do not depend on button order. A null alert or
    // an unknown title is a test failure, not a crash. The ASSERT macros leave only this function,
    // so the calling test goes on after a failure here.
    static void press(AlertView* alert, const QString& title)
    {
        ASSERT_TRUE(alert);
        for (int i = 0; i < alert->numberOfButtons(); ++i)
            if (alert->buttonTitleAtIndex(i) == title) {
                ASSERT_TRUE(alert->buttonAtIndex(i));
                alert->buttonAtIndex(i)->sendActionsForControlEvents(ControlEventTouchUpInside);
                return;
            }
        FAIL() << "no button " << title.toStdString();
    }
    // Reads the state from the image's name, so any image other than the selected box counts as
    // unchecked.
    static bool checked(ProviderViewWithBindBt* view)
    {
        return view->bindImageView()->image().name() == "Checkbox-Selected.png";
    }

    std::shared_ptr<UserBindViewTestShell> shell = std::make_shared<UserBindViewTestShell>();
    Window window;
    // The initialiser uses `window`, so this member must stay declared after it: members are
    // initialised in the order of declaration.
    View* host = [this] {
        auto* view = new View(Rect(204, 300, 823, 200));
        view->setBackgroundColor(QColor(235, 235, 235));
        window.addSubview(view);
        return view;
    }();
};

TEST_F(UserBindViewTest, ProvidersStandFromX84AndCloseUpToSpan725Points)
{
    // The steps fit a spacing of 155 that shrinks once the row would pass 725. With views 75 wide,
    // 650 is left for the steps: six providers give 650 / 5 = 130, eight give 650 / 7 = 92 rounded
    // down, while five would allow 162 and stay at 155. The step of a single provider is not
    // checked.
    const struct {
        int count;
        int step;
    } cases[] = {{1, 0}, {2, 155}, {5, 155}, {6, 130}, {8, 92}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        shell->providers.clear();
        // Odd ones are bound, so the first view must be unchecked and the second, where there is
        // one, checked.
        for (int i = 0; i < c.count; ++i)
            shell->providers << userBindViewProvider(QStringLiteral("p%1").arg(i), i % 2 == 1);
        std::unique_ptr<UserBindView> row(makeRow());
        ASSERT_EQ(row->providerViews().size(), std::size_t(c.count));
        EXPECT_EQ(row->providerViews().front()->frame(), Rect(84, 66, 75, 120));
        if (c.count > 1) {
            EXPECT_EQ(row->providerViews()[1]->frame().x(), 84 + c.step);
        }
        // Measured from the first view's left edge to the last one's right edge. Six providers
        // fill it exactly, 5 * 130 + 75 = 725, and eight reach 7 * 92 + 75 = 719.
        EXPECT_LE(row->providerViews().back()->frame().x() + 75 - 84, 725);
        EXPECT_EQ(row->infoLabel()->text(), "绑定账号后可分享视频，同步评论到第三方平台");
        EXPECT_EQ(row->providerViews().front()->textlabel()->text(), "p0 name");
        EXPECT_FALSE(checked(row->providerViews().front()));
        if (c.count > 1) {
            EXPECT_TRUE(checked(row->providerViews()[1]));
        }
        EXPECT_FALSE(row->loadingInd());
    }
}

TEST_F(UserBindViewTest, AMissingListSpinsUntilItArrivesAndOnlyChangedMembersRebuild)
{
    // Keeps the shell from filling the list, so the row stays in its waiting state: one request
    // for the list, a spinner, and neither provider views nor the info text.
    shell->fetch = false;
    std::unique_ptr<UserBindView> row(makeRow());
    EXPECT_EQ(shell->reloads, 1);
    EXPECT_TRUE(row->providerViews().empty());
    EXPECT_FALSE(row->infoLabel());
    ASSERT_TRUE(row->loadingInd());
    EXPECT_TRUE(row->loadingInd()->isAnimating());

    shell->providers = {userBindViewProvider("sina"), userBindViewProvider("qq")};
    row->reload();
    ASSERT_EQ(row->providerViews().size(), 2u);
    EXPECT_FALSE(row->loadingInd());
    // Kept to tell a refreshed view from a rebuilt one after the next reload.
    ProviderViewWithBindBt* first = row->providerViews()[0];

    // Only a bind flag changed: the same views, the check box updated.
    shell->providers = {userBindViewProvider("sina", true), userBindViewProvider("qq")};
    row->reload();
    ASSERT_EQ(row->providerViews()[0], first);
    EXPECT_TRUE(checked(first));
    // The view is the old one but must hold the new item, because unbinding works on the item
    // taken from the view.
    EXPECT_EQ(first->providerItem(), shell->providers[0]);

    // Order or members changed: a new row.
    for (const auto& list : {QList<ProviderItemPtr>{userBindViewProvider("qq"), userBindViewProvider("sina")},
                             QList<ProviderItemPtr>{userBindViewProvider("qq")}}) {
        // The first list has the same two members in another order, so an equal count must not
        // pass for an unchanged list. The second then drops a member.
        shell->providers = list;
        row->reload();
        ASSERT_EQ(row->providerViews().size(), std::size_t(list.size()));
        EXPECT_EQ(row->providerViews()[0]->providerItem()->provider, "qq");
        EXPECT_EQ(row->providerViews()[0]->frame().x(), 84);
        // Counts the actual children, so old views left behind by a rebuild are noticed even when
        // `providerViews` no longer lists them.
        EXPECT_EQ(row->findChildren<ProviderViewWithBindBt*>().size(), list.size());
    }
}

TEST_F(UserBindViewTest, TappingBindsOrRefusesOffline)
{
    shell->providers = {userBindViewProvider("sina"), userBindViewProvider("qq", true)};
    std::unique_ptr<UserBindView> row(makeRow());
    // Touches on the view itself do nothing; the button binds.
    ASSERT_TRUE(uitest::tap(row->providerViews()[0]->bindBt()));
    EXPECT_EQ(shell->bindPages, QStringList({"sina"}));

    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    // One provider is unbound and the other bound, so both paths are tried offline. Each tap
    // reports the missing connection; the bind page count stays at the 1 from before, and no
    // unbind confirmation appears.
    for (ProviderViewWithBindBt* view : row->providerViews())
        view->bindBt()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(shell->cannotConnect, 2);
    EXPECT_EQ(shell->bindPages.size(), 1);
    EXPECT_FALSE(alertTitled("解除绑定"));
}

TEST_F(UserBindViewTest, UnbindingAfterConfirmationReloadsTheListAndClearsTheBox)
{
    logIn();
    sample::usercenter::bindProvider(kViewer, "sina");
    sample::usercenter::bindProvider(kViewer, "qq");
    // Fills the list from the service before the row is made, and has it ready on return. The
    // order matters below: index 0 is "sina" and index 1 is "qq".
    shell->reloadProviderList();
    ASSERT_EQ(shell->providers.size(), 2);
    std::unique_ptr<UserBindView> row(makeRow());
    ASSERT_EQ(row->providerViews().size(), 2u);
    ASSERT_TRUE(checked(row->providerViews()[0]) && checked(row->providerViews()[1]));
    // The icons come from the service.
    EXPECT_TRUE(testing_support::runUntil([&] {
        const auto& icons = row->providerViews();
        return std::all_of(icons.begin(), icons.end(), [](ProviderView* p) { return !p->iconView()->image().isNull(); });
    }));
    testing_support::saveViewPicture("user-bind-row-bound", host);

    // Cancel sends nothing.
    row->providerViews()[0]->bindBt()->sendActionsForControlEvents(ControlEventTouchUpInside);
    press(alertTitled("解除绑定"), "取消");
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/third/unbind.json").empty());

    // Counted from here, as loading the list above has already raised the number.
    const int reloads = shell->reloads;
    row->providerViews()[0]->bindBt()->sendActionsForControlEvents(ControlEventTouchUpInside);
    AlertView* confirm = alertTitled("解除绑定");
    ASSERT_TRUE(confirm);
    EXPECT_TRUE(confirm->message().isEmpty());
    press(confirm, "确定");
    EXPECT_TRUE(row->isUnbindWaiting());
    // A second bound provider while the answer is awaited: asked to wait.
    row->providerViews()[1]->bindBt()->sendActionsForControlEvents(ControlEventTouchUpInside);
    AlertView* wait = alertTitled("正在解除绑定，请稍后");
    ASSERT_TRUE(wait);
    EXPECT_EQ(wait->numberOfButtons(), 1);
    EXPECT_EQ(wait->buttonTitleAtIndex(0), "确定");
    press(wait, "确定");

    // An accepted unbind asks the shell for a new list, but the row does not redraw itself: the
    // spinner stays and the box changes only with `reload`.
    ASSERT_TRUE(testing_support::runUntil([&] { return !row->isUnbindWaiting(); }, 8000));
    EXPECT_EQ(shell->reloads, reloads + 1);
    const auto sent = sample::usercenter::receivedOn("/passport/third/unbind.json");
    // Exactly one request in total shows that neither the cancelled try nor the tap on the second
    // provider sent anything.
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(queryOf(sent.back().target).value("provider"), "sina");
    EXPECT_EQ(sample::usercenter::bindings(kViewer), std::vector<std::string>({"qq"}));
    ASSERT_TRUE(row->loadingInd()); // until the account page reloads the row
    row->reload();
    EXPECT_FALSE(row->loadingInd());
    EXPECT_FALSE(checked(row->providerViews()[0]));
    EXPECT_TRUE(checked(row->providerViews()[1]));
    testing_support::saveViewPicture("user-bind-row-unbound", host);

    // A refused unbind: nothing shown, the box keeps its state.
    sample::usercenter::scriptNext("/passport/third/unbind.json",
                                   {200, R"({"status":200,"attachment":{"status":21300}})"});
    // Called directly, which skips the confirmation. The scripted reply is a 200 on the outside
    // and carries the refusal in the inner status, so the row has to look there.
    row->unBindProviderItem(row->providerViews()[1]->providerItem());
    ASSERT_TRUE(testing_support::runUntil([&] { return !row->isUnbindWaiting(); }, 8000));
    // Still only the one reload of the accepted unbind. With no new list on its way, the spinner
    // must be gone by itself, unlike after a success.
    EXPECT_EQ(shell->reloads, reloads + 1);
    EXPECT_FALSE(row->loadingInd());
    EXPECT_TRUE(checked(row->providerViews()[1]));
}

// Deletes the row while its request is under way; the late answer must not reach the shell through
// it.
TEST_F(UserBindViewTest, ARowGoneWhileItsUnbindWaitsIsNotAnswered)
{
    logIn();
    sample::usercenter::bindProvider(kViewer, "qq");
    shell->reloadProviderList();
    std::unique_ptr<UserBindView> row(makeRow());
    const int reloads = shell->reloads;
    row->unBindProviderItem(row->providerViews()[1]->providerItem());
    row.reset();
    // Both waits are needed before the count means anything: first the request has to finish, then
    // whatever it queued for the main thread has to run. Without them the check would pass simply
    // because no answer had come yet.
    waitUntilEngineIdle();
    platform::mainthread::drain();
    EXPECT_EQ(shell->reloads, reloads);
}

} // namespace
