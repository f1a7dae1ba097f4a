/*
 * Keeps the list of downloads and decides which of them run, wait, retry or fail. A start passes
 * through tryStartTask, which checks network, space and slots, and then doStartTask, which hands
 * the task to the operation of its current stage. Failures come back through handleError, which
 * arms a per-task timer or gives the task up and lets downloadNextTask fill the slot. Slots are
 * not stored but counted from the task states, so a state must be set before anything that counts.
 * Interruptions record states in m_restoreTasks for a later restore, while explicit user control
 * discards that record.
 */
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadDataManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineNeighbours.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadValues.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/LocalNotificationCenter.h"

#include <algorithm>

using namespace Qt::StringLiterals;

namespace {

// The first delay applies to a single task that failed but may be retried, the second to a sweep
// over the whole list once no task is waiting.
constexpr double kDownloadManagerFailedRetryDelay = 15.0;
constexpr double kDownloadManagerListRetryDelay = 600.0;
// Subtracted from the scheduler's clock for createdTime. Both adding methods must use the same
// offset, since rebuildOrganizedTasks compares these times with each other.
constexpr double kDownloadManagerReferenceEpoch = 978307200.0;

// Keys of m_restoreTasks. Each names the state a task had before it was paused, so saving and
// restoring must agree on them.
const QString kDownloadManagerWaitingKey = u"0"_s;
const QString kDownloadManagerRunningKey = u"1"_s;
const QString kDownloadManagerFailedKey = u"4"_s;

bool downloadManagerIsTablet()
{
    return platform::Device::current().facts().idiom == platform::InterfaceIdiom::Pad;
}

// A task without a play order counts as 0 and therefore sorts ahead of positive orders.
qint64 downloadManagerPlayOrder(const DownloadTaskPtr& task)
{
    return task->videoPlayOrder.value_or(0);
}

void downloadManagerSortByPlayOrder(DownloadTaskList& tasks, bool ascending = true)
{
    // Descending order swaps the operands instead of negating the result, so equal orders still
    // compare as not less, as the sort requires. Being stable, it leaves tasks with equal orders
    // in their previous sequence.
    std::stable_sort(tasks.begin(), tasks.end(), [ascending](const DownloadTaskPtr& a, const DownloadTaskPtr& b) {
        return ascending ? downloadManagerPlayOrder(a) < downloadManagerPlayOrder(b)
                         : downloadManagerPlayOrder(b) < downloadManagerPlayOrder(a);
    });
}

// The tasks grouped by album, the albums in the order of their first task.
QList<DownloadTaskList> downloadManagerGroupByAlbum(const DownloadTaskList& tasks)
{
    QList<DownloadTaskList> groups;
    for (const auto& task : tasks) {
        // first() is valid because a group is created with its first task inside. Tasks without a
        // categoryID compare equal and share one group.
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [&task](const DownloadTaskList& g) { return g.first()->categoryID == task->categoryID; });
        if (group == groups.end())
            groups.append(DownloadTaskList{task});
        else
            group->append(task);
    }
    // Sorting comes after grouping, so play order affects positions inside an album but not the
    // order of albums. A list of A3, B1, A1 becomes the groups A1, A3 and then B1.
    for (auto& group : groups)
        downloadManagerSortByPlayOrder(group);
    return groups;
}

} // namespace

DownloadManager::DownloadManager()
{
    m_downloadQueue = NimbNetworkQueue::queue();
    m_downloadQueue->setShowAccurateProgress(true);
    // The tasks share this queue, so one failing request must not take the requests of the others
    // down with it.
    m_downloadQueue->setShouldCancelAllRequestsOnFailure(false);
    m_downloadQueue->go();
}

DownloadManager::~DownloadManager()
{
    // Timers go first so that no retry can start a task during teardown. The tasks are then
    // cancelled before the queue they use is reset.
    auto& scheduler = platform::Scheduler::shared();
    for (const auto timer : std::as_const(m_failedRetryTimers))
        scheduler.cancel(timer);
    if (m_taskListRetryTimer)
        scheduler.cancel(m_taskListRetryTimer);
    for (const auto& task : std::as_const(m_downloadTasks))
        task->cancel();
    if (m_downloadQueue)
        m_downloadQueue->reset();
}

// ------------------------------------------------------------------ launch

void DownloadManager::loadTaskListAtLaunch()
{
    if (auto* d = m_delegate.get())
        d->downloadManagerWillUpgradeTaskInfo(*this);
    // The saved information is upgraded before it is read, so the reader below meets the upgraded
    // form.
    DownloadDataManager::upgradeDownloadTasksSaveInfo();
    const auto read = DownloadDataManager::readDownloadTasksInfo();
    m_downloadTasks = read.tasks;
    // Files are cleaned up against the list only when it was read completely. With a partial list,
    // the data of tasks that failed to load would look orphaned and be deleted.
    if (read.whole)
        DownloadDataManager::deleteInvalidFilesAgainstTaskList(m_downloadTasks);
    // A state of waiting or downloading read from storage has no request behind it, so it would
    // occupy a slot without work. These tasks are paused and not recorded for restoring, so they
    // stay paused until something starts them.
    for (const auto& task : std::as_const(m_downloadTasks)) {
        if (task->downloadState == DownloadTaskStateWaiting || task->downloadState == DownloadTaskStateDownloading)
            task->pause();
    }
    rebuildOrganizedTasks();
    if (auto* d = m_delegate.get())
        d->downloadManagerDidUpgradeTaskInfo(*this);
}

