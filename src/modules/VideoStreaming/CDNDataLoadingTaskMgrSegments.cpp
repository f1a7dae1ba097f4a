// The video task's segment side: the download window, queue reports, the
// pool's limits, availability and stopping.
#include "modules/VideoStreaming/CDNDataLoadingTaskMgr.h"

#include "modules/VideoStreaming/HlsPlaylistRewrite.h"
#include "platform/foundation/NotificationCenter.h"

#include <QDir>
#include <QFileInfo>

#include <algorithm>

namespace {
// A waiting window copy is reused only when it carries exactly this time-out and retry count, so
// copies made with the loading values below are never mistaken for window copies.
constexpr double kWindowTimeout = 10.0;
constexpr int kWindowRetries = 3;
// The same five seconds that requestTimeout() reports. Copies made with it get no retries.
constexpr double kLoadingTimeout = 5.0;
} // namespace

// Turns every negative answer of the parser into INT_MAX. Callers must test for INT_MAX before any
// arithmetic, since index + 1 in the window code would overflow.
int CDNDataLoadingTaskMgr::getTaskIndexVia(const QString& name)
{
    const int index = hlsplaylist::segmentIndex(name);
    return index < 0 ? INT_MAX : index;
}

// May be called repeatedly: the pool and the queue are each made only when absent. Until the queue
// exists, loadTSFileForPlayingWithName answers every request with an empty path.
void CDNDataLoadingTaskMgr::startForPlaying()
{
    std::lock_guard lock(m_queueLock);
    if (!m_tsPool) {
        m_tsPool = std::make_shared<PlayerFilePool>(QStringLiteral("tsPool%1").arg(m_videoId), 4294967295u,
                                                    m_downloadStrategy->cacheCapacity(), this);
        m_tsPool->setPoolPath(m_localVideoFilePath);
        // Templates rewritten before this call were made without a pool and get it here; rewrite()
        // hands it to those made later, so either order of the two calls works.
        for (const auto& task : m_taskList)
            task->setTSDownloadPool(m_tsPool);
    }
    if (!m_taskQueue) {
        m_taskQueue = NimbNetworkQueue::queue();
        // Other code here leans on the width of one: loadTSFileForPlayingWithName takes the front
        // operation for the running one, and the window advances one copy per finish.
        m_taskQueue->setMaxConcurrentOperationCount(1);
        m_taskQueue->setDelegate(this);
        m_taskQueue->requestDidFinishSelector =
            static_cast<NimbQueueRequestSelector>(&CDNDataLoadingTaskMgr::tsDownloadTaskFinished);
        m_taskQueue->requestDidFailSelector =
            static_cast<NimbQueueRequestSelector>(&CDNDataLoadingTaskMgr::tsDownloadTaskFailed);
        m_taskQueue->queueDidFinishSelector =
            static_cast<NimbQueueSelector>(&CDNDataLoadingTaskMgr::tsDownloadTaskQueueFinished);
        m_taskQueue->go();
    }
}

std::shared_ptr<PlayerFilePool> CDNDataLoadingTaskMgr::tsPool() const
{
    std::lock_guard lock(m_queueLock);
    return m_tsPool;
}

// The vector is copied under the lock, so a caller can walk it while rewrite() or stopWork()
// replaces the original. The tasks in it are still shared.
std::vector<TSDownloadTask::Ptr> CDNDataLoadingTaskMgr::taskList() const
{
    std::lock_guard lock(m_queueLock);
    return m_taskList;
}

std::vector<int> CDNDataLoadingTaskMgr::waitQueueIndexes() const
{
    std::lock_guard lock(m_queueLock);
    std::vector<int> indexes;
    for (const auto& task : m_waitQueue)
        indexes.push_back(task->taskIndex());
    return indexes;
}

// Asks the disk rather than the pool, and needs no lock because the folder path is const. Index 7
// gives "7.ts" in the task's folder; a missing file, a directory or an unusable name gives a null
// string.
QString CDNDataLoadingTaskMgr::tsFilePathForPlayingWithName(const QString& name) const
{
    const int index = getTaskIndexVia(name);
    if (index == INT_MAX)
        return {};
    const QString path = QStringLiteral("%1/%2.ts").arg(m_localVideoFilePath).arg(index);
    const QFileInfo info(path);
    return info.exists() && !info.isDir() ? path : QString();
}

