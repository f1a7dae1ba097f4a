/*
 * Runs the tablet's seek bar, a slider with a time label, and the prompts for skipping a video's
 * opening and ending. The slider is disabled until initialize, after which tick copies the
 * player's time into slider and label unless the thumb is being dragged. A drag changes only the
 * label and the stored time; the seek follows when the slider reports its TouchDragExit event. A
 * prompt or settings board calls back into the bar, which clears the prompt and then skips or
 * checks again, using flags that record what was already offered or done.
 */
#include "Class/VideoPlayer/QMPlayerProgressBar_iPad.h"

#include "Class/VideoPlayer/QMProgressFlag.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/VideoPlayer/Controls/QMPlayerControlsSupport.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

// View mode 1 gives the full-screen bar, as wide as the movie's view or 1024 without one. Other
// modes give the inline bar, which is taller and never wider than kInlineWidth.
QMPlayerProgressBar_iPad::QMPlayerProgressBar_iPad(QMMoviePlayerControl* player, platform::GuardRef playerAlive,
                                                   int viewMode, double inlineWidth)
    : QMPlayerProgressBar(player, std::move(playerAlive)), m_viewMode(viewMode)
{
    const bool full = viewMode == 1;
    const double movieWidth = player && player->view() ? player->view()->bounds().size.width : 1024;
    setFrame(full ? Rect(0, 0, movieWidth, 32) : Rect(0, 0, std::min(inlineWidth, kInlineWidth), 62));
    const double w = frame().size.width;
    const double h = frame().size.height;
    if (full) {
        auto* background = new ImageView(bounds());
        background->setImage(Image::named(QStringLiteral("PlayerFullScreen-ProgressBarBg-Bg.png"))
                                 .resizable(EdgeInsets(10, 5, 10, 5)));
        background->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        addSubview(background);
    }
    // Inline, the slider keeps 5 points at each end of the bar.
    const double inlineSlider = std::max(0.0, std::min(580.0, w - 10));
    // Full screen, the slider has a fixed place from 12 to 902. Inline it is centred and at most
    // 580 wide: a bar of 400 gets a slider of 390 starting at 5.
    m_slider = new QMProgressSlider(full ? Rect(12, 0, 890, h) : Rect((w - inlineSlider) / 2, 0, inlineSlider, h));
    m_slider->setBackgroundImage(Image::named(QStringLiteral("PlayerFullScreen-Progress-Bg.png")));
    m_slider->setNormalThumbImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-ProgressBar-Normal.png")));
    m_slider->setHighlightThumbImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-ProgressBar-Highlighted.png")));
    m_slider->setBufferImage(Image::named(QStringLiteral("PlayerFullScreen-Bg-Cache.png")));
    m_slider->setThumbOffset(Point(-16, 0));
    m_slider->setProgreeOffset(Point(0, 0));
    m_slider->setDelegate(this, this);
    // The qualified name calls the QMSlider version directly, past any override in
    // QMProgressSlider. The slider stays off until initialize has set it up.
    m_slider->QMSlider::setEnabled(false);
    m_slider->addTarget(this, &QMPlayerProgressBar_iPad::progressSliderValueDidChange, ControlEventValueChanged);
    m_slider->addTarget(this, &QMPlayerProgressBar_iPad::playerPlaybackTimeDidChange, ControlEventTouchDragExit);
    addSubview(m_slider);
    const double sliderRight = m_slider->frame().maxX();
    // Full screen, the label takes the room right of the slider, 122 points in a bar of 1024.
    // Inline it lies low in the bar, with its text at the right end.
    m_timeLabel = new QMPlayerTimeLabel(full ? Rect(sliderRight, 0, w - sliderRight, h - 2)
                                             : Rect(6, 40, m_slider->frame().size.width, 16));
    if (!full)
        m_timeLabel->setTextAlignment(TextAlignment::Right);
    addSubview(m_timeLabel);
}

bool QMPlayerProgressBar_iPad::enabled() const
{
    return m_slider && m_slider->isEnabled();
}

void QMPlayerProgressBar_iPad::setEnabled(bool enabled)
{
    if (m_slider)
        m_slider->QMSlider::setEnabled(enabled);
}

// The flag covers the time from the first value change until the seek is made, even if the slider
// no longer reports tracking.
bool QMPlayerProgressBar_iPad::isProgressBarDragging() const
{
    return m_activating || (m_slider && m_slider->isSliderTracking());
}

void QMPlayerProgressBar_iPad::tick()
{
    // During a drag the thumb belongs to the finger, so the player's time must not pull it back.
    // Without a shared player the last known time is shown again.
    if (!m_slider->isSliderTracking()) {
        if (QMVideoPlayerViewController* shared = QMPlayerControls::sharedPlayer())
            m_playbackTime = shared->currentPlayerPlaybackTime();
        showPlaybackTime(m_playbackTime);
    }
    // The buffered part goes on growing during a drag. It is a fraction: 30 playable seconds of
    // 120 give 0.25.
    m_slider->setBufferVolume(m_playableDuration / m_duration);
}

