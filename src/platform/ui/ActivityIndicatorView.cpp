/*
 * Draws a ring of twelve spokes whose strongest spoke moves on with time. Starting and stopping
 * drive one timer; its ticks only ask for a redraw, and drawRect works out the current step from
 * the time passed. Stopping keeps that step, so a later start goes on from it.
 */
#include "platform/ui/ActivityIndicatorView.h"

#include <QPainter>

#include <cmath>

namespace platform::ui {

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style) : m_style(style)
{
    setUserInteractionEnabled(false);
    setActivityIndicatorViewStyle(style);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView() = default;

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style)
{
    // Size and colour are reset too, so a custom colour must be set after the style.
    m_style = style;
    const double side = style == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20;
    setSize(Size(side, side));
    m_color = style == ActivityIndicatorViewStyle::Gray ? QColor(Qt::gray) : QColor(Qt::white);
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool on)
{
    m_hidesWhenStopped = on;
    if (!isAnimating())
        setHidden(on);
}

namespace {
constexpr double kStepSeconds = 1.0 / 12;
}

int ActivityIndicatorView::currentStep() const
{
    // With m_step 10 and 5 intervals passed, 15 % 12 gives step 3.
    return isAnimating() ? int((m_step + m_timer.intervalsSinceStart()) % 12) : m_step;
}

void ActivityIndicatorView::startAnimating()
{
    if (isAnimating())
        return;
    setHidden(false);
    m_timer.start(kStepSeconds, [this] { setNeedsDisplay(); });
}

void ActivityIndicatorView::stopAnimating()
{
    // Must come before the timer is invalidated: once stopped, currentStep returns the old m_step.
    m_step = currentStep();
    m_timer.invalidate();
    if (m_hidesWhenStopped)
        setHidden(true);
}

void ActivityIndicatorView::drawRect(QPainter& painter, const Rect& rect)
{
    m_timer.viewDraws();
    View::drawRect(painter, rect);
    const Rect b = bounds();
    const double r = std::min(b.width(), b.height()) / 2;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.translate(b.midX(), b.midY());
    const double width = std::max(2.0, r / 4.5);
    const int step = currentStep();
    for (int i = 0; i < 12; ++i) {
        // The spoke at the current step is darkest; the others fade behind it.
        const int age = (step - i + 12) % 12;
        QColor c = m_color;
        // Alpha runs from 1 at age 0 to 2/13 at age 11, so no spoke vanishes.
        c.setAlphaF(float(1.0 - age / 13.0));
        painter.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap));
        const double angle = i * M_PI / 6;
        // Spoke 0 points up and spoke 3 right, as y grows downwards.
        const QPointF dir(std::sin(angle), -std::cos(angle));
        painter.drawLine(dir * (r * 0.5), dir * (r - width / 2));
    }
}

} // namespace platform::ui
