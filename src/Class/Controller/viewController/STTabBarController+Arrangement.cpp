// Arranging the icons by dragging: along the bar, from the bar into the More
// box (or onto the More icon), and from the box onto the bar; the More box
// and the page mask under it.
#include "Class/Controller/viewController/STTabBarController.h"

#include "platform/ui/ImageView.h"

#include <algorithm>
#include <cmath>

using namespace platform::ui;

namespace {
// Finds an item by pointer, not by value or tag, and gives -1 when it is absent; the insert
// methods below use that result to spot an unknown target and an icon new to the bar.
template <class Vec, class T>
int indexOf(const Vec& v, const T* item)
{
    auto it = std::find(v.begin(), v.end(), item);
    return it == v.end() ? -1 : int(it - v.begin());
}
} // namespace

// The zone is built round the icon's centre, so the icon's own size has no effect on it. It
// reaches 18 to each side, 18 up and 22 down: a centre at (100, 50) gives x 82 to 118 and y 32 to
// 72.
Rect STTabBarController::dropZoneOf(const customDragView* icon)
{
    const Point c = icon->frame().center();
    return Rect(c.x - 18, c.y - 18, 36, 40);
}

void STTabBarController::dragViewTouchedBegan(customDragView* icon)
{
    if (icon->isDragViewSelected())
        hideBgImgView();
}

void STTabBarController::dragViewTouchedEnd(customDragView* icon)
{
    if (icon->isDragViewDidSelect())
        showBgImgView(icon, false);
}

void STTabBarController::dragViewMoved(customDragView* icon)
{
    // The result of the hit test is dropped here, so the call matters for what it does to the More
    // icon; insertDragView runs the same test again to decide on the drop.
    if (customMoreImgView* more = getCustomMoreImgView())
        more->hitBoundingBox(dropZoneOf(icon));
}

// The icon's bar flag picks the path. A box icon that is let onto the bar in mid-drag gets that
// flag in _dragViewAddToTabBar, so its later moves reorder it through insertDragView instead of
// adding it twice.
void STTabBarController::dragViewMoving(customDragView* icon)
{
    if (icon->isOnTabBar())
        insertDragView(icon);
    else if (icon->frame().intersects(getContainerViewFrame()))
        dragViewAddToTabBar(icon);
}

double STTabBarController::calcuCenterDistance(const Rect& a, const Rect& b)
{
    const Point p = a.center(), q = b.center();
    return std::hypot(p.x - q.x, p.y - q.y);
}

// Scans the bar for the centre closest to the dragged icon. Gives null on an empty bar, and on
// equal distances keeps the icon that comes first in bar order.
_customImgView* STTabBarController::findPositionNearestDragView(customDragView* dragged) const
{
    double best = 4294967296.0;
    _customImgView* nearest = nullptr;
    for (_customImgView* v : m_inViewArray) {
        double d;
        // A bar icon is measured against its original frame, since its own frame moves with the
        // finger and would always be at distance 0. When it comes out as its own nearest, it is
        // still closest to home and insertDragView moves nothing.
        if (v == dragged)
            d = calcuCenterDistance(dragged->frame(), dragged->originalFrame());
        else if (qobject_cast<customMoreImgView*>(v))
            d = calcuCenterDistance(dragged->frame(), v->frame().insetBy(10, 0));
        else
            d = calcuCenterDistance(dragged->frame(), v->frame());
        if (d < best) {
            best = d;
            nearest = v;
        }
    }
    return nearest;
}

bool STTabBarController::getInsertPos(const _customImgView* dragged, const _customImgView* other)
{
    return dragged->frame().center().x >= other->frame().center().x;
}

void STTabBarController::insertAfter(_customImgView* target, _customImgView* dragged)
{
    if (target == dragged)
        return;
    // An absent target gives -1 + 1 = 0, which the check below turns away before the list is
    // touched.
    const int index = indexOf(m_inViewArray, target) + 1;
    if (index < 1 || index > int(m_inViewArray.size()))
        return;
    const int old = indexOf(m_inViewArray, dragged);
    if (old >= 0)
        m_inViewArray.erase(m_inViewArray.begin() + old);
    // Taking out the dragged icon may have shortened the list below the index. With [A, B] and A
    // put after B, the index is 2, the erase leaves [B], and the limit of 1 gives [B, A].
    m_inViewArray.insert(m_inViewArray.begin() + std::min(index, int(m_inViewArray.size())), dragged);
}

