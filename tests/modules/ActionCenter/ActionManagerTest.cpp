// The action manager on real controllers: the dispatch table's rows reach
// fake target pages and class operations registered by name, pages of the
// target class on top are acted on in place, new pages are pushed or
// presented, repeats are dropped, and a login from outside waits for the
// user's yes.
#include "platform/ui/UiTestSupport.h"

#include "modules/ActionCenter/ActionCenter/ActionAssistance.h"
#include "modules/ActionCenter/ActionCenter/ActionManager.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewControllerRegistry.h"
#include "support/ScreenPictures.h"

using namespace platform::ui;

namespace {

// Ends right after "action=", so a test appends the action number and its parameters:
// "1.18&urls=…&ex1=1" is action 1.18 with urls and ex1.
const QString kPrefix = QStringLiteral("qumavideohd://qva://action.cmd?action=");

// A fake web page; every operation called on it is logged with its arguments.
struct FakeWebPage : ViewController {
    QStringList calls;
};
// Adds nothing to its base on purpose: only the type differs, which is what tells an exact class
// match from an inherited one.
struct FakeWebSubPage : FakeWebPage {};
// A fake singing-contest page.
struct FakeContestPage : ViewController {
    QStringList calls;
};

// Keeps empty arguments as empty fields, so a missing parameter still shows its place: 5, "", "",
// 6, m becomes "5|||6|m".
QString joined(const QVariantList& args)
{
    QStringList texts;
    for (const QVariant& v : args)
        texts << v.toString();
    return texts.join(u'|');
}

// The shell's assistant over one navigation stack.
struct StackAssistant : ActionAssistance {
    explicit StackAssistant(NavigationController* n) : nav(n) {}
    // Gives the presented page when there is one, unlike topViewController() of the stack, so a
    // test can put a page in front without pushing it.
    ViewController* topViewController() override { return nav->visibleViewController(); }
    void closeViewController(ViewController* c) override
    {
        log << "close";
        if (c && c->presentingViewController())
            c->presentingViewController()->dismissViewControllerAnimated(false);
    }
    // Hands back the stack's own top page, not a page presented over it.
    ViewController* prepareToPresentNewViewController() override
    {
        log << "prepare";
        return nav->topViewController();
    }
    // Does nothing, so the pages the tests count on the stack did not come through this call.
    void pushNewViewController(ViewController*) override {}
    void closeAllDialogs() override { log << "dialogs"; }
    ViewController* currentSelectedTab() override { return nav; }
    ViewController* bottomViewControllerInHeirachy() override { return nav->viewControllers().front(); }
    // Not owned; the fixture's navOwner keeps the stack alive.
    NavigationController* nav;
    // The calls in the order they came; the votes test compares the whole list, so an extra or
    // reordered step fails it.
    QStringList log;
};

// Sets up a stack with one plain root page, an assistant that logs, and targets that only record.
// A test sends an address with open() or handleUrl(), then reads the stack, the assistant's log,
// the calls of a fake page or classCalls.
class ActionManagerTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        navOwner = std::make_unique<NavigationController>(new ViewController());
        nav = navOwner.get();
        window->setRootViewController(nav);
        auto owned = std::make_unique<StackAssistant>(nav);
        // Taken before the move: afterwards the manager owns the assistant and `owned` is null.
        assistant = owned.get();
        manager.setAssistant(std::move(owned));

