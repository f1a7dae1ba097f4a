// The task list file and the download folder: where they are on each system
// version, writing and reading the list (also across a crash mid-write),
// taking over an older list and its files, and cleaning the folder.
#include "DownloadFixture.h"

#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "platform/foundation/PropertyList.h"
#include "support/Files.h"

#include <QDir>
#include <QFileInfo>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

using namespace Qt::StringLiterals;

// Tests lay out a task list and files under the fixture's home directory, run the static functions
// of DownloadDataManager, and compare the list read back with what is on disk. The store path is
// worked out from the device's system version at each call, so a test sets the version before it
// writes and keeps the old path if it needs it later. Taking over older data comes before loading,
// and cleaning works on the tasks just loaded, because these steps share nothing but the files.
class DownloadStoreTest : public DownloadFixture {
protected:
    static void setSystemVersion(const QString& version)
    {
        platform::Device::current().mutableFacts().systemVersion = version;
    }
    static void touch(const QString& path, int size = 10)
    {
        QDir().mkpath(QFileInfo(path).absolutePath());
        // The content does not matter but the length does, where an older entry states a file
        // size.
        testing_support::writeFile(path, QByteArray(size, 'x'));
    }
    static QStringList entries(const QString& path)
    {
        // Sorted by name and without the dot entries, so the result can be compared with a literal
        // list.
        return QDir(path).entryList(QDir::AllEntries | QDir::NoDotAndDotDot, QDir::Name);
    }
};

TEST_F(DownloadStoreTest, TheFolderFollowsTheSystemVersion)
{
    struct Case {
        const char* version;
        const char* folder;
    };
    // The border lies between 5.0 and 5.0.1, so versions must be compared part by part with a
    // missing part counting as lower. 5.0 is the highest case that stays in Caches.
    for (const Case c : {Case{"6.1", "/Library/PrivateDocuments/download"}, Case{"5.0.1", "/Library/PrivateDocuments/download"},
                         Case{"5.1", "/Library/PrivateDocuments/download"}, Case{"5.0", "/Library/Caches/download"},
                         Case{"4.3", "/Library/Caches/download"}}) {
        setSystemVersion(QString::fromLatin1(c.version));
        EXPECT_EQ(DownloadDataManager::downloadStoreBasePath(), home.path() + QString::fromLatin1(c.folder)) << c.version;
    }
}

TEST_F(DownloadStoreTest, AnUpdateFrom50To501MovesTheFolder)
{
    setSystemVersion(u"5.0"_s);
    ASSERT_TRUE(DownloadDataManager::saveDownloadTasksInfo({makeTask(1, 2)}));
    touch(folder() + u"/1_2.mp4"_s);
    touch(folder() + u"/3_4/0.mp4"_s);
    // Read before the version changes, because folder() gives the new place afterwards.
    const QString old = folder();

    setSystemVersion(u"5.0.1"_s);
    DownloadDataManager::upgradeDownloadTasksSaveInfo();
    EXPECT_FALSE(QFileInfo::exists(old));
    // The list lives in the same folder as the videos and moves with them, so it must be readable
    // from the new place without being written again.
    EXPECT_EQ(entries(folder()), (QStringList{u"1_2.mp4"_s, u"3_4"_s, u"Download_Task.plist"_s}));
    EXPECT_TRUE(QFileInfo(folder() + u"/3_4/0.mp4"_s).isFile());
    EXPECT_EQ(DownloadDataManager::loadDownloadTasksInfo().size(), 1);
}

TEST_F(DownloadStoreTest, TheListSurvivesARestartAndAMergingTaskComesBackPaused)
{
    auto merging = makeTask(1, 2, 3);
    merging->downloadState = DownloadTaskStateMerging;
    merging->runningState = DownloadTaskRunningStateMerge;
    auto finished = makeTask(1, 3);
    finished->downloadState = DownloadTaskStateFinished;
    ASSERT_TRUE(DownloadDataManager::saveDownloadTasksInfo({merging, finished}));

    const DownloadTaskList loaded = DownloadDataManager::loadDownloadTasksInfo();
    ASSERT_EQ(loaded.size(), 2);
    EXPECT_EQ(loaded[0]->downloadState, DownloadTaskStatePaused);
    // Only the download state is turned to paused. The running state stays at merge, so the task
    // can go on from there and need not fetch its segments again.
    EXPECT_EQ(loaded[0]->runningState, DownloadTaskRunningStateMerge);
    EXPECT_EQ(loaded[1]->downloadState, DownloadTaskStateFinished);

    // A damaged list reads as no tasks and is set aside, never read again.
    testing_support::writeFile(DownloadDataManager::downloadTaskInfoSavingPath(), "<?xml garbage");
    EXPECT_TRUE(DownloadDataManager::loadDownloadTasksInfo().isEmpty());
}

