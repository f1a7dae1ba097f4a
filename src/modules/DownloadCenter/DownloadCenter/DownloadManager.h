#pragma once
// The download engine: one object for the process that owns the list of
// download tasks, decides which task runs, starts, pauses, resumes, retries
// and removes tasks, applies the network and free-space rules, records what
// was running when the network went away, tells its delegate and the rest of
// the client about every change and announces finished downloads.
//
// The work of each stage (play information, transfer, merge) comes from the
// `DownloadStages` slot of the services root (DownloadEngineNeighbours.h);
// the stage reports back through the engine's operations (handleError,
// finishOneDownloadTask, postDownloadTaskStatusDidUpdated, ...).
//
// Every failed task that may be retried has a 15 s retry of its own, so two
// tasks failing close together both retry.
//
// Main thread only: user calls, stage callbacks, timers and notification
// handlers all run there. The singleton is reset between tests.
#include "modules/DownloadCenter/DownloadCenter/DownloadNotifications.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"
#include "platform/net/NetworkStatus.h"

#include <QHash>
#include <QList>
#include <QMap>
#include <QString>

#include <memory>
#include <optional>
#include <vector>

class DownloadManager;
class NimbNetworkQueue;
namespace platform {
class ObserverToken;
struct Notification;
} // namespace platform

// Answers of addDownloadTask / addNewDownloadTasks. The values are the codes
// the pages' result tips and the player's download neighbour go by.
enum class DownloadManagerAddResult {
    Added = 0,
    AlreadyListed = 1, // every task given is listed already
    ListFull = 2,
    CellularRefused = 6,
};

inline constexpr int kDownloadManagerMaxTaskCount = 10000;
// Free space kept beyond what a task still needs.
inline constexpr qint64 kDownloadManagerFreeSpaceMargin = 524288000;

// The listener of the engine; every operation is optional (does nothing).
// Held without ownership; called on the main thread.
class DownloadManagerDelegate : public virtual platform::Guarded {
public:
    ~DownloadManagerDelegate() override = default;
    virtual void downloadManagerWillUpgradeTaskInfo(DownloadManager& manager) { Q_UNUSED(manager); }
    virtual void downloadManagerDidUpgradeTaskInfo(DownloadManager& manager) { Q_UNUSED(manager); }
    virtual void downloadManagerDidUpdateStatusOfDownloadTask(DownloadManager& manager, const DownloadTaskPtr& task)
    {
        Q_UNUSED(manager); Q_UNUSED(task);
    }
    virtual void downloadManagerDidUpdateDownloadProgressOfDownloadTask(DownloadManager& manager,
                                                                        const DownloadTaskPtr& task)
    {
        Q_UNUSED(manager); Q_UNUSED(task);
    }
    virtual void downloadManagerDidAddOneNewDownloadTask(DownloadManager& manager, const DownloadTaskPtr& task)
    {
        Q_UNUSED(manager); Q_UNUSED(task);
    }
    virtual void downloadManagerDidRemoveDownloadTasks(DownloadManager& manager) { Q_UNUSED(manager); }
    virtual void downloadManagerDidUpdateStatusOfDownloadTasks(DownloadManager& manager, const DownloadTaskList& tasks)
    {
        Q_UNUSED(manager); Q_UNUSED(tasks);
    }
};

class DownloadManager : public m9::GuardedSingleton<DownloadManager>, public platform::Guarded {
    friend class m9::GuardedSingleton<DownloadManager>;

public:
    // ------------------------------------------------------------ launch and observers
    // Registers the engine for the network, life-cycle, permission and
    // carrier events (once); the launch event reads the list.
    void registerNotifications();
    void unregisterNotifications();
    // Takes over older data, reads and cleans the list and pauses every task.
    void loadTaskListAtLaunch();

    // ------------------------------------------------------------ the list
    DownloadManagerAddResult addDownloadTask(const DownloadTaskPtr& task);
    // Adds the tasks as they are, without checks and without starting any.
    void addDownloadTasks(const DownloadTaskList& tasks);
    // Adds the tasks not listed yet; AlreadyListed when there were tasks and
    // every one of them was listed already.
    DownloadManagerAddResult addNewDownloadTasks(const DownloadTaskList& tasks);
    void removeDownloadTasks(const DownloadTaskList& tasks);
    bool saveDownloadTasks();
    // The listed task of the same video, or none.
    DownloadTaskPtr containTask(const DownloadTaskPtr& task) const;
    DownloadTaskList getAllDownloadTasksByDownloadState(int state) const;
    DownloadTaskList getAllDownloadTasksExceptDownloadState(int state) const;
    quint64 totalSizeOfAllTasks() const;
    // 0: one list of all tasks by creation time; 1: one list per album (in
    // the order of each album's first task) by play order.
    void setOrganizedForm(int form);
    int organizedForm() const { return m_organizedForm; }
    const QList<DownloadTaskList>& organizedDownloadTasks() const { return m_organizedDownloadTasks; }

    // ------------------------------------------------------------ user control
    void startDownloadTask(const DownloadTaskPtr& task);
    void startAllDownloadTasks();
    void pauseDownloadTask(const DownloadTaskPtr& task);
    void pauseAllDownloadTasks();
    void reloadDownloadTask(const DownloadTaskPtr& task);

