/*
 * Turns numbered lifecycle steps into the durations, stall count and flags of one play, and sets
 * off the statistics that depend on them. One stopwatch times first the loading and then the
 * watching, and the loading duration tells which of the two it is timing. Beside it a one-second
 * timer counts whole seconds; its count of watched seconds triggers the regular pulse. A play runs
 * through step 3 (loading starts), step 4 (loading is over, watching starts), then steps that stop
 * or restart the stopwatch. Stalls and the end statistics are ignored until step 4 has come. The
 * shared instance is made and released under a mutex, which does not cover the measuring itself.
 */
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "platform/foundation/Services.h"
#include "platform/foundation/Shutdown.h"

#include <QDateTime>

#include <cmath>
#include <mutex>

namespace {

// Covers only making and releasing the shared tracker. The reference handed out is used without
// the lock, so it must not be kept across endPlayerTracker().
std::mutex g_sharedLock;
std::unique_ptr<QMVideoPlayerTracker>& sharedTracker()
{
    static std::unique_ptr<QMVideoPlayerTracker> tracker;
    return tracker;
}

// Steps after which a stall is not counted: loading, pause, another stall,
// seek, progress synchronisation, a start time, the end, a definition switch,
// the return to the foreground, step 16.
bool stallIsExpectedAfter(int step)
{
    // The argument is the step before the stall. Step 6 followed by step 7 gives a counted stall,
    // step 8 followed by step 7 does not.
    switch (step) {
    case 3: case 5: case 7: case 8: case 9: case 10: case 11: case 13: case 15: case 16:
        return true;
    default:
        return false;
    }
}

} // namespace

QMVideoPlayerTracker& QMVideoPlayerTracker::currentPlayerTracker()
{
    std::lock_guard lock(g_sharedLock);
    if (!sharedTracker()) {
        // The tracker's statistics timer stops with the other engines.
        static const auto step = platform::shutdown::addStep(platform::shutdown::Engines, "player statistics",
                                                             [] { endPlayerTracker(); });
        // The static exists for its initialiser, which registers the shutdown step once per
        // process however often the tracker is released and made again.
        Q_UNUSED(step);
        sharedTracker() = std::make_unique<QMVideoPlayerTracker>();
    }
    return *sharedTracker();
}

void QMVideoPlayerTracker::endPlayerTracker()
{
    std::lock_guard lock(g_sharedLock);
    sharedTracker().reset();
}

std::shared_ptr<TrackerLogSink> QMVideoPlayerTracker::logSink()
{
    return platform::Services::root().installed<TrackerLogSink>();
}

QMVideoPlayerTracker::QMVideoPlayerTracker() = default;

QMVideoPlayerTracker::~QMVideoPlayerTracker()
{
    invalidateTimer();
}

double QMVideoPlayerTracker::now() const
{
    return platform::Scheduler::shared().now();
}

bool QMVideoPlayerTracker::isDebugPlayerReqortLog()
{
    return ConfigurationCenter::sharedCenter().isDebugPlayerReqortLog();
}

bool QMVideoPlayerTracker::isMonitorPlayerRequestTime()
{
    return ConfigurationCenter::sharedCenter().isMonitorPlayerRequestTime();
}

void QMVideoPlayerTracker::setVideoPlayerVC(TrackedPlayerScreen* screen, platform::GuardRef screenAlive)
{
    m_videoPlayerVC = platform::GuardedPtr<TrackedPlayerScreen>(screen, std::move(screenAlive));
}

// --- timer ---

void QMVideoPlayerTracker::registerTimer()
{
    // reset() comes here for each new play. A timer that already runs is kept, since a second
    // start must not disturb the running count.
    if (m_timer.isValid())
        return;
    const platform::GuardRef alive = guard().ref();
    m_timer.start(1.0, [this, alive] {
        if (alive.alive())
            tick();
    });
    // Coming from reset() both flags are false, so this first tick adds nothing to a new play.
    tick(); // fired once at once
}

void QMVideoPlayerTracker::invalidateTimer()
{
    m_timer.invalidate();
}

void QMVideoPlayerTracker::tick()
{
    // Goes through the setter and not the field, because the pulse and the new-user check hang on
    // the setter.
    if (m_isVideoPlaying)
        setVideoPlaybackDuration(m_videoPlaybackDuration + 1);
    if (m_isVideoPreloading)
        ++m_videoloadDuration;
}

// --- stopwatch ---

