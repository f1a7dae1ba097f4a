#pragma once
// The spinning activity indicator: twelve spokes turning on the platform
// clock while animating (its timer rests while it is painted nowhere);
// hidden while stopped unless told otherwise.
#include "platform/ui/OnScreenTimer.h"
#include "platform/ui/View.h"

namespace platform::ui {

enum class ActivityIndicatorViewStyle { WhiteLarge, White, Gray };

class ActivityIndicatorView : public View {
    Q_OBJECT
public:
    explicit ActivityIndicatorView(ActivityIndicatorViewStyle style = ActivityIndicatorViewStyle::White);
    ~ActivityIndicatorView() override;

    ActivityIndicatorViewStyle style() const { return m_style; }
    void setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style);
    QColor color() const { return m_color; }
    void setColor(const QColor& color) { m_color = color; setNeedsDisplay(); }
    bool hidesWhenStopped() const { return m_hidesWhenStopped; }
    void setHidesWhenStopped(bool on);
    void startAnimating();
    void stopAnimating();
    bool isAnimating() const { return m_timer.isStarted(); }
    // The darkest spoke now, from the clock.
    int currentStep() const;
    // Whether the turn's timer is scheduled now (it rests while the
    // indicator is painted nowhere).
    bool isAnimationTicking() const { return m_timer.isTicking(); }

    void drawRect(QPainter& painter, const Rect& rect) override;

private:
    ActivityIndicatorViewStyle m_style;
    QColor m_color;
    bool m_hidesWhenStopped = true;
    // The step shown when the turn last started or stopped.
    int m_step = 0;
    OnScreenTimer m_timer{*this};
};

} // namespace platform::ui