TEST_F(DownloadStoreTest, AKilledWriterLeavesAWholeList)
{
    DownloadTaskList tasks;
    for (int i = 0; i < 40; ++i)
        tasks.append(makeTask(7, 100 + i));
    // A whole list of 40 is in place before the fork, so there is something valid to read however
    // early the child dies.
    ASSERT_TRUE(DownloadDataManager::saveDownloadTasksInfo(tasks));

    // A second process keeps rewriting a growing list and is killed in the
    // middle of it: the file holds the list of one write or another, whole.
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    // The child only writes and then leaves through _exit, so the test's teardown does not run a
    // second time in the copied process.
    if (child == 0) {
        DownloadTaskList growing = tasks;
        for (int i = 0; i < 2000; ++i) {
            // Each write is one task longer than the one before, so the size of the file shows
            // that a rewrite has arrived, and the video numbers show which one.
            growing.append(makeTask(8, 1000 + i));
            DownloadDataManager::saveDownloadTasksInfo(growing);
        }
        ::_exit(0);
    }
    // Killed once its first rewrite is in place, while it goes on.
    const QString file = DownloadDataManager::downloadTaskInfoSavingPath();
    // The child may have rewritten the file before this is read. The wait then ends with one of
    // its next rewrites, as each makes the list longer.
    const qint64 before = QFileInfo(file).size();
    EXPECT_TRUE(testing_support::blockUntil([&] { return QFileInfo(file).size() != before; }));
    ::kill(child, SIGKILL);
    // The child is waited for after the kill, so no writer is left when the list is loaded.
    int status = 0;
    ::waitpid(child, &status, 0);

    const DownloadTaskList loaded = DownloadDataManager::loadDownloadTasksInfo();
    ASSERT_GE(loaded.size(), 40);
    // The list must be an unbroken run from the start: index 39 holds video 139, index 40 holds
    // 1000 and index 42 holds 1002. A gap or a mix of two writes would break the sequence.
    for (int i = 0; i < loaded.size(); ++i)
        EXPECT_EQ(*loaded[i]->videoID, i < 40 ? 100 + i : 1000 + (i - 40));
}

