#pragma once
// The player of the main video: takes a playable item, picks its address and
// plays it directly (a downloaded file, an MP4 address, or an HLS playlist
// where the on-device service is not used) or through the on-device playback
// service, which hands back a local playlist address. It retries a broken
// play (with its delegate's consent) from where it stopped, lets the stall
// watchdog resume a buffering that lasts too long, shows itself on an
// external display, and reports every event to its delegate.
//
// Thread: main thread; only `videoServiceShouldRetryLoadingCurrentTS` is
// asked on a connection thread of the local server.
#include "modules/Utility/Classes/HDMI/HDMIController.h"
#include "modules/VideoPlayer/PlayerEngineNeighbours.h"
#include "modules/VideoPlayer/QMPlayerState.h"
#include "modules/VideoPlayer/QMVPAccessBuffer.h"
#include "modules/VideoPlayer/QMVideoPlayerServiceKeys.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/media/MoviePlayer.h"

#include <QDateTime>
#include <QVariantMap>

#include <atomic>
#include <memory>
#include <optional>

// The item the player plays, as far as it reads it.
class QMPlayablePlayerItem {
public:
    virtual ~QMPlayablePlayerItem() = default;
    virtual int vid() const = 0;
    virtual int type() const = 0; // 9002 live
    virtual int currentVideoDefinition() const = 0;
    // The address of a definition; empty when there is none.
    virtual QUrl adapterVideoURL(int definition) const = 0;
};
using QMPlayablePlayerItemPtr = std::shared_ptr<QMPlayablePlayerItem>;

// A failure handed to the delegate (domain "com.videoPlayer").
struct QMVideoPlayerError {
    QString domain;
    int code = 0;
    QVariantMap userInfo;
};

class QMVideoPlayer;

// Every method is optional: the defaults do nothing.
class QMVideoPlayerDelegate {
public:
    virtual ~QMVideoPlayerDelegate() = default;
    virtual void playerDurationAvailable(QMVideoPlayer* player) { Q_UNUSED(player); }
    virtual void playerIsPreparedToPlay(QMVideoPlayer* player) { Q_UNUSED(player); }
    virtual void playerLoadStateDidChanged(QMVideoPlayer* player) { Q_UNUSED(player); }
    virtual void playerPlaybackStateDidChanged(QMVideoPlayer* player) { Q_UNUSED(player); }
    virtual void playerPlaybackDidFinished(QMVideoPlayer* player, int reason, double playbackTime)
    {
        Q_UNUSED(player); Q_UNUSED(reason); Q_UNUSED(playbackTime);
    }
    // Whether the delegate takes failures at all (it answers the next method).
    virtual bool answersPlayerPlaybackDidFailed() const { return true; }
    virtual void playerPlaybackDidFailed(QMVideoPlayer* player, const std::optional<QMVideoPlayerError>& error)
    {
        Q_UNUSED(player); Q_UNUSED(error);
    }
    // Answers whether a retry is allowed.
    virtual bool playerPlaybackError(QMVideoPlayer* player, const std::optional<QVariantMap>& userInfo)
    {
        Q_UNUSED(player); Q_UNUSED(userInfo);
        return false;
    }
    virtual void playerAirPlayVideoActiveDidChange(QMVideoPlayer* player) { Q_UNUSED(player); }
    virtual void playerHDMIPlayVideoActiveDidChange(QMVideoPlayer* player) { Q_UNUSED(player); }
};

// Finished reasons of the player's own, besides the platform's 0, 1 and 2.
enum QMVideoFinishedReason : int {
    QMVideoFinishedEnded = 0,
    QMVideoFinishedError = 1,
    QMVideoFinishedUserExited = 2,
    QMVideoFinishedSourceSwitched = 999,
    QMVideoFinishedStopped = 1000,
    QMVideoFinishedCallerExit = 1001,
    QMVideoFinishedIdle = 1002,
};

