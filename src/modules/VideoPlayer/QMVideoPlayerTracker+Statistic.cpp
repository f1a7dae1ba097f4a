// The tracker's statistics: each checks its condition, builds its record,
// sets the values of its moment and hands it to the Log center.
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "platform/ui/AlertView.h"

#include <QUrl>

#include <functional>

namespace {

QString percentEncoded(const QVariant& value)
{
    // Percent-encoding leaves only ASCII characters, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value.toString()));
}

using PlayingOperation = void (TrackerLogSink::*)(const TrackerPlayingRecord&);

// Builds the playing record, sets its play time (and action), sends it.
void sendPlaying(const QMVideoPlayerTracker& tracker, PlayingOperation operation, int playtime, const QString& title,
                 int playerAction = 0)
{
    // The record is a fresh copy for this call, so the values set below do not carry over to later
    // statistics.
    std::optional<TrackerPlayingRecord> record = tracker.createPlayingLogItem();
    const auto sink = QMVideoPlayerTracker::logSink();
    if (!record || !sink)
        return;
    // Clamped before the conversion to unsigned: −1 would otherwise become the largest unsigned
    // value.
    record->playtime = unsigned(std::max(0, playtime));
    // An action of 0 means none was given, and the record keeps its own default.
    if (playerAction)
        record->playerAction = playerAction;
    ((*sink).*operation)(*record);
    QMVideoPlayerTracker::reportLog(sink->playingRecordURL(*record), title);
}

// Builds the quality record, sets its code and the values of its moment, sends it.
void sendQuality(const QMVideoPlayerTracker& tracker, int code, std::optional<int> duration, const QString& title,
                 const std::function<void(TrackerQualityRecord&)>& fill = {})
{
    std::optional<TrackerQualityRecord> record = tracker.createPlayingQualityLogItem();
    const auto sink = QMVideoPlayerTracker::logSink();
    if (!record || !sink)
        return;
    record->code = code;
    // An absent duration keeps the playback position that createPlayingQualityLogItem put in the
    // record, while an explicit 0 overwrites it.
    if (duration)
        record->duration = *duration;
    // The callback runs before the record is sent, and within this call, so callers may capture
    // their locals by reference.
    if (fill)
        fill(*record);
    sink->loggingPlayingQuality(*record);
    QMVideoPlayerTracker::reportLog(sink->qualityRecordURL(*record), title);
}

// The watch dictionary of a statistic: the common values and the five of its moment.
QVariantMap watchInfo(const QVariantMap& info, const QVariant& code, const QVariant& onTime, const QVariant& wt,
                      const QVariant& ct, const QVariant& st)
{
    // The common values go in first and the five of the moment after them, so on an equal key the
    // latter would win.
    QVariantMap watch = QMVideoPlayerTracker::getCommonInfo(info);
    watch.insert(QStringLiteral("code"), code);
    watch.insert(QStringLiteral("logItem_onTime"), onTime);
    watch.insert(QStringLiteral("wt"), wt);
    watch.insert(QStringLiteral("ct"), ct);
    watch.insert(QStringLiteral("st"), st);
    return watch;
}

} // namespace

void QMVideoPlayerTracker::reportLog(const QString& text, const QString& title)
{
    // Alerts appear only in the debug mode for player logs; otherwise the senders' calls to this
    // have no effect.
    if (!isDebugPlayerReqortLog())
        return;
    auto* alert = new platform::ui::AlertView(title, text, nullptr, nullptr, QStringLiteral("确定"));
    alert->show();
}

// --- DM: playing records ---

void QMVideoPlayerTracker::videoPlayerDM_StatisticsVV()
{
    sendPlaying(*this, &TrackerLogSink::loggingPlayerStartLoading, 0, QStringLiteral("playCount（VV）"));
}

void QMVideoPlayerTracker::videoPlayerDM_StatisticsRealVV()
{
    sendPlaying(*this, &TrackerLogSink::loggingPlayerStartPlaying, m_videoloadDuration,
                QStringLiteral("videoStart（Real VV）"));
}

