/*
 * Lets a channel button be tapped, or lifted by a long press and dragged between the tab bar and
 * the area it came from. touchesBegan starts a timer whose callback, scaleTransform, enlarges the
 * view and sets m_moveValid; only then do moves shift it. On release, m_moveValid and m_moved tell
 * a drop from a tap, and m_onTabBar chooses how a drop is handled. The delegate decides what
 * becomes of the view and may delete it during a call, which is why several methods hold a
 * QPointer to themselves.
 */
#include "Class/View/CustomView/customDragView.h"

#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

customDragView::customDragView(const Rect& frame) : _customImgView(frame)
{
    setTitleLabelTextColor();
}

customDragView::customDragView(const Rect& frame, const QString& title) : _customImgView(frame, title)
{
    setTitleLabelTextColor();
}

customDragView::~customDragView()
{
    // Neither the timer nor a delayed call from backToSourcePosWithAnimation should outlive the
    // view.
    invalidateTimer();
    platform::cancelPreviousPerformRequests(this);
}

// Cancels the previous timer first, so the long press and the move recheck share one slot.
// m_timerArmed stays true while the callback runs and drops afterwards.
void customDragView::startTimer(double seconds, void (customDragView::*fn)())
{
    invalidateTimer();
    m_timerArmed = true;
    QPointer<customDragView> self(this);
    m_timer = platform::Scheduler::shared().schedule(seconds, [self, fn] {
        if (!self)
            return;
        (self.data()->*fn)();
        self->m_timerArmed = false;
    }, &m_timer);
}

void customDragView::invalidateTimer()
{
    if (m_timer)
        platform::Scheduler::shared().cancel(m_timer);
    // Zero stands for no timer, so calling this twice does no harm.
    m_timer = 0;
    m_timerArmed = false;
}

void customDragView::setOnTabBar(bool on)
{
    m_onTabBar = on;
    setTitleLabelTextColor();
}

void customDragView::setTitleLabelTextColor()
{
    if (!m_onTabBar && isDragViewDidSelect())
        setTitleLabelTextSelectedColor();
    else if (Label* l = titleLabel())
        l->setTextColor(kTitleNormalColor);
}

bool customDragView::isDragViewSelected() const
{
    return m_hasSelected || isDragViewDidSelect();
}

bool customDragView::IsDragViewOutSideContainerView() const
{
    // Judged as if the view had its resting height, so that the extra height of a lifted view does
    // not count as overlap. A partial overlap with the container still means inside.
    Rect f = frame();
    f.size.height = kRestingHeight;
    return !f.intersects(m_containerViewFrame);
}

bool customDragView::isDragViewInTTViewBoundingBox() const
{
    const Rect f = frame();
    // Shrinks the tested frame at top and bottom, so the view may stick out a little vertically
    // and still be inside. A lifted view whose top is 25 points above the box passes, as the inset
    // of 30 puts the tested top 5 points below the edge. Horizontally there is no such tolerance.
    const double inset = f.height() > kRestingHeight ? 30 : 20;
    return m_ttViewFrame.contains(f.insetBy(0, inset));
}

void customDragView::setImageAccordingToState()
{
    if (m_hasSelected) {
        setImage(highlightImg);
        if (m_onTabBar)
            setTitleLabelTextSelectedColor();
    } else {
        setImage(m_onTabBar ? gray_normalImg : white_normalImg);
    }
}

void customDragView::reSetImageAccordingToState()
{
    if (m_hasSelected) {
        setImage(highlightImg);
        // Unlike setImageAccordingToState, this also tells the delegate that the touch is over,
        // when the view is selected and on the tab bar.
        if (m_onTabBar) {
            if (dragViewDelegate* d = delegate())
                d->dragViewTouchedEnd(this);
            setTitleLabelTextSelectedColor();
        }
    } else {
        setImage(m_onTabBar ? gray_normalImg : white_normalImg);
    }
}

void customDragView::updateDragViewIconImage()
{
    // Counts the view as selected through isDragViewDidSelect as well, not by m_hasSelected alone
    // as the two methods above do.
    if (isDragViewSelected())
        setImage(highlightImg);
    else
        setImage(m_onTabBar ? gray_normalImg : white_normalImg);
}

