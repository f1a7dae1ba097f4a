#include "platform/net/HttpStream.h"

#include "platform/foundation/HeldPosts.h"
#include "platform/foundation/ThreadCheck.h"
#include "platform/foundation/WakeSignal.h"
#include "platform/foundation/WebAddress.h"

#include <curl/curl.h>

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
// The longest a loop that keeps turning without a wait holds the work its
// thread posted to the main thread (see turn()).
constexpr std::chrono::milliseconds kLongestHeldPost{2};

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

    // One pass: posted work, the transport, ended exchanges and the streams'
    // events; then, when none of them is left to handle, one wait.
    void turn(int maxWaitMs);
    // Answers whether there was any.
    bool runTasks();
    // Lets the transport move every exchange as far as it can now.
    void drive();
    // Waits for the transport's sockets, its next time-out or a wake-up
    // (posted work, a stop): at most maxWaitMs, or without a limit when it
    // is negative.
    void wait(int maxWaitMs);
    // Ends a wait of the loop's thread; callable from any thread. The wait
    // watches a wake signal of its own: the libcurl of this system (7.88)
    // left its curl_multi_wakeup socket out of the wait while an exchange
    // had a socket open, so a wake-up went unseen until that socket moved.
    platform::WakeSignal wakeSignal;
    void wake() { wakeSignal.raise(); }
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
    const bool wasComplete = s->head.complete;
    s->head.addLine(data, qsizetype(length));
    // The transport reads this when the exchange is done.
    if (!wasComplete && s->head.complete && s->message.keepsConnection && !s->message.keepsConnection(s->head))
        curl_easy_setopt(s->easy, CURLOPT_FORBID_REUSE, 1L);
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
    if (!platform::isWebAddress(d->message.url))
        return false;
    const QString scheme = d->message.url.scheme();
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
    loop->wake();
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

HttpStreamLoop::HttpStreamLoop() : d(std::make_unique<Impl>())
{
    initialiseCurlOnce();
    d->multi = curl_multi_init();
    // Idle connections stay kept however few exchanges run at the moment
    // (the transport's default shrinks its cache with the running count).
    curl_multi_setopt(d->multi, CURLMOPT_MAXCONNECTS, long(kKeptConnections));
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
    // Work posted by the loop's own turn is seen before the loop next waits
    // (turn() looks for it): raising the signal would only cost a write now
    // and a wait that returns at once, and a read, in the next turn.
    if (t_runningLoop != this)
        d->wake();
}

bool HttpStreamLoop::isLoopThread() const
{
    return d->threadId == std::this_thread::get_id();
}

void HttpStreamLoop::runUntil(const std::function<bool()>& done, const std::function<void()>& onTurn, int maxWaitMs)
{
    HttpStreamLoop* previous = t_runningLoop;
    t_runningLoop = this;
    // A loop may be run again by a new thread after its first one ended
    // (a worker thread stopped and started again): the streams it still
    // holds then belong to the thread that now delivers their events.
    const std::thread::id me = std::this_thread::get_id();
    if (d->threadId.exchange(me) != me) {
        for (const auto& s : d->streams)
            s->owner.bindTo(me);
    }
    while (!done()) {
        if (onTurn)
            onTurn();
        if (done())
            break;
        d->turn(maxWaitMs);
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
    d->wake();
}

void HttpStreamLoop::Impl::turn(int maxWaitMs)
{
    const bool ranTasks = runTasks();
    drive();
    collectFinished();
    const bool more = deliverEvents();
    bool pendingTasks;
    {
        std::lock_guard lock(mutex);
        pendingTasks = !tasks.empty() || stopping;
    }
    // Work that ran may have changed what the caller waits for: it looks
    // before the loop waits.
    if (ranTasks || more || pendingTasks) {
        if (platform::mainthread::heldPostsAge() >= kLongestHeldPost)
            platform::mainthread::releaseHeldPosts();
        return;
    }
    // What this thread holds for the main thread (a thread that holds its
    // posts, see mainthread::HeldPosts) goes now: the main thread runs it
    // while this one waits.
    platform::mainthread::releaseHeldPosts();
    wait(maxWaitMs);
    drive();
    collectFinished();
}

bool HttpStreamLoop::Impl::runTasks()
{
    std::deque<std::function<void()>> work;
    {
        std::lock_guard lock(mutex);
        work.swap(tasks);
    }
    for (auto& fn : work)
        fn();
    return !work.empty();
}

void HttpStreamLoop::Impl::drive()
{
    int running = 0;
    curl_multi_perform(multi, &running);
}

void HttpStreamLoop::Impl::wait(int maxWaitMs)
{
    // The transport waits for its own sockets and shortens the wait to its
    // next time-out; the wake signal ends it at once.
    curl_waitfd woken{wakeSignal.fd(), CURL_WAIT_POLLIN, 0};
    curl_multi_poll(multi, &woken, 1, maxWaitMs < 0 ? std::numeric_limits<int>::max() : maxWaitMs, nullptr);
    if (woken.revents)
        wakeSignal.clear();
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
