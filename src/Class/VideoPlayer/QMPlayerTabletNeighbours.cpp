#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"

#include "Class/VideoPlayer/Boards/QMPlayerBoardsPlug.h"
#include "Class/VideoPlayer/QMPlayerControlPanelPlug.h"

QMPlayerTabletServices& QMPlayerTabletServices::shared()
{
    static QMPlayerTabletServices services;
    return services;
}

void QMPlayerTabletServices::reset()
{
    setShell(nullptr);
    setUserCenterRequests(nullptr);
    setAdvertManager(nullptr);
    m_adverts = {};
    m_detailPage = {};
    m_controls = QMPlayerControlPanels::tabletControls();
    m_boards = QMPlayerBoards::tabletBoards();
}
