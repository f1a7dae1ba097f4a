/*
 * Checks the file helpers on real files in a temporary home, then the thread helpers and the
 * millisecond clock. The file tests write through FileOperations and read back through it or Qt,
 * so both the answer of a call and its effect on disk are compared. Work that finishes on another
 * thread or over HTTP is awaited with runUntil, which also lets queued main-thread work run. Web
 * pages come from a scripted local server, and time from a virtual clock, so neither depends on
 * the outside world.
 */
#include "modules/Utility/Classes/Additions/DateAdditions.h"
#include "modules/Utility/Classes/Additions/Dispatch.h"
#include "modules/Utility/Classes/FileOperations.h"
#include "platform/foundation/AtomicFile.h"
#include "platform/foundation/MainThread.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QThread>

#include <QTimeZone>

#include <gtest/gtest.h>

#include <unistd.h>

#include <atomic>
#include <thread>

namespace {

// The test framework builds a new fixture object for each test, so each one starts in its own home
// and cannot see files left by another.
class Files : public ::testing::Test {
protected:
    QString path(const QString& name) const { return home.path() + "/" + name; }
    testing_support::TemporaryHome home;
};

// Whether this process still holds the file at the path open, removed.
bool holdsRemovedFile(const QString& file)
{
    const QFileInfo info(file);
    // Linux shows the descriptor of a removed file as its old path followed by " (deleted)". The
    // kernel reports the real path, so links in the folder part are resolved first. The file
    // itself is gone and could not be resolved, so its name is added back as text.
    const QByteArray removed =
        QFile::encodeName(QFileInfo(info.absolutePath()).canonicalFilePath() + "/" + info.fileName()) + " (deleted)";
    const QDir fds(QStringLiteral("/proc/self/fd"));
    // A link to a removed file looks broken to Qt, and broken links are listed only with the
    // System filter. Without it the entry being searched for would be left out.
    for (const QString& fd : fds.entryList(QDir::AllEntries | QDir::System | QDir::NoDotAndDotDot)) {
        char target[4096];
        // readlink does not end its result with a zero, so the returned length sets the size of
        // the comparison. It answers -1 for a descriptor closed since the listing, which the check
        // for a positive length skips.
        const ssize_t length = ::readlink(QFile::encodeName(fds.filePath(fd)).constData(), target, sizeof target);
        if (length > 0 && QByteArray(target, length) == removed)
            return true;
    }
    return false;
}

} // namespace

