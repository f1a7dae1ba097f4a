/*
 * Keeps an acceleration for each subview and, at every layout, shifts the subview by the part of
 * the scroll offset it should not follow.
 */
#include "modules/Utility/Classes/ParallaxScrollView/ParallaxScrollView.h"

using namespace platform::ui;

ParallaxScrollView::ParallaxScrollView(const Rect& frame)
    : ScrollView(frame)
{
}

void ParallaxScrollView::addSubview(View* view)
{
    addSubview(view, Point(1.0, 1.0));
}

void ParallaxScrollView::addSubview(View* view, Point acceleration)
{
    if (!view)
        return;
    ScrollView::addSubview(view);
    m_accelerationsOfSubViews.insert(view, acceleration);
}

void ParallaxScrollView::setAcceleration(Point acceleration, View* view)
{
    if (view)
        m_accelerationsOfSubViews.insert(view, acceleration);
}

Point ParallaxScrollView::accelerationForView(const View* view) const
{
    // A subview without an entry therefore stays fixed on screen.
    return m_accelerationsOfSubViews.value(view, Point(0, 0));
}

void ParallaxScrollView::willRemoveSubview(View* subview)
{
    ScrollView::willRemoveSubview(subview);
    // Keys are raw pointers; a stale entry could pass to a later view at the same address.
    m_accelerationsOfSubViews.remove(subview);
}

void ParallaxScrollView::layoutSubviews()
{
    ScrollView::layoutSubviews();
    const Point offset = contentOffset();
    for (View* v : subviews()) {
        const Point a = accelerationForView(v);
        // At offset 100, acceleration 0.25 shifts by 75, so the view appears to move 25. This
        // replaces any transform set elsewhere.
        v->setTransform(makeTranslation(offset.x * (1 - a.x), offset.y * (1 - a.y)));
    }
}
