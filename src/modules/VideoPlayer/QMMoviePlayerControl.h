/*
 * Separates the player from the screen with two interfaces: the screen calls down through
 * QMMoviePlayerControl and hears back through QMMoviePlayerEvents, where each event names the
 * control it came from. A factory type with one fixed signature makes the control, so a double can
 * take the place of the real player without a change in the screen. The event object travels with
 * a guard reference, because the screen may be destroyed while the player still has events to
 * send.
 */
#pragma once
// The movie player as the player screen drives it, and the events it sends
// back. QMVideoPlayerControl puts the real movie player (QMVideoPlayer over
// libmpv) behind it; tests that only count timer ticks use a double.
//
// Owned by the main thread.
#include "modules/VideoPlayer/QMPlayerState.h"
#include "modules/VideoPlayer/QMPlayerVideoItem.h"
#include "platform/foundation/Guard.h"

#include <QDateTime>
#include <QUrl>

#include <memory>

namespace platform::ui {
class View;
}
class QMVideoPlayer;

// Declared ahead because the events below take the control, while the control's factory takes the
// events.
class QMMoviePlayerControl;

// What the movie player tells the screen (every call with the player).
class QMMoviePlayerEvents {
public:
    virtual ~QMMoviePlayerEvents() = default;
    virtual void playerDurationAvailable(QMMoviePlayerControl* player) = 0;
    virtual void playerIsPreparedToPlay(QMMoviePlayerControl* player) = 0;
    virtual void playerLoadStateDidChanged(QMMoviePlayerControl* player) = 0;
    virtual void playerPlaybackStateDidChanged(QMMoviePlayerControl* player) = 0;
    // `reason` is the number the player reported; the real control does not interpret it.
    virtual void playerPlaybackDidFinished(QMMoviePlayerControl* player, int reason, double playbackTime) = 0;
    // Comes without a cause: the real control receives an optional error from its player and
    // leaves it out here.
    virtual void playerPlaybackDidFailed(QMMoviePlayerControl* player) = 0;
    // Answers whether the player may retry.
    virtual bool playerPlaybackError(QMMoviePlayerControl* player, const std::optional<QVariantMap>& userInfo) = 0;
    virtual void playerAirPlayVideoActiveDidChange(QMMoviePlayerControl* player) = 0;
    virtual void playerHDMIPlayVideoActiveDidChange(QMMoviePlayerControl* player) = 0;
};

// Every method but the destructor is pure, so one added here has to be added to
// QMVideoPlayerControl and to each double as well. Modes and reasons are plain ints, which spares
// users of this header the player's own types.
class QMMoviePlayerControl {
public:
    virtual ~QMMoviePlayerControl() = default;

    // A negative time means no position was chosen: -1 starts the video from its beginning, while
    // 0 or 12.5 counts as a given position in seconds.
    virtual void playVideo(const QMPlayerVideoItemPtr& item, double playbackTime) = 0;
    // Null while the player holds no item, so a caller has to check it, even after an earlier
    // playVideo() with a valid item.
    virtual QMPlayerVideoItemPtr playerItem() const = 0;
    virtual void playVideoFromPlaybackTime(double seconds) = 0;
    virtual void stopPlay() = 0;
    virtual void exitPlayer(int reason) = 0;
    virtual void prepareToPlay() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;

    virtual double currentPlaybackTime() const = 0;
    virtual void setCurrentPlaybackTime(double seconds) = 0;
    virtual double duration() const = 0;
    // Seconds buffered.
    virtual double downloadDuration() const = 0;
    // 1 playable, 4 stalled.
    virtual int getPlayerLoadState() const = 0;
    // Kept apart from getPlayerLoadState(): this one can also be set by the caller, so the two
    // need not agree.
    virtual int getQMLoadState() const = 0;
    virtual void setQMLoadState(int state) = 0;
    // 1 playing.
    virtual int getPlayaerPlaybackState() const = 0;
    // The platform's playback state (4 seeking forward, 5 seeking backward).
    virtual int playbackState() const = 0;
    virtual bool preLoadDidFinsih() const = 0;
    virtual QMPlayerState playerState() const = 0;
    virtual int userEvent() const = 0;
    virtual void setUserEvent(int event) = 0;
    virtual QDateTime playerDate() const = 0;
    virtual void setPlayerDate(const QDateTime& date) = 0;
    virtual QUrl contentURL() const = 0;
    virtual double initPlaybackTime() const = 0;
    virtual void setInitPlaybackTime(double seconds) = 0;
    virtual int videoFinishedReason() const = 0;
    virtual void setVideoFinishedReason(int reason) = 0;
    // Has no getter here; the real control writes the count straight into the player.
    virtual void setMaxRetryCount(int count) = 0;
    // 1 aspect fit, 2 aspect fill.
    virtual int scalingMode() const = 0;
    virtual void setScalingMode(int mode) = 0;
    virtual void setControlStyleNone() = 0;
    virtual platform::ui::View* view() = 0;

