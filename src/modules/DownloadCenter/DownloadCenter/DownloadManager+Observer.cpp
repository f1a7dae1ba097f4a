// The engine's reactions to the world outside it: network changes, the
// cellular permission withdrawn, the carrier's answer about a free-traffic
// address, and the application's launch, activation, background and coming
// suspension.
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DownloadCenter/DownloadCenter/AppStateManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineNeighbours.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"

using namespace Qt::StringLiterals;

namespace {

// Posted by the configuration when the user switches cellular traffic off.
const QString kDownloadObserverHugeFlowActionStatus = u"hugeFlowActionStatus"_s;
// The carrier cooperation's answer about a free-traffic address.
const QString kDownloadObserverCarrierUrlFinished = u"kNotificationMobilePhoneUpdateChinaUnicomUrlFinishNotification"_s;
// Reasons from this one on: no free-traffic address, and the user pays.
constexpr int kDownloadObserverCarrierFailedReason = 6;

// Runs the transfer stage for a task whose state is already settled by the caller. It bypasses
// tryStartTask and doStartTask, so no slot is counted, no space is checked and no status is
// announced. An empty operation from the stage service means nothing happens.
void downloadObserverTransfer(DownloadManager& manager, const DownloadTaskPtr& task)
{
    if (const auto operation =
            platform::service<DownloadStages>()->downloadOperation(DownloadTaskRunningStateTransfer))
        operation(manager, task);
}

} // namespace

// Safe to call repeatedly: a non-empty m_observers means the handlers are already in place, so a
// second call cannot make each notification arrive twice.
void DownloadManager::registerNotifications()
{
    if (!m_observers.empty())
        return;
    auto& config = ConfigurationCenter::sharedCenter();
    config.startReachabilityNotifier();
    // The baseline is read before the observers exist, because reachabilityDidChanged drops a
    // notification whose state equals m_lastNetworkState. Without it the first comparison would
    // use a value that does not reflect the network at registration.
    m_lastNetworkState = config.currentReachabilityStatus();
    auto& center = platform::NotificationCenter::defaultCenter();
    // The token goes into m_observers, which holds the subscription. The handler checks the guard
    // before touching this, since a notification may be delivered after the manager is gone.
    auto observe = [this, &center](const QString& name, void (DownloadManager::*handler)(const platform::Notification&)) {
        m_observers.push_back(std::make_unique<platform::ObserverToken>(center.addObserver(
            name, nullptr, [ref = guard().ref(), this, handler](const platform::Notification& note) {
                if (ref.alive())
                    (this->*handler)(note);
            })));
    };
    observe(QString::fromLatin1(platform::kNetworkReachabilityChangedNotification), &DownloadManager::reachabilityDidChanged);
    observe(platform::UIApplicationDidEnterBackgroundNotification, &DownloadManager::applicationDidEnterBackground);
    observe(platform::UIApplicationDidBecomeActiveNotification, &DownloadManager::applicationDidBecomeActive);
    observe(platform::UIApplicationWillEnterForegroundNotification, &DownloadManager::applicationWillEnterForeground);
    observe(QString::fromLatin1(UIApplicationWillBecomeSuspendedNotification),
            &DownloadManager::applicationWillBecomeSuspended);
    observe(platform::UIApplicationDidFinishLaunchingNotification, &DownloadManager::applicationDidFinishLaunching);
    observe(kDownloadObserverHugeFlowActionStatus, &DownloadManager::stopDownloadVia3G);
    observe(kDownloadObserverCarrierUrlFinished, &DownloadManager::getChinaUnicomUrlFinishUpdateNotification);
}

// Emptying the list also re-arms registerNotifications, which uses emptiness as its sign that
// nothing is registered.
void DownloadManager::unregisterNotifications()
{
    m_observers.clear();
}

// The list has to be loaded first, because the merge pass is handed this manager and would
// otherwise find it without tasks.
void DownloadManager::applicationDidFinishLaunching(const platform::Notification&)
{
    loadTaskListAtLaunch();
    platform::service<DownloadStages>()->mergeAllAvailableTasks(*this);
}