Rect customDragView::restingFrameAroundCentre() const
{
    const Point c = center();
    const double w = frame().width();
    return Rect(c.x - w / 2, c.y - kRestingHeight / 2, w, kRestingHeight);
}

void customDragView::reSetDragViewPosition()
{
    setFrame(restingFrameAroundCentre());
    resetIconImageViewFrame();
    setImageAccordingToState();
}

void customDragView::backToSourcePosWithAnimation()
{
    setFrame(restingFrameAroundCentre());
    resetIconImageViewFrame();
    showTitleLabel(true);
    const Point c = center();
    const Point home = m_originalFrame.center();
    // Within 10 points of home the view is placed there without animation; offsets of 6 and 8 give
    // exactly 10 and still qualify.
    if (std::hypot(c.x - home.x, c.y - home.y) <= 10) {
        setFrame(m_originalFrame);
        reSetImageAccordingToState();
        return;
    }
    View::beginAnimations(QStringLiteral("backToSourcePos"));
    View::setAnimationDuration(kSnapBackSeconds);
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    setFrame(m_originalFrame);
    View::commitAnimations();
    QPointer<customDragView> self(this);
    // Waits until the slide is over before changing the picture. A new touch cancels this call in
    // touchesBegan, so it cannot replace the picture of a view that has been lifted again.
    platform::performAfterDelay(this, kSnapBackSeconds, [self] {
        if (self)
            self->reSetImageAccordingToState();
    });
}

void customDragView::scaleReSetFrame()
{
    const Point c = center();
    const double w = frame().width();
    // Keeps the width and the horizontal centre, but raises the vertical centre by 4 points.
    setFrame(Rect(c.x - w / 2, c.y - 4 - kLiftedHeight / 2, w, kLiftedHeight));
    resetIconImageViewFrame();
}

void customDragView::scaleTransform()
{
    const Image current = getImage();
    // The selection is derived from the current picture: one that is neither of the two normal
    // images counts as selected. It must be read before the big image is set, which would also
    // pass this test.
    m_hasSelected = !(current == gray_normalImg) && !(current == white_normalImg);
    if (m_canDrag) {
        const Image big = m_onTabBar ? gray_bigImg : white_bigImg;
        if (!big.isNull()) {
            setImage(big);
            scaleReSetFrame();
        }
        showTitleLabel(false);
    }
    // Set even when the view cannot be dragged, so a long press on such a view ends as a drop and
    // not as a tap.
    m_moveValid = true;
    if (View* s = superview())
        s->bringSubviewToFront(this);
    if (dragViewDelegate* d = delegate())
        d->dragViewTouchedBegan(this);
}

void customDragView::touchesBegan(const TouchSet& touches, const Event* event)
{
    platform::cancelPreviousPerformRequests(this);
    m_moveValid = false;
    m_moved = false;
    m_touchEnd = false;
    invalidateTimer();
    _customImgView::touchesBegan(touches, event);
    if (!m_touchValid)
        return;
    // Measured in the superview, because the view's own coordinates move along with the drag.
    m_ptStart = touches.anyObject()->locationInView(superview());
    startTimer(kLongPressSeconds, &customDragView::scaleTransform);
}

void customDragView::touchesMoved(const TouchSet& touches, const Event*)
{
    m_moved = true;
    if (!m_canDrag)
        return;
    if (!m_moveValid) {
        // Moving before the long press is complete stops the lift for this touch. As m_moved is
        // already set, the release will not count as a tap either.
        invalidateTimer();
        return;
    }
    if (!m_touchValid || touches.empty())
        return;
    const Point p = touches.anyObject()->locationInView(superview());
    const Point c = center();
    // Shifts the centre by the movement since the last event: from 50 to 58 moves it by 8, and 58
    // becomes the next starting point.
    setCenter(Point(c.x + p.x - m_ptStart.x, c.y + p.y - m_ptStart.y));
    m_ptStart = p;
    QPointer<customDragView> self(this);
    if (dragViewDelegate* d = delegate())
        d->dragViewMoved(this);
    if (!self)
        return;
    // Each such move restarts the timer, so dragViewMovingFired runs once the finger has paused
    // over the tab bar's container or, for a view not on the tab bar, outside its source area.
    if ((m_onTabBar && !IsDragViewOutSideContainerView()) || (!m_onTabBar && !isDragViewInTTViewBoundingBox()))
        startTimer(kMoveRecheckSeconds, &customDragView::dragViewMovingFired);
}