// Call with m_queueLock held. An index outside the playlist, which includes any index before the
// rewrite has filled m_taskList, gives null.
TSDownloadTask::Ptr CDNDataLoadingTaskMgr::loadingCopyLocked(int index) const
{
    if (index < 0 || size_t(index) >= m_taskList.size())
        return nullptr;
    auto copy = m_taskList[size_t(index)]->makeCopy(kLoadingTimeout, 0, m_downloadStrategy->requestPriority());
    copy->setTSDownloadPool(m_tsPool);
    return copy;
}

// Call with m_queueLock held. The window starts after `index` and is cut at the playlist's end:
// with a limit of 3 and 7 entries, index 2 gives 3, 4 and 5, while index 5 gives only 6. It reads
// m_waitQueue, so callers replace that queue only with the finished result.
std::deque<TSDownloadTask::Ptr> CDNDataLoadingTaskMgr::windowAfterLocked(int index) const
{
    std::deque<TSDownloadTask::Ptr> window;
    const int limit = m_downloadStrategy->requestCountLimit();
    const int priority = m_downloadStrategy->requestPriority();
    for (int i = index + 1; i <= index + limit && i >= 0 && size_t(i) < m_taskList.size(); ++i) {
        // The window is built again at every segment and mostly covers the
        // one it replaces: a window copy of the segment still waiting there
        // has never run and is as good as a new one.
        auto waiting = std::find_if(m_waitQueue.begin(), m_waitQueue.end(), [&](const TSDownloadTask::Ptr& task) {
            // The priority comes from the strategy, which can change between two windows; a copy
            // made under another priority is replaced by a new one.
            return task->taskIndex() == i && task->requestPriority() == priority
                && task->timeOutSeconds() == kWindowTimeout && task->numberOfTimesToRetryOnTimeout() == kWindowRetries
                && task->tsPool() == m_tsPool;
        });
        if (waiting != m_waitQueue.end()) {
            window.push_back(*waiting);
            continue;
        }
        auto copy = m_taskList[size_t(i)]->makeCopy(kWindowTimeout, kWindowRetries, priority);
        copy->setTSDownloadPool(m_tsPool);
        window.push_back(copy);
    }
    return window;
}

// An empty window counts as stored, so at the last segment there is nothing left to fetch. Without
// a pool, any segment in the window counts as missing.
bool CDNDataLoadingTaskMgr::windowIsStoredLocked(int index) const
{
    const int limit = m_downloadStrategy->requestCountLimit();
    for (int i = index + 1; i <= index + limit && i >= 0 && size_t(i) < m_taskList.size(); ++i)
        if (!m_tsPool || m_tsPool->filePathForKey(i).isNull())
            return false;
    return true;
}

// Each call opens a new wait and supersedes the one before. It either attaches to the running
// download of the same segment or cancels what runs and starts its own. The answer then comes from
// the arrival handler or from the queue's reports, and a request that cannot start is answered at
// once with an empty path.
void CDNDataLoadingTaskMgr::loadTSFileForPlayingWithName(const QString& name, LoadTSFileCallback callback)
{
    std::unique_lock lock(m_queueLock);
    if (m_stopped)
        return;
    m_loadTSFileCallback = callback;
    if (m_segmentWait)
        m_segmentWait->settle(); // an older wait is answered no more
    auto wait = std::make_shared<SegmentWait>();
    m_segmentWait = wait;
    // Only a null name stands for segment 0; an empty but non-null one still goes through the
    // parser.
    const int index = name.isNull() ? 0 : getTaskIndexVia(name);
    if (index == INT_MAX) {
        lock.unlock();
        if (callback)
            callback(m_videoId, m_videoQuality, name, QString(), false);
        return;
    }
    m_tsLoadingTask = loadingCopyLocked(index);
    if (!m_tsLoadingTask || !m_taskQueue) {
        lock.unlock();
        if (callback)
            callback(m_videoId, m_videoQuality, name, QString(), false);
        return;
    }
    // The new window only waits here. Its first copy is queued when a download finishes, so the
    // segment the player needs goes first.
    m_waitQueue = windowAfterLocked(index);
    // The player is answered from the download's thread the moment the file
    // is in place, with no hop through the main thread.
    auto arrived = [wait, callback, vid = m_videoId, quality = m_videoQuality](const QString& tsName) {
        // Captures values and the shared wait but not the task, so the handler does not depend on
        // the task still existing. The callback is tested before settle(), so a null callback does
        // not use up the wait.
        return [wait, callback, vid, quality, tsName](const QString& path) {
            if (callback && wait->settle())
                callback(vid, quality, tsName, path, false);
        };
    };
    const auto running = m_taskQueue->operations();
    if (!running.empty()) {
        auto* first = dynamic_cast<TSDownloadTask*>(running.front().get());
        if (first && first->taskIndex() == index && !first->abandoned()) {
            // This may be a window copy: if segment 5 is being fetched ahead when the player asks
            // for it, that download goes on and now answers the player. m_tsLoadingTask is then
            // never queued and serves only to tell the reports which index is awaited.
            first->setArrivalHandler(arrived(first->tsName()));
            return; // that segment is on its way already
        }
    }
    // Set before the task is queued, because the download may land on another thread as soon as it
    // is added.
    m_tsLoadingTask->setArrivalHandler(arrived(m_tsLoadingTask->tsName()));
    // A cancel reaches each request on the request thread later; marked now,
    // none of these is taken for the next segment's download meanwhile (its
    // handler would never be called, and the player would wait for its
    // time-out).
    for (const auto& request : running)
        if (auto* task = dynamic_cast<TSDownloadTask*>(request.get()))
            task->abandon();
    m_taskQueue->cancelAllOperations();
    m_taskQueue->addOperation(m_tsLoadingTask);
}