void STTabBarController::insertBefore(_customImgView* target, _customImgView* dragged)
{
    if (target == dragged)
        return;
    // The index is taken before the dragged icon is erased, so the icon ends up in the slot the
    // target held, whichever side it came from. In [P, A, B, C], A dragged onto B goes to slot 2
    // and gives [P, B, A, C]; B dragged onto A goes to slot 1 and gives [P, B, A, C].
    const int index = indexOf(m_inViewArray, target);
    if (index < 0 || index >= int(m_inViewArray.size()))
        return;
    const int old = indexOf(m_inViewArray, dragged);
    if (old >= 0)
        m_inViewArray.erase(m_inViewArray.begin() + old);
    m_inViewArray.insert(m_inViewArray.begin() + std::min(index, int(m_inViewArray.size())), dragged);
}

// Runs both during a drag and at its end. While the finger is down the order changes at once, but
// an icon over More stays on the bar until release; slideBack stays true when no target takes the
// icon, and counts on release alone.
void STTabBarController::insertDragView(customDragView* icon)
{
    const bool released = icon->touchEnded();
    _customImgView* nearest = findPositionNearestDragView(icon);
    bool slideBack = true;
    if (nearest && nearest != icon) {
        if (auto* channel = qobject_cast<customDragView*>(nearest)) {
            bool after = false, insert = false;
            // Nothing may be put ahead of the base icon: it takes a neighbour on its right, and an
            // icon left of its centre is refused. Other channels give up their slot if they can be
            // dragged themselves.
            if (channel->tag() == kBaseTag) {
                insert = after = getInsertPos(icon, channel);
            } else if (channel->canDrag()) {
                insert = true;
            }
            if (insert) {
                slideBack = false;
                if (released)
                    icon->reSetDragViewPosition();
                if (after)
                    insertAfter(channel, icon);
                else
                    insertBefore(channel, icon);
                relayoutAfterMove(icon, released);
            }
        } else if (auto* more = qobject_cast<customMoreImgView*>(nearest)) {
            if (more->hitBoundingBox(dropZoneOf(icon))) {
                slideBack = false;
                if (released) {
                    // Once the icon has left the bar it can't show the selection there, so a
                    // selected icon hands its mark to More.
                    _dragViewErase(icon);
                    more->showBoundingBoxImgView(false);
                    if (icon->isDragViewDidSelect()) {
                        more->setSelected();
                        showBgImgView(more, true);
                    }
                }
            }
        }
    }
    if (slideBack && released) {
        icon->backToSourcePosWithAnimation();
        relayoutBoxIfOpen();
    }
}

// Handles a bar icon dropped on the open box. The frames can be compared directly because the
// icons and the box are both placed in the controller's view, not one inside the other.
void STTabBarController::dragViewErase(customDragView* icon)
{
    View* box = getTTView();
    if (!box) {
        icon->backToSourcePosWithAnimation();
        return;
    }
    if (icon->frame().intersects(box->frame())) {
        // Read before the icon is moved out and its state is changed, since the choice of More's
        // look below depends on how it was.
        const bool wasSelected = icon->isDragViewSelected();
        _dragViewErase(icon);
        icon->setImageAccordingToState();
        if (customMoreImgView* more = getCustomMoreImgView()) {
            if (wasSelected || more->isDragViewDidSelect()) {
                more->setSelected();
                showBgImgView(more, true);
            } else {
                more->setUnSelected();
            }
        }
        return;
    }
    icon->backToSourcePosWithAnimation();
    relayoutBoxIfOpen();
}

