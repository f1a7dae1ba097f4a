// The request's life cycle: starting, the main set-up step, the status
// timer with its time-out and retry rules, cancelling, failing and finishing.
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"

#include "modules/NimbHTTPRequest/Logging.h"

#include "modules/NimbHTTPRequest/NimbDataCompressor.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"
#include "modules/NimbHTTPRequest/NimbInputStream.h"
#include "platform/foundation/HeldPosts.h"
#include "platform/foundation/LoggedAddress.h"
#include "platform/foundation/MainThread.h"
#include "modules/NimbHTTPRequest/NimbRequestRunQueue.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/WorkerThread.h"

#include <chrono>


using platform::net::HttpStreamLoop;

namespace {

NimbError sharedError(int code)
{
    switch (code) {
    case NimbRequestTimedOutErrorType:
        return NimbError::make(code, QStringLiteral("The request timed out"));
    case NimbAuthenticationErrorType:
        return NimbError::make(code, QStringLiteral("Authentication needed"));
    case NimbRequestCancelledErrorType:
        return NimbError::make(code, QStringLiteral("The request was cancelled"));
    case NimbUnableToCreateRequestErrorType:
        return NimbError::make(code, QStringLiteral("Unable to create request (bad url?)"));
    case NimbTooMuchRedirectionErrorType:
        return NimbError::make(code, QStringLiteral("The request failed because it redirected too many times"));
    default:
        return NimbError::make(code, QString());
    }
}

} // namespace

NimbError nimbSharedError(int code)
{
    return sharedError(code);
}

namespace {

// The one thread on which asynchronous requests do their network work. The
// thread is owned here: started on first use, stopped and joined with the
// network stage of the shutdown order (at exit and after each test), and
// started again by the next request. The loop object itself stays for the
// whole process, because requests keep a pointer to it and may still post
// to it (a cancel from a destructor) after the thread has stopped; such work
// waits for the next start.
struct RequestThread {
    HttpStreamLoop* loop = new HttpStreamLoop;
    platform::WorkerThread thread{"nimb-requests"};
    std::mutex mutex;

    RequestThread()
    {
        platform::shutdown::addStep(platform::shutdown::Network, "request thread", [this] {
            std::lock_guard lock(mutex);
            thread.shutdown();
        });
    }
};

RequestThread& requestThread()
{
    static auto* t = new RequestThread;
    return *t;
}

} // namespace

HttpStreamLoop& nimbRequestThreadLoop()
{
    auto& t = requestThread();
    // Work on the request thread (a request starting from the loop) asks for
    // its own loop without the lock: the shutdown step holds it while it
    // joins this very thread.
    if (t.thread.isCurrent())
        return *t.loop;
    std::lock_guard lock(t.mutex);
    if (!t.thread.isRunning())
        t.thread.start(
            [loop = t.loop] {
                // Reports go to the main thread together when the loop is
                // about to wait: a request's start, headers, progress and end
                // wake the main thread once, while this thread waits for the
                // network, rather than each taking a processor from it.
                platform::mainthread::HeldPosts reports;
                loop->run();
            },
            [loop = t.loop] { loop->stop(); });
    return *t.loop;
}

void nimbStopRequestThread()
{
    auto& t = requestThread();
    std::lock_guard lock(t.mutex);
    t.thread.shutdown();
}

NimbHTTPRequest::NimbHTTPRequest(const QUrl& url) : m_url(url)
{
    m_settings.exchange.timeOutSeconds = defaultTimeOutSeconds();
    m_settings.local.downloadCache = defaultCache();
}

NimbHTTPRequest::~NimbHTTPRequest()
{
    m_authenticationNeeded = 0;
    m_statusTimer.invalidate();
    cancelLoad();
    setRunning(false);
    // No other thread reaches a request that is being destroyed, so its
    // blocks are taken without its lock: the last reference may be dropped
    // by code holding another request's lock (a queue entry let go of when
    // a request ends), and taking this lock there would order the two locks
    // against the way a companion request reports to its main request.
    handBlocksToMainThread(std::move(m_blocks));
}

