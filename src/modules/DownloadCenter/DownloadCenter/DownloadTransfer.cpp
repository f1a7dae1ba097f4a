/*
 * Takes a running task from its play information to finished files on disk. Both kinds of request
 * report to the same delegate methods, and a kind number in the request's user data decides which
 * handler gets the answer. A good play-information answer fills in the task's addresses and sizes
 * and calls downloadFile, whose completion handler calls it again for each further segment, until
 * the task is finished or handed to the merge. Failures set an error code on the task and go to
 * the manager's handleError. Task and request refer to each other while a request runs, and the
 * counter for free-space checks is shared by all transfers.
 */
#include "modules/DownloadCenter/DownloadCenter/DownloadTransfer.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadDataManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadEngineNeighbours.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadMerge.h"
#include "modules/DownloadCenter/Logging.h"
#include "modules/NimbHTTPRequest/NimbHTTPRequest.h"
#include "modules/NimbHTTPRequest/NimbNetworkQueue.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "modules/Utility/Classes/JSONObject/JSONText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/Services.h"

#include <QFileInfo>
#include <QUrl>
#include <QtDebug>

#include <algorithm>
#include <array>

using namespace Qt::StringLiterals;

namespace {

// What a request of the engine fetches, in its user data beside the task.
const QString kDownloadTransferKindKey = u"DownloadTransferKind"_s;
// Must differ from the file kind. Zero is also what a missing kind entry reads as, so a request
// without one is handled as play information.
constexpr int kDownloadTransferPlayInfo = 0;
constexpr int kDownloadTransferFile = 1;
// Reason of a free-traffic answer that says no converted address will come.
constexpr int kDownloadTransferCarrierFailed = 6;

QVariantMap downloadTransferUserInfo(const DownloadTaskPtr& task, int kind)
{
    return QVariantMap{{QString::fromLatin1(HTTPRequestDownloadTaskKey), QVariant::fromValue(task)},
                       {kDownloadTransferKindKey, kind}};
}

// An address of nothing but blanks counts as absent, so it cannot make a definition look
// available.
bool downloadTransferHasAddress(const QVariantMap& data, const QString& key)
{
    return !StringAdditions::isWhitespaceAndNewlines(Shortcuts::stringForKey(data, key));
}

} // namespace

// The transfer's listener of received bytes and announced sizes.
class DownloadTransfer::Progress : public NimbProgressDelegate {
public:
    explicit Progress(DownloadTransfer& owner) : m_owner(owner) {}
    void requestDidReceiveBytes(NimbHTTPRequest& request, qint64 bytes) override
    {
        m_owner.requestDidReceiveBytes(request, bytes);
    }
    void requestIncrementDownloadSizeBy(NimbHTTPRequest& request, qint64 length) override
    {
        m_owner.requestIncrementDownloadSizeBy(request, length);
    }

private:
    // The transfer owns this object through m_progress, so the reference stays valid for as long
    // as the listener exists.
    DownloadTransfer& m_owner;
};

DownloadTransfer::DownloadTransfer(DownloadMerge& merge) : m_merge(merge), m_progress(std::make_unique<Progress>(*this))
{
}

// Defaulted here rather than in the header, because the unique_ptr needs the complete Progress
// type to delete it and the header only declares that class.
DownloadTransfer::~DownloadTransfer() = default;

// The operation text serves only the warning; callers must return when the result is null.
DownloadTaskPtr DownloadTransfer::taskOf(NimbHTTPRequest& request, const char* operation)
{
    auto task = request.userInfo().value(QString::fromLatin1(HTTPRequestDownloadTaskKey)).value<DownloadTaskPtr>();
    // Every request of the engine carries its task; one without is not ours
    // to process.
    if (!task)
        qCWarning(lcDownload) << operation << "was given data it cannot handle";
    return task;
}

// The comparison matters when the task has already been given a newer request: a late answer from
// the old one must not detach the new one.
void DownloadTransfer::forgetRequest(const DownloadTaskPtr& task, NimbHTTPRequest& request)
{
    // The ended request lets go of its task, and the task of it.
    if (task->httpRequest.get() == &request)
        task->httpRequest.reset();
}