void CDNDataLoadingTaskMgr::updateCurrentTSName(const QString& name)
{
    const int index = getTaskIndexVia(name);
    if (index == INT_MAX)
        return;
    std::lock_guard lock(m_queueLock);
    if (m_stopped)
        return;
    // Stored even when the window turns out to be complete, because poolLimitExceeded evicts
    // relative to this index.
    m_tsCurrentIndex = index;
    // Asked after every answer: the pool is looked at first, and the
    // window's downloads are made only when one of its segments is missing.
    if (windowIsStoredLocked(index))
        return;
    m_waitQueue = windowAfterLocked(index);
    // While a download runs, its finish takes the next copy from the new window. Queueing another
    // here would commit it to the queue, where a later window could no longer replace it.
    if (m_taskQueue && m_taskQueue->operationCount() == 0)
        queueNextWindowTaskLocked();
}

// Moves a single copy per call. The others stay in m_waitQueue, where the next window can still
// reuse or drop them.
void CDNDataLoadingTaskMgr::queueNextWindowTaskLocked()
{
    if (m_waitQueue.empty() || !m_taskQueue)
        return;
    auto next = m_waitQueue.front();
    m_waitQueue.pop_front();
    m_taskQueue->addOperation(next);
}

void CDNDataLoadingTaskMgr::tsDownloadTaskFinished(NimbHTTPRequest& request)
{
    auto* task = dynamic_cast<TSDownloadTask*>(&request);
    if (!task)
        return;
    LoadTSFileCallback callback;
    QString path;
    bool reportLast = false;
    {
        std::lock_guard lock(m_queueLock);
        if (m_stopped)
            return;
        const int index = task->taskIndex();
        m_tsLastRequestIndex = index;
        // Compared by index and not by pointer, since the download that serves the player may be a
        // window copy and not m_tsLoadingTask itself.
        if (m_tsLoadingTask && m_tsLoadingTask->taskIndex() == index && m_loadTSFileCallback) {
            // Taken out of the task so that a second finish of the same segment finds nothing to
            // call. A moved-from std::function has no specified content, hence the explicit null.
            callback = std::move(m_loadTSFileCallback);
            m_loadTSFileCallback = nullptr;
            path = m_tsPool ? m_tsPool->filePathForKey(index) : QString();
            // Losing settle() means the arrival handler has already answered this wait; calling
            // again would give the player the same segment twice.
            if (m_segmentWait && !m_segmentWait->settle())
                callback = nullptr; // answered from the download's thread already
        }
        // With 120 entries only index 119 qualifies, and not when it was loaded from the cache.
        // isReportingTimeForTheLastTsloaded() locks m_queueLock again, which works only because
        // the mutex is recursive.
        reportLast = !m_taskList.empty() && size_t(index) == m_taskList.size() - 1 && !task->loadingFormCache()
            && isReportingTimeForTheLastTsloaded();
        queueNextWindowTaskLocked();
    }
    if (callback)
        callback(m_videoId, m_videoQuality, task->tsName(), path, false);
    if (reportLast)
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(QVPlayingVideoSourceDidLoadTheLastTSNotification));
}