void QMVideoPlayerTracker::restartStopwatch()
{
    m_lifecycleDate = now();
}

void QMVideoPlayerTracker::stopStopwatch()
{
    m_lifecycleDate = -1;
}

void QMVideoPlayerTracker::accumulateStopwatch()
{
    // The loading duration is -9999 before any load and 0 while one runs, so time is added only
    // once loading has ended with a positive duration. With 12.5 s watched so far and 7.5 s on the
    // stopwatch the result is 20 s. During loading the stopwatch is left running for step 4 or 12
    // to read.
    if (m_lifecycleDate >= 0 && m_videoPreloadDuration > 0) {
        m_videoPlayDuration = float((now() - m_lifecycleDate) + double(m_videoPlayDuration));
        stopStopwatch();
    }
}

void QMVideoPlayerTracker::commonEnd()
{
    accumulateStopwatch();
    m_isVideoPlaying = false;
}

// --- lifecycle ---

void QMVideoPlayerTracker::reset()
{
    // -9999 marks a duration that was never measured; step 3 replaces it by 0 when a load begins.
    m_videoPlayDuration = -9999;
    m_videoPreloadDuration = -9999;
    m_bufferCount = 0;
    m_errorReason = -1;
    m_playbackEndReason = 0;
    m_curLifecycleEvent = 0;
    m_videoloadDuration = 0;
    m_videoPlaybackDuration = 0;
    m_isVideoPreloading = false;
    m_isVideoPlaying = false;
    m_haveVideoPreloadFinished = false;
    registerTimer();
}

void QMVideoPlayerTracker::videoPlayerLifecycleStep(int step)
{
    switch (step) {
    case 1:
        reset();
        restartStopwatch();
        break;
    case 2:
        if (m_lifecycleDate >= 0) {
            const double elapsed = now() - m_lifecycleDate;
            if (isMonitorPlayerRequestTime() && elapsed > 0)
                ImageNamed::QMAlertLog(QStringLiteral("请求视频播放地址用时：%1").arg(elapsed, 0, 'f', 6));
            stopStopwatch();
        }
        break;
    case 3:
        restartStopwatch();
        m_videoPreloadDuration = 0;
        // A load within the same play, such as after a definition switch, keeps the watched time
        // and stalls gathered so far. Only a play with neither starts from 0.
        if (!(m_videoPlayDuration > 0) && m_bufferCount < 1) {
            m_videoPlayDuration = 0;
            m_bufferCount = 0;
        }
        m_isVideoPreloading = true;
        m_isVideoPlaying = false;
        m_videoloadDuration = 0;
        break;
    case 4: {
        // Without a running stopwatch the start is taken as now, which gives a loading time of 0.
        // Otherwise the time is rounded up, 2.1 s to 3, so that even a very short load is positive
        // and accumulateStopwatch() counts the watching after it.
        const double start = m_lifecycleDate >= 0 ? m_lifecycleDate : now();
        m_videoPreloadDuration = float(std::ceil(now() - start));
        if (m_videoPreloadDuration > 3600)
            ImageNamed::QMAlertLog(QStringLiteral("date取值出现了超大值。请反馈开发者。（Preload:%1）")
                           .arg(QDateTime::fromMSecsSinceEpoch(qint64(start * 1000)).toString(Qt::ISODate)));
        if (isMonitorPlayerRequestTime() && m_videoPreloadDuration > 0)
            ImageNamed::QMAlertLog(QStringLiteral("视频预加载时长为：%1").arg(m_videoloadDuration));
        // From here the same stopwatch measures watching.
        restartStopwatch();
        m_isVideoPreloading = false;
        m_haveVideoPreloadFinished = true;
        m_isVideoPlaying = true;
        m_videoPlaybackDuration = 0;
        break;
    }
    case 5: case 8: case 9: case 10: case 11: case 13: case 16:
        commonEnd();
        break;
    case 6:
        restartStopwatch();
        m_isVideoPlaying = true;
        break;
    case 7:
        accumulateStopwatch();
        m_isVideoPlaying = false;
        // m_curLifecycleEvent still holds the previous step here, as it is overwritten at the end
        // of this method.
        if (!stallIsExpectedAfter(m_curLifecycleEvent) && m_videoPreloadDuration > 0)
            setBufferCount(m_bufferCount + 1);
        break;
    case 12:
        if (m_lifecycleDate >= 0) {
            const double elapsed = now() - m_lifecycleDate;
            // The elapsed time belongs to the phase that failed. A failure 9.4 s into a first load
            // is stored as a loading time of 9.4, one after loading is added to the watched time.
            if (m_videoPreloadDuration > 0)
                m_videoPlayDuration = float(elapsed + double(m_videoPlayDuration));
            else
                m_videoPreloadDuration = float(elapsed);
            stopStopwatch();
        }
        m_isVideoPreloading = false;
        m_isVideoPlaying = false;
        break;
    case 14:
        accumulateStopwatch();
        // Only the flag of the current phase is cleared, and step 15 sets the same one again by
        // the same test.
        if (m_haveVideoPreloadFinished)
            m_isVideoPlaying = false;
        else
            m_isVideoPreloading = false;
        break;
    case 15:
        restartStopwatch();
        if (m_haveVideoPreloadFinished)
            m_isVideoPlaying = true;
        else
            m_isVideoPreloading = true;
        break;
    default:
        break;
    }
    m_curLifecycleEvent = step;
}

