/*
 * Plays an item on the platform movie player, either straight from its address or through a local
 * playlist served on the device, and restarts it when it breaks off. `playVideo` leads to
 * `playVideoFromPlaybackTime`, which stops the old play, resets the state and chooses the route;
 * platform notifications then drive the rest. `m_playerState` filters out events that arrive while
 * nothing is active, `m_videoFinishedReason` tells the finish handler why a play ended, and
 * `m_initPlaybackTime` carries the position across a restart, with -9999 for none. The stall
 * watchdog is switched on and off from the load state changes.
 */
#include "modules/VideoPlayer/QMVideoPlayer.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

#include <QRegularExpression>

#include <algorithm>
#include <cmath>

using namespace platform::media;

std::shared_ptr<PlayerVideoService> QMVideoPlayer::videoService()
{
    return platform::Services::root().installed<PlayerVideoService>();
}

QMVideoPlayer::QMVideoPlayer(const QUrl& contentURL) : MoviePlayer()
{
    setControlStyle(MovieControlStyle::None);
    setScalingMode(MovieScalingMode::AspectFit);
    setRepeatMode(MovieRepeatMode::None);
    // The video fills the player's area as the area grows to full screen
    // and back, in whichever view shows it: a page let go at rest takes the
    // view with its own, and the next load shows the video in a new one.
    setViewAutoresizingMask(platform::ui::AutoresizingFlexibleLeftMargin | platform::ui::AutoresizingFlexibleWidth
                            | platform::ui::AutoresizingFlexibleRightMargin
                            | platform::ui::AutoresizingFlexibleTopMargin
                            | platform::ui::AutoresizingFlexibleHeight
                            | platform::ui::AutoresizingFlexibleBottomMargin);
    setShouldAutoplay(true);
    m_initPlaybackTime = -9999;
    m_playerState = QMPlayerState::NotStarted;
    observePlatform();
    observeFinish();
    m_accessBuffer = std::make_unique<QMVPAccessBuffer>(this, guard().ref());
    maxRetryCount = 3;
    if (!contentURL.isEmpty())
        setContentURL(contentURL);
}

// Only stores the item; loading begins with `playVideo` or `playVideoFromPlaybackTime`. The
// delegate is set after the delegated constructor has run, so it hears nothing from the
// construction itself.
QMVideoPlayer::QMVideoPlayer(QMPlayablePlayerItemPtr item, QMVideoPlayerDelegate* delegate,
                             platform::GuardRef delegateAlive)
    : QMVideoPlayer(QUrl())
{
    m_playerItem = std::move(item);
    setPlayerDelegate(delegate, std::move(delegateAlive));
}

QMVideoPlayer::~QMVideoPlayer()
{
    if (m_usingLocalService)
        if (const auto service = videoService())
            service->stop();
    stopHDMIVideo();
    m_accessBuffer->clean();
    m_playerDate = QDateTime();
    // The observer callbacks capture a bare `this`, so their tokens are dropped before the object
    // goes away.
    for (auto& token : m_observers)
        token.reset();
    m_finishObserver.reset();
}

void QMVideoPlayer::setPlayerDelegate(QMVideoPlayerDelegate* delegate, platform::GuardRef delegateAlive)
{
    m_playerDelegate = platform::GuardedPtr<QMVideoPlayerDelegate>(delegate, std::move(delegateAlive));
}

// --- platform notifications ---

void QMVideoPlayer::observePlatform()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The sender is named by its `MoviePlayer` base pointer, the same one `postNotification`
    // passes, so that both sides use one address.
    const MoviePlayer* self = this;
    m_observers[0] = centre.addObserver(MoviePlayerPlaybackStateDidChangeNotification, self,
                                        [this](const platform::Notification&) { playbackStateDidChange(); });
    m_observers[1] = centre.addObserver(MoviePlayerLoadStateDidChangeNotification, self,
                                        [this](const platform::Notification&) { loadStateDidChange(); });
    m_observers[2] = centre.addObserver(MoviePlayerIsPreparedToPlayDidChangeNotification, self,
                                        [this](const platform::Notification&) { playerIsPreparedToPlay(); });
    m_observers[3] = centre.addObserver(MoviePlayerDurationAvailableNotification, self,
                                        [this](const platform::Notification&) {
                                            if (QMVideoPlayerDelegate* d = playerDelegate())
                                                d->playerDurationAvailable(this);
                                        });
}

