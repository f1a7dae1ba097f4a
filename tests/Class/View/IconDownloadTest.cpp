/*
 * Drives icon downloads against a local server that answers from a script, and checks what the
 * delegate hears, how many loads were sent and which files remain. A test fills the script, builds
 * a record with its download, starts it with a loader and runs the main loop until the host has
 * heard a result. The script belongs to the fixture and is read by the server's handler under the
 * mutex, so it must be filled before the first request. Two further tests need no server answers:
 * one checks how a record derives its file path, the other on which thread a task lets go of its
 * callback.
 */
#include "Class/View/BaseView/IconDownload.h"
#include "PosterTestSupport.h"
#include "modules/NimbHTTPRequest/NimbDataCompressor.h"
#include "platform/foundation/AppFolders.h"
#include "platform/foundation/MainThread.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>

#include <thread>

using namespace poster_test;
using testing_support::RecordedRequest;
using testing_support::ScriptedResponse;

namespace {

// Keeps the keys of both outcomes apart. heard() adds them up, so a wait on it ends on success and
// on failure alike, and the test can then check which of the two lists was filled.
struct IconHost : IconDownloadDelegate {
    QStringList loaded;
    QStringList failed;
    void appImageDidLoad(const QString& key) override { loaded << key; }
    void appImageDidLoadFailed(const QString& key) override { failed << key; }
    int heard() const { return int(loaded.size() + failed.size()); }
};

// Answers of the icon server: plain, gzip-coded (the stored file is then
// larger than the announced length), missing, or without a length.
enum class Answer { Plain, Gzip, Missing, NoLength };

struct IconDownloadTest : PosterTest {
    std::mutex mutex;
    std::vector<Answer> script; // one per picture request; the last one repeats
    QByteArray icon = posterJpeg(57, 57, QColor(200, 120, 30), "A");

    void SetUp() override
    {
        PosterTest::SetUp();
        server.setHandler([this](const RecordedRequest& req) {
            ScriptedResponse r;
            Answer a;
            {
                std::lock_guard lock(mutex);
                // Precondition: the script holds at least one answer, since front() on an empty
                // vector is undefined.
                a = script.front();
                // A GET uses up its answer, while a request by another method sees the answer that
                // the next GET will get. The last answer stays: with {Gzip, Plain} the first GET
                // gets Gzip, and the second and later ones get Plain.
                if (script.size() > 1 && req.method == "GET")
                    script.erase(script.begin());
            }
            r.headers = {{"Content-Type", "image/jpeg"}};
            switch (a) {
            case Answer::Missing: r.status = 404; break;
            case Answer::Gzip:
                r.headers.push_back({"Content-Encoding", "gzip"});
                r.body = NimbDataCompressor::compressData(icon, nullptr).toStdString();
                break;
            // Falls through to share the body with Plain, so the two answers differ in the
            // announced length alone.
            case Answer::NoLength: r.noContentLength = true; [[fallthrough]];
            case Answer::Plain: r.body = icon.toStdString(); break;
            }
            return r;
        });
    }

    std::shared_ptr<IconDownload> download(IconHost& host, const QString& url, const QString& cacheDir = "icons")
    {
        auto record = std::make_shared<AppRecord>();
        // The folder goes in before the address, because the file path is worked out when the
        // address is set. A folder set afterwards would not change the path until a new address
        // text arrives.
        record->setCacheDir(cacheDir);
        record->setImageURLString(url);
        auto d = std::make_shared<IconDownload>();
        d->appRecord = record;
        // This key comes back to the host unchanged in both delegate calls, which is how the tests
        // recognise the download.
        d->indexPathInTableView = "3-1";
        // The host is passed by address, so a test declares it before the download; locals are
        // destroyed in reverse order and the host goes last.
        d->setDelegate(&host);
        return d;
    }
    std::shared_ptr<QVImageLoader> loader() { return std::make_shared<QVImageLoader>("icons", nullptr, true, false); }
    QString iconUrl() const { return QString::fromStdString(server.url("/icon/a.jpg")); }
};

} // namespace

TEST_F(IconDownloadTest, AcceptsAMatchingSizeAndReloadsExactlyOnceOnAMismatch)
{
    struct Case {
        std::vector<Answer> answers;
        bool accepted;
        int loads;
    };
    // A mismatch allows one reload. In the third case the gzip answer is refused and the plain one
    // accepted, which makes two loads. In the last case the second answer fails as well, and the
    // plain answer behind it must stay unused, so the count is again two.
    const Case cases[] = {
        {{Answer::Plain}, true, 1},
        {{Answer::NoLength}, true, 1},
        {{Answer::Gzip, Answer::Plain}, true, 2},
        {{Answer::Gzip, Answer::Gzip, Answer::Plain}, false, 2},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answers.size());
        // The cases share one address and so one file name. Without this removal a picture stored
        // by an earlier case would still be there when the last case checks that no file exists.
        QDir(platform::folders::caches() + "/icons").removeRecursively();
        // The request counter runs on through all cases, so each case compares against its value
        // at the start.
        const int before = gets();
        {
            std::lock_guard lock(mutex);
            script = c.answers;
        }
        IconHost host;
        auto d = download(host, iconUrl());
        d->startDownloadWithLoader(loader());
        ASSERT_TRUE(testing_support::runUntil([&] { return host.heard() > 0; }));
        // Nothing more arrives: a load sent after the host heard would reach
        // the local server within this bound (a busy machine may miss one,
        // never fail a right count).
        testing_support::runUntil([] { return false; }, 50);
        EXPECT_EQ(gets() - before, c.loads);
        const QString file = d->appRecord->CacheFile() + ".jpg";
        if (c.accepted) {
            EXPECT_EQ(host.loaded, QStringList{"3-1"});
            EXPECT_EQ(d->appRecord->appIcon.size(), QSize(57, 57));
            EXPECT_TRUE(QFileInfo::exists(file));
        } else {
            // The second mismatch ends the download, and the host hears of it.
            EXPECT_EQ(host.failed, QStringList{"3-1"});
            EXPECT_TRUE(d->appRecord->appIcon.isNull());
            EXPECT_FALSE(QFileInfo::exists(file));
        }
        // The size is back at -1 after either ending, accepted or refused.
        EXPECT_EQ(d->nImageSize(), -1);
    }
}

