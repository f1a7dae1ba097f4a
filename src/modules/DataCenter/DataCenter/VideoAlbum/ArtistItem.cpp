#include "modules/DataCenter/DataCenter/VideoAlbum/ArtistItem.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <stdexcept>

using namespace Shortcuts;

namespace {

const QString S(const char* text)
{
    return QString::fromUtf8(text);
}

} // namespace

ArtistItem::ArtistItem(const QVariant& dictionary)
{
    if (!isDictionary(dictionary))
        return;
    const QVariantMap d = dictionary.toMap();
    name = d.value(S("name"));
    birthDay = d.value(S("birth"));
    photoUrl = d.value(S("image"));
    nationality = d.value(S("nation"));
    profession = d.value(S("professional"));
    introduction = d.value(S("desc"));
    const QVariant related = d.value(S("relate_videos"));
    if (isDictionary(related) && !related.toMap().isEmpty())
        parseRelativeVideosData(related);
}

int ArtistItem::categoryIDOfVideoType(const QString& kind)
{
    if (kind == QLatin1String("movie"))
        return 1;
    if (kind == QLatin1String("tv"))
        return 2;
    if (kind == QLatin1String("music"))
        return 24;
    if (kind == QLatin1String("news"))
        return 25;
    return 0;
}

QVariantMap ArtistItem::addVideoTypeWithStringType(const QString& kind, const QVariantMap& dicData)
{
    QVariantMap copy = dicData;
    copy.insert(S("cid"), QString::number(kind.isNull() ? 0 : categoryIDOfVideoType(kind)));
    return copy;
}

void ArtistItem::parseRelativeVideosData(const QVariant& data)
{
    if (!isDictionary(data))
        throw std::invalid_argument("Data format error");
    const QVariantMap kinds = data.toMap();
    if (kinds.isEmpty())
        throw std::invalid_argument("Data count error");
    for (auto it = kinds.cbegin(); it != kinds.cend(); ++it) {
        if (!isArray(it.value()))
            continue;
        for (const QVariant& element : it.value().toList()) {
            if (!isDictionary(element))
                continue;
            const auto album =
                VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(addVideoTypeWithStringType(it.key(), element.toMap()));
            if (album)
                addVideoAlbum(album, it.key());
        }
    }
}

void ArtistItem::addVideoAlbum(const VideoAlbumPtr& album, const QString& key)
{
    if (!album)
        throw std::invalid_argument("video error");
    if (key.isNull())
        throw std::invalid_argument("key error");
    videoTypeAndListMap[key].append(album);
}

void ArtistItem::setObject(const VideoAlbumList& list, const QString& key, QMap<QString, VideoAlbumList>& dictionary)
{
    if (!list.isEmpty())
        dictionary.insert(key, list);
}

ArtistItem& ArtistItem::changeAllKeysToChinese()
{
    static const std::pair<const char*, const char*> names[] = {
        {"movie", "电影"}, {"tv", "电视剧"}, {"news", "新闻"}, {"music", "音乐"}};
    bool known = false;
    for (const auto& [kind, chinese] : names)
        known = known || videoTypeAndListMap.contains(S(kind));
    if (!known)
        return *this;
    QMap<QString, VideoAlbumList> renamed;
    for (const auto& [kind, chinese] : names)
        setObject(videoTypeAndListMap.value(S(kind)), S(chinese), renamed);
    videoTypeAndListMap = renamed;
    return *this;
}

namespace CategoryVideoDataAdapter {

std::optional<QVariantMap> dataFromRankVideoData(const QVariant& data)
{
    if (!isDictionary(data))
        return std::nullopt;
    static const std::pair<const char*, const char*> keys[] = {
        {"vid", "vid"},
        {"sid", "sid"},
        {"tv_source", "tv_source"},
        {"tv_set_total", "totalSet"},
        {"tv_score", "tv_score"},
        {"tv_desc", "tv_desc"},
        {"actor", "actor"},
        {"main_actor", "main_actor"},
        {"area", "area"},
        {"tv_name", "tv_name"},
        {"pid", "pid"},
        {"director", "director"},
        {"tv_set_now", "vcount"},
        {"tv_count", "tv_play_count"},
        {"tv_year", "tv_year"},
        {"tv_desc", "sub_title"},
        {"ver_small_pic", "ver_small_pic"},
        {"hor_big_pic", "hor_big_pic"},
        {"ver_big_pic", "ver_big_pic"},
    };
    const QVariantMap entry = data.toMap();
    QVariantMap record;
    for (const auto& [from, to] : keys)
        if (entry.contains(S(from)))
            record.insert(S(to), entry.value(S(from)));
    const QVariant cats = entry.value(S("tv_cont_cats"));
    if (isArray(cats)) {
        const QVariantList list = cats.toList();
        QString joined;
        for (qsizetype i = 0; i < list.size(); ++i) {
            if (!isString(list[i]))
                continue;
            joined += list[i].toString();
            if (i + 1 < list.size())
                joined += QChar(0xFF0C);
        }
        record.insert(S("tv_cont_cats"), joined);
    }
    return record;
}

std::optional<QVariantMap> dataFrom3rdPartVideoInfo(const QVariant& data)
{
    if (!isDictionary(data))
        return std::nullopt;
    const QVariantMap info = data.toMap();
    QVariantMap record;
    if (info.contains(S("id")))
        record.insert(S("vid"), info.value(S("id")));
    if (info.contains(S("url")))
        record.insert(S("url_html5"), info.value(S("url")));
    return record;
}

} // namespace CategoryVideoDataAdapter
