#include "modules/ImageDownloader/QVImageLoader.h"

#include "modules/ImageDownloader/Logging.h"
#include "platform/foundation/LoggedAddress.h"
#include "platform/foundation/MainThread.h"
#include "platform/net/HttpStream.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>

#include <algorithm>
#include <utility>

namespace {

// What a failed download says of trying it again.
enum class FailureOutlook {
    Lasting,  // it would fail the same way: refused, too large, a file or secure-connection error
    NoAnswer, // the service could not be reached, or stopped answering
    Busy,     // the service answered that it cannot serve it now
};

FailureOutlook outlookOf(const NimbHTTPRequest& request)
{
    const int status = request.responseStatusCode();
    if (status >= 400)
        return status >= 500 || status == 408 || status == 429 ? FailureOutlook::Busy : FailureOutlook::Lasting;
    const NimbError error = request.error();
    switch (error.code()) {
    case NimbRequestTimedOutErrorType:
        return FailureOutlook::NoAnswer;
    case NimbRequestFailedErrorType:
        // Without a status the connection ended before any answer; with one,
        // the answer itself was unusable.
        return status == 0 ? FailureOutlook::NoAnswer : FailureOutlook::Lasting;
    case NimbConnectionFailureErrorType: {
        const NimbError* transport = error.underlyingError();
        const bool secure = transport
            && transport->userInfo().value(QStringLiteral("kind")).toInt()
                == int(platform::net::HttpStreamError::SecureConnectionFailed);
        return secure ? FailureOutlook::Lasting : FailureOutlook::NoAnswer;
    }
    default:
        return FailureOutlook::Lasting;
    }
}

// The service an address is asked of: scheme, host and port.
QString originOf(const QString& url)
{
    const QUrl parsed(url);
    const int port = parsed.port(parsed.scheme() == QLatin1String("https") ? 443 : 80);
    return parsed.scheme() + QStringLiteral("://") + parsed.host() + u':' + QString::number(port);
}

} // namespace

QVImageLoader::QVImageLoader(const QString& folderName, QVImageLoaderDelegate* delegate, bool needsMd5Encrypt,
                             bool allowResume)
    : m_queue(NimbNetworkQueue::queue()), m_delegate(delegate), m_allowResume(allowResume)
{
    m_queue->cancelAllOperations();
    m_queue->setShowAccurateProgress(true);
    m_queue->setShouldCancelAllRequestsOnFailure(false);
    m_queue->setMaxConcurrentOperationCount(2);
    m_queue->setDelegate(this);
    m_queue->queueDidFinishSelector = static_cast<NimbQueueSelector>(&QVImageLoader::queueComplete);
    m_downloadCache = QVDownloadCache::initWithDirectory(folderName);
    if (m_downloadCache)
        m_downloadCache->setMd5Encrypt(needsMd5Encrypt);
    if (m_allowResume)
        createTemporaryPath();
}

QVImageLoader::~QVImageLoader()
{
    m_queue->setDelegate(nullptr);
    doCancelAllRequest();
}

// ---------------------------------------------------------------- folders

QString QVImageLoader::temporaryPath() const
{
    if (!m_downloadCache)
        return {};
    QString folder = m_downloadCache->workingFolder();
    while (folder.endsWith(QLatin1Char('/')))
        folder.chop(1);
    return folder + QStringLiteral("-temp");
}

QString QVImageLoader::temporaryPathwithURL(const QString& url) const
{
    if (!m_downloadCache)
        return {};
    return QDir(temporaryPath()).filePath(m_downloadCache->fileNameWithURL(url));
}

void QVImageLoader::createTemporaryPath()
{
    const QString path = temporaryPath();
    if (!path.isEmpty() && !QFileInfo::exists(path))
        QDir().mkdir(path);
}

void QVImageLoader::setCacheSubdir(const QString& subDir)
{
    if (!m_downloadCache || subDir.isEmpty())
        return;
    if (m_allowResume) {
        const QString temp = temporaryPath();
        if (QFileInfo(temp).isDir())
            QDir(temp).removeRecursively();
    }
    m_downloadCache->setSubDir(subDir);
}

void QVImageLoader::setQueueMaxConCurrentCount(int count)
{
    if (m_queue && count > 0)
        m_queue->setMaxConcurrentOperationCount(count);
}

