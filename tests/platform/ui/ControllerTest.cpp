#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewBound.h"
#include "platform/ui/ViewController.h"

#include <QStringList>

using namespace platform::ui;

namespace {
// A controller that writes its life cycle into a shared log.
class Page : public ViewController {
public:
    Page(const QString& name, QStringList* log) : m_name(name), m_log(log) { setTitle(name); }
    ~Page() override { *m_log << m_name + ".deleted"; }
    void viewDidLoad() override { *m_log << m_name + ".didLoad"; }
    void viewWillAppear(bool) override { *m_log << m_name + ".willAppear"; }
    void viewDidAppear(bool) override { *m_log << m_name + ".didAppear"; }
    void viewWillDisappear(bool) override { *m_log << m_name + ".willDisappear"; }
    void viewDidDisappear(bool) override { *m_log << m_name + ".didDisappear"; }
    void viewDidUnload() override { *m_log << m_name + ".didUnload"; }

private:
    QString m_name;
    QStringList* m_log;
};
} // namespace

using ControllerTest = UiTest;

TEST_F(ControllerTest, PushAndPopTellTheControllersInTheToolkitsOrder)
{
    QStringList log;
    auto* root = new Page("root", &log);
    NavigationController nav(root);
    window->setRootViewController(&nav);
    EXPECT_EQ(log, QStringList({"root.didLoad", "root.willAppear", "root.didAppear"}));
    log.clear();

    auto* detail = new Page("detail", &log);
    nav.pushViewController(detail, true);
    EXPECT_EQ(log, QStringList({"detail.didLoad", "root.willDisappear", "detail.willAppear"}));
    EXPECT_EQ(nav.topViewController(), detail);
    EXPECT_EQ(detail->navigationController(), &nav);
    EXPECT_EQ(nav.navigationBar()->topItem()->title(), "detail");
    EXPECT_EQ(nav.navigationBar()->backButton()->currentTitle(), "root");
    time.advance(ViewController::kTransitionDuration);
    EXPECT_EQ(log, QStringList({"detail.didLoad", "root.willDisappear", "detail.willAppear", "root.didDisappear",
                                "detail.didAppear"}));
    log.clear();

    // The back button pops; the popped controller, owned by the stack, goes once the move is over.
    ASSERT_TRUE(uitest::tap(nav.navigationBar()->backButton()));
    EXPECT_EQ(log, QStringList({"detail.willDisappear", "root.willAppear"}));
    time.advance(ViewController::kTransitionDuration);
    flushDeletes();
    EXPECT_EQ(log, QStringList({"detail.willDisappear", "root.willAppear", "detail.didDisappear", "root.didAppear",
                                "detail.deleted"}));
    EXPECT_EQ(nav.viewControllers().size(), 1u);
    EXPECT_EQ(nav.navigationBar()->backButton()->isHidden(), true);
    log.clear();

    // Without animation everything happens at once; popping to the root skips the middle.
    auto* a = new Page("a", &log);
    auto* b = new Page("b", &log);
    nav.pushViewController(a, false);
    nav.pushViewController(b, false);
    log.clear();
    const auto popped = nav.popToRootViewControllerAnimated(false);
    EXPECT_EQ(popped.size(), 2u);
    flushDeletes();
    ASSERT_EQ(log.size(), 6);
    EXPECT_EQ(log.mid(0, 4), QStringList({"b.willDisappear", "root.willAppear", "b.didDisappear", "root.didAppear"}));
    EXPECT_TRUE(log.contains("a.deleted") && log.contains("b.deleted"));
    window->setRootViewController(nullptr);
}

