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
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"

using namespace Qt::StringLiterals;

// Tests put tasks into the manager, send it an event by notification, network change, expiring
// background time or audio interruption, and read the result from the task states, the calls
// recorded in stages and the record that restoreTasks() returns. That record links pause and
// restore: an event that pauses fills it, and a restart empties it. The manager hears events only
// after registerNotifications(), so SetUp registers it and a test that destroys the manager must
// register the new one. Where a reaction waits for the main thread, the test drains that queue
// before it looks.
class DownloadObserverTest : public DownloadFixture {
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        manager().registerNotifications();
        // The test keeps its own shared pointer to the installed object, so the counts and the
        // player it reads belong to the very keep-alive the engine uses.
        platform::Services::root().install<DownloadKeepAlive>(keepAlive);
        // The silent sound plays with no output.
        platform::media::MoviePlayer::setOutputs({false, false});
    }
    void TearDown() override
    {
        // The outputs are a static setting that would carry over into later tests of the same
        // process, so the defaults come back before the base fixture is torn down.
        platform::media::MoviePlayer::setOutputs(platform::media::MoviePlayerOutputs::defaults());
        DownloadFixture::TearDown();
    }
    // A task that is downloading in running state 1.
    DownloadTaskPtr runningTask(qint64 vid)
    {
        auto task = makeTask(1, vid, 3, vid);
        manager().addDownloadTasks({task});
        manager().startDownloadTask(task);
        // The running state is set by hand after the start, so a later restart must show up in the
        // recorded calls with the transfer state.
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
    // One task downloads and the other waits, so the record has to keep the two apart: a restore
    // that started both would add two stage calls instead of one.
    waiting->downloadState = DownloadTaskStateWaiting;
    manager().addDownloadTasks({waiting});
    ASSERT_EQ(running->downloadState, DownloadTaskStateDownloading);

    setNetwork(platform::NotReachable);
    EXPECT_EQ(running->downloadState, DownloadTaskStatePaused);
    EXPECT_EQ(waiting->downloadState, DownloadTaskStatePaused);
    ASSERT_TRUE(manager().restoreTasks().has_value());
    // Counted after the pause, so that only calls made by the restore are compared.
    const size_t before = stages->calls.size();

    setNetwork(platform::ReachableViaWiFi);
    EXPECT_EQ(running->downloadState, DownloadTaskStateDownloading);
    EXPECT_EQ(waiting->downloadState, DownloadTaskStateWaiting);
    // Restoring uses the record up. If it stayed, a later event could bring back tasks that the
    // user has paused in the meantime.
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
        // Each round gets a new manager without the tasks of the round before. The delegate and
        // the observers were tied to the old one, so both are set again before the network
        // changes.
        DownloadManager::destroyForReset();
        manager().setDelegate(&delegate);
        manager().registerNotifications();
        // The two settings are always opposites here: standing permission means allowed and no
        // question, its absence means not allowed and a question.
        config.setShouldAllowHugeFlowActionVia3G(standing);
        config.setShouldShowHugeFlowActionAlert(!standing);
        const auto running = runningTask(20);
        // Both tasks start with the flag set, so finding it false after the change shows that the
        // handler cleared it.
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
            // The waiting task loses its flag as well but is not started. It will ask the carrier
            // when its own turn comes.
            EXPECT_EQ(waiting->downloadState, DownloadTaskStateWaiting);
        } else {
            EXPECT_EQ(running->downloadState, DownloadTaskStatePaused);
            EXPECT_EQ(waiting->downloadState, DownloadTaskStatePaused);
            EXPECT_EQ(stages->calls.size(), before);
            setNetwork(platform::ReachableViaWiFi);
            EXPECT_EQ(running->downloadState, DownloadTaskStateDownloading);
        }
        // The next round needs a real change to cellular, because an event that repeats the
        // current state is ignored. In the round without permission WiFi is already back and this
        // does nothing.
        setNetwork(platform::ReachableViaWiFi);
    }
}

