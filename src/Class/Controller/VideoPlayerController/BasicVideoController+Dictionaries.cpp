// The dictionaries in which the basic video controller describes its current
// video to the stores of play records, downloads, favourites and sync. The
// key names, value kinds and the conditions under which a key is written are
// shared with those stores, which read the dictionaries back.
#include "Class/Controller/VideoPlayerController/BasicVideoController.h"

#include "Class/Model/VideoClasses/CategoryVideos.h"
#include "Class/Model/VideoClasses/SeriesVideo.h"
#include "modules/Utility/Classes/JSONObject/Shortcuts.h"

namespace {

// Gives a borrowed pointer to the record as a T, or null when the handle is empty or the record is
// some other class. A subclass of T matches too.
template <class T>
const T* as(const BasicVideoPtr& video)
{
    return dynamic_cast<const T*>(video.get());
}

// Tells a null string from an empty one: a value that is empty but not null is still written, so a
// reader can find the key with an empty text under it.
void putIfSet(QVariantMap& info, const char* key, const QString& value)
{
    if (!value.isNull())
        info.insert(QLatin1String(key), value);
}

// Stricter than putIfSet: a null QString also counts as empty, so neither kind leaves a key
// behind.
void putIfNonEmpty(QVariantMap& info, const char* key, const QString& value)
{
    if (!value.isEmpty())
        info.insert(QLatin1String(key), value);
}

void putAddress(QVariantMap& info, const char* key, const QUrl& address)
{
    if (!address.isEmpty())
        info.insert(QLatin1String(key), address.toString());
}

// Keeps the low 32 bits and stores them as an unsigned number, so -1 is written as 4294967295.
// Zero stands for "unknown" and leaves the key out.
void putUnsignedIfNonZero(QVariantMap& info, const char* key, qint64 value)
{
    if (value != 0)
        info.insert(QLatin1String(key), quint64(quint32(value)));
}

} // namespace

// The ids stay plain integers here and are 0 when there is no record. The quality is the one used
// for playing, not videoDownloadQuality.
QVariantMap BasicVideoController::getSyncRecordInfo() const
{
    return {{QStringLiteral("vid"), getVideoPlayID()},
            {QStringLiteral("sid"), getVideoAid()},
            {QStringLiteral("quality"), int(videoQuality)}};
}

void BasicVideoController::saveTVVideoInfo(QVariantMap& info) const
{
    putIfSet(info, "videoTitle", getVideoTitle());
    // At most one of the three flags is written, always as the number 1; a missing flag means no.
    // getDownloadUsrInfo instead writes all three as "0" or "1".
    if (as<TVVideo>(m_bsVideo))
        info.insert(QStringLiteral("isTVVideo"), 1);
    else if (as<OriginalVideo>(m_bsVideo))
        info.insert(QStringLiteral("isOriginal_StarVideo"), 1);
    else if (as<NewseelVideo>(m_bsVideo))
        info.insert(QStringLiteral("isIsNewsreelVideo"), 1);
    // Takes the record's own list address and leaves the key out when that is empty. getVUrl would
    // build a server address in its place.
    if (m_bsVideo)
        putAddress(info, "vurlList", m_bsVideo->getVideoListUrl());
    info.insert(QStringLiteral("playOrder"), int(m_nCurrPlayOrder));
}