// ---------------------------------------------------------------- loading

bool QVImageLoader::isImageCachedWithURL(const QString& url) const
{
    return m_downloadCache && m_downloadCache->hasCacheWithURL(url);
}

QImage QVImageLoader::imageWithURL(const QString& url) const
{
    if (!m_downloadCache)
        return {};
    const QByteArray data = m_downloadCache->cacheDataWithURL(url);
    return data.isEmpty() ? QImage() : QImage::fromData(data);
}

void QVImageLoader::loadImageWithURL(const QString& url, QVImageLoaderDelegate* requester)
{
    if (url.isEmpty()) {
        didLoadImageFailedForURL(url, nullptr);
        return;
    }
    const QImage cached = imageWithURL(url);
    if (!cached.isNull()) {
        didLoadImageForURL(url, cached, requester);
        return;
    }
    const bool hasRequester = requester != nullptr;
    if (platform::mainthread::isMain()) {
        downloadImageWithURL(url, hasRequester, requester);
        return;
    }
    NimbGuardedPtr<QVImageLoader> self(this);
    NimbGuardedPtr<QVImageLoaderDelegate> guardedRequester(requester);
    platform::mainthread::async([self, url, hasRequester, guardedRequester] {
        if (auto* loader = self.get()) {
            // A requester gone meanwhile is told nothing.
            if (hasRequester && !guardedRequester)
                return;
            loader->downloadImageWithURL(url, hasRequester, guardedRequester.get());
        }
    });
}

void QVImageLoader::loadImageWithURLs(const QStringList& urls, bool removeOthers)
{
    QStringList names;
    for (const QString& url : urls) {
        if (m_downloadCache)
            names << m_downloadCache->fileNameWithURL(url);
        loadImageWithURL(url, nullptr);
    }
    if (removeOthers && m_downloadCache)
        m_downloadCache->clearExtraFiles(names);
}

bool QVImageLoader::isRequestAlreadyExist(const QString& url) const
{
    // Only the downloads still to be reported count. A cancelled one left
    // the list at its cancel, while the queue may hold it a moment longer
    // (the cancel runs on the request's thread): the address asked again
    // right after (a row scrolled away and back) needs a new download, or
    // its requester would wait for ever.
    for (const Pending& pending : m_allRequests) {
        // A request whose answer is complete is being reported and leaves
        // the list next: a requester asking again from its report (a reload)
        // needs a new download.
        if (pending.request->complete() || pending.request->isFinished())
            continue;
        if (pending.url == url)
            return true;
    }
    return false;
}

void QVImageLoader::downloadImageWithURL(const QString& url, bool hasRequester, QVImageLoaderDelegate* requester,
                                         int retries, bool sentOnAnswer)
{
    if (isRequestAlreadyExist(url))
        return;
    startDownload(url, hasRequester, requester, retries, sentOnAnswer);
}

void QVImageLoader::startDownload(const QString& url, bool hasRequester, QVImageLoaderDelegate* requester, int retries,
                                  bool sentOnAnswer)
{
    auto request = NimbHTTPRequest::requestWithURL(QUrl(url));
    request->setDelegate(this);
    request->setCachePolicy(NimbDoNotReadFromCacheCachePolicy | NimbDoNotWriteToCacheCachePolicy);
    request->setDidFinishSelector(static_cast<NimbRequestSelector>(&QVImageLoader::requestDone));
    request->setDidFailSelector(static_cast<NimbRequestSelector>(&QVImageLoader::requestWentWrong));
    request->setDidReceiveResponseHeadersSelector(
        static_cast<NimbHeadersSelector>(&QVImageLoader::requestDidReceiveResponse));
    if (m_downloadCache)
        request->setDownloadDestinationPath(m_downloadCache->filePathWithURL(url));
    request->setMaximumDownloadSize(kLargestPicture);
    request->setAllowResumeForFileDownloads(m_allowResume);
    if (m_allowResume && m_downloadCache) {
        request->setTemporaryFileDownloadPath(temporaryPathwithURL(url));
        createTemporaryPath();
    }
    // A time-out is not tried again inside the request: every try of the
    // picture is the loader's, so that kMostRetries bounds the requests one
    // picture makes (a time-out retried inside each try would multiply them).
    request->setNumberOfTimesToRetryOnTimeout(0);
    if (hasRequester)
        request->setUserInfo({{QStringLiteral("requester"), true}});
    m_allRequests.push_back({request, url, hasRequester, requester, retries, sentOnAnswer});
    m_complete = false;
    m_queue->addOperation(request);
    m_queue->go();
}

