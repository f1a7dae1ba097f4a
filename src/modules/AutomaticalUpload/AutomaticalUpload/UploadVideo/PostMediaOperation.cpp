#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaOperation.h"
#include "modules/AutomaticalUpload/Logging.h"

#include "modules/AutomaticalUpload/AutomaticalUpload/AutomaticalUpload.h"
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/UploadServiceSupport.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/NimbHTTPRequest/NimbFormDataRequest.h"
#include "modules/Utility/Classes/Additions/Dispatch.h"
#include "modules/Utility/Classes/Reachability.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Shutdown.h"
#include "platform/foundation/WebAddress.h"
#include "platform/net/HttpStream.h"
#include "platform/net/NetworkMonitor.h"

#include <QFile>
#include <QFileInfo>
#include <QUrl>

#include <mutex>
#include <utility>

namespace {

std::mutex g_postMediaOperationLock;
PostMediaOperation::Ptr g_postMediaOperation;

constexpr double kPostMediaRequestTimeOut = 10;
constexpr int kPostMediaRetries = 30;
constexpr double kPostMediaRestartDelay = 1.0;
constexpr double kPostMediaNextUploadDelay = 0.5;
// Seconds between two stores of the position while parts go out. Each store
// rewrites and flushes the settings file, which takes longer than sending a
// part; a position lost in a crash only sends its parts again (the service
// keeps a part by its number).
constexpr double kPostMediaPositionStoreInterval = 0.5;
// The next batch is read while more than this many parts are still queued:
// the request thread goes from one part to the next without waiting for a
// batch to be read and handed over through the main thread, also while the
// main thread is busy for a moment (storing the position).
constexpr qsizetype kPostMediaPartsQueuedAhead = 2 * kUploadPartsPerBatch;
const QString kPostMediaFileField = QStringLiteral("--FILE-FILE-FORM-DATA-BOUNDARY");
const QString kPostMediaItemKey = QStringLiteral("item");
const QString kPostMediaGenerationKey = QStringLiteral("generation");
const QString kPostMediaVidKey = QStringLiteral("vid");

void postMediaNotify(const char* name, const QVariant& object, QVariantMap userInfo = {})
{
    userInfo.insert(QStringLiteral("object"), object);
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), nullptr, userInfo);
}

// A part address from the service: only an http(s) address is followed.
bool postMediaIsPartAddress(const QString& address)
{
    return platform::isWebAddress(QUrl(address, QUrl::StrictMode));
}

} // namespace

// The bytes of one media file's parts, for the part requests of its upload,
// on the request thread only. A part takes its bytes here when it builds its
// body, right before it is sent; the next part's bytes are then read in the
// request thread's next turn, while the part just started goes out and its
// answer is awaited, so that the next part can go out as soon as that answer
// is in. At most one part is read ahead.
class PostMediaPartBytes : public std::enable_shared_from_this<PostMediaPartBytes> {
public:
    explicit PostMediaPartBytes(QString path) : m_path(std::move(path)) {}
    const QString& path() const { return m_path; }

    // The part's bytes from that offset (a part's length at most; empty when
    // none can be read).
    QByteArray take(qint64 offset)
    {
        QByteArray data;
        if (m_aheadOffset == offset)
            data = std::exchange(m_ahead, QByteArray());
        m_aheadOffset = -1;
        if (data.isEmpty())
            data = read(offset);
        if (data.size() == kUploadPartSize) {
            if (auto* loop = platform::net::HttpStreamLoop::current()) {
                const qint64 next = offset + kUploadPartSize;
                loop->post([weak = weak_from_this(), next] {
                    if (auto self = weak.lock()) {
                        self->m_ahead = self->read(next);
                        self->m_aheadOffset = next;
                    }
                });
            }
        }
        return data;
    }

private:
    QByteArray read(qint64 offset) const
    {
        QFile file(m_path);
        if (!file.open(QIODevice::ReadOnly) || !file.seek(offset))
            return {};
        return file.read(kUploadPartSize);
    }

    const QString m_path;
    QByteArray m_ahead;
    qint64 m_aheadOffset = -1;
};

