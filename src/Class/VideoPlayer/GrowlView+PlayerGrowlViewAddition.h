#pragma once
// The player's toasts: placed in the window the player shows in (the
// full-screen window of an inline player that went full screen, else the
// application's window, else the key window) and given the player's look.
// A player toast belongs to the page the player shows on (the page around
// an inline player, else the player's own screen) and goes with it.
//
// Main thread only.
#include "modules/Utility/Classes/GrowlView/GrowlView.h"

class QMVideoPlayerViewController;

namespace PlayerGrowlViewAddition {

// The view a player toast belongs to.
platform::ui::View* getPlayerGrowlViewSuperView();
// The page the player shows on, null while no player shows.
platform::ui::ViewController* getPlayerGrowlViewPage();
// The page `player` shows on: the page around it when inline, else the
// player itself; null for none.
platform::ui::ViewController* pageOfPlayer(QMVideoPlayerViewController* player);
// A toast on that view, belonging to that page, not yet shown.
GrowlView* createPlayerGrowlView();
// The gesture toast: icon, 0.6 s, animated both ways, at least 150 x 130 points.
GrowlView* createPlayerGestureGrowlViewWithMessage(const QString& message, platform::ui::View* icon);
// An ordinary player toast: animated on showing only.
GrowlView* createPlayerGrowlViewWithMessage(const QString& message, platform::ui::View* icon, double duration);

// Create and queue.
GrowlView* showPlayerGrowlViewWithMessage(const QString& message);
GrowlView* showPlayerGrowlViewWithMessage(const QString& message, platform::ui::View* icon);
GrowlView* showPlayerGrowlViewWithMessage(const QString& message, double duration);
GrowlView* showPlayerGrowlViewWithMessage(const QString& message, platform::ui::View* icon, double duration);
GrowlView* showPlayerGestureGrowlViewWithMessage(const QString& message, platform::ui::View* icon);

} // namespace PlayerGrowlViewAddition
