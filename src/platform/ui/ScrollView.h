#pragma once
// A scroll view: shows a part of a larger content, moved by dragging (a pan
// gesture of its own), by a mouse wheel or a touchpad (ScrollViewWheel.cpp),
// or in code. It rubber-bands past its edges when it
// bounces, snaps to whole pages when paging, decelerates after a flick, and
// tells its delegate about each step. Every motion runs on the platform clock.
#include "platform/foundation/Scheduler.h"
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

#include <memory>

class QWheelEvent;

namespace platform::ui {

class ScrollView;
class PanGestureRecognizer;

class ScrollViewDelegate {
public:
    virtual ~ScrollViewDelegate() = default;
    virtual void scrollViewDidScroll(ScrollView* scrollView) { Q_UNUSED(scrollView); }
    virtual void scrollViewWillBeginDragging(ScrollView* scrollView) { Q_UNUSED(scrollView); }
    // May change where the scroll view comes to rest.
    virtual void scrollViewWillEndDragging(ScrollView* scrollView, Point velocity, Point* targetContentOffset)
    {
        Q_UNUSED(scrollView); Q_UNUSED(velocity); Q_UNUSED(targetContentOffset);
    }
    virtual void scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate)
    {
        Q_UNUSED(scrollView); Q_UNUSED(willDecelerate);
    }
    virtual void scrollViewWillBeginDecelerating(ScrollView* scrollView) { Q_UNUSED(scrollView); }
    virtual void scrollViewDidEndDecelerating(ScrollView* scrollView) { Q_UNUSED(scrollView); }
    virtual void scrollViewDidEndScrollingAnimation(ScrollView* scrollView) { Q_UNUSED(scrollView); }
    virtual bool scrollViewShouldScrollToTop(ScrollView* scrollView) { Q_UNUSED(scrollView); return true; }
    virtual void scrollViewDidScrollToTop(ScrollView* scrollView) { Q_UNUSED(scrollView); }
};

class ScrollView : public View {
    Q_OBJECT
public:
    explicit ScrollView(const Rect& frame = Rect());
    ~ScrollView() override;

    Size contentSize() const { return m_contentSize; }
    void setContentSize(Size size);
    Point contentOffset() const { return bounds().origin; }
    void setContentOffset(Point offset);
    // Animated: moves over a short time and then tells the delegate
    // scrollViewDidEndScrollingAnimation. Either way the move takes over a
    // deceleration under way: that one is over at once (isDecelerating()
    // turns false), and the delegate hears its end when this move ends.
    // (The plain setter above leaves a motion under way to go on: scroll
    // callbacks hold the content within limits with it.)
    void setContentOffset(Point offset, bool animated);
    EdgeInsets contentInset() const { return m_contentInset; }
    void setContentInset(const EdgeInsets& insets);
    EdgeInsets scrollIndicatorInsets() const { return m_indicatorInsets; }
    void setScrollIndicatorInsets(const EdgeInsets& insets) { m_indicatorInsets = insets; }
    // Moves the content as setContentOffset(offset, animated) does, unless
    // the motion under way already brings the rectangle into view.
    void scrollRectToVisible(const Rect& rect, bool animated);
    // Scrolls to the top, as a tap on the status bar does.
    void scrollToTop();

