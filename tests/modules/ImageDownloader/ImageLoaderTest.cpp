#include "modules/ImageDownloader/QVImageLoader.h"
#include "platform/foundation/AppFolders.h"
#include "support/RequestWaits.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

using testing_support::RecordedRequest;
using testing_support::ScriptedHttpServer;
using testing_support::ScriptedResponse;

namespace {

// A picture of noise, so that its PNG form is about 3 bytes a pixel.
QByteArray pngBytes(int side = 4)
{
    QImage image(side, side, QImage::Format_RGB32);
    quint32 seed = 12345;
    for (int y = 0; y < side; ++y)
        for (int x = 0; x < side; ++x) {
            seed = seed * 1103515245u + 12345u;
            image.setPixel(x, y, seed >> 8);
        }
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

class Requester : public QVImageLoaderDelegate {
public:
    QStringList loaded;
    QStringList failed;
    QList<int> sizes;
    bool answersLoad = true;
    void imageLoaderDidLoadImage(QVImageLoader&, const QImage& image, const QString& url) override
    {
        if (!image.isNull())
            loaded << url;
    }
    void imageLoaderDidLoadImageFailed(QVImageLoader&, const QString& url) override { failed << url; }
    void imageLoaderDidReceiveResponseFromURL(QVImageLoader&, const QString&, int size) override { sizes << size; }
    bool answers(QVImageLoaderOperation op) const override
    {
        return op != QVImageLoaderOperation::DidLoadImage || answersLoad;
    }
    int heard() const { return int(loaded.size() + failed.size()); }
};

struct QVImageLoaderTest : ::testing::Test {
    testing_support::TemporaryHome home;
    ScriptedHttpServer server;
    QByteArray picture = pngBytes(100);
    std::atomic<int> slowBytesPerSecond{0};

    QVImageLoaderTest()
    {
        server.setHandler([this](const RecordedRequest& req) {
            ScriptedResponse r;
            r.headers = {{"Content-Type", "image/png"}};
            if (req.target.find("missing") != std::string::npos)
                r.status = 404;
            else if (req.target.find("endless") != std::string::npos)
                r.endless = true;
            else if (req.target.find("text") != std::string::npos)
                r.body = "not a picture";
            else
                r.body = picture.toStdString();
            r.bytesPerSecond = slowBytesPerSecond;
            return r;
        });
    }

    int getCount() const { return server.requestCount("GET"); }
};

} // namespace

TEST_F(QVImageLoaderTest, ACachedPictureIsAnsweredBeforeTheCallReturns)
{
    Requester delegate;
    QVImageLoader loader("focusvideoimages", &delegate, true, false);
    const QString url = QString::fromStdString(server.url("/p/poster.png"));
    ASSERT_TRUE(loader.downloadCache());
    const QString name = loader.downloadCache()->fileNameWithURL(url);
    EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}\\.jpg$").match(name).hasMatch()) << name.toStdString();
    QFile f(loader.downloadCache()->filePathWithURL(url));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(pngBytes());
    f.close();

    Requester requester;
    loader.loadImageWithURL(url, &requester);
    EXPECT_EQ(requester.loaded, QStringList{url});
    EXPECT_TRUE(loader.isImageCachedWithURL(url));
    EXPECT_EQ(server.requestCount(), 0);

    // An empty URL fails at once, to the delegate.
    loader.loadImageWithURL(QString(), &requester);
    EXPECT_EQ(delegate.failed, QStringList{QString()});
}