// Tries the asked definition first and then its fallbacks, returning the first whose bit is set in
// available. An asked 8 is treated as 1, and values other than 1, 4 and 8 use the order 2, 4, 1.
// For example, asked 4 with available 3 (bits 1 and 2) skips 4 and returns 2.
int DownloadTransfer::chooseDefinition(int asked, int available)
{
    if (asked == 8)
        asked = 1;
    const std::array<int, 3> order = asked == 1 ? std::array<int, 3>{1, 2, 4}
        : asked == 4                            ? std::array<int, 3>{4, 2, 1}
                                                : std::array<int, 3>{2, 4, 1};
    for (const int definition : order) {
        if (available & definition)
            return definition;
    }
    return 0;
}

// ------------------------------------------------------------------ play information

void DownloadTransfer::downloadURLListForTask(DownloadManager& manager, const DownloadTaskPtr& task)
{
    if (!task)
        return;
    // A task that was paused or stopped before its turn must not start a request, so it is only
    // cancelled.
    if (task->downloadState != DownloadTaskStateDownloading) {
        task->cancel();
        return;
    }
    task->runningState = DownloadTaskRunningStatePlayInfo;
    // Cancelling comes before the new request is attached, so it can only concern an earlier one.
    task->cancel();
    auto request = NimbHTTPRequest::requestWithURL(QUrl(task->downloadURL()));
    request->addRequestHeader(u"User-Agent"_s, QString::fromLatin1(kDownloadTransferPlayInfoUserAgent));
    request->setCachePolicy(NimbDoNotReadFromCacheCachePolicy | NimbDoNotWriteToCacheCachePolicy);
    request->setUserInfo(downloadTransferUserInfo(task, kDownloadTransferPlayInfo));
    request->setDelegate(this);
    // Set before the request is queued, so that forgetRequest can recognise it when the answer
    // arrives.
    task->httpRequest = request;
    manager.downloadQueue()->addOperation(request);
}

void DownloadTransfer::requestFinished(NimbHTTPRequest& request)
{
    if (request.userInfo().value(kDownloadTransferKindKey).toInt() == kDownloadTransferPlayInfo)
        downloadTaskURLListDidFinished(request);
    else
        downloadFileDidFinished(request);
}

void DownloadTransfer::requestFailed(NimbHTTPRequest& request)
{
    if (request.userInfo().value(kDownloadTransferKindKey).toInt() == kDownloadTransferPlayInfo)
        downloadTaskURLListDidFailed(request);
    else
        downloadFileDidFailed(request);
}

// Checks the answer in two steps, the envelope first and the video's own status second, then picks
// the definition and starts the transfer. Each rejected answer ends in handleError with a code
// that tells the two cases apart.
void DownloadTransfer::downloadTaskURLListDidFinished(NimbHTTPRequest& request)
{
    const DownloadTaskPtr task = taskOf(request, "downloadTaskURLListDidFinished:");
    if (!task)
        return;
    forgetRequest(task, request);
    auto& manager = DownloadManager::sharedInstance();
    const auto answer = JSON::parse(request.responseString());
    // Unreadable text and JSON that is not a dictionary both become an empty map, so the single
    // check below covers them together with a wrong status or missing data.
    const QVariantMap root = answer && Shortcuts::isDictionary(*answer) ? answer->toMap() : QVariantMap();
    const QVariantMap data = Shortcuts::dictionaryForKey(root, u"data"_s);
    if (root.isEmpty() || !Shortcuts::isNumber(root.value(u"status"_s))
        || Shortcuts::integerForKey(root, u"status"_s) != 200 || data.isEmpty()) {
        task->errorCode = DownloadTaskErrorTransferFailed;
        manager.handleError(task);
        return;
    }
    // The request itself succeeded, but the video is refused. This gets its own error code instead
    // of the general transfer failure.
    if (Shortcuts::integerForKey(data, u"status"_s, 1) != 1) {
        task->errorCode = DownloadTaskErrorNotDownloadable;
        manager.handleError(task);
        return;
    }
    // Fills only empty fields, so addresses the task already holds survive a repeated request.
    auto fill = [&data](QString& field, const QString& key) {
        if (field.isEmpty())
            field = Shortcuts::stringForKey(data, key);
    };
    fill(task->superM3u8UrlString, u"url_super"_s);
    fill(task->highM3u8UrlString, u"url_high"_s);
    fill(task->mediumM3u8UrlString, u"url_nor"_s);
    fill(task->originalM3u8UrlString, u"url_ori"_s);

    // The bits are the definition numbers themselves: 1 for super, 2 for high, 4 for nor. With
    // super and nor present the value is 5, and a task asking for 2 then gets 4, the next in its
    // order.
    const int available = (downloadTransferHasAddress(data, u"url_super_mp4"_s) ? 1 : 0)
        | (downloadTransferHasAddress(data, u"url_high_mp4"_s) ? 2 : 0)
        | (downloadTransferHasAddress(data, u"url_nor_mp4"_s) ? 4 : 0);
    const int chosen = chooseDefinition(task->videoDefinition, available);
    if (chosen == 0) {
        task->errorCode = DownloadTaskErrorTransferFailed;
        manager.handleError(task);
        return;
    }
    const int asked = task->videoDefinition;
    const bool known = asked == 1 || asked == 2 || asked == 4 || asked == 8;
    // A value outside 1, 2, 4 and 8 is left on the task when the choice is 2, since the suffix
    // below falls back to "high" for it anyway. In the other cases the task takes over the chosen
    // definition, so the suffix matches an address that exists.
    if (known || chosen != 2)
        task->videoDefinition = chosen;
    const QString suffix = task->videoDefinition == 1 ? u"super"_s : task->videoDefinition == 4 ? u"nor"_s : u"high"_s;
    // One address per segment, separated by commas. A text without a comma gives a list of one,
    // which the completion handler treats as the last segment straight away.
    task->downloadURLs = Shortcuts::stringForKey(data, u"url_%1_mp4"_s.arg(suffix)).split(u',');
    task->totalSize = Shortcuts::unsignedLongLongForKey(data, u"file_size_%1"_s.arg(suffix));
    downloadFile(manager, task);
    // Read after downloadFile has run, so the album check in there sees only an album the task had
    // before this answer; a newly delivered one is fetched here.
    if (data.contains(u"video_photourls"_s)) {
        task->photoAlbum = Shortcuts::stringForKey(data, u"video_photourls"_s).split(u',', Qt::SkipEmptyParts);
        if (!task->photoAlbum->isEmpty())
            task->downloadMusicAlbumPhotos();
    }
}

