// The request message and its body, the headers a request adds by itself,
// and the stream that carries one attempt over a kept or a new connection.
#include "modules/NimbHTTPRequest/NimbDataCompressor.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequestShared.h"
#include "modules/NimbHTTPRequest/NimbInputStream.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"

#include <QFileInfo>
#include <QUuid>

using platform::net::HttpStream;
using platform::net::HttpStreamMessage;

namespace {
// Pre-incremented on use, so the first id handed out is 1; 0 is left to mean that a request has no
// id yet or that a connection is free.
std::atomic<unsigned> g_nextRequestID{0};
std::atomic<unsigned> g_nextConnectionID{0};
unsigned g_runningRequestCount = 0; // guarded by the connections lock
} // namespace

// Only a name is made here: the random UUID keeps two requests apart in the shared temporary
// folder, and the file appears when somebody opens the path for writing.
QString NimbHTTPRequest::uniqueTemporaryPath() const
{
    return QDir(platform::folders::tmp()).filePath(QUuid::createUuid().toString(QUuid::WithoutBraces));
}

NimbError NimbHTTPRequest::fileError(const QString& text, const QString& underlying) const
{
    NimbError error = NimbError::make(NimbFileManagementError, text);
    if (!underlying.isEmpty())
        error.setUnderlyingError(NimbError(QStringLiteral("QFileDevice"), 1, underlying));
    return error;
}

// ---------------------------------------------------------------- body

void NimbHTTPRequest::setupPostBody()
{
    // Runs before each append and must be harmless when repeated: the path, the write stream and
    // the cleared memory body are each set up on the first call only.
    if (m_shouldStreamPostDataFromDisk) {
        if (m_postBodyFilePath.isEmpty()) {
            m_postBodyFilePath = uniqueTemporaryPath();
            // Records that the path was made here and was not supplied from outside.
            m_didCreateTemporaryPostDataFile = true;
        }
        if (!m_postBodyWriteStream) {
            m_postBodyWriteStream = std::make_unique<QFile>(m_postBodyFilePath);
            // Truncate empties the file on opening, so all appends have to go through this one
            // open stream. They must be finished before buildPostBody, which drops the stream; an
            // append after that would open the file again and wipe it.
            m_postBodyWriteStream->open(QIODevice::WriteOnly | QIODevice::Truncate);
        }
    } else if (!m_hasPostBody) {
        // Only the first append clears the body; the flag set next keeps later appends from losing
        // what is already there.
        m_postBody.clear();
        m_hasPostBody = true;
    }
}

void NimbHTTPRequest::appendPostData(const QByteArray& data)
{
    setupPostBody();
    writePostBodyBytes(data);
}

// Expects setupPostBody to have run, because the disk branch uses the write stream without
// checking it.
void NimbHTTPRequest::writePostBodyBytes(const QByteArray& data)
{
    if (data.isEmpty())
        return;
    if (m_shouldStreamPostDataFromDisk)
        m_postBodyWriteStream->write(data);
    else
        m_postBody.append(data);
}

void NimbHTTPRequest::appendPostDataFromFile(const QString& path)
{
    setupPostBody();
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        return;
    // Copies in pieces of at most 262144 bytes so the whole file is never held in one read: a file
    // of 600000 bytes comes as 262144, 262144 and 75712. The empty piece after the last one ends
    // the loop.
    for (;;) {
        const QByteArray piece = file.read(262144);
        if (piece.isEmpty())
            break;
        writePostBodyBytes(piece);
    }
}

