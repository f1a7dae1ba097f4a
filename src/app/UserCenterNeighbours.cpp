/*
 * Forwards account, history and request calls to the UserCenter singleton and the play-position
 * calls to RecordPlayHistoryUtility. Account getters read the current user afresh on each call and
 * answer with an empty or zero value when there is none. Calls that expect an answer build a
 * RequestItem, attach closures or a notification name, and hand it to UserCenter. The
 * subscription-news and player requests also stay in an m_pending map until they are answered or
 * cancelled, keyed by request id in one class and by owner in the other. An item must enter its
 * map before UserCenter receives it, so that its answer finds an entry to remove.
 */
#include "UserCenterNeighbours.h"

#include "Class/Utility/RecordPlayHistoryUtility.h"
#include "QViPadAppDelegate.h"
#include "modules/ActionCenter/ActionCenter/ActionTargets.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterLoginManager.h"

#include <QUrl>

namespace {

UserInterfacePtr neighbourCurrentUser()
{
    return UserCenter::shareInstance().getCurrentUser();
}

QString neighbourCurrentPassport()
{
    // The pointer is held in a local, so the null test and the getter work on the same user
    // object.
    const UserInterfacePtr user = neighbourCurrentUser();
    return user ? user->getModelPassport() : QString();
}

} // namespace

bool UserCenterAccountNeighbour::hasCurrentUser() const
{
    // Tests only that a user object exists; currentUserIsValid asks UserCenter for its own verdict
    // instead, so the two answers may differ.
    return neighbourCurrentUser() != nullptr;
}

bool UserCenterAccountNeighbour::currentUserIsValid() const
{
    return UserCenter::shareInstance().currentUserIsValid();
}

QString UserCenterAccountNeighbour::currentUserPassport() const
{
    return neighbourCurrentPassport();
}

QString UserCenterAccountNeighbour::currentUserRequestToken() const
{
    const UserInterfacePtr user = neighbourCurrentUser();
    return user ? user->getModelRequestToken() : QString();
}

int UserCenterAccountNeighbour::currentUserLoginType() const
{
    const UserInterfacePtr user = neighbourCurrentUser();
    // With no current user the answer is 0, not an error.
    return user ? user->getModelLoginTpye() : 0;
}

// The answer comes back as the notification named below, not through a callback. Nothing is put in
// m_pending and no id is returned, so cancelRequest cannot reach this request.
void UserCenterAccountNeighbour::requestThirdPartyList()
{
    auto item = std::make_shared<RequestItem>();
    item->setNotificationName(QString::fromLatin1(kNotificationGotThirdPartyList), RequestOwner());
    UserCenter::shareInstance().requestThirdPartyList(item);
}

bool PlayerUserCenterNeighbour::currentUserIsValid() const
{
    return UserCenter::shareInstance().currentUserIsValid();
}

QString PlayerUserCenterNeighbour::currentUserPassport() const
{
    return neighbourCurrentPassport();
}

QString PlayerUserCenterNeighbour::currentUserUid() const
{
    const UserInterfacePtr user = neighbourCurrentUser();
    return user ? user->getModelUid() : QString();
}

bool PlayerUserCenterNeighbour::currentUserIsVip() const
{
    const UserInterfacePtr user = neighbourCurrentUser();
    // The null test comes first, so having no current user counts as not VIP.
    return user && user->getModelIsVip();
}

void PlayerUserCenterNeighbour::addHistoryRecord(const QVariantMap& record)
{
    UserCenter::shareInstance().addHistoryRecord(record);
}

std::optional<QVariantList> PlayerPlayHistoryStoreNeighbour::getLocalHistoryByAid(int aid) const
{
    // The optional lets a caller tell a missing result from a list that is empty.
    return RecordPlayHistoryUtility::sharedInstance()->getLocalHistoryByAid(aid);
}

void PlayerPlayHistoryStoreNeighbour::saveLocalHistoryByAid(int aid, int playOrder, float timeLength, int quality,
                                                            bool ended, int vid)
{
    RecordPlayHistoryUtility::sharedInstance()->saveLocalHistoryByAid(aid, playOrder, timeLength, quality, ended, vid);
}