// Kept apart from the other observers because `stopPlay` drops this one and registers it again
// around its own stop.
void QMVideoPlayer::observeFinish()
{
    const MoviePlayer* self = this;
    m_finishObserver = platform::NotificationCenter::defaultCenter().addObserver(
        MoviePlayerPlaybackDidFinishNotification, self, [this](const platform::Notification& note) {
            playbackDidFinish(note.userInfo.value(MoviePlayerPlaybackDidFinishReasonUserInfoKey).toInt());
        });
}

// Reached from the platform's notification and, as a fallback, from `loadStateDidChange`. The
// delegate is told once per `playVideo`: a retry leaves `m_preLoadDidFinsih` set, so it only
// repeats the seek below.
void QMVideoPlayer::playerIsPreparedToPlay()
{
    if (!m_preLoadDidFinsih && loadState() != MovieLoadStateUnknown) {
        m_preLoadDidFinsih = true;
        if (QMVideoPlayerDelegate* d = playerDelegate())
            d->playerIsPreparedToPlay(this);
    }
    // The start position is used up here, so a later stop saves the real position instead of the
    // old target. A start at 0 is not positive and therefore stays in the field, which `retry` has
    // to allow for.
    if (m_initPlaybackTime > 0) {
        setCurrentPlaybackTime(m_initPlaybackTime);
        m_initPlaybackTime = -9999;
    }
    m_retry = false;
}

void QMVideoPlayer::loadStateDidChange()
{
    // `stopPlay` marks the player stopped before it touches the stream, so load changes caused by
    // the teardown end here.
    if (m_playerState != QMPlayerState::Active)
        return;
    if (m_preLoadDidFinsih) {
        const int state = getPlayerLoadState();
        if (state == 4) {
            // Each buffering event refreshes the recorded position, but only the first one opens a
            // timed period.
            m_accessBuffer->active();
        } else if (state == 1) {
            m_accessBuffer->clean();
            // Smooth playback gives back the full number of retries, so the limit counts failures
            // in a row and not over the whole video.
            m_retryTimes = 0;
        }
    } else {
        const int platformState = loadState();
        // A load state in this list counts as prepared even if the prepared notification has not
        // come. States 1 and 5 pass here although `getPlayerLoadState` still calls them buffering.
        if (platformState == 1 || platformState == 2 || platformState == 3 || platformState == 5)
            playerIsPreparedToPlay();
    }
    if (QMVideoPlayerDelegate* d = playerDelegate())
        d->playerLoadStateDidChanged(this);
    m_retry = false;
}

void QMVideoPlayer::playbackStateDidChange()
{
    if (m_playerState != QMPlayerState::Active)
        return;
    if (QMVideoPlayerDelegate* d = playerDelegate())
        d->playerPlaybackStateDidChanged(this);
    m_retry = false;
}

void QMVideoPlayer::playbackDidFinish(int platformReason)
{
    if (m_playerState == QMPlayerState::Stopped || !m_playerItem)
        return;
    // The platform's reason counts only when the player has not set one of its own. While a retry
    // is pending, any finish is treated as an error: a platform reason of 0 becomes 1 and leads to
    // another attempt, not to a normal end.
    if (m_videoFinishedReason == QMVideoFinishedIdle)
        m_videoFinishedReason = m_retry ? QMVideoFinishedError : platformReason;
    playerPlaybackDidFinish(m_videoFinishedReason);
}

