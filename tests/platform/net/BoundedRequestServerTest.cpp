#include "platform/net/BoundedRequestServer.h"
#include "platform/net/LocalHttpServer.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using testing_support::sendAll;

namespace {

using namespace std::chrono_literals;

int connectTo(int port)
{
    return testing_support::connectLoopback(uint16_t(port), 30);
}

// Everything the server sends on fd until it ends the connection.
std::string readToEnd(int fd)
{
    std::string answer;
    char buffer[4096];
    ssize_t n;
    while ((n = ::recv(fd, buffer, sizeof buffer, 0)) > 0)
        answer.append(buffer, size_t(n));
    return answer;
}

// One answer on a connection kept alive: its head and the Content-Length
// bytes after it (what came before the connection ended, else).
std::string readAnswer(int fd)
{
    std::string answer;
    char buffer[4096];
    for (;;) {
        const size_t headEnd = answer.find("\r\n\r\n");
        if (headEnd != std::string::npos) {
            const size_t field = answer.find("Content-Length: ");
            const size_t length = field < headEnd ? size_t(std::atol(answer.c_str() + field + 16)) : 0;
            if (answer.size() >= headEnd + 4 + length)
                return answer;
        }
        const ssize_t n = ::recv(fd, buffer, sizeof buffer, 0);
        if (n <= 0)
            return answer;
        answer.append(buffer, size_t(n));
    }
}

bool answeredWith(const std::string& answer, const std::string& body)
{
    return answer.rfind("HTTP/1.1 200 OK\r\n", 0) == 0 && answer.find("\r\n\r\n" + body) != std::string::npos;
}

// A bounded server with connection threads enough for `limits` (twice the
// waiting connections, as the on-device proxy has), running on a loop.
struct RunningServer {
    explicit RunningServer(platform::net::RequestLimits limits) : server(limits), loop(server)
    {
        server.new_task_queue = [threads = limits.maxWaiting * 2] { return new httplib::ThreadPool(threads); };
        server.Get(R"(/item/(\d+))", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content("item " + request.matches[1].str(), "text/plain");
        });
        server.Post("/echo", [](const httplib::Request& request, httplib::Response& response) {
            response.set_content(request.body, "text/plain");
        });
        port = loop.start();
    }
    ~RunningServer() { server.dropWaitingConnections(); }

    platform::net::BoundedRequestServer server;
    platform::net::ServerLoop loop;
    int port = -1;
};

} // namespace

