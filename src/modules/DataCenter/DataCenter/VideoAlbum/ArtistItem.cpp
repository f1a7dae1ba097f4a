/*
 * Turns a person record into a profile plus albums grouped by video kind, and reshapes two other
 * kinds of answer into album record keys. The constructor copies the profile values and hands the
 * related videos to parseRelativeVideosData, which stamps each dictionary entry with its category
 * id, builds an album from it and files that in videoTypeAndListMap under the kind.
 * changeAllKeysToChinese can then swap the kind keys of that same map for Chinese names. The
 * adapter functions keep no state and return nothing for a value that is not a dictionary.
 */
#include "modules/DataCenter/DataCenter/VideoAlbum/ArtistItem.h"

#include "modules/Utility/Classes/Additions/FactText.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <stdexcept>

using namespace Qt::StringLiterals;

using namespace Shortcuts;

namespace {

} // namespace

ArtistItem::ArtistItem(const QVariant& dictionary)
{
    if (!isDictionary(dictionary))
        return;
    const QVariantMap d = dictionary.toMap();
    name = d.value(u"name"_s);
    birthDay = d.value(u"birth"_s);
    photoUrl = d.value(u"image"_s);
    nationality = d.value(u"nation"_s);
    profession = d.value(u"professional"_s);
    introduction = d.value(u"desc"_s);
    const QVariant related = d.value(u"relate_videos"_s);
    // parseRelativeVideosData throws on anything but a non-empty dictionary, so the same test here
    // lets a person without related videos become an item with an empty map.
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
    // Replaces a "cid" already in the entry; "tv" gives the text "2", an unlisted kind "0".
    copy.insert(u"cid"_s, QString::number(kind.isNull() ? 0 : categoryIDOfVideoType(kind)));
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
        // A kind whose value is not an array adds no key to the map.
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
    // operator[] creates the list at a kind's first album; later albums keep the order they came
    // in.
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
        known = known || videoTypeAndListMap.contains(QString::fromUtf8(kind));
    // A second call stops here, because the renamed map no longer holds the old kind keys.
    if (!known)
        return *this;
    QMap<QString, VideoAlbumList> renamed;
    // value() gives an empty list for a missing kind, and setObject skips it.
    for (const auto& [kind, chinese] : names)
        setObject(videoTypeAndListMap.value(QString::fromUtf8(kind)), QString::fromUtf8(chinese), renamed);
    videoTypeAndListMap = renamed;
    return *this;
}

namespace CategoryVideoDataAdapter {

std::optional<QVariantMap> dataFromRankVideoData(const QVariant& data)
{
    if (!isDictionary(data))
        return std::nullopt;
    // Source key, then record key. "tv_desc" is listed twice and fills both "tv_desc" and
    // "sub_title"; a "tv_set_now" of 12 arrives as a "vcount" of 12.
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
        if (entry.contains(QString::fromUtf8(from)))
            record.insert(QString::fromUtf8(to), entry.value(QString::fromUtf8(from)));
    const QVariant cats = entry.value(u"tv_cont_cats"_s);
    if (isArray(cats)) {
        // Only the texts, so no comma is left hanging after the last one.
        QStringList texts;
        for (const QVariant& element : cats.toList())
            if (isString(element))
                texts << element.toString();
        // An array without texts still writes the key.
        record.insert(u"tv_cont_cats"_s, FactText::joined(texts, QString(QChar(0xFF0C))));
    }
    return record;
}

std::optional<QVariantMap> dataFrom3rdPartVideoInfo(const QVariant& data)
{
    if (!isDictionary(data))
        return std::nullopt;
    const QVariantMap info = data.toMap();
    QVariantMap record;
    // Keys are copied only when present, so a dictionary with neither gives an empty record, not
    // nothing.
    if (info.contains(u"id"_s))
        record.insert(u"vid"_s, info.value(u"id"_s));
    if (info.contains(u"url"_s))
        record.insert(u"url_html5"_s, info.value(u"url"_s));
    return record;
}

} // namespace CategoryVideoDataAdapter
