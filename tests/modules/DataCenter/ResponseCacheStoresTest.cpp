// The Data center's own response stores: the permanent data store in the
// offline-data folder and the second cache object with the client's usual
// setup, with real requests against a scripted server.
#include "modules/DataCenter/DataCenter/SupportManager/CacheManager.h"
#include "modules/DataCenter/DataManager/PermanentDataCache.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "platform/foundation/AppFolders.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFileInfo>

#include <gtest/gtest.h>

namespace {

using testing_support::ScriptedResponse;

QString defaultCacheFolder()
{
    return QDir(platform::folders::caches()).filePath("NimbHTTPRequestCache");
}

// Gives each test a temporary home and a local server whose answers are numbered in the order
// served. The number in a cached body therefore tells which request filled that store: "answer 2"
// came from the second one.
class ResponseStores : public ::testing::Test {
protected:
    ResponseStores()
    {
        // The header value is read anew for each request, so a test can change cacheControl midway
        // and affect only later answers.
        server.setHandler([this](const testing_support::RecordedRequest&) {
            ScriptedResponse response;
            response.headers = {{"Cache-Control", cacheControl}, {"Connection", "close"}};
            response.body = "answer " + std::to_string(++served);
            return response;
        });
    }
    QUrl url(const std::string& path) const { return QUrl(QString::fromStdString(server.url(path))); }
    // Loads the URL into `cache` with the given storage policy.
    void store(NimbDownloadCache& cache, const QUrl& address, int storagePolicy)
    {
        // The policy skips reading the cache, so each call reaches the server and raises the
        // answer count by one, even for an address that is already stored.
        auto request = NimbHTTPRequest::requestWithURL(address, &cache, NimbDoNotReadFromCacheCachePolicy);
        request->setCacheStoragePolicy(storagePolicy);
        request->setSecondsToCache(600);
        request->startSynchronous();
        // A failed ASSERT returns from this helper only; the calling test goes on with its next
        // line.
        ASSERT_FALSE(request->error().isValid());
    }

