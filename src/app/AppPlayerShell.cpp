/*
 * Answers what the player asks about the application around it. The delegate and its root tab bar
 * are looked up at the time of each request and nothing is stored, so a call made before either
 * exists answers null or false or has no effect.
 */
#include "AppPlayerShell.h"

#include "AppPersonalCenter.h"
#include "QViPadAppDelegate.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Controller/viewController/WebPages/WebViewController.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"

using namespace platform::ui;

namespace {

STTabBarController* appPlayerShellTabBar()
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    return app ? app->tabBarController() : nullptr;
}

} // namespace

Window* AppPlayerShell::window() const
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    return app ? app->window() : nullptr;
}

ViewController* AppPlayerShell::tabBarController() const
{
    return appPlayerShellTabBar();
}

bool AppPlayerShell::isMoreNavigationController() const
{
    STTabBarController* bar = appPlayerShellTabBar();
    return bar && bar->isMoreNavigationController();
}

void AppPlayerShell::restoreSelectedPageStack()
{
    STTabBarController* bar = appPlayerShellTabBar();
    ViewController* page = bar ? bar->getSelectedViewController() : nullptr;
    if (!page)
        return;
    // The stack that holds the page (the More list's when the page was lent
    // to it), else the selected tab's own.
    NavigationController* nav = page->navigationController();
    // The fallback decides whether anything is pushed. A page with a stack keeps it, so the
    // comparison below finds both equal and leaves it alone. A page without one takes the selected
    // tab's stack; null then differs from it, and the page is pushed.
    if (!nav)
        nav = qobject_cast<NavigationController*>(bar->selectedViewController());
    if (!nav)
        return;
    // A detail page opened from the page belongs to the same stack and
    // stays with it.
    if (page->navigationController() != nav)
        nav->pushViewController(page, false);
}

void AppPlayerShell::dismissCurrentPopover()
{
    // The current popover is recorded by AppPersonalCenterShell, not by the interface, so another
    // installed shell leaves nothing to dismiss.
    if (const auto shell = std::dynamic_pointer_cast<AppPersonalCenterShell>(platform::service<PersonalCenterShell>()))
        shell->dismissCurrentPopover();
}

void AppPlayerShell::showLoginViewWithController(ViewController* controller, View* view, const QString& description)
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    if (!app)
        return;
    // When no view is given, the controller is replaced together with it, even if the caller named
    // one, so that the two belong together. Without a tab bar the null view is passed on.
    if (!view && app->tabBarController()) {
        controller = app->tabBarController();
        view = controller->view();
    }
    app->showLoginViewWithController(controller, view, description);
}

void AppPlayerShell::CannotConnectToQumaVideoAlert()
{
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->CannotConnectToQumaVideoAlert();
}

void AppPlayerShell::presentWebPage(const QString& address)
{
    STTabBarController* bar = appPlayerShellTabBar();
    if (!bar)
        return;
    std::unique_ptr<WebViewController> page(WebViewController::withAddrSwitch(true, true));
    // Ownership moves to the tab bar controller in the next step and leaves page empty, so this
    // plain pointer is kept for opening the address afterwards.
    WebViewController* shown = page.get();
    bar->presentViewController(std::move(page), true);
    shown->openUrl(address);
}

void AppPlayerScreen::pauseSharedPlayer()
{
    QMVideoPlayerViewController_iPad::sharedPlayerPause();
}

bool AppRelativeChannels::hasRelativeChannelWithCatecode(int code) const
{
    STTabBarController* bar = appPlayerShellTabBar();
    return bar && bar->hasRelativeChannelWithCatecode(code);
}