TEST_F(QVImageLoaderTest, OneDownloadPerURLIntoTheFolderWithATemporarySibling)
{
    Requester delegate;
    QVImageLoader loader("focusvideoimages", &delegate, false, true);
    const QString caches = platform::folders::caches();
    EXPECT_TRUE(QFileInfo(caches + "/focusvideoimages").isDir());
    EXPECT_TRUE(QFileInfo(caches + "/focusvideoimages-temp").isDir());

    slowBytesPerSecond = 60000; // about half a second for the picture
    const QString url = QString::fromStdString(server.url("/img/poster.png"));
    Requester first;
    Requester second;
    loader.loadImageWithURL(url, &first);
    loader.loadImageWithURL(url, &second);
    EXPECT_FALSE(loader.complete());
    ASSERT_TRUE(testing_support::runUntil([&] { return QFileInfo::exists(caches + "/focusvideoimages-temp/poster.png"); }));
    EXPECT_FALSE(QFileInfo::exists(caches + "/focusvideoimages/poster.png"));
    ASSERT_TRUE(testing_support::runUntil([&] { return first.heard() > 0 && loader.complete(); }));
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());

    EXPECT_EQ(first.loaded, QStringList{url});
    EXPECT_EQ(first.sizes, QList<int>{int(picture.size())});
    EXPECT_EQ(second.heard(), 0);
    EXPECT_EQ(getCount(), 1);
    EXPECT_TRUE(QFileInfo::exists(caches + "/focusvideoimages/poster.png"));
    EXPECT_FALSE(QFileInfo::exists(caches + "/focusvideoimages-temp/poster.png"));

    // Failures: a missing picture, and a body that is not a picture.
    slowBytesPerSecond = 0;
    for (const char* path : {"/img/missing.png", "/img/text.png"}) {
        const QString bad = QString::fromStdString(server.url(path));
        Requester r;
        loader.loadImageWithURL(bad, &r);
        ASSERT_TRUE(testing_support::runUntil([&] { return r.heard() > 0; })) << path;
        EXPECT_EQ(r.failed, QStringList{bad});
    }
    // A requester that does not take pictures hears no failure either.
    Requester deaf;
    deaf.answersLoad = false;
    loader.loadImageWithURL(QString::fromStdString(server.url("/img/text2.png")), &deaf);
    ASSERT_TRUE(testing_support::runUntil([&] { return loader.pendingRequestCount() == 0; }));
    EXPECT_EQ(deaf.heard(), 0);
}

TEST_F(QVImageLoaderTest, APictureThatNeverEndsFailsAtItsLargestSizeAndLeavesNothingOnDisk)
{
    const QString caches = platform::folders::caches();
    for (const bool resumable : {false, true}) {
        SCOPED_TRACE(resumable ? "resumable" : "not resumable");
        const QString folder = resumable ? QStringLiteral("endlessResumable") : QStringLiteral("endlessWhole");
        Requester delegate;
        QVImageLoader loader(folder, &delegate, false, resumable);
        const QString url = QString::fromStdString(server.url("/img/endless.png"));
        Requester requester;
        loader.loadImageWithURL(url, &requester);
        // Heard, or past twice the limit on disk: a download that goes on.
        const auto written = [&] {
            qint64 total = 0;
            for (const QString& where : {caches + u'/' + folder + QStringLiteral("-temp"), platform::folders::tmp()})
                for (const QFileInfo& file : QDir(where).entryInfoList(QDir::Files | QDir::Hidden))
                    total += file.size();
            return total;
        };
        ASSERT_TRUE(testing_support::runUntil(
            [&] { return requester.heard() > 0 || written() > 2 * QVImageLoader::kLargestPicture; }, 60000));
        EXPECT_EQ(requester.failed, QStringList{url});
        // The answer is cut where the limit falls: the server's connection goes.
        ASSERT_TRUE(testing_support::runUntil([&] { return server.openConnectionCount() == 0; }));
        for (const QString& where : {caches + u'/' + folder, caches + u'/' + folder + QStringLiteral("-temp"),
                                     platform::folders::tmp()})
            EXPECT_EQ(QDir(where).entryList(QDir::Files | QDir::Hidden), QStringList()) << where.toStdString();
    }
}

TEST_F(QVImageLoaderTest, ACancelledRequesterHearsNothing)
{
    Requester delegate;
    QVImageLoader loader("searchVideoimages", &delegate, true, false);
    slowBytesPerSecond = 2000;
    const QString url = QString::fromStdString(server.url("/slow.png"));
    Requester requester;
    loader.loadImageWithURL(url, &requester);
    ASSERT_TRUE(testing_support::runUntil([&] { return getCount() == 1; }));
    loader.cancelRequest(url);
    EXPECT_EQ(loader.pendingRequestCount(), 0);
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_EQ(requester.heard(), 0);
    EXPECT_EQ(delegate.heard(), 0);
    EXPECT_FALSE(loader.isImageCachedWithURL(url));

    // Everything at once, from another thread too.
    loader.loadImageWithURL(QString::fromStdString(server.url("/slow2.png")), &requester);
    std::atomic<bool> cancelled{false};
    std::thread worker([&] {
        loader.cancelAllRequest(); // waits for the main thread
        cancelled = true;
    });
    ASSERT_TRUE(testing_support::runUntil([&] { return cancelled.load(); }));
    worker.join();
    EXPECT_EQ(loader.pendingRequestCount(), 0);
    ASSERT_TRUE(testing_support::runUntilNetworkRequestsEnd());
    EXPECT_EQ(requester.heard(), 0);
}