        ActionTargets& t = manager.targets();
        t.registerPage<FakeWebPage>("WebViewController");
        for (const char* op : {"initWithURL:webType:configs:title:moreArg:", "reloadWithURL:webType:configs:title:moreArg:"})
            t.registerPageOperation<FakeWebPage>("WebViewController", op, [op](FakeWebPage& page, const QVariantList& a) {
                // The log entry starts with the operation's name up to its first capital W:
                // "initWithURL:…" gives "init", "reloadWithURL:…" gives "reload".
                page.calls << QString::fromLatin1(op).section(u'W', 0, 0) + " " + joined(a);
                return true;
            });
        t.registerPage<FakeContestPage>("CVRurodAvuvuViewController");
        // The only operation registered for the contest page. It has none for opening one, and the
        // test with action 1.20 relies on that.
        t.registerPageOperation<FakeContestPage>("CVRurodAvuvuViewController", "onIWantYouWithVid:voteNumber:moreArg:",
                                                 [](FakeContestPage& page, const QVariantList& a) {
                                                     page.calls << "vote " + joined(a);
                                                     return true;
                                                 });
        for (const char* op : {"playActionVideoWithSid:cid:cateCode:vid:moreArg:",
                               "playActionLiveVideoWithVid:videoUrl:moreArg:"})
            t.registerClassOperation("QMVideoPlayerViewController_iPad", op, [this, op](const QVariantList& a) {
                classCalls << QString::fromLatin1(op).section(u'W', 0, 0) + " " + joined(a);
            });
        t.registerClassOperation("UserCenter", "doLoginWithPassport:token:sourceData:",
                                 [this](const QVariantList& a) { classCalls << "login " + joined(a); });
    }
    void TearDown() override
    {
        // The registry is reached without the fixture or its manager, so the fakes' names must be
        // taken out here or a later test could still find them.
        for (const char* name : {"WebViewController", "CVRurodAvuvuViewController"})
            registry::unregisterClass(name);
        UiTest::TearDown();
    }
    // Each address once: repeats within a second are dropped.
    void open(const QString& query, ActionOrigin origin = ActionOrigin::Outside)
    {
        manager.handleUrl(kPrefix + query, origin);
        // Steps the clock after the address, so checks following open() see the state one interval
        // later. Tests about shorter times call handleUrl() themselves.
        time.advance(ActionManager::kRepeatInterval);
    }
    // Null when the top page is of another type, but a subclass passes too; where the exact class
    // matters, the test compares typeid.
    template <class T>
    T* top() const { return dynamic_cast<T*>(nav->topViewController()); }

    // Declared before the manager and so destroyed after it: the assistant inside the manager
    // holds a plain pointer to this stack.
    std::unique_ptr<NavigationController> navOwner;
    ActionManager manager;
    NavigationController* nav = nullptr;
    StackAssistant* assistant = nullptr;
    QStringList classCalls;
};

TEST_F(ActionManagerTest, TheTableKeepsOnlyOperationsTheTargetsOffer)
{
    const auto& rows = manager.processors();
    EXPECT_EQ(rows.size(), 9);
    const ActionItem web = rows.value("ActionCommandOpenSingleHTML5");
    EXPECT_EQ(web.initialMethod, "initWithURL:webType:configs:title:moreArg:");
    EXPECT_TRUE(web.processor);
    // The detail page is not registered: its row keeps no operation.
    const ActionItem detail = rows.value("ActionCommandOpenSingleVideoMidPage");
    EXPECT_TRUE(detail.initialMethod.isEmpty());
    EXPECT_TRUE(detail.reloadMethod.isEmpty());
    EXPECT_FALSE(rows.value("ActionCommandOpenFullScreenPlayInApp").processor);
    // Asked with contains(), because value() returns a default-made item for an unknown key, which
    // looks like a row without operations.
    EXPECT_FALSE(rows.contains("ActionCommandOpenLiveChannel"));
}

TEST_F(ActionManagerTest, ClassOperationsGetTheArgumentList)
{
    // ex1 picks the operation: 1 plays by sid and vid, 3 plays a live address. The absent cid and
    // cateCode arrive as empty arguments, giving "5|||6|m".
    open("1.17&ex1=1&sid=5&vid=6&more=m");
    // The address reaches the operation still percent-encoded, as the expected log entry shows.
    open("1.17&ex1=3&ex2=7&ex3=http%3A%2F%2F127.0.0.1%2Flive.m3u8");
    open("1.17&ex1=3&ex2=7&ex3=file%3A%2F%2F%2Fetc%2Fpasswd");  // plays nothing
    open("1.17&ex1=3&ex2=7&ex3=ftp://127.0.0.1/x");              // plays nothing
    open("1.3");                                                 // no row
    EXPECT_EQ(classCalls, QStringList({"playActionVideo 5|||6|m",
                                       "playActionLiveVideo 7|http%3A%2F%2F127.0.0.1%2Flive.m3u8|"}));
    EXPECT_EQ(nav->viewControllers().size(), 1u);
}