// Repeated notifications for an unchanged state are dropped, so tasks are paused or restored on a
// real transition rather than on each announcement.
void DownloadManager::reachabilityDidChanged(const platform::Notification& notification)
{
    if (notification.object != &platform::NetworkMonitor::shared())
        return;
    auto& config = ConfigurationCenter::sharedCenter();
    const platform::NetworkStatus state = config.currentReachabilityStatus();
    if (state == m_lastNetworkState)
        return;
    switch (state) {
    case 1:
        restoreTasksWithRecordedStateOfRuningAndWaiting();
        break;
    case 2:
        if (config.shouldProcessHugeFlowActionWhenWiFiTo3G()) {
            // Each transfer asks the carrier about its address again.
            const DownloadTaskList tasks = m_downloadTasks;
            // Iterates over a copy, because the stage operation receives the manager and may
            // change m_downloadTasks while the loop runs.
            for (const auto& task : tasks) {
                if (task->downloadState == DownloadTaskStateDownloading) {
                    task->shouldIngoreCarrierUrl = false;
                    // A downloading task in another stage just has its flag cleared and meets the
                    // carrier question when it reaches the transfer. The same holds for waiting
                    // tasks, which are not started here.
                    if (task->runningState == DownloadTaskRunningStateTransfer)
                        downloadObserverTransfer(*this, task);
                } else if (task->downloadState == DownloadTaskStateWaiting) {
                    task->shouldIngoreCarrierUrl = false;
                }
            }
        } else {
            saveAndPauseTasksWithCurrentStateOfRuningAndWaiting();
        }
        break;
    case 0:
        saveAndPauseTasksWithCurrentStateOfRuningAndWaiting();
        break;
    default:
        break;
    }
    // Stored after the switch for states without a branch as well, so the next notification is
    // compared with the state last seen and not with the last one acted on.
    m_lastNetworkState = state;
}

void DownloadManager::applicationDidBecomeActive(const platform::Notification&)
{
    platform::Scheduler::shared().schedule(
        2.0, [] { platform::service<DownloadKeepAlive>()->initPreventSuspending(); }, guard().ref());
    auto& config = ConfigurationCenter::sharedCenter();
    switch (config.currentReachabilityStatus()) {
    case platform::ReachableViaWiFi:
        restoreTasksWithRecordedStateOfRuningAndWaiting();
        break;
    case platform::ReachableViaWWAN: {
        if (config.shouldProcessHugeFlowActionWhenWiFiTo3G()) {
            restoreTasksWithRecordedStateOfRuningAndWaiting();
            break;
        }
        // The user is asked only when something would come back. A record that exists but holds
        // empty lists counts as nothing: with the waiting key mapped to no tasks, recorded is
        // false and no alert appears.
        const bool recorded = m_restoreTasks
            && std::any_of(m_restoreTasks->begin(), m_restoreTasks->end(),
                           [](const DownloadTaskList& tasks) { return !tasks.isEmpty(); });
        if (recorded) {
            // The answer arrives later, hence the guard check. A refusal leaves m_restoreTasks as
            // it is, so a later activation under the same conditions asks again.
            config.showHugeAction3GAlertWithCallBack([ref = guard().ref(), this](bool goOn) {
                if (goOn && ref.alive())
                    restoreTasksWithRecordedStateOfRuningAndWaiting();
            });
        }
        break;
    }
    default:
        break;
    }
}

void DownloadManager::applicationDidEnterBackground(const platform::Notification&)
{
    const auto keepAlive = platform::service<DownloadKeepAlive>();
    // Business includes failed tasks that can still be retried, so the process is kept awake for
    // them too, not just for running or waiting downloads.
    if (isThereAnyBusiness()) {
        keepAlive->activePreventSuspending();
        keepAlive->activePostponeEnterBackground();
    } else {
        keepAlive->pausePreventSuspending();
    }
}

void DownloadManager::applicationWillEnterForeground(const platform::Notification&)
{
    platform::service<DownloadKeepAlive>()->disablePostponeEnterBackground();
}

void DownloadManager::applicationWillBecomeSuspended(const platform::Notification&)
{
    // Works together with the restore in applicationDidBecomeActive: the states noted here are
    // what that method brings back. If the network loss has already recorded the tasks, this call
    // may find nothing left to do.
    saveAndPauseTasksWithCurrentStateOfRuningAndWaiting();
}

// The conditions are read afresh, so the notification has no effect off cellular or when
// permission is still granted. Because pauseAllDownloadTasks discards the restore record, the
// paused tasks do not resume by themselves when Wi-Fi returns.
void DownloadManager::stopDownloadVia3G(const platform::Notification&)
{
    auto& config = ConfigurationCenter::sharedCenter();
    if (config.currentReachabilityStatus() == platform::ReachableViaWWAN && !config.shouldAllowHugeFlowActionVia3G())
        pauseAllDownloadTasks();
}

