/*
 * Checks what the download cache stores, when it answers in place of the network, and how it names
 * and dates its entries. The fixture's server numbers its answers, so the text of a response tells
 * whether it was loaded or came from the cache. Tests change the server's status and Cache-Control
 * between loads, and move a virtual clock to let entries expire. The remaining tests cover date
 * parsing and what happens when the disk is in the way.
 */
#include "RequestTestSupport.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "platform/foundation/PropertyList.h"
#include "support/ScriptedHttpServer.h"

#include <QCryptographicHash>
#include <QDir>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// A cache in a folder of its own, and a server that answers every path with
// a numbered body, so that a test sees whether an answer came from the
// network (a new number) or from the cache (the stored one).
struct NimbDownloadCacheStore : ::testing::Test {
    QTemporaryDir dir;
    NimbDownloadCache cache;
    ScriptedHttpServer server;
    // Counts the numbered bodies only; a 304 leaves it unchanged, so the next full answer has the
    // next number.
    std::atomic<int> served{0};
    // Read by the handler at each request, like status, so a test can change it between two loads.
    std::string cacheControl = "max-age=60";
    int status = 200;

    NimbDownloadCacheStore()
    {
        cache.setStoragePath(dir.filePath("cache"));
        server.setHandler([this](const RecordedRequest& req) {
            ScriptedResponse r;
            // Every conditional request gets a 304, whatever its tag and whatever status is set.
            // It repeats Cache-Control so that the cache can renew the expiry.
            if (!req.header("If-None-Match").empty()) {
                r.status = 304;
                r.headers = {{"Cache-Control", cacheControl}};
                return r;
            }
            r.status = status;
            r.headers = {{"Etag", "\"e1\""}, {"Cache-Control", cacheControl}};
            r.body = "answer " + std::to_string(++served);
            return r;
        });
    }

    // Loads a path through the fixture's cache and returns when the request has ended. The policy
    // is a set of bits, so 3 is 1 and 2 together.
    NimbHTTPRequest::Ptr load(const std::string& path, int policy)
    {
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url(path)), &cache, policy);
        request->startSynchronous();
        return request;
    }
};

} // namespace

TEST_F(NimbDownloadCacheStore, EachPolicyReadsStoresOrLoadsAsItSays)
{
    testing_support::VirtualTime clock;

    // 1|2: neither read nor stored.
    EXPECT_EQ(load("/a", 3)->responseString(), "answer 1");
    EXPECT_TRUE(cache.pathToCachedResponseDataForURL(qurl(server.url("/a"))).isEmpty());

    // 4 stores, and then serves the entry while it is current.
    EXPECT_EQ(load("/a", 4)->responseString(), "answer 2");
    auto current = load("/a", 4);
    EXPECT_EQ(current->responseString(), "answer 2");
    EXPECT_TRUE(current->didUseCachedResponse());
    // One request came from policy 3 and one from the first load with policy 4; the second load
    // with 4 sent nothing.
    EXPECT_EQ(server.requestCount(), 2);

    // 1 never reads even a current entry.
    EXPECT_EQ(load("/a", 1)->responseString(), "answer 3");

    // Once expired, 4 loads again; 16 takes any entry; 32 never loads.
    clock.advance(120);
    // The entry is now answer 3, so policy 1 stores what it loads although it does not read. At
    // 120 seconds the entry is past its max-age of 60, and 16 and 32 still use it.
    EXPECT_EQ(load("/a", 16)->responseString(), "answer 3");
    EXPECT_EQ(load("/a", 32)->responseString(), "answer 3");
    const int before = server.requestCount();
    // A new number means a full load: had policy 4 sent If-None-Match, the server would have
    // replied 304 and the body would still be answer 3.
    EXPECT_EQ(load("/a", 4)->responseString(), "answer 4");
    EXPECT_EQ(server.requestCount(), before + 1);

    // 8 revalidates: a 304 answers with the stored body and renews the expiry.
    clock.advance(120);
    auto revalidated = load("/a", 8);
    EXPECT_EQ(server.requests().back().header("If-None-Match"), "\"e1\"");
    EXPECT_EQ(revalidated->responseString(), "answer 4");
    EXPECT_FALSE(revalidated->error().isValid());
    // The entry was stored at 120 seconds and ran out at 180. It is now 240, so it is current only
    // because the 304 moved its expiry to 300.
    EXPECT_TRUE(cache.isCachedDataCurrentForRequest(*NimbHTTPRequest::requestWithURL(qurl(server.url("/a")))));

    // 32 on an empty cache: success without a body and without traffic.
    const int traffic = server.requestCount();
    auto nothing = load("/never", 32);
    EXPECT_FALSE(nothing->error().isValid());
    EXPECT_TRUE(nothing->responseData().isEmpty());
    EXPECT_EQ(server.requestCount(), traffic);

    // 64: a failing load answers from the entry, without a failure.
    status = 500;
    RecordingDelegate d;
    auto fallback = NimbHTTPRequest::requestWithURL(qurl(server.url("/a")), &cache, 64);
    fallback->setDelegate(&d);
    fallback->startSynchronous();
    // The delegate must not hear of the failed load, since the request ends with the stored
    // answer.
    EXPECT_EQ(d.count("failed"), 0);
    EXPECT_EQ(fallback->responseString(), "answer 4");
}

