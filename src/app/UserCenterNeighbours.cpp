#include "UserCenterNeighbours.h"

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