void QMVideoPlayer::playerPlaybackDidFinish(int reason)
{
    m_accessBuffer->clean();
    if (m_playerState == QMPlayerState::Stopped || !m_playerItem)
        return;
    // Read before `stopPlay` clears the content, so the delegate receives the position at which
    // the play ended.
    const double position = currentPlaybackTime();
    switch (reason) {
    case QMVideoFinishedEnded: {
        // A stream that broke off can look like a normal end. If the retry goes ahead, the item
        // stays and no finish is reported; otherwise the end is handled like any other.
        const bool retried = handlePlaybackEndStateError(position);
        m_videoFinishedReason = QMVideoFinishedIdle;
        if (retried)
            return;
        break;
    }
    case QMVideoFinishedError:
    case QMVideoFinishedIdle:
        // An error does not finish the play here: `retry` either starts it again or reports the
        // failure, and the item is kept.
        retry();
        m_videoFinishedReason = QMVideoFinishedIdle;
        return;
    // These two reasons come from stops the player made itself to change address or restart, so
    // the delegate is not told.
    case QMVideoFinishedSourceSwitched:
    case QMVideoFinishedStopped:
        m_videoFinishedReason = QMVideoFinishedIdle;
        return;
    case QMVideoFinishedUserExited:
    case QMVideoFinishedCallerExit:
        // Leaves the reason at `QMVideoFinishedStopped`; the reset to idle below is needed, since
        // `exitPlayer` ignores calls while a reason is set.
        stopPlay();
        break;
    default:
        break;
    }
    m_videoFinishedReason = QMVideoFinishedIdle;
    // The item and state are cleared before the delegate is called, so it sees no current item and
    // can start a new play from the callback without this code overwriting it.
    m_playerItem.reset();
    m_playerState = QMPlayerState::Stopped;
    if (m_usingLocalService)
        if (const auto service = videoService())
            service->stop();
    if (QMVideoPlayerDelegate* d = playerDelegate())
        d->playerPlaybackDidFinished(this, reason, position);
}

bool QMVideoPlayer::isPrematureEnd(double position, double duration, bool isFile)
{
    if (isFile)
        return false;
    // A video of 2400 s gets a margin of 50: an end at 2340 gives 2390 and is premature, one at
    // 2350 gives 2400 and is not. Exactly 1800 s still uses 10. A NaN position makes the
    // comparison false and counts as a normal end.
    const double margin = duration > 1800 ? 50 : 10;
    return position + margin < duration;
}

bool QMVideoPlayer::handlePlaybackEndStateError(double position)
{
    // An end well before the duration means the stream broke off.
    if (isPrematureEnd(position, duration(), isPlayingLocalVideo()))
        return retry();
    return false;
}

// --- starting and stopping ---

void QMVideoPlayer::playVideo(QMPlayablePlayerItemPtr item, double playbackTime)
{
    m_retry = false;
    m_retryTimes = 0;
    m_preLoadDidFinsih = false;
    // While an item is held, a new one without an address is refused and the current item stays.
    // With no item held, the new one is taken as it is, and an empty address is reported further
    // down.
    if (!m_playerItem || (item && !item->adapterVideoURL(item->currentVideoDefinition()).isEmpty())) {
        m_playerItem = std::move(item);
        playVideoFromPlaybackTime(playbackTime);
    } else if (QMVideoPlayerDelegate* d = playerDelegate()) {
        d->playerPlaybackDidFailed(this, std::nullopt);
    }
}

void QMVideoPlayer::playVideoFromPlaybackTime(double playbackTime)
{
    // The order matters: `stopPlay` leaves the state and reason at stopped, `reset` returns the
    // reason to idle and clears the saved position, and only then are the active state and the new
    // position set. The position is passed by value, so `retry` can hand over `m_initPlaybackTime`
    // although it is cleared here.
    stopPlay();
    reset();
    m_playerState = QMPlayerState::Active;
    m_initPlaybackTime = playbackTime;
    // A new play starts the service again if it needs it; until then the
    // service serves nobody (and holds no pointer to this player).
    if (m_usingLocalService)
        if (const auto service = videoService())
            service->stop();
    m_usingLocalService = false;
    if (m_playerItem) {
        const QUrl url = m_playerItem->adapterVideoURL(m_playerItem->currentVideoDefinition());
        if (url.isEmpty()) {
            if (QMVideoPlayerDelegate* d = playerDelegate())
                d->playerPlaybackDidFailed(this, std::nullopt);
        } else if (isPlayingLocalVideo() || url.toString().toLower().contains(QLatin1String(".mp4"))) {
            configContentURL(url);
        } else {
            // What gets here is neither a file nor an address containing `.mp4`, such as a
            // playlist. The debug setting can choose the route only where the service would be
            // used anyway, so a live item goes straight to its address.
            ConfigurationCenter& configuration = ConfigurationCenter::sharedCenter();
            if (configuration.playerStreamDebugSwitch() && shouldLoadVideoByLocalService()) {
                switch (configuration.playerStreasmType()) {
                case 2: startLocalService(true); break;
                case 1: startLocalService(false); break;
                case 0: configContentURL(url); break;
                default: break; // nothing is started
                }
            } else if (shouldLoadVideoByLocalService()) {
                startLocalService(false);
            } else {
                configContentURL(url);
            }
        }
    }
    // For a new item this only starts the timer. On a retry `m_preLoadDidFinsih` may still be
    // true, and then a timed period can open right away, covering a restart that never gets going.
    m_accessBuffer->active();
}

