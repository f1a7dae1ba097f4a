// The management requests of the upload engine: listing the user's uploaded
// videos (with an offline copy, cleaning up local uploads the service has
// received), changing a video's information, deleting a video and fetching
// the upload categories.
#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/PostMediaOperation.h"

#include "modules/AutomaticalUpload/AutomaticalUpload/UploadVideo/UploadServiceSupport.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/NimbHTTPRequest/NimbFormDataRequest.h"
#include "modules/Utility/Classes/Additions/AppInfoAdditions.h"
#include "modules/Utility/Classes/Reachability.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/PropertyList.h"
#include "platform/foundation/Scheduler.h"

#include <QJsonDocument>
#include <QUrl>

namespace {

constexpr int kManageDefaultPageSize = 20;
constexpr double kManageTimeOut = 10;
constexpr int kManageRetries = 30;
constexpr double kManageNextUploadDelay = 0.5;

// An answer that is not JSON gives an invalid value; its map is empty and its status reads as 0,
// which the callers treat as a failure.
QVariant manageJson(const NimbHTTPRequest& request)
{
    return QJsonDocument::fromJson(request.responseData()).toVariant();
}

// Statuses of a listed video for which the local upload is removed.
bool manageRemovesLocalUpload(int status)
{
    // Works on the number form of the status text; a missing or non-numeric status becomes 0 and
    // keeps the local upload.
    switch (status) {
    case 12: case 20: case 21: case 22: case 30: case 37: case 40:
        return true;
    default:
        return false;
    }
}

QString manageCurrentUid()
{
    return platform::service<QMPlayerUserCenter>()->currentUserUid();
}

} // namespace

QString PostMediaOperation::mediaListCachePath()
{
    return AppInfoAdditions::userInfoPath() + QStringLiteral("/using-media-data-cache.plist");
}

// Shared last step of the management requests. The caller sets both selectors and stores the
// request in its member before calling, so that releaseHeld can recognise it when the answer
// comes.
void PostMediaOperation::sendManagementRequest(const std::shared_ptr<NimbHTTPRequest>& request)
{
    request->setTimeOutSeconds(kManageTimeOut);
    request->setNumberOfTimesToRetryOnTimeout(kManageRetries);
    request->setDelegate(this);
    request->startAsynchronous();
}

// ---------------------------------------------------------------- listing

void PostMediaOperation::getUserPostMediaList(int page, const QString& passport)
{
    getUserPostMediaList(page, kManageDefaultPageSize, passport);
}

void PostMediaOperation::getUserPostMediaList(int page, int size, const QString& passport)
{
    // The passport is only tested for being empty: the request names the user by uid, and the
    // records built from the answer are signed with m_passport. The failure reaches the delegate
    // at once, before this call returns.
    if (passport.isEmpty()) {
        if (auto* d = m_delegate.get())
            d->getMediaListRequestFailed(PostMediaFailureNoPassport);
        return;
    }
    // Only one list request is out at a time. The older one loses its delegate before it is
    // cancelled, so its answer cannot arrive after that of the newer one.
    if (m_getRequest)
        m_getRequest->clearDelegatesAndCancel();
    const qint64 now = qint64(platform::Scheduler::shared().now());
    const QString address = UploadServiceSupport::endpointAddress(QStringLiteral("videinfo.jhtml"))
        + QStringLiteral("?m=list&userId=%1&number=%2&size=%3&outType=3&t=%4&vtype=3")
              .arg(QString::fromLatin1(QUrl::toPercentEncoding(manageCurrentUid())))
              .arg(page)
              .arg(size)
              .arg(now);
    m_getRequest = NimbHTTPRequest::requestWithURL(QUrl(address, QUrl::TolerantMode));
    m_getRequest->setDidFinishSelector(
        static_cast<NimbRequestSelector>(&PostMediaOperation::getUserPostMediaListRequestFinish));
    m_getRequest->setDidFailSelector(
        static_cast<NimbRequestSelector>(&PostMediaOperation::getUserPostMediaListRequestFailed));
    sendManagementRequest(m_getRequest);
}

