/*
 * Follows requests from start to end against a scripted server and checks who is told what, in
 * which order, and what stays behind. The cache tests first seed a store with a known answer, then
 * run requests under different policy numbers and compare the traffic with the data returned. The
 * lifecycle tests cover silent and single endings, the count of unfinished requests, copies, HEAD
 * companions and the order of listeners. That count and the connection pool are shared by the
 * whole process, so tests wait for quiet or compare with an earlier value.
 */
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "support/RequestWaits.h"
#include "support/ScriptedHttpServer.h"

#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// A response cache in a folder of its own, holding one stored answer for a
// URL: its Etag and Last-Modified, and no expiry (so it is never current).
struct CacheWithAnswer {
    // Declared before the cache, so the folder is removed only after the cache object is gone.
    QTemporaryDir dir;
    NimbDownloadCache cache;
    CacheWithAnswer() { cache.setStoragePath(dir.filePath("cache")); }

    // Fetches the body from a throwaway server, then renames the two stored files to the names the
    // cache uses for the wanted URL. The real server under test thus sees no seeding traffic.
    // QFile::rename does not replace an existing file, so hold each URL only once.
    void hold(const QUrl& url, const std::string& body)
    {
        ScriptedHttpServer origin;
        ScriptedResponse r;
        r.headers = {{"Etag", "\"v1\""}, {"Last-Modified", "Tue, 01 Dec 2026 10:00:00 GMT"}};
        r.body = body;
        origin.enqueue(r);
        // Stored under the URL asked for, whatever server answered.
        auto request = NimbHTTPRequest::requestWithURL(qurl(origin.url("/seed")), &cache, 4);
        request->startSynchronous();
        const QString from = cache.pathToCachedResponseDataForURL(request->url());
        const QString headersFrom = cache.pathToCachedResponseHeadersForURL(request->url());
        // Never started; it only carries the URL from which the cache works out the file names.
        auto target = NimbHTTPRequest::requestWithURL(url);
        QFile::rename(from, cache.pathToStoreCachedResponseDataForRequest(*target));
        QFile::rename(headersFrom, cache.pathToStoreCachedResponseHeadersForRequest(*target));
    }
};

} // namespace

TEST(NimbHTTPRequestCache, ConditionalHeadersOnlyWhenRevalidating)
{
    ScriptedHttpServer server;
    server.setHandler([](const RecordedRequest&) { return ScriptedResponse(); });
    CacheWithAnswer stored;
    stored.hold(qurl(server.url("/c")), "old");
    // Bit 2 is set in both rounds, giving 6 and 10. Only the round with bit 8 may send the stored
    // Etag and date; the other must look like a plain request although an entry exists.
    for (int policy : {4, 8}) {
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/c")), &stored.cache, policy | 2);
        request->startSynchronous();
        const RecordedRequest sent = server.requests().back();
        EXPECT_EQ(sent.header("If-None-Match"), policy == 8 ? "\"v1\"" : "") << policy;
        EXPECT_EQ(sent.header("If-Modified-Since"), policy == 8 ? "Tue, 01 Dec 2026 10:00:00 GMT" : "") << policy;
    }
}

