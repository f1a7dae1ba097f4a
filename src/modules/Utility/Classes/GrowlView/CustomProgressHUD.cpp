/*
 * A progress overlay that adds fixed colours, a stroked border and a tap callback to the base one.
 * Both constructors run the same setup, and the callback is looked up at each tap, so it may be
 * set or replaced at any time.
 */
#include "CustomProgressHUD.h"

#include "modules/Utility/Classes/Additions/ColorAdditions.h"

#include "platform/ui/GestureRecognizer.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

using namespace platform::ui;

CustomProgressHUD::CustomProgressHUD(View* host)
    : ProgressHUD(host)
{
    setUpCustom();
}

CustomProgressHUD::CustomProgressHUD(const Rect& frame)
    : ProgressHUD(frame)
{
    setUpCustom();
}

void CustomProgressHUD::setUpCustom()
{
    // Set first, because both colours below take their alpha from opacity().
    setOpacity(0.75);
    m_borderColor = ColorAdditions::colorWithHexString(QStringLiteral("#A8A8A8"), opacity());
    setColor(ColorAdditions::colorWithHexString(QStringLiteral("#080808"), opacity()));
    auto* tap = new TapGestureRecognizer(this, [this](GestureRecognizer*) { didTapGestureRecognizer(); });
    addGestureRecognizer(tap);
}

void CustomProgressHUD::didTapGestureRecognizer()
{
    if (m_tapCallback)
        m_tapCallback(this);
}

void CustomProgressHUD::show(bool animated)
{
    if (superview())
        superview()->bringSubviewToFront(this);
    ProgressHUD::show(animated);
}

void CustomProgressHUD::hide(bool animated)
{
    if (alpha() <= 0)
        return;
    ProgressHUD::hide(animated);
}

Rect CustomProgressHUD::borderRect() const
{
    const double bw = m_borderWidth;
    const Size box = boxSize();
    const Rect b = bounds();
    // The box is centred, shifted by the offset, then grown by half the border on each side so
    // that the stroke lies just outside it. Bounds 320 by 480, box 100 by 80 and border 3 give
    // (108.5, 198.5, 103, 83).
    return Rect(std::round((b.width() - box.width) / 2) + offset().x - bw / 2,
                std::round((b.height() - box.height) / 2) + offset().y - bw / 2, box.width + bw, box.height + bw);
}

void CustomProgressHUD::drawRect(QPainter& painter, const Rect& rect)
{
    ProgressHUD::drawRect(painter, rect);
    // Zero must stop here: a QPen of width 0 still draws a one-pixel line.
    if (m_borderWidth <= 0 || !m_borderColor.isValid())
        return;
    const Rect r = borderRect();
    // The path is the middle of the stroke, so adding half the width leaves an inner corner radius
    // of 10; a border of 3 gives 11.5.
    const double radius = m_borderWidth / 2 + 10;
    QPainterPath path;
    path.addRoundedRect(r.toQt(), radius, radius);
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(m_borderColor, m_borderWidth));
    painter.setBrush(Qt::NoBrush);
    painter.drawPath(path);
    painter.restore();
}
