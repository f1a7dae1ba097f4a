#pragma once
// Opening strategies of the action layer: how a new page gets on screen.
// Preparing closes the dialogs and finds the controller the page will be
// opened on; opening pushes or presents it there. The manager owns one
// strategy of each kind. Main thread only.
#include "platform/foundation/Guard.h"

#include <memory>

namespace platform::ui {
class ViewController;
}
class ActionAssistance;

class ActionProcessor {
public:
    virtual ~ActionProcessor() = default;
    // The controller on which the new page will be opened, or null.
    virtual platform::ui::ViewController* perpareOpeningWithHelpFrom(ActionAssistance* assistant) = 0;
    // Opens the page on that controller; a page that cannot be opened is released.
    virtual void doOpen(std::unique_ptr<platform::ui::ViewController> page, platform::ui::ViewController* on,
                        ActionAssistance* assistant) = 0;
};

// Pushes the new page onto a navigation stack. Preparing closes the front
// controller first when it stands alone or is presented (a detail page, the
// player), so the page lands on the stack below.
class APNoHierarchyAndPush : public ActionProcessor {
public:
    platform::ui::ViewController* perpareOpeningWithHelpFrom(ActionAssistance* assistant) override;
    void doOpen(std::unique_ptr<platform::ui::ViewController> page, platform::ui::ViewController* on,
                ActionAssistance* assistant) override;
};

// Presents the new page, 0.4 s after the way was cleared (the player closed,
// whatever the front page presented dismissed), unless the controller
// presents something again by then.
class APNoHierarchyAndPresent : public ActionProcessor {
public:
    static constexpr double kPresentDelay = 0.4;
    platform::ui::ViewController* perpareOpeningWithHelpFrom(ActionAssistance* assistant) override;
    void doOpen(std::unique_ptr<platform::ui::ViewController> page, platform::ui::ViewController* on,
                ActionAssistance* assistant) override;

private:
    platform::Guard m_guard;
};

// The tablet's strategy of each opening kind.
class ActionProcessors {
public:
    // Kinds 0, 1, 20 and 22 push; 21, 24 and 25 present; any other kind has none.
    ActionProcessor* actionProcessorForPadWithAction(int kind);

private:
    APNoHierarchyAndPush m_push;
    APNoHierarchyAndPresent m_present;
};
