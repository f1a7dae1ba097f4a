/*
 * Joins the segments of a downloaded task into one file and turns the outcome into the task's next
 * state. mergeSegmentedTask moves a downloading task to merging, checks free space and gives the
 * paths to an MP4Box that carries the task in its userInfo. The box's status notification brings
 * that task back to mp4boxStatusDidChanged, which finishes it, joins again, or passes it to the
 * engine's handleError or failTask.
 */
#include "modules/DownloadCenter/DownloadCenter/DownloadMerge.h"

#include "modules/DownloadCenter/DownloadCenter/DownloadDataManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/DownloadCenter/Logging.h"
#include "modules/Utility/Classes/MP4Box/MP4Box.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AssetExportSession.h"

#include <QFileInfo>
#include <QtDebug>

using platform::media::ExportStatus;

DownloadMerge::DownloadMerge()
{
    m_exportObserver = std::make_unique<platform::ObserverToken>(platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kExporteStatusNotification), nullptr,
        [this](const platform::Notification& note) { mp4boxStatusDidChanged(note); }));
}

// Defined here because the header only forward-declares ObserverToken, and the unique_ptr needs
// the complete type to delete it.
DownloadMerge::~DownloadMerge() = default;

void DownloadMerge::mergeSegmentedTask(DownloadManager& manager, const DownloadTaskPtr& task)
{
    // Only a downloading task may enter; one in another state, such as paused, is cancelled
    // instead of joined.
    if (!task || task->downloadState != DownloadTaskStateDownloading) {
        if (task)
            task->cancel();
        return;
    }
    if (!task->isMultiSegment())
        return;
    // Once the state is merging, mergeAllAvailableTasks skips the task, while a second direct call
    // would take the cancel branch above.
    task->runningState = DownloadTaskRunningStateMerge;
    task->downloadState = DownloadTaskStateMerging;
    manager.saveDownloadTasks();
    if (manager.moreNecessaryFreeSpaceForTask(task) != 0) {
        task->errorCode = DownloadTaskErrorNoSpace;
        manager.handleError(task);
        return;
    }
    const auto box = MP4Box::initWithVideoStatus();
    box->userInfo = QVariant::fromValue(task);
    const QString base = DownloadDataManager::downloadStoreBasePath();
    const QString folder = task->relativeSegmentFolder();
    const QString output = task->relativeSavePathVideoFile();
    if (folder.isEmpty() || output.isEmpty()) {
        qCWarning(lcDownload) << "a merge was asked without an output path";
        return;
    }
    DownloadDataManager::makeDirectoryWithBase(base, folder, false);
    // The segments stay until the join has succeeded; the task removes them.
    if (box->mergeVideoWithFilePathArray(base + u'/' + folder, base + u'/' + output, false)) {
        // The task stays in the merging state here; its end is decided in mp4boxStatusDidChanged.
        manager.postDownloadTaskStatusDidUpdated(task);
        return;
    }
    task->errorCode = DownloadTaskErrorDataMissing;
    manager.handleError(task);
}

void DownloadMerge::mergeAllAvailableTasks(DownloadManager& manager)
{
    // Works on a copy, because the getter returns a reference to the engine's own list and each
    // merge calls back into the engine.
    const DownloadTaskList tasks = manager.getAllDownloadTasks();
    for (const auto& task : tasks) {
        if (task->runningState == DownloadTaskRunningStateMerge && task->errorCode != DownloadTaskErrorDataMissing
            && task->downloadState != DownloadTaskStateFinished && task->downloadState != DownloadTaskStateMerging)
            mergeSegmentedTask(manager, task);
    }
}

void DownloadMerge::mp4boxStatusDidChanged(const platform::Notification& notification)
{
    const auto* box = static_cast<const MP4Box*>(notification.object);
    const DownloadTaskPtr task = box ? box->userInfo.value<DownloadTaskPtr>() : nullptr;
    if (!task) {
        qCWarning(lcDownload) << "a merge report without its task or status was dropped";
        return;
    }
    // A report that arrives when no engine exists is dropped.
    if (!DownloadManager::hasInstance())
        return;
    auto& manager = DownloadManager::sharedInstance();
    switch (box->exportStatus()) {
    case ExportStatus::Completed:
        // The size is taken from the joined file, and the state is set before saving so that the
        // saved list has the task as finished.
        task->totalSize = quint64(QFileInfo(task->savePathVideoFile()).size());
        task->downloadState = DownloadTaskStateFinished;
        task->errorCode = DownloadTaskErrorNone;
        manager.saveDownloadTasks();
        manager.postDownloadTaskStatusDidUpdated(task);
        manager.finishOneDownloadTask(task);
        task->eraseCachedData();
        break;
    case ExportStatus::Failed:
    case ExportStatus::Unknown:
        // Space is tested first, so a join that failed for lack of room uses up no merge retry.
        if (manager.moreNecessaryFreeSpaceForTask(task) != 0) {
            task->errorCode = DownloadTaskErrorNoSpace;
            manager.handleError(task);
        } else if (task->remainMergeRetryTimes > 0) {
            // The state goes back to downloading because mergeSegmentedTask would otherwise cancel
            // the task. With one retry left, the first failure lowers the count to 0 and joins
            // again; a second one ends in DownloadTaskErrorDataMissing.
            --task->remainMergeRetryTimes;
            task->downloadState = DownloadTaskStateDownloading;
            mergeSegmentedTask(manager, task);
        } else {
            task->errorCode = DownloadTaskErrorDataMissing;
            manager.handleError(task);
        }
        break;
    case ExportStatus::Cancelled:
        // A retry would need a downloading task and never comes: the task
        // fails at once, and a start by the user joins it again.
        task->errorCode = DownloadTaskErrorMergeCancelled;
        manager.failTask(task);
        break;
    case ExportStatus::Waiting:
    case ExportStatus::Exporting:
        break;
    }
}