// Moves an icon from the bar list to the box list. The bar entry is matched by tag and may be
// another object than the icon passed in, so that entry is erased while the icon itself joins the
// box. Without a match nothing changes.
void STTabBarController::_dragViewErase(customDragView* icon)
{
    const auto found = std::find_if(m_inViewArray.begin(), m_inViewArray.end(),
                                    [&](_customImgView* v) { return v->tag() == icon->tag(); });
    if (found == m_inViewArray.end())
        return;
    _customImgView* barIcon = *found;
    addDragViewToOutViewArray(icon);
    m_inViewArray.erase(std::find(m_inViewArray.begin(), m_inViewArray.end(), barIcon));
    reSetupTabBar();
    // A true result means the box is open, and the icon gets a slot there. With the box closed it
    // has no place to be seen, so it fades into the More icon.
    if (adjustTTViewFrame())
        adjustOutDragViews();
    else
        dragViewFadeOut(icon);
}

// Icon and code are appended together, so m_outViewSavedOrder keeps the same order as
// m_outViewArray, and the new order is saved at once.
void STTabBarController::addDragViewToOutViewArray(customDragView* icon)
{
    icon->setOnTabBar(false);
    icon->setImageAccordingToState();
    m_outViewArray.push_back(icon);
    m_outViewSavedOrder.append(icon->cateCode());
    customItemDef::saveOutsideTabBarItems(m_outViewSavedOrder);
}

void STTabBarController::dragViewFadeOut(customDragView* icon)
{
    customMoreImgView* more = getCustomMoreImgView();
    View::beginAnimations("Fade out");
    View::setAnimationDuration(0.3);
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    // The icon may be destroyed before the fade ends; the guarded pointer then reads null and the
    // callback leaves it alone.
    QPointer<customDragView> guard(icon);
    View::setAnimationDidStopCallback(this, [guard, this](const QString&, bool, void*) {
        // The icon waits off screen until the box opens; a box opened during
        // the fade has already placed it.
        if (!guard)
            return;
        // Undoes the fade, because placeInBox does not touch the alpha and the icon would stay
        // invisible in the box.
        guard->setAlpha(1);
        if (!getTTView())
            guard->removeFromSuperview();
    });
    icon->setAlpha(0);
    if (more)
        icon->setCenter(more->center());
    View::commitAnimations();
}

void STTabBarController::dragViewAddToTabBar(customDragView* icon)
{
    const bool released = icon->touchEnded();
    _customImgView* nearest = findPositionNearestDragView(icon);
    auto* channel = qobject_cast<customDragView*>(nearest);
    // The nearest item is More, or the bar is empty: there is no channel to sit beside, so a
    // release sends the icon back.
    if (!channel) {
        if (released) {
            icon->backToSourcePosWithAnimation();
            if (customMoreImgView* more = getCustomMoreImgView())
                more->showBoundingBoxImgView(false);
        }
        return;
    }
    const bool after = getInsertPos(icon, channel);
    // The side counts for the base icon, which accepts a neighbour on its right alone. Beside a
    // draggable channel either side will do: with [P, A, B], an icon right of A's centre gives [P,
    // A, X, B].
    const bool add = channel->tag() == kBaseTag ? after : channel->canDrag();
    if (add) {
        if (released)
            icon->reSetDragViewPosition();
        _dragViewAddToTabBar(icon, channel, after);
        // The call above may refuse the icon, so the bar flag is checked before the selection
        // passes from More to it.
        if (icon->isDragViewSelected() && icon->isOnTabBar()) {
            if (customMoreImgView* more = getCustomMoreImgView())
                more->setUnSelected();
            if (channel->tag() != kBaseTag)
                showBgImgView(icon, true);
        }
        return;
    }
    if (released) {
        icon->backToSourcePosWithAnimation();
        relayoutBoxIfOpen();
    }
}

void STTabBarController::_dragViewAddToTabBar(customDragView* icon, _customImgView* nearest, bool after)
{
    // An icon gets in while the bar list is below capacity and the box holds at least two, so a
    // drag can't empty the box. A refusal in mid-drag changes nothing, and a later move may try
    // again.
    if (!(int(m_inViewArray.size()) < kBarCapacity && m_outViewArray.size() >= 2)) {
        if (icon->touchEnded())
            icon->backToSourcePosWithAnimation();
        return;
    }
    const bool released = icon->touchEnded();
    icon->setOnTabBar(true);
    if (released)
        icon->setImageAccordingToState();
    if (qobject_cast<customDragView*>(nearest)) {
        if (after)
            insertAfter(nearest, icon);
        else
            insertBefore(nearest, icon);
    }
    m_outViewArray.erase(std::remove(m_outViewArray.begin(), m_outViewArray.end(), icon), m_outViewArray.end());
    const int at = m_outViewSavedOrder.indexOf(icon->cateCode());
    if (at >= 0)
        m_outViewSavedOrder.removeAt(at);
    customItemDef::saveOutsideTabBarItems(m_outViewSavedOrder);
    relayoutAfterMove(icon, released);
}

