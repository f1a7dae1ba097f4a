/*
 * Looks texts up in one process-wide table, read from disk at the first lookup and again after the
 * resource path changes or a reload is asked for; one mutex is held over both the reading and the
 * lookup.
 */
#include "platform/foundation/LocalizedStrings.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/PropertyList.h"

#include <QVariantMap>

#include <mutex>

namespace platform {

namespace {
struct Table {
    std::mutex lock;
    QString path;  // the file the texts were read from
    bool loaded = false;
    QVariantMap texts;
};

Table& table()
{
    static Table t;
    return t;
}
} // namespace

QString localizedString(const QString& key, const std::optional<QString>& defaultValue)
{
    Table& t = table();
    std::lock_guard lock(t.lock);
    const QString path = Bundle::main().resourcePath() + QStringLiteral("/Localizable.plist");
    if (!t.loaded || t.path != path) {
        const auto v = plist::readFile(path);
        t.texts = v ? v->toMap() : QVariantMap();
        t.path = path;
        // Set even when the read failed: the empty table then stands, and later lookups do not try
        // the file again.
        t.loaded = true;
    }
    const auto it = t.texts.constFind(key);
    if (it != t.texts.constEnd() && it->typeId() == QMetaType::QString)
        return it->toString();
    return defaultValue ? *defaultValue : key;
}

void reloadLocalizedStrings()
{
    Table& t = table();
    std::lock_guard lock(t.lock);
    t.loaded = false;
}

} // namespace platform