void CDNDataLoadingTaskMgr::tsDownloadTaskFailed(NimbHTTPRequest& request)
{
    auto* task = dynamic_cast<TSDownloadTask*>(&request);
    if (!task)
        return;
    const int code = request.error().code();
    // A cancelled download says nothing about its segment.
    if (code == NimbRequestCancelledErrorType)
        return;
    TSErrorCallback errorCallback;
    LoadTSFileCallback callback;
    int status = 0;
    {
        std::lock_guard lock(m_queueLock);
        if (m_stopped)
            return;
        if (task->getLoadTSFileError() != 0)
            errorCallback = m_errorCallback;
        status = m_tsLoadingTask ? m_tsLoadingTask->responseStatusCode() : 0;
        // The index test keeps a failed window copy from answering for the segment the player is
        // waiting for.
        if (m_tsLoadingTask && m_tsLoadingTask->taskIndex() == task->taskIndex())
            callback = m_loadTSFileCallback; // stays stored
    }
    if (errorCallback)
        errorCallback(m_videoId, m_videoQuality, task->getLoadTSFileCode(), task->getLoadTSFileError(),
                      task->getTaskOriginalUrl(), task->getTaskRedirectUrl(), status);
    // The last argument is true only for a time-out, which lets the receiver tell it from other
    // failures; the path is null in both cases.
    if (callback)
        callback(m_videoId, m_videoQuality, task->tsName(), QString(), code == NimbRequestTimedOutErrorType);
}

// Once the window has run dry, a strategy that completes by itself goes on to fill the gaps in the
// playlist.
void CDNDataLoadingTaskMgr::tsDownloadTaskQueueFinished(NimbNetworkQueue&)
{
    bool refresh = false;
    {
        std::lock_guard lock(m_queueLock);
        refresh = !m_stopped && m_waitQueue.empty() && m_downloadStrategy->completeBySelf();
    }
    if (refresh)
        refreshWaitQueue();
}

// Searches from the start of the playlist, not from the playing position. With a limit of 3 and
// segments 0, 1 and 3 of 7 cached, it queues 2, 4 and 5. When everything is cached the queue stays
// empty, which ends the cycle with tsDownloadTaskQueueFinished. After a stop the list is empty and
// nothing is queued.
void CDNDataLoadingTaskMgr::refreshWaitQueue()
{
    std::lock_guard lock(m_queueLock);
    std::deque<TSDownloadTask::Ptr> queue;
    const int limit = m_downloadStrategy->requestCountLimit();
    for (size_t i = 0; i < m_taskList.size() && int(queue.size()) < limit; ++i)
        if (!m_taskList[i]->haveLocalCache())
            queue.push_back(loadingCopyLocked(int(i)));
    m_waitQueue = std::move(queue);
    if (m_taskQueue && m_taskQueue->operationCount() == 0)
        queueNextWindowTaskLocked();
}

void CDNDataLoadingTaskMgr::setVideoDownloadStrategy(const VideoDownloadStrategy::Ptr& strategy)
{
    // A null strategy is ignored because the other methods use m_downloadStrategy without a check.
    if (!strategy)
        return;
    bool refresh = false;
    {
        std::lock_guard lock(m_queueLock);
        m_downloadStrategy = strategy;
        // Refreshes only when nothing waits or runs; otherwise the queue's finish report starts
        // the filling later.
        refresh = strategy->completeBySelf() && m_waitQueue.empty()
            && (!m_taskQueue || m_taskQueue->operationCount() == 0);
        if (m_tsPool)
            m_tsPool->setTotalCostLimit(strategy->cacheCapacity());
    }
    if (refresh)
        refreshWaitQueue();
}

VideoDownloadStrategy::Ptr CDNDataLoadingTaskMgr::downloadStrategy() const
{
    std::lock_guard lock(m_queueLock);
    return m_downloadStrategy;
}

// Looks at the last template alone, so gaps earlier in the playlist do not hold the report back.
bool CDNDataLoadingTaskMgr::isReportingTimeForTheLastTsloaded() const
{
    std::lock_guard lock(m_queueLock);
    return m_downloadStrategy->shouldReportWhenComplete() && !m_taskList.empty()
        && m_taskList.back()->haveLocalCache();
}

