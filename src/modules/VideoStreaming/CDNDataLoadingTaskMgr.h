#pragma once
// The video task of the stream cache: for one video and definition it
// fetches the remote HLS playlist, rewrites it into a local playlist whose
// segment entries point at the local segment route, keeps one segment
// template per playlist entry and downloads segments into its file pool
// ahead of what the player asks for (a window of the next few segments,
// one download at a time).
//
// Threads and state: every mutable field below is guarded by `m_queueLock`
// (recursive; never held while a callback of the caller runs). Callers come
// from connection threads of the local server and the main thread; the
// playlist download reports on the HTTP client's request thread; the rewrite
// runs on `m_rewriteQueue`, a worker queue of width 1 that the stream cache
// shares among its tasks (a task made alone has its own), so no thread is made
// for each video; an operation there holds the task while it runs and does
// nothing once the task is gone; segment downloads report on the main thread;
// the pool calls `poolLimitExceeded` on its own worker. Lock order: pool
// delegate lock, then `m_queueLock`; the playlist start gate, then
// `m_queueLock` or the playlist request's lock; the request's lock (held while
// it reports), then `m_queueLock`. So the playlist request is set up and
// started with `m_queueLock` free, and a retry from a report is set up on the
// rewrite worker. After `stopForPlaying` the task calls nobody back. Tasks are
// made by `create` and always destroyed on the main thread.
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "modules/VideoStreaming/PlayerFilePool.h"
#include "modules/VideoStreaming/QVPlayingVideoSource.h"
#include "modules/VideoStreaming/TSDownloadTask.h"
#include "modules/VideoStreaming/VideoDownloadStrategy.h"

#include <QString>
#include <QUrl>

#include <atomic>
#include <climits>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

inline constexpr const char* QVPlayingVideoSourceDidLoadTheLastTSNotification =
    "QVPlayingVideoSourceDidLoadTheLastTSNotification";

