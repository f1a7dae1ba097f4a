/*
 * Holds the state of one album, or of a single video treated as an album, and loads its
 * information, single videos, figures and recommendations. A load puts the caller's callback in a
 * waiter list, then either answers from held data in a later main-thread pass or sends a request.
 * The answer method updates the records and calls the matching notify method, which sets the
 * status, takes the waiters out and passes them on with the observer method to call. Requests need
 * an album that is held by a shared pointer. The capability checks judge by whichever record is at
 * hand, the album information first.
 */
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include "modules/DataCenter/DataCenter/DataCenter+CategoryVideoExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbumServices.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/MainThread.h"

#include <utility>

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace {

double playURLsExpiringTimeInterval()
{
    return ConfigurationCenter::sharedCenter().playURLsExpiringTimeInterval();
}

} // namespace

// ------------------------------------------------------------------ creation

VideoAlbum::VideoAlbum() = default;

VideoAlbum::VideoAlbum(const VideoAlbumInfoPtr& info)
{
    // Assigned before isSingleVideoAlbum() is asked below, because that check reads albumInfo.
    albumInfo = info;
    aid = info ? info->aid : 0;
    singleVid = (info && isSingleVideoAlbum()) ? info->vid : 0;
}

// The album id is not taken from the video here. loadAlbumInfoForced falls back on the video's
// aid, and videoItemAnswered fills it in later.
VideoAlbum::VideoAlbum(const VideoItemPtr& item)
{
    singleVid = item ? item->vid : 0;
    singleVideoItem = item;
}

VideoAlbum::~VideoAlbum()
{
    // Comes first, so that work queued by later() for an album without a shared owner is dropped
    // and does not run on a dead object.
    m_guard.invalidate();
    if (m_loader) {
        // The loader must not reach back into an album that is going away.
        m_loader->videoAlbum = nullptr;
        m_loader->delegate = nullptr;
        m_loader.reset();
    }
    // The memory warning observer captures a bare pointer to this album, so the subscription must
    // end with it.
    m_memoryWarningToken.reset();
    if (m_owner)
        DataCenter::sharedCenter().cancelDataRequest(*m_owner);
}

VideoAlbumPtr VideoAlbum::videoAlbumWithAid(int aid)
{
    auto album = std::make_shared<VideoAlbum>();
    album->aid = aid;
    return album;
}

VideoAlbumPtr VideoAlbum::videoAlbumWithAid(int aid, int singleVid)
{
    auto album = videoAlbumWithAid(aid);
    album->singleVid = singleVid;
    return album;
}

VideoAlbumPtr VideoAlbum::videoAlbumWithSingleVid(int vid)
{
    return videoAlbumWithAid(0, vid);
}

VideoAlbumPtr VideoAlbum::videoAlbumWithAidCid(int aid, int cid)
{
    auto album = videoAlbumWithAid(aid);
    album->m_cid = cid;
    return album;
}

VideoAlbumPtr VideoAlbum::videoAlbumWithAid(int aid, int singleVid, int cid)
{
    auto album = videoAlbumWithAid(aid, singleVid);
    album->m_cid = cid;
    return album;
}

VideoAlbumPtr VideoAlbum::videoAlbumWithSingleVidCid(int vid, int cid)
{
    return videoAlbumWithAid(0, vid, cid);
}

VideoAlbumPtr VideoAlbum::videoAlbumWithAlbumInfo(const VideoAlbumInfoPtr& info)
{
    return std::make_shared<VideoAlbum>(info);
}

VideoAlbumPtr VideoAlbum::videoAlbumWithSingleVideoItem(const VideoItemPtr& item)
{
    return std::make_shared<VideoAlbum>(item);
}

// Chooses between the two forms a dictionary can have. A nonzero type or a nonzero sid means an
// album, so a sid of 12 alone is enough, while a vid with neither gives a single video. An empty
// dictionary takes the album path and gives an album without information.
VideoAlbumPtr VideoAlbum::videoAlbumWithJSONDictionary(const QVariantMap& dict)
{
    const bool albumForm = dict.isEmpty() || (dict.contains(u"type"_s) && integerForKey(dict, u"type"_s) != 0)
                           || integerForKey(dict, u"sid"_s) != 0;
    return albumForm ? videoAlbumWithAlbumInfoJSONDictionary(dict) : videoAlbumWithSingleVideoItemJSONDictionary(dict);
}