UserCenterSyncStatus HomePlayHistoryNeighbour::historySyncStatus() const
{
    return UserCenter::shareInstance().getHistorySyncStatus();
}

// Asks UserCenter for one page of history and turns the answer into typed records. Either callback
// may be empty, and the failure callback learns nothing of the reason.
void HomePlayHistoryNeighbour::requestHistoryList(int pageNum, int pageSize,
                                                  std::function<void(const QList<HistoryItemPtr>&)> succeed,
                                                  std::function<void()> failed)
{
    auto item = std::make_shared<RequestItem>();
    item->setDelegateTarget(
        RequestOwner(m_guard),
        [succeed](const ResponseItemPtr& answer) {
            QList<HistoryItemPtr> records;
            // A missing historyList key reads as an empty list, so succeed is still called, with
            // no records.
            for (const QVariant& entry : answer->responseDictionary().value(QStringLiteral("historyList")).toList()) {
                // Entries that hold no HistoryItemPtr, or a null one, are left out: three entries
                // with one null give two records. The result can therefore be shorter than
                // pageSize without being the last page.
                if (auto record = entry.value<HistoryItemPtr>())
                    records.append(record);
            }
            if (succeed)
                succeed(records);
        },
        [failed](const ResponseItemPtr&) {
            if (failed)
                failed();
        });
    UserCenter::shareInstance().getHistoryListWithRequestItem(item, pageNum, pageSize);
}

// ---------------------------------------------------------------- subscription news

int UserCenterAccountNeighbour::updateSubscribeStatus(std::function<void(const ResponseItemPtr&)> succeed,
                                                      std::function<void(const ResponseItemPtr&)> failed)
{
    // Ids are counted up before use, so the first is 1 and an id is not handed out again after its
    // request ends.
    const int id = ++m_lastRequestId;
    auto item = std::make_shared<RequestItem>();
    // Builds the success and the failure closure alike: both drop the entry under this id, then
    // pass the response to their own callback if one was given.
    const auto finish = [this, id](const std::function<void(const ResponseItemPtr&)>& then) {
        return [this, id, then](const ResponseItemPtr& response) {
            m_pending.erase(id);
            if (then)
                then(response);
        };
    };
    item->setDelegateTarget(RequestOwner(m_guard), finish(std::move(succeed)), finish(std::move(failed)));
    // Stored before the request is sent: an answer arriving during the call below would otherwise
    // find nothing to erase, and the entry added afterwards would stay.
    m_pending[id] = item;
    UserCenter::shareInstance().updateSubscribeStatusWithRequestItem(item);
    return id;
}

// An id that was already answered, already cancelled or never handed out is ignored.
void UserCenterAccountNeighbour::cancelRequest(int requestId)
{
    const auto found = m_pending.find(requestId);
    if (found == m_pending.end())
        return;
    // The item is copied out of the map because erasing the entry destroys the map's own pointer,
    // and UserCenter needs the item for the cancel.
    const RequestItemPtr item = found->second;
    m_pending.erase(found);
    UserCenter::shareInstance().cancelUserCenterRequest(item);
}

// ---------------------------------------------------------------- the player's requests

RequestItemPtr PlayerUserCenterRequestsNeighbour::itemFor(const void* owner, Answer answer)
{
    auto item = std::make_shared<RequestItem>();
    // The closures live inside the item, so a shared pointer captured here would make the item
    // keep itself alive. The weak one avoids that cycle.
    const auto finish = [this, owner, answer, weak = std::weak_ptr<RequestItem>(item)](bool succeeded) {
        return [this, owner, answer, weak, succeeded](const ResponseItemPtr& response) {
            // Locking keeps the item, and with it this running closure, alive after the map entry
            // is erased below.
            const RequestItemPtr self = weak.lock();
            for (auto [it, end] = m_pending.equal_range(owner); it != end; ++it)
                if (it->second == self) {
                    // Erasing invalidates the iterator, so the loop must stop here. If the owner's
                    // requests were cancelled meanwhile, no entry matches and nothing is erased.
                    m_pending.erase(it);
                    break;
                }
            // A null response, one without a dictionary, or a missing or non-numeric value all
            // give error 0, so 0 alone does not mean success.
            const int error = response && response->hasResponseDictionary()
                ? response->responseDictionary().value(QStringLiteral("KUserCenterReqestError")).toInt()
                : 0;
            // Success needs both the success path and returnCode 0. A response on the success path
            // with returnCode 5 is reported as false, together with the response and its error
            // value.
            if (answer)
                answer(succeeded && response && response->returnCode == 0, response, error);
        };
    };
    item->setDelegateTarget(RequestOwner(m_guard), finish(true), finish(false));
    m_pending.emplace(owner, item);
    return item;
}