TEST_F(DownloadObserverTest, BackgroundTimeIsAskedOnceAndGivenBackAfterTheSuspensionIsHeard)
{
    auto& time = platform::BackgroundTime::shared();
    const auto running = runningTask(30);
    post(platform::UIApplicationDidEnterBackgroundNotification);
    post(platform::UIApplicationDidEnterBackgroundNotification);
    // Requests are counted, but the time itself is taken once: two posts give a count of 2 and one
    // held task.
    EXPECT_EQ(keepAlive->backgroundRequestRef(), 2);
    EXPECT_EQ(time.heldCount(), 1);
    const auto held = keepAlive->backgroundTask();
    ASSERT_NE(held, platform::kInvalidBackgroundTask);
    keepAlive->disablePostponeEnterBackground();
    platform::mainthread::drain();
    // One withdrawal lowers the count from 2 to 1. The time is kept because a request is still
    // open.
    EXPECT_EQ(keepAlive->backgroundRequestRef(), 1);
    EXPECT_TRUE(time.isHeld(held));

    // The time runs out: the engine records and pauses its work while the
    // time is still held, then the time goes back.
    bool heldWhenHeard = false;
    // Whether the time is held has to be asked inside the observer. After the drain it is already
    // given back, so a later look could not show the order of the two steps.
    platform::ObserverToken heard = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(UIApplicationWillBecomeSuspendedNotification), nullptr,
        [&](const platform::Notification&) { heldWhenHeard = time.isHeld(held); });
    time.expireNow();
    EXPECT_EQ(running->downloadState, DownloadTaskStateDownloading); // nothing before the main thread's turn
    platform::mainthread::drain();
    EXPECT_TRUE(heldWhenHeard);
    EXPECT_EQ(running->downloadState, DownloadTaskStatePaused);
    ASSERT_TRUE(manager().restoreTasks().has_value());
    // The record groups tasks under their category number written as text. runningTask() uses
    // category 1, so the key is "1".
    EXPECT_EQ(manager().restoreTasks()->value(u"1"_s), DownloadTaskList{running});
    EXPECT_FALSE(time.isHeld(held));
    EXPECT_EQ(keepAlive->backgroundTask(), platform::kInvalidBackgroundTask);

    // Coming to the foreground with the count at 0 leaves it at 0.
    post(platform::UIApplicationWillEnterForegroundNotification);
    post(platform::UIApplicationWillEnterForegroundNotification);
    platform::mainthread::drain();
    // The count was last seen at 1, so two lowerings without a floor would end at -1 or below.
    EXPECT_EQ(keepAlive->backgroundRequestRef(), 0);
    // Nothing to do: no time is asked for.
    manager().pauseAllDownloadTasks();
    // The same notification took background time at the start of the test, when a task was
    // running. With everything paused it must take none.
    post(platform::UIApplicationDidEnterBackgroundNotification);
    EXPECT_EQ(time.heldCount(), 0);
}

