#include "platform/net/HttpStream.h"

#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/WakeSignal.h"

#include <curl/curl.h>

#include <poll.h>
#include <sys/socket.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <deque>
#include <limits>
#include <mutex>
#include <thread>

namespace platform::net {

// ---------------------------------------------------------------- headers

bool HttpHeaderFields::contains(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f.first.compare(name, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

QString HttpHeaderFields::value(const QString& name) const
{
    for (const auto& f : m_fields)
        if (f.first.compare(name, Qt::CaseInsensitive) == 0)
            return f.second;
    return {};
}

void HttpHeaderFields::set(const QString& name, const QString& value)
{
    for (auto& f : m_fields) {
        if (f.first.compare(name, Qt::CaseInsensitive) == 0) {
            f = {name, value};
            // Drop any later duplicates of the same name.
            for (qsizetype i = m_fields.size() - 1; i >= 0; --i)
                if (&m_fields[i] != &f && m_fields[i].first.compare(name, Qt::CaseInsensitive) == 0)
                    m_fields.removeAt(i);
            return;
        }
    }
    m_fields.append({name, value});
}

void HttpHeaderFields::remove(const QString& name)
{
    m_fields.removeIf([&](const QPair<QString, QString>& f) {
        return f.first.compare(name, Qt::CaseInsensitive) == 0;
    });
}

void HttpHeaderFields::append(const QString& name, const QString& value)
{
    for (auto& f : m_fields) {
        if (f.first.compare(name, Qt::CaseInsensitive) == 0) {
            f.second += QStringLiteral(", ") + value;
            return;
        }
    }
    m_fields.append({name, value});
}

QVariantMap HttpHeaderFields::toVariantMap() const
{
    QVariantMap map;
    for (const auto& f : m_fields)
        map.insert(f.first, f.second);
    return map;
}

HttpHeaderFields HttpHeaderFields::fromVariantMap(const QVariantMap& map)
{
    HttpHeaderFields fields;
    for (auto it = map.begin(); it != map.end(); ++it)
        fields.set(it.key(), it.value().toString());
    return fields;
}

// ---------------------------------------------------------------- state

namespace {

void initialiseCurlOnce()
{
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

// Unread bytes above which the transfer pauses until the client catches up.
constexpr qsizetype kBufferHighWater = 1 << 20;
constexpr qsizetype kBufferLowWater = 256 * 1024;
// The largest body piece handed to a reader whole (the most a reader asks
// for at once).
constexpr qint64 kPieceSize = 262144;
// Spent full-size pieces a stream keeps for its next bytes.
constexpr size_t kSparePieces = 4;
// Idle connections a loop keeps at most.
constexpr int kKeptConnections = 32;

thread_local HttpStreamLoop* t_runningLoop = nullptr;

} // namespace

// ---------------------------------------------------------------- answer head

void HttpResponseHead::addLine(const char* data, qsizetype length)
{
    QString line = QString::fromLatin1(data, length);
    while (line.endsWith(QLatin1Char('\n')) || line.endsWith(QLatin1Char('\r')))
        line.chop(1);
    if (line.startsWith(QLatin1String("HTTP/"))) {
        m_pendingStatusLine = line;
        m_pendingHeaders = HttpHeaderFields();
        m_lastHeaderName.clear();
        return;
    }
    if (line.isEmpty()) {
        const QStringList parts = m_pendingStatusLine.split(QLatin1Char(' '));
        const int code = parts.size() > 1 ? parts[1].toInt() : 0;
        // Interim answers (100 Continue) are not the response.
        if (code >= 100 && code < 200 && code != 101)
            return;
        if (!complete && !m_pendingStatusLine.isEmpty()) {
            statusLine = m_pendingStatusLine;
            version = parts.value(0);
            status = code;
            headers = m_pendingHeaders;
            complete = true;
        }
        return;
    }
    if ((line.startsWith(QLatin1Char(' ')) || line.startsWith(QLatin1Char('\t'))) && !m_lastHeaderName.isEmpty()) {
        m_pendingHeaders.set(m_lastHeaderName,
                             m_pendingHeaders.value(m_lastHeaderName) + QLatin1Char(' ') + line.trimmed());
        return;
    }
    const qsizetype colon = line.indexOf(QLatin1Char(':'));
    if (colon > 0) {
        m_lastHeaderName = line.left(colon).trimmed();
        m_pendingHeaders.append(m_lastHeaderName, line.mid(colon + 1).trimmed());
    }
}

struct HttpStreamLoop::Impl {
    CURLM* multi = nullptr;
    std::mutex mutex;
    std::deque<std::function<void()>> tasks;
    // Wakes the loop from its wait (posted work, a stop).
    platform::WakeSignal wake;
    // The sockets the transport asked the loop to watch, with the events it
    // waits for, and when it next wants to be called for its time-outs
    // (loop thread only). The loop tells the transport which socket is
    // ready for what, so that it does not poll the socket again itself.
    std::vector<pollfd> watched;
    // What one wait polls: the wake signal, then a copy of `watched` (the
    // transport changes that while it is called). Kept for its memory.
    std::vector<pollfd> polled;
    bool timerSet = false;
    std::chrono::steady_clock::time_point timerDue;
    std::vector<std::shared_ptr<HttpStream::State>> streams;
    std::atomic<std::thread::id> threadId;
    bool stopping = false;
    // Easy handles of finished streams, reset and kept for the next ones
    // (loop thread only): a handle keeps its buffers and resolver state.
    std::vector<CURL*> idleHandles;
    static constexpr size_t kIdleHandles = 16;

    CURL* takeHandle()
    {
        if (idleHandles.empty())
            return curl_easy_init();
        CURL* e = idleHandles.back();
        idleHandles.pop_back();
        return e;
    }
    void returnHandle(CURL* e)
    {
        if (idleHandles.size() >= kIdleHandles) {
            curl_easy_cleanup(e);
            return;
        }
        curl_easy_reset(e);
        idleHandles.push_back(e);
    }

    void turn(int maxWaitMs);
    void runTasks();
    // Calls the transport for its time-outs when they are due.
    void driveDueTimer();
    // Waits up to maxWaitMs for a watched socket, a wake or the transport's
    // next time-out, and hands the ready sockets to the transport.
    void waitAndDrive(int maxWaitMs);
    void collectFinished();
    bool deliverEvents();
};

struct HttpStream::State {
    HttpStreamMessage message;
    CURL* easy = nullptr;
    curl_slist* headerList = nullptr;
    HttpStreamLoop::Impl* loop = nullptr;
    std::function<void(Event)> client;
    // The thread that may change the stream: its creator, then its loop's.
    platform::ThreadOwner owner;
    // Held while the client runs, so that a close from another thread waits
    // for a callback that is already running.
    std::mutex callbackMutex;

    std::atomic<bool> open{false};
    bool inMulti = false;
    bool scheduled = true;
    bool pausedForBuffer = false;
    bool pausedByClient = false;

    // Response: the body pieces as the transport handed them over, the
    // first one possibly read in part.
    HttpResponseHead head;
    std::deque<QByteArray> pieces;
    // Spent pieces, empty, whose memory takes the next bytes: a large body
    // then cycles through the same few buffers, which stay mapped and warm,
    // instead of asking the allocator for fresh memory piece after piece.
    // None of them is shared with anyone.
    std::vector<QByteArray> sparePieces;
    qsizetype frontPos = 0;
    qsizetype queued = 0;
    qint64 bodyReceived = 0;
    qint64 bodyAnnounced = -2; // -2 not looked at yet, -1 unknown

    bool done = false;
    bool endDelivered = false;
    CURLcode result = CURLE_OK;
    HttpStreamError error;

    // Request body.
    qint64 bodyOffset = 0;
    qint64 written = 0;

    // Connection bookkeeping, to tell a kept connection that turned out dead.
    int socketsOpened = 0;
    int connectionsReady = 0;
    bool reused = false;
    bool droppedReused = false;

    qsizetype unread() const { return queued; }

    // Keeps a piece nobody else holds any more for later bytes.
    void keepSpare(QByteArray&& piece)
    {
        if (sparePieces.size() >= kSparePieces || piece.capacity() < kPieceSize || !piece.isDetached())
            return;
        piece.resize(0); // keeps its memory: nobody else holds it
        sparePieces.push_back(std::move(piece));
    }

    // An empty piece with room for at least `capacity` bytes.
    QByteArray newPiece(qsizetype capacity)
    {
        if (!sparePieces.empty() && sparePieces.back().capacity() >= capacity) {
            QByteArray piece = std::move(sparePieces.back());
            sparePieces.pop_back();
            return piece;
        }
        QByteArray piece;
        piece.reserve(capacity);
        return piece;
    }

    // Drops the front piece, read to its end.
    void popFront()
    {
        keepSpare(std::move(pieces.front()));
        pieces.pop_front();
        frontPos = 0;
    }

    // Takes up to maxLength bytes off the front piece.
    QByteArray takeFront(qsizetype maxLength)
    {
        QByteArray& front = pieces.front();
        const qsizetype left = front.size() - frontPos;
        QByteArray piece;
        if (frontPos == 0 && left <= maxLength) {
            piece = std::move(front); // handed over whole, not copied
        } else {
            const qsizetype n = std::min(left, maxLength);
            piece = QByteArray(front.constData() + frontPos, n);
            frontPos += n;
            if (frontPos < front.size()) {
                queued -= n;
                return piece;
            }
        }
        if (frontPos > 0)
            popFront(); // read in parts: the reader has copies only
        else
            pieces.pop_front();
        frontPos = 0;
        queued -= piece.size();
        return piece;
    }

    void release()
    {
        if (easy) {
            if (inMulti && loop)
                curl_multi_remove_handle(loop->multi, easy);
            inMulti = false;
            if (loop)
                loop->returnHandle(easy);
            else
                curl_easy_cleanup(easy);
            easy = nullptr;
        }
        if (headerList) {
            curl_slist_free_all(headerList);
            headerList = nullptr;
        }
        open = false;
    }

    void updatePause()
    {
        if (!easy || !inMulti)
            return;
        const bool pause = pausedByClient || !scheduled;
        if (!pause && pausedForBuffer && unread() > kBufferLowWater)
            return;
        if (!pause)
            pausedForBuffer = false;
        curl_easy_pause(easy, pause ? CURLPAUSE_ALL : CURLPAUSE_CONT);
    }

    void finish(CURLcode code);
};

namespace {

HttpStreamError::Kind kindFor(CURLcode code, long osErrno)
{
    switch (code) {
    case CURLE_OK:
    case CURLE_PARTIAL_FILE:
        return HttpStreamError::None;
    case CURLE_OPERATION_TIMEDOUT:
        return HttpStreamError::TimedOut;
    case CURLE_COULDNT_CONNECT:
        return osErrno == ECONNREFUSED || osErrno == 0 ? HttpStreamError::ConnectionRefused
                                                       : HttpStreamError::Other;
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_COULDNT_RESOLVE_PROXY:
        return HttpStreamError::HostNotFound;
    case CURLE_GOT_NOTHING:
    case CURLE_SEND_ERROR:
    case CURLE_RECV_ERROR:
        return HttpStreamError::ConnectionLost;
    case CURLE_SSL_CONNECT_ERROR:
    case CURLE_PEER_FAILED_VERIFICATION:
    case CURLE_SSL_CERTPROBLEM:
    case CURLE_SSL_CIPHER:
    case CURLE_SSL_CACERT_BADFILE:
    case CURLE_SSL_ENGINE_NOTFOUND:
    case CURLE_SSL_ENGINE_SETFAILED:
    case CURLE_SSL_ISSUER_ERROR:
    case CURLE_SSL_CRL_BADFILE:
    case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
    case CURLE_SSL_INVALIDCERTSTATUS:
    case CURLE_USE_SSL_FAILED:
        return HttpStreamError::SecureConnectionFailed;
    default:
        return HttpStreamError::Other;
    }
}

size_t onHeader(char* data, size_t size, size_t count, void* user)
{
    auto* s = static_cast<HttpStream::State*>(user);
    const size_t length = size * count;
    s->head.addLine(data, qsizetype(length));
    return length;
}

size_t onBody(char* data, size_t size, size_t count, void* user)
{
    auto* s = static_cast<HttpStream::State*>(user);
    const size_t length = size * count;
    if (s->unread() > kBufferHighWater) {
        s->pausedForBuffer = true;
        return CURL_WRITEFUNC_PAUSE;
    }
    // The transport's hand-overs fill pieces of up to kPieceSize (no more
    // than the body still announced); the reader takes a piece as it is.
    if (s->bodyAnnounced == -2) {
        bool known = false;
        const qint64 announced = s->head.headers.value(QStringLiteral("Content-Length")).toLongLong(&known);
        s->bodyAnnounced = known && announced >= 0 ? announced : -1;
    }
    const bool appendable = !s->pieces.empty() && (s->pieces.size() > 1 || s->frontPos == 0);
    if (!appendable || s->pieces.back().capacity() - s->pieces.back().size() < qsizetype(length)) {
        qint64 capacity = kPieceSize;
        if (s->bodyAnnounced >= 0)
            capacity = std::min(capacity, s->bodyAnnounced - s->bodyReceived);
        s->pieces.push_back(s->newPiece(qsizetype(std::max<qint64>(capacity, qint64(length)))));
    }
    s->pieces.back().append(data, qsizetype(length));
    s->queued += qsizetype(length);
    s->bodyReceived += qint64(length);
    return length;
}

size_t onUpload(char* buffer, size_t size, size_t count, void* user)
{
    auto* s = static_cast<HttpStream::State*>(user);
    const qint64 max = qint64(size * count);
    qint64 n = 0;
    if (s->message.bodyReader) {
        n = s->message.bodyReader(buffer, max);
        if (n < 0)
            return CURL_READFUNC_ABORT;
    } else {
        n = std::min<qint64>(max, s->message.body.size() - s->bodyOffset);
        if (n > 0)
            memcpy(buffer, s->message.body.constData() + s->bodyOffset, size_t(n));
        s->bodyOffset += std::max<qint64>(n, 0);
    }
    s->written += n;
    return size_t(n);
}

curl_socket_t onOpenSocket(void* user, curlsocktype, curl_sockaddr* address)
{
    auto* s = static_cast<HttpStream::State*>(user);
    if (s->connectionsReady > 0) {
        // The transport wants a second connection for an exchange that
        // already had one: a kept connection was found closed by the peer.
        // Report that instead of retrying silently; the client decides.
        s->droppedReused = true;
        return CURL_SOCKET_BAD;
    }
    ++s->socketsOpened;
    return ::socket(address->family, address->socktype | SOCK_CLOEXEC, address->protocol);
}

int onConnectionReady(void* user, char*, char*, int, int)
{
    auto* s = static_cast<HttpStream::State*>(user);
    if (s->connectionsReady > 0) {
        s->droppedReused = true;
        return CURL_PREREQFUNC_ABORT;
    }
    ++s->connectionsReady;
    s->reused = s->socketsOpened == 0;
    return CURL_PREREQFUNC_OK;
}

} // namespace

namespace {

// Why an exchange the transport ended without an error still did not bring a
// whole answer, or null. A body shorter than its Content-Length is left to
// the client's own length check; a chunked body cut short has no length to
// check against, and an answer whose headers never ended has no status.
const char* incompleteAnswer(CURLcode code, bool headerComplete, const HttpHeaderFields& headers)
{
    if (!headerComplete)
        return "The connection closed before the answer's headers ended";
    if (code != CURLE_PARTIAL_FILE)
        return nullptr;
    const bool chunked = headers.value(QStringLiteral("Transfer-Encoding")).contains(QLatin1String("chunked"),
                                                                                   Qt::CaseInsensitive);
    if (!chunked && headers.contains(QStringLiteral("Content-Length")))
        return nullptr;
    return "The connection closed before the answer's body ended";
}

} // namespace

void HttpStream::State::finish(CURLcode code)
{
    done = true;
    result = code;
    if (code == CURLE_OK || code == CURLE_PARTIAL_FILE) {
        if (const char* why = incompleteAnswer(code, head.complete, head.headers)) {
            error.kind = HttpStreamError::ConnectionLost;
            error.code = int(code == CURLE_OK ? CURLE_PARTIAL_FILE : code);
            error.message = QString::fromUtf8(why);
        }
        return;
    }
    long osErrno = 0;
    if (easy)
        curl_easy_getinfo(easy, CURLINFO_OS_ERRNO, &osErrno);
    error.kind = droppedReused ? HttpStreamError::ConnectionLost : kindFor(code, osErrno);
    error.code = int(code);
    error.message = QString::fromUtf8(curl_easy_strerror(code));
}

// ---------------------------------------------------------------- stream

HttpStream::HttpStream(HttpStreamMessage message) : d(std::make_shared<State>())
{
    d->message = std::move(message);
}

HttpStream::~HttpStream()
{
    close();
}

void HttpStream::setClient(std::function<void(Event)> client)
{
    d->owner.check("HttpStream::setClient");
    d->client = std::move(client);
}

bool HttpStream::open(HttpStreamLoop& loop)
{
    initialiseCurlOnce();
    if (d->open)
        return false;
    const QString scheme = d->message.url.scheme().toLower();
    if (d->message.url.host().isEmpty() || (scheme != QLatin1String("http") && scheme != QLatin1String("https")))
        return false;
    CURL* e = loop.d->takeHandle();
    if (!e)
        return false;
    d->easy = e;
    d->loop = loop.d.get();
    d->owner.bindTo(loop.d->threadId.load());
    State* s = d.get();
    const auto& m = d->message;

    curl_easy_setopt(e, CURLOPT_PRIVATE, s);
    curl_easy_setopt(e, CURLOPT_URL, m.url.toEncoded().constData());
    curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
    curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
    curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 0L);
    curl_easy_setopt(e, CURLOPT_HTTP_CONTENT_DECODING, 0L);
    curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT, 86400L);
    curl_easy_setopt(e, CURLOPT_BUFFERSIZE, 262144L);
    curl_easy_setopt(e, CURLOPT_HTTP_VERSION, m.httpVersionOne ? CURL_HTTP_VERSION_1_0 : CURL_HTTP_VERSION_1_1);
    curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &onHeader);
    curl_easy_setopt(e, CURLOPT_HEADERDATA, s);
    curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &onBody);
    curl_easy_setopt(e, CURLOPT_WRITEDATA, s);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETFUNCTION, &onOpenSocket);
    curl_easy_setopt(e, CURLOPT_OPENSOCKETDATA, s);
    curl_easy_setopt(e, CURLOPT_PREREQFUNCTION, &onConnectionReady);
    curl_easy_setopt(e, CURLOPT_PREREQDATA, s);
    curl_easy_setopt(e, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L);

    // Proxy: only the one given here; never one from the environment.
    if (m.proxyType != HttpProxyType::None && !m.proxyHost.isEmpty() && m.proxyPort > 0) {
        const QByteArray proxy = (m.proxyHost + QLatin1Char(':') + QString::number(m.proxyPort)).toUtf8();
        curl_easy_setopt(e, CURLOPT_PROXY, proxy.constData());
        curl_easy_setopt(e, CURLOPT_PROXYTYPE,
                         m.proxyType == HttpProxyType::Socks ? long(CURLPROXY_SOCKS5_HOSTNAME) : long(CURLPROXY_HTTP));
        if (scheme == QLatin1String("https"))
            curl_easy_setopt(e, CURLOPT_HTTPPROXYTUNNEL, 1L);
    } else {
        curl_easy_setopt(e, CURLOPT_PROXY, "");
    }

    // Secure connections.
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, m.validatesCertificateChain ? 1L : 0L);
    curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, m.validatesCertificateChain ? 2L : 0L);
    if (!m.clientCertificatePath.isEmpty()) {
        curl_easy_setopt(e, CURLOPT_SSLCERTTYPE, "PEM");
        curl_easy_setopt(e, CURLOPT_SSLCERT, m.clientCertificatePath.toUtf8().constData());
        if (!m.clientKeyPath.isEmpty())
            curl_easy_setopt(e, CURLOPT_SSLKEY, m.clientKeyPath.toUtf8().constData());
        if (!m.clientKeyPassword.isEmpty())
            curl_easy_setopt(e, CURLOPT_KEYPASSWD, m.clientKeyPassword.toUtf8().constData());
    }

    // Connections.
    if (!m.attemptPersistentConnection) {
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
        curl_easy_setopt(e, CURLOPT_FORBID_REUSE, 1L);
    } else if (m.freshConnection) {
        curl_easy_setopt(e, CURLOPT_FRESH_CONNECT, 1L);
    }

    // Method and body.
    const QByteArray method = m.method.toUpper();
    const bool hasBody = m.bodyReader ? m.bodyLength != 0 : !m.body.isEmpty();
    if (method == "HEAD") {
        curl_easy_setopt(e, CURLOPT_NOBODY, 1L);
    } else if (hasBody) {
        curl_easy_setopt(e, CURLOPT_POST, 1L);
        curl_easy_setopt(e, CURLOPT_READFUNCTION, &onUpload);
        curl_easy_setopt(e, CURLOPT_READDATA, s);
        const curl_off_t length = m.bodyReader ? curl_off_t(m.bodyLength) : curl_off_t(m.body.size());
        curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE, length);
        if (method != "POST")
            curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.constData());
    } else if (method != "GET") {
        curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, method.constData());
    }

    // Headers: exactly the client's; the transport's own defaults are
    // switched off.
    for (const auto& f : m.headers.fields()) {
        const QByteArray line = f.second.isEmpty() ? (f.first + QLatin1Char(';')).toUtf8()
                                                   : (f.first + QStringLiteral(": ") + f.second).toUtf8();
        d->headerList = curl_slist_append(d->headerList, line.constData());
    }
    for (const char* name : {"Expect", "Accept", "Content-Type"})
        if (!m.headers.contains(QLatin1String(name)))
            d->headerList = curl_slist_append(d->headerList, (QByteArray(name) + ":").constData());
    curl_easy_setopt(e, CURLOPT_HTTPHEADER, d->headerList);

    if (curl_multi_add_handle(d->loop->multi, e) != CURLM_OK) {
        d->release();
        return false;
    }
    d->inMulti = true;
    d->open = true;
    d->loop->streams.push_back(d);
    d->updatePause();
    return true;
}

