// The player engine's pieces plugged together as the application installs
// them: an episode of a sample-service album, resolved by the tablet's
// play-request manager, played by the movie player over the real libmpv
// (no picture, no sound) through the real on-device proxy or directly, with
// the playback tracker's records going through the Log center. Only the Log
// center's network senders are replaced: they keep what they are given.
#include "PlayRequestSupport.h"
#include "platform/foundation/Services.h"
#include "modules/VideoPlayer/TrackerDoubles.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogSender.h"
#include "modules/VideoPlayer/LogCenterTrackerSink.h"
#include "modules/VideoPlayer/PlayerEngineAdapters.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "modules/VideoStreaming/QVVideoService.h"
#include "modules/VideoStreaming/VideoStreaming.h"
#include "platform/foundation/Device.h"

using namespace player_test;
using platform::media::MoviePlayer;

namespace {

// The player screen as the tracker reads it: the manager's item.
struct ManagerScreen : ScreenDouble {
    std::optional<PlayerVideoFacts> currentVideoItem() const override
    {
        if (!manager)
            return std::nullopt;
        // The item being handed over, then the one handed over.
        QMPlayerVideoItemPtr video = manager->deployedVideoItem();
        if (!video)
            video = manager->currentVideoItem();
        if (!video)
            return std::nullopt;
        PlayerVideoFacts facts = *item;
        facts.vid = video->vid;
        facts.aid = video->aid;
        return facts;
    }
    QMPlayerVideoManager_iPadPtr manager;
};

// Writes down the player's reports and moves the tracker the way the player
// screen does: first frame, then the end.
struct PlayerEvents : QMVideoPlayerDelegate, platform::Guarded {
    void playerIsPreparedToPlay(QMVideoPlayer*) override
    {
        events << "prepared";
        tracker().videoPlayerLifecycleStep(4);
        tracker().videoPlayerStateRealVV();
    }
    void playerLoadStateDidChanged(QMVideoPlayer* player) override
    {
        events << QStringLiteral("load:%1").arg(player->getPlayerLoadState());
    }
    void playerPlaybackDidFinished(QMVideoPlayer*, int reason, double) override
    {
        events << QStringLiteral("finished:%1").arg(reason);
        tracker().setPlaybackEndReason(reason);
        tracker().videoPlayerLifecycleStep(11);
        tracker().videoPlayerStatePlaybackFinished();
        ++ends;
    }
    void playerPlaybackDidFailed(QMVideoPlayer*, const std::optional<QMVideoPlayerError>&) override
    {
        events << "failed";
        ++ends;
    }
    static QMVideoPlayerTracker& tracker() { return QMVideoPlayerTracker::currentPlayerTracker(); }
    QStringList flow() const { return preparedFlow(events); }
    QStringList events;
    int ends = 0;
};

class PlayerEngineAdapters : public PlayRequest {
protected:
    void SetUp() override
    {
        PlayRequest::SetUp();
        MoviePlayer::setOutputs({false, false});
        auto& services = platform::Services::root();
        services.install<TrackerLogSink>(std::make_shared<LogCenterTrackerSink>());
        services.install<PlayerVideoService>(std::make_shared<QMPlayerLocalVideoService>());
        services.install<QMPlayerTracking>(std::make_shared<QMPlayerTrackerForwarder>());
        services.install<QMPlayerStreamPreloader>(std::make_shared<QMPlayerStreamCachePreloader>());
        ConfigurationCenter::sharedCenter().setShouldLoadVideoByLocalServer(true);
        auto& center = LogCenter::sharedCenter();
        center.setDMManager(std::make_unique<CapturingSender>(sent));
        center.setDMRealTimeLogManager(std::make_unique<CapturingSender>(sent));
        QMVideoPlayerTracker::currentPlayerTracker().setVideoPlayerVC(&screen, screen.guard().ref());
    }
    void TearDown() override
    {
        if (manager)
            manager->playerManagerWillTerminate();
        manager.reset();
        screen.manager.reset();
        QMVideoPlayerTracker::endPlayerTracker();
        QVVideoService::sharedVideoService().resetForTesting();
        VideoStreaming::resetForTesting();
        auto& center = LogCenter::sharedCenter();
        center.setDMRealTimeLogManager(nullptr);
        center.setDMManager(nullptr);
        ConfigurationCenter::sharedCenter().setShouldLoadVideoByLocalServer(false);
        platform::Device::current().mutableFacts().systemVersion = QStringLiteral("6.1");
        MoviePlayer::setOutputs(platform::media::MoviePlayerOutputs::defaults());
        PlayRequest::TearDown();
    }
    // Opens the album at a remembered episode and answers it as the manager
    // hands it over.
    QMPlayerVideoItemPtr resolve(int aid, int vid)
    {
        remember(aid, vid, 0);
        open(aid);
        screen.manager = manager;
        return load(QMPlayerVideoOrderCurrent) == vid ? manager->currentVideoItem() : nullptr;
    }
    QList<int> playingActions(int vid) const
    {
        QList<int> actions;
        QSet<qint64> playIds;
        for (const auto& item : sent)
            if (auto playing = std::dynamic_pointer_cast<DMPlayingLogItem>(item)) {
                EXPECT_EQ(playing->vid, QString::number(vid));
                actions << playing->playerAction;
                playIds << playing->playingID_playid;
            }
        EXPECT_EQ(playIds.size(), 1);
        return actions;
    }

