// The live album against the sample service: information, videos by id,
// figures, pages and the page cache, and the album's derived answers.
#include "AlbumTestSupport.h"
#include "modules/DataCenter/DataCenter/DataCenter+CategoryVideoExtend.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "routes/media.h"

namespace {

using namespace album_test;

class Album : public AlbumService {
protected:
    // An album whose information is loaded.
    VideoAlbumPtr loadedAlbum(int aid)
    {
        auto album = VideoAlbum::videoAlbumWithAid(aid);
        bool done = false;
        // The flag is set whatever the outcome, so a failed load ends the wait as well; tests that
        // care check the information themselves.
        album->loadAlbumInfoCallback([&](VideoAlbum&, const VideoAlbumInfoPtr&, bool) { done = true; });
        EXPECT_TRUE(runUntil([&] { return done; }));
        return album;
    }
};

// Two callbacks and two observers wait on a single request. Callbacks are run first, in the order
// they were added, and then each observer is told once.
TEST_F(Album, InformationIsSharedByWaitingRequestersAndToldInOrder)
{
    auto album = VideoAlbum::videoAlbumWithAid(2001);
    RecordingObserver first("A"), second("B");
    album->addObserver(&first);
    album->addObserver(&second);
    // Adding an observer twice must not double its reports, which the single line in its log
    // confirms below.
    album->addObserver(&first); // already there
    QStringList order;
    album->loadAlbumInfoCallback([&](VideoAlbum&, const VideoAlbumInfoPtr& info, bool ok) {
        order << QStringLiteral("cb1 %1 %2").arg(ok).arg(info->albumTitle);
        // Copies the observer's log as it stands at this moment. It is still empty and adds
        // nothing; had the observer been told earlier, its line would stand between cb1 and cb2 in
        // the expected list.
        order << first.log; // observers are told after every callback
    });
    album->loadAlbumInfoCallback([&](VideoAlbum&, const VideoAlbumInfoPtr&, bool ok) {
        order << QStringLiteral("cb2 %1").arg(ok);
    });
    EXPECT_EQ(album->albumInfoLoadStatus(), VideoAlbumLoadStatusLoading);
    // The second observer is told last, so once its log has a line every other party has been
    // answered.
    ASSERT_TRUE(runUntil([&] { return !second.log.isEmpty(); }));
    EXPECT_EQ(order, QStringList({"cb1 1 Mossy Ford", "cb2 1"}));
    EXPECT_EQ(first.log, QStringList({"A info 1 Mossy Ford"}));
    EXPECT_EQ(second.log, QStringList({"B info 1 Mossy Ford"}));
    EXPECT_EQ(hits("/set/info2/2001.json"), 1);
    EXPECT_EQ(album->albumInfoLoadStatus(), VideoAlbumLoadStatusLoaded);
    EXPECT_EQ(album->albumInfo->videoTotalCount, 100);

    // Loaded information answers on the next pass without a request.
    bool again = false;
    album->loadAlbumInfoCallback([&](VideoAlbum&, const VideoAlbumInfoPtr&, bool ok) { again = ok; });
    // Even held information is not handed over within the call, so a caller can finish its own
    // setup before the callback runs.
    EXPECT_FALSE(again);
    onePass();
    EXPECT_TRUE(again);
    // Observers are told of the repeated answer as well, not just the callback.
    EXPECT_EQ(first.log.size(), 2);
    EXPECT_EQ(hits("/set/info2/2001.json"), 1);
    album->removeObserver(&first);
    album->removeObserver(&second);
}

// A failure is not remembered as an answer: the status stays failed, and the next load sends a new
// request, hence two hits.
TEST_F(Album, FailedInformationIsAskedForAgain)
{
    auto album = VideoAlbum::videoAlbumWithAid(9999);
    int answers = 0;
    album->loadAlbumInfoCallback([&](VideoAlbum&, const VideoAlbumInfoPtr& info, bool ok) {
        EXPECT_FALSE(ok);
        EXPECT_FALSE(info);
        ++answers;
    });
    ASSERT_TRUE(runUntil([&] { return answers == 1; }));
    EXPECT_EQ(album->albumInfoLoadStatus(), VideoAlbumLoadStatusFailed);
    album->loadAlbumInfo();
    // The load has put the status back to loading, so seeing it failed again means that the second
    // answer has arrived.
    ASSERT_TRUE(runUntil([&] { return album->albumInfoLoadStatus() == VideoAlbumLoadStatusFailed; }));
    EXPECT_EQ(hits("/set/info2/9999.json"), 2);

    // An album without any id is refused by the endpoint and still answered.
    auto empty = VideoAlbum::videoAlbumWithAid(0);
    bool refused = false;
    empty->loadAlbumInfoCallback([&](VideoAlbum&, const VideoAlbumInfoPtr&, bool ok) { refused = !ok; });
    EXPECT_TRUE(runUntil([&] { return refused; }));
}

// A video loaded by id is not kept as an answer, so each load goes to the service. The album's
// single video is kept, and a second load of it is answered from memory.
TEST_F(Album, VideosById)
{
    auto series = loadedAlbum(2001);
    VideoItemPtr got;
    series->loadVideoItemWithVid(200105, [&](VideoAlbum&, const VideoItemPtr& item, int vid, bool ok) {
        EXPECT_EQ(vid, 200105);
        EXPECT_TRUE(ok);
        got = item;
    });
    ASSERT_TRUE(runUntil([&] { return got != nullptr; }));
    // The last digits of the vid give its place in the series: 200105 is the fifth video.
    EXPECT_EQ(got->playOrder, 5);
    // Its length as the catalogue gives it, the clip's; its addresses, just
    // fetched, hold for that long.
    EXPECT_EQ(got->timeLength, QString::number(sample::kClipSeconds));
    EXPECT_FALSE(got->isExpiredWithVideoDuration(got->timeLength.toDouble()));
    EXPECT_EQ(series->videoItemLoadStatusForVid(200105), 0); // cleared: asked again next time
    series->loadVideoItemWithVid(200105);
    // A second hit shows that the first answer was not reused.
    ASSERT_TRUE(runUntil([&] { return hits("/video/info/200105.json") == 2; }));

    // Created from a vid alone, so the album has no aid until its video has been loaded.
    auto film = VideoAlbum::videoAlbumWithAid(0, 100101);
    RecordingObserver observer;
    film->addObserver(&observer);
    film->loadSingleVideoItem();
    ASSERT_TRUE(runUntil([&] { return !observer.log.isEmpty(); }));
    EXPECT_EQ(observer.log.last(), "observer video 100101 1 100101");
    ASSERT_TRUE(film->singleVideoItem);
    EXPECT_EQ(film->aid, 1001); // taken from the video
    EXPECT_EQ(film->singleVideoItemLoadStatus(), VideoAlbumLoadStatusLoaded);
    film->loadSingleVideoItem();
    // The held video is reported on the next pass, so the log grows after onePass() and the hits
    // stay at 1.
    EXPECT_EQ(observer.log.size(), 1);
    onePass();
    EXPECT_EQ(observer.log.size(), 2);
    EXPECT_EQ(hits("/video/info/100101.json"), 1);

    // An unknown video fails; a multi-video album has no single video.
    bool failed = false;
    // Failure is told by both the flag and the missing item, and both are checked.
    series->loadVideoItemWithVid(1, [&](VideoAlbum&, const VideoItemPtr& item, int, bool ok) {
        failed = !ok && !item;
    });
    EXPECT_TRUE(runUntil([&] { return failed; }));
    film->removeObserver(&observer);
}

TEST_F(Album, Figures)
{
    // Figures need the album's information. This album has not loaded it, so the request fails by
    // the next pass.
    auto bare = VideoAlbum::videoAlbumWithAid(2001);
    bool failed = false;
    bare->loadUsingDataCallback([&](VideoAlbum&, const VideoAlbumUsingData&, bool ok) { failed = !ok; });
    onePass();
    EXPECT_TRUE(failed);

    auto album = loadedAlbum(2001);
    VideoAlbumUsingData figures;
    bool ok = false;
    album->loadUsingDataCallback([&](VideoAlbum&, const VideoAlbumUsingData& d, bool success) {
        figures = d;
        ok = success;
    });
    // Has no callback of its own; it joins the request that is already under way.
    album->loadUsingData(); // shares the running request
    ASSERT_TRUE(runUntil([&] { return ok; }));
    EXPECT_EQ(figures.playCount, 20017);
    EXPECT_EQ(figures.commentCount, 300);
    // 8.4 has no exact binary form, so the comparison allows for rounding in the last digits.
    EXPECT_FLOAT_EQ(figures.score, 8.4f); // the catalogue's score of the album
    // One hit in total: the two calls shared a request, and the album without information sent
    // none.
    EXPECT_EQ(hits("/set/info_new.json"), 1);

    bool answeredAgain = false;
    album->loadUsingDataCallback([&](VideoAlbum&, const VideoAlbumUsingData&, bool s) { answeredAgain = s; });
    onePass();
    EXPECT_TRUE(answeredAgain);
    EXPECT_EQ(hits("/set/info_new.json"), 1);
}

// A page is requested once for all who wait for it and stays cached while somebody claims it, here
// an observer with keepPages set. When the last claimant leaves, the whole cache goes.
TEST_F(Album, PagesAreFetchedOnceAndKeptWhileClaimed)
{
    auto album = loadedAlbum(2001);
    RecordingObserver keeper("keeper");
    keeper.keepPages = true;
    album->addObserver(&keeper);
    // ceil(100 / 30) = 4, so the last page holds the remaining 10 videos.
    EXPECT_EQ(album->videoItemsPageCount(), 4); // from the update count: 100 / 30

    QStringList calls;
    VideoItemList second;
    const auto cb = [&](const char* name) {
        // The name is copied because it is a parameter of the outer lambda and is gone once that
        // has returned. The references go to locals of the test, which outlive the callbacks.
        return [&, name](VideoAlbum&, const VideoItemList& items, int page, bool ok) {
            calls << QStringLiteral("%1 %2 %3").arg(name).arg(page).arg(ok);
            second = items;
        };
    };
    album->loadVideoItemsOfPageIndex(1, cb("x"), {});
    album->loadVideoItemsOfPageIndex(1, cb("y"), {});
    ASSERT_TRUE(runUntil([&] { return calls.size() == 2; }));
    EXPECT_EQ(calls, QStringList({"x 1 1", "y 1 1"}));
    // Both callbacks were served by one delivery, so the observer has a single line.
    EXPECT_EQ(keeper.log, QStringList({"keeper page 1 1 30"}));
    ASSERT_EQ(second.size(), 30);
    EXPECT_EQ(second.first()->playOrder, 31); // service page = index + 1
    EXPECT_EQ(album->videoItemsCount(), 100);
    EXPECT_EQ(album->videoItemsLoadStatusForPageIndex(1), VideoAlbumLoadStatusLoaded);
    // Page 1 starts at order 31, so order 40 is at index 9. The lookup by vid returns the same
    // object that the callback received.
    EXPECT_EQ(album->videoItemWithVid(200140), second.at(9));
    EXPECT_EQ(hits("/set/list2/2001.json"), 1);

    // A cached page answers on the next pass, without a request.
    album->loadVideoItemsOfPageIndex(1, cb("z"), {});
    EXPECT_EQ(calls.size(), 2);
    onePass();
    EXPECT_EQ(calls.last(), "z 1 1");
    EXPECT_EQ(hits("/set/list2/2001.json"), 1);

    // Memory warnings leave claimed pages alone; the claimant leaving frees them.
    platform::NotificationCenter::defaultCenter().post(kMemoryWarningNotification);
    EXPECT_TRUE(album->videoItemsOfPageIndex(1).has_value());
    // The cache is freed within this call, without waiting for a pass or a memory warning.
    album->removeObserver(&keeper);
    EXPECT_FALSE(album->hasVideoItemsCache());
    EXPECT_FALSE(album->videoItemWithVid(200140));
}

// An owner callback claims the pages for as long as it returns true. It is asked after a delivery,
// on a memory warning and when clearing is tried, and one that returns false is dropped.
TEST_F(Album, OwnerCallbacksAndMemoryWarnings)
{
    auto album = loadedAlbum(2001);
    bool firstOwnerUses = true;
    int refusingAsked = 0;
    bool delivered = false;
    album->loadVideoItemsOfPageIndex(
        0, [&](VideoAlbum&, const VideoItemList&, int, bool) { delivered = true; },
        [&](VideoAlbum&) { return firstOwnerUses; });
    // Registers a claim without a completion callback for the page that is already loading. It
    // refuses, so page 0 survives through the first owner alone.
    album->addVideoItemsCallback({}, [&](VideoAlbum&) { return ++refusingAsked, false; }, 0);
    ASSERT_TRUE(runUntil([&] { return delivered; }));
    EXPECT_TRUE(album->videoItemsOfPageIndex(0).has_value());
    EXPECT_EQ(refusingAsked, 1);
    album->tryToClearVideoItems();
    EXPECT_EQ(refusingAsked, 1); // dropped at the check that found it refusing

    // Recommendations are set by hand to show that a memory warning drops them along with the
    // pages.
    album->recommendResultDict = QMap<int, VideoAlbumList>{{1, {VideoAlbum::videoAlbumWithAid(5)}}};
    // The owner callback reads this variable by reference, so its next answer is false. With no
    // claim left, the warning may free the cache.
    firstOwnerUses = false;
    platform::NotificationCenter::defaultCenter().post(kMemoryWarningNotification);
    EXPECT_FALSE(album->hasVideoItemsCache());
    EXPECT_FALSE(album->recommendResultDict.has_value());

    // Without any claimant a page is delivered and dropped at once; the next
    // load registers for memory warnings again.
    RecordingObserver passer;
    // This observer listens but does not claim pages, so it sees page 2 delivered although nothing
    // is kept afterwards.
    album->addObserver(&passer);
    album->loadVideoItemsOfPageIndex(2);
    ASSERT_TRUE(runUntil([&] { return !passer.log.isEmpty(); }));
    EXPECT_EQ(passer.log.first(), "observer page 2 1 30");
    EXPECT_FALSE(album->hasVideoItemsCache());
    // Now page 3 stays cached after its delivery. Once the claim is withdrawn again, the warning
    // below can free it only if the new load registered the album anew.
    passer.keepPages = true;
    album->loadVideoItemsOfPageIndex(3);
    ASSERT_TRUE(runUntil([&] { return passer.log.size() == 2; }));
    EXPECT_EQ(passer.log.last(), "observer page 3 1 10");
    passer.keepPages = false;
    platform::NotificationCenter::defaultCenter().post(kMemoryWarningNotification);
    EXPECT_FALSE(album->hasVideoItemsCache());
    album->removeObserver(&passer);
}

TEST_F(Album, EveryWaitingPageIsAnsweredAfterAClearing)
{
    // Nobody claims the pages: the first delivery frees the cache, and the
    // callback of the other page still gets its answer.
    auto album = loadedAlbum(2001);
    QStringList answers;
    // Two requests run at the same time, for the first page and the last, short one with 10
    // videos.
    for (int page : {0, 3})
        album->loadVideoItemsOfPageIndex(page, [&](VideoAlbum&, const VideoItemList& items, int index, bool ok) {
            answers << QStringLiteral("%1 %2 %3").arg(index).arg(ok).arg(items.size());
        }, {});
    ASSERT_TRUE(runUntil([&] { return answers.size() == 2; }));
    // The requests may finish in either order, so the answers are sorted before they are compared.
    answers.sort();
    EXPECT_EQ(answers, QStringList({"0 1 30", "3 1 10"}));
    EXPECT_FALSE(album->hasVideoItemsCache());
}

TEST_F(Album, VarietyMonthsArePages)
{
    auto album = loadedAlbum(7001);
    // The months run from 2013-05 back to 2012-11, which makes seven pages, with 2012-12 at index
    // 5.
    EXPECT_EQ(album->videoItemsPageCount(), 7);
    EXPECT_EQ(album->pageTitlesOfAllPagesIndexs()->first(), "2013-05");
    EXPECT_EQ(album->pageTitleOfPageIndex(6), "2012-11");
    EXPECT_EQ(album->getVarietyPageByYear(2012, 12), 5);
    // A month the album does not have leads to the first page.
    EXPECT_EQ(album->getVarietyPageByYear(2011, 5), 0);

    RecordingObserver keeper;
    keeper.keepPages = true;
    album->addObserver(&keeper);
    album->loadVideoItemsOfPageIndex(2);
    ASSERT_TRUE(runUntil([&] { return !keeper.log.isEmpty(); }));
    EXPECT_EQ(keeper.log.first(), "observer page 2 1 4");
    const auto page = album->videoItemsOfPageIndex(2);
    ASSERT_TRUE(page);
    EXPECT_EQ(page->first()->showTime, "2013-03-27"); // newest first
    EXPECT_FALSE(page->first()->isExpiredWithVideoDuration(60));
    // Only the month that was asked for is requested, not the six others.
    EXPECT_EQ(hits("/search2/zongyi.json"), 1);
    album->removeObserver(&keeper);
}

TEST_F(Album, AnUnknownAlbumsPageFails)
{
    auto album = VideoAlbum::videoAlbumWithAid(9999);
    // 0 stands for no answer yet, which is what the wait below checks for.
    int status = 0;
    album->loadVideoItemsOfPageIndex(0, [&](VideoAlbum& a, const VideoItemList& items, int, bool ok) {
        EXPECT_TRUE(items.isEmpty());
        // The status is read inside the callback, and the claim given with the load keeps the
        // page's state from being cleared under it.
        status = ok ? 2 : a.videoItemsLoadStatusForPageIndex(0);
    }, [](VideoAlbum&) { return true; });
    ASSERT_TRUE(runUntil([&] { return status != 0; }));
    EXPECT_EQ(status, VideoAlbumLoadStatusFailed);
}

TEST_F(Album, TearingDownCancelsRunningRequests)
{
    // The album's callbacks die with it, so only the engine shows whether
    // its requests were cancelled.
    auto& engine = NetRequestManager::sharedManager();
    // The engine is shared and its counter keeps growing, so the test compares the difference with
    // the value at the start.
    const int cancelledBefore = engine.cancelledRequestCount();
    {
        // The inner scope holds the reference to the album, so leaving it destroys the album while
        // its requests are still running.
        auto album = VideoAlbum::videoAlbumWithAid(2001);
        album->loadAlbumInfoCallback([](VideoAlbum&, const VideoAlbumInfoPtr&, bool) {});
        album->loadVideoItemsOfPageIndex(0, [](VideoAlbum&, const VideoItemList&, int, bool) {}, {});
        // Makes sure that there is something to cancel, whether running or still queued; otherwise
        // the check after the scope would say nothing.
        ASSERT_GT(engine.getCurrentNetRequestCount() + engine.waitingCount(), 0);
    }
    EXPECT_GE(engine.cancelledRequestCount() - cancelledBefore, 1);
    // Empties the shared engine before the test ends, so that no request of this test runs on into
    // the next one.
    ASSERT_TRUE(runUntil([&] { return engine.getCurrentNetRequestCount() == 0 && engine.waitingCount() == 0; }));
    onePass();
}

// The type follows from which ids are present. With type 0 in the dictionary, a vid alone gives 3
// and a vid with a sid gives 2. With type 1 the vid is ignored as a single video, and with no id
// the type is 0.
TEST(AlbumIdentity, CreationForms)
{
    struct Case {
        QVariantMap dict;
        int singleVid;
        int type;
    } cases[] = {
        {{{"type", 0}, {"sid", 0}, {"vid", 5}}, 5, 3},
        {{{"type", 0}, {"sid", 9}, {"vid", 5}}, 5, 2},
        {{{"type", 1}, {"sid", 9}, {"vid", 5}}, 0, 1},
    };
    for (const auto& c : cases) {
        auto album = VideoAlbum::videoAlbumWithJSONDictionary(c.dict);
        EXPECT_EQ(album->singleVid, c.singleVid);
        EXPECT_EQ(album->videoAlbumType(), c.type);
    }
    EXPECT_EQ(VideoAlbum::videoAlbumWithAid(0)->videoAlbumType(), 0);
    // A cid of 0 counts as unknown, so the one from the information, 16, is used. Without
    // information the category code is an empty string.
    auto withCid = VideoAlbum::videoAlbumWithAidCid(3, 0);
    withCid->albumInfo = std::make_shared<VideoAlbumInfo>(QVariantMap{{"cid", 16}, {"cateCode", "7;8"}});
    EXPECT_EQ(withCid->cid(), 16);
    EXPECT_EQ(withCid->cateCode(), "7;8");
    EXPECT_EQ(VideoAlbum::videoAlbumWithAidCid(3, 2)->cateCode(), "");
}

// A series of cid 2 can be subscribed to while videos are still to come: 12 of 40 yes, 40 of 40
// no. Cid 7 passes even without information, whereas cid 1 is refused although 12 of 40 are out.
TEST(AlbumIdentity, SubscriptionAndDownloadQualities)
{
    struct Case {
        int cid;
        int total;
        int out;
        bool info;
        bool subscribable;
    } cases[] = {
        {2, 40, 40, true, false}, {2, 40, 12, true, true}, {7, 0, 0, false, true},
        {1, 40, 12, true, false}, {16, 1, 0, true, false},
    };
    for (const auto& c : cases) {
        auto album = VideoAlbum::videoAlbumWithAidCid(10, c.cid);
        // Rows without information leave it unset, which is not the same as totals of 0.
        if (c.info)
            album->albumInfo = std::make_shared<VideoAlbumInfo>(
                QVariantMap{{"cid", c.cid}, {"totalSet", c.total}, {"vcount", c.out}});
        EXPECT_EQ(album->canBeSubscribed(), c.subscribable) << c.cid << " " << c.out;
    }

    auto album = VideoAlbum::videoAlbumWithSingleVideoItem(std::make_shared<VideoItem>(
        QVariantMap{{"vid", 3}, {"url_nor", "n"}, {"url_high", "h"}, {"mobileLimit", true}, {"isDownload", true}}));
    EXPECT_EQ(album->availableDownloadQualities(), 6);
    EXPECT_FALSE(album->hasCopyRight());
    // isDownload is set, but that is not enough to allow a download here; playing and sharing stay
    // possible.
    EXPECT_FALSE(album->canBeDownLoaded());
    EXPECT_TRUE(album->canBePlayed());
    EXPECT_TRUE(album->canBeShared());
}

TEST(AlbumIdentity, PageSizeCountAndTitlesByDevice)
{
    auto& device = platform::Device::current();
    // The device facts are shared by the whole process. They are copied here, changed for each row
    // and put back after the loop.
    const auto saved = device.facts();
    struct Case {
        platform::InterfaceIdiom idiom;
        int cid;
        int subType;
        int count;
        int size;
        int pages;
        QString title1;
    } cases[] = {
        {platform::InterfaceIdiom::Pad, 2, 0, 61, 30, 3, "1"},
        {platform::InterfaceIdiom::Pad, 1, 0, 61, 50, 2, "1"},
        {platform::InterfaceIdiom::Phone, 2, 0, 61, 50, 2, "51-61"},
        {platform::InterfaceIdiom::Phone, 2, 3, 61, 10, 7, "11-20"},
        {platform::InterfaceIdiom::Phone, 1, 0, 61, 10, 7, "11-20"},
    };
    for (const auto& c : cases) {
        device.mutableFacts().idiom = c.idiom;
        auto album = VideoAlbum::videoAlbumWithAid(1);
        album->albumInfo = std::make_shared<VideoAlbumInfo>(QVariantMap{{"cid", c.cid}, {"videoTvType", c.subType}});
        album->setVideoItemsCount(c.count);
        // The page size depends on the device, the cid and, on a phone, the videoTvType: cid 2
        // gives 50 there, but 10 when the type is 3. The page count rounds up, so 61 videos make 3
        // pages of 30, 2 of 50 or 7 of 10.
        EXPECT_EQ(album->videoItemsPageSize(), c.size);
        EXPECT_EQ(album->videoItemsPageCount(), c.pages);
        // On a phone the title is the range of videos, cut at the count: page 1 of 50 would run
        // from 51 to 100 but ends at 61. On a pad the title is the page index.
        EXPECT_EQ(album->pageTitleOfPageIndex(1), c.title1);
    }
    device.setFacts(saved);

    // Before any page arrives the count follows the album's update count.
    auto album = VideoAlbum::videoAlbumWithAid(1);
    album->albumInfo = std::make_shared<VideoAlbumInfo>(QVariantMap{{"cid", 2}, {"vcount", 31}});
    // 31 videos at 30 a page need 2 pages. With the phone's 50 it would be 1, so the restored
    // device facts matter here.
    EXPECT_EQ(album->videoItemsPageCount(), 2);
    album->albumInfo = std::make_shared<VideoAlbumInfo>(QVariantMap{
        {"cid", 7},
        {"yms", QVariantList{QVariantMap{{"tv_year", 2013}, {"ms", QVariantList{1, 2}}},
                             QVariantMap{{"tv_year", 2012}, {"ms", QVariantList{12}}}}}});
    // Each month is a page, so 2 + 1 months make 3. The months of a year are listed upwards but
    // the pages run from the newest: 2013-02, 2013-01, 2012-12.
    EXPECT_EQ(album->videoItemsPageCount(), 3);
    EXPECT_EQ(album->pageTitleOfPageIndex(0), "2013-02");
    EXPECT_EQ(album->getVarietyPageByYear(2012, 12), 2);
}

} // namespace