// An empty dictionary still returns an album, just one whose albumInfo is null.
VideoAlbumPtr VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(const QVariantMap& dict)
{
    return videoAlbumWithAlbumInfo(dict.isEmpty() ? nullptr : std::make_shared<VideoAlbumInfo>(dict));
}

VideoAlbumPtr VideoAlbum::videoAlbumWithSingleVideoItemJSONDictionary(const QVariantMap& dict)
{
    return videoAlbumWithSingleVideoItem(dict.isEmpty() ? nullptr : std::make_shared<VideoItem>(dict));
}

// ------------------------------------------------------------------ identity

int VideoAlbum::cid() const
{
    // An id given at creation wins over the album information, and that wins over the single
    // video. Each source must be above 0 to count, and 0 is returned when none does.
    if (m_cid > 0)
        return m_cid;
    if (albumInfo && albumInfo->cid > 0)
        return albumInfo->cid;
    if (isSingleVideoAlbum() && singleVideoItem && singleVideoItem->cid > 0)
        return singleVideoItem->cid;
    return 0;
}

QString VideoAlbum::cateCode() const
{
    // Once album information exists it decides alone: if its code is empty, the single video's
    // code is not tried.
    if (albumInfo)
        return albumInfo->cateCode.isEmpty() ? QString(u""_s) : albumInfo->cateCode;
    if (singleVideoItem && !singleVideoItem->cateCode.isEmpty())
        return singleVideoItem->cateCode;
    return u""_s;
}

// One album id above 0 from any of the three sources is enough.
bool VideoAlbum::isValidVideoAlbum() const
{
    return aid > 0 || (albumInfo && albumInfo->aid > 0) || (singleVideoItem && singleVideoItem->aid > 0);
}

// Any one sign is enough: a single video id, a record of that video, or album information that
// says so.
bool VideoAlbum::isSingleVideoAlbum() const
{
    return singleVid > 0 || singleVideoItem || (albumInfo && albumInfo->isSingleVideo());
}

// Combines the two checks into one number: 1 for an album, 2 for a single video with an album id,
// 3 for a single video without one, and 0 for neither.
int VideoAlbum::videoAlbumType() const
{
    const bool valid = isValidVideoAlbum();
    const bool single = isSingleVideoAlbum();
    if (valid)
        return single ? 2 : 1;
    return single ? 3 : 0;
}

// ------------------------------------------------------------------ observers

void VideoAlbum::addObserver(VideoAlbumObserver* observer)
{
    m_observers.addObserver(observer);
}

void VideoAlbum::removeObserver(VideoAlbumObserver* observer)
{
    m_observers.removeObserver(observer);
    // The observer that left may have been the last one claiming the page cache, so the question
    // is asked again, after the removal so that it no longer has a say.
    tryToClearVideoItems();
}

bool VideoAlbum::containsObserver(VideoAlbumObserver* observer) const
{
    return m_observers.containsObserver(observer);
}

// Visits the observers until the function returns false, which lets a caller stop at the first
// answer that settles its question.
void VideoAlbum::eachObserver(const std::function<bool(VideoAlbumObserver*)>& fn) const
{
    for (VideoAlbumObserver* observer : m_observers.observers())
        if (!fn(observer))
            return;
}

// ------------------------------------------------------------------ plumbing

void VideoAlbum::later(std::function<void(VideoAlbum&)> fn)
{
    // An album held by a shared pointer stays alive for the work; any other
    // album drops the work when it is gone.
    if (auto self = weak_from_this().lock()) {
        platform::mainthread::async([self, fn = std::move(fn)] { fn(*self); });
        return;
    }
    platform::mainthread::async(m_guard.ref(), [this, fn = std::move(fn)] { fn(*this); });
}