NimbHTTPRequest::Ptr NimbHTTPRequest::requestWithURL(const QUrl& url)
{
    return std::make_shared<NimbHTTPRequest>(url);
}

NimbHTTPRequest::Ptr NimbHTTPRequest::requestWithURL(const QUrl& url, NimbCacheDelegate* cache, int cachePolicy)
{
    auto request = requestWithURL(url);
    request->setDownloadCache(cache);
    request->setCachePolicy(cachePolicy);
    return request;
}

// ---------------------------------------------------------------- accessors

QUrl NimbHTTPRequest::url() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_url;
}

void NimbHTTPRequest::setURL(const QUrl& url)
{
    std::lock_guard lock(m_cancelledLock);
    if (url == m_url)
        return;
    m_url = url;
    m_haveRequestMessage = false;
    m_requestMessage = {};
    m_redirectURL = QUrl();
}

QString NimbHTTPRequest::requestMethod() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_requestMethod;
}

void NimbHTTPRequest::setRequestMethod(const QString& method)
{
    std::lock_guard lock(m_cancelledLock);
    if (method == m_requestMethod)
        return;
    m_requestMethod = method;
    if (method == QLatin1String("POST") || method == QLatin1String("PUT") || !m_postBody.isEmpty()
        || !m_postBodyFilePath.isEmpty())
        m_settings.exchange.shouldAttemptPersistentConnection = false;
}

NimbHTTPRequestDelegate* NimbHTTPRequest::delegate() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_delegate.get();
}

void NimbHTTPRequest::setDelegate(NimbHTTPRequestDelegate* delegate)
{
    std::lock_guard lock(m_cancelledLock);
    m_delegate = delegate;
}

NimbRequestQueueListener* NimbHTTPRequest::queue() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_queue.get();
}

void NimbHTTPRequest::setQueue(NimbRequestQueueListener* queue)
{
    std::lock_guard lock(m_cancelledLock);
    m_queue = queue;
}

NimbProgressDelegate* NimbHTTPRequest::uploadProgressDelegate() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_uploadProgressDelegate.get();
}

void NimbHTTPRequest::setUploadProgressDelegate(NimbProgressDelegate* delegate)
{
    std::lock_guard lock(m_cancelledLock);
    m_uploadProgressDelegate = delegate;
}

NimbProgressDelegate* NimbHTTPRequest::downloadProgressDelegate() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_downloadProgressDelegate.get();
}

void NimbHTTPRequest::setDownloadProgressDelegate(NimbProgressDelegate* delegate)
{
    std::lock_guard lock(m_cancelledLock);
    m_downloadProgressDelegate = delegate;
}

NimbError NimbHTTPRequest::error() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_error;
}

void NimbHTTPRequest::setError(const NimbError& error)
{
    std::lock_guard lock(m_cancelledLock);
    m_error = error;
}

void NimbHTTPRequest::addRequestHeader(const QString& name, const QString& value)
{
    checkSettingChange("addRequestHeader");
    m_settings.exchange.requestHeaders.set(name, value);
}

NimbHeaders NimbHTTPRequest::requestHeaders() const
{
    return m_settings.exchange.requestHeaders;
}

void NimbHTTPRequest::setRequestHeaders(const NimbHeaders& headers)
{
    checkSettingChange("setRequestHeaders");
    m_settings.exchange.requestHeaders = headers;
}

void NimbHTTPRequest::checkSettingChange(const char* setter) const
{
    if (m_inProgress.load())
        m_runner.check(setter);
}

NimbHeaders NimbHTTPRequest::responseHeaders() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_responseHeaders;
}

bool NimbHTTPRequest::haveResponseHeaders() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_haveResponseHeaders;
}

QList<NimbCookie> NimbHTTPRequest::responseCookies() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_responseCookies;
}

QByteArray NimbHTTPRequest::rawResponseData() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_rawResponseData;
}

// ---------------------------------------------------------------- starting

HttpStreamLoop& NimbHTTPRequest::workLoop()
{
    HttpStreamLoop* loop = m_loop.load();
    // The request thread's loop is asked for again so that its thread runs.
    return loop && loop != requestThread().loop ? *loop : nimbRequestThreadLoop();
}