TEST_F(ControllerTest, AFormSheetShowsOverThePageAndDismisses)
{
    QStringList log;
    Page page("page", &log);
    window->setRootViewController(&page);
    log.clear();

    auto sheet = std::make_unique<Page>("sheet", &log);
    sheet->setModalPresentationStyle(ModalPresentationStyle::FormSheet);
    QPointer<Page> sheetGuard = sheet.get();
    bool presented = false;
    page.presentViewController(std::move(sheet), true, [&] { presented = true; });
    ASSERT_TRUE(sheetGuard);
    EXPECT_EQ(page.presentedViewController(), sheetGuard.data());
    EXPECT_EQ(sheetGuard->presentingViewController(), &page);
    EXPECT_EQ(sheetGuard->view()->window(), window.get());
    EXPECT_EQ(sheetGuard->view()->frame(), Rect(242, 84, 540, 620));
    EXPECT_FALSE(presented);
    time.advance(ViewController::kTransitionDuration);
    EXPECT_TRUE(presented);
    // A form sheet leaves the page below on screen: it neither disappears nor reappears.
    EXPECT_EQ(log, QStringList({"sheet.didLoad", "sheet.willAppear", "sheet.didAppear"}));
    log.clear();

    // The sheet dismisses itself (as its own button would); it is gone once the move is over.
    bool dismissed = false;
    sheetGuard->dismissViewControllerAnimated(true, [&] { dismissed = true; });
    EXPECT_EQ(log, QStringList({"sheet.willDisappear"}));
    time.advance(ViewController::kTransitionDuration);
    flushDeletes();
    EXPECT_TRUE(dismissed);
    EXPECT_EQ(log, QStringList({"sheet.willDisappear", "sheet.didDisappear", "sheet.deleted"}));
    EXPECT_FALSE(sheetGuard);
    EXPECT_EQ(page.presentedViewController(), nullptr);
    // Nothing of the sheet or its dimming is left over the page.
    EXPECT_EQ(window->hitTest(Point(500, 400)), page.view());
    window->setRootViewController(nullptr);
}

TEST_F(ControllerTest, AFullScreenPresentationHidesThePresenterUntilDismissed)
{
    QStringList log;
    Page page("page", &log);
    window->setRootViewController(&page);
    Page modal("modal", &log);
    log.clear();
    page.presentModalViewController(&modal, false);
    EXPECT_EQ(log, QStringList({"modal.didLoad", "modal.willAppear", "page.willDisappear", "modal.didAppear",
                                "page.didDisappear"}));
    EXPECT_EQ(modal.view()->frame(), Rect(0, 20, 1024, 748));
    log.clear();
    modal.dismissModalViewControllerAnimated(false);
    EXPECT_EQ(log, QStringList({"modal.willDisappear", "page.willAppear", "modal.didDisappear", "page.didAppear"}));
    EXPECT_EQ(modal.view()->superview(), nullptr);  // the caller still owns the controller and its view
    window->setRootViewController(nullptr);
}

TEST_F(ControllerTest, AMemoryWarningUnloadsOnlyViewsThatAreOffScreen)
{
    QStringList log;
    Page shown("shown", &log);
    Page hidden("hidden", &log);
    window->setRootViewController(&shown);
    hidden.view();
    log.clear();
    Application::shared().receiveMemoryWarning();
    EXPECT_EQ(log, QStringList({"hidden.didUnload"}));
    EXPECT_TRUE(shown.isViewLoaded());
    EXPECT_FALSE(hidden.isViewLoaded());
    hidden.view();
    EXPECT_EQ(log.last(), "hidden.didLoad");
    window->setRootViewController(nullptr);
}

TEST_F(ControllerTest, AStackUnloadedOffScreenUnloadsThePageItShowsAndBuildsItAgain)
{
    QStringList log;
    auto* first = new Page("first", &log);
    auto* second = new Page("second", &log);
    NavigationController nav(first);
    nav.pushViewController(second, false);
    nav.view(); // loaded, on no screen: a tab not chosen
    ASSERT_TRUE(second->isViewLoaded());
    ASSERT_TRUE(second->view()->superview());
    log.clear();
    Application::shared().receiveMemoryWarning();
    // The page inside the stack's view is told before its view goes with the stack's.
    EXPECT_EQ(log, QStringList({"second.didUnload"}));
    EXPECT_FALSE(second->isViewLoaded());
    // Its stack changes while its view is gone (its bar went with it).
    auto* third = new Page("third", &log);
    nav.pushViewController(third, false);
    log.clear();
    window->setRootViewController(&nav);
    EXPECT_TRUE(log.contains("third.didLoad"));
    EXPECT_EQ(third->view()->window(), window.get());
    ASSERT_TRUE(nav.navigationBar());
    EXPECT_EQ(nav.navigationBar()->topItem(), third->navigationItem());
    nav.popViewControllerAnimated(false);
    EXPECT_TRUE(log.contains("second.didLoad"));
    EXPECT_EQ(second->view()->window(), window.get());
    nav.popViewControllerAnimated(false);
    EXPECT_EQ(first->view()->window(), window.get());
    flushDeletes(); // the page popped goes while the log still exists
    window->setRootViewController(nullptr);
}

