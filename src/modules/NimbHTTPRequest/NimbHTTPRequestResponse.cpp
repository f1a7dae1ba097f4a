// Reading the response: headers and the status rule, redirects, the body
// into memory, a file or the delegate, the completion checks that reject a
// truncated body, stream errors with the one retry on a new connection, and
// answers from the cache.
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "modules/NimbHTTPRequest/NimbDataCompressor.h"
#include "modules/NimbHTTPRequest/NimbHTTPAuthentication.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"
#include "modules/NimbHTTPRequest/NimbInputStream.h"
#include "modules/NimbHTTPRequest/NimbResponseChecks.h"
#include "modules/NimbHTTPRequest/Logging.h"
#include "platform/foundation/HeldPosts.h"

#include <QStringDecoder>

#include <cstdio>

using platform::net::HttpStream;
using platform::net::HttpStreamError;

namespace {

NimbError connectionFailure(const HttpStreamError* streamError)
{
    const QString text = QStringLiteral("A connection failure occurred");
    if (!streamError)
        return NimbError::make(NimbRequestFailedErrorType, text);
    NimbError error = NimbError::make(
        NimbConnectionFailureErrorType,
        streamError->kind == HttpStreamError::SecureConnectionFailed
            ? QStringLiteral("%1: SSL problem (Possible causes may include a bad/expired/self-signed certificate, "
                             "clock set to wrong date)")
                  .arg(text)
            : text);
    NimbError underlying(QStringLiteral("HttpStream"), streamError->code, streamError->message);
    underlying.setUserInfo({{QStringLiteral("kind"), int(streamError->kind)}});
    error.setUnderlyingError(underlying);
    return error;
}

// The digits of the first "<key>=" at or after `from` that is followed by
// optional white space and at least one digit, and where they end; no
// digits and -1 when there is none.
struct KeepAliveNumber {
    QStringView digits;
    qsizetype end = -1;
    bool found() const { return end >= 0; }
};

KeepAliveNumber keepAliveNumber(QStringView text, QLatin1StringView key, qsizetype from)
{
    for (qsizetype at = text.indexOf(key, from); at >= 0; at = text.indexOf(key, at + 1)) {
        qsizetype i = at + key.size();
        while (i < text.size() && text[i].isSpace())
            ++i;
        const qsizetype first = i;
        while (i < text.size() && text[i].isDigit())
            ++i;
        if (i > first)
            return {text.mid(first, i - first), i};
    }
    return {};
}

} // namespace

bool nimbAnswerAllowsConnectionReuse(const QString& version, const NimbHeaders& headers, double* timeout)
{
    const QString connection = headers.value(QStringLiteral("Connection")).toLower();
    if ((version == QLatin1String("HTTP/1.0") && connection != QLatin1String("keep-alive"))
        || connection == QLatin1String("close"))
        return false;
    const QString keepAlive = headers.value(QStringLiteral("Keep-Alive"));
    if (keepAlive.isEmpty())
        return true;
    // "timeout=N", then "max=M" after it (anywhere when there is no
    // time-out): reused when more than 5 exchanges are left.
    const auto seconds = keepAliveNumber(keepAlive, QLatin1StringView("timeout="), 0);
    const auto max = keepAliveNumber(keepAlive, QLatin1StringView("max="), seconds.found() ? seconds.end : 0);
    if (!max.found() || max.digits.toInt() <= 5)
        return false;
    if (timeout)
        *timeout = seconds.digits.toDouble();
    return true;
}

bool NimbHTTPRequest::isResponseCompressed() const
{
    std::lock_guard lock(m_cancelledLock);
    return m_responseHeaders.value(QStringLiteral("Content-Encoding")).contains(QLatin1String("gzip"));
}