// Made at the first request and then reused, so the one cancel call in the destructor covers every
// request sent under it. shared_from_this throws if no shared pointer holds the album, so an album
// on the stack must not send requests.
RequestOwner VideoAlbum::requestOwner()
{
    if (!m_owner)
        m_owner = RequestOwner(shared_from_this());
    return *m_owner;
}

// Leads success and failure to the same answer method and tells them apart by the flag. The
// callbacks hold the album weakly, so a waiting request doesn't keep it alive through them and an
// answer that comes too late is dropped.
void VideoAlbum::routeTo(RequestItem& item, void (VideoAlbum::*answer)(const ResponseItemPtr&, bool))
{
    std::weak_ptr<VideoAlbum> weak = weak_from_this();
    item.setDelegateTarget(
        requestOwner(),
        [weak, answer](const ResponseItemPtr& r) {
            if (auto album = weak.lock())
                ((*album).*answer)(r, true);
        },
        [weak, answer](const ResponseItemPtr& r) {
            if (auto album = weak.lock())
                ((*album).*answer)(r, false);
        });
}

// ------------------------------------------------------------------ album information

void VideoAlbum::addAlbumInfoCallback(AlbumInfoCallback cb)
{
    m_albumInfoWaiters.add(std::move(cb));
}

// The callback is registered first, since a load that is already running will then answer it too.
// Forcing skips the held information but does not start a second request beside a running one.
void VideoAlbum::loadAlbumInfoForced(bool forced, AlbumInfoCallback cb)
{
    addAlbumInfoCallback(std::move(cb));
    if (m_albumInfoLoadStatus == VideoAlbumLoadStatusLoading)
        return;
    // Holding information is not enough; a load must also have ended well. Information handed over
    // at creation doesn't set that status, so it does not by itself stop the first load from
    // asking the service.
    if (!forced && albumInfo && m_albumInfoLoadStatus != VideoAlbumLoadStatusNone && m_albumInfoLoadStatus != VideoAlbumLoadStatusFailed) {
        notifyObserversLoadAlbumInfoSuccess(true, true);
        return;
    }
    m_albumInfoLoadStatus = VideoAlbumLoadStatusLoading;
    auto item = std::make_shared<VideoRequestItem>();
    routeTo(*item, &VideoAlbum::albumInfoAnswered);
    // An album made from a single video may have no id of its own yet, so the video's aid is used
    // when it has one.
    int id = aid;
    if (id < 1 && isSingleVideoAlbum() && singleVideoItem && singleVideoItem->aid > 0)
        id = singleVideoItem->aid;
    item->subjectID = QString::number(id);
    CategoryVideoExtend::requestCategoryVideoDetailWithRequestItem(DataCenter::sharedCenter(), item);
}

void VideoAlbum::albumInfoAnswered(const ResponseItemPtr& response, bool ok)
{
    const QVariant data = ok && response ? response->responseDictionary().value(u"data"_s) : QVariant();
    if (!isDictionary(data)) {
        notifyObserversLoadAlbumInfoSuccess(false);
        return;
    }
    // Existing information is updated in place, so that others holding the same pointer see the
    // new values.
    if (albumInfo)
        albumInfo->updateWithJSONDictionary(data.toMap());
    else
        albumInfo = std::make_shared<VideoAlbumInfo>(data.toMap());
    notifyObserversLoadAlbumInfoSuccess(albumInfo != nullptr);
}

void VideoAlbum::notifyObserversLoadAlbumInfoSuccess(bool success, bool deferred)
{
    if (deferred) {
        later([success](VideoAlbum& a) { a.notifyObserversLoadAlbumInfoSuccess(success); });
        return;
    }
    // The status is set before anyone is told, so a callback that asks again at once sees the
    // finished load and not a running one.
    m_albumInfoLoadStatus = success ? VideoAlbumLoadStatusLoaded : VideoAlbumLoadStatusFailed;
    tellLoadEnded(m_albumInfoWaiters.takeAll(), &VideoAlbumObserver::videoAlbumLoadAlbumInfo, albumInfo, success);
}

// ------------------------------------------------------------------ videos by id