    virtual void startupAirPlay(bool allow) = 0;
    virtual bool isAirPlayActive() const = 0;
    // A question about the player in general; the real control answers it without looking at the
    // current video.
    virtual bool isSupportBackgroundAudio() const = 0;
    virtual void startupHDMIVideo() = 0;
    virtual void stopHDMIVideo() = 0;
    virtual bool isHDMIvideoActive() const = 0;
};

// Makes the movie player of the screen (the real one by default).
using QMMoviePlayerFactory =
    std::function<std::unique_ptr<QMMoviePlayerControl>(const QMPlayerVideoItemPtr& item, QMMoviePlayerEvents* events,
                                                        platform::GuardRef eventsAlive)>;

// The real movie player behind the screen's interface.
class QMVideoPlayerControl : public QMMoviePlayerControl {
public:
    // `eventsAlive` has to be the guard reference of the object behind `events`; with another
    // object's reference, the check before each event would watch the wrong lifetime.
    QMVideoPlayerControl(const QMPlayerVideoItemPtr& item, QMMoviePlayerEvents* events, platform::GuardRef eventsAlive);
    ~QMVideoPlayerControl() override;

    static std::unique_ptr<QMMoviePlayerControl> make(const QMPlayerVideoItemPtr& item, QMMoviePlayerEvents* events,
                                                      platform::GuardRef eventsAlive);
    // Reaches the real player past the interface, so it exists only on this class. The reference
    // is valid only as long as the control lives.
    QMVideoPlayer& player() { return *m_player; }

    void playVideo(const QMPlayerVideoItemPtr& item, double playbackTime) override;
    QMPlayerVideoItemPtr playerItem() const override;
    void playVideoFromPlaybackTime(double seconds) override;
    void stopPlay() override;
    void exitPlayer(int reason) override;
    void prepareToPlay() override;
    void play() override;
    void pause() override;
    double currentPlaybackTime() const override;
    void setCurrentPlaybackTime(double seconds) override;
    double duration() const override;
    double downloadDuration() const override;
    int getPlayerLoadState() const override;
    int getQMLoadState() const override;
    void setQMLoadState(int state) override;
    int getPlayaerPlaybackState() const override;
    int playbackState() const override;
    bool preLoadDidFinsih() const override;
    QMPlayerState playerState() const override;
    int userEvent() const override;
    void setUserEvent(int event) override;
    QDateTime playerDate() const override;
    void setPlayerDate(const QDateTime& date) override;
    QUrl contentURL() const override;
    double initPlaybackTime() const override;
    void setInitPlaybackTime(double seconds) override;
    int videoFinishedReason() const override;
    void setVideoFinishedReason(int reason) override;
    void setMaxRetryCount(int count) override;
    int scalingMode() const override;
    void setScalingMode(int mode) override;
    void setControlStyleNone() override;
    platform::ui::View* view() override;
    void startupAirPlay(bool allow) override;
    bool isAirPlayActive() const override;
    bool isSupportBackgroundAudio() const override;
    void startupHDMIVideo() override;
    void stopHDMIVideo() override;
    bool isHDMIvideoActive() const override;

private:
    // Defined in the .cpp, which keeps the player's delegate interface out of this header.
    class Relay;
    // Has to stay declared above m_player. Members are destroyed in reverse order, so the player
    // goes first and the relay it points to is still there while it shuts down.
    std::unique_ptr<Relay> m_relay;
    std::unique_ptr<QMVideoPlayer> m_player;
    // The item as the caller gave it, since the player is handed a wrapped form. It is replaced by
    // playVideo() and not cleared when a video ends; playerItem() hides it then.
    QMPlayerVideoItemPtr m_item;
};