class QMVideoPlayer : public platform::media::MoviePlayer,
                      public QMVPAccessBufferDelegate,
                      public PlayerVideoServiceDelegate,
                      public PresoModeViewDelegate {
public:
    explicit QMVideoPlayer(const QUrl& contentURL = QUrl());
    QMVideoPlayer(QMPlayablePlayerItemPtr item, QMVideoPlayerDelegate* delegate, platform::GuardRef delegateAlive);
    ~QMVideoPlayer() override;

    // The on-device playback service used for HLS where the system needs it:
    // the services root's PlayerVideoService; none installed, playlists play
    // directly.
    static std::shared_ptr<PlayerVideoService> videoService();

    void playVideo(QMPlayablePlayerItemPtr item, double playbackTime);
    void playVideoFromPlaybackTime(double playbackTime);
    void stopPlay();
    void reset();
    void exitPlayer(int reason);
    bool retry();
    void configContentURL(const QUrl& url);

    bool shouldLoadVideoByLocalService() const;
    bool isPlayingLocalVideo() const;
    bool isPlayingLiveVideo() const;
    // 1 smooth, 4 buffering.
    int getPlayerLoadState() const;
    // 1 playing, 2 not playing, -9999 unknown.
    int getPlayaerPlaybackState() const;
    double downloadDuration() const;
    void startupAirPlay(bool allow) { setAllowsAirPlay(allow); }
    bool isAirPlayActive() const { return isAirPlayVideoActive(); }
    void startupHDMIVideo();
    void stopHDMIVideo();
    static bool isSupportBackgroundAudio();
    // The status of the segment being served, or nothing without the service.
    std::optional<QVariantMap> loaclServiceTSFileStatusInfo() const;
    QString printMovieLogAccess() const;
    void postNotification(const QString& name);

    // --- fields ---
    void setPlayerDelegate(QMVideoPlayerDelegate* delegate, platform::GuardRef delegateAlive);
    QMVideoPlayerDelegate* playerDelegate() const { return m_playerDelegate.get(); }
    QMPlayablePlayerItemPtr playerItem() const { return m_playerItem; }
    QMVPAccessBuffer& accessBuffer() { return *m_accessBuffer; }
    int userEvent = 0;
    bool preLoadDidFinsih() const override { return m_preLoadDidFinsih; }
    void setQMLoadState(int state) { m_loadStateValue = state; }
    int getQMLoadState() const { return m_loadStateValue; }
    bool isRetrying() const { return m_retry; }
    int retryTimes() const { return m_retryTimes; }
    double initPlaybackTime() const { return m_initPlaybackTime; }
    int retryLoadTSTimes() const { return m_retryLoadTSTimes.load(); }
    bool HDMIVideoActive() const { return m_HDMIVideoActive; }
    int videoFinishedReason() const { return m_videoFinishedReason; }
    QDateTime playerDate() const { return m_playerDate; }
    // The screen clears the date when the application leaves and stamps it
    // again when it returns.
    void setPlayerDate(const QDateTime& date) { m_playerDate = date; }
    void setInitPlaybackTime(double seconds) { m_initPlaybackTime = seconds; }
    void setVideoFinishedReason(int reason) { m_videoFinishedReason = reason; }
    int maxRetryCount = 3;
    QMPlayerState playerState() const { return m_playerState; }
    // Whether the current play goes through the on-device service.
    bool isUsingLocalService() const { return m_usingLocalService; }

    // --- the watchdog's side ---
    void recommendAutoResumeVideoPlayer(QMVPAccessBuffer* buffer) override;
    void recommendAutoRetryVideoPlayer(QMVPAccessBuffer* buffer) override;
    double currentPlaybackTime() const override { return MoviePlayer::currentPlaybackTime(); }
    platform::media::MovieAccessLog accessLog() const override { return MoviePlayer::accessLog(); }

    // --- the playback service's side ---
    void videoServiceDidStartWithM3U8URL(const QString& url) override;
    void videoServiceDidChangeM3U8URL(const QString& url) override;
    void videoServiceDidFailToStart(int errorCode) override;
    bool videoServiceShouldRetryLoadingCurrentTS() override;
    void videoServiceDidFoundTSError(int type, int code, const QString& duFile, const QString& cdnFile,
                                     int httpStatus, int vid) override;
    void videoServiceDidFailToLoadM3U8(int errorCode, int httpStatus) override;

    // --- the external display's side ---
    bool answersExternalWindow() const override { return false; }
    void presoMode(bool on) override;

    // Whether an end at `position` of a stream (not a file) of `duration`
    // seconds came too early: more than 10 s left (50 s past half an hour).
    static bool isPrematureEnd(double position, double duration, bool isFile);
    // The client address in a segment address ("cip=<address>").
    static QString clientAddressInText(const QString& text);

private:
    void observePlatform();
    void observeFinish();
    void playerIsPreparedToPlay();
    void loadStateDidChange();
    void playbackStateDidChange();
    void playbackDidFinish(int platformReason);
    void playerPlaybackDidFinish(int reason);
    bool handlePlaybackEndStateError(double position);
    void playVideoWithLocalService(const QString& url);
    void startLocalService(bool forP2P);

    platform::GuardedPtr<QMVideoPlayerDelegate> m_playerDelegate;
    QMPlayablePlayerItemPtr m_playerItem;
    std::unique_ptr<QMVPAccessBuffer> m_accessBuffer;
    bool m_preLoadDidFinsih = false;
    int m_loadStateValue = 0;
    bool m_retry = false;
    int m_retryTimes = 0;
    double m_initPlaybackTime = -9999;
    std::atomic<int> m_retryLoadTSTimes{3};
    bool m_HDMIVideoActive = false;
    int m_videoFinishedReason = QMVideoFinishedIdle;
    QDateTime m_playerDate;
    QMPlayerState m_playerState = QMPlayerState::NotStarted;
    bool m_usingLocalService = false;
    platform::ObserverToken m_observers[4];
    platform::ObserverToken m_finishObserver;
};