TEST(NimbHTTPRequestCache, AnswersFromTheCacheBeforeLoadingOnNotModifiedAndWhenLoadingFails)
{
    ScriptedHttpServer server;
    CacheWithAnswer stored;
    stored.hold(qurl(server.url("/a")), "stored answer");

    // Usable before starting (any stored entry): no traffic at all.
    RecordingDelegate before;
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/a")), &stored.cache, 16);
    request->setDelegate(&before);
    request->startSynchronous();
    EXPECT_EQ(server.requestCount(), 0);
    // Not even a start is reported when the cache answers at once.
    EXPECT_EQ(before.events, QStringList{"finished"});
    EXPECT_TRUE(request->didUseCachedResponse());
    EXPECT_EQ(request->responseData(), QByteArray("stored answer"));

    // A 304 once the headers are read: served from the cache.
    ScriptedResponse notModified;
    // A 304 carries no body, so the data checked below can only come from the store.
    notModified.status = 304;
    server.enqueue(notModified);
    auto revalidated = NimbHTTPRequest::requestWithURL(qurl(server.url("/a")), &stored.cache, 8);
    revalidated->startSynchronous();
    EXPECT_FALSE(revalidated->error().isValid());
    EXPECT_EQ(revalidated->responseData(), QByteArray("stored answer"));

    // Loading fails, bit 64: the stored answer instead of a failure.
    ScriptedResponse broken;
    // A status of 500 counts as a failed load here, even though the server did answer.
    broken.status = 500;
    server.enqueue(broken);
    RecordingDelegate fallback;
    auto failing = NimbHTTPRequest::requestWithURL(qurl(server.url("/a")), &stored.cache, 64);
    failing->setDelegate(&fallback);
    failing->startSynchronous();
    EXPECT_EQ(fallback.count("failed"), 0);
    EXPECT_EQ(fallback.count("finished"), 1);
    EXPECT_EQ(failing->responseData(), QByteArray("stored answer"));
}

TEST(NimbHTTPRequestCache, RefusedRangeDropsTheCachedCopyAndTheTemporaryFile)
{
    ScriptedHttpServer server;
    ScriptedResponse refused;
    refused.status = 416;
    server.enqueue(refused);
    QTemporaryDir dir;
    const QString temp = dir.filePath("part");
    {
        QFile f(temp);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // These 12 bytes are what the request takes for an earlier partial download, which is why
        // it asks for "bytes=12-" below.
        f.write("already here");
    }
    CacheWithAnswer stored;
    stored.hold(qurl(server.url("/r")), "old copy");
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/r")), &stored.cache, 1);
    request->setAllowResumeForFileDownloads(true);
    request->setTemporaryFileDownloadPath(temp);
    request->setDownloadDestinationPath(dir.filePath("whole"));
    request->startSynchronous();
    EXPECT_EQ(server.requests().back().header("Range"), "bytes=12-");
    // An error code that merely happens to equal the 12 bytes of the partial file.
    EXPECT_EQ(request->error().code(), 12);
    EXPECT_EQ(request->responseStatusCode(), 416);
    EXPECT_TRUE(stored.cache.pathToCachedResponseDataForURL(qurl(server.url("/r"))).isEmpty());
    // If the file stayed, the next attempt would ask for the same refused range again.
    EXPECT_FALSE(QFile::exists(temp));
}

TEST(NimbHTTPRequestLifecycle, PresetErrorFinishesSilentlyAndFinishingWithoutNetworkReportsSuccess)
{
    ScriptedHttpServer server;
    RecordingDelegate silent;
    auto preset = NimbHTTPRequest::requestWithURL(qurl(server.url("/x")));
    preset->setDelegate(&silent);
    // The error is in place before the start, so the request ends without traffic and without a
    // word to its delegate.
    preset->setError(NimbError::make(4, "earlier"));
    preset->startAsynchronous();
    ASSERT_TRUE(testing_support::runUntil([&] { return preset->isFinished(); }));
    // Being finished is not enough to show silence: a late report could still be on its way.
    // Waiting for all requests to end gives it the chance to appear.
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_TRUE(silent.events.isEmpty());

    RecordingDelegate d;
    auto stored = NimbHTTPRequest::requestWithURL(qurl(server.url("/y")));
    stored->setDelegate(&d);
    // Called on a request that was never started. It reports the finish alone, with no start
    // before it.
    stored->removeSelfFromQueueAsFinished();
    testing_support::runUntil([&] { return d.ended(); });
    EXPECT_EQ(d.events, QStringList{"finished"});
    EXPECT_TRUE(stored->isFinished());
    EXPECT_EQ(server.requestCount(), 0);
}

