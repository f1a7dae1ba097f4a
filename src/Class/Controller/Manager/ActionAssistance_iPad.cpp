/*
 * Finds pages by starting at the selected tab and working inwards. frontBase() chooses between
 * that tab and the personal centre, and the lookups for the top and bottom page build on its
 * answer. Opening a page runs through prepareToPresentNewViewController(), which clears the screen
 * first and returns the page whose navigation controller takes the push. A missing tab bar or
 * selection travels through these lookups as null.
 */
#include "Class/Controller/Manager/ActionAssistance_iPad.h"

#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "modules/Utility/Classes/M9/ShownInstances.h"
#include "platform/ui/NavigationController.h"

using namespace platform::ui;

ViewController* ActionAssistance_iPad::currentSelectedTab()
{
    STTabBarController* bar = m_services ? m_services->tabBarController() : nullptr;
    return bar ? bar->getSelectedViewController() : nullptr;
}

ViewController* ActionAssistance_iPad::frontBase()
{
    ViewController* selected = currentSelectedTab();
    if (!selected)
        return nullptr;
    // The header bar is looked for on the first page of the tab's stack, so the personal centre is
    // found even when other pages lie above that one.
    ViewController* page = selected;
    if (auto* nav = qobject_cast<NavigationController*>(selected); nav && !nav->viewControllers().empty())
        page = nav->viewControllers().front();
    if (auto* base = dynamic_cast<VideoPlayBaseController*>(page))
        if (_QVHeaderBar* bar = base->headerBar(); bar && bar->personalCenterController())
            if (ViewController* pc = m_services->personalCenterViewController())
                return pc;
    return selected;
}

ViewController* ActionAssistance_iPad::topViewController()
{
    ViewController* base = frontBase();
    if (!base)
        return nullptr;
    // The base may itself be a navigation controller or a page inside one; with neither, the base
    // is the top page.
    NavigationController* nav = qobject_cast<NavigationController*>(base);
    if (!nav)
        nav = base->navigationController();
    return nav ? nav->visibleViewController() : base;
}

void ActionAssistance_iPad::closeViewController(ViewController* controller)
{
    if (!controller)
        return;
    // A detail page closes itself without animation, and the shared player is destroyed through
    // the services. Any other controller is left alone.
    if (auto* detail = dynamic_cast<DetailPageRole*>(controller))
        detail->closeWithAnimation(false);
    else if (m_services && m_services->isPlayerController(controller))
        m_services->destroyPlayer();
}

ViewController* ActionAssistance_iPad::prepareToPresentNewViewController()
{
    // The player goes before the lookup, so the page in front is determined without it.
    if (m_services && m_services->isPlayerShown())
        m_services->destroyPlayer();
    ViewController* top = topViewController();
    if (!top)
        return nullptr;
    // Moves from the visible page to the top of its stack, which is the page checked for a
    // presented one below. This can give null, hence the second test.
    if (NavigationController* nav = top->navigationController())
        top = nav->topViewController();
    // Dismissed without animation.
    if (top && top->presentedViewController())
        top->dismissViewControllerAnimated(false);
    return top;
}

void ActionAssistance_iPad::pushNewViewController(ViewController* controller)
{
    ViewController* from = prepareToPresentNewViewController();
    // Without a page in front, or when that page has no navigation controller, nothing is pushed.
    if (from && from->navigationController())
        from->navigationController()->pushViewController(controller, true);
}

void ActionAssistance_iPad::closeAllDialogs()
{
    ShownInstances::Alerts::dismissShownInstancesAnimated(false, false);
}

ViewController* ActionAssistance_iPad::bottomViewControllerInHeirachy()
{
    ViewController* base = frontBase();
    auto* nav = qobject_cast<NavigationController*>(base);
    if (!nav && base)
        nav = base->navigationController();
    // The first page of the stack, or the base itself when there is no stack or it is empty; null
    // when no tab is selected.
    return nav && !nav->viewControllers().empty() ? nav->viewControllers().front() : base;
}
