// The facade's favourite and subscription operations: each needs a valid
// current account (else its item fails with code 2 or 4 and nothing is
// sent; an empty id list fails with code 64) and hands the work, with the
// account's passport (and, for favourites, its request token), to the
// module's manager.
#include "modules/UserCenter/UserCenter/UserCenter.h"

#include "modules/UserCenter/UserCenter/UserCenterFavouriteManager.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/UserCenter/UserCenter/UserCenterSubscribeManager.h"

namespace {

// The single place that names the favourites singleton; the operations below reach it through this
// function.
UserCenterFavouriteManager& facadeFavourites()
{
    return UserCenterFavouriteManager::sharedInstance();
}

UserCenterSubscribeManager& facadeSubscriptions()
{
    return UserCenterSubscribeManager::sharedInstance();
}

} // namespace

// The common gate of the operations that carry a request item. A null result means that the item
// has already been answered, so callers must return without sending anything more. The account is
// tested before the ids: a logged-out user with an empty list gets code 2, not 64, while a valid
// user with an empty list gets 64.
UserInterfacePtr UserCenter::validUserOrFail(const RequestItemPtr& item, qsizetype idCount)
{
    const UserInterfacePtr user = getCurrentUser();
    if (!user)
        sendErrorCodeViaRequestItem(item);
    else if (idCount == 0)
        UserCenterRequestManager::shareInstace().sendErrorCode(64, {}, item); // an id list without ids
    // An empty list gives null even with a valid account; otherwise the result is the account,
    // which is null when the first check failed.
    return idCount == 0 ? nullptr : user;
}

void UserCenter::addFavouriteRecordWithVideoId(const RequestItemPtr& item, const QString& vid)
{
    const UserInterfacePtr user = validUserOrFail(item);
    if (!user)
        return;
    // Passport and token are read from the one pointer the gate returned, so they belong to the
    // same account.
    facadeFavourites().addFavouriteRecordWithVideoID(item, user->getModelPassport(), vid, user->getModelRequestToken());
}

void UserCenter::addFavouriteRecordWithCategoryId(const RequestItemPtr& item, const QString& sid)
{
    const UserInterfacePtr user = validUserOrFail(item);
    if (!user)
        return;
    // Differs from the video variant only in the kind of id: sid goes to the manager as a category
    // id.
    facadeFavourites().addFavouriteRecordWithCategoryID(item, user->getModelPassport(), sid,
                                                        user->getModelRequestToken());
}

void UserCenter::removeFavouriteRecordWithRequestItem(const RequestItemPtr& item, const QStringList& favorIds)
{
    // Passing the size is what makes the gate reject an empty list, so the manager gets at least
    // one id here.
    const UserInterfacePtr user = validUserOrFail(item, favorIds.size());
    if (!user)
        return;
    facadeFavourites().removeFavouriteRecordsWithRequestItem(item, user->getModelPassport(), favorIds,
                                                             user->getModelRequestToken());
}

void UserCenter::checkVideoFavouriteStatusWithRequestItem(const RequestItemPtr& item, const QString& vid)
{
    const UserInterfacePtr user = validUserOrFail(item);
    if (!user)
        return;
    facadeFavourites().checkVideoFavouriteStatusWithVideoID(item, user->getModelPassport(), vid,
                                                            user->getModelRequestToken());
}

void UserCenter::checkAlbumFavouriteStatusWithRequestItem(const RequestItemPtr& item, const QString& sid)
{
    const UserInterfacePtr user = validUserOrFail(item);
    if (!user)
        return;
    // An album is checked through the manager's category id variant, with sid where the video
    // check passes vid.
    facadeFavourites().checkVideoFavouriteStatusWithCategoryID(item, user->getModelPassport(), sid,
                                                               user->getModelRequestToken());
}

void UserCenter::getFavouriteListWithRequestItem(const RequestItemPtr& item, int pageNum, int pageSize)
{
    const UserInterfacePtr user = validUserOrFail(item);
    if (!user)
        return;
    // Paging travels inside the caller's item as decimal text, page 2 of 20 as "2" and "20", so it
    // has to be set before the handover. It is set after the gate, which leaves the item's paging
    // unchanged when the request is refused.
    item->page = QString::number(pageNum);
    item->size = QString::number(pageSize);
    facadeFavourites().getFavouriteListWithRequestItem(item, user->getModelPassport(), user->getModelRequestToken());
}

void UserCenter::favoriteSynchronous()
{
    // There is no item to fail, so the gate is not used: without a valid account the manager is
    // still called, with a null passport and token. userDidLogin calls this first.
    const UserInterfacePtr user = getCurrentUser();
    facadeFavourites().uploadLocalFileToServer(user ? user->getModelPassport() : QString(),
                                               user ? user->getModelRequestToken() : QString());
}

UserCenterSyncStatus UserCenter::getFavoriteSyncStatus() const
{
    // Asks the manager directly, so the status can be read without a valid account.
    return facadeFavourites().getSyncStatus();
}

void UserCenter::addSubscribeRecordWithRequestItem(const RequestItemPtr& item, const QStringList& albumIds)
{
    // The id count goes through the gate here and in the three operations that follow, so none of
    // them reaches the manager with an empty list.
    const UserInterfacePtr user = validUserOrFail(item, albumIds.size());
    if (!user)
        return;
    facadeSubscriptions().addSubscribeRecord(user->getModelPassport(), item, albumIds);
}

void UserCenter::removeSubscribeRecordWithRequestItem(const RequestItemPtr& item, const QStringList& albumIds)
{
    const UserInterfacePtr user = validUserOrFail(item, albumIds.size());
    if (!user)
        return;
    facadeSubscriptions().removeSubscribeRecord(user->getModelPassport(), item, albumIds);
}

void UserCenter::checkAlbumsSubscribeStatusWithRequestItem(const RequestItemPtr& item, const QStringList& albumIds)
{
    const UserInterfacePtr user = validUserOrFail(item, albumIds.size());
    if (!user)
        return;
    facadeSubscriptions().checkAlbumsSubscriptionStatus(user->getModelPassport(), item, albumIds);
}

// Takes the same path as adding and removing; only the manager's operation differs.
void UserCenter::consumeSubscribeRecordWithRequestItem(const RequestItemPtr& item, const QStringList& albumIds)
{
    const UserInterfacePtr user = validUserOrFail(item, albumIds.size());
    if (!user)
        return;
    facadeSubscriptions().consumeSubscribeRecord(user->getModelPassport(), item, albumIds);
}

void UserCenter::updateSubscribeStatusWithRequestItem(const RequestItemPtr& item)
{
    // No ids are named, so only the account is checked.
    const UserInterfacePtr user = validUserOrFail(item);
    if (!user)
        return;
    facadeSubscriptions().updateSubscribeStatus(user->getModelPassport(), item);
}

void UserCenter::getSubscribedAlbumsListWithRequestItem(const RequestItemPtr& item, int page, int pageSize)
{
    const UserInterfacePtr user = validUserOrFail(item);
    if (!user)
        return;
    // As with the favourites, paging is carried by the item itself and written only once the
    // account is known to be valid.
    item->page = QString::number(page);
    item->size = QString::number(pageSize);
    // The category is stored in the item and also passed as an argument from there, so both places
    // hold the same "0".
    item->categoryID = QStringLiteral("0");
    facadeSubscriptions().getSubscribeList(user->getModelPassport(), item->categoryID, item);
}