namespace {

// A part of an upload. Its queue hears only of its end, so neither its start
// nor its answer's headers is reported (each report would wake the main
// thread once more for every part). A part of a media file takes its bytes
// on the request thread when it builds its body, right before it is sent
// (PostMediaPartBytes): no other thread reads them and hands them over
// through the main thread, and at most two parts are in memory at a time.
class PostMediaPartRequest : public NimbFormDataRequest {
public:
    using NimbFormDataRequest::NimbFormDataRequest;

    void setFilePart(std::shared_ptr<PostMediaPartBytes> bytes, qint64 offset)
    {
        m_partBytes = std::move(bytes);
        m_partOffset = offset;
    }

    void buildPostBody() override
    {
        if (!haveBuiltPostBody() && m_partBytes) {
            const QByteArray data = m_partBytes->take(m_partOffset);
            if (data.isEmpty()) {
                failWithError(NimbError::make(NimbFileManagementError,
                                              QStringLiteral("The part's bytes could not be read")));
                return;
            }
            addData(data, QString(), QStringLiteral("multipart/form-data"), kPostMediaFileField);
        }
        NimbFormDataRequest::buildPostBody();
    }

protected:
    bool reportsStartAndHeaders() const override { return false; }

private:
    std::shared_ptr<PostMediaPartBytes> m_partBytes;
    qint64 m_partOffset = 0;
};

PostMediaItemPtr postMediaItemOf(const NimbHTTPRequest& request)
{
    return request.userInfo().value(kPostMediaItemKey).value<PostMediaItemPtr>();
}

} // namespace

// ---------------------------------------------------------------- the shared engine

PostMediaOperation::Ptr PostMediaOperation::sharedPostMediaOperationWithPassport(const QString& passport)
{
    std::lock_guard lock(g_postMediaOperationLock);
    if (g_postMediaOperation) {
        g_postMediaOperation->m_passport = passport;
        return g_postMediaOperation;
    }
    static const bool registered = [] {
        platform::shutdown::addStep(platform::shutdown::Engines, "upload engine", [] { endPostMediaOperation(); });
        return true;
    }();
    Q_UNUSED(registered);
    g_postMediaOperation.reset(new PostMediaOperation(passport));
    PostFileManager::changeAllPostStatusForStop();
    return g_postMediaOperation;
}

void PostMediaOperation::endPostMediaOperation()
{
    Ptr ended;
    {
        std::lock_guard lock(g_postMediaOperationLock);
        ended.swap(g_postMediaOperation);
    }
    if (ended) {
        ended->storeHeldPosition();
        ended->m_postQueue->cancelAllOperations();
        ended->cancelHeldRequests();
    }
}

bool PostMediaOperation::hasSharedOperation()
{
    std::lock_guard lock(g_postMediaOperationLock);
    return g_postMediaOperation != nullptr;
}

PostMediaOperation::PostMediaOperation(const QString& passport)
    : m_passport(passport), m_postItem(std::make_shared<PostMediaItem>(passport)),
      m_deleteItem(std::make_shared<PostMediaItem>(passport)), m_postQueue(NimbNetworkQueue::queue())
{
    m_postQueue->setMaxConcurrentOperationCount(1);
    m_postQueue->setDelegate(this);
    m_postQueue->requestDidFinishSelector =
        static_cast<NimbQueueRequestSelector>(&PostMediaOperation::mediaDataIndexRequestFinish);
    m_postQueue->requestDidFailSelector =
        static_cast<NimbQueueRequestSelector>(&PostMediaOperation::mediaDataIndexRequestFailed);
    m_postQueue->queueDidFinishSelector = static_cast<NimbQueueSelector>(&PostMediaOperation::queueDidFinish);
    m_postQueue->go();
    auto& centre = platform::NotificationCenter::defaultCenter();
    m_logoutObserver = centre.addObserver(QString::fromLatin1(kUserLogoutNotification), nullptr,
                                          [this](const platform::Notification&) { logoutNotification(); });
    m_reachabilityObserver =
        centre.addObserver(QString::fromLatin1(platform::kNetworkReachabilityChangedNotification), nullptr,
                           [this](const platform::Notification&) { reachabilityChanged(); });
}