namespace {
// A page that records which panel its view shows, as pages do.
class RecordingPage : public ViewController {
public:
    ViewBound<int> panel{this, 0};
    ViewBound<QString> title{this, QStringLiteral("none")};
};
} // namespace

// What a page recorded of its view goes with the view, whichever way the
// view goes (by itself, or inside another controller's view), and stays
// while the view stays; a record left after its page is harmless.
TEST_F(ControllerTest, APagesRecordsOfItsViewGoWithTheViewAndStayWhileItStays)
{
    RecordingPage shown;
    RecordingPage aside;
    RecordingPage host;
    RecordingPage inside;
    window->setRootViewController(&shown);
    host.view()->addSubview(inside.view());
    for (RecordingPage* page : {&shown, &aside, &host, &inside}) {
        page->view();
        page->panel = 2;
        page->title = QStringLiteral("guide");
    }
    Application::shared().receiveMemoryWarning();
    EXPECT_TRUE(shown.isViewLoaded());
    EXPECT_EQ(shown.panel, 2);
    EXPECT_EQ(shown.title.get(), QStringLiteral("guide"));
    for (RecordingPage* page : {&aside, &host, &inside}) {
        EXPECT_FALSE(page->isViewLoaded());
        EXPECT_EQ(page->panel, 0);
        EXPECT_EQ(page->title.get(), QStringLiteral("none"));
    }
    // Recorded again on the new view, forgotten again with it.
    aside.view();
    aside.panel = 3;
    Application::shared().receiveMemoryWarning();
    EXPECT_EQ(aside.panel, 0);
    window->setRootViewController(nullptr);

    auto page = std::make_unique<RecordingPage>();
    auto left = std::make_unique<ViewBound<bool>>(page.get(), false);
    page->view();
    page.reset();
    *left = true;
    left.reset();
}

TEST_F(ControllerTest, ChildControllersShownInsideTheirParentAppearWithIt)
{
    QStringList log;
    Page parent("parent", &log);
    auto* shown = new Page("shown", &log);
    auto* offView = new Page("offView", &log);
    parent.addChildViewController(shown);
    parent.addChildViewController(offView);
    parent.view()->addSubview(shown->view());
    offView->view();
    EXPECT_EQ(shown->parent(), &parent);  // adopted: the parent owns it
    log.clear();
    window->setRootViewController(&parent);
    EXPECT_EQ(log, QStringList({"parent.willAppear", "shown.willAppear", "parent.didAppear", "shown.didAppear"}));
    log.clear();
    window->setRootViewController(nullptr);
    EXPECT_EQ(log, QStringList({"parent.willDisappear", "shown.willDisappear", "parent.didDisappear",
                                "shown.didDisappear"}));
    offView->removeFromParentViewController();
    EXPECT_EQ(offView->parent(), nullptr);
    delete offView;
}

TEST_F(ControllerTest, TabsSwapTheirPagesAndLetTheDelegateRefuse)
{
    QStringList log;
    struct Guard : QObject, TabBarControllerDelegate {
        bool tabBarControllerShouldSelectViewController(TabBarController*, ViewController* vc) override
        {
            return vc->title() != "locked";
        }
        void tabBarControllerDidSelectViewController(TabBarController*, ViewController* vc) override
        {
            selected << vc->title();
        }
        QStringList selected;
    } guard;
    TabBarController tabs;
    tabs.setDelegate(&guard, &guard);
    auto* home = new Page("home", &log);
    auto* live = new Page("live", &log);
    auto* locked = new Page("locked", &log);
    tabs.setViewControllers({home, live, locked});
    EXPECT_EQ(tabs.selectedIndex(), 0);
    window->setRootViewController(&tabs);
    EXPECT_EQ(log, QStringList({"home.didLoad", "home.willAppear", "home.didAppear"}));
    log.clear();

    ASSERT_TRUE(uitest::tap(tabs.tabBar()->viewWithTag(1)));
    EXPECT_EQ(tabs.selectedViewController(), live);
    EXPECT_EQ(log, QStringList({"live.didLoad", "home.willDisappear", "live.willAppear", "home.didDisappear",
                                "live.didAppear"}));
    EXPECT_EQ(guard.selected, QStringList({"live"}));
    EXPECT_EQ(home->view()->superview(), nullptr);

    uitest::tap(tabs.tabBar()->viewWithTag(2));
    EXPECT_EQ(tabs.selectedViewController(), live);  // refused by the delegate

    // A hidden bar gives the page the whole height; code selection does not ask the delegate.
    tabs.setTabBarHidden(true);
    tabs.setSelectedIndex(2);
    EXPECT_EQ(locked->view()->frame().height(), tabs.view()->bounds().height());
    EXPECT_EQ(guard.selected, QStringList({"live"}));

    // Replacing the pages keeps the one shown and deletes those that leave.
    log.clear();
    tabs.setViewControllers({locked, home});
    flushDeletes();
    EXPECT_EQ(tabs.selectedIndex(), 0);
    EXPECT_EQ(tabs.selectedViewController(), locked);
    EXPECT_EQ(log, QStringList({"live.deleted"}));
    window->setRootViewController(nullptr);
}

