#pragma once
// One HTTP exchange over libcurl, as the HTTP client expects it: a request
// message goes out (method, URL, HTTP version, headers, a body from memory or
// pulled from a reader), the status line and headers come back as soon as
// they arrive, then the body bytes as they come, then an end or an error.
//
// The stream hands over raw bytes only. It follows no redirect, decodes no
// compressed body, answers no authentication, keeps no cookies and applies
// no time-out of its own; the client does all of that itself. A body shorter
// than its Content-Length ends as a normal end so that the client's own
// length check sees it; a connection closed before the headers ended, or
// in the middle of a chunked body, ends with the error ConnectionLost.
//
// Streams run on an HttpStreamLoop: the loop of one thread, which delivers
// the stream events and runs work posted to it. Persistent connections are
// kept per loop and reused by host, scheme and port.
#include <QByteArray>
#include <QList>
#include <QPair>
#include <QString>
#include <QUrl>
#include <QVariantMap>

#include <functional>
#include <memory>

namespace platform::net {

// Header fields in their order, looked up case-insensitively.
class HttpHeaderFields {
public:
    bool isEmpty() const { return m_fields.isEmpty(); }
    int size() const { return int(m_fields.size()); }
    bool contains(const QString& name) const;
    QString value(const QString& name) const;
    // Replaces every field of that name (any case) by one field.
    void set(const QString& name, const QString& value);
    void remove(const QString& name);
    // Adds a field; a repeated field is joined to the earlier one with ", ".
    void append(const QString& name, const QString& value);
    const QList<QPair<QString, QString>>& fields() const { return m_fields; }
    QVariantMap toVariantMap() const;
    static HttpHeaderFields fromVariantMap(const QVariantMap& map);
    bool operator==(const HttpHeaderFields& other) const { return m_fields == other.m_fields; }

private:
    QList<QPair<QString, QString>> m_fields;
};

// The status line and header fields of an answer, collected line by line as
// the transport hands them over. Interim answers (1xx but 101) are skipped,
// a folded line continues the field before it, repeated fields are joined.
class HttpResponseHead {
public:
    // One line, with or without its line ending; an empty line ends the head.
    void addLine(const char* data, qsizetype length);

    bool complete = false;
    QString statusLine;
    QString version; // "HTTP/1.1", "HTTP/1.0"
    int status = 0;
    HttpHeaderFields headers;

private:
    QString m_pendingStatusLine;
    HttpHeaderFields m_pendingHeaders;
    QString m_lastHeaderName;
};

enum class HttpProxyType { None, Http, Socks };

struct HttpStreamMessage {
    QByteArray method = "GET";
    QUrl url;
    bool httpVersionOne = false; // HTTP/1.0 instead of HTTP/1.1
    HttpHeaderFields headers;
    // The body: either held in memory, or pulled from `bodyReader` (which
    // answers the bytes it put into the buffer, 0 at the end, -1 on error).
    QByteArray body;
    std::function<qint64(char* buffer, qint64 maxLength)> bodyReader;
    qint64 bodyLength = 0; // length of a pulled body; -1 when unknown
    // Secure connections.
    bool validatesCertificateChain = true;
    QString clientCertificatePath; // PEM certificate (with its key unless given below)
    QString clientKeyPath;
    QString clientKeyPassword;
    // Proxy for this exchange.
    HttpProxyType proxyType = HttpProxyType::None;
    QString proxyHost;
    int proxyPort = 0;
    // Keep the connection for later exchanges with the same host, scheme and
    // port, and take an idle kept connection for this one.
    bool attemptPersistentConnection = true;
    // Open a new connection even when an idle one could be reused.
    bool freshConnection = false;
    // Asked on the loop's thread as soon as the answer's head is complete
    // (before the exchange ends) whether a persistent connection is kept
    // after this exchange; false closes it at the end. A connection the
    // client will never take again, left open and idle, would hold one of
    // the peer's connection threads until the peer times it out. Unset:
    // kept when the transport may keep it.
    std::function<bool(const HttpResponseHead&)> keepsConnection;
};

struct HttpStreamError {
    enum Kind {
        None,
        TimedOut,
        ConnectionRefused,
        // The peer closed or reset the connection before the exchange ended,
        // also a kept connection found dead when it was reused.
        ConnectionLost,
        SecureConnectionFailed,
        HostNotFound,
        Other
    };
    Kind kind = None;
    int code = 0; // the transport's own code
    QString message;
    bool isError() const { return kind != None; }
};

class HttpStreamLoop;

// Owned by one thread: the thread that creates it, then the thread of the
// loop that opens it. setClient, open, schedule, unschedule, read and
// readPiece run there (checked); close() and the destructor may run on any
// thread.
class HttpStream {
public:
    enum Event { BytesAvailable = 2, ErrorOccurred = 8, EndEncountered = 16 };