void NimbHTTPRequest::performOnRequestThread(std::function<void(NimbHTTPRequest&)> fn)
{
    auto self = shared_from_this();
    workLoop().post([self, fn = std::move(fn)] { fn(*self); });
}

void NimbHTTPRequest::startAsynchronous()
{
    sharedQueue().add(shared_from_this());
}

void NimbHTTPRequest::setFinishHandler(std::function<void()> handler)
{
    {
        std::lock_guard lock(m_finishedMutex);
        if (!m_finished) {
            m_finishHandler = std::move(handler);
            return;
        }
    }
    if (handler)
        handler();
}

void NimbHTTPRequest::start()
{
    // Until main() runs on the request thread, no thread may change the
    // settings.
    m_runner.bindTo(std::thread::id());
    setRunning(true);
    m_loop = &nimbRequestThreadLoop();
    performOnRequestThread([](NimbHTTPRequest& r) { r.main(); });
}

// What a synchronous request's wait watches on the real clock: its
// progress, and when that last moved.
struct NimbHTTPRequest::SynchronousWait {
    using Clock = std::chrono::steady_clock;
    // The request's own time-out runs on the platform clock (its status
    // timer), which stands still under a test's virtual time. Where the two
    // clocks run together that rule always comes first: it fails an idle
    // request after 1 to 1.5 times its time-out, and then retries.
    static constexpr double kRealClockTimeOutFactor = 2.0;
    quint64 progress = 0;
    Clock::time_point moved = Clock::now();
};

void NimbHTTPRequest::startSynchronous()
{
    m_isSynchronous = true;
    m_runLoopMode = QString::fromLatin1(NimbHTTPRequestRunLoopMode);
    m_runner.bindToCurrentThread();
    setRunning(true);
    // The caller's thread gets a loop of its own for its requests, so that
    // nothing else of that thread runs while it waits.
    HttpStreamLoop& loop = HttpStreamLoop::forCurrentThread();
    m_loop = &loop;
    // A cancel asked before the loop was set was posted to the request
    // thread, where it may run at any time: it is applied here instead. If
    // that thread applied it first, the request was not running then and so
    // did not finish: it finishes here, as it would have had it been running.
    if (m_cancelAsked) {
        std::lock_guard lock(m_cancelledLock);
        cancelOnRequestThread();
        if (isCancelled() && !isFinished())
            markAsFinished();
    }
    if (!isCancelled() && !complete()) {
        std::function<void()> onTurn;
        // The wait looks at the cancel and the real clock at least this often.
        int maxWaitMs = 100;
        if (platform::mainthread::isMain()) {
            // The main thread is busy here: serve this request's status
            // timer from the loop, looking at it every 10 ms.
            onTurn = [this] { platform::Scheduler::shared().runDueFor(&m_statusTimer); };
            maxWaitMs = 10;
        }
        main();
        auto self = shared_from_this();
        SynchronousWait wait;
        loop.runUntil([self, &wait] { return self->synchronousWaitEnds(wait); }, onTurn, maxWaitMs);
    }
    setRunning(false);
    // The caller's loop may end with its thread; later work goes to the
    // request thread.
    if (complete())
        m_loop = nullptr;
}

bool NimbHTTPRequest::synchronousWaitEnds(SynchronousWait& wait)
{
    if (complete())
        return true;
    std::lock_guard lock(m_cancelledLock);
    if (m_cancelAsked) {
        cancelOnRequestThread();
        return true;
    }
    const quint64 progress = m_totalBytesRead + quint64(m_readStream ? m_readStream->bytesWritten() : 0)
        + quint64(m_haveResponseHeaders) + quint64(m_retryCount) + quint64(m_redirectCount);
    const auto now = SynchronousWait::Clock::now();
    if (progress != wait.progress) {
        wait.progress = progress;
        wait.moved = now;
        return false;
    }
    const double timeOut = m_settings.exchange.timeOutSeconds;
    if (timeOut <= 0
        || now - wait.moved < std::chrono::duration<double>(timeOut * SynchronousWait::kRealClockTimeOutFactor))
        return false;
    qCWarning(lcHttp).noquote() << "request still idle on the real clock after its time-out:"
                                << platform::loggedAddress(m_url);
    failWithError(sharedError(NimbRequestTimedOutErrorType));
    cancelLoad();
    m_complete = true;
    return true;
}