void CDNDataLoadingTaskMgr::poolLimitExceeded(PlayerFilePool& pool)
{
    std::lock_guard lock(m_queueLock);
    // Nothing is evicted before the player has asked for a segment, nor while the one last asked
    // for is segment 0.
    if (!m_tsLoadingTask || m_tsLoadingTask->taskIndex() == 0 || !m_downloadStrategy->releaseCacheBySelf())
        return;
    const std::vector<int> evicted = pool.getExtraFilesViaKey(m_tsCurrentIndex);
    pool.cleanPoolWithKey(m_tsCurrentIndex);
    // The templates must forget the evicted files too, or cacheProgressFrom and refreshWaitQueue
    // would go on counting them as cached. The range test covers a list that a stop has emptied.
    for (int index : evicted)
        if (index >= 0 && size_t(index) < m_taskList.size())
            m_taskList[size_t(index)]->clearLocalCache();
}

// Answers the time up to which playback is covered. Segments that start before the threshold count
// even when missing. With 10-second segments, 0 to 2 cached and 3 missing, position 22 gives
// threshold 17: the sum passes 10 and 20, reaches 30 and stops at segment 3. Up to position 5 the
// threshold is the position itself.
double CDNDataLoadingTaskMgr::cacheProgressFrom(double position) const
{
    std::lock_guard lock(m_queueLock);
    const double threshold = position > 5 ? position - 5 : position;
    double sum = 0; // durations are never negative, nor is the sum
    for (const auto& task : m_taskList) {
        if (sum >= threshold && !task->haveLocalCache())
            break;
        sum += task->tsDuration();
    }
    return sum;
}

void CDNDataLoadingTaskMgr::setLoadTSFileErrorCallback(TSErrorCallback callback)
{
    std::lock_guard lock(m_queueLock);
    m_errorCallback = std::move(callback);
}

void CDNDataLoadingTaskMgr::currentTSFileStatusWithCallback(const TSErrorCallback& callback) const
{
    TSDownloadTask::Ptr task;
    {
        std::lock_guard lock(m_queueLock);
        // The shared pointer keeps the task alive for the callback, which runs without the lock,
        // even if a stop resets the field meanwhile.
        task = m_tsLoadingTask;
    }
    if (!task || !callback || task->getLoadTSFileError() == 0)
        return;
    callback(m_videoId, m_videoQuality, task->getLoadTSFileCode(), task->getLoadTSFileError(),
             task->getTaskOriginalUrl(), task->getTaskRedirectUrl(), task->responseStatusCode());
}

// Shared by stopForPlaying and the destructor. Fields are emptied under the lock and the
// cancelling is done on local copies after it. A second run finds no queue or request and cancels
// nothing more.
std::shared_ptr<PlayerFilePool> CDNDataLoadingTaskMgr::stopWork(bool keepPool)
{
    NimbNetworkQueue::Ptr queue;
    NimbHTTPRequest::Ptr request;
    std::shared_ptr<PlayerFilePool> pool;
    {
        std::lock_guard lock(m_queueLock);
        // Nothing sets this back to false, so a stopped task cannot fetch or load again.
        m_stopped = true;
        m_taskList.clear();
        m_waitQueue.clear();
        m_tsLoadingTask.reset();
        queue = std::move(m_taskQueue);
        m_m3u8RequestIsCanceled = true;
        request = std::move(m_m3u8URLRequest);
        pool = keepPool ? m_tsPool : std::move(m_tsPool);
        m_prepareCallback = nullptr;
        m_loadTSFileCallback = nullptr;
        if (m_segmentWait)
            m_segmentWait->settle(); // a download that lands now calls nobody back
        m_segmentWait.reset();
        m_errorCallback = nullptr;
    }
    // A playlist request being started right now is either the one taken
    // above or sees the task stopped: wait for its start to finish before
    // cancelling.
    { std::lock_guard gate(m_playlistStartGate); }
    // Outside the lock: reports of the queue and the request take it.
    if (queue)
        queue->reset();
    if (request)
        request->clearDelegatesAndCancel();
    return pool;
}

void CDNDataLoadingTaskMgr::stopForPlaying()
{
    // The pool stays in the task, but its pending operations are cancelled before the folder they
    // work in may be removed.
    if (auto pool = stopWork(true))
        pool->cancelAllOperations();
    // Removes only this definition's folder; other definitions of the same video have their own.
    // With any other strategy the files stay on disk.
    if (downloadStrategy()->releaseCacheBySelf())
        QDir(m_localVideoFilePath).removeRecursively();
}
