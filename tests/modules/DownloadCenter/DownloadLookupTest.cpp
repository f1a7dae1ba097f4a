// The lookups by album and video, the offline-play adapter between tasks and
// the album model, and the player's view of the downloads.
#include "DownloadFixture.h"

#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/DownloadCenter/DownloadCenter/ArraySort.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadAdapter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadPlayerBridge.h"
#include "support/Files.h"

#include <QDir>

using namespace Qt::StringLiterals;

// Adds finished tasks with a file on disk and albums built from a dictionary to the common
// download setup.
class DownloadLookupTest : public DownloadFixture {
protected:
    // A finished task whose file exists.
    DownloadTaskPtr finished(qint64 aid, qint64 vid, qint64 order, int definition = 2)
    {
        // The task is only built here. Each test adds it to the manager itself and so chooses the
        // order of the list.
        auto task = makeTask(aid, vid, 1, order);
        task->downloadState = DownloadTaskStateFinished;
        task->videoDefinition = definition;
        // The home is new for each test, so the download folder has to be made before a file can
        // be written into it.
        QDir().mkpath(folder());
        testing_support::writeFile(task->savePathVideoFile(), "mp4");
        return task;
    }
    static VideoAlbumPtr album(const QVariantMap& info)
    {
        auto a = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(info);
        return a;
    }
};

// Follows four tasks through the lookups by video, by definition and by album, and then through
// removal by video id.
TEST_F(DownloadLookupTest, AFinishedVideoIsFoundInItsOwnDefinitionOnly)
{
    auto ep2 = finished(1, 12, 2, 2);
    auto ep1 = finished(1, 11, 1, 4);
    auto running = makeTask(1, 13, 1, 3);
    // Episode 2 is listed before episode 1 on purpose: a lookup that kept the order of the list
    // would fail the sorted comparisons below.
    manager().addDownloadTasks({ep2, running, ep1, finished(2, 21, 1)});

    // The start value of -1 is no definition used here, so it shows whether the lookup wrote to
    // quality. A hit stores 2, and a miss must leave -1 alone.
    int quality = -1;
    EXPECT_EQ(manager().downloadedFilePathByVideoID(12, &quality), folder() + u"/1_12.mp4"_s);
    EXPECT_EQ(quality, 2);
    EXPECT_EQ(manager().downloadedFilePathByVideoIDAndQuality(12, 2), folder() + u"/1_12.mp4"_s);
    EXPECT_TRUE(manager().downloadedFilePathByVideoIDAndQuality(12, 4).isEmpty());
    quality = -1;
    EXPECT_TRUE(manager().downloadedFilePathByVideoID(13, &quality).isEmpty());
    EXPECT_EQ(quality, -1);
    // The player's side passes the video id as text and gets a file URL. A different definition
    // gives an empty URL, even though the video itself is there.
    EXPECT_EQ(PlayDownloadVideo().getDownloadedVideoUrl(u"12"_s, 2), QUrl::fromLocalFile(folder() + u"/1_12.mp4"_s));
    EXPECT_TRUE(PlayDownloadVideo().getDownloadedVideoUrl(u"12"_s, 4).isEmpty());

    EXPECT_EQ(manager().getCompletedDownloadTasksByCategoryID(1), (DownloadTaskList{ep1, ep2}));
    // Passing false reverses the play order, and the default is ascending. The unfinished episode
    // 3 appears only in the lookup of all tasks.
    EXPECT_EQ(manager().getCompletedDownloadTasksByCategoryID(1, false), (DownloadTaskList{ep2, ep1}));
    EXPECT_EQ(manager().getAllDownloadTasksByCategoryID(1), (DownloadTaskList{ep1, ep2, running}));
    EXPECT_TRUE(manager().getCompletedDownloadTasksByCategoryID(3).isEmpty());

    // Ids nobody has change nothing: no save, no delegate call.
    manager().removeDownloadTaskByVideoID({99, 98});
    EXPECT_EQ(delegate.removed, 0);
    // The repeated id must neither remove a second task nor notify twice. Two of the four tasks go
    // in one call, and the file of video 12 goes with them.
    manager().removeDownloadTaskByVideoID({12, 12, 11});
    EXPECT_EQ(delegate.removed, 1);
    EXPECT_EQ(manager().getAllDownloadTasks().size(), 2);
    EXPECT_FALSE(QFile::exists(folder() + u"/1_12.mp4"_s));
}

