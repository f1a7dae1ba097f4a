/*
 * Runs the image cache against a scripted HTTP server and checks who is called back, how often,
 * and how many requests reach the server. The fixture's handler answers each request with a small
 * JPEG or a 404, chosen by the address. Tests hand the cache recording requesters, run the event
 * loop until those have heard something, then compare their lists with the server's counters.
 * Answers that must come without the network are checked right after the call, with no wait
 * between.
 */
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "support/RequestWaits.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <QBuffer>

#include <gtest/gtest.h>

using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// Encodes a plain one-colour picture in memory. The format is named because a buffer has no file
// suffix to derive it from.
QByteArray jpegBytes(int w, int h)
{
    QImage image(w, h, QImage::Format_RGB32);
    image.fill(QColor(40, 90, 160));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPG");
    return bytes;
}

struct Waiter : QVWebImageRequester {
    QStringList loaded;
    QStringList failed;
    QSize size;
    void webImageDidLoad(const QImage& image, const QString& url) override
    {
        loaded << url;
        size = image.size();
    }
    void webImageDidFail(const QString& url) override { failed << url; }
    // Counts both outcomes, so a wait on it also ends when the load fails, and the checks after it
    // tell which one came.
    int heard() const { return int(loaded.size() + failed.size()); }
};

struct WebImageCacheTest : ::testing::Test {
    testing_support::TemporaryHome home;
    ScriptedHttpServer server;
    std::atomic<int> bytesPerSecond{0};
    // Declared last, so it is destroyed first, while the server and the temporary home still
    // exist.
    QVWebImageCache cache{QStringLiteral("WebImageCacheTest")};

    WebImageCacheTest()
    {
        server.setHandler([this](const RecordedRequest& req) {
            ScriptedResponse r;
            r.headers = {{"Content-Type", "image/jpeg"}};
            if (req.target.find("missing") != std::string::npos)
                r.status = 404;
            else
                r.body = jpegBytes(64, 48).toStdString();
            // Read at each request, so a test can set the rate after the fixture is built, but
            // before it loads.
            r.bytesPerSecond = bytesPerSecond;
            return r;
        });
    }
    // Downloads; the loader's queue also asks for sizes with HEAD requests.
    int gets() const { return server.requestCount("GET"); }
    QString url(const char* path) const { return QString::fromStdString(server.url(path)); }
};

} // namespace

TEST_F(WebImageCacheTest, OneFetchServesEveryRequesterThenMemoryAndDiskAnswerAtOnce)
{
    Waiter a, b;
    const QString poster = url("/p/a.jpg");
    cache.loadImage(poster, &a, QVWebImageRetryFailed);
    cache.loadImage(poster, &b, QVWebImageRetryFailed);
    // Two requesters for one address share a single pending entry.
    EXPECT_EQ(cache.pendingCount(), 1);
    ASSERT_TRUE(testing_support::runUntil([&] { return a.heard() && b.heard(); }));
    EXPECT_EQ(a.loaded, QStringList{poster});
    EXPECT_EQ(b.size, QSize(64, 48));
    EXPECT_EQ(gets(), 1);

    // From memory, then (memory dropped) from disk: before the call returns.
    Waiter c;
    cache.loadImage(poster, &c);
    EXPECT_EQ(c.loaded.size(), 1);
    cache.clearMemory();
    cache.loadImage(poster, &c);
    EXPECT_EQ(c.loaded.size(), 2);
    EXPECT_EQ(gets(), 1);
}

