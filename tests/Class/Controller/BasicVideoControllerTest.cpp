// The basic video controller: addresses by quality with their fallback,
// downloaded copies first, episode stepping, play history and the record
// dictionaries.
#include "Class/Controller/VideoPlayerController/BasicVideoController.h"
#include "Class/Model/VideoClasses/CategoryVideos.h"
#include "Class/Model/VideoClasses/SeriesVideo.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbumServices.h"
#include "platform/foundation/NotificationCenter.h"

#include <QMap>

#include <gtest/gtest.h>

namespace {

// Stand-ins for the downloads and the play-position store, which belong to
// other parts of the client and are not built here.
struct Downloads {
    // The key pairs the play id as text with a quality number. A key that is absent yields an
    // empty QUrl, which is how the lookup reports that no copy was downloaded.
    QMap<QPair<QString, int>, QUrl> files;
};

// Each album id maps to its list of play records, in stored order. Entries are plain variants, so
// a test can also put in something that is not a record.
struct History {
    QMap<int, QVariantList> byAlbum;
};

// Builds an empty video of the concrete type and fills it through setVideoInfo, so keys a test
// leaves out stay at that type's defaults. The concrete pointer is returned so that a test can
// still reach fields such as allVideoes or detailState.
template <class T>
std::shared_ptr<T> make(const QVariantMap& info)
{
    auto video = std::make_shared<T>();
    video->setVideoInfo(info);
    return video;
}

class Controller : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The shared services outlive a single test, so the lookup holds the store weakly. Once a
        // test drops its downloads, the lock fails and the lookup answers with an empty address
        // instead of touching freed memory.
        std::weak_ptr<Downloads> weakDownloads = downloads;
        services().setDownloadedVideoLookup([weakDownloads](const QString& playId, int quality) {
            const auto d = weakDownloads.lock();
            return d ? d->files.value({playId, quality}) : QUrl();
        });
        std::weak_ptr<History> weakHistory = history;
        // An album without history answers nullopt, which is a different answer from an album
        // whose record list is empty.
        services().setLocalHistoryLookup([weakHistory](int aid) -> std::optional<QVariantList> {
            const auto h = weakHistory.lock();
            if (!h || !h->byAlbum.contains(aid))
                return std::nullopt;
            return h->byAlbum.value(aid);
        });
        // Notices are collected by name in the order they were posted, so tests compare both order
        // and count. Only these three names are watched; a test interested in another one
        // registers its own observer.
        for (const char* name : {kPlayorderChanged, kUpdateTVVideoList, kGetTVVideoListFailed})
            tokens.push_back(platform::NotificationCenter::defaultCenter().addObserver(
                name, nullptr, [this](const platform::Notification& n) { posted << n.name; }));
    }
    void TearDown() override
    {
        // The callbacks capture this fixture, so their tokens go first, before the shared objects
        // are taken down. The controller instance is then released so that the next test starts
        // without this one's video, quality and play order, and the configuration is loaded again
        // after tests that changed its base addresses.
        tokens.clear();
        services().setDownloadedVideoLookup({});
        services().setLocalHistoryLookup({});
        BasicVideoController::releaseInstance();
        ConfigurationCenter::sharedCenter().load();
    }
    // Fetches the shared instance on every call, so all uses within one test see the same state
    // until TearDown releases it.
    static std::shared_ptr<BasicVideoController> c() { return BasicVideoController::sharedInstance(); }
    static VideoAlbumServices& services() { return VideoAlbumServices::sharedServices(); }
    // A TV series of three episodes (play ids 501 to 503).
    std::shared_ptr<TVVideo> series(const QVariantMap& info = {{"aid", 50}, {"title", "Show"}})
    {
        auto album = make<TVVideo>(info);
        for (int i = 1; i <= 3; ++i) {
            // The episodes' own orders are 10, 20 and 30 while their positions are 1, 2 and 3. The
            // two numberings never overlap, so an expectation shows which one the controller used.
            auto episode = make<TVVideo>({{"playId", 500 + i},
                                          {"videoTitle", QStringLiteral("Show 第%1集").arg(i)},
                                          {"url", QStringLiteral("http://cdn.example.invalid/%1.m3u8").arg(i)},
                                          {"playOrder", i * 10}});
            episode->isAlbum = false;
            album->allVideoes.append(episode);
        }
        return album;
    }

    std::shared_ptr<Downloads> downloads = std::make_shared<Downloads>();
    std::shared_ptr<History> history = std::make_shared<History>();
    std::vector<platform::ObserverToken> tokens;
    QStringList posted;
};