void NimbHTTPRequest::main()
{
    m_runner.bindToCurrentThread();
    std::unique_lock lock(m_cancelledLock);
    try {
        if (m_cancelAsked)
            cancelOnRequestThread();
        if (m_error) {
            m_complete = true;
            markAsFinished();
            return;
        }
        m_complete = false;
        m_didUseCachedResponse = false;

        if (!m_url.isValid() || m_url.isEmpty() || m_url.isRelative()) {
            failWithError(sharedError(NimbUnableToCreateRequestErrorType));
            return;
        }
        auto main = m_mainRequest.lock();
        if (!main) {
            buildPostBody();
            if (m_error)
                return;
        }
        if (m_requestMethod != QLatin1String("GET"))
            m_settings.local.downloadCache = nullptr;

        m_requestMessage = {};
        m_requestMessage.method = m_requestMethod.toLatin1();
        m_requestMessage.url = m_url;
        m_requestMessage.httpVersionOne = m_settings.exchange.useHTTPVersionOne;
        m_haveRequestMessage = true;
        // Queries and user names may carry tokens: only the host and path are logged.
        qCDebug(lcHttp).noquote() << m_requestMethod << platform::loggedAddress(m_url);

        if (main)
            main->buildRequestHeaders();
        buildRequestHeaders();
        if (m_error)
            return;

        if (m_settings.local.downloadCache) {
            if (m_settings.local.cachePolicy == 0)
                m_settings.local.cachePolicy = m_settings.local.downloadCache->defaultCachePolicy();
            if (m_settings.local.downloadCache->canUseCachedDataForRequest(*this)) {
                useDataFromCache();
                return;
            }
            if (m_settings.local.cachePolicy & NimbAskServerIfModifiedCachePolicy) {
                if (auto cached = m_settings.local.downloadCache->cachedResponseHeadersForURL(m_url)) {
                    const QString etag = cached->value(QStringLiteral("Etag"));
                    if (!etag.isEmpty())
                        addRequestHeader(QStringLiteral("If-None-Match"), etag);
                    const QString lastModified = cached->value(QStringLiteral("Last-Modified"));
                    if (!lastModified.isEmpty())
                        addRequestHeader(QStringLiteral("If-Modified-Since"), lastModified);
                }
            }
        }

        m_requestMessage.headers = m_settings.exchange.requestHeaders;
        if (m_settings.exchange.shouldPresentCredentialsBeforeChallenge)
            applyAuthorizationHeader();

        if (configureProxies())
            startRequest();
    } catch (const std::exception& e) {
        NimbError underlying = NimbError::make(NimbUnhandledExceptionError, QStringLiteral("std::exception"));
        NimbError error = NimbError::make(NimbUnhandledExceptionError, QStringLiteral("std::exception"));
        error.setFailureReason(QString::fromLocal8Bit(e.what()));
        error.setUnderlyingError(underlying);
        failWithError(error);
    }
}

// ---------------------------------------------------------------- status timer

void NimbHTTPRequest::updateStatus()
{
    checkRequestStatus();
    if (!m_inProgress)
        m_statusTimer.invalidate();
}

bool NimbHTTPRequest::shouldTimeOut()
{
    if (!m_readStream || !m_readStreamIsScheduled || m_lastActivityTime <= 0 || m_settings.exchange.timeOutSeconds <= 0)
        return false;
    const double idle = platform::Scheduler::shared().now() - m_lastActivityTime;
    if (idle <= m_settings.exchange.timeOutSeconds)
        return false;
    if (m_postLength == 0 || (m_uploadBufferSize > 0 && m_totalBytesSent > m_uploadBufferSize))
        return true;
    // A body whose first buffer is still going out gets more time.
    return idle > 1.5 * m_settings.exchange.timeOutSeconds;
}

