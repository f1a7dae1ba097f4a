#pragma once
// The spinning activity indicator: twelve spokes turning on the platform
// clock while animating; hidden while stopped unless told otherwise.
#include "platform/foundation/Scheduler.h"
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
    bool isAnimating() const { return m_timer.isValid(); }
    int currentStep() const { return m_step; }

    void drawRect(QPainter& painter, const Rect& rect) override;

private:
    ActivityIndicatorViewStyle m_style;
    QColor m_color;
    bool m_hidesWhenStopped = true;
    int m_step = 0;
    RepeatingTimer m_timer;
};

} // namespace platform::ui