TEST_F(Controller, DefinitionFallsBackToQualityTwo)
{
    // Here url serves quality 2, highUrl quality 1 and lowUrl quality 4; quality 8 has no address
    // at all.
    c()->setBasicVideo(make<MovieVideo>({{"playId", 7},
                                         {"url", "http://cdn.example.invalid/7.m3u8"},
                                         {"highUrl", "HTTP://Cdn.Example.invalid/Path/Token-AbC.M3U8"},
                                         {"lowUrl", "http://cdn.example.invalid/7.mp4"}}));
    c()->videoQuality = 8; // no 720P address
    EXPECT_EQ(c()->getVideoUrlByCurQuality().toString(), "http://cdn.example.invalid/7.m3u8");
    // The getter writes the quality it really found back into videoQuality: asked for 8, it
    // returns the quality 2 address and leaves 2 behind. That is why each case below sets the
    // quality again first.
    EXPECT_EQ(c()->videoQuality, 2u);
    c()->videoQuality = 3; // no such quality
    EXPECT_EQ(c()->getVideoUrlByCurQuality().toString(), "http://cdn.example.invalid/7.m3u8");
    EXPECT_EQ(c()->videoQuality, 2u);
    // The low address ends in .mp4, so the web getter treats it as absent and the request for
    // quality 4 falls back to quality 2 as well.
    c()->videoQuality = 4; // the low address is no HLS play list
    EXPECT_TRUE(c()->getWebLowQualityUrl().isEmpty());
    EXPECT_EQ(c()->getVideoUrlByCurQuality().toString(), "http://cdn.example.invalid/7.m3u8");

    // Prefix and suffix are matched in any case; the address keeps its own text.
    c()->videoQuality = 1;
    // QUrl lower-cases the scheme and the host by itself, while the path is case-sensitive and
    // must come through untouched, or a token in it would no longer match.
    EXPECT_EQ(c()->getVideoUrlByCurQuality().toString(), "http://cdn.example.invalid/Path/Token-AbC.M3U8");
    EXPECT_EQ(c()->getUltraQualityUrl().path(), "/Path/Token-AbC.M3U8");
    EXPECT_EQ(c()->videoQuality, 1u);
    EXPECT_TRUE(c()->canBePalyInUltraQuality());
}

TEST_F(Controller, DownloadabilityByKindAndQuality)
{
    c()->setBasicVideo(make<MovieVideo>({{"url", "http://cdn.example.invalid/7.m3u8"},
                                         {"lowUrl", "Http://Cdn.example.invalid/Low/7.M3U8"}}));
    EXPECT_EQ(c()->getWebLowQualityUrl().toString(), "http://cdn.example.invalid/Low/7.M3U8");
    EXPECT_TRUE(c()->isVideoDownloadable());
    // Quality 1 counts as downloadable although this movie has no highUrl. Quality 4 does not,
    // although its low play list was just accepted for playing, because playing and downloading
    // use different addresses.
    const struct {
        unsigned long quality;
        bool downloadable;
    } qualities[] = {{1, true}, {2, true}, {8, false}, {4, false}}; // 4 needs a download address
    for (const auto& q : qualities) {
        c()->videoQuality = q.quality;
        EXPECT_EQ(c()->isCurQltVideoDownloadable(), q.downloadable) << q.quality;
    }
    // mobileUrl is the download address that was missing for quality 4 in the table above.
    c()->setBasicVideo(make<MovieVideo>({{"mobileUrl", "http://d.example.invalid/7.mp4"}}));
    EXPECT_TRUE(c()->isCurQltVideoDownloadable());
    // The same url at quality 2 was downloadable in the table; ipadNot set to 1 is the only thing
    // that turns it off, and the download address becomes null with it.
    c()->setBasicVideo(make<MovieVideo>({{"url", "http://cdn.example.invalid/7.m3u8"}, {"ipadNot", 1}}));
    c()->videoQuality = 2;
    EXPECT_FALSE(c()->isCurQltVideoDownloadable());
    EXPECT_TRUE(c()->getDownloadUrl().isNull());

    // A user video is never downloaded here; it announces its download address.
    auto blog = make<BlogVideo>({{"id", 9}, {"flvUrl", "http://f.example.invalid/9.mp4"}});
    c()->setBasicVideo(blog);
    EXPECT_FALSE(c()->isVideoDownloadable());
    EXPECT_FALSE(c()->isCurQltVideoDownloadable());
    int announced = 0;
    // The token must stay in scope for as long as notices are to be counted, and the callback
    // captures the local counter by reference.
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        kVideoDownloadableStateChanged, nullptr, [&](const platform::Notification&) { ++announced; });
    // The delegate is passed as a raw pointer. The controller stays alive through the test body
    // because its shared instance is released only in TearDown.
    blog->setBsVideoDelegate(c().get());
    blog->getDetailInfoSuccess(); // no download address yet
    // Both calls report success, but only the one made with detailState 2 leads to a notice, hence
    // a total of one.
    blog->detailState = 2;
    blog->getDetailInfoSuccess();
    EXPECT_EQ(announced, 1);
}