int VideoAlbum::singleVideoItemLoadStatus() const
{
    return isSingleVideoAlbum() ? videoItemLoadStatusForVid(singleVid) : 0;
}

void VideoAlbum::loadSingleVideoItemForced(bool forced, VideoItemCallback cb)
{
    if (isSingleVideoAlbum()) {
        loadVideoItemWithVid(singleVid, forced, std::move(cb));
        return;
    }
    notifyObserversLoadVideoItem(nullptr, kVideoAlbumNotFound, false, true);
}

// Looks in the single video's slot and then through the cached pages. The flag leaves out the
// slot, which is how videoItemAnswered finds a separate record of the same video on a page.
VideoItemPtr VideoAlbum::videoItemWithVid(int vid, bool ignoreSingleVideoItem) const
{
    if (!ignoreSingleVideoItem && isSingleVideoAlbum() && singleVid == vid && singleVideoItem)
        return singleVideoItem;
    // Through the page accessors, so that albums keeping their pages
    // elsewhere (downloaded videos) are searched too.
    const auto indexes = availableVideoItemPageIndexes();
    if (!indexes)
        return nullptr;
    for (int index : *indexes)
        for (const auto& item : videoItemsOfPageIndex(index).value_or(VideoItemList()))
            if (item && item->vid == vid)
                return item;
    return nullptr;
}

// A status of 0 is kept as no entry at all, so the map holds just the videos with something to
// report.
void VideoAlbum::setVideoItemLoadStatus(int status, int vid)
{
    if (status == 0)
        clearVideoItemLoadStatusForVid(vid);
    else
        m_videoItemLoadStatusForVids.insert(vid, status);
}

void VideoAlbum::addVideoItemCallback(VideoItemCallback cb, int vid)
{
    m_videoItemWaitersForVids.add(vid, std::move(cb));
}

// Loads are tracked by video id, so different videos load side by side while repeated calls for
// one id share a request.
void VideoAlbum::loadVideoItemWithVid(int vid, bool forced, VideoItemCallback cb)
{
    addVideoItemCallback(std::move(cb), vid);
    const int status = videoItemLoadStatusForVid(vid);
    if (status == VideoAlbumLoadStatusLoading)
        return;
    if (!forced) {
        // A record found on a page doesn't count as loaded by itself; the status for this id must
        // say so as well.
        if (auto item = videoItemWithVid(vid); item && status != VideoAlbumLoadStatusNone && status != VideoAlbumLoadStatusFailed) {
            notifyObserversLoadVideoItem(item, vid, true, true);
            return;
        }
    }
    setVideoItemLoadStatus(VideoAlbumLoadStatusLoading, vid);
    auto item = std::make_shared<VideoRequestItem>();
    routeTo(*item, &VideoAlbum::videoItemAnswered);
    int type = cid();
    if (type == 0 && singleVideoItem)
        type = singleVideoItem->cid;
    item->videoID = QString::number(vid);
    item->videoTypeID = QString::number(type);
    CategoryVideoExtend::requestCategoryVideoItemByVidWithRequestItem(DataCenter::sharedCenter(), item);
}