    std::vector<std::shared_ptr<LogItem>> sent;
    ManagerScreen screen;
    PlayerEvents events;
};

TEST_F(PlayerEngineAdapters, AnAlbumEpisodePlaysThroughTheProxyOnOldSystemsAndDirectlyOnNewOnes)
{
    const struct {
        const char* version;
        bool throughProxy;
    } cases[] = {{"6.1", true}, {"7.0", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.version);
        platform::Device::current().mutableFacts().systemVersion = QString::fromLatin1(c.version);
        sent.clear();
        events.events.clear();
        events.ends = 0;
        const QMPlayerVideoItemPtr video = resolve(2002, 300145);
        ASSERT_TRUE(video);
        const QUrl address = video->currentVideoURL();
        ASSERT_TRUE(address.path().endsWith(QStringLiteral("/videos/%1/high.m3u8").arg(video->vid)))
            << address.toString().toStdString();

        QMVideoPlayer player(nullptr, &events, events.guard().ref());
        player.setCurrentPlaybackRate(4.0); // no outputs: nothing keeps real time
        player.playVideo(QMPlayerVideoItemPlayable::wrap(video), -9999);
        EXPECT_EQ(player.isUsingLocalService(), c.throughProxy);
        ASSERT_TRUE(runUntil([&] { return events.ends > 0; }, 20000)) << events.events.join(',').toStdString();

        // Prepared, smooth, then played to the end.
        const QStringList flow = events.flow();
        ASSERT_FALSE(flow.isEmpty()) << events.events.join(',').toStdString();
        EXPECT_EQ(flow.first(), "prepared");
        EXPECT_TRUE(flow.contains("load:1")) << flow.join(',').toStdString();
        EXPECT_EQ(flow.last(), "finished:0");

        // Where libmpv read the stream from.
        const QString played = player.accessLog().events.value(0).uri;
        if (c.throughProxy) {
            EXPECT_TRUE(played.startsWith(QStringLiteral("http://127.0.0.1:")));
            EXPECT_TRUE(played.endsWith(QStringLiteral("/playing/m3u8/%1.m3u8").arg(video->vid)))
                << played.toStdString();
        } else {
            EXPECT_EQ(played, address.toString());
        }

        // The manager's VV, the first frame's real VV and the end record, one play.
        const QList<int> actions = playingActions(video->vid);
        ASSERT_GE(actions.size(), 3) << actions.size();
        EXPECT_EQ(actions.mid(0, 2), (QList<int>{1, 2}));

        manager->playerManagerWillTerminate();
        manager.reset();
    }
}

TEST_F(PlayerEngineAdapters, TheNextEpisodeIsPreloadedByTheStreamCache)
{
    platform::Device::current().mutableFacts().systemVersion = QStringLiteral("6.1");
    const QMPlayerVideoItemPtr video = resolve(2002, 300145);
    ASSERT_TRUE(video);
    manager->currentVideoWillPlaybackEnd();
    ASSERT_TRUE(runUntil([&] { return manager->preloadVideoItem() && manager->loadVideoType == 0; }));
    const auto task = VideoStreaming::sharedInstance().preloadTask();
    ASSERT_TRUE(task);
    EXPECT_EQ(task->vid(), manager->preloadVideoItem()->vid);
    EXPECT_NE(task->vid(), video->vid);
    manager->playerManagerWillTerminate();
    EXPECT_FALSE(VideoStreaming::sharedInstance().preloadTask());
}

} // namespace
