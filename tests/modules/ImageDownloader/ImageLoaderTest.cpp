#include "SampleService.h"
#include "modules/ImageDownloader/QVImageLoader.h"
#include "platform/foundation/AppFolders.h"
#include "support/RequestWaits.h"
#include "support/ScriptedHttpServer.h"
#include "support/Sockets.h"
#include "support/TestEnvironment.h"

#include <QBuffer>
#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <map>
#include <mutex>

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

// Under virtual time: once nothing downloads, moves the clock on to the
// loader's next try of a picture that failed. Whether one started.
bool nextTry(QVImageLoader& loader)
{
    if (!testing_support::runUntil(
            [&] { return loader.pendingRequestCount() == 0 && testing_support::networkRequestsEnded(); }, 20000))
        return false;
    auto& clock = platform::Scheduler::shared();
    // Other calls of the clock may fall due before it.
    for (int step = 0; step < 1000 && loader.failedRequestCount() > 0; ++step) {
        const double wait = clock.secondsUntilNext();
        if (wait < 0 || !testing_support::advanceWhileRequestsRest(wait))
            return false;
        if (loader.pendingRequestCount() > 0)
            return true;
    }
    return false;
}

struct QVImageLoaderTest : ::testing::Test {
    testing_support::TemporaryHome home;
    ScriptedHttpServer server;
    QByteArray picture = pngBytes(100);
    std::atomic<int> slowBytesPerSecond{0};
    // What "busy" pictures answer: a status, or the picture at 200.
    std::atomic<int> busyStatus{503};

