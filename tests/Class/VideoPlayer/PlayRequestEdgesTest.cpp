// The play request's answers to the network, the carrier service and the
// album's state, and the questions about what may follow an album.
#include "PlayRequestSupport.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbumServices.h"
#include "platform/foundation/MainThread.h"

namespace {

using namespace player_test;

// The cellular-traffic question, answered by a button index.
class AnsweringPresenter : public ConfigurationCenter::AlertPresenter {
public:
    explicit AnsweringPresenter(int button) : button(button) {}
    // Answers inside the call, so the play request has the user's choice before showAlert returns
    // and the test needs no tap.
    void showAlert(const QString& title, const QString&, const QStringList&, std::function<void(int)> pressed) override
    {
        titles << title;
        pressed(button);
    }
    int button;
    QStringList titles;
};

// Counts how often the play request pauses the shared player through the screen service.
class CountingScreen : public QMPlayerScreen {
public:
    void pauseSharedPlayer() override { ++pauses; }
    int pauses = 0;
};

// A carrier service that is asked for a free-traffic address and answers later.
class WaitingCarrier : public QMPlayerCarrierService {
public:
    bool shouldRequestCUUrl() const override { return true; }
    // Requested tells the play request to wait. No answer follows by itself; the test posts it
    // when it wants the load to go on.
    CarrierUrlWait judgeToWaitChinaUnicomUrlNotificationWithUrl(const QString& url, const QString&) override
    {
        asked << url;
        return CarrierUrlWait::Requested;
    }
    void showPlayCUUrlWeakTip() override { ++tips; }
    QStringList asked;
    int tips = 0;
};

// Adds nothing to the fixture, but gives these tests a suite name of their own.
class PlayRequestEdges : public PlayRequest {};

TEST_F(PlayRequestEdges, DecliningTheCellularQuestionClosesWithoutAnyVideoRequest)
{
    auto screen = std::make_shared<CountingScreen>();
    platform::Services::root().install<QMPlayerScreen>(screen);
    AnsweringPresenter presenter(2); // "取消"
    auto& config = ConfigurationCenter::sharedCenter();
    // The configuration is shared and keeps a pointer to a presenter on this test's stack, so it
    // is reset to null right after the load. The checks up to that point do not leave the test
    // early.
    config.setAlertPresenter(&presenter);
    config.setShouldAllowHugeFlowActionVia3G(false);
    // The network has to be cellular before the load starts, as the question is asked on the way
    // to the first request.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
    open(2002);
    // The load still ends with a hand-over, but one without an item, which load reports as 0.
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 0);
    config.setAlertPresenter(nullptr);
    EXPECT_EQ(presenter.titles, QStringList{"流量提醒"});
    EXPECT_EQ(screen->pauses, 1);
    EXPECT_FALSE(manager->shouldOpenVideoPlayer);
    // The sum covers the album information and the episode list, so a request to either one would
    // fail the test.
    EXPECT_EQ(hits("/set/info2/2002.json") + hits("/set/list2/2002.json"), 0);
}

TEST_F(PlayRequestEdges, TheCarrierAnswerForThePlayedAddressCompletesTheLoad)
{
    auto carrier = std::make_shared<WaitingCarrier>();
    platform::Services::root().install<QMPlayerCarrierService>(carrier);
    open(2002);
    // Called directly and not through load, which waits for the hand-over; that cannot come until
    // the carrier has answered.
    manager->loadPlayerItemWithVideoOrder(QMPlayerVideoOrderCurrent);
    ASSERT_TRUE(runUntil([&] { return !carrier->asked.isEmpty(); }));
    const QString address = base() + "/videos/300101/high.m3u8?plat=tab";
    EXPECT_EQ(carrier->asked, QStringList{address});
    EXPECT_TRUE(manager->isPausedByCarrierSubscribe);

    // An answer for another address changes nothing.
    carrier->postUpdateUrlFinishNotification(base() + "/videos/999/high.m3u8", "http://free/999.m3u8", 0);
    album_test::onePass();
    EXPECT_TRUE(manager->isPausedByCarrierSubscribe);
    EXPECT_EQ(log.count("DataFinished"), 0);

    // The answer is matched by the address that was asked for. It lifts the pause, shows the weak
    // tip once and makes the free address the item's carrier address.
    carrier->postUpdateUrlFinishNotification(address, "http://free/300101.m3u8", 0);
    ASSERT_TRUE(runUntil([&] { return log.count("DataFinished") == 1; }));
    EXPECT_FALSE(manager->isPausedByCarrierSubscribe);
    EXPECT_EQ(carrier->tips, 1);
    EXPECT_TRUE(manager->isCarrierCooperationVideo());
    EXPECT_EQ(manager->currentVideoItem()->currentCCVideoURL().toString(), "http://free/300101.m3u8");
}