PostMediaOperation::~PostMediaOperation()
{
    m_postQueue->setDelegate(nullptr);
    m_postQueue->cancelAllOperations();
    cancelHeldRequests();
    platform::cancelPreviousPerformRequests(guard());
}

void PostMediaOperation::cancelHeldRequests()
{
    for (auto* held : {&m_formRequest, &m_endRequest, &m_changeRequest, &m_deleteRequest, &m_getRequest,
                       &m_categoryRequest}) {
        if (*held)
            (*held)->clearDelegatesAndCancel();
        held->reset();
    }
    ++m_batchGeneration;
}

bool PostMediaOperation::releaseHeld(std::shared_ptr<NimbHTTPRequest>& held, const NimbHTTPRequest& request)
{
    if (held.get() == &request)
        held.reset();
    return request.error().code() == NimbRequestCancelledErrorType;
}

int PostMediaOperation::queuedPartCount() const
{
    return m_postQueue->requestsCount();
}

// ---------------------------------------------------------------- starting

void PostMediaOperation::postMedioWithItem(const PostMediaItemPtr& item, int type)
{
    if (!item)
        return;
    storeHeldPosition();
    if (type == PostMediaTypeManual && m_postMediaType == PostMediaTypeAutomatic)
        stopParts();
    m_postMediaType = type;
    if (item->passport.isEmpty()) {
        postMediaFailed(PostMediaFailureNoPassport);
        return;
    }
    if (item->name.isEmpty() && item->categoryID.isEmpty()) {
        postMediaFailed(PostMediaFailureNoTitle);
        return;
    }
    m_postItem = item;
    if (!item->vid.isEmpty()) {
        const auto position = getPostMediaIndex();
        if (position && position->row >= position->section) {
            postMediaEnd();
            return;
        }
        if (position)
            postMediaDataStreamming(*position);
        return;
    }
    postFormWithItem(item);
}

void PostMediaOperation::postFormWithItem(const PostMediaItemPtr& item)
{
    if (!item)
        return;
    auto request = NimbFormDataRequest::requestWithURL(QUrl(UploadServiceSupport::endpointAddress(QStringLiteral("v.jhtml"))));
    request->setStringEncodingName("GB18030");
    request->addPostValue(QStringLiteral("add"), QStringLiteral("m"));
    request->addPostValue(QStringLiteral("xml"), QStringLiteral("outType"));
    request->addPostValue(item->name, QStringLiteral("title"));
    request->addPostValue(QString::number(qlonglong(item->videoSize)), QStringLiteral("videosize"));
    request->addPostValue(item->categoryID, QStringLiteral("categoriesId"));
    request->addPostValue(getMobileNetworkCode(), QStringLiteral("netname"));
    request->addPostValue(QString::number(item->privacyLevel), QStringLiteral("plevel"));
    if (item->privacyLevel == 2)
        request->addPostValue(item->password, QStringLiteral("passwd"));
    request->addPostValue(ConfigurationCenter::sharedCenter().from(), QStringLiteral("uploadFrom"));
    request->addPostValue(item->time, QStringLiteral("t"));
    request->addPostValue(item->sigMD5, QStringLiteral("sig"));
    request->addPostValue(item->passport, QStringLiteral("passport"));
    request->setTimeOutSeconds(kPostMediaRequestTimeOut);
    request->setNumberOfTimesToRetryOnTimeout(kPostMediaRetries);
    request->setTag(item->videoStatus.toInt());
    // The record travels with its request: several forms may be out at once
    // (the batch page registers its waiting uploads one after the other).
    request->setUserInfo({{kPostMediaItemKey, QVariant::fromValue(item)}});
    request->setDelegate(this);
    request->setDidFinishSelector(static_cast<NimbRequestSelector>(&PostMediaOperation::formRequestFinish));
    request->setDidFailSelector(static_cast<NimbRequestSelector>(&PostMediaOperation::formRequestFailed));
    if (m_formRequest)
        m_formRequest->clearDelegatesAndCancel();
    m_formRequest = request;
    m_formItem = item;
    request->startAsynchronous();
}