QByteArray NimbHTTPRequest::responseData() const
{
    std::lock_guard lock(m_cancelledLock);
    if (isResponseCompressed() && m_settings.local.shouldWaitToInflateCompressedResponses) {
        if (!m_rawResponseData.isEmpty() && m_inflatedFrom.isSharedWith(m_rawResponseData))
            return m_inflatedResponseData;
        NimbError error;
        QByteArray inflated =
            NimbDataDecompressor::uncompressData(m_rawResponseData, &error, NimbResponseChecks::maximumBodySize());
        if (error)
            return {};
        keepInflatedResponse(inflated);
        return inflated;
    }
    return m_rawResponseData;
}

void NimbHTTPRequest::keepInflatedResponse(QByteArray inflated) const
{
    // Bodies of a catalogue's size are kept; a large one is inflated again
    // when asked for rather than held twice for the request's life.
    constexpr qsizetype kMostKept = qsizetype(1) << 20;
    if (m_rawResponseData.isEmpty() || inflated.size() > kMostKept) {
        m_inflatedFrom.clear();
        m_inflatedResponseData.clear();
        return;
    }
    m_inflatedFrom = m_rawResponseData;
    m_inflatedResponseData = std::move(inflated);
}

QString NimbHTTPRequest::responseString() const
{
    const QByteArray data = responseData();
    if (data.isNull())
        return {};
    std::lock_guard lock(m_cancelledLock);
    const QByteArray encoding =
        m_responseEncoding.isEmpty() ? m_settings.handling.defaultResponseEncoding : m_responseEncoding;
    QStringDecoder decoder(encoding.constData());
    if (!decoder.isValid())
        return QString::fromLatin1(data);
    return decoder.decode(data);
}

void NimbHTTPRequest::parseStringEncodingFromHeaders()
{
    QByteArray encoding;
    QString mime;
    parseMimeType(&mime, &encoding, m_responseHeaders.value(QStringLiteral("Content-Type")));
    m_responseEncoding = encoding.isEmpty() ? m_settings.handling.defaultResponseEncoding : encoding;
}

// ---------------------------------------------------------------- events

void NimbHTTPRequest::handleNetworkEvent(HttpStream::Event type)
{
    auto keep = shared_from_this();
    // What this event posts to the main thread (its reports, the idle
    // notification) is held until the lock below is let go (declared before
    // it): sent at once, a report woke the main thread only for it to wait
    // for that lock and wake this thread again when it was let go.
    platform::mainthread::HeldPosts reports;
    {
        std::lock_guard lock(m_cancelledLock);
        if (complete() || isCancelled())
            return;
        // A cancel asked is applied here, before anything that arrived
        // since is read or written: its post to this thread may come later,
        // and its owner may already have removed the folder a download goes
        // to (a stream cache dropped at a change of episode).
        if (m_cancelAsked) {
            cancelOnRequestThread();
            return;
        }
        switch (type) {
        case HttpStream::BytesAvailable:
            handleBytesAvailable();
            break;
        case HttpStream::EndEncountered:
            handleStreamComplete();
            break;
        case HttpStream::ErrorOccurred:
            handleStreamError();
            break;
        }
        performThrottling();
    }
    if (m_downloadComplete && m_needsRedirect) {
        if (!willAskDelegateToConfirmRedirect())
            performRedirect();
    } else if (m_downloadComplete && m_authenticationNeeded) {
        attemptToApplyCredentialsAndResume();
    }
}

