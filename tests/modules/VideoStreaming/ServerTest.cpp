#include "modules/VideoStreaming/IAHTTPServer.h"
#include "modules/VideoStreaming/NetworkInterfaces.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <iterator>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

TEST(NetworkInterfaces, ReadsTheLoopbackAddressAndAlwaysGivesAText)
{
    EXPECT_EQ(NetworkInterfaces::interfaceAddress(AF_INET, QStringLiteral("lo")), QStringLiteral("127.0.0.1"));
    EXPECT_TRUE(NetworkInterfaces::interfaceAddress(AF_INET, QStringLiteral("no-such-interface")).isNull());
    EXPECT_FALSE(NetworkInterfaces::wifiIPAddress().isEmpty());
}

TEST(IAHTTPServer, ListensOnTheLoopbackAndTellsItsObserversOfEachRequest)
{
    struct Observer : IAHTTPServerObserver {
        std::vector<std::string> paths;
        bool answersReceivedRequest() const override { return true; }
        void httpServerReceivedRequest(IAHTTPServer&, const QString&, const QString& path, const QVariantMap&) override
        {
            paths.push_back(path.toStdString());
        }
    } observer;
    IAHTTPServer server;
    server.get("/answered", [](const httplib::Request&, httplib::Response& res) { res.set_content("yes", "text/plain"); });
    server.get("/silent", [](const httplib::Request&, httplib::Response&) {});
    server.addObserver(&observer);
    server.addObserver(&observer);
    EXPECT_TRUE(server.containsObserver(&observer));
    EXPECT_FALSE(server.containsObserver(nullptr));
    ASSERT_TRUE(server.start());
    EXPECT_EQ(server.ipAddress(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(server.serverURL(), QStringLiteral("http://127.0.0.1:%1").arg(server.listeningPort()));

    httplib::Client client(server.serverURL().toStdString());
    auto answered = client.Get("/answered");
    ASSERT_TRUE(answered);
    EXPECT_EQ(answered->status, 200);
    EXPECT_EQ(answered->get_header_value("IAHTTPServer"), "HTTPServer/1.0");
    auto silent = client.Get("/silent");
    ASSERT_TRUE(silent);
    EXPECT_EQ(silent->status, 404) << "a route that answers nothing leaves a 404";
    EXPECT_EQ(observer.paths, (std::vector<std::string>{"/answered", "/silent"})) << "told once each";

    server.removeObserver(&observer);
    EXPECT_FALSE(server.containsObserver(&observer));
    server.stop();
    EXPECT_FALSE(server.isRunning());
    EXPECT_TRUE(server.ipAddress().isNull());
}

namespace {

// Runs fn on the calling thread while a watchdog waits. A call that has not
// returned within 10 s fails the test and ends the program, as the stuck
// thread can neither be joined nor left behind.
void mustReturn(const std::string& what, const std::function<void()>& fn)
{
    std::mutex mutex;
    std::condition_variable changed;
    bool returned = false;
    std::thread watchdog([&] {
        std::unique_lock lock(mutex);
        if (!changed.wait_for(lock, std::chrono::seconds(10), [&] { return returned; })) {
            ADD_FAILURE() << what << " did not return";
            std::fflush(nullptr);
            std::_Exit(1);
        }
    });
    fn();
    {
        std::lock_guard lock(mutex);
        returned = true;
    }
    changed.notify_all();
    watchdog.join();
}

int openDescriptors()
{
    return int(std::distance(std::filesystem::directory_iterator("/proc/self/fd"), {}));
}

} // namespace

// The server's loop runs on a thread that start() launches and does not wait
// for: stop() must return whether the loop has not run yet, is starting, or
// has served, and leave no socket open behind it.
TEST(IAHTTPServer, StopReturnsWhateverTheMomentItComes)
{
    enum class Moment { BeforeTheLoopRuns, WhileItStarts, AfterItAnswered };
    struct Case {
        const char* name;
        Moment moment;
    };
    const Case cases[] = {
        {"on the starting thread right after start", Moment::BeforeTheLoopRuns},
        {"from another thread the moment start returns", Moment::WhileItStarts},
        {"after the server answered a request", Moment::AfterItAnswered},
    };
    constexpr int kRounds = 10;
    const int descriptors = openDescriptors();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        for (int round = 0; round < kRounds; ++round) {
            IAHTTPServer server;
            server.get("/ping", [](const httplib::Request&, httplib::Response& res) { res.set_content("pong", "text/plain"); });
            mustReturn(std::string(c.name) + ": start and stop", [&] {
                switch (c.moment) {
                case Moment::BeforeTheLoopRuns:
                    ASSERT_TRUE(server.start());
                    server.stop();
                    break;
                case Moment::WhileItStarts: {
                    std::atomic<bool> started{false};
                    // Waits without sleeping, to stop as close to start's return as it can.
                    std::thread stopper([&] {
                        while (!started.load(std::memory_order_acquire))
                            std::this_thread::yield();
                        server.stop();
                    });
                    const bool ok = server.start();
                    started.store(true, std::memory_order_release);
                    stopper.join();
                    ASSERT_TRUE(ok);
                    break;
                }
                case Moment::AfterItAnswered: {
                    ASSERT_TRUE(server.start());
                    httplib::Client client(server.serverURL().toStdString());
                    auto answer = client.Get("/ping");
                    ASSERT_TRUE(answer);
                    EXPECT_EQ(answer->body, "pong");
                    server.stop();
                    break;
                }
                }
            });
            EXPECT_FALSE(server.isRunning());
            EXPECT_EQ(server.listeningPort(), 0);
        }
    }
    EXPECT_EQ(openDescriptors(), descriptors) << "a stopped server left descriptors open";
}

namespace {

// A client socket connected to the server on 127.0.0.1; -1 when it cannot.
int connectToServer(const IAHTTPServer& server)
{
    return testing_support::connectLoopback(uint16_t(server.listeningPort()), 30);
}

// The status of the answer read from fd (0 when the connection ended first).
int answerStatus(int fd)
{
    std::string answer;
    char buffer[4096];
    while (answer.find("\r\n") == std::string::npos) {
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return 0;
        answer.append(buffer, size_t(n));
    }
    return std::atoi(answer.c_str() + answer.find(' ') + 1);
}

// Whether the server ended the connection: the end read, or a reset.
bool serverEnded(int fd, int waitMs)
{
    pollfd p{fd, POLLIN, 0};
    if (::poll(&p, 1, waitMs) <= 0)
        return false;
    char byte;
    return ::recv(fd, &byte, 1, MSG_DONTWAIT) <= 0;
}

std::string headWithFields(size_t fields, size_t valueLength)
{
    std::string head = "GET /answered HTTP/1.1\r\nHost: 127.0.0.1\r\n";
    for (size_t i = 1; i < fields; ++i)
        head += "X-Field-" + std::to_string(i) + ": " + std::string(valueLength, 'v') + "\r\n";
    return head + "\r\n";
}

struct AnsweringServer {
    explicit AnsweringServer(std::chrono::milliseconds headDeadline = IAHTTPServer::kRequestHeadDeadline)
    {
        server.get("/answered", [](const httplib::Request&, httplib::Response& res) { res.set_content("yes", "text/plain"); });
        server.setRequestHeadDeadline(headDeadline);
        started = server.start();
    }
    // A client connected that has sent the start of a head that never ends.
    int slowClient() const
    {
        const int fd = connectToServer(server);
        if (fd >= 0 && !testing_support::sendAll(fd, "GET /answered HTTP/1.1\r\nX-Slow: ")) {
            ::close(fd);
            return -1;
        }
        return fd;
    }
    IAHTTPServer server;
    bool started = false;
};

} // namespace

// The head of a request (its line and fields) is at most 32 KiB with at most
// 100 fields; one over either is answered 431, and one that never ends is
// cut where the bound falls instead of kept for ever.
TEST(IAHTTPServer, RequestHeadsAreBoundedInSizeAndInFields)
{
    AnsweringServer answering;
    ASSERT_TRUE(answering.started);
    struct Case {
        const char* name;
        std::string head;
        int status;
    };
    const Case cases[] = {
        {"100 fields", headWithFields(100, 8), 200},
        {"101 fields", headWithFields(101, 8), 431},
        {"30 KiB", headWithFields(6, 6000), 200},
        {"36 KiB", headWithFields(7, 6000), 431},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int fd = connectToServer(answering.server);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(testing_support::sendAll(fd, c.head));
        EXPECT_EQ(answerStatus(fd), c.status);
        ::close(fd);
    }

    // Fields for ever: the server ends the connection long before a few MiB.
    const int fd = connectToServer(answering.server);
    ASSERT_GE(fd, 0);
    ASSERT_TRUE(testing_support::sendAll(fd, "GET /answered HTTP/1.1\r\n"));
    const std::string field = "X-Again: " + std::string(88, 'a') + "\r\n";
    std::string block;
    while (block.size() < 64 * 1024)
        block += field;
    size_t sent = 0;
    while (sent < 64u * 1024 * 1024 && testing_support::sendAll(fd, block))
        sent += block.size();
    EXPECT_LT(sent, 16u * 1024 * 1024) << "the server kept taking fields";
    ::close(fd);
    answering.server.stop();
}

// A head sent a byte at a time is refused at its deadline, however short
// the silences between the bytes.
TEST(IAHTTPServer, AHeadTrickledAByteAtATimeEndsAtItsDeadline)
{
    AnsweringServer answering(std::chrono::milliseconds(1000));
    ASSERT_TRUE(answering.started);
    const int fd = answering.slowClient();
    ASSERT_GE(fd, 0);
    // A byte each tenth of a second, until the server ends the connection
    // (or for 30 s, five times the library's own time-out for one read).
    bool ended = false;
    for (int i = 0; i < 300 && !ended; ++i)
        ended = !testing_support::sendAll(fd, "s") || serverEnded(fd, 100);
    EXPECT_TRUE(ended) << "the head was still being read";
    ::close(fd);
    answering.server.stop();
}

// Clients that never finish a request, more of them than the server has
// connection threads, leave a complete request answered.
TEST(IAHTTPServer, ClientsThatNeverFinishARequestLeaveThreadsForCompleteOnes)
{
    AnsweringServer answering(std::chrono::minutes(5));
    ASSERT_TRUE(answering.started);
    std::vector<int> slow;
    for (int i = 0; i < IAHTTPServer::kConnectionThreads + 8; ++i) {
        slow.push_back(answering.slowClient());
        ASSERT_GE(slow.back(), 0);
    }
    std::atomic<bool> trickling{true};
    std::thread trickler([&] {
        while (trickling) {
            for (const int fd : slow)
                ::send(fd, "s", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(std::chrono::milliseconds(100)); // the pace of a slow client
        }
    });

    httplib::Client client(answering.server.serverURL().toStdString());
    client.set_read_timeout(30, 0);
    const auto answered = client.Get("/answered");
    trickling = false;
    trickler.join();
    ASSERT_TRUE(answered) << "the request was never read";
    EXPECT_EQ(answered->status, 200);
    for (const int fd : slow)
        ::close(fd);
    answering.server.stop();
}