TEST_F(ControllerTest, TheTabBarGoesWithItsViewOrElseWithItsController)
{
    QPointer<View> bar;
    {
        TabBarController tabs;
        tabs.setViewControllers({new ViewController, new ViewController});
        bar = tabs.tabBar();
        tabs.didReceiveMemoryWarning();  // off screen: the view and the bar in it go
        EXPECT_FALSE(tabs.isViewLoaded());
        EXPECT_TRUE(bar.isNull());
        tabs.setSelectedIndex(1);  // no bar to redraw
        EXPECT_EQ(tabs.selectedIndex(), 1);

        // A controller drawing a bar of its own takes this one out of the view.
        bar = tabs.tabBar();
        bar->removeFromSuperview();
        tabs.didReceiveMemoryWarning();
        EXPECT_TRUE(bar);
        tabs.view();  // the reloaded view brings a new bar
        EXPECT_TRUE(bar.isNull());
        bar = tabs.tabBar();
        bar->removeFromSuperview();
    }
    EXPECT_TRUE(bar.isNull());
}

namespace {
// A screen that closes itself its own way when asked to be dismissed.
class SelfClosing : public Page {
public:
    using Page::Page;
    void dismissViewControllerAnimated(bool, std::function<void()> completion = {}) override
    {
        ++closes;
        if (completion)
            completion();
    }
    int closes = 0;
};
} // namespace

TEST_F(ControllerTest, AnOverriddenDismissIsReachedOnlyByCallsOnTheControllerItself)
{
    QStringList log;
    Page page("page", &log);
    window->setRootViewController(&page);
    SelfClosing screen("screen", &log);
    page.presentViewController(&screen, false);

    // Asked directly, and through the modal form: the screen's own closing runs.
    bool answered = false;
    screen.dismissViewControllerAnimated(true, [&] { answered = true; });
    screen.dismissModalViewControllerAnimated(true);
    EXPECT_EQ(screen.closes, 2);
    EXPECT_TRUE(answered);
    EXPECT_EQ(page.presentedViewController(), &screen);

    // What the screen presents dismisses itself through the kit, not the override.
    auto sheet = std::make_unique<Page>("sheet", &log);
    QPointer<Page> sheetGuard = sheet.get();
    screen.presentViewController(std::move(sheet), false);
    sheetGuard->dismissViewControllerAnimated(false);
    flushDeletes();
    EXPECT_EQ(screen.closes, 2);
    EXPECT_EQ(screen.presentedViewController(), nullptr);
    EXPECT_FALSE(sheetGuard);

    // The page dismissing the screen is the page's dismissal.
    page.dismissViewControllerAnimated(false);
    EXPECT_EQ(screen.closes, 2);
    EXPECT_EQ(page.presentedViewController(), nullptr);
    window->setRootViewController(nullptr);
}

TEST_F(ControllerTest, PresentingAgainShowsThePresentedControllerInTheCurrentWindowAndKeepsItsOwner)
{
    QStringList log;
    Page page("page", &log);
    window->setRootViewController(&page);
    auto sheet = std::make_unique<Page>("sheet", &log);
    QPointer<Page> sheetGuard = sheet.get();
    page.presentViewController(std::move(sheet), false);

    // The page's view moves to another window; presenting again follows it.
    Window other;
    other.makeKeyAndVisible();
    other.addSubview(page.view());
    page.presentAgain();
    flushDeletes();
    ASSERT_TRUE(sheetGuard);
    EXPECT_EQ(page.presentedViewController(), sheetGuard.data());
    EXPECT_EQ(sheetGuard->view()->window(), &other);

    // Still owned by the page: its dismissal frees it.
    page.dismissViewControllerAnimated(false);
    flushDeletes();
    EXPECT_FALSE(sheetGuard);
    page.view()->removeFromSuperview();
    window->setRootViewController(nullptr);
}
