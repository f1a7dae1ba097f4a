/*
 * Keeps settings in a map in memory and saves the whole map as a property list. The typed getters
 * read through objectForKey, then convert the value or check its type. Changes go through
 * setObject, which marks the map dirty and queues a synchronize on the main thread. The shared
 * store is chosen by the current preferences path, and pending changes are also written when a
 * store is replaced or destroyed.
 */
#include "platform/foundation/UserDefaults.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Logging.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Shutdown.h"

#include <QDateTime>
#include <QFile>
#include <QFileInfo>

#include <mutex>

namespace platform {

struct UserDefaults::Impl {
    mutable std::recursive_mutex mutex;
    QString path;
    QVariantMap values;
    bool dirty = false;
    bool syncScheduled = false;
    // Queued saves hold this weakly: once the store is gone the flag is false or freed, and the
    // save does nothing.
    std::shared_ptr<bool> alive = std::make_shared<bool>(true);
};

UserDefaults& UserDefaults::standard()
{
    static std::mutex mutex;
    static std::unique_ptr<UserDefaults> instance;
    const QString path = folders::preferences() + QLatin1Char('/') + Bundle::main().bundleIdentifier()
                         + QStringLiteral(".plist");
    std::lock_guard lock(mutex);
    // Settings changed after the exit's own save are written when the
    // process ends without its statics (and so without this destructor).
    static const bool writtenAtAnEarlyEnd = [] {
        shutdown::addStepBeforeEndingEarly([] {
            std::lock_guard lock(mutex);
            if (instance)
                instance->synchronize();
        });
        return true;
    }();
    (void)writtenAtAnEarlyEnd;
    // A changed path means another home folder. The old store is saved to its own file and then
    // destroyed, so a reference from an earlier call must not be used past such a change.
    if (!instance || instance->path() != path) {
        if (instance)
            instance->synchronize();
        instance = std::make_unique<UserDefaults>(path);
    }
    return *instance;
}

UserDefaults::UserDefaults(QString path) : d(std::make_unique<Impl>())
{
    d->path = std::move(path);
    // A missing or unreadable file, or one whose top level is no dictionary, leaves the store
    // empty and not dirty, so nothing is written until a setting changes.
    if (auto v = plist::readFile(d->path); v && v->typeId() == QMetaType::QVariantMap) {
        d->values = v->toMap();
        qCDebug(lcFoundation).noquote() << "settings read from" << QFileInfo(d->path).fileName();
    }
}

UserDefaults::~UserDefaults()
{
    *d->alive = false;
    synchronize();
}

QVariant UserDefaults::objectForKey(const QString& key) const
{
    std::lock_guard lock(d->mutex);
    return d->values.value(key);
}

QString UserDefaults::stringForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString)
        return v.toString();
    // Numbers and booleans are given as text, so 42 reads as "42"; dictionaries, lists and raw
    // data give an empty string.
    if (v.canConvert<qlonglong>() && v.typeId() != QMetaType::QVariantMap && v.typeId() != QMetaType::QVariantList
        && v.typeId() != QMetaType::QByteArray && v.isValid())
        return v.toString();
    return {};
}

qlonglong UserDefaults::integerForKey(const QString& key) const
{
    return objectForKey(key).toLongLong();
}

double UserDefaults::doubleForKey(const QString& key) const
{
    return objectForKey(key).toDouble();
}

bool UserDefaults::boolForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    if (v.typeId() == QMetaType::QString) {
        const QString s = v.toString().trimmed().toLower();
        // Text counts as true for "yes", "true" or a nonzero whole number: " YES " and "2" are
        // true, while "0", "no" and "1.5" are false, since toLongLong gives 0 for text it can't
        // parse.
        return s == QLatin1String("yes") || s == QLatin1String("true") || s.toLongLong() != 0;
    }
    return v.toBool();
}

QVariantMap UserDefaults::dictionaryForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantMap ? v.toMap() : QVariantMap();
}

QVariantList UserDefaults::arrayForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QVariantList ? v.toList() : QVariantList();
}

QByteArray UserDefaults::dataForKey(const QString& key) const
{
    const QVariant v = objectForKey(key);
    return v.typeId() == QMetaType::QByteArray ? v.toByteArray() : QByteArray();
}

void UserDefaults::setObject(const QVariant& value, const QString& key)
{
    {
        std::lock_guard lock(d->mutex);
        if (!value.isValid() || (value.isNull() && value.typeId() != QMetaType::QString))
            d->values.remove(key);
        else
            d->values.insert(key, value);
        d->dirty = true;
        // One queued save covers every change made before it runs: three calls in a row lead to
        // one write, holding all three values.
        if (d->syncScheduled)
            return;
        d->syncScheduled = true;
    }
    std::weak_ptr<bool> alive = d->alive;
    mainthread::async([this, alive] {
        if (auto a = alive.lock(); a && *a)
            synchronize();
    });
}

void UserDefaults::removeObjectForKey(const QString& key)
{
    setObject(QVariant(), key);
}

QVariantMap UserDefaults::dictionaryRepresentation() const
{
    std::lock_guard lock(d->mutex);
    return d->values;
}

bool UserDefaults::synchronize()
{
    std::lock_guard lock(d->mutex);
    // Cleared before any return, so that a change after a failed write can queue a new attempt.
    d->syncScheduled = false;
    if (!d->dirty)
        return true;
    if (!plist::writeFile(d->path, d->values)) {
        qCWarning(lcFoundation).noquote() << "settings could not be written:" << QFileInfo(d->path).fileName();
        return false;
    }
    // The settings hold personal data (phone numbers among them): the user
    // alone may read them. Later atomic writes keep the mode of the file.
    QFile::setPermissions(d->path, QFileDevice::ReadOwner | QFileDevice::WriteOwner);
    // Reached only after a successful write; a failed one leaves the changes dirty for the next
    // synchronize.
    d->dirty = false;
    return true;
}

QString UserDefaults::path() const
{
    return d->path;
}

} // namespace platform