TEST_F(NimbDownloadCacheStore, EntriesWithoutExpiryAreNeverCurrentAndServerRefusalsAreRespected)
{
    cacheControl = "";
    load("/plain", 4);
    // Without an expiry the answer is stored but not current: policy 4 loads it again, while 16
    // accepts it.
    EXPECT_FALSE(load("/plain", 4)->didUseCachedResponse());
    EXPECT_TRUE(load("/plain", 16)->didUseCachedResponse());

    cacheControl = "no-store";
    load("/refused", 4);
    EXPECT_TRUE(cache.pathToCachedResponseDataForURL(qurl(server.url("/refused"))).isEmpty());
    // The same no-store answer is kept once the cache is told to ignore these headers.
    cache.setShouldRespectCacheControlHeaders(false);
    load("/refused", 4);
    EXPECT_FALSE(cache.pathToCachedResponseDataForURL(qurl(server.url("/refused"))).isEmpty());
    // A list that merely includes no-cache allows storing.
    cache.setShouldRespectCacheControlHeaders(true);
    cacheControl = "no-cache, max-age=5";
    load("/listed", 4);
    EXPECT_FALSE(cache.pathToCachedResponseDataForURL(qurl(server.url("/listed"))).isEmpty());

    status = 404;
    load("/missing", 4);
    EXPECT_TRUE(cache.pathToCachedResponseDataForURL(qurl(server.url("/missing"))).isEmpty());

    cache.setDefaultCachePolicy(0);
    // Zero is not taken over as the default policy; the getter still reports 4.
    EXPECT_EQ(cache.defaultCachePolicy(), 4);
}