// A non-zero `notEnded` means playback stopped part way. With notEnded 1 and playedTime 93.7 the
// map gets videoPlayEnd 0 and videoPlayTimeLength 93; with notEnded 0 it gets videoPlayEnd 1 and
// no time at all.
QVariantMap BasicVideoController::getVideoRecordInfo(int notEnded, float playedTime) const
{
    QVariantMap info;
    putIfSet(info, "title", getFirstVideoTitle());
    putAddress(info, "videoUrl", getVideoUrl());
    putAddress(info, "videoLowUrl", getWebLowQualityUrl());
    // This getter prefers a downloaded copy, so the stored address can be a local one, whereas the
    // low quality line above asks for the web address alone.
    putAddress(info, "videoUltraUrl", getUltraQualityUrl());
    putAddress(info, "720PUrl", get720PUrl());
    putIfNonEmpty(info, "tvFileLen10", getVideoSize());
    const QString smallPic = getVideoSmallPicUrl();
    putIfNonEmpty(info, "picUrl", smallPic.isEmpty() ? getVideoPicUrl() : smallPic);
    info.insert(QStringLiteral("videoQuality"), int(videoQuality));
    info.insert(QStringLiteral("videoPlayEnd"), notEnded != 0 ? 0 : 1);
    if (notEnded != 0)
        info.insert(QStringLiteral("videoPlayTimeLength"), int(playedTime));
    if (m_bTVVideo)
        saveTVVideoInfo(info);
    // Type 7 records carry the play title even when they are no series. For a series the key
    // already holds the same value, so writing it twice changes nothing.
    if (getVideoType() == 7)
        putIfSet(info, "videoTitle", getVideoTitle());
    putIfSet(info, "videoDescription", getVideoDescription());
    info.insert(QStringLiteral("videoType"), getVideoType());
    info.insert(QStringLiteral("video playId"), getVideoPlayID());
    info.insert(QStringLiteral("video aid"), getVideoAid());
    putIfNonEmpty(info, "downloadUrl", getDownloadUrl());
    info.insert(QStringLiteral("isFromCloud"), false);
    info.insert(QStringLiteral("device"), 2);
    return info;
}

// Unlike the play record, ids, type and flags are written as decimal text here, for example "42"
// and not 42. The play order and the download quality stay integers, so the value kinds must not
// be evened out.
QVariantMap BasicVideoController::getDownloadUsrInfo() const
{
    QVariantMap info;
    if (m_bTVVideo)
        info.insert(QStringLiteral("playOrder"), int(getCurrPlayOrder()));
    info.insert(QStringLiteral("video aid"), QString::number(getVideoAid()));
    info.insert(QStringLiteral("video playId"), QString::number(getVideoPlayID()));
    putIfNonEmpty(info, "title", getFirstVideoTitle());
    putIfNonEmpty(info, "videoTitle", getVideoTitle());
    info.insert(QStringLiteral("videoType"), QString::number(getVideoType()));
    info.insert(QStringLiteral("isTVVideo"), QString::number(as<TVVideo>(m_bsVideo) ? 1 : 0));
    info.insert(QStringLiteral("isOriginal_StarVideo"), QString::number(as<OriginalVideo>(m_bsVideo) ? 1 : 0));
    info.insert(QStringLiteral("isIsNewsreelVideo"), QString::number(as<NewseelVideo>(m_bsVideo) ? 1 : 0));
    info.insert(QStringLiteral("videoDescription"), QStringLiteral(""));
    putIfSet(info, "downloadUrl", getDownloadUrl());
    putAddress(info, "videoUltraUrl", getUltraQualityUrl());
    putAddress(info, "videoLowUrl", getWebLowQualityUrl());
    putAddress(info, "videoUrl", getVideoUrl());
    // "%f" always prints six decimals: 12.5 becomes "12.500000".
    info.insert(QStringLiteral("start_time"), QString::asprintf("%f", double(getVideoStart_time())));
    info.insert(QStringLiteral("end_time"), QString::asprintf("%f", double(getVideoEnd_time())));
    // getVUrl falls back to a built address, so this key can be present even when the record has
    // no list address of its own.
    putAddress(info, "vurlList", getVUrl());
    putIfSet(info, "tvFileLen10", getVideoSize());
    putIfSet(info, "verPicUrl", getVideoSmallPicUrl());
    putIfSet(info, "picUrl", getVideoPicUrl());
    info.insert(QStringLiteral("downloadQuality"), int(videoDownloadQuality));
    return info;
}