    QVImageLoaderTest()
    {
        server.setHandler([this](const RecordedRequest& req) {
            ScriptedResponse r;
            r.headers = {{"Content-Type", "image/png"}};
            if (req.target.find("missing") != std::string::npos)
                r.status = 404;
            else if (req.target.find("endless") != std::string::npos)
                r.endless = true;
            else if (req.target.find("silent") != std::string::npos)
                r.delayMs = 3600 * 1000; // until the server stops

            else if (req.target.find("busy") != std::string::npos && busyStatus != 200)
                r.status = busyStatus;
            else if (req.target.find("dropped") != std::string::npos)
                r.dropConnection = true;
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

// A failure that can pass (the service busy, or no answer: a dropped
// connection, a time-out) is tried again, but only so often, each try one
// request (a time-out is not tried again inside it): a busy picture is not
// sent again at each answer of another picture, and one that got no answer
// once only, at the first. Each try waits for its service's pause, which
// grows while it fails; an answer of the service starts it again from the
// first, an answer of another service does not. A picture over its size is
// not tried again. Given up, it is downloaded again when it is asked for
// again.
TEST_F(QVImageLoaderTest, AFailureThatCanPassIsTriedAgainOnlySoOften)
{
    testing_support::VirtualTime clock;
    auto& now = platform::Scheduler::shared();
    ScriptedHttpServer otherService;
    otherService.setHandler([this](const RecordedRequest&) {
        ScriptedResponse r;
        r.headers = {{"Content-Type", "image/png"}};
        r.body = picture.toStdString();
        return r;
    });
    // Which service answers another picture before each later try.
    enum class AnswerBetween { None, ItsService, AnotherService };
    const struct Case {
        const char* name;
        const char* path;
        int busyStatus;
        AnswerBetween answer;
        int failuresAfterThreeAnswers;
        std::vector<double> pauses; // before each later try
        // Requests of the picture until it is given up: the queue's first
        // download asks the size alone first (HEAD), and a try whose
        // connection drops is sent once more on a new connection.
        int requests;
    } cases[] = {
        {"503, the pause grows", "/img/busy.png", 503, AnswerBetween::None, 1, {2, 4, 8, 16, 16}, 6},
        {"408", "/img/busy.png", 408, AnswerBetween::None, 1, {2, 4, 8, 16, 16}, 6},
        {"429", "/img/busy.png", 429, AnswerBetween::None, 1, {2, 4, 8, 16, 16}, 6},
        {"dropped", "/img/dropped.png", 503, AnswerBetween::None, 2, {2, 4, 8, 16}, 12},
        {"timed out", "/img/silent.png", 503, AnswerBetween::None, 2, {2, 4, 8, 16}, 6},
        // Asked once, its size first.
        {"over its size", "/img/endless.png", 503, AnswerBetween::None, 1, {}, 2},
        // The answer comes while the pause already runs: the next one is
        // the first pause grown once.
        {"its service answers", "/img/busy.png", 503, AnswerBetween::ItsService, 1, {2, 4, 4, 4, 4}, 6},
        {"another service answers", "/img/busy.png", 503, AnswerBetween::AnotherService, 1, {2, 4, 8, 16, 16}, 6},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const int row = int(&c - cases);
        busyStatus = c.busyStatus;
        QVImageLoader loader(QStringLiteral("retried"), nullptr, true, true);
        const std::string target = c.path + ("?case=" + std::to_string(row));
        const QString url = QString::fromStdString(server.url(target));
        const auto asked = [&] { return server.requestCount("GET", target) + server.requestCount("HEAD", target); };
        // Runs until no download is out. A request of the silent picture
        // gets no answer: once it came, the clock moves past its time-out.
        const bool silent = std::string(c.path).find("silent") != std::string::npos;
        int timedOut = 0; // requests of it the clock moved past
        const auto settle = [&] {
            for (int step = 0; step < 10; ++step) {
                if (!testing_support::runUntil(
                        [&] { return loader.pendingRequestCount() == 0 || (silent && asked() > timedOut); }, 30000))
                    return false;
                if (loader.pendingRequestCount() == 0)
                    return true;
                timedOut = asked();
                clock.advance(NimbHTTPRequest::defaultTimeOutSeconds() + 0.5);
            }
            return false;
        };
        Requester page;
        int answered = 0;
        const auto answerOther = [&](ScriptedHttpServer& service) {
            const QString other = QStringLiteral("%1?case=%2&n=%3")
                                      .arg(QString::fromStdString(service.url("/img/other.png")))
                                      .arg(row)
                                      .arg(answered++);
            loader.loadImageWithURL(other, &page);
            return testing_support::runUntil([&] { return page.loaded.contains(other); }) && settle();
        };

        loader.loadImageWithURL(url, &page);
        ASSERT_TRUE(settle());
        EXPECT_EQ(page.failed, QStringList{url});
        EXPECT_EQ(loader.failedRequestCount(), c.pauses.empty() ? 0 : 1);
        for (int n = 0; n < 3; ++n)
            ASSERT_TRUE(answerOther(server));
        EXPECT_EQ(page.failed.size(), c.failuresAfterThreeAnswers);

        std::vector<double> pauses;
        while (pauses.size() < 3 * QVImageLoader::kMostRetries) {
            if (c.answer != AnswerBetween::None)
                ASSERT_TRUE(answerOther(c.answer == AnswerBetween::ItsService ? server : otherService));
            const double before = now.now();
            if (!nextTry(loader))
                break;
            pauses.push_back(now.now() - before);
            ASSERT_TRUE(settle());
        }
        EXPECT_EQ(pauses, c.pauses);
        const int failures = c.failuresAfterThreeAnswers + int(c.pauses.size());
        EXPECT_EQ(page.failed.size(), failures);
        if (!c.pauses.empty())
            EXPECT_EQ(failures, 1 + QVImageLoader::kMostRetries);
        EXPECT_EQ(asked(), c.requests);
        EXPECT_EQ(loader.failedRequestCount(), 0);
        EXPECT_EQ(page.loaded.size(), answered);

        const int before = asked();
        loader.loadImageWithURL(url, &page);
        ASSERT_TRUE(settle());
        EXPECT_EQ(page.failed.size(), failures + 1);
        EXPECT_GT(asked(), before);
        loader.cancelAllRequest();

        // Everything cancelled, the pauses are forgotten too: asked again,
        // it waits the first pause.
        if (c.pauses.empty())
            continue;
        loader.loadImageWithURL(url, &page);
        ASSERT_TRUE(settle());
        const double cancelled = now.now();
        ASSERT_TRUE(nextTry(loader));
        EXPECT_DOUBLE_EQ(now.now() - cancelled, QVImageLoader::kFirstRetryPause);
        ASSERT_TRUE(settle());
        loader.cancelAllRequest();
    }
}

// Pictures waiting to be tried again are tried one after the other, each
// once the one before it is over, whatever ended it: the picture, a refusal.
TEST_F(QVImageLoaderTest, FailedPicturesAreTriedInTurnWhateverTheAnswerBefore)
{
    testing_support::VirtualTime clock;
    for (const int answer : {200, 404}) {
        SCOPED_TRACE(answer);
        busyStatus = 503;
        QVImageLoader loader(QStringLiteral("triedInTurn"), nullptr, true, false);
        Requester page;
        QStringList busy;
        for (const char* name : {"first", "second", "third"})
            busy << QString::fromStdString(server.url("/img/busy-" + std::string(name) + ".png?answer="
                                                      + std::to_string(answer)));
        for (const QString& url : busy)
            loader.loadImageWithURL(url, &page);
        ASSERT_TRUE(testing_support::runUntil([&] { return page.failed.size() == 3; }));
        EXPECT_EQ(loader.failedRequestCount(), 3);

        busyStatus = answer;
        for (int n = 0; n < 3; ++n)
            ASSERT_TRUE(nextTry(loader)) << "try " << n;
        ASSERT_TRUE(testing_support::runUntil([&] { return page.heard() == 6 && loader.pendingRequestCount() == 0; }));
        EXPECT_EQ(loader.failedRequestCount(), 0);
        EXPECT_EQ(page.loaded.size(), answer == 200 ? 3 : 0);
        loader.cancelAllRequest();
    }
}

namespace {

// The sample service as the host of a page's posters: drawn for any album
// at "/pictures/album/<id>-h.bmp"; at ".png" only those drawn beforehand,
// others answer 404. Its requests are counted by path. Virtual time:
// the loader tries again only when a test moves the clock on.
struct PictureHostTest : ::testing::Test {
    testing_support::TemporaryHome home;
    testing_support::VirtualTime clock;
    testing_support::ReservedPort port{testing_support::ReservedPort::LocalTcp};
    mutable std::mutex lock;
    std::map<std::string, int> requests;
    sample::SampleService service; // stops before what its log reaches goes

    PictureHostTest()
    {
        service.setRequestLog([this](const std::string& line) {
            // "<method> <path>[?<query>] <status>"
            const size_t path = line.find(' ') + 1;
            std::lock_guard guard(lock);
            ++requests[line.substr(path, line.find(' ', path) - path)];
        });
    }
    void SetUp() override
    {
        ASSERT_GT(port.port(), 0);
        ASSERT_TRUE(service.start(port.port()));
    }
    QString url(const QString& path, const char* scheme = "http") const
    {
        return QStringLiteral("%1://127.0.0.1:%2%3").arg(QLatin1String(scheme)).arg(port.port()).arg(path);
    }
    QString poster(int album) const { return url(QStringLiteral("/pictures/album/%1-h.bmp").arg(album)); }
    int requestsOf(const QString& address) const
    {
        std::lock_guard guard(lock);
        const auto it = requests.find(QUrl(address).path().toStdString());
        return it == requests.end() ? 0 : it->second;
    }
};

} // namespace

// A page of fifty posters and some that can never load: those are asked
// for once, not again after each answer nor later. Posters that got no
// answer while the service was away load once it is back, each sent once:
// at once when another picture is answered, else at the next try.
TEST_F(PictureHostTest, APictureThatCannotLoadIsAskedForOnceAndOneThatGotNoAnswerComesBack)
{
    QVImageLoader loader(QStringLiteral("focusvideoimages"), nullptr, true, true);
    ASSERT_TRUE(loader.downloadCache());
    Requester page;
    // Never: a poster the service does not have, one whose file cannot be
    // written (a folder stands in its place), one asked of the plain service
    // over TLS.
    const QString refused = url(QStringLiteral("/pictures/album/999999-h.png"));
    const QString unwritable = poster(1);
    ASSERT_TRUE(QDir().mkpath(loader.downloadCache()->filePathWithURL(unwritable)));
    const QString secure = url(QStringLiteral("/pictures/album/2-h.bmp"), "https");
    const QStringList never{refused, unwritable, secure};
    for (const QString& address : never)
        loader.loadImageWithURL(address, &page);
    for (int album = 100; album < 150; ++album)
        loader.loadImageWithURL(poster(album), &page);
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return page.loaded.size() == 50 && page.failed.size() >= 3 && loader.pendingRequestCount() == 0; },
        30000));
    // However long the page stays.
    EXPECT_FALSE(nextTry(loader));
    EXPECT_EQ(loader.failedRequestCount(), 0);
    for (const QString& address : never)
        EXPECT_EQ(page.failed.count(address), 1) << address.toStdString();
    EXPECT_EQ(requestsOf(refused), 1);
    EXPECT_EQ(requestsOf(unwritable), 1);

    // Away: two posters get no answer, and none at the next try either.
    service.stop();
    const QStringList away{poster(200), poster(201)};
    for (const QString& address : away)
        loader.loadImageWithURL(address, &page);
    ASSERT_TRUE(testing_support::runUntil([&] { return page.failed.size() == 5; }));
    EXPECT_EQ(loader.failedRequestCount(), 2);
    ASSERT_TRUE(nextTry(loader));
    ASSERT_TRUE(testing_support::runUntil([&] { return page.failed.size() == 6; }));
    EXPECT_EQ(loader.failedRequestCount(), 2);

    // Back: the answer to another poster sends both, once.
    ASSERT_TRUE(service.start(port.port()));
    for (int album = 202; album < 206; ++album)
        loader.loadImageWithURL(poster(album), &page);
    ASSERT_TRUE(testing_support::runUntil([&] { return page.loaded.size() == 56 && loader.pendingRequestCount() == 0; }));
    for (const QString& address : away) {
        EXPECT_TRUE(page.loaded.contains(address)) << address.toStdString();
        EXPECT_EQ(requestsOf(address), 1) << address.toStdString();
    }

    // Away again, and back with nothing else asked: the next try brings it.
    service.stop();
    const QString alone = poster(300);
    loader.loadImageWithURL(alone, &page);
    ASSERT_TRUE(testing_support::runUntil([&] { return page.failed.contains(alone); }));
    ASSERT_TRUE(service.start(port.port()));
    ASSERT_TRUE(nextTry(loader));
    ASSERT_TRUE(testing_support::runUntil([&] { return page.loaded.contains(alone); }));
    EXPECT_EQ(requestsOf(alone), 1);
    EXPECT_FALSE(nextTry(loader));
}