// --- setters with effects ---

void QMVideoPlayerTracker::setVideoPlaybackDuration(int seconds)
{
    m_videoPlaybackDuration = seconds;
    // Setting 0 restarts the count and reports nothing. A pulse follows at 120, 240 and so on,
    // while the new-user check runs each second and ends itself through the stored flag.
    if (seconds < 1)
        return;
    if (seconds % 120 == 0)
        videoPlayerStatePulse();
    if (m_videoPlaybackDuration >= 0)
        videoPlayerStateNewUser();
}

void QMVideoPlayerTracker::setBufferCount(int count)
{
    // Before loading has finished a wait is part of the loading, so the count stays as it is.
    if (!m_haveVideoPreloadFinished)
        return;
    m_bufferCount = count;
    if (isDebugPlayerReqortLog() && count > 0)
        ImageNamed::QMAlertLog(QStringLiteral("--　卡顿(%1)　--").arg(count));
    if (m_bufferCount > 0)
        videoPlayerStateVideoBuffer();
}

void QMVideoPlayerTracker::setPlaybackEndReason(int reason)
{
    // The first reason given stays until 0 clears it: 1 followed by 2 leaves 1.
    if (reason == 0)
        m_playbackEndReason = 0;
    else if (m_playbackEndReason == 0)
        m_playbackEndReason = reason;
}

// --- state operations ---

void QMVideoPlayerTracker::videoPlayerStateVV()
{
    // The reset comes first so that the records of the new play carry nothing over from the last
    // one.
    reset();
    videoPlayerDM_StatisticsVV();
    videoPlayerQC_StatisticsVV();
}

void QMVideoPlayerTracker::videoPlayerStateRealVV()
{
    videoPlayerDM_StatisticsRealVV();
    videoPlayerQC_StatisticsRealVV();
}

void QMVideoPlayerTracker::videoPlayerStateWakeup()
{
    videoPlayerDM_StatisticsWakeup();
}

void QMVideoPlayerTracker::videoPlayerStatePlaybackFinished()
{
    if (!m_haveVideoPreloadFinished)
        return;
    videoPlayerDM_StatisticsPlaybackFinished();
    videoPlayerQC_StatisticsFinished();
    videoPlayerQF_StatisticPlaybackFinished();
}

void QMVideoPlayerTracker::videoPlayerStatePulse()
{
    videoPlayerDM_StatisticsPulse();
}

void QMVideoPlayerTracker::videoPlayerStateVideoBuffer()
{
    videoPlayerQC_StatisticsVideoBuffer();
    videoPlayerQF_StatisticVideoBuffer();
    reportBufferEvent();
}

void QMVideoPlayerTracker::videoPlayerStateVideoPreloadFinished()
{
    videoPlayerQF_StatisticPreloadFinished();
}

void QMVideoPlayerTracker::videoPlayerStateError(const QVariantMap& info)
{
    videoPlayerQC_StatisticsServiceError(info);
}

void QMVideoPlayerTracker::videoPlayerStateFailed(const std::optional<TrackerPlayError>& error)
{
    videoPlayerQC_StatisticsFailed(error);
    videoPlayerQF_StatisticPlaybackFailed();
}

void QMVideoPlayerTracker::videoPlayerStateNewUser()
{
    if (!QMVideoPlayerSetting::isNewPlayerUser())
        return;
    // The flag is stored before the report, so that the call of the next second finds the user no
    // longer new.
    QMVideoPlayerSetting::setNewPlayerUserState(false);
    videoPlayerCPA_StatisticScoreWall();
}
