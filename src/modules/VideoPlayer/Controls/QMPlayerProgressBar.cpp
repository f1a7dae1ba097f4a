#include "modules/VideoPlayer/Controls/QMPlayerProgressBar.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/VideoPlayer/Controls/QMPlayerControlsSupport.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Fonts.h"

#include <stdexcept>

using namespace platform::ui;

namespace {
constexpr float kUnset = -9999;
}

QMPlayerProgressBar::QMPlayerProgressBar(QMMoviePlayerControl* player, platform::GuardRef playerAlive)
    : m_player(player), m_playerAlive(std::move(playerAlive))
{
    if (!player)
        throw std::logic_error("ProgressBar's player 未设置。");
    setBackgroundColor(Qt::transparent);
    setAutoresizingMask(AutoresizingNone);
    m_progressTimer.start(0.1, [this] { sychroWithPlayer(); });
}

QMPlayerProgressBar::~QMPlayerProgressBar() = default;

QMMoviePlayerControl* QMPlayerProgressBar::videoPlayer() const
{
    return m_playerAlive.alive() ? m_player : nullptr;
}

void QMPlayerProgressBar::willMoveToSuperview(View* newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    if (!newSuperview && superview())
        m_progressTimer.invalidate();
}

void QMPlayerProgressBar::initialize()
{
    haveShownSkipVideoHeadPrompt = false;
    haveShownSkipVideoTailPrompt = false;
    hasAutoSkipedVideoHead = false;
    hasAutoSkipedVideoTail = false;
}

void QMPlayerProgressBar::reset()
{
    initialize();
    m_playbackTime = kUnset;
    m_playableDuration = kUnset;
    m_duration = kUnset;
}

void QMPlayerProgressBar::sychroWithPlayer()
{
    QMMoviePlayerControl* player = videoPlayer();
    if (!player || player->playerState() != QMPlayerState::Active || !(player->duration() > 0))
        return;
    const QMPlayerVideoItemPtr playing = player->playerItem();
    if (m_duration == kUnset || int(player->duration() - m_duration) >= 1 || playing != m_syncedItem.lock()) {
        m_syncedItem = playing;
        m_duration = float(player->duration());
        m_playbackTime =
            float(player->initPlaybackTime() != kUnset ? player->initPlaybackTime() : player->currentPlaybackTime());
        initialize();
        return;
    }
    if (!player->preLoadDidFinsih())
        return;
    m_playableDuration = float(player->downloadDuration());
    if (m_playbackTime >= m_duration)
        postSkipVideoTail(this);
    else
        tick();
    if (!videoPlayer())
        return;

    const double initTime = player->initPlaybackTime();
    if (initTime == kUnset) {
        automatciSkipVideoHeadAndTail();
    } else {
        const QMPlayerVideoItemPtr item = player->playerItem();
        const float head = item ? item->getVideoHeadTime() : kUnset;
        if (initTime > head && player->currentPlaybackTime() < head) {
            QMVideoPlayerViewController* shared = QMPlayerControls::sharedPlayer();
            if (!(shared && shared->isLocaPlay()))
                platform::service<QMPlayerTracking>()->videoPlayerLifecycleStep(9);
            player->setCurrentPlaybackTime(initTime);
            hasAutoSkipedVideoHead = true;
        }
    }
    if (player->getPlayerLoadState() == 1) {
        if (player->initPlaybackTime() != kUnset) {
            m_playbackTime = float(player->initPlaybackTime());
            player->setInitPlaybackTime(kUnset);
        } else {
            m_playbackTime = float(player->currentPlaybackTime());
        }
    }
}

