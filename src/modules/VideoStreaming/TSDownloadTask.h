#pragma once
// One segment download of a video task: a request of the HTTP client whose
// destination is the segment's place in the pool, sent with "Range:
// bytes=0-", that finishes at once without the network when the pool
// already has the file. Templates (one per playlist entry) are never run;
// each download runs a fresh copy (`makeCopy`).
//
// Threads: the request runs on the client's request thread and reports its
// end (to its queue) on the main thread. It installs no blocks: what it
// learns of its exchange is read from the request itself or done on the
// request thread as the download ends, so that none of the window's many
// copies has anything to hand to the main thread when it goes. The flags
// below are atomic; the pool look-up of `haveLocalCache` runs under the
// task's own mutex.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>

class PlayerFilePool;

class TSDownloadTask : public NimbHTTPRequest {
public:
    using Ptr = std::shared_ptr<TSDownloadTask>;

    TSDownloadTask(const QUrl& url, int tsDuration, int taskIndex);
    static Ptr create(const QUrl& url, int tsDuration, int taskIndex);

    // A copy for running: `timeout` seconds, `retries` retries on time-out.
    Ptr makeCopy(double timeout, int retries, int priority) const;

    // Downloads go to the pool's folder. A download larger than the pool's
    // byte limit fails (kLargestSegment when the pool has no practical limit).
    void setTSDownloadPool(const std::shared_ptr<PlayerFilePool>& pool);
    static constexpr unsigned kNoPoolLimit = 4294967295u;
    static constexpr qint64 kLargestSegment = qint64(1) << 30;
    std::shared_ptr<PlayerFilePool> tsPool() const { return m_tsPool; }

    int taskIndex() const { return m_taskIndex; }
    int tsDuration() const { return m_tsDuration; }
    QString tsName() const { return m_tsName; }
    bool haveLocalCache();
    void clearLocalCache() { m_haveLocalCache = false; }
    bool loadingFormCache() const { return m_loadingFormCache; }
    // The answer's headers arrived, after the last redirect (a redirect
    // starts a new exchange, which has none yet).
    bool receivedHeaders() const { return haveResponseHeaders(); }
    bool redirected() const { return redirectCount() > 0; }
    int requestPriority() const { return m_requestPriority; }

    // Called once, on the thread that runs the download, with the segment's
    // path as soon as its file is in place: before the file is registered in
    // the pool and before the download's end is reported on the main thread.
    // Not called when the download fails, or when it finished before the
    // handler was set. Any thread may set it.
    using ArrivalHandler = std::function<void(const QString& path)>;
    void setArrivalHandler(ArrivalHandler handler);

    // Marked by whoever cancels the download, before the cancel reaches the
    // request thread (until then the request does not count as cancelled):
    // nobody waits for a download that is being cancelled.
    void abandon() { m_abandoned = true; }
    bool abandoned() const { return m_abandoned || isCancelled(); }

    // 3 when redirected, else 2.
    int getLoadTSFileCode() const;
    // 700/701 (not redirected), 800/801 (redirected), or 0.
    int getLoadTSFileError() const;
    QString getTaskOriginalUrl() const;
    QString getTaskRedirectUrl() const;

protected:
    void main() override;
    void finishedOnRequestThread() override;
    // Nobody listens to a segment download's start or headers: its queue
    // hears only of its end, and `receivedHeaders` reads the request itself.
    bool reportsStartAndHeaders() const override { return false; }

private:
    int m_taskIndex;
    int m_tsDuration;
    QString m_tsName;
    int m_requestPriority = 0;
    std::shared_ptr<PlayerFilePool> m_tsPool;
    std::mutex m_cacheMutex;
    std::atomic<bool> m_haveLocalCache{false};
    std::atomic<bool> m_loadingFormCache{false};
    std::atomic<bool> m_abandoned{false};
    std::mutex m_arrivalMutex; // taken with the request's lock held, and nothing under it
    ArrivalHandler m_arrivalHandler;
};