// ------------------------------------------------------------------ the list

DownloadManagerAddResult DownloadManager::addDownloadTask(const DownloadTaskPtr& task)
{
    // A null task gets the same answer as a duplicate. Each return path of this method announces
    // the queue, including those that add nothing.
    if (!task || containTask(task)) {
        postTaskQueueUpdated();
        return DownloadManagerAddResult::AlreadyListed;
    }
    if (m_downloadTasks.size() >= kDownloadManagerMaxTaskCount) {
        postTaskQueueUpdated();
        return DownloadManagerAddResult::ListFull;
    }
    bool startAllowed = true;
    // The two kinds of missing network differ. On cellular without permission the task is refused
    // and not listed; with no connection at all it is listed as paused and Added is returned.
    if (!isNetworkAvailableToDownload()) {
        task->downloadState = DownloadTaskStatePaused;
        if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::ReachableViaWWAN) {
            postTaskQueueUpdated();
            return DownloadManagerAddResult::CellularRefused;
        }
        startAllowed = false;
    }
    // Lack of space does not refuse the task either: it is listed, saved and left paused.
    if (moreNecessaryFreeSpaceForTask(task) != 0) {
        task->downloadState = DownloadTaskStatePaused;
        startAllowed = false;
    }
    task->createdTime = platform::Scheduler::shared().now() - kDownloadManagerReferenceEpoch;
    m_downloadTasks.append(task);
    saveDownloadTasks();
    // Entered under the waiting key, so a task added while offline can join the queue at the next
    // restore instead of needing a manual start.
    addRestoreTask(task);
    if (auto* d = m_delegate.get())
        d->downloadManagerDidAddOneNewDownloadTask(*this, task);
    if (startAllowed)
        tryStartTask(task);
    postTaskQueueUpdated();
    return DownloadManagerAddResult::Added;
}

// Appends without testing for duplicates, the size limit or the network, so callers must filter
// first, as addNewDownloadTasks does. Nothing is started here. The tasks share one createdTime,
// and the stable sort in rebuildOrganizedTasks then keeps them in the order given.
void DownloadManager::addDownloadTasks(const DownloadTaskList& tasks)
{
    if (tasks.isEmpty())
        return;
    const double now = platform::Scheduler::shared().now() - kDownloadManagerReferenceEpoch;
    for (const auto& task : tasks) {
        if (!task)
            continue;
        task->createdTime = now;
        m_downloadTasks.append(task);
    }
    saveDownloadTasks();
    if (auto* d = m_delegate.get())
        d->downloadManagerDidUpdateStatusOfDownloadTasks(*this, tasks);
    postTaskQueueUpdated();
}

DownloadManagerAddResult DownloadManager::addNewDownloadTasks(const DownloadTaskList& tasks)
{
    DownloadManagerAddResult answer = DownloadManagerAddResult::Added;
    DownloadTaskList collected;
    const bool cellular = ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::ReachableViaWWAN;
    for (const auto& task : tasks) {
        if (!task || containTask(task))
            continue;
        if (m_downloadTasks.size() > kDownloadManagerMaxTaskCount - 1) {
            answer = DownloadManagerAddResult::ListFull;
            break;
        }
        // Space is not checked at this point; tryStartTask does that when the task's turn comes.
        // Offline tasks are still collected as paused, while refused cellular use ends the loop.
        if (isNetworkAvailableToDownload()) {
            task->downloadState = DownloadTaskStateWaiting;
        } else {
            task->downloadState = DownloadTaskStatePaused;
            if (cellular) {
                answer = DownloadManagerAddResult::CellularRefused;
                break;
            }
        }
        collected.append(task);
        addRestoreTask(task);
    }
    if (!collected.isEmpty()) {
        addDownloadTasks(collected);
        // Goes through the queue rather than tryStartTask directly, so new tasks take free slots
        // and do not push out a running download.
        downloadNextTask();
    } else if (answer == DownloadManagerAddResult::Added && !tasks.isEmpty()) {
        // Nothing new was chosen: say so rather than "added".
        answer = DownloadManagerAddResult::AlreadyListed;
    }
    return answer;
}

