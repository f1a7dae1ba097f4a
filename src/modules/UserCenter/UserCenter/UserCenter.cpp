/*
 * Keeps the known accounts and switches between them, and passes login work to the login manager.
 * The list m_userList, guarded by m_lock, is the shared state: its last entry is the only
 * candidate for current user, and it counts only while valid. Changes to the list are stored at
 * once, as uids in the user defaults and as account data in the keychain. setCurrentUser ends in a
 * login notification, which the constructor's observer turns into userDidLogin. Methods ending in
 * Locked expect the caller to hold m_lock.
 */
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/Logging.h"

#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/UserCenter/UserCenter/UserCenterFavouriteManager.h"
#include "modules/UserCenter/UserCenter/UserCenterHistoryManager.h"
#include "modules/UserCenter/UserCenter/UserCenterLoginManager.h"
#include "modules/UserCenter/UserCenter/UserCenterRequestManager.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/net/NetworkMonitor.h"

#include <QVariantList>

namespace {

// The order of this array matters: the last uid becomes the candidate for current user at the next
// start.
const QString kUserCenterUidArrayKey = QStringLiteral("uidArray");

// Posts on the main thread and waits for it, which is why userInfo may be captured by reference.
// Do not call it with m_lock held: observers may come back to the facade and ask for the current
// user.
void userCenterBroadcast(const char* name, const QVariantMap& userInfo = {})
{
    platform::mainthread::sync([name, &userInfo] {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, userInfo);
    });
}

} // namespace

UserCenter::UserCenter()
{
    // Loaded before the observers are registered, so that userDidLogin never runs on a list that
    // has not been read yet.
    m_userList = loadUserList();
    qCDebug(lcUserCenter) << "accounts known:" << m_userList.size() << "logged in:" << currentUserIsValid();
    // The channel starts with the facade: its first timestamp is fetched at once.
    UserCenterRequestManager::shareInstace();
    // The history notes the network state of the start, so that its first
    // change can tell a return of the network.
    UserCenterHistoryManager::sharedInstance();
    // The favourites read the logged-out archive once, to know whether it waits.
    UserCenterFavouriteManager::sharedInstance();
    auto& center = platform::NotificationCenter::defaultCenter();
    m_loginObserver = center.addObserver(QString::fromLatin1(kQVUserLoginNotification), nullptr,
                                         [this](const platform::Notification&) { userDidLogin(); });
    m_networkObserver = center.addObserver(QString::fromLatin1(platform::kNetworkReachabilityChangedNotification),
                                           nullptr,
                                           [this](const platform::Notification&) { historySyncNetworkStatusChanged(); });
}

// A uid whose account cannot be loaded is skipped, and the others keep their stored order.
QList<UserInterfacePtr> UserCenter::loadUserList() const
{
    QList<UserInterfacePtr> list;
    for (const QVariant& uid : platform::UserDefaults::standard().arrayForKey(kUserCenterUidArrayKey))
        if (UserInterfacePtr account = UserInterface::loadUserInterfaceViaUid(uid.toString()))
            list.append(account);
    return list;
}

UserInterfacePtr UserCenter::getCurrentUser() const
{
    std::lock_guard lock(m_lock);
    // Only the last entry is examined. If it is invalid the result is null, even when an earlier
    // account in the list is still valid.
    if (m_userList.isEmpty() || !m_userList.last()->isValid())
        return nullptr;
    return m_userList.last();
}

bool UserCenter::currentUserIsValid() const
{
    return getCurrentUser() != nullptr;
}

QList<UserInterfacePtr> UserCenter::getUserList() const
{
    std::lock_guard lock(m_lock);
    // The caller gets its own list and can walk it without the lock, but the entries are the same
    // account objects as in m_userList.
    return m_userList;
}

void UserCenter::setCurrentUser(const UserInterfacePtr& account)
{
    if (!account)
        return;
    const UserInterfacePtr current = getCurrentUser();
    // The same uid means a renewed login: the existing object is updated in place, so code that
    // already holds it sees the new fields, and no logout is announced.
    if (current && current->getModelUid() == account->getModelUid()) {
        QVariantMap fields = account->toDictionary();
        // An empty password is taken out of the update so that it cannot replace the one the
        // account already has.
        if (fields.value(QStringLiteral("password")).toString().isEmpty())
            fields.remove(QStringLiteral("password"));
        current->updateWithDic(fields);
    } else {
        // The previous account is logged out before the new one is appended, so observers get the
        // logout notification before the login one. It stays in the list: with A current, a login
        // of B gives A, B with B current.
        if (current)
            logoutCurrentUser();
        addUserToList(account);
    }
    // The application shell and the pages read the outcome from a response
    // item (return code 0, the account as data) under "kResponseItem".
    const auto outcome = std::make_shared<ResponseItem>(std::make_shared<RequestItem>(), RequestReturnCodeSuccess,
                                                        QVariant::fromValue(account));
    userCenterBroadcast(kQVUserLoginNotification, {{QString::fromLatin1(kResponseItem), QVariant::fromValue(outcome)}});
}

void UserCenter::logoutCurrentUser()
{
    // The notification below goes out even when there was no valid account to log out.
    if (const UserInterfacePtr current = getCurrentUser())
        current->logout();
    userCenterBroadcast(kQVUserLogoutNotification);
}

