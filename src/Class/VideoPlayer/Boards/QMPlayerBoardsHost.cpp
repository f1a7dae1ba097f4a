/*
 * Finds the manager behind a player's request and decides where a toast appears. The free
 * showPlayerGrowlViewWithMessage() hands the message to the host set last, whose default
 * implementation puts the shared toast on its own player's page. Without a host the same shared
 * toast goes to the page PlayerGrowlViewAddition names.
 */
#include "Class/VideoPlayer/Boards/QMPlayerBoardsHost.h"

#include "Class/VideoPlayer/GrowlView+PlayerGrowlViewAddition.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/VideoPlayer/QMPlayerDataManager.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"

namespace {
platform::GuardedPtr<QMPlayerBoardsHost> g_toastHost;

// The shared toast, belonging to the page the player shows on: it goes with
// that page instead of staying over the one that comes.
void showSharedToastOfPlayerPage(const QString& message, platform::ui::ViewController* page)
{
    GrowlView::showGrowlViewSetting([&](GrowlView* toast) {
        toast->setMessage(message);
        // The toast is shared, so a custom view set for an earlier message must not stay with this
        // one.
        toast->setCustomView(nullptr);
        toast->setPage(page);
    });
}
} // namespace

QMPlayerVideoManagerPtr QMPlayerBoardsHost::playerVideoManager()
{
    return QMPlayerBoards::managerOf(playerViewController());
}

void QMPlayerBoardsHost::showPlayerGrowlViewWithMessage(const QString& message)
{
    showSharedToastOfPlayerPage(message, PlayerGrowlViewAddition::pageOfPlayer(playerViewController()));
}

QMPlayerVideoManagerPtr QMPlayerBoards::managerOf(const QMVideoPlayerViewController* player)
{
    if (!player)
        return nullptr;
    // A missing request and one of another type both end as null here, so callers have to test the
    // result.
    const auto request = std::dynamic_pointer_cast<QMPlayerVideoManagerRequest>(player->videoManager());
    return request ? request->manager() : nullptr;
}

void QMPlayerBoards::setToastHost(QMPlayerBoardsHost* host)
{
    // One slot for all players: a later host replaces the earlier one, and null brings back the
    // shared toast.
    g_toastHost = host;
}

void QMPlayerBoards::showPlayerGrowlViewWithMessage(const QString& message)
{
    if (auto* host = g_toastHost.get())
        host->showPlayerGrowlViewWithMessage(message);
    else
        showSharedToastOfPlayerPage(message, PlayerGrowlViewAddition::getPlayerGrowlViewPage());
}