TEST_F(QVImageLoaderTest, ServerNamesNeverLeadOutOfTheFolder)
{
    auto cache = QVDownloadCache::initWithDirectory("PostMediaImages");
    ASSERT_TRUE(cache);
    struct Case {
        const char* url;
        bool plain;
    } cases[] = {
        {"http://127.0.0.1/a/poster.jpg", true},
        {"http://127.0.0.1/a/..", false},
        {"http://127.0.0.1/a/.", false},
        {"http://127.0.0.1/a/../", false},
        {"http://127.0.0.1/a/..\\..\\evil.jpg", false},
        {"http://127.0.0.1/a/%2e%2e", true}, // stays a literal name inside the folder
    };
    for (const Case& c : cases) {
        const QString url = QString::fromLatin1(c.url);
        const QString name = cache->fileNameWithURL(url);
        const QString path = cache->filePathWithURL(url);
        EXPECT_EQ(QFileInfo(path).absolutePath(), QFileInfo(cache->workingFolder()).absoluteFilePath()) << c.url;
        if (!c.plain) {
            EXPECT_TRUE(QRegularExpression("^[0-9a-f]{32}\\.jpg$").match(name).hasMatch()) << c.url;
        }
    }

    // A real download named ".." by its URL lands inside the folder.
    Requester delegate;
    QVImageLoader loader("PostMediaImages", &delegate, false, true);
    const QString url = QString::fromStdString(server.url("/pics/.."));
    loader.loadImageWithURL(url, nullptr);
    ASSERT_TRUE(testing_support::runUntil([&] { return delegate.heard() > 0; }));
    EXPECT_EQ(delegate.loaded, QStringList{url});
    EXPECT_TRUE(QFileInfo::exists(cache->filePathWithURL(url)));
}

TEST_F(QVImageLoaderTest, ClearingKeepsWhatIsListed)
{
    auto cache = QVDownloadCache::initWithDirectory("ProviderImages");
    ASSERT_TRUE(cache);
    for (const char* name : {"a.png", "b.JPG", "c.txt"}) {
        QFile f(cache->filePathWithName(name));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    cache->clearExtraFiles({});
    EXPECT_EQ(QDir(cache->workingFolder()).entryList(QDir::Files).size(), 3);
    cache->clearExtraFiles({"a.png", "c.txt"});
    EXPECT_EQ(QDir(cache->workingFolder()).entryList(QDir::Files), (QStringList{"a.png", "c.txt"}));
    cache->clear();
    EXPECT_EQ(QDir(cache->workingFolder()).entryList(QDir::Files), QStringList{"c.txt"});

    cache->clearInvalidSuggestionVideoCacheFolder({"s1", "s2"});
    EXPECT_EQ(QDir(cache->cachePath()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), (QStringList{"s1", "s2"}));

    // A plain file where the folder should be: no cache.
    QFile blocker(platform::folders::caches() + "/taken");
    ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    blocker.close();
    EXPECT_FALSE(QVDownloadCache::initWithDirectory("taken"));
}

TEST_F(QVImageLoaderTest, BatchesReplaceTheFolderAndSubFoldersMoveTheTemporaryOne)
{
    Requester delegate;
    QVImageLoader loader("loadingImageFolder", &delegate, true, true);
    const QString caches = platform::folders::caches();
    QFile stale(loader.downloadCache()->filePathWithName("stale.jpg"));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    const QStringList urls = {QString::fromStdString(server.url("/b/1.png")), QString::fromStdString(server.url("/b/2.png"))};
    loader.loadImageWithURLs(urls, true);
    ASSERT_TRUE(testing_support::runUntil([&] { return delegate.loaded.size() == 2; }));
    QStringList expected = {loader.downloadCache()->fileNameWithURL(urls[0]), loader.downloadCache()->fileNameWithURL(urls[1])};
    expected.sort();
    EXPECT_EQ(QDir(loader.downloadCache()->workingFolder()).entryList(QDir::Files, QDir::Name), expected);

    // A sub-folder: the old temporary folder goes, loads land below it.
    loader.setCacheSubdir("page2");
    EXPECT_FALSE(QFileInfo::exists(caches + "/loadingImageFolder-temp"));
    EXPECT_EQ(loader.temporaryPath(), caches + "/loadingImageFolder/page2-temp");
    const QString url = QString::fromStdString(server.url("/b/3.png"));
    loader.loadImageWithURL(url, nullptr);
    ASSERT_TRUE(testing_support::runUntil([&] { return delegate.loaded.size() == 3; }));
    EXPECT_TRUE(QFileInfo::exists(caches + "/loadingImageFolder/page2/" + loader.downloadCache()->fileNameWithURL(url)));
}