void customDragView::dragViewMovingFired()
{
    // Tested again because a move out of that zone does not cancel a timer started earlier.
    if (m_onTabBar ? IsDragViewOutSideContainerView() : isDragViewInTTViewBoundingBox())
        return;
    if (!timerValid() || m_touchEnd)
        return;
    if (dragViewDelegate* d = delegate())
        d->dragViewMoving(this);
}

void customDragView::touchesEnded(const TouchSet&, const Event*)
{
    if (!m_touchValid)
        return;
    m_touchEnd = true;
    invalidateTimer();
    showTitleLabel(true);
    // A lifted view is dropped, an unmoved one is treated as tapped, and a touch that moved before
    // the lift does neither.
    if (m_moveValid) {
        if (m_onTabBar)
            dealWithTabBarDragView();
        else
            dealWithTTViewDragView();
    } else if (!m_moved) {
        // The delegate may delete the view while handling the tap, so the frame is restored only
        // if it still exists.
        QPointer<customDragView> self(this);
        dragViewSelectedByTap();
        if (self)
            setFrame(m_originalFrame);
    }
}

void customDragView::touchesCancelled(const TouchSet& touches, const Event* event)
{
    // Ends the touch like a release, so that a lifted view does not stay enlarged.
    touchesEnded(touches, event);
}

void customDragView::dragViewSelectedByTap()
{
    dragViewDelegate* d = delegate();
    if (!d || !d->answersDragViewSelected())
        return;
    // Copied first, since the view may be gone when the delegate returns and the logging below
    // still needs the code.
    const int code = m_cateCode;
    d->dragViewSelected(this);
    if (code == 9002)
        LogCenterInitExtend::loggingNavigateToLivePage();
    else if (code == 0)
        LogCenterInitExtend::loggingNavigateToHomePage();
    else
        LogCenterChannelExtend::loggingEnterChannelEventWithChannelID(QString::number(code), true);
}

void customDragView::dealWithTabBarDragView()
{
    // Has to be determined before the reset, which changes the frame it is computed from.
    const bool outside = IsDragViewOutSideContainerView();
    reSetDragViewPosition();
    if (dragViewDelegate* d = delegate()) {
        if (outside)
            d->dragViewErase(this);
        else
            d->insertDragView(this);
    }
}

void customDragView::dealWithTTViewDragView()
{
    // Also read before the reset, while the lifted height still selects the larger inset. A drop
    // inside slides home; outside, the delegate is asked to add the view to the tab bar.
    const bool inside = isDragViewInTTViewBoundingBox();
    reSetDragViewPosition();
    if (inside)
        backToSourcePosWithAnimation();
    else if (dragViewDelegate* d = delegate())
        d->dragViewAddToTabBar(this);
}

void customDragView::addPushNewImageView()
{
    if (!m_pushNewImgView) {
        const Image mark = Image::named(QStringLiteral("push_New.png"));
        m_pushNewImgView = new ImageView(mark);
        m_pushNewImgView->setUserInteractionEnabled(false);
        // Places the mark 2 points from the top and right edges: on a view 80 wide, a mark 20 wide
        // starts at 58.
        m_pushNewImgView->setFrame(Rect(frame().width() - mark.size().width - 2, 2, mark.size().width,
                                        mark.size().height));
    }
    addSubview(m_pushNewImgView);
}

void customDragView::removePushNewImageView()
{
    if (!m_pushNewImgView)
        return;
    m_pushNewImgView->removeAndDelete();
    // Cleared so that the next addPushNewImageView creates a new mark instead of using the removed
    // one.
    m_pushNewImgView = nullptr;
}
