#include "modules/VideoStreaming/IAHTTPServer.h"
#include "modules/VideoStreaming/NetworkInterfaces.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>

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
