#pragma once
// A typed key-value store persisted as a property list in
// Library/Preferences/<bundle identifier>.plist. Changes are kept in memory
// and written on synchronize(), which is also scheduled after every change.
#include <QString>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace platform {

class UserDefaults {
public:
    // The store of the current home folder (reloaded when the home changes).
    static UserDefaults& standard();

    explicit UserDefaults(QString path);
    ~UserDefaults();
    UserDefaults(const UserDefaults&) = delete;
    UserDefaults& operator=(const UserDefaults&) = delete;

    QVariant objectForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    qlonglong integerForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;

    // An invalid value removes the key.
    void setObject(const QVariant& value, const QString& key);
    void setInteger(qlonglong value, const QString& key) { setObject(value, key); }
    void setDouble(double value, const QString& key) { setObject(value, key); }
    void setBool(bool value, const QString& key) { setObject(value, key); }
    void removeObjectForKey(const QString& key);
    QVariantMap dictionaryRepresentation() const;

    // Writes pending changes; false when the file could not be written (logged
    // here, so callers that only want the changes kept may ignore it).
    bool synchronize();
    QString path() const;

private:
    struct Impl;
    std::unique_ptr<Impl> d;
};

} // namespace platform