void VideoAlbum::videoItemAnswered(const ResponseItemPtr& response, bool ok)
{
    // The id is read back from the request, as several videos may be loading at once and the
    // answer must reach the right waiters.
    const auto* request = response ? dynamic_cast<VideoRequestItem*>(response->requestItem.get()) : nullptr;
    const int vid = request ? int(integerValue(request->videoID)) : 0;
    if (!ok || !response->hasResponseDictionary()) {
        notifyObserversLoadVideoItem(nullptr, vid, false);
        return;
    }
    const QVariantMap dict = response->responseDictionary();
    const bool isTheSingleVideo = isSingleVideoAlbum() && vid == singleVid;
    // The page's own record is looked up first, without the single video's slot, because the two
    // can be different objects for the same video.
    VideoItemPtr item = videoItemWithVid(vid, true);
    // Only the single video's own answer may go into its slot; another
    // video's answer would overwrite the single video's record.
    if (!item && isTheSingleVideo)
        item = singleVideoItem;
    // Updating the record in place keeps the cached page and anyone else who holds it current.
    if (item) {
        item->updateWithJSONDictionary(dict);
    } else {
        item = std::make_shared<VideoItem>(dict);
        // The id that was asked for is set over whatever the answer holds, so that later lookups
        // by this id find the record.
        item->vid = vid;
    }
    // The answer also carries the album's video count. If the key is missing, the present value is
    // the default and stays.
    if (albumInfo)
        albumInfo->videoUpdateCount = int(integerForKey(dict, u"vcount"_s, albumInfo->videoUpdateCount));
    item->refreshTimestampWithExpiringTimeInterval(playURLsExpiringTimeInterval());
    if (isTheSingleVideo) {
        if (!singleVideoItem) {
            singleVideoItem = item;
        } else if (singleVideoItem != item) {
            // Here the page's record and the single video's record are separate objects. Both get
            // the new data, and the one in the slot is reported, so callers keep dealing with the
            // same object.
            singleVideoItem->updateWithJSONDictionary(dict);
            singleVideoItem->refreshTimestampWithExpiringTimeInterval(playURLsExpiringTimeInterval());
            item = singleVideoItem;
        }
        // An album created from a video id alone learns its album id here: with aid 0 and a video
        // whose aid is 500, it becomes 500.
        if (aid < 1)
            aid = singleVideoItem->aid;
    }
    notifyObserversLoadVideoItem(item, vid, item != nullptr);
}

void VideoAlbum::notifyObserversLoadVideoItem(const VideoItemPtr& given, int vid, bool success, bool deferred)
{
    if (deferred) {
        later([given, vid, success](VideoAlbum& a) { a.notifyObserversLoadVideoItem(given, vid, success); });
        return;
    }
    // The single video keeps its final status, which singleVideoItemLoadStatus reports. For other
    // videos the entry is removed, so the map doesn't grow with each video loaded.
    if (isSingleVideoAlbum() && vid == singleVid)
        setVideoItemLoadStatus(success ? VideoAlbumLoadStatusLoaded : VideoAlbumLoadStatusFailed, vid);
    else
        clearVideoItemLoadStatusForVid(vid);
    // After a failure nothing is given, so a record already held is passed on, with success still
    // false. Receivers should look at the flag and not just at the record.
    const VideoItemPtr item = given ? given : videoItemWithVid(vid);
    tellLoadEnded(m_videoItemWaitersForVids.take(vid), &VideoAlbumObserver::videoAlbumLoadVideoItem, item, vid, success);
}

// ------------------------------------------------------------------ figures

void VideoAlbum::addUsingDataCallback(UsingDataCallback cb)
{
    m_usingDataWaiters.add(std::move(cb));
}

void VideoAlbum::loadUsingDataForced(bool forced, UsingDataCallback cb)
{
    addUsingDataCallback(std::move(cb));
    if (m_usingDataLoadStatus == VideoAlbumLoadStatusLoading)
        return;
    // The request needs the cid from the album information, so without it the load ends as a
    // failure, told in a later pass.
    if (!albumInfo) {
        notifyObserversLoadUsingDataSuccess(false, true);
        return;
    }
    // Figures that are all zero count as not held, so an album that really has none is asked for
    // again on each call.
    const bool held = usingData.playCount != 0 || usingData.commentCount != 0 || usingData.score != 0;
    if (!forced && held && m_usingDataLoadStatus != VideoAlbumLoadStatusNone && m_usingDataLoadStatus != VideoAlbumLoadStatusFailed) {
        // Figures at hand answer on the next pass, so a caller's callback
        // is never left waiting for a load nobody starts.
        notifyObserversLoadUsingDataSuccess(true, true);
        return;
    }
    m_usingDataLoadStatus = VideoAlbumLoadStatusLoading;
    auto item = std::make_shared<RequestItem>();
    routeTo(*item, &VideoAlbum::usingDataAnswered);
    // The service is asked by a pair of cid and album id in one string, so cid 2 with aid 100
    // gives "2,100".
    item->userInfo = QVariantMap{
        {u"videoids"_s, QVariantList{u"%1,%2"_s.arg(albumInfo->cid).arg(aid)}}};
    CategoryVideoExtend::requestVideoUsingProductionDataWithRequestItem(DataCenter::sharedCenter(), item);
}

