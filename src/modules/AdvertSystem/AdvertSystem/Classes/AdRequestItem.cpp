/*
 * Holds the choices behind an advert request: the type text, and the network and member values
 * that are worked out when the address is built. webType() and VIP() read shared state at each
 * call, so a network change or a logout shows in the next address.
 */
#include "modules/AdvertSystem/AdvertSystem/Classes/AdRequestItem.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserInterface.h"

QString advertTypeText(int type)
{
    switch (type) {
    case ASAdvertTypePreRoll: return QStringLiteral("oad");
    case ASAdvertTypePause: return QStringLiteral("pad");
    case ASAdvertTypeBanner: return QStringLiteral("banner");
    case ASAdvertTypeStartUp: return QStringLiteral("open");
    default: return QString();
    }
}

std::shared_ptr<AdRequestItem> AdRequestItem::requestItemWithOwner(const RequestOwner& owner)
{
    return std::make_shared<AdRequestItem>(owner);
}

void AdRequestItem::setAdvertType(int type)
{
    m_advertType = type;
    const QString text = advertTypeText(type);
    // An unknown type gives a null text, and adTypeStr then keeps what it held before, although
    // m_advertType has changed.
    if (!text.isNull())
        adTypeStr = text;
}

QString AdRequestItem::webType()
{
    switch (ConfigurationCenter::sharedCenter().currentReachabilityStatus()) {
    case platform::ReachableViaWiFi: return QStringLiteral("wifi");
    case platform::ReachableViaWWAN: return QStringLiteral("3G");
    default: return QStringLiteral("Unkown");
    }
}

QString AdRequestItem::VIP()
{
    UserCenter& users = UserCenter::shareInstance();
    if (!users.currentUserIsValid())
        return QStringLiteral("");
    const UserInterfacePtr user = users.getCurrentUser();
    if (!user || !user->getModelIsVip())
        return QStringLiteral("");
    const QString passport = user->getModelPassport();
    // A missing passport gives an empty text rather than a null one, like the other ways out
    // above.
    return passport.isEmpty() ? QStringLiteral("") : passport;
}
