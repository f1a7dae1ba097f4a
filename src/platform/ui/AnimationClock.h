#pragma once
// What a running animation gives at the platform clock's current time. On
// the test clock the screen shows end values at once, so tests that follow a
// fade or a move step by step ask here while they advance virtual time.
namespace platform::ui {

class View;

// The view's alpha as its running animations interpolate it now.
double animatedAlphaOnClock(const View* view);

} // namespace platform::ui