void QMVideoPlayer::startLocalService(bool forP2P)
{
    const QUrl url = m_playerItem->adapterVideoURL(m_playerItem->currentVideoDefinition());
    const auto service = videoService();
    if (!service) {
        // No on-device service in this build: the playlist plays directly.
        configContentURL(url);
        return;
    }
    // Set before the service starts: if it reports a failure during the call, `retry` must find
    // the flag to stop the service. Nothing plays yet at this point;
    // `videoServiceDidStartWithM3U8URL` brings the address.
    m_usingLocalService = true;
    if (forP2P)
        service->startForP2P(m_playerItem->vid(), m_playerItem->currentVideoDefinition(), this, guard().ref());
    else
        service->startForCDN(m_playerItem->vid(), m_playerItem->currentVideoDefinition(), url.toString(), this,
                             guard().ref());
}

void QMVideoPlayer::stopPlay()
{
    m_videoFinishedReason = QMVideoFinishedStopped;
    m_playerState = QMPlayerState::Stopped;
    // A position still waiting to be used is kept. If a play meant to start at 600 breaks before
    // it is prepared, the restart aims at 600 again and not at the position of a stream that never
    // got there.
    if (m_initPlaybackTime == -9999)
        m_initPlaybackTime = currentPlaybackTime();
    // Without the observer, the finish caused by this stop does not reach `playbackDidFinish`,
    // where it could end or retry the play being replaced. It is registered again once the content
    // is empty.
    m_finishObserver.reset();
    if (loadState() != MovieLoadStateUnknown)
        stop();
    setContentURL(QUrl());
    observeFinish();
}

// Must come before the new start position is set, because it clears that field.
void QMVideoPlayer::reset()
{
    m_playerDate = platform::Scheduler::shared().currentDate();
    m_videoFinishedReason = QMVideoFinishedIdle;
    m_initPlaybackTime = -9999;
}

void QMVideoPlayer::exitPlayer(int reason)
{
    // An exit is accepted only while no other reason is being handled, so a repeated call during
    // an exit does nothing.
    if (m_videoFinishedReason != QMVideoFinishedIdle)
        return;
    m_retry = false;
    m_videoFinishedReason = reason;
    // Called directly, without waiting for the platform to report a finish.
    playerPlaybackDidFinish(reason);
}

bool QMVideoPlayer::retry()
{
    // With `maxRetryCount` at 3, attempts 1 to 3 may restart the play and the fourth reports a
    // failure, which sets the count back to 0 if the delegate takes failures.
    ++m_retryTimes;
    const double position = currentPlaybackTime();
    // Written as a negation so that a NaN position still allows a retry; only a truly negative one
    // refuses it.
    if (m_retryTimes <= maxRetryCount && !(position < 0)) {
        QMVideoPlayerDelegate* d = playerDelegate();
        // The delegate is asked for consent here; without a delegate there is no restart.
        if (d && d->playerPlaybackError(this, std::nullopt)) {
            m_retry = true;
            // Saves the current position if none is waiting, before the content is cleared.
            stopPlay();
            // A play started at 0 still holds 0 here, since only positive positions are used up on
            // preparing. The last position the watchdog recorded is taken then, and also when the
            // saved one is NaN.
            if (!(m_initPlaybackTime > 0))
                m_initPlaybackTime = m_accessBuffer->recordStallPlaybackTime();
            playVideoFromPlaybackTime(m_initPlaybackTime);
        }
    } else {
        m_retry = false;
        QMVideoPlayerDelegate* d = playerDelegate();
        if (d && d->answersPlayerPlaybackDidFailed()) {
            d->playerPlaybackDidFailed(this, std::nullopt);
            m_retryTimes = 0;
        }
    }
    return m_retry;
}

