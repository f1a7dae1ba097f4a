/*
 * Shows part of a larger content by moving the origin of the view's bounds: that origin is the
 * content offset, so no second copy has to be kept in step. Each move made here ends in
 * setContentOffset(offset), which shifts or repaints the pixels, marks the indicators and calls
 * didScroll. A drag runs from handlePan through endDragging and settleDragging to animateOffset,
 * whose timer calls that same setter frame by frame. The dragging, decelerating and animating
 * flags decide whether indicators show and whether shrunken content may be pulled back. Delegate
 * callbacks may destroy the view, hence the QPointer checks around them.
 */
#include "platform/ui/ScrollView.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ViewInternals.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>
#include <utility>

namespace platform::ui {

// Passes the recognizer's question on to the virtual panShouldBegin, so a subclass changes the
// answer by overriding that method.
struct ScrollView::PanDelegate : GestureRecognizerDelegate {
    explicit PanDelegate(ScrollView* s) : scrollView(s) {}
    bool gestureRecognizerShouldBegin(GestureRecognizer*) override { return scrollView->panShouldBegin(); }
    ScrollView* scrollView;
};

ScrollView::ScrollView(const Rect& frame) : View(frame)
{
    // Without clipping, content larger than the view would draw outside its frame.
    setClipsToBounds(true);
    m_panDelegate = std::make_unique<PanDelegate>(this);
    m_pan = new PanGestureRecognizer(this, [this](GestureRecognizer*) { handlePan(); });
    m_pan->setDelegate(m_panDelegate.get(), this);
    addGestureRecognizer(m_pan);
}

ScrollView::~ScrollView()
{
    // The timer's callback captures this, so it has to stop before the members it uses are gone.
    m_offsetTimer.invalidate();
    m_wheelPause.invalidate();
    // m_panDelegate goes with this class's members, before the View base is torn down, so the
    // recognizer must drop its plain pointer to it first.
    if (m_pan)
        m_pan->setDelegate(nullptr);
}

void ScrollView::setDelegate(ScrollViewDelegate* delegate, QObject* guard)
{
    m_delegate.set(delegate, guard);
}

ScrollViewDelegate* ScrollView::delegate() const
{
    return m_delegate.get();
}

void ScrollView::setContentSize(Size size)
{
    if (m_contentSize == size)
        return;
    m_contentSize = size;
    // Comes after the new size is stored, because the furthest offset is worked out from it.
    restWithinContent();
    setNeedsLayout();
}

void ScrollView::setContentInset(const EdgeInsets& insets)
{
    m_contentInset = insets;
    restWithinContent();
    setNeedsLayout();
}

void ScrollView::restWithinContent()
{
    // A finger on the content or a motion under way comes to rest by itself.
    if (m_tracking || m_dragging || m_decelerating || m_animatingOffset)
        return;
    // Content that became shorter than the offset reached would leave the
    // view showing nothing: it rests at the content's end instead.
    const Point off = contentOffset();
    // Only the far end is checked. If content 1000 high shrinks to 600 in a view 400 high, the
    // furthest offset is 200 and an offset of 500 becomes 200. An offset below the minimum is left
    // alone.
    const Point hi = maximumContentOffset();
    const Point rest(std::min(off.x, hi.x), std::min(off.y, hi.y));
    if (!(rest == off))
        setContentOffset(rest);
}

void ScrollView::setScrollEnabled(bool on)
{
    m_scrollEnabled = on;
    m_pan->setEnabled(on);
}

Point ScrollView::minimumContentOffset() const
{
    // A top inset of 20 gives a minimum of -20: at rest at the top, the content starts 20 points
    // below the view's upper edge.
    return Point(-m_contentInset.left, -m_contentInset.top);
}

Point ScrollView::maximumContentOffset() const
{
    const Point lo = minimumContentOffset();
    const Size b = bounds().size;
    // The maximum never falls below the minimum, which std::clamp in clamped() requires. Content
    // 300 high in a view 400 high with a top inset of 20 would give -100; it becomes -20, the
    // single place to rest.
    return Point(std::max(lo.x, m_contentSize.width + m_contentInset.right - b.width),
                 std::max(lo.y, m_contentSize.height + m_contentInset.bottom - b.height));
}

bool ScrollView::canScrollHorizontally() const
{
    return m_alwaysBounceHorizontal
        || m_contentSize.width + m_contentInset.left + m_contentInset.right > bounds().width();
}

bool ScrollView::canScrollVertically() const
{
    return m_alwaysBounceVertical
        || m_contentSize.height + m_contentInset.top + m_contentInset.bottom > bounds().height();
}

Point ScrollView::clamped(Point p) const
{
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    return Point(std::clamp(p.x, lo.x, hi.x), std::clamp(p.y, lo.y, hi.y));
}

Point ScrollView::rubberBanded(Point p) const
{
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    // Past an edge the content follows at half the way: with a high edge of 200, a wanted 260
    // becomes 230, or 200 when bouncing is off.
    auto band = [this](double v, double low, double high) {
        if (v < low)
            return m_bounces ? low + (v - low) / 2 : low;
        if (v > high)
            return m_bounces ? high + (v - high) / 2 : high;
        return v;
    };
    return Point(band(p.x, lo.x, hi.x), band(p.y, lo.y, hi.y));
}

Point ScrollView::onWholePixels(Point p, Point from)
{
    const double k = screenPixelsPerPoint(this);
    // At 2 pixels per point, 10.3 becomes 10.5. An axis that has not moved skips the rounding, so
    // a vertical scroll cannot nudge the horizontal offset.
    const auto whole = [k](double v) { return std::round(v * k) / k; };
    return Point(p.x == from.x ? p.x : whole(p.x), p.y == from.y ? p.y : whole(p.y));
}

void ScrollView::setContentOffset(Point offset)
{
    // The offset is not clamped here, since rubber-banding needs places past the edges. Pixels go
    // the opposite way to the offset: from 100 to 130 asks for a move of -30.
    const Point from = contentOffset();
    if (from == offset)
        return;
    // Where the screen can move the pixels drawn already, only what comes
    // into view is painted; otherwise the whole view.
    if (moveScrolledPixels(this, Point(from.x - offset.x, from.y - offset.y))) {
        moveBoundsOrigin(offset);
    } else {
        Rect b = bounds();
        b.origin = offset;
        setBounds(b);
    }
    // The indicators follow from the new bounds, so they come after the move. didScroll stays last
    // because the delegate may destroy the view in it.
    updateIndicators();
    didScroll();
}

void ScrollView::setContentOffset(Point offset, bool animated)
{
    // Must run before the animation is stopped and a new one begins, so that the end of a
    // deceleration is noted as owed rather than lost.
    takeOverSettle();
    stopOffsetAnimation();
    if (!animated || !View::areAnimationsEnabled() || offset == contentOffset()) {
        QPointer<ScrollView> self(this);
        setContentOffset(offset);
        if (self)
            tellSettleEnd();
        // The setter returns early when the offset is unchanged, yet the indicators may have to
        // vanish because the motion was stopped.
        if (self)
            updateIndicators();
        return;
    }
    animateOffset(offset, 0.3, false);
}

void ScrollView::takeOverSettle()
{
    if (m_wheelMotion == WheelMotion::Momentum)
        wheelForget();
    if (!m_decelerating)
        return;
    m_decelerating = false;
    // The debt outlives further moves: a second one finds m_decelerating false and leaves this
    // flag set, so the delegate still hears one end for the one beginning.
    m_settleEndOwed = true;
}

void ScrollView::tellSettleEnd()
{
    // The flag is cleared before the call, so a move the delegate starts from its callback cannot
    // tell the same end again.
    if (!std::exchange(m_settleEndOwed, false))
        return;
    if (ScrollViewDelegate* d = delegate())
        d->scrollViewDidEndDecelerating(this);
}

void ScrollView::catchContent()
{
    stopOffsetAnimation();
    m_decelerating = false;
    m_settleEndOwed = false;
}

void ScrollView::didScroll()
{
    if (ScrollViewDelegate* d = delegate())
        d->scrollViewDidScroll(this);
}

void ScrollView::scrollRectToVisible(const Rect& rect, bool animated)
{
    if (rect.isNull())
        return;
    // Measured where the content is bound: a motion under way that brings
    // the rectangle into view goes on (a paging view settling on its page).
    Rect visible = bounds();
    if (m_animatingOffset)
        visible.origin = m_animTo;
    Point off = visible.origin;
    // The near edge is tested first, so a rectangle that sticks out on both sides is aligned at
    // its start. With 0 to 400 visible, a rectangle from 500 to 560 gives an offset of 160, just
    // enough to show its end.
    if (rect.minX() < visible.minX())
        off.x = rect.minX();
    else if (rect.maxX() > visible.maxX())
        off.x = rect.maxX() - visible.width();
    if (rect.minY() < visible.minY())
        off.y = rect.minY();
    else if (rect.maxY() > visible.maxY())
        off.y = rect.maxY() - visible.height();
    if (m_animatingOffset && off == visible.origin)
        return;
    setContentOffset(clamped(off), animated);
}

void ScrollView::scrollToTop()
{
    if (!m_scrollsToTop)
        return;
    if (ScrollViewDelegate* d = delegate())
        if (!d->scrollViewShouldScrollToTop(this))
            return;
    setContentOffset(Point(contentOffset().x, minimumContentOffset().y), true);
    if (ScrollViewDelegate* d = delegate())
        d->scrollViewDidScrollToTop(this);
}

bool ScrollView::panShouldBegin() const
{
    if (!m_scrollEnabled)
        return false;
    const Point t = m_pan->translationInView(nullptr);
    // The larger part of the movement picks the axis, and a tie counts as vertical. Without the
    // directional lock, a small part along the other axis is enough: a movement of (12, 3) begins
    // a drag in a view that scrolls only vertically, but not with the lock on.
    if (std::abs(t.x) > std::abs(t.y))
        return canScrollHorizontally() || (!m_directionalLock && canScrollVertically() && std::abs(t.y) > 0);
    return canScrollVertically() || (!m_directionalLock && canScrollHorizontally() && std::abs(t.x) > 0);
}

void ScrollView::handlePan()
{
    QPointer<ScrollView> self(this);
    switch (m_pan->state()) {
    case GestureState::Began: {
        wheelForget();
        catchContent();
        m_tracking = true;
        m_dragging = true;
        // Each later step is this offset less the whole translation, not a sum of small moves, so
        // rounding and banding do not pile up during the drag.
        m_dragStartOffset = contentOffset();
        const Point t = m_pan->translationInView(nullptr);
        // The axis is chosen once and holds until the next drag begins.
        m_lockedAxis = m_directionalLock ? (std::abs(t.x) > std::abs(t.y) ? 1 : 2) : 0;
        if (ScrollViewDelegate* d = delegate())
            d->scrollViewWillBeginDragging(this);
        if (!self)
            return;
        [[fallthrough]];
    }
    case GestureState::Changed: {
        const Point t = m_pan->translationInView(nullptr);
        // The content follows the finger: from an offset of 300, a finger 40 points up (-40) gives
        // 340. An axis that cannot scroll or is locked out is put back to its start below.
        Point p(m_dragStartOffset.x - t.x, m_dragStartOffset.y - t.y);
        if (!canScrollHorizontally() || m_lockedAxis == 2)
            p.x = m_dragStartOffset.x;
        if (!canScrollVertically() || m_lockedAxis == 1)
            p.y = m_dragStartOffset.y;
        // Offsets in motion stay on whole pixels: the screen then moves the
        // drawn pixels (rubber-banding too, which halves the finger's way).
        setContentOffset(onWholePixels(rubberBanded(p), m_dragStartOffset));
        // At the start of a drag the offset may not have changed yet, and then the setter marks
        // nothing, though the indicators must now appear.
        if (self)
            updateIndicators();
        break;
    }
    case GestureState::Ended: {
        const Point v = m_pan->velocityInView(nullptr);
        // The offset runs against the finger, hence the sign. An axis that cannot scroll gets no
        // speed and does not coast.
        endDragging(Point(canScrollHorizontally() ? -v.x : 0, canScrollVertically() ? -v.y : 0));
        if (self)
            updateIndicators();
        break;
    }
    case GestureState::Cancelled:
    case GestureState::Failed:
        // A gesture can fail without having begun, and then there is no drag to end. Zero velocity
        // still sends banded content back to the edge, or a paging view to a page.
        if (m_dragging)
            endDragging(Point());
        if (self)
            updateIndicators();
        break;
    case GestureState::Possible:
        break;
    }
}

void ScrollView::endDragging(Point velocity)
{
    const Point off = contentOffset();
    Point target;
    if (m_paging) {
        const Size page = bounds().size;
        // With pages of 400, a drag from 400 let go at 520 is at page 1.3: a speed of 300 goes up
        // to page 2 (800), while a slow release rounds back to page 1 (400).
        auto snap = [](double offset, double start, double size, double speed) {
            if (size <= 0)
                return offset;
            // Rounded because the drag may have caught the content between two pages.
            const double startPage = std::round(start / size);
            double p = offset / size;
            if (speed > 200)
                p = std::ceil(p);
            else if (speed < -200)
                p = std::floor(p);
            else
                p = std::round(p);
            // One flick moves one page at most.
            p = std::clamp(p, startPage - 1, startPage + 1);
            return p * size;
        };
        target = clamped(Point(snap(off.x, m_dragStartOffset.x, page.width, velocity.x),
                               snap(off.y, m_dragStartOffset.y, page.height, velocity.y)));
    } else {
        // Coast about a third of a second's worth of the flick, then stop inside the edges.
        target = clamped(onWholePixels(Point(off.x + velocity.x * 0.3, off.y + velocity.y * 0.3), off));
    }
    settleDragging(velocity, target);
}

void ScrollView::settleDragging(Point velocity, Point target, bool alwaysDecelerates)
{
    QPointer<ScrollView> self(this);
    // Cleared before the delegate is called, so its callbacks already see the drag as over.
    m_dragging = false;
    m_tracking = false;
    const Point off = contentOffset();
    // The delegate may write another target through the pointer; it is used as it stands, without
    // clamping.
    if (ScrollViewDelegate* d = delegate())
        d->scrollViewWillEndDragging(this, velocity, &target);
    if (!self)
        return;
    // A way of half a point or less is made in one step below, with no deceleration told.
    const bool decelerate = alwaysDecelerates || std::hypot(target.x - off.x, target.y - off.y) > 0.5;
    if (ScrollViewDelegate* d = delegate())
        d->scrollViewDidEndDragging(this, decelerate);
    if (!self)
        return;
    if (!decelerate) {
        if (!(target == off))
            setContentOffset(target);
        return;
    }
    // Set before the callback, so that a move the delegate makes there can take the deceleration
    // over; the check below then leaves that move alone.
    m_decelerating = true;
    if (ScrollViewDelegate* d = delegate())
        d->scrollViewWillBeginDecelerating(this);
    // (The delegate may have moved the content itself, which took the
    // deceleration over.)
    if (!self || !m_decelerating)
        return;
    const double distance = std::hypot(target.x - off.x, target.y - off.y);
    // 600 points take 0.6 seconds, 100 take the least, 0.3, and 2500 the most, 1.0.
    const double duration = m_paging ? 0.3 : std::clamp(distance / 1000.0, 0.3, 1.0);
    animateOffset(target, duration, true);
}

void ScrollView::animateOffset(Point target, double duration, bool decelerating)
{
    m_animFrom = contentOffset();
    m_animTo = target;
    m_animStart = Scheduler::shared().now();
    m_animDuration = duration;
    m_animatingOffset = true;
    m_offsetTimer.start(1.0 / 60, [this, decelerating] {
        // Progress comes from the clock, not from a count of frames, so late frames do not
        // lengthen the motion. The duration is a divisor and must be above zero; the callers here
        // pass at least 0.3.
        const double t = std::clamp((Scheduler::shared().now() - m_animStart) / m_animDuration, 0.0, 1.0);
        // Fast at first and slowing to a stop: half the time covers 0.75 of the way.
        const double e = 1 - (1 - t) * (1 - t);
        QPointer<ScrollView> self(this);
        // The frames on the way fall on whole pixels; the last one on the target.
        const Point p(m_animFrom.x + (m_animTo.x - m_animFrom.x) * e, m_animFrom.y + (m_animTo.y - m_animFrom.y) * e);
        setContentOffset(t < 1 ? onWholePixels(p, m_animFrom) : m_animTo);
        if (!self || t < 1)
            return;
        // The motion is marked as over before the delegate hears of it, so a new move started from
        // its callback is not stopped by these lines.
        m_offsetTimer.invalidate();
        m_animatingOffset = false;
        if (decelerating) {
            m_decelerating = false;
            if (ScrollViewDelegate* d = delegate())
                d->scrollViewDidEndDecelerating(this);
        } else {
            // A deceleration this move took over ends where it rests.
            tellSettleEnd();
            if (!self)
                return;
            if (ScrollViewDelegate* d = delegate())
                d->scrollViewDidEndScrollingAnimation(this);
        }
        // The setter's last update ran while the animating flag was still set; this one clears the
        // indicators away if nothing else moves.
        if (self)
            updateIndicators();
    });
}

void ScrollView::stopOffsetAnimation()
{
    // The content stays where the last frame put it, and m_decelerating is untouched: callers
    // settle that flag themselves.
    m_offsetTimer.invalidate();
    m_animatingOffset = false;
}

std::vector<Rect> ScrollView::indicatorRects(const Rect& b) const
{
    std::vector<Rect> rects;
    if (!(m_dragging || m_decelerating || m_animatingOffset))
        return rects;
    if (m_showsV && m_contentSize.height > b.height() && m_contentSize.height > 0) {
        // A view 400 high over content of 1600 gets a bar of 100. The floor of 20 keeps it visible
        // over very long content.
        const double h = std::max(20.0, b.height() * b.height() / m_contentSize.height);
        // Adding the offset holds the bar still on the screen while the content moves: at offset
        // 600 in that example it is half way, at 750, which is 150 below the view's top. The clamp
        // keeps it inside the view during rubber-banding.
        const double y = b.y() + (b.height() - h) * std::clamp(b.y() / (m_contentSize.height - b.height()), 0.0, 1.0);
        rects.emplace_back(b.maxX() - 5 - m_indicatorInsets.right, y, 3, h);
    }
    if (m_showsH && m_contentSize.width > b.width() && m_contentSize.width > 0) {
        const double w = std::max(20.0, b.width() * b.width() / m_contentSize.width);
        const double x = b.x() + (b.width() - w) * std::clamp(b.x() / (m_contentSize.width - b.width()), 0.0, 1.0);
        rects.emplace_back(x, b.maxY() - 5 - m_indicatorInsets.bottom, w, 3);
    }
    return rects;
}

std::vector<Rect> ScrollView::overlayAreas() const
{
    return indicatorRects(presentationBounds());
}

void ScrollView::updateIndicators()
{
    // The rectangles are in the content's coordinates: where the last ones
    // were drawn, their pixels are now, moved with the content or not.
    std::vector<Rect> now = overlayAreas();
    // The old places are marked to wipe the bars drawn there, the new ones to draw them.
    for (const Rect& r : m_markedIndicators)
        requestScreenAreaUpdate(this, r);
    for (const Rect& r : now)
        requestScreenAreaUpdate(this, r);
    m_markedIndicators = std::move(now);
}

void ScrollView::noteIndicatorDrawn(const Rect& r)
{
    // While the bounds animate (an inset changed in an animation block),
    // each frame draws the indicators where the presentation puts them, not
    // where the last update marked them: what is drawn is painted over at
    // the next update too, or it would stay on the screen after the motion.
    for (const Rect& marked : m_markedIndicators)
        if (marked.contains(r))
            return;
    m_markedIndicators.push_back(r);
    // A long animation adds one a frame: they are kept as one rectangle.
    if (m_markedIndicators.size() > 8) {
        Rect all = m_markedIndicators.front();
        for (const Rect& marked : m_markedIndicators)
            all = all.united(marked);
        m_markedIndicators = {all};
    }
}

void ScrollView::drawOverlay(QPainter& painter, const Rect& rect)
{
    const std::vector<Rect> rects = indicatorRects(rect);
    if (rects.empty())
        return;
    for (const Rect& r : rects)
        noteIndicatorDrawn(r);
    // Without an outline the bar stays within the rectangle that is marked for painting. The
    // radius of 1.5 is half its thickness, which makes the ends round.
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(0, 0, 0, 110));
    for (const Rect& r : rects)
        painter.drawRoundedRect(r.toQt(), 1.5, 1.5);
}

} // namespace platform::ui