void DownloadTransfer::downloadTaskURLListDidFailed(NimbHTTPRequest& request)
{
    const DownloadTaskPtr task = taskOf(request, "downloadTaskURLListDidFailed:");
    if (!task)
        return;
    forgetRequest(task, request);
    task->errorCode = DownloadTaskErrorTransferFailed;
    DownloadManager::sharedInstance().handleError(task);
}

// ------------------------------------------------------------------ files

void DownloadTransfer::downloadFile(DownloadManager& manager, const DownloadTaskPtr& task)
{
    if (!task)
        return;
    if (task->downloadState != DownloadTaskStateDownloading) {
        task->cancel();
        return;
    }
    task->runningState = DownloadTaskRunningStateTransfer;
    manager.saveDownloadTasks();
    // A result other than zero means space is lacking, and the task fails before any request is
    // made.
    if (manager.moreNecessaryFreeSpaceForTask(task) != 0) {
        task->errorCode = DownloadTaskErrorNoSpace;
        manager.handleError(task);
        return;
    }
    if (task->photoAlbum && !task->photoAlbum->isEmpty() && !task->didDownloadPhotos)
        task->downloadMusicAlbumPhotos();
    task->cancel();
    task->requestAlbumDetail();

    QString address = task->downloadURL();
    // A task waiting for a converted address keeps the flag, so the hint is not shown a second
    // time when the transfer is started again.
    if (!task->isWaitingForCarrierUrl)
        task->hasShownWeakHint = false;
    // Address conversion applies only on a mobile network and only to tasks that have not opted
    // out of it.
    if (!task->shouldIngoreCarrierUrl
        && ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::ReachableViaWWAN) {
        const auto carrier = platform::service<QMPlayerCarrierService>();
        CarrierUrlWait judged = carrier->judgeToWaitChinaUnicomUrlNotificationWithUrl(address, task->videoTitle);
        QString converted;
        // A ready answer with an empty address is downgraded to CachedEmpty, so the request below
        // is never built from an empty converted address.
        if (judged == CarrierUrlWait::CachedReady) {
            converted = carrier->getCachedFinalUrlByOriUrl(address);
            if (converted.isEmpty())
                judged = CarrierUrlWait::CachedEmpty;
        }
        switch (judged) {
        // Drops the useless entry and announces the failure under the original address. No request
        // is queued by this call.
        case CarrierUrlWait::CachedEmpty:
            carrier->removeCachedFinalUrlForUrl(address);
            carrier->postUpdateUrlFinishNotification(address, QString(), kDownloadTransferCarrierFailed);
            return;
        case CarrierUrlWait::CachedReady:
            if (!task->hasShownWeakHint) {
                carrier->showDownloadCUUrlWeakTip();
                task->hasShownWeakHint = true;
            }
            // Only the local copy changes. The carrier cache is keyed by the original address,
            // which the completion and failure handlers use to remove the entry.
            address = converted;
            break;
        // Ends without a request; the transfer needs another call to downloadFile once the address
        // is there.
        case CarrierUrlWait::Requested:
            task->isWaitingForCarrierUrl = true;
            return;
        case CarrierUrlWait::Unchanged:
            break;
        }
    }

    const QString base = DownloadDataManager::downloadStoreBasePath();
    const QString target = task->relativeDownloadPath();
    const QString cache = task->relativeSavePathVideoCache();
    if (target.isEmpty() || cache.isEmpty()) {
        // A task without ids or with unsafe stored names has nowhere to write.
        task->errorCode = DownloadTaskErrorTransferFailed;
        manager.handleError(task);
        return;
    }
    // Both files need their folder before the request writes. QFileInfo gives "." for a name
    // without a folder part, which is passed on as an empty path, meaning the base folder itself.
    for (const QString& relative : {target, cache}) {
        const QString folder = QFileInfo(relative).path();
        DownloadDataManager::makeDirectoryWithBase(base, folder == u"."_s ? QString() : folder, true);
    }

    auto request = NimbHTTPRequest::requestWithURL(QUrl(address));
    request->addRequestHeader(u"User-Agent"_s, QString::fromLatin1(kDownloadTransferFileUserAgent));
    request->setAllowResumeForFileDownloads(true);
    request->setCachePolicy(NimbDoNotReadFromCacheCachePolicy | NimbDoNotWriteToCacheCachePolicy);
    request->setShouldAttemptPersistentConnection(false);
    request->setShouldContinueWhenAppEntersBackground(false);
    request->setTimeOutSeconds(15.0);
    request->setShouldPlusRangeInRequestHeader(true);
    request->setUserInfo(downloadTransferUserInfo(task, kDownloadTransferFile));
    request->setDownloadDestinationPath(base + u'/' + target);
    request->setTemporaryFileDownloadPath(base + u'/' + cache);
    request->setDownloadProgressDelegate(m_progress.get());
    request->setDelegate(this);
    task->httpRequest = request;
    manager.downloadQueue()->addOperation(request);
}