    bool isPagingEnabled() const { return m_paging; }
    void setPagingEnabled(bool on) { m_paging = on; }
    bool bounces() const { return m_bounces; }
    void setBounces(bool on) { m_bounces = on; }
    bool alwaysBounceVertical() const { return m_alwaysBounceVertical; }
    void setAlwaysBounceVertical(bool on) { m_alwaysBounceVertical = on; }
    bool alwaysBounceHorizontal() const { return m_alwaysBounceHorizontal; }
    void setAlwaysBounceHorizontal(bool on) { m_alwaysBounceHorizontal = on; }
    bool isScrollEnabled() const { return m_scrollEnabled; }
    void setScrollEnabled(bool on);
    bool showsHorizontalScrollIndicator() const { return m_showsH; }
    void setShowsHorizontalScrollIndicator(bool on) { m_showsH = on; }
    bool showsVerticalScrollIndicator() const { return m_showsV; }
    void setShowsVerticalScrollIndicator(bool on) { m_showsV = on; }
    bool isDirectionalLockEnabled() const { return m_directionalLock; }
    void setDirectionalLockEnabled(bool on) { m_directionalLock = on; }
    bool scrollsToTop() const { return m_scrollsToTop; }
    void setScrollsToTop(bool on) { m_scrollsToTop = on; }
    bool delaysContentTouches() const { return m_delaysContentTouches; }
    void setDelaysContentTouches(bool on) { m_delaysContentTouches = on; }
    bool canCancelContentTouches() const { return m_canCancelContentTouches; }
    void setCanCancelContentTouches(bool on) { m_canCancelContentTouches = on; }
    // Share of the flick speed kept each second while decelerating.
    double decelerationRate() const { return m_decelerationRate; }
    void setDecelerationRate(double rate) { m_decelerationRate = rate; }

    bool isTracking() const { return m_tracking; }
    bool isDragging() const { return m_dragging; }
    bool isDecelerating() const { return m_decelerating; }

    // Not owned; with a guard, a delegate whose guard is gone is not called.
    void setDelegate(ScrollViewDelegate* delegate, QObject* guard = nullptr);
    ScrollViewDelegate* delegate() const;
    PanGestureRecognizer* panGestureRecognizer() const { return m_pan; }

    // Offsets the content can rest at.
    Point minimumContentOffset() const;
    Point maximumContentOffset() const;
    bool canScrollHorizontally() const;
    bool canScrollVertically() const;

    // --- the wheel and the touchpad ---
    // Each event as Qt delivered it (its angle or pixel delta, its phase),
    // with the pixels of the surface it came to per point of the screen.
    // The delegate hears what a drag tells it: a burst of wheel notches is
    // one drag, ended by a pause, and a notch that reaches an edge stops
    // there while the next ones pull past it as a finger does, the content
    // springing back when the drag ends; a touchpad's gesture is a drag
    // from its start to its lift, its momentum the deceleration. A view that
    // moves in steps (a paging one a page, or one given a wheel step) moves
    // one step per notch and settles there as after a drag.
    // Whether the event would move the content on (not past an edge),
    // or the view is in a wheel's drag along the event's axis; both look
    // at the event's main axis alone (a drift across it chooses nothing).
    bool wheelCanMove(const QWheelEvent& event, double pixelsPerPoint) const;
    // Whether the view moves along the event's axis at all (it may pull past its edge).
    bool wheelCanPull(const QWheelEvent& event, double pixelsPerPoint) const;
    void scrollByWheel(const QWheelEvent& event, double pixelsPerPoint);
    // How far a notch moves a view in steps (a picker's row); 0: a paging
    // view steps by pages, any other moves freely.
    double wheelStep() const { return m_wheelStep; }
    void setWheelStep(double points) { m_wheelStep = points; }

    void drawOverlay(QPainter& painter, const Rect& rect) override;
    // Where the scroll indicators are drawn now (nowhere while they are hidden).
    std::vector<Rect> overlayAreas() const override;

protected:
    // Called after every change of the offset (tables lay out their rows here).
    virtual void didScroll();
    // Whether a drag may scroll now (the content can move in its direction).
    virtual bool panShouldBegin() const;

private:
    void handlePan();
    void animateOffset(Point target, double duration, bool decelerating);
    void stopOffsetAnimation();
    // A program's move takes over a deceleration under way (a touchpad's
    // momentum too): it is over, its end owed to the delegate until the move
    // ends (tellSettleEnd).
    void takeOverSettle();
    void tellSettleEnd();
    // A finger or the wheel catches the content: what moved it stops where
    // it is, and a deceleration's end is not told (a new drag begins).
    void catchContent();
    // Moves an offset at rest back to the content's end when the content or
    // its insets shrank below it.
    void restWithinContent();
    Point clamped(Point p) const;
    Point rubberBanded(Point p) const;
    // The offset on whole pixels of the screen, along the axes where it
    // differs from `from` (the others keep their value).
    Point onWholePixels(Point p, Point from);
    void endDragging(Point velocity);
    // The second half of a drag's end: the delegate may move the target,
    // then the content decelerates to it (or rests, when it is there, unless
    // `alwaysDecelerates`: a wheel's step is a flick however near its
    // target the content already is, its deceleration heard beginning and
    // ending).
    void settleDragging(Point velocity, Point target, bool alwaysDecelerates = false);