bool NimbHTTPRequest::readResponseHeaders()
{
    m_authenticationNeeded = 0;
    if (!m_readStream || !m_readStream->hasResponseHeader())
        return false;
    m_responseHeaders = m_readStream->responseHeaders();
    m_haveResponseHeaders = true;
    m_responseStatusCode = m_readStream->statusCode();
    m_responseStatusMessage = m_readStream->statusLine();
    qCDebug(lcHttp).noquote() << "answer" << m_responseStatusCode.load() << "from" << m_url.host();
    // Whatever it says, the service answers: what got no answer is asked again.
    NimbServiceRecovery::serviceAnswered();

    if (m_settings.local.downloadCache && m_settings.local.downloadCache->canUseCachedDataForRequest(*this)) {
        m_settings.local.downloadCache->updateExpiryForRequest(*this, m_settings.local.secondsToCache);
        useDataFromCache();
        return false;
    }

    const int status = m_responseStatusCode;
    bool failed = status < 200 || status > 299;
    if (status == 401) {
        m_authenticationNeeded = 1;
        failed = false;
        // A challenge after credentials were sent tells whether they failed.
        if (m_requestAuthentication)
            m_requestAuthentication->updateFromResponse(m_responseHeaders);
    } else if (status == 407) {
        m_authenticationNeeded = 2;
        failed = false;
        if (m_proxyAuthentication)
            m_proxyAuthentication->updateFromResponse(m_responseHeaders);
    }

    if (!m_authenticationNeeded)
        credentialsAcceptedWithoutChallenge();

    parseStringEncodingFromHeaders();

    m_responseCookies = cookiesFromResponseHeaders(m_responseHeaders, m_url);
    if (m_settings.exchange.useCookiePersistence && !m_responseCookies.isEmpty()) {
        storeSharedCookies(m_responseCookies);
        addSessionCookies(m_responseCookies);
    }

    if (willRedirect()) {
        failed = false;
    } else {
        auto main = m_mainRequest.lock();
        NimbHTTPRequest& target = main ? *main : *this;
        const auto declared = NimbResponseChecks::contentLength(m_responseHeaders);
        if (declared.present || !declared.valid) {
            const bool ok = declared.valid;
            const quint64 value = declared.value;
            // The flags are those of the request reading the headers: a HEAD
            // companion announces the size for its main request, whose own
            // reset flag its queue has already cleared.
            if (main && m_settings.exchange.allowCompressedResponse && value == 20
                && m_settings.handling.showAccurateProgress && m_settings.handling.shouldResetDownloadProgress) {
                // A compressed body's length says nothing of the inflated
                // size: show inaccurate progress.
                main->setShowAccurateProgress(false);
                main->incrementDownloadSizeBy(1);
            } else {
                target.m_contentLength = ok ? value : 0;
                if (m_settings.handling.showAccurateProgress && m_settings.handling.shouldResetDownloadProgress)
                    target.incrementDownloadSizeBy(qint64(target.m_contentLength + target.m_partialDownloadSize));
            }
        } else if (m_settings.handling.showAccurateProgress && m_settings.handling.shouldResetDownloadProgress) {
            target.m_settings.handling.showAccurateProgress = false;
            target.incrementDownloadSizeBy(1);
        }
    }

    if (m_settings.exchange.shouldAttemptPersistentConnection) {
        double timeout = -1;
        if (nimbAnswerAllowsConnectionReuse(m_readStream->httpVersion(), m_responseHeaders, &timeout)) {
            m_connectionCanBeReused = true;
            if (timeout >= 0)
                m_settings.exchange.persistentConnectionTimeoutSeconds = timeout;
        }
    }

    // Lengths that disagree leave the end of the body unknown.
    if (!NimbResponseChecks::contentLength(m_responseHeaders).valid)
        failed = true;

    requestReceivedResponseHeaders(m_responseHeaders);
    return failed;
}

// ---------------------------------------------------------------- redirects

bool NimbHTTPRequest::willRedirect()
{
    const int status = m_responseStatusCode;
    if (!m_settings.handling.shouldRedirect || !m_responseHeaders.contains(QStringLiteral("Location")))
        return false;
    if (status != 301 && status != 302 && status != 303 && status != 307)
        return false;

    if (status == 307 || (m_settings.exchange.shouldUseRFC2616RedirectBehaviour && status != 303)) {
        applyCookieHeader();
    } else {
        setRequestMethod(QStringLiteral("GET"));
        m_postBody.clear();
        m_hasPostBody = false;
        m_compressedPostBody.clear();
        m_postLength = 0;
        m_postBodyFilePath.clear();
        m_compressedPostBodyFilePath.clear();
        m_shouldStreamPostDataFromDisk = false;
        const QString agent = m_settings.exchange.requestHeaders.value(QStringLiteral("User-Agent"));
        const QString accept = m_settings.exchange.requestHeaders.value(QStringLiteral("Accept"));
        m_settings.exchange.requestHeaders = NimbHeaders();
        if (!agent.isEmpty())
            addRequestHeader(QStringLiteral("User-Agent"), agent);
        if (!accept.isEmpty())
            addRequestHeader(QStringLiteral("Accept"), accept);
        m_haveBuiltRequestHeaders = false;
    }
    m_redirectURL = m_url.resolved(QUrl(m_responseHeaders.value(QStringLiteral("Location")))).adjusted(QUrl::NormalizePathSegments);
    m_needsRedirect = true;
    m_settings.exchange.requestCookies.clear();
    return true;
}

