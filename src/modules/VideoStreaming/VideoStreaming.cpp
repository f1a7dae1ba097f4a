/*
 * Keeps the playing and the preload task in two slots and moves tasks between them. A video asked
 * for again with the same number and quality keeps its task; a preloaded one that is now to be
 * played changes slots, with what it has loaded; anything else retires the old task and creates a
 * new one. Tasks leave a slot for good through retire, which stops them at once but lets go of
 * them later.
 */
#include "modules/VideoStreaming/VideoStreaming.h"
#include "platform/foundation/ThreadCheck.h"

#include "modules/VideoStreaming/QVVideoService.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"

#include <QDir>

#include <utility>

namespace {
// Lives until the process ends (never destroyed at exit, when the clock and
// the main thread it uses may be gone already); tests reset it.
VideoStreaming*& instanceSlot()
{
    static VideoStreaming* instance = nullptr;
    return instance;
}
} // namespace

VideoStreaming& VideoStreaming::sharedInstance()
{
    auto& slot = instanceSlot();
    if (!slot)
        slot = new VideoStreaming;
    return *slot;
}

void VideoStreaming::resetForTesting()
{
    // The slot is null before the destructor runs, so the next sharedInstance call builds a new
    // object.
    delete std::exchange(instanceSlot(), nullptr);
}

VideoStreaming::VideoStreaming()
{
    // Must come before any task exists, because it deletes the folder tasks write to. The folder
    // itself goes too; getCDNPlayingCacheFilePath makes it again when a task is created.
    cleanCDNPlayingCache();
}

VideoStreaming::~VideoStreaming()
{
    removePlayingTask();
    removePreloadTask();
}

QString VideoStreaming::getCDNPlayingCacheFilePath()
{
    const QString path = QDir(platform::folders::library()).filePath(QStringLiteral("CDNCache"));
    QDir().mkpath(path);
    return path;
}

void VideoStreaming::cleanCDNPlayingCache()
{
    QDir(QDir(platform::folders::library()).filePath(QStringLiteral("CDNCache"))).removeRecursively();
}

void VideoStreaming::retire(CDNDataLoadingTaskMgr::Ptr& slot)
{
    if (!slot)
        return;
    // The slot is emptied before the stop, so code reached from stopForPlaying no longer finds the
    // task there.
    auto task = std::move(slot);
    slot.reset();
    task->stopForPlaying();
    const double hold = 3 * task->requestTimeout();
    // The scheduled call owns the last reference kept here: with a time-out of 10 seconds the task
    // is held for 30. The lambda is mutable so that it can drop its captured pointer.
    platform::Scheduler::shared().schedule(hold, [task]() mutable { task.reset(); });
}

void VideoStreaming::removePlayingTask()
{
    platform::checkMainThread("VideoStreaming::removePlayingTask");
    retire(m_singlePlayingTaskMgr);
}

void VideoStreaming::removePreloadTask()
{
    platform::checkMainThread("VideoStreaming::removePreloadTask");
    retire(m_preloadPlayingTaskMgr);
}

CDNDataLoadingTaskMgr::Ptr VideoStreaming::addPlayingTaskWithVid(int vid, int quality, const QString& videoUrl)
{
    platform::checkMainThread("VideoStreaming::addPlayingTaskWithVid");
    // Both number and quality must match; the same video in another quality is a new task.
    if (m_singlePlayingTaskMgr && m_singlePlayingTaskMgr->vid() == vid && m_singlePlayingTaskMgr->videoQuality() == quality)
        return m_singlePlayingTaskMgr;
    removePlayingTask();
    if (m_preloadPlayingTaskMgr && m_preloadPlayingTaskMgr->vid() == vid
        && m_preloadPlayingTaskMgr->videoQuality() == quality) {
        // A preload that already reached its last segment did so before it was the playing task,
        // so the notification is posted now, ahead of the change of slots.
        if (m_preloadPlayingTaskMgr->isReportingTimeForTheLastTsloaded())
            platform::NotificationCenter::defaultCenter().post(
                QString::fromLatin1(QVPlayingVideoSourceDidLoadTheLastTSNotification));
        m_singlePlayingTaskMgr = std::move(m_preloadPlayingTaskMgr);
        m_preloadPlayingTaskMgr.reset();
    } else {
        removePreloadTask();
        m_singlePlayingTaskMgr = CDNDataLoadingTaskMgr::create(vid, quality, videoUrl, getCDNPlayingCacheFilePath(), m_taskWorker);
    }
    // Applies to a promoted preload as well: its window grows from preset 2's 3 downloads to
    // preset 0's 10.
    m_singlePlayingTaskMgr->setVideoDownloadStrategy(VideoDownloadStrategyFactory::getVideoDownloadStrategyViaType(0));
    return m_singlePlayingTaskMgr;
}

CDNDataLoadingTaskMgr::Ptr VideoStreaming::addPlayingTaskWithVid(int, int)
{
    // Both arguments are ignored: this returns the current playing task, or null when there is
    // none, and creates nothing.
    platform::checkMainThread("VideoStreaming::addPlayingTaskWithVid");
    return m_singlePlayingTaskMgr;
}

CDNDataLoadingTaskMgr::Ptr VideoStreaming::addPreloadPlayingTaskWithVid(int vid, int quality, const QString& videoUrl)
{
    platform::checkMainThread("VideoStreaming::addPreloadPlayingTaskWithVid");
    // Null tells the caller that this video is already being played, so there is nothing to
    // preload.
    if (m_singlePlayingTaskMgr && m_singlePlayingTaskMgr->vid() == vid && m_singlePlayingTaskMgr->videoQuality() == quality)
        return nullptr;
    if (m_preloadPlayingTaskMgr && m_preloadPlayingTaskMgr->vid() == vid
        && m_preloadPlayingTaskMgr->videoQuality() == quality)
        return m_preloadPlayingTaskMgr;
    removePreloadTask();
    auto task = CDNDataLoadingTaskMgr::create(vid, quality, videoUrl, getCDNPlayingCacheFilePath(), m_taskWorker);
    task->setVideoDownloadStrategy(VideoDownloadStrategyFactory::getVideoDownloadStrategyViaType(2));
    m_preloadPlayingTaskMgr = task;
    task->startForPlaying();
    // The callback holds the task weakly: a strong pointer kept by the task itself would keep it
    // alive for ever.
    std::weak_ptr<CDNDataLoadingTaskMgr> weak = task;
    task->prepareForPlayingWithTSPrefix(QVVideoService::tsPrefixWithVid(vid),
                                        [weak](int, int, const QString& path, int, int, bool) {
                                            // Segment loading begins only once the playlist has a
                                            // path; a null path leaves the preload without
                                            // segments.
                                            if (path.isNull())
                                                return;
                                            if (auto t = weak.lock())
                                                t->loadTSFileForPlayingWithName(QString(), nullptr);
                                        });
    return task;
}
