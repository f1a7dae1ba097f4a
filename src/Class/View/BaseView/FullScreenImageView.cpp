/*
 * Sets up a clipped, transparent picture that takes single touches and turns the end of a touch
 * into a delegate call.
 */
#include "Class/View/BaseView/FullScreenImageView.h"

#include "platform/ui/ScrollView.h"

using namespace platform::ui;

FullScreenImageView::FullScreenImageView(const Rect& frame) : ImageView(frame)
{
    setUserInteractionEnabled(true);
    setMultipleTouchEnabled(false);
    setExclusiveTouch(true);
    setBackgroundColor(Qt::transparent);
    setClipsToBounds(true);
}

void FullScreenImageView::touchesEnded(const TouchSet&, const Event*)
{
    // With a direct superview that is no ScrollView, the cast gives null and the tap counts.
    if (auto* scroll = qobject_cast<ScrollView*>(superview()))
        if (scroll->isTracking() || scroll->isDecelerating() || scroll->isDragging())
            return;
    if (FullScreenImageViewDelegate* d = m_delegate.get())
        d->coverDidClick(tag() - 1);
}
