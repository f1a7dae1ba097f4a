// The test servers themselves: the scripted server and the sample service
// answer over real sockets on 127.0.0.1; the sample service stopped and
// started again on its port, many times, answers each time; its segment
// gate holds video segments' answers while closed.
#include "SampleService.h"
#include "driver/Waits.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <future>
#include <thread>

using testing_support::rawExchange;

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

    std::string a = rawExchange(server.port(), "POST /a?x=1 HTTP/1.1\r\nHost: h\r\nContent-Length: 3\r\nConnection: close\r\n\r\nabc");
    EXPECT_NE(a.find("HTTP/1.1 200 OK"), std::string::npos);
    EXPECT_NE(a.find("Content-Length: 5"), std::string::npos);
    EXPECT_EQ(a.substr(a.size() - 5), "hello");

    std::string b = rawExchange(server.port(), "GET /b HTTP/1.1\r\nHost: h\r\n\r\n");
    EXPECT_NE(b.find("Content-Length: 10"), std::string::npos);
    EXPECT_EQ(b.substr(b.size() - 4), "0123");

    EXPECT_EQ(rawExchange(server.port(), "GET /c HTTP/1.1\r\nHost: h\r\n\r\n"), "");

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
    std::string pong = rawExchange(uint16_t(service.port()), "GET /ping HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_NE(pong.find("pong"), std::string::npos);
    std::string fixture =
        rawExchange(uint16_t(service.port()), "GET /static/hello.json HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_NE(fixture.find("\"sample\": true"), std::string::npos);
    std::string escape = rawExchange(uint16_t(service.port()),
                                  "GET /static/../../CMakeLists.txt HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_EQ(escape.find("add_executable"), std::string::npos);
    std::string address = rawExchange(uint16_t(service.port()), "GET /ip HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
    EXPECT_NE(address.find("\r\n\r\n127.0.0.1\n"), std::string::npos);
    service.stop();
}

// The service stopped and started again on its port, round after round as
// the outage tests do, while a client keeps asking over new and kept
// connections: each round listens on that port again and answers, and a
// request caught by a stop ends answered or refused.
TEST(SampleService, StoppedAndStartedAgainOnItsPortAnswersEveryRound)
{
    sample::SampleService service;
    ASSERT_TRUE(service.start(0));
    const auto port = uint16_t(service.port());
    std::atomic<bool> done{false};
    std::atomic<int> answered{0};
    std::thread client([&] {
        // A kept connection (every 25th) stays open until the service lets
        // it go, at its idle time or at a stop, which waits for it; a closed
        // one ends with its answer.
        const std::string closed = "GET /ping HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n";
        const std::string kept = "GET /ping HTTP/1.1\r\nHost: h\r\n\r\n";
        for (int n = 1; !done; ++n)
            if (rawExchange(port, n % 25 ? closed : kept).find("pong") != std::string::npos)
                ++answered;
    });
    struct Joined {
        std::atomic<bool>& done;
        std::thread& client;
        ~Joined()
        {
            done = true;
            client.join();
        }
    } joined{done, client};
    for (int round = 0; round < 200; ++round) {
        service.stop();
        ASSERT_TRUE(service.start(port)) << "round " << round;
        ASSERT_EQ(service.port(), port);
        const std::string pong =
            rawExchange(port, "GET /ping HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
        ASSERT_NE(pong.find("pong"), std::string::npos) << "round " << round;
    }
    EXPECT_GT(answered, 0);
}

namespace {

std::string serversGet(uint16_t port, const std::string& target)
{
    return rawExchange(port, "GET " + target + " HTTP/1.1\r\nHost: h\r\nConnection: close\r\n\r\n");
}

std::string serversSetGate(uint16_t port, bool closed)
{
    return rawExchange(port, std::string("POST /sample/segment-gate?closed=") + (closed ? "1" : "0")
                                 + " HTTP/1.1\r\nHost: h\r\nContent-Length: 0\r\nConnection: close\r\n\r\n");
}

// Whether the gate says this many answers wait at it, within ten seconds.
bool serversWaitingAtTheGate(uint16_t port, int count)
{
    const std::string expected = "\"waiting\": " + std::to_string(count) + "}";
    return display::waitUntil([&] { return serversGet(port, "/sample/segment-gate").find(expected) != std::string::npos; },
                              10, 10);
}

bool serversAnswered(const std::string& answer)
{
    return answer.starts_with("HTTP/1.1 200 OK") && answer.find("\r\n\r\n") + 4 < answer.size();
}

} // namespace

// The segment gate, closed: a video segment's answer waits (a playlist's,
// an MP4 file's and a live playlist's do not) until the gate opens, and
// comes whole then; a bad control is refused. A stop with a segment held
// ends without waiting for the gate, the held answer let go.
TEST(SampleService, SegmentGateHoldsSegmentsUntilOpenedOrStopped)
{
    sample::SampleService service;
    ASSERT_TRUE(service.start(0));
    const auto port = uint16_t(service.port());
    EXPECT_NE(serversSetGate(port, true).find("{\"closed\": true, \"waiting\": 0}"), std::string::npos);
    EXPECT_NE(rawExchange(port, "POST /sample/segment-gate?closed=yes HTTP/1.1\r\nHost: h\r\nContent-Length: "
                                "0\r\nConnection: close\r\n\r\n")
                  .find("HTTP/1.1 400"),
              std::string::npos);

    auto segment = std::async(std::launch::async, [port] { return serversGet(port, "/videos/2001/nor0.ts"); });
    ASSERT_TRUE(serversWaitingAtTheGate(port, 1)) << "the segment was not held";
    EXPECT_TRUE(serversAnswered(serversGet(port, "/videos/2001/nor.m3u8")));
    EXPECT_TRUE(serversAnswered(serversGet(port, "/videos/1/whole.mp4")));
    EXPECT_TRUE(serversAnswered(serversGet(port, "/live/11/nor.m3u8")));
    EXPECT_EQ(segment.wait_for(std::chrono::seconds(0)), std::future_status::timeout)
        << "the segment was answered through the closed gate";
    EXPECT_NE(serversSetGate(port, false).find("\"closed\": false"), std::string::npos);
    const std::string released = segment.get();
    EXPECT_TRUE(serversAnswered(released)) << released.substr(0, 200);
    EXPECT_NE(released.find("video/mp2t"), std::string::npos);
    EXPECT_TRUE(serversAnswered(serversGet(port, "/videos/2001/nor1.ts")));

    // Closed again, a segment held, and the service stopped.
    serversSetGate(port, true);
    auto held = std::async(std::launch::async, [port] { return serversGet(port, "/videos/2001/nor2.ts"); });
    ASSERT_TRUE(serversWaitingAtTheGate(port, 1)) << "the segment was not held";
    auto stopped = std::async(std::launch::async, [&service] { service.stop(); });
    ASSERT_EQ(stopped.wait_for(std::chrono::seconds(20)), std::future_status::ready)
        << "the stop waited for the held segment";
    held.get();

    // Started again, its gate is open.
    ASSERT_TRUE(service.start(port));
    EXPECT_TRUE(serversAnswered(serversGet(port, "/videos/2001/nor3.ts")));
}