void NimbHTTPRequest::checkRequestStatus()
{
    std::unique_lock lock(m_cancelledLock);
    if (isCancelled() || complete())
        return;
    performThrottling();
    if (shouldTimeOut()) {
        if (m_retryCount < m_settings.exchange.numberOfTimesToRetryOnTimeout) {
            updatePartialDownloadSize();
            if (m_partialDownloadSize > 0)
                m_requestMessage.headers.set(QStringLiteral("Range"),
                                             QStringLiteral("bytes=%1-").arg(quint64(m_partialDownloadSize)));
            ++m_retryCount;
            unscheduleReadStream();
            {
                // The abandoned attempt's connection is not reused.
                std::lock_guard connections(connectionsLock());
                if (m_connectionInfo) {
                    std::erase(connectionPool(), m_connectionInfo);
                    m_connectionInfo.reset();
                }
            }
            lock.unlock();
            startRequest();
            return;
        }
        failWithError(sharedError(NimbRequestTimedOutErrorType));
        cancelLoad();
        m_complete = true;
        return;
    }
    if (m_readStream) {
        if (m_postLength > 0) {
            m_lastBytesSent = m_totalBytesSent.load();
            m_totalBytesSent = quint64(m_readStream->bytesWritten());
            if (m_totalBytesSent > m_lastBytesSent) {
                m_lastActivityTime = platform::Scheduler::shared().now();
                incrementBandwidthUsedInLastSecond(m_totalBytesSent - m_lastBytesSent);
            }
        }
        updateProgressIndicators();
    }
}

// ---------------------------------------------------------------- cancelling

void NimbHTTPRequest::cancel()
{
    // Noted before the loop is looked up (see m_cancelAsked), and under the
    // request's lock: handling that already passed its look at the cancel
    // (a piece of a download being written) ends before this returns, and
    // any later handling sees the cancel. So once a cancel returns, nothing
    // more is written to the request's files.
    {
        std::lock_guard lock(m_cancelledLock);
        m_cancelAsked = true;
    }
    performOnRequestThread([](NimbHTTPRequest& r) { r.cancelOnRequestThread(); });
}

void NimbHTTPRequest::cancelOnRequestThread()
{
    std::lock_guard lock(m_cancelledLock);
    // A request is complete for a moment in the middle of an exchange too
    // (an answer read, its redirect or authentication still to come): only
    // one that has ended, or failed already, has nothing left to cancel.
    if (isCancelled() || isFinished() || (complete() && m_error))
        return;
    failWithError(sharedError(NimbRequestCancelledErrorType));
    m_complete = true;
    cancelLoad();
    m_cancelled = true;
}

void NimbHTTPRequest::clearDelegatesAndCancel()
{
    {
        std::lock_guard lock(m_cancelledLock);
        m_delegate = nullptr;
        m_queue = nullptr;
        m_uploadProgressDelegate = nullptr;
        m_downloadProgressDelegate = nullptr;
        releaseBlocksOnMainThread();
    }
    cancel();
}

void NimbHTTPRequest::cancelLoad()
{
    destroyReadStream();
    if (m_postBodyReadStream) {
        m_postBodyReadStream->close();
        m_postBodyReadStream.reset();
    }
    if (m_hasRawResponseData && !m_downloadComplete && !m_complete) {
        m_rawResponseData.clear();
        m_hasRawResponseData = false;
    } else if (!m_settings.handling.temporaryFileDownloadPath.isEmpty()) {
        m_fileDownloadOutputStream.reset();
        m_inflatedFileDownloadOutputStream.reset();
        if (!m_complete) {
            if (!m_settings.handling.allowResumeForFileDownloads)
                removeTemporaryDownloadFile();
            removeTemporaryUncompressedDownloadFile();
        }
    }
    if (!m_authenticationNeeded && !m_willRetryRequest && m_didCreateTemporaryPostDataFile) {
        removeTemporaryUploadFile();
        removeTemporaryCompressedUploadFile();
        m_didCreateTemporaryPostDataFile = false;
    }
}

// ---------------------------------------------------------------- failing and finishing

