/*
 * Builds a subscribed album from a map and writes it back under the same keys. The album's own
 * values go into a VideoAlbumInfo that is handed to the VideoAlbum base, while the subscription id
 * and the new videos stay in this class. The update state is therefore split between albumInfo and
 * m_updateVideosData, and the methods that test or clear it must look at both.
 */
#include "modules/UserCenter/UserCenter/SubscribeItem.h"

#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

namespace {

VideoAlbumInfoPtr subscribeAlbumInfo(const QVariantMap& entry)
{
    auto info = std::make_shared<VideoAlbumInfo>();
    // The type is fixed here and not read from the entry, so convertToDictionary need not write
    // it: rebuilding from its map sets 1 again.
    info->albumType = 1;
    info->aid = int(Shortcuts::integerForKey(entry, QStringLiteral("albumId")));
    info->cid = int(Shortcuts::integerForKey(entry, QStringLiteral("catId")));
    info->videoTotalCount = int(Shortcuts::integerForKey(entry, QStringLiteral("totalSets")));
    info->videoUpdateCount = int(Shortcuts::integerForKey(entry, QStringLiteral("lastOrder")));
    info->albumTitle = Shortcuts::stringForKey(entry, QStringLiteral("albumName"));
    info->bigHorImageUrl = Shortcuts::stringForKey(entry, QStringLiteral("imageUrl"));
    info->bigVerImageUrl = Shortcuts::stringForKey(entry, QStringLiteral("imageVerUrl"));
    info->updateTime = Shortcuts::stringForKey(entry, QStringLiteral("update"));
    return info;
}

// Leaves out a null text instead of storing it; an empty text that is not null is kept.
void subscribeSetText(QVariantMap& map, const char* key, const QString& value)
{
    if (!value.isNull())
        map.insert(QString::fromLatin1(key), value);
}

} // namespace

// The base receives its album information first; the body then adds the two values that
// VideoAlbumInfo is not given.
SubscribeItem::SubscribeItem(const QVariantMap& entry) : VideoAlbum(subscribeAlbumInfo(entry))
{
    m_subscribeId = int(Shortcuts::integerForKey(entry, QStringLiteral("id")));
    m_updateVideosData = Shortcuts::arrayForKey(entry, QStringLiteral("videoDetail"));
}

QVariantMap SubscribeItem::convertToDictionary() const
{
    QVariantMap d{{QStringLiteral("id"), m_subscribeId},
                  {QStringLiteral("albumId"), albumInfo->aid},
                  {QStringLiteral("catId"), albumInfo->cid},
                  {QStringLiteral("totalSets"), albumInfo->videoTotalCount},
                  {QStringLiteral("lastOrder"), albumInfo->videoUpdateCount}};
    subscribeSetText(d, "albumName", albumInfo->albumTitle);
    subscribeSetText(d, "imageUrl", albumInfo->bigHorImageUrl);
    subscribeSetText(d, "imageVerUrl", albumInfo->bigVerImageUrl);
    subscribeSetText(d, "update", albumInfo->updateTime);
    // Without new videos the key is left out, so a cleared item writes "lastOrder" 0 and no
    // "videoDetail".
    if (!m_updateVideosData.isEmpty())
        d.insert(QStringLiteral("videoDetail"), m_updateVideosData);
    return d;
}

bool SubscribeItem::isSubscribeVideoItemUpdated() const
{
    // Neither half is enough: a "lastOrder" of 12 with an empty "videoDetail" is no news.
    return !m_updateVideosData.isEmpty() && albumInfo->videoUpdateCount > 0;
}

void SubscribeItem::clearSubscribeUpdateState()
{
    m_updateVideosData.clear();
    albumInfo->videoUpdateCount = 0;
}