void DownloadManager::removeDownloadTasks(const DownloadTaskList& given)
{
    if (given.isEmpty())
        return;
    // A copy: the caller may hand in the engine's own list, which shrinks below.
    const DownloadTaskList tasks = given;
    for (const auto& task : tasks) {
        // The given object may be merely equal to the listed one. The work is done on the listed
        // instance, because that is the one holding the request, timer and data.
        if (const auto listed = containTask(task)) {
            listed->eraseDownloadedData();
            forgetTask(listed);
        }
    }
    saveDownloadTasks();
    if (auto* d = m_delegate.get())
        d->downloadManagerDidRemoveDownloadTasks(*this);
    postTaskQueueUpdated();
    // A removed task may have been running, so its slot is offered to the next one. This comes
    // after saving, when the list is already final.
    downloadNextTask();
}

// Drops the references the engine keeps to a task. The timer has to go as well, since it is keyed
// by raw address and a later task allocated at the same address would otherwise inherit it. Saving
// the list is left to the caller.
void DownloadManager::forgetTask(const DownloadTaskPtr& task)
{
    cancelFailedRetryTimer(task.get());
    m_downloadTasks.removeAll(task);
    m_priorTasks.removeAll(task);
    if (m_restoreTasks) {
        for (auto& recorded : *m_restoreTasks)
            recorded.removeAll(task);
    }
}

bool DownloadManager::saveDownloadTasks()
{
    return DownloadDataManager::saveDownloadTasksInfo(m_downloadTasks);
}

// Compares with isEqualTo and not by pointer, and returns the listed instance, which may be a
// different object from the argument.
DownloadTaskPtr DownloadManager::containTask(const DownloadTaskPtr& task) const
{
    if (!task)
        return nullptr;
    for (const auto& listed : m_downloadTasks) {
        if (listed->isEqualTo(task.get()))
            return listed;
    }
    return nullptr;
}

DownloadTaskList DownloadManager::getAllDownloadTasksByDownloadState(int state) const
{
    DownloadTaskList found;
    for (const auto& task : m_downloadTasks) {
        if (task->downloadState == state)
            found.append(task);
    }
    return found;
}

DownloadTaskList DownloadManager::getAllDownloadTasksExceptDownloadState(int state) const
{
    DownloadTaskList found;
    for (const auto& task : m_downloadTasks) {
        if (task->downloadState != state)
            found.append(task);
    }
    return found;
}

// Adds up what has been downloaded so far, not the final sizes: 30 of 100 and 50 of 50 give 80.
quint64 DownloadManager::totalSizeOfAllTasks() const
{
    quint64 sum = 0;
    for (const auto& task : m_downloadTasks)
        sum += task->downloadedSize();
    return sum;
}

void DownloadManager::setOrganizedForm(int form)
{
    // Forms other than 0 and 1 are ignored, so the rest of the class can treat the value as a
    // two-way choice.
    if (form == m_organizedForm || (form != 0 && form != 1))
        return;
    m_organizedForm = form;
    rebuildOrganizedTasks();
}

void DownloadManager::rebuildOrganizedTasks()
{
    if (m_organizedForm == 1) {
        m_organizedDownloadTasks = downloadManagerGroupByAlbum(m_downloadTasks);
        return;
    }
    // Form 0 produces exactly one group, even when the list is empty. It sorts a copy, so the
    // master list and with it the waiting order stay untouched. Tasks without a creation time
    // count as 0 and come first.
    DownloadTaskList flat = m_downloadTasks;
    std::stable_sort(flat.begin(), flat.end(), [](const DownloadTaskPtr& a, const DownloadTaskPtr& b) {
        return a->createdTime.value_or(0) < b->createdTime.value_or(0);
    });
    m_organizedDownloadTasks = {flat};
}

// Reorders the master list itself, not just the organized view. This changes which waiting task
// counts as first in downloadNextTask. It also replaces m_downloadTasks, so it must not be called
// while iterating over it.
void DownloadManager::sortMasterListByAlbum()
{
    DownloadTaskList sorted;
    for (const auto& group : downloadManagerGroupByAlbum(m_downloadTasks))
        sorted.append(group);
    m_downloadTasks = sorted;
}

// ------------------------------------------------------------------ user control

void DownloadManager::startDownloadTask(const DownloadTaskPtr& task)
{
    if (!task || task->downloadState == DownloadTaskStateFinished)
        return;
    // A task that cannot be recovered goes to the error path instead of taking a slot, and the
    // restore record survives in that case.
    if (!task->canBeRecovered()) {
        handleError(task);
        return;
    }
    // A manual start discards the restore record, so other tasks paused by an interruption no
    // longer come back by themselves.
    cleanupRestoreLists();
    tryStartTask(task);
}