void QMVideoPlayer::configContentURL(const QUrl& url)
{
    if (url.isEmpty()) {
        setContentURL(QUrl());
        return;
    }
    const QString text = url.toString();
    if (text.startsWith(QLatin1String("file://")))
        setMovieSourceType(MovieSourceType::File);
    else if (text.startsWith(QLatin1String("http://")))
        setMovieSourceType(MovieSourceType::Streaming);
    setContentURL(url);
    play();
    // The position is not cleared here because `playerIsPreparedToPlay` seeks to it again once the
    // stream is ready.
    if (m_initPlaybackTime > 0)
        setCurrentPlaybackTime(m_initPlaybackTime);
}

// --- questions ---

bool QMVideoPlayer::shouldLoadVideoByLocalService() const
{
    if (isPlayingLiveVideo())
        return false;
    return QMVideoPlayerUtil::shouldLoadVideoByLocalService();
}

bool QMVideoPlayer::isPlayingLocalVideo() const
{
    return m_playerItem
           && m_playerItem->adapterVideoURL(m_playerItem->currentVideoDefinition())
                  .toString()
                  .startsWith(QLatin1String("file://"));
}

bool QMVideoPlayer::isPlayingLiveVideo() const
{
    return m_playerItem && m_playerItem->type() == 9002;
}

int QMVideoPlayer::getPlayerLoadState() const
{
    // Only 2 and 3 count as smooth. Everything else reads as buffering, so a play that has loaded
    // nothing yet does too.
    const int state = loadState();
    return (state == 2 || state == 3) ? 1 : 4;
}

// Seeking counts as playing and an interruption as not playing. The watchdog's resume relies on
// this to leave a paused video paused.
int QMVideoPlayer::getPlayaerPlaybackState() const
{
    switch (playbackState()) {
    case MoviePlaybackState::Stopped: return 2;
    case MoviePlaybackState::Playing: return 1;
    case MoviePlaybackState::Paused: return 2;
    case MoviePlaybackState::Interrupted: return 2;
    case MoviePlaybackState::SeekingForward: return 1;
    case MoviePlaybackState::SeekingBackward: return 1;
    }
    return -9999;
}

double QMVideoPlayer::downloadDuration() const
{
    double available = playableDuration();
    if (m_usingLocalService)
        if (const auto service = videoService()) {
            const double position = currentPlaybackTime();
            // An unknown or negative position is replaced by 0 before the service is asked.
            available = service->cacheProgressFrom(std::isnan(position) || position < 0 ? 0 : position);
        }
    // Caps the result at the length of the video: 130 available of 120 gives 120. With a NaN
    // duration the comparison fails and the uncapped value is returned.
    return std::min(available, duration());
}

bool QMVideoPlayer::isSupportBackgroundAudio()
{
    // A missing key converts to an empty list, which gives false.
    const QVariantList modes = platform::Bundle::main().objectForInfoDictionaryKey(QStringLiteral("UIBackgroundModes")).toList();
    for (const QVariant& mode : modes)
        if (mode.toString().toLower() == QLatin1String("audio"))
            return true;
    return false;
}

QString QMVideoPlayer::clientAddressInText(const QString& text)
{
    // The match runs over digits, commas, spaces and dots and stops at the first other character;
    // `mid(4)` then drops `cip=`. From `a=1&cip=1.2&t=5` this leaves `1.2`.
    static const QRegularExpression pattern(QStringLiteral("cip=[\\d, \\.]+"));
    const QRegularExpressionMatch match = pattern.match(text);
    return match.hasMatch() ? match.captured(0).mid(4) : QString();
}

