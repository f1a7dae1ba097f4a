/*
 * Supplies folder paths, bundle details and the control of the idle timer. The offline folders are
 * built on one another: both subfolders call offlineDataPath first, and offlineFolder creates and
 * marks each level. The product id override and the idle mask are shared state behind one mutex,
 * while the remaining values are looked up on each call.
 */
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"

#include "modules/Utility/Classes/Additions/URLAdditions.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/IdleTimer.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <mutex>

namespace AppInfoAdditions {

namespace {

std::mutex g_mutex;
QString g_productId;      // guarded by g_mutex; null until set
unsigned g_idleMask = 0;  // guarded by g_mutex

void markExcludedFromBackup(const QString& path)
{
    URLAdditions::urlShouldSkipBackup(QUrl::fromLocalFile(path), true);
}

// Makes sure a folder is at the path (removing a plain file in the way),
// marks it as kept out of backups and answers the path; null on failure.
QString offlineFolder(const QString& path)
{
    const QFileInfo info(path);
    if (!info.isDir()) {
        // exists() follows links and is false for a dangling one, so isSymLink() is asked as well;
        // such a link would otherwise stay in the way of mkpath.
        if (info.exists() || info.isSymLink())
            QFile::remove(path);
        if (!QDir().mkpath(path))
            return QString();
    }
    // Runs on every call, so a folder that already existed is marked too.
    markExcludedFromBackup(path);
    return path;
}

} // namespace

QString documentPath()
{
    return platform::folders::documents();
}

QString cachesPath()
{
    return platform::folders::caches();
}

QString temporaryPath()
{
    return platform::folders::tmp();
}

QString offlineDataPath()
{
    return offlineFolder(platform::folders::library() + QStringLiteral("/PrivateDocuments"));
}

QString upLoadVideoDataPath()
{
    const QString base = offlineDataPath();
    // A null base is passed on, since appending to it would give "/UploadVideo" at the root of the
    // file system.
    return base.isNull() ? QString() : offlineFolder(base + QStringLiteral("/UploadVideo"));
}

QString personalSpaceDataPath()
{
    const QString base = offlineDataPath();
    return base.isNull() ? QString() : offlineFolder(base + QStringLiteral("/PersonalSpace"));
}

QString userInfoPath()
{
    const QString path = platform::folders::library() + QStringLiteral("/UserInfo");
    // An existing folder is returned at once, without being marked again.
    if (QFileInfo(path).isDir())
        return path;
    QDir().mkpath(path); // a failure shows later, when a file cannot be written there
    markExcludedFromBackup(path);
    return path;
}

void setProductId(const QString& productId)
{
    std::lock_guard lock(g_mutex);
    g_productId = productId;
}

QString productId()
{
    {
        std::lock_guard lock(g_mutex);
        // Tests for null, not for empty: an empty but non-null id set earlier is returned as it
        // is, and setting a null text brings back the bundle lookup.
        if (!g_productId.isNull())
            return g_productId;
    }
    const auto& bundle = platform::Bundle::main();
    const bool pad = platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
    QString id = bundle.stringForInfoDictionaryKey(pad ? QStringLiteral("appid_iPad") : QStringLiteral("appid_iPhone"));
    // A missing key and an empty value both fall through to the next source.
    if (id.isEmpty())
        id = bundle.stringForInfoDictionaryKey(QStringLiteral("appid"));
    return id.isEmpty() ? QStringLiteral("000000") : id;
}

QString productVersion()
{
    return platform::Bundle::main().bundleVersion();
}

QString displayName()
{
    return platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("CFBundleDisplayName"));
}

void idleTimerDisabled(bool disable, unsigned reasons)
{
    std::lock_guard lock(g_mutex);
    // With bits 1 and 2 set the mask is 3. Removing 1 leaves 2, so the timer stays disabled;
    // removing 2 gives 0 and enables it again.
    if (disable)
        g_idleMask |= reasons;
    else
        g_idleMask &= ~reasons;
    // Called with the lock held, so the platform receives the states in the order in which the
    // mask changed.
    platform::idletimer::setDisabled(g_idleMask != 0);
}

unsigned idleTimerReasonMask()
{
    std::lock_guard lock(g_mutex);
    return g_idleMask;
}

} // namespace AppInfoAdditions