TEST_F(Controller, DownloadedCopiesComeFirst)
{
    c()->setBasicVideo(make<MovieVideo>({{"playId", 7},
                                         {"url", "http://cdn.example.invalid/7.m3u8"},
                                         {"lowUrl", "http://cdn.example.invalid/7-low.m3u8"}}));
    // With no copy stored, the local lookup comes back empty and leaves the quality at 2.
    EXPECT_TRUE(c()->getLocalUrl().isEmpty());
    EXPECT_EQ(c()->videoQuality, 2u);
    EXPECT_EQ(c()->getLowQualityUrl().toString(), "http://cdn.example.invalid/7-low.m3u8");

    // A copy in any quality will do: only quality 1 is stored, so its file is returned and
    // videoQuality changes from 2 to 1 to match it.
    downloads->files.insert({"7", 1}, QUrl::fromLocalFile("/downloads/7-ultra.mp4"));
    EXPECT_EQ(c()->getLocalUrl(), QUrl::fromLocalFile("/downloads/7-ultra.mp4"));
    EXPECT_EQ(c()->videoQuality, 1u);
    downloads->files.insert({"7", 4}, QUrl::fromLocalFile("/downloads/7-low.mp4"));
    downloads->files.insert({"7", 2}, QUrl::fromLocalFile("/downloads/7-high.mp4"));
    // With copies in 1, 2 and 4 all present, the low one wins and the quality becomes 4. The
    // copies are added in steps so that the order of preference shows.
    EXPECT_EQ(c()->getLocalUrl(), QUrl::fromLocalFile("/downloads/7-low.mp4"));
    EXPECT_EQ(c()->videoQuality, 4u);
    // The getters for one quality also put the file before the web address. The low getter gave
    // the web address above, while no copy existed.
    EXPECT_EQ(c()->getLowQualityUrl(), QUrl::fromLocalFile("/downloads/7-low.mp4"));
    EXPECT_EQ(c()->getHighQualityUrl(), QUrl::fromLocalFile("/downloads/7-high.mp4"));

    // Without the downloads nothing local is found, and nothing breaks.
    downloads.reset();
    // The reset expires the weak pointer inside the installed lookup, so each query gets an empty
    // address and the getters go back to the web.
    EXPECT_TRUE(c()->getLocalUrl().isEmpty());
    EXPECT_EQ(c()->getHighQualityUrl().toString(), "http://cdn.example.invalid/7.m3u8");
}