bool NimbHTTPRequest::willAskDelegateToConfirmRedirect()
{
    std::lock_guard lock(m_cancelledLock);
    auto* queue = m_queue.get();
    if (delegateAnswers(NimbDelegateOperation::WillRedirect) || (queue && queue->answersWillRedirect())) {
        requestWillRedirectToURL(m_redirectURL);
        m_redirectURL = QUrl();
        return true;
    }
    return false;
}

void NimbHTTPRequest::redirectToURL(const QUrl& url)
{
    {
        std::lock_guard lock(m_cancelledLock);
        m_redirectURL = url;
    }
    performOnRequestThread([](NimbHTTPRequest& r) { r.performRedirect(); });
}

void NimbHTTPRequest::performRedirect()
{
    // The request's state changes (its error among them) under its own lock,
    // as everywhere else on the request thread.
    std::lock_guard lock(m_cancelledLock);
    // A confirmation that comes after a cancel leads nowhere.
    if (isCancelled())
        return;
    const QUrl target = m_redirectURL;
    setURL(target);
    requestRedirected();
    m_complete = true;
    m_needsRedirect = false;
    m_redirectCount = m_redirectCount + 1;
    if (m_redirectCount < 6) {
        main();
    } else {
        failWithError(nimbSharedError(NimbTooMuchRedirectionErrorType));
        m_complete = true;
    }
}

// ---------------------------------------------------------------- body

bool NimbHTTPRequest::exceedsDownloadLimit(qint64 more) const
{
    const qint64 limit = m_settings.local.maximumDownloadSize;
    if (limit <= 0)
        return false;
    // A resumed download appends to the part it has on disk.
    const bool resumed = m_settings.handling.allowResumeForFileDownloads
        && NimbResponseChecks::contentRangeStart(m_responseHeaders) == quint64(m_partialDownloadSize.load());
    const qint64 held = resumed ? qint64(m_partialDownloadSize.load()) : 0;
    return held + qint64(m_totalBytesRead.load()) + more > limit;
}

void NimbHTTPRequest::abandonOversizedDownload()
{
    // Resuming it later would only grow past the limit again: its part goes.
    m_fileDownloadOutputStream.reset();
    m_inflatedFileDownloadOutputStream.reset();
    if (!m_settings.handling.temporaryFileDownloadPath.isEmpty())
        QFile::remove(m_settings.handling.temporaryFileDownloadPath);
    if (!m_temporaryUncompressedDataDownloadPath.isEmpty())
        QFile::remove(m_temporaryUncompressedDataDownloadPath);
    m_rawResponseData.clear();
    failWithError(NimbResponseChecks::bodyTooLargeError(m_settings.local.maximumDownloadSize));
}

