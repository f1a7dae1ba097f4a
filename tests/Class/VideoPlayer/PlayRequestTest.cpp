// Play requests of the tablet against the sample service: resuming from the
// local play-position store, renewing expired addresses, the member key,
// retries, episode steps, the preload and the play record.
#include "PlayRequestSupport.h"

#include "routes/media.h"

namespace {

using namespace player_test;

// Places within the sample clip (whole seconds): one past its head, and a
// later one, both short of its end (a place past 95 % of a video's length
// starts it over).
constexpr int kPlaceInClip = sample::kClipHeadEnd + 1;
// Differs from the first place by one second, so a position saved by mistake can be told from the
// remembered one.
constexpr int kLaterPlaceInClip = kPlaceInClip + 1;
// Checked at compile time for the later place, which covers the earlier one as well; a shorter
// sample clip would stop the build here.
static_assert(kLaterPlaceInClip < 0.95 * sample::kClipSeconds);

TEST_F(PlayRequest, ResumesEpisodeAndPositionFromTheLocalStore)
{
    remember(2002, 300145, kPlaceInClip);
    open(2002);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300145);
    EXPECT_EQ(resumeAt(), float(kPlaceInClip));
    EXPECT_EQ(log.count("SeriesUpdate"), 1);
    // Pages and items count from 0 and a page holds thirty episodes: episode 45 has index 44 = 1 *
    // 30 + 14.
    EXPECT_EQ(album->currIndexPath(), VideoIndexPath::indexPathWithPage(1, 14));
    // The next episode of the same request starts from its beginning.
    EXPECT_EQ(load(QMPlayerVideoOrderNext), 300146);
    EXPECT_EQ(resumeAt(), kPlayerTimeUnset);
}

TEST_F(PlayRequest, AnExplicitStartTimeAppliesToTheFirstItemOnly)
{
    remember(2002, 300145, kPlaceInClip);
    // The given time wins over the stored position and is cut to whole seconds, so 1.7 becomes 1.0
    // below.
    open(2002, {{kUserInfoKeyInitialPlayTime, 1.7}});
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300145);
    EXPECT_EQ(resumeAt(), 1.0f);
    EXPECT_EQ(load(QMPlayerVideoOrderNext), 300146);
    EXPECT_EQ(resumeAt(), kPlayerTimeUnset);
}

TEST_F(PlayRequest, AnExpiredAddressIsRenewedByOneDetailRequest)
{
    // Created before the album is opened, so the age of the addresses is measured on the clock
    // that the test moves.
    testing_support::VirtualTime clock;
    open(2002);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300101);
    EXPECT_EQ(hits("/video/info/300102.json"), 0);
    // Five hours less the video's length and the safety twelfth.
    clock.advance(18000 - sample::kClipSeconds - 1500 + 1);
    // The clock is now one second past the limit. The twelfth of 18000 s is 1500 s, so a clip of
    // 100 s, say, would give 18000 - 100 - 1500 + 1 = 16401 s.
    EXPECT_EQ(load(QMPlayerVideoOrderNext), 300102);
    EXPECT_EQ(hits("/video/info/300102.json"), 1);
    EXPECT_EQ(log.count("DataFinished"), 2);
    EXPECT_FALSE(manager->currentVideoItem()->originVideo->isExpiredWithVideoDuration(sample::kClipSeconds));
    EXPECT_EQ(manager->currentVideoItem()->currentVideoURL().toString(),
              base() + "/videos/300102/high.m3u8?plat=tab");
}

TEST_F(PlayRequest, APaidAlbumGivesALoggedInMemberItsKey)
{
    // The member is logged in before the album is opened, so the key is fetched during the first
    // load and the address is handed over with it.
    user->passport = "member";
    user->vip = true;
    open(2003);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300201);
    EXPECT_EQ(log.count("MemberKey"), 1);
    EXPECT_TRUE(manager->isAuthenticatedVideo());
    EXPECT_EQ(manager->currentVideoItem()->currentVideoURL().toString(),
              base() + "/videos/300201/high.m3u8?fkey=member-key-77&plat=tab");
}

