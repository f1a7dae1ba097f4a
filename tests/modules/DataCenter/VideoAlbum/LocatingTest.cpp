// Locating a video in its album, and the playing position.
#include "AlbumTestSupport.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/SearchVideoAlbum.h"

namespace {

using namespace album_test;

// Vids run on from firstVid and play orders start at 1, so makeItems(50, 3) gives vids 50, 51 and
// 52 with orders 1, 2 and 3.
VideoItemList makeItems(int firstVid, int count, int cid = 0)
{
    VideoItemList items;
    for (int i = 0; i < count; ++i)
        items << std::make_shared<VideoItem>(QVariantMap{{"vid", firstVid + i}, {"video_order", i + 1}, {"cid", cid}});
    return items;
}

// Each row asks a loader for its start page directly, so no page has to be fetched. The cid 2 rows
// divide the order itself by the page size; the cid 5 rows divide its distance from the count, so
// order 1 of 100 gives 99. A result outside the album falls back to page 0: order 200 gives
// ceil(200 / 30) - 1 = 6, while 100 videos fill pages 0 to 3.
TEST(IndexPathSearch, InitialPageForAPlayOrder)
{
    struct Case {
        int cid;
        int count;
        int order;
        int page;
    } cases[] = {
        {2, 100, 61, 2},  // ceil(61 / 30) - 1
        {2, 100, 30, 0},  //
        {2, 100, 31, 1},  //
        {5, 100, 100, 0}, // newest first: the latest is on page 0
        {5, 100, 1, 1},   // ceil(99 / 50) - 1
        {2, 100, 0, 0},   // no play order: the first page
        {2, 100, 200, 0}, // past the last page
        {5, 100, 150, 0}, // newer than the newest
    };
    for (const auto& c : cases) {
        auto album = VideoAlbum::videoAlbumWithAid(1);
        album->albumInfo = std::make_shared<VideoAlbumInfo>(QVariantMap{{"cid", c.cid}});
        // The count has to be in place before the loader is asked, since the newest-first distance
        // and the check for the last page both depend on it.
        album->setVideoItemsCount(c.count);
        VideoItemIndexPathLoader loader(album.get(), album.get());
        EXPECT_EQ(loader.getInitialPageByPlayOrder(c.order), c.page) << c.cid << " " << c.order;
    }
}

class Locating : public AlbumService {
protected:
    VideoAlbumPtr series()
    {
        auto album = VideoAlbum::videoAlbumWithAid(2001);
        bool done = false;
        album->loadAlbumInfoCallback([&](VideoAlbum&, const VideoAlbumInfoPtr&, bool) { done = true; });
        // EXPECT rather than ASSERT, because a fatal assertion may stand only in a function that
        // returns void.
        EXPECT_TRUE(runUntil([&] { return done; }));
        return album;
    }
};

TEST_F(Locating, FindsAVideoFromItsPlayOrder)
{
    auto album = series();
    RecordingObserver observer;
    album->addObserver(&observer);
    QStringList results;
    album->findIndexPathForVid(200175, 75, [&](VideoAlbum&, const OptionalIndexPath& path, int vid, int status) {
        results << QStringLiteral("%1 %2 %3.%4").arg(vid).arg(status).arg(path->page).arg(path->index);
    }, {});
    ASSERT_TRUE(runUntil([&] { return !results.isEmpty(); }));
    // Page 0 first to learn the size, then ceil(75 / 30) - 1 = 2.
    EXPECT_EQ(results, QStringList({"200175 2 2.14"}));
    // A page line gives index, success and number of videos. Page 2 holds orders 61 to 90, so
    // order 75 is at index 75 - 61 = 14.
    EXPECT_EQ(observer.log, QStringList({"observer page 0 1 30", "observer page 2 1 30", "observer found 200175 2 2.14"}));
    // The search kept the pages; the observer lets them go.
    EXPECT_FALSE(album->hasVideoItemsCache());
    EXPECT_FALSE(album->indexPathLoader());

    // A video already cached is reported on the next pass without a request.
    observer.keepPages = true;
    album->findIndexPathForVid(200175, 75);
    // Three lines from the first search plus one page and one result make five.
    ASSERT_TRUE(runUntil([&] { return observer.log.size() == 5; })); // the size is known now: page 2 at once
    EXPECT_EQ(observer.log.last(), "observer found 200175 2 2.14");
    const int pageRequests = hits("/set/list2/2001.json");
    // Without a play order there is no page to compute, but page 2 is still held for the observer,
    // and order 76 is its index 15.
    album->findIndexPathForVid(200176, 0);
    EXPECT_EQ(observer.log.size(), 5);
    onePass();
    EXPECT_EQ(observer.log.last(), "observer found 200176 2 2.15");
    EXPECT_EQ(hits("/set/list2/2001.json"), pageRequests);
    album->removeObserver(&observer);
}

TEST_F(Locating, WalksForwardThenBackAndReportsNotFound)
{
    auto album = series();
    RecordingObserver observer;
    observer.keepPages = true;
    album->addObserver(&observer);
    album->loadVideoItemsOfPageIndex(0); // learns the album's size
    ASSERT_TRUE(runUntil([&] { return !observer.log.isEmpty(); }));
    // Drops the line of the load above, so that the five lines awaited below belong to the search
    // alone.
    observer.log.clear();

    // No page holds this vid; order 61 merely sets the start at ceil(61 / 30) - 1 = 2. The search
    // goes on to the last page, 3, then back through 1 and 0, and reports status 3 without a path
    // once all four have been looked at.
    album->findIndexPathForVid(999999, 61);
    ASSERT_TRUE(runUntil([&] { return observer.log.size() == 5; }));
    EXPECT_EQ(observer.log, QStringList({"observer page 2 1 30", "observer page 3 1 10", "observer page 1 1 30",
                                         "observer page 0 1 30", "observer found 999999 3 -"}));
    album->removeObserver(&observer);
}

TEST_F(Locating, ANewSearchReplacesTheRunningOne)
{
    auto album = series();
    RecordingObserver observer;
    album->addObserver(&observer);
    QStringList results;
    const FindIndexPathCallback record = [&](VideoAlbum&, const OptionalIndexPath& path, int vid, int status) {
        // A report may come without an index path, as it does for a replaced search; it is written
        // as page -1.
        results << QStringLiteral("%1 %2 %3").arg(vid).arg(status).arg(path ? path->page : -1);
    };
    album->findIndexPathForVid(200175, 75, record, {});
    album->findIndexPathForVid(200175, 75); // the same video: nothing new
    album->findIndexPathForVid(200110, 10, record, {});
    // One report is for the replaced search and one for the search that took its place, so both
    // have ended here.
    ASSERT_TRUE(runUntil([&] { return observer.log.filter("found").size() == 2; }));
    // Both callbacks were waiting; the replaced search's report takes them both.
    EXPECT_EQ(results, QStringList({"200175 4 -1", "200175 4 -1"}));
    // Status 4 marks the replaced search and 2 the one that found its video. Order 10 is index 9
    // of page 0. That second report reaches the observer but no callback, as both were used up by
    // the first.
    EXPECT_EQ(observer.log.filter("found"),
              QStringList({"observer found 200175 4 -", "observer found 200110 2 0.9"}));
    album->removeObserver(&observer);
}

TEST_F(Locating, VarietyVideoStartsAtItsMonth)
{
    auto album = VideoAlbum::videoAlbumWithAid(7001);
    bool loaded = false;
    album->loadAlbumInfoCallback([&](VideoAlbum&, const VideoAlbumInfoPtr&, bool) { loaded = true; });
    ASSERT_TRUE(runUntil([&] { return loaded; }));
    RecordingObserver observer;
    album->addObserver(&observer);
    album->findIndexPathForVid(713033, 0); // aired 2013-03-20
    ASSERT_TRUE(runUntil([&] { return !observer.log.filter("found").isEmpty(); }));
    // With no play order given, the video is loaded first and its air date picks the page. Months
    // run from the newest, 2013-05, so 2013-03 is page 2, where the video is second of four.
    EXPECT_EQ(observer.log, QStringList({"observer video 713033 1 713033", "observer page 2 1 4",
                                         "observer found 713033 2 2.1"}));
    album->removeObserver(&observer);
}

// A cancel request by an owner goes through when the search's cancel callbacks and the album's
// observers agree. A refusal leaves the loader running with its requests.
TEST_F(Locating, OwnersMayCancelUnlessAnObserverObjects)
{
    auto album = series();
    RecordingObserver player("player");
    player.allowCancel = false;
    album->addObserver(&player);
    int agreeing = 0;
    album->findIndexPathForVid(200175, 75, {}, [&](VideoAlbum&, const void*) { return ++agreeing, true; });
    int owner = 0;
    // The address of a local serves as the owner's identity; the callbacks here ignore it.
    album->cancelFindIndexPathByOwnner(&owner);
    ASSERT_TRUE(album->indexPathLoader());
    EXPECT_TRUE(album->indexPathLoader()->loading);
    album->cancelFindIndexPathByOwnner(&owner);
    EXPECT_EQ(agreeing, 1); // an agreeing callback is asked once and dropped

    player.allowCancel = true;
    album->cancelFindIndexPathByOwnner(&owner);
    EXPECT_FALSE(album->indexPathLoader());
    // Lets the outstanding requests finish first, so that a late answer would have shown up in the
    // log by now.
    ASSERT_TRUE(requestsEnded());
    EXPECT_TRUE(player.log.filter("found").isEmpty()); // cancelled searches report nothing

    // The last cancel callback's answer decides.
    int declining = 0;
    album->findIndexPathForVid(200110, 10, {}, [&](VideoAlbum&, const void*) { return true; });
    // Joins the running search for the same vid, so both cancel callbacks belong to one loader.
    // The first agrees and this one declines, and the search carries on to its result.
    album->findIndexPathForVid(200110, 10, {}, [&](VideoAlbum&, const void*) { return ++declining, false; });
    album->cancelFindIndexPathByOwnner(&owner);
    EXPECT_EQ(declining, 1);
    ASSERT_TRUE(runUntil([&] { return !player.log.filter("found").isEmpty(); }));
    EXPECT_EQ(player.log.filter("found"), QStringList({"player found 200110 2 0.9"}));
    album->removeObserver(&player);
}

class PlayingPosition : public AlbumService {};

TEST_F(PlayingPosition, NeighboursAndLooping)
{
    auto podcast = LocalVideoAlbum::videoAlbumWithLocalAlbumInfo(
        std::make_shared<VideoAlbumInfo>(QVariantMap{{"cid", 9001}}), makeItems(1, 3));
    EXPECT_FALSE(podcast->shouldLoopPlay()); // local albums never loop

    // A podcast album with one cached page of three loops from its last video.
    auto album = VideoAlbum::videoAlbumWithAidCid(8, 9001);
    RecordingObserver keeper;
    keeper.keepPages = true;
    album->addObserver(&keeper);
    album->loadVideoItemsOfPageIndex(5); // creates the cache (the sample service has no album 8)
    // Pages are put in by hand from here on, and the positions below are read from the cache
    // without waiting for any answer.
    album->setVideoItems(makeItems(1, 3), 0);
    album->setVideoItemsCount(3);
    album->setCurrVid(3);
    ASSERT_TRUE(album->currIndexPath());
    EXPECT_EQ(*album->currIndexPath(), VideoIndexPath::indexPathWithPage(0, 2));
    // Looping turns the step after the last video, vid 3, into vid 1.
    EXPECT_TRUE(album->shouldLoopPlay());
    EXPECT_TRUE(album->hasNextVideoItem());
    EXPECT_EQ(album->nextVideoItem()->vid, 1);
    EXPECT_EQ(album->prevVideoItem()->vid, 2);

    // The same cache under another cid does not loop, so the last video has no next one.
    album->setCid(2);
    EXPECT_FALSE(album->hasNextVideoItem());
    EXPECT_FALSE(album->nextVideoItem());

    // No cached page holds vid 50 yet, so there is no position until page 1 is filled with vids 50
    // to 52.
    album->setCurrVid(50);
    EXPECT_FALSE(album->currIndexPath());
    album->setVideoItems(makeItems(50, 3), 1);
    album->setVideoItemsCount(60); // two pages of 50
    ASSERT_TRUE(album->currIndexPath());
    EXPECT_EQ(*album->currIndexPath(), VideoIndexPath::indexPathWithPage(1, 0));
    EXPECT_TRUE(album->hasPrevPageVideoItems());
    // Stepping back from the first video of page 1 crosses to the last one cached in page 0, vid
    // 3.
    EXPECT_EQ(album->prevVideoItem()->vid, 3);
    album->setCurrVideoItem(album->videoItemWithVid(2));
    EXPECT_EQ(album->currVid(), 2);
    EXPECT_EQ(album->nextVideoItem()->vid, 3);
    // Zero means that nothing is playing and clears the current video too.
    album->setCurrVid(0);
    EXPECT_EQ(album->currVid(), 0);
    EXPECT_FALSE(album->currVideoItem());
    album->removeObserver(&keeper);
}

} // namespace
