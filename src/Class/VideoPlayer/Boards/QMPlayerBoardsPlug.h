#pragma once
// Plugs the boards of this folder (the navigation bar with its two lists,
// the singing-contest mode and the music-album slideshow) into the tablet
// player screen's board makers, and makes the album slideshow the player
// screen's slideshow.
//
// Main thread only.
#include "Class/VideoPlayer/QMPlayerBoardsInterface.h"

namespace QMPlayerBoards {
// The makers of the navigation bar and the contest mode (the tablet
// screen's neighbours' defaults).
QMPlayerBoardsFactory tabletBoards();
// Installs the slideshow (the makers are the default of their slot).
void installTabletBoards();
} // namespace QMPlayerBoards