// A request counts among the unfinished ones from its start until it has
// ended and its end is told, whichever way it ends: once none counts and the
// main thread's work is done, its delegate has heard the end.
TEST(NimbHTTPRequestLifecycle, ARequestCountsAsUnfinishedUntilItsEndIsTold)
{
    ScriptedHttpServer server;
    // The count covers the whole process, so requests left by earlier tests must end first or the
    // exact count of 1 below would be wrong.
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    ScriptedResponse answered;
    answered.body = "here";
    ScriptedResponse refused;
    refused.status = 404;
    ScriptedResponse dropped;
    dropped.dropConnection = true;
    ScriptedResponse held;
    // Keeps the answer back for 30 seconds, so the request is certain to be unfinished when it is
    // counted and then cancelled.
    held.delayMs = 30000; // until cancelled
    const struct {
        const char* name;
        ScriptedResponse answer;
        bool cancel;
    } cases[] = {
        {"answered", answered, false},
        {"refused", refused, false},
        {"dropped", dropped, false},
        {"cancelled while held", held, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        server.enqueue(c.answer);
        // Remembered before the start; once the server has seen more than this, the request is
        // truly under way.
        const int asked = server.requestCount();
        RecordingDelegate d;
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/counted")));
        request->setDelegate(&d);
        request->startAsynchronous();
        ASSERT_TRUE(testing_support::runUntil([&] { return server.requestCount() > asked; }));
        // Only the held request can be counted reliably. The others may end at any moment after
        // the server has seen them.
        if (c.cancel) {
            EXPECT_EQ(NimbHTTPRequest::unfinishedRequestCount(), 1);
            EXPECT_FALSE(testing_support::networkRequestsEnded());
            request->cancel();
        }
        ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
        EXPECT_TRUE(d.ended());
        EXPECT_TRUE(request->isFinished());
    }

    // A synchronous request counts while it runs only.
    server.enqueue(answered);
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/counted")));
    request->startSynchronous();
    EXPECT_EQ(request->responseString(), QStringLiteral("here"));
    // Asked without waiting: when startSynchronous() returns, the request must already be off the
    // count.
    EXPECT_TRUE(testing_support::networkRequestsEnded());
}

TEST(NimbHTTPRequestLifecycle, CopiesHaveTheirOwnCollectionsAndNoCacheSettings)
{
    NimbDownloadCache cache;
    // None of these requests is started, so nothing needs to listen at this address.
    auto original = NimbHTTPRequest::requestWithURL(QUrl("http://127.0.0.1:9/a"), &cache, 8);
    original->addRequestHeader("X-One", "1");
    original->setRequestCookies({NimbCookie{"c", "1", "127.0.0.1", "/"}});
    original->setProxyHost("127.0.0.1");
    original->setProxyPort(3128);
    original->setUsername("user");
    original->setPassword("secret");
    original->setTimeOutSeconds(33);
    // Set to true so that the check below can tell a setting left out of the copy from one that
    // was copied.
    original->setShouldPlusRangeInRequestHeader(true);
    original->setTag(7);

    auto copy = original->copy();
    copy->addRequestHeader("X-Two", "2");
    // A header added to the copy must not reach the original, while X-One, added before copying,
    // is in both.
    EXPECT_FALSE(original->requestHeaders().contains("X-Two"));
    EXPECT_TRUE(copy->requestHeaders().contains("X-One"));
    EXPECT_EQ(copy->requestCookies().size(), 1);
    EXPECT_EQ(copy->proxyHost(), QStringLiteral("127.0.0.1"));
    EXPECT_EQ(copy->proxyPort(), 3128);
    EXPECT_EQ(copy->username(), QStringLiteral("user"));
    EXPECT_EQ(copy->password(), QStringLiteral("secret"));
    EXPECT_EQ(copy->timeOutSeconds(), 33);
    EXPECT_EQ(copy->tag(), 7);
    // The cache and its policy of 8 are left behind, so a copy has to be given them again if it
    // should use them.
    EXPECT_EQ(copy->cachePolicy(), 0);
    EXPECT_EQ(copy->downloadCache(), nullptr);
    EXPECT_FALSE(copy->shouldPlusRangeInRequestHeader());
    EXPECT_FALSE(copy->isFinished());
}

TEST(NimbHTTPRequestLifecycle, HeadCompanionTakesTheHeadersOfItsRequestAndReportsNothing)
{
    ScriptedHttpServer server;
    ScriptedResponse r;
    // A HEAD answer announces a length without sending a body.
    r.headers = {{"Content-Length", "4096"}};
    server.enqueue(r);
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/h")));
    request->addRequestHeader("X-Main", "yes");
    auto head = request->HEADRequest();
    RecordingDelegate d;
    head->setDelegate(&d);
    head->startSynchronous();
    EXPECT_EQ(server.requests().back().method, "HEAD");
    EXPECT_EQ(server.requests().back().header("X-Main"), "yes");
    // Only the companion was started, yet the length appears on the main request: the companion
    // hands over what it learned.
    EXPECT_EQ(request->contentLength(), 4096u);
    // The delegate was set on the companion itself and still hears neither a start nor a finish.
    EXPECT_TRUE(d.events.isEmpty());
}

namespace {

// The queue and the delegate write into one list, so that the order of the
// listeners shows.
class OrderedQueue : public NimbRequestQueueListener {
public:
    explicit OrderedQueue(QStringList& order) : m_order(order) {}
    void requestStarted(NimbHTTPRequest&) override { m_order << "queue started"; }
    void requestFinished(NimbHTTPRequest&) override { m_order << "queue finished"; }

private:
    // Refers to the test's own list, which must outlive this object.
    QStringList& m_order;
};

// Answers every report but the finish.
class NoFinishDelegate : public NimbHTTPRequestDelegate {
public:
    explicit NoFinishDelegate(QStringList& order) : m_order(order) {}
    void requestStarted(NimbHTTPRequest&) override { m_order << "delegate started"; }
    // Should not run, since answers() declines the finish. If the request ignored that, this entry
    // would turn up in the list.
    void requestFinished(NimbHTTPRequest&) override { m_order << "delegate finished"; }
    bool answers(NimbDelegateOperation op) const override
    {
        // Declines the finish and leaves the other reports to the base class.
        return op != NimbDelegateOperation::Finished && NimbHTTPRequestDelegate::answers(op);
    }

private:
    QStringList& m_order;
};

} // namespace

TEST(NimbHTTPRequestLifecycle, DelegateThenBlockThenQueueEvenWhenTheDelegateSkipsAReport)
{
    ScriptedHttpServer server;
    server.enqueue(ScriptedResponse());
    // Declared before the queue, the delegate and the request, all of which write into it, so it
    // is destroyed after them.
    QStringList order;
    OrderedQueue queue(order);
    NoFinishDelegate d(order);
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/q")));
    request->setQueue(&queue);
    request->setDelegate(&d);
    request->setStartedBlock([&] { order << "block started"; });
    request->setCompletionBlock([&] { order << "block finished"; });
    request->startAsynchronous();
    // The queue is told last, so once its entry is there the list is complete.
    ASSERT_TRUE(testing_support::runUntil([&] { return order.contains("queue finished"); }));
    // There is no "delegate finished", yet the block and the queue still hear the end: one
    // listener that declines must not cut off those after it.
    EXPECT_EQ(order, (QStringList{"delegate started", "block started", "queue started", "block finished",
                                  "queue finished"}));
}

TEST(NimbHTTPRequestLifecycle, AURLWithoutAHostNeverJoinsThePool)
{
    // Other tests may have left connections in the pool, so the count is compared with this value
    // and not with zero.
    const int pooled = NimbHTTPRequest::persistentConnectionCount();
    auto request = NimbHTTPRequest::requestWithURL(QUrl("http:///nohost"));
    request->startSynchronous();
    EXPECT_EQ(request->error().code(), 6);
    EXPECT_EQ(request->error().localizedDescription(), QStringLiteral("Unable to start HTTP connection"));
    EXPECT_EQ(NimbHTTPRequest::persistentConnectionCount(), pooled);
    // No connection was assigned, so there is nothing a later request could pick up for reuse.
    EXPECT_FALSE(request->connectionID().isValid());
}
