#pragma once
// The last stage of a segmented task: its segments are joined into the
// task's one MP4 file by an MP4Box, and the outcome of the join finishes the
// task, retries the join once, or fails the task. A cancelled join (the
// background time ran out) leaves the task failed with code 5, and a start
// by the user joins it again.
//
// Main thread only.
#include "modules/DownloadCenter/DownloadCenter/DownloadTask.h"

#include <memory>

class DownloadManager;
namespace platform {
class ObserverToken;
struct Notification;
} // namespace platform

class DownloadMerge {
public:
    DownloadMerge();
    ~DownloadMerge();

    void mergeSegmentedTask(DownloadManager& manager, const DownloadTaskPtr& task);
    // Merges every downloading task in running state 2 whose segments may
    // still be joined.
    void mergeAllAvailableTasks(DownloadManager& manager);
    // The outcome of a join ("kExporteStatusNotification", object: the box).
    void mp4boxStatusDidChanged(const platform::Notification& notification);

private:
    std::unique_ptr<platform::ObserverToken> m_exportObserver;
};
