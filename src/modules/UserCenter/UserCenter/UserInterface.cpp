/*
 * Keeps one account in memory behind a lock and mirrors it as JSON in the keychain. updateWithDic
 * and logout change the memory first and then call saveToKeychain; the plain setters change memory
 * alone, so their callers must save. Loading goes the other way, from the stored text through a
 * dictionary into the constructor. The lock is not recursive, so a method that holds it must not
 * call another that takes it.
 */
#include "modules/UserCenter/UserCenter/UserInterface.h"

#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Keychain.h"
#include "platform/foundation/Scheduler.h"

#include <QDateTime>
#include <QLocale>

namespace {

// A generic-password item: account and service names both the key, its
// label the service name, its data the UTF-8 text.
const QString kUserInterfaceItemData = QStringLiteral("v_Data");

std::optional<QString> userInterfaceStoredText(const QString& key)
{
    // No value means there is no item or it has no data entry; an entry with empty data gives an
    // empty text instead.
    const auto item = platform::Keychain::shared().item(key);
    if (!item || !item->contains(kUserInterfaceItemData))
        return std::nullopt;
    return QString::fromUtf8(item->value(kUserInterfaceItemData).toByteArray());
}

std::optional<QVariantMap> userInterfaceStoredDictionary(const QString& uid)
{
    // An empty uid would otherwise look up the bare key prefix, which belongs to no account.
    if (uid.isEmpty())
        return std::nullopt;
    const auto text = userInterfaceStoredText(UserInterface::getOwnerKeychainKey(uid));
    if (!text)
        return std::nullopt;
    return JSON::JSONDictionary(*text);
}

} // namespace

UserInterface::UserInterface(const QVariantMap& dic) : m_model(dic)
{
    // The model does not read "isLogout" or "providerKey", so both are taken from the dictionary
    // here. A provider entry that is not a dictionary leaves the account without a provider.
    m_isLogout = Shortcuts::boolForKey(dic, QStringLiteral("isLogout"));
    const QVariant provider = dic.value(QStringLiteral("providerKey"));
    if (Shortcuts::isDictionary(provider))
        m_providerItem = std::make_shared<ProviderItem>(provider.toMap());
}

void UserInterface::updateWithDic(const QVariantMap& dic)
{
    {
        // The inner block ends the lock before saveToKeychain, which takes it again; holding it
        // across the call would deadlock.
        std::lock_guard lock(m_lock);
        m_model.updateWithDic(dic);
    }
    saveToKeychain();
}

// The caller must hold m_lock. This lets saveToKeychain read the uid and the whole account under a
// single lock.
QVariantMap UserInterface::toDictionaryLocked() const
{
    QVariantMap out = m_model.toDictionary();
    out.insert(QStringLiteral("isLogout"), m_isLogout ? 1 : 0);
    if (m_providerItem)
        out.insert(QStringLiteral("providerKey"), m_providerItem->toDictionary());
    return out;
}

QVariantMap UserInterface::toDictionary() const
{
    std::lock_guard lock(m_lock);
    return toDictionaryLocked();
}

QString UserInterface::getOwnerKeychainKey(const QString& uid)
{
    return QStringLiteral("qumaVideoUserCenter/") + uid;
}

bool UserInterface::saveToKeychain() const
{
    // Both are taken under one lock, so the text is stored under the uid it contains even if
    // another thread updates the account. The slower keychain work follows without the lock.
    QString uid;
    QString text;
    {
        std::lock_guard lock(m_lock);
        uid = m_model.uid;
        text = JSON::jsonStringWithDictionary(toDictionaryLocked());
    }
    if (uid.isEmpty())
        return false;
    const QString key = getOwnerKeychainKey(uid);
    // An unchanged account counts as saved without a write. A missing item compares unequal to any
    // text, so the first save goes through.
    if (userInterfaceStoredText(key) == text)
        return true;
    return platform::Keychain::shared().setItem(key, {{QStringLiteral("acct"), key},
                                                      {QStringLiteral("svce"), key},
                                                      {QStringLiteral("labl"), key},
                                                      {kUserInterfaceItemData, text.toUtf8()}});
}

bool UserInterface::deleteDataInKeychain() const
{
    // The item is found by the uid the model has now; the account in memory stays as it is.
    const QString uid = getModelUid();
    if (uid.isEmpty())
        return false;
    return platform::Keychain::shared().removeItem(getOwnerKeychainKey(uid));
}

