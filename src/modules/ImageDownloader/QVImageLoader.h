#pragma once
// Loads pictures by URL for one page: a picture already in the page's cache
// folder is answered at once, any other is downloaded through a network
// queue (two at a time) straight into the folder, and then the requester is
// told. A URL already being downloaded is not asked for again, and its
// second requester hears nothing. A download whose failure can pass (no
// answer, a time-out, a busy service) is tried again while its requester is
// there, at most kMostRetries times (a time-out is not tried again inside a
// try): one picture of a service after that service's own pause, which
// grows while its pictures go on failing and starts again from the first
// when it answers, and those that got no answer from a service all at once
// when it answers again, so that a picture that failed shows once the
// service is back. A failure that cannot pass (the service refused the
// picture, it is over its size, a file or a secure-connection error) is told
// and not tried again: the picture is asked for again only when a requester
// asks again.
// Requests are made, tracked and cancelled on the main thread; calls from
// other threads are handed to it.
#include "modules/ImageDownloader/QVDownloadCache.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "platform/foundation/Scheduler.h"

#include <QImage>

#include <map>
#include <memory>
#include <vector>

class QVImageLoader;

enum class QVImageLoaderOperation { DidLoadImage, DidLoadImageFailed, DidReceiveContentSize, DidReceiveResponseFromURL };

// What a requester (or the loader's delegate) hears; it says which of the
// operations it answers. A requester that does not answer the loaded-image
// report hears neither success nor failure.
class QVImageLoaderDelegate : public NimbGuarded {
public:
    virtual void imageLoaderDidLoadImage(QVImageLoader&, const QImage&, const QString& /*url*/) {}
    virtual void imageLoaderDidLoadImageFailed(QVImageLoader&, const QString& /*url*/) {}
    virtual void imageLoaderDidReceiveResponseWithContentSize(QVImageLoader&, int /*contentSize*/) {}
    virtual void imageLoaderDidReceiveResponseFromURL(QVImageLoader&, const QString& /*url*/, int /*contentSize*/) {}
    virtual bool answers(QVImageLoaderOperation) const { return true; }
};

class QVImageLoader : public NimbNetworkQueueDelegate {
public:
    // The largest picture downloaded, far above any poster or icon: an
    // answer past it fails and leaves nothing on disk.
    static constexpr qint64 kLargestPicture = qint64(16) << 20;

    // A loader for the folder (in Caches) with MD5 file names or not, and
    // resumable downloads (kept in the sibling folder "<folder>-temp").
    QVImageLoader(const QString& folderName, QVImageLoaderDelegate* delegate, bool needsMd5Encrypt, bool allowResume);
    // Cancels everything; nobody is told.
    ~QVImageLoader() override;
    QVImageLoader(const QVImageLoader&) = delete;
    QVImageLoader& operator=(const QVImageLoader&) = delete;

    // A cached picture is reported before this returns, on the calling
    // thread; otherwise it is downloaded. An empty URL fails at once to the
    // delegate. Without a requester, the delegate is told.
    void loadImageWithURL(const QString& url, QVImageLoaderDelegate* requester);
    // Loads each without a requester; with removeOthers, every other file of
    // the folder is deleted.
    void loadImageWithURLs(const QStringList& urls, bool removeOthers);
    bool isImageCachedWithURL(const QString& url) const;
    QImage imageWithURL(const QString& url) const;

    // The pauses before a failed download is tried again: the first, and
    // the longest it grows to; and how often one picture is tried again
    // before it is given up until it is asked for again.
    static constexpr double kFirstRetryPause = 2;
    static constexpr double kLongestRetryPause = 16;
    static constexpr int kMostRetries = 5;

    // Cancels the download of that URL, and its further tries; nobody is told.
    void cancelRequest(const QString& url);
    void cancelAllRequest();
    void setCacheSubdir(const QString& subDir);
    void setQueueMaxConCurrentCount(int count);

    QVImageLoaderDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QVImageLoaderDelegate* delegate) { m_delegate = delegate; }
    QVDownloadCache* downloadCache() const { return m_downloadCache.get(); }
    NimbNetworkQueue& queue() const { return *m_queue; }
    bool complete() const { return m_complete; }
    bool allowResume() const { return m_allowResume; }
    int pendingRequestCount() const { return int(m_allRequests.size()); }
    // Downloads that failed and wait to be tried again.
    int failedRequestCount() const { return int(m_failed.size()); }

    // The sibling folder of the working folder that holds partial downloads.
    QString temporaryPath() const;
    QString temporaryPathwithURL(const QString& url) const;
    void createTemporaryPath();

private:
    struct Pending {
        NimbHTTPRequest::Ptr request;
        QString url;
        bool hasRequester = false;
        NimbGuardedPtr<QVImageLoaderDelegate> requester;
        // How often the picture was tried again before this download, and
        // whether this one was sent because its service answered again.
        int retries = 0;
        bool sentOnAnswer = false;
    };

    void downloadImageWithURL(const QString& url, bool hasRequester, QVImageLoaderDelegate* requester,
                              int retries = 0, bool sentOnAnswer = false);
    void startDownload(const QString& url, bool hasRequester, QVImageLoaderDelegate* requester, int retries,
                       bool sentOnAnswer);
    bool isRequestAlreadyExist(const QString& url) const;
    void doCancelRequest(const QString& url);
    void doCancelAllRequest();
    std::optional<Pending> takePending(const NimbHTTPRequest& request);
    QVImageLoaderDelegate* recipient(const Pending& pending) const;

    // Reports of the queue and its requests.
    void queueComplete(NimbNetworkQueue& queue);
    void requestDone(NimbHTTPRequest& request);
    void requestWentWrong(NimbHTTPRequest& request);
    void requestDidReceiveResponse(NimbHTTPRequest& request, const NimbHeaders& headers);

    // A download whose failure can pass waits to be tried again, unless it
    // was tried often enough.
    void keepFailed(const Pending& pending, bool gotNoAnswer);
    void scheduleRetry();
    // One failed download of the service at `origin` tried again (the
    // others of that service wait for its answer).
    void retryOneFailedFrom(const QString& origin);
    // The service at `origin` answered: what got no answer from it is tried
    // again. Once: failing again, it waits for the pauses.
    void retryUnansweredFrom(const QString& origin);
    void didLoadImageForURL(const QString& url, QImage image, QVImageLoaderDelegate* requester);
    void didLoadImageFailedForURL(const QString& url, QVImageLoaderDelegate* requester);

    NimbNetworkQueue::Ptr m_queue;
    std::unique_ptr<QVDownloadCache> m_downloadCache;
    bool m_complete = false;
    NimbGuardedPtr<QVImageLoaderDelegate> m_delegate;
    bool m_allowResume = false;
    std::vector<Pending> m_allRequests;
    struct Failed {
        QString url;
        QString origin; // the service it is asked of (see retryUnansweredFrom)
        bool hasRequester = false;
        NimbGuardedPtr<QVImageLoaderDelegate> requester;
        int retries = 0;
        // No answer came (rather than a busy one), and it was not sent yet
        // on an answer of its service: the service's next answer sends it.
        bool gotNoAnswer = false;
    };
    std::vector<Failed> m_failed;
    // Each service's pause before its next try, and the timer of that try:
    // one service busy or away makes the others wait no longer, and an
    // answer of one shortens no other's pause. A service is listed from its
    // first picture kept to be tried again until it answers with none of
    // them waiting, or everything is cancelled.
    struct ServicePause {
        double pause = kFirstRetryPause;
        platform::RepeatingTimer timer;
    };
    std::map<QString, ServicePause> m_pauses;
};