void NimbHTTPRequest::handleBytesAvailable()
{
    if (!m_haveResponseHeaders && readResponseHeaders()) {
        handleStreamError();
        return;
    }
    if (complete()) {
        destroyReadStream();
        return;
    }
    if (!m_readStream || !m_readStream->hasBytesAvailable())
        return;

    qint64 size = 16384;
    if (m_contentLength > 262144)
        size = 262144;
    else if (m_contentLength > 65536)
        size = 65536;
    size = std::max<qint64>(1, throttledReadLength(size));

    // The stream's own piece, not a copy of it.
    QByteArray buffer = m_readStream->readPiece(size);
    const qint64 n = buffer.size();
    if (n == 0)
        return;

    QByteArray inflated;
    const bool inflating = isResponseCompressed() && !m_settings.local.shouldWaitToInflateCompressedResponses;
    if (inflating) {
        if (!m_dataDecompressor) {
            m_dataDecompressor = NimbDataDecompressor::decompressor();
            m_dataDecompressor->setOutputLimit(NimbResponseChecks::maximumBodySize());
        }
        NimbError error;
        inflated = m_dataDecompressor->uncompressBytes(buffer.constData(), buffer.size(), &error);
        if (error) {
            failWithError(error);
            return;
        }
    }

    if (exceedsDownloadLimit(n)) {
        abandonOversizedDownload();
        return;
    }
    m_totalBytesRead = m_totalBytesRead + quint64(n);
    m_lastActivityTime = platform::Scheduler::shared().now();
    incrementBandwidthUsedInLastSecond(quint64(n));

    // Bytes of a redirect answer are not part of the download.
    if (m_needsRedirect && m_settings.handling.shouldRedirect && m_settings.handling.allowResumeForFileDownloads)
        return;

    const QByteArray& delivered = inflating ? inflated : buffer;
    if (block(&Blocks::dataReceived) || delegateAnswers(NimbDelegateOperation::ReceivedData)) {
        performOnMainThread([self = shared_from_this(), delivered] { self->passOnReceivedData(delivered); });
        return;
    }

    if (!m_settings.handling.downloadDestinationPath.isEmpty()) {
        // A download asked to cancel writes nothing more (see
        // handleNetworkEvent). A cancel asked while these bytes were read may
        // have taken the file's folder away: the file's failure is then the
        // cancel's doing, and the cancel ends the request without a word.
        const auto failFile = [this](const NimbError& error) {
            if (m_cancelAsked)
                cancelOnRequestThread();
            else
                failWithError(error);
        };
        if (m_cancelAsked) {
            cancelOnRequestThread();
            return;
        }
        bool append = false;
        if (!m_fileDownloadOutputStream) {
            if (m_settings.handling.temporaryFileDownloadPath.isEmpty()) {
                m_settings.handling.temporaryFileDownloadPath = uniqueTemporaryPath();
            } else if (m_settings.handling.allowResumeForFileDownloads
                       && m_requestMessage.headers.contains(QStringLiteral("Range"))) {
                // Only an answer that continues the partial file is added to
                // it; one from the start (or the whole body) replaces it, and
                // any other part would corrupt it.
                const auto start = NimbResponseChecks::contentRangeStart(m_responseHeaders);
                const bool ranged = m_responseHeaders.contains(QStringLiteral("Content-Range"));
                if (ranged && start == quint64(m_partialDownloadSize.load())) {
                    append = true;
                } else if (!ranged || start == 0u) {
                    incrementDownloadSizeBy(-qint64(m_partialDownloadSize.load()));
                    m_partialDownloadSize = 0;
                } else {
                    // Logged once, with the request, where it fails.
                    failWithError(NimbError::make(
                        NimbRequestFailedErrorType,
                        QStringLiteral("The answer's range does not continue the partially downloaded file")));
                    return;
                }
            }
            // Unbuffered: each piece reaches the file while the request's
            // lock is held, never later when the file is closed (after a
            // cancel has returned, see cancel()).
            m_fileDownloadOutputStream = std::make_unique<QFile>(m_settings.handling.temporaryFileDownloadPath);
            if (!m_fileDownloadOutputStream->open(
                    QIODevice::Unbuffered
                    | (append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate)))) {
                const QString reason = m_fileDownloadOutputStream->errorString();
                m_fileDownloadOutputStream.reset();
                failFile(fileError(QStringLiteral("Failed to open file at path '%1'")
                                            .arg(m_settings.handling.temporaryFileDownloadPath),
                                        reason));
                return;
            }
        }
        if (m_fileDownloadOutputStream->write(buffer) != buffer.size()) {
            failFile(fileError(QStringLiteral("Failed to write to file at path '%1'")
                                   .arg(m_settings.handling.temporaryFileDownloadPath),
                               m_fileDownloadOutputStream->errorString()));
            return;
        }
        if (inflating) {
            if (!m_inflatedFileDownloadOutputStream) {
                if (m_temporaryUncompressedDataDownloadPath.isEmpty())
                    m_temporaryUncompressedDataDownloadPath = uniqueTemporaryPath();
                m_inflatedFileDownloadOutputStream = std::make_unique<QFile>(m_temporaryUncompressedDataDownloadPath);
                m_inflatedFileDownloadOutputStream->open(
                    QIODevice::Unbuffered
                    | (append ? QIODevice::Append : (QIODevice::WriteOnly | QIODevice::Truncate)));
            }
            m_inflatedFileDownloadOutputStream->write(inflated);
        }
        // Written out: its memory takes the next bytes of the body.
        if (m_readStream)
            m_readStream->returnPiece(std::move(buffer));
        return;
    }

    if (m_rawResponseData.size() + delivered.size() > NimbResponseChecks::maximumBodySize()) {
        failWithError(NimbResponseChecks::bodyTooLargeError(NimbResponseChecks::maximumBodySize()));
        return;
    }
    // The first piece is shared, not copied; when more follow, the body
    // grows once to its announced length instead of step by step.
    if (!m_rawResponseData.isEmpty() && !inflating && m_contentLength > 0) {
        const qint64 announced = std::min<qint64>(qint64(m_contentLength), NimbResponseChecks::maximumBodySize());
        if (m_rawResponseData.capacity() < announced)
            m_rawResponseData.reserve(qsizetype(announced));
    }
    m_rawResponseData.append(delivered);
    m_hasRawResponseData = true;
    // A piece copied into the body (not the first, which the body shares)
    // takes the next bytes.
    if (m_readStream)
        m_readStream->returnPiece(std::move(buffer));
}

