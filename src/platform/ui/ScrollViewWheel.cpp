// The scroll view's wheel and touchpad: Qt's wheel events turned into the
// drags a finger would make, so that the delegate hears the same steps.
#include "platform/ui/ScrollView.h"

#include <QGuiApplication>
#include <QStyleHints>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace platform::ui {

namespace {
// A burst of notches is one drag; it ends when the wheel rests this long.
constexpr double kWheelPause = 0.25;
// Points of the wheel's pull past an edge at most (before the band halves it).
constexpr double kWheelPullMost = 240;
// Points one line of a wheel's turn moves the content.
constexpr double kWheelLine = 20;
// Seconds a step per notch takes to settle.
constexpr double kWheelStepSeconds = 0.3;
// Points a paging view's content follows a notch before it settles on its
// page: far less than half a page, so it never reads as a page of its own.
constexpr double kWheelPageLead = 40;

// Points a notch moves: the lines the desktop sets a notch to scroll.
double wheelNotchPoints()
{
    const int lines = QGuiApplication::styleHints()->wheelScrollLines();
    return kWheelLine * (lines > 0 ? lines : 3);
}

// The event's turn in the way the content's offset moves (a turn away from
// the user, or to the left, shows what lies above or to the left): a wheel
// turned with Shift held, and nothing sideways, turns sideways.
QPointF wheelOffsetWay(QPointF turn, Qt::KeyboardModifiers modifiers)
{
    if ((modifiers & Qt::ShiftModifier) && turn.x() == 0)
        turn = QPointF(turn.y(), 0);
    return -turn;
}

// The way the event asks the content to move, in points, along both axes.
QPointF wheelWay(const QWheelEvent& event, double pixelsPerPoint)
{
    return event.pixelDelta().isNull()
        ? wheelOffsetWay(QPointF(event.angleDelta()) / 120.0 * wheelNotchPoints(), event.modifiers())
        : wheelOffsetWay(QPointF(event.pixelDelta()) / (pixelsPerPoint > 0 ? pixelsPerPoint : 1), event.modifiers());
}

// The way along its main axis alone (both, when it goes as far along each):
// a touchpad pulled down drifts a little sideways, as a finger does.
QPointF alongMainAxis(QPointF way)
{
    if (std::abs(way.x()) > std::abs(way.y()))
        return QPointF(way.x(), 0);
    if (std::abs(way.y()) > std::abs(way.x()))
        return QPointF(0, way.y());
    return way;
}
} // namespace

Point ScrollView::wheelDelta(const QWheelEvent& event, double pixelsPerPoint) const
{
    return alongScrollingAxes(wheelWay(event, pixelsPerPoint));
}

Point ScrollView::wheelMainDelta(const QWheelEvent& event, double pixelsPerPoint) const
{
    return alongScrollingAxes(alongMainAxis(wheelWay(event, pixelsPerPoint)));
}

Point ScrollView::alongScrollingAxes(QPointF way) const
{
    return Point(canScrollHorizontally() ? way.x() : 0, canScrollVertically() ? way.y() : 0);
}

Point ScrollView::wheelNotches(const QWheelEvent& event) const
{
    const QPointF way = event.angleDelta().isNull()
        ? wheelOffsetWay(QPointF(event.pixelDelta()) / wheelNotchPoints(), event.modifiers())
        : wheelOffsetWay(QPointF(event.angleDelta()) / 120.0, event.modifiers());
    return Point(canScrollHorizontally() ? way.x() : 0, canScrollVertically() ? way.y() : 0);
}

Size ScrollView::wheelStepSize() const
{
    if (m_wheelStep > 0)
        return Size(m_wheelStep, m_wheelStep);
    return m_paging ? bounds().size : Size();
}

bool ScrollView::wheelCanMove(const QWheelEvent& event, double pixelsPerPoint) const
{
    // A finger on the content keeps it.
    if (!m_scrollEnabled || (m_tracking && m_wheelMotion == WheelMotion::None))
        return false;
    // A view takes what goes along an axis it scrolls, not a drift across it.
    const Point d = wheelMainDelta(event, pixelsPerPoint);
    if (d == Point())
        return false;
    // The wheel's own drag keeps its notches until it ends.
    if (m_wheelMotion == WheelMotion::Burst || m_wheelMotion == WheelMotion::Gesture)
        return true;
    // Where the content is bound (a step's settling ends at its target).
    const Point at = m_animatingOffset ? m_animTo : contentOffset();
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    const auto room = [](double v, double dv, double low, double high) {
        return (dv > 0 && v < high - 0.5) || (dv < 0 && v > low + 0.5);
    };
    return room(at.x, d.x, lo.x, hi.x) || room(at.y, d.y, lo.y, hi.y);
}

bool ScrollView::wheelCanPull(const QWheelEvent& event, double pixelsPerPoint) const
{
    // Views that step by rows (a picker) stop at their ends; the others,
    // paging ones too, pull past them as a finger does, along the event's
    // main axis: a pull down drifting sideways over a row at its end pulls
    // the view around it that scrolls down.
    return m_scrollEnabled && m_bounces && !(m_tracking && m_wheelMotion == WheelMotion::None)
        && m_wheelStep <= 0 && !(wheelMainDelta(event, pixelsPerPoint) == Point());
}