TEST_F(DownloadObserverTest, TheSilentSoundFollowsTheAudioSession)
{
    // Sound wanted here, as on a device: on a machine without a sound device
    // the one-second silence still plays, round and round, without an end.
    platform::media::MoviePlayer::setOutputs({false, true});
    auto& session = platform::media::AudioSession::sharedInstance();
    ASSERT_TRUE(keepAlive->activePreventSuspending());
    ASSERT_NE(keepAlive->appSoundPlayer(), nullptr);
    EXPECT_EQ(keepAlive->appSoundPlayer()->repeatMode(), platform::media::MovieRepeatMode::One);
    EXPECT_TRUE(keepAlive->playing());
    int finishes = 0;
    // Subscribed before the wait for loading, so a finish during the first round would be counted
    // too.
    const platform::ObserverToken finish = platform::NotificationCenter::defaultCenter().addObserver(
        platform::media::MoviePlayerPlaybackDidFinishNotification, keepAlive->appSoundPlayer(),
        [&](const platform::Notification&) { ++finishes; });
    // The position is sampled only after the sound is prepared, so that loading does not disturb
    // the count of rounds.
    ASSERT_TRUE(testing_support::runUntil([&] { return keepAlive->appSoundPlayer()->isPreparedToPlay(); }, 10000));
    // Its position comes back to the start twice: it has passed its end twice.
    const platform::media::MoviePlayer* sound = keepAlive->appSoundPlayer();
    int rounds = 0;
    double last = sound->currentPlaybackTime();
    ASSERT_TRUE(testing_support::runUntil(
        [&] {
            const double now = sound->currentPlaybackTime();
            // A fall of more than 0.25 seconds between two looks counts as a new round. From 0.95
            // to 0.05 it does, since 0.30 is below 0.95; a small step back from 0.50 to 0.45 does
            // not, since 0.70 is not below 0.50. A round missed between two looks only makes the
            // wait longer.
            rounds += now + 0.25 < last ? 1 : 0;
            last = now;
            return rounds >= 2;
        },
        15000));
    // A repeating sound must pass its end without reporting a finish, as a finish would mean that
    // the silence had stopped.
    EXPECT_EQ(finishes, 0);
    // A sound output is open ("null" on a machine without a sound device).
    EXPECT_FALSE(keepAlive->appSoundPlayer()->audioOutputName().isEmpty());
    EXPECT_EQ(keepAlive->appSoundPlayer()->playbackState(), platform::media::MoviePlaybackState::Playing);
    EXPECT_TRUE(session.isActive());
    EXPECT_EQ(session.category(), QString::fromLatin1(platform::media::AudioSessionCategoryPlayback));

    session.beginInterruption();
    EXPECT_FALSE(keepAlive->playing());
    // The end of the interruption alone starts the sound again; the test makes no call to the
    // keep-alive.
    session.endInterruption();
    EXPECT_TRUE(keepAlive->playing());

    keepAlive->pausePreventSuspending();
    EXPECT_FALSE(keepAlive->playing());
    // Pausing also gives up the session and tells other audio users so, which lets them go on with
    // their own sound.
    EXPECT_FALSE(session.isActive());
    EXPECT_TRUE(session.notifiedOthersOnDeactivation());

    session.setActivationRefused(true);
    // If the session cannot be activated, the call reports false and the player must not be left
    // playing.
    EXPECT_FALSE(keepAlive->activePreventSuspending());
    EXPECT_FALSE(keepAlive->playing());
}

TEST_F(DownloadObserverTest, OnATabletTheScreenLocksDuringDownloads)
{
    // The idiom is not set here, so this relies on the fixture presenting a tablet. There the
    // request must leave the idle timer alone.
    keepAlive->disableAutolock();
    EXPECT_FALSE(platform::idletimer::isDisabled());
}

namespace {

// Records the cellular-traffic questions of the configuration.
class DownloadObserverQuestions : public ConfigurationCenter::AlertPresenter {
public:
    void showAlert(const QString& title, const QString&, const QStringList&, std::function<void(int)> pressed) override
    {
        titles << title;
        // The callback is kept instead of called, so the question stays open until the test
        // presses a button by its index. A new question replaces the earlier callback, while
        // titles goes on counting.
        answer = std::move(pressed);
    }
    QStringList titles;
    std::function<void(int)> answer;
};

} // namespace

TEST_F(DownloadObserverTest, BecomingActiveOnCellularAsksOnceAndDecliningKeepsTheRecord)
{
    DownloadObserverQuestions questions;
    auto& config = ConfigurationCenter::sharedCenter();
    config.setAlertPresenter(&questions);
    const auto running = runningTask(40);
    // No permission is set, so cellular pauses the task and leaves a record, which the next
    // activation can ask about.
    setNetwork(platform::ReachableViaWWAN);
    ASSERT_EQ(running->downloadState, DownloadTaskStatePaused);

    post(platform::UIApplicationDidBecomeActiveNotification);
    ASSERT_EQ(questions.titles.size(), 1);
    questions.answer(2); // "取消"
    EXPECT_EQ(running->downloadState, DownloadTaskStatePaused);
    // Declining must not drop the record. It is the reason why the next activation asks again,
    // bringing the titles to 2.
    ASSERT_TRUE(manager().restoreTasks().has_value());

    post(platform::UIApplicationDidBecomeActiveNotification);
    ASSERT_EQ(questions.titles.size(), 2);
    questions.answer(1); // "继续，下次询问我"
    EXPECT_EQ(running->downloadState, DownloadTaskStateDownloading);
    EXPECT_FALSE(manager().restoreTasks().has_value());
    // The shared configuration was given the address of a local object, so it has to be taken out
    // before questions goes out of scope.
    config.setAlertPresenter(nullptr);
}