// ---------------------------------------------------------------- completion

void NimbHTTPRequest::handleStreamComplete()
{
    const QString contentRange = m_responseHeaders.value(QStringLiteral("Content-Range"));
    if (!m_haveResponseHeaders && readResponseHeaders()) {
        handleStreamError();
        return;
    }
    if (complete())
        return; // answered from the cache while reading the headers
    if (!contentRange.isEmpty()) {
        const QStringList parts = contentRange.split(QLatin1Char('/'));
        if (parts.size() >= 2) {
            bool ok = false;
            const qint64 total = parts[1].trimmed().toLongLong(&ok);
            // A total beyond 2^31 is compared in full rather than truncated.
            if (ok && total != 0 && quint64(total) != m_totalBytesRead + m_partialDownloadSize) {
                handleStreamError();
                return;
            }
        }
    }
    if (m_contentLength != 0 && m_contentLength != m_totalBytesRead) {
        handleStreamError();
        return;
    }
    if (isResponseCompressed() && !m_needsRedirect && !m_authenticationNeeded) {
        // A compressed body counts only when its stream ended cleanly; one
        // kept compressed in memory is checked here, one for a file when it
        // is inflated into place.
        const bool heldInMemory = m_settings.handling.downloadDestinationPath.isEmpty() && !block(&Blocks::dataReceived)
            && !delegateAnswers(NimbDelegateOperation::ReceivedData);
        QByteArray inflated;
        const NimbError bodyFailure = NimbResponseChecks::compressedBodyFailure(
            m_totalBytesRead,
            m_settings.local.shouldWaitToInflateCompressedResponses ? nullptr : m_dataDecompressor.get(),
            m_settings.local.shouldWaitToInflateCompressedResponses && heldInMemory ? &m_rawResponseData : nullptr,
            &inflated);
        if (bodyFailure) {
            failWithError(bodyFailure);
            return;
        }
        if (!inflated.isNull()) {
            std::lock_guard lock(m_cancelledLock);
            keepInflatedResponse(std::move(inflated));
        }
    }

    m_statusTimer.invalidate();
    m_downloadComplete = true;

    NimbError fileFailure;
    {
        std::lock_guard progress(progressLock());
        m_lastBytesSent = m_totalBytesSent.load();
        if (m_readStream)
            m_totalBytesSent = quint64(m_readStream->bytesWritten());
        m_complete = true;
        if (m_contentLength == 0)
            m_contentLength = m_totalBytesRead.load();

        if (m_postBodyReadStream) {
            m_postBodyReadStream->close();
            m_postBodyReadStream.reset();
        }
        m_dataDecompressor.reset();

        if (m_didCreateTemporaryPostDataFile && !m_authenticationNeeded) {
            removeTemporaryUploadFile();
            removeTemporaryCompressedUploadFile();
        }

        if (!m_settings.handling.temporaryFileDownloadPath.isEmpty()) {
            m_fileDownloadOutputStream.reset();
            m_inflatedFileDownloadOutputStream.reset();
            if (!(m_settings.handling.shouldRedirect && m_needsRedirect
                  && m_settings.handling.allowResumeForFileDownloads)) {
                if (isResponseCompressed() && m_settings.local.shouldWaitToInflateCompressedResponses) {
                    NimbDataDecompressor::uncompressDataFromFile(m_settings.handling.temporaryFileDownloadPath,
                                                                 m_settings.handling.downloadDestinationPath,
                                                                 &fileFailure, NimbResponseChecks::maximumBodySize());
                    removeTemporaryDownloadFile();
                } else if (isResponseCompressed()) {
                    QFile::remove(m_settings.handling.downloadDestinationPath);
                    if (!QFile::rename(m_temporaryUncompressedDataDownloadPath,
                                       m_settings.handling.downloadDestinationPath)) {
                        fileFailure = fileError(QStringLiteral("Failed to move file from '%1' to '%2'")
                                                    .arg(m_temporaryUncompressedDataDownloadPath,
                                                         m_settings.handling.downloadDestinationPath));
                        QFile::remove(m_temporaryUncompressedDataDownloadPath);
                    }
                    m_temporaryUncompressedDataDownloadPath.clear();
                    removeTemporaryDownloadFile();
                } else if (std::rename(QFile::encodeName(m_settings.handling.temporaryFileDownloadPath).constData(),
                                       QFile::encodeName(m_settings.handling.downloadDestinationPath).constData())
                           == 0) {
                    // One call that replaces an earlier file in place: the
                    // destination is never missing in between, and no look-ups
                    // come before it. Any failure takes the steps below, which
                    // name it.
                    m_settings.handling.temporaryFileDownloadPath.clear();
                } else {
                    NimbError removal;
                    if (!removeFileAtPath(m_settings.handling.downloadDestinationPath, &removal)) {
                        fileFailure = removal;
                    } else {
                        if (!QFile::rename(m_settings.handling.temporaryFileDownloadPath,
                                           m_settings.handling.downloadDestinationPath)) {
                            fileFailure = fileError(QStringLiteral("Failed to move file from '%1' to '%2'")
                                                        .arg(m_settings.handling.temporaryFileDownloadPath,
                                                             m_settings.handling.downloadDestinationPath));
                            // Nothing will pick the body up again: do not leave it behind.
                            QFile::remove(m_settings.handling.temporaryFileDownloadPath);
                        }
                        m_settings.handling.temporaryFileDownloadPath.clear();
                    }
                }
            }
        }

        if (m_settings.local.downloadCache && !m_didUseCachedResponse && !fileFailure) {
            if (!m_settings.local.downloadCache->shouldSkipCacheWithResponse(responseString()))
                m_settings.local.downloadCache->storeResponseForRequest(*this, m_settings.local.secondsToCache);
        }
    }

    // A redirect, an authentication or an answer from the cache goes on
    // elsewhere; otherwise the exchange ends here. Those waiting on this
    // thread for the download hear of a success first; the main thread's
    // reports (progress, idle, the end) follow together, so that it is woken
    // once, after them.
    const bool endsHere = !m_needsRedirect && !m_authenticationNeeded && !m_didUseCachedResponse;
    if (endsHere && !fileFailure)
        finishedOnRequestThread();
    {
        std::lock_guard progress(progressLock());
        updateProgressIndicators();
    }

    {
        std::lock_guard connections(connectionsLock());
        if (!m_connectionCanBeReused)
            unscheduleReadStream();
        if (m_connectionInfo) {
            m_connectionInfo->requestID = 0;
            m_connectionInfo->expires =
                platform::Scheduler::shared().now() + m_settings.exchange.persistentConnectionTimeoutSeconds;
        }
    }

    if (!m_authenticationNeeded)
        destroyReadStream();

    if (!endsHere)
        return;

    if (fileFailure)
        failWithError(fileFailure);
    else
        requestFinished();
    markAsFinished();
}

