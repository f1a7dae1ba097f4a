/*
 * Builds a response cache on a folder of its own, with one instance shared by the process.
 */
#include "modules/DataCenter/DataManager/PermanentDataCache.h"

#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"

#include <QDir>

// The base class is constructed first, so its folder has to come from a static function that needs
// no finished object.
PermanentDataCache::PermanentDataCache() : NimbDownloadCache(defaultStoragePath())
{
    setShouldRespectCacheControlHeaders(true);
}

PermanentDataCache& PermanentDataCache::sharedCache()
{
    static PermanentDataCache* cache = new PermanentDataCache; // lives for the process
    return *cache;
}

QString PermanentDataCache::defaultStoragePath()
{
    const QString offline = AppInfoAdditions::offlineDataPath();
    // Stops here because QDir treats an empty path as the current directory, which would yield a
    // relative "Permanent" folder.
    if (offline.isEmpty())
        return {};
    return QDir(offline).filePath(QStringLiteral("Permanent"));
}
