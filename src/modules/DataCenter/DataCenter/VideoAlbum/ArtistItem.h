#pragma once
// A person found by the exact search (an actor, a singer): the profile and
// the person's videos grouped by kind, each video an album.
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoAlbum.h"

#include <QMap>
#include <QMetaType>
#include <QString>
#include <QVariant>

#include <memory>

class ArtistItem {
public:
    ArtistItem() = default;
    // An empty item when the value is not a dictionary.
    explicit ArtistItem(const QVariant& dictionary);
    static std::shared_ptr<ArtistItem> initWithDictionary(const QVariant& dictionary)
    {
        return std::make_shared<ArtistItem>(dictionary);
    }

    // Profile values as the service gives them (texts, or whatever it sent).
    QVariant name;
    QVariant birthDay;
    QVariant photoUrl;
    QVariant nationality;
    QVariant profession;
    QVariant introduction;
    // Video kind ("movie", "tv", "music", "news", ...) → its albums.
    QMap<QString, VideoAlbumList> videoTypeAndListMap;
    const QMap<QString, VideoAlbumList>& videosMap() const { return videoTypeAndListMap; }

    // Fills the map from {kind: [album dictionaries]}. Anything but a
    // non-empty dictionary is a programming error (std::invalid_argument).
    void parseRelativeVideosData(const QVariant& data);
    // A copy of the dictionary with "cid" the kind's category id as text.
    static QVariantMap addVideoTypeWithStringType(const QString& kind, const QVariantMap& dicData);
    // Category id of a kind: "movie" 1, "tv" 2, "music" 24, "news" 25, else 0.
    static int categoryIDOfVideoType(const QString& kind);
    // A null album or kind is a programming error (std::invalid_argument).
    void addVideoAlbum(const VideoAlbumPtr& album, const QString& key);
    // Re-keys the four known kinds by their Chinese names (non-empty lists
    // only, other kinds dropped) when the map holds any of them.
    ArtistItem& changeAllKeysToChinese();
    static void setObject(const VideoAlbumList& list, const QString& key, QMap<QString, VideoAlbumList>& dictionary);
};

using ArtistItemPtr = std::shared_ptr<ArtistItem>;
Q_DECLARE_METATYPE(ArtistItemPtr)

// Rewrites other answers of the service into the key set of album records.
namespace CategoryVideoDataAdapter {

// A ranking entry as an album record; nothing when it is not a dictionary.
std::optional<QVariantMap> dataFromRankVideoData(const QVariant& data);
// {"vid": "id", "url_html5": "url"} of an outside site's play information.
std::optional<QVariantMap> dataFrom3rdPartVideoInfo(const QVariant& data);

} // namespace CategoryVideoDataAdapter