// Keeps the task's sizes in step with what the server announces. A length of zero or more sets the
// expected size of the current file, and a negative one is a correction that lowers it, stopping
// at zero: 1000 corrected by -300 gives 700, by -1500 gives 0.
void DownloadTransfer::requestIncrementDownloadSizeBy(NimbHTTPRequest& request, qint64 length)
{
    const DownloadTaskPtr task = taskOf(request, "request:incrementDownloadSizeBy:");
    if (!task)
        return;
    auto& manager = DownloadManager::sharedInstance();
    if (length == 1) {
        // No length announced: the transfer stops here and its retry
        // continues the temporary file by byte range.
        task->cancel();
        task->errorCode = DownloadTaskErrorTransferFailed;
        manager.handleError(task);
        return;
    }
    m_updateReceivingSize = 0;
    if (length >= 0)
        task->expectedTotalSize = quint64(length);
    else if (task->expectedTotalSize != 0)
        task->expectedTotalSize -= std::min(task->expectedTotalSize, quint64(-length));
    if (task->needRequestURLListForTask()) {
        // Once made, the estimate is not replaced by the length of a later segment; only a
        // correction may lead to a new one.
        if (task->estimatedTotalSize != 0 && length >= 0)
            return;
        const quint64 segments = task->downloadURLs ? quint64(task->downloadURLs->size()) : 1;
        // The total from the play information is kept if it covers at least all segments but one
        // at the announced size. With 4 segments of 10 MB, a total of 35 MB is kept, while 20 MB
        // is below 30 and leads to an estimate of 40 MB.
        if (task->totalSize != 0 && task->totalSize >= (segments - 1) * task->expectedTotalSize)
            return;
        task->estimatedTotalSize = segments * task->expectedTotalSize;
        return;
    }
    if (length >= 0)
        task->totalSize = quint64(length);
    else if (task->totalSize != 0)
        task->totalSize -= std::min(task->totalSize, quint64(-length));
    // The real size is known only now, so the space check made before the transfer is repeated
    // with it.
    if (manager.moreNecessaryFreeSpaceForTask(task) != 0) {
        task->errorCode = DownloadTaskErrorNoSpace;
        manager.handleError(task);
    }
}