    // ------------------------------------------------------------ lookups
    const DownloadTaskList& getAllDownloadTasks() const { return m_downloadTasks; }
    DownloadTaskList getAllCompletedDownloadTasks() const;
    DownloadTaskList getAllIncompletedDownloadTasks() const;
    const QList<DownloadTaskList>& getAllDownloadTasksByDownloadTaskOrganizedForm() const
    {
        return m_organizedDownloadTasks;
    }
    // The album's tasks by play order.
    DownloadTaskList getAllDownloadTasksByCategoryID(qint64 categoryID) const;
    DownloadTaskList getCompletedDownloadTasksByCategoryID(qint64 categoryID, bool ascending = true) const;
    DownloadTaskPtr getDownloadTaskByVideoID(qint64 videoID) const;
    // The file of the last finished task of the video, its definition in
    // `quality`; empty (and `quality` untouched) when there is none.
    QString downloadedFilePathByVideoID(qint64 videoID, int* quality) const;
    // The same, only when the definition is the one given.
    QString downloadedFilePathByVideoIDAndQuality(qint64 videoID, int quality) const;
    bool hasTask(const DownloadTaskPtr& task) const { return containTask(task) != nullptr; }
    void removeDownloadTaskByVideoID(const QList<qint64>& videoIDs);
    void reloadDownloadTaskByVideoID(qint64 videoID);
    void restoreMergingTasks();
    qint64 moreExtraFreeSpaceForTask(const DownloadTaskPtr& task) const { return moreNecessaryFreeSpaceForTask(task); }
    quint64 downloadSizeOfAllTasks() const { return totalSizeOfAllTasks(); }
    void disableAutolockWhenDownloading(bool disable);

    // ------------------------------------------------------------ engine
    // How many tasks may download at once.
    int maxMultiTasks() const;
    bool isNetworkAvailableToDownload() const;
    // Bytes still missing on disk for the task; 0 when there is room.
    qint64 moreNecessaryFreeSpaceForTask(const DownloadTaskPtr& task) const;
    // A task is waiting, downloading, or failed and retryable.
    bool isThereAnyBusiness() const;
    // Answers whether the task now runs.
    bool tryStartTask(const DownloadTaskPtr& task);
    bool doStartTask(const DownloadTaskPtr& task);
    void downloadNextTask();
    void handleError(const DownloadTaskPtr& task);
    // Fails the task for good: no retry; tells everyone and goes on.
    void failTask(const DownloadTaskPtr& task);
    void retryTask(const DownloadTaskPtr& task);
    void retryTasks();
    DownloadTaskList updatePriorTasks();
    const DownloadTaskList& priorTasks() const { return m_priorTasks; }
    void doPauseAllDownloadTasks();

    // The record of an interruption: "0" waiting, "1" running, "4" failed
    // and retryable tasks.
    void addRestoreTask(const DownloadTaskPtr& task);
    void saveAndPauseTasksWithCurrentStateOfRuningAndWaiting();
    void restoreTasksWithRecordedStateOfRuningAndWaiting();
    void cleanupRestoreLists();
    const std::optional<QMap<QString, DownloadTaskList>>& restoreTasks() const { return m_restoreTasks; }
    bool needUpdateRestoreTasks() const { return m_needUpdateRestoreTasks; }

    // ------------------------------------------------------------ announcements
    void postDownloadTaskStatusDidUpdated(const DownloadTaskPtr& task);
    void postDownloadProgress(const DownloadTaskPtr& task);
    void postTaskQueueUpdated();
    void finishOneDownloadTask(const DownloadTaskPtr& task);
    void sendLocalNotificationWithAlertBody(const QString& body, const QVariantMap& userInfo);
    // The title as the finished-download notices show it.
    static QString shortTitleForFinishedNotice(const QString& title);

    // ------------------------------------------------------------ timers (for the stages and tests)
    bool hasPendingRetry(const DownloadTaskPtr& task) const;
    bool hasPendingListRetry() const { return m_taskListRetryTimer != 0; }

    void setDelegate(DownloadManagerDelegate* delegate) { m_delegate = delegate; }
    DownloadManagerDelegate* delegate() const { return m_delegate.get(); }
    // The queue every transfer request of the engine runs in.
    const std::shared_ptr<NimbNetworkQueue>& downloadQueue() const { return m_downloadQueue; }

private:
    DownloadManager();
    ~DownloadManager();

    // Handlers of the events the engine observes.
    void applicationDidFinishLaunching(const platform::Notification& notification);
    void reachabilityDidChanged(const platform::Notification& notification);
    void applicationDidBecomeActive(const platform::Notification& notification);
    void applicationDidEnterBackground(const platform::Notification& notification);
    void applicationWillEnterForeground(const platform::Notification& notification);
    void applicationWillBecomeSuspended(const platform::Notification& notification);
    void stopDownloadVia3G(const platform::Notification& notification);
    void getChinaUnicomUrlFinishUpdateNotification(const platform::Notification& notification);

    void rebuildOrganizedTasks();
    void sortMasterListByAlbum();
    void startFailedRetryTimer(const DownloadTaskPtr& task);
    void cancelFailedRetryTimer(const DownloadTask* task);
    void forgetTask(const DownloadTaskPtr& task);
    int runningCount() const;

    DownloadTaskList m_downloadTasks;
    QList<DownloadTaskList> m_organizedDownloadTasks;
    DownloadTaskList m_priorTasks;
    std::optional<QMap<QString, DownloadTaskList>> m_restoreTasks;
    bool m_needUpdateRestoreTasks = true;
    int m_organizedForm = 0;
    platform::GuardedPtr<DownloadManagerDelegate> m_delegate;
    QHash<const DownloadTask*, unsigned long long> m_failedRetryTimers;
    unsigned long long m_taskListRetryTimer = 0;
    std::shared_ptr<NimbNetworkQueue> m_downloadQueue;
    std::vector<std::unique_ptr<platform::ObserverToken>> m_observers;
    // The network state of the last change handled (0 none, 1 Wi-Fi, 2 cellular).
    platform::NetworkStatus m_lastNetworkState = platform::NotReachable;
};
