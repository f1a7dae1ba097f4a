#pragma once
// Between tests of screens: alerts and sheets a test left on the screen.
namespace platform::ui {
class Screen;
}

namespace platform::ui::uitest {

// Closes every alert and sheet still on the screen at once, with its
// overlay window, telling no one: one a test left open, or left closing
// (its fade runs on the clock of the test that began it), would cover the
// next test's screen and be found among its views.
void closeOverlayPanels(Screen* screen = nullptr);

} // namespace platform::ui::uitest
