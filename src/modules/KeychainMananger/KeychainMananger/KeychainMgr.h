#pragma once
// Named secrets of the application in the keychain, one generic-password item
// per name ("<bundle id>--<name>"), and one concrete use: the account and
// password of the partner operator's Wi-Fi hot-spot service.
#include <QHash>
#include <QString>

#include <memory>

class KeychainItemWrapper;

class KeychainMgr {
public:
    static inline const QString kHotSpotItemName = QStringLiteral("quma cmcc wifi account and password.");

    KeychainMgr();
    ~KeychainMgr();
    KeychainMgr(const KeychainMgr&) = delete;
    KeychainMgr& operator=(const KeychainMgr&) = delete;

    // The item of the name, made on first use; null for an empty name.
    KeychainItemWrapper* getKeychainItem(const QString& name);
    void addKeychainItem(const QString& name);

    // Nothing unless both are given.
    void saveCMCCWifiAccount(const QString& account, const QString& password);
    QString getCMCCWifiAccount();
    QString getCMCCWifiPassword();
    void clearCMCCWifiInfo();

private:
    QHash<QString, std::shared_ptr<KeychainItemWrapper>> m_keychainItems;
};