void VideoAlbum::usingDataAnswered(const ResponseItemPtr& response, bool ok)
{
    // One pair was asked for, so the first element is the one that matters. A failure, an empty
    // list and an element of another kind all end as a failed load.
    const QVariant first = ok && response ? firstObject(response->responseArray()) : QVariant();
    if (!isDictionary(first)) {
        notifyObserversLoadUsingDataSuccess(false);
        return;
    }
    const QVariantMap d = first.toMap();
    // A figure missing from the answer keeps its earlier value, which is passed as the default.
    usingData.playCount = int(integerForKey(d, u"playCount"_s, usingData.playCount));
    usingData.commentCount = int(integerForKey(d, u"commentCount"_s, usingData.commentCount));
    usingData.score = floatForKey(d, u"score"_s, usingData.score);
    notifyObserversLoadUsingDataSuccess(true);
}

void VideoAlbum::notifyObserversLoadUsingDataSuccess(bool success, bool deferred)
{
    if (deferred) {
        later([success](VideoAlbum& a) { a.notifyObserversLoadUsingDataSuccess(success); });
        return;
    }
    m_usingDataLoadStatus = success ? VideoAlbumLoadStatusLoaded : VideoAlbumLoadStatusFailed;
    tellLoadEnded(m_usingDataWaiters.takeAll(), &VideoAlbumObserver::videoAlbumLoadUsingData, usingData, success);
}

// ------------------------------------------------------------------ recommendations

void VideoAlbum::addRecommendVideoCallback(RecommendCallback cb, int vid)
{
    m_recommendWaitersForVids.add(vid, std::move(cb));
}

void VideoAlbum::loadRecommendWithVid(int vid, int pageSize, RecommendCallback cb)
{
    addRecommendVideoCallback(std::move(cb), vid);
    loadRecommendVideosForVid(vid, pageSize);
}

void VideoAlbum::loadRecommendVideosForVid(int vid, int pageSize)
{
    // Held recommendations are used just for the video they were loaded for, and an empty list
    // counts as none.
    if (recommendResultDict && !recommendResultDict->value(vid).isEmpty()) {
        notifyObserversLoadRecommendSuccess(true, vid, true);
        return;
    }
    auto& services = VideoAlbumServices::sharedServices();
    // With no requester set there is nobody to ask, so the waiters get a failure in a later pass
    // and are not left in the list.
    if (!services.hasRecommendedVideosRequester()) {
        notifyObserversLoadRecommendSuccess(false, vid, true);
        return;
    }
    auto item = std::make_shared<VideoRequestItem>();
    routeTo(*item, &VideoAlbum::recommendAnswered);
    item->videoTypeID = QString::number(cid());
    item->playID = QString::number(vid);
    item->size = QString::number(pageSize);
    services.requestRecommendedVideos(item);
}

void VideoAlbum::recommendAnswered(const ResponseItemPtr& response, bool ok)
{
    const auto* request = response ? dynamic_cast<VideoRequestItem*>(response->requestItem.get()) : nullptr;
    const int vid = request ? int(integerValue(request->playID)) : 0;
    VideoAlbumList albums;
    // The elements must already be albums wrapped in a QVariant. Anything else is skipped, and if
    // nothing remains the load counts as failed.
    if (ok && response)
        for (const QVariant& v : response->responseArray())
            if (auto album = v.value<VideoAlbumPtr>())
                albums.append(album);
    if (albums.isEmpty()) {
        notifyObserversLoadRecommendSuccess(false, vid);
        return;
    }
    // Replaces the whole map, so just the latest video's list is kept: after loading for 7 and
    // then for 9, a call for 7 sends a new request.
    recommendResultDict = QMap<int, VideoAlbumList>{{vid, albums}};
    notifyObserversLoadRecommendSuccess(true, vid);
}