TEST_F(Controller, StepsThroughTheEpisodesOfASeries)
{
    auto album = series();
    c()->setBasicVideo(album);
    EXPECT_TRUE(c()->isTVVideo());
    EXPECT_EQ(album->allVideosRequestingId(), 0); // the list is there: nothing was requested
    EXPECT_TRUE(c()->isVideoListReady());
    EXPECT_EQ(c()->getVideoTitle(), "Show 第1集"); // already named: kept
    EXPECT_FALSE(c()->isHavePrevVideo());
    EXPECT_TRUE(c()->isHaveNextVideo());

    // Asking for the next address is not a plain query: it moves the play order first and then
    // returns the address found there. One call takes order 1 to 2, play id 501 to 502, and posts
    // one notice.
    EXPECT_EQ(c()->getNextVideoUrl().toString(), "http://cdn.example.invalid/2.m3u8");
    EXPECT_EQ(c()->getCurrPlayOrder(), 2u);
    EXPECT_EQ(c()->getVideoPlayID(), 502);
    EXPECT_EQ(posted, QStringList{kPlayorderChanged});
    EXPECT_TRUE(c()->isHavePrevVideo());

    // getNextVideo moves the order too, so the current episode is now the third, at index 2 of the
    // list.
    const BasicVideoPtr third = c()->getNextVideo();
    ASSERT_EQ(third, album->allVideoes.at(2));
    EXPECT_EQ(third->getHighQualityUrl(), "http://cdn.example.invalid/3.m3u8");
    EXPECT_FALSE(c()->isHaveNextVideo());
    // At the last episode a further step is refused: the address is empty, the order stays at 3,
    // and stepping back therefore lands on episode 2.
    EXPECT_TRUE(c()->getNextVideoUrl().isEmpty());
    EXPECT_FALSE(c()->setNextOrPrevVideoOrder(true));
    EXPECT_EQ(c()->getCurrPlayOrder(), 3u);
    EXPECT_EQ(c()->getPrevVideoUrl().toString(), "http://cdn.example.invalid/2.m3u8");

    // Indexes count from 0 and play orders from 1, so index 0 gives order 1.
    c()->setCurrPlayOrderByIndex(0);
    EXPECT_EQ(c()->getCurrPlayOrderIndex(), 0);
    c()->setCurrPlayOrderByIndex(9); // outside the list: nothing
    EXPECT_EQ(c()->getCurrPlayOrder(), 1u);

    // Local priority: the episodes' own orders (beyond the episode count), and
    // the downloaded copy of the next one.
    c()->setLocalVideoPriority(true);
    EXPECT_EQ(c()->getVideoListPlayOrders(), (QVariantList{10, 20, 30}));
    // The current order has to be given in the new numbering before stepping. From 10 the next
    // entry in the list is 20, which belongs to play id 502.
    c()->setCurrPlayOrder(10);
    downloads->files.insert({"502", 2}, QUrl::fromLocalFile("/downloads/502.mp4"));
    EXPECT_EQ(c()->getNextVideoUrl(), QUrl::fromLocalFile("/downloads/502.mp4"));
    EXPECT_EQ(c()->getCurrPlayOrder(), 20u);
    // The step also sets the quality to that of the file it found.
    EXPECT_EQ(c()->videoQuality, 2u);
    // Play id 503 has no downloaded copy, so even with local priority the next step falls back to
    // the web address.
    EXPECT_EQ(c()->getNextVideoUrl().toString(), "http://cdn.example.invalid/3.m3u8");
    EXPECT_EQ(c()->getCurrPlayOrder(), 30u);
    EXPECT_FALSE(c()->setNextOrPrevVideoOrder(true));

    // The list is reversed in place through the reference. With an odd count the middle element,
    // 3, keeps its position.
    QVariantList list{1, 2, 3, 4, 5};
    BasicVideoController::_reverseMutableArray(list);
    EXPECT_EQ(list, (QVariantList{5, 4, 3, 2, 1}));
}

