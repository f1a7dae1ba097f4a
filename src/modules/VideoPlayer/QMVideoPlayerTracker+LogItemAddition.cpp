// The tracker's records and dictionaries, built from the current play.
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"

#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "platform/foundation/Scheduler.h"

#include <QDateTime>

// Tests flags of the request: 0 for a play that is not live, 1 for live and inline, 2 for other
// live play. The record builders below compare the result with 1 to override the category.
int QMVideoPlayerTracker::logVieoPlayerType(int playerType)
{
    if (!(playerType & PlayerRequestLive))
        return 0;
    return (playerType & PlayerRequestInline) ? 1 : 2;
}

// Judges by the URL scheme alone, not by the file's extension: a file URL counts as mp4, any other
// scheme as m3u8. A plain path without a scheme, an empty path or an invalid URL gives an empty
// string.
QString QMVideoPlayerTracker::logVideoFileTypeWithPath(const QString& path)
{
    const QUrl url(path);
    if (path.isEmpty() || !url.isValid() || url.scheme().isEmpty())
        return QString();
    return url.isLocalFile() ? QStringLiteral("mp4") : QStringLiteral("m3u8");
}

// Milliseconds since the epoch, taken from the scheduler's clock and not from the system clock
// directly, so the statistics share the time that scheduled work sees.
qint64 QMVideoPlayerTracker::staticsTimestamp()
{
    return platform::Scheduler::shared().currentDate().toMSecsSinceEpoch();
}

// Gives nothing when there is no screen, no play request or no current item, and the senders then
// skip the statistic. Play time stays 0 here; the sender fills it in for its own moment.
std::optional<TrackerPlayingRecord> QMVideoPlayerTracker::createPlayingLogItem() const
{
    const TrackedPlayerScreen* screen = videoPlayerVC();
    if (!screen || !screen->hasPlayRequest())
        return std::nullopt;
    const std::optional<PlayerVideoFacts> item = screen->currentVideoItem();
    if (!item)
        return std::nullopt;
    TrackerPlayingRecord record;
    record.playtime = 0;
    record.vid = QString::number(item->vid);
    record.aid = QString::number(item->aid);
    record.cateid = item->type;
    // The field is unsigned, so a negative duration is turned into 0 instead of wrapping to a huge
    // length.
    record.videoLength = item->duration > 0 ? unsigned(item->duration) : 0;
    if (item->album) {
        record.languageId = item->album->languageID;
        record.areaId = item->album->areaID;
        record.catecode = item->album->cateCode;
    }
    record.playerType_playmode = 0;
    record.isPlayLocalVideo = screen->isVideoPlayerType(PlayerRequestDownloaded);
    const QVariantMap userInfo = screen->playRequestUserInfo();
    // The ids fall back to the text "0" when the request carries no such key.
    record.channelID = userInfo.value(kPlayerRequestSourceIDKey, QStringLiteral("0")).toString();
    record.prevActionID = userInfo.value(kPlayerRequestPreIDKey, QStringLiteral("0")).toString();
    record.isFullScreen_screen = screen->viewMode() == 1;
    record.dmVideoType = logVieoPlayerType(screen->playerType());
    record.videoQuality = unsigned(QMVideoPlayerUtil::videoQualityVersionValue(item->currentVideoDefinition));
    // Live inline play replaces the album's category, so this has to come after the album block.
    // It also sets cateid to 9002, which means the 9001 test below cannot match such a play.
    if (record.dmVideoType == 1) {
        record.catecode = QStringLiteral("9002");
        record.cateid = 9002;
    }
    if (record.cateid == 9001)
        record.catecode = QStringLiteral("9001");
    return record;
}

// Downloaded videos yield no quality record, so the quality statistics built on this are silent
// for them.
std::optional<TrackerQualityRecord> QMVideoPlayerTracker::createPlayingQualityLogItem() const
{
    const TrackedPlayerScreen* screen = videoPlayerVC();
    if (!screen || screen->isVideoPlayerType(PlayerRequestDownloaded))
        return std::nullopt;
    const std::optional<PlayerVideoFacts> item = screen->currentVideoItem();
    if (!item)
        return std::nullopt;
    TrackerQualityRecord record;
    record.playerType_playmode = 0;
    record.aid_sid = QString::number(item->aid);
    record.vid = QString::number(item->vid);
    record.dmVideoType_ltype = logVieoPlayerType(screen->playerType());
    record.videoQuality_version = QMVideoPlayerUtil::videoQualityVersionValue(item->currentVideoDefinition);
    record.ct = m_bufferCount;
    record.isp2p = false;
    // Derived from the record's own segment file, which is not filled yet.
    record.vtype = logVideoFileTypeWithPath(record.duFile);
    // The position can be NaN, and converting that to int is undefined, so it counts as 0. The
    // fraction is cut off: 12.9 becomes 12. A sender may replace this value with a duration of its
    // own.
    const double position = screen->currentPlaybackTime();
    record.duration = std::isnan(position) ? 0 : int(position);
    if (item->album)
        record.catecode = item->album->cateCode;
    if (record.dmVideoType_ltype == 1)
        record.catecode = QStringLiteral("9002");
    return record;
}

