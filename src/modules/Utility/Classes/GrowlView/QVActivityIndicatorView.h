#pragma once
// A spinner: one picture turning endlessly (a full turn in 0.7 s). Its turn
// pauses while the view moves between views or windows and while the
// application is in the background, and continues from the same angle.
// While it is painted nowhere (hidden, or clipped away) the turn goes on
// with the clock but its timer rests until the spinner is drawn again.
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/OnScreenTimer.h"

class QVActivityIndicatorView : public platform::ui::ImageView {
    Q_OBJECT
public:
    static constexpr double kTurnSeconds = 0.7;

    // (0, 0, 30, 30), style 0.
    QVActivityIndicatorView();
    explicit QVActivityIndicatorView(int style);
    explicit QVActivityIndicatorView(const platform::ui::Rect& frame);
    ~QVActivityIndicatorView() override;

    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool hides);
    int activityIndicatorViewStyle() const { return m_style; }
    // Stored; sets the spinner picture when the view has none.
    void setActivityIndicatorViewStyle(int style);
    bool isAnimating() const { return m_animating; }

    void startAnimating();
    void stopAnimating();
    void pauseAnimating();
    void resumeAnimating();

    // The turn now, in radians (0 up to 2 pi).
    double rotationAngle() const;
    // Turn animations on the view: 0 or 1.
    int rotationAnimationCount() const { return m_hasRotation ? 1 : 0; }
    bool isPaused() const { return m_paused; }

    void drawRect(QPainter& painter, const platform::ui::Rect& rect) override;

    void willMoveToSuperview(platform::ui::View* newSuperview) override;
    void willMoveToWindow(platform::ui::Window* newWindow) override;
    void didMoveToSuperview() override;
    void didMoveToWindow() override;

private:
    void setUp(int style);
    double elapsed() const;
    void applyAngle();

    bool m_hidesWhenStopped = true;
    int m_style = 0;
    bool m_animating = false;
    bool m_hasRotation = false;
    bool m_paused = false;
    double m_begin = 0;
    double m_pausedElapsed = 0;
    platform::ui::OnScreenTimer m_tick{*this};
    platform::ObserverToken m_background;
    platform::ObserverToken m_foreground;
};
