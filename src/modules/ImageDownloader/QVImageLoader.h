#pragma once
// Loads pictures by URL for one page: a picture already in the page's cache
// folder is answered at once, any other is downloaded through a network
// queue (two at a time) straight into the folder, and then the requester is
// told. A URL already being downloaded is not asked for again, and its
// second requester hears nothing. A download that got no answer (the
// service away) is tried again while its requester is there: one of them
// after a pause that grows while it goes on failing, every one as soon as
// one comes, so that a picture that failed shows once the service is back.
// Requests are made, tracked and cancelled on the main thread; calls from
// other threads are handed to it.
#include "modules/ImageDownloader/QVDownloadCache.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "platform/foundation/Scheduler.h"

#include <QImage>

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
    // the longest it grows to.
    static constexpr double kFirstRetryPause = 2;
    static constexpr double kLongestRetryPause = 16;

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
    };

    void downloadImageWithURL(const QString& url, bool hasRequester, QVImageLoaderDelegate* requester);
    void startDownload(const QString& url, bool hasRequester, QVImageLoaderDelegate* requester);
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

    // A download that got no answer waits to be tried again.
    void keepFailed(const Pending& pending);
    void scheduleRetry();
    // One failed download tried again (the others wait for its answer).
    void retryOneFailed();
    // Every failed download tried again: an answer came.
    void retryAllFailed();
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
        bool hasRequester = false;
        NimbGuardedPtr<QVImageLoaderDelegate> requester;
    };
    std::vector<Failed> m_failed;
    platform::RepeatingTimer m_retryTimer;
    double m_retryPause = kFirstRetryPause;
};