TEST_F(PlayRequestEdges, ALoadWhileTheAlbumInformationIsLoadingDoesNothing)
{
    open(2002);
    // Leaves the album in its loading state, so the play request below meets an information
    // request already under way.
    album->loadAlbumInfo();
    manager->loadPlayerItemWithVideoOrder(QMPlayerVideoOrderCurrent);
    ASSERT_TRUE(runUntil([&] { return album->albumInfoLoadStatus() == VideoAlbumLoadStatusLoaded; }));
    // The refused load must not be made up for later either, so passes are allowed after the
    // information has arrived.
    for (int i = 0; i < 10; ++i)
        album_test::onePass();
    EXPECT_EQ(log.count("DataFinished"), 0);
    EXPECT_EQ(hits("/set/list2/2002.json"), 0);
}

TEST_F(PlayRequestEdges, WhatMayFollowAnAlbum)
{
    // The rows work in pairs. Cid 2 and cid 14 are both series, yet only the latter may go on to a
    // related album; the cid 9 rows differ in the player type alone, and each type other than
    // online turns the answer to false.
    const struct {
        int cid;
        int count;
        int playerType;
        bool series;
        bool relatedAlbum;
    } cases[] = {
        {2, 90, QMPlayerTypeOnline, true, false},      // a TV series never
        {14, 20, QMPlayerTypeOnline, true, true},      // a cid-14 series does
        {9, 1, QMPlayerTypeOnline, false, true},       // a single video
        {1, 1, QMPlayerTypeOnline, false, false},      // a film
        {9, 1, QMPlayerTypeDownloaded, false, false},  // a downloaded play
        {9, 1, QMPlayerTypeNoRelatedAlbum, false, false},
        {9, 1, QMPlayerTypeLive, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.cid << " " << c.playerType);
        // The album is built from a map, with both episode counts set to the same number, so the
        // questions are answered without loading anything.
        auto info = std::make_shared<VideoAlbumInfo>(
            QVariantMap{{"sid", 5000}, {"cid", c.cid}, {"type", 1}, {"vcount", c.count}, {"totalSet", c.count}});
        auto m = QMPlayerVideoManager::create<QMPlayerVideoManager_iPad>(VideoAlbum::videoAlbumWithAlbumInfo(info),
                                                                         c.playerType);
        EXPECT_EQ(m->isSeriesVideo(), c.series);
        EXPECT_EQ(m->haveNextVideoAlbum(), c.relatedAlbum);
    }
}

} // namespace

namespace {

using namespace player_test;

TEST_F(PlayRequestEdges, AnEndedAlbumGoesOnWithItsFirstRelatedAlbumOrCloses)
{
    open(1001);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 100101);
    // The hand-over count goes from 1 to 2: the related album is opened by the same manager, which
    // then carries 1002 in place of 1001.
    manager->loadRecommendVideoAlbum();
    ASSERT_TRUE(runUntil([&] { return log.count("DataFinished") == 2; }));
    EXPECT_EQ(manager->videoAlbum()->aid, 1002);
    ASSERT_TRUE(manager->currentVideoItem());
    EXPECT_EQ(manager->currentVideoItem()->vid, 100201);
    EXPECT_TRUE(manager->shouldOpenVideoPlayer);

    // Nothing related (the endpoint fails as without a network): the player is told to close.
    VideoAlbumServices::sharedServices().setRecommendedVideosRequester([](const std::shared_ptr<VideoRequestItem>& item) {
        // The failure is delivered in a later main-thread turn, after the requester has returned.
        // The lambda holds its own reference to the item, which keeps it alive until then.
        platform::mainthread::async([item] {
            item->failedMethod(std::make_shared<ResponseItem>(item, RequestReturnCodeNetworkError, QVariant()));
        });
        return 1;
    });
    manager->loadRecommendVideoAlbum();
    // The outcome is stored, not asserted at once: a failing ASSERT would leave the test before
    // the shared requester is put back, and later tests would inherit the failing one.
    const bool closed = runUntil([&] { return log.count("DataFinished") == 3; });
    VideoAlbumServices::sharedServices().resetDefaultRecommendedVideosRequester();
    ASSERT_TRUE(closed);
    EXPECT_FALSE(manager->shouldOpenVideoPlayer);
    EXPECT_EQ(manager->currentVideoItem(), nullptr);
}

TEST_F(PlayRequestEdges, MovingToCellularRechecksTheAddress)
{
    open(2002);
    EXPECT_EQ(load(QMPlayerVideoOrderCurrent), 300101);
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWWAN);
    // The move to cellular is reported as a finished definition change.
    ASSERT_TRUE(runUntil([&] { return log.count("DefinitionFinished") == 1; }));
    // Back on Wi-Fi a video without a carrier address needs nothing.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    for (int i = 0; i < 5; ++i)
        album_test::onePass();
    // Still 1, so the return to Wi-Fi did not start a second check.
    EXPECT_EQ(log.count("DefinitionFinished"), 1);
}

} // namespace
