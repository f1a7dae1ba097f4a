/*
 * Makes the default control panel and boards factories for the tablet player, building a new
 * shared object from the tablet set on every call.
 */
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"

#include "Class/VideoPlayer/Boards/QMPlayerBoardsPlug.h"
#include "Class/VideoPlayer/QMPlayerControlPanelPlug.h"

std::shared_ptr<QMPlayerControlPanelFactory> QMPlayerControlPanelFactory::makeDefault()
{
    return std::make_shared<QMPlayerControlPanelFactory>(QMPlayerControlPanels::tabletControls());
}

std::shared_ptr<QMPlayerBoardsFactory> QMPlayerBoardsFactory::makeDefault()
{
    return std::make_shared<QMPlayerBoardsFactory>(QMPlayerBoards::tabletBoards());
}