void HttpStream::close()
{
    if (!d->open && !d->easy)
        return;
    auto state = d;
    auto* loop = state->loop;
    auto doClose = [state, loop] {
        state->release();
        if (loop)
            std::erase(loop->streams, state);
    };
    if (!loop || loop->threadId == std::this_thread::get_id()) {
        doClose();
        return;
    }
    // No new event reaches the client from now on; one already running is
    // waited for, so that the caller may let go of what the client uses.
    state->open = false;
    {
        std::lock_guard running(state->callbackMutex);
    }
    std::lock_guard lock(loop->mutex);
    loop->tasks.push_back(doClose);
    loop->wake.raise();
}

bool HttpStream::isOwnerThread() const
{
    return d->owner.isCurrent();
}

bool HttpStream::isOpen() const { return d->open; }

void HttpStream::schedule()
{
    d->owner.check("HttpStream::schedule");
    d->scheduled = true;
    d->updatePause();
}

void HttpStream::unschedule()
{
    d->owner.check("HttpStream::unschedule");
    d->scheduled = false;
    d->updatePause();
}

bool HttpStream::isScheduled() const { return d->scheduled; }
bool HttpStream::hasResponseHeader() const { return d->head.complete; }
int HttpStream::statusCode() const { return d->head.status; }
QString HttpStream::statusLine() const { return d->head.statusLine; }
QString HttpStream::httpVersion() const { return d->head.version; }
HttpHeaderFields HttpStream::responseHeaders() const { return d->head.headers; }
bool HttpStream::hasBytesAvailable() const { return d->unread() > 0; }

