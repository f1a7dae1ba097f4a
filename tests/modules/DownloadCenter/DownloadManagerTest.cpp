// The download engine: adding tasks under the network, space and list
// rules, the states a task goes through with a stage that finishes or fails
// on command, retries in virtual time, the album order of priority tasks,
// the record of an interruption, and the finished-download notices.
#include "DownloadFixture.h"

#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/PropertyList.h"
#include "platform/ui/Application.h"
#include "platform/ui/LocalNotificationCenter.h"
#include "support/Files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <functional>

using namespace Qt::StringLiterals;

namespace {

// The flag can be changed after the service is installed, so one instance serves every row of the
// table.
class CarrierFreeTraffic : public QMPlayerCarrierService {
public:
    bool shouldRequestCUUrl() const override { return freeTraffic; }
    bool freeTraffic = false;
};

class RecordingFinishedMessage : public DownloadFinishedMessage {
public:
    void showDownloadSuccessedWithVideoTitle(const QString& title, const QString& aid, const QString& vid,
                                             double duration) override
    {
        shown.append(QStringList{title, aid, vid, QString::number(duration)});
    }
    QList<QStringList> shown;
};

} // namespace

class DownloadManagerTest : public DownloadFixture {
protected:
    // The stage of the task's last start finishes it.
    void finish(const DownloadTaskPtr& task)
    {
        // The state is set before the list is saved, so the stored list already says finished. The
        // next task is asked for last, when this one no longer counts as running and its slot is
        // free.
        task->downloadState = DownloadTaskStateFinished;
        task->stopCalculatingSpeed();
        manager().saveDownloadTasks();
        manager().postDownloadTaskStatusDidUpdated(task);
        manager().finishOneDownloadTask(task);
        manager().downloadNextTask();
    }
    void fail(const DownloadTaskPtr& task, int code = DownloadTaskErrorTransferFailed)
    {
        // handleError receives only the task and has to find the code there, so the code is set
        // first. The default code is one that leads to a retry.
        task->errorCode = code;
        manager().handleError(task);
    }
    static DownloadTaskList states(std::initializer_list<DownloadTaskPtr> tasks) { return tasks; }
};

// Each row starts a new engine under one combination of network, permission and free traffic, and
// checks the answer, the length of the list and the state of the task together.
TEST_F(DownloadManagerTest, AddingAnswersByListNetworkAndPermission)
{
    auto carrier = std::make_shared<CarrierFreeTraffic>();
    platform::Services::root().install<QMPlayerCarrierService>(carrier);
    struct Case {
        const char* name;
        int network;
        bool permission;
        bool freeTraffic;
        int answer;
        int listed;
        int state;
    };
    const Case cases[] = {
        {"wifi", platform::ReachableViaWiFi, false, false, 0, 1, DownloadTaskStateDownloading},
        {"cellular refused", platform::ReachableViaWWAN, false, false, 6, 0, DownloadTaskStatePaused},
        {"cellular allowed", platform::ReachableViaWWAN, true, false, 0, 1, DownloadTaskStateDownloading},
        {"cellular free traffic", platform::ReachableViaWWAN, false, true, 0, 1, DownloadTaskStateDownloading},
        {"no network", platform::NotReachable, false, false, 0, 1, DownloadTaskStatePaused},
    };
    for (const Case& c : cases) {
        // A new engine for each row keeps the listed counts independent: without this the second
        // row would find the first row's task.
        DownloadManager::destroyForReset();
        // SetUp gave the delegate to the engine just destroyed, so the new one needs it again.
        manager().setDelegate(&delegate);
        setNetwork(c.network);
        ConfigurationCenter::sharedCenter().setShouldAllowHugeFlowActionVia3G(c.permission);
        carrier->freeTraffic = c.freeTraffic;
        auto task = makeTask(1, 2);
        EXPECT_EQ(int(manager().addDownloadTask(task)), c.answer) << c.name;
        EXPECT_EQ(manager().getAllDownloadTasks().size(), c.listed) << c.name;
        EXPECT_EQ(task->downloadState, c.state) << c.name;
    }
    // Without a network the task waits, paused and recorded, until Wi-Fi returns.
    ASSERT_TRUE(manager().restoreTasks().has_value());
    // This goes on with the engine of the last row, the one without a network. Tasks that were to
    // wait are recorded under "0" and running ones under "1".
    EXPECT_EQ(manager().restoreTasks()->value(u"0"_s).size(), 1);
    setNetwork(platform::ReachableViaWiFi);
    // Changing the network does not restore the tasks in this test, because registerNotifications
    // is not called. The restore is therefore asked for directly.
    manager().restoreTasksWithRecordedStateOfRuningAndWaiting();
    EXPECT_EQ(manager().getAllDownloadTasks().first()->downloadState, DownloadTaskStateDownloading);
}