void QMVideoPlayerTracker::videoPlayerDM_StatisticsWakeup()
{
    // Waking up counts only after the preload has finished. The trial build of the record also
    // keeps the debug alert below from appearing when there is nothing to record; sendPlaying
    // builds its own.
    if (!m_haveVideoPreloadFinished || !createPlayingLogItem())
        return;
    sendPlaying(*this, &TrackerLogSink::loggingPlayerResumeFromBackground, m_videoPlaybackDuration,
                QStringLiteral("breakoff（播放唤醒）"));
    if (isDebugPlayerReqortLog())
        ImageNamed::QMAlertLog(QStringLiteral("报时\n视频加载时长:(%1)\n视频观看时长:(%2)")
                                   .arg(m_videoloadDuration)
                                   .arg(m_videoPlaybackDuration));
}

void QMVideoPlayerTracker::videoPlayerDM_StatisticsPlaybackFinished()
{
    // End reasons map to actions as 3 to 6, 2 to 5 and 1 to 3. Any other reason gives 0, which
    // sendPlaying treats as no action.
    const int action = m_playbackEndReason == 3 ? 6 : m_playbackEndReason == 2 ? 5 : m_playbackEndReason == 1 ? 3 : 0;
    sendPlaying(*this, &TrackerLogSink::loggingPlayerStopPlaying, m_videoPlaybackDuration, QStringLiteral("播放结束"),
                action);
}

void QMVideoPlayerTracker::videoPlayerDM_StatisticsPulse()
{
    const TrackedPlayerScreen* screen = videoPlayerVC();
    // Downloaded videos send no pulse, though their start and end are still recorded through the
    // same helper.
    if (screen && screen->isVideoPlayerType(PlayerRequestDownloaded))
        return;
    sendPlaying(*this, &TrackerLogSink::loggingPlayerUpdatePlayTime, m_videoPlaybackDuration,
                QStringLiteral("caltime（心跳计时)"));
}

// --- QC: quality records ---

void QMVideoPlayerTracker::videoPlayerQC_StatisticsVV()
{
    // The 0 is a given duration, not a missing one, so the record says 0 even if the playback
    // position has moved on.
    sendQuality(*this, 10, 0, QStringLiteral("播放质量统计QC：VV"));
}

void QMVideoPlayerTracker::videoPlayerQC_StatisticsRealVV()
{
    sendQuality(*this, 5, m_videoloadDuration, QStringLiteral("播放质量统计QC：RealVV"));
}

void QMVideoPlayerTracker::videoPlayerQC_StatisticsVideoBuffer()
{
    const QVariantMap status = videoPlayerVC() ? videoPlayerVC()->localServiceTSFileStatusInfo() : QVariantMap();
    // The first buffering is sent with code 6 and any other count with 4. No duration is passed,
    // so the record keeps the playback position at which the stall happened.
    sendQuality(*this, m_bufferCount == 1 ? 6 : 4, std::nullopt,
                QStringLiteral("播放质量统计QC：卡顿(%1)").arg(m_bufferCount), [&status](TrackerQualityRecord& record) {
                    // With no segment status the record's file and address fields keep their
                    // defaults.
                    if (status.isEmpty())
                        return;
                    record.duFile = percentEncoded(status.value(QMVideoPlayerServiceDuFileKey));
                    record.cdnFile = percentEncoded(status.value(QMVideoPlayerServiceCDNFileKey));
                    record.cdnip = percentEncoded(status.value(QMVideoPlayerServiceCDNIPKey));
                    record.clientip = percentEncoded(status.value(QMVideoPlayerServiceClientIPKey));
                });
}

void QMVideoPlayerTracker::videoPlayerQC_StatisticsFinished()
{
    // The error reason splits the end of play in two: 1 belongs to videoPlayerQC_StatisticsFailed,
    // any other value is sent here, so one reason never yields both records.
    if (m_errorReason == 1)
        return;
    sendQuality(*this, 7, m_videoPlaybackDuration, QStringLiteral("播放质量统计QC：VideoEnd"));
}

void QMVideoPlayerTracker::videoPlayerQC_StatisticsFailed(const std::optional<TrackerPlayError>& error)
{
    if (m_errorReason != 1)
        return;
    sendQuality(*this, 8, m_videoPlaybackDuration, QStringLiteral("播放质量统计QC：VideoFailed"),
                [&error](TrackerQualityRecord& record) {
                    // A failure without error details is still sent, with the record's default
                    // error and HTTP codes.
                    if (!error)
                        return;
                    record.httpcode = error->userInfo.value(QStringLiteral("HttpCode"), 0).toInt();
                    record.error = error->code;
                });
}

