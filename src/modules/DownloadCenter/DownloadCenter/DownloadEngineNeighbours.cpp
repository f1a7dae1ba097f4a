/*
 * Supplies the defaults that do real work: disk queries pass straight to FileOperations, and
 * resumeAutolock() re-enables the idle timer under the download reason.
 */
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineNeighbours.h"

#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/FileOperations.h"

qint64 DownloadDiskSpace::freeSpaceSize() const
{
    return FileOperations::freeSpaceSize();
}

qint64 DownloadDiskSpace::totalSpaceSize() const
{
    return FileOperations::getTotalDiskSpaceInBytes();
}

void DownloadKeepAlive::resumeAutolock()
{
    AppInfoAdditions::idleTimerDisabled(false, AppInfoAdditions::IdleTimerReasonDownload);
}