TEST_F(DownloadManagerTest, AVideoIsListedOnceAndTheListHoldsTenThousand)
{
    auto first = makeTask(1, 2);
    ASSERT_EQ(int(manager().addDownloadTask(first)), 0);
    finish(first);
    // The album differs but the video id is the same, and the answer is 1. The video id alone
    // decides whether a video is already listed.
    EXPECT_EQ(int(manager().addDownloadTask(makeTask(3, 2))), 1); // also when the listed one is finished

    DownloadTaskList many;
    // One finished task and 9998 new ones make 9999, so exactly one more fits. Filling the list in
    // one call avoids thousands of separate additions.
    for (int i = 0; i < 9998; ++i)
        many.append(makeTask(5, 100000 + i));
    manager().addDownloadTasks(many);
    ASSERT_EQ(manager().getAllDownloadTasks().size(), 9999);
    EXPECT_EQ(int(manager().addDownloadTask(makeTask(5, 7))), 0);
    EXPECT_EQ(manager().getAllDownloadTasks().size(), 10000);
    // A full list answers 2 and stays as it is, so the refused task must not be half added.
    EXPECT_EQ(int(manager().addDownloadTask(makeTask(5, 8))), 2);
    EXPECT_EQ(manager().getAllDownloadTasks().size(), 10000);
}

TEST_F(DownloadManagerTest, AddingSeveralSaysWhenNoneWasNew)
{
    ASSERT_EQ(int(manager().addDownloadTask(makeTask(1, 2))), 0);
    ASSERT_EQ(int(manager().addDownloadTask(makeTask(1, 3))), 0);
    struct Case {
        const char* name;
        QList<int> vids;
        DownloadManagerAddResult answer;
        int listed;
    };
    // The rows share one engine and build on each other: the list starts with videos 2 and 3,
    // gains 4 in the second row and 5 and 6 in the third. Changing the order of the rows would
    // change the expected lengths.
    const Case cases[] = {
        {"every one listed", {2, 3}, DownloadManagerAddResult::AlreadyListed, 2},
        {"one listed, one new", {3, 4}, DownloadManagerAddResult::Added, 3},
        {"all new", {5, 6}, DownloadManagerAddResult::Added, 5},
    };
    for (const Case& c : cases) {
        DownloadTaskList tasks;
        for (int vid : c.vids)
            tasks.append(makeTask(1, vid));
        // One new video is enough for the answer Added. AlreadyListed is given only when the whole
        // list was known.
        EXPECT_EQ(manager().addNewDownloadTasks(tasks), c.answer) << c.name;
        EXPECT_EQ(manager().getAllDownloadTasks().size(), c.listed) << c.name;
    }
}

