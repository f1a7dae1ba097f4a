#pragma once
// One generic-password item of the application's keychain, named by its
// identifier: an account attribute and the secret data. Setting a value
// writes the item; reset removes it.
#include <QByteArray>
#include <QString>
#include <QVariant>

class KeychainItemWrapper {
public:
    // Attribute keys.
    static inline const QString kAccount = QStringLiteral("acct");
    static inline const QString kValueData = QStringLiteral("v_Data");

    KeychainItemWrapper(QString identifier, QString accessGroup);

    QString identifier() const { return m_identifier; }
    // False when the keychain could not be written (the old value stays).
    [[nodiscard]] bool setObject(const QVariant& value, const QString& key);
    QVariant objectForKey(const QString& key) const;
    void resetKeychainItem();

private:
    QString m_identifier;
    QString m_accessGroup;
};
