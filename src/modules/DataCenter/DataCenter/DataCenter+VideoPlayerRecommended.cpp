/*
 * Fetches the videos recommended next to a given one from the open API's search address and turns
 * them into albums. The three request functions form a chain: the category form fills a new item
 * through the settings form, which passes it to the item form, and that one submits it together
 * with the validate and parse functions. Validation builds the address from the item and the
 * configuration; parsing reads the answer text and keeps no state between calls.
 */
#include "modules/DataCenter/DataCenter/DataCenter+VideoPlayerRecommended.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace EndpointSupport;
using namespace Shortcuts;

namespace VideoPlayerRecommended {

int requestRecommendedVideosWithCategoryID(DataCenter& dc, const QString& categoryID, const QString& videoID,
                                           const QString& pageSize)
{
    // The lambda can capture the arguments by reference because the callback runs before this call
    // returns.
    return requestRecommendedVideosWithSettingsCallback(dc, [&](VideoRequestItem& item) {
        item.videoTypeID = categoryID;
        item.playID = videoID;
        item.size = pageSize;
    });
}

int requestRecommendedVideosWithSettingsCallback(DataCenter& dc,
                                                 const std::function<void(VideoRequestItem&)>& settings)
{
    auto item = std::make_shared<VideoRequestItem>();
    if (settings)
        settings(*item);
    return requestRecommendedVideosWithRequestItem(dc, item);
}

int requestRecommendedVideosWithRequestItem(DataCenter& dc, const std::shared_ptr<VideoRequestItem>& item)
{
    return dc.sendRequestWithRequestItem(item, validateRecommendedVideosRequest, parseRecommendedVideoData);
}

bool validateRecommendedVideosRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(
        QString::fromLatin1(kDataCenterRecommendedVideosNotificationRequestCompleted), {}, {});
    // An item of another type is still sent, with cid and vid left empty; the page size comes from
    // the base item.
    const auto* video = dynamic_cast<VideoRequestItem*>(&item);
    const auto& c = config();
    setFilledURL(item,
                 QStringLiteral("%@/search2/recommend.json?api_key=%@&sver=%@&plat=%@&partner=%@&cid=%@&pageNum=1"
                                "&pageSize=%@&vid=%@"),
                 c.openAPIUrlBase(),
                 {c.getOpenApiKey(), c.appVersion(), c.plat(), c.partnerID(), video ? video->videoTypeID : QString(),
                  item.size, video ? video->playID : QString()});
    return true;
}

QVariant parseRecommendedVideoData(DataParser&, const QString& text)
{
    if (text.isNull())
        return QVariant();
    const auto answer = answerWithStatus(text, 200);
    // A refused answer and one without videos both leave a value that fails the array check below,
    // so they end the same way.
    const QVariant videos = answer ? dictionaryForKey(*answer, QStringLiteral("data")).value(QStringLiteral("videos"))
                                   : QVariant();
    if (!isArray(videos))
        return QVariant();
    QVariantList albums;
    // Elements that are no dictionary or give no album are skipped, so the list can be shorter
    // than the answer's.
    for (const QVariant& element : videos.toList())
        if (isDictionary(element))
            if (auto album = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(element.toMap()))
                albums.append(QVariant::fromValue(album));
    return albums.isEmpty() ? QVariant() : QVariant(albums);
}

} // namespace VideoPlayerRecommended