void QMPlayerProgressBar::automatciSkipVideoHeadAndTail()
{
    QMMoviePlayerControl* player = videoPlayer();
    if (!player)
        return;
    const float D = m_duration;
    const float P = m_playbackTime;
    if (D <= 180)
        return;
    const QMPlayerVideoItemPtr item = player->playerItem();
    const float H = item ? item->getVideoHeadTime() : kUnset;
    const float T = item ? item->getVideoTailTime() : kUnset;
    const bool S = ConfigurationCenter::sharedCenter().shouldSkipHeadAndTail();
    const float limit = (T == kUnset ? D : T) - 30;

    if (P < limit) {
        if (H == kUnset || H >= D) {
            removeSkipVideoHeadAndTailPrompt();
            return;
        }
        haveShownSkipVideoTailPrompt = false;
        if (S) {
            if (P <= H && !hasAutoSkipedVideoHead) {
                m_playbackTime = H;
                QMVideoPlayerViewController* shared = QMPlayerControls::sharedPlayer();
                if (!(shared && shared->isLocaPlay()))
                    platform::service<QMPlayerTracking>()->videoPlayerLifecycleStep(9);
                player->setUserEvent(3);
                // 15 s past the head point, so that the start of the film is not cut.
                player->setCurrentPlaybackTime(H + 15);
                showSkipVideoHeadAndTailPrompt(QMSkipVideoHeadSkipped);
                hasAutoSkipedVideoHead = true;
            } else if (P > H + 30) {
                removeSkipVideoHeadAndTailPrompt();
            }
        } else if (P > H) {
            removeSkipVideoHeadAndTailPrompt();
        } else if (!haveShownSkipVideoHeadPrompt) {
            haveShownSkipVideoHeadPrompt = true;
            showSkipVideoHeadAndTailPrompt(QMSkipVideoOfferHead);
        }
        return;
    }

    if (T == kUnset || T >= D - 20) {
        if (P < D - 20) {
            removeSkipVideoHeadAndTailPrompt();
        } else if (!haveShownSkipVideoTailPrompt) {
            haveShownSkipVideoTailPrompt = true;
            showSkipVideoHeadAndTailPrompt(QMSkipVideoEndNear);
        }
        return;
    }
    haveShownSkipVideoHeadPrompt = false;
    if (S) {
        if (P >= T) {
            if (!hasAutoSkipedVideoTail) {
                hasAutoSkipedVideoTail = true;
                removeSkipVideoHeadAndTailPrompt();
                postSkipVideoTail(this);
            }
        } else if (P >= T - 20 && !haveShownSkipVideoTailPrompt) {
            haveShownSkipVideoTailPrompt = true;
            showSkipVideoHeadAndTailPrompt(QMSkipVideoEndNear);
        }
    } else if (P < T) {
        removeSkipVideoHeadAndTailPrompt();
    } else if (!haveShownSkipVideoTailPrompt) {
        haveShownSkipVideoTailPrompt = true;
        showSkipVideoHeadAndTailPrompt(QMSkipVideoOfferTail);
    }
}

void QMPlayerProgressBar::showSkipVideoHeadAndTailPrompt(int event)
{
    Q_UNUSED(event);
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMVideoPlayerShowOverlayNotification), this);
}

void QMPlayerProgressBar::postSkipVideoTail(const void* object)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMVideoPlayerSkipVideoTailNotification),
                                                       object);
}

QString QMPlayerProgressBar::endPromptText()
{
    QMPlayerDataManager* request = QMPlayerControls::playRequest();
    const QMPlayerVideoItemPtr next = request ? request->preloadVideoItem() : nullptr;
    if (!next || next->videoTitle.isEmpty())
        return QStringLiteral("播放即将结束");
    QMVideoPlayerViewController* shared = QMPlayerControls::sharedPlayer();
    const bool downloaded = shared && (shared->videoPlayerType() & 0x10);
    const QString prefix = downloaded && !request->haveNextVideo() && request->freshVideoAlbum()
                               ? QStringLiteral("即将在线播放")
                               : QStringLiteral("即将播放");
    if (next->videoTitle.contains(QStringLiteral("《")))
        return prefix + next->videoTitle;
    return QStringLiteral("%1《%2》").arg(prefix, next->videoTitle);
}

void QMPlayerProgressBar::setVideoPlayerPlaybackTime(float seconds)
{
    QMMoviePlayerControl* player = videoPlayer();
    if (!player || player->playerState() != QMPlayerState::Active)
        return;
    if (QMVideoPlayerViewController* shared = QMPlayerControls::sharedPlayer())
        shared->seek(seconds);
    if (QMPlayerProgressBarDelegate* d = delegate())
        d->playerProgressBarDidChangePlaybackTime(this);
}

Label* QMPlayerProgressBar::labelWithFrame(const Rect& frame)
{
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setFont(fonts::fontWithName(QStringLiteral("Arial"), 14));
    label->setTextColor(Qt::white);
    label->setTextAlignment(TextAlignment::Center);
    label->setText(QStringLiteral("00:00:00"));
    return label;
}

QString QMPlayerProgressBar::stringFromTime(double seconds)
{
    return QMPlayerControls::stringFromTime(seconds);
}

QMPlayerTimeLabel::QMPlayerTimeLabel(const Rect& frame) : QMColorRangeLabel(frame)
{
    setFont(fonts::systemFont(12));
    setTextColor(Qt::white);
    setTextAlignment(TextAlignment::Center);
    setBackgroundColor(Qt::transparent);
    setNumberOfLines(1);
}

void QMPlayerTimeLabel::setPlayerPlaybackTime(double seconds, double videoDuration)
{
    const QString played = QMPlayerControls::stringFromTime(seconds);
    const QString total = QMPlayerControls::stringFromTime(videoDuration);
    setText(QStringLiteral("%1 / %2").arg(played, total));
    setStringColor(Qt::gray, int(played.size()) + 3, int(total.size()));
}