void ScrollView::scrollByWheel(const QWheelEvent& event, double pixelsPerPoint)
{
    if (!m_scrollEnabled || (m_tracking && m_wheelMotion == WheelMotion::None))
        return;
    const Point d = wheelDelta(event, pixelsPerPoint);
    QPointer<ScrollView> self(this);
    switch (event.phase()) {
    case Qt::NoScrollPhase:
        if (!(wheelStepSize() == Size())) {
            wheelSteps(event);
            return;
        }
        if (d == Point())
            return;
        if (m_wheelMotion != WheelMotion::Burst)
            wheelBeginDragging(WheelMotion::Burst);
        if (!self)
            return;
        wheelMove(d, WheelEdge::StopThenPull);
        if (self)
            m_wheelPause.start(kWheelPause, [this] { wheelEndBurst(); }, false);
        return;
    case Qt::ScrollBegin:
    case Qt::ScrollUpdate:
        if (m_wheelMotion != WheelMotion::Gesture)
            wheelBeginDragging(WheelMotion::Gesture);
        if (self && !(d == Point()))
            wheelMove(d, WheelEdge::Pull);
        return;
    case Qt::ScrollMomentum:
        if (m_wheelMotion == WheelMotion::Gesture)
            wheelGestureLifted();
        if (self && m_wheelMotion == WheelMotion::Momentum && !(d == Point()))
            wheelMove(d, WheelEdge::Stop);
        return;
    case Qt::ScrollEnd:
        wheelEnded();
        return;
    }
}

void ScrollView::wheelBeginDragging(WheelMotion motion)
{
    m_wheelPause.invalidate();
    const bool dragging = m_wheelMotion == WheelMotion::Burst || m_wheelMotion == WheelMotion::Gesture;
    m_wheelMotion = motion;
    m_wheelVelocity = Point();
    m_wheelLastMove = Scheduler::shared().now();
    if (dragging)
        return;
    // As a finger that catches the content: what moved it stops where it is.
    catchContent();
    m_dragging = true;
    m_dragStartOffset = contentOffset();
    m_wheelAt = contentOffset();
    if (ScrollViewDelegate* d = delegate())
        d->scrollViewWillBeginDragging(this);
}

void ScrollView::wheelMove(Point delta, WheelEdge edge)
{
    const Point lo = minimumContentOffset();
    const Point hi = maximumContentOffset();
    const auto move = [edge](double v, double dv, double low, double high) {
        if (dv == 0)
            return v;
        switch (edge) {
        case WheelEdge::Stop:
            return std::clamp(v + dv, std::min(v, low), std::max(v, high));
        case WheelEdge::StopThenPull:
            // A move that starts inside stops at the edge; one that starts
            // there, or past it, pulls on.
            if (dv > 0 && v < high)
                return std::min(v + dv, high);
            if (dv < 0 && v > low)
                return std::max(v + dv, low);
            return v + dv;
        case WheelEdge::Pull:
            break;
        }
        return v + dv;
    };
    Point p(move(m_wheelAt.x, delta.x, lo.x, hi.x), move(m_wheelAt.y, delta.y, lo.y, hi.y));
    p = Point(std::clamp(p.x, lo.x - kWheelPullMost, hi.x + kWheelPullMost),
              std::clamp(p.y, lo.y - kWheelPullMost, hi.y + kWheelPullMost));
    const double now = Scheduler::shared().now();
    const double dt = std::max(now - m_wheelLastMove, 1.0 / 120);
    m_wheelVelocity = Point((p.x - m_wheelAt.x) / dt, (p.y - m_wheelAt.y) / dt);
    m_wheelLastMove = now;
    m_wheelAt = p;
    QPointer<ScrollView> self(this);
    setContentOffset(onWholePixels(rubberBanded(p), contentOffset()));
    if (self)
        updateIndicators();
}

