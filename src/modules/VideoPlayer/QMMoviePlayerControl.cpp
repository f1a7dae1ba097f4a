/*
 * Puts the real movie player behind the screen's interface. Commands and queries go straight down
 * to the owned QMVideoPlayer, with some of its enums passed as plain ints. Events come up the
 * other way: the player calls the relay, which checks that the screen's event object is still
 * there and puts the control in place of the player argument. The item is kept here as well, since
 * the player gets only a wrapped form of it. The relay has to exist before the player is built and
 * has to outlive it, because the player is given its pointer.
 */
#include "modules/VideoPlayer/QMMoviePlayerControl.h"
#include "modules/VideoPlayer/Logging.h"

#include "modules/VideoPlayer/PlayerEngineAdapters.h"
#include "modules/VideoPlayer/QMVideoPlayer.h"

// Hands the movie player's delegate calls on to the screen with the control
// as the player.
class QMVideoPlayerControl::Relay : public QMVideoPlayerDelegate, public platform::Guarded {
public:
    // `alive` has to belong to the same object as `events`. Each callback below asks the guarded
    // pointer anew, because the screen can go away between two events; a null answer drops the
    // call.
    Relay(QMVideoPlayerControl* control, QMMoviePlayerEvents* events, platform::GuardRef alive)
        : m_control(control), m_events(events, std::move(alive))
    {
    }
    void playerDurationAvailable(QMVideoPlayer*) override
    {
        if (auto* e = m_events.get())
            e->playerDurationAvailable(m_control);
    }
    void playerIsPreparedToPlay(QMVideoPlayer*) override
    {
        if (auto* e = m_events.get())
            e->playerIsPreparedToPlay(m_control);
    }
    void playerLoadStateDidChanged(QMVideoPlayer*) override
    {
        if (auto* e = m_events.get())
            e->playerLoadStateDidChanged(m_control);
    }
    void playerPlaybackStateDidChanged(QMVideoPlayer*) override
    {
        if (auto* e = m_events.get())
            e->playerPlaybackStateDidChanged(m_control);
    }
    // Reason and time pass through as the player gave them; only the player argument is replaced.
    void playerPlaybackDidFinished(QMVideoPlayer*, int reason, double time) override
    {
        if (auto* e = m_events.get())
            e->playerPlaybackDidFinished(m_control, reason, time);
    }
    // The error goes no further than this: the screen's event takes only the player.
    void playerPlaybackDidFailed(QMVideoPlayer*, const std::optional<QMVideoPlayerError>&) override
    {
        if (auto* e = m_events.get())
            e->playerPlaybackDidFailed(m_control);
    }
    bool playerPlaybackError(QMVideoPlayer*, const std::optional<QVariantMap>& info) override
    {
        auto* e = m_events.get();
        // With the events gone the short circuit answers false, so the player gets no leave to
        // retry.
        return e && e->playerPlaybackError(m_control, info);
    }
    void playerAirPlayVideoActiveDidChange(QMVideoPlayer*) override
    {
        if (auto* e = m_events.get())
            e->playerAirPlayVideoActiveDidChange(m_control);
    }
    void playerHDMIPlayVideoActiveDidChange(QMVideoPlayer*) override
    {
        if (auto* e = m_events.get())
            e->playerHDMIPlayVideoActiveDidChange(m_control);
    }

private:
    // Not owning: the control owns the relay, and its unique_ptr members keep it from being
    // copied, so this address stays the right one for the relay's whole life.
    QMVideoPlayerControl* m_control;
    platform::GuardedPtr<QMMoviePlayerEvents> m_events;
};

QMVideoPlayerControl::QMVideoPlayerControl(const QMPlayerVideoItemPtr& item, QMMoviePlayerEvents* events,
                                           platform::GuardRef eventsAlive)
    : m_relay(std::make_unique<Relay>(this, events, std::move(eventsAlive))), m_item(item)
{
    // Built in the body, once the relay exists, because the player takes both its pointer and a
    // reference to its guard. That guard is the relay's own; `eventsAlive` speaks only for the
    // screen's object.
    m_player = std::make_unique<QMVideoPlayer>(QMPlayerVideoItemPlayable::wrap(item), m_relay.get(),
                                               m_relay->guard().ref());
}

// Defined here, where Relay and QMVideoPlayer are complete types; with the header's forward
// declarations alone, unique_ptr could not delete them.
QMVideoPlayerControl::~QMVideoPlayerControl() = default;

// Has the signature of QMMoviePlayerFactory, so the function itself can be stored as a factory.
std::unique_ptr<QMMoviePlayerControl> QMVideoPlayerControl::make(const QMPlayerVideoItemPtr& item,
                                                                 QMMoviePlayerEvents* events,
                                                                 platform::GuardRef eventsAlive)
{
    return std::make_unique<QMVideoPlayerControl>(item, events, std::move(eventsAlive));
}

