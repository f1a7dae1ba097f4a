#include "platform/net/LocalHttpServer.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <latch>
#include <string>
#include <thread>
#include <vector>

using platform::net::bindLocalServer;
using testing_support::rawExchange;

namespace {

// A server bound and run by a ServerLoop, answering once its loop runs.
class ListeningServer {
public:
    explicit ListeningServer(httplib::Server& server) : m_server(server), m_loop(server)
    {
        m_port = m_loop.start();
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (m_port > 0 && !m_server.is_running() && std::chrono::steady_clock::now() < deadline)
            std::this_thread::yield();
    }
    int port() const { return m_port; }
    bool running() const { return m_server.is_running(); }

private:
    httplib::Server& m_server;
    platform::net::ServerLoop m_loop;
    int m_port = -1;
};

} // namespace

// The first requests a process serves arrive together on several connection
// threads, and each gets its own answer; the request bindLocalServer answers
// from memory never reaches the server's routes. (Under ThreadSanitizer this
// is where the library's first-use tables were built by one connection
// thread and read by another.)
TEST(LocalHttpServer, AnswersABurstOfFirstRequestsWithRangesEachItsOwn)
{
    httplib::Server server;
    std::atomic<int> served{0};
    server.Get(R"(/item/(\d+))", [&](const httplib::Request& request, httplib::Response& response) {
        ++served;
        response.set_content("item " + request.matches[1].str() + " " + request.get_header_value("Range"), "text/plain");
    });
    ListeningServer listening(server);
    ASSERT_GT(listening.port(), 0);
    ASSERT_TRUE(listening.running());

    constexpr int kClients = 8;
    std::vector<std::string> answers(kClients);
    std::latch start(kClients);
    std::vector<std::thread> clients;
    for (int i = 0; i < kClients; ++i) {
        clients.emplace_back([&, i] {
            const std::string request = "GET /item/" + std::to_string(i)
                + " HTTP/1.1\r\nHost: 127.0.0.1\r\nRange: bytes=0-3, 5-\r\nConnection: close\r\n\r\n";
            start.arrive_and_wait();
            answers[size_t(i)] = rawExchange(uint16_t(listening.port()), request);
        });
    }
    for (auto& client : clients)
        client.join();

    for (int i = 0; i < kClients; ++i) {
        SCOPED_TRACE(i);
        const std::string& answer = answers[size_t(i)];
        // Two ranges: a multipart answer carrying both pieces of this item's body.
        EXPECT_EQ(answer.rfind("HTTP/1.1 206 Partial Content\r\n", 0), 0u) << answer;
        EXPECT_NE(answer.find("multipart/byteranges"), std::string::npos) << answer;
        const std::string body = "item " + std::to_string(i) + " bytes=0-3, 5-";
        EXPECT_NE(answer.find("\r\n\r\n" + body.substr(0, 4) + "\r\n"), std::string::npos) << answer;
        EXPECT_NE(answer.find("\r\n\r\n" + body.substr(5) + "\r\n"), std::string::npos) << answer;
    }
    EXPECT_EQ(served.load(), kClients);
}

// Binding answers the port, or -1 when the address cannot be had.
TEST(LocalHttpServer, AnswersThePortOrMinusOneWhenItCannotBind)
{
    httplib::Server first;
    ListeningServer listening(first);
    ASSERT_GT(listening.port(), 0);

    struct Case {
        const char* name;
        int port; // -1: the port the first server holds
        bool binds;
    };
    const Case cases[] = {
        {"any free port", 0, true},
        {"a port another server listens on", -1, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        httplib::Server second;
        const int port = c.port < 0 ? listening.port() : c.port;
        const int bound = bindLocalServer(second, "127.0.0.1", port);
        if (c.binds) {
            EXPECT_GT(bound, 0);
            EXPECT_NE(bound, listening.port());
        } else {
            EXPECT_EQ(bound, -1);
        }
    }
}