void PostMediaOperation::formRequestFinish(NimbHTTPRequest& request)
{
    const PostMediaItemPtr item = postMediaItemOf(request);
    releaseHeld(m_formRequest, request);
    if (!item)
        return;
    m_formItem = item;
    const QString answer = request.responseString();
    if (!answer.isEmpty() && answer.contains(QLatin1String("<errmsg>"))) {
        QString message = UploadServiceSupport::textBetween(answer, QStringLiteral("<errmsg>"), QStringLiteral("</errmsg>"))
                              .value_or(answer.mid(answer.indexOf(QLatin1String("<errmsg>")) + 8));
        if (message == QString::fromUtf8("请填写标题"))
            message = platform::localizedString(QStringLiteral("errorTitle"));
        m_formItem.reset();
        postMediaFormFailed(message);
        return;
    }
    const auto vid = UploadServiceSupport::textBetween(answer, QStringLiteral("<id>"), QStringLiteral("</id>"));
    const auto address = UploadServiceSupport::textBetween(answer, QStringLiteral("<vto>"), QStringLiteral("</vto>"));
    if (!vid || !address) {
        m_formItem.reset();
        postMediaFailed(PostMediaFailureBadAnswer);
        return;
    }
    item->vid = vid->trimmed();
    item->mediaPostUrlString = address->trimmed();
    if (item->vid.isEmpty() || !postMediaIsPartAddress(item->mediaPostUrlString)) {
        m_formItem.reset();
        postMediaFailed(PostMediaFailureBadAnswer);
        return;
    }
    const UploadPosition position{0, PostFileManager::partCountForSize(item->videoSize)};
    // The first parts go out (a library video's are read on their worker)
    // while the record is stored here.
    if (request.tag() == 0) {
        m_postItem = item;
        postMediaDataStreamming(position);
    }
    // The record and its first position go in one write.
    m_heldPosition.reset();
    m_positionStoredAt = platform::Scheduler::shared().now();
    if (m_postMediaType == PostMediaTypeManual)
        PostFileManager::savePostMediaInfoWithPostMediaItem(*item, position);
    else
        PostFileManager::saveAutoUploadMediaInfoWithPostMediaItem(*item, position);
    PostFileManager::savePostMediaImageWithVid(item->vid, item->image);
    postMediaFormRequestFinish();
    m_formItem.reset();
}

void PostMediaOperation::formRequestFailed(NimbHTTPRequest& request)
{
    const PostMediaItemPtr item = postMediaItemOf(request);
    if (releaseHeld(m_formRequest, request))
        return;
    // The user's media stays: a failed registration is tried again later.
    if (item)
        item->videoStatus = QString::fromLatin1(kPostStatusStopped);
    if (m_formItem == item)
        m_formItem.reset();
    postMediaFailed(PostMediaFailureRequest);
}

// ---------------------------------------------------------------- parts

std::optional<UploadPosition> PostMediaOperation::getPostMediaIndex() const
{
    if (m_heldPosition && m_heldPosition->kind == m_postMediaType
        && (m_postMediaType == PostMediaTypeAutomatic || (m_postItem && m_heldPosition->vid == m_postItem->vid)))
        return m_heldPosition->position;
    if (m_postMediaType == PostMediaTypeManual)
        return PostFileManager::getPostMediaStreammingIndexWithVid(m_postItem ? m_postItem->vid : QString());
    if (m_postMediaType == PostMediaTypeAutomatic)
        return PostFileManager::getAutoUploadMediaStreammingIndex();
    return std::nullopt;
}

void PostMediaOperation::savePostMediaIndex(const UploadPosition& position, const QString& vid)
{
    m_heldPosition.reset();
    writePosition(m_postMediaType, position, vid);
}

void PostMediaOperation::writePosition(int kind, const UploadPosition& position, const QString& vid)
{
    m_positionStoredAt = platform::Scheduler::shared().now();
    if (kind == PostMediaTypeManual)
        PostFileManager::savePostMediaStreammingIndex(position, vid);
    else if (kind == PostMediaTypeAutomatic)
        PostFileManager::saveAutoUploadMediaStreammingIndex(position);
}

void PostMediaOperation::storePartPosition(const UploadPosition& position, const QString& vid)
{
    if (platform::Scheduler::shared().now() - m_positionStoredAt >= kPostMediaPositionStoreInterval) {
        savePostMediaIndex(position, vid);
        return;
    }
    m_heldPosition = HeldPosition{m_postMediaType, position, vid};
}

