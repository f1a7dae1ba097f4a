// The tracker's statistics: each checks its condition, builds its record,
// sets the values of its moment and hands it to the Log center.
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "platform/ui/AlertView.h"

#include <QUrl>

namespace {

QString percentEncoded(const QVariant& value)
{
    return QString::fromLatin1(QUrl::toPercentEncoding(value.toString()));
}

} // namespace

void QMVideoPlayerTracker::reportLog(const QString& text, const QString& title)
{
    if (!isDebugPlayerReqortLog())
        return;
    auto* alert = new platform::ui::AlertView(title, text, nullptr, nullptr, QStringLiteral("确定"));
    alert->show();
}

// --- DM: playing records ---

void QMVideoPlayerTracker::videoPlayerDM_StatisticsVV()
{
    std::optional<TrackerPlayingRecord> record = createPlayingLogItem();
    TrackerLogSink* sink = logSink();
    if (!record || !sink)
        return;
    record->playtime = 0;
    sink->loggingPlayerStartLoading(*record);
    reportLog(sink->playingRecordURL(*record), QStringLiteral("playCount（VV）"));
}

void QMVideoPlayerTracker::videoPlayerDM_StatisticsRealVV()
{
    std::optional<TrackerPlayingRecord> record = createPlayingLogItem();
    TrackerLogSink* sink = logSink();
    if (!record || !sink)
        return;
    record->playtime = unsigned(std::max(0, m_videoloadDuration));
    sink->loggingPlayerStartPlaying(*record);
    reportLog(sink->playingRecordURL(*record), QStringLiteral("videoStart（Real VV）"));
}

void QMVideoPlayerTracker::videoPlayerDM_StatisticsWakeup()
{
    if (!m_haveVideoPreloadFinished)
        return;
    std::optional<TrackerPlayingRecord> record = createPlayingLogItem();
    TrackerLogSink* sink = logSink();
    if (!record || !sink)
        return;
    record->playtime = unsigned(std::max(0, m_videoPlaybackDuration));
    sink->loggingPlayerResumeFromBackground(*record);
    reportLog(sink->playingRecordURL(*record), QStringLiteral("breakoff（播放唤醒）"));
    if (isDebugPlayerReqortLog())
        ImageNamed::QMAlertLog(QStringLiteral("报时\n视频加载时长:(%1)\n视频观看时长:(%2)")
                       .arg(m_videoloadDuration)
                       .arg(m_videoPlaybackDuration));
}

void QMVideoPlayerTracker::videoPlayerDM_StatisticsPlaybackFinished()
{
    std::optional<TrackerPlayingRecord> record = createPlayingLogItem();
    TrackerLogSink* sink = logSink();
    if (!record || !sink)
        return;
    record->playtime = unsigned(std::max(0, m_videoPlaybackDuration));
    if (m_playbackEndReason == 3)
        record->playerAction = 6;
    else if (m_playbackEndReason == 2)
        record->playerAction = 5;
    else if (m_playbackEndReason == 1)
        record->playerAction = 3;
    sink->loggingPlayerStopPlaying(*record);
    reportLog(sink->playingRecordURL(*record), QStringLiteral("播放结束"));
}

void QMVideoPlayerTracker::videoPlayerDM_StatisticsPulse()
{
    const TrackedPlayerScreen* screen = videoPlayerVC();
    if (screen && screen->isVideoPlayerType(PlayerRequestDownloaded))
        return;
    std::optional<TrackerPlayingRecord> record = createPlayingLogItem();
    TrackerLogSink* sink = logSink();
    if (!record || !sink)
        return;
    record->playtime = unsigned(std::max(0, m_videoPlaybackDuration));
    sink->loggingPlayerUpdatePlayTime(*record);
    reportLog(sink->playingRecordURL(*record), QStringLiteral("caltime（心跳计时)"));
}

// --- QC: quality records ---