// Status 1 carries the list; any other value, including 0 for a missing or unreadable status, goes
// to listFailed as its code.
void PostMediaOperation::getUserPostMediaListRequestFinish(NimbHTTPRequest& request)
{
    releaseHeld(m_getRequest, request);
    const QVariantMap answer = manageJson(request).toMap();
    const int status = answer.value(QStringLiteral("status")).toInt();
    if (status != 1) {
        listFailed(status);
        return;
    }
    const QVariantMap data = answer.value(QStringLiteral("data")).toMap();
    // Stored before becomeMediaArray calls the delegate, so the count already belongs to this
    // answer when the list is delivered.
    m_totalCount = data.value(QStringLiteral("count")).toUInt();
    becomeMediaArray(data.value(QStringLiteral("list")).toList());
}

// Gives up the list request without telling the delegate.
void PostMediaOperation::cancelListRequest()
{
    if (m_getRequest)
        m_getRequest->clearDelegatesAndCancel();
    m_getRequest.reset();
}

void PostMediaOperation::getUserPostMediaListRequestFailed(NimbHTTPRequest& request)
{
    // releaseHeld returns true for a cancelled request, which is not reported as a failure.
    if (releaseHeld(m_getRequest, request))
        return;
    // A response status code above 0 means that the server did answer; otherwise the request ended
    // without any answer.
    listFailed(request.responseStatusCode() > 0 ? PostMediaFailureRequest : PostMediaFailureNoAnswer);
}

// Common end of a failed listing. Without a network the delegate gets the cached list through its
// success callback, and that list is empty when there is no readable cache; with a network it gets
// the code, which is either the service's status or one of the PostMediaFailure values.
void PostMediaOperation::listFailed(int code)
{
    auto* d = m_delegate.get();
    if (!d)
        return;
    if (Reachability::currentReachabilityStatus() == Reachability::NotReachable)
        d->getRequestFinishWithPostMediaList(restoreMediaListFromFile());
    else
        d->getMediaListRequestFailed(code);
}

// Turns the service's entries into records, removes local uploads that are no longer needed,
// refreshes the offline copy and then hands the list to the delegate. The removal is a side effect
// of listing: an entry with status 12 loses its local upload here, one with status 0 keeps it.
QList<PostMediaItemPtr> PostMediaOperation::becomeMediaArray(const QVariantList& entries)
{
    QList<PostMediaItemPtr> list;
    for (const QVariant& entry : entries) {
        // An entry that is not a map is skipped, so the list can be shorter than the one received.
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        // Signed for the engine's passport, because the change and delete requests send the time
        // and signature of the record they are given.
        auto item = std::make_shared<PostMediaItem>(m_passport);
        // Must come before the removal below, which needs the vid and the media path that this
        // call fills in.
        item->updateWithDictionary(entry.toMap());
        list.append(item);
        const int status = item->videoStatus.toInt();
        if (!manageRemovesLocalUpload(status))
            continue;
        // Only status 40 also asks for the cover picture to be removed; the other removing
        // statuses go straight to the media.
        if (status == 40)
            PostFileManager::deletePostMediaImageWithVid(item->vid);
        PostFileManager::deleteMediaWithPostMediaItem(*item);
    }
    storeMediaList2File(list);
    if (auto* d = m_delegate.get())
        d->getRequestFinishWithPostMediaList(list);
    return list;
}

bool PostMediaOperation::storeMediaList2File(const QList<PostMediaItemPtr>& list)
{
    // An empty list is not written, so the copy from the last non-empty list stays. Each write
    // replaces the whole file, which therefore holds the last page stored and not all pages
    // together.
    if (list.isEmpty())
        return false;
    QVariantList entries;
    for (const auto& item : list)
        entries.append(item->convertToDictionary());
    return platform::plist::writeFile(mediaListCachePath(), entries);
}

QList<PostMediaItemPtr> PostMediaOperation::restoreMediaListFromFile()
{
    // An unreadable or missing file gives an empty list, not an error.
    QList<PostMediaItemPtr> list;
    const auto value = platform::plist::readFile(mediaListCachePath());
    if (!value)
        return list;
    for (const QVariant& entry : value->toList()) {
        if (entry.typeId() != QMetaType::QVariantMap)
            continue;
        // Made without a passport, so the cached records carry no time or signature. The local
        // path and part address are not in the file either; updateWithDictionary looks them up
        // afresh by vid.
        auto item = std::make_shared<PostMediaItem>();
        item->updateWithDictionary(entry.toMap());
        list.append(item);
    }
    return list;
}

// ---------------------------------------------------------------- change