// Collects the values the watch and buffer statistics draw on. It succeeds only at a position
// other than 0, so a play that has not moved from its start reports none of them.
std::optional<QVariantMap> QMVideoPlayerTracker::createBaseStatisticsInfo() const
{
    const TrackedPlayerScreen* screen = videoPlayerVC();
    const std::optional<PlayerVideoFacts> item = screen ? screen->currentVideoItem() : std::nullopt;
    const double rawPosition = screen ? screen->currentPlaybackTime() : 0;
    const double position = std::isnan(rawPosition) ? 0 : rawPosition;
    // A missing screen gives position 0 and leaves here, which is why screen is used below without
    // another check. The item may still be missing, so its values stay guarded.
    if ((item && item->type < 0) || position == 0)
        return std::nullopt;
    QVariantMap info;
    info.insert(QStringLiteral("Timestamp"), staticsTimestamp());
    info.insert(QStringLiteral("bufferNumber"), m_bufferCount);
    info.insert(QStringLiteral("PlayEndReason"), m_playbackEndReason);
    info.insert(QStringLiteral("firstFrameTime"), int(m_videoPreloadDuration));
    info.insert(QStringLiteral("WatchType"), screen->isVideoPlayerType(PlayerRequestDownloaded) ? 1 : 0);
    info.insert(QStringLiteral("td"), int(screen->playerVideoDuration()));
    info.insert(QStringLiteral("logItem_onTime"), int(position));
    // A placeholder: the preload and finish statistics overwrite it with their own duration before
    // passing the dictionary on.
    info.insert(QStringLiteral("logItem_playDuration"), 0);
    if (item && item->album) {
        const PlayerAlbumFacts& album = *item->album;
        info.insert(QStringLiteral("companyId"), album.companyID);
        info.insert(QStringLiteral("languageId"), album.languageID);
        info.insert(QStringLiteral("areaId"), album.areaID);
        info.insert(QStringLiteral("cateCode"), album.cateCode);
        info.insert(QStringLiteral("channelId"), album.channelType);
        info.insert(QStringLiteral("CategoryTypeID"), album.cid);
        info.insert(QStringLiteral("logItem_pid"), album.pid);
    }
    if (item) {
        info.insert(QStringLiteral("VideoTypeDesc"), item->type);
        info.insert(QStringLiteral("cateid"), item->type);
        info.insert(QStringLiteral("VideoDefinition"),
                    QMVideoPlayerUtil::videoQualityVersionValue(item->currentVideoDefinition));
        info.insert(QStringLiteral("vid"), item->vid);
        info.insert(QStringLiteral("playlistid"), item->aid);
    }
    return info;
}

// Copies a fixed set of keys and leaves out those that are absent, so the receiver can tell a
// missing value from a zero. The definition changes its key on the way, from VideoDefinition to
// logItem_quality.
QVariantMap QMVideoPlayerTracker::getQFPlayInfo(const QVariantMap& info)
{
    QVariantMap buffer;
    for (const char* key : {"vid", "logItem_pid", "cateid", "cateCode", "playlistid", "logItem_playDuration", "td",
                            "logItem_onTime"}) {
        const QString name = QString::fromLatin1(key);
        if (info.contains(name))
            buffer.insert(name, info.value(name));
    }
    if (info.contains(QStringLiteral("VideoDefinition")))
        buffer.insert(QStringLiteral("logItem_quality"), info.value(QStringLiteral("VideoDefinition")));
    return buffer;
}

QVariantMap QMVideoPlayerTracker::getCommonInfo(const QVariantMap& info)
{
    QVariantMap watch;
    // Unlike getQFPlayInfo, these three keys are always present in the result, with 0 standing in
    // for a missing value; cateCode is added only if it is known.
    for (const char* key : {"cateid", "vid", "playlistid"})
        watch.insert(QString::fromLatin1(key), info.value(QString::fromLatin1(key), 0));
    if (info.contains(QStringLiteral("cateCode")))
        watch.insert(QStringLiteral("cateCode"), info.value(QStringLiteral("cateCode")));
    return watch;
}