void ScrollView::wheelSteps(const QWheelEvent& event)
{
    // Whole notches step; a smooth wheel's parts of one add up, and a turn
    // back drops what the other way had gathered.
    const Point n = wheelNotches(event);
    const auto gather = [](double left, double add) { return (left * add < 0 ? 0 : left) + add; };
    const Point all(gather(m_wheelNotchesLeft.x, n.x), gather(m_wheelNotchesLeft.y, n.y));
    // (A hair's tolerance: thirds of a notch make a whole one.)
    const auto wholeOf = [](double v) { return std::trunc(v + (v > 0 ? 1e-9 : -1e-9)); };
    const Point whole(wholeOf(all.x), wholeOf(all.y));
    m_wheelNotchesLeft = all - whole;
    if (whole == Point())
        return;
    // From the step under way (its target), or the one the content rests
    // nearest to, whole steps on.
    const Size step = wheelStepSize();
    const Point lo = minimumContentOffset();
    Point base = m_animatingOffset ? m_animTo : contentOffset();
    const auto onStep = [](double v, double low, double size) {
        return size > 0 ? low + std::round((v - low) / size) * size : v;
    };
    // Pages lie at whole pages of the content; other steps from its top.
    const Point origin = m_paging && m_wheelStep <= 0 ? Point() : lo;
    base = Point(onStep(base.x, origin.x, step.width), onStep(base.y, origin.y, step.height));
    const Point target = clamped(Point(base.x + whole.x * step.width, base.y + whole.y * step.height));
    wheelForget();
    QPointer<ScrollView> self(this);
    catchContent();
    m_dragging = true;
    m_dragStartOffset = contentOffset();
    if (ScrollViewDelegate* d = delegate())
        d->scrollViewWillBeginDragging(this);
    if (!self)
        return;
    if (m_paging && m_wheelStep <= 0) {
        // A page's notch is the flick a finger would make: the content
        // follows it a little before the drag ends (never past the page it
        // goes to). Where no page lies that way it pulls past the edge as
        // notches pull any other view there: a notch's points each, on from
        // where the pull stands, banded. So the delegate sees at the drag's
        // end what it sees after a finger's: a row that turns its album page,
        // or a view that closes, when pulled past its end does so for the
        // wheel too.
        const double notchPoints = wheelNotchPoints();
        const auto lead = [notchPoints](double notches, double from, double to, double low, double high) {
            if (notches == 0)
                return from;
            if ((to - from) * notches > 0) {
                const double led = from + (notches > 0 ? kWheelPageLead : -kWheelPageLead);
                return notches > 0 ? std::min(led, to) : std::max(led, to);
            }
            // The pull so far as it was before the band halved it.
            const double pulled = from < low ? low + (from - low) * 2 : from > high ? high + (from - high) * 2 : from;
            return std::clamp(pulled + notches * notchPoints, low - kWheelPullMost, high + kWheelPullMost);
        };
        const Point from = contentOffset();
        const Point hi = maximumContentOffset();
        setContentOffset(onWholePixels(rubberBanded(Point(lead(whole.x, from.x, target.x, lo.x, hi.x),
                                                          lead(whole.y, from.y, target.y, lo.y, hi.y))),
                                       from));
        if (!self)
            return;
    }
    // Every notch ends as a flick does, with a deceleration begun and ended,
    // even where the lead, or the settle of the notch before, has already
    // brought the content onto its target: what a delegate finishes when
    // the content comes to rest is never skipped.
    const Point velocity((target.x - m_dragStartOffset.x) / kWheelStepSeconds,
                         (target.y - m_dragStartOffset.y) / kWheelStepSeconds);
    settleDragging(velocity, target, true);
    if (self)
        updateIndicators();
}

void ScrollView::wheelEndBurst()
{
    if (m_wheelMotion != WheelMotion::Burst)
        return;
    m_wheelMotion = WheelMotion::None;
    // At rest: a pull past an edge springs back.
    QPointer<ScrollView> self(this);
    endDragging(Point());
    if (self)
        updateIndicators();
}

void ScrollView::wheelGestureLifted()
{
    const Point off = contentOffset();
    // Paging views, and content pulled past an edge, settle by themselves:
    // the rest of the gesture's momentum is not theirs.
    if (!(wheelStepSize() == Size()) || !(clamped(off) == off)) {
        m_wheelMotion = WheelMotion::LetGo;
        QPointer<ScrollView> self(this);
        endDragging(wheelStepSize() == Size() ? Point() : m_wheelVelocity);
        if (self)
            updateIndicators();
        return;
    }
    // The touchpad carries the content on: its momentum is the deceleration.
    QPointer<ScrollView> self(this);
    m_wheelMotion = WheelMotion::Momentum;
    m_dragging = false;
    m_tracking = false;
    Point target = off;
    if (ScrollViewDelegate* d = delegate())
        d->scrollViewWillEndDragging(this, m_wheelVelocity, &target);
    if (!self)
        return;
    if (ScrollViewDelegate* d = delegate())
        d->scrollViewDidEndDragging(this, true);
    if (!self)
        return;
    m_decelerating = true;
    if (ScrollViewDelegate* d = delegate())
        d->scrollViewWillBeginDecelerating(this);
}

void ScrollView::wheelEnded()
{
    const WheelMotion motion = m_wheelMotion;
    m_wheelMotion = WheelMotion::None;
    QPointer<ScrollView> self(this);
    if (motion == WheelMotion::Gesture) {
        // Fingers lifted without momentum: a paging view goes on to the
        // page the gesture's speed asks for; any other rests (inside).
        endDragging(wheelStepSize() == Size() ? Point() : m_wheelVelocity);
    } else if (motion == WheelMotion::Momentum) {
        m_decelerating = false;
        if (ScrollViewDelegate* d = delegate())
            d->scrollViewDidEndDecelerating(this);
    }
    if (self)
        updateIndicators();
}

void ScrollView::wheelForget()
{
    m_wheelPause.invalidate();
    m_wheelMotion = WheelMotion::None;
}

} // namespace platform::ui
