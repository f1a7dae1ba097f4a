#include "UserCenterNeighbours.h"

#include "Class/Utility/RecordPlayHistoryUtility.h"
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

void PersonalCenterNeighbour::releasePlayRecordStore()
{
    RecordPlayHistoryUtility::releaseInstance();
}
