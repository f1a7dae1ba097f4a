#include "UiTestSupport.h"

#include "platform/foundation/Shutdown.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewControllerRegistry.h"

using namespace platform::ui;

namespace {
std::vector<ViewController*> navigationPages(int count, std::vector<ViewController*>* roots)
{
    std::vector<ViewController*> pages;
    for (int i = 0; i < count; ++i) {
        auto* root = new ViewController;
        root->setTitle(QString("page %1").arg(i));
        roots->push_back(root);
        pages.push_back(new NavigationController(root));
    }
    return pages;
}
} // namespace

using TabBarMoreTest = UiTest;

TEST_F(TabBarMoreTest, PagesBeyondTheLimitMoveIntoTheMoreList)
{
    TabBarController tabs;
    std::vector<ViewController*> roots;
    tabs.setViewControllers(navigationPages(TabBarController::kMaxVisibleTabs, &roots));
    window->setRootViewController(&tabs);
    // Up to the limit every page has its own tab.
    EXPECT_FALSE(tabs.isInMoreList(TabBarController::kMaxVisibleTabs - 1));
    EXPECT_EQ(int(tabs.tabBar()->subviews().size()), TabBarController::kMaxVisibleTabs);

    roots.clear();
    const int n = TabBarController::kMaxVisibleTabs + 3;
    auto pages = navigationPages(n, &roots);
    tabs.setViewControllers(pages);
    EXPECT_EQ(int(tabs.tabBar()->subviews().size()), TabBarController::kMaxVisibleTabs);
    EXPECT_EQ(int(tabs.moreListViewControllers().size()), n - TabBarController::kMaxVisibleTabs + 1);
    EXPECT_EQ(tabs.tabBar()->viewWithTag(TabBarController::kMaxVisibleTabs - 1)->accessibleText(), "More");
    for (int i = 0; i < n; ++i)
        EXPECT_EQ(tabs.isInMoreList(i), i >= TabBarController::kMaxVisibleTabs - 1) << i;

    // Selecting a page of the list lends its stack to the More navigation controller.
    const int boxed = n - 1;
    auto* boxedNav = static_cast<NavigationController*>(pages[size_t(boxed)]);
    tabs.setSelectedIndex(boxed);
    EXPECT_EQ(tabs.selectedViewController(), boxedNav);
    EXPECT_TRUE(boxedNav->viewControllers().empty());
    NavigationController* more = tabs.moreNavigationController();
    EXPECT_EQ(more->topViewController(), roots[size_t(boxed)]);
    EXPECT_EQ(roots[size_t(boxed)]->view()->window(), window.get());

    // Another page of the list takes its place; the first gets its stack back.
    tabs.setSelectedIndex(boxed - 1);
    EXPECT_EQ(boxedNav->viewControllers(), std::vector<ViewController*>{roots[size_t(boxed)]});
    EXPECT_EQ(more->topViewController(), roots[size_t(boxed - 1)]);

    // A page with its own tab: the More navigation controller leaves the screen.
    tabs.setSelectedIndex(0);
    EXPECT_EQ(static_cast<NavigationController*>(pages[size_t(boxed - 1)])->viewControllers().size(), 1u);
    EXPECT_EQ(more->viewControllers().size(), 1u);
    EXPECT_EQ(more->view()->window(), nullptr);
    EXPECT_TRUE(uitest::isShown(roots[0]->view()));

    // The More tab opens the first page of the list.
    ASSERT_TRUE(uitest::tap(tabs.tabBar()->viewWithTag(TabBarController::kMaxVisibleTabs - 1)));
    EXPECT_EQ(tabs.selectedIndex(), TabBarController::kMaxVisibleTabs - 1);
    EXPECT_EQ(more->topViewController(), roots[size_t(TabBarController::kMaxVisibleTabs - 1)]);

    // Replacing the pages hands the lent stack back first.
    auto* lent = static_cast<NavigationController*>(pages[size_t(TabBarController::kMaxVisibleTabs - 1)]);
    tabs.setViewControllers({pages[0], lent});
    EXPECT_EQ(lent->viewControllers().size(), 1u);
    window->setRootViewController(nullptr);
}

TEST(ViewControllerRegistryTest, MakesControllersByClassName)
{
    using namespace platform::ui::registry;
    EXPECT_EQ(createController("NoSuchController"), nullptr);
    registerClass("TitledController", [] {
        auto* vc = new ViewController;
        vc->setTitle("made");
        return vc;
    });
    EXPECT_FALSE(registerClassIfAbsent("TitledController", [] { return new ViewController; }));
    std::unique_ptr<ViewController> made(createController("TitledController"));
    ASSERT_TRUE(made);
    EXPECT_EQ(made->title(), "made");
    EXPECT_TRUE(registeredClasses().contains("TitledController"));
    unregisterClass("TitledController");
    EXPECT_FALSE(hasClass("TitledController"));

    // A registration does not outlive the program's reset, so a page class
    // that one client registered is not made by a later one.
    registerClass("TitledController", [] { return new ViewController; });
    platform::shutdown::runAll();
    EXPECT_FALSE(hasClass("TitledController"));
}
