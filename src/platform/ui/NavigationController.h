#pragma once
// A navigation controller: a stack of controllers, the top one shown below
// a navigation bar. Pushing and popping slide the views and tell the
// controllers that they appear and disappear, in the toolkit's order: the
// leaving one's viewWillDisappear, the coming one's viewWillAppear, then
// viewDidDisappear and viewDidAppear once the move is over.
#include "platform/ui/ViewController.h"
#include "platform/ui/WeakRef.h"

#include <memory>

namespace platform::ui {

class NavigationBar;
class NavigationController;

class NavigationControllerDelegate {
public:
    virtual ~NavigationControllerDelegate() = default;
    virtual void willShowViewController(NavigationController* nav, ViewController* vc, bool animated)
    {
        Q_UNUSED(nav); Q_UNUSED(vc); Q_UNUSED(animated);
    }
    virtual void didShowViewController(NavigationController* nav, ViewController* vc, bool animated)
    {
        Q_UNUSED(nav); Q_UNUSED(vc); Q_UNUSED(animated);
    }
};

class NavigationController : public ViewController {
    Q_OBJECT
public:
    // The root controller is owned by the navigation controller.
    explicit NavigationController(ViewController* root = nullptr);
    ~NavigationController() override;

    // A pushed controller is owned by the navigation controller unless it
    // already has an owner (a QObject parent); popped controllers it owns are
    // deleted once the pop is over.
    void pushViewController(ViewController* controller, bool animated);
    ViewController* popViewControllerAnimated(bool animated);
    std::vector<ViewController*> popToRootViewControllerAnimated(bool animated);
    std::vector<ViewController*> popToViewController(ViewController* controller, bool animated);
    void setViewControllers(const std::vector<ViewController*>& controllers, bool animated = false);
    std::vector<ViewController*> viewControllers() const;
    ViewController* topViewController() const;
    ViewController* visibleViewController() const;

    NavigationBar* navigationBar();
    bool isNavigationBarHidden() const { return m_barHidden; }
    void setNavigationBarHidden(bool hidden, bool animated = false);
    void setDelegate(NavigationControllerDelegate* delegate, QObject* guard = nullptr);
    NavigationControllerDelegate* delegate() const;
    bool isTransitioning() const { return m_transitioning; }

    void loadView() override;
    void viewDidLoad() override;

protected:
    std::vector<ViewController*> appearanceChildren() const override;

private:
    void transition(ViewController* from, ViewController* to, bool pushing, bool animated,
                    std::vector<QPointer<ViewController>> released);
    Rect contentFrame() const;
    void adopt(ViewController* vc);
    void syncBar();

    std::vector<QPointer<ViewController>> m_stack;
    // Parts of the view: gone with it when it is unloaded.
    QPointer<NavigationBar> m_bar;
    QPointer<View> m_container;
    bool m_barHidden = false;
    bool m_transitioning = false;
    WeakRef<NavigationControllerDelegate> m_delegate;
};

} // namespace platform::ui
