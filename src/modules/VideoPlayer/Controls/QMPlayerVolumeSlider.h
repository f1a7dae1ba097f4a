#pragma once
// The player's volume slider: sets the application's media volume, follows
// changes made elsewhere to the device's output volume (polled every 0.1 s)
// and draws the level as a fill picture growing from the left. Sends
// value-changed on every change and drag-exit at the end of a drag.
//
// Owned by the main thread.
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Control.h"

namespace platform::ui {
class ImageView;
}

class QMPlayerVolumeSlider : public platform::ui::Control {
    Q_OBJECT
public:
    explicit QMPlayerVolumeSlider(float volume);

    float volume() const { return m_volume; }
    void setVolume(float volume);
    void volumeViewSlideToPoint(float value);
    void registerDeviceVolumeObserver();
    void deviceVolumeMirror();
    bool isWatchingDeviceVolume() const { return m_watcher.isValid(); }

    void setBackgroundImagName(const QString& name) { m_backgroundImageName = name; }
    void setVolumeSlideImageName(const QString& name) { m_slideImageName = name; }
    platform::ui::ImageView* fillView() const { return m_fill; }

    void didMoveToSuperview() override;
    void willMoveToSuperview(platform::ui::View* newSuperview) override;
    void touchesBegan(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesMoved(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesEnded(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;
    void touchesCancelled(const platform::ui::TouchSet& touches, const platform::ui::Event* event) override;

private:
    void follow(const platform::ui::Touch* touch);

    float m_volume = 0;
    platform::RepeatingTimer m_watcher;
    platform::ui::ImageView* m_background = nullptr;
    platform::ui::ImageView* m_fill = nullptr;
    QString m_backgroundImageName;
    QString m_slideImageName;
    bool m_dragging = false;
};
