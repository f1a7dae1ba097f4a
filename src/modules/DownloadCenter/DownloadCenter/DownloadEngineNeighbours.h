#pragma once
// What the download manager asks of the parts around it: the work of each
// stage of a task (play information, transfer, merge), the free space of the
// disk, the download-finished message of the status bar and the background
// keep-alive. Each is a slot of the services root
// (platform/foundation/Services.h) with a neutral default: no stage work
// (a task is not started), the real free space of the home's volume, no
// message, nothing kept alive. Tests install doubles through the root.
//
// Main thread only.
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"

#include <QString>

#include <functional>

class DownloadManager;

// The work of one running state: performed with the task when the manager
// starts or retries it; the stage reports back through the manager.
using DownloadStageOperation = std::function<void(DownloadManager&, const DownloadTaskPtr&)>;

class DownloadStages {
public:
    virtual ~DownloadStages() = default;
    // The operation of the running state (0 play information, 1 transfer,
    // 2 merge); none when there is no such work.
    virtual DownloadStageOperation downloadOperation(int runningState) const
    {
        Q_UNUSED(runningState);
        return {};
    }
    // Starts the merge of every task whose segments are all in place.
    virtual void mergeAllAvailableTasks(DownloadManager& manager) { Q_UNUSED(manager); }
};

// Free bytes and size in bytes of the volume that holds the application's
// home; -1 when the query fails.
class DownloadDiskSpace {
public:
    virtual ~DownloadDiskSpace() = default;
    virtual qint64 freeSpaceSize() const;
    virtual qint64 totalSpaceSize() const;
};

// The download-finished message of the status bar (shown while the
// application is active).
class DownloadFinishedMessage {
public:
    virtual ~DownloadFinishedMessage() = default;
    virtual void showDownloadSuccessedWithVideoTitle(const QString& title, const QString& aid, const QString& vid,
                                                     double duration)
    {
        Q_UNUSED(title); Q_UNUSED(aid); Q_UNUSED(vid); Q_UNUSED(duration);
    }
};

// The background keep-alive of downloads.
class DownloadKeepAlive {
public:
    virtual ~DownloadKeepAlive() = default;
    // Prepares the silent sound that keeps the process running (paused).
    virtual void initPreventSuspending() {}
    // Starts the sound; answers whether it plays.
    virtual bool activePreventSuspending() { return false; }
    // Stops the silent sound that keeps the process running.
    virtual void pausePreventSuspending() {}
    // Asks for background time, and gives it back.
    virtual void activePostponeEnterBackground() {}
    virtual void disablePostponeEnterBackground() {}
    // Keeps the screen awake while downloads run, when the settings ask.
    virtual void disableAutolock() {}
    // Lets the screen lock again.
    virtual void resumeAutolock();
};