TEST_F(DownloadObserverTest, TheCarriersAnswerRestartsTheTransferOrAsksTheUser)
{
    const auto running = runningTask(50);
    const QString address = running->downloadURL();
    // Builds a carrier's answer: the address that was asked about, plus either a finalUrl or a
    // failedReason. The key orignUrl is spelled as the engine's side reads it.
    auto answer = [](const QString& origin, const QVariantMap& more) {
        QVariantMap info{{u"orignUrl"_s, origin}};
        info.insert(more);
        platform::NotificationCenter::defaultCenter().post(
            u"kNotificationMobilePhoneUpdateChinaUnicomUrlFinishNotification"_s, nullptr, info);
    };
    size_t calls = stages->calls.size();
    // Answers are matched to tasks by address, so one for an address that no task uses must not
    // start anything.
    answer(u"http://127.0.0.1:9/other.mp4"_s, {{u"finalUrl"_s, u"http://127.0.0.1:9/free.mp4"_s}});
    EXPECT_EQ(stages->calls.size(), calls); // no task uses that address

    answer(address, {{u"finalUrl"_s, u"http://127.0.0.1:9/free.mp4"_s}});
    // calls is the running total expected so far and goes up by one with each restart that should
    // happen, here and after the tap below.
    ASSERT_EQ(stages->calls.size(), ++calls);
    EXPECT_EQ(stages->calls.back().runningState, DownloadTaskRunningStateTransfer);

    // No free address: the user is asked, also while another traffic
    // question is on screen; going on uses the address unchanged.
    ConfigurationCenter::sharedCenter().setIsShowing3GAlert(true);
    answer(address, {{u"failedReason"_s, 6}});
    const auto alerts = platform::ui::uitest::findViews<platform::ui::AlertView>();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts[0]->title(), u"提示"_s);
    ASSERT_TRUE(platform::ui::uitest::tap(platform::ui::uitest::findButtonWithTitle(u"继续"_s)));
    platform::mainthread::drain();
    // With this flag set the restarted transfer does not turn to the carrier again, which would
    // only lead back to the same question.
    EXPECT_TRUE(running->shouldIngoreCarrierUrl);
    EXPECT_TRUE(running->hasShownWeakHint);
    EXPECT_EQ(stages->calls.size(), ++calls);
    ConfigurationCenter::sharedCenter().setIsShowing3GAlert(false);
}

TEST_F(DownloadObserverTest, LaunchReadsAndPausesAndWithdrawnPermissionPausesOnCellular)
{
    // The task goes only into the list file and not to the manager, so finding it there after the
    // launch notification proves that the list was read.
    auto stored = makeTask(1, 60, 3, 60);
    stored->downloadState = DownloadTaskStateDownloading;
    DownloadDataManager::saveDownloadTasksInfo({stored});
    post(platform::UIApplicationDidFinishLaunchingNotification);
    ASSERT_EQ(manager().getAllDownloadTasks().size(), 1);
    // Stored as downloading, but a newly launched process has no transfer going, so the task must
    // come back paused.
    EXPECT_EQ(manager().getAllDownloadTasks()[0]->downloadState, DownloadTaskStatePaused);
    EXPECT_EQ(stages->merges, 1);

    auto& config = ConfigurationCenter::sharedCenter();
    config.setShouldAllowHugeFlowActionVia3G(true);
    config.setShouldShowHugeFlowActionAlert(false);
    // Permission is given before the network turns cellular and the task starts after it, so the
    // task really runs on cellular.
    setNetwork(platform::ReachableViaWWAN);
    const auto running = runningTask(61);
    ASSERT_EQ(running->downloadState, DownloadTaskStateDownloading);
    // The setting changes before the notification goes out, since the handler has to find the new
    // value. The network stays the same throughout, so the pause comes from the withdrawal alone.
    config.setShouldAllowHugeFlowActionVia3G(false);
    post(u"hugeFlowActionStatus"_s);
    EXPECT_EQ(running->downloadState, DownloadTaskStatePaused);
}