void NimbHTTPRequest::buildPostBody()
{
    // The flag is set only at the very end, so a call that failed on the way does not count as
    // built.
    if (m_haveBuiltPostBody)
        return;
    if (!m_postBodyFilePath.isEmpty()) {
        // Closing flushes what the stream still buffers; without it the size measured below could
        // be short, and so would be the Content-Length.
        if (m_postBodyWriteStream) {
            m_postBodyWriteStream->close();
            m_postBodyWriteStream.reset();
        }
        QString measured = m_postBodyFilePath;
        if (m_settings.local.shouldCompressRequestBody) {
            // A path that is already set means the compressed copy was made before, and it is used
            // again.
            if (m_compressedPostBodyFilePath.isEmpty()) {
                m_compressedPostBodyFilePath = uniqueTemporaryPath();
                NimbError error;
                if (!NimbDataCompressor::compressDataFromFile(m_postBodyFilePath, m_compressedPostBodyFilePath, &error)) {
                    failWithError(error);
                    return;
                }
            }
            measured = m_compressedPostBodyFilePath;
        }
        // The length must be that of the bytes actually sent, so with compression on it is taken
        // from the compressed file and not from the original.
        QFileInfo info(measured);
        if (!info.exists()) {
            failWithError(fileError(QStringLiteral("Failed to get attributes for file at path '%1'").arg(measured)));
            return;
        }
        m_postLength = quint64(info.size());
    } else {
        if (m_settings.local.shouldCompressRequestBody) {
            NimbError error;
            m_compressedPostBody = NimbDataCompressor::compressData(m_postBody.joined(), &error);
            if (error) {
                failWithError(error);
                return;
            }
            m_postLength = quint64(m_compressedPostBody.size());
        } else {
            m_postLength = quint64(m_postBody.size());
        }
    }
    if (m_postLength > 0) {
        // These methods turn into POST once there is a body; others, such as PUT, stay as they
        // are. The check comes after compression because it depends on the final length.
        if (m_requestMethod == QLatin1String("GET") || m_requestMethod == QLatin1String("DELETE")
            || m_requestMethod == QLatin1String("HEAD"))
            setRequestMethod(QStringLiteral("POST"));
        // With an empty body no Content-Length is added here and the method is left alone.
        addRequestHeader(QStringLiteral("Content-Length"), QString::number(quint64(m_postLength)));
    }
    m_haveBuiltPostBody = true;
}

// ---------------------------------------------------------------- headers

void NimbHTTPRequest::buildRequestHeaders()
{
    if (m_haveBuiltRequestHeaders)
        return;
    m_haveBuiltRequestHeaders = true;
    // While the main request is alive, its header fields are copied over and nothing else is
    // added: no cookies, agent or Range are worked out for this request itself.
    if (auto main = m_mainRequest.lock()) {
        const NimbHeaders mainHeaders = main->requestHeaders();
        for (const auto& f : mainHeaders.fields())
            addRequestHeader(f.first, f.second);
        return;
    }
    applyCookieHeader();
    // A User-Agent already among the headers wins, then the one from the settings, then the
    // default; if all are empty, none is sent.
    if (!m_settings.exchange.requestHeaders.contains(QStringLiteral("User-Agent"))) {
        const QString agent =
            !m_settings.local.userAgent.isEmpty() ? m_settings.local.userAgent : defaultUserAgentString();
        if (!agent.isEmpty())
            addRequestHeader(QStringLiteral("User-Agent"), agent);
    }
    if (m_settings.exchange.allowCompressedResponse)
        addRequestHeader(QStringLiteral("Accept-Encoding"), QStringLiteral("gzip"));
    if (m_settings.local.shouldCompressRequestBody)
        addRequestHeader(QStringLiteral("Content-Encoding"), QStringLiteral("gzip"));
    // Has to come before the Range decision, which reads the size it stores.
    updatePartialDownloadSize();
    // Asks for the part not yet on disk. With 1000 bytes saved, offsets 0 to 999 are there and the
    // header becomes "bytes=1000-".
    if (m_partialDownloadSize > 0)
        addRequestHeader(QStringLiteral("Range"), QStringLiteral("bytes=%1-").arg(quint64(m_partialDownloadSize)));
    else if (m_settings.local.shouldPlusRangeInRequestHeader)
        addRequestHeader(QStringLiteral("Range"), QStringLiteral("bytes=0-"));
}

void NimbHTTPRequest::applyCookieHeader()
{
    // Shared cookies are merged into the request's own list, so they stay in its settings after
    // this call; one equal to a cookie already listed is not added twice.
    if (m_settings.exchange.useCookiePersistence) {
        for (const NimbCookie& cookie : sharedCookiesForURL(m_url))
            if (!m_settings.exchange.requestCookies.contains(cookie))
                m_settings.exchange.requestCookies.append(cookie);
    }
    auto main = m_mainRequest.lock();
    const QList<NimbCookie> cookies = main ? main->requestCookies() : m_settings.exchange.requestCookies;
    if (cookies.isEmpty())
        return;
    // Pairs are joined with "; " and no trailing separator: a=1 and b=2 give "a=1; b=2".
    QString header;
    for (const NimbCookie& cookie : cookies) {
        if (!header.isEmpty())
            header += QStringLiteral("; ");
        header += cookie.name + QLatin1Char('=') + cookie.value;
    }
    addRequestHeader(QStringLiteral("Cookie"), header);
}