void DownloadManager::startAllDownloadTasks()
{
    if (!isNetworkAvailableToDownload())
        return;
    cleanupRestoreLists();
    // Tasks are merely marked as waiting here; downloadNextTask then starts as many as the slots
    // allow. Failed tasks that cannot be recovered keep their state.
    for (const auto& task : std::as_const(m_downloadTasks)) {
        if (task->downloadState == DownloadTaskStatePaused
            || (task->downloadState == DownloadTaskStateFailed && task->canBeRecovered()))
            task->downloadState = DownloadTaskStateWaiting;
    }
    if (auto* d = m_delegate.get())
        d->downloadManagerDidUpdateStatusOfDownloadTasks(*this, m_downloadTasks);
    downloadNextTask();
}

void DownloadManager::pauseDownloadTask(const DownloadTaskPtr& task)
{
    if (!task
        || (task->downloadState != DownloadTaskStateWaiting && task->downloadState != DownloadTaskStateDownloading))
        return;
    cleanupRestoreLists();
    // Both carrier flags are cleared so that the next start begins the address question afresh
    // instead of reusing an earlier answer.
    task->isWaitingForCarrierUrl = false;
    task->shouldIngoreCarrierUrl = false;
    task->pause();
    postDownloadTaskStatusDidUpdated(task);
    downloadNextTask();
}

void DownloadManager::pauseAllDownloadTasks()
{
    // Discarding the record is what separates this from doPauseAllDownloadTasks. The inner method
    // keeps it, which lets failTask pause the list without losing the noted states.
    cleanupRestoreLists();
    doPauseAllDownloadTasks();
}

void DownloadManager::reloadDownloadTask(const DownloadTaskPtr& task)
{
    if (!task)
        return;
    task->reset();
    tryStartTask(task);
}

void DownloadManager::doPauseAllDownloadTasks()
{
    for (const auto& task : std::as_const(m_downloadTasks)) {
        if (task->downloadState == DownloadTaskStateWaiting || task->downloadState == DownloadTaskStateDownloading) {
            task->shouldIngoreCarrierUrl = false;
            task->isWaitingForCarrierUrl = false;
            task->pause();
        }
    }
    // Done after the loop because sorting replaces the list being walked. The album preference is
    // dropped too, so the next start chooses anew from the sorted list.
    if (m_organizedForm == 1) {
        sortMasterListByAlbum();
        m_priorTasks.clear();
    }
    if (auto* d = m_delegate.get())
        d->downloadManagerDidUpdateStatusOfDownloadTasks(*this, m_downloadTasks);
    const auto keepAlive = platform::service<DownloadKeepAlive>();
    keepAlive->pausePreventSuspending();
    keepAlive->resumeAutolock();
}

// ------------------------------------------------------------------ rules

int DownloadManager::maxMultiTasks() const
{
    // Cellular or a tablet allows one download at a time. Otherwise a valid user gets two and
    // anyone else one. The value is computed per call, so a network or account change applies at
    // the next start without stopping what already runs.
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::ReachableViaWWAN
        || downloadManagerIsTablet())
        return 1;
    return platform::service<QMPlayerUserCenter>()->currentUserIsValid() ? 2 : 1;
}

bool DownloadManager::isNetworkAvailableToDownload() const
{
    auto& config = ConfigurationCenter::sharedCenter();
    switch (config.currentReachabilityStatus()) {
    case platform::ReachableViaWiFi:
        return true;
    case platform::ReachableViaWWAN:
        // On cellular either a carrier address or the user's permission is enough.
        return platform::service<QMPlayerCarrierService>()->shouldRequestCUUrl()
            || config.shouldAllowHugeFlowActionVia3G();
    default:
        return false;
    }
}

qint64 DownloadManager::moreNecessaryFreeSpaceForTask(const DownloadTaskPtr& task) const
{
    if (!task)
        return 0;
    // A failed query answers -1, so every start is refused rather than
    // started on a disk of unknown room.
    const qint64 free = platform::service<DownloadDiskSpace>()->freeSpaceSize();
    qint64 need = 0;
    // An unknown size of 0 needs just the margin. The casts to signed come before the subtraction,
    // so a downloaded size above the total gives a small negative number instead of wrapping. With
    // a total of 300 and 100 downloaded, a single file needs 200 and a multi-segment one 500.
    if (task->totalSize != 0)
        need = qint64(task->totalSize) * (task->isMultiSegment() ? 2 : 1) - qint64(task->downloadedSize());
    const qint64 answer = need + kDownloadManagerFreeSpaceMargin - free;
    // The result is the shortfall, with 0 meaning enough room. If need plus margin is 700, a free
    // space of 650 yields 50, while 900 yields 0.
    return std::max<qint64>(0, answer);
}

bool DownloadManager::isThereAnyBusiness() const
{
    return std::any_of(m_downloadTasks.begin(), m_downloadTasks.end(), [](const DownloadTaskPtr& task) {
        return task->downloadState == DownloadTaskStateWaiting || task->downloadState == DownloadTaskStateDownloading
            || (task->downloadState == DownloadTaskStateFailed && task->canBeRetried());
    });
}

