/*
 * Answers the texts, pictures and addresses of variety shows and user videos from the keyed values
 * a record holds. Several getters try keys in a fixed order and pass on the first usable one. A
 * variety record serves as album or as episode: isAlbum picks the answer, and an episode reaches
 * its show through albumVideo. A user video builds its play address from its id, while its
 * download address depends on detailState and on "flvUrl", which appendVideoInfo can store.
 */
#include "Class/Model/VideoClasses/CategoryVideos.h"

#include "modules/Utility/Classes/JSONObject/Shortcuts.h"
#include "platform/foundation/Bundle.h"

#include <algorithm>

// ---------------------------------------------------------------- VarietyChinaVideo

QString VarietyChinaVideo::getVideoTitleForDownload() const
{
    return titleText({"videoTitle", "title", "subjectTitle"});
}

QVariantMap VarietyChinaVideo::getPeriodicalsData() const
{
    if (!isAlbum)
        return {};
    const QVariant yms = value(QStringLiteral("yms"));
    if (Shortcuts::isDictionary(yms))
        return yms.toMap();
    if (!Shortcuts::isArray(yms))
        return {};
    QVariantMap byYear;
    for (const QVariant& element : yms.toList()) {
        const QVariantMap entry = element.toMap();
        const QVariant year = entry.value(QStringLiteral("year"));
        const QVariant ms = entry.value(QStringLiteral("ms"));
        // An entry without a usable year or without a list under "ms" is passed over; the
        // remaining entries still count.
        if (!year.isValid() || Shortcuts::isNullObject(year) || !Shortcuts::isArray(ms))
            continue;
        QVariantList sorted = ms.toList();
        // The sort is stable, so equal numbers keep their incoming order; 3, 11, 7 becomes 11, 7,
        // 3.
        std::stable_sort(sorted.begin(), sorted.end(), [](const QVariant& a, const QVariant& b) {
            return Shortcuts::integerValue(a) > Shortcuts::integerValue(b);
        });
        // insert replaces, so of two entries with the same year text the later one wins.
        byYear.insert(Shortcuts::descriptionText(year), sorted);
    }
    return byYear;
}

QString VarietyChinaVideo::getUpTime() const
{
    return textOrNumber(QStringLiteral("upTime"));
}

QString VarietyChinaVideo::getPubTime() const
{
    const qint64 v = intOf(QStringLiteral("varPubTime"));
    if (v <= 19000000)
        return {};
    // 20130405 gives 2013, then 201304 - 201300 = 4, then 5, so the text is "2013- 4- 5".
    return QString::asprintf("%4d-%2d-%2d", int(v / 10000), int(v / 100 - 100 * (v / 10000)), int(v % 100));
}

QString VarietyChinaVideo::getVideoPicUrl() const
{
    if (isAlbum)
        return _getVideoPicUrl();
    // Asking the album for _getVideoPicUrl skips its isAlbum test, so the lookup goes one step up
    // and no further.
    return albumVideo ? albumVideo->_getVideoPicUrl() : QString();
}

QString VarietyChinaVideo::_getVideoPicUrl() const
{
    const QString pic = firstText({"verBigPic"});
    return !pic.isEmpty() ? pic : basePicUrl();
}

QString VarietyChinaVideo::getSubVideoPicUrl() const
{
    if (isAlbum)
        return {};
    const QString base = basePicUrl();
    if (!base.isEmpty())
        return base;
    if (has(QStringLiteral("smallPic")))
        return firstText({"smallPic"});
    return base;
}

QString VarietyChinaVideo::getSubVideoPicForDownload() const
{
    const QString big = firstText({"bigPic"});
    // The tests here are for null, so an empty but non-null text ends the search;
    // getSubVideoPicUrl passes over an empty base picture.
    if (!big.isNull())
        return big;
    const QString base = basePicUrl();
    if (!base.isNull())
        return base;
    return firstText({"smallPic"});
}

QString VarietyChinaVideo::getTVStation() const
{
    return isAlbum ? firstText({"source"}) : QString();
}

QString VarietyChinaVideo::getTVVideoTipNum() const
{
    const QVariant vcount = value(QStringLiteral("vcount"));
    // A numeric "vcount" wins over "tipNum"; a "vcount" of another type is used only when "tipNum"
    // is empty.
    if (Shortcuts::isNumber(vcount))
        return Shortcuts::descriptionText(vcount);
    const QString tip = firstText({"tipNum"});
    if (!tip.isEmpty())
        return tip.section(QLatin1Char('/'), 0, 0);
    if (vcount.isValid())
        return Shortcuts::descriptionText(vcount);
    return BasicVideo::getTVVideoTipNum();
}

QString VarietyChinaVideo::getTVVideoCurrentTipNum() const
{
    // Here "tipNum" comes before "vcount", and "12/40" gives "12".
    const QString tip = firstText({"tipNum"});
    if (!tip.isEmpty())
        return tip.section(QLatin1Char('/'), 0, 0);
    if (has(QStringLiteral("vcount")))
        return QString::number(intOf(QStringLiteral("vcount")));
    return {};
}

// ---------------------------------------------------------------- BlogVideo

QString BlogVideo::userVideoSiteBase()
{
    return platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("UserVideoSiteBase"));
}

QString BlogVideo::getVideoId() const
{
    return firstText({"id"});
}

QUrl BlogVideo::getVideoUrl() const
{
    const QString id = getVideoId();
    // Without this exit a record lacking an id would get an address ending in "/ipad/.m3u8".
    if (id.isNull())
        return {};
    return QUrl(userVideoSiteBase() + QStringLiteral("/ipad/") + id + QStringLiteral(".m3u8"));
}

QString BlogVideo::getVideoPicUrl() const
{
    const QString cover = firstText({"cutCoverURL"});
    // Both comparisons mind case, so ".JPG" or an https address falls back to the base class's
    // picture.
    if (cover.startsWith(QLatin1String("http://")) && cover.endsWith(QLatin1String(".jpg")))
        return cover;
    return BasicVideo::getVideoPicUrl();
}

QString BlogVideo::getDownloadUrl() const
{
    if (detailState != 2)
        return {};
    const QString flv = firstText({"flvUrl"});
    return flv.startsWith(QLatin1String("http://")) && flv.endsWith(QLatin1String(".mp4")) ? flv : QString();
}

QString BlogVideo::getVideoTimeLength() const
{
    return firstText({"tip"});
}

QString BlogVideo::getVideoSize() const
{
    return firstText({"videoSize"});
}

void BlogVideo::appendVideoInfo(const QVariantMap& info)
{
    if (info.isEmpty())
        return;
    const QString flv = Shortcuts::stringForKey(info, QStringLiteral("flvUrl"));
    // An empty address leaves an earlier one and the flag as they were.
    if (!flv.isEmpty()) {
        m_videoInfo.insert(QStringLiteral("flvUrl"), flv);
        m_hasVideoInfo = true;
    }
}

void BlogVideo::getDetailInfoSuccess()
{
    if (auto* delegate = bsVideoDelegate())
        delegate->getVideoDetailInfoSuccess();
}