qint64 HttpStream::read(char* buffer, qint64 maxLength)
{
    d->owner.check("HttpStream::read");
    qint64 n = 0;
    while (n < maxLength && !d->pieces.empty()) {
        const QByteArray& front = d->pieces.front();
        const qsizetype part = qsizetype(std::min<qint64>(maxLength - n, front.size() - d->frontPos));
        memcpy(buffer + n, front.constData() + d->frontPos, size_t(part));
        n += part;
        d->frontPos += part;
        d->queued -= part;
        if (d->frontPos == front.size())
            d->popFront();
    }
    if (n > 0 && d->pausedForBuffer && d->unread() <= kBufferLowWater)
        d->updatePause();
    return n;
}

QByteArray HttpStream::readPiece(qint64 maxLength)
{
    d->owner.check("HttpStream::readPiece");
    if (maxLength <= 0 || d->pieces.empty())
        return {};
    QByteArray piece = d->takeFront(qsizetype(std::min<qint64>(maxLength, std::numeric_limits<qsizetype>::max())));
    if (d->pausedForBuffer && d->unread() <= kBufferLowWater)
        d->updatePause();
    return piece;
}

void HttpStream::returnPiece(QByteArray piece)
{
    d->owner.check("HttpStream::returnPiece");
    d->keepSpare(std::move(piece));
}

