// The advert media cache against the sample service: the daily list, the
// downloads over Wi-Fi only and the pruning of media no longer listed; on
// virtual time.
#include "AdvertFixture.h"

#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertResourceCache.h"
#include "modules/NimbHTTPRequest/NimbDownloadCache.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/UserDefaults.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

using testing_support::runUntil;

class AdvertResourceCache : public AdvertFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AdvertFixture::SetUp());
        time.emplace();
    }
    void TearDown() override
    {
        time.reset();
        AdvertFixture::TearDown();
    }
    static int listRequests()
    {
        const auto all = sample::adverts::requests();
        return int(std::count_if(all.begin(), all.end(),
                                 [](const std::string& t) { return t.rfind("/moffm", 0) == 0; }));
    }
    static int mediaRequests()
    {
        const auto all = sample::adverts::requests();
        return int(std::count_if(all.begin(), all.end(),
                                 [](const std::string& t) { return t.rfind("/adverts/media/", 0) == 0; }));
    }
    QUrl media(const char* name) const
    {
        return QUrl(QString::fromStdString(service.baseUrl()) + "/adverts/media/" + name);
    }
    static void setNetwork(int status)
    {
        platform::NetworkMonitor::shared().setStatus(status);
        platform::mainthread::drain();
    }
    // A new cache, as in a new process.
    static ASAdvertResourceCache& freshCache()
    {
        ASAdvertResourceCache::autoreleaseSingleton();
        return ASAdvertResourceCache::shareInstance();
    }
    static double now() { return platform::Scheduler::shared().now(); }
    // Whether the medium is stored (asked without queueing a download).
    bool stored(ASAdvertResourceCache& cache, const char* name) const
    {
        return !cache.iResourceCache().pathToCachedResponseDataForURL(media(name)).isEmpty();
    }

    std::optional<testing_support::VirtualTime> time;
};

} // namespace

TEST_F(AdvertResourceCache, TheListIsAskedADayAfterTheLastOneAndMediaWaitForWiFi)
{
    // First use on a cellular network: the list at once; the download pass
    // 5 s later queues the media, which wait in the suspended queue.
    setNetwork(platform::ReachableViaWWAN);
    ASAdvertResourceCache& cache = freshCache();
    ASSERT_TRUE(runUntil([&] { return cache.iDataCacheArray().size() == 2; }));
    EXPECT_EQ(listRequests(), 1);
    EXPECT_EQ(platform::UserDefaults::standard().doubleForKey("time"), now());
    EXPECT_EQ(cache.iCacheTime().toString(), QStringLiteral("1765670400"));
    time->advance(5);
    ASSERT_TRUE(runUntil([&] { return cache.requestQueue()->requestsCount() == 2; }));
    EXPECT_TRUE(cache.requestQueue()->isSuspended());
    EXPECT_EQ(mediaRequests(), 0);

    // Wi-Fi lets the queue run: the waiting media come at once.
    setNetwork(platform::ReachableViaWiFi);
    ASSERT_TRUE(runUntil([&] { return stored(cache, "pause.png") && stored(cache, "open.png"); }));
    EXPECT_EQ(mediaRequests(), 2);

    // With the media gone from the store, Wi-Fi and gone again within 20 s:
    // no download pass.
    setNetwork(platform::ReachableViaWWAN);
    cache.removeLocalCacheFileViaUrl(media("pause.png"));
    cache.removeLocalCacheFileViaUrl(media("open.png"));
    setNetwork(platform::ReachableViaWiFi);
    time->advance(19);
    setNetwork(platform::ReachableViaWWAN);
    EXPECT_FALSE(cache.isDownloadPassScheduled());
    time->advance(30);
    platform::mainthread::drain();
    EXPECT_EQ(cache.requestQueue()->requestsCount(), 0);
    EXPECT_EQ(mediaRequests(), 2);
    // Wi-Fi for 20 s: both media again.
    setNetwork(platform::ReachableViaWiFi);
    time->advance(19.9);
    EXPECT_TRUE(cache.isDownloadPassScheduled());
    time->advance(0.1);
    ASSERT_TRUE(runUntil([&] { return stored(cache, "pause.png") && stored(cache, "open.png"); }));
    EXPECT_EQ(mediaRequests(), 4);

    // 86399 s later a new process does not ask; 86400 s after the list it does.
    const double accepted = platform::UserDefaults::standard().doubleForKey("time");
    time->advance(accepted + 86399 - now());
    freshCache();
    ASSERT_TRUE(allRequestsEnded());
    EXPECT_EQ(listRequests(), 1);
    time->advance(1);
    freshCache();
    ASSERT_TRUE(runUntil([] { return listRequests() == 2; }));
}

TEST_F(AdvertResourceCache, PruningKeepsListedMediaWithTheirHeadersAndStatusMinusOneChangesNothing)
{
    ASAdvertResourceCache& cache = freshCache();
    ASSERT_TRUE(runUntil([&] { return cache.iDataCacheArray().size() == 2; }));
    time->advance(5);
    ASSERT_TRUE(runUntil([&] { return stored(cache, "pause.png") && stored(cache, "open.png"); }));
    const QString pause = cache.getCachePathViaAdvertUrl(media("pause.png"));
    const QString open = cache.getCachePathViaAdvertUrl(media("open.png"));
    const QString pauseHeaders = cache.iResourceCache().pathToCachedResponseHeadersForURL(media("pause.png"));
    ASSERT_FALSE(pauseHeaders.isEmpty());

    // A status of -1: nothing changes, not even the list time.
    const double accepted = platform::UserDefaults::standard().doubleForKey("time");
    sample::adverts::setReply("moffm", R"({"status": -1, "data": []})");
    time->advance(86400);
    ASAdvertResourceCache& again = freshCache();
    ASSERT_TRUE(runUntil([] { return listRequests() == 2; }));
    ASSERT_TRUE(allRequestsEnded()); // and the answer is handled
    EXPECT_EQ(platform::UserDefaults::standard().doubleForKey("time"), accepted);
    EXPECT_TRUE(QFile::exists(pause));
    EXPECT_TRUE(QFile::exists(open));

    // A list of the pause picture only: the start-up picture goes, the pause picture and its headers stay.
    sample::adverts::setReply("moffm", R"({"status": 1, "data": [{"mtpath": "{base}/adverts/media/pause.png", "mtid": "2"}]})");
    again.requestResourceCacheList();
    ASSERT_TRUE(runUntil([&] { return again.iDataCacheArray().size() == 1; }));
    EXPECT_FALSE(QFile::exists(open));
    EXPECT_TRUE(QFile::exists(pause));
    EXPECT_TRUE(QFile::exists(pauseHeaders));
    const int before = mediaRequests();
    // The download pass has run: the cache has no download queued or under way.
    const auto downloadsEnded = [&] {
        platform::mainthread::drain();
        return runUntil([&] { return again.requestQueue()->requestsCount() == 0; });
    };
    time->advance(5);
    ASSERT_TRUE(downloadsEnded());
    // The kept picture counts as stored: it is not fetched again.
    EXPECT_EQ(again.getCachePathViaAdvertUrl(media("pause.png")), pause);
    ASSERT_TRUE(downloadsEnded());
    EXPECT_EQ(mediaRequests(), before);

    // A list without "data" empties the list and the store.
    sample::adverts::setReply("moffm", R"({"status": 1})");
    again.requestResourceCacheList();
    ASSERT_TRUE(runUntil([&] { return again.iDataCacheArray().isEmpty() && !QFile::exists(pause); }));
    EXPECT_TRUE(again.getCachePathViaAdvertUrl(QUrl()).isEmpty());
}