    // The wheel's part (ScrollViewWheel.cpp).
    // None; a burst of notches; a touchpad's gesture with the fingers on it;
    // its momentum after they lift; or the rest of a gesture let go, while
    // the view settles by itself.
    enum class WheelMotion { None, Burst, Gesture, Momentum, LetGo };
    // The way the event asks the content to move (points), along the axes
    // this view scrolls; and in notches for the views that step.
    Point wheelDelta(const QWheelEvent& event, double pixelsPerPoint) const;
    // The same along the event's main axis alone: what chooses the view
    // that takes the event.
    Point wheelMainDelta(const QWheelEvent& event, double pixelsPerPoint) const;
    // A way with the axes this view does not scroll taken out.
    Point alongScrollingAxes(QPointF way) const;
    Point wheelNotches(const QWheelEvent& event) const;
    // The size of a step per notch, empty when the view moves freely.
    Size wheelStepSize() const;
    void wheelBeginDragging(WheelMotion motion);
    // How a move of the wheel's drag meets an edge: it stops there; it
    // stops there and the next pulls past it; it pulls past it.
    enum class WheelEdge { Stop, StopThenPull, Pull };
    void wheelMove(Point delta, WheelEdge edge);
    void wheelSteps(const QWheelEvent& event);
    void wheelEndBurst();
    void wheelGestureLifted();
    void wheelEnded();
    // Any wheel motion under way is over (a finger took the view).
    void wheelForget();
    // Paints the indicators again (they show, hide or move).
    void updateIndicators();
    // The indicators' rectangles within the bounds `b`, while they show.
    std::vector<Rect> indicatorRects(const Rect& b) const;
    // Keeps a drawn indicator's rectangle for the next update to paint over.
    void noteIndicatorDrawn(const Rect& r);

    struct PanDelegate;
    std::unique_ptr<PanDelegate> m_panDelegate;
    PanGestureRecognizer* m_pan = nullptr;
    Size m_contentSize;
    EdgeInsets m_contentInset;
    EdgeInsets m_indicatorInsets;
    bool m_paging = false;
    bool m_bounces = true;
    bool m_alwaysBounceVertical = false;
    bool m_alwaysBounceHorizontal = false;
    bool m_scrollEnabled = true;
    bool m_showsH = true;
    bool m_showsV = true;
    bool m_directionalLock = false;
    bool m_scrollsToTop = true;
    bool m_delaysContentTouches = true;
    bool m_canCancelContentTouches = true;
    double m_decelerationRate = 0.998;
    bool m_tracking = false;
    bool m_dragging = false;
    bool m_decelerating = false;
    bool m_animatingOffset = false;
    // A deceleration a program's move took over, whose end the delegate has not heard yet.
    bool m_settleEndOwed = false;
    Point m_dragStartOffset;
    // The indicators' rectangles last marked for painting, and those drawn
    // since (in the content's coordinates).
    std::vector<Rect> m_markedIndicators;
    int m_lockedAxis = 0;  // 0 none, 1 horizontal, 2 vertical
    WeakRef<ScrollViewDelegate> m_delegate;
    RepeatingTimer m_offsetTimer;
    Point m_animFrom;
    Point m_animTo;
    double m_animStart = 0;
    double m_animDuration = 0;
    // The wheel's drag: where its moves took the content before banding at
    // the edges, the pause that ends a burst of notches, notches that make
    // no whole step yet, and the speed of a touchpad's last moves.
    WheelMotion m_wheelMotion = WheelMotion::None;
    Point m_wheelAt;
    RepeatingTimer m_wheelPause;
    Point m_wheelNotchesLeft;
    Point m_wheelVelocity;
    double m_wheelLastMove = 0;
    double m_wheelStep = 0;
};

} // namespace platform::ui
