/*
 * Runs one segment download on top of the HTTP client's request. A template is copied with
 * makeCopy, and giving the copy a pool fixes its destination, part file and size limit. When the
 * copy runs, main first asks the pool and goes to the network only on a miss; a finished download
 * is announced to the arrival handler and then handed to the pool.
 */
#include "modules/VideoStreaming/TSDownloadTask.h"

#include "modules/VideoStreaming/PlayerFilePool.h"

TSDownloadTask::TSDownloadTask(const QUrl& url, int tsDuration, int taskIndex)
    : NimbHTTPRequest(url), m_taskIndex(taskIndex), m_tsDuration(tsDuration),
      m_tsName(QStringLiteral("%1.ts").arg(taskIndex))
{
    setShouldContinueWhenAppEntersBackground(false);
    setShouldAttemptPersistentConnection(false);
}

TSDownloadTask::Ptr TSDownloadTask::create(const QUrl& url, int tsDuration, int taskIndex)
{
    return std::make_shared<TSDownloadTask>(url, tsDuration, taskIndex);
}

TSDownloadTask::Ptr TSDownloadTask::makeCopy(double timeout, int retries, int priority) const
{
    // The copy starts with clear cache and abandon flags and no arrival handler, so a handler must
    // be set on each copy.
    auto copy = create(url(), m_tsDuration, m_taskIndex);
    copy->setTimeOutSeconds(timeout);
    copy->setNumberOfTimesToRetryOnTimeout(retries);
    copy->m_requestPriority = priority;
    if (m_tsPool)
        copy->setTSDownloadPool(m_tsPool);
    return copy;
}

void TSDownloadTask::setTSDownloadPool(const std::shared_ptr<PlayerFilePool>& pool)
{
    m_tsPool = pool;
    if (!pool)
        return;
    const QString destination = pool->constuctFilePathForKey(m_taskIndex);
    setDownloadDestinationPath(destination);
    // The file appears at its place only once complete: a reader that finds
    // it never sees half a segment. A cut download resumes from this file.
    setTemporaryFileDownloadPath(destination + QStringLiteral(".part"));
    setShouldPlusRangeInRequestHeader(true);
    setAllowResumeForFileDownloads(true);
    // A segment that would not fit the pool, or one that never ends, is
    // abandoned and its part removed instead of filling the disk.
    const unsigned poolLimit = pool->totalCostLimit();
    // With a limit of 524288000 the download may reach 524288000 bytes; with 0 or 4294967295 it
    // may reach 1073741824.
    const bool limited = poolLimit != 0 && poolLimit != kNoPoolLimit;
    setMaximumDownloadSize(limited ? qint64(poolLimit) : kLargestSegment);
}

bool TSDownloadTask::haveLocalCache()
{
    // Once true, the answer stays true without asking the pool again, until clearLocalCache.
    if (m_haveLocalCache)
        return true;
    std::lock_guard lock(m_cacheMutex);
    if (m_tsPool && !m_tsPool->filePathForKey(m_taskIndex).isNull())
        m_haveLocalCache = true;
    return m_haveLocalCache;
}

void TSDownloadTask::main()
{
    // The pool is asked afresh here, whatever the flag says.
    if (m_tsPool && !m_tsPool->filePathForKey(m_taskIndex).isNull()) {
        m_haveLocalCache = true;
        m_loadingFormCache = true;
        removeSelfFromQueueAsFinished();
        return;
    }
    NimbHTTPRequest::main();
}

void TSDownloadTask::setArrivalHandler(ArrivalHandler handler)
{
    std::lock_guard lock(m_arrivalMutex);
    m_arrivalHandler = std::move(handler);
}

void TSDownloadTask::finishedOnRequestThread()
{
    ArrivalHandler handler;
    {
        std::lock_guard lock(m_arrivalMutex);
        // Taking the handler out under the lock makes a second call impossible, and lets it run
        // with the lock released.
        handler.swap(m_arrivalHandler);
    }
    if (handler && m_tsPool)
        handler(downloadDestinationPath());
    m_haveLocalCache = true;
    // The pool's worker registers the file; nobody waits for that here.
    if (m_tsPool)
        m_tsPool->addFile(downloadDestinationPath(), m_taskIndex, PlayerFilePool::Callback());
}

int TSDownloadTask::getLoadTSFileCode() const
{
    return redirected() ? 3 : 2;
}

int TSDownloadTask::getLoadTSFileError() const
{
    const int code = error().code();
    const bool httpError = code == NimbRequestFailedErrorType;
    const bool connectionOrTimeout = code == NimbConnectionFailureErrorType || code == NimbRequestTimedOutErrorType;
    // HTTP failures are sorted out first, since they come with headers: a 404 gives 700, or 800
    // after a redirect. A time-out in mid-body gives 701 or 801 although headers arrived.
    if (httpError)
        return redirected() ? 800 : 700;
    if (!receivedHeaders() || connectionOrTimeout)
        return redirected() ? 801 : 701;
    return 0;
}

QString TSDownloadTask::getTaskOriginalUrl() const
{
    const QUrl original = originalURL();
    return (original.isEmpty() ? url() : original).toString(QUrl::FullyEncoded);
}

QString TSDownloadTask::getTaskRedirectUrl() const
{
    return redirected() ? url().toString(QUrl::FullyEncoded) : QString();
}
