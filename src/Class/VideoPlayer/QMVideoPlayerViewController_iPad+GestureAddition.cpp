// Gestures on the video: a one-finger swipe right jumps 30 s forward, left
// 30 s back (each with a short toast), and a vertical one-finger drag sets
// the application's volume, 0.02 per 10 points.
#include "Class/VideoPlayer/GrowlView+PlayerGrowlViewAddition.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ProgressHUD.h"

#include <algorithm>
#include <cmath>

using platform::ui::GestureRecognizer;
using platform::ui::GestureState;
using platform::ui::View;

namespace {

// In seconds. The toast texts below spell out the same 30, so the two must change together.
constexpr float kSeekStep = 30;
// In seconds and inclusive: a video of exactly 50 s is refused, one of 50.5 s can be jumped in.
constexpr double kShortestSeekableVideo = 50.0;

} // namespace

// Can be called repeatedly, since each recognizer is made only while its pointer is empty. The
// swipes come first because the pan refers to both of them.
void QMVideoPlayerViewController_iPad::registerSeekingPlayGesture()
{
    View* area = videoPlayerView();
    auto seeking = [this](unsigned direction) {
        auto* swipe = new QMSeekingGestureRecognizer(this, [this](GestureRecognizer* g) { gestureSeekingPlay(g); });
        swipe->setDirection(direction);
        swipe->setPlayerDelegate(this, guard().ref());
        return swipe;
    };
    if (!m_forwardPlayGestureRecognizer) {
        m_forwardPlayGestureRecognizer = seeking(platform::ui::SwipeDirectionRight);
        area->addGestureRecognizer(m_forwardPlayGestureRecognizer.data());
    }
    if (!m_backwardPlayGestureRecognizer) {
        m_backwardPlayGestureRecognizer = seeking(platform::ui::SwipeDirectionLeft);
        area->addGestureRecognizer(m_backwardPlayGestureRecognizer.data());
    }
    if (!m_adjustVolumeGestureRecognizer) {
        auto* pan = new platform::ui::PanGestureRecognizer(this, [this](GestureRecognizer* g) { gestureAdjustVolume(g); });
        pan->setMaximumNumberOfTouches(1);
        // The pan waits until both swipes have failed; otherwise a sideways flick could start a
        // volume drag as well.
        pan->requireGestureRecognizerToFail(m_forwardPlayGestureRecognizer.data());
        pan->requireGestureRecognizerToFail(m_backwardPlayGestureRecognizer.data());
        pan->setDelegate(this, this);
        area->addGestureRecognizer(pan);
        m_adjustVolumeGestureRecognizer = pan;
    }
}

void QMVideoPlayerViewController_iPad::removeSeekingPlayGesture()
{
    for (GestureRecognizer* g : {static_cast<GestureRecognizer*>(m_forwardPlayGestureRecognizer.data()),
                                 static_cast<GestureRecognizer*>(m_backwardPlayGestureRecognizer.data()),
                                 static_cast<GestureRecognizer*>(m_adjustVolumeGestureRecognizer.data())}) {
        if (!g)
            continue;
        // Detached from its view first, so the view no longer refers to it when the deferred
        // deletion runs.
        if (g->view())
            g->view()->removeGestureRecognizer(g);
        g->deleteLater();
    }
    // Cleared at once, as deleteLater leaves the objects alive for a while;
    // registerSeekingPlayGesture can then build a new set straight away.
    m_forwardPlayGestureRecognizer = nullptr;
    m_backwardPlayGestureRecognizer = nullptr;
    m_adjustVolumeGestureRecognizer = nullptr;
}

void QMVideoPlayerViewController_iPad::configRecognizerRect()
{
    // Taken from the overlay's size at this moment, with the origin at zero, so a later resize
    // needs another call. Only the two swipes get the area; the pan is not limited by it.
    const platform::ui::Rect area = overlay() ? platform::ui::Rect(0, 0, overlay()->frame().width(),
                                                                   overlay()->frame().height())
                                              : platform::ui::Rect(0, 0, 1024, 0);
    if (m_forwardPlayGestureRecognizer)
        m_forwardPlayGestureRecognizer->setRecognizedRect(area);
    if (m_backwardPlayGestureRecognizer)
        m_backwardPlayGestureRecognizer->setRecognizedRect(area);
}

