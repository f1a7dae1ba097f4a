#pragma once
// A tab bar controller: pages side by side, one shown at a time above a tab
// bar of their titles. Selecting a page (by the bar or in code) swaps the
// views and tells the pages that they appear and disappear; the delegate may
// refuse a selection made on the bar. Subclasses may hide the bar and draw
// their own.
#include "platform/ui/ViewController.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {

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

    // The bar along the bottom: one button a page, tagged with its index.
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

private:
    void show(int index);
    void rebuildBar();
    void barTapped(int index);
    Rect contentFrame() const;

    std::vector<QPointer<ViewController>> m_pages;
    int m_selected = -1;
    View* m_container = nullptr;
    View* m_bar = nullptr;
    bool m_tabBarHidden = false;
    WeakRef<TabBarControllerDelegate> m_delegate;
};

} // namespace platform::ui