void PostMediaOperation::changePostMeidaInfoWithPostMediaItem(const PostMediaItemPtr& item)
{
    if (!item)
        return;
    auto request =
        NimbFormDataRequest::requestWithURL(QUrl(UploadServiceSupport::endpointAddress(QStringLiteral("videinfo.jhtml"))));
    // Set before the values are added, as the title and introduction may hold Chinese text that is
    // sent in this encoding.
    request->setStringEncodingName("GB18030");
    // addPostValue takes the value first and the field name second: this line sends m=updateInfo.
    request->addPostValue(QStringLiteral("updateInfo"), QStringLiteral("m"));
    request->addPostValue(QStringLiteral("xml"), QStringLiteral("outType"));
    request->addPostValue(item->vid, QStringLiteral("id"));
    request->addPostValue(item->name, QStringLiteral("title"));
    request->addPostValue(item->categoryID, QStringLiteral("categoriesId"));
    request->addPostValue(item->description, QStringLiteral("introduction"));
    request->addPostValue(QString::number(item->privacyLevel), QStringLiteral("plevel"));
    // Level 2 is the password level; for the others a password left in the record is not sent.
    if (item->privacyLevel == 2)
        request->addPostValue(item->password, QStringLiteral("passwd"));
    request->addPostValue(ConfigurationCenter::sharedCenter().from(), QStringLiteral("uploadFrom"));
    // Time, signature and passport belong together: the signature was made from the other two when
    // the record was loaded, so none of them may be renewed alone.
    request->addPostValue(item->time, QStringLiteral("t"));
    request->addPostValue(item->sigMD5, QStringLiteral("sig"));
    request->addPostValue(item->passport, QStringLiteral("passport"));
    request->setDidFinishSelector(static_cast<NimbRequestSelector>(&PostMediaOperation::changeMediaInfoRequestFinish));
    request->setDidFailSelector(static_cast<NimbRequestSelector>(&PostMediaOperation::changeMediaInfoRequestFailed));
    // A newer change replaces one still under way, whose answer then no longer reaches the engine.
    if (m_changeRequest)
        m_changeRequest->clearDelegatesAndCancel();
    m_changeRequest = request;
    sendManagementRequest(request);
}

void PostMediaOperation::changeMediaInfoRequestFinish(NimbHTTPRequest& request)
{
    releaseHeld(m_changeRequest, request);
    // The answer is passed on as raw text without testing it for success; judging it is left to
    // the delegate.
    if (auto* d = m_delegate.get())
        d->changeMediaFinish(request.responseString());
}

void PostMediaOperation::changeMediaInfoRequestFailed(NimbHTTPRequest& request)
{
    releaseHeld(m_changeRequest, request);
}

// ---------------------------------------------------------------- delete

void PostMediaOperation::deleteMeidaWithPostMediaItem(const PostMediaItemPtr& item)
{
    if (!item)
        return;
    // Both vids are tested for being empty first, since an empty text converts to 0 and two
    // records without a vid would otherwise count as the same video.
    if (m_postItem && !item->vid.isEmpty() && !m_postItem->vid.isEmpty()
        && item->vid.toLongLong() == m_postItem->vid.toLongLong()) {
        // Deleting the video now being uploaded stops its parts before the service is asked. The
        // new generation makes a batch still being read, or a late part answer, count as stale,
        // and clearing m_resumeFrom keeps queueDidFinish from starting the parts again.
        m_postQueue->cancelAllOperations();
        ++m_batchGeneration;
        m_resumeFrom.reset();
    }
    m_deleteItem = item;
    auto request =
        NimbFormDataRequest::requestWithURL(QUrl(UploadServiceSupport::endpointAddress(QStringLiteral("videinfo.jhtml"))));
    request->addPostValue(QStringLiteral("delete"), QStringLiteral("m"));
    request->addPostValue(item->vid, QStringLiteral("id"));
    // A record without a user id of its own is deleted in the name of the current user.
    request->addPostValue(item->userid.isEmpty() ? manageCurrentUid() : item->userid, QStringLiteral("userId"));
    request->addPostValue(item->passport, QStringLiteral("passport"));
    request->addPostValue(item->time, QStringLiteral("t"));
    request->addPostValue(item->sigMD5, QStringLiteral("sig"));
    // The vid and status travel with the request, so the answer is matched to the values at the
    // time of asking even if the record changes meanwhile.
    request->setUserInfo({{QStringLiteral("vid"), item->vid}, {QStringLiteral("status"), item->videoStatus}});
    request->setDidFinishSelector(static_cast<NimbRequestSelector>(&PostMediaOperation::deleteMediaRequestFinish));
    request->setDidFailSelector(static_cast<NimbRequestSelector>(&PostMediaOperation::deleteMediaRequestFailed));
    if (m_deleteRequest)
        m_deleteRequest->clearDelegatesAndCancel();
    m_deleteRequest = request;
    sendManagementRequest(request);
}