// Counted from the states each time, so there is no counter to keep in step. A task waiting out
// its retry delay is still in the downloading state and keeps its slot.
int DownloadManager::runningCount() const
{
    return int(std::count_if(m_downloadTasks.begin(), m_downloadTasks.end(), [](const DownloadTaskPtr& task) {
        return task->downloadState == DownloadTaskStateDownloading;
    }));
}

// ------------------------------------------------------------------ starting

bool DownloadManager::tryStartTask(const DownloadTaskPtr& task)
{
    if (!task || task->downloadState == DownloadTaskStateFinished)
        return false;
    // Merging works on data already downloaded, so that stage may start without a network. The
    // error code is set before handleError because failTask reads it to choose what follows.
    if (!isNetworkAvailableToDownload() && task->runningState != DownloadTaskRunningStateMerge) {
        task->errorCode = ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::ReachableViaWWAN
            ? DownloadTaskErrorCellularNotAllowed
            : DownloadTaskErrorNoNetwork;
        handleError(task);
        return false;
    }
    if (moreNecessaryFreeSpaceForTask(task) != 0) {
        task->errorCode = DownloadTaskErrorNoSpace;
        handleError(task);
        return false;
    }
    const int noted = task->downloadState;
    const int running = runningCount();
    // A paused task takes a free slot or joins the queue; it does not displace anyone.
    if (task->downloadState == DownloadTaskStatePaused) {
        if (running < maxMultiTasks())
            return doStartTask(task);
        task->downloadState = DownloadTaskStateWaiting;
    } else if (task->downloadState != DownloadTaskStateDownloading) {
        // Any other state, such as waiting or failed, claims a slot even when none is free. With a
        // limit of 1 and A running, starting a waiting B turns A back to waiting and runs B.
        if (running >= maxMultiTasks()) {
            const auto first = std::find_if(m_downloadTasks.begin(), m_downloadTasks.end(), [](const DownloadTaskPtr& t) {
                return t->downloadState == DownloadTaskStateDownloading;
            });
            if (first != m_downloadTasks.end()) {
                // Held by value, because the callbacks below could change the list the iterator
                // points into.
                const DownloadTaskPtr yielding = *first;
                yielding->pause();
                // Set after pause(), so the displaced task counts as waiting and returns through
                // downloadNextTask instead of staying paused.
                yielding->downloadState = DownloadTaskStateWaiting;
                postDownloadTaskStatusDidUpdated(yielding);
            }
        }
        return doStartTask(task);
    }
    // Reached by a paused task that was just queued and by one already downloading. Only the first
    // changed state and needs announcing; both return false because nothing was started.
    if (task->downloadState != noted)
        postDownloadTaskStatusDidUpdated(task);
    return false;
}

bool DownloadManager::doStartTask(const DownloadTaskPtr& task)
{
    // A stage outside the three (a damaged list) starts over with the play
    // information instead of holding a slot without work.
    if (task->runningState < DownloadTaskRunningStatePlayInfo || task->runningState > DownloadTaskRunningStateMerge)
        task->runningState = DownloadTaskRunningStatePlayInfo;
    const DownloadStageOperation operation =
        platform::service<DownloadStages>()->downloadOperation(task->runningState);
    // Checked before any state changes to downloading, so a stage without an operation does not
    // occupy a slot.
    if (!operation)
        return false;
    task->resetRetryState();
    task->errorCode = DownloadTaskErrorNone;
    // Must precede the operation: the stage may call back into the manager, and the slot count has
    // to include this task by then. updatePriorTasks also needs the new state to pick up the
    // running task.
    task->downloadState = DownloadTaskStateDownloading;
    updatePriorTasks();
    postDownloadTaskStatusDidUpdated(task);
    operation(*this, task);
    task->fireCalculatingSpeed();
    return true;
}

void DownloadManager::downloadNextTask()
{
    // Each pass starts one task; the number of passes is bounded by the
    // list so that a stage that hands a task straight back cannot spin.
    for (qsizetype pass = 0; pass <= m_downloadTasks.size(); ++pass) {
        if (runningCount() >= maxMultiTasks())
            return;
        const DownloadTaskList waiting = getAllDownloadTasksByDownloadState(DownloadTaskStateWaiting);
        if (waiting.isEmpty())
            break;
        DownloadTaskPtr candidate;
        // An album already in progress goes ahead of list order. Without a waiting task in it, the
        // first waiting task of the master list is used.
        for (const auto& prior : updatePriorTasks()) {
            if (prior->downloadState == DownloadTaskStateWaiting) {
                candidate = prior;
                break;
            }
        }
        if (!candidate)
            candidate = waiting.first();
        // A refused start ends this run. Refusals that pass through handleError have already armed
        // a retry or reached failTask, which itself moves the queue on or pauses it.
        if (!tryStartTask(candidate))
            return;
    }
    if (!getAllDownloadTasksByDownloadState(DownloadTaskStateWaiting).isEmpty())
        return;
    auto& scheduler = platform::Scheduler::shared();
    // Nothing is waiting, yet something still runs or may be retried, so one sweep is scheduled.
    // Cancelling the old timer first keeps a single sweep pending and counts the delay from the
    // latest call.
    if (isThereAnyBusiness()) {
        if (m_taskListRetryTimer)
            scheduler.cancel(m_taskListRetryTimer);
        m_taskListRetryTimer = scheduler.schedule(
            kDownloadManagerListRetryDelay,
            [this] {
                // Zeroed before retryTasks, which ends in downloadNextTask and may arm a new
                // timer. Clearing it afterwards would lose that timer's handle.
                m_taskListRetryTimer = 0;
                retryTasks();
            },
            guard().ref());
        return;
    }
    // With no business left, the keep-alive is paused and the screen may lock again.
    const auto keepAlive = platform::service<DownloadKeepAlive>();
    keepAlive->pausePreventSuspending();
    keepAlive->resumeAutolock();
}

