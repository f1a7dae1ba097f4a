// The test servers themselves: the scripted server and the sample service
// answer over real sockets on 127.0.0.1.
#include "SampleService.h"
#include "support/ScriptedHttpServer.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <gtest/gtest.h>

namespace {
// One raw exchange: sends `request`, returns everything until the peer closes.
std::string exchange(uint16_t port, const std::string& request)
{
    int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in addr{};
    addr.sin_family = AF_INET;
    addr.sin_port = htons(port);
    addr.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    if (::connect(fd, reinterpret_cast<sockaddr*>(&addr), sizeof addr) != 0) {
        ::close(fd);
        return {};
    }
    ::send(fd, request.data(), request.size(), MSG_NOSIGNAL);
    std::string out;
    char buf[4096];
    ssize_t n;
    while ((n = ::recv(fd, buf, sizeof buf, 0)) > 0)
        out.append(buf, size_t(n));
    ::close(fd);
    return out;
}
} // namespace

TEST(ScriptedHttpServer, AnswersScriptedResponsesAndRecordsRequests)
{
    testing_support::ScriptedHttpServer server;
    testing_support::ScriptedResponse ok;
    ok.headers = {{"X-Test", "1"}};
    ok.body = "hello";
    server.enqueue(ok);
    testing_support::ScriptedResponse cut;
    cut.body = "0123456789";
    cut.cutBodyAfter = 4;
    server.enqueue(cut);
    testing_support::ScriptedResponse drop;
    drop.dropConnection = true;
    server.enqueue(drop);

    std::string a = exchange(server.port(), "POST /a?x=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");
    EXPECT_NE(a.find("HTTP/1.1 200 OK"), std::string::npos);
    EXPECT_NE(a.find("Content-Length: 5"), std::string::npos);
    EXPECT_EQ(a.substr(a.size() - 5), "hello");

    std::string b = exchange(server.port(), "GET /b HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_NE(b.find("Content-Length: 10"), std::string::npos);
    EXPECT_EQ(b.substr(b.size() - 4), "0123");

    EXPECT_EQ(exchange(server.port(), "GET /c HTTP/1.1\r\nHost: h\r\n\r\n"), "");

    auto reqs = server.requests();
    ASSERT_EQ(reqs.size(), 3u);
    EXPECT_EQ(reqs[0].method, "POST");
    EXPECT_EQ(reqs[0].target, "/a?x=1");
    EXPECT_EQ(reqs[0].body, "abc");
    EXPECT_EQ(reqs[0].header("content-length"), "3");
}

TEST(SampleService, ServesFixturesOnLoopback)
{
    sample::SampleService service;
    ASSERT_TRUE(service.start(0));
    EXPECT_GT(service.port(), 0);
    std::string pong = exchange(uint16_t(service.port()), "GET /ping HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_NE(pong.find("pong"), std::string::npos);
    std::string fixture =
        exchange(uint16_t(service.port()), "GET /static/hello.json HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_NE(fixture.find("\"sample\": true"), std::string::npos);
    std::string escape = exchange(uint16_t(service.port()),
                                  "GET /static/../../CMakeLists.txt HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(escape.find("add_executable"), std::string::npos);
    std::string address = exchange(uint16_t(service.port()), "GET /ip HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_NE(address.find("\r\n\r\n127.0.0.1\n"), std::string::npos);
    service.stop();
}
