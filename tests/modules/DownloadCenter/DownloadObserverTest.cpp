// The engine's observers and its background keep-alive: network changes
// pause and restore the transfers, cellular with standing permission asks
// the carrier again, background time is asked for once and given back
// after the engine has heard that it ran out, and the silent sound follows
// the audio session.
#include "DownloadFixture.h"

#include "modules/DownloadCenter/DownloadCenter/AppStateManager.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/BackgroundTime.h"
#include "platform/foundation/IdleTimer.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/AudioSession.h"
#include "platform/media/MoviePlayer.h"

using namespace Qt::StringLiterals;

class DownloadObserverTest : public DownloadFixture {
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        manager().registerNotifications();
        platform::Services::root().install<DownloadKeepAlive>(keepAlive);
    }
    // A task that is downloading in running state 1.
    DownloadTaskPtr runningTask(qint64 vid)
    {
        auto task = makeTask(1, vid, 3, vid);
        manager().addDownloadTasks({task});
        manager().startDownloadTask(task);
        task->runningState = DownloadTaskRunningStateTransfer;
        return task;
    }
    static void post(const QString& name) { platform::NotificationCenter::defaultCenter().post(name); }

    std::shared_ptr<AppStateManager> keepAlive = std::make_shared<AppStateManager>();
};

TEST_F(DownloadObserverTest, WiFiToNoneToWiFiPausesAndRestores)
{
    const auto running = runningTask(10);
    const auto waiting = makeTask(1, 11, 3, 11);
    waiting->downloadState = DownloadTaskStateWaiting;
    manager().addDownloadTasks({waiting});
    ASSERT_EQ(running->downloadState, DownloadTaskStateDownloading);

    setNetwork(platform::NotReachable);
    EXPECT_EQ(running->downloadState, DownloadTaskStatePaused);
    EXPECT_EQ(waiting->downloadState, DownloadTaskStatePaused);
    ASSERT_TRUE(manager().restoreTasks().has_value());
    const size_t before = stages->calls.size();

    setNetwork(platform::ReachableViaWiFi);
    EXPECT_EQ(running->downloadState, DownloadTaskStateDownloading);
    EXPECT_EQ(waiting->downloadState, DownloadTaskStateWaiting);
    EXPECT_FALSE(manager().restoreTasks().has_value());
    ASSERT_EQ(stages->calls.size(), before + 1);
    EXPECT_EQ(stages->calls.back().task, running);

    // A second event of the same state does nothing.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(platform::kNetworkReachabilityChangedNotification), &platform::NetworkMonitor::shared());
    EXPECT_EQ(stages->calls.size(), before + 1);
    EXPECT_EQ(running->downloadState, DownloadTaskStateDownloading);
}

TEST_F(DownloadObserverTest, CellularAsksForPermissionOrAsksTheCarrierAgain)
{
    auto& config = ConfigurationCenter::sharedCenter();
    for (const bool standing : {false, true}) {
        SCOPED_TRACE(standing);
        DownloadManager::destroyForReset();
        manager().setDelegate(&delegate);
        manager().registerNotifications();
        config.setShouldAllowHugeFlowActionVia3G(standing);
        config.setShouldShowHugeFlowActionAlert(!standing);
        const auto running = runningTask(20);
        running->shouldIngoreCarrierUrl = true;
        const auto waiting = makeTask(1, 21, 3, 21);
        waiting->downloadState = DownloadTaskStateWaiting;
        waiting->shouldIngoreCarrierUrl = true;
        manager().addDownloadTasks({waiting});
        const size_t before = stages->calls.size();

        setNetwork(platform::ReachableViaWWAN);
        if (standing) {
            // The segment's transfer starts again, so the carrier is asked first.
            EXPECT_EQ(running->downloadState, DownloadTaskStateDownloading);
            ASSERT_EQ(stages->calls.size(), before + 1);
            EXPECT_EQ(stages->calls.back().runningState, DownloadTaskRunningStateTransfer);
            EXPECT_FALSE(running->shouldIngoreCarrierUrl);
            EXPECT_FALSE(waiting->shouldIngoreCarrierUrl);
            EXPECT_EQ(waiting->downloadState, DownloadTaskStateWaiting);
        } else {
            EXPECT_EQ(running->downloadState, DownloadTaskStatePaused);
            EXPECT_EQ(waiting->downloadState, DownloadTaskStatePaused);
            EXPECT_EQ(stages->calls.size(), before);
            setNetwork(platform::ReachableViaWiFi);
            EXPECT_EQ(running->downloadState, DownloadTaskStateDownloading);
        }
        setNetwork(platform::ReachableViaWiFi);
    }
}