// ---------------------------------------------------------------- reports

std::optional<QVImageLoader::Pending> QVImageLoader::takePending(const NimbHTTPRequest& request)
{
    for (auto it = m_allRequests.begin(); it != m_allRequests.end(); ++it) {
        if (it->request.get() == &request) {
            Pending pending = *it;
            m_allRequests.erase(it);
            return pending;
        }
    }
    return std::nullopt;
}

QVImageLoaderDelegate* QVImageLoader::recipient(const Pending& pending) const
{
    return pending.hasRequester ? pending.requester.get() : m_delegate.get();
}

void QVImageLoader::queueComplete(NimbNetworkQueue& queue)
{
    if (&queue == m_queue.get())
        m_complete = true;
}

void QVImageLoader::requestDone(NimbHTTPRequest& request)
{
    const auto pending = takePending(request);
    if (!pending)
        return;
    // An answer came: what got no answer from this service is asked again now.
    retryUnansweredFrom(originOf(pending->url));
    scheduleRetry();
    if (pending->hasRequester && !pending->requester)
        return; // the requester is gone
    didLoadImageForURL(pending->url, QImage(), recipient(*pending));
}

void QVImageLoader::requestWentWrong(NimbHTTPRequest& request)
{
    const auto pending = takePending(request);
    if (!pending)
        return;
    const bool told = !pending->url.isEmpty() && !(pending->hasRequester && !pending->requester);
    if (const FailureOutlook outlook = outlookOf(request); told && outlook != FailureOutlook::Lasting)
        keepFailed(*pending, outlook == FailureOutlook::NoAnswer);
    // Before the report, which may end the loader.
    scheduleRetry();
    if (told)
        didLoadImageFailedForURL(pending->url, recipient(*pending));
}

// ---------------------------------------------------------------- trying again

void QVImageLoader::keepFailed(const Pending& pending, bool gotNoAnswer)
{
    if (!recipient(pending))
        return;
    if (pending.retries >= kMostRetries) {
        qCWarning(lcImages).noquote() << "a picture is given up after" << pending.retries + 1
                                      << "downloads:" << platform::loggedAddress(QUrl(pending.url));
        return;
    }
    const bool kept = std::any_of(m_failed.begin(), m_failed.end(), [&](const Failed& f) {
        return f.url == pending.url && f.hasRequester == pending.hasRequester
            && f.requester.get() == pending.requester.get();
    });
    if (!kept)
        m_failed.push_back({pending.url, originOf(pending.url), pending.hasRequester, pending.requester,
                            pending.retries, gotNoAnswer && !pending.sentOnAnswer});
}

// Called at the end of every download (an answer, a failure, a cancel):
// a service's timer stops while its try is out, and the next try must not
// wait for a failure of another picture to be scheduled.
void QVImageLoader::scheduleRetry()
{
    for (const Failed& f : m_failed) {
        ServicePause& service = m_pauses[f.origin];
        if (!service.timer.isValid())
            service.timer.start(service.pause, [this, origin = f.origin] { retryOneFailedFrom(origin); }, false);
    }
}

void QVImageLoader::retryOneFailedFrom(const QString& origin)
{
    std::erase_if(m_failed, [this](const Failed& f) { return f.hasRequester ? !f.requester : !m_delegate; });
    const auto first = std::find_if(m_failed.begin(), m_failed.end(),
                                    [&origin](const Failed& f) { return f.origin == origin; });
    if (first == m_failed.end())
        return;
    const Failed picture = *first;
    m_failed.erase(first);
    // Failing again, it comes back and waits longer; so do the others of its
    // service, which is still busy or away.
    ServicePause& service = m_pauses[origin];
    service.timer.invalidate();
    service.pause = std::min(service.pause * 2, kLongestRetryPause);
    downloadImageWithURL(picture.url, picture.hasRequester, picture.requester.get(), picture.retries + 1);
}

