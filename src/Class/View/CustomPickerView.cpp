/*
 * Layout and drawing both go through restyle(), which writes only values that differ, so a
 * repeated pass changes nothing.
 */
#include "Class/View/CustomPickerView.h"

using namespace platform::ui;

void CustomPickerView::restyle()
{
    // front() and back() need at least one subview.
    if (subviews().empty())
        return;
    View* first = subviews().front();
    if (first->backgroundColor().alpha() != 0)
        first->setBackgroundColor(Qt::transparent);
    View* last = subviews().back();
    if (!last->isHidden())
        last->setHidden(true);
}

void CustomPickerView::layoutSubviews()
{
    PickerView::layoutSubviews();
    restyle();
}

void CustomPickerView::drawRect(QPainter& painter, const Rect& rect)
{
    restyle();
    PickerView::drawRect(painter, rect);
}