void NimbHTTPRequest::failWithError(const NimbError& theError)
{
    m_complete = true;
    if (theError.code() != NimbAuthenticationErrorType && theError.code() != NimbTooMuchRedirectionErrorType) {
        {
            std::lock_guard connections(connectionsLock());
            if (m_connectionInfo) {
                m_connectionInfo->requestID = 0;
                std::erase(connectionPool(), m_connectionInfo);
            }
        }
        destroyReadStream();
    }
    if (m_connectionCanBeReused && m_connectionInfo) {
        std::lock_guard connections(connectionsLock());
        m_connectionInfo->expires =
            platform::Scheduler::shared().now() + m_settings.exchange.persistentConnectionTimeoutSeconds;
    }
    if (isCancelled() || m_error)
        return;

    if (m_responseStatusCode == 416) {
        // A refused range starts from the beginning next time.
        if (m_settings.local.downloadCache)
            m_settings.local.downloadCache->removeCachedDataForURL(m_url);
        if (!m_settings.handling.temporaryFileDownloadPath.isEmpty())
            QFile::remove(m_settings.handling.temporaryFileDownloadPath);
        if (!m_temporaryUncompressedDataDownloadPath.isEmpty())
            QFile::remove(m_temporaryUncompressedDataDownloadPath);
    }

    if (m_settings.local.downloadCache && (m_settings.local.cachePolicy & NimbFallbackToCacheIfLoadFailsCachePolicy)
        && m_settings.local.downloadCache->canUseCachedDataForRequest(*this)) {
        useDataFromCache();
        return;
    }

    m_error = theError;
    if (theError.code() != NimbRequestCancelledErrorType) {
        // Queries and user names may carry tokens, the texts of file errors
        // name paths in the home folder: those go without.
        const bool fileError =
            theError.code() == NimbFileManagementError || theError.code() == NimbInternalErrorWhileBuildingRequestType;
        const NimbError* transport = theError.underlyingError();
        qCWarning(lcHttp).noquote()
            << "request failed:" << m_requestMethod
            << platform::loggedAddress(m_url) << "status"
            << m_responseStatusCode.load() << "error" << theError.code()
            << (fileError ? QString() : theError.localizedDescription())
            << (transport && !fileError ? transport->localizedDescription() : QString());
    }
    auto reporter = weak_from_this().lock();
    if (!reporter)
        return; // going away: nobody is left to tell
    if (auto main = m_mainRequest.lock()) {
        // A HEAD companion fails its main request: what the service answered
        // (a refusal, or that it is busy) goes with the failure.
        main->setError(theError);
        if (m_responseStatusCode > 0)
            main->setResponseStatusCode(m_responseStatusCode);
        reporter = main;
    }
    if (m_settings.local.isPACFileRequest)
        reporter->reportFailure();
    else
        reporter->performOnMainThread([reporter] { reporter->reportFailure(); });

    if (m_inProgress)
        markAsFinished();
}

void NimbHTTPRequest::markAsFinished()
{
    auto keep = weak_from_this().lock();
    m_haveRequestMessage = false;
    const bool wasRunning = m_inProgress.exchange(false);
    std::function<void()> handler;
    {
        std::lock_guard lock(m_finishedMutex);
        m_finished = true;
        handler.swap(m_finishHandler);
    }
    if (handler)
        handler();
    // Counted until the next request of its queue has started.
    if (wasRunning)
        nimbCountFinishedRequest();
}

void NimbHTTPRequest::setRunning(bool running)
{
    if (m_inProgress.exchange(running) == running)
        return;
    if (running)
        nimbCountStartedRequest();
    else
        nimbCountFinishedRequest();
}

// ---------------------------------------------------------------- HEAD companion

NimbHTTPRequest::Ptr NimbHTTPRequest::HEADRequest()
{
    auto head = std::make_shared<NimbHTTPRequest>(url());
    {
        std::lock_guard lock(m_cancelledLock);
        head->m_settings.exchange = m_settings.exchange;
    }
    head->m_mainRequest = weak_from_this();
    head->setRequestMethod(QStringLiteral("HEAD"));
    return head;
}

