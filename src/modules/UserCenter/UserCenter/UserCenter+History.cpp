// The facade's play-history operations: each takes the passport of the
// current account (none without a valid one) and hands the work to the
// history manager; and what a login and a change of network start.
#include "modules/UserCenter/UserCenter/UserCenter.h"

#include "modules/UserCenter/UserCenter/UserCenterHistoryManager.h"

namespace {

UserCenterHistoryManager& facadeHistory()
{
    return UserCenterHistoryManager::sharedInstance();
}

} // namespace

QString UserCenter::historyPassport() const
{
    const UserInterfacePtr user = getCurrentUser();
    return user ? user->getModelPassport() : QString();
}

void UserCenter::userDidLogin()
{
    // In this order: the favourites made while logged out go up first, then
    // the logged-out play history, then the account's first history page,
    // which is read after the history upload has started.
    favoriteSynchronous();
    historySyncLogin();
    recordHistoryFirstPage();
}

void UserCenter::addHistoryRecord(const QVariantMap& record)
{
    facadeHistory().addHistoryRecord(record, historyPassport());
}

void UserCenter::removeHistoryRecords(const QVariantList& removals)
{
    facadeHistory().removeHistoryRecords(removals, historyPassport());
}

void UserCenter::getHistoryListWithRequestItem(const RequestItemPtr& item, int pageNum, int pageSize)
{
    facadeHistory().getHistoryListWithRequestItem(item, pageNum, pageSize, historyPassport());
}

QSet<qint64> UserCenter::historyVideosAwaitingRemoval() const
{
    return facadeHistory().videosAwaitingRemoval(historyPassport());
}

void UserCenter::historySyncLogin()
{
    facadeHistory().historySyncLogin(historyPassport());
}

void UserCenter::historySyncNetworkStatusChanged()
{
    facadeHistory().historySyncNetworkStatusChanged(historyPassport());
}

UserCenterSyncStatus UserCenter::getHistorySyncStatus() const
{
    return facadeHistory().getHistorySyncStatus();
}

void UserCenter::recordHistoryFirstPage()
{
    auto item = std::make_shared<RequestItem>();
    item->setDelegateTarget(RequestOwner(m_guard), [](const ResponseItemPtr&) {}, [](const ResponseItemPtr&) {});
    if (const UserInterfacePtr user = getCurrentUser())
        facadeHistory().recordHistoryFirstPageWithRequestItem(item, user->getModelPassport());
    else
        sendErrorCodeViaRequestItem(item);
}

void UserCenter::saveVideoContinuePlayItemWithAid(int aid, const VideoContinuePlayItem& item)
{
    facadeHistory().saveVideoContinuePlayItemWithAid(aid, item);
}

std::optional<VideoContinuePlayItem> UserCenter::getVideoContinuePlayItemWithAid(int aid, int playId)
{
    return facadeHistory().getVideoContinuePlayItemWithAid(aid, playId);
}

std::optional<QList<VideoContinuePlayItem>> UserCenter::getPlayHistoryByAid(int aid)
{
    return facadeHistory().getPlayHistoryByAid(aid);
}

void UserCenter::savePlayedRecordWithAid(int aid, const VideoContinuePlayItem& item)
{
    facadeHistory().playedHistoryListSyncWithAid(aid, item);
}