// The video carries no picture and the album supplies the titles and ids, so the result shows
// which source fills which field.
TEST_F(DownloadLookupTest, TheAdapterFillsATaskFromAnAlbumAndItsVideo)
{
    auto a = album({{u"sid"_s, 1234}, {u"cid"_s, 2}, {u"cateCode"_s, 101}, {u"albumTitle"_s, u"专辑"_s},
                    {u"totalSet"_s, 20}, {u"tv_score"_s, 8.5}, {u"hor_big_pic"_s, u"http://p/album-h.jpg"_s}});
    auto video = std::make_shared<VideoItem>(QVariantMap{
        {u"vid"_s, 5678}, {u"tv_name"_s, u"第3集"_s}, {u"video_order"_s, 3}, {u"time_length"_s, u"1500"_s},
        {u"url_high"_s, u"http://s/high.m3u8"_s}});
    // The second argument is the wanted definition, which ends up in videoDefinition.
    const auto task = DownloadAdapter::getDownloadTaskWithVideoAlbum(a, 2, video);
    ASSERT_TRUE(task);
    EXPECT_EQ(*task->categoryID, 1234);
    EXPECT_EQ(*task->videoID, 5678);
    EXPECT_EQ(*task->videoPlayOrder, 3);
    EXPECT_EQ(task->cateCode, u"101"_s);
    EXPECT_EQ(task->videoDefinition, 2);
    EXPECT_EQ(task->categoryTitle, u"专辑"_s);
    EXPECT_TRUE(task->hasAlbumInfo);
    // No picture of its own: the album's horizontal poster, also as default.
    EXPECT_EQ(task->thumbnailURL, u"http://p/album-h.jpg"_s);
    EXPECT_EQ(task->defaultThumbnailURL, u"http://p/album-h.jpg"_s);
    EXPECT_EQ(*task->videoTimeLength, 1500);
    EXPECT_EQ(task->highM3u8UrlString, u"http://s/high.m3u8"_s);
    // The adapter only describes the download. The task comes back paused, and starting it is left
    // to the manager.
    EXPECT_EQ(task->downloadState, DownloadTaskStatePaused);

    // An album without a category code must still give a task, with an empty code.
    auto noCode = album({{u"sid"_s, 1}, {u"albumTitle"_s, u"x"_s}});
    EXPECT_EQ(DownloadAdapter::getDownloadTaskWithVideoAlbum(noCode, 1, video)->cateCode, u""_s);
}

TEST_F(DownloadLookupTest, AFinishedTaskBecomesALocalAlbumOfItsFinishedVideos)
{
    auto ep3 = finished(7, 73, 3);
    auto ep1 = finished(7, 71, 1);
    auto other = finished(8, 81, 1);
    // Episode 72 belongs to the album but is unfinished, and 81 is finished but belongs to another
    // album. Neither may appear among the local videos, which leaves 71 and 73 in play order.
    manager().addDownloadTasks({ep3, other, ep1, makeTask(7, 72, 1, 2)});
    const auto local = DownloadAdapter::getVideoAlbumWithDownloadTask(ep3);
    ASSERT_TRUE(local && local->localVideoItems);
    ASSERT_EQ(local->localVideoItems->size(), 2);
    EXPECT_EQ(local->localVideoItems->at(0)->vid, 71);
    EXPECT_EQ(local->localVideoItems->at(1)->vid, 73);
    ASSERT_TRUE(local->albumInfo);
    EXPECT_EQ(local->albumInfo->aid, 7);

    // This task was never given to the manager, so no finished video is found for its album. The
    // list of local videos still exists and is empty, so a caller can use it without a check.
    auto lonely = makeTask(9, 91);
    EXPECT_TRUE(DownloadAdapter::getVideoAlbumWithDownloadTask(lonely)->localVideoItems->isEmpty());

    // The player reads the same through its interface.
    DownloadPlayerBridge bridge;
    const auto facts = bridge.getCompletedDownloadTasksByCategoryID(7, true);
    ASSERT_EQ(facts.size(), 2);
    EXPECT_EQ(facts[1].videoDetailDictionary.value(u"vid"_s).toLongLong(), 73);
    // Video 72 has not finished, yet it counts: the question is whether a task exists, not whether
    // it can be played.
    EXPECT_TRUE(bridge.hasDownloadTaskForVideoID(72));
    // The notification carries the task itself under the key, and the bridge turns it into the
    // plain facts the player works with.
    const auto fromNote = bridge.taskFromNotification(
        {{QString::fromLatin1(kDownloadTaskNotificationKey), QVariant::fromValue(ep1)}});
    ASSERT_TRUE(fromNote);
    EXPECT_EQ(fromNote->downloadState, DownloadTaskStateFinished);
    EXPECT_EQ(fromNote->categoryID, 7);
}

TEST_F(DownloadLookupTest, ListsSortByTheValuesUnderAKey)
{
    const QVariantList empty;
    EXPECT_TRUE(ArraySort::sortArrayByKey(empty, u"k"_s, true).isEmpty());
    // The order 3, 1, 2 is neither ascending nor descending, so both directions have to move
    // entries.
    const QVariantList list{QVariantMap{{u"k"_s, 3}}, QVariantMap{{u"k"_s, 1}}, QVariantMap{{u"k"_s, 2}}};
    const QVariantList up = ArraySort::sortArrayByKey(list, u"k"_s, true);
    EXPECT_EQ(up[0].toMap().value(u"k"_s).toInt(), 1);
    EXPECT_EQ(up[2].toMap().value(u"k"_s).toInt(), 3);
    EXPECT_EQ(ArraySort::sortArrayByKey(list, u"k"_s, false)[0].toMap().value(u"k"_s).toInt(), 3);
}