qint64 HttpStream::bytesWritten() const { return d->written; }
HttpStreamError HttpStream::error() const { return d->error; }
bool HttpStream::reusedConnection() const { return d->reused; }

// ---------------------------------------------------------------- loop

namespace {

// The transport says which events of a socket it waits for now.
int onWatchSocket(CURL*, curl_socket_t fd, int what, void* user, void*)
{
    auto* loop = static_cast<HttpStreamLoop::Impl*>(user);
    auto& watched = loop->watched;
    const auto it = std::find_if(watched.begin(), watched.end(), [fd](const pollfd& p) { return p.fd == fd; });
    if (what == CURL_POLL_REMOVE) {
        if (it != watched.end())
            watched.erase(it);
        return 0;
    }
    const short events = short(((what & CURL_POLL_IN) ? POLLIN : 0) | ((what & CURL_POLL_OUT) ? POLLOUT : 0));
    if (it == watched.end())
        watched.push_back({fd, events, 0});
    else
        it->events = events;
    return 0;
}

// The transport says when it next wants to be called for its time-outs
// (-1: not at all).
int onTimer(CURLM*, long timeoutMs, void* user)
{
    auto* loop = static_cast<HttpStreamLoop::Impl*>(user);
    loop->timerSet = timeoutMs >= 0;
    if (loop->timerSet)
        loop->timerDue = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeoutMs);
    return 0;
}

} // namespace