// Matches the answer to a downloading task by its original address, taking the first in list
// order. A task paused or removed since the question was asked no longer matches, and the answer
// is dropped. After that there are three ways on: a final address starts the transfer, a high
// failure reason warns about cost, and anything else follows the configured alert style.
void DownloadManager::getChinaUnicomUrlFinishUpdateNotification(const platform::Notification& notification)
{
    const QString origin = notification.userInfo.value(u"orignUrl"_s).toString();
    DownloadTaskPtr task;
    for (const auto& candidate : std::as_const(m_downloadTasks)) {
        if (candidate->downloadState == DownloadTaskStateDownloading && candidate->downloadURL() == origin) {
            task = candidate;
            break;
        }
    }
    if (!task)
        return;
    if (notification.userInfo.contains(u"finalUrl"_s)) {
        downloadObserverTransfer(*this, task);
        return;
    }
    // The alert callbacks hold the task weakly, so an open alert does not keep a removed task
    // alive, and each of them has to lock it again before use.
    const std::weak_ptr<DownloadTask> weak = task;
    const auto ref = guard().ref();
    // A missing failedReason converts to 0, which is below 6, and so takes the alert-style route
    // further down. Reason 6 or 9 shows the warning here.
    if (notification.userInfo.value(u"failedReason"_s).toInt() >= kDownloadObserverCarrierFailedReason) {
        auto* alert = new M9AlertView(u"提示"_s, u"抱歉，免费下载地址获取失败，继续操作将花费您的流量费用"_s);
        alert->addButtonWithTitle(u"继续"_s, [ref, this, weak](int, const QString&) {
            const auto t = weak.lock();
            if (!ref.alive() || !t)
                return;
            t->hasShownWeakHint = true;
            t->shouldIngoreCarrierUrl = true;
            downloadObserverTransfer(*this, t);
        });
        // Declining pauses the whole list, not just the task the question was about.
        alert->addCancelButtonWithTitle(u"暂不下载"_s, [ref, this](int, const QString&) {
            if (ref.alive())
                pauseAllDownloadTasks();
        });
        alert->show();
        return;
    }
    auto& config = ConfigurationCenter::sharedCenter();
    // Every waiting task and this one use their addresses unchanged.
    auto ignoreCarrierAndGo = [ref, this, weak] {
        const auto t = weak.lock();
        if (!ref.alive() || !t)
            return;
        // The waiting tasks are flagged before this transfer begins, so one answer covers the
        // queue and they do not raise the same question when their turn comes.
        for (const auto& waiting : std::as_const(m_downloadTasks)) {
            if (waiting->downloadState == DownloadTaskStateWaiting)
                waiting->shouldIngoreCarrierUrl = true;
        }
        t->shouldIngoreCarrierUrl = true;
        downloadObserverTransfer(*this, t);
    };
    switch (config.getHugeFlowActionAlertStyle()) {
    case HugeFlowAlertStyle::NotCellular:
    case HugeFlowAlertStyle::GoAhead:
        ignoreCarrierAndGo();
        break;
    case HugeFlowAlertStyle::AskNow: {
        // This flag is raised before the alert is shown, and each of the three buttons has to
        // lower it again. A new button must do the same, or the configuration would go on
        // believing an alert is open.
        config.setIsShowing3GAlert(true);
        auto* alert = new M9AlertView(u"流量提醒"_s,
                                      u"您正在使用3G/2G网络播放/缓存/上传视频，继续使用将会产生流量费用，是否继续？"_s);
        // The permission is stored before the transfer starts, so checks made during the start
        // already see it. askAgain false turns off later alerts while the permission itself stays
        // granted.
        auto answer = [ignoreCarrierAndGo](bool askAgain) {
            auto& c = ConfigurationCenter::sharedCenter();
            c.setShouldAllowHugeFlowActionVia3G(true);
            c.setShouldShowHugeFlowActionAlert(askAgain);
            c.setIsShowing3GAlert(false);
            ignoreCarrierAndGo();
        };
        alert->addButtonWithTitle(u"继续，不再询问"_s, [answer](int, const QString&) { answer(false); });
        alert->addButtonWithTitle(u"继续，下次询问我"_s, [answer](int, const QString&) { answer(true); });
        alert->addCancelButtonWithTitle(u"取消"_s, [ref, this](int, const QString&) {
            // Lowered before the guard check, because the flag belongs to the shared configuration
            // and must be cleared even when the manager no longer exists.
            ConfigurationCenter::sharedCenter().setIsShowing3GAlert(false);
            if (ref.alive())
                pauseAllDownloadTasks();
        });
        alert->show();
        break;
    }
    default:
        break;
    }
}