// Maintains the tasks of the album in progress so that its next episode follows the finished one.
// While something runs, the list is cut back to the first running task. Once nothing runs, waiting
// tasks of the same album join it. With A1 finished and A3 and A2 waiting, the result is A1, A2,
// A3, and the caller picks A2, the first still waiting.
DownloadTaskList DownloadManager::updatePriorTasks()
{
    if (m_organizedForm == 0) {
        m_priorTasks.clear();
        return {};
    }
    const bool running = runningCount() > 0;
    const DownloadTaskList waiting = getAllDownloadTasksByDownloadState(DownloadTaskStateWaiting);
    bool continueAlbum = false;
    if (!running && !m_priorTasks.isEmpty() && !waiting.isEmpty()) {
        const DownloadTaskPtr head = m_priorTasks.first();
        for (const auto& task : waiting) {
            if (!m_priorTasks.contains(task) && task->doesBelongToSameAlbum(head.get()))
                m_priorTasks.append(task);
        }
        continueAlbum = std::any_of(m_priorTasks.begin(), m_priorTasks.end(), [](const DownloadTaskPtr& task) {
            return task->downloadState == DownloadTaskStateWaiting;
        });
    }
    // No waiting task remains in the album, or a download is running, so the list starts over.
    // first() is valid here because running means that at least one task is downloading.
    if (!continueAlbum) {
        m_priorTasks.clear();
        if (running)
            m_priorTasks.append(getAllDownloadTasksByDownloadState(DownloadTaskStateDownloading).first());
    }
    downloadManagerSortByPlayOrder(m_priorTasks);
    return m_priorTasks;
}

// ------------------------------------------------------------------ failures and retries

void DownloadManager::handleError(const DownloadTaskPtr& task)
{
    if (!task)
        return;
    // A retryable failure leaves the task's state alone, so a downloading task keeps its slot
    // during the delay. The queue moves on only when the task is given up.
    if (task->canBeRetried()) {
        startFailedRetryTimer(task);
        return;
    }
    failTask(task);
}

void DownloadManager::failTask(const DownloadTaskPtr& task)
{
    if (!task)
        return;
    // The timer is cancelled before the state changes, so a late retry cannot revive a task that
    // has been given up.
    cancelFailedRetryTimer(task.get());
    // The cached final address is forgotten, so a later start does not reuse the one that went
    // with this failure.
    platform::service<QMPlayerCarrierService>()->removeCachedFinalUrlForUrl(task->downloadURL());
    task->cancel();
    task->downloadState = DownloadTaskStateFailed;
    task->resetRetryState();
    postDownloadTaskStatusDidUpdated(task);
    task->stopCalculatingSpeed();
    saveDownloadTasks();
    // Without space the next task would meet the same obstacle, so the list is paused instead of
    // advanced. This task stays failed, because the pause touches just waiting and downloading
    // ones.
    if (task->errorCode == DownloadTaskErrorNoSpace)
        doPauseAllDownloadTasks();
    else
        downloadNextTask();
}

// Keeps one timer per task, a new failure replacing the old one. The raw pointer serves as a map
// key and is not dereferenced; the task itself is reached through the weak pointer, so the timer
// does not keep it alive.
void DownloadManager::startFailedRetryTimer(const DownloadTaskPtr& task)
{
    cancelFailedRetryTimer(task.get());
    const std::weak_ptr<DownloadTask> weak = task;
    const DownloadTask* key = task.get();
    m_failedRetryTimers.insert(key, platform::Scheduler::shared().schedule(
                                        kDownloadManagerFailedRetryDelay,
                                        [this, weak, key] {
                                            // Removed before the retry, which may fail at once and
                                            // store a new timer under the same key.
                                            m_failedRetryTimers.remove(key);
                                            if (const auto retried = weak.lock())
                                                retryTask(retried);
                                        },
                                        guard().ref()));
}

void DownloadManager::cancelFailedRetryTimer(const DownloadTask* task)
{
    // take() returns 0 when the task has no timer, so calling this without a pending retry does
    // nothing.
    if (const auto timer = m_failedRetryTimers.take(task))
        platform::Scheduler::shared().cancel(timer);
}