// During the drag the bar is laid out with the held icon passed along, and the box is left as it
// is; a release settles both.
void STTabBarController::relayoutAfterMove(customDragView* icon, bool released)
{
    if (released) {
        reSetupTabBar();
        relayoutBoxIfOpen();
    } else {
        reSetupTabBar(icon);
    }
}

void STTabBarController::relayoutBoxIfOpen()
{
    if (adjustTTViewFrame())
        adjustOutDragViews();
}

// ------------------------------------------------------------ the box

View* STTabBarController::getTTView() const
{
    // The open box is known by its tag alone, not by a field, so a null result is how the rest of
    // the code tells that it is closed.
    return isViewLoaded() ? const_cast<STTabBarController*>(this)->view()->viewWithTag(kMoreBoxTag) : nullptr;
}

// A tap on More toggles the box. If the selected icon is among those in the box, the selection is
// first shown on More.
void STTabBarController::customImgViewSelected(customMoreImgView* more)
{
    if (isOutDragViewDidSelect()) {
        resetTabBarImageState(nullptr);
        more->setSelected();
        showBgImgView(more, true);
    }
    if (getTTView()) {
        removeUnUsedView();
        adjustTabBarViewFrame(false);
    } else {
        // The box has to exist first: addOutDragView places icons against its frame, and the mask
        // is slipped in beneath it.
        addTTView(more);
        addOutDragView();
        adjustTabBarViewFrame(true);
    }
}

void STTabBarController::addTTView(customMoreImgView* more)
{
    if (m_outViewArray.empty() || !more)
        return;
    // Rounds up to whole rows: one icon more than fills a row makes two rows. The box's bottom
    // edge rests on the top of the More icon, so it grows upwards.
    const int rows = int((m_outViewArray.size() + kBoxIconsPerRow - 1) / kBoxIconsPerRow);
    const double h = rows * kBoxRowHeight;
    auto* box = new ImageView(Rect(0, more->frame().y() - h, kScreenWidth, h));
    box->setImage(Image::named("BottomBar-MoreBg.png").stretchable(2, 31));
    box->setUserInteractionEnabled(true);
    box->setClipsToBounds(false);
    box->setTag(kMoreBoxTag);
    view()->addSubview(box);
}

// Slots fill from right to left and from the bottom row up. Index 0 is the rightmost slot of the
// lowest row, and index kBoxIconsPerRow lies straight above it. The icon is centred in its row's
// height and y is cut to a whole number.
Rect STTabBarController::boxIconFrame(int k, const Rect& box, const Rect& icon) const
{
    const int c = k % kBoxIconsPerRow;
    const int r = k / kBoxIconsPerRow;
    const double x = (box.width() - 159) - c * (icon.width() + m_nGapValue);
    const double y = std::trunc(std::trunc(box.y() + box.height()) - kBoxRowHeight - kBoxRowHeight * r
                                + (kBoxRowHeight - icon.height()) / 2);
    return Rect(x, y, icon.width(), icon.height());
}

void STTabBarController::addOutDragView()
{
    View* box = getTTView();
    if (!box)
        return;
    for (size_t k = 0; k < m_outViewArray.size(); ++k)
        placeInBox(m_outViewArray[k], int(k), box);
}

void STTabBarController::placeInBox(customDragView* d, int k, View* box)
{
    const Rect f = boxIconFrame(k, box->frame(), d->frame());
    d->setFrame(f);
    d->setCanDrag(true);
    // The original frame follows the slot, so after a box relayout it names the icon's present
    // place and not an earlier one.
    d->setOriginalFrame(f);
    d->setOnTabBar(false);
    d->setTTViewFrame(box->frame());
    // The icon becomes a sibling of the box, which is why its frame includes the box's y. One
    // already in the view is not added again.
    if (!d->superview())
        view()->addSubview(d);
}