TEST_F(Controller, TitlesListPageAndEpisodeListNotices)
{
    // This series has no episodes in its list. At order 1 the title gets the episode suffix, which
    // the titles made by series() already carried, and at order 2 it comes back unchanged.
    auto album = make<TVVideo>({{"aid", 50}, {"videoTitle", "Drama"}, {"url", "http://cdn.example.invalid/a.m3u8"}});
    c()->setBasicVideo(album);
    EXPECT_EQ(c()->getVideoTitle(), "Drama第1集");
    c()->setCurrPlayOrder(2);
    EXPECT_EQ(c()->getVideoTitle(), "Drama");

    // The two bases differ so that the result shows which one was chosen: a TV series uses the
    // general base, an OriginalVideo the other base with a different path. In both, the album id
    // becomes subjectId.
    ConfigurationCenter::sharedCenter().setUrlBase("http://older.example.invalid/mobile");
    ConfigurationCenter::sharedCenter().setUrlBase_yule("http://yule.example.invalid");
    EXPECT_EQ(c()->getVUrl().toString(),
              "http://older.example.invalid/mobile/api/view.action?subjectId=50&device=ipad&ipadNot=0");
    c()->setBasicVideo(make<OriginalVideo>({{"aid", 60}}));
    EXPECT_EQ(c()->getVideoCid(), 6);
    EXPECT_EQ(c()->getVUrl().toString(), "http://yule.example.invalid/client/tv/view.action?subjectId=60&device=ipad&ipadNot=0");

    // The steps above may have posted notices, so the list is emptied before the announcements are
    // compared exactly.
    posted.clear();
    c()->getAllVideosSussess();
    c()->getAllVideosFailed();
    c()->setBasicVideo(make<MovieVideo>({}));
    c()->getAllVideosSussess(); // not a series: nothing to announce
    EXPECT_EQ(posted, (QStringList{kUpdateTVVideoList, kGetTVVideoListFailed}));
    EXPECT_EQ(c()->getVideoCid(), 1);
}

TEST_F(Controller, PositionPlayedLastTime)
{
    // The records differ on purpose: one id is a number and one is text, one entry is no record at
    // all, and 503 has neither a position, an end mark nor a play order.
    history->byAlbum.insert(50, {QVariantMap{{"video playId", 501}, {"playOrder", 1}, {"videoPlayTimeLength", 125.5},
                                             {"videoQuality", 4}},
                                 QVariant("not a record"),
                                 QVariantMap{{"video playId", "502"}, {"playOrder", 2}, {"video play ended", true},
                                             {"videoQuality", 1}},
                                 QVariantMap{{"video playId", 503}}});
    int quality = 0;
    EXPECT_FLOAT_EQ(c()->getVideoPositionPlayedLastTime(50, 501, &quality), 125.5f);
    EXPECT_EQ(quality, 4);
    // An ended video answers -2 whatever its position. The text id "502" still matches the number
    // 502.
    EXPECT_FLOAT_EQ(c()->getVideoPositionPlayedLastTime(50, 502, &quality), -2.0f);
    EXPECT_EQ(quality, 1); // still reported for an ended video
    // -1 stands for no known position and covers three cases: a record without a time, an id not
    // in the album's records, and an album without history. The quality pointer may be null.
    EXPECT_FLOAT_EQ(c()->getVideoPositionPlayedLastTime(50, 503, nullptr), -1.0f);
    EXPECT_FLOAT_EQ(c()->getVideoPositionPlayedLastTime(50, 999, nullptr), -1.0f);
    EXPECT_FLOAT_EQ(c()->getVideoPositionPlayedLastTime(51, 501, nullptr), -1.0f);

    // Only records that have the value contribute, so 503 is missing from the orders but present
    // among the ids. Ids keep their stored type, which leaves "502" as text.
    EXPECT_EQ(*c()->getVideoesPlayedByAid(50), (QVariantList{1, 2}));
    EXPECT_EQ(*c()->getVideoesPlayedWithVidByAid(50), (QVariantList{501, "502", 503}));
    EXPECT_FALSE(c()->getVideoesPlayedByAid(51));
    EXPECT_FALSE(c()->getVideoesPlayed()); // no series set
    // The series has album id 50 and starts at its first episode, 501, so the calls without ids
    // find the same records as the explicit ones above.
    c()->setBasicVideo(series());
    EXPECT_EQ(*c()->getVideoesPlayed(), (QVariantList{1, 2}));
    EXPECT_FLOAT_EQ(c()->getVideoPositionPlayedLastTime(&quality), 125.5f);
}

