/*
 * Checks how the process-wide PublicAddress object learns and keeps the machine's address, with a
 * scripted local HTTP server giving the answers. The lookup tests queue a response, point the
 * shared object at the server and run the event loop until the callback has spoken; the last test
 * sets the address by hand and expects no request. As the object outlives each test, the fixture
 * resets it before and after.
 */
#include "platform/net/PublicAddress.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

using platform::net::PublicAddress;

namespace {

struct PublicAddressTest : ::testing::Test {
    void SetUp() override { PublicAddress::shared().reset(); }
    void TearDown() override
    {
        // The server goes away with the fixture, so the URL that points at it is cleared along
        // with the address.
        PublicAddress::shared().reset();
        PublicAddress::shared().setLookupURL(QUrl());
    }
    testing_support::ScriptedHttpServer server;
};

TEST_F(PublicAddressTest, AskedOnceInTheBackgroundAndKept)
{
    testing_support::ScriptedResponse answer;
    answer.body = "203.0.113.7\n";
    server.enqueue(answer);
    auto& address = PublicAddress::shared();
    address.setLookupURL(QUrl(QString::fromStdString(server.url("/ip"))));
    EXPECT_EQ(address.address(), QString()); // not known yet: the lookup runs in the background
    QStringList told;
    address.lookUpOnce([&](const QString& text) { told << text; });
    ASSERT_TRUE(testing_support::runUntil([&] { return !told.isEmpty(); }));
    EXPECT_EQ(told, QStringList{QStringLiteral("203.0.113.7")});
    EXPECT_EQ(address.address(), QStringLiteral("203.0.113.7"));
    // The address is known by now, so the callback runs before the call returns: told reaches 2
    // without another turn of the loop, and the request count stays at 1.
    address.lookUpOnce([&](const QString& text) { told << text; });
    EXPECT_EQ(told.size(), 2);
    EXPECT_EQ(server.requestCount(), 1);
}

TEST_F(PublicAddressTest, AnythingButAnAddressReadsAsUnknown)
{
    // The second body is a well-formed address, so only its status of 500 can make it unknown.
    const struct {
        int status;
        const char* body;
    } cases[] = {{200, "<html>hello</html>"}, {500, "10.0.0.1"}};
    for (const auto& c : cases) {
        PublicAddress::shared().reset();
        testing_support::ScriptedResponse answer;
        answer.status = c.status;
        answer.body = c.body;
        server.enqueue(answer);
        PublicAddress::shared().setLookupURL(QUrl(QString::fromStdString(server.url("/ip"))));
        bool done = false;
        PublicAddress::shared().lookUpOnce([&](const QString& text) {
            done = true;
            EXPECT_EQ(text, QString());
        });
        ASSERT_TRUE(testing_support::runUntil([&] { return done; }));
    }
}

TEST_F(PublicAddressTest, ASetAddressNeedsNoLookup)
{
    PublicAddress::shared().setAddress(QStringLiteral("198.51.100.2"));
    EXPECT_EQ(PublicAddress::shared().address(), QStringLiteral("198.51.100.2"));
    EXPECT_EQ(server.requestCount(), 0);
}

} // namespace