class CDNDataLoadingTaskMgr : public QVPlayingVideoSource,
                              public NimbNetworkQueueDelegate,
                              public PlayerFilePoolDelegate,
                              public std::enable_shared_from_this<CDNDataLoadingTaskMgr> {
public:
    using Ptr = std::shared_ptr<CDNDataLoadingTaskMgr>;

    // The largest playlist downloaded: hours of short segments come to a
    // few MiB. An answer past it fails, and nothing of it stays on disk.
    static constexpr qint64 kLargestPlaylist = qint64(8) << 20;

    // `savePath` is the stream cache folder; the task keeps its files in
    // "<vid>/<quality>" inside it, so definitions of one video never share
    // files. `worker` runs the rewrite (a queue of width 1; null: a queue of
    // the task's own).
    static Ptr create(int vid, int quality, const QString& m3u8URL, const QString& savePath,
                      std::shared_ptr<platform::OperationQueue> worker = nullptr);
    ~CDNDataLoadingTaskMgr() override;

    // ------------------------------------------------------------ source
    void startForPlaying() override;
    double requestTimeout() const override { return 5.0; }
    QString m3u8FilePathForPlaying() const override;
    void prepareForPlayingWithTSPrefix(const QString& prefix, PrepareCallback callback) override;
    QString tsFilePathForPlayingWithName(const QString& name) const override;
    void loadTSFileForPlayingWithName(const QString& name, LoadTSFileCallback callback) override;
    void updateCurrentTSName(const QString& name) override;
    double cacheProgressFrom(double position) const override;
    void stopForPlaying() override;
    int vid() const override { return m_videoId; }
    int videoQuality() const override { return m_videoQuality; }
    bool offersTSErrors() const override { return true; }
    void setLoadTSFileErrorCallback(TSErrorCallback callback) override;
    void currentTSFileStatusWithCallback(const TSErrorCallback& callback) const override;

    // ------------------------------------------------------------ task
    void setVideoDownloadStrategy(const VideoDownloadStrategy::Ptr& strategy);
    VideoDownloadStrategy::Ptr downloadStrategy() const;
    bool isReportingTimeForTheLastTsloaded() const;
    QString localVideoFilePath() const { return m_localVideoFilePath; }
    QString m3u8NetPath() const { return m_m3u8NetPath; }
    QString m3u8URL() const { return m_m3u8URL; }
    QString m3u8RedirectURL() const;
    int m3u8RequestStatusCode() const;
    bool isStopped() const;
    std::shared_ptr<PlayerFilePool> tsPool() const;
    // The segment templates, in playlist order.
    std::vector<TSDownloadTask::Ptr> taskList() const;
    // Indexes of the window copies not yet queued.
    std::vector<int> waitQueueIndexes() const;

    // ------------------------------------------------------------ helpers
    // The index after the first "segment" in the name; INT_MAX for a name
    // that names no segment (no "segment", no digits after it, or a number
    // too large).
    static int getTaskIndexVia(const QString& name);
    // The same as hlsplaylist::baseURL and hlsplaylist::escapedURL.
    static QString getBaseURL(const QString& address);
    static QUrl escapedURL(const QString& address);
    // The file's text when it reads as UTF-8 text holding "#EXTINF:";
    // otherwise calls back with 500 and answers nothing.
    std::optional<QString> verifyM3U8File(const QString& path, const PrepareCallback& callback);
    // Starts the rewrite of the verified text on the task's worker and
    // returns at once.
    void createLocalM3U8FileViaM3U8URL(const QString& finalURL, const QString& prefix, const PrepareCallback& callback,
                                       QString text);

    // ------------------------------------------------------------ reports
    void poolLimitExceeded(PlayerFilePool& pool) override;
    void tsDownloadTaskFinished(NimbHTTPRequest& request);
    void tsDownloadTaskFailed(NimbHTTPRequest& request);
    void tsDownloadTaskQueueFinished(NimbNetworkQueue& queue);

private:
    CDNDataLoadingTaskMgr(int vid, int quality, const QString& m3u8URL, const QString& savePath,
                          std::shared_ptr<platform::OperationQueue> worker);
    // Runs `fn` on the rewrite worker while the task lives.
    void onWorker(std::function<void(CDNDataLoadingTaskMgr&)> fn);
    // Replaces the current playlist request by a new one and starts it.
    void fetchPlaylist(const QString& prefix);
    void fetchPlaylistAgain(const QString& prefix);
    NimbHTTPRequest::Ptr makePlaylistRequest(const QString& prefix);
    void playlistFinished(const NimbHTTPRequest::Ptr& request, const QString& prefix);
    void playlistFailed(const NimbHTTPRequest::Ptr& request, const QString& prefix, bool headersArrived);
    void rewrite(const QString& finalURL, const QString& prefix, const PrepareCallback& callback, const QString& text);
    TSDownloadTask::Ptr loadingCopyLocked(int index) const;
    std::deque<TSDownloadTask::Ptr> windowAfterLocked(int index) const;
    // Whether every segment of the window after `index` is in the pool.
    bool windowIsStoredLocked(int index) const;
    void queueNextWindowTaskLocked();
    void refreshWaitQueue();
    // Ends every download and forgets every callback; answers the pool
    // (taken out of the task unless `keepPool`).
    std::shared_ptr<PlayerFilePool> stopWork(bool keepPool);

    const int m_videoId;
    const int m_videoQuality;
    const QString m_m3u8URL;
    const QString m_localVideoFilePath;
    const QString m_m3u8NetPath;

    mutable std::recursive_mutex m_queueLock;
    QString m_m3u8RedirectURL;
    QString m_m3u8LocalPath;
    bool m_isLiveVideo = false;
    NimbHTTPRequest::Ptr m_m3u8URLRequest;
    int m_m3u8RequestCount = 0;
    int m_m3u8RequestStatusCode = 0;
    bool m_m3u8RequestIsCanceled = false;
    bool m_stopped = false;
    std::uint64_t m_m3u8FetchGeneration = 0;
    // Held around starting the playlist request only (before the request's
    // locks, never with `m_queueLock` held on entry).
    std::mutex m_playlistStartGate;
    PrepareCallback m_prepareCallback;
    LoadTSFileCallback m_loadTSFileCallback;
    // The player's wait for the segment last asked for. It is answered once:
    // from the download's own thread as soon as the file is in place, or
    // else from the queue's report on the main thread; a newer wait or a
    // stop leaves it unanswered.
    struct SegmentWait {
        std::atomic<bool> settled{false};
        // Whether this call is the one that answers.
        bool settle() { return !settled.exchange(true); }
    };
    std::shared_ptr<SegmentWait> m_segmentWait;
    TSErrorCallback m_errorCallback;
    VideoDownloadStrategy::Ptr m_downloadStrategy;
    std::shared_ptr<PlayerFilePool> m_tsPool;
    NimbNetworkQueue::Ptr m_taskQueue;
    std::vector<TSDownloadTask::Ptr> m_taskList;
    std::deque<TSDownloadTask::Ptr> m_waitQueue;
    TSDownloadTask::Ptr m_tsLoadingTask;
    int m_tsCurrentIndex = 0;
    int m_tsLastRequestIndex = -1;

    const std::shared_ptr<platform::OperationQueue> m_rewriteQueue;
};