void PlayerUserCenterRequestsNeighbour::checkVideoFavouriteStatus(const void* owner, const QString& vid, Answer answer)
{
    UserCenter::shareInstance().checkVideoFavouriteStatusWithRequestItem(itemFor(owner, std::move(answer)), vid);
}

void PlayerUserCenterRequestsNeighbour::addFavouriteRecord(const void* owner, const QString& vid, Answer answer)
{
    UserCenter::shareInstance().addFavouriteRecordWithVideoId(itemFor(owner, std::move(answer)), vid);
}

void PlayerUserCenterRequestsNeighbour::removeFavouriteRecord(const void* owner, const QStringList& favorIds,
                                                              Answer answer)
{
    UserCenter::shareInstance().removeFavouriteRecordWithRequestItem(itemFor(owner, std::move(answer)), favorIds);
}

void PlayerUserCenterRequestsNeighbour::addSubscribeRecord(const void* owner, const QStringList& aids, Answer answer)
{
    UserCenter::shareInstance().addSubscribeRecordWithRequestItem(itemFor(owner, std::move(answer)), aids);
}

void PlayerUserCenterRequestsNeighbour::removeSubscribeRecord(const void* owner, const QStringList& aids,
                                                              Answer answer)
{
    UserCenter::shareInstance().removeSubscribeRecordWithRequestItem(itemFor(owner, std::move(answer)), aids);
}

void PlayerUserCenterRequestsNeighbour::checkAlbumsSubscribeStatus(const void* owner, const QStringList& aids,
                                                                   Answer answer)
{
    UserCenter::shareInstance().checkAlbumsSubscribeStatusWithRequestItem(itemFor(owner, std::move(answer)), aids);
}

// Cancels what this owner still waits for; an owner with nothing pending gives an empty range and
// no calls.
void PlayerUserCenterRequestsNeighbour::cancelUserCenterRequestViaOwner(const void* owner)
{
    const auto [first, end] = m_pending.equal_range(owner);
    // The items are copied out and their entries erased before the first cancel, so a cancel that
    // reaches back into m_pending cannot disturb this loop.
    std::vector<RequestItemPtr> items;
    for (auto it = first; it != end; ++it)
        items.push_back(it->second);
    m_pending.erase(first, end);
    for (const RequestItemPtr& item : items)
        UserCenter::shareInstance().cancelUserCenterRequest(item);
}

void registerUserCenterActionTargets(ActionTargets& targets)
{
    // The action layer calls it only with three arguments.
    targets.registerClassOperation(QStringLiteral("UserCenter"), QStringLiteral("doLoginWithPassport:token:sourceData:"),
                                   [](const QVariantList& args) {
                                       // Percent escapes are decoded as UTF-8, so "a%40b" becomes
                                       // "a@b"; a plus sign stays a plus sign.
                                       const QString passport = QUrl::fromPercentEncoding(args[0].toString().toUtf8());
                                       const QString token = QUrl::fromPercentEncoding(args[1].toString().toUtf8());
                                       // Tested after decoding; a missing passport or token ends
                                       // the operation silently.
                                       if (passport.isEmpty() || token.isEmpty())
                                           return;
                                       // The request item carries no callbacks or notification
                                       // name, so this operation does not learn how the login
                                       // ended.
                                       UserCenterLoginManager::shareInstance().doLoginWithPassportToken(
                                           passport, token, std::make_shared<RequestItem>());
                                   });
}
