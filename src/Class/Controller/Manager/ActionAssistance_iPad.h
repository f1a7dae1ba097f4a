#pragma once
// The tablet's assistant of the action-URL layer: it finds the page in front
// (the personal centre's when that is open over the selected channel) and
// clears the way before the layer opens a new page: it destroys the shared
// player and dismisses what the front page presents. It has no state of its
// own; what it needs of the application comes through its services. Main
// thread only.
#include "modules/ActionCenter/ActionCenter/ActionAssistance.h"

namespace platform::ui {
class ViewController;
}
class STTabBarController;

// What the assistant needs of the application: the root tab bar, the
// personal centre singleton and the shared player screen.
class ActionAssistanceServices {
public:
    virtual ~ActionAssistanceServices() = default;
    virtual STTabBarController* tabBarController() = 0;
    virtual platform::ui::ViewController* personalCenterViewController() = 0;
    virtual bool isPlayerShown() = 0;
    // Destroys the shared player without completion.
    virtual void destroyPlayer() = 0;
    // Whether the controller is the shared player screen.
    virtual bool isPlayerController(platform::ui::ViewController* controller) = 0;
};

class ActionAssistance_iPad : public ActionAssistance {
public:
    explicit ActionAssistance_iPad(ActionAssistanceServices* services) : m_services(services) {}

    platform::ui::ViewController* topViewController() override;
    void closeViewController(platform::ui::ViewController* controller) override;
    platform::ui::ViewController* prepareToPresentNewViewController() override;
    void pushNewViewController(platform::ui::ViewController* controller) override;
    void closeAllDialogs() override;
    platform::ui::ViewController* currentSelectedTab() override;
    platform::ui::ViewController* bottomViewControllerInHeirachy() override;

private:
    // The selected page, or the personal centre when its header bar has it open.
    platform::ui::ViewController* frontBase();
    ActionAssistanceServices* m_services;
};