std::optional<QVariantMap> QMVideoPlayer::loaclServiceTSFileStatusInfo() const
{
    const auto service = videoService();
    if (!m_usingLocalService || !service)
        return std::nullopt;
    const QVariantMap status = service->currentTSFileStatus();
    const QString cdnFile = status.value(QStringLiteral("cdnFile")).toString();
    const QUrl cdnURL(cdnFile);
    return QVariantMap{{QMVideoPlayerServiceDuFileKey, status.value(QStringLiteral("duFile"))},
                       {QMVideoPlayerServiceCDNFileKey, cdnURL},
                       {QMVideoPlayerServiceCDNIPKey, cdnURL.host()},
                       {QMVideoPlayerServiceClientIPKey, clientAddressInText(cdnFile)}};
}

QString QMVideoPlayer::printMovieLogAccess() const
{
    const QString state = getPlayerLoadState() == 4 ? QStringLiteral("\n\n\t\t当前播放缓冲中")
                                                    : QStringLiteral("\n\n\t\t当前播放流畅");
    return state + m_accessBuffer->analysisAccessLog();
}

void QMVideoPlayer::postNotification(const QString& name)
{
    platform::NotificationCenter::defaultCenter().post(name, static_cast<const MoviePlayer*>(this));
}

// --- the watchdog ---

void QMVideoPlayer::recommendAutoResumeVideoPlayer(QMVPAccessBuffer*)
{
    // The watchdog keeps its period open after recommending, so it is closed first, even when the
    // checks below turn the resume down. Otherwise a later buffering would not be timed.
    m_accessBuffer->clean();
    if (m_usingLocalService || m_playerState != QMPlayerState::Active || getPlayerLoadState() != 4
        || getPlayaerPlaybackState() != 1)
        return;
    const double position = currentPlaybackTime();
    pause();
    // With the default skip of 5 s, a stall at 100 continues from 95.
    setCurrentPlaybackTime((std::isnan(position) ? 0 : position) - m_accessBuffer->manualSkipPlaybackTime());
    play();
    // Opens a fresh period, so if the buffering goes on the same step is repeated after the limit
    // has passed again.
    m_accessBuffer->active();
}

void QMVideoPlayer::recommendAutoRetryVideoPlayer(QMVPAccessBuffer*)
{
    // Limited to a direct play that never got going: nothing in the access log and not yet
    // prepared.
    if (!m_usingLocalService && m_playerState == QMPlayerState::Active && MoviePlayer::accessLog().isEmpty()
        && !m_preLoadDidFinsih)
        retry();
}

// --- the playback service ---

void QMVideoPlayer::playVideoWithLocalService(const QString& url)
{
    // An answer from the service that comes after the player was stopped loads nothing.
    if (m_playerState == QMPlayerState::Active) {
        m_retryLoadTSTimes = 3;
        // Strict parsing rejects a malformed address, and the scheme test turns away relative
        // ones; both are reported as failures.
        const QUrl address(url, QUrl::StrictMode);
        if (!url.isEmpty() && address.isValid() && !address.scheme().isEmpty())
            configContentURL(address);
        else if (QMVideoPlayerDelegate* d = playerDelegate())
            d->playerPlaybackDidFailed(this, std::nullopt);
    }
    // Runs in the inactive case too, so the source switch reason set by
    // `videoServiceDidChangeM3U8URL` does not linger and block `exitPlayer`.
    m_videoFinishedReason = QMVideoFinishedIdle;
}

void QMVideoPlayer::videoServiceDidStartWithM3U8URL(const QString& url)
{
    playVideoWithLocalService(url);
}

void QMVideoPlayer::videoServiceDidChangeM3U8URL(const QString& url)
{
    if (m_initPlaybackTime == -9999)
        m_initPlaybackTime = currentPlaybackTime();
    // Set before `stop` so that a finish raised by it is taken as a change of address and not as
    // an end. Unlike `stopPlay`, this keeps the finish observer and the active state.
    m_videoFinishedReason = QMVideoFinishedSourceSwitched;
    stop();
    setContentURL(QUrl());
    playVideoWithLocalService(url);
}

