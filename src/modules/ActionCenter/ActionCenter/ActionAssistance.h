#pragma once
// What the action layer asks of the application shell to open a page: the
// page in front, closing a page or the dialogs, and the controller a new
// page is presented from. The shell's implementation knows the tab bar,
// the navigation stacks and the dialogs. Main thread only.
#include <QtGlobal>

namespace platform::ui {
class ViewController;
}

class ActionAssistance {
public:
    virtual ~ActionAssistance() = default;
    virtual platform::ui::ViewController* topViewController() = 0;
    virtual void closeViewController(platform::ui::ViewController* controller) = 0;
    virtual platform::ui::ViewController* prepareToPresentNewViewController() = 0;
    virtual void pushNewViewController(platform::ui::ViewController* controller) = 0;
    virtual void closeAllDialogs() = 0;
    // The tabs the layer may switch between; the tablet has no such list.
    virtual bool hasAvailableTabs() const { return false; }
    virtual platform::ui::ViewController* currentSelectedTab() = 0;
    virtual void switchToTab(int index) { Q_UNUSED(index); }
    // The controller at the bottom of the front hierarchy; the tablet
    // answers its front page's root.
    virtual platform::ui::ViewController* bottomViewControllerInHeirachy() = 0;
};
