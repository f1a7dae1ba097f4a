// The video task's playlist side: creation, the playlist download with its
// retries, and the rewrite into the local playlist.
#include "modules/VideoStreaming/CDNDataLoadingTaskMgr.h"

#include "modules/VideoStreaming/HlsPlaylistRewrite.h"
#include "platform/foundation/MainThread.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>

#include <cstdio>

namespace {

// The playlist download hands no report of its start or headers to the
// main thread: nobody listens to them, and whether headers arrived is read
// from the request itself on the request thread, where the download ends.
// (A flag set by a headers report ran behind the failure report whenever
// the main thread was busy, and a failure after the headers was taken for
// one without them.)
class PlaylistRequest final : public NimbHTTPRequest {
public:
    using NimbHTTPRequest::NimbHTTPRequest;

protected:
    bool reportsStartAndHeaders() const override { return false; }
};

} // namespace

CDNDataLoadingTaskMgr::Ptr CDNDataLoadingTaskMgr::create(int vid, int quality, const QString& m3u8URL,
                                                         const QString& savePath,
                                                         std::shared_ptr<platform::OperationQueue> worker)
{
    if (!worker)
        worker = std::make_shared<platform::OperationQueue>(1);
    // Destroyed on the main thread, where its queue reports arrive.
    return Ptr(new CDNDataLoadingTaskMgr(vid, quality, m3u8URL, savePath, std::move(worker)),
               [](CDNDataLoadingTaskMgr* task) {
        if (platform::mainthread::isMain())
            delete task;
        else
            platform::mainthread::async([task] { delete task; });
    });
}

CDNDataLoadingTaskMgr::CDNDataLoadingTaskMgr(int vid, int quality, const QString& m3u8URL, const QString& savePath,
                                             std::shared_ptr<platform::OperationQueue> worker)
    : m_videoId(vid), m_videoQuality(quality), m_m3u8URL(m3u8URL),
      m_localVideoFilePath(QStringLiteral("%1/%2/%3").arg(savePath).arg(vid).arg(quality)),
      m_m3u8NetPath(QStringLiteral("%1/Net%2.m3u8").arg(m_localVideoFilePath).arg(vid)),
      m_m3u8RedirectURL(m3u8URL),
      m_downloadStrategy(VideoDownloadStrategyFactory::getVideoDownloadStrategyViaType(0)),
      m_rewriteQueue(std::move(worker))
{
    QDir().mkpath(m_localVideoFilePath);
}

CDNDataLoadingTaskMgr::~CDNDataLoadingTaskMgr()
{
    if (auto pool = stopWork(false))
        pool->setDelegate(nullptr);
}

QString CDNDataLoadingTaskMgr::m3u8FilePathForPlaying() const
{
    std::lock_guard lock(m_queueLock);
    return m_m3u8LocalPath;
}

QString CDNDataLoadingTaskMgr::m3u8RedirectURL() const
{
    std::lock_guard lock(m_queueLock);
    return m_m3u8RedirectURL;
}

int CDNDataLoadingTaskMgr::m3u8RequestStatusCode() const
{
    std::lock_guard lock(m_queueLock);
    return m_m3u8RequestStatusCode;
}

bool CDNDataLoadingTaskMgr::isStopped() const
{
    std::lock_guard lock(m_queueLock);
    return m_stopped;
}

QString CDNDataLoadingTaskMgr::getBaseURL(const QString& address)
{
    return hlsplaylist::baseURL(address);
}

QUrl CDNDataLoadingTaskMgr::escapedURL(const QString& address)
{
    return hlsplaylist::escapedURL(address);
}

void CDNDataLoadingTaskMgr::prepareForPlayingWithTSPrefix(const QString& prefix, PrepareCallback callback)
{
    std::unique_lock lock(m_queueLock);
    if (m_stopped)
        return;
    m_prepareCallback = callback;
    if (m_m3u8RequestStatusCode == 200) {
        const QString path = m_m3u8LocalPath;
        const bool live = m_isLiveVideo;
        lock.unlock();
        if (callback)
            callback(m_videoId, m_videoQuality, path, 0, 0, live);
        return;
    }
    lock.unlock();
    fetchPlaylist(prefix);
}

