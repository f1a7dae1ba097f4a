#pragma once
// What a host view of inline play keeps for the player screen (the screen
// shown in it, the page that owns it, and the full-screen window's
// bookkeeping), and the host view's part in going full screen and back: the
// screen moves into a second window over the main one and returns.
//
// The tablet's screen here is landscape by nature, so the full-screen window
// needs no rotation (`fullScreenTransform` is the identity); the rotated
// mapping of a portrait-natured screen is kept as `inlinePlayerViewRect` for
// the orientations that need it.
//
// Main thread only.
#include "platform/ui/Geometry.h"

namespace platform::ui {
class View;
class ViewController;
class Window;
} // namespace platform::ui

class QMVideoPlayerViewController;

namespace QMVideoPlayerHostView {

QMVideoPlayerViewController* videoPlayerViewController(const platform::ui::View* host);
void setVideoPlayerViewController(platform::ui::View* host, QMVideoPlayerViewController* controller);
// The page owning the host view; set by the page before it asks for inline play.
platform::ui::ViewController* parentViewController(const platform::ui::View* host);
void setParentViewController(platform::ui::View* host, platform::ui::ViewController* page);
platform::ui::Window* playerWindow(const platform::ui::View* host);
platform::ui::Window* originWindow(const platform::ui::View* host);
int originOrientation(const platform::ui::View* host);

// The host's rectangle `inWindow` (window coordinates) in the coordinates of
// a full-screen view rotated for the status-bar orientation, in a player
// window of `playerWindow` size: orientations 2 and 3 give (y, W − w − x, h, w),
// 1 and 4 give (H − h − y, x, h, w), any other the rectangle unchanged.
platform::ui::Rect inlinePlayerViewRect(const platform::ui::Rect& inWindow, platform::ui::Size playerWindow,
                                        int orientation);
// The host's rectangle in the full-screen view's coordinates.
platform::ui::Rect getInlinePlayerViewRect(const platform::ui::View* host);

// The turn the full-screen view needs for a status-bar orientation: none on
// this landscape screen, whatever the orientation.
platform::ui::Transform fullScreenTransform(int orientation);

// Moves the controller's view into a new full-screen window (made key), and
// follows, while that window exists, the device's orientation, the
// application becoming active and other windows taking key status.
void registerModelPlayerViewController(platform::ui::View* host, QMVideoPlayerViewController* controller);
// Returns the controller's view to the host and the main window to key.
void removeModelPlayerViewController(platform::ui::View* host, QMVideoPlayerViewController* controller);
// The device turned: a new landscape status-bar orientation is kept and the
// page's origin mended; on systems before 6.0 the full-screen view also
// turns, over a black window, to the new orientation.
void deviceOrientationDidChange(platform::ui::View* host);
// While full screen hides the status bar, the owning page (unless it lays
// itself out under the status bar) keeps its origin below it.
void rectifyParentViewControllerOrigin(platform::ui::View* host);
// The application became active: 0.1 s later the full-screen window is key
// again and what the controller presents is presented again in it.
void appsDidEnterForground(platform::ui::View* host);
// Another window took key status: the full-screen window takes it back on
// the next pass of the main loop.
void playerWindowDidResignKey(platform::ui::View* host);
// Empty: the controller is about to return from full screen to this host.
void videoPlayerWillMoveToPlayerView(platform::ui::View* host);
// The screen has ended showing in this host: the page is forgotten.
void videoPlayerDidEndShow(platform::ui::View* host);

} // namespace QMVideoPlayerHostView