// Keeps swipes off the visible controls. With a bar ending at y 64 and a panel starting at y 700,
// a touch at 300 is accepted, while 64 and 720 are refused. Recognizers other than the two swipes
// pass, and so does everything while the overlay is absent or hidden.
bool QMVideoPlayerViewController_iPad::playerGestureDelegateWillBeginRecognizer(GestureRecognizer* recognizer)
{
    if (recognizer != m_forwardPlayGestureRecognizer.data() && recognizer != m_backwardPlayGestureRecognizer.data())
        return true;
    View* cover = overlay();
    if (!cover || cover->isHidden())
        return true;
    const platform::ui::Point at = recognizer->locationInView(cover);
    View* panel = m_controlPanel ? m_controlPanel->view() : nullptr;
    // The touch point is in overlay coordinates, so the frames of panel and bar must be in those
    // coordinates too.
    if (panel && at.y > panel->frame().y())
        return false;
    View* bar = m_navigationBar ? m_navigationBar->view() : nullptr;
    if (!bar)
        return true;
    return at.y > bar->frame().maxY();
}

void QMVideoPlayerViewController_iPad::gestureSeekingPlay(GestureRecognizer* recognizer)
{
    auto* swipe = qobject_cast<QMSeekingGestureRecognizer*>(recognizer);
    // Swipes are dropped without a toast during live play, before the preload has finished, when
    // the recognizer did not accept the movement, or in any play state other than 1.
    if (!swipe || isLivePlay() || !isPlayerPreloadDidFinished() || !swipe->isSeekingGestureReconginzed()
        || currentPlayerPlayState() != 1)
        return;
    if (videoPlayer()->duration() <= kShortestSeekableVideo) {
        showGrowlViewWithGestureType(GestureToastForbidden);
        return;
    }
    const bool fullScreen = viewMode() == 1;
    if (swipe->direction() == platform::ui::SwipeDirectionLeft) {
        showGrowlViewWithGestureType(GestureToastBackward);
        logWithCurrentItem(fullScreen ? &LogCenterVideoPlayerExtend::loggingPlayerRewindViaGestureWithAid
                                      : &LogCenterVideoDetailExtend::loggingMiddlePageRewindViaGestureWithAid);
    } else {
        showGrowlViewWithGestureType(GestureToastForward);
        logWithCurrentItem(fullScreen ? &LogCenterVideoPlayerExtend::loggingPlayerForwordViaGestureWithAid
                                      : &LogCenterVideoDetailExtend::loggingMiddlePageForwordViaGestureWithAid);
    }
    // Worked out after the toast and the log entry, so both appear even when the jump is cut short
    // at either end of the video.
    const float target = playbackTimeForSeeingDirection(swipe->direction());
    if (target == kPlayerTimeUnset)
        return;
    // The panel, when there is one, both supplies the current time and receives the new one; the
    // direct seek serves only a player without a panel.
    if (m_controlPanel)
        m_controlPanel->setControlPanelPlaybackTime(target);
    else
        seek(target);
}

// Clamps the jump to the video. At 85 s of 100 a right swipe gives min(115, 100) = 100; at 12 s a
// left swipe gives max(-18, 0) = 0. Without a player, or for another direction, the result is
// kPlayerTimeUnset.
float QMVideoPlayerViewController_iPad::playbackTimeForSeeingDirection(unsigned direction)
{
    QMMoviePlayerControl* movie = videoPlayer();
    if (!movie)
        return kPlayerTimeUnset;
    double now = m_controlPanel ? m_controlPanel->currentPlayerPlaybackTime() : movie->currentPlaybackTime();
    // NaN would pass through the min and max below unchanged, because comparisons with it are
    // false, and end up as the seek target.
    if (std::isnan(now))
        now = 0;
    if (direction == platform::ui::SwipeDirectionRight)
        return float(std::min(now + kSeekStep, movie->duration()));
    if (direction == platform::ui::SwipeDirectionLeft)
        return float(std::max(now - kSeekStep, 0.0));
    return kPlayerTimeUnset;
}

