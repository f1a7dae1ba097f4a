#include "Class/VideoPlayer/Boards/QMPlayerBoardsHost.h"

#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/VideoPlayer/QMPlayerDataManager.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"

namespace {
platform::GuardedPtr<QMPlayerBoardsHost> g_toastHost;
}

QMPlayerVideoManagerPtr QMPlayerBoardsHost::playerVideoManager()
{
    return QMPlayerBoards::managerOf(playerViewController());
}

void QMPlayerBoardsHost::showPlayerGrowlViewWithMessage(const QString& message)
{
    GrowlView::showMessage(message, true);
}

QMPlayerVideoManagerPtr QMPlayerBoards::managerOf(const QMVideoPlayerViewController* player)
{
    if (!player)
        return nullptr;
    const auto request = std::dynamic_pointer_cast<QMPlayerVideoManagerRequest>(player->videoManager());
    return request ? request->manager() : nullptr;
}

void QMPlayerBoards::setToastHost(QMPlayerBoardsHost* host)
{
    g_toastHost = host;
}

void QMPlayerBoards::showPlayerGrowlViewWithMessage(const QString& message)
{
    if (auto* host = g_toastHost.get())
        host->showPlayerGrowlViewWithMessage(message);
    else
        GrowlView::showMessage(message, true);
}