// Connections that send a whole request as soon as they are open are all
// answered, however many come at once and while as many others as may wait
// for a head send theirs a byte at a time: a connection is never ended
// before it had the time to send.
TEST(BoundedRequestServer, AnswersABurstOfWholeRequestsWhileOthersTrickleTheirHeads)
{
    platform::net::RequestLimits limits;
    limits.headDeadline = 1min; // the trickling heads end only when the server must make room
    limits.maxWaiting = 8;
    limits.waitingGrace = 2s;
    RunningServer running(limits);
    ASSERT_GT(running.port, 0);

    std::vector<int> tricklers;
    for (size_t i = 0; i < limits.maxWaiting; ++i) {
        tricklers.push_back(connectTo(running.port));
        ASSERT_GE(tricklers.back(), 0);
        ASSERT_TRUE(sendAll(tricklers.back(), "GET /item/0 HTTP/1.1\r\nX-Slow: "));
    }
    std::atomic<bool> trickling{true};
    std::thread trickler([&] {
        while (trickling) {
            for (const int fd : tricklers)
                ::send(fd, "s", 1, MSG_NOSIGNAL | MSG_DONTWAIT);
            std::this_thread::sleep_for(100ms); // the pace of a slow client
        }
    });

    // Twelve connections opened at once, their requests sent a moment later
    // (the server may be waiting on them by then), each whole in one write.
    constexpr int kBurst = 12;
    std::vector<std::string> answers(kBurst);
    std::latch opened(kBurst);
    std::latch go(1);
    std::vector<std::thread> clients;
    for (int i = 0; i < kBurst; ++i) {
        clients.emplace_back([&, i] {
            const int fd = connectTo(running.port);
            opened.count_down();
            go.wait();
            if (fd < 0)
                return;
            if (sendAll(fd, "GET /item/" + std::to_string(i) + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"))
                answers[size_t(i)] = readToEnd(fd);
            ::close(fd);
        });
    }
    opened.wait();
    std::this_thread::sleep_for(100ms); // well within the grace
    go.count_down();
    for (auto& client : clients)
        client.join();
    trickling = false;
    trickler.join();

    for (int i = 0; i < kBurst; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(answeredWith(answers[size_t(i)], "item " + std::to_string(i))) << answers[size_t(i)];
    }
    for (const int fd : tricklers)
        ::close(fd);
}

// Connections idle between two requests, more of them than may wait for a
// head, are not ended to make room: each one's next request is answered.
TEST(BoundedRequestServer, KeepsConnectionsIdleBetweenRequests)
{
    platform::net::RequestLimits limits;
    limits.maxWaiting = 4;
    RunningServer running(limits);
    running.server.set_keep_alive_timeout(60);
    ASSERT_GT(running.port, 0);

    constexpr int kClients = 6; // idle at once, more than maxWaiting, fewer than the threads
    std::vector<std::string> first(kClients);
    std::vector<std::string> second(kClients);
    std::latch idle(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            const int fd = connectTo(running.port);
            const std::string path = "/item/" + std::to_string(i);
            if (fd >= 0 && sendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\n\r\n"))
                first[size_t(i)] = readAnswer(fd);
            idle.arrive_and_wait();
            if (fd >= 0 && sendAll(fd, "GET " + path + " HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\n\r\n"))
                second[size_t(i)] = readToEnd(fd);
            if (fd >= 0)
                ::close(fd);
        });
    }
    for (auto& client : clients)
        client.join();

    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(answeredWith(first[size_t(i)], "item " + std::to_string(i))) << first[size_t(i)];
        EXPECT_TRUE(answeredWith(second[size_t(i)], "item " + std::to_string(i))) << second[size_t(i)];
    }
}

// A request's body has its own deadline, from the end of its head: a body
// trickled past it is not read to its end, and one that begins after the
// head's deadline but within its own is.
TEST(BoundedRequestServer, ReadsABodyWithinItsOwnDeadline)
{
    struct Case {
        const char* name;
        std::chrono::milliseconds headDeadline;
        std::chrono::milliseconds bodyDeadline;
        std::chrono::milliseconds pause; // after the head
        std::chrono::milliseconds pace;  // between the body's bytes; 0: all at once
        bool answered;
    };
    const Case cases[] = {
        {"trickled past its deadline", 1min, 500ms, 0ms, 100ms, false},
        {"begun after the head's deadline, within its own", 300ms, 1min, 600ms, 0ms, true},
    };
    const std::string body(40, 'b'); // four seconds of trickling
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        platform::net::RequestLimits limits;
        limits.headDeadline = c.headDeadline;
        limits.bodyDeadline = c.bodyDeadline;
        RunningServer running(limits);
        ASSERT_GT(running.port, 0);
        const int fd = connectTo(running.port);
        ASSERT_GE(fd, 0);
        ASSERT_TRUE(sendAll(fd, "POST /echo HTTP/1.1\r\nHost: 127.0.0.1\r\nConnection: close\r\nContent-Length: "
                                    + std::to_string(body.size()) + "\r\n\r\n"));
        std::this_thread::sleep_for(c.pause);
        if (c.pace.count() == 0) {
            EXPECT_TRUE(sendAll(fd, body));
        } else {
            // A byte at a time until all is sent or the server answers or ends.
            for (const char byte : body) {
                pollfd p{fd, POLLIN, 0};
                if (!sendAll(fd, std::string(1, byte)) || ::poll(&p, 1, int(c.pace.count())) > 0)
                    break;
            }
        }
        const std::string answer = readToEnd(fd);
        EXPECT_EQ(answeredWith(answer, body), c.answered) << answer;
        ::close(fd);
    }
}
