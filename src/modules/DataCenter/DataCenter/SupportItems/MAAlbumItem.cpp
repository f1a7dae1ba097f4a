/*
 * Loads one picture over HTTP, keeps the decoded image and announces it. The item is its own
 * request's delegate, so a load ends in requestFinished, requestFailed or cancelLoad. picReqeust
 * doubles as the sign of a running load: each of these endings resets it, so a failed or cancelled
 * load can be started again, while a finished one is held back by the picture.
 */
#include "modules/DataCenter/DataCenter/SupportItems/MAAlbumItem.h"

#include "modules/DataCenter/DataManager/PermanentDataCache.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/NotificationCenter.h"

#include <cmath>

MAAlbumItem::MAAlbumItem(const QString& url)
{
    // Any other address leaves pictureURL empty, which turns loading and deleting into no-ops.
    if (url.startsWith(QLatin1String("http://")))
        pictureURL = QUrl(url);
}

MAAlbumItem::~MAAlbumItem()
{
    cancelLoad();
}

void MAAlbumItem::loadPictureWithPermanentDownload(bool permanent)
{
    if (!picture.isNull() || pictureURL.isEmpty() || picReqeust)
        return;
    picReqeust = NimbHTTPRequest::requestWithURL(pictureURL);
    picReqeust->setCachePolicy(NimbFallbackToCacheIfLoadFailsCachePolicy | NimbAskServerIfModifiedWhenStaleCachePolicy);
    picReqeust->setSecondsToCache(1800);
    picReqeust->setNumberOfTimesToRetryOnTimeout(3);
    // Selects the same store that deletePicture removes from; it must be set before the request
    // starts.
    if (permanent) {
        picReqeust->setDownloadCache(&PermanentDataCache::sharedCache());
        picReqeust->setCacheStoragePolicy(NimbCachePermanentlyCacheStoragePolicy);
    }
    picReqeust->setDelegate(this);
    picReqeust->startAsynchronous();
}

void MAAlbumItem::requestFinished(NimbHTTPRequest& request)
{
    const QImage image = QImage::fromData(request.responseData());
    // Bytes that do not decode count as a failed load, so no notification is posted.
    if (image.isNull()) {
        requestFailed(request);
        return;
    }
    picture = image;
    imagePrepared = true;
    picReqeust.reset();
    // Queued after the fields are set, so observers are not called from inside the request's
    // callback.
    platform::mainthread::async(guard().ref(), [this] { postNotification(); });
}

void MAAlbumItem::requestFailed(NimbHTTPRequest&)
{
    picReqeust.reset();
}

void MAAlbumItem::postNotification()
{
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(MAAlbumItemLoadImageDidFinishNotification), this);
}

void MAAlbumItem::cancelLoad()
{
    if (!picReqeust)
        return;
    // The delegate is cleared before the reference is dropped, so the request does not call back
    // into an item being destroyed.
    picReqeust->clearDelegatesAndCancel();
    picReqeust.reset();
}

void MAAlbumItem::deletePicture()
{
    if (pictureURL.isEmpty())
        return;
    PermanentDataCache::sharedCache().removeCachedDataForURL(pictureURL);
}

namespace MAUtil {

QTransform layerTransformForScale(double scale, const QRectF& frame)
{
    // Halves round away from zero: a width of 101 gives 51.
    const double hw = std::round(frame.width() / 2);
    const double hh = std::round(frame.height() / 2);
    return QTransform(scale, 0, 0, scale, scale * hw - hw, hh - scale * hh);
}

} // namespace MAUtil