// Without a record the map is empty, which sets it apart from the other dictionaries: they still
// write their fixed keys.
QVariantMap BasicVideoController::getFavouriteUsrInfo() const
{
    QVariantMap info;
    if (!m_bsVideo)
        return info;
    const BasicVideo& record = *m_bsVideo;
    putUnsignedIfNonZero(info, "aid", getVideoAid());
    putUnsignedIfNonZero(info, "id", getVideoPlayID());
    putAddress(info, "url", getVideoUrl());
    putAddress(info, "highUrl", getUltraQualityUrl());
    putIfSet(info, "mobileUrl", getDownloadUrl());
    putIfSet(info, "tvFileLen10", getVideoSize());
    putUnsignedIfNonZero(info, "videoType", getVideoType());
    putUnsignedIfNonZero(info, "cid", getVideoCid());
    const QString smallPic = getVideoSmallPicUrl();
    // The small picture fills both keys. Without it only "pic" is written, from the large picture,
    // and "verBigPic" stays out unless the variety branch below adds it.
    if (!smallPic.isNull()) {
        info.insert(QStringLiteral("verBigPic"), smallPic);
        info.insert(QStringLiteral("pic"), smallPic);
    } else {
        putIfSet(info, "pic", getVideoPicUrl());
    }
    // The two title keys trade roles compared with the other dictionaries: "videoTitle" holds the
    // record's own title, and "title" holds the subject title or, failing that, the play title.
    putIfSet(info, "videoTitle", getFirstVideoTitle());
    const QString subjectTitle = record.getSubjectTitle();
    putIfSet(info, "title", !subjectTitle.isNull() ? subjectTitle : getVideoTitle());
    putIfSet(info, "director", getVideoDirector());
    putIfSet(info, "year", getVideoYear());
    const QString length = getOriginalVideoTimeLength();
    if (!length.isNull())
        info.insert(QStringLiteral("timeLength"), int(Shortcuts::integerValue(length)));
    putIfSet(info, "mainActor", getVideoMainActior());
    putIfSet(info, "type", getVideoTypeStr());
    putIfSet(info, "des", getVideoDescription());
    putIfSet(info, "playNum", getOriginalVideoPlayedTimes());
    // The kind of "total" depends on the class: a newsreel stores its text as it is, the others an
    // unsigned number that is left out when zero.
    if (const auto* newsreel = as<NewseelVideo>(m_bsVideo))
        putIfSet(info, "total", newsreel->getTotalTipNum());
    else
        putUnsignedIfNonZero(info, "total", getTVVideoIntTipNum());
    putUnsignedIfNonZero(info, "vcount", getTVVideoCurrentTipNum());
    info.insert(QStringLiteral("score"), getVideoScore());
    const QUrl vurl = getVUrl();
    if (vurl.toString().startsWith(QLatin1String("http://")))
        info.insert(QStringLiteral("vurl"), vurl.toString());
    putUnsignedIfNonZero(info, "pid", getVideoPid());
    info.insert(QStringLiteral("ipadNot"), int(Shortcuts::integerForKey(record.getVideoInfo(), QStringLiteral("ipadNot"))));
    if (const auto* variety = as<VarietyChinaVideo>(m_bsVideo)) {
        const QVariantMap periodicals = variety->getPeriodicalsData();
        if (!periodicals.isEmpty())
            info.insert(QStringLiteral("yms"), periodicals);
        putIfNonEmpty(info, "upTime", variety->getUpTime());
        putIfNonEmpty(info, "varPubTime", variety->getPubTime());
        // Runs after the small picture was stored, because insert replaces the value: a variety
        // show's own picture wins over it under "verBigPic".
        const QString pic = variety->getVideoPicUrl();
        if (pic.startsWith(QLatin1String("http://")))
            info.insert(QStringLiteral("verBigPic"), pic);
    }
    // These two come straight from the record as raw text. They skip both the current episode and
    // the ".m3u8" check that getWebLowQualityUrl and get720PUrl apply.
    putIfSet(info, "lowUrl", record.getLowQualityUrl());
    putIfSet(info, "720P", record.get720PUrl());
    info.insert(QStringLiteral("vIP_LIMIT"), record.isIpLimited() ? 1 : 0);
    info.insert(QStringLiteral("vTV_IS_DOWNLOAD"), record.isDownloadable() ? 1 : 0);
    return info;
}