HttpStreamLoop::HttpStreamLoop() : d(std::make_unique<Impl>())
{
    initialiseCurlOnce();
    d->multi = curl_multi_init();
    // Idle connections stay kept however few exchanges run at the moment
    // (the transport's default shrinks its cache with the running count).
    curl_multi_setopt(d->multi, CURLMOPT_MAXCONNECTS, long(kKeptConnections));
    curl_multi_setopt(d->multi, CURLMOPT_SOCKETFUNCTION, &onWatchSocket);
    curl_multi_setopt(d->multi, CURLMOPT_SOCKETDATA, d.get());
    curl_multi_setopt(d->multi, CURLMOPT_TIMERFUNCTION, &onTimer);
    curl_multi_setopt(d->multi, CURLMOPT_TIMERDATA, d.get());
    d->threadId = std::this_thread::get_id();
}

HttpStreamLoop::~HttpStreamLoop()
{
    for (auto& s : d->streams)
        s->release();
    d->streams.clear();
    for (CURL* e : d->idleHandles)
        curl_easy_cleanup(e);
    d->idleHandles.clear();
    curl_multi_cleanup(d->multi);
}

HttpStreamLoop& HttpStreamLoop::forCurrentThread()
{
    static thread_local std::unique_ptr<HttpStreamLoop> loop;
    if (!loop)
        loop = std::make_unique<HttpStreamLoop>();
    return *loop;
}

