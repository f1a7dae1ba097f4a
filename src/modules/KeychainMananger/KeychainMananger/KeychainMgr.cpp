/*
 * Hands out keychain wrappers by name, making each on first request and keeping it in a hash, and
 * stores the hot-spot account and password as two attributes of one such item. The wrappers cache
 * no values, so reads and writes go to the keychain.
 */
#include "modules/KeychainMananger/KeychainMananger/KeychainMgr.h"

#include "modules/KeychainMananger/KeychainMananger/KeychainItemWrapper.h"
#include "platform/foundation/Bundle.h"

KeychainMgr::KeychainMgr() = default;
KeychainMgr::~KeychainMgr() = default;

KeychainItemWrapper* KeychainMgr::getKeychainItem(const QString& name)
{
    if (name.isEmpty())
        return nullptr;
    // Does nothing for a known name, so pointers handed out earlier stay valid; the hash keeps
    // ownership.
    addKeychainItem(name);
    const auto it = m_keychainItems.constFind(name);
    return it == m_keychainItems.constEnd() ? nullptr : it->get();
}

void KeychainMgr::addKeychainItem(const QString& name)
{
    if (name.isEmpty() || m_keychainItems.contains(name))
        return;
    const QString identifier = QStringLiteral("%1--%2").arg(platform::Bundle::main().bundleIdentifier(), name);
    m_keychainItems.insert(name, std::make_shared<KeychainItemWrapper>(identifier, QString()));
}

void KeychainMgr::saveCMCCWifiAccount(const QString& account, const QString& password)
{
    // Only null is refused; an empty but non-null text is stored.
    if (account.isNull() || password.isNull())
        return;
    // Not null, as the item name is a non-empty constant.
    KeychainItemWrapper* item = getKeychainItem(kHotSpotItemName);
    (void)item->setObject(account, KeychainItemWrapper::kAccount);
    (void)item->setObject(password.toUtf8(), KeychainItemWrapper::kValueData);
}

QString KeychainMgr::getCMCCWifiAccount()
{
    const QVariant value = getKeychainItem(kHotSpotItemName)->objectForKey(KeychainItemWrapper::kAccount);
    return value.isValid() ? value.toString() : QString();
}

QString KeychainMgr::getCMCCWifiPassword()
{
    const QVariant value = getKeychainItem(kHotSpotItemName)->objectForKey(KeychainItemWrapper::kValueData);
    // Undoes the toUtf8 done when saving.
    return value.isValid() ? QString::fromUtf8(value.toByteArray()) : QString();
}

void KeychainMgr::clearCMCCWifiInfo()
{
    getKeychainItem(kHotSpotItemName)->resetKeychainItem();
}