// If resuming is off, a path is empty or the file does not exist, the stored size is left as it
// was and not set to zero.
void NimbHTTPRequest::updatePartialDownloadSize()
{
    if (!m_settings.handling.allowResumeForFileDownloads || m_settings.handling.downloadDestinationPath.isEmpty()
        || m_settings.handling.temporaryFileDownloadPath.isEmpty())
        return;
    QFileInfo info(m_settings.handling.temporaryFileDownloadPath);
    if (!info.exists())
        return;
    m_partialDownloadSize = quint64(info.size());
}

// ---------------------------------------------------------------- stream

void NimbHTTPRequest::startRequest()
{
    // Looked at under the lock: a cancel that lands between a look and the
    // lock would find no stream yet, and this one would then run on.
    std::unique_lock lock(m_cancelledLock);
    // The lock stays held until this function returns, so everything called from here on,
    // including the failure paths, runs with it held by this thread.
    if (m_cancelAsked)
        cancelOnRequestThread();
    if (isCancelled())
        return;
    requestStarted();

    m_downloadComplete = false;
    m_complete = false;
    m_totalBytesRead = 0;
    m_lastBytesRead = 0;
    // Redirected attempts keep the URL the request began with; m_url may have moved on by then.
    if (m_redirectCount == 0)
        m_originalURL = m_url;
    // Progress reported by an earlier attempt is taken back before its byte count is cleared,
    // since the count is what tells that there is anything to take back.
    if (m_lastBytesSent > 0)
        removeUploadProgressSoFar();
    m_lastBytesSent = 0;
    m_contentLength = 0;
    m_responseHeaders = NimbHeaders();
    m_haveResponseHeaders = false;
    // Each answer's compressed body is a stream of its own.
    m_dataDecompressor.reset();
    // The answer is collected in memory only when there is no destination file.
    if (m_settings.handling.downloadDestinationPath.isEmpty()) {
        m_rawResponseData.clear();
        m_hasRawResponseData = true;
    }
    m_inflatedFrom.clear();
    m_inflatedResponseData.clear();
    // A new stream replaces the one of an earlier attempt.
    if (m_readStream) {
        // The order matters: unscheduling needs the stream in order to lower the running count,
        // and the client is removed before the stream goes so that no late event reaches the new
        // attempt.
        unscheduleReadStream();
        m_readStream->setClient({});
        m_readStream.reset();
    }
    // Must be false for the new stream, or scheduleReadStream would take it for one already
    // running and never start it.
    m_readStreamIsScheduled = false;

    // The message of this attempt, with the body it carries.
    HttpStreamMessage message = m_requestMessage;
    message.headers = m_requestMessage.headers;
    // The compressed copy is preferred whenever it exists on disk, which matches the length
    // measured in buildPostBody.
    const QString bodyPath = !m_compressedPostBodyFilePath.isEmpty() && QFile::exists(m_compressedPostBodyFilePath)
                                 ? m_compressedPostBodyFilePath
                                 : m_postBodyFilePath;
    if (m_shouldStreamPostDataFromDisk && !m_postBodyFilePath.isEmpty() && QFile::exists(m_postBodyFilePath)) {
        // The body stream gets only a weak reference; the request owns it, so a strong one would
        // keep both alive for good.
        auto stream = NimbInputStream::inputStreamWithFileAtPath(bodyPath, weak_from_this());
        if (!stream->open()) {
            failWithError(NimbError::make(NimbInternalErrorWhileBuildingRequestType,
                                          QStringLiteral("Unable to create read stream")));
            return;
        }
        m_postBodyReadStream = stream;
        message.bodyLength = stream->size();
        // The lambda holds its own share of the body stream, so the reader stays valid even if
        // m_postBodyReadStream is replaced.
        message.bodyReader = [stream](char* buffer, qint64 max) -> qint64 { return stream->read(buffer, max); };
    } else if (m_postLength > 0) {
        if (m_settings.local.shouldCompressRequestBody && !m_compressedPostBody.isEmpty()) {
            // Compressed bytes are always one array, so they need no reader.
            message.body = m_compressedPostBody;
        } else if (m_postBody.pieceCount() == 1) {
            message.body = m_postBody.joined();
        } else {
            // Sent from its pieces: a large piece is never copied into one
            // array with the rest.
            message.bodyLength = m_postBody.size();
            message.bodyReader = m_postBody.reader();
        }
    }

    // Secure connections.
    message.validatesCertificateChain = m_settings.exchange.validatesSecureCertificate;
    message.clientCertificatePath = m_settings.exchange.clientCertificateIdentity;
    message.clientKeyPath = m_settings.exchange.clientCertificateKey;

    // Proxy.
    if (!m_settings.exchange.proxyHost.isEmpty() && m_settings.exchange.proxyPort != 0) {
        if (m_settings.exchange.proxyType.isEmpty())
            m_settings.exchange.proxyType = QStringLiteral("HTTP");
        // Only SOCKS, in upper or lower case, selects a SOCKS proxy; any other type is handled as
        // HTTP.
        message.proxyType = m_settings.exchange.proxyType.compare(QLatin1String("SOCKS"), Qt::CaseInsensitive) == 0
            ? platform::net::HttpProxyType::Socks
            : platform::net::HttpProxyType::Http;
        message.proxyHost = m_settings.exchange.proxyHost;
        message.proxyPort = m_settings.exchange.proxyPort;
    }

    // Persistent connections.
    platform::net::HttpStreamLoop& loop = workLoop();
    expirePersistentConnections();
    {
        std::lock_guard connections(connectionsLock());
        auto& pool = connectionPool();
        const QString host = m_url.host();
        const QString scheme = m_url.scheme();
        const int port = m_url.port(0);
        // Connections are matched by host, scheme and port, so without the first two there is
        // nothing to match. The setting itself is switched off and stays off for later attempts.
        if (host.isEmpty() || scheme.isEmpty()) {
            m_connectionInfo.reset();
            m_settings.exchange.shouldAttemptPersistentConnection = false;
        }
        bool fresh = false;
        if (m_settings.exchange.shouldAttemptPersistentConnection) {
            // A connection left from an earlier attempt is checked again, because the URL may have
            // changed, its time may have run out or another request may have taken it.
            if (m_connectionInfo) {
                const double now = platform::Scheduler::shared().now();
                // An expiry of 0 means none is set. With an expiry of 100 and a clock at 105, the
                // entry leaves the pool and is not used.
                const bool expired = m_connectionInfo->expires > 0 && m_connectionInfo->expires < now;
                if (expired)
                    std::erase(pool, m_connectionInfo);
                if (m_connectionInfo->host != host || m_connectionInfo->scheme != scheme || m_connectionInfo->port != port
                    || m_connectionInfo->loop != &loop || expired || m_connectionInfo->requestID != 0)
                    m_connectionInfo.reset();
            }
            if (!m_connectionInfo) {
                // Only a free connection on the same loop will do. The search does not stop at the
                // first hit, so of several matches the one added last is taken.
                for (const auto& entry : pool)
                    if (entry->requestID == 0 && entry->loop == &loop && entry->host == host && entry->scheme == scheme
                        && entry->port == port)
                        m_connectionInfo = entry;
            }
            if (!m_connectionInfo) {
                m_connectionInfo = std::make_shared<Connection>();
                m_connectionInfo->id = ++g_nextConnectionID;
                m_connectionInfo->host = host;
                m_connectionInfo->port = port;
                m_connectionInfo->scheme = scheme;
                m_connectionInfo->loop = &loop;
                pool.push_back(m_connectionInfo);
                fresh = true;
            }
            if (m_requestID == 0)
                m_requestID = ++g_nextRequestID;
            // A non-zero requestID marks the connection as taken. The search and this mark share
            // one hold of the lock, so two requests cannot pick the same entry.
            m_connectionInfo->requestID = m_requestID;
            // The closed flag must be read before it is cleared: an entry whose connection was
            // closed can be reused as an entry, but the stream then has to open a new connection.
            fresh = fresh || m_connectionInfo->closed;
            m_connectionInfo->closed = false;
        }
        // Read after the block above, which may have switched the setting off.
        message.attemptPersistentConnection = m_settings.exchange.shouldAttemptPersistentConnection;
        message.freshConnection = fresh;
        // A connection the answer does not let this client reuse is closed
        // at the end of the exchange rather than kept idle.
        if (message.attemptPersistentConnection)
            message.keepsConnection = [](const platform::net::HttpResponseHead& head) {
                return nimbAnswerAllowsConnectionReuse(head.version, head.headers);
            };
    }

    m_readStream = std::make_unique<HttpStream>(message);
    // The request owns the stream and the stream owns the callback, so a strong reference here
    // would be a cycle. An event that arrives after the request is gone is dropped.
    std::weak_ptr<NimbHTTPRequest> weak = weak_from_this();
    m_readStream->setClient([weak](HttpStream::Event event) {
        if (auto self = weak.lock())
            self->handleNetworkEvent(event);
    });

    // The stream starts paused while throttled streams wait for their
    // wake-up time; a wake-up time left from throttling that is now off
    // pauses nothing (nothing would resume the stream).
    measureBandwidthUsage();
    const double wakeUp = bandwidthThrottleWakeUpTime();
    if (!isBandwidthThrottled() || wakeUp <= 0 || wakeUp <= platform::Scheduler::shared().now())
        scheduleReadStream();
    else
        m_readStream->unschedule();

    if (!m_readStream->open(loop)) {
        // Set before destroyReadStream, which then marks the pool entry closed so that its next
        // user starts with a fresh connection.
        m_connectionCanBeReused = false;
        destroyReadStream();
        failWithError(NimbError::make(NimbInternalErrorWhileBuildingRequestType,
                                      QStringLiteral("Unable to start HTTP connection")));
        return;
    }

    // A request that belongs to a living main request leaves the progress indicators alone.
    if (!m_mainRequest.lock()) {
        if (m_settings.handling.shouldResetUploadProgress) {
            // With accurate progress the total grows by bytes, otherwise by one unit per request:
            // a body of 5000 bytes adds 5000 or 1.
            incrementUploadSizeBy(m_settings.handling.showAccurateProgress ? qint64(m_postLength.load()) : 1);
            updateProgressIndicator(m_uploadProgressDelegate.get(), 0, 1);
        }
        // A resumed download does not put the indicator back to zero, since part of the file is
        // already there.
        if (m_settings.handling.shouldResetDownloadProgress && m_partialDownloadSize == 0)
            updateProgressIndicator(m_downloadProgressDelegate.get(), 0, 1);
    }

    m_lastActivityTime = platform::Scheduler::shared().now();
    // Four times a second the check is passed to the request's thread; the timer's weak reference
    // does not keep the request alive.
    m_statusTimer.start(0.25, [weak] {
        if (auto self = weak.lock())
            self->performOnRequestThread([](NimbHTTPRequest& r) { r.updateStatus(); });
    });
}