void CDNDataLoadingTaskMgr::fetchPlaylist(const QString& prefix)
{
    std::uint64_t generation = 0;
    NimbHTTPRequest::Ptr previous;
    {
        std::lock_guard lock(m_queueLock);
        if (m_stopped)
            return;
        m_m3u8RequestIsCanceled = false;
        generation = ++m_m3u8FetchGeneration;
        previous = std::move(m_m3u8URLRequest);
    }
    if (previous) {
        // Cancelled from the main thread: the request's own thread may be
        // reporting to this task right now. Its late reports are ignored, as
        // it is no longer the current request.
        platform::mainthread::async([previous] { previous->clearDelegatesAndCancel(); });
    }
    // Set up with no lock of this task held: the request's setters take the
    // request's own lock, and the request reports holding that lock.
    auto request = makePlaylistRequest(prefix);
    // Started only while the task still runs and no later fetch superseded
    // this one; `stopWork` passes through the gate before it cancels, so a
    // request it did not see never starts after it.
    std::lock_guard gate(m_playlistStartGate);
    {
        std::lock_guard lock(m_queueLock);
        if (m_stopped || generation != m_m3u8FetchGeneration)
            return;
        m_m3u8URLRequest = request;
    }
    request->startAsynchronous();
}

void CDNDataLoadingTaskMgr::fetchPlaylistAgain(const QString& prefix)
{
    // Reports arrive holding the finished request's lock; the next request
    // is set up on the task's worker instead, with no request lock held.
    onWorker([prefix](CDNDataLoadingTaskMgr& task) { task.fetchPlaylist(prefix); });
}

NimbHTTPRequest::Ptr CDNDataLoadingTaskMgr::makePlaylistRequest(const QString& prefix)
{
    NimbHTTPRequest::Ptr request = std::make_shared<PlaylistRequest>(escapedURL(m_m3u8URL));
    request->setDownloadDestinationPath(m_m3u8NetPath);
    request->setTemporaryFileDownloadPath(QStringLiteral("%1/tmp%2.m3u8").arg(m_localVideoFilePath).arg(m_videoId));
    request->setMaximumDownloadSize(kLargestPlaylist);
    request->setIsPACFileRequest(true);
    std::weak_ptr<CDNDataLoadingTaskMgr> weakSelf = weak_from_this();
    std::weak_ptr<NimbHTTPRequest> weakRequest = request;
    // Reported on the request thread with the new address in place, before
    // the completion that rewrites against it.
    request->setRequestRedirectedBlock([weakSelf, weakRequest] {
        auto self = weakSelf.lock();
        auto r = weakRequest.lock();
        if (!self || !r)
            return;
        std::lock_guard lock(self->m_queueLock);
        if (r == self->m_m3u8URLRequest)
            self->m_m3u8RedirectURL = r->url().toString(QUrl::FullyEncoded);
    });
    request->setCompletionBlock([weakSelf, weakRequest, prefix] {
        auto self = weakSelf.lock();
        auto r = weakRequest.lock();
        if (self && r)
            self->playlistFinished(r, prefix);
    });
    request->setFailedBlock([weakSelf, weakRequest, prefix] {
        auto self = weakSelf.lock();
        auto r = weakRequest.lock();
        // Whether an answer's headers arrived, in any exchange of this
        // download (a redirect's or a challenge's included): the status of
        // the last answer read stays set from the first one on.
        if (self && r)
            self->playlistFailed(r, prefix, r->responseStatusCode() != 0);
    });
    return request;
}

std::optional<QString> CDNDataLoadingTaskMgr::verifyM3U8File(const QString& path, const PrepareCallback& callback)
{
    std::optional<QString> text;
    QFile file(path);
    if (file.open(QIODevice::ReadOnly)) {
        QStringDecoder decoder(QStringDecoder::Utf8);
        QString decoded = decoder.decode(file.readAll());
        if (!decoder.hasError() && decoded.contains(QLatin1String("#EXTINF:")))
            text = std::move(decoded);
    }
    if (!text && callback) {
        int status = 0;
        bool live = false;
        {
            std::lock_guard lock(m_queueLock);
            status = m_m3u8RequestStatusCode;
            live = m_isLiveVideo;
        }
        callback(m_videoId, m_videoQuality, QString(), 500, status, live);
    }
    return text;
}

