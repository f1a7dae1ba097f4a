/*
 * Answers the player's download questions by forwarding them to the DownloadManager singleton and
 * translating the results. Tasks are handed over as QMPlayerDownloadTaskFacts values rather than
 * task pointers, and the result of an add as its integer code. The bridge keeps no state of its
 * own.
 */
#include "modules/DownloadCenter/DownloadCenter/DownloadPlayerBridge.h"

#include "modules/DownloadCenter/DownloadCenter/DownloadAdapter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"

namespace {

QMPlayerDownloadTaskFacts downloadPlayerFacts(const DownloadTask& task)
{
    QMPlayerDownloadTaskFacts facts;
    facts.downloadState = task.downloadState;
    // A task without a category is reported with category 0.
    facts.categoryID = int(task.categoryID.value_or(0));
    facts.videoDetailDictionary = task.toVideoDetailDictionary();
    return facts;
}

} // namespace

QString DownloadPlayerBridge::downloadedFilePathByVideoID(int vid, int* quality) const
{
    // The engine leaves quality untouched when it finds no file, so it is cleared first and the
    // caller reads 0 beside an empty path.
    if (quality)
        *quality = 0;
    return DownloadManager::sharedInstance().downloadedFilePathByVideoID(vid, quality);
}

QString DownloadPlayerBridge::downloadedFilePathByVideoIDAndQuality(int vid, int quality) const
{
    return DownloadManager::sharedInstance().downloadedFilePathByVideoIDAndQuality(vid, quality);
}

bool DownloadPlayerBridge::hasDownloadTaskForVideoID(int vid) const
{
    return DownloadManager::sharedInstance().getDownloadTaskByVideoID(vid) != nullptr;
}

QList<QMPlayerDownloadTaskFacts> DownloadPlayerBridge::getCompletedDownloadTasksByCategoryID(int aid,
                                                                                           bool ascending) const
{
    QList<QMPlayerDownloadTaskFacts> facts;
    for (const auto& task : DownloadManager::sharedInstance().getCompletedDownloadTasksByCategoryID(aid, ascending))
        facts.append(downloadPlayerFacts(*task));
    return facts;
}

std::optional<QMPlayerDownloadTaskFacts> DownloadPlayerBridge::taskFromNotification(const QVariantMap& userInfo) const
{
    // A missing key or a value of another type yields a null pointer here, which becomes nullopt
    // below.
    const auto task = userInfo.value(QString::fromLatin1(kDownloadTaskNotificationKey)).value<DownloadTaskPtr>();
    if (!task)
        return std::nullopt;
    return downloadPlayerFacts(*task);
}

int DownloadPlayerBridge::addDownloadTask(const VideoAlbumPtr& album, int quality, const VideoItemPtr& video)
{
    const auto task = DownloadAdapter::getDownloadTaskWithVideoAlbum(album, quality, video);
    // When the adapter yields no task, the engine is not asked and the player gets code 1, the
    // same as for a listed video.
    if (!task)
        return int(DownloadManagerAddResult::AlreadyListed);
    return int(DownloadManager::sharedInstance().addDownloadTask(task));
}