void NimbHTTPRequest::scheduleReadStream()
{
    // The flag makes repeated calls harmless, so each stream is counted at most once in the
    // running total.
    if (!m_readStream || m_readStreamIsScheduled)
        return;
    {
        std::lock_guard connections(connectionsLock());
        ++g_runningRequestCount;
        if (nimbShouldUpdateNetworkActivityIndicator())
            showNetworkActivityIndicator();
    }
    // The activity time starts again on each resume, so the time a stream spent paused is not
    // counted as silence from the server.
    m_lastActivityTime = platform::Scheduler::shared().now();
    m_readStream->schedule();
    m_readStreamIsScheduled = true;
}

void NimbHTTPRequest::unscheduleReadStream()
{
    if (!m_readStream || !m_readStreamIsScheduled)
        return;
    {
        std::lock_guard connections(connectionsLock());
        // The count is unsigned; going below zero would wrap it to a huge number and the network
        // would seem busy for ever.
        if (g_runningRequestCount > 0)
            --g_runningRequestCount;
        if (g_runningRequestCount == 0) {
            // Sent when no stream is scheduled any more. Streams paused by throttling are not
            // counted, so this can happen while requests are still waiting for their wake-up time.
            platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificaitonNimbRequestIdle));
            if (nimbShouldUpdateNetworkActivityIndicator()) {
                // The indicator is handled on the main thread, so a call from another thread is
                // passed over to it.
                if (platform::mainthread::isMain())
                    hideNetworkActivityIndicatorAfterDelay();
                else
                    platform::mainthread::async([] { hideNetworkActivityIndicatorAfterDelay(); });
            }
        }
    }
    // Off the stream's thread the stream is about to be closed instead.
    if (m_readStream->isOwnerThread())
        m_readStream->unschedule();
    m_readStreamIsScheduled = false;
}

void NimbHTTPRequest::destroyReadStream()
{
    if (!m_readStream)
        return;
    // Off the stream's thread (a request let go of elsewhere) the stream is
    // only closed: closing stops its events and hands the clean-up to its loop.
    const bool onStreamThread = m_readStream->isOwnerThread();
    // Has to come before the reset, because it does nothing without a stream and the running count
    // would stay too high.
    unscheduleReadStream();
    if (!m_connectionCanBeReused) {
        std::lock_guard connections(connectionsLock());
        // Only the closed flag changes here; the entry's requestID stays set, so the connection is
        // still marked as taken.
        if (m_connectionInfo)
            m_connectionInfo->closed = true;
    }
    if (onStreamThread)
        m_readStream->setClient({});
    m_readStream.reset();
}

bool nimbIsNetworkInUse()
{
    // True only while a stream is scheduled; a paused one does not count.
    return g_runningRequestCount > 0;
}
