#pragma once
// Gesture recognisers: attached to a view, they watch the touches that begin
// in that view or its descendants and turn them into taps, swipes, pans and
// long presses. A recogniser that recognises its gesture cancels the touches
// of the view (unless told not to) and sends its actions; discrete gestures
// send one action, continuous ones send one per state change.
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/WeakRef.h"

#include <QObject>
#include <QPointer>

#include <functional>
#include <vector>

namespace platform::ui {

class View;
class Touch;
class TouchSet;
class Event;
class GestureRecognizer;

enum class GestureState { Possible, Began, Changed, Ended, Cancelled, Failed, Recognized = Ended };

// The recogniser's delegate; every method has the toolkit's default answer.
class GestureRecognizerDelegate {
public:
    virtual ~GestureRecognizerDelegate() = default;
    virtual bool gestureRecognizerShouldBegin(GestureRecognizer* recognizer) { Q_UNUSED(recognizer); return true; }
    virtual bool gestureRecognizerShouldReceiveTouch(GestureRecognizer* recognizer, Touch* touch)
    {
        Q_UNUSED(recognizer); Q_UNUSED(touch); return true;
    }
    virtual bool gestureRecognizerShouldRecognizeSimultaneously(GestureRecognizer* recognizer,
                                                               GestureRecognizer* other)
    {
        Q_UNUSED(recognizer); Q_UNUSED(other); return false;
    }
};

class GestureRecognizer : public QObject {
    Q_OBJECT
public:
    using Action = std::function<void(GestureRecognizer*)>;

    GestureRecognizer();
    // The action is dropped when `target` is gone (a null target never goes).
    GestureRecognizer(QObject* target, Action action);
    ~GestureRecognizer() override;

    void addTarget(QObject* target, Action action);
    template <class T>
    void addTarget(T* target, void (T::*method)(GestureRecognizer*))
    {
        addTarget(target, [target, method](GestureRecognizer* g) { (target->*method)(g); });
    }
    void removeTarget(QObject* target);

    GestureState state() const { return m_state; }
    View* view() const { return m_view.data(); }
    bool isEnabled() const { return m_enabled; }
    void setEnabled(bool enabled);
    // Not owned; a delegate that goes away is simply not asked.
    void setDelegate(GestureRecognizerDelegate* delegate, QObject* guard = nullptr);
    GestureRecognizerDelegate* delegate() const;
    bool cancelsTouchesInView() const { return m_cancelsTouchesInView; }
    void setCancelsTouchesInView(bool on) { m_cancelsTouchesInView = on; }
    // This recogniser waits until `other` has failed, and fails if it recognises.
    void requireGestureRecognizerToFail(GestureRecognizer* other);

    // The centroid of the gesture's touches (their last positions once ended).
    Point locationInView(const View* view) const;
    Point locationOfTouch(int index, const View* view) const;
    int numberOfTouches() const { return int(m_touches.size()); }

    // --- what subclasses implement ---
    virtual void touchesBegan(const TouchSet& touches, const Event* event);
    virtual void touchesMoved(const TouchSet& touches, const Event* event);
    virtual void touchesEnded(const TouchSet& touches, const Event* event);
    virtual void touchesCancelled(const TouchSet& touches, const Event* event);
    virtual void reset();
    // Whether this recogniser keeps `other` from recognising at the same time.
    virtual bool canPrevent(GestureRecognizer* other) const { Q_UNUSED(other); return true; }

    // Used by the window that delivers touches.
    void attachToView(View* view);
    void noteTouchesBegan(const TouchSet& touches);
    void noteTouchesEnded(const TouchSet& touches);
    bool isTracking(const Touch* touch) const;
    bool hasActiveTouches() const;
    bool isDone() const;

protected:
    // Moves to a new state, asking the delegate and the recognisers this one
    // waits for; sends the actions where the state calls for it.
    void setState(GestureState state);
    void fail() { setState(GestureState::Failed); }
    const std::vector<Touch*>& trackedTouches() const { return m_touches; }

private:
    void sendActions();
    void enterRecognizing(GestureState state);
    void dependencyResolved(GestureRecognizer* other, bool failed);
    bool mayBegin();