TEST_F(DownloadStoreTest, AnOlderTabletListBecomesTasksAndItsFilesMoveIn)
{
    const QString oldFiles = AppInfoAdditions::cachesPath() + u"/download"_s;
    // The 300 bytes match the fileSize of the first entry below, whose file must later count as
    // intact.
    touch(oldFiles + u"/done.mp4"_s, 300);
    touch(oldFiles + u"/56782/0.mp4"_s, 20);
    // The older list mixes text and numbers for the same key, "1234" and 1234, and holds one item
    // that is not a dictionary. That item is skipped without losing its neighbours, so three items
    // become two tasks.
    const QVariantList oldList{
        QVariantMap{{u"video aid"_s, u"1234"_s}, {u"video playId"_s, 5678}, {u"videoTitle"_s, u"第一集"_s},
                    {u"title"_s, u"专辑"_s}, {u"downloadStatus"_s, u"700"_s}, {u"downloadQuality"_s, 2},
                    {u"fileSize"_s, 300}, {u"segmentVideoLocalUrl"_s, u"/var/old/Caches/download/done.mp4"_s},
                    {u"downloadUrls"_s, QVariantList{u"http://127.0.0.1:9/a"_s, u"http://127.0.0.1:9/b"_s}},
                    {u"segmentDownloadStatus"_s, 4}, {u"verPicUrl"_s, u"v.jpg"_s}, {u"picUrl"_s, u"p.jpg"_s}},
        u"not a dictionary"_s,
        QVariantMap{{u"video aid"_s, 1234}, {u"video playId"_s, 5679}, {u"videoTitle"_s, u"第二集"_s},
                    {u"downloadStatus"_s, u"100"_s}, {u"downloadQuality"_s, 2}, {u"segmentDownloadStatus"_s, 2},
                    {u"segmentDownloadIndex"_s, 1}, {u"segmentVideoLocalUrl"_s, u"x/next.mp4"_s},
                    {u"downloadUrls"_s, QVariantList{u"http://127.0.0.1:9/c"_s, u"http://127.0.0.1:9/d"_s}}},
    };
    ASSERT_TRUE(platform::plist::writeFile(AppInfoAdditions::documentPath() + u"/download.plist"_s, oldList));

    DownloadDataManager::upgradeDownloadTasksSaveInfo();
    // With the older list gone, the next start finds nothing to take over and cannot add the same
    // tasks again.
    EXPECT_FALSE(QFileInfo::exists(AppInfoAdditions::documentPath() + u"/download.plist"_s));
    EXPECT_FALSE(QFileInfo::exists(oldFiles));
    const DownloadTaskList tasks = DownloadDataManager::loadDownloadTasksInfo();
    ASSERT_EQ(tasks.size(), 2);
    const auto& done = tasks[0];
    EXPECT_EQ(*done->categoryID, 1234);
    EXPECT_EQ(*done->videoID, 5678);
    EXPECT_EQ(done->downloadState, DownloadTaskStateFinished);
    EXPECT_EQ(done->videoDefinition, 2);
    EXPECT_EQ(done->categoryTitle, u"专辑"_s);
    // The entry carries two pictures, and verPicUrl wins over picUrl.
    EXPECT_EQ(done->defaultThumbnailURL, u"v.jpg"_s);
    EXPECT_TRUE(done->upgradeIsIncompatible);
    // Only the last part of the stored absolute path is used, joined to the present folder. The
    // old directory no longer exists under that name.
    EXPECT_EQ(done->savePathVideoFile(), folder() + u"/done.mp4"_s);
    EXPECT_TRUE(QFileInfo(done->savePathVideoFile()).isFile());
    EXPECT_TRUE(done->isDownloadedDataIntact());
    const auto& next = tasks[1];
    EXPECT_EQ(next->runningState, DownloadTaskRunningStateTransfer);
    // The directory name is the play number followed directly by the quality, 5679 and 2 giving
    // 56792, and the file is named after segment index 1. These older names are kept so that files
    // already on disk are found.
    EXPECT_EQ(next->relativeSavePathVideoCache(), u"56792/1.mp4.downloading"_s);
    EXPECT_EQ(next->relativeDownloadPath(), u"56792/1.mp4"_s);
}