HttpStreamLoop* HttpStreamLoop::current()
{
    return t_runningLoop;
}

void HttpStreamLoop::post(std::function<void()> fn)
{
    std::lock_guard lock(d->mutex);
    d->tasks.push_back(std::move(fn));
    d->wake.raise();
}

bool HttpStreamLoop::isLoopThread() const
{
    return d->threadId == std::this_thread::get_id();
}

void HttpStreamLoop::runUntil(const std::function<bool()>& done, const std::function<void()>& onTurn)
{
    HttpStreamLoop* previous = t_runningLoop;
    t_runningLoop = this;
    d->threadId = std::this_thread::get_id();
    while (!done()) {
        if (onTurn)
            onTurn();
        if (done())
            break;
        d->turn(onTurn ? 10 : 200);
    }
    t_runningLoop = previous;
}

void HttpStreamLoop::run()
{
    runUntil([this] {
        std::lock_guard lock(d->mutex);
        return d->stopping;
    });
    // The stop is used up: a later run() goes on until the next stop().
    std::lock_guard lock(d->mutex);
    d->stopping = false;
}

void HttpStreamLoop::stop()
{
    std::lock_guard lock(d->mutex);
    d->stopping = true;
    d->wake.raise();
}

void HttpStreamLoop::Impl::turn(int maxWaitMs)
{
    runTasks();
    driveDueTimer();
    collectFinished();
    const bool more = deliverEvents();
    bool pendingTasks;
    {
        std::lock_guard lock(mutex);
        pendingTasks = !tasks.empty() || stopping;
    }
    if (more || pendingTasks)
        return;
    waitAndDrive(maxWaitMs);
    driveDueTimer();
    collectFinished();
}