void DownloadTransfer::requestDidReceiveBytes(NimbHTTPRequest& request, qint64 bytes)
{
    // Reads the task directly instead of through taskOf, so a request without one is ignored with
    // no warning in the log.
    const DownloadTaskPtr task = request.userInfo().value(QString::fromLatin1(HTTPRequestDownloadTaskKey)).value<DownloadTaskPtr>();
    if (!task || task->downloadState != DownloadTaskStateDownloading) {
        if (task)
            task->cancel();
        return;
    }
    auto& manager = DownloadManager::sharedInstance();
    const qint64 partial = qint64(request.partialDownloadSize());
    if (bytes > partial)
        bytes -= partial;
    // Negative counts are taken as zero, because converting them to the unsigned counter would add
    // an enormous value.
    task->downloadedBytesForCalculateSpeed += quint64(std::max<qint64>(0, bytes));
    manager.postDownloadProgress(task);
    m_updateReceivingSize += quint64(std::max<qint64>(0, bytes));
    // The counter sums the bytes of all running transfers, so the disk is measured once per 3 MiB
    // received overall, not on each report.
    if (m_updateReceivingSize > kDownloadTransferSpaceCheckBytes) {
        m_updateReceivingSize = 0;
        const qint64 free = platform::service<DownloadDiskSpace>()->freeSpaceSize();
        // A negative figure is treated like a full disk. All tasks are paused, since they write to
        // the same store, and the retry state is left as it was.
        if (free < 0 || free - kDownloadManagerFreeSpaceMargin <= 0) {
            manager.pauseAllDownloadTasks();
            return;
        }
    }
    // Arriving bytes show that the connection works, so earlier failures no longer count against
    // the task.
    task->resetRetryState();
}

void DownloadTransfer::downloadFileDidFinished(NimbHTTPRequest& request)
{
    const DownloadTaskPtr task = taskOf(request, "downloadFileDidFinished:");
    if (!task)
        return;
    forgetRequest(task, request);
    auto& manager = DownloadManager::sharedInstance();
    platform::service<QMPlayerCarrierService>()->removeCachedFinalUrlForUrl(task->downloadURL());
    const QString file = DownloadDataManager::downloadStoreBasePath() + u'/' + task->relativeDownloadPath();
    // A missing file has size 0 and so fails here whenever a size was expected. A larger file
    // passes, as does anything when the expected size is 0.
    if (quint64(QFileInfo(file).size()) < task->expectedTotalSize) {
        task->errorCode = DownloadTaskErrorTransferFailed;
        manager.handleError(task);
        return;
    }
    const qsizetype count = task->downloadURLs ? task->downloadURLs->size() : 0;
    // True for the last segment and for tasks without a list: with 3 segments, indexes 0 and 1 go
    // on and 2 ends here, while a count of 0 ends at once.
    if (task->currentSegmentIndex + 1 >= count) {
        if (!task->isMultiSegment()) {
            task->downloadState = DownloadTaskStateFinished;
            manager.saveDownloadTasks();
            manager.postDownloadTaskStatusDidUpdated(task);
            task->stopCalculatingSpeed();
            manager.finishOneDownloadTask(task);
        } else if (task->isDownloadedDataIntact()) {
            // The state is not set to finished here, because the segments still have to be joined.
            m_merge.mergeSegmentedTask(manager, task);
        } else {
            task->errorCode = DownloadTaskErrorDataMissing;
            manager.handleError(task);
        }
        // Reached after all three outcomes above, so a task with missing data does not hold up the
        // queue.
        manager.postTaskQueueUpdated();
        manager.downloadNextTask();
        return;
    }
    // The new index is saved before the next transfer begins, so a stored task resumes at this
    // segment and not at the one already complete.
    ++task->currentSegmentIndex;
    task->resetRetryState();
    manager.saveDownloadTasks();
    if (task->isDownloadedDataIntact()) {
        downloadFile(manager, task);
    } else {
        task->errorCode = DownloadTaskErrorDataMissing;
        manager.handleError(task);
    }
}

void DownloadTransfer::downloadFileDidFailed(NimbHTTPRequest& request)
{
    const DownloadTaskPtr task = taskOf(request, "downloadFileDidFailed:");
    if (!task)
        return;
    forgetRequest(task, request);
    // Forgets the converted address, so that a retry does not pick up the one that has just
    // failed.
    platform::service<QMPlayerCarrierService>()->removeCachedFinalUrlForUrl(task->downloadURL());
    task->errorCode = DownloadTaskErrorTransferFailed;
    DownloadManager::sharedInstance().handleError(task);
}