void QMVideoPlayerControl::playVideo(const QMPlayerVideoItemPtr& item, double playbackTime)
{
    // Set before the player is called, so that an event raised during that call already finds the
    // new item through playerItem().
    m_item = item;
    // A time below zero is the unset one: the video plays from its start.
    if (item && playbackTime < 0)
        qCDebug(lcPlayer) << "playing video" << item->vid << "from the start";
    else if (item)
        qCDebug(lcPlayer) << "playing video" << item->vid << "from" << playbackTime << "s";
    // The time goes on unchanged, negative or not. A null item is left out of the log but is still
    // wrapped and handed to the player.
    m_player->playVideo(QMPlayerVideoItemPlayable::wrap(item), playbackTime);
}

// The movie player lets go of its item when a video ends.
QMPlayerVideoItemPtr QMVideoPlayerControl::playerItem() const
{
    // The player's item is only tested for null; the caller gets back the item it passed in, not
    // the wrapped one. After a video ends the answer is null although m_item still holds the last
    // item.
    return m_player->playerItem() ? m_item : nullptr;
}

void QMVideoPlayerControl::playVideoFromPlaybackTime(double seconds) { m_player->playVideoFromPlaybackTime(seconds); }
void QMVideoPlayerControl::stopPlay() { m_player->stopPlay(); }
void QMVideoPlayerControl::exitPlayer(int reason) { m_player->exitPlayer(reason); }
void QMVideoPlayerControl::prepareToPlay() { m_player->prepareToPlay(); }
void QMVideoPlayerControl::play() { m_player->play(); }
void QMVideoPlayerControl::pause() { m_player->pause(); }
double QMVideoPlayerControl::currentPlaybackTime() const { return m_player->currentPlaybackTime(); }
void QMVideoPlayerControl::setCurrentPlaybackTime(double seconds) { m_player->setCurrentPlaybackTime(seconds); }
double QMVideoPlayerControl::duration() const { return m_player->duration(); }
double QMVideoPlayerControl::downloadDuration() const { return m_player->downloadDuration(); }
int QMVideoPlayerControl::getPlayerLoadState() const { return m_player->getPlayerLoadState(); }
int QMVideoPlayerControl::getQMLoadState() const { return m_player->getQMLoadState(); }
void QMVideoPlayerControl::setQMLoadState(int state) { m_player->setQMLoadState(state); }
int QMVideoPlayerControl::getPlayaerPlaybackState() const { return m_player->getPlayaerPlaybackState(); }
// The enum's own number is handed out, so renumbering the enum would change what the screen
// compares against.
int QMVideoPlayerControl::playbackState() const { return int(m_player->playbackState()); }
bool QMVideoPlayerControl::preLoadDidFinsih() const { return m_player->preLoadDidFinsih(); }
QMPlayerState QMVideoPlayerControl::playerState() const { return m_player->playerState(); }
// The user event is a public member of the player, read and written directly; the control keeps no
// copy that could differ.
int QMVideoPlayerControl::userEvent() const { return m_player->userEvent; }
void QMVideoPlayerControl::setUserEvent(int event) { m_player->userEvent = event; }
QDateTime QMVideoPlayerControl::playerDate() const { return m_player->playerDate(); }
void QMVideoPlayerControl::setPlayerDate(const QDateTime& date) { m_player->setPlayerDate(date); }
QUrl QMVideoPlayerControl::contentURL() const { return m_player->contentURL(); }
double QMVideoPlayerControl::initPlaybackTime() const { return m_player->initPlaybackTime(); }
void QMVideoPlayerControl::setInitPlaybackTime(double seconds) { m_player->setInitPlaybackTime(seconds); }
int QMVideoPlayerControl::videoFinishedReason() const { return m_player->videoFinishedReason(); }
void QMVideoPlayerControl::setVideoFinishedReason(int reason) { m_player->setVideoFinishedReason(reason); }
void QMVideoPlayerControl::setMaxRetryCount(int count) { m_player->maxRetryCount = count; }
int QMVideoPlayerControl::scalingMode() const { return int(m_player->scalingMode()); }
void QMVideoPlayerControl::setScalingMode(int mode)
{
    // The number is cast without a range check, so callers may pass only values the enum has, such
    // as 1 for aspect fit.
    m_player->setScalingMode(platform::media::MovieScalingMode(mode));
}
void QMVideoPlayerControl::setControlStyleNone() { m_player->setControlStyle(platform::media::MovieControlStyle::None); }
platform::ui::View* QMVideoPlayerControl::view() { return m_player->view(); }
void QMVideoPlayerControl::startupAirPlay(bool allow) { m_player->startupAirPlay(allow); }
bool QMVideoPlayerControl::isAirPlayActive() const { return m_player->isAirPlayActive(); }
// Asks the class, not m_player, so the answer does not depend on which video is loaded.
bool QMVideoPlayerControl::isSupportBackgroundAudio() const { return QMVideoPlayer::isSupportBackgroundAudio(); }
void QMVideoPlayerControl::startupHDMIVideo() { m_player->startupHDMIVideo(); }
void QMVideoPlayerControl::stopHDMIVideo() { m_player->stopHDMIVideo(); }
bool QMVideoPlayerControl::isHDMIvideoActive() const { return m_player->HDMIVideoActive(); }