void VideoAlbum::notifyObserversLoadRecommendSuccess(bool success, int vid, bool deferred)
{
    if (deferred) {
        later([success, vid](VideoAlbum& a) { a.notifyObserversLoadRecommendSuccess(success, vid); });
        return;
    }
    m_recommendLoadStatus = success ? VideoAlbumLoadStatusLoaded : VideoAlbumLoadStatusFailed;
    // A failure can still hand over an earlier list for the same video, since failing does not
    // clear the map.
    const VideoAlbumList albums = recommendResultDict ? recommendResultDict->value(vid) : VideoAlbumList();
    tellLoadEnded(m_recommendWaitersForVids.take(vid), &VideoAlbumObserver::videoAlbumLoadRecommendVideoItems, albums,
                  vid, success);
}

// ------------------------------------------------------------------ capabilities

VideoBaseInfoPtr VideoAlbum::anyVideoInfo() const
{
    // Album information comes before any video, so the checks below that use this judge the album
    // as a whole when they can.
    if (albumInfo)
        return albumInfo;
    return anyVideoItem();
}

VideoItemPtr VideoAlbum::anyVideoItem() const
{
    return singleVideoItem ? singleVideoItem : anyVideoItemExceptSingleVideoItem();
}

// Looks at the first cached page alone. If that page is empty the result is null, even when
// another page holds videos.
VideoItemPtr VideoAlbum::anyVideoItemExceptSingleVideoItem() const
{
    const auto indexes = availableVideoItemPageIndexes();
    if (!indexes || indexes->isEmpty())
        return nullptr;
    const auto page = videoItemsOfPageIndex(indexes->first());
    return page && !page->isEmpty() ? page->first() : nullptr;
}

// A total of 0 passes too, so an album whose total is not known counts as having several videos.
bool VideoAlbum::hasMultipleVideoItems() const
{
    return isValidVideoAlbum() && albumInfo && albumInfo->videoTotalCount != 1;
}

bool VideoAlbum::hasCopyRight() const
{
    const auto info = anyVideoInfo();
    return info && !info->mobileLimit;
}

bool VideoAlbum::hasOriginal() const
{
    const auto info = anyVideoInfo();
    // Tests a single bit, so a streamType of 12 passes and one of 7 does not.
    return info && (info->streamType & 8);
}

// Without any record the answer is no. An IP limit on the video matters just when the services
// report the present address as limited.
bool VideoAlbum::canBePlayed() const
{
    const auto info = anyVideoInfo();
    return info && info->isVidValid && (!info->isIPLimit || !VideoAlbumServices::sharedServices().isLimitedIP());
}

bool VideoAlbum::canBeDownLoaded() const
{
    const auto info = anyVideoInfo();
    return info && hasCopyRight() && info->isDownloadable && !info->fee
           && (!info->isIPLimit || !VideoAlbumServices::sharedServices().isLimitedIP());
}

// Offered while more videos are still to come. Cid 7 always qualifies, even without information.
// Cids 2, 8 and 16 need a known total above 1 and a count between: 12 of 24 qualifies, 24 of 24
// and 0 of 24 do not.
bool VideoAlbum::canBeSubscribed() const
{
    const int c = cid();
    if (c == 7)
        return true;
    if (c != 2 && c != 8 && c != 16)
        return false;
    if (!albumInfo || albumInfo->videoTotalCount <= 1)
        return false;
    const int n = videoItemsCount() != 0 ? videoItemsCount() : albumInfo->videoUpdateCount;
    return n > 0 && n < albumInfo->videoTotalCount;
}

// Returns a set of bits, 4 for medium, 2 for high and 1 for super, so medium with super gives 5.
// It judges by one sample video, preferably from a cached page and otherwise the single video, and
// returns 0 without either.
int VideoAlbum::availableDownloadQualities() const
{
    VideoItemPtr item = anyVideoItemExceptSingleVideoItem();
    if (!item)
        item = singleVideoItem;
    if (!item)
        return 0;
    int qualities = 0;
    if (!item->mediumM3u8UrlString.isEmpty())
        qualities |= 4;
    if (!item->highM3u8UrlString.isEmpty())
        qualities |= 2;
    if (!item->superM3u8UrlString.isEmpty())
        qualities |= 1;
    return qualities;
}