TEST_F(NimbDownloadCacheStore, ServiceFailureAnswersAndPostsAreNotStored)
{
    // The verdicts follow the text and not the parsed JSON: 2001 passes because it begins with
    // 200, a space before 200 makes the answer a failure, and a status without statusText is not
    // judged.
    struct Case {
        const char* body;
        bool skipped;
    } cases[] = {
        {R"({"status":500,"statusText":"bad"})", true},
        {R"({"status":200,"statusText":"ok"})", false},
        {R"({"status":2001,"statusText":"ok"})", false},
        {R"({"status": 200,"statusText":"ok"})", true},
        {R"({"status":500})", false},
        {"plain text", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(cache.shouldSkipCacheWithResponse(QString::fromUtf8(c.body)), c.skipped) << c.body;
    EXPECT_FALSE(cache.shouldSkipCacheWithResponse(QString()));

    // A server of its own, since the fixture's sends plain text. Both answers have HTTP status
    // 200, so only the body can decide whether they are stored.
    ScriptedHttpServer service;
    service.setHandler([](const RecordedRequest& req) {
        ScriptedResponse r;
        r.headers = {{"Cache-Control", "max-age=60"}};
        r.body = req.target == "/err" ? R"({"status":500,"statusText":"x"})" : R"({"status":200,"statusText":"x"})";
        return r;
    });
    for (const char* path : {"/ok", "/err"}) {
        auto request = NimbHTTPRequest::requestWithURL(qurl(service.url(path)), &cache, 4);
        request->startSynchronous();
        EXPECT_EQ(cache.pathToCachedResponseDataForURL(qurl(service.url(path))).isEmpty(), std::string(path) == "/err");
    }
    // Adding post data makes this a POST. The cache given at creation is then dropped, as the last
    // check shows.
    auto post = NimbHTTPRequest::requestWithURL(qurl(service.url("/posted")), &cache, 4);
    post->appendPostData("x=1");
    post->startSynchronous();
    EXPECT_TRUE(cache.pathToCachedResponseDataForURL(qurl(service.url("/posted"))).isEmpty());
    EXPECT_EQ(post->downloadCache(), nullptr); // only GET requests use a cache
}

TEST_F(NimbDownloadCacheStore, KeysAndFileNamesOfStoredAnswers)
{
    // The key is the MD5 of the URL in upper-case hex, which also serves as the file name. A slash
    // at the end does not count, and an invalid URL has no key.
    const QUrl url("http://127.0.0.1/some/page");
    const QString key = NimbDownloadCache::keyForURL(url);
    EXPECT_EQ(key, QString::fromLatin1(QCryptographicHash::hash("http://127.0.0.1/some/page", QCryptographicHash::Md5)
                                           .toHex()
                                           .toUpper()));
    EXPECT_EQ(NimbDownloadCache::keyForURL(QUrl("http://127.0.0.1/some/page/")), key);
    EXPECT_TRUE(NimbDownloadCache::keyForURL(QUrl()).isEmpty());

    // A php ending in any case, a name without an extension and a folder all become html; other
    // extensions are kept as written, so JPG stays in capitals.
    struct Case {
        const char* path;
        const char* extension;
    } cases[] = {{"/x/index.PHP", "html"}, {"/x/name", "html"}, {"/x/", "html"}, {"/x/pic.JPG", "JPG"}, {"/x/a.json", "json"}};
    for (const Case& c : cases) {
        auto request = NimbHTTPRequest::requestWithURL(qurl(server.url(c.path)));
        // Storage policy 1 selects the permanent store; the load further down, which sets none,
        // ends up in the session store.
        request->setCacheStoragePolicy(1);
        const QString expected = NimbDownloadCache::keyForURL(request->url()) + "." + c.extension;
        EXPECT_EQ(QFileInfo(cache.pathToStoreCachedResponseDataForRequest(*request)).fileName(), expected) << c.path;
        EXPECT_TRUE(cache.pathToStoreCachedResponseDataForRequest(*request).contains("/PermanentStore/"));
    }

    // A stored answer: the body as delivered, and its headers with the
    // status and the expiry added.
    testing_support::VirtualTime clock(1800000000.0);
    load("/stored.txt", 4);
    const QUrl stored = qurl(server.url("/stored.txt"));
    const QString body = cache.pathToCachedResponseDataForURL(stored);
    EXPECT_EQ(QFileInfo(body).fileName(), NimbDownloadCache::keyForURL(stored) + ".txt");
    EXPECT_TRUE(body.contains("/SessionStore/"));
    const QString headersPath = cache.pathToCachedResponseHeadersForURL(stored);
    EXPECT_EQ(QFileInfo(headersPath).fileName(), NimbDownloadCache::keyForURL(stored) + ".cachedheaders");
    // The headers are kept as a property list, beside the body and under the same key.
    const QVariantMap headers = platform::plist::readFile(headersPath)->toMap();
    EXPECT_EQ(headers.value("X-NimbHTTPRequest-Response-Status-Code").toInt(), 200);
    // The clock's 1800000000 plus the max-age of 60.
    EXPECT_DOUBLE_EQ(headers.value("X-NimbHTTPRequest-Expires").toDouble(), 1800000060.0);
    // This is the first body served, because the requests built in the loop above were never
    // started.
    EXPECT_EQ(cache.cachedResponseDataForURL(stored), QByteArray("answer 1"));

    // A session copy is found before a permanent one; a new cache object
    // empties the session store.
    NimbDownloadCache other;
    // The new object uses the same folder, so the entry just checked was there to be found.
    other.setStoragePath(dir.filePath("cache"));
    EXPECT_TRUE(other.pathToCachedResponseDataForURL(stored).isEmpty());
}

TEST(NimbDownloadCacheDates, ExpiryFromMaxAgeHeaderAndExpires)
{
    testing_support::VirtualTime clock(1800000000.0);
    const QDateTime expected = QDateTime(QDate(2026, 12, 1), QTime(10, 0, 0), Qt::UTC);
    // The accepted forms may lack the weekday or the seconds and may give an offset: 11:30 at
    // +0130 is 10:00 UTC. A weekday without its comma is rejected and gives an invalid date.
    EXPECT_EQ(NimbHTTPRequest::dateFromRFC1123String("Tue, 01 Dec 2026 10:00:00 GMT"), expected);
    EXPECT_EQ(NimbHTTPRequest::dateFromRFC1123String("Tue, 01 Dec 2026 10:00 GMT"), expected);
    EXPECT_EQ(NimbHTTPRequest::dateFromRFC1123String("01 Dec 2026 10:00:00 GMT"), expected);
    EXPECT_EQ(NimbHTTPRequest::dateFromRFC1123String("Tue, 01 Dec 2026 11:30:00 +0130"), expected);
    EXPECT_FALSE(NimbHTTPRequest::dateFromRFC1123String("Tue 01 Dec 2026 10:00:00 GMT").isValid());
    EXPECT_FALSE(NimbHTTPRequest::dateFromRFC1123String("soon").isValid());

    ScriptedHttpServer server;
    ScriptedResponse r;
    // The virtual clock stands in January 2027, so this Expires is already past. An expiry 60
    // seconds ahead can only come from max-age, which is read despite the spaces around the equals
    // sign.
    r.headers = {{"Cache-Control", "public, max-age = 60"}, {"Expires", "Tue, 01 Dec 2026 10:00:00 GMT"}};
    server.enqueue(r);
    auto request = NimbHTTPRequest::requestWithURL(qurl(server.url("/d")));
    request->startSynchronous();
    EXPECT_DOUBLE_EQ(NimbHTTPRequest::expiryDateForRequest(*request, 0).toMSecsSinceEpoch() / 1000.0, 1800000060.0);
    // A max age given by the caller overrides both headers: 30 days are 2592000 seconds, which
    // gives 1802592000.
    EXPECT_DOUBLE_EQ(NimbHTTPRequest::expiryDateForRequest(*request, 30 * 86400).toMSecsSinceEpoch() / 1000.0,
                     1800000000.0 + 30 * 86400);
}

TEST_F(NimbDownloadCacheStore, AStoreThatCannotWriteItsBodyLeavesNoEntryBehind)
{
    load("/broken", 4);
    const QUrl url = qurl(server.url("/broken"));
    const QString body = cache.pathToCachedResponseDataForURL(url);
    ASSERT_FALSE(body.isEmpty());
    // The body's place is taken by a folder: the next store cannot write it.
    ASSERT_TRUE(QFile::remove(body));
    // The folder has something in it, so it cannot be replaced by a file or removed as an empty
    // folder.
    ASSERT_TRUE(QDir().mkpath(body + "/blocker"));
    cache.setShouldRespectCacheControlHeaders(false);
    // Policy 1 loads although an entry may still be current, so a second store is certain to be
    // tried.
    load("/broken", 1);
    // The old headers must go as well; left alone, they would describe a body that is no longer
    // there.
    EXPECT_TRUE(cache.pathToCachedResponseHeadersForURL(url).isEmpty());
    // Policy 16 accepts an entry of any age, so a refusal here means there is none.
    EXPECT_FALSE(cache.canUseCachedDataForRequest(*NimbHTTPRequest::requestWithURL(url, &cache, 16)));
    // No temporary file is left beside the entries.
    const QStringList left = QDir(QFileInfo(body).path()).entryList(QDir::Files);
    for (const QString& name : left)
        EXPECT_FALSE(name.contains(".tmp")) << name.toStdString();
}

TEST(NimbDownloadCacheFolders, AFileInThePlaceOfTheFolderIsAnError)
{
    QTemporaryDir dir;
    QFile blocker(dir.filePath("taken"));
    // Opening the file for writing creates it, and so takes the name the cache wants for its
    // folder.
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    NimbDownloadCache cache;
    try {
        cache.setStoragePath(dir.filePath("taken"));
        // Reached only if the path was accepted, which would otherwise let the test pass
        // unnoticed.
        FAIL() << "no error";
    } catch (const NimbCacheFolderError& e) {
        EXPECT_EQ(e.name(), "FileExistsAtCachePath");
        EXPECT_TRUE(e.reason().contains("because a file already exists"));
    }
}