void NimbHTTPRequest::handleStreamError()
{
    const std::optional<HttpStreamError> streamError =
        m_readStream && m_readStream->error().isError() ? std::optional(m_readStream->error()) : std::nullopt;
    if (m_error) {
        cancelLoad();
    } else {
        if (streamError && streamError->kind == HttpStreamError::ConnectionLost && retryUsingNewConnection())
            return;
        const NimbError failure = connectionFailure(streamError ? &*streamError : nullptr);
        cancelLoad();
        failWithError(failure);
    }
    checkRequestStatus();
}

bool NimbHTTPRequest::retryUsingNewConnection()
{
    if (m_retryCount != 0)
        return false;
    m_willRetryRequest = true;
    cancelLoad();
    m_willRetryRequest = false;
    {
        std::lock_guard connections(connectionsLock());
        if (m_connectionInfo) {
            m_connectionInfo->requestID = 0;
            std::erase(connectionPool(), m_connectionInfo);
            m_connectionInfo.reset();
        }
    }
    m_retryCount = m_retryCount + 1;
    startRequest();
    return true;
}

// ---------------------------------------------------------------- cache answers

void NimbHTTPRequest::useDataFromCache()
{
    auto main = m_mainRequest.lock();
    NimbHTTPRequest& answering = main ? *main : *this;
    const auto headers = m_settings.local.downloadCache
        ? m_settings.local.downloadCache->cachedResponseHeadersForURL(m_url)
        : std::nullopt;
    const QString dataPath = m_settings.local.downloadCache
        ? m_settings.local.downloadCache->pathToCachedResponseDataForURL(m_url)
        : QString();
    if (headers && !dataPath.isEmpty()) {
        m_responseStatusCode = headers->value(QStringLiteral("X-NimbHTTPRequest-Response-Status-Code")).toInt();
        m_didUseCachedResponse = true;
        answering.m_responseHeaders = *headers;
        answering.m_haveResponseHeaders = true;
        answering.m_responseStatusCode = m_responseStatusCode.load();
        if (!answering.m_settings.handling.downloadDestinationPath.isEmpty()) {
            answering.m_settings.handling.downloadDestinationPath = dataPath;
        } else {
            answering.m_rawResponseData = m_settings.local.downloadCache->cachedResponseDataForURL(m_url);
            answering.m_hasRawResponseData = true;
        }
        answering.m_contentLength = headers->value(QStringLiteral("Content-Length")).toULongLong();
        answering.m_totalBytesRead = answering.m_contentLength.load();
        answering.parseStringEncodingFromHeaders();
        answering.m_responseCookies = cookiesFromResponseHeaders(*headers, m_url);
        if (willRedirect()) {
            // A stored redirect is followed like a fresh one.
            m_complete = true;
            m_downloadComplete = true;
            if (!willAskDelegateToConfirmRedirect())
                performRedirect();
            return;
        }
    }
    answering.m_complete = true;
    answering.m_downloadComplete = true;
    if (answering.m_redirectCount == 0)
        answering.m_originalURL = answering.m_url;
    answering.updateProgressIndicators();
    answering.requestFinished();
    answering.markAsFinished();
    if (main)
        markAsFinished();
}