TEST_F(WebImageCacheTest, CancellingOneRequesterKeepsTheOthersAndTheLastStopsTheDownload)
{
    // Slows the body so that the download is still under way when the requesters cancel.
    bytesPerSecond = 4000;
    Waiter a, b;
    const QString poster = url("/p/slow.jpg");
    cache.loadImage(poster, &a);
    cache.loadImage(poster, &b);
    cache.cancelForRequester(&a);
    EXPECT_EQ(cache.pendingCount(), 1);
    ASSERT_TRUE(testing_support::runUntil([&] { return b.heard() > 0; }));
    EXPECT_EQ(a.heard(), 0);

    Waiter c;
    const QString other = url("/p/other.jpg");
    cache.loadImage(other, &c);
    {
        // Destroyed at the end of this block with its load still pending, which leaves c as the
        // only requester of that address.
        Waiter gone;
        cache.loadImage(other, &gone);
    } // a requester that is destroyed is never called
    cache.cancelForRequester(&c);
    EXPECT_EQ(cache.pendingCount(), 0);
    EXPECT_EQ(cache.loader().pendingRequestCount(), 0);
    // Lets a late answer arrive first, so that the zero below means c was really left out.
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_EQ(c.heard(), 0);
}

TEST_F(WebImageCacheTest, AFailedAddressIsRetriedOnlyWhenAsked)
{
    Waiter a;
    const QString missing = url("/p/missing.jpg");
    cache.loadImage(missing, &a);
    ASSERT_TRUE(testing_support::runUntil([&] { return a.heard() > 0; }));
    EXPECT_EQ(a.failed, QStringList{missing});
    EXPECT_TRUE(cache.hasFailed(missing));
    // Counts every method, so the equality below rules out a HEAD request as well as a GET.
    const int asked = server.requestCount();

    cache.loadImage(missing, &a);  // fails at once, nothing fetched
    EXPECT_EQ(a.failed.size(), 2);
    EXPECT_EQ(server.requestCount(), asked);

    cache.loadImage(missing, &a, QVWebImageRetryFailed);
    // One failure from the fetch, one at once and one from this retry make 3. Waiting on heard() >
    // 0 would end immediately.
    ASSERT_TRUE(testing_support::runUntil([&] { return a.failed.size() == 3; }));
    EXPECT_GT(server.requestCount(), asked);

    cache.loadImage(QString(), &a);  // no address: fails at once
    EXPECT_EQ(a.failed.size(), 4);
}

// A picture whose fetch got no answer (the service away) comes to the
// requesters told of the failure once the service answers again, without
// their asking; a requester that cancelled meanwhile hears nothing more.
TEST_F(WebImageCacheTest, APictureThatGotNoAnswerComesOnceTheServiceAnswersAgain)
{
    std::atomic<bool> away{true};
    // Replaces the fixture's handler, so its 404 rule and its rate no longer apply here.
    server.setHandler([&away](const RecordedRequest&) {
        ScriptedResponse r;
        r.headers = {{"Content-Type", "image/jpeg"}};
        if (away)
            r.dropConnection = true;
        else
            r.body = jpegBytes(64, 48).toStdString();
        return r;
    });
    Waiter stays, leaves;
    const QString poster = url("/p/away.jpg");
    cache.loadImage(poster, &stays, QVWebImageRetryFailed);
    cache.loadImage(poster, &leaves, QVWebImageRetryFailed);
    ASSERT_TRUE(testing_support::runUntil([&] { return stays.heard() && leaves.heard(); }));
    EXPECT_EQ(stays.failed, QStringList{poster});
    cache.cancelForRequester(&leaves);

    // Still away at the next try: nothing comes.
    ASSERT_TRUE(testing_support::runUntil([&] { return gets() >= 2; }, 10000));
    // No loadImage call was made since the failure, so the second GET is the cache's own retry.
    EXPECT_TRUE(stays.loaded.isEmpty());

    away = false;
    // Waits on the loaded list because heard() already counts the earlier failure.
    ASSERT_TRUE(testing_support::runUntil([&] { return !stays.loaded.isEmpty(); }, 30000))
        << "the picture did not come once the service answered";
    EXPECT_EQ(stays.loaded, QStringList{poster});
    EXPECT_EQ(stays.size, QSize(64, 48));
    // Only the loaded list is checked, since this requester was told of the first failure before
    // it cancelled.
    EXPECT_TRUE(leaves.loaded.isEmpty());
    EXPECT_FALSE(cache.hasFailed(poster));
    EXPECT_EQ(cache.loader().failedRequestCount(), 0);
}
