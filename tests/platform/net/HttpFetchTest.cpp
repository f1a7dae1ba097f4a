/*
 * Drives fetchSynchronously against a scripted server and checks the status, body and error kind
 * it returns. Each response is queued before the fetch that consumes it, because the call blocks
 * the test's thread until it has an answer. Cancelling therefore takes a second thread.
 */
#include "platform/net/HttpFetch.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

#include <thread>

using platform::net::fetchSynchronously;
using platform::net::HttpStreamError;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

QUrl fetchTestURL(const ScriptedHttpServer& server, const std::string& path)
{
    return QUrl(QString::fromStdString(server.url(path)));
}

} // namespace

TEST(HttpFetch, FollowsRedirectsToWebAddressesOnly)
{
    ScriptedHttpServer server;
    ScriptedResponse moved;
    moved.status = 302;
    moved.headers = {{"Location", "/there"}};
    ScriptedResponse page;
    page.body = "<html>kept</html>";
    // One fetch uses up both queued responses: /here gets the 302, and its relative Location leads
    // to /there, which gets the page.
    server.enqueue(moved);
    server.enqueue(page);
    auto answer = fetchSynchronously(fetchTestURL(server, "/here"), std::chrono::seconds(5));
    EXPECT_TRUE(answer.succeeded());
    EXPECT_EQ(answer.body, QByteArray("<html>kept</html>"));

    // The fetch stops at this redirect, so the caller sees the 301 itself with an empty body and
    // nothing of the file.
    ScriptedResponse toFile;
    toFile.status = 301;
    toFile.headers = {{"Location", "file:///etc/hostname"}};
    server.enqueue(toFile);
    answer = fetchSynchronously(fetchTestURL(server, "/here"), std::chrono::seconds(5));
    EXPECT_FALSE(answer.succeeded());
    EXPECT_EQ(answer.status, 301);
    EXPECT_TRUE(answer.body.isEmpty());

    ScriptedResponse missing;
    missing.status = 404;
    missing.body = "no";
    server.enqueue(missing);
    answer = fetchSynchronously(fetchTestURL(server, "/gone"), std::chrono::seconds(5));
    EXPECT_FALSE(answer.succeeded());
    EXPECT_EQ(answer.status, 404);
}

TEST(HttpFetch, EndsOnItsTimeLimitOrWhenCancelled)
{
    ScriptedHttpServer server;
    ScriptedResponse slow;
    slow.delayMs = 3000;
    server.enqueue(slow);
    auto answer = fetchSynchronously(fetchTestURL(server, "/slow"), std::chrono::milliseconds(300));
    EXPECT_EQ(answer.error.kind, HttpStreamError::TimedOut);

    server.enqueue(slow);
    std::atomic<bool> cancelled{false};
    // The timed-out request above counts too, so 2 means that the second one has reached the
    // server.
    std::thread canceller([&] {
        // Cancelled while the server holds its answer back.
        testing_support::blockUntil([&] { return server.requestCount() == 2; });
        cancelled = true;
    });
    // The limit of 30 s lies far beyond the 3 s delay, so this end cannot be a timeout.
    answer = fetchSynchronously(fetchTestURL(server, "/slow"), std::chrono::seconds(30), &cancelled);
    canceller.join();
    EXPECT_EQ(answer.error.kind, HttpStreamError::Other);
    EXPECT_FALSE(answer.succeeded());
}
