// The same-day web-content cache plugged into the HTTP client, against a
// local server and on the virtual clock.
#include "RequestTestSupport.h"

#include "modules/NimbHTTPRequest/NimbSameDayCache.h"
#include "modules/Utility/Classes/URLProtocol/CachingURLProtocol.h"

#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"
#include "support/ScriptedHttpServer.h"

#include <QDateTime>
#include <QFile>

#include <gtest/gtest.h>

using testing_support::ScriptedResponse;

namespace {
// Builds the time in the local zone, so that 23:59 is one minute before midnight wherever the
// tests run. The date is fixed, which keeps the results independent of the day of the run.
double localEpoch(int hour, int minute)
{
    return double(QDateTime(QDate(2026, 3, 10), QTime(hour, minute)).toSecsSinceEpoch());
}

// Gives each test its own home, a virtual clock starting at 23:59 and a local server. Members are
// built in the order declared and destroyed in reverse. No filter is registered at the start; a
// test that wants pages cached calls acceptPages first.
class SameDayCacheTest : public ::testing::Test {
protected:
    // The filter is held statically by the protocol class and would outlive the test. Clearing it
    // lets the next test start without one.
    void TearDown() override { CachingURLProtocol::registerProtocolWithHandle({}); }

    struct Answer {
        bool finished = false;
        QByteArray body;
        bool fromCache = false;
    };
    // Runs one request to its end and returns what it saw. A failed request is not a test failure
    // here: it comes back with finished false, so callers can check for it. Only a request that
    // never ends fails inside.
    Answer fetch(const std::string& path, bool marked = false)
    {
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url(path)));
        request->setDownloadCache(&NimbSameDayCache::sharedCache());
        if (marked)
            request->addRequestHeader(CachingURLProtocol::kCacheHeader, QString());
        RecordingDelegate d;
        request->setDelegate(&d);
        request->startAsynchronous();
        EXPECT_TRUE(testing_support::runUntil([&] { return d.ended(); }));
        return {d.count("finished") == 1, request->rawResponseData(), request->didUseCachedResponse()};
    }
    static ScriptedResponse page(const std::string& body) { return ScriptedResponse{200, "OK", {}, body}; }
    // The prefix holds this test's server address, port included, so it is worked out per test.
    // The lambda copies it because the filter is called long after this function returns.
    void acceptPages()
    {
        const QString prefix = QString::fromStdString(server.url("/voice"));
        CachingURLProtocol::registerProtocolWithHandle([prefix](const QString& url) { return url.startsWith(prefix); });
    }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime clock{localEpoch(23, 59)};
    testing_support::ScriptedHttpServer server;
};
} // namespace

TEST_F(SameDayCacheTest, KeptForTheRestOfTheDayAndStandsInWhenTheNetworkFails)
{
    acceptPages();
    server.enqueue(page("v1"));
    EXPECT_EQ(fetch("/voice/a").body, "v1");
    // No answer is queued for this fetch, so the body can only come from the stored page.
    const Answer again = fetch("/voice/a");  // 23:59, same day: nothing fetched
    EXPECT_EQ(again.body, "v1");
    EXPECT_TRUE(again.fromCache);
    EXPECT_EQ(server.requestCount(), 1);

    // 23:59 plus 120 seconds crosses midnight, so a page only two minutes old already counts as
    // yesterday's.
    clock.advance(120);  // 00:01 the next day: fetched again
    server.enqueue(page("v2"));
    EXPECT_EQ(fetch("/voice/a").body, "v2");
    EXPECT_EQ(server.requestCount(), 2);

    // It is now 00:01 on the 12th and "v2" was stored on the 11th, so the network is tried first.
    // Both attempts are dropped, which takes the request count from 2 to 4, and only then does the
    // old page stand in.
    clock.advance(86400);  // a day later without network: the stored answer, no error
    ScriptedResponse drop;
    drop.dropConnection = true;
    server.enqueue(drop);
    server.enqueue(drop);  // the client tries a lost connection once more
    const Answer offline = fetch("/voice/a");
    EXPECT_TRUE(offline.finished);
    EXPECT_EQ(offline.body, "v2");
    EXPECT_EQ(server.requestCount(), 4);

    server.enqueue(drop);
    server.enqueue(drop);  // nothing stored for this one: the failure shows
    EXPECT_FALSE(fetch("/voice/never-stored").finished);
}