TEST_F(Files, ReadWriteAppendAndOverwriteAnswerTheRealResult)
{
    const QString file = path("a.bin");
    EXPECT_TRUE(FileOperations::appendToEndOfFile(file, "hello")); // a missing file is created
    EXPECT_EQ(FileOperations::readToEndOfFile(file), QByteArray("hello"));
    EXPECT_TRUE(FileOperations::appendToEndOfFile(file, " world"));
    EXPECT_EQ(FileOperations::getFileSize(file), 11);
    // Asking for 100 bytes where 5 are left is no failure: the rest of the file comes back.
    EXPECT_EQ(FileOperations::readFileAtOffset(file, 6, 100), QByteArray("world"));
    EXPECT_EQ(FileOperations::readFileAtOffset(file, 0, 5), QByteArray("hello"));
    EXPECT_FALSE(FileOperations::readFileAtOffset(file, 11, 1)); // offset equal to the size
    // The largest unsigned 64-bit offset would turn into -1 if it were converted to a signed
    // number. It has to be refused like any other offset past the end.
    EXPECT_FALSE(FileOperations::readFileAtOffset(file, ~0ULL, 1));
    EXPECT_FALSE(FileOperations::readToEndOfFile(path("missing")));
    // A missing file answers 0, the same as the empty file further down, so the size alone does
    // not tell whether a file exists.
    EXPECT_EQ(FileOperations::getFileSize(path("missing")), 0);

    // The new text is shorter than "hello world", so this also shows that the old tail is cut off.
    EXPECT_TRUE(FileOperations::OverwriteFile(file, "new"));
    EXPECT_EQ(FileOperations::readToEndOfFile(file), QByteArray("new"));
    EXPECT_FALSE(FileOperations::OverwriteFile(path("missing"), "x")); // changes nothing
    EXPECT_FALSE(QFile::exists(path("missing")));
    // From a worker thread the overwrite runs on the main thread.
    std::atomic<bool> result{false};
    std::thread worker([&] { result = FileOperations::OverwriteFile(file, "from worker"); });
    // The worker waits for the main thread to do the overwrite, so this thread has to keep running
    // its queue. Joining the worker straight away would leave each waiting for the other.
    ASSERT_TRUE(testing_support::runUntil([&] { return worker.joinable() && result.load(); }));
    worker.join();
    EXPECT_EQ(FileOperations::readToEndOfFile(file), QByteArray("from worker"));

    // Failures are reported, not hidden.
    EXPECT_FALSE(FileOperations::appendToEndOfFile(QString(), "x"));
    // Missing parent folders are not created on the way.
    EXPECT_FALSE(FileOperations::appendToEndOfFile(path("no/such/folder/file"), "x"));
    EXPECT_FALSE(FileOperations::removeFile(path("missing")));
    EXPECT_TRUE(FileOperations::createFile(path("empty")));
    EXPECT_EQ(FileOperations::getFileSize(path("empty")), 0);
    EXPECT_FALSE(FileOperations::createFile(path("no/such/folder/file")));
    EXPECT_TRUE(FileOperations::removeFile(file));
    EXPECT_FALSE(QFile::exists(file));
    QDir().mkpath(path("dir/sub"));
    // Despite its name, removeFile also takes a folder along with what is inside it.
    EXPECT_TRUE(FileOperations::removeFile(path("dir")));
    EXPECT_FALSE(QFile::exists(path("dir")));

    EXPECT_TRUE(FileOperations::fileExistAtPath(path("empty")));
    // The two existence checks exclude each other: a folder is no file here, and a file is no
    // folder.
    EXPECT_FALSE(FileOperations::fileExistAtPath(home.path()));
    EXPECT_TRUE(FileOperations::folderExistAtPath(home.path()));
    EXPECT_FALSE(FileOperations::folderExistAtPath(path("empty")));
}

TEST_F(Files, RemovingAFileReleasingItsSpaceLater)
{
    const QString file = path("media.bin");
    ASSERT_TRUE(FileOperations::appendToEndOfFile(file, QByteArray(1 << 20, 'x')));
    // The name disappears within the call, while an open descriptor keeps the data on disk until a
    // worker closes it. holdsRemovedFile watches for that second step.
    EXPECT_TRUE(FileOperations::removeFileReleasingSpaceLater(file));
    EXPECT_FALSE(QFileInfo::exists(file)); // gone at once
    // The worker that held it open lets it go.
    EXPECT_TRUE(testing_support::runUntil([&] { return !holdsRemovedFile(file); }));

    // A link goes, what it points to stays.
    const QString target = path("target.bin");
    ASSERT_TRUE(FileOperations::createFile(target));
    ASSERT_TRUE(QFile::link(target, path("link")));
    EXPECT_TRUE(FileOperations::removeFileReleasingSpaceLater(path("link")));
    // The link itself is asked about, because an existence check would follow it and answer for
    // the target.
    EXPECT_FALSE(QFileInfo(path("link")).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(target));

    EXPECT_FALSE(FileOperations::removeFileReleasingSpaceLater(path("missing")));
    EXPECT_FALSE(FileOperations::removeFileReleasingSpaceLater(QString()));
    QDir().mkpath(path("dir"));
    // This differs from removeFile, which does delete folders.
    EXPECT_FALSE(FileOperations::removeFileReleasingSpaceLater(path("dir"))); // not a folder
    EXPECT_TRUE(QFileInfo(path("dir")).isDir());
}