void PostMediaOperation::storeHeldPosition()
{
    if (!m_heldPosition)
        return;
    const HeldPosition held = *m_heldPosition;
    m_heldPosition.reset();
    writePosition(held.kind, held.position, held.vid);
}

void PostMediaOperation::postMediaDataStreamming(const UploadPosition& position)
{
    stopParts();
    m_postQueue->setDelegate(this);
    m_pendingParts.clear();
    m_partBytes.reset();
    m_readAheadFrom.reset();
    if (!mayReadParts() || position.row >= position.section)
        return;
    if (m_postQueue->requestsCount() > 0) {
        m_resumeFrom = Resume{m_postItem, position};
        m_resumeWaitEnd = platform::performAfterDelay(guard(), kPostMediaResumeWaitBound, [this] {
            m_resumeWaitEnd = 0;
            resumeWaitEnded();
        });
        return;
    }
    sendPartsFrom(position);
}

void PostMediaOperation::sendPartsFrom(UploadPosition position)
{
    position = pastAnsweredParts(position);
    if (position.row >= position.section) {
        postMediaEnd();
        return;
    }
    readBatchInBackground(position);
}

bool PostMediaOperation::mayReadParts() const
{
    if (!m_postItem)
        return false;
    if (!m_postItem->mediaPath.isEmpty())
        return true;
    if (m_postItem->autoUrlString.isEmpty())
        return false;
    return m_postMediaType != PostMediaTypeAutomatic
        || AutomaticalUpload::shareAutomaticalUpload()->canAutomaticalUploadVideoWithPassport(m_passport);
}

void PostMediaOperation::readBatchInBackground(const UploadPosition& position)
{
    const QString path = m_postItem->mediaPath;
    const QString url = m_postItem->autoUrlString;
    const int count = std::min(position.section - position.row, kUploadPartsPerBatch);
    if (!path.isEmpty()) {
        // The parts of a media file read their own bytes when they are sent.
        for (int k = 0; k < count; ++k)
            if (!partAnswered(position.row + k))
                addRequestForPostQueueWithFilePart(path, position.row + k);
        m_readAheadFrom = UploadPosition{position.row + count, position.section};
        readAheadIfDue();
        return;
    }
    const quint64 generation = m_batchGeneration;
    m_readingGeneration = generation;
    const platform::GuardRef alive = guard().ref();
    Dispatch::performSelectorInGCDThread([this, alive, url, position, count, generation] {
        QList<UploadPart> parts = PostFileManager::getVideoDataToAddPostQueueForAutoUrlString(url, position);
        platform::mainthread::async(alive, [this, parts = std::move(parts), position, count, generation] {
            if (generation != m_batchGeneration)
                return;
            m_readingGeneration = 0;
            for (const UploadPart& part : parts)
                if (!partAnswered(part.partNo))
                    addRequestForPostQueueWithVideoData(part.data, part.partNo);
            // Only a whole batch is read ahead of: a part that could not be
            // read is read again once the parts before it are answered.
            if (parts.size() == count)
                m_readAheadFrom = UploadPosition{position.row + count, position.section};
            readAheadIfDue();
        });
    });
}

void PostMediaOperation::readAheadIfDue()
{
    if (!m_readAheadFrom || readingBatch() || m_pendingParts.size() > kPostMediaPartsQueuedAhead
        || m_readAheadFrom->row >= m_readAheadFrom->section || !mayReadParts())
        return;
    const UploadPosition from = *m_readAheadFrom;
    m_readAheadFrom.reset();
    readBatchInBackground(from);
}

void PostMediaOperation::addRequestForPostQueueWithVideoData(const QByteArray& data, int partNo)
{
    if (auto request = newPartRequest(partNo, QString())) {
        request->addData(data, QString(), QStringLiteral("multipart/form-data"), kPostMediaFileField);
        m_postQueue->addOperation(request);
    }
}

void PostMediaOperation::addRequestForPostQueueWithFilePart(const QString& path, int partNo)
{
    if (auto request = newPartRequest(partNo, path))
        m_postQueue->addOperation(request);
}

