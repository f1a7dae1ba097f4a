// Albums found by search (sources and the chosen source) and albums of
// downloaded videos (answers from their records, no network).
#include "AlbumTestSupport.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/SearchVideoAlbum.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbumServices.h"

namespace {

using namespace album_test;

// The list mixes one proper entry with a bare 5, which parsing has to skip; each source therefore
// ends up with a single video.
QVariantMap source(int id, const char* domain)
{
    return {{"id", id}, {"domain", domain}, {"name", QString(domain).toUpper()},
            {"list", QVariantList{QVariantMap{{"vid", id * 10}, {"tv_name", "t"}}, 5}}};
}

TEST(SearchAlbum, SourcesAndTheChosenSource)
{
    // Without a video_list the sources stay unset, which differs from an empty list, and the
    // chosen id reads as 0.
    SearchVideoAlbum none(QVariantMap{{"sid", 3}, {"type", 1}});
    EXPECT_FALSE(none.searchVideoSources.has_value());
    EXPECT_EQ(none.selectedVideoSourceID(), 0);
    EXPECT_FALSE(none.selectedVideoSource());

    SearchVideoAlbum album(
        QVariantMap{{"sid", 3}, {"type", 1}, {"video_list", QVariantList{source(3, "a.example"), "x", source(1, "q")}}});
    // The plain string between the two sources is dropped, which leaves ids 3 and 1 in their given
    // order.
    ASSERT_EQ(album.searchVideoSources->size(), 2);
    EXPECT_EQ(album.aid, 3);
    EXPECT_EQ(album.searchVideoSources->first()->searchVideoItems->size(), 1);
    // One source of the two has the domain "q". That is enough for the first question, but the
    // other source makes the second one false.
    EXPECT_TRUE(album.isFromQUMA());
    EXPECT_FALSE(album.isOnlyFromQUMA());
    EXPECT_EQ(album.selectedVideoSource()->sourceID, 3);
    // An id that matches no source is kept as set, while the lookup falls back to the first
    // source, id 3.
    album.setSelectedVideoSourceID(7);
    EXPECT_EQ(album.selectedVideoSourceID(), 7);
    EXPECT_EQ(album.selectedVideoSource()->sourceID, 3);
    album.setSelectedVideoSource(album.searchVideoSources->at(1));
    EXPECT_EQ(album.selectedVideoSource()->sourceID, 1);
    // This value undoes the choice: the id is again that of the first source, although source 1
    // was chosen just before.
    album.setSelectedVideoSourceID(kVideoAlbumNotFound);
    EXPECT_EQ(album.selectedVideoSourceID(), 3);
    EXPECT_FALSE(album.isLoadMoreVideoSource());
    album.setIsLoadMoreVideoSource(true);
    EXPECT_TRUE(album.isLoadMoreVideoSource());

    // A merge into a source replaces every field.
    auto first = album.searchVideoSources->first();
    first->updateWithJSONDictionary({{"domain", "b.example"}});
    EXPECT_TRUE(first->nameCN.isNull());
    EXPECT_EQ(first->sourceID, 0);
    EXPECT_FALSE(first->searchVideoItems.has_value());
    // Unset fields are left out of the dictionary, but the id is written even when it is 0. The
    // extra parentheses keep the commas inside the braces from splitting the macro's arguments.
    EXPECT_EQ(first->toJSONDictionary(), (QVariantMap{{"domain", "b.example"}, {"id", 0}}));
}

class LocalAlbum : public AlbumService {
protected:
    // Records numbered from 1, so record i has vid 200100 + i and lies at index i - 1.
    static VideoItemList downloads(int count)
    {
        VideoItemList items;
        for (int i = 1; i <= count; ++i)
            items << std::make_shared<VideoItem>(QVariantMap{{"sid", 2001}, {"vid", 200100 + i}, {"video_order", i}});
        return items;
    }
};

TEST_F(LocalAlbum, AnswersFromItsRecords)
{
    auto album = LocalVideoAlbum::videoAlbumWithLocalAlbumInfo(
        std::make_shared<VideoAlbumInfo>(QVariantMap{{"sid", 2001}, {"cid", 2}, {"type", 1}}), downloads(3));
    EXPECT_EQ(album->videoAlbumType(), 1);
    EXPECT_EQ(album->videoItemsCount(), 3);
    // All the records form one page, so the page size equals their number and page 1 does not
    // exist.
    EXPECT_EQ(album->videoItemsPageSize(), 3);
    EXPECT_EQ(album->videoItemsPageCount(), 1);
    // The information passed in gave no total; the album filled it in from its records.
    EXPECT_EQ(album->albumInfo->videoTotalCount, 3);
    EXPECT_FALSE(album->videoItemsOfPageIndex(1));
    EXPECT_EQ(*album->indexPathForVid(200102), VideoIndexPath::indexPathWithPage(0, 1));
    EXPECT_EQ(album->availableVideoItemPageIndexes(), QList<int>{0});
    EXPECT_EQ(album->pageTitlesOfAllPagesIndexs()->size(), 1);
    EXPECT_EQ(album->albumInfoLoadStatus(), VideoAlbumLoadStatusLoaded);

    QStringList answers;
    album->loadAlbumInfoCallback([&](VideoAlbum&, const VideoAlbumInfoPtr&, bool ok) { answers << QString("info %1").arg(ok); });
    // Figures are not among the records, so this request is answered with a failure instead of
    // going to the service.
    album->loadUsingDataCallback([&](VideoAlbum&, const VideoAlbumUsingData&, bool ok) { answers << QString("figures %1").arg(ok); });
    album->loadVideoItemWithVid(200103, [&](VideoAlbum&, const VideoItemPtr& item, int, bool ok) {
        answers << QString("video %1 %2").arg(ok).arg(item ? item->vid : 0);
    });
    album->loadVideoItemsOfPageIndex(0, [&](VideoAlbum&, const VideoItemList& items, int, bool ok) {
        answers << QString("page0 %1 %2").arg(ok).arg(items.size());
    }, {});
    album->loadVideoItemsOfPageIndex(1, [&](VideoAlbum&, const VideoItemList& items, int, bool ok) {
        answers << QString("page1 %1 %2").arg(ok).arg(items.size());
    }, {});
    // An album of type 1 has no single video, and the refusal comes within the call itself. The
    // other answers wait for the next pass and then arrive in the order they were asked for.
    album->loadSingleVideoItemCallback([&](VideoAlbum&, const VideoItemPtr&, int, bool ok) {
        answers << QString("single %1").arg(ok);
    });
    EXPECT_EQ(answers, QStringList({"single 0"})); // at once
    onePass();
    EXPECT_EQ(answers, QStringList({"single 0", "info 1", "figures 0", "video 1 200103", "page0 1 3", "page1 0 0"}));

    // A found index path needs no page request either.
    bool found = false;
    album->findIndexPathForVid(200103, 3, [&](VideoAlbum&, const OptionalIndexPath& path, int, int status) {
        // Comparing the optional path with a value is false when the path is unset, so no separate
        // check is needed.
        found = status == VideoAlbumFindStatusFound && path == VideoIndexPath::indexPathWithPage(0, 2);
    }, {});
    onePass();
    EXPECT_TRUE(found);
    // Any request sent by mistake gets time to reach the service before the hits are counted.
    // Counts cannot be negative, so a sum of 0 means that each of the three is 0.
    ASSERT_TRUE(requestsEnded());
    EXPECT_EQ(hits("/set/info2/2001.json") + hits("/set/list2/2001.json") + hits("/set/info_new.json"), 0);

    // New records replace the old ones, and both the count and the total in the information follow
    // them.
    album->updateVideoItemArray(downloads(5));
    EXPECT_EQ(album->albumInfo->videoTotalCount, 5);
    EXPECT_EQ(album->videoItemsCount(), 5);
}

TEST_F(LocalAlbum, ForcedVideoLoadsAndRecommendationsStillAskTheService)
{
    auto album = LocalVideoAlbum::videoAlbumWithLocalAlbumInfo(
        std::make_shared<VideoAlbumInfo>(QVariantMap{{"sid", 2001}, {"cid", 2}, {"type", 1}}), downloads(2));
    VideoItemPtr refreshed;
    // The true forces a load from the service even though a record for this vid exists; without it
    // the record itself would be the answer, as in the test above.
    album->loadVideoItemWithVid(200102, true, [&](VideoAlbum&, const VideoItemPtr& item, int, bool ok) {
        if (ok)
            refreshed = item;
    });
    ASSERT_TRUE(runUntil([&] { return refreshed != nullptr; }));
    EXPECT_EQ(hits("/video/info/200102.json"), 1);
    // Comparing the pointers shows that the stored object was updated and not swapped for a new
    // one, so others who hold it see the new addresses.
    EXPECT_EQ(refreshed, album->localVideoItems->at(1)); // the stored record is refreshed in place
    EXPECT_FALSE(refreshed->mediumM3u8UrlString.isEmpty());

    // Recommendations go through the endpoint the recommendation set plugs
    // in; this stand-in answers from the sample service's catalogue.
    auto& services = VideoAlbumServices::sharedServices();
    int asked = 0;
    // The requester receives the vid and the album's cid as strings. It stands in for the
    // endpoint, and asked counts how often the album really turns to it.
    services.setRecommendedVideosRequester([&](const std::shared_ptr<VideoRequestItem>& item) {
        ++asked;
        EXPECT_EQ(item->playID, "200102");
        EXPECT_EQ(item->videoTypeID, "2");
        auto response = std::make_shared<ResponseItem>(
            item, 0, QVariantList{QVariant::fromValue(VideoAlbum::videoAlbumWithAid(1002))});
        // Answers on a later pass, like a real request. Both pointers are captured by value, which
        // keeps the item and the response alive after this function has returned.
        platform::mainthread::async([item, response] { item->succeedMethod(response); });
        return 1;
    });
    VideoAlbumList recommended;
    album->loadRecommendWithVid(200102, 6, [&](VideoAlbum&, const VideoAlbumList& list, int, bool) {
        recommended = list;
    });
    ASSERT_TRUE(runUntil([&] { return !recommended.isEmpty(); }));
    EXPECT_EQ(recommended.first()->aid, 1002);
    EXPECT_EQ(album->recommendLoadStatus(), VideoAlbumLoadStatusLoaded);
    // The list for this vid is already held, so asked stays at 1 even after the pass that follows.
    album->loadRecommendVideosForVid(200102, 6); // held results: no new request
    onePass();
    EXPECT_EQ(asked, 1);
    // The services are shared by the whole process and the requester refers to locals of this
    // test, so it has to be taken out before they go.
    services.resetDefaultRecommendedVideosRequester();
}

} // namespace
