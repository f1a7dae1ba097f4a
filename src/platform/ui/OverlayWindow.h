#pragma once
// A full-screen window for overlays (alerts, sheets, popovers) above every
// other window. Touches that reach none of its views fall through to the
// windows below, so a backdrop decides which touches the overlay takes.
#include "platform/ui/Window.h"

namespace platform::ui {

class OverlayWindow : public Window {
    Q_OBJECT
public:
    explicit OverlayWindow(double level = WindowLevelAlert);
    View* hitTest(Point point, const Event* event = nullptr) override;
    // Shows the overlay without taking the key window from the page below.
    void showAbove();
};

} // namespace platform::ui