bool DownloadManager::hasPendingRetry(const DownloadTaskPtr& task) const
{
    return task && m_failedRetryTimers.contains(task.get());
}

void DownloadManager::retryTask(const DownloadTaskPtr& task)
{
    // During the delay the task may have been paused, failed or removed. The retry goes ahead only
    // if it is still listed and still downloading.
    if (!task || task->downloadState != DownloadTaskStateDownloading || !m_downloadTasks.contains(task))
        return;
    const DownloadStageOperation operation =
        platform::service<DownloadStages>()->downloadOperation(task->runningState);
    if (!operation)
        return;
    // The callback refers to locals of this method, so it is usable only until retryTask returns.
    task->retry([this, &operation, &task] { operation(*this, task); });
}

void DownloadManager::retryTasks()
{
    // Failed tasks are put back in the queue rather than started directly, so the slot limit still
    // applies to them.
    for (const auto& task : std::as_const(m_downloadTasks)) {
        if (task->downloadState == DownloadTaskStateFailed && task->canBeRetried())
            task->downloadState = DownloadTaskStateWaiting;
    }
    downloadNextTask();
}

// ------------------------------------------------------------------ interruptions

void DownloadManager::addRestoreTask(const DownloadTaskPtr& task)
{
    if (!m_restoreTasks)
        m_restoreTasks = QMap<QString, DownloadTaskList>{{kDownloadManagerWaitingKey, DownloadTaskList{task}}};
    else if (m_restoreTasks->contains(kDownloadManagerWaitingKey))
        (*m_restoreTasks)[kDownloadManagerWaitingKey].append(task);
    // Lets the next interruption record states again, since a new task is not covered by an
    // earlier record.
    m_needUpdateRestoreTasks = true;
}

void DownloadManager::saveAndPauseTasksWithCurrentStateOfRuningAndWaiting()
{
    // An interruption that follows another, such as suspension after a network loss, must not
    // record again: the tasks are paused by then and their earlier states can no longer be read
    // from them.
    if (!m_needUpdateRestoreTasks)
        return;
    m_needUpdateRestoreTasks = false;
    if (!m_restoreTasks)
        m_restoreTasks = QMap<QString, DownloadTaskList>();
    auto& record = *m_restoreTasks;
    // Entries are appended, so tasks noted earlier by addRestoreTask remain and may appear twice;
    // the restore filters that out.
    for (const auto& task : std::as_const(m_downloadTasks)) {
        if (task->downloadState == DownloadTaskStateWaiting) {
            record[kDownloadManagerWaitingKey].append(task);
            task->pause();
        }
    }
    for (const auto& task : std::as_const(m_downloadTasks)) {
        if (task->downloadState == DownloadTaskStateDownloading) {
            record[kDownloadManagerRunningKey].append(task);
            task->pause();
        }
    }
    // Retryable failures are paused as well, because the restore accepts just tasks that are
    // paused and would otherwise skip them.
    for (const auto& task : std::as_const(m_downloadTasks)) {
        if (task->downloadState == DownloadTaskStateFailed && task->canBeRetried()) {
            record[kDownloadManagerFailedKey].append(task);
            task->pause();
        }
    }
    if (auto* d = m_delegate.get())
        d->downloadManagerDidUpdateStatusOfDownloadTasks(*this, m_downloadTasks);
}

void DownloadManager::restoreTasksWithRecordedStateOfRuningAndWaiting()
{
    if (!m_restoreTasks)
        return;
    m_needUpdateRestoreTasks = false;
    platform::service<DownloadStages>()->mergeAllAvailableTasks(*this);
    // Works on a copy, because the starts and delegate calls below can reach methods that change
    // or reset m_restoreTasks.
    const QMap<QString, DownloadTaskList> record = *m_restoreTasks;
    const bool hasEntries = std::any_of(record.begin(), record.end(), [](const DownloadTaskList& l) { return !l.isEmpty(); });
    // An empty record means no task was interrupted, so the occasion is used to retry failed ones
    // instead.
    if (!hasEntries) {
        m_restoreTasks.reset();
        retryTasks();
        return;
    }
    // Only tasks still listed and still paused come back; the user may
    // have removed or started them meanwhile.
    auto stillPaused = [this](const DownloadTaskList& recorded) {
        DownloadTaskList found;
        for (const auto& task : recorded) {
            // The last test removes duplicates, which arise when one task was noted both on being
            // added and at the interruption.
            if (task->downloadState == DownloadTaskStatePaused && m_downloadTasks.contains(task) && !found.contains(task))
                found.append(task);
        }
        return found;
    };
    const DownloadTaskList waiting = stillPaused(record.value(kDownloadManagerWaitingKey));
    for (const auto& task : waiting)
        task->downloadState = DownloadTaskStateWaiting;
    if (auto* d = m_delegate.get())
        d->downloadManagerDidUpdateStatusOfDownloadTasks(*this, waiting);
    const DownloadTaskList failed = stillPaused(record.value(kDownloadManagerFailedKey));
    // Returned to failed rather than started, so they come up again through the regular list
    // retry.
    for (const auto& task : failed)
        task->downloadState = DownloadTaskStateFailed;
    if (auto* d = m_delegate.get())
        d->downloadManagerDidUpdateStatusOfDownloadTasks(*this, failed);
    // The formerly running tasks are started before the queue is filled, which gives them the
    // first claim on the slots. Being paused, they do not displace each other: if two ran before
    // and the limit is now 1, the second becomes waiting.
    for (const auto& task : stillPaused(record.value(kDownloadManagerRunningKey)))
        tryStartTask(task);
    m_restoreTasks.reset();
    downloadNextTask();
}