std::shared_ptr<NimbFormDataRequest> PostMediaOperation::newPartRequest(int partNo, const QString& path)
{
    if (!m_postItem)
        return nullptr;
    const QString address = QStringLiteral("%1?id=%2&type=6&partNo=%3&partsize=%4")
                                .arg(m_postItem->mediaPostUrlString, m_postItem->vid)
                                .arg(partNo + 1)
                                .arg(kUploadPartSize);
    auto request = std::make_shared<PostMediaPartRequest>(QUrl(address, QUrl::TolerantMode));
    request->setTimeOutSeconds(kPostMediaRequestTimeOut);
    request->setNumberOfTimesToRetryOnTimeout(kPostMediaRetries);
    request->setTag(partNo);
    if (!path.isEmpty()) {
        if (!m_partBytes || m_partBytes->path() != path)
            m_partBytes = std::make_shared<PostMediaPartBytes>(path);
        request->setFilePart(m_partBytes, qint64(partNo) * kUploadPartSize);
    }
    request->setUserInfo({{kPostMediaGenerationKey, m_batchGeneration}, {kPostMediaVidKey, m_postItem->vid}});
    m_pendingParts.insert(partNo);
    request->setPostFormat(NimbMultipartFormDataPostFormat);
    // The parts go one after another over one kept connection. A request
    // that posts is kept off kept connections unless asked, so the method is
    // set first: sending a part again is harmless (the service keeps one
    // copy of a part by its number, see the header), and a kept connection
    // found closed is retried on a new one.
    request->setRequestMethod(QStringLiteral("POST"));
    request->setShouldAttemptPersistentConnection(true);
    // The answer is a few bytes ("<code>100</code>"): compressing it costs
    // the service more than it saves.
    request->setAllowCompressedResponse(false);
    return request;
}

void PostMediaOperation::mediaDataIndexRequestFinish(NimbHTTPRequest& request)
{
    if (request.userInfo().value(kPostMediaGenerationKey).toULongLong() != m_batchGeneration) {
        countAnsweredPart(request); // a part of a batch given up since
        return;
    }
    m_pendingParts.remove(request.tag());
    if (!isSucessWithResposeString(request.responseString())) {
        stopParts();
        postMediaFailed(PostMediaFailureBadAnswer);
        return;
    }
    if (!m_postItem)
        return;
    const UploadPosition stored = getPostMediaIndex().value_or(
        UploadPosition{0, PostFileManager::partCountForSize(m_postItem->videoSize)});
    const UploadPosition next = pastAnsweredParts(UploadPosition{request.tag() + 1, stored.section});
    if (m_postIndexDelegate && stored.row > 0 && stored.section > 0)
        postMediaIndexDataRequestFinish(next);
    UploadPosition current = stored;
    if (next.row > stored.row) {
        storePartPosition(next, m_postItem->vid);
        current = next;
    }
    if (!m_pendingParts.isEmpty()) {
        readAheadIfDue();
        return;
    }
    if (current.row >= current.section)
        postMediaEnd();
    else if (!readingBatch())
        postMediaDataStreamming(current);
    // else the batch being read joins the queue when it is read
}

void PostMediaOperation::mediaDataIndexRequestFailed(NimbHTTPRequest& request)
{
    if (request.error().code() == NimbRequestCancelledErrorType
        || request.userInfo().value(kPostMediaGenerationKey).toULongLong() != m_batchGeneration)
        return;
    // Any other failure, a refused connection included, stops the upload
    // where it is and says so, so that it never stalls unnoticed.
    const auto stored = getPostMediaIndex();
    if (m_postItem && stored)
        savePostMediaIndex(UploadPosition{std::max(request.tag() - 1, 0), stored->section}, m_postItem->vid);
    stopParts();
    postMediaFailed(PostMediaFailureRequest);
}

void PostMediaOperation::stopParts(PartOnItsWay onItsWay)
{
    if (onItsWay == PartOnItsWay::IsCut)
        m_postQueue->cancelAllOperations();
    else
        m_postQueue->cancelWaitingOperations();
    ++m_batchGeneration;
    m_resumeFrom.reset();
    cancelResumeWait();
}