TEST_F(SameDayCacheTest, OnlyFilteredUnmarkedRequestsAreTaken)
{
    server.enqueue(page("x"));
    fetch("/voice/b");  // no filter yet: nothing stored
    const QString url = QString::fromStdString(server.url("/voice/b"));
    EXPECT_FALSE(QFile::exists(CachingURLProtocol::cachePathForURL(url)));

    acceptPages();
    server.enqueue(page("y"));
    fetch("/voice/b");
    EXPECT_TRUE(QFile::exists(CachingURLProtocol::cachePathForURL(url)));
    server.enqueue(page("z"));
    EXPECT_EQ(fetch("/voice/b", true).body, "z");  // marked "X-Cache": never served from the file
    server.enqueue(page("other"));
    fetch("/elsewhere");
    EXPECT_FALSE(QFile::exists(CachingURLProtocol::cachePathForURL(QString::fromStdString(server.url("/elsewhere")))));
    // Four fetches and four requests: none of them was answered from the file.
    EXPECT_EQ(server.requestCount(), 4);
}

TEST_F(SameDayCacheTest, AnotherURLsRecordInTheSameFileIsAMiss)
{
    acceptPages();
    const QString url = QString::fromStdString(server.url("/voice/c"));
    // As if another URL with the same 32-bit hash had stored its page there today.
    CachedHTTPResponse foreign;
    // The record is written under the path for /voice/c but names another address inside, and it
    // is the name inside that must decide. Its saved time is the current virtual time, so age
    // cannot be the reason for the miss.
    foreign.url = QString::fromStdString(server.url("/voice/colliding"));
    foreign.statusCode = 200;
    const CachedURLResponse record(foreign, "someone else's page", {{"savedTime", platform::Scheduler::shared().now()}}, 0);
    ASSERT_TRUE(platform::plist::writeFile(CachingURLProtocol::cachePathForURL(url), record.encode()));
    EXPECT_FALSE(CachingURLProtocol::cachedResponseForURL(url).has_value());
    server.enqueue(page("mine"));
    EXPECT_EQ(fetch("/voice/c").body, "mine");
    EXPECT_EQ(server.requestCount(), 1);
    // The fetched page has replaced the foreign record in the shared file.
    EXPECT_EQ(CachingURLProtocol::cachedResponseForURL(url)->data(), "mine");

    // Only the calendar date counts: almost 24 hours apart on one day is equal, while two minutes
    // apart across midnight is not.
    EXPECT_TRUE(CachingURLProtocol::isEqualIgnoringTime(QDateTime(QDate(2026, 1, 2), QTime(0, 0)),
                                                        QDateTime(QDate(2026, 1, 2), QTime(23, 59))));
    EXPECT_FALSE(CachingURLProtocol::isEqualIgnoringTime(QDateTime(QDate(2026, 1, 2), QTime(23, 59)),
                                                         QDateTime(QDate(2026, 1, 3), QTime(0, 1))));
}

TEST(CachedURLResponse, ASavedTimeThatIsNoTimeReadsAsNone)
{
    CachedHTTPResponse response;
    response.url = QStringLiteral("http://127.0.0.1/x");
    response.statusCode = 200;
    // Values that are too large, infinite, not a number or given as text. 1e18 is the subtle one:
    // it fits a 64-bit integer as seconds, but not as milliseconds, where it becomes 1e21.
    for (const QVariant& saved : {QVariant(1e300), QVariant(-1e300), QVariant(1e18), QVariant(qQNaN()),
                                  QVariant(qInf()), QVariant(QStringLiteral("9e99"))}) {
        SCOPED_TRACE(saved.toString().toStdString());
        EXPECT_FALSE(CachedURLResponse(response, "body", {{"savedTime", saved}}, 0).savedTime().isValid());
    }
    // A usable time is cut to whole seconds: 86400.5 reads as 86400, one day after the epoch.
    EXPECT_EQ(CachedURLResponse(response, "body", {{"savedTime", 86400.5}}, 0).savedTime().toSecsSinceEpoch(), 86400);
}
