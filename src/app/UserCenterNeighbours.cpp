#include "UserCenterNeighbours.h"

#include "Class/Utility/RecordPlayHistoryUtility.h"
#include "QViPadAppDelegate.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"

namespace {

UserInterfacePtr neighbourCurrentUser()
{
    return UserCenter::shareInstance().getCurrentUser();
}

QString neighbourCurrentPassport()
{
    const UserInterfacePtr user = neighbourCurrentUser();
    return user ? user->getModelPassport() : QString();
}

} // namespace

bool UserCenterAccountNeighbour::hasCurrentUser() const
{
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
    return user ? user->getModelLoginTpye() : 0;
}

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
    return user && user->getModelIsVip();
}

void PlayerUserCenterNeighbour::addHistoryRecord(const QVariantMap& record)
{
    UserCenter::shareInstance().addHistoryRecord(record);
}

std::optional<QVariantList> PlayerPlayHistoryStoreNeighbour::getLocalHistoryByAid(int aid) const
{
    return RecordPlayHistoryUtility::sharedInstance()->getLocalHistoryByAid(aid);
}

void PlayerPlayHistoryStoreNeighbour::saveLocalHistoryByAid(int aid, int playOrder, float timeLength, int quality,
                                                            bool ended, int vid)
{
    RecordPlayHistoryUtility::sharedInstance()->saveLocalHistoryByAid(aid, playOrder, timeLength, quality, ended, vid);
}

int HomePlayHistoryNeighbour::historySyncStatus() const
{
    return UserCenter::shareInstance().getHistorySyncStatus();
}

void HomePlayHistoryNeighbour::requestHistoryList(int pageNum, int pageSize,
                                                  std::function<void(const QList<HistoryItemPtr>&)> succeed,
                                                  std::function<void()> failed)
{
    auto item = std::make_shared<RequestItem>();
    item->setDelegateTarget(
        RequestOwner(m_guard),
        [succeed](const ResponseItemPtr& answer) {
            QList<HistoryItemPtr> records;
            for (const QVariant& entry : answer->responseDictionary().value(QStringLiteral("historyList")).toList()) {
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