void PostMediaOperation::cancelResumeWait()
{
    if (m_resumeWaitEnd != 0)
        platform::Scheduler::shared().cancel(std::exchange(m_resumeWaitEnd, 0));
}

void PostMediaOperation::queueDidFinish(NimbNetworkQueue&)
{
    // Every part of the stopped runs is answered: the parts asked for go.
    if (!m_resumeFrom || m_postQueue->requestsCount() > 0)
        return;
    cancelResumeWait();
    const Resume resume = *m_resumeFrom;
    m_resumeFrom.reset();
    if (resume.item == m_postItem && mayReadParts())
        sendPartsFrom(resume.from);
}

void PostMediaOperation::resumeWaitEnded()
{
    if (!m_resumeFrom)
        return;
    qCInfo(lcUpload) << "a part of the stopped upload is still unanswered after" << kPostMediaResumeWaitBound
                     << "s: it is cut and the upload resumes";
    const Resume resume = *m_resumeFrom;
    m_resumeFrom.reset();
    // Only parts of stopped runs are queued now; the cut ones report as
    // cancelled, which a stopped run's report never acts on.
    m_postQueue->cancelAllOperations();
    if (resume.item == m_postItem && mayReadParts())
        sendPartsFrom(resume.from);
}

void PostMediaOperation::countAnsweredPart(const NimbHTTPRequest& request)
{
    const QString vid = request.userInfo().value(kPostMediaVidKey).toString();
    if (vid.isEmpty() || !isSucessWithResposeString(request.responseString()))
        return;
    if (m_answeredParts.vid != vid)
        m_answeredParts = AnsweredParts{vid, {}};
    m_answeredParts.partNos.insert(request.tag());
}

bool PostMediaOperation::partAnswered(int partNo) const
{
    return m_postItem && !m_answeredParts.partNos.isEmpty() && m_answeredParts.vid == m_postItem->vid
        && m_answeredParts.partNos.contains(partNo);
}

UploadPosition PostMediaOperation::pastAnsweredParts(UploadPosition position) const
{
    while (position.row < position.section && partAnswered(position.row))
        ++position.row;
    return position;
}

// ---------------------------------------------------------------- end

void PostMediaOperation::postMediaEnd()
{
    // A position still held is not stored before the end request: an ended
    // upload's record goes, and one whose end fails stores it then
    // (postMediaFailed), as does a stop meanwhile.
    if (!m_postItem || m_postItem->vid.isEmpty()) {
        storeHeldPosition();
        return;
    }
    QString address = QStringLiteral("%1?id=%2&type=7&size=%3")
                          .arg(m_postItem->mediaPostUrlString, m_postItem->vid)
                          .arg(qlonglong(m_postItem->videoSize));
    if (!m_postItem->mediaPath.isEmpty())
        address += QStringLiteral("&file=.%1").arg(QFileInfo(m_postItem->mediaPath).suffix());
    auto request = NimbHTTPRequest::requestWithURL(QUrl(address, QUrl::TolerantMode));
    request->setDelegate(this);
    request->setDidFinishSelector(static_cast<NimbRequestSelector>(&PostMediaOperation::postMediaEndRequestFinish));
    request->setDidFailSelector(static_cast<NimbRequestSelector>(&PostMediaOperation::postMediaEndRequestFailed));
    if (m_endRequest)
        m_endRequest->clearDelegatesAndCancel();
    m_endRequest = request;
    request->startAsynchronous();
}

void PostMediaOperation::postMediaEndRequestFinish(NimbHTTPRequest& request)
{
    releaseHeld(m_endRequest, request);
    if (!isSucessWithResposeString(request.responseString())) {
        postMediaFailed(PostMediaFailureBadAnswer);
        return;
    }
    const int kind = m_postMediaType;
    // The record it was held for is gone with the upload.
    m_heldPosition.reset();
    m_answeredParts = {};
    if (m_postItem)
        PostFileManager::deleteMediaWithPostMediaItem(*m_postItem);
    postMediaFinish(QString::number(kind));
    if (m_postItem)
        m_postItem->clearPostMediaItem();
    if (kind == PostMediaTypeManual)
        platform::performAfterDelay(guard(), kPostMediaNextUploadDelay, [this] { startPostMedia(); });
}