TEST_F(DownloadManagerTest, AStartNeedsWhatIsLeftPlusAMargin)
{
    auto task = makeTask(1, 2, 3);
    task->runningState = DownloadTaskRunningStateTransfer;
    task->totalSize = 1'000'000'000;
    // A task of several segments keeps them in a folder named after album and video, here 1_2,
    // with one numbered file for each segment.
    QDir().mkpath(folder() + u"/1_2"_s);
    QFile segment(folder() + u"/1_2/0.mp4"_s);
    ASSERT_TRUE(segment.open(QIODevice::WriteOnly));
    // Resizing gives the file its length without writing the bytes, and only the length matters
    // for the calculation.
    ASSERT_TRUE(segment.resize(200'000'000));
    segment.close();
    disk->free = 0;
    // The expected need is twice the total less what is on disk, 2,000,000,000 - 200,000,000 =
    // 1,800,000,000, plus the margin.
    EXPECT_EQ(manager().moreNecessaryFreeSpaceForTask(task), 1'800'000'000 + kDownloadManagerFreeSpaceMargin);
    disk->free = 1'800'000'000 + kDownloadManagerFreeSpaceMargin;
    // Having exactly the needed space is enough, and the answer is then 0.
    EXPECT_EQ(manager().moreNecessaryFreeSpaceForTask(task), 0);
    // No size is known for this task yet, so the margin is the whole need and the 100 free bytes
    // are taken off it.
    auto empty = makeTask(1, 3);
    disk->free = 100;
    EXPECT_EQ(manager().moreNecessaryFreeSpaceForTask(empty), kDownloadManagerFreeSpaceMargin - 100);

    // A failing query refuses every start with code 4 and pauses all.
    disk->free = -1;
    // The -1 of a failed query goes into the same subtraction, margin - (-1), so the answer is
    // positive and the start is refused.
    EXPECT_EQ(manager().moreNecessaryFreeSpaceForTask(empty), kDownloadManagerFreeSpaceMargin + 1);
    manager().addDownloadTasks({empty});
    manager().startDownloadTask(empty);
    EXPECT_EQ(empty->errorCode, DownloadTaskErrorNoSpace);
    EXPECT_EQ(empty->downloadState, DownloadTaskStateFailed);
    // A lack of space is not retried by itself: the task stays failed with no retry pending.
    EXPECT_FALSE(manager().hasPendingRetry(empty));
}

// Leads one task through start, retry, pause, final failure, reload and finish. The recording
// stages do nothing by themselves, so each step happens only when the test asks for it.
TEST_F(DownloadManagerTest, StatesFollowTheStagesToTheEnd)
{
    auto task = makeTask(1, 2, 3);
    ASSERT_EQ(int(manager().addDownloadTask(task)), 0);
    // Adding the task already ran the first stage, so no separate start is needed.
    ASSERT_EQ(stages->calls.size(), 1u);
    EXPECT_EQ(stages->calls.back().runningState, DownloadTaskRunningStatePlayInfo);
    EXPECT_EQ(task->downloadState, DownloadTaskStateDownloading);
    EXPECT_TRUE(task->isCalculatingSpeed());

    // The play-information stage fails once: the same stage runs again 15 s later.
    fail(task);
    // While a retry is pending the task still counts as downloading, so it keeps its slot.
    EXPECT_EQ(task->downloadState, DownloadTaskStateDownloading);
    time.advance(14.9);
    EXPECT_EQ(stages->calls.size(), 1u);
    // 14.9 + 0.2 = 15.1 seconds, just past the delay, so the second call of the stage is due
    // between the two checks.
    time.advance(0.2);
    ASSERT_EQ(stages->calls.size(), 2u);
    EXPECT_EQ(task->remainFailedRetryTimes, 2);

    // Paused in the transfer stage, it resumes there.
    task->runningState = DownloadTaskRunningStateTransfer;
    manager().pauseDownloadTask(task);
    EXPECT_EQ(task->downloadState, DownloadTaskStatePaused);
    EXPECT_FALSE(task->isCalculatingSpeed());
    manager().startDownloadTask(task);
    EXPECT_EQ(stages->calls.back().runningState, DownloadTaskRunningStateTransfer);

    // A final failure is not retried.
    fail(task, DownloadTaskErrorNotDownloadable);
    EXPECT_EQ(task->downloadState, DownloadTaskStateFailed);
    EXPECT_FALSE(manager().hasPendingRetry(task));
    // An ordinary start must not revive a task that failed for good. Only the reload below does.
    manager().startDownloadTask(task);
    EXPECT_EQ(task->downloadState, DownloadTaskStateFailed);

    // A reload starts it over from the play information.
    manager().reloadDownloadTask(task);
    EXPECT_EQ(task->downloadState, DownloadTaskStateDownloading);
    EXPECT_EQ(stages->calls.back().runningState, DownloadTaskRunningStatePlayInfo);
    finish(task);
    // The list is read back from disk, so this checks that the finished state was saved and not
    // merely set in memory.
    const auto stored = DownloadDataManager::loadDownloadTasksInfo();
    ASSERT_EQ(stored.size(), 1);
    EXPECT_EQ(stored.first()->downloadState, DownloadTaskStateFinished);
}

TEST_F(DownloadManagerTest, TwoTasksFailingWithin15SecondsBothRetry)
{
    // A phone with a valid user is allowed two tasks at once. Both have to run together here, or
    // their retries could not overlap.
    platform::Device::current().mutableFacts().idiom = platform::InterfaceIdiom::Phone;
    struct LoggedIn : QMPlayerUserCenter {
        bool currentUserIsValid() const override { return true; }
    };
    platform::Services::root().install<QMPlayerUserCenter>(std::make_shared<LoggedIn>());
    ASSERT_EQ(manager().maxMultiTasks(), 2);
    auto a = makeTask(1, 2);
    auto b = makeTask(1, 3);
    manager().addDownloadTask(a);
    manager().addDownloadTask(b);
    ASSERT_EQ(a->downloadState, DownloadTaskStateDownloading);
    ASSERT_EQ(b->downloadState, DownloadTaskStateDownloading);
    fail(a);
    // The first retry is now due at 15 s and the second at 20 s, counted from the first failure.
    // If the tasks shared one timer, the second failure would push the first retry aside.
    time.advance(5);
    fail(b);
    time.advance(10.1);
    // At 15.1 s the first task has its start and one retry, while the second has only its start.
    // At 20.1 s the second catches up, and the first must not run a third time.
    EXPECT_EQ(stages->callsFor(a), 2);
    EXPECT_EQ(stages->callsFor(b), 1);
    time.advance(5);
    EXPECT_EQ(stages->callsFor(a), 2);
    EXPECT_EQ(stages->callsFor(b), 2);
}

TEST_F(DownloadManagerTest, ADamagedRunningStateStartsOverInsteadOfHoldingASlot)
{
    auto damaged = makeTask(1, 2);
    // 9 is outside the stages 0 to 2, for which alone the table has an operation. A task left at
    // this value would count as running with nothing ever to finish it.
    damaged->runningState = 9;
    auto other = makeTask(1, 3);
    manager().addDownloadTasks({damaged, other});
    manager().startAllDownloadTasks();
    EXPECT_EQ(damaged->runningState, DownloadTaskRunningStatePlayInfo);
    EXPECT_EQ(damaged->downloadState, DownloadTaskStateDownloading);
    // A single stage call shows that the damaged task was reset and started at once, and that the
    // other one did not slip in beside it.
    ASSERT_EQ(stages->calls.size(), 1u);
    EXPECT_EQ(stages->calls.front().task, damaged);
    EXPECT_EQ(other->downloadState, DownloadTaskStateWaiting);
}

// One task runs at a time here, so the state of each task shows which one the engine chose
// whenever the slot became free.
TEST_F(DownloadManagerTest, SlotsAndTheOrderOfAnAlbum)
{
    manager().setOrganizedForm(1);
    auto otherAlbum = makeTask(9, 90, 1, 1);
    auto ep3 = makeTask(1, 13, 1, 3);
    auto ep1 = makeTask(1, 11, 1, 1);
    auto ep2 = makeTask(1, 12, 1, 2);
    manager().addDownloadTask(ep1);
    ASSERT_EQ(ep1->downloadState, DownloadTaskStateDownloading);
    // The other album is listed before episodes 3 and 2, and episode 3 before episode 2. Going by
    // the order of the list would therefore pick the wrong task at each of the next finishes.
    manager().addDownloadTask(otherAlbum);
    manager().addDownloadTask(ep3);
    manager().addDownloadTask(ep2);
    // Starting a paused task while another runs only makes it wait.
    EXPECT_EQ(otherAlbum->downloadState, DownloadTaskStateWaiting);
    EXPECT_EQ(ep3->downloadState, DownloadTaskStateWaiting);

    // After an episode finishes, the album goes on in episode order, even
    // though a task of another album was added earlier.
    finish(ep1);
    EXPECT_EQ(ep2->downloadState, DownloadTaskStateDownloading);
    finish(ep2);
    EXPECT_EQ(ep3->downloadState, DownloadTaskStateDownloading);
    finish(ep3);
    // Only when the album has no waiting episode left does the other album get its turn.
    EXPECT_EQ(otherAlbum->downloadState, DownloadTaskStateDownloading);

    // Starting a waiting task while another runs pauses the running one into waiting.
    auto late = makeTask(9, 91, 1, 2);
    manager().addDownloadTasks({late});
    // The state decides what a start does: a paused task would merely join the waiting ones, while
    // a waiting task takes the slot. It is set by hand because adding a list does not start
    // anything.
    late->downloadState = DownloadTaskStateWaiting;
    manager().startDownloadTask(late);
    EXPECT_EQ(late->downloadState, DownloadTaskStateDownloading);
    // The displaced task goes to waiting and not to paused, so it goes on later without a request
    // from the user.
    EXPECT_EQ(otherAlbum->downloadState, DownloadTaskStateWaiting);
}

TEST_F(DownloadManagerTest, WithoutNetworkOneAttemptAndTheTaskWaits)
{
    auto task = makeTask(1, 2);
    manager().addDownloadTasks({task});
    // The task is made to wait while there is still a network, so that only the attempt itself
    // meets the missing one.
    task->downloadState = DownloadTaskStateWaiting;
    setNetwork(platform::NotReachable);
    manager().downloadNextTask();
    // The task keeps waiting with the reason noted, and no stage runs. Because it stays waiting,
    // an engine that tried the next waiting task after each refusal would pick it again without
    // end, so it matters that the call returns.
    EXPECT_EQ(task->downloadState, DownloadTaskStateWaiting);
    EXPECT_EQ(task->errorCode, DownloadTaskErrorNoNetwork);
    EXPECT_TRUE(stages->calls.empty());
}

// Four tasks cover the states that matter for the record: running, waiting, failed with a cause
// that can pass, and failed with lost data.
TEST_F(DownloadManagerTest, TheInterruptionRecordSurvivesNetworkChanges)
{
    auto running = makeTask(1, 2);
    auto waiting = makeTask(1, 3);
    auto failed = makeTask(1, 4);
    auto lost = makeTask(1, 5);
    manager().addDownloadTasks({running, waiting, failed, lost});
    manager().startDownloadTask(running);
    // The states are set directly, since only the way they are recorded and restored is tested,
    // not how they came about.
    waiting->downloadState = DownloadTaskStateWaiting;
    failed->downloadState = DownloadTaskStateFailed;
    failed->errorCode = DownloadTaskErrorTransferFailed;
    lost->downloadState = DownloadTaskStateFailed;
    lost->errorCode = DownloadTaskErrorDataMissing;

    setNetwork(platform::NotReachable);
    manager().saveAndPauseTasksWithCurrentStateOfRuningAndWaiting();
    for (const auto& task : {running, waiting, failed})
        EXPECT_EQ(task->downloadState, DownloadTaskStatePaused);
    // Lost data is not mended by a returning network, so this task is left out of the pause and
    // keeps its failure.
    EXPECT_EQ(lost->downloadState, DownloadTaskStateFailed);
    // A second change before the network returns keeps the first record.
    setNetwork(platform::ReachableViaWWAN);
    manager().saveAndPauseTasksWithCurrentStateOfRuningAndWaiting();
    ASSERT_TRUE(manager().restoreTasks().has_value());
    // By the second call every recorded task is already paused, so a fresh record would find
    // nothing running. That the running task is still under "1" proves the first record was kept.
    EXPECT_EQ(manager().restoreTasks()->value(u"1"_s), DownloadTaskList{running});

    setNetwork(platform::ReachableViaWiFi);
    manager().restoreTasksWithRecordedStateOfRuningAndWaiting();
    EXPECT_EQ(running->downloadState, DownloadTaskStateDownloading);
    EXPECT_EQ(waiting->downloadState, DownloadTaskStateWaiting);
    // Restoring brings back the recorded state and not simply a start, so the failed task is
    // failed again.
    EXPECT_EQ(failed->downloadState, DownloadTaskStateFailed);
    // The record is used up by the restore. If it stayed, a later interruption would be taken for
    // a repeated one and keep outdated states.
    EXPECT_FALSE(manager().restoreTasks().has_value());
    EXPECT_EQ(stages->merges, 1);

    // A user's pause drops any record: the choice wins.
    manager().pauseDownloadTask(running);
    // The next interruption has to record the states anew, so that a task the user paused is not
    // started again from an old record.
    EXPECT_TRUE(manager().needUpdateRestoreTasks());
}

TEST_F(DownloadManagerTest, AFinishedDownloadIsAnnouncedInTheForegroundAndTheBackground)
{
    auto message = std::make_shared<RecordingFinishedMessage>();
    platform::Services::root().install<DownloadFinishedMessage>(message);
    auto& app = platform::ui::Application::shared();
    // The application object is shared between tests, so its state is reset before use and again
    // at the end.
    app.resetForTesting();
    app.becomeActive();
    auto task = makeTask(1234, 5678);
    task->videoTitle = u"一二三四五六七八九十ABCDEFGHIJ"_s; // 20 characters
    manager().finishOneDownloadTask(task);
    ASSERT_EQ(message->shown.size(), 1);
    // The title keeps its first six characters and its last nine with three dots between them, so
    // 20 characters become 18. The ids are passed as text and the notice is shown for 3 seconds.
    EXPECT_EQ(message->shown.first(), (QStringList{u"一二三四五六...BCDEFGHIJ"_s, u"1234"_s, u"5678"_s, u"3"_s}));

    app.enterBackground();
    // The same call in the background must not use the message on screen but a local notification,
    // which arrives about one second later: not yet at 0.9 s, but by 1.1 s.
    manager().finishOneDownloadTask(task);
    auto& notifications = platform::ui::LocalNotificationCenter::shared();
    EXPECT_TRUE(notifications.deliveredNotifications().empty());
    time.advance(0.9);
    EXPECT_TRUE(notifications.deliveredNotifications().empty());
    time.advance(0.2);
    ASSERT_EQ(notifications.deliveredNotifications().size(), 1u);
    const auto& fired = notifications.deliveredNotifications().front();
    EXPECT_EQ(fired.alertBody, u"一二三四五六...BCDEFGHIJ 缓存成功，现在去观看"_s);
    EXPECT_EQ(fired.alertAction, u"查看"_s);
    EXPECT_EQ(fired.userInfo.value(u"kDownloadTaskStateLocalNotificationKey"_s).toInt(), 5);
    // The ids travel with the notification, so that opening it can lead to the right video.
    EXPECT_EQ(fired.userInfo.value(u"aid"_s).toLongLong(), 1234);
    EXPECT_EQ(fired.userInfo.value(u"vid"_s).toLongLong(), 5678);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 1);
    app.resetForTesting();
}

