#include "modules/VideoStreaming/IAHTTPServer.h"
#include "modules/VideoStreaming/NetworkInterfaces.h"

#include <gtest/gtest.h>

#include <httplib.h>

#include <arpa/inet.h>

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
