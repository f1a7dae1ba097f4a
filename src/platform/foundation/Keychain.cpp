/*
 * Stores dictionaries under text keys in a single property-list file. Nothing is cached: each
 * lookup parses the file again, and each change reads all items, alters the map and writes the
 * whole file anew. The instance's mutex is held over that entire sequence, so two threads changing
 * different keys through one instance do not lose each other's change.
 */
#include "platform/foundation/Keychain.h"

#include "platform/foundation/AppFolders.h"
#include "platform/foundation/PropertyList.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

Keychain& Keychain::shared()
{
    // The path follows the application's home, which tests move.
    static Keychain* keychain = nullptr;
    static QString home;
    static std::mutex lock;
    std::lock_guard guard(lock);
    const QString current = folders::library();
    if (!keychain || home != current) {
        // The earlier instance is not deleted, so references already handed out stay valid and go
        // on using the old path.
        keychain = new Keychain(QDir(current).filePath(QStringLiteral("Keychain.plist"))); // kept for the process
        home = current;
    }
    return *keychain;
}

Keychain::Keychain(QString path) : m_path(std::move(path))
{
    // A write cut short by a crash leaves its temporary copy of the secrets
    // beside the file; nothing will rename it any more, so it goes now.
    const QFileInfo file(m_path);
    QDir folder = file.absoluteDir();
    const QStringList stale = folder.entryList({file.fileName() + QStringLiteral(".tmp-*")},
                                               QDir::Files | QDir::Hidden | QDir::System);
    for (const QString& name : stale)
        QFile::remove(folder.filePath(name));
}

QString Keychain::path() const
{
    return m_path;
}

QVariantMap Keychain::readAll() const
{
    const auto value = plist::readFile(m_path);
    return value ? value->toMap() : QVariantMap();
}

bool Keychain::writeAll(const QVariantMap& items)
{
    const auto data = plist::serialize(items, plist::Format::Binary);
    if (!data)
        return false;
    QDir().mkpath(QFileInfo(m_path).path());
    // The temporary file is private from its creation on.
    const QByteArray target = QFile::encodeName(m_path);
    // The temporary file lies in the target's own folder because rename cannot cross file systems;
    // the name must keep matching the ".tmp-*" pattern the constructor cleans up.
    const QByteArray temporary = target + ".tmp-" + QUuid::createUuid().toString(QUuid::Id128).toLatin1();
    const int fd = ::open(temporary.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, S_IRUSR | S_IWUSR);
    if (fd < 0)
        return false;
    const char* p = data->constData();
    qsizetype left = data->size();
    bool ok = true;
    while (left > 0) {
        // A write may take fewer bytes than asked, so the loop goes on from where it stopped.
        const ssize_t n = ::write(fd, p, size_t(left));
        if (n <= 0) {
            ok = false;
            break;
        }
        p += n;
        left -= n;
    }
    // The data must be on disk before the rename, or a crash could leave the final name on an
    // incomplete file.
    ok = ok && ::fchmod(fd, S_IRUSR | S_IWUSR) == 0 && ::fsync(fd) == 0;
    // close comes first in the condition so that the descriptor is released even after an earlier
    // failure.
    ok = ::close(fd) == 0 && ok;
    if (!ok || ::rename(temporary.constData(), target.constData()) != 0) {
        ::unlink(temporary.constData());
        return false;
    }
    return true;
}

std::optional<QVariantMap> Keychain::item(const QString& key) const
{
    std::lock_guard lock(m_mutex);
    const QVariantMap items = readAll();
    const auto it = items.find(key);
    if (it == items.end())
        return std::nullopt;
    return it->toMap();
}

bool Keychain::setItem(const QString& key, const QVariantMap& value)
{
    std::lock_guard lock(m_mutex);
    QVariantMap items = readAll();
    items.insert(key, value);
    return writeAll(items);
}

bool Keychain::removeItem(const QString& key)
{
    std::lock_guard lock(m_mutex);
    QVariantMap items = readAll();
    // Removing a key that is not there succeeds without rewriting the file.
    if (items.remove(key) == 0)
        return true;
    return writeAll(items);
}

} // namespace platform