TEST_F(DownloadManagerTest, EveryStatusChangeReachesTheDelegateAndThePlayer)
{
    // Declared before the token and so destroyed after it: the callback writes into this vector by
    // reference.
    std::vector<DownloadTaskPtr> posted;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kDownloadTaskStatusDidUpdatedNotification), nullptr, [&posted](const platform::Notification& n) {
            posted.push_back(n.userInfo.value(QString::fromLatin1(kDownloadTaskNotificationKey)).value<DownloadTaskPtr>());
        });
    auto task = makeTask(1, 2);
    manager().addDownloadTask(task);
    ASSERT_EQ(delegate.added.size(), 1u);
    // Both listeners must have heard of the same tasks in the same order. The check after it keeps
    // two empty lists from passing as equal.
    EXPECT_EQ(delegate.statusOf, posted);
    ASSERT_FALSE(posted.empty());
    EXPECT_EQ(posted.back(), task);
    manager().removeDownloadTasks({task});
    EXPECT_EQ(delegate.removed, 1);
    EXPECT_TRUE(manager().getAllDownloadTasks().isEmpty());
    EXPECT_TRUE(DownloadDataManager::loadDownloadTasksInfo().isEmpty());

    // The engine's own list handed in removes every task.
    manager().addDownloadTasks({makeTask(1, 3), makeTask(1, 4), makeTask(1, 5)});
    manager().removeDownloadTasks(manager().getAllDownloadTasks());
    EXPECT_TRUE(manager().getAllDownloadTasks().isEmpty());
    EXPECT_TRUE(DownloadDataManager::loadDownloadTasksInfo().isEmpty());
}

