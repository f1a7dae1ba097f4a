// The download task: its file names inside the download folder, its
// dictionary form and the rules that read its state.
#include "DownloadFixture.h"

#include "support/Files.h"

#include <QDir>
#include <QFileInfo>

using namespace Qt::StringLiterals;

// Checks the task object by itself, with no transfer or join started. Each test builds a task,
// sets the fields that the rules read, such as the segment index, running state or stored names,
// and then asks the task for its paths, its dictionary or a yes-or-no rule. The path and integrity
// tests also share the download folder inside the temporary home, where files are written by hand
// to stand for finished or half-finished segments.
class DownloadTaskTest : public DownloadFixture {};

TEST_F(DownloadTaskTest, FileNamesFollowAlbumVideoAndSegment)
{
    struct Case {
        int segments;
        int segment;
        const char* file;
        const char* download;
        const char* cache;
    };
    // With one address the segment is the whole video, so the file and download names agree. With
    // five, the download goes to a numbered file in a subfolder and only the joined file has the
    // plain name.
    const Case cases[] = {
        {1, 0, "1234_5678.mp4", "1234_5678.mp4", "1234_5678.mp4.tmp"},
        {5, 3, "1234_5678.mp4", "1234_5678/3.mp4", "1234_5678/3.mp4.tmp"},
        // An index past the last address writes into the last segment's file.
        {5, 9, "1234_5678.mp4", "1234_5678/4.mp4", "1234_5678/4.mp4.tmp"},
    };
    for (const Case& c : cases) {
        auto task = makeTask(1234, 5678, c.segments);
        task->currentSegmentIndex = c.segment;
        EXPECT_EQ(task->relativeSavePathVideoFile(), QString::fromLatin1(c.file));
        EXPECT_EQ(task->relativeDownloadPath(), QString::fromLatin1(c.download));
        EXPECT_EQ(task->relativeSavePathVideoCache(), QString::fromLatin1(c.cache));
        EXPECT_EQ(task->savePathVideoCache(), folder() + u'/' + QString::fromLatin1(c.cache));
    }
    EXPECT_EQ(folder(), home.path() + u"/Library/PrivateDocuments/download"_s);
}

TEST_F(DownloadTaskTest, StoredNamesThatLeaveTheFolderGiveNoFile)
{
    // In "a/../../b.mp4" the first ".." only undoes "a" and the second leaves the folder. "a//b"
    // stays inside but is refused as well.
    for (const QString& stored : {u"../escape.mp4"_s, u"/etc/passwd"_s, u"a/../../b.mp4"_s, u""_s, u"a//b"_s}) {
        auto task = makeTask(1, 2);
        // This flag makes the task use its stored names instead of building "1_2.mp4" from the
        // ids, so only such tasks depend on text read from the list.
        task->upgradeIsIncompatible = true;
        task->storedRelativeSavePathVideoFile = stored;
        task->storedRelativeSavePathVideoCache = stored;
        EXPECT_TRUE(task->savePathVideoFile().isEmpty()) << qPrintable(stored);
        EXPECT_TRUE(task->savePathVideoCache().isEmpty()) << qPrintable(stored);
        task->eraseDownloadedData(); // removes nothing outside
    }
    auto kept = makeTask(1, 2);
    kept->upgradeIsIncompatible = true;
    kept->storedRelativeSavePathVideoFile = u"old name.mp4"_s;
    EXPECT_EQ(kept->savePathVideoFile(), folder() + u"/old name.mp4"_s);
}

