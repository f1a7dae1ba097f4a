// Exits like the client's main while three requests wait for a server on
// 127.0.0.1 that takes their connections and never answers: one started
// asynchronously on the shared queue, one in a request queue, and one item
// of the request engine running synchronously on the engine's worker.
// Once the server holds all three, the loops stop in the shutdown order the
// client uses at exit and main returns (the application and every static
// object are destroyed). Exit status 0 when all of that happened; a report
// of the address sanitizer (a leak included) turns it into a failure.
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Shutdown.h"

#include <QApplication>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <string>
#include <vector>

namespace {

// Accepts connections on 127.0.0.1 and reads what comes, never writing a
// byte. The connections stay open until the server is destroyed.
class SilentServer {
public:
    SilentServer()
    {
        m_listenFd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof address;
        if (m_listenFd < 0 || ::bind(m_listenFd, reinterpret_cast<sockaddr*>(&address), length) != 0
            || ::listen(m_listenFd, 16) != 0
            || ::getsockname(m_listenFd, reinterpret_cast<sockaddr*>(&address), &length) != 0)
            return;
        m_port = ntohs(address.sin_port);
    }
    ~SilentServer()
    {
        for (int fd : m_connections)
            ::close(fd);
        if (m_listenFd >= 0)
            ::close(m_listenFd);
    }
    SilentServer(const SilentServer&) = delete;
    SilentServer& operator=(const SilentServer&) = delete;

    bool listening() const { return m_port != 0; }
    QUrl url(const char* path) const
    {
        return QUrl(QStringLiteral("http://127.0.0.1:%1%2").arg(m_port).arg(QLatin1String(path)));
    }

    // Takes connections and their bytes while the main thread's posted work
    // runs, until `count` request heads have come in or the deadline passed.
    bool waitForRequestHeads(int count, std::chrono::seconds timeout)
    {
        const auto deadline = std::chrono::steady_clock::now() + timeout;
        while (headsReceived() < count) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            platform::mainthread::drain();
            std::vector<pollfd> watched{{m_listenFd, POLLIN, 0}};
            for (int fd : m_connections)
                watched.push_back({fd, POLLIN, 0});
            ::poll(watched.data(), watched.size(), 20);
            for (int fd; (fd = ::accept4(m_listenFd, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK)) >= 0;) {
                m_connections.push_back(fd);
                m_received.emplace_back();
            }
            for (std::size_t i = 0; i < m_connections.size(); ++i) {
                char buffer[4096];
                for (ssize_t n; (n = ::read(m_connections[i], buffer, sizeof buffer)) > 0;)
                    m_received[i].append(buffer, std::size_t(n));
            }
        }
        return true;
    }

private:
    int headsReceived() const
    {
        int heads = 0;
        for (const std::string& bytes : m_received)
            heads += bytes.find("\r\n\r\n") != std::string::npos;
        return heads;
    }

    int m_listenFd = -1;
    uint16_t m_port = 0;
    std::vector<int> m_connections;
    std::vector<std::string> m_received;
};

int fail(const char* why)
{
    std::fprintf(stderr, "exit_with_requests_in_flight: %s\n", why);
    return 1;
}

} // namespace

int main(int argc, char** argv)
{
    QApplication app(argc, argv);
    QTemporaryDir home;
    platform::folders::setHome(home.path());
    SilentServer server;
    if (!server.listening())
        return fail("no listening socket on 127.0.0.1");

    // Far longer than the test may take: only a shutdown that ends the
    // requests lets the program exit in time.
    constexpr int kWaitSeconds = 600;

    auto alone = NimbHTTPRequest::requestWithURL(server.url("/shared-queue"));
    alone->setTimeOutSeconds(kWaitSeconds);
    alone->setCompletionBlock([] {});
    alone->setFailedBlock([] {});
    alone->startAsynchronous();

    auto queue = NimbNetworkQueue::queue();
    auto queued = NimbHTTPRequest::requestWithURL(server.url("/request-queue"));
    queued->setTimeOutSeconds(kWaitSeconds);
    queue->addOperation(queued);
    queue->go();

    auto item = RequestItem::requestItemWithOwner(RequestOwner(&app));
    const int engineRequest = NetRequestManager::sharedManager().sendRequestWithRequestItem(
        item,
        [url = server.url("/engine").toString()](DataCenter&, RequestItem& copy) {
            copy.setDefaultResponseSettingWithNotifyName(QStringLiteral("ExitWithRequestsInFlightAnswer"), {}, {});
            copy.finalUrl = url;
            copy.timeOutSeconds = kWaitSeconds;
            return true;
        },
        {});
    if (engineRequest == 0)
        return fail("the request engine refused the item");

    if (!server.waitForRequestHeads(3, std::chrono::seconds(30)))
        return fail("the three requests did not reach the server");
    if (alone->isFinished() || queued->isFinished() || NetRequestManager::sharedManager().requestArrayCount() != 1)
        return fail("a request ended before the exit");

    // As the client's main ends: its loops and worker threads stop in their
    // order while the application and every static object still exist.
    platform::shutdown::runAll(platform::shutdown::Network);
    // The engine's workers were stopped with the queues, not left running
    // their request while the singletons and the statics go.
    auto& engine = NetRequestManager::sharedManager();
    if (engine.getCurrentNetRequestCount() != 0 || engine.requestArrayCount() != 0)
        return fail("the request engine still runs its request after the shutdown order");
    // Then the singletons and the services root go, the engine with them;
    // the requests and the queue are let go of after that.
    platform::shutdown::runAll();
    return 0;
}
