#pragma once
// The full-screen volume control: a speaker button that mutes and unmutes
// and the volume slider; it remembers the volume before muting and tells its
// delegate (the control panel) about every change.
//
// Owned by the main thread.
#include "modules/VideoPlayer/Controls/QMPlayerVolumeSlider.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

namespace platform::ui {
class Button;
}
class QMPlayerVolumeView_iPad;

// Volume reports.
enum QMPlayerVolumeState : int {
    QMPlayerVolumeIncreased = 89008,
    QMPlayerVolumeDecreased = 89009,
    QMPlayerVolumeButtonTapped = 89010,
};

class QMPlayerVolumeViewDelegate_iPad {
public:
    virtual ~QMPlayerVolumeViewDelegate_iPad() = default;
    virtual void playerVolumeDidChange(QMPlayerVolumeView_iPad* view) { Q_UNUSED(view); }
    virtual void playerVolumeControlState(QMPlayerVolumeView_iPad* view, int state)
    {
        Q_UNUSED(view); Q_UNUSED(state);
    }
};

class QMPlayerVolumeView_iPad : public platform::ui::View {
    Q_OBJECT
public:
    QMPlayerVolumeView_iPad();

    void setDelegate(QMPlayerVolumeViewDelegate_iPad* delegate, QObject* guard) { m_delegate.set(delegate, guard); }
    void layoutVolumeButton();
    void layoutVolumeSlider();
    void onVolumeControl();
    void playerVolumeDidChange();
    void playerVolumeChangeDidEnd();
    void updateVolumeButtonState(bool mute);

    QMPlayerVolumeSlider* slider() const { return m_slider; }
    platform::ui::Button* volumeButton() const { return m_button; }
    bool beingSilent() const { return m_beingSilent; }
    float slientVolume() const { return m_slientVolume; }

    void didMoveToSuperview() override;

private:
    void showMutedImages(bool muted);

    platform::ui::WeakRef<QMPlayerVolumeViewDelegate_iPad> m_delegate;
    QMPlayerVolumeSlider* m_slider = nullptr;
    platform::ui::Button* m_button = nullptr;
    bool m_beingSilent = false;
    float m_slientVolume = -9999;
    float m_originVolume = 0;
};
