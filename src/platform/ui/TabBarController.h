#pragma once
// A tab bar controller: pages side by side, one shown at a time above a tab
// bar of their titles. Selecting a page (by the bar or in code) swaps the
// views and tells the pages that they appear and disappear; the delegate may
// refuse a selection made on the bar. Subclasses may hide the bar and draw
// their own.
//
// The bar holds at most kMaxVisibleTabs tabs. With more pages than that, the
// first kMaxVisibleTabs - 1 keep their tabs and the rest form the More list:
// a page of that list is shown inside the More navigation controller. When
// such a page is a navigation controller, its whole stack moves into the
// More navigation controller while it is selected (the page itself then
// holds no controllers) and moves back when another page is selected.
#include "platform/ui/ViewController.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {

class NavigationController;
class TabBarController;
class View;

class TabBarControllerDelegate {
public:
    virtual ~TabBarControllerDelegate() = default;
    virtual bool tabBarControllerShouldSelectViewController(TabBarController* tabs, ViewController* vc)
    {
        Q_UNUSED(tabs); Q_UNUSED(vc); return true;
    }
    virtual void tabBarControllerDidSelectViewController(TabBarController* tabs, ViewController* vc)
    {
        Q_UNUSED(tabs); Q_UNUSED(vc);
    }
};

class TabBarController : public ViewController {
    Q_OBJECT
public:
    static constexpr double kTabBarHeight = 49;
    // Tabs the bar shows before the last pages move into the More list.
    static constexpr int kMaxVisibleTabs = 8;

    TabBarController();
    ~TabBarController() override;

    // Pages without an owner become owned by the tab bar controller.
    void setViewControllers(const std::vector<ViewController*>& controllers, bool animated = false);
    std::vector<ViewController*> viewControllers() const;
    ViewController* selectedViewController() const;
    void setSelectedViewController(ViewController* controller);
    // -1 when there are no pages.
    int selectedIndex() const { return m_selected; }
    void setSelectedIndex(int index);

    // The navigation controller that shows the pages of the More list (made
    // on first use; its root is the More list's own page).
    NavigationController* moreNavigationController();
    // Whether the page at `index` lives in the More list.
    bool isInMoreList(int index) const;
    // Pages of the More list, in order.
    std::vector<ViewController*> moreListViewControllers() const;

    // The bar along the bottom: one button a tab, tagged with its page's index
    // (the More tab with the index of the first page of the More list).
    View* tabBar();
    bool isTabBarHidden() const { return m_tabBarHidden; }
    // A hidden bar leaves the whole view to the pages.
    void setTabBarHidden(bool hidden);
    void setDelegate(TabBarControllerDelegate* delegate, QObject* guard = nullptr) { m_delegate.set(delegate, guard); }
    TabBarControllerDelegate* delegate() const { return m_delegate.get(); }

    void loadView() override;
    void viewDidLoad() override;

protected:
    std::vector<ViewController*> appearanceChildren() const override;
    // Where the pages sit in the controller's view (`bounds`): by default all
    // of it above the bar, or all of it when the bar is hidden.
    virtual Rect pageAreaFrame(const Rect& bounds, bool barHidden) const;

private:
    void show(int index);
    // The controller whose view stands for the page: the More navigation
    // controller for a navigation page of the More list.
    ViewController* shownController(int index) const;
    void moveStackIntoMore(int index);
    void moveStackBackFromMore();
    void rebuildBar();
    void releaseDetachedBar();
    void barTapped(int index);
    Rect contentFrame() const;

    std::vector<QPointer<ViewController>> m_pages;
    int m_selected = -1;
    // Both live in the controller's view; they read null once it is unloaded.
    QPointer<View> m_container;
    // The controller owns its bar even when the bar is taken out of its view.
    QPointer<View> m_bar;
    bool m_tabBarHidden = false;
    WeakRef<TabBarControllerDelegate> m_delegate;
    QPointer<NavigationController> m_moreNavigation;
    // The page whose stack sits in the More navigation controller.
    QPointer<ViewController> m_pageInMore;
};

} // namespace platform::ui
