/*
 * Fills the done part itself in the default style and hands the bar style to the base class.
 */
#include "Class/View/CustomView/TintedProgressView.h"

#include <QPainter>

using namespace platform::ui;

TintedProgressView::TintedProgressView(ProgressViewStyle style) : ProgressView(style), m_tintColor(43, 134, 225)
{
}

TintedProgressView::TintedProgressView(const Rect& frame) : ProgressView(frame)
{
}

void TintedProgressView::drawRect(QPainter& painter, const Rect& r)
{
    if (progressViewStyle() == ProgressViewStyle::Bar) {
        ProgressView::drawRect(painter, r);
        return;
    }
    // Without a valid colour nothing is painted; at progress 0.25 a width of 200 fills 50.
    if (m_tintColor.isValid() && progress() > 0)
        painter.fillRect(QRectF(r.x(), r.y(), r.width() * progress(), r.height()), m_tintColor);
}
