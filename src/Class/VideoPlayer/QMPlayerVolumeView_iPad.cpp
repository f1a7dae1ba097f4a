/*
 * Pairs a mute button with a volume slider and keeps the two in step. Slider movement and button
 * taps both go through updateVolumeButtonState, which remembers the volume on muting and restores
 * it afterwards. The delegate hears of each change, and at the end of a drag whether the volume
 * rose or fell.
 */
#include "Class/VideoPlayer/QMPlayerVolumeView_iPad.h"

#include "platform/ui/Button.h"

using namespace platform::ui;

QMPlayerVolumeView_iPad::QMPlayerVolumeView_iPad() : View(Rect(0, 0, 204, 89))
{
    setAutoresizingMask(AutoresizingNone);
    setBackgroundColor(Qt::transparent);
}

void QMPlayerVolumeView_iPad::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (!superview())
        return;
    // The button must come first, since the slider is placed from its frame, and the lines below
    // need the slider.
    layoutVolumeButton();
    layoutVolumeSlider();
    showMutedImages(m_slider->volume() <= 0.01f);
    m_originVolume = m_slider->volume();
}

void QMPlayerVolumeView_iPad::layoutVolumeButton()
{
    if (!m_button) {
        m_button = new Button(Rect(0, 0, 89, 89));
        m_button->addTarget(this, &QMPlayerVolumeView_iPad::onVolumeControl, ControlEventTouchUpInside);
        addSubview(m_button);
    }
    m_button->setCenter(Point(44.5, bounds().size.height / 2));
}

void QMPlayerVolumeView_iPad::layoutVolumeSlider()
{
    if (m_slider)
        return;
    m_slider = new QMPlayerVolumeSlider(0);
    m_slider->setFrame(Rect(0, 0, 103, 66));
    // The button spans 0 to 89, so the centre is at x 89 + 45.5 = 134.5 and y 44.5 - 4 = 40.5.
    m_slider->setCenter(Point(m_button->frame().maxX() + 45.5, bounds().size.height / 2 - 4));
    m_slider->setBackgroundImagName(QStringLiteral("PlayerFullScreen-VolumeSlider-Normal.png"));
    m_slider->setVolumeSlideImageName(QStringLiteral("PlayerFullScreen-VolumeSlider-Highlighted.png"));
    m_slider->addTarget(this, &QMPlayerVolumeView_iPad::playerVolumeDidChange, ControlEventValueChanged);
    m_slider->addTarget(this, &QMPlayerVolumeView_iPad::playerVolumeChangeDidEnd, ControlEventTouchDragExit);
    addSubview(m_slider);
}

void QMPlayerVolumeView_iPad::showMutedImages(bool muted)
{
    if (!m_button)
        return;
    const QString kind = muted ? QStringLiteral("VolumeMute") : QStringLiteral("Volume");
    m_button->setImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-%1-Normal.png").arg(kind)));
    m_button->setImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-%1-Highlighted.png").arg(kind)),
                       ControlStateHighlighted);
}

void QMPlayerVolumeView_iPad::playerVolumeDidChange()
{
    // A volume of 0.01 or less counts as muted.
    updateVolumeButtonState(m_slider->volume() <= 0.01f);
    if (auto* d = m_delegate.get())
        d->playerVolumeDidChange(this);
}

void QMPlayerVolumeView_iPad::playerVolumeChangeDidEnd()
{
    updateVolumeButtonState(m_slider->volume() <= 0.01f);
    // Compared with the volume at the last drag end or attachment: 0.5 to 0.3 is a decrease, while
    // an unchanged volume counts as an increase.
    const int state = m_slider->volume() < m_originVolume ? QMPlayerVolumeDecreased : QMPlayerVolumeIncreased;
    if (auto* d = m_delegate.get())
        d->playerVolumeControlState(this, state);
    m_originVolume = m_slider->volume();
}

void QMPlayerVolumeView_iPad::onVolumeControl()
{
    if (m_beingSilent) {
        // Dragging to zero leaves no audible volume to return to, so a tap then restores 0.2.
        if (m_slientVolume <= 0)
            m_slientVolume = 0.2f;
        updateVolumeButtonState(false);
    } else {
        updateVolumeButtonState(true);
    }
    if (auto* d = m_delegate.get())
        d->playerVolumeControlState(this, QMPlayerVolumeButtonTapped);
}

void QMPlayerVolumeView_iPad::updateVolumeButtonState(bool mute)
{
    if (mute) {
        if (m_beingSilent)
            return;
        // Set before the slider moves, so a nested call for the same state returns at once.
        m_beingSilent = true;
        showMutedImages(true);
        m_slientVolume = m_slider->volume();
        m_slider->setVolume(0);
        return;
    }
    if (!m_beingSilent)
        return;
    m_beingSilent = false;
    // The value -9999 means no volume is remembered. After muting at 0.6, a tap compares 0 with
    // 0.6 and restores 0.6.
    if (m_slientVolume != -9999) {
        showMutedImages(false);
        const float restore = std::max(m_slider->volume(), m_slientVolume);
        m_slientVolume = -9999;
        m_slider->setVolume(restore);
    }
}