TEST_F(Controller, RecordDictionaries)
{
    c()->setBasicVideo(make<MovieVideo>({{"playId", 7},
                                         {"title", "Film"},
                                         {"url", "http://cdn.example.invalid/7.m3u8"},
                                         {"mobileUrl", "http://d.example.invalid/7.mp4"},
                                         {"timeLength", 5400},
                                         {"score", 7.5}}));
    // The first argument and the stored mark run opposite ways: 0 means playback is over and is
    // stored as videoPlayEnd 1. The position is then left out altogether, so the 300 seconds
    // passed here are dropped.
    QVariantMap ended = c()->getVideoRecordInfo(0, 300.0f);
    EXPECT_EQ(ended.value("videoPlayEnd").toInt(), 1);
    EXPECT_FALSE(ended.contains("videoPlayTimeLength"));
    QVariantMap playing = c()->getVideoRecordInfo(1, 125.9f);
    EXPECT_EQ(playing.value("videoPlayEnd").toInt(), 0);
    // The position is cut to whole seconds, not rounded: 125.9 becomes 125.
    EXPECT_EQ(playing.value("videoPlayTimeLength").toInt(), 125);
    EXPECT_EQ(playing.value("title"), "Film");
    EXPECT_EQ(playing.value("videoUrl"), "http://cdn.example.invalid/7.m3u8");
    EXPECT_EQ(playing.value("downloadUrl"), "http://d.example.invalid/7.mp4");
    EXPECT_EQ(playing.value("device").toInt(), 2);
    EXPECT_EQ(playing.value("isFromCloud").toBool(), false);
    EXPECT_FALSE(playing.contains("playOrder"));

    const QVariantMap download = c()->getDownloadUsrInfo();
    // The download dictionary holds most values as text, for example "0", "7" and a start time
    // with six decimals, where the play record uses numbers. A missing description is present as
    // an empty string.
    EXPECT_EQ(download.value("isTVVideo"), "0");
    EXPECT_FALSE(download.contains("playOrder"));
    EXPECT_EQ(download.value("videoDescription"), "");
    EXPECT_EQ(download.value("video playId"), "7");
    EXPECT_EQ(download.value("videoType"), "1");
    EXPECT_EQ(download.value("start_time"), "0.000000");
    EXPECT_EQ(download.value("downloadQuality").toInt(), 4);

    const QVariantMap favourite = c()->getFavouriteUsrInfo();
    // Album id 0 means there is no album, so the key is omitted here, while the sync record below
    // writes it as sid 0.
    EXPECT_FALSE(favourite.contains("aid")); // album id 0
    EXPECT_EQ(favourite.value("id").toUInt(), 7u);
    EXPECT_EQ(favourite.value("timeLength").toInt(), 5400);
    EXPECT_FLOAT_EQ(favourite.value("score").toFloat(), 7.5f);
    EXPECT_EQ(favourite.value("vTV_IS_DOWNLOAD").toInt(), 1);
    EXPECT_EQ(favourite.value("vIP_LIMIT").toInt(), 0);
    // The whole map is compared, so a key added to the sync record fails this test as well.
    EXPECT_EQ(c()->getSyncRecordInfo(), (QVariantMap{{"vid", 7}, {"sid", 0}, {"quality", 2}}));

    c()->setBasicVideo(series());
    c()->setCurrPlayOrder(2);
    const QVariantMap seriesRecord = c()->getVideoRecordInfo(1, 10.0f);
    // Without local priority the order recorded is the position, 2, not the episode's own 20.
    // Title and play id come from the episode, and the aid from the album.
    EXPECT_EQ(seriesRecord.value("playOrder").toInt(), 2);
    EXPECT_EQ(seriesRecord.value("isTVVideo").toInt(), 1);
    EXPECT_EQ(seriesRecord.value("videoTitle"), "Show 第2集");
    EXPECT_EQ(seriesRecord.value("video playId").toInt(), 502);
    EXPECT_EQ(seriesRecord.value("video aid").toInt(), 50);
    EXPECT_EQ(c()->getDownloadUsrInfo().value("playOrder").toInt(), 2);
    EXPECT_EQ(c()->getFavouriteUsrInfo().value("aid").toUInt(), 50u);
}

} // namespace