TEST_F(PlayRequest, ALaterLoginFetchesTheKeyAndReloadsTheDefinitions)
{
    remember(2003, 300202, kPlaceInClip);
    open(2003);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300202);
    // Handed over without a key and without a resume position.
    EXPECT_FALSE(manager->isAuthenticatedVideo());
    // The stored position is held back although the remembered episode was chosen: 300202 is
    // loaded, but without a place to resume at.
    EXPECT_EQ(resumeAt(), kPlayerTimeUnset);
    EXPECT_EQ(log.count("DefinitionFinished"), 0);

    user->passport = "member";
    // The passport is set before the notification goes out, because the manager reacts to the
    // notification and needs the user by then.
    platform::NotificationCenter::defaultCenter().post(kUserLoginNotification);
    ASSERT_TRUE(runUntil([&] { return log.count("DefinitionFinished") == 1; }));
    EXPECT_TRUE(manager->isAuthenticatedVideo());
    EXPECT_TRUE(manager->currentVideoItem()->currentVideoURL().toString().contains("fkey=member-key-77&plat=tab"));
    // The login brings a new address for the same item, not a second hand-over.
    EXPECT_EQ(log.count("DataFinished"), 1);
}

TEST_F(PlayRequest, AFailingNextLoadIsTriedThreeTimesThenHandsOverNothing)
{
    testing_support::VirtualTime clock;
    // Episode 30 is the last of the first page, so the step to the next one needs a page that
    // fails.
    remember(2004, 300330, kPlaceInClip);
    open(2004);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300330);
    const int before = hits("/set/list2/2004.json");

    // Pages from the second on fail: each try asks again for the next page.
    manager->loadPlayerItemWithVideoOrder(QMPlayerVideoOrderNext);
    // The first request fails and sets the counter to 1. A wait of 0.09 s brings nothing; the
    // further 0.01 s completes the pause and sends the second request. After the second pause the
    // third request fails, and the load ends: 1 + 2 = 3 requests.
    for (int attempt = 1; attempt <= 2; ++attempt) {
        ASSERT_TRUE(runUntil([&] { return manager->videoItemInfoRetryTimes == attempt; }));
        EXPECT_EQ(hits("/set/list2/2004.json") - before, attempt);
        clock.advance(0.09);
        EXPECT_EQ(hits("/set/list2/2004.json") - before, attempt); // not before 0.1 s
        clock.advance(0.01);
    }
    ASSERT_TRUE(runUntil([&] { return log.count("DataFinished") == 2; }));
    EXPECT_EQ(hits("/set/list2/2004.json") - before, 3);
    EXPECT_EQ(manager->currentVideoItem(), nullptr);
    // The counter goes back to its idle value, so a later load starts with all its tries.
    EXPECT_EQ(manager->videoItemInfoRetryTimes, kVideoItemInfoRetryIdle);
}

TEST_F(PlayRequest, PreviousFromThePageStartIsTheLastEpisodeOfThePageBefore)
{
    // Episode 61 has index 60 = 2 * 30, the first place of the third page, so the step back has to
    // cross into the second.
    remember(2002, 300161, kPlaceInClip);
    open(2002);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300161);
    EXPECT_EQ(load(QMPlayerVideoOrderPrevious), 300160);
    EXPECT_EQ(load(QMPlayerVideoOrderNext), 300161);
}

