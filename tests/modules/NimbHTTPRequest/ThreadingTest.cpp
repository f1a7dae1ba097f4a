// The request's state crosses threads only under its lock, and its locks are
// always taken in one order. These tests make the request thread write while
// the main thread reads; under ThreadSanitizer (scripts/sanitize thread) an
// unlocked write or a lock taken in the other order is reported.
#include "RequestTestSupport.h"
#include "support/ScriptedHttpServer.h"

#include <gtest/gtest.h>

#include <memory>
#include <mutex>

using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// "/loop" redirects to itself until the request gives up.
void redirectToItself(ScriptedHttpServer& server)
{
    server.setHandler([&server](const RecordedRequest&) {
        ScriptedResponse r;
        r.status = 302;
        r.headers = {{"Location", server.url("/loop")}};
        return r;
    });
}

} // namespace

TEST(NimbHTTPRequestThreads, TheErrorOfARedirectLoopIsWrittenUnderTheRequestLock)
{
    ScriptedHttpServer server;
    redirectToItself(server);
    for (int round = 0; round < 3; ++round) {
        RecordingDelegate d;
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/loop")));
        request->setDelegate(&d);
        request->startAsynchronous();
        int code = 0; // the last error read while waiting
        // Reads the error while the request thread follows the redirects and
        // finally fails with "too many".
        ASSERT_TRUE(testing_support::runUntil([&] {
            code = request->error().code();
            return d.ended() && request->isFinished();
        }));
        EXPECT_EQ(code, 9);
        EXPECT_EQ(d.count("failed"), 1);
    }
}

namespace {

// Answers the credential question from the main thread, as an application
// does after asking its user.
class SupplyingDelegate : public RecordingDelegate {
public:
    void authenticationNeededForRequest(NimbHTTPRequest& r) override
    {
        r.setUsername(QStringLiteral("user"));
        r.setPassword(QStringLiteral("secret"));
        r.retryUsingSuppliedCredentials();
    }
    bool answers(NimbDelegateOperation op) const override
    {
        return op == NimbDelegateOperation::AuthenticationNeeded || RecordingDelegate::answers(op);
    }
};

} // namespace

TEST(NimbHTTPRequestThreads, AChallengeAndTheRetryWithSuppliedCredentialsTakeTheLocksInOneOrder)
{
    NimbHTTPRequest::clearSession();
    ScriptedHttpServer server;
    const std::string expected = "Basic " + QByteArray("user:secret").toBase64().toStdString();
    server.setHandler([&](const RecordedRequest& req) {
        ScriptedResponse r;
        if (req.header("Authorization") == expected) {
            r.body = "welcome";
        } else {
            r.status = 401;
            r.headers = {{"WWW-Authenticate", "Basic realm=\"area\""}};
        }
        return r;
    });
    // The challenge is met on the request thread (class-wide authentication
    // lock, then the request's), the retry comes from the main thread (the
    // request's lock, then the class-wide one).
    SupplyingDelegate d;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/area")));
    request->setUseSessionPersistence(false);
    ASSERT_TRUE(runAsync(request, d));
    EXPECT_EQ(d.count("finished"), 1);
    EXPECT_EQ(request->responseString(), QStringLiteral("welcome"));
    NimbHTTPRequest::clearSession();
}

TEST(NimbHTTPRequestThreads, ARequestThatFailsBeforeTheMainThreadRunsStillReportsItsStart)
{
    ScriptedHttpServer server;
    redirectToItself(server);
    RecordingDelegate d;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/loop")));
    request->setDelegate(&d);
    request->startAsynchronous();
    // The main thread stays busy until the request has failed on its thread:
    // whether a report is sent was decided when its event happened.
    ASSERT_TRUE(testing_support::blockUntil([&] { return request->isFinished(); }));
    ASSERT_TRUE(testing_support::runUntil([&] { return d.ended(); }));
    EXPECT_EQ(d.events.first(), QStringLiteral("started"));
    EXPECT_EQ(d.events.last(), QStringLiteral("failed"));
    EXPECT_EQ(d.count("failed"), 1);
}

// A request that reports its end on its own thread (a PAC-file request)
// reports a redirect there too, before its end and with the new address,
// while the main thread is too busy to run anything.
TEST(NimbHTTPRequestThreads, ARequestEndingOnItsOwnThreadReportsItsRedirectThereFirst)
{
    ScriptedHttpServer first, second;
    ScriptedResponse moved;
    moved.status = 302;
    moved.headers = {{"Location", second.url("/landing")}};
    first.enqueue(moved);
    ScriptedResponse landing;
    landing.body = "here";
    second.enqueue(landing);

    struct Seen {
        std::mutex mutex;
        QList<QUrl> redirectedTo;
        bool onMainThread = false;
        QList<QUrl> redirectsKnownAtTheEnd;
        bool ended = false;
    };
    auto seen = std::make_shared<Seen>();
    auto request = NimbHTTPRequest::requestWithURL(qurl(first.url("/moved")));
    request->setIsPACFileRequest(true);
    std::weak_ptr<NimbHTTPRequest> weak = request;
    request->setRequestRedirectedBlock([seen, weak] {
        // The request's address is read before the test's own lock is taken,
        // the one order the test keeps between the two.
        const auto r = weak.lock();
        const QUrl address = r ? r->url() : QUrl();
        std::lock_guard lock(seen->mutex);
        seen->onMainThread = seen->onMainThread || platform::mainthread::isMain();
        if (r)
            seen->redirectedTo << address;
    });
    request->setCompletionBlock([seen] {
        std::lock_guard lock(seen->mutex);
        seen->redirectsKnownAtTheEnd = seen->redirectedTo;
        seen->ended = true;
    });
    request->startAsynchronous();
    // The main thread stays busy, serving nothing, until the request ended.
    ASSERT_TRUE(testing_support::blockUntil([&] { return request->isFinished(); }));

    EXPECT_EQ(request->responseString(), QStringLiteral("here"));
    std::lock_guard lock(seen->mutex);
    EXPECT_TRUE(seen->ended);
    EXPECT_EQ(seen->redirectsKnownAtTheEnd, QList<QUrl>{qurl(second.url("/landing"))});
    EXPECT_FALSE(seen->onMainThread);
}
