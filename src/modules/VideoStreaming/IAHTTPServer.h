#pragma once
// The on-device HTTP server the player fetches its stream from. It listens
// on the loopback address only (127.0.0.1, a port the system chooses), serves
// connections in parallel on a pool of threads, tells its observers of every
// request before routing it and of every change of its address, and answers
// 404 to requests no route answers.
//
// Threads: start, stop and route registration belong to the main thread.
// The server's listening loop is a worker thread owned here (started by
// start, stopped and joined by stop and the destructor; stop returns at
// any moment, also before the loop has begun to run). Route handlers and
// `receivedRequest` observer calls run on connection threads, several at
// once; those threads are owned here too and outlive stops; the observer list is guarded by its own mutex, which is held while
// observers are called (an observer must not wait for a thread that
// registers observers).
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"

#include <QString>
#include <QVariantMap>

#include <chrono>
#include <functional>
#include <memory>
#include <mutex>
#include <vector>

namespace httplib {
class Server;
struct Request;
struct Response;
} // namespace httplib

namespace platform {
class OperationQueue;
namespace net {
class BoundedRequestServer;
class ServerLoop;
} // namespace net
} // namespace platform

class IAHTTPServer;

// Observers are not owned; one that is going away removes itself first.
class IAHTTPServerObserver {
public:
    virtual ~IAHTTPServerObserver() = default;
    virtual bool answersReceivedRequest() const { return false; }
    virtual void httpServerReceivedRequest(IAHTTPServer&, const QString& /*method*/, const QString& /*path*/,
                                           const QVariantMap& /*parameters*/) {}
    virtual bool answersIpChanged() const { return false; }
    virtual void httpServerIpChanged(IAHTTPServer&, const QString& /*address*/) {}
};

class IAHTTPServer {
public:
    using Handler = std::function<void(const httplib::Request&, httplib::Response&)>;

    static std::unique_ptr<IAHTTPServer> httpServer();
    IAHTTPServer();
    ~IAHTTPServer();
    IAHTTPServer(const IAHTTPServer&) = delete;
    IAHTTPServer& operator=(const IAHTTPServer&) = delete;

    // Registers a GET route; `pattern` is a regular expression over the
    // path. Routes outlive stops.
    void get(const std::string& pattern, Handler handler);

    bool start(QString* error = nullptr);
    // Stops listening and waits for the requests being answered (and for
    // those of earlier runs stopped with open connections).
    void stop();
    // Stops listening at once and lets the requests being answered finish
    // on their threads; a thread of the server's own waits for them. A
    // start after it listens anew (maybe on another port).
    void stopKeepingConnections();
    bool isRunning() const;
    int listeningPort() const;
    // The address last seen; null while stopped.
    QString ipAddress() const;
    // "http://127.0.0.1:<port>" ("http://127.0.0.1" on port 80).
    QString serverURL() const;
    // The address the server is reachable under: the loopback address.
    static QString currentAddress();
    void reachabilityChanged();

    void addObserver(IAHTTPServerObserver* observer);
    void removeObserver(IAHTTPServerObserver* observer);
    bool containsObserver(IAHTTPServerObserver* observer) const;
    // Calls fn for each observer in registration order; stops at false.
    void eachObserver(const std::function<bool(IAHTTPServerObserver&)>& fn) const;

    // Connection threads of the pool: more than the handlers that can wait
    // at once, so waiting handlers never starve other requests. They are
    // made as connections need them and kept from one start to the next, so
    // that a start (one per video played) makes no threads before the
    // first answer.
    static constexpr int kConnectionThreads = 16;
    // A request's head (its line and header fields) is at most 32 KiB with
    // at most 100 fields (else 431), and must be in within the deadline of
    // the wait for it (else the connection closes); a body (the player sends
    // none) within 5 s of its head. At most this many connections wait for
    // a head at once (one more ends the longest wait that has had a grace
    // of 1 s to send), so that clients that never finish a request leave
    // the other threads to requests that are complete.
    static constexpr int kWaitingConnections = kConnectionThreads / 2;
    static constexpr std::chrono::milliseconds kRequestHeadDeadline{5000};
    // The deadline of the runs started from now on.
    void setRequestHeadDeadline(std::chrono::milliseconds deadline) { m_requestHeadDeadline = deadline; }

private:
    struct Route {
        std::string pattern;
        Handler handler;
    };
    void routeRequest(const httplib::Request& request);

    std::vector<Route> m_routes;
    std::unique_ptr<platform::net::BoundedRequestServer> m_server;
    std::chrono::milliseconds m_requestHeadDeadline = kRequestHeadDeadline;
    // Runs m_server's loop; goes before m_server does.
    std::unique_ptr<platform::net::ServerLoop> m_loop;
    // The connection threads, for the server's whole life.
    std::unique_ptr<platform::OperationQueue> m_connectionThreads;
    // Ends the runs stopped with open connections, once their requests are
    // answered; goes before m_connectionThreads does.
    std::unique_ptr<platform::OperationQueue> m_retiredRuns;
    int m_port = 0;
    mutable std::mutex m_stateMutex;
    QString m_ipAddress;
    mutable std::recursive_mutex m_observersMutex;
    std::vector<IAHTTPServerObserver*> m_observers;
    std::vector<platform::ObserverToken> m_notificationTokens;
};