// Fits the box to the number of icons and returns whether it is open. An empty list closes it and
// saves an empty order.
bool STTabBarController::adjustTTViewFrame()
{
    if (m_outViewArray.empty()) {
        removeUnUsedView();
        m_outViewSavedOrder.clear();
        customItemDef::saveOutsideTabBarItems(m_outViewSavedOrder);
    }
    View* box = getTTView();
    if (!box)
        return false;
    const int rows = int((m_outViewArray.size() + kBoxIconsPerRow - 1) / kBoxIconsPerRow);
    const double h = rows * kBoxRowHeight;
    if (box->frame().height() != h) {
        View::beginAnimations("adjustTTViewFrame");
        View::setAnimationDuration(0.3);
        View::setAnimationCurve(AnimationCurve::EaseInOut);
        const Rect f = box->frame();
        // Keeps the bottom edge still while the height changes: from y 300 and height 60 to height
        // 120 gives y 240, with the bottom at 360 both times.
        box->setFrame(Rect(f.x(), f.y() + f.height() - h, f.width(), h));
        View::commitAnimations();
    }
    return true;
}

void STTabBarController::adjustOutDragViews()
{
    View* box = getTTView();
    View::beginAnimations("adjustOutDragViews");
    View::setAnimationDuration(0.3);
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    // The saved order is rebuilt from the icons themselves, so it matches the slots they are given
    // here.
    m_outViewSavedOrder.clear();
    for (size_t k = 0; k < m_outViewArray.size(); ++k) {
        customDragView* d = m_outViewArray[k];
        if (box)
            placeInBox(d, int(k), box);
        m_outViewSavedOrder.append(d->cateCode());
    }
    customItemDef::saveOutsideTabBarItems(m_outViewSavedOrder);
    View::commitAnimations();
}

// Takes the icons off screen but keeps them in m_outViewArray, so the next opening places the same
// objects again.
void STTabBarController::removeUnUsedView()
{
    for (customDragView* d : m_outViewArray)
        if (d->superview())
            d->removeFromSuperview();
    // A drag of one of the box's icons may end here: the box goes once it is over.
    if (View* box = getTTView()) {
        // Leaving the view at once makes getTTView return null from here on, even though the
        // object is deleted later.
        box->removeFromSuperview();
        box->deleteLater();
    }
}

bool STTabBarController::isOutDragViewDidSelect() const
{
    return std::any_of(m_outViewArray.begin(), m_outViewArray.end(),
                       [](customDragView* d) { return d->isDragViewDidSelect(); });
}

// ------------------------------------------------------------ the page mask

void STTabBarController::adjustTabBarViewFrame(bool show)
{
    const int index = selectedIndex();
    if (index < 0 || index >= int(viewControllers().size()) || !asBasePage(getSelectedViewController()))
        return;
    if (show)
        addGrayMask();
    else
        removeGrayMask();
}

void STTabBarController::addGrayMask()
{
    // A mask already in place is kept, so repeated calls don't stack them.
    if (view()->viewWithTag(kPageMaskTag))
        return;
    auto* mask = new customMaskView(Rect(0, 0, kScreenWidth, 647));
    mask->setTag(kPageMaskTag);
    mask->setDelegate(this, this);
    // Below the box, the mask covers the page while the box and its icons stay in front and can be
    // touched.
    if (View* box = getTTView())
        view()->insertSubviewBelow(mask, box);
    else
        view()->addSubview(mask);
}

void STTabBarController::removeGrayMask()
{
    // The mask's own touch closes the box: it goes once the touch is over.
    if (View* mask = view()->viewWithTag(kPageMaskTag)) {
        mask->removeFromSuperview();
        mask->deleteLater();
    }
}

// Touching the page outside the box closes it with the same two steps as a second tap on More.
void STTabBarController::customMaskViewTouched(customMaskView*)
{
    removeUnUsedView();
    adjustTabBarViewFrame(false);
}
