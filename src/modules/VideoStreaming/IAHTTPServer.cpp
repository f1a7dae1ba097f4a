/*
 * Runs an HTTP server on the loopback address in separate runs, each with its own server and loop,
 * while the routes, observers and connection threads last across them. start builds a run from the
 * stored routes; a request then passes through routeRequest, which tells the observers, before its
 * handler answers. stop ends the run and waits for it, whereas stopKeepingConnections hands it to
 * m_retiredRuns and returns, so that a new run can start meanwhile. In both cases the loop must go
 * before the server it refers to.
 */
#include "modules/VideoStreaming/IAHTTPServer.h"
#include "modules/VideoStreaming/Logging.h"

#include "platform/foundation/OperationQueue.h"
#include "platform/net/BoundedRequestServer.h"
#include "platform/net/LocalHttpServer.h"
#include "platform/net/NetworkMonitor.h"

#include <httplib.h>

#include <algorithm>
#include <condition_variable>
#include <mutex>

namespace {

// Hands one run's connections to the server's lasting connection threads;
// its shutdown (at the end of the run's loop) waits for that run's
// connections only.
class ConnectionQueue final : public httplib::TaskQueue {
public:
    explicit ConnectionQueue(platform::OperationQueue& threads) : m_threads(threads) {}

    void enqueue(std::function<void()> fn) override
    {
        {
            // Counted before it is handed over, so shutdown also waits for a connection that no
            // thread has picked up yet.
            std::lock_guard lock(m_state->mutex);
            ++m_state->pending;
        }
        // The task holds the state by shared pointer: shutdown may return, and the queue be
        // destroyed, while the last task is still letting go of the mutex.
        m_threads.addOperation([state = m_state, fn = std::move(fn)] {
            fn();
            std::lock_guard lock(state->mutex);
            if (--state->pending == 0)
                state->ended.notify_all();
        });
    }

    void shutdown() override
    {
        std::unique_lock lock(m_state->mutex);
        m_state->ended.wait(lock, [&] { return m_state->pending == 0; });
    }

private:
    struct State {
        std::mutex mutex;
        std::condition_variable ended;
        int pending = 0;
    };
    platform::OperationQueue& m_threads;
    std::shared_ptr<State> m_state = std::make_shared<State>();
};

} // namespace

std::unique_ptr<IAHTTPServer> IAHTTPServer::httpServer()
{
    return std::make_unique<IAHTTPServer>();
}

IAHTTPServer::IAHTTPServer()
    : m_connectionThreads(std::make_unique<platform::OperationQueue>(kConnectionThreads)),
      m_retiredRuns(std::make_unique<platform::OperationQueue>(1))
{
}

IAHTTPServer::~IAHTTPServer()
{
    // Ends the current run and waits for the retired ones before the members they use are
    // destroyed. Handlers capture this, so no request may outlast it.
    stop();
}

void IAHTTPServer::get(const std::string& pattern, Handler handler)
{
    // Only stored here: start copies the routes into the new server, so one added during a run
    // takes effect at the next start.
    m_routes.push_back({pattern, std::move(handler)});
}

QString IAHTTPServer::currentAddress()
{
    return QStringLiteral("127.0.0.1");
}

bool IAHTTPServer::start(QString* error)
{
    // A second start leaves the run and its port as they are.
    if (isRunning())
        return true;
    platform::net::RequestLimits limits;
    limits.headDeadline = m_requestHeadDeadline;
    limits.maxWaiting = kWaitingConnections;
    auto server = std::make_unique<platform::net::BoundedRequestServer>(limits);
    // httplib asks for a queue once per run and deletes it afterwards; the threads behind it
    // belong to m_connectionThreads and stay.
    server->new_task_queue = [threads = m_connectionThreads.get()] { return new ConnectionQueue(*threads); };
    // An idle kept-alive connection holds a pool thread and delays stop:
    // the player reconnects cheaply over the loopback.
    server->set_keep_alive_timeout(1);
    // The player asks with GET alone: a request body has no use here.
    server->set_payload_max_length(64 * 1024);
    server->set_pre_routing_handler([this](const httplib::Request& request, httplib::Response&) {
        routeRequest(request);
        // Unhandled lets httplib go on to the routes; the observers only listen and cannot answer
        // here.
        return httplib::Server::HandlerResponse::Unhandled;
    });
    server->set_post_routing_handler([](const httplib::Request&, httplib::Response& response) {
        response.set_header("IAHTTPServer", "HTTPServer/1.0");
    });
    for (const Route& route : m_routes) {
        server->Get(route.pattern, [handler = route.handler](const httplib::Request& request,
                                                             httplib::Response& response) {
            handler(request, response);
            // A route that answered nothing leaves the request to the
            // server's 404, as for a path no route matches.
            if (response.status == -1 && response.body.empty() && response.headers.empty())
                response.status = 404;
        });
    }
    // Loopback only, with no Nagle delay and a backlog for bursts of connects.
    auto loop = std::make_unique<platform::net::ServerLoop>(*server);
    const int port = loop->start();
    // On failure the members are still untouched: the local loop and server are destroyed on
    // return, the loop first, and isRunning stays false.
    if (port <= 0) {
        if (error)
            *error = QStringLiteral("The local server could not listen on 127.0.0.1");
        std::lock_guard lock(m_stateMutex);
        m_ipAddress = QString();
        return false;
    }
    m_server = std::move(server);
    m_loop = std::move(loop);
    m_port = port;
    qCDebug(lcStreaming) << "local server listening on port" << port;
    {
        std::lock_guard lock(m_stateMutex);
        m_ipAddress = currentAddress();
    }
    auto& centre = platform::NotificationCenter::defaultCenter();
    m_notificationTokens.clear();
    for (const QString& name : {QString::fromLatin1(platform::kNetworkReachabilityChangedNotification),
                               QStringLiteral("UIApplicationWillEnterForegroundNotification"),
                               QStringLiteral("UIApplicationDidBecomeActiveNotification")})
        m_notificationTokens.push_back(centre.addObserver(name, nullptr, [this](const auto&) { reachabilityChanged(); }));
    return true;
}

