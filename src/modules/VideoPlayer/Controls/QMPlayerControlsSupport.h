#pragma once
// What the player's control views read of the shared player screen: the
// edition's shared controller, its play manager and whether it plays in the
// singing-contest mode.
//
// Main thread only.
#include "modules/VideoPlayer/QMPlayerVideoManager.h"

class QMVideoPlayerViewController;
class QMPlayerDataManager;

namespace QMPlayerControls {

// The play-type bit of the singing-contest mode.
inline constexpr int kContestModeType = 0x100;

// The shared controller of the device's edition (null when none is registered).
QMVideoPlayerViewController* sharedPlayer();
// The play request of the shared controller (null without one).
QMPlayerDataManager* playRequest();
// The play-request manager behind it, when the request is one (null otherwise).
QMPlayerVideoManager* playManager();
bool isContestMode();
// Whether the manager has the key of a member video (YES without a manager).
bool isAuthenticatedVideo();
// The seconds text "hh:mm:ss" of the controls.
QString stringFromTime(double seconds);

} // namespace QMPlayerControls