void QMVideoPlayerTracker::videoPlayerQC_StatisticsVV()
{
    std::optional<TrackerQualityRecord> record = createPlayingQualityLogItem();
    TrackerLogSink* sink = logSink();
    if (!record || !sink)
        return;
    record->code = 10;
    record->duration = 0;
    sink->loggingPlayingQuality(*record);
    reportLog(sink->qualityRecordURL(*record), QStringLiteral("播放质量统计QC：VV"));
}

void QMVideoPlayerTracker::videoPlayerQC_StatisticsRealVV()
{
    std::optional<TrackerQualityRecord> record = createPlayingQualityLogItem();
    TrackerLogSink* sink = logSink();
    if (!record || !sink)
        return;
    record->code = 5;
    record->duration = m_videoloadDuration;
    sink->loggingPlayingQuality(*record);
    reportLog(sink->qualityRecordURL(*record), QStringLiteral("播放质量统计QC：RealVV"));
}

void QMVideoPlayerTracker::videoPlayerQC_StatisticsVideoBuffer()
{
    std::optional<TrackerQualityRecord> record = createPlayingQualityLogItem();
    TrackerLogSink* sink = logSink();
    if (!record || !sink)
        return;
    record->code = m_bufferCount == 1 ? 6 : 4;
    const QVariantMap status = videoPlayerVC() ? videoPlayerVC()->localServiceTSFileStatusInfo() : QVariantMap();
    if (!status.isEmpty()) {
        record->duFile = percentEncoded(status.value(QMVideoPlayerServiceDuFileKey));
        record->cdnFile = percentEncoded(status.value(QMVideoPlayerServiceCDNFileKey));
        record->cdnip = percentEncoded(status.value(QMVideoPlayerServiceCDNIPKey));
        record->clientip = percentEncoded(status.value(QMVideoPlayerServiceClientIPKey));
    }
    sink->loggingPlayingQuality(*record);
    reportLog(sink->qualityRecordURL(*record), QStringLiteral("播放质量统计QC：卡顿(%1)").arg(m_bufferCount));
}

void QMVideoPlayerTracker::videoPlayerQC_StatisticsFinished()
{
    if (m_errorReason == 1)
        return;
    std::optional<TrackerQualityRecord> record = createPlayingQualityLogItem();
    TrackerLogSink* sink = logSink();
    if (!record || !sink)
        return;
    record->code = 7;
    record->duration = m_videoPlaybackDuration;
    sink->loggingPlayingQuality(*record);
    reportLog(sink->qualityRecordURL(*record), QStringLiteral("播放质量统计QC：VideoEnd"));
}

void QMVideoPlayerTracker::videoPlayerQC_StatisticsFailed(const std::optional<TrackerPlayError>& error)
{
    if (m_errorReason != 1)
        return;
    std::optional<TrackerQualityRecord> record = createPlayingQualityLogItem();
    TrackerLogSink* sink = logSink();
    if (!record || !sink)
        return;
    record->code = 8;
    record->duration = m_videoPlaybackDuration;
    if (error) {
        record->httpcode = error->userInfo.value(QStringLiteral("HttpCode"), 0).toInt();
        record->error = error->code;
    }
    sink->loggingPlayingQuality(*record);
    reportLog(sink->qualityRecordURL(*record), QStringLiteral("播放质量统计QC：VideoFailed"));
}

void QMVideoPlayerTracker::videoPlayerQC_StatisticsServiceError(const QVariantMap& info)
{
    std::optional<TrackerQualityRecord> record = createPlayingQualityLogItem();
    TrackerLogSink* sink = logSink();
    if (!record || !sink)
        return;
    record->code = info.value(QMVideoPlayerServiceErrorCode, 0).toInt();
    record->duration = m_videoPlaybackDuration >= 1 ? m_videoPlaybackDuration : m_videoloadDuration;
    record->error = info.value(QMVideoPlayerServiceErrorType, 0).toInt();
    record->httpcode = info.value(QMVideoPlayerServiceErrorHttpStatus, 0).toInt();
    record->duFile = info.value(QMVideoPlayerServiceDuFileKey, QString()).toString();
    record->cdnFile = info.value(QMVideoPlayerServiceCDNFileKey, QString()).toString();
    record->cdnip = info.value(QMVideoPlayerServiceCDNIPKey, QString()).toString();
    record->clientip = info.value(QMVideoPlayerServiceClientIPKey, QString()).toString();
    sink->loggingPlayingQuality(*record);
    reportLog(sink->qualityRecordURL(*record), QStringLiteral("播放质量统计QC：VideoFailed"));
}