TEST_F(ActionManagerTest, ExactClassOnTopIsReloadedOtherwiseANewPageIsPushed)
{
    // The arguments are urls, ex1, ex2, ex3 and more. An absent ex2 arrives as 0 while the others
    // arrive empty, hence "a|1|0|A|" here and "c||0||" for the address with only urls and open.
    open("1.18&urls=http://127.0.0.1/a&ex1=1&ex3=A");
    ASSERT_EQ(nav->viewControllers().size(), 2u);
    FakeWebPage* first = top<FakeWebPage>();
    ASSERT_TRUE(first);
    EXPECT_EQ(first->calls, QStringList({"init http://127.0.0.1/a|1|0|A|"}));
    EXPECT_TRUE(assistant->log.contains("dialogs"));

    open("1.18&urls=http://127.0.0.1/b&ex1=0&ex2=3");
    EXPECT_EQ(nav->viewControllers().size(), 2u);
    EXPECT_EQ(first->calls.last(), "reload http://127.0.0.1/b|0|3||");

    // open=1 asks for a new page even though one of the exact class is on top.
    open("1.18&urls=http://127.0.0.1/c&open=1");
    ASSERT_EQ(nav->viewControllers().size(), 3u);
    EXPECT_NE(top<FakeWebPage>(), first);
    EXPECT_EQ(top<FakeWebPage>()->calls, QStringList({"init http://127.0.0.1/c||0||"}));

    // A subclass of the target class on top is not "the page": a new one comes.
    auto* sub = new FakeWebSubPage();
    nav->pushViewController(sub, false);
    open("1.18&urls=http://127.0.0.1/d");
    // Five pages: the root, the first web page (opened, then reloaded), the one forced by open=1,
    // the subclass page and the new one.
    ASSERT_EQ(nav->viewControllers().size(), 5u);
    EXPECT_TRUE(sub->calls.isEmpty());
    const auto* top = nav->topViewController();
    // typeid of the object, not a cast: a FakeWebSubPage on top would pass a dynamic_cast to
    // FakeWebPage.
    EXPECT_EQ(typeid(*top), typeid(FakeWebPage));
}

TEST_F(ActionManagerTest, AWrongArgumentCountOrAnUnsafeAddressOpensNothing)
{
    open("1.18&ex1=1");                          // no urls: the list is only "more"
    open("1.18&urls=file:///etc/passwd&ex1=1");  // not a web address
    open("1.20&vid=1&urls=http://127.0.0.1/a");  // the contest page has no opening operation here
    EXPECT_EQ(nav->viewControllers().size(), 1u);
    // The operation's name has three colons, so it takes three arguments; with two the call is
    // refused and the registered function never runs.
    EXPECT_FALSE(manager.targets().performClassOperation("UserCenter", "doLoginWithPassport:token:sourceData:",
                                                         {"p", "t"}));
    EXPECT_TRUE(classCalls.isEmpty());
}

TEST_F(ActionManagerTest, ThePushStrategyClosesAPresentedFrontPageFirst)
{
    auto* presented = new ViewController();
    nav->topViewController()->presentViewController(presented, false);
    ASSERT_EQ(assistant->topViewController(), presented);
    open("1.18&urls=http://127.0.0.1/a");
    EXPECT_TRUE(assistant->log.contains("close"));
    EXPECT_FALSE(nav->topViewController()->presentedViewController());
    EXPECT_TRUE(top<FakeWebPage>());
    // The test still owns this page after its dismissal, and deletes it only once nothing presents
    // it.
    delete presented;
}

TEST_F(ActionManagerTest, VotesGoToTheOpenContestPageOnly)
{
    open("2.3&vid=4&ex1=10");  // another page on top: only the way is cleared
    EXPECT_EQ(assistant->log, QStringList({"dialogs", "prepare"}));
    auto* contest = new FakeContestPage();
    nav->pushViewController(contest, false);
    open("2.3&vid=4&ex1=10&more=s");
    // Exactly one entry: the vote sent before this page was open was not kept for it.
    EXPECT_EQ(contest->calls, QStringList({"vote 4|10|s"}));
}