void PostMediaOperation::postMediaEndRequestFailed(NimbHTTPRequest& request)
{
    if (releaseHeld(m_endRequest, request))
        return;
    postMediaFailed(PostMediaFailureRequest);
}

// ---------------------------------------------------------------- next upload, stopping

void PostMediaOperation::startPostMedia()
{
    PostMediaItemPtr chosen;
    for (const auto& item : PostFileManager::getPostMediaArray()) {
        if (item->videoStatus == QLatin1String(kPostStatusUploading)
            || item->videoStatus == QLatin1String(kPostStatusWaiting)) {
            chosen = item;
            break;
        }
    }
    if (!chosen)
        return;
    qCDebug(lcUpload) << "uploading the next waiting video";
    if (chosen->videoStatus == QLatin1String(kPostStatusWaiting)) {
        PostFileManager::changePostingStatus(0, chosen->vid);
        chosen->videoStatus = QString::fromLatin1(kPostStatusUploading);
        postMedioWithItem(chosen, PostMediaTypeManual);
        return;
    }
    if (m_postQueue->requestsCount() == 0) {
        postMedioWithItem(chosen, PostMediaTypeManual);
        return;
    }
    stopParts();
    platform::performAfterDelay(guard(), kPostMediaRestartDelay,
                                [this, chosen] { postMedioWithItem(chosen, PostMediaTypeManual); });
}

void PostMediaOperation::cancelCurrentRequest()
{
    storeHeldPosition();
    m_postQueue->setDelegate(nullptr);
    stopParts();
    for (auto* held : {&m_categoryRequest, &m_getRequest}) {
        if (*held)
            (*held)->clearDelegatesAndCancel();
        held->reset();
    }
}

void PostMediaOperation::reachabilityChanged()
{
    if (Reachability::currentReachabilityStatus() != Reachability::ReachableViaWWAN
        || ConfigurationCenter::sharedCenter().shouldProcessHugeFlowActionWhenWiFiTo3G())
        return;
    storeHeldPosition();
    stopParts(PartOnItsWay::IsCut);
    PostFileManager::changeAllPostStatusForStop();
}

void PostMediaOperation::logoutNotification()
{
    storeHeldPosition();
    cancelCurrentRequest();
    cancelHeldRequests();
    PostFileManager::deleteAllPostMediaForLogOut();
    // The engine is let go of once the notification has been delivered, not
    // from inside its own observer.
    platform::mainthread::async(guard().ref(), [this] {
        bool current = false;
        {
            std::lock_guard lock(g_postMediaOperationLock);
            current = g_postMediaOperation.get() == this;
        }
        if (current)
            endPostMediaOperation();
    });
}

// ---------------------------------------------------------------- answers

bool PostMediaOperation::isSucessWithResposeString(const QString& answer)
{
    return UploadServiceSupport::isSuccessAnswer(answer);
}

QString PostMediaOperation::getMobileNetworkCode()
{
    if (Reachability::currentReachabilityStatus() != Reachability::ReachableViaWWAN)
        return QStringLiteral("wifi");
    const auto& config = ConfigurationCenter::sharedCenter();
    return QStringLiteral("%1_%2").arg(config.providerMobieCountryCode(), config.providerMobileNetworkCode());
}

void PostMediaOperation::postMediaFormRequestFinish()
{
    postMediaNotify(kNotificationPostMediaFormRequestFinish, QVariant::fromValue(m_formItem));
}

void PostMediaOperation::postMediaFormFailed(const QString& message)
{
    postMediaNotify(kNotificationPostMediaFormRequestFailed, message);
}

void PostMediaOperation::postMediaIndexDataRequestFinish(const UploadPosition& position)
{
    postMediaNotify(kNotificationPostMediaIndexRequestFinish, QVariant::fromValue(position),
                    {{QStringLiteral("vid"), m_postItem ? m_postItem->vid : QString()}});
}

void PostMediaOperation::postMediaFailed(int code)
{
    storeHeldPosition();
    postMediaNotify(kNotificationPostMediaEndRequestFailed, code);
}

void PostMediaOperation::postMediaFinish(const QString& kind)
{
    postMediaNotify(kNotificationPostMediaEndRequestFinish, kind);
}