void QMVideoPlayerTracker::videoPlayerQC_StatisticsServiceError(const QVariantMap& info)
{
    // A failure before one second of play has been counted reports the loading time instead: 0
    // played and 4 loading gives 4, while 30 played gives 30.
    const int duration = m_videoPlaybackDuration >= 1 ? m_videoPlaybackDuration : m_videoloadDuration;
    // The record's code comes from the service's dictionary here, unlike the fixed codes of the
    // other quality statistics, and is 0 when the key is missing.
    sendQuality(*this, info.value(QMVideoPlayerServiceErrorCode, 0).toInt(), duration,
                QStringLiteral("播放质量统计QC：VideoFailed"), [&info](TrackerQualityRecord& record) {
                    record.error = info.value(QMVideoPlayerServiceErrorType, 0).toInt();
                    record.httpcode = info.value(QMVideoPlayerServiceErrorHttpStatus, 0).toInt();
                    record.duFile = info.value(QMVideoPlayerServiceDuFileKey, QString()).toString();
                    record.cdnFile = info.value(QMVideoPlayerServiceCDNFileKey, QString()).toString();
                    record.cdnip = info.value(QMVideoPlayerServiceCDNIPKey, QString()).toString();
                    record.clientip = info.value(QMVideoPlayerServiceClientIPKey, QString()).toString();
                });
}

// --- QF: watch and buffer statistics ---

void QMVideoPlayerTracker::videoPlayerQF_StatisticPreloadFinished()
{
    std::optional<QVariantMap> info = createBaseStatisticsInfo();
    const auto sink = logSink();
    if (!info || !sink)
        return;
    // Set before getQFPlayInfo runs, because that copies the value; afterwards the dictionary
    // would still carry the 0 of the base information.
    info->insert(QStringLiteral("logItem_playDuration"), int(m_videoPreloadDuration));
    sink->startVideoPlayStatic_QFWithInfoDict(getQFPlayInfo(*info), false);
    sink->startPlayingStatisticWithInfoDict(watchInfo(*info, 0, 0, info->value(QStringLiteral("firstFrameTime")), 0, 0));
}

void QMVideoPlayerTracker::videoPlayerQF_StatisticPlaybackFinished()
{
    std::optional<QVariantMap> info = createBaseStatisticsInfo();
    const auto sink = logSink();
    if (!info || !sink)
        return;
    info->insert(QStringLiteral("logItem_playDuration"), int(m_videoPlayDuration));
    // The play duration goes out as logItem_onTime, and the number of bufferings as ct. The
    // playback position in the base information is not used for this statistic.
    sink->startPlayingStatisticWithInfoDict(watchInfo(*info, 0, info->value(QStringLiteral("logItem_playDuration"), 0.0),
                                                      0, info->value(QStringLiteral("bufferNumber"), 0), 0));
}

void QMVideoPlayerTracker::videoPlayerQF_StatisticPlaybackFailed()
{
    // An error reason of −1 sends nothing; other values go out with code 1 and st 2, where the
    // other watch statistics here have 0 for both.
    if (m_errorReason == -1)
        return;
    std::optional<QVariantMap> info = createBaseStatisticsInfo();
    if (const auto sink = logSink(); info && sink)
        sink->startPlayingStatisticWithInfoDict(watchInfo(*info, 1, 0.0, 0, 0, 2));
}

void QMVideoPlayerTracker::videoPlayerQF_StatisticVideoBuffer()
{
    // Only the first buffering is reported; with a count of 0, or from the second on, nothing is
    // sent. The ct of 1 below therefore equals the count.
    if (m_bufferCount != 1)
        return;
    std::optional<QVariantMap> info = createBaseStatisticsInfo();
    const auto sink = logSink();
    if (!info || !sink)
        return;
    // The flag is true for buffering and false in the preload statistic, which sends through the
    // same sink method.
    sink->startVideoPlayStatic_QFWithInfoDict(getQFPlayInfo(*info), true);
    sink->startPlayingStatisticWithInfoDict(watchInfo(*info, 0, 0, 0, 1, 0));
}

void QMVideoPlayerTracker::videoPlayerCPA_StatisticScoreWall()
{
    // Needs neither a screen nor a current item, so it is sent whenever a sink is set.
    if (const auto sink = logSink())
        sink->loggingForScoreWall();
}