TEST_F(ActionManagerTest, TheSameAddressWithinASecondIsHandledOnce)
{
    const QString url = kPrefix + "1.17&ex1=1&vid=1";
    manager.handleUrl(url, ActionOrigin::Outside);
    // Just short of the interval, so the repeat at 0.9 s is dropped, while the address with vid=2
    // at the same moment is handled.
    time.advance(0.9);
    manager.handleUrl(url, ActionOrigin::Outside);
    manager.handleUrl(kPrefix + "1.17&ex1=1&vid=2", ActionOrigin::Outside);  // another address at once
    EXPECT_EQ(classCalls.size(), 2);
    // Now at 1.1 s, only 0.2 s after vid=2 was handled, so its repeat is dropped. The next step
    // reaches 2.2 s, where the first address counts again.
    time.advance(0.2);
    manager.handleUrl(kPrefix + "1.17&ex1=1&vid=2", ActionOrigin::Outside);
    EXPECT_EQ(classCalls.size(), 2);  // the same as the previous one, 0 s later
    time.advance(1.1);
    manager.handleUrl(url, ActionOrigin::Outside);
    EXPECT_EQ(classCalls.size(), 3);
}

TEST_F(ActionManagerTest, ALoginFromOutsideWaitsForTheUsersYes)
{
    // From a service page the login runs without a question. The account is passed on
    // percent-encoded, whereas the question further down shows it decoded.
    open("2.5&ex1=viewer%40example.com&ex2=secret&more=s", ActionOrigin::ServicePage);
    EXPECT_EQ(classCalls, QStringList({"login viewer%40example.com|secret|s"}));
    classCalls.clear();

    for (ActionOrigin origin : {ActionOrigin::Outside, ActionOrigin::PushMessage}) {
        // ex3 carries the origin's number, which makes the two rounds different addresses.
        open("2.5&ex1=viewer%40example.com&ex2=secret&ex3=" + QString::number(int(origin)), origin);
        EXPECT_TRUE(classCalls.isEmpty());
        ASSERT_TRUE(uitest::findViewWithText("是否使用帐号“viewer@example.com”登录？"));
        ASSERT_TRUE(uitest::tap(uitest::findButtonWithTitle("取消")));
        // Gives a login delayed past the tap the time to show up before the list is checked.
        time.advance(1);
        EXPECT_TRUE(classCalls.isEmpty());
    }

    open("2.5&ex1=viewer%40example.com&ex2=secret");
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("action-login")).isEmpty());
    ASSERT_TRUE(uitest::tap(uitest::findButtonWithTitle("登录")));
    // No time passes between the tap and this check: the login must run from the tap itself.
    EXPECT_EQ(classCalls, QStringList({"login viewer%40example.com|secret|"}));
    open("2.5&ex2=secret");  // no account to name: nothing is asked
    EXPECT_FALSE(uitest::findButtonWithTitle("登录"));
}

TEST(ActionPresentStrategyTest, PresentsAfterTheDelayUnlessSomethingIsPresentedByThen)
{
    testing_support::VirtualTime time;
    Window window;
    window.makeKeyAndVisible();
    ViewController root;
    window.setRootViewController(&root);
    APNoHierarchyAndPresent strategy;

    // Only watches the page, whose ownership goes to the strategy; it turns null when the page is
    // deleted.
    QPointer<ViewController> page = new ViewController();
    strategy.doOpen(std::unique_ptr<ViewController>(page.data()), &root, nullptr);
    time.advance(0.35);
    EXPECT_FALSE(root.presentedViewController());
    // Still nothing at 0.35 s, presented by 0.45 s: the delay must end between the two.
    time.advance(0.1);
    EXPECT_EQ(root.presentedViewController(), page.data());
    root.dismissViewControllerAnimated(false);
    time.advance(1);

    QPointer<ViewController> second = new ViewController();
    strategy.doOpen(std::unique_ptr<ViewController>(second.data()), &root, nullptr);
    ViewController other;
    // Takes the place while the second page is still waiting for its delay.
    root.presentViewController(&other, false);
    // Beyond the 0.45 s by which the first page was up, so the strategy has made its decision.
    time.advance(0.5);
    EXPECT_EQ(root.presentedViewController(), &other);
    EXPECT_FALSE(second);  // dropped
    // `other` lives on the stack and is destroyed before `root`, so it is dismissed first.
    root.dismissViewControllerAnimated(false);
    time.advance(1);
}

} // namespace
