#pragma once
// The stream cache: at most two video tasks at a time (the one played
// through the local service and the next video fetched ahead) and the
// "CDNCache" folder in the Library folder under which they keep their
// files. The folder is emptied when the stream cache is created.
//
// Threads: main thread only. A retired task is stopped at once and kept
// alive for three times its request time-out (a delayed call of the
// platform clock), so that requests and callbacks in flight still find it.
#include "modules/VideoStreaming/CDNDataLoadingTaskMgr.h"

#include <QString>

#include <memory>
#include <vector>

class VideoStreaming {
public:
    static VideoStreaming& sharedInstance();
    // Tests: forgets both tasks and creates the stream cache anew (which
    // empties its folder) on the next use.
    static void resetForTesting();

    CDNDataLoadingTaskMgr::Ptr addPlayingTaskWithVid(int vid, int quality, const QString& videoUrl);
    CDNDataLoadingTaskMgr::Ptr addPlayingTaskWithVid(int vid, int quality);
    CDNDataLoadingTaskMgr::Ptr addPreloadPlayingTaskWithVid(int vid, int quality, const QString& videoUrl);
    void removePlayingTask();
    void removePreloadTask();
    CDNDataLoadingTaskMgr::Ptr playingTask() const { return m_singlePlayingTaskMgr; }
    CDNDataLoadingTaskMgr::Ptr preloadTask() const { return m_preloadPlayingTaskMgr; }

    static QString getCDNPlayingCacheFilePath();
    static void cleanCDNPlayingCache();

    ~VideoStreaming();
    VideoStreaming(const VideoStreaming&) = delete;
    VideoStreaming& operator=(const VideoStreaming&) = delete;

private:
    VideoStreaming();
    void retire(CDNDataLoadingTaskMgr::Ptr& slot);

    CDNDataLoadingTaskMgr::Ptr m_singlePlayingTaskMgr;
    CDNDataLoadingTaskMgr::Ptr m_preloadPlayingTaskMgr;
    // The one worker thread on which every task rewrites its playlist: a
    // video's start makes no thread of its own. Tasks share it, so it lasts
    // as long as the last of them.
    std::shared_ptr<platform::OperationQueue> m_taskWorker = std::make_shared<platform::OperationQueue>(1);
};