TEST_F(DownloadManagerTest, ADamagedListIsSetAsideAndNoVideoIsLost)
{
    struct Case {
        const char* name;
        // Takes the bytes of a good list and returns the damaged ones. The result depends only on
        // the input, so the check below can call it again to get the same bytes.
        std::function<QByteArray(const QByteArray&)> damage;
        int tasksRead;
    };
    // Only the cut list still yields a task, since its first entry lies wholly in the half that
    // remains. The last row is a readable property list of the wrong kind, so being readable is
    // not enough.
    const Case cases[] = {
        {"garbage", [](const QByteArray&) { return QByteArray("\x01\x02 not a list <plist"); }, 0},
        {"cut in half", [](const QByteArray& list) { return list.left(list.size() / 2); }, 1},
        {"empty", [](const QByteArray&) { return QByteArray(); }, 0},
        {"dictionary at root",
         [](const QByteArray&) { return *platform::plist::serialize(QVariantMap{{u"a"_s, 1}}); }, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // The rows use the same folder, and a list set aside by the row before would otherwise
        // satisfy the checks of this one.
        QDir(folder()).removeRecursively();
        auto first = makeTask(1, 1);
        first->downloadState = DownloadTaskStateFinished;
        auto second = makeTask(1, 2);
        second->downloadState = DownloadTaskStateFinished;
        // A task of three segments in its transfer stage, of which only the first has a file. It
        // covers unfinished work beside the two finished videos.
        auto partial = makeTask(1, 3, 3);
        partial->runningState = DownloadTaskRunningStateTransfer;
        // A good list is saved first and then overwritten with damaged bytes, so the damage
        // applies to what the engine really writes.
        ASSERT_TRUE(DownloadDataManager::saveDownloadTasksInfo({first, second, partial}));
        const QString list = DownloadDataManager::downloadTaskInfoSavingPath();
        const QByteArray stored = testing_support::readFile(list);
        testing_support::writeFile(list, c.damage(stored));
        const QStringList files{u"1_1.mp4"_s, u"1_2.mp4"_s, u"1_3/0.mp4"_s};
        for (const QString& name : files) {
            // The segment lies one folder deeper than the other files, so the parent folder of
            // each file is made first.
            QDir().mkpath(QFileInfo(folder() + u'/' + name).absolutePath());
            testing_support::writeFile(folder() + u'/' + name, QByteArray(10, 'x'));
        }

        // The damaged list is kept aside, what could be read of it is the
        // list, and nothing in the folder is removed.
        manager().loadTaskListAtLaunch();
        ASSERT_EQ(manager().getAllDownloadTasks().size(), c.tasksRead);
        if (c.tasksRead > 0)
            EXPECT_EQ(*manager().getAllDownloadTasks().first()->videoID, 1);
        // What could be read is also written back as the new list, so the next launch starts from
        // a sound file.
        EXPECT_EQ(DownloadDataManager::loadDownloadTasksInfo().size(), c.tasksRead);
        EXPECT_EQ(testing_support::readFile(list + u".damaged"_s), c.damage(stored));
        for (const QString& name : files)
            EXPECT_TRUE(QFileInfo::exists(folder() + u'/' + name)) << name.toStdString();

        // Later launches clean again, but finished videos of lost tasks and
        // the list set aside stay.
        testing_support::writeFile(folder() + u"/stray.txt"_s, "x");
        // The list is now readable, so this launch cleans the folder and removes the stray file.
        // The second finished video was lost from the list in every row, yet its file must stay.
        manager().loadTaskListAtLaunch();
        EXPECT_FALSE(QFileInfo::exists(folder() + u"/stray.txt"_s));
        EXPECT_TRUE(QFileInfo::exists(list + u".damaged"_s));
        EXPECT_TRUE(QFileInfo::exists(folder() + u"/1_1.mp4"_s));
        EXPECT_TRUE(QFileInfo::exists(folder() + u"/1_2.mp4"_s));
    }
}

TEST_F(DownloadManagerTest, LaunchReadsTheListCleansTheFolderAndPausesEveryTask)
{
    auto running = makeTask(1, 2);
    // The list is stored as if the application had ended in the middle of a transfer, with the
    // state still downloading.
    running->downloadState = DownloadTaskStateDownloading;
    running->runningState = DownloadTaskRunningStateTransfer;
    ASSERT_TRUE(DownloadDataManager::saveDownloadTasksInfo({running}));
    // The partial file has the task's name with .tmp added. Its 10 bytes are the size expected
    // after the launch, which shows that the progress is read from the disk.
    testing_support::writeFile(folder() + u"/1_2.mp4.tmp"_s, QByteArray(10, 'x'));
    testing_support::writeFile(folder() + u"/stray.mp4"_s, QByteArray(10, 'x'));
    // The engine has to be registered before the launch, since it is the launch event that makes
    // it read the list.
    manager().registerNotifications();
    platform::ui::Application::shared().resetForTesting();
    platform::ui::Application::shared().launch();
    ASSERT_EQ(manager().getAllDownloadTasks().size(), 1);
    // A stored downloading state must not survive the launch, because no stage is running for the
    // task any more.
    EXPECT_EQ(manager().getAllDownloadTasks().first()->downloadState, DownloadTaskStatePaused);
    EXPECT_EQ(manager().getAllDownloadTasks().first()->downloadedSize(), 10u);
    EXPECT_FALSE(QFileInfo::exists(folder() + u"/stray.mp4"_s));
    // The delegate counts the call before and the call after the upgrade in one number, so 2 means
    // that the upgrade ran once and was completed.
    EXPECT_EQ(delegate.upgrades, 2);
    platform::ui::Application::shared().resetForTesting();
}