TEST_F(DownloadObserverTest, BackgroundTimeIsAskedOnceAndGivenBackAfterTheSuspensionIsHeard)
{
    auto& time = platform::BackgroundTime::shared();
    const auto running = runningTask(30);
    post(platform::UIApplicationDidEnterBackgroundNotification);
    post(platform::UIApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(keepAlive->backgroundRequestRef(), 2);
    EXPECT_EQ(time.heldCount(), 1);
    const auto held = keepAlive->backgroundTask();
    ASSERT_NE(held, platform::kInvalidBackgroundTask);
    keepAlive->disablePostponeEnterBackground();
    platform::mainthread::drain();
    EXPECT_EQ(keepAlive->backgroundRequestRef(), 1);
    EXPECT_TRUE(time.isHeld(held));

    // The time runs out: the engine records and pauses its work while the
    // time is still held, then the time goes back.
    bool heldWhenHeard = false;
    platform::ObserverToken heard = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(UIApplicationWillBecomeSuspendedNotification), nullptr,
        [&](const platform::Notification&) { heldWhenHeard = time.isHeld(held); });
    time.expireNow();
    EXPECT_EQ(running->downloadState, DownloadTaskStateDownloading); // nothing before the main thread's turn
    platform::mainthread::drain();
    EXPECT_TRUE(heldWhenHeard);
    EXPECT_EQ(running->downloadState, DownloadTaskStatePaused);
    ASSERT_TRUE(manager().restoreTasks().has_value());
    EXPECT_EQ(manager().restoreTasks()->value(u"1"_s), DownloadTaskList{running});
    EXPECT_FALSE(time.isHeld(held));
    EXPECT_EQ(keepAlive->backgroundTask(), platform::kInvalidBackgroundTask);

    // Coming to the foreground with the count at 0 leaves it at 0.
    post(platform::UIApplicationWillEnterForegroundNotification);
    post(platform::UIApplicationWillEnterForegroundNotification);
    platform::mainthread::drain();
    EXPECT_EQ(keepAlive->backgroundRequestRef(), 0);
    // Nothing to do: no time is asked for.
    manager().pauseAllDownloadTasks();
    post(platform::UIApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(time.heldCount(), 0);
}

TEST_F(DownloadObserverTest, TheSilentSoundFollowsTheAudioSession)
{
    auto& session = platform::media::AudioSession::sharedInstance();
    platform::media::MoviePlayer::setOutputs({false, false});
    ASSERT_TRUE(keepAlive->activePreventSuspending());
    ASSERT_NE(keepAlive->appSoundPlayer(), nullptr);
    EXPECT_EQ(keepAlive->appSoundPlayer()->repeatMode(), platform::media::MovieRepeatMode::One);
    EXPECT_TRUE(keepAlive->playing());
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(session.category(), QString::fromLatin1(platform::media::AudioSessionCategoryPlayback));

    session.beginInterruption();
    EXPECT_FALSE(keepAlive->playing());
    session.endInterruption();
    EXPECT_TRUE(keepAlive->playing());

    keepAlive->pausePreventSuspending();
    EXPECT_FALSE(keepAlive->playing());
    EXPECT_FALSE(session.isActive());
    EXPECT_TRUE(session.notifiedOthersOnDeactivation());

    session.setActivationRefused(true);
    EXPECT_FALSE(keepAlive->activePreventSuspending());
    EXPECT_FALSE(keepAlive->playing());
    platform::media::MoviePlayer::setOutputs(platform::media::MoviePlayerOutputs::defaults());
}

TEST_F(DownloadObserverTest, OnATabletTheScreenLocksDuringDownloads)
{
    keepAlive->disableAutolock();
    EXPECT_FALSE(platform::idletimer::isDisabled());
}