void UserCenter::addUserToList(const UserInterfacePtr& account)
{
    if (!account)
        return;
    std::lock_guard lock(m_lock);
    // An older entry with the same uid is dropped first, so a uid appears once and the added
    // account ends up last: adding a to a, b, c gives b, c, a.
    if (const qsizetype index = indexOfUidLocked(account->getModelUid()); index >= 0)
        m_userList.removeAt(index);
    m_userList.append(account);
    saveUserListLocked();
}

void UserCenter::removeUserFromList(const UserInterfacePtr& account)
{
    if (!account)
        return;
    std::lock_guard lock(m_lock);
    // The match is by uid, so the object passed in need not be the one in the list. An unknown uid
    // changes nothing, and its keychain data stays.
    const qsizetype index = indexOfUidLocked(account->getModelUid());
    if (index < 0)
        return;
    // The entry has to leave the list before the save, which writes the accounts still listed to
    // the keychain. The account's own data is deleted last, when the stored uids no longer name
    // it. If it was the last entry, the one before it becomes the candidate for current user.
    m_userList.removeAt(index);
    saveUserListLocked();
    account->deleteDataInKeychain();
}

// The caller holds m_lock, and the index is good only while that lock is kept. The result is -1
// for an unknown uid.
qsizetype UserCenter::indexOfUidLocked(const QString& uid) const
{
    for (qsizetype i = 0; i < m_userList.size(); ++i)
        if (m_userList.at(i)->getModelUid() == uid)
            return i;
    return -1;
}

void UserCenter::saveUserList()
{
    std::lock_guard lock(m_lock);
    saveUserListLocked();
}

// Rewrites the whole array and saves each listed account, so the stored uids and the keychain are
// brought up to date together.
void UserCenter::saveUserListLocked()
{
    QVariantList uids;
    for (const UserInterfacePtr& account : m_userList) {
        uids << account->getModelUid();
        account->saveToKeychain();
    }
    auto& defaults = platform::UserDefaults::standard();
    defaults.setObject(uids, kUserCenterUidArrayKey);
    defaults.synchronize();
}

void UserCenter::sendErrorCodeViaRequestItem(const RequestItemPtr& item)
{
    // Code 2 stands for an empty list or a logged-out last account, 4 for one that is not logged
    // out but invalid, and 0 for a valid one.
    int code = 2;
    {
        // The lock covers only the choice of the code and is released before the manager is
        // called, so an answer that leads back into the facade does not meet it.
        std::lock_guard lock(m_lock);
        if (!m_userList.isEmpty() && !m_userList.last()->isLogout())
            code = m_userList.last()->isValid() ? 0 : 4;
    }
    UserCenterRequestManager::shareInstace().sendErrorCode(code, {}, item);
}

void UserCenter::cancelUserCenterRequest(const RequestItemPtr& item)
{
    UserCenterRequestManager::shareInstace().cancelRequest(item);
}

void UserCenter::cancelUserCenterRequestViaOwner(const RequestOwner& owner)
{
    UserCenterRequestManager::shareInstace().cancelRequestViaOwner(owner);
}

void UserCenter::cancelUserCenterAllRequest()
{
    UserCenterRequestManager::shareInstace().cancelAllRequest();
}

void UserCenter::doLoginWithPassport(const QString& passport, const QString& password, const RequestItemPtr& item)
{
    // The facade's own list is not touched here; an account enters it through setCurrentUser.
    UserCenterLoginManager::shareInstance().doLoginWithPassport(passport, password, item);
}

QString UserCenter::constructLoginUrlWithProvider(const ProviderItemPtr& provider)
{
    return UserCenterLoginManager::shareInstance().constructLoginUrlWithProvider(provider);
}

void UserCenter::parseLoginResultWithString(const QString& text, const ProviderItemPtr& provider,
                                            const RequestItemPtr& item)
{
    UserCenterLoginManager::shareInstance().parseLoginResultWithString(text, provider, item);
}

void UserCenter::doDeviceLoginWithRequestItem(const RequestItemPtr& item)
{
    UserCenterLoginManager::shareInstance().doDeviceLoginWithRequestItem(item);
}

void UserCenter::doLoginWithPassportToken(const QString& passport, const QString& token, const QVariant& sourceData)
{
    Q_UNUSED(sourceData);
    // Without both values there is nothing to log in with, so the user is not asked at all.
    if (passport.isEmpty() || token.isEmpty())
        return;
    // A page may name any account: logging in would also upload this
    // device's logged-out favourites and history to it, so the user decides.
    auto* alert = new M9AlertView(QStringLiteral("登录"), QStringLiteral("是否登录账号 %1？").arg(passport));
    alert->addCancelButtonWithTitle(QStringLiteral("取消"));
    // Passport and token are captured by value because the button is pressed after this function
    // has returned. The login starts only from this button; the cancel button has no handler.
    alert->addButtonWithTitle(QStringLiteral("登录"), [passport, token](int, const QString&) {
        UserCenterLoginManager::shareInstance().doLoginWithPassportToken(passport, token,
                                                                         std::make_shared<RequestItem>());
    });
    alert->show();
}