void HttpStreamLoop::Impl::runTasks()
{
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(mutex);
        work.swap(tasks);
    }
    for (auto& fn : work)
        fn();
}

void HttpStreamLoop::Impl::driveDueTimer()
{
    if (!timerSet || std::chrono::steady_clock::now() < timerDue)
        return;
    timerSet = false;
    int running = 0;
    curl_multi_socket_action(multi, CURL_SOCKET_TIMEOUT, 0, &running);
}

void HttpStreamLoop::Impl::waitAndDrive(int maxWaitMs)
{
    int waitMs = maxWaitMs;
    if (timerSet) {
        const auto left = std::chrono::ceil<std::chrono::milliseconds>(timerDue - std::chrono::steady_clock::now());
        waitMs = int(std::clamp<long long>(left.count(), 0, maxWaitMs));
    }
    std::vector<pollfd>& fds = polled;
    fds.clear();
    fds.push_back({wake.fd(), POLLIN, 0});
    fds.insert(fds.end(), watched.begin(), watched.end());
    if (::poll(fds.data(), nfds_t(fds.size()), waitMs) <= 0)
        return; // time-out, or a signal: the next turn looks again
    if (fds[0].revents)
        wake.clear();
    for (size_t i = 1; i < fds.size(); ++i) {
        const short ready = fds[i].revents;
        if (!ready)
            continue;
        int bits = 0;
        if (ready & (POLLIN | POLLPRI | POLLHUP))
            bits |= CURL_CSELECT_IN;
        if (ready & POLLOUT)
            bits |= CURL_CSELECT_OUT;
        if (ready & (POLLERR | POLLNVAL))
            bits |= CURL_CSELECT_ERR;
        int running = 0;
        curl_multi_socket_action(multi, fds[i].fd, bits, &running);
        // A descriptor closed without the transport saying so would make
        // every later wait return at once: it is watched no more.
        if (ready & POLLNVAL)
            std::erase_if(watched, [fd = fds[i].fd](const pollfd& p) { return p.fd == fd; });
    }
}

