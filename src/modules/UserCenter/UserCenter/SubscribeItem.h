#pragma once
// One subscribed album: an album whose information comes from an entry of
// the service's subscription list, with the subscription's id and the new
// videos the service reports for it. It has news when it holds new videos
// and an update count above 0.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include <QVariantList>
#include <QVariantMap>

#include <memory>

class SubscribeItem;
using SubscribeItemPtr = std::shared_ptr<SubscribeItem>;

class SubscribeItem : public VideoAlbum {
public:
    // From a subscription entry ("albumId", "catId", "totalSets", "lastOrder",
    // "albumName", "imageUrl", "imageVerUrl", "update", "id", "videoDetail"),
    // or from the dictionary convertToDictionary made.
    explicit SubscribeItem(const QVariantMap& entry);
    static SubscribeItemPtr initWithDictionary(const QVariantMap& entry)
    {
        return std::make_shared<SubscribeItem>(entry);
    }

    QVariantMap convertToDictionary() const;
    bool isSubscribeVideoItemUpdated() const;
    // Drops the new videos and sets the update count to 0.
    void clearSubscribeUpdateState();

    int subscribeId() const { return m_subscribeId; }
    // The new videos as the service describes them; empty when there are none.
    const QVariantList& updateVideosData() const { return m_updateVideosData; }

private:
    int m_subscribeId = 0;
    QVariantList m_updateVideosData;
};

Q_DECLARE_METATYPE(SubscribeItemPtr)
