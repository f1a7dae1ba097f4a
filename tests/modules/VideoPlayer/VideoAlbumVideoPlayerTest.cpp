// The album's player loads against the sample service's series of three
// pages of 30 episodes (album 2002, vids 300101 to 300190).
#include "PlayerDoubles.h"
#include "modules/VideoPlayer/VideoAlbum+VideoPlayer.h"

namespace {

using namespace player_test;
namespace vp = VideoAlbumVideoPlayer;

class AlbumLoading : public PlayerService {
protected:
    AlbumLoading() { keeper.keepPages = true; }
    // The series with its information and the page of `vid` loaded, at `vid`.
    VideoAlbumPtr seriesAt(int vid)
    {
        auto album = VideoAlbum::videoAlbumWithAid(2002);
        album->addObserver(&keeper);
        bool done = false;
        album->loadAlbumInfoCallback([&](VideoAlbum&, const VideoAlbumInfoPtr&, bool) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        done = false;
        album->loadVideoItemsOfPageIndex((vid - 300101) / 30,
                                         [&](VideoAlbum&, const VideoItemList&, int, bool) { done = true; },
                                         [](VideoAlbum&) { return true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        album->setCurrVid(vid);
        return album;
    }
    struct Answer {
        int vid = -1;
        bool success = false;
        int calls = 0;
    };
    Answer load(VideoAlbum& album, int order)
    {
        Answer answer;
        vp::playerLoadVideoItem(album, order, [&](const VideoItemPtr& record, bool ok) {
            answer = {record ? record->vid : 0, ok, answer.calls + 1};
        });
        EXPECT_TRUE(runUntil([&] { return answer.calls > 0; }));
        return answer;
    }
    album_test::RecordingObserver keeper{"keeper"};
};

TEST_F(AlbumLoading, NextAndPreviousAcrossPageBoundaries)
{
    const struct {
        int from;
        int order;
        int expected;
        int pageRequests; // beyond the one that placed the album
    } cases[] = {
        {300105, QMPlayerVideoOrderNext, 300106, 0},     // same page, no request
        {300130, QMPlayerVideoOrderNext, 300131, 1},     // last of page 0 to first of page 1
        {300160, QMPlayerVideoOrderNext, 300161, 1},     // last of page 1 to first of page 2
        {300161, QMPlayerVideoOrderPrevious, 300160, 1}, // first of page 2 to last of page 1
        {300131, QMPlayerVideoOrderPrevious, 300130, 1}, // first of page 1 to last of page 0
        {300131, QMPlayerVideoOrderCurrent, 300131, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.from << " " << c.order);
        auto album = seriesAt(c.from);
        const int before = hits("/set/list2/2002.json");
        const Answer answer = load(*album, c.order);
        EXPECT_EQ(answer.vid, c.expected);
        EXPECT_TRUE(answer.success);
        EXPECT_EQ(album->currVid(), c.expected);
        EXPECT_EQ(hits("/set/list2/2002.json") - before, c.pageRequests);
        EXPECT_EQ(vp::loadingStatus(*album), QMPlayerAlbumLoadingIdle);
        album->removeObserver(&keeper);
    }
}

TEST_F(AlbumLoading, CurrentWithoutAVidIsTheFirstEpisode)
{
    auto album = VideoAlbum::videoAlbumWithAid(2002);
    album->addObserver(&keeper);
    const Answer answer = load(*album, QMPlayerVideoOrderCurrent);
    EXPECT_EQ(answer.vid, 300101);
    EXPECT_TRUE(answer.success);
    // By id: the video request of an episode whose page is not loaded.
    Answer byId;
    vp::playerLoadVideoItemWithVID(*album, 300175, [&](const VideoItemPtr& r, bool ok) {
        byId = {r ? r->vid : 0, ok, byId.calls + 1};
    });
    ASSERT_TRUE(runUntil([&] { return byId.calls > 0; }));
    EXPECT_EQ(byId.vid, 300175);
    EXPECT_EQ(hits("/video/info/300175.json"), 1);
    album->removeObserver(&keeper);
}

TEST_F(AlbumLoading, ASecondRequestReplacesTheFirst)
{
    auto album = seriesAt(300130);
    int first = 0;
    Answer second;
    vp::playerLoadVideoItem(*album, QMPlayerVideoOrderNext, [&](const VideoItemPtr&, bool) { ++first; });
    vp::playerLoadVideoItemWithVID(*album, 300110, [&](const VideoItemPtr& r, bool ok) {
        second = {r ? r->vid : 0, ok, second.calls + 1};
    });
    ASSERT_TRUE(runUntil([&] { return second.calls > 0; }));
    // Let the page answer of the first request arrive, and be dropped.
    runUntil([&] { return hits("/set/list2/2002.json") >= 2; }, 1000);
    for (int i = 0; i < 20; ++i)
        album_test::onePass();
    EXPECT_EQ(first, 0);
    EXPECT_EQ(second.vid, 300110);
    album->removeObserver(&keeper);
}

TEST_F(AlbumLoading, LiveChannelAlbum)
{
    auto live = std::make_shared<LiveVideoItem>();
    live->tvId = 12;
    live->name = "Channel 12";
    live->liveHighUrl = "http://live/12-high.m3u8";
    live->liveLowUrl = "http://live/12-low.m3u8";
    auto album = vp::videoAlbumWithLiveVideoItem(live);
    ASSERT_TRUE(album);
    ASSERT_TRUE(album->singleVideoItem);
    EXPECT_EQ(album->singleVideoItem->cid, 9002);
    EXPECT_EQ(album->singleVideoItem->highM3u8UrlString, "http://live/12-high.m3u8");
    EXPECT_EQ(album->singleVideoItem->mediumM3u8UrlString, "http://live/12-low.m3u8");
    EXPECT_FALSE(vp::videoAlbumWithLiveVideoItem(nullptr));
}

} // namespace
