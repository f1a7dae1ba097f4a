/*
 * Copies the tracker's plain records into newly made log items and passes them to the Log center's
 * static functions. Playing events go through playingItem and quality reports through qualityItem,
 * so a field added to a record must be copied there to reach the log. The statistics calls need no
 * conversion and are forwarded as they are. The sink keeps no state between calls.
 */
#include "modules/VideoPlayer/LogCenterTrackerSink.h"

#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogItem/PlayingQualityLogItem.h"

// Each call makes a new item, so no two events share one and a later change to the record does not
// reach an item already handed over.
std::shared_ptr<DMPlayingLogItem> LogCenterTrackerSink::playingItem(const TrackerPlayingRecord& record)
{
    auto item = std::make_shared<DMPlayingLogItem>();
    item->playtime = record.playtime;
    item->vid = record.vid;
    item->aid = record.aid;
    item->cateid = record.cateid;
    item->videoLength = record.videoLength;
    item->languageId = record.languageId;
    item->areaId = record.areaId;
    item->catecode = record.catecode;
    item->playerType_playmode = record.playerType_playmode;
    item->isPlayLocalVideo = record.isPlayLocalVideo;
    item->channelID = record.channelID;
    item->prevActionID = record.prevActionID;
    item->isFullScreen_screen = record.isFullScreen_screen;
    item->dmVideoType = record.dmVideoType;
    item->videoQuality = record.videoQuality;
    // Zero means the tracker set no action; the item then keeps whatever it was constructed with
    // instead of being overwritten by 0.
    if (record.playerAction)
        item->playerAction = record.playerAction;
    return item;
}

// Unlike playingItem, this copies every field without a condition, so zeros and empty strings in
// the record replace the item's initial values.
std::shared_ptr<PlayingQualityLogItem> LogCenterTrackerSink::qualityItem(const TrackerQualityRecord& record)
{
    auto item = std::make_shared<PlayingQualityLogItem>();
    item->playerType_playmode = record.playerType_playmode;
    item->aid_sid = record.aid_sid;
    item->vid = record.vid;
    item->dmVideoType_ltype = record.dmVideoType_ltype;
    item->videoQuality_version = record.videoQuality_version;
    item->ct = record.ct;
    item->isp2p = record.isp2p;
    item->vtype = record.vtype;
    item->duration = record.duration;
    item->catecode = record.catecode;
    item->code = record.code;
    item->error = record.error;
    item->httpcode = record.httpcode;
    item->duFile = record.duFile;
    item->cdnFile = record.cdnFile;
    item->cdnip = record.cdnip;
    item->clientip = record.clientip;
    return item;
}

// This and the other playing events differ only in the Log center function they call; the record
// is converted in the same way for each.
void LogCenterTrackerSink::loggingPlayerStartLoading(const TrackerPlayingRecord& record)
{
    LogCenterVideoPlayerExtend::loggingPlayerStartLoading(playingItem(record));
}

void LogCenterTrackerSink::loggingPlayerStartPlaying(const TrackerPlayingRecord& record)
{
    LogCenterVideoPlayerExtend::loggingPlayerStartPlaying(playingItem(record));
}

void LogCenterTrackerSink::loggingPlayerResumeFromBackground(const TrackerPlayingRecord& record)
{
    LogCenterVideoPlayerExtend::loggingPlayerResumeFromBackground(playingItem(record));
}

void LogCenterTrackerSink::loggingPlayerStopPlaying(const TrackerPlayingRecord& record)
{
    LogCenterVideoPlayerExtend::loggingPlayerStopPlaying(playingItem(record));
}

void LogCenterTrackerSink::loggingPlayerUpdatePlayTime(const TrackerPlayingRecord& record)
{
    LogCenterVideoPlayerExtend::loggingPlayerUpdatePlayTime(playingItem(record));
}

void LogCenterTrackerSink::loggingPlayingQuality(const TrackerQualityRecord& record)
{
    LogCenterVideoPlayerExtend::loggingPlayingQuality(qualityItem(record));
}

void LogCenterTrackerSink::startVideoPlayStatic_QFWithInfoDict(const QVariantMap& info, bool videoBuffer)
{
    LogCenterVideoPlayerExtend::startVideoPlayStatic_QFWithInfoDict(info, videoBuffer);
}

void LogCenterTrackerSink::startPlayingStatisticWithInfoDict(const QVariantMap& info)
{
    LogCenterVideoPlayerExtend::startPlayingStatisticWithInfoDict(info);
}

void LogCenterTrackerSink::loggingForScoreWall()
{
    LogCenterScoreWall::loggingForScoreWall();
}

// Builds a separate item just to read its address and makes no logging call, so it can be used
// before or after the event itself is logged. The same holds for qualityRecordURL.
QString LogCenterTrackerSink::playingRecordURL(const TrackerPlayingRecord& record) const
{
    return playingItem(record)->toLogURL();
}

QString LogCenterTrackerSink::qualityRecordURL(const TrackerQualityRecord& record) const
{
    return qualityItem(record)->toLogURL();
}
