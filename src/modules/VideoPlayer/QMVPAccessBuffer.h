#pragma once
// The stall watchdog of the movie player. While active it checks every 5 s;
// a buffering that lasts more than 30 s makes it recommend that the player
// resume by itself (pause, seek back `manualSkipPlaybackTime`, play). It also
// keeps the last positive position seen at an activation, from which the
// player restarts after an error, and turns the player's access log into a
// readable text.
//
// Thread: main thread (its timer runs on the platform scheduler).
#include "platform/foundation/Guard.h"
#include "platform/foundation/Scheduler.h"
#include "platform/media/MoviePlayer.h"

#include <QString>

#include <mutex>

class QMVPAccessBuffer;

// The player the watchdog watches; it receives the recommendations.
class QMVPAccessBufferDelegate {
public:
    virtual ~QMVPAccessBufferDelegate() = default;
    virtual void recommendAutoResumeVideoPlayer(QMVPAccessBuffer* buffer) { Q_UNUSED(buffer); }
    virtual void recommendAutoRetryVideoPlayer(QMVPAccessBuffer* buffer) { Q_UNUSED(buffer); }
    // What the watchdog reads of its player.
    virtual double currentPlaybackTime() const = 0;
    virtual bool preLoadDidFinsih() const = 0;
    virtual platform::media::MovieAccessLog accessLog() const = 0;
};

class QMVPAccessBuffer : public platform::Guarded {
public:
    // The delegate is not owned; `delegateAlive` says whether it still exists.
    QMVPAccessBuffer(QMVPAccessBufferDelegate* delegate, platform::GuardRef delegateAlive);
    ~QMVPAccessBuffer() override;
    QMVPAccessBuffer(const QMVPAccessBuffer&) = delete;
    QMVPAccessBuffer& operator=(const QMVPAccessBuffer&) = delete;

    void active();
    void stall();
    void clean();
    QString analysisAccessLog() const;

    QMVPAccessBufferDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(QMVPAccessBufferDelegate* delegate, platform::GuardRef delegateAlive);
    // Seconds on the platform clock when the current buffering began; < 0 when none is timed.
    double stalledDate() const { return m_stalledDate; }
    float manualSkipPlaybackTime() const { return m_manualSkipPlaybackTime; }
    void setManualSkipPlaybackTime(float seconds) { m_manualSkipPlaybackTime = seconds; }
    bool beingManualSkipPeriod() const { return m_beingManualSkipPeriod; }
    float recordStallPlaybackTime() const { return m_recordStallPlaybackTime; }
    void setRecordStallPlaybackTime(float seconds) { m_recordStallPlaybackTime = seconds; }
    bool isActive() const { return m_stalledTimer.isValid(); }

    static constexpr double kCheckInterval = 5.0;
    static constexpr double kStallLimit = 30.0;

private:
    platform::GuardedPtr<QMVPAccessBufferDelegate> m_delegate;
    platform::RepeatingTimer m_stalledTimer;
    double m_stalledDate = -1;
    std::recursive_mutex m_stalledLock;
    bool m_beingManualSkipPeriod = false;
    float m_manualSkipPlaybackTime = 5.0f;
    float m_recordStallPlaybackTime = 0;
};