void HttpStreamLoop::Impl::collectFinished()
{
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi, &queued)) {
        if (msg->msg != CURLMSG_DONE)
            continue;
        HttpStream::State* s = nullptr;
        curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, reinterpret_cast<char**>(&s));
        if (!s)
            continue;
        s->finish(msg->data.result);
        curl_multi_remove_handle(multi, msg->easy_handle);
        s->inMulti = false;
    }
}

// Hands each scheduled stream its next event; answers whether any event was
// delivered or is still waiting (the loop then turns again at once, so that
// its caller sees the effect before it waits).
bool HttpStreamLoop::Impl::deliverEvents()
{
    bool more = false;
    const auto snapshot = streams;
    for (const auto& s : snapshot) {
        if (!s->open || !s->scheduled || !s->client)
            continue;
        // The client may replace or close its stream from inside the call:
        // call a copy of it.
        const auto client = s->client;
        std::lock_guard running(s->callbackMutex);
        if (!s->open)
            continue; // closed from another thread meanwhile
        if (s->head.complete && s->unread() > 0) {
            client(HttpStream::BytesAvailable);
            more = true;
            continue;
        }
        if (s->done && !s->endDelivered) {
            s->endDelivered = true;
            more = true;
            client(s->error.isError() ? HttpStream::ErrorOccurred : HttpStream::EndEncountered);
        }
    }
    return more;
}

} // namespace platform::net
