/*
 * Turns loosely typed lists of dictionaries into video records of the class that fits their
 * category. parseJsonDataToVideos drives the work: makeupVideoDic cuts each dictionary down to the
 * keys a bit mask asks for, recordForCategory picks the class, and the kept values go into the new
 * record. The category is either given by the caller or, for -1, read from the dictionary itself.
 * createBasicVideoAccordingToVideoType makes an empty record from a videoType instead.
 */
#include "Class/Model/VideoClasses/VideoRecordFactory.h"

#include "Class/Model/VideoClasses/CategoryVideos.h"
#include "Class/Model/VideoClasses/SeriesVideo.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

#include <array>

namespace {

// The position of a key is its bit number in the mask, so reordering or inserting keys changes
// what existing masks select.
constexpr std::array<const char*, 32> kFilterKeys{
    "smallPic",      "pic",         "highUrl",   "tvFileLen10",  "playNum",     "cid",       "tvYear",
    "title",         "detailsubjectId", "typeName", "categoryName", "mainActor", "score",    "tv_start_time",
    "tv_end_time",   "subjectId",   "videoTitle", "director",    "mobileUrl",   "playOrder", "timeLength",
    "des",           "subjectTitle", "aid",      "bigPic",       "url",         "type",      "area",
    "desc",          "dt",          "mA",        "playId",
};

bool isSingleTip(const QVariantMap& record)
{
    const QString tip = Shortcuts::stringForKey(record, QStringLiteral("tipNum"));
    // "tipNum" must be present: an empty one or "1/1" means a single part, while a missing one
    // does not.
    return record.contains(QStringLiteral("tipNum")) && (tip.isEmpty() || tip == QLatin1String("1/1"));
}

} // namespace

namespace VideoRecordFactory {

QString filterKey(int bit, bool generic)
{
    if (bit < 0 || bit >= int(kFilterKeys.size()))
        return {};
    // Non-generic records use other names for two bits: a mask of 0x21 sets bits 0 and 5 and keeps
    // "smallPic" and "categoryId", where a generic one keeps "smallPic" and "cid".
    if (!generic && bit == 5)
        return QStringLiteral("categoryId");
    if (!generic && bit == 1)
        return QStringLiteral("bigPic");
    return QLatin1String(kFilterKeys[std::size_t(bit)]);
}

bool isSeriesMovie(const QVariantMap& record)
{
    if (record.isEmpty())
        return true;
    if (!record.contains(QStringLiteral("tipNum")))
        return false;
    // "1/12" makes a film a series; "1/1" does not.
    return !isSingleTip(record);
}

BasicVideoPtr recordForCategory(int category, const QVariantMap& record)
{
    switch (category) {
    case 1:
        return std::make_shared<MovieVideo>();
    case 2:
        return std::make_shared<TVVideo>();
    case 6:
        return std::make_shared<OriginalVideo>();
    case 7:
        return std::make_shared<VarietyChinaVideo>();
    case 8:
        return std::make_shared<NewseelVideo>();
    case 16:
        // Only a stated single part makes a film here; a record without "tipNum" becomes a series.
        if (isSingleTip(record))
            return std::make_shared<MovieVideo>();
        return std::make_shared<TVVideo>();
    case 9001:
        return std::make_shared<BlogVideo>();
    default:
        return std::make_shared<OtherVideo>();
    }
}

std::optional<QVariantMap> makeupVideoDic(const QVariant& record, quint32 mask, bool generic)
{
    if (!Shortcuts::isDictionary(record))
        return std::nullopt;
    const QVariantMap source = record.toMap();
    // A mask of 0 means no filtering, not an empty result.
    if (mask == 0)
        return source;
    QVariantMap kept;
    for (int bit = 0; bit < 32; ++bit) {
        // The unsigned 1 keeps the shift to bit 31 well defined.
        if (!(mask & (quint32(1) << bit)))
            continue;
        const QString key = filterKey(bit, generic);
        const QVariant v = source.value(key);
        if (v.isValid())
            kept.insert(key, v);
    }
    return kept;
}

bool parseJsonDataToVideos(const QVariant& records, quint32 mask, bool, BasicVideoList& result, int category,
                           bool generic)
{
    // True reports that the input was no list; an empty list, or one whose elements are all
    // skipped, still returns false.
    if (!Shortcuts::isArray(records))
        return true;
    for (const QVariant& element : records.toList()) {
        const auto dictionary = makeupVideoDic(element, mask, generic);
        if (!dictionary)
            continue; // not a record
        // The category and "tipNum" are read from the full element, since the mask may have
        // removed them from the kept values.
        const QVariantMap record = element.toMap();
        int k = category;
        bool fromMovie = false;
        if (category == -1) {
            k = int(Shortcuts::integerForKey(record, generic ? QStringLiteral("cid") : QStringLiteral("categoryId")));
            // A film with several parts becomes a NewseelVideo, and isFromMovie remembers where it
            // came from. A category given by the caller skips this check.
            if (k == 1 && isSeriesMovie(record)) {
                k = 8;
                fromMovie = true;
            }
        }
        BasicVideoPtr video = recordForCategory(k, record);
        video->setVideoInfo(*dictionary);
        if (auto* newsreel = dynamic_cast<NewseelVideo*>(video.get()))
            newsreel->isFromMovie = fromMovie;
        else if (auto* other = dynamic_cast<OtherVideo*>(video.get()); other && k == -1)
            other->videoType = -1;
        // Records are added behind those already in result, which is not cleared.
        result.append(video);
    }
    return false;
}

BasicVideoPtr createBasicVideoAccordingToVideoType(int videoType)
{
    switch (videoType) {
    case 1:
        return std::make_shared<MovieVideo>();
    case 2:
    case 16: // a TV series of the animation category
        return std::make_shared<TVVideo>();
    case 6:
    case 100: // the self-produced programmes' own type
        return std::make_shared<OriginalVideo>();
    case 7:
        return std::make_shared<VarietyChinaVideo>();
    case 8:
        return std::make_shared<NewseelVideo>();
    case 9001:
        return std::make_shared<BlogVideo>();
    default:
        // An unknown type gives a plain BasicVideo, whereas recordForCategory gives an OtherVideo.
        return std::make_shared<BasicVideo>();
    }
}

} // namespace VideoRecordFactory