TEST_F(Files, SizesAndOffsetsBeyondTwoGibibytes)
{
    const QString file = path("sparse.bin");
    {
        // The inner block closes this handle before the helper opens the same file to append.
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // 3 GiB is 3221225472 bytes, beyond the 2147483647 that a signed 32-bit number can hold,
        // so a narrowed size or offset anywhere on the way would show.
        ASSERT_TRUE(f.resize(3LL * 1024 * 1024 * 1024)); // sparse: takes no real space
    }
    ASSERT_TRUE(FileOperations::appendToEndOfFile(file, "tail"));
    const qint64 size = 3LL * 1024 * 1024 * 1024 + 4;
    EXPECT_EQ(FileOperations::getFileSize(file), size);
    EXPECT_EQ(FileOperations::readFileAtOffset(file, quint64(size - 4), 10), QByteArray("tail"));
    // This offset is also past the 32-bit signed limit but falls in the hole, which reads as
    // zeros.
    EXPECT_EQ(FileOperations::readFileAtOffset(file, 2500000000ULL, 2), QByteArray(2, '\0'));
    EXPECT_EQ(FileOperations::formattedFileSize(size), "3.00 G");
}

TEST(FileSizes, TextsAndDiskFigures)
{
    // A unit begins exactly at its power of 1024: 1023 is still bytes and 1024 is "1.0 K". K shows
    // one decimal, as in 1536 / 1024 = 1.5, while M and G show two.
    const std::vector<std::pair<qint64, QString>> table{
        {0, "0"},           {1, "1 bytes"},        {1023, "1023 bytes"}, {1024, "1.0 K"},
        {1536, "1.5 K"},    {1048576, "1.00 M"},   {1073741824, "1.00 G"}, {5368709120LL, "5.00 G"},
    };
    for (const auto& [bytes, text] : table)
        EXPECT_EQ(FileOperations::formattedFileSize(bytes), text) << bytes;
    EXPECT_TRUE(FileOperations::formattedFileSize(-1).isNull());
    EXPECT_EQ(FileOperations::formattedFileSizeInMB(0), "0");
    EXPECT_EQ(FileOperations::formattedFileSizeInMB(524288), "0.5M");
    // This form never moves on to G: 3 GiB is 3 * 1024 = 3072 MB. Zero is a bare "0" without the
    // unit.
    EXPECT_EQ(FileOperations::formattedFileSizeInMB(3LL * 1024 * 1024 * 1024), "3072.0M");

    const qint64 total = FileOperations::getTotalDiskSpaceInBytes();
    const qint64 free = FileOperations::freeSpaceSize();
    EXPECT_GT(total, 0);
    EXPECT_GE(free, 0);
    // The figures are those of the machine running the test, so just their relation can be
    // checked.
    EXPECT_LE(free, total);
}