void QMPlayerProgressBar_iPad::initialize()
{
    // A bar made while the video plays starts where the video is.
    showPlaybackTime(m_playbackTime);
    m_slider->setBufferVolume(m_playableDuration / m_duration);
    QMMoviePlayerControl* player = videoPlayer();
    const QMPlayerVideoItemPtr item = player ? player->playerItem() : nullptr;
    // Head, tail and view points are shown only for an authenticated video that has an item. The
    // points are fractions of the duration, so m_duration must be known by now: a head of 90
    // seconds in 2700 is marked at about 0.033.
    if (item && QMPlayerControls::isAuthenticatedVideo()) {
        m_slider->setHeadPoint(item->getVideoHeadTime() / m_duration);
        m_slider->setTailPoint(item->getVideoTailTime() / m_duration);
        if (item->viewPointsList) {
            m_slider->setVideoDuration(m_duration);
            m_slider->showViewPointFlags(*item->viewPointsList);
        }
    }
    // Only now can the user seek, with time, buffer and marks in place.
    m_slider->QMSlider::setEnabled(true);
    QMPlayerProgressBar::initialize();
}

// Puts label, slider and buffer back to zero and closes an open prompt or settings board, so
// nothing of the last video stays on screen.
void QMPlayerProgressBar_iPad::reset()
{
    QMPlayerProgressBar::reset();
    m_timeLabel->setPlayerPlaybackTime(0, 0);
    m_slider->setValue(0);
    m_slider->setBufferVolume(0);
    removeSkipVideoHeadAndTailPrompt();
    removeSkipVideoHTSetting();
}

void QMPlayerProgressBar_iPad::showSkipVideoHeadAndTailPrompt(int event)
{
    if (QMPlayerControls::isContestMode())
        return;
    QMPlayerProgressBar::showSkipVideoHeadAndTailPrompt(event);
    if (m_prompt) {
        // A prompt for the same event that is still up is kept, so repeated calls don't make it
        // start over. One that is closing, off screen or for another event is replaced.
        if (m_prompt->skipVideoEventType() == event && m_prompt->superview() && !m_prompt->isClosing())
            return;
        delete m_prompt.data();
    }
    QString text;
    switch (event) {
    case QMSkipVideoHeadSkipped: text = QStringLiteral("已为您跳过片头"); break;
    case QMSkipVideoEndNear: text = endPromptText(); break;
    case QMSkipVideoOfferHead: text = QStringLiteral("跳过片头"); break;
    case QMSkipVideoOfferTail: text = QStringLiteral("跳过片尾"); break;
    default: return;
    }
    // The flag may outlive the bar, so its callback holds a guarded pointer and does nothing once
    // the bar is gone.
    QPointer<QMPlayerProgressBar_iPad> self(this);
    auto* flag = new QMProgressFlag(this, [self](QMProgressFlag* f) {
        if (self)
            self->skipVideoHeadOrTail(f);
    });
    flag->setDeleteWhenDismissed(true);
    flag->setSkipVideoEventType(event);
    m_prompt = flag;
    flag->showFlag({{kProgressSliderViewPointDataKeyDesc, text}}, QMProgressFlag::SkipPrompt, this);
    if (!flag->superview()) // no overlay to show it in
        delete flag;
}

void QMPlayerProgressBar_iPad::removeSkipVideoHeadAndTailPrompt()
{
    if (!m_prompt)
        return;
    // Posted only when there is a prompt to remove, and before it goes.
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMVideoPlayerShowOverlayNotification), this);
    QMProgressFlag* prompt = m_prompt.data();
    // The member is cleared before the prompt is dismissed, so the bar no longer counts it as
    // current and a new one can take its place. A prompt on screen deletes itself after dismissal;
    // one off screen is deleted here.
    m_prompt = nullptr;
    if (prompt->superview())
        prompt->dismiss();
    else
        delete prompt;
}

void QMPlayerProgressBar_iPad::removeSkipVideoHTSetting()
{
    if (m_setting)
        delete m_setting.data();
}

void QMPlayerProgressBar_iPad::skipTailOnce(const void* object)
{
    if (hasAutoSkipedVideoTail)
        return;
    // Set before posting, so that a handler that leads back here does not post the skip a second
    // time.
    hasAutoSkipedVideoTail = true;
    postSkipVideoTail(object);
}

void QMPlayerProgressBar_iPad::skipVideoHeadOrTail(QMProgressFlag* flag)
{
    // The event is read first because removing the prompt may delete the flag. A null flag gives
    // -1 and takes the path for the opening.
    const int event = flag ? flag->skipVideoEventType() : -1;
    removeSkipVideoHeadAndTailPrompt();
    if (event == QMSkipVideoOfferTail) {
        skipTailOnce(nullptr);
        return;
    }
    // For events other than the tail offer, the head prompt counts as shown before the automatic
    // check runs.
    haveShownSkipVideoHeadPrompt = true;
    automatciSkipVideoHeadAndTail();
}