void CDNDataLoadingTaskMgr::playlistFinished(const NimbHTTPRequest::Ptr& request, const QString& prefix)
{
    PrepareCallback callback;
    QString finalURL;
    {
        std::lock_guard lock(m_queueLock);
        if (m_stopped || request != m_m3u8URLRequest)
            return;
        m_m3u8RequestStatusCode = request->responseStatusCode();
        callback = m_prepareCallback;
        finalURL = m_m3u8RedirectURL;
    }
    // The text just verified is what the rewrite works on: the file is not
    // read a second time on the way to the player's first answer.
    if (std::optional<QString> text = verifyM3U8File(m_m3u8NetPath, callback)) {
        createLocalM3U8FileViaM3U8URL(finalURL, prefix, callback, std::move(*text));
        return;
    }
    std::unique_lock lock(m_queueLock);
    if (m_stopped)
        return;
    // An unusable playlist is fetched again from scratch.
    m_m3u8RequestStatusCode = 0;
    if (m_m3u8RequestCount <= 2) {
        ++m_m3u8RequestCount;
        lock.unlock();
        fetchPlaylistAgain(prefix);
        return;
    }
    const int status = request->responseStatusCode();
    const bool live = m_isLiveVideo;
    lock.unlock();
    if (callback)
        callback(m_videoId, m_videoQuality, QString(), 500, status, live);
}

void CDNDataLoadingTaskMgr::playlistFailed(const NimbHTTPRequest::Ptr& request, const QString& prefix,
                                           bool headersArrived)
{
    std::unique_lock lock(m_queueLock);
    const int code = request->error().code();
    if (m_stopped || m_m3u8RequestIsCanceled || code == NimbRequestCancelledErrorType || request != m_m3u8URLRequest)
        return;
    if (m_m3u8RequestCount <= 2) {
        ++m_m3u8RequestCount;
        lock.unlock();
        fetchPlaylistAgain(prefix);
        return;
    }
    int answer = 0;
    if (code == NimbRequestFailedErrorType)
        answer = 500;
    else if (!headersArrived || code == NimbConnectionFailureErrorType || code == NimbRequestTimedOutErrorType)
        answer = 501;
    if (answer == 0)
        return; // another kind of failure: the waiting request ends by its time-out
    const PrepareCallback callback = m_prepareCallback;
    const int status = request->responseStatusCode();
    const bool live = m_isLiveVideo;
    lock.unlock();
    if (callback)
        callback(m_videoId, m_videoQuality, QString(), answer, status, live);
}

void CDNDataLoadingTaskMgr::createLocalM3U8FileViaM3U8URL(const QString& finalURL, const QString& prefix,
                                                          const PrepareCallback& callback, QString text)
{
    onWorker([finalURL, prefix, callback, text = std::move(text)](CDNDataLoadingTaskMgr& task) {
        task.rewrite(finalURL, prefix, callback, text);
    });
}

void CDNDataLoadingTaskMgr::onWorker(std::function<void(CDNDataLoadingTaskMgr&)> fn)
{
    // The operation holds the task while it runs, so the task is never
    // destroyed under it; one left waiting for a task that went does nothing.
    m_rewriteQueue->addOperation([weak = weak_from_this(), fn = std::move(fn)] {
        if (auto task = weak.lock())
            fn(*task);
    });
}

void CDNDataLoadingTaskMgr::rewrite(const QString& finalURL, const QString& prefix, const PrepareCallback& callback,
                                    const QString& text)
{
    const hlsplaylist::Rewritten rewritten = hlsplaylist::rewrite(text, finalURL, prefix);
    std::vector<TSDownloadTask::Ptr> tasks;
    {
        std::lock_guard lock(m_queueLock);
        for (const hlsplaylist::Entry& entry : rewritten.entries) {
            auto task = TSDownloadTask::create(entry.download, entry.duration, int(tasks.size()));
            if (m_tsPool)
                task->setTSDownloadPool(m_tsPool);
            tasks.push_back(std::move(task));
        }
    }

    const QString localPath = QStringLiteral("%1/%2.m3u8").arg(m_localVideoFilePath).arg(m_videoId);
    // Written whole beside its place and renamed in, so that the route never
    // serves half a playlist. Not synced to disk: the stream cache is
    // emptied at every start anyway.
    const QString partial = localPath + QStringLiteral(".part");
    QFile out(partial);
    const QByteArray bytes = rewritten.text.toUtf8();
    bool written = out.open(QIODevice::WriteOnly | QIODevice::Truncate) && out.write(bytes) == bytes.size();
    out.close();
    written = written && std::rename(QFile::encodeName(partial).constData(), QFile::encodeName(localPath).constData()) == 0;
    bool live = false;
    {
        std::lock_guard lock(m_queueLock);
        if (m_stopped)
            return;
        m_taskList = std::move(tasks);
        if (written)
            m_m3u8LocalPath = localPath;
        live = m_isLiveVideo;
    }
    if (callback)
        callback(m_videoId, m_videoQuality, written ? localPath : QString(), 0, 0, live);
}
