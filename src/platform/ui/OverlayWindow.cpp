/*
 * Covers the main screen, which must exist by then, and lets touches that hit only the window
 * itself pass on.
 */
#include "platform/ui/OverlayWindow.h"

#include "platform/ui/Screen.h"

namespace platform::ui {

OverlayWindow::OverlayWindow(double level) : Window(Screen::mainScreen()->bounds())
{
    setWindowLevel(level);
    setBackgroundColor(QColor());
}

View* OverlayWindow::hitTest(Point point, const Event* event)
{
    View* hit = Window::hitTest(point, event);
    return hit == this ? nullptr : hit;
}

void OverlayWindow::showAbove()
{
    // Read before this window becomes key, so that the role can be handed back.
    Window* key = Window::keyWindow();
    makeKeyAndVisible();
    if (key && key != this)
        key->makeKeyWindow();
}

} // namespace platform::ui