// Clears the prompt and runs the automatic check before acting on a tail offer. If
// hasAutoSkipedVideoTail is set by then, skipTailOnce posts nothing.
void QMPlayerProgressBar_iPad::skipVideoHTPromptDelegate(QMSkipVideoHTPrompt_iPad*, int eventType)
{
    removeSkipVideoHeadAndTailPrompt();
    automatciSkipVideoHeadAndTail();
    if (eventType == QMSkipVideoOfferTail)
        skipTailOnce(nullptr);
}

void QMPlayerProgressBar_iPad::skipVideoHTPromptDelegateShowSettingView(QMSkipVideoHTPrompt_iPad*)
{
    // One board at a time. Without an overlay there is nowhere to show it, and the call ends
    // without making one.
    if (m_setting)
        return;
    QMVideoPlayerViewController* shared = QMPlayerControls::sharedPlayer();
    View* overlay = shared ? shared->overlay() : nullptr;
    if (!overlay)
        return;
    auto* board = new QMSkipVideoHTSetting_iPad(Point());
    board->setCenter(overlay->bounds().center());
    board->setDelegate(this, this);
    overlay->addSubview(board);
    m_setting = board;
    // The board opens with the stored choice.
    board->setAutoSkipVideoHeadAndTailValue(ConfigurationCenter::sharedCenter().shouldSkipHeadAndTail());
}

void QMPlayerProgressBar_iPad::skipVideoHTSettingDelegateBoardClose(QMSkipVideoHTSetting_iPad*)
{
    removeSkipVideoHTSetting();
}

// A changed setting makes earlier prompts out of date, so both may be shown again and the check
// runs at once under the new choice.
void QMPlayerProgressBar_iPad::skipVideoHTSettingDelegateVauleChanged(QMSkipVideoHTSetting_iPad*)
{
    haveShownSkipVideoHeadPrompt = false;
    haveShownSkipVideoTailPrompt = false;
    removeSkipVideoHeadAndTailPrompt();
    automatciSkipVideoHeadAndTail();
}

// Previews the drag without seeking. The time is held to the duration, and half of a 2700-second
// video reads 1350.
void QMPlayerProgressBar_iPad::progressSliderValueDidChange()
{
    m_activating = true;
    m_playbackTime = std::min(m_duration * m_slider->value(), m_duration);
    m_timeLabel->setPlayerPlaybackTime(m_playbackTime, m_duration);
}

void QMPlayerProgressBar_iPad::playerPlaybackTimeDidChange()
{
    m_activating = false;
    float t = m_duration * m_slider->value();
    // A value past the end lands 5 seconds before it: 101 in a video of 100 seconds becomes 95. A
    // value of exactly 1 is left at the duration.
    if (t > m_duration)
        t = m_duration - 5;
    setVideoPlayerPlaybackTime(t);
    if (m_viewMode == 1) {
        // The seek belongs to the video on screen, not to the preloaded next one.
        QMVideoPlayerViewController* shared = QMPlayerControls::sharedPlayer();
        const QMPlayerVideoItemPtr item = shared ? shared->currentPlayerVideoItem() : nullptr;
        LogCenterVideoPlayerExtend::loggingPlayerSeekToWithAid(QString::asprintf("%i", item ? item->aid : 0),
                                                               QString::asprintf("%i", item ? item->vid : 0), t);
    }
}

void QMPlayerProgressBar_iPad::progressSliderPlayVideoAtTime(QMProgressSlider*, float seconds)
{
    // Both ends are excluded, so a request for 0 or for the full duration is ignored.
    if (seconds > 0 && seconds < m_duration)
        setCurrentPlaybackTime(seconds);
}

void QMPlayerProgressBar_iPad::setCurrentPlaybackTime(float seconds)
{
    QMMoviePlayerControl* player = videoPlayer();
    // Outside the Active state the request is dropped and the stored time stays as it was.
    if (!player || player->playerState() != QMPlayerState::Active)
        return;
    m_playbackTime = seconds;
    setVideoPlayerPlaybackTime(seconds);
}

// Shows the target at once after passing the seek on, instead of waiting for the next tick.
void QMPlayerProgressBar_iPad::setVideoPlayerPlaybackTime(float seconds)
{
    QMPlayerProgressBar::setVideoPlayerPlaybackTime(seconds);
    showPlaybackTime(seconds);
}

// Sets label and slider from the same time so that they agree: 30 seconds of 120 puts the slider
// at 0.25. A drag doesn't come through here, as it must leave the thumb alone.
void QMPlayerProgressBar_iPad::showPlaybackTime(float seconds)
{
    m_timeLabel->setPlayerPlaybackTime(seconds, m_duration);
    m_slider->setValue(seconds / m_duration);
}