// --- QF: watch and buffer statistics ---

void QMVideoPlayerTracker::videoPlayerQF_StatisticPreloadFinished()
{
    std::optional<QVariantMap> info = createBaseStatisticsInfo();
    TrackerLogSink* sink = logSink();
    if (!info || !sink)
        return;
    info->insert(QStringLiteral("logItem_playDuration"), int(m_videoPreloadDuration));
    sink->startVideoPlayStatic_QFWithInfoDict(getQFPlayInfo(*info), false);
    QVariantMap watch = getCommonInfo(*info);
    watch.insert(QStringLiteral("wt"), info->value(QStringLiteral("firstFrameTime")));
    watch.insert(QStringLiteral("code"), 0);
    watch.insert(QStringLiteral("logItem_onTime"), 0);
    watch.insert(QStringLiteral("ct"), 0);
    watch.insert(QStringLiteral("st"), 0);
    sink->startPlayingStatisticWithInfoDict(watch);
}

void QMVideoPlayerTracker::videoPlayerQF_StatisticPlaybackFinished()
{
    std::optional<QVariantMap> info = createBaseStatisticsInfo();
    TrackerLogSink* sink = logSink();
    if (!info || !sink)
        return;
    info->insert(QStringLiteral("logItem_playDuration"), int(m_videoPlayDuration));
    QVariantMap watch = getCommonInfo(*info);
    watch.insert(QStringLiteral("logItem_onTime"), info->value(QStringLiteral("logItem_playDuration"), 0.0));
    watch.insert(QStringLiteral("ct"), info->value(QStringLiteral("bufferNumber"), 0));
    watch.insert(QStringLiteral("st"), 0);
    watch.insert(QStringLiteral("wt"), 0);
    watch.insert(QStringLiteral("code"), 0);
    sink->startPlayingStatisticWithInfoDict(watch);
}

void QMVideoPlayerTracker::videoPlayerQF_StatisticPlaybackFailed()
{
    if (m_errorReason == -1)
        return;
    std::optional<QVariantMap> info = createBaseStatisticsInfo();
    TrackerLogSink* sink = logSink();
    if (!info || !sink)
        return;
    QVariantMap watch = getCommonInfo(*info);
    watch.insert(QStringLiteral("code"), 1);
    watch.insert(QStringLiteral("logItem_onTime"), 0.0);
    watch.insert(QStringLiteral("wt"), 0);
    watch.insert(QStringLiteral("ct"), 0);
    watch.insert(QStringLiteral("st"), 2);
    sink->startPlayingStatisticWithInfoDict(watch);
}

void QMVideoPlayerTracker::videoPlayerQF_StatisticVideoBuffer()
{
    if (m_bufferCount != 1)
        return;
    std::optional<QVariantMap> info = createBaseStatisticsInfo();
    TrackerLogSink* sink = logSink();
    if (!info || !sink)
        return;
    sink->startVideoPlayStatic_QFWithInfoDict(getQFPlayInfo(*info), true);
    QVariantMap watch = getCommonInfo(*info);
    watch.insert(QStringLiteral("code"), 0);
    watch.insert(QStringLiteral("logItem_onTime"), 0);
    watch.insert(QStringLiteral("wt"), 0);
    watch.insert(QStringLiteral("ct"), 1);
    watch.insert(QStringLiteral("st"), 0);
    sink->startPlayingStatisticWithInfoDict(watch);
}

void QMVideoPlayerTracker::videoPlayerCPA_StatisticScoreWall()
{
    if (TrackerLogSink* sink = logSink())
        sink->loggingForScoreWall();
}
