#include "modules/UserCenter/UserCenter/UserCenterStoredLogin.h"

#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterLoginManager.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"

namespace {
const QString kAskName = QStringLiteral("stored account login");
// The failure the user-centre channel gives its items when no timestamp
// could be had for them.
constexpr int kNoTimestamp = 32;
} // namespace

UserCenterStoredLogin::UserCenterStoredLogin()
{
    // A logout, or any login that went through, ends the need for it.
    for (const char* name : {kQVUserLogoutNotification, kQVUserLoginNotification})
        m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(name), nullptr, [alive = m_guard.ref()](const platform::Notification&) {
                if (alive)
                    NimbServiceRecovery::shared().drop(alive, kAskName);
            }));
}

UserCenterStoredLogin::~UserCenterStoredLogin() = default;

void UserCenterStoredLogin::login()
{
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    if (!user)
        return;
    auto item = std::make_shared<RequestItem>();
    m_item = item;
    item->setDelegateTarget(
        RequestOwner(m_guard), [this](const ResponseItemPtr& r) { ended(r); },
        [this](const ResponseItemPtr& r) { ended(r); });
    UserCenter::shareInstance().doLoginWithPassport(user->getModelPassport(), user->getModelPassword(), item);
}

bool UserCenterStoredLogin::isKeptForTheService() const
{
    return NimbServiceRecovery::shared().isKept(m_guard.ref(), kAskName);
}

bool UserCenterStoredLogin::isUnanswered(const ResponseItemPtr& response)
{
    if (!response)
        return false;
    if (::isUnanswered(response.get()))
        return true;
    // No timestamp, and no refusal of the service beside it.
    const QVariantMap failure = response->responseDictionary();
    return response->returnCode == RequestReturnCodeCancelled && failure.size() == 1
        && failure.value(QString::fromUtf8(kUserCenterReqestError)).toInt() == kNoTimestamp;
}

void UserCenterStoredLogin::ended(const ResponseItemPtr& response)
{
    NimbServiceRecovery::shared().settle(m_guard.ref(), kAskName, isUnanswered(response), [this] {
        // A login started since is not cancelled: its answer decides.
        const RequestItemPtr last = UserCenterLoginManager::shareInstance().lastLoginItem();
        if (!last || last == m_item)
            login();
    });
}