TEST_F(DownloadTaskTest, DictionaryAlwaysHoldsTheElevenScalarKeysAndRoundTrips)
{
    auto task = makeTask(1234, 5678, 3);
    task->downloadState = DownloadTaskStateFinished;
    task->runningState = DownloadTaskRunningStateMerge;
    // More than 32 bits can hold: cut to 32 bits it would come back as 705,032,704.
    task->totalSize = 5'000'000'000ULL;
    task->score = 8.5f;
    task->createdTime = 123.5;
    task->videoTimeLength = 1500;
    const QVariantMap d = task->toDictionary();
    for (const char* key : {"IsTrailer", "Score", "hasAlbumInfo", "IsSerial", "DownloadSt", "RunningSt", "CurSegIndex",
                            "TotalSize", "Definition", "ErrorCode", "IncompLabel"})
        EXPECT_TRUE(d.contains(QLatin1String(key))) << key;
    EXPECT_FALSE(d.contains(u"ThumbURL"_s));
    EXPECT_EQ(d.value(u"RSPathFile"_s).toString(), u"1234_5678.mp4"_s);

    const auto back = DownloadTask::taskFromDictionary(d);
    ASSERT_TRUE(back);
    // Comparing the whole maps covers every stored key at once, including those not named above.
    EXPECT_EQ(back->toDictionary(), d);
    EXPECT_EQ(back->totalSize, 5'000'000'000ULL);
    EXPECT_TRUE(back->isMultiSegment());
}

TEST_F(DownloadTaskTest, ValuesOfTheWrongKindAreNotTaken)
{
    QVariantMap d = makeTask(1234, 5678)->toDictionary();
    // Each of these three entries has the wrong type: text for two numbers, a number for a text.
    // Even "5678", which would parse, is not converted.
    d.insert(u"VID"_s, u"5678"_s);
    d.insert(u"DownloadSt"_s, u"1"_s);
    d.insert(u"VTitle"_s, 7);
    auto task = DownloadTask::taskFromDictionary(d);
    ASSERT_TRUE(task);
    EXPECT_FALSE(task->videoID.has_value());
    EXPECT_EQ(task->downloadState, DownloadTaskStatePaused);
    EXPECT_TRUE(task->videoTitle.isNull());
    // Reading still gives a task when entries are dropped, so callers have to ask isValid() before
    // relying on it. Only a value that is no dictionary gives null.
    EXPECT_FALSE(task->isValid());
    EXPECT_FALSE(DownloadTask::taskFromDictionary(QVariant(u"text"_s)));
    EXPECT_FALSE(DownloadTask::taskFromDictionary(QVariant()));

    // A stage outside the three (a damaged list) starts over with the play
    // information instead of leaving the task without work.
    d.insert(u"RunningSt"_s, 7);
    EXPECT_EQ(DownloadTask::taskFromDictionary(d)->runningState, DownloadTaskRunningStatePlayInfo);
}

TEST_F(DownloadTaskTest, RulesOfIdentityRetryAndSingleVideo)
{
    auto a = makeTask(-1, 1);
    a->videoTypeID = 2;
    // Type 2 gives false for album 10 below, so here it is the album id -1 that decides; for b it
    // is the type 9001.
    EXPECT_TRUE(a->shouldShowAsSingalVideo());
    auto b = makeTask(10, 1);
    b->videoTypeID = 9001;
    EXPECT_TRUE(b->shouldShowAsSingalVideo());
    b->videoTypeID = 2;
    EXPECT_FALSE(b->shouldShowAsSingalVideo());
    // Both have video 1 but albums -1 and 10: equality goes by the video and ignores the album.
    EXPECT_TRUE(a->isEqualTo(b.get()));
    EXPECT_FALSE(a->doesBelongToSameAlbum(b.get()));

    struct Case {
        int error;
        int retries;
        bool recovered;
        bool retried;
    };
    // A retry needs both a code that allows it and a try left: code 3 passes with 3 tries and
    // fails with 0, while code 4 can be recovered but is not retried.
    for (const Case c : {Case{3, 3, true, true}, Case{3, 0, true, false}, Case{4, 3, true, false},
                         Case{6, 3, false, false}, Case{7, 3, false, false}}) {
        b->errorCode = c.error;
        b->remainFailedRetryTimes = c.retries;
        EXPECT_EQ(b->canBeRecovered(), c.recovered) << c.error;
        EXPECT_EQ(b->canBeRetried(), c.retried) << c.error;
    }
}

TEST_F(DownloadTaskTest, DataIsIntactWhileEverySegmentBeforeTheCurrentOneExists)
{
    auto task = makeTask(1234, 5678, 3);
    task->runningState = DownloadTaskRunningStateTransfer;
    EXPECT_TRUE(task->isDownloadedDataIntact()); // segment 0: nothing needed yet
    QDir().mkpath(folder() + u"/1234_5678"_s);
    // Index 2 needs 0.mp4 and 1.mp4; the empty folder alone is not enough.
    task->currentSegmentIndex = 2;
    EXPECT_FALSE(task->isDownloadedDataIntact());
    testing_support::writeFile(folder() + u"/1234_5678/0.mp4"_s, QByteArray(100, 'a'));
    testing_support::writeFile(folder() + u"/1234_5678/1.mp4"_s, QByteArray(50, 'b'));
    testing_support::writeFile(folder() + u"/1234_5678/2.mp4.tmp"_s, QByteArray(7, 'c'));
    EXPECT_TRUE(task->isDownloadedDataIntact());
    // 100 + 50 + 7: the temporary file of the current segment counts too.
    EXPECT_EQ(task->downloadedSize(), 157u);
    // The join needs all three segments, and the last one exists only as "2.mp4.tmp".
    task->runningState = DownloadTaskRunningStateMerge;
    EXPECT_FALSE(task->isDownloadedDataIntact());

    task->eraseDownloadedData();
    EXPECT_FALSE(QFileInfo::exists(folder() + u"/1234_5678"_s));
    EXPECT_TRUE(QFileInfo(folder()).isDir());
}

TEST_F(DownloadTaskTest, DetailAndAlbumDictionariesWriteTimeLengthAsText)
{
    auto task = makeTask(1234, 5678);
    task->videoTimeLength = 1500;
    task->thumbnailURL = u"http://127.0.0.1:9/h.jpg"_s;
    task->photoAlbum = QStringList{u"a"_s, u"b"_s};
    const QVariantMap detail = task->toVideoDetailDictionary();
    // Compared as a QVariant, not through toString(), so that a number 1500 would fail.
    EXPECT_EQ(detail.value(u"time_length"_s), QVariant(u"1500"_s));
    EXPECT_EQ(detail.value(u"video_photourls"_s), QVariant(u"a,b"_s));
    EXPECT_EQ(detail.value(u"vid"_s).toLongLong(), 5678);
    EXPECT_FALSE(detail.contains(u"cid"_s));
    const QVariantMap album = task->toCategoryVideoDict(3);
    EXPECT_EQ(album.value(u"time_length"_s), QVariant(u"1500"_s));
    EXPECT_EQ(album.value(u"cid"_s).toLongLong(), 1);
    EXPECT_EQ(album.value(u"totalSet"_s).toInt(), 3);
    EXPECT_EQ(album.value(u"hor_big_pic"_s).toString(), task->thumbnailURL);
}