    struct Target {
        LifeGuard guard;
        Action action;
    };
    std::vector<Target> m_targets;
    GestureState m_state = GestureState::Possible;
    QPointer<View> m_view;
    bool m_enabled = true;
    WeakRef<GestureRecognizerDelegate> m_delegate;
    bool m_cancelsTouchesInView = true;
    std::vector<QPointer<GestureRecognizer>> m_requiredToFail;
    std::vector<QPointer<GestureRecognizer>> m_waitingOnMe;
    bool m_waiting = false;
    GestureState m_pendingState = GestureState::Possible;
    std::vector<Touch*> m_touches;
    std::vector<Point> m_lastWindowLocations;
};

class TapGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;
    ~TapGestureRecognizer() override;
    int numberOfTapsRequired() const { return m_tapsRequired; }
    void setNumberOfTapsRequired(int n) { m_tapsRequired = std::max(1, n); }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int n) { m_touchesRequired = std::max(1, n); }

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    void reset() override;

private:
    int m_tapsRequired = 1;
    int m_touchesRequired = 1;
    int m_taps = 0;
    int m_maxTouches = 0;
    Point m_start;
    TimerId m_timer = 0;
};

enum SwipeDirection : unsigned {
    SwipeDirectionRight = 1 << 0,
    SwipeDirectionLeft = 1 << 1,
    SwipeDirectionUp = 1 << 2,
    SwipeDirectionDown = 1 << 3,
};

class SwipeGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;
    unsigned direction() const { return m_direction; }
    void setDirection(unsigned direction) { m_direction = direction; }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int n) { m_touchesRequired = std::max(1, n); }
    // Distance a swipe must cover, within the time limit, to count.
    static constexpr double kMinimumDistance = 30;
    static constexpr double kMaximumDuration = 0.5;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

private:
    unsigned m_direction = SwipeDirectionRight;
    int m_touchesRequired = 1;
    Point m_start;
    double m_startTime = 0;
};

class PanGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;
    int minimumNumberOfTouches() const { return m_minTouches; }
    void setMinimumNumberOfTouches(int n) { m_minTouches = std::max(1, n); }
    int maximumNumberOfTouches() const { return m_maxTouches; }
    void setMaximumNumberOfTouches(int n) { m_maxTouches = std::max(1, n); }
    // Movement the finger must make before the pan begins.
    static constexpr double kHysteresis = 10;

    // Movement since the pan began (or since the last setTranslation), in `view`'s coordinates.
    Point translationInView(const View* view) const;
    void setTranslation(Point translation, const View* view);
    // Points per second, in `view`'s coordinates.
    Point velocityInView(const View* view) const;

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    void reset() override;

private:
    Point centroidInWindow() const;
    int m_minTouches = 1;
    int m_maxTouches = 1000;
    Point m_origin;       // window coordinates, where translation is zero
    Point m_lastPoint;    // window coordinates
    double m_lastTime = 0;
    Point m_velocity;     // window coordinates per second
};

class LongPressGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;
    ~LongPressGestureRecognizer() override;
    double minimumPressDuration() const { return m_duration; }
    void setMinimumPressDuration(double seconds) { m_duration = seconds; }
    double allowableMovement() const { return m_allowable; }
    void setAllowableMovement(double points) { m_allowable = points; }
    int numberOfTouchesRequired() const { return m_touchesRequired; }
    void setNumberOfTouchesRequired(int n) { m_touchesRequired = std::max(1, n); }

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    void reset() override;

private:
    double m_duration = 0.5;
    double m_allowable = 10;
    int m_touchesRequired = 1;
    Point m_start;
    TimerId m_timer = 0;
};

// Two fingers moving apart or together: the scale is the distance between
// them relative to where they started.
class PinchGestureRecognizer : public GestureRecognizer {
    Q_OBJECT
public:
    using GestureRecognizer::GestureRecognizer;
    double scale() const { return m_scale; }
    void setScale(double scale);
    // Change of scale per second.
    double velocity() const { return m_velocity; }
    // Share the distance must change by before the pinch begins.
    static constexpr double kThreshold = 0.05;

    // A pinch made without touches (a wheel turned with Ctrl held, a
    // touchpad's zoom): the scale grows by `factor` from where it is; the
    // first step begins the gesture, the next change it. False when the
    // recogniser does not take it: it is off, watching touches, or may not
    // begin (its delegate, a recogniser it waits for).
    bool pinchBy(double factor);
    // Ends a pinch made by pinchBy.
    void endPinch();

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;
    void reset() override;

private:
    double spread() const;
    double m_startSpread = 0;
    double m_scale = 1;
    double m_scaleBase = 1;
    double m_velocity = 0;
    double m_lastTime = 0;
};

} // namespace platform::ui
