#include "modules/VideoPlayer/Controls/QMPlayerVolumeSlider.h"

#include "platform/media/MoviePlayer.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;
using platform::media::MoviePlayer;

QMPlayerVolumeSlider::QMPlayerVolumeSlider(float volume) : Control(Rect())
{
    setEnabled(true);
    setClipsToBounds(true);
    setBackgroundColor(Qt::transparent);
    setVolume(volume);
}

void QMPlayerVolumeSlider::setVolume(float volume)
{
    if (volume == m_volume)
        return;
    if (volume < 0.01f)
        volume = 0;
    if (volume > 1)
        volume = 1;
    m_volume = volume;
    MoviePlayer::setApplicationVolume(volume);
    volumeViewSlideToPoint(volume);
    sendActionsForControlEvents(ControlEventValueChanged);
}

void QMPlayerVolumeSlider::volumeViewSlideToPoint(float value)
{
    if (!m_fill)
        return;
    Rect f = m_fill->frame();
    f.size.width = value * bounds().size.width;
    m_fill->setFrame(f);
}

void QMPlayerVolumeSlider::didMoveToSuperview()
{
    Control::didMoveToSuperview();
    if (!superview())
        return;
    const Rect b = bounds();
    if (!m_background) {
        m_background = new ImageView(b);
        m_background->setImage(Image::named(m_backgroundImageName));
        m_background->setContentMode(ContentMode::Center);
        addSubview(m_background);
    }
    if (!m_fill) {
        m_fill = new ImageView(b);
        m_fill->setImage(Image::named(m_slideImageName));
        m_fill->setClipsToBounds(true);
        m_fill->setContentMode(ContentMode::Left);
        addSubview(m_fill);
    }
    m_volume = float(MoviePlayer::applicationVolume());
    volumeViewSlideToPoint(m_volume);
    registerDeviceVolumeObserver();
}

void QMPlayerVolumeSlider::willMoveToSuperview(View* newSuperview)
{
    Control::willMoveToSuperview(newSuperview);
    if (!newSuperview)
        m_watcher.invalidate();
}

void QMPlayerVolumeSlider::registerDeviceVolumeObserver()
{
    if (m_watcher.isValid())
        return;
    m_watcher.start(0.1, [this] { deviceVolumeMirror(); });
}

// The device's output volume is the application's media volume here; it
// changes when another part of the client (a gesture) sets it.
void QMPlayerVolumeSlider::deviceVolumeMirror()
{
    const float device = float(MoviePlayer::applicationVolume());
    if (device != m_volume)
        setVolume(device);
}

void QMPlayerVolumeSlider::follow(const Touch* touch)
{
    const double width = bounds().size.width;
    if (touch && width > 0)
        setVolume(float(std::clamp(touch->locationInView(this).x / width, 0.0, 1.0)));
}

void QMPlayerVolumeSlider::touchesBegan(const TouchSet& touches, const Event*)
{
    Touch* t = touches.anyObject();
    if (!t || !isEnabled())
        return;
    const Rect f = frame();
    if (!f.insetBy(-f.size.width, -f.size.height).contains(t->locationInView(this)))
        return;
    m_dragging = true;
    follow(t);
}

void QMPlayerVolumeSlider::touchesMoved(const TouchSet& touches, const Event*)
{
    if (m_dragging)
        follow(touches.anyObject());
}

void QMPlayerVolumeSlider::touchesEnded(const TouchSet&, const Event*)
{
    if (!m_dragging)
        return;
    m_dragging = false;
    sendActionsForControlEvents(ControlEventTouchDragExit);
}

void QMPlayerVolumeSlider::touchesCancelled(const TouchSet& touches, const Event* event)
{
    touchesEnded(touches, event);
}