void DownloadManager::cleanupRestoreLists()
{
    // Setting the flag along with the reset allows the next interruption to build a new record
    // from the current states.
    m_restoreTasks.reset();
    m_needUpdateRestoreTasks = true;
}

// ------------------------------------------------------------------ announcements

void DownloadManager::postDownloadTaskStatusDidUpdated(const DownloadTaskPtr& task)
{
    if (!task)
        return;
    // The delegate hears of the change before the broadcast goes out, so it can be up to date when
    // other observers react.
    if (auto* d = m_delegate.get())
        d->downloadManagerDidUpdateStatusOfDownloadTask(*this, task);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kDownloadTaskStatusDidUpdatedNotification), nullptr,
        QVariantMap{{QString::fromLatin1(kDownloadTaskNotificationKey), QVariant::fromValue(task)}});
}

void DownloadManager::postDownloadProgress(const DownloadTaskPtr& task)
{
    // Progress goes to the delegate alone; unlike a status change it is not broadcast.
    if (auto* d = m_delegate.get(); d && task)
        d->downloadManagerDidUpdateDownloadProgressOfDownloadTask(*this, task);
}

void DownloadManager::postTaskQueueUpdated()
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(DownloadTaskQueueUpdatedNotification));
}

QString DownloadManager::shortTitleForFinishedNotice(const QString& title)
{
    // Longer titles keep their start and end. A title of 20 characters becomes 6 plus dots plus 6
    // on a phone, 15 in all, and 6 plus dots plus 9 on a tablet, 18 in all.
    const qsizetype limit = downloadManagerIsTablet() ? 16 : 12;
    const qsizetype tail = downloadManagerIsTablet() ? 9 : 6;
    if (title.size() <= limit)
        return title;
    return u"%1...%2"_s.arg(title.left(6), title.right(tail));
}

void DownloadManager::finishOneDownloadTask(const DownloadTaskPtr& task)
{
    if (!task)
        return;
    // A null title is replaced by a visible text, while one that is empty but not null passes
    // through unchanged.
    const QString title = shortTitleForFinishedNotice(task->videoTitle.isNull() ? u"(null)"_s : task->videoTitle);
    const QString aid = DownloadValues::numberText(task->categoryID);
    const QString vid = DownloadValues::numberText(task->videoID);
    // An active application shows its own message and returns; in any other state the user gets a
    // local notification. The last argument of the log call tells the two apart.
    if (platform::ui::Application::shared().applicationState() == platform::ui::ApplicationState::Active) {
        platform::service<DownloadFinishedMessage>()->showDownloadSuccessedWithVideoTitle(title, aid, vid, 3.0);
        LogCenterInitExtend::loggingLocalPushSendDownloadNotificationWithAid(aid, vid, true);
        return;
    }
    QVariantMap userInfo{{QString::fromLatin1(kDownloadTaskStateLocalNotificationKey), DownloadTaskStateFinished}};
    // Missing ids are left out instead of being sent as 0, so whoever reads the notification must
    // expect either key to be absent.
    if (task->categoryID)
        userInfo.insert(u"aid"_s, *task->categoryID);
    if (task->videoID)
        userInfo.insert(u"vid"_s, *task->videoID);
    sendLocalNotificationWithAlertBody(u"%1 缓存成功，现在去观看"_s.arg(title), userInfo);
    LogCenterInitExtend::loggingLocalPushSendDownloadNotificationWithAid(aid, vid, false);
}

void DownloadManager::sendLocalNotificationWithAlertBody(const QString& body, const QVariantMap& userInfo)
{
    platform::ui::LocalNotification notification;
    notification.fireDate = platform::Scheduler::shared().now() + 1.0;
    notification.alertBody = body;
    notification.userInfo = userInfo;
    // The badge is set to 1, not counted up, so three finished downloads still show 1.
    notification.applicationIconBadgeNumber = 1;
    notification.alertAction = u"查看"_s;
    platform::ui::LocalNotificationCenter::shared().scheduleLocalNotification(notification);
}