// Reports the deletion with a fresh record that holds the vid and media path, plus the earlier
// status on success. When the deleted video had been uploading, the next upload is started
// afterwards.
void PostMediaOperation::deleteMediaRequestFinish(NimbHTTPRequest& request)
{
    releaseHeld(m_deleteRequest, request);
    const QString vid = request.userInfo().value(QStringLiteral("vid")).toString();
    const QString status = request.userInfo().value(QStringLiteral("status")).toString();
    auto result = std::make_shared<PostMediaItem>(m_passport);
    result->vid = vid;
    // Looked up before the delegate is called, while the stored record can still be found by its
    // vid.
    result->mediaPath = PostFileManager::getMediaPathWithVid(vid);
    // Here status is the service's answer, with 1 for success; the status taken from the user info
    // above is the upload status of the deleted video.
    const int answer = manageJson(request).toMap().value(QStringLiteral("status")).toInt();
    if (answer != 1) {
        if (auto* d = m_delegate.get())
            d->deleteMediaRequestFailed(result);
        return;
    }
    result->videoStatus = status;
    if (auto* d = m_delegate.get())
        d->deleteMediaRequestFinish(result);
    // Status "0" is an upload in progress, so its end makes room for the next one; "1" (stopped)
    // and "2" (waiting) start nothing. An empty status also converts to 0. The delay is bound to
    // guard(), whose pending calls the destructor cancels.
    if (status.toInt() == 0)
        platform::performAfterDelay(guard(), kManageNextUploadDelay, [this] { startPostMedia(); });
}

void PostMediaOperation::deleteMediaRequestFailed(NimbHTTPRequest& request)
{
    // A cancelled deletion, such as one replaced by a newer request, is not reported.
    if (releaseHeld(m_deleteRequest, request))
        return;
    // Same kind of record as for a refused deletion, so the delegate can handle both failures
    // alike; videoStatus stays unset in both.
    auto result = std::make_shared<PostMediaItem>(m_passport);
    result->vid = request.userInfo().value(QStringLiteral("vid")).toString();
    result->mediaPath = PostFileManager::getMediaPathWithVid(result->vid);
    if (auto* d = m_delegate.get())
        d->deleteMediaRequestFailed(result);
}

// ---------------------------------------------------------------- categories

void PostMediaOperation::getCategoryList()
{
    // Asking again drops the earlier request, so at most one category answer is delivered.
    if (m_categoryRequest)
        m_categoryRequest->clearDelegatesAndCancel();
    m_categoryRequest = NimbHTTPRequest::requestWithURL(
        QUrl(UploadServiceSupport::endpointAddress(QStringLiteral("videinfo.jhtml")) + QStringLiteral("?m=mcat")));
    m_categoryRequest->setDidFinishSelector(
        static_cast<NimbRequestSelector>(&PostMediaOperation::getCategoryListRequestFinish));
    m_categoryRequest->setDidFailSelector(
        static_cast<NimbRequestSelector>(&PostMediaOperation::getCategoryListRequestFailed));
    sendManagementRequest(m_categoryRequest);
}

void PostMediaOperation::getCategoryListRequestFinish(NimbHTTPRequest& request)
{
    releaseHeld(m_categoryRequest, request);
    const QVariant answer = manageJson(request);
    // The categories come as a bare JSON array, without the status and data wrapping of the video
    // list. Any other answer, an unreadable one included, is dropped without calling the delegate.
    if (answer.typeId() != QMetaType::QVariantList)
        return;
    if (auto* d = m_delegate.get())
        d->getCategoryListRequestFinish(answer.toList());
}

void PostMediaOperation::getCategoryListRequestFailed(NimbHTTPRequest& request)
{
    releaseHeld(m_categoryRequest, request);
}
