/*
 * Reports a finished touch to the delegate, then lets the responders further up handle the same
 * touch as if the mask were not there.
 */
#include "Class/View/CustomView/customMaskView.h"

using namespace platform::ui;

customMaskView::customMaskView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    setUserInteractionEnabled(true);
    setExclusiveTouch(true);
}

template <class Fn>
void customMaskView::passOn(Fn fn)
{
    View* above = superview() ? superview()->superview() : nullptr;
    if (!above)
        return;
    // Taken before the first call, whose handler may delete views; the QPointer then reads null
    // and the second call is skipped.
    QPointer<Responder> next(above->nextResponder());
    fn(above);
    if (next)
        fn(next.data());
}

void customMaskView::touchesBegan(const TouchSet& touches, const Event* event)
{
    passOn([&](Responder* r) { r->touchesBegan(touches, event); });
}

void customMaskView::touchesMoved(const TouchSet& touches, const Event* event)
{
    passOn([&](Responder* r) { r->touchesMoved(touches, event); });
}

void customMaskView::touchesEnded(const TouchSet& touches, const Event* event)
{
    QPointer<customMaskView> self(this);
    // The delegate may delete the mask, so passing the touch on depends on self.
    if (customMaskViewDelegate* d = delegate())
        d->customMaskViewTouched(this);
    if (self)
        passOn([&](Responder* r) { r->touchesEnded(touches, event); });
}
