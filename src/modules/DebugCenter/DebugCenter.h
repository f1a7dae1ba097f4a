#pragma once
// A named view onto a keyed debug store: every key is stored as
// "DebugCenter-<name>-<key>", so that several parts of the client keep their
// debug values side by side. The store is a set of user defaults that a
// development build may supply (setDebugStore); without one, and that is the
// shipping case, every read answers 0, false or nothing and every write,
// removal and synchronisation does nothing.
//
// Main thread only, like the store it reads.
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QVariant>
#include <QVariantMap>

#include <memory>

namespace platform {
class UserDefaults;
}

class DebugCenter {
public:
    DebugCenter() : DebugCenter(QString()) {}
    // An empty or missing name means "Default".
    explicit DebugCenter(const QString& name);
    virtual ~DebugCenter() = default;

    // The instance of that name: with a debug store the same instance for
    // every call, without one a new instance each time.
    static std::shared_ptr<DebugCenter> debugCenterWithName(const QString& name);
    static std::shared_ptr<DebugCenter> defaultDebugCenter();
    static std::shared_ptr<DebugCenter> debugCenterForLogCenter();

    // The debug store (not owned; null removes it). Changing it forgets the
    // instances kept for the old one.
    static void setDebugStore(platform::UserDefaults* store);
    static platform::UserDefaults* debugStore();

    const QString& name() const { return m_name; }
    // "DebugCenter-<name>-<key>"; with no key, the name alone.
    QString formatKey(const QString& key) const;

    QVariant objectForKey(const QString& key) const;
    QString stringForKey(const QString& key) const;
    QVariantList arrayForKey(const QString& key) const;
    QVariantMap dictionaryForKey(const QString& key) const;
    QByteArray dataForKey(const QString& key) const;
    QStringList stringArrayForKey(const QString& key) const;
    qlonglong integerForKey(const QString& key) const;
    float floatForKey(const QString& key) const;
    double doubleForKey(const QString& key) const;
    bool boolForKey(const QString& key) const;
    QUrl URLForKey(const QString& key) const;

    // These two also ask the store to synchronise 1.0 s later.
    void setObject(const QVariant& value, const QString& key);
    void removeObjectForKey(const QString& key);
    void setInteger(qlonglong value, const QString& key);
    void setFloat(float value, const QString& key);
    void setDouble(double value, const QString& key);
    void setBool(bool value, const QString& key);
    void setURL(const QUrl& value, const QString& key);

private:
    QString m_name;
};

namespace UserDefaultsDelay {
// Cancels a pending synchronisation of the same store and arranges one after
// `seconds`, so that a burst of writes leads to one synchronisation. A store
// that goes away first cancels it (cancelPreviousPerformRequests(&store));
// the debug store does so when it is replaced.
void synchronizeWithDelay(platform::UserDefaults& defaults, double seconds);
} // namespace UserDefaultsDelay