TEST_F(PlayRequest, TheNextEpisodeIsPreloadedOnWiFiOnly)
{
    for (int network : {platform::ReachableViaWiFi, platform::ReachableViaWWAN}) {
        SCOPED_TRACE(network);
        // The preloader belongs to the fixture and lives through both rounds, so the first round's
        // task has to go.
        preloader->tasks.clear();
        remember(2002, 300145, kPlaceInClip);
        open(2002);
        EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300145);
        // Set after the load, so that both rounds load alike and differ only in the network at the
        // moment of the preload.
        platform::NetworkMonitor::shared().setStatus(network);
        manager->currentVideoWillPlaybackEnd();
        // The item alone is not enough: loadVideoType has to be back at 0, which marks the
        // preload's own load as over.
        ASSERT_TRUE(runUntil([&] { return manager->preloadVideoItem() && manager->loadVideoType == 0; }));
        EXPECT_EQ(manager->preloadVideoItem()->vid, 300146);
        // Finding the next episode must not move the playing one, neither in the manager nor in
        // the album.
        EXPECT_EQ(manager->currentVideoItem()->vid, 300145);
        EXPECT_EQ(album->currVid(), 300145);
        const QStringList expected{QStringLiteral("300146 2 %1/videos/300146/high.m3u8?plat=tab").arg(base())};
        // On cellular the next item is still looked up, as checked above, but it is not given to
        // the preloader.
        EXPECT_EQ(preloader->tasks, network == platform::ReachableViaWiFi ? expected : QStringList());
        // A second trigger during the same video does nothing.
        manager->currentVideoWillPlaybackEnd();
        EXPECT_EQ(manager->loadVideoType, 0);
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        manager->playerManagerWillTerminate();
    }
}

TEST_F(PlayRequest, TheEndOfAPlaySavesARecordWhoseNextRequestStartsAtZero)
{
    remember(2002, 300145, kPlaceInClip);
    open(2002);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300145);
    EXPECT_EQ(resumeAt(), float(kPlaceInClip));
    // The position is the clip's full length, which counts as played to the end.
    manager->saveVideoPlayRecord(manager->currentVideoItem(), 1, sample::kClipSeconds);
    ASSERT_EQ(user->history.size(), 1);
    const QVariantMap record = user->history.first();
    EXPECT_EQ(record.value("video playId").toInt(), 300145);
    EXPECT_EQ(record.value("video aid").toInt(), 2002);
    EXPECT_EQ(record.value("playOrder").toInt(), 45);
    EXPECT_EQ(record.value("videoPlayEnd").toInt(), 1);
    EXPECT_EQ(record.value("title").toString(), "Harbour Watch");
    // The record keeps the plain address, without the plat parameter that the playing address
    // carries.
    EXPECT_EQ(record.value("videoUrl").toString(), base() + "/videos/300145/high.m3u8");

    // The first manager is ended before open replaces it. The history store stays with the
    // fixture, so the second request reads what the first one saved.
    manager->playerManagerWillTerminate();
    open(2002);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300145);
    // A finished play gives a position of 0, where an episode reached by a step to the next one
    // has kPlayerTimeUnset.
    EXPECT_EQ(resumeAt(), 0.0f);
}

TEST_F(PlayRequest, RequestsThatSaveNoRecord)
{
    remember(2002, 300145, kPlaceInClip);
    open(2002);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300145);
    const auto item = manager->currentVideoItem();
    manager->saveVideoPlayRecord(item, 999, kLaterPlaceInClip); // source switched
    for (int bits : {QMPlayerTypeLive, QMPlayerTypePushMessage, QMPlayerTypeWebOnly, QMPlayerTypeActivityPage,
                     QMPlayerTypeSingingContest}) {
        // Each bit is combined with the online type on its own, which shows that any one of them
        // is enough to keep a play out of the records.
        manager->setPlayerType(QMPlayerTypeOnline | bits);
        manager->saveVideoPlayRecord(item, 1, kLaterPlaceInClip);
    }
    EXPECT_TRUE(user->history.isEmpty());
    // The local store is checked too: a save would have replaced the remembered place with the one
    // a second later.
    EXPECT_EQ(history->albums.value(2002).first().toMap().value("videoPlayTimeLength").toFloat(), float(kPlaceInClip));
}

} // namespace