void QMVideoPlayerViewController_iPad::showGrowlViewWithGestureType(int type)
{
    QString iconName;
    QString message;
    switch (type) {
    // The refusal leaves the message empty and shows just an icon.
    case GestureToastForbidden:
        iconName = QStringLiteral("QMVideoPlayerViewController_icon_forbid.png");
        break;
    case GestureToastForward:
        iconName = QStringLiteral("QMVideoPlayerViewController_icon_fast_forward.png");
        message = QStringLiteral("快进30秒");
        break;
    case GestureToastBackward:
        iconName = QStringLiteral("QMVideoPlayerViewController_icon_fast_backword.png");
        message = QStringLiteral("快退30秒");
        break;
    default:
        break;
    }
    View* icon = iconName.isEmpty() ? nullptr : new platform::ui::ImageView(ImageNamed::ImageWithResourceName(iconName));
    if (!m_gestureGrowlView) {
        m_gestureGrowlView = PlayerGrowlViewAddition::createPlayerGestureGrowlViewWithMessage(message, icon);
        // Kept for the next jump: hiding it does not take it off the screen.
        m_gestureGrowlView->setRemoveFromSuperViewOnHide(false);
    } else {
        // The host is asked for again on each reuse, since it may differ from the one the toast
        // was last placed in. With no host the toast stays where it is.
        if (View* host = PlayerGrowlViewAddition::getPlayerGrowlViewSuperView())
            host->addSubview(m_gestureGrowlView.data());
        m_gestureGrowlView->setMessage(message);
        m_gestureGrowlView->setCustomView(icon);
    }
    GrowlView* toast = m_gestureGrowlView.data();
    toast->show(true);
    // A duration of zero or less schedules no hiding here. The cast makes the lookup of hide start
    // in ProgressHUD rather than in GrowlView.
    if (toast->duration() > 0)
        static_cast<platform::ui::ProgressHUD*>(toast)->hide(toast->animatedWhenHide(), toast->duration());
}

// The volume is always computed from the value stored at the start plus the whole translation, not
// from the previous step, so repeated change events do not add up.
void QMVideoPlayerViewController_iPad::gestureAdjustVolume(GestureRecognizer* recognizer)
{
    auto* pan = qobject_cast<platform::ui::PanGestureRecognizer*>(recognizer);
    if (!pan || !isPlayerPreloadDidFinished())
        return;
    const platform::ui::Point moved = pan->translationInView(videoPlayerView());
    const GestureState state = pan->state();
    // Mostly sideways movement is ignored, the end of a drag included. Began is exempt because it
    // must store the starting volume whatever the first direction is.
    if (state != GestureState::Began && std::fabs(moved.y) <= std::fabs(moved.x))
        return;
    if (state != GestureState::Began && state != GestureState::Changed && state != GestureState::Ended)
        return;
    // Up is negative y. A y of exactly zero cannot get here, as the check above has already
    // returned. After logging, the end still goes on to set the final volume.
    if (state == GestureState::Ended) {
        const bool fullScreen = viewMode() == 1;
        if (moved.y < 0)
            logWithCurrentItem(fullScreen ? &LogCenterVideoPlayerExtend::loggingPlayerVolumeIncreaseViaGestureWithAid
                                          : &LogCenterVideoDetailExtend::loggingMiddlePageVolumeIncreaseViaGestureWithAid);
        else
            logWithCurrentItem(fullScreen ? &LogCenterVideoPlayerExtend::loggingPlayerVolumeDecreaseViaGestureWithAid
                                          : &LogCenterVideoDetailExtend::loggingMiddlePageVolumeDecreaseViaGestureWithAid);
    }
    const double current = platform::media::MoviePlayer::applicationVolume();
    if (state == GestureState::Began) {
        m_initialVolume = float(current);
        return;
    }
    // Truncation gives whole steps only: 9 points change nothing. From 0.5, a drag of -57 makes -5
    // steps and 0.6; a drag of 300 makes 30 steps, and the resulting -0.1 is clamped to 0.
    const double steps = std::trunc(moved.y / 10);
    const double wanted = std::clamp(m_initialVolume + steps * -0.02, 0.0, 1.0);
    if (wanted != current)
        platform::media::MoviePlayer::setApplicationVolume(wanted);
}
