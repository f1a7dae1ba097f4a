#pragma once
// The playback tracker: measures the one play the player screen shows (time
// to the play address, loading time to the first frame, watching time,
// stalls, why the play ended or failed) from numbered lifecycle steps and
// named state operations, and sends the playing (DM), quality (QC) and watch
// (QF) statistics through the Log center at the moments they are due.
//
// Thread: main thread; its one-second tick runs on the platform scheduler.
#include "modules/VideoPlayer/PlayerEngineNeighbours.h"
#include "modules/VideoPlayer/QMVideoPlayerServiceKeys.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/Scheduler.h"

#include <QString>
#include <QVariantMap>

#include <memory>
#include <optional>

// A failure of the movie player as the tracker's failure statistic reads it.
struct TrackerPlayError {
    int code = 0;
    QVariantMap userInfo; // "HttpCode": the HTTP status as text
};

class QMVideoPlayerTracker : public platform::Guarded {
public:
    // The shared tracker, made on first use.
    static QMVideoPlayerTracker& currentPlayerTracker();
    // Releases the shared tracker (its timer stops); the next use makes a new one.
    static void endPlayerTracker();

    // Where the statistics go (the Log center): the services root's
    // TrackerLogSink; none installed, no record is sent.
    static std::shared_ptr<TrackerLogSink> logSink();

    QMVideoPlayerTracker();
    ~QMVideoPlayerTracker() override;
    QMVideoPlayerTracker(const QMVideoPlayerTracker&) = delete;
    QMVideoPlayerTracker& operator=(const QMVideoPlayerTracker&) = delete;

    // --- lifecycle ---
    void videoPlayerLifecycleStep(int step);
    void reset();
    void registerTimer();
    void invalidateTimer();

    // --- state operations ---
    void videoPlayerStateVV();
    void videoPlayerStateRealVV();
    void videoPlayerStateWakeup();
    void videoPlayerStatePlaybackFinished();
    void videoPlayerStatePulse();
    void videoPlayerStateVideoBuffer();
    void videoPlayerStateVideoPreloadFinished();
    void videoPlayerStateError(const QVariantMap& info);
    void videoPlayerStateFailed(const std::optional<TrackerPlayError>& error);
    void videoPlayerStateNewUser();

    // --- properties ---
    // The screen whose play is measured (not owned).
    void setVideoPlayerVC(TrackedPlayerScreen* screen, platform::GuardRef screenAlive);
    TrackedPlayerScreen* videoPlayerVC() const { return m_videoPlayerVC.get(); }
    int curLifecycleEvent() const { return m_curLifecycleEvent; }
    bool isVideoPreloading() const { return m_isVideoPreloading; }
    bool isVideoPlaying() const { return m_isVideoPlaying; }
    int playbackEndReason() const { return m_playbackEndReason; }
    void setPlaybackEndReason(int reason);
    bool haveVideoPreloadFinished() const { return m_haveVideoPreloadFinished; }
    int errorReason() const { return m_errorReason; }
    void setErrorReason(int reason) { m_errorReason = reason; }
    float playbackFinishedTime() const { return m_playbackFinishedTime; }
    void setPlaybackFinishedTime(float time) { m_playbackFinishedTime = time; }
    int bufferCount() const { return m_bufferCount; }
    void setBufferCount(int count);
    int videoPlaybackDuration() const { return m_videoPlaybackDuration; }
    void setVideoPlaybackDuration(int seconds);
    float videoPlayDuration() const { return m_videoPlayDuration; }
    int videoloadDuration() const { return m_videoloadDuration; }
    float videoPreloadDuration() const { return m_videoPreloadDuration; }
    bool isStopwatchRunning() const { return m_lifecycleDate >= 0; }

    // --- records and dictionaries (LogItemAddition) ---
    static int logVieoPlayerType(int playerType);
    static QString logVideoFileTypeWithPath(const QString& path);
    static qint64 staticsTimestamp();
    std::optional<TrackerPlayingRecord> createPlayingLogItem() const;
    std::optional<TrackerQualityRecord> createPlayingQualityLogItem() const;
    std::optional<QVariantMap> createBaseStatisticsInfo() const;
    static QVariantMap getQFPlayInfo(const QVariantMap& info);
    static QVariantMap getCommonInfo(const QVariantMap& info);

    // --- statistics (Statistic) ---
    void videoPlayerDM_StatisticsVV();
    void videoPlayerDM_StatisticsRealVV();
    void videoPlayerDM_StatisticsWakeup();
    void videoPlayerDM_StatisticsPlaybackFinished();
    void videoPlayerDM_StatisticsPulse();
    void videoPlayerQC_StatisticsVV();
    void videoPlayerQC_StatisticsRealVV();
    void videoPlayerQC_StatisticsVideoBuffer();
    void videoPlayerQC_StatisticsFinished();
    void videoPlayerQC_StatisticsFailed(const std::optional<TrackerPlayError>& error);
    void videoPlayerQC_StatisticsServiceError(const QVariantMap& info);
    void videoPlayerQF_StatisticPreloadFinished();
    void videoPlayerQF_StatisticPlaybackFinished();
    void videoPlayerQF_StatisticPlaybackFailed();
    void videoPlayerQF_StatisticVideoBuffer();
    void videoPlayerCPA_StatisticScoreWall();
    // Shows the text in an alert titled `title` when the player's debug
    // report switch is on; otherwise nothing.
    static void reportLog(const QString& text, const QString& title);

private:
    void tick();
    void restartStopwatch();
    void stopStopwatch();
    void accumulateStopwatch();
    void commonEnd();
    void reportBufferEvent() {}
    double now() const;
    static bool isDebugPlayerReqortLog();
    static bool isMonitorPlayerRequestTime();

    double m_lifecycleDate = -1; // stopwatch start on the platform clock; < 0 stopped
    int m_curLifecycleEvent = 0;
    platform::RepeatingTimer m_timer;
    bool m_isVideoPreloading = false;
    bool m_isVideoPlaying = false;
    int m_playbackEndReason = 0;
    platform::GuardedPtr<TrackedPlayerScreen> m_videoPlayerVC;
    bool m_haveVideoPreloadFinished = false;
    int m_errorReason = -1;
    float m_playbackFinishedTime = 0;
    int m_bufferCount = 0;
    int m_videoPlaybackDuration = 0;
    float m_videoPlayDuration = -9999;
    int m_videoloadDuration = 0;
    float m_videoPreloadDuration = -9999;
};