void QVImageLoader::retryUnansweredFrom(const QString& origin)
{
    // Those sent now leave the list: a later answer does not send them again.
    const auto sent = std::stable_partition(m_failed.begin(), m_failed.end(), [&origin](const Failed& f) {
        return !f.gotNoAnswer || f.origin != origin;
    });
    const std::vector<Failed> again(std::make_move_iterator(sent), std::make_move_iterator(m_failed.end()));
    m_failed.erase(sent, m_failed.end());
    // The service answers: its pause starts again from the first, and with
    // none of its pictures waiting it is forgotten (its timer goes with it).
    // Other services keep theirs.
    if (const auto service = m_pauses.find(origin); service != m_pauses.end()) {
        const bool waiting = std::any_of(m_failed.begin(), m_failed.end(),
                                         [&origin](const Failed& f) { return f.origin == origin; });
        if (waiting)
            service->second.pause = kFirstRetryPause;
        else
            m_pauses.erase(service);
    }
    for (const Failed& f : again)
        if (f.hasRequester ? bool(f.requester) : bool(m_delegate))
            downloadImageWithURL(f.url, f.hasRequester, f.requester.get(), f.retries + 1, true);
}

void QVImageLoader::requestDidReceiveResponse(NimbHTTPRequest& request, const NimbHeaders& headers)
{
    for (const Pending& pending : m_allRequests) {
        if (pending.request.get() != &request)
            continue;
        QVImageLoaderDelegate* target = recipient(pending);
        if (!target || (pending.hasRequester && !pending.requester))
            return;
        const int size = int(qint32(request.contentLength()));
        // The content size is told only when the answer announces one.
        const bool sizeKnown = headers.contains(QStringLiteral("Content-Length"));
        if (sizeKnown && target->answers(QVImageLoaderOperation::DidReceiveContentSize))
            target->imageLoaderDidReceiveResponseWithContentSize(*this, size);
        if (auto* again = recipient(pending); again && again->answers(QVImageLoaderOperation::DidReceiveResponseFromURL))
            again->imageLoaderDidReceiveResponseFromURL(*this, pending.url, size);
        return;
    }
}

void QVImageLoader::didLoadImageForURL(const QString& url, QImage image, QVImageLoaderDelegate* requester)
{
    QVImageLoaderDelegate* target = requester ? requester : m_delegate.get();
    if (!target || !target->answers(QVImageLoaderOperation::DidLoadImage))
        return;
    if (image.isNull())
        image = imageWithURL(url);
    if (image.isNull()) {
        qCWarning(lcImages).noquote() << "a loaded picture could not be read:" << platform::loggedAddress(QUrl(url));
        didLoadImageFailedForURL(url, target);
        return;
    }
    target->imageLoaderDidLoadImage(*this, image, url);
}

void QVImageLoader::didLoadImageFailedForURL(const QString& url, QVImageLoaderDelegate* requester)
{
    QVImageLoaderDelegate* target = requester ? requester : m_delegate.get();
    if (target && target->answers(QVImageLoaderOperation::DidLoadImageFailed))
        target->imageLoaderDidLoadImageFailed(*this, url);
}

// ---------------------------------------------------------------- cancelling

void QVImageLoader::cancelRequest(const QString& url)
{
    if (platform::mainthread::isMain()) {
        doCancelRequest(url);
        return;
    }
    NimbGuardedPtr<QVImageLoader> self(this);
    platform::mainthread::async([self, url] {
        if (auto* loader = self.get())
            loader->doCancelRequest(url);
    });
}

void QVImageLoader::doCancelRequest(const QString& url)
{
    std::erase_if(m_failed, [&url](const Failed& f) { return f.url == url; });
    for (auto it = m_allRequests.begin(); it != m_allRequests.end(); ++it) {
        if (!it->request->complete() && it->url == url) {
            auto request = it->request;
            m_allRequests.erase(it);
            request->clearDelegatesAndCancel();
            break;
        }
    }
    scheduleRetry();
}

void QVImageLoader::cancelAllRequest()
{
    platform::mainthread::sync([this] { doCancelAllRequest(); });
}

void QVImageLoader::doCancelAllRequest()
{
    m_failed.clear();
    m_pauses.clear();
    const auto pending = std::move(m_allRequests);
    m_allRequests.clear();
    for (const Pending& p : pending)
        p.request->clearDelegatesAndCancel();
    m_queue->cancelAllOperations();
}