TEST_F(Files, SavesAWebPageAndOffersItForLoading)
{
    testing_support::ScriptedHttpServer server;
    testing_support::ScriptedResponse page;
    page.body = "<html>saved</html>";
    // Replies are served in the order queued: the page answers the first request and the 404 the
    // second.
    server.enqueue(page);
    testing_support::ScriptedResponse missing;
    missing.status = 404;
    missing.body = "nope";
    server.enqueue(missing);

    const QString file = path("page.html");
    // Unset means the callback has not come yet, which a plain bool could not tell from a failed
    // save.
    std::optional<bool> saved;
    FileOperations::saveWebPage(QUrl(QString::fromStdString(server.url("/page"))), file, [&](bool ok) { saved = ok; });
    ASSERT_TRUE(testing_support::runUntil([&] { return saved.has_value(); }));
    EXPECT_TRUE(*saved);
    EXPECT_EQ(FileOperations::readToEndOfFile(file), QByteArray("<html>saved</html>"));
    EXPECT_EQ(FileOperations::localWebPageURL(file), QUrl::fromLocalFile(file));
    EXPECT_TRUE(FileOperations::localWebPageURL(path("none.html")).isEmpty());
    // A web view is given the saved page's file and nothing else. (The web
    // engine is not linked into these tests: a view that records stands in.)
    struct LoadRecorder {
        QStringList loaded;
        void loadFile(const QString& file) { loaded << file; }
    } webview;
    FileOperations::webviewLoadWebPageFromLocalPath(&webview, file);
    FileOperations::webviewLoadWebPageFromLocalPath(&webview, path("none.html"));
    // An empty name makes this the home folder's own path. It exists but is not a file, so nothing
    // may be loaded.
    FileOperations::webviewLoadWebPageFromLocalPath(&webview, path(""));
    // The cast gives the null pointer a type, which a bare nullptr would not supply for the view.
    FileOperations::webviewLoadWebPageFromLocalPath(static_cast<LoadRecorder*>(nullptr), file);
    EXPECT_EQ(webview.loaded, QStringList{file});

    // A failed fetch leaves the saved page as it was.
    saved.reset();
    // The 404 comes with a body, "nope", which must not replace the page already saved.
    FileOperations::saveWebPage(QUrl(QString::fromStdString(server.url("/gone"))), file, [&](bool ok) { saved = ok; });
    ASSERT_TRUE(testing_support::runUntil([&] { return saved.has_value(); }));
    EXPECT_FALSE(*saved);
    EXPECT_EQ(FileOperations::readToEndOfFile(file), QByteArray("<html>saved</html>"));
}

TEST(Dispatch, BackgroundAndMainThreadWork)
{
    std::atomic<bool> ranOnWorker{false};
    std::atomic<bool> done{false};
    Dispatch::performSelectorInGCDThread([&] {
        ranOnWorker = !platform::mainthread::isMain();
        bool ranOnMain = false;
        // The call waits for the main thread, so the lambda may refer to a local of the worker. If
        // it returned early, done would stay false and the wait below would fail.
        Dispatch::performSelectorInGCDMainThread([&] { ranOnMain = platform::mainthread::isMain(); });
        done = ranOnMain; // the call returned after the work ran
    });
    ASSERT_TRUE(testing_support::runUntil([&] { return done.load(); }));
    EXPECT_TRUE(ranOnWorker);
    bool atOnce = false;
    // On the main thread the work runs inside the call. Nothing runs the queue before the next
    // check, so queued work would be seen as missing.
    Dispatch::performSelectorInGCDMainThread([&] { atOnce = true; });
    EXPECT_TRUE(atOnce);
}

TEST(TimeStamps, MillisecondsOnThePlatformClock)
{
    // The fraction is cut toward zero, not rounded: 1999.9 becomes 1999 and -1999.9 becomes -1999.
    EXPECT_EQ(NSMillisecondsFromTimeInterval(1.9999), 1999);
    EXPECT_EQ(NSMillisecondsFromTimeInterval(-1.9999), -1999);
    // A quarter of a second is exact in binary, so the expected 250 milliseconds do not depend on
    // rounding.
    testing_support::VirtualTime time(1700000000.25);
    EXPECT_DOUBLE_EQ(DateAdditions::timeIntervalSince1970(), 1700000000.25);
    EXPECT_EQ(DateAdditions::millisecondsSince1970(), 1700000000250LL);
    // The reference date lies 978307200 seconds after 1970, so the result is 721692800250.
    EXPECT_EQ(DateAdditions::millisecondsSinceReferenceDate(), 1700000000250LL - 978307200000LL);
    const QDateTime reference = QDateTime::fromSecsSinceEpoch(978307200, Qt::UTC);
    EXPECT_EQ(DateAdditions::millisecondsSinceReferenceDate(reference.addMSecs(1500)), 1500);
    EXPECT_EQ(DateAdditions::millisecondsSince1970(reference), 978307200000LL);
}
