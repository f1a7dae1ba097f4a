/*
 * Requests a ranking list and turns its records into albums. The video type takes two ways through
 * the code: the validate function makes the address words from it, and the parse function writes
 * it into each record as the category. Both readings come from the item's videoTypeID, and no
 * state is shared between requests.
 */
#include "modules/DataCenter/DataCenter/DataCenter+RankVideoExtend.h"

#include "modules/DataCenter/DataCenter/SupportManager/EndpointSupport.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/ArtistItem.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

using namespace EndpointSupport;
using namespace Shortcuts;

namespace RankVideoExtend {

int requestRankVideosByVideoType(DataCenter& dc, int videoType, int rankType)
{
    auto item = std::make_shared<RankVideoRequestItem>();
    item->videoTypeID = QString::number(videoType);
    item->rankType = rankType;
    return requestRankVideosWithRequestItem(dc, item);
}

int requestRankVideosWithRequestItem(DataCenter& dc, const std::shared_ptr<RankVideoRequestItem>& item)
{
    if (!item)
        return 0;
    // Read before sending and captured by value, so the parse keeps this number even if the item
    // is changed or reused while the request is under way.
    const int videoType = int(integerValue(item->videoTypeID));
    return dc.sendRequestWithRequestItem(item, validateRankVideosRequest,
                                         [videoType](DataParser& parser, const QString& text) {
                                             return parseRankVideosDataForVideoAlbum(parser, text, videoType);
                                         });
}

bool validateRankVideosRequest(DataCenter&, RequestItem& item)
{
    item.setDefaultResponseSettingWithNotifyName(QString::fromLatin1(kNotificationDidGetRankVideos), {}, {});
    const auto* rank = dynamic_cast<RankVideoRequestItem*>(&item);
    if (!rank)
        return false;
    QString typeWord, listWord;
    // The type selects both the list's name and its length word: type 16 with rankType 1 gives the
    // path /animation/top50/views/daily.json. A new type needs its case here, as the default
    // refuses the request.
    switch (integerValue(rank->videoTypeID)) {
    case 1: typeWord = QStringLiteral("movie"), listWord = QStringLiteral("top"); break;
    case 2: typeWord = QStringLiteral("teleplay"), listWord = QStringLiteral("top"); break;
    case 16: typeWord = QStringLiteral("animation"), listWord = QStringLiteral("top50"); break;
    default: return false;
    }
    static const char* const periods[] = {"all", "daily", "weekly", "monthly"};
    // The rankType is the index into the four periods, so this check must come before the array is
    // read.
    if (rank->rankType < 0 || rank->rankType > 3)
        return false;
    const auto& c = config();
    setFilledURL(item, QStringLiteral("%@/%@/%@/views/%@.json?api_key=%@&plat=%@&sver=%@&partner=%@"),
                 c.openAPIUrlBase(),
                 {typeWord, listWord, QString::fromLatin1(periods[rank->rankType]), c.getOpenApiKey(), c.plat(),
                  c.appVersion(), c.partnerID()});
    return true;
}

QVariant parseRankVideosDataForVideoAlbum(DataParser&, const QString& text, int videoType)
{
    const auto answer = answerWithStatus(text, 200);
    const QVariant data = answer ? answer->value(QStringLiteral("data")) : QVariant();
    // An answer without a video array gives an invalid QVariant, whereas an empty array gives an
    // empty list; a receiver can tell failure from no results.
    if (!isDictionary(data) || !isArray(data.toMap().value(QStringLiteral("videos"))))
        return QVariant();
    QVariantList albums;
    for (const QVariant& element : data.toMap().value(QStringLiteral("videos")).toList()) {
        const auto record = CategoryVideoDataAdapter::dataFromRankVideoData(element);
        if (!record || record->isEmpty())
            continue;
        QVariantMap withCategory = *record;
        // The category has to be in the record before the album is built from it. insert replaces
        // a "cid" the record may already have.
        withCategory.insert(QStringLiteral("cid"), videoType);
        if (auto album = VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(withCategory))
            albums.append(QVariant::fromValue(album));
    }
    return albums;
}

} // namespace RankVideoExtend
