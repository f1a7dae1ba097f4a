/*
 * Puts a new page on screen in two steps: the caller asks a strategy for the controller to open
 * on, then hands that controller back together with the page. The push strategy acts at once, the
 * present strategy through the shared scheduler, and a kind number selects between them. The page
 * stays in a unique_ptr until the push or present call, so an early return releases it.
 */
#include "modules/ActionCenter/ActionCenter/ActionProcessors.h"

#include "modules/ActionCenter/ActionCenter/ActionAssistance.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/NavigationController.h"

#include <QPointer>

using platform::ui::NavigationController;
using platform::ui::ViewController;

namespace {

// The controller itself when it is a navigation controller, else the one it is on.
NavigationController* actionProcessorsNavigation(ViewController* controller)
{
    if (!controller)
        return nullptr;
    if (auto* nav = qobject_cast<NavigationController*>(controller))
        return nav;
    return controller->navigationController();
}

} // namespace

ViewController* APNoHierarchyAndPush::perpareOpeningWithHelpFrom(ActionAssistance* assistant)
{
    if (!assistant)
        return nullptr;
    assistant->closeAllDialogs();
    ViewController* top = assistant->topViewController();
    // Closing the front controller uncovers another one, so the top has to be looked up again
    // before it is judged. This is done once, not repeated down the stack.
    if (top && (!top->parentViewController() || top->presentingViewController())) {
        assistant->closeViewController(top);
        top = assistant->topViewController();
    }
    // Null tells the caller that no navigation stack can be reached from the top.
    return actionProcessorsNavigation(top) ? top : nullptr;
}

void APNoHierarchyAndPush::doOpen(std::unique_ptr<ViewController> page, ViewController* on,
                                  ActionAssistance* assistant)
{
    if (!page || !on)
        return;
    NavigationController* nav = actionProcessorsNavigation(on);
    // When the prepared controller is on no navigation stack, the stack of the current top serves
    // instead.
    if (!nav && assistant)
        nav = actionProcessorsNavigation(assistant->topViewController());
    if (nav)
        nav->pushViewController(page.release(), true);
}

ViewController* APNoHierarchyAndPresent::perpareOpeningWithHelpFrom(ActionAssistance* assistant)
{
    if (!assistant)
        return nullptr;
    assistant->closeAllDialogs();
    return assistant->prepareToPresentNewViewController();
}

void APNoHierarchyAndPresent::doOpen(std::unique_ptr<ViewController> page, ViewController* on, ActionAssistance*)
{
    if (!page || !on)
        return;
    // Held here until it is presented or dropped with the call.
    auto held = std::make_shared<std::unique_ptr<ViewController>>(std::move(page));
    // The presenter may be destroyed during the delay; the QPointer then reads null and the page
    // is dropped.
    QPointer<ViewController> presenter(on);
    // The shared_ptr around the unique_ptr keeps this lambda copyable, which a directly captured
    // unique_ptr would prevent.
    platform::Scheduler::shared().schedule(
        kPresentDelay,
        [held, presenter] {
            if (presenter && !presenter->presentedViewController() && *held)
                presenter->presentViewController(std::move(*held), true);
        },
        m_guard.ref());
}

ActionProcessor* ActionProcessors::actionProcessorForPadWithAction(int kind)
{
    switch (kind) {
    case 0:
    case 1:
    case 20:
    case 22:
        return &m_push;
    case 21:
    case 24:
    case 25:
        return &m_present;
    default:
        return nullptr;
    }
}
