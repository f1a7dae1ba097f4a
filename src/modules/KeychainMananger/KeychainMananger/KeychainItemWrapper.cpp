/*
 * Keeps one keychain item as a map of attributes under its identifier. Writing one attribute reads
 * the whole map, changes that key and stores the map back, so attributes set earlier survive.
 */
#include "modules/KeychainMananger/KeychainMananger/KeychainItemWrapper.h"

#include "platform/foundation/Keychain.h"

KeychainItemWrapper::KeychainItemWrapper(QString identifier, QString accessGroup)
    : m_identifier(std::move(identifier)), m_accessGroup(std::move(accessGroup))
{
}

bool KeychainItemWrapper::setObject(const QVariant& value, const QString& key)
{
    auto& keychain = platform::Keychain::shared();
    // A missing item counts as an empty map, so the first write creates it.
    QVariantMap item = keychain.item(m_identifier).value_or(QVariantMap());
    item.insert(key, value);
    return keychain.setItem(m_identifier, item);
}

QVariant KeychainItemWrapper::objectForKey(const QString& key) const
{
    // A missing item and a missing key look the same to the caller: an invalid QVariant.
    const auto item = platform::Keychain::shared().item(m_identifier);
    return item ? item->value(key) : QVariant();
}

void KeychainItemWrapper::resetKeychainItem()
{
    (void)platform::Keychain::shared().removeItem(m_identifier);
}