TEST_F(DownloadStoreTest, OlderEntriesNeverNameAPathOutsideTheFolder)
{
    // What another device sends in a wireless share is read the same way.
    const auto task = DownloadDataManager::getDownloadTaskFromOldVersionTaskInfo(QVariantMap{
        {u"video aid"_s, u"12"_s}, {u"video playId"_s, u"34abc"_s}, {u"videoTitle"_s, u"t"_s},
        {u"downloadQuality"_s, u"/../../../etc"_s}, {u"videoLocalUrl"_s, u"/a/.."_s}, {u"downloadStatus"_s, u"700"_s}});
    ASSERT_TRUE(task);
    EXPECT_EQ(*task->categoryID, 12);
    // Text is read up to its first non-digit, so "34abc" gives 34.
    EXPECT_EQ(*task->videoID, 34);
    // A quality that is not a number falls back to 4, so its text cannot become part of a path.
    EXPECT_EQ(task->videoDefinition, 4);
    // The last part of "/a/.." is "..", which is no file name, so the path stays empty instead of
    // pointing to the parent directory.
    EXPECT_TRUE(task->savePathVideoFile().isEmpty());
    EXPECT_TRUE(task->savePathVideoCache().isEmpty());

    // The idiom decides which set of keys is read, so it has to change before the handset entry is
    // converted.
    platform::Device::current().mutableFacts().idiom = platform::InterfaceIdiom::Phone;
    const auto handset = DownloadDataManager::getDownloadTaskFromOldVersionTaskInfo(QVariantMap{
        {u"Download_SubjectId"_s, 5}, {u"Download_PlayId"_s, 6}, {u"DownloadURL"_s, u"http://127.0.0.1:9/f.mp4"_s},
        {u"Downlod_FileName"_s, u"../../f.mp4"_s}, {u"Downlod_Temp_FileName"_s, u"f.mp4.downloading"_s},
        {u"Downlod_State"_s, 4}, {u"Downlod_VideoInfo"_s, QVariantMap{{u"k"_s, 1}}}});
    ASSERT_TRUE(handset);
    EXPECT_EQ(handset->videoDefinition, 4);
    EXPECT_EQ(handset->runningState, DownloadTaskRunningStateTransfer);
    EXPECT_EQ(handset->downloadURLs, QStringList{u"http://127.0.0.1:9/f.mp4"_s});
    EXPECT_FALSE(handset->isMultiSegment());
    EXPECT_EQ(handset->downloadState, DownloadTaskStateFinished);
    // A handset file name that contains directories is refused as a whole, not cut down to f.mp4.
    // The plain temporary name beside it is accepted and placed in the folder.
    EXPECT_TRUE(handset->savePathVideoFile().isEmpty());
    EXPECT_EQ(handset->savePathVideoCache(), folder() + u"/f.mp4.downloading"_s);
    EXPECT_TRUE(handset->reserved.has_value());

    // An empty dictionary and a value of another type both give a null task, so callers must check
    // the result.
    EXPECT_FALSE(DownloadDataManager::getDownloadTaskFromOldVersionTaskInfo(QVariantMap()));
    EXPECT_FALSE(DownloadDataManager::getDownloadTaskFromOldVersionTaskInfo(QVariant(3)));
}

TEST_F(DownloadStoreTest, CleaningKeepsWhatTasksNeedAndTheTemporaryFileOfASingleFileTask)
{
    auto finished = makeTask(1, 1);
    finished->downloadState = DownloadTaskStateFinished;
    auto single = makeTask(1, 2);
    single->runningState = DownloadTaskRunningStateTransfer;
    auto segmented = makeTask(1, 3, 4);
    segmented->runningState = DownloadTaskRunningStateTransfer;
    // At index 2 the segmented task needs both the finished segment 0 and the temporary file of
    // segment 2.
    segmented->currentSegmentIndex = 2;
    auto merging = makeTask(1, 4, 2);
    merging->runningState = DownloadTaskRunningStateMerge;
    // Differs from the single task in having no running state set, so its temporary file is not
    // needed and goes.
    auto fresh = makeTask(1, 5);
    const DownloadTaskList tasks{finished, single, segmented, merging, fresh};
    ASSERT_TRUE(DownloadDataManager::saveDownloadTasksInfo(tasks));
    // One file for each rule, plus a file and a directory of a video without a task and a stray
    // file. The list itself lies in the same folder and must outlast the cleaning.
    for (const QString& name : {u"1_1.mp4"_s, u"1_2.mp4.tmp"_s, u"1_3/0.mp4"_s, u"1_3/2.mp4.tmp"_s, u"1_4/1.mp4"_s,
                                u"1_5.mp4.tmp"_s, u"9_9.mp4"_s, u"9_9/0.mp4"_s, u"stray.txt"_s})
        touch(folder() + u'/' + name);

    DownloadDataManager::deleteInvalidFilesAgainstTaskList(DownloadDataManager::loadDownloadTasksInfo());
    // The temporary file 1_2.mp4.tmp stays while 1_5.mp4.tmp goes, so it is the task's state that
    // decides and not the file's ending.
    EXPECT_EQ(entries(folder()),
              (QStringList{u"1_1.mp4"_s, u"1_2.mp4.tmp"_s, u"1_3"_s, u"1_4"_s, u"Download_Task.plist"_s}));
    EXPECT_EQ(entries(folder() + u"/1_3"_s), (QStringList{u"0.mp4"_s, u"2.mp4.tmp"_s}));
}
