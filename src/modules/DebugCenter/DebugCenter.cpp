/*
 * Reads and writes typed values in one process-wide store, with each instance adding only its name
 * to the keys. Calls pass through formatKey() and then go to the store that is set at that moment,
 * so setDebugStore() takes effect at once for instances already handed out. Named instances are
 * shared through a map while a store is set. Setting or removing an object also schedules a
 * delayed synchronisation, and replacing the store cancels that request first.
 */
#include "modules/DebugCenter/DebugCenter.h"

#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"

#include <map>

namespace {

// Not owned; the reads and writes below check it for null before use.
platform::UserDefaults* g_store = nullptr;
// The instances handed out while a store is set, by name.
std::map<QString, std::shared_ptr<DebugCenter>>& instances()
{
    static std::map<QString, std::shared_ptr<DebugCenter>> kept;
    return kept;
}

// Applied both here to the map key and in the constructor, so an empty name and "Default" lead to
// the same instance and the same stored keys.
QString nameOrDefault(const QString& name)
{
    return name.isEmpty() ? QStringLiteral("Default") : name;
}

} // namespace

DebugCenter::DebugCenter(const QString& name) : m_name(nameOrDefault(name)) {}

std::shared_ptr<DebugCenter> DebugCenter::debugCenterWithName(const QString& name)
{
    const QString key = nameOrDefault(name);
    if (!g_store)
        return std::make_shared<DebugCenter>(key);
    // Indexing inserts a null pointer for a new name, and the reference lets the next step fill
    // that same entry.
    auto& kept = instances()[key];
    if (!kept)
        kept = std::make_shared<DebugCenter>(key);
    return kept;
}

std::shared_ptr<DebugCenter> DebugCenter::defaultDebugCenter()
{
    return debugCenterWithName(QStringLiteral("Default"));
}

std::shared_ptr<DebugCenter> DebugCenter::debugCenterForLogCenter()
{
    return debugCenterWithName(QStringLiteral("LogCenter"));
}

void DebugCenter::setDebugStore(platform::UserDefaults* store)
{
    // The delayed synchronisation holds a bare pointer to the old store, so it has to be cancelled
    // before that store is let go.
    if (g_store)
        platform::cancelPreviousPerformRequests(g_store);
    g_store = store;
    // Drops only the map's own references: a caller that still holds an instance keeps it, and a
    // later lookup of that name creates another.
    instances().clear();
}

platform::UserDefaults* DebugCenter::debugStore()
{
    return g_store;
}

QString DebugCenter::formatKey(const QString& key) const
{
    // Only a null key gives the bare name; an empty but non-null key still gets the full form,
    // such as "DebugCenter-Default-".
    if (key.isNull())
        return m_name;
    // Instance "LogCenter" with key "allLogGenerated" gives
    // "DebugCenter-LogCenter-allLogGenerated". The three texts go in with one arg() call, so a
    // "%1" inside a name or key is not replaced again.
    return QStringLiteral("%1-%2-%3").arg(QStringLiteral("DebugCenter"), m_name, key);
}

QVariant DebugCenter::objectForKey(const QString& key) const
{
    return g_store ? g_store->objectForKey(formatKey(key)) : QVariant();
}

QString DebugCenter::stringForKey(const QString& key) const
{
    return g_store ? g_store->stringForKey(formatKey(key)) : QString();
}

QVariantList DebugCenter::arrayForKey(const QString& key) const
{
    return g_store ? g_store->arrayForKey(formatKey(key)) : QVariantList();
}

QVariantMap DebugCenter::dictionaryForKey(const QString& key) const
{
    return g_store ? g_store->dictionaryForKey(formatKey(key)) : QVariantMap();
}

QByteArray DebugCenter::dataForKey(const QString& key) const
{
    return g_store ? g_store->dataForKey(formatKey(key)) : QByteArray();
}

QStringList DebugCenter::stringArrayForKey(const QString& key) const
{
    // Only an array made wholly of texts counts.
    QStringList texts;
    for (const QVariant& element : arrayForKey(key)) {
        // One element of another type discards the texts gathered so far: "a" followed by the
        // number 1 gives an empty list, not "a".
        if (element.typeId() != QMetaType::QString)
            return {};
        texts.append(element.toString());
    }
    return texts;
}

qlonglong DebugCenter::integerForKey(const QString& key) const
{
    return g_store ? g_store->integerForKey(formatKey(key)) : 0;
}

float DebugCenter::floatForKey(const QString& key) const
{
    return float(doubleForKey(key));
}

double DebugCenter::doubleForKey(const QString& key) const
{
    return g_store ? g_store->doubleForKey(formatKey(key)) : 0.0;
}

bool DebugCenter::boolForKey(const QString& key) const
{
    return g_store ? g_store->boolForKey(formatKey(key)) : false;
}

QUrl DebugCenter::URLForKey(const QString& key) const
{
    // Accepts a stored address as well as plain text, the form in which setURL() writes it; other
    // types give an empty address.
    const QVariant value = objectForKey(key);
    if (value.typeId() == QMetaType::QUrl)
        return value.toUrl();
    if (value.typeId() == QMetaType::QString)
        return QUrl(value.toString());
    return {};
}

void DebugCenter::setObject(const QVariant& value, const QString& key)
{
    if (!g_store)
        return;
    g_store->setObject(value, formatKey(key));
    UserDefaultsDelay::synchronizeWithDelay(*g_store, 1.0);
}

void DebugCenter::removeObjectForKey(const QString& key)
{
    if (!g_store)
        return;
    g_store->removeObjectForKey(formatKey(key));
    UserDefaultsDelay::synchronizeWithDelay(*g_store, 1.0);
}

void DebugCenter::setInteger(qlonglong value, const QString& key)
{
    if (g_store)
        g_store->setInteger(value, formatKey(key));
}

void DebugCenter::setFloat(float value, const QString& key)
{
    setDouble(double(value), key);
}

void DebugCenter::setDouble(double value, const QString& key)
{
    if (g_store)
        g_store->setDouble(value, formatKey(key));
}

void DebugCenter::setBool(bool value, const QString& key)
{
    if (g_store)
        g_store->setBool(value, formatKey(key));
}

// An empty address is passed on as a null value, not as empty text.
void DebugCenter::setURL(const QUrl& value, const QString& key)
{
    // Property lists hold no addresses: the store keeps the text.
    if (g_store)
        g_store->setObject(value.isEmpty() ? QVariant() : QVariant(value.toString()), formatKey(key));
}

namespace UserDefaultsDelay {

void synchronizeWithDelay(platform::UserDefaults& defaults, double seconds)
{
    platform::UserDefaults* target = &defaults;
    // The store itself groups its pending synchronisation.
    platform::cancelPreviousPerformRequests(target);
    // The delay restarts with each call: writes at 0.0 s and 0.6 s with a delay of 1.0 s lead to
    // one synchronisation at about 1.6 s. The store must outlive the request or cancel it, because
    // the pointer is captured without ownership.
    platform::performAfterDelay(target, seconds, [target] { target->synchronize(); });
}

} // namespace UserDefaultsDelay