void IAHTTPServer::stop()
{
    m_notificationTokens.clear();
    {
        std::lock_guard lock(m_stateMutex);
        m_ipAddress = QString();
    }
    if (m_server) {
        // Nothing of a request that is not in yet holds the stop.
        m_server->dropWaitingConnections();
        // Ends the loop while the server it refers to still exists.
        m_loop.reset();
        m_server.reset();
        m_port = 0;
    }
    // Stands outside the condition because retired runs may still be finishing when there is no
    // current one.
    m_retiredRuns->waitUntilAllOperationsAreFinished();
}

void IAHTTPServer::stopKeepingConnections()
{
    m_notificationTokens.clear();
    {
        std::lock_guard lock(m_stateMutex);
        m_ipAddress = QString();
    }
    if (!m_server)
        return;
    // No connection is taken from now on; the loop's join, which waits for
    // the run's requests, and the run's server go to the retiring thread.
    m_loop->shutdownListening();
    // Members are destroyed in reverse order, which would end the server before its loop; the task
    // below therefore resets them explicitly, loop first.
    struct Run {
        std::unique_ptr<platform::net::ServerLoop> loop;
        std::unique_ptr<httplib::Server> server;
    };
    // Moving both out makes isRunning false at once, so start can build a new run while this one
    // finishes. The shared pointer makes the task copyable, as a std::function needs.
    auto run = std::make_shared<Run>(Run{std::move(m_loop), std::move(m_server)});
    m_retiredRuns->addOperation([run] {
        run->loop.reset();
        run->server.reset();
    });
    m_port = 0;
    qCDebug(lcStreaming) << "local server stopped, open connections kept";
}

bool IAHTTPServer::isRunning() const
{
    return m_server != nullptr;
}

int IAHTTPServer::listeningPort() const
{
    // 0 while stopped.
    return m_port;
}

QString IAHTTPServer::ipAddress() const
{
    std::lock_guard lock(m_stateMutex);
    return m_ipAddress;
}

QString IAHTTPServer::serverURL() const
{
    if (m_port == 80)
        return QStringLiteral("http://%1").arg(currentAddress());
    return QStringLiteral("http://%1:%2").arg(currentAddress()).arg(m_port);
}

void IAHTTPServer::reachabilityChanged()
{
    const QString address = currentAddress();
    {
        std::lock_guard lock(m_stateMutex);
        // Observers hear only of an address that differs from the stored one. The lock ends before
        // they are called, so that they can call ipAddress without blocking on it.
        if (address == m_ipAddress)
            return;
        m_ipAddress = address;
    }
    eachObserver([&](IAHTTPServerObserver& o) {
        if (o.answersIpChanged())
            o.httpServerIpChanged(*this, address);
        return true;
    });
}

void IAHTTPServer::routeRequest(const httplib::Request& request)
{
    QVariantMap parameters;
    // A name given twice keeps its last value: "a=1&a=2" arrives as "2".
    for (const auto& [name, value] : request.params)
        parameters.insert(QString::fromStdString(name), QString::fromStdString(value));
    const QString method = QString::fromStdString(request.method);
    const QString path = QString::fromStdString(request.path);
    eachObserver([&](IAHTTPServerObserver& o) {
        if (o.answersReceivedRequest())
            o.httpServerReceivedRequest(*this, method, path, parameters);
        return true;
    });
}

void IAHTTPServer::addObserver(IAHTTPServerObserver* observer)
{
    if (!observer)
        return;
    std::lock_guard lock(m_observersMutex);
    // An observer is listed once however often it is added, so one removal is enough.
    if (std::find(m_observers.begin(), m_observers.end(), observer) == m_observers.end())
        m_observers.push_back(observer);
}

void IAHTTPServer::removeObserver(IAHTTPServerObserver* observer)
{
    if (!observer)
        return;
    // Waits while another thread is calling observers. Once this returns outside an observer call,
    // no call to the observer is running and none will start, so it can be destroyed.
    std::lock_guard lock(m_observersMutex);
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), observer), m_observers.end());
}

bool IAHTTPServer::containsObserver(IAHTTPServerObserver* observer) const
{
    if (!observer)
        return false;
    std::lock_guard lock(m_observersMutex);
    return std::find(m_observers.begin(), m_observers.end(), observer) != m_observers.end();
}

void IAHTTPServer::eachObserver(const std::function<bool(IAHTTPServerObserver&)>& fn) const
{
    std::lock_guard lock(m_observersMutex);
    // The mutex is recursive, so an observer may add or remove observers from within its call; the
    // copy keeps such a change from disturbing this loop.
    const auto snapshot = m_observers;
    for (IAHTTPServerObserver* o : snapshot)
        if (!fn(*o))
            break;
}
