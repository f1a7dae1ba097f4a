#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"

#include "Class/VideoPlayer/Boards/QMPlayerBoardsPlug.h"
#include "Class/VideoPlayer/QMPlayerControlPanelPlug.h"
#include "platform/foundation/Scheduler.h"

void ASAdvertManager::startRequestInitADPic()
{
    platform::Scheduler::shared().schedule(0, [this] {
        if (ASAdvertInitPicDelegate* delegate = initPicDelegate())
            delegate->requestInitADItemFailed();
    }, m_defaultGuard.ref());
}

std::shared_ptr<QMPlayerControlPanelFactory> QMPlayerControlPanelFactory::makeDefault()
{
    return std::make_shared<QMPlayerControlPanelFactory>(QMPlayerControlPanels::tabletControls());
}

std::shared_ptr<QMPlayerBoardsFactory> QMPlayerBoardsFactory::makeDefault()
{
    return std::make_shared<QMPlayerBoardsFactory>(QMPlayerBoards::tabletBoards());
}