void QMVideoPlayer::videoServiceDidFailToStart(int)
{
    if (m_playerState == QMPlayerState::Active)
        retry();
}

// Three calls are granted, taking the allowance from 3 to 0; the fourth is refused and restores 3
// for the next segment in trouble.
bool QMVideoPlayer::videoServiceShouldRetryLoadingCurrentTS()
{
    int left = m_retryLoadTSTimes.load();
    while (true) {
        if (left < 1) {
            m_retryLoadTSTimes = 3;
            return false;
        }
        // A failed exchange reloads `left`, and the loop tests it again. If two threads both see
        // 1, one takes it and the other finds 0 and is refused.
        if (m_retryLoadTSTimes.compare_exchange_weak(left, left - 1))
            return true;
    }
}

void QMVideoPlayer::videoServiceDidFoundTSError(int type, int code, const QString& duFile, const QString& cdnFile,
                                                int httpStatus, int vid)
{
    // The id check drops errors that belong to an item played earlier.
    if (m_playerState != QMPlayerState::Active || !m_playerItem || vid != m_playerItem->vid() || code <= 0)
        return;
    const QVariantMap info{{QMVideoPlayerServiceErrorType, QString::number(type)},
                           {QMVideoPlayerServiceErrorCode, QString::number(code)},
                           {QMVideoPlayerServiceErrorHttpStatus, QString::number(httpStatus)},
                           {QMVideoPlayerServiceDuFileKey, duFile},
                           {QMVideoPlayerServiceCDNFileKey, cdnFile},
                           {QMVideoPlayerServiceCDNIPKey, QUrl(cdnFile).host()},
                           {QMVideoPlayerServiceClientIPKey, clientAddressInText(cdnFile)}};
    if (QMVideoPlayerDelegate* d = playerDelegate())
        d->playerPlaybackError(this, info);
}

void QMVideoPlayer::videoServiceDidFailToLoadM3U8(int errorCode, int httpStatus)
{
    if (m_playerState != QMPlayerState::Active)
        return;
    if (QMVideoPlayerDelegate* d = playerDelegate())
        d->playerPlaybackDidFailed(this, QMVideoPlayerError{QStringLiteral("com.videoPlayer"), errorCode,
                                                            {{QStringLiteral("HttpCode"), QString::number(httpStatus)}}});
}

// --- the external display ---

void QMVideoPlayer::startupHDMIVideo()
{
    HDMIController& hdmi = *HDMIController::sharedInstance();
    hdmi.startHDMIMonitor();
    hdmi.setPmvDelegate(this);
    // A display that was already connected is taken over at once.
    if (hdmi.getHDMIOn())
        presoMode(true);
    view()->setAlpha(1.0);
}

void QMVideoPlayer::stopHDMIVideo()
{
    if (!HDMIController::hasInstance())
        return;
    HDMIController& hdmi = *HDMIController::sharedInstance();
    // The controller is shared, so a player that is no longer its delegate, for instance while
    // being destroyed, must not switch off the display of another.
    if (hdmi.pmvDelegate() != this)
        return;
    hdmi.stopHDMIMonitor();
    hdmi.setPmvDelegate(nullptr);
}

void QMVideoPlayer::presoMode(bool on)
{
    platform::ui::Window* window =
        HDMIController::hasInstance() ? HDMIController::sharedInstance()->extWindow() : nullptr;
    // Hidden while the view is moved in and resized, then shown again.
    if (window)
        window->setHidden(true);
    if (!on) {
        m_HDMIVideoActive = false;
        if (window)
            window->setHidden(false);
    } else if (window) {
        // Only set when there is a window to show the video in. Without one the flag keeps its
        // value, but the delegate is still called and should read `HDMIVideoActive`.
        m_HDMIVideoActive = true;
        view()->setFrame(window->bounds());
        window->addSubview(view());
        window->setHidden(false);
    }
    if (QMVideoPlayerDelegate* d = playerDelegate())
        d->playerHDMIPlayVideoActiveDidChange(this);
}
