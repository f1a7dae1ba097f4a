// The lookups by state, album and video through which the rest of the
// client reaches the download engine, and a few operations by video id.
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineNeighbours.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "platform/foundation/Services.h"

#include <algorithm>

DownloadTaskList DownloadManager::getAllCompletedDownloadTasks() const
{
    return getAllDownloadTasksByDownloadState(DownloadTaskStateFinished);
}

DownloadTaskList DownloadManager::getAllIncompletedDownloadTasks() const
{
    return getAllDownloadTasksExceptDownloadState(DownloadTaskStateFinished);
}

DownloadTaskList DownloadManager::getAllDownloadTasksByCategoryID(qint64 categoryID) const
{
    DownloadTaskList found;
    for (const auto& task : m_downloadTasks) {
        if (task->categoryID && *task->categoryID == categoryID)
            found.append(task);
    }
    // A missing play order counts as 0 and sorts before positive ones. The sort is stable, so
    // tasks with equal orders stay in list order.
    std::stable_sort(found.begin(), found.end(), [](const DownloadTaskPtr& a, const DownloadTaskPtr& b) {
        return a->videoPlayOrder.value_or(0) < b->videoPlayOrder.value_or(0);
    });
    return found;
}

DownloadTaskList DownloadManager::getCompletedDownloadTasksByCategoryID(qint64 categoryID, bool ascending) const
{
    DownloadTaskList found;
    for (const auto& task : getAllDownloadTasksByCategoryID(categoryID)) {
        if (task->downloadState == DownloadTaskStateFinished)
            found.append(task);
    }
    // Sorted again instead of reversed, so that ties keep their list order: A1, B2, C2 becomes B2,
    // C2, A1, where a reversal would give C2, B2, A1.
    if (!ascending)
        std::stable_sort(found.begin(), found.end(), [](const DownloadTaskPtr& a, const DownloadTaskPtr& b) {
            return b->videoPlayOrder.value_or(0) < a->videoPlayOrder.value_or(0);
        });
    return found;
}

// The first match in list order wins, whatever its state; a task without a video id never matches.
DownloadTaskPtr DownloadManager::getDownloadTaskByVideoID(qint64 videoID) const
{
    for (const auto& task : m_downloadTasks) {
        if (task->videoID && *task->videoID == videoID)
            return task;
    }
    return nullptr;
}

QString DownloadManager::downloadedFilePathByVideoID(qint64 videoID, int* quality) const
{
    DownloadTaskPtr found;
    // The loop does not stop at a match, so among several finished tasks for one video the last in
    // the list is used.
    for (const auto& task : m_downloadTasks) {
        if (task->downloadState == DownloadTaskStateFinished && task->videoID && *task->videoID == videoID)
            found = task;
    }
    if (!found)
        return {};
    // Written only when a finished task was found; otherwise the caller's value stays as it was.
    if (quality)
        *quality = found->videoDefinition;
    return found->savePathVideoFile();
}

QString DownloadManager::downloadedFilePathByVideoIDAndQuality(qint64 videoID, int quality) const
{
    int found = 0;
    const QString path = downloadedFilePathByVideoID(videoID, &found);
    return !path.isEmpty() && found == quality ? path : QString();
}

void DownloadManager::removeDownloadTaskByVideoID(const QList<qint64>& videoIDs)
{
    // Matches are gathered first, so the task list is not changed while it is being walked.
    DownloadTaskList matching;
    for (const auto& task : m_downloadTasks) {
        for (const qint64 id : videoIDs) {
            if (task->videoID && *task->videoID == id)
                matching.append(task);
        }
    }
    removeDownloadTasks(matching);
}

// An id without a task is ignored.
void DownloadManager::reloadDownloadTaskByVideoID(qint64 videoID)
{
    if (const auto task = getDownloadTaskByVideoID(videoID))
        reloadDownloadTask(task);
}

void DownloadManager::restoreMergingTasks()
{
    platform::service<DownloadStages>()->mergeAllAvailableTasks(*this);
}

void DownloadManager::disableAutolockWhenDownloading(bool disable)
{
    const auto keepAlive = platform::service<DownloadKeepAlive>();
    // Letting the screen lock again needs no condition, while keeping it awake is requested only
    // if there is business at that moment; a call made while idle does nothing.
    if (!disable)
        keepAlive->resumeAutolock();
    else if (isThereAnyBusiness())
        keepAlive->disableAutolock();
}