TEST_F(IconDownloadTest, EveryFailureIsReportedAndShortAddressesStartNothing)
{
    script = {Answer::Missing};
    IconHost host;
    auto d = download(host, iconUrl());
    auto l = loader();
    // The same download is started five times. Waiting for exactly i failures lets each load
    // finish before the next begins, so the retry count at the end equals the number of starts.
    for (int i = 1; i <= 5; ++i) {
        d->startDownloadWithLoader(l);
        ASSERT_TRUE(testing_support::runUntil([&] { return host.failed.size() == i; }));
    }
    EXPECT_EQ(d->nRetryCount(), 5);

    IconHost quiet;
    const int asked = server.requestCount();
    // Two starts that must do nothing: an address too short to be one, and a good address without
    // a loader. Both use the quiet host, so one count covers them.
    auto shortOne = download(quiet, "http:/");
    shortOne->startDownloadWithLoader(l);
    download(quiet, iconUrl())->startDownloadWithLoader(nullptr);
    // Nothing arrives: a load started by mistake would reach the local
    // server within this bound.
    testing_support::runUntil([] { return false; }, 50);
    EXPECT_EQ(quiet.heard(), 0);
    EXPECT_EQ(server.requestCount(), asked);

    // Cancelled: no loader, no second load, and nobody is told.
    d->cancelDownload();
    EXPECT_FALSE(d->imageLoader());
    EXPECT_FALSE(d->retry());
    EXPECT_FALSE(d->delegate());
}

TEST_F(IconDownloadTest, RecordsNameTheirFileByTheAddressDigest)
{
    const QString url = "http://127.0.0.1/a.png";
    const QString digest = QCryptographicHash::hash(url.toUtf8(), QCryptographicHash::Md5).toHex();
    EXPECT_EQ(AppRecord::md5(url), digest);

    const QString caches = platform::folders::caches();
    AppRecord plain;
    plain.setImageURLString(url);
    EXPECT_EQ(plain.CacheFile(), caches + "/" + digest); // no folder of its own
    AppRecord inFolder;
    inFolder.setCacheDir("appIcons");
    inFolder.setImageURLString(url);
    EXPECT_EQ(inFolder.CacheFile(), caches + "/appIcons/" + digest);
    EXPECT_TRUE(QFileInfo(caches + "/appIcons").isDir());

    // The same text object again does not recompute; an equal copy does.
    inFolder.setCacheDir("other");
    // The folder is now \"other\", yet the path keeps appIcons, since handing the record its own
    // string back counts as no change.
    inFolder.setImageURLString(inFolder.imageURLString());
    EXPECT_EQ(inFolder.CacheFile(), caches + "/appIcons/" + digest);
    // A plain QString copy would share the buffer of url. Building from data and size gives equal
    // text in a buffer of its own, which the record takes as a new address, and it then picks up
    // the folder set above.
    inFolder.setImageURLString(QString(url.data(), url.size()));
    EXPECT_EQ(inFolder.CacheFile(), caches + "/other/" + digest);
}

namespace {
// The destructor notes whether it runs on the main thread. It writes through a plain pointer, so
// the flag must outlive the callback.
struct Callback : NimbHTTPRequestDelegate {
    std::atomic<bool>* releasedOnMain;
    explicit Callback(std::atomic<bool>* flag) : releasedOnMain(flag) {}
    ~Callback() override { *releasedOnMain = platform::mainthread::isMain(); }
};
} // namespace

TEST_F(IconDownloadTest, ATaskReleasesItsCallbackOnTheMainThread)
{
    std::atomic<bool> onMain{false};
    auto callback = std::make_shared<Callback>(&onMain);
    auto task = CommonTask::initCallback(callback, QUrl(iconUrl()));
    EXPECT_EQ(task->delegate(), callback.get());
    // With the test's own reference gone, the callback's destructor runs when the task lets go of
    // it.
    callback.reset();

    std::atomic<bool> done{false};
    std::thread worker([&] {
        task.reset(); // destroyed on a worker: waits for the main thread
        done = true;
    });
    // The main loop has to run while the worker waits for the main thread. Joining first would
    // block both threads on each other.
    const bool finished = testing_support::runUntil([&] { return done.load(); });
    worker.join();
    // Checked after the join, because a failing ASSERT leaves the function and destroying a thread
    // that is still joinable ends the program.
    ASSERT_TRUE(finished);
    EXPECT_TRUE(onMain);
}
