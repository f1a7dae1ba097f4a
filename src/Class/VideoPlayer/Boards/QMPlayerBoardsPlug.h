#pragma once
// Plugs the boards of this folder (the navigation bar with its two lists,
// the singing-contest mode and the music-album slideshow) into the tablet
// player screen's board makers, when that screen is part of the build, and
// makes the album slideshow the player screen's slideshow.
//
// Main thread only.

namespace QMPlayerBoards {
// Installs the makers; answers false when the tablet screen is not built
// (the slideshow is registered with the library screen either way).
bool installTabletBoards();
} // namespace QMPlayerBoards