    explicit HttpStream(HttpStreamMessage message);
    // Closing or destroying a stream from another thread waits for a client
    // callback that is running (so the caller must not hold a lock that the
    // callback takes) and hands the clean-up to its loop.
    ~HttpStream();
    HttpStream(const HttpStream&) = delete;
    HttpStream& operator=(const HttpStream&) = delete;

    // Receives the events on the loop's thread.
    void setClient(std::function<void(Event)> client);
    // Starts the exchange on `loop` (the loop of the calling thread).
    bool open(HttpStreamLoop& loop);
    void close();
    bool isOpen() const;
    // Whether the calling thread owns the stream (may change it).
    bool isOwnerThread() const;

    // Events are delivered and bytes are read only while scheduled; an
    // unscheduled stream also stops moving bytes on the wire (pause).
    void schedule();
    void unschedule();
    bool isScheduled() const;

    bool hasResponseHeader() const;
    int statusCode() const;
    QString statusLine() const;
    QString httpVersion() const; // "HTTP/1.1", "HTTP/1.0"
    HttpHeaderFields responseHeaders() const;

    bool hasBytesAvailable() const;
    // Bytes read, 0 when none is available now.
    qint64 read(char* buffer, qint64 maxLength);
    // The next piece of the body as the transport delivered it, handed over
    // without a copy (a piece longer than maxLength is cut; its rest stays);
    // empty when none is available now.
    QByteArray readPiece(qint64 maxLength);
    // Gives back a piece from readPiece that the reader is done with, so
    // that its memory takes later bytes of the body instead of fresh memory.
    // Kept only when no other copy of it is left (a piece still shared
    // elsewhere is simply let go of).
    void returnPiece(QByteArray piece);
    // Request bytes handed to the connection so far (body only).
    qint64 bytesWritten() const;
    HttpStreamError error() const;
    // True when the exchange ran on a connection kept from an earlier one.
    bool reusedConnection() const;

    struct State;

private:
    std::shared_ptr<State> d;
};

// The loop of one thread: runs posted work and drives that thread's streams.
class HttpStreamLoop {
public:
    HttpStreamLoop();
    ~HttpStreamLoop();
    HttpStreamLoop(const HttpStreamLoop&) = delete;
    HttpStreamLoop& operator=(const HttpStreamLoop&) = delete;

    // The loop of the calling thread (created on first use; it lives as long
    // as the thread).
    static HttpStreamLoop& forCurrentThread();
    // The loop running on the calling thread now, or null.
    static HttpStreamLoop* current();

    // Runs fn on the loop's thread; callable from any thread.
    void post(std::function<void()> fn);
    // Runs the loop until `done` answers true; `onTurn` runs at every turn.
    // Between turns the loop waits for its exchanges, posted work or a stop
    // as long as it takes; a caller whose `done` or `onTurn` looks at what
    // changes without posting to the loop (a clock, a flag of another
    // thread) bounds each wait with maxWaitMs.
    void runUntil(const std::function<bool()>& done, const std::function<void()>& onTurn = {}, int maxWaitMs = -1);
    // Runs the loop until stop() is called. A stop() that comes before the
    // run starts ends that run at once, so that an owner may start a thread
    // and stop it at any time.
    void run();
    void stop();
    bool isLoopThread() const;

    struct Impl;

private:
    friend class HttpStream;
    std::unique_ptr<Impl> d;
};

} // namespace platform::net