bool UserInterface::isUserInterfaceExist(const QString& uid)
{
    return userInterfaceStoredDictionary(uid).has_value();
}

UserInterfacePtr UserInterface::loadUserInterfaceViaUid(const QString& uid)
{
    // An account the user logged out of loads as well, with its mark set, so isValid tells whether
    // it may be used.
    const auto dic = userInterfaceStoredDictionary(uid);
    return dic ? std::make_shared<UserInterface>(*dic) : nullptr;
}

bool UserInterface::isValid() const
{
    return !isLogout() && !isAuthorizeExpired();
}

void UserInterface::logout()
{
    // setIsLogout changes memory only; the save is what makes the logout outlast a restart.
    setIsLogout(true);
    saveToKeychain();
}

bool UserInterface::isLogout() const
{
    std::lock_guard lock(m_lock);
    return m_isLogout;
}

void UserInterface::setIsLogout(bool logout)
{
    std::lock_guard lock(m_lock);
    m_isLogout = logout;
}

bool UserInterface::isThirdPartyUser() const
{
    std::lock_guard lock(m_lock);
    // Either sign is enough, since the provider can be set without changing the account kind.
    return m_providerItem || m_model.loginTpye == 31 || m_model.loginTpye == 32;
}

void UserInterface::setPassword(const QString& password)
{
    std::lock_guard lock(m_lock);
    m_model.password = password;
}

bool UserInterface::getModelIsVip() const
{
    // Flag and expiry are copied under one lock, so an update in between cannot pair an old flag
    // with a new date. The parsing then runs without the lock.
    bool flag = false;
    QString expire;
    {
        std::lock_guard lock(m_lock);
        flag = m_model.isVip;
        expire = m_model.vipExpire;
    }
    if (!flag || expire.isEmpty())
        return false;
    const QDateTime expiry = QLocale(QStringLiteral("en_US"))
                                 .toDateTime(expire, QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    if (!expiry.isValid())
        return true;
    // An expiry equal to the current moment still counts as membership.
    return expiry >= platform::Scheduler::shared().currentDate();
}

// Each getter locks for itself, so two calls in a row may see different states of the account;
// dataModel gives all fields from one moment.
QString UserInterface::getModelPassport() const { return read(&UserDataModel::passport); }
QString UserInterface::getModelPassword() const { return read(&UserDataModel::password); }
QString UserInterface::getModelNickname() const { return read(&UserDataModel::nickname); }
QString UserInterface::getModelProfileImage() const { return read(&UserDataModel::profileImage); }
QString UserInterface::getModelMobile() const { return read(&UserDataModel::mobile); }
QString UserInterface::getModelEmail() const { return read(&UserDataModel::email); }
QString UserInterface::getModelBirthday() const { return read(&UserDataModel::birthday); }
QString UserInterface::getModelVipExpire() const { return read(&UserDataModel::vipExpire); }
QString UserInterface::getModelRequestToken() const { return read(&UserDataModel::requestToken); }
QString UserInterface::getModelUid() const { return read(&UserDataModel::uid); }
int UserInterface::getModelGender() const { return read(&UserDataModel::gender); }
int UserInterface::getModelLoginTpye() const { return read(&UserDataModel::loginTpye); }
QString UserInterface::getModelScore() const { return read(&UserDataModel::score); }
QString UserInterface::getModelGrade() const { return read(&UserDataModel::grade); }

ProviderItemPtr UserInterface::providerItem() const
{
    // The returned pointer shares the provider with the account. setProviderItem replaces the
    // pointer, so a reader keeps the provider it was given.
    std::lock_guard lock(m_lock);
    return m_providerItem;
}

void UserInterface::setProviderItem(const ProviderItemPtr& provider)
{
    std::lock_guard lock(m_lock);
    m_providerItem = provider;
}

UserDataModel UserInterface::dataModel() const
{
    // Changes to this copy reach the account only through setDataModel, which replaces every field
    // at once and does not save.
    std::lock_guard lock(m_lock);
    return m_model;
}

void UserInterface::setDataModel(const UserDataModel& model)
{
    std::lock_guard lock(m_lock);
    m_model = model;
}