    testing_support::TemporaryHome home;
    testing_support::ScriptedHttpServer server;
    std::atomic<int> served{0};
    std::string cacheControl = "max-age=60";
};

TEST_F(ResponseStores, PermanentStoreLivesInTheOfflineFolderAndPrefersTheSessionCopy)
{
    PermanentDataCache cache;
    const QString root = QDir(AppInfoAdditions::offlineDataPath()).filePath("Permanent");
    EXPECT_EQ(cache.storagePath(), root);
    EXPECT_EQ(PermanentDataCache::defaultStoragePath(), root);
    EXPECT_TRUE(QFileInfo(root + "/SessionStore").isDir());
    EXPECT_TRUE(QFileInfo(root + "/PermanentStore").isDir());
    EXPECT_EQ(&PermanentDataCache::sharedCache(), &PermanentDataCache::sharedCache());

    const QUrl channels = url("/channels.json");
    store(cache, channels, NimbCachePermanentlyCacheStoragePolicy);
    // The path is remembered now because the lookup will return the session copy once there is
    // one.
    const QString permanentCopy = cache.pathToCachedResponseDataForURL(channels);
    EXPECT_EQ(QFileInfo(permanentCopy).dir().path(), root + "/PermanentStore");
    EXPECT_EQ(cache.cachedResponseDataForURL(channels), "answer 1");

    store(cache, channels, NimbCacheForSessionDurationCacheStoragePolicy);
    EXPECT_EQ(QFileInfo(cache.pathToCachedResponseDataForURL(channels)).dir().path(), root + "/SessionStore");
    EXPECT_EQ(cache.cachedResponseDataForURL(channels), "answer 2");
    // The session copy only takes precedence; the permanent file with "answer 1" stays on disk
    // beneath it.
    EXPECT_TRUE(QFileInfo::exists(permanentCopy));

    // Web-page extensions and paths without one are kept as "html"; others keep theirs.
    for (const std::string path : {"/index.php", "/list", "/icons/", "/icon.PNG"}) {
        // Three of the paths end up with the suffix "html", while "/icon.PNG" keeps its own,
        // capitals included.
        store(cache, url(path), NimbCachePermanentlyCacheStoragePolicy);
        const QString suffix = QFileInfo(cache.pathToCachedResponseDataForURL(url(path))).suffix();
        EXPECT_EQ(suffix, path == "/icon.PNG" ? "PNG" : "html") << path;
        // A stored file is named after the key of its URL plus the suffix, so looking up that name
        // must lead to the same path as looking up the URL.
        EXPECT_EQ(cache.pathToFile(NimbDownloadCache::keyForURL(url(path)) + "." + suffix),
                  cache.pathToCachedResponseDataForURL(url(path)));
    }
    // A name with no stored file gives an empty path, not the place where it would be.
    EXPECT_TRUE(cache.pathToFile("missing.html").isEmpty());

    // The store obeys the server: an answer marked "no-store" is not kept.
    EXPECT_TRUE(cache.shouldRespectCacheControlHeaders());
    cacheControl = "no-store";
    store(cache, url("/private.json"), NimbCachePermanentlyCacheStoragePolicy);
    EXPECT_TRUE(cache.pathToCachedResponseDataForURL(url("/private.json")).isEmpty());
}

TEST_F(ResponseStores, ThePermanentStoreIsApartFromTheSharedCache)
{
    NimbDownloadCache& shared = NimbDownloadCache::sharedCache();
    // The shared cache is one object for the whole process, so its folder is set here instead of
    // relying on whatever an earlier test left.
    shared.setStoragePath(defaultCacheFolder());
    const QUrl answer = url("/home.json");
    store(shared, answer, NimbCacheForSessionDurationCacheStoragePolicy);
    // This takes the second answer, which is why the permanent store below receives "answer 3" for
    // the same address that the shared cache holds as "answer 1".
    store(shared, url("/kept.json"), NimbCachePermanentlyCacheStoragePolicy);

    // Making a permanent store leaves the shared cache's session answers alone.
    PermanentDataCache cache;
    EXPECT_EQ(shared.cachedResponseDataForURL(answer), "answer 1");
    store(cache, answer, NimbCachePermanentlyCacheStoragePolicy);

    // Emptying the shared cache's permanent store does not reach it.
    shared.clearCachedResponsesForStoragePolicy(NimbCachePermanentlyCacheStoragePolicy);
    EXPECT_TRUE(shared.pathToCachedResponseDataForURL(url("/kept.json")).isEmpty());
    EXPECT_EQ(cache.cachedResponseDataForURL(answer), "answer 3");
    // The separation holds in the other direction too: removing the address here leaves the shared
    // cache's copy readable.
    cache.removeCachedDataForURL(answer);
    EXPECT_TRUE(cache.pathToCachedResponseDataForURL(answer).isEmpty());
    EXPECT_EQ(shared.cachedResponseDataForURL(answer), "answer 1");
}

TEST_F(ResponseStores, CacheManagerKeepsTheClientsUsualSetup)
{
    CacheManager& manager = CacheManager::sharedManager();
    EXPECT_EQ(&manager, &CacheManager::sharedManager());
    EXPECT_EQ(manager.defaultCachePolicy(), NimbAskServerIfModifiedWhenStaleCachePolicy);
    EXPECT_TRUE(manager.shouldRespectCacheControlHeaders());
    EXPECT_EQ(QFileInfo(manager.storagePath()).fileName(), "NimbHTTPRequestCache");
    EXPECT_EQ(QFileInfo(manager.storagePath()).dir().path(), platform::folders::caches());

    // The manager also lives for the whole process, so its folder is set again before anything is
    // stored.
    manager.setStoragePath(defaultCacheFolder());
    store(manager, url("/a.json"), NimbCachePermanentlyCacheStoragePolicy);
    // The entry was stored a moment ago for 600 seconds and is still fresh, so this request is
    // answered from the store. Had the server sent a new body, it would read "answer 2".
    auto again = NimbHTTPRequest::requestWithURL(url("/a.json"), &manager);
    again->startSynchronous();
    EXPECT_TRUE(again->didUseCachedResponse());
    EXPECT_EQ(again->responseString(), "answer 1");
}

} // namespace
