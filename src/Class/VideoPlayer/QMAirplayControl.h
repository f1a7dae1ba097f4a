#pragma once
// AirPlay controls. The platform's route view keeps a route button that is
// shown only while an AirPlay route exists; QMAirplayControl hides it and
// shows an application button in its place, enabled exactly while the route
// button is shown, and opens the route picker at a chosen side when tapped.
// This platform offers no AirPlay routes, so the application button stays
// disabled. QMAirplayControl_iPad logs the tap; QMAirPlayView is a rounded
// panel with an "AirPlay" button that slides out while no route exists.
//
// Owned by the main thread.
#include "platform/ui/Button.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

#include <QPointer>

class QMAirplayControl;
class QMMoviePlayerControl;

class QMAirplayControlDelegate {
public:
    virtual ~QMAirplayControlDelegate() = default;
    virtual void airPlayControlPanelDelegateAirPlayActiveDidChange(QMAirplayControl* control) { Q_UNUSED(control); }
};

class QMAirplayControl : public platform::ui::View {
    Q_OBJECT
public:
    QMAirplayControl(const platform::ui::Rect& frame, unsigned popoverArrowDirection);
    QMAirplayControl(platform::ui::Button* airplayButton, unsigned popoverArrowDirection);
    ~QMAirplayControl() override;

    static bool isSupportAirPlayVideo();
    static bool isAirplayPopoverControllerShowing() { return s_popoverShowing; }
    void popoverControllerDidDismissPopover() { s_popoverShowing = false; }

    platform::ui::Button* airplayButton() const { return m_airplayButton.data(); }
    void setAirplayButton(platform::ui::Button* button);
    unsigned popoverArrowDirection() const { return m_direction; }
    bool supportAirPlay() const { return m_supportAirPlay; }
    bool enabled() const { return m_airplayButton && m_airplayButton->isEnabled(); }
    void setEnabled(bool enabled);
    void setDelegate(QMAirplayControlDelegate* delegate, QObject* guard) { m_delegate.set(delegate, guard); }

    void layoutAirplayButton();
    void activeAirplyButton(bool active);
    // The route button's visibility changed (a route appeared or went away).
    void routeButtonAlphaDidChange();
    void onAirplay();
    virtual void showAirplayEvent();
    // The movie player's AirPlay state changed.
    void playerAirPlayVideoActiveDidChange(bool active);

    // The platform's route button (shown while a route exists).
    platform::ui::Button* routeButton() const { return m_originAirplayBtn.data(); }

    void willMoveToSuperview(platform::ui::View* newSuperview) override;

private:
    static bool s_popoverShowing;
    QPointer<platform::ui::Button> m_originAirplayBtn;
    QPointer<platform::ui::Button> m_airplayButton;
    unsigned m_direction = 0;
    bool m_supportAirPlay = true;
    platform::ui::WeakRef<QMAirplayControlDelegate> m_delegate;
};

class QMAirplayControl_iPad : public QMAirplayControl {
    Q_OBJECT
public:
    using QMAirplayControl::QMAirplayControl;
    void showAirplayEvent() override;
    // The movie player whose current item the tap log names; null when gone.
    void setVideoPlayer(QMMoviePlayerControl* player, platform::GuardRef alive)
    {
        m_videoPlayer = player;
        m_videoPlayerAlive = std::move(alive);
    }
    QMMoviePlayerControl* videoPlayer() const { return m_videoPlayerAlive.alive() ? m_videoPlayer : nullptr; }

private:
    QMMoviePlayerControl* m_videoPlayer = nullptr;
    platform::GuardRef m_videoPlayerAlive;
};

class QMAirPlayView : public platform::ui::View, public QMAirplayControlDelegate {
    Q_OBJECT
public:
    explicit QMAirPlayView(const platform::ui::Rect& frame);
    QMAirplayControl_iPad* airPlayControl() const { return m_control.data(); }
    platform::ui::View* contentView() const { return m_contentView.data(); }
    void layoutContentView();
    void layoutAirPlayControl();
    void airPlayControlPanelDelegateAirPlayActiveDidChange(QMAirplayControl* control) override;
    void willMoveToSuperview(platform::ui::View* newSuperview) override;

private:
    QPointer<QMAirplayControl_iPad> m_control;
    QPointer<platform::ui::View> m_contentView;
};
