/*
 * Turns the touches on a view into tap, swipe, pan, long-press and pinch gestures by running a
 * small state machine per recogniser. noteTouchesBegan fills m_touches, the subclass's touch
 * methods measure positions and times and ask setState for a new state, and setState consults the
 * delegate and the recognisers this one must wait for. enterRecognizing then stops rivals, takes
 * the touches from the view, sends the actions and informs the waiters. The finger counts need
 * noteTouchesBegan before touchesBegan and noteTouchesEnded after touchesEnded. reset brings a
 * finished recogniser back to Possible.
 */
#include "platform/ui/GestureRecognizer.h"

#include "platform/ui/Responder.h"
#include "platform/ui/View.h"

#include <cmath>

namespace platform::ui {

namespace {
bool isTerminal(GestureState s)
{
    // Recognized is another name for Ended, so a finished tap or swipe is covered here too.
    return s == GestureState::Ended || s == GestureState::Cancelled || s == GestureState::Failed;
}
} // namespace

GestureRecognizer::GestureRecognizer() = default;

GestureRecognizer::GestureRecognizer(QObject* target, Action action)
{
    addTarget(target, std::move(action));
}

GestureRecognizer::~GestureRecognizer() = default;

void GestureRecognizer::addTarget(QObject* target, Action action)
{
    // Calling an empty std::function throws, so an empty action is turned away here, before
    // sendActions could meet it.
    if (!action)
        return;
    Target t;
    t.guard = LifeGuard(target);
    t.action = std::move(action);
    m_targets.push_back(std::move(t));
}

void GestureRecognizer::removeTarget(QObject* target)
{
    // A null target matches every entry, so removeTarget(nullptr) clears the whole list.
    m_targets.erase(std::remove_if(m_targets.begin(), m_targets.end(),
                                   [&](const Target& t) { return !target || t.guard.object() == target; }),
                    m_targets.end());
}

void GestureRecognizer::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    if (!enabled) {
        // A running gesture reports Cancelled to its targets, while one still Possible stops
        // silently. This comes before the touches are dropped so that the actions can still read
        // their location.
        if (m_state == GestureState::Began || m_state == GestureState::Changed)
            setState(GestureState::Cancelled);
        m_touches.clear();
        reset();
    }
}

void GestureRecognizer::setDelegate(GestureRecognizerDelegate* delegate, QObject* guard)
{
    m_delegate.set(delegate, guard);
}

GestureRecognizerDelegate* GestureRecognizer::delegate() const
{
    return m_delegate.get();
}

void GestureRecognizer::requireGestureRecognizerToFail(GestureRecognizer* other)
{
    // Requiring itself would make the recogniser wait on its own Possible state.
    if (!other || other == this)
        return;
    // The link is kept on both sides: setState reads m_requiredToFail when this one wants to
    // start, and `other` walks m_waitingOnMe to report its outcome. The entries are QPointers, so
    // a deleted recogniser reads as null and is skipped.
    m_requiredToFail.emplace_back(other);
    other->m_waitingOnMe.emplace_back(this);
}

void GestureRecognizer::attachToView(View* view)
{
    m_view = view;
    m_touches.clear();
    m_state = GestureState::Possible;
}

Point GestureRecognizer::locationInView(const View* view) const
{
    if (m_touches.empty() && m_lastWindowLocations.empty())
        return Point();
    double x = 0;
    double y = 0;
    // The sums are in window coordinates: touches at (10, 20) and (30, 40) give (20, 30). With no
    // touch left, the positions saved by noteTouchesEnded stand in, so an action sent after the
    // lift still gets a place.
    if (!m_touches.empty()) {
        for (Touch* t : m_touches) {
            x += t->m_location.x;
            y += t->m_location.y;
        }
        x /= double(m_touches.size());
        y /= double(m_touches.size());
    } else {
        for (const Point& p : m_lastWindowLocations) {
            x += p.x;
            y += p.y;
        }
        x /= double(m_lastWindowLocations.size());
        y /= double(m_lastWindowLocations.size());
    }
    if (!view)
        return Point(x, y);
    return view->convertPointFromView(Point(x, y), nullptr);
}

Point GestureRecognizer::locationOfTouch(int index, const View* view) const
{
    // Touches are numbered in the order they began; an index out of range gives (0, 0).
    if (index < 0 || index >= int(m_touches.size()))
        return Point();
    return m_touches[size_t(index)]->locationInView(view);
}

void GestureRecognizer::noteTouchesBegan(const TouchSet& touches)
{
    // A touch entered twice would count as two fingers and weigh double in the centroid.
    for (Touch* t : touches)
        if (!isTracking(t))
            m_touches.push_back(t);
}

void GestureRecognizer::noteTouchesEnded(const TouchSet& touches)
{
    for (Touch* t : touches) {
        auto it = std::find(m_touches.begin(), m_touches.end(), t);
        if (it != m_touches.end()) {
            // Saved before the erase so that the departing touch is included; afterwards the last
            // finger would leave an empty list and locationInView would answer (0, 0).
            m_lastWindowLocations = {};
            for (Touch* k : m_touches)
                m_lastWindowLocations.push_back(k->m_location);
            m_touches.erase(it);
        }
    }
}

bool GestureRecognizer::isTracking(const Touch* touch) const
{
    return std::find(m_touches.begin(), m_touches.end(), touch) != m_touches.end();
}

bool GestureRecognizer::hasActiveTouches() const
{
    return !m_touches.empty();
}

bool GestureRecognizer::isDone() const
{
    return isTerminal(m_state) && !m_waiting;
}

void GestureRecognizer::touchesBegan(const TouchSet&, const Event*) {}
void GestureRecognizer::touchesMoved(const TouchSet&, const Event*) {}
void GestureRecognizer::touchesEnded(const TouchSet&, const Event*) {}
void GestureRecognizer::touchesCancelled(const TouchSet&, const Event*)
{
    if (m_state == GestureState::Began || m_state == GestureState::Changed)
        setState(GestureState::Cancelled);
    else if (m_state == GestureState::Possible)
        setState(GestureState::Failed);
}

// Writes the fields directly instead of calling setState, so no action is sent and no waiter is
// told. Subclasses override it to clear their own measurements and timers, and setState and
// enterRecognizing reach those overrides through the virtual call.
void GestureRecognizer::reset()
{
    m_state = GestureState::Possible;
    m_waiting = false;
    m_pendingState = GestureState::Possible;
}

bool GestureRecognizer::mayBegin()
{
    if (!m_enabled || !m_view)
        return false;
    // Taps and swipes on a superview leave a touched control its own tap.
    if (qobject_cast<TapGestureRecognizer*>(this) || qobject_cast<SwipeGestureRecognizer*>(this)) {
        // The touched view itself must be a Control for this to apply. A recogniser attached to
        // that very control passes, because v equals m_view.
        for (Touch* t : m_touches) {
            View* v = t->view();
            if (v && v != m_view && v->inherits("platform::ui::Control"))
                return false;
        }
    }
    if (GestureRecognizerDelegate* d = delegate())
        return d->gestureRecognizerShouldBegin(this);
    return true;
}

void GestureRecognizer::setState(GestureState state)
{
    // Changed may follow Changed, since every movement of a continuous gesture sends an action;
    // any other repeat is dropped.
    if (state == m_state && state != GestureState::Changed)
        return;
    // While waiting, the outcome rests with the required recognisers, so even fail() is ignored. A
    // single tap waiting for a double tap therefore survives until dependencyResolved decides.
    if (m_waiting)
        return;
    // Ended and Recognized are the same value, so going from Possible to Ended counts as a
    // discrete gesture being recognised.
    const bool starting = m_state == GestureState::Possible
        && (state == GestureState::Began || state == GestureState::Recognized);
    if (starting) {
        if (!mayBegin()) {
            state = GestureState::Failed;
        } else {
            // An undecided requirement parks the request in m_pendingState and leaves m_state at
            // Possible. One that failed or was cancelled is passed over, and one that has begun or
            // ended makes this recogniser fail. Disabled or deleted ones do not count.
            for (auto& r : m_requiredToFail) {
                if (!r || !r->m_enabled)
                    continue;
                if (r->m_state == GestureState::Possible || r->m_waiting) {
                    m_waiting = true;
                    m_pendingState = state;
                    return;
                }
                if (r->m_state != GestureState::Failed && r->m_state != GestureState::Cancelled) {
                    state = GestureState::Failed;
                    break;
                }
            }
        }
    }
    if (starting && state != GestureState::Failed) {
        enterRecognizing(state);
        return;
    }
    // A Changed straight from Possible has no Began before it, so it becomes a failure.
    if (m_state == GestureState::Possible && (state == GestureState::Changed || state == GestureState::Ended))
        state = GestureState::Failed;
    const GestureState previous = m_state;
    m_state = state;
    // Failed sends nothing, and neither does a cancel from Possible: targets hear of an end only
    // if they heard of a beginning.
    if (state == GestureState::Changed || state == GestureState::Ended
        || (state == GestureState::Cancelled && previous != GestureState::Possible))
        sendActions();
    QPointer<GestureRecognizer> guard(this);
    if (state == GestureState::Failed) {
        // Waiters must be told while m_state still reads Failed; after reset it would read
        // Possible and they would go on waiting. The list is copied because a waiter may run
        // actions that change it.
        const auto waiting = m_waitingOnMe;
        for (auto& w : waiting)
            if (w && guard)
                w->dependencyResolved(this, true);
    }
    // With touches still down the terminal state stays, which keeps the rest of the sequence from
    // starting the gesture again.
    if (guard && isTerminal(m_state) && !hasActiveTouches())
        reset();
}

// Carries out a recognition that setState or dependencyResolved has approved. The order matters:
// rivals stop first, then the view loses its touches, then the actions run, then waiters fail.
// Delegates, views and actions are foreign code that may delete this object, hence the repeated
// checks of `guard`. Without touches, as for pinchBy, both touch loops do nothing.
void GestureRecognizer::enterRecognizing(GestureState state)
{
    QPointer<GestureRecognizer> guard(this);
    m_state = state;
    // Others watching the same touches give way, unless either side lets both run.
    for (Touch* t : m_touches) {
        const auto others = t->m_recognizers;
        for (auto& o : others) {
            if (!o || o == this || isTerminal(o->m_state))
                continue;
            if (!canPrevent(o))
                continue;
            bool together = false;
            if (GestureRecognizerDelegate* d = delegate())
                together = d->gestureRecognizerShouldRecognizeSimultaneously(this, o);
            if (!together)
                if (GestureRecognizerDelegate* d = o->delegate())
                    together = d->gestureRecognizerShouldRecognizeSimultaneously(o, this);
            if (together)
                continue;
            if (o->m_state == GestureState::Possible) {
                // setState ignores requests while a recogniser waits, so the flag has to go first
                // or the rival would stay parked and could fire later.
                o->m_waiting = false;
                o->setState(GestureState::Failed);
            } else {
                o->setState(GestureState::Cancelled);
            }
        }
    }
    if (!guard)
        return;
    // The view loses the touches the gesture took.
    if (m_cancelsTouchesInView) {
        for (Touch* t : m_touches) {
            if (!t->m_deliverToView)
                continue;
            // Clearing the flag makes the cancel a one-time event: another recogniser that takes
            // the same touch later skips it. The phase is changed before the call so that the view
            // sees a cancelled touch.
            t->m_deliverToView = false;
            t->m_phase = TouchPhase::Cancelled;
            if (View* v = t->view()) {
                TouchSet set({t});
                Event e(set, t->m_timestamp);
                v->touchesCancelled(set, &e);
            }
        }
    }
    if (!guard)
        return;
    sendActions();
    if (!guard)
        return;
    // Only recognisers already waiting react to this. One that tries to start later finds this
    // state by itself in setState.
    const auto waiting = m_waitingOnMe;
    for (auto& w : waiting)
        if (w && guard)
            w->dependencyResolved(this, false);
    if (guard && isTerminal(m_state) && !hasActiveTouches())
        reset();
}

void GestureRecognizer::dependencyResolved(GestureRecognizer*, bool failed)
{
    if (!m_waiting)
        return;
    if (!failed) {
        // Cleared before setState, which would otherwise return at once and leave the recogniser
        // waiting.
        m_waiting = false;
        m_state = GestureState::Possible;
        setState(GestureState::Failed);
        return;
    }
    // One failure is not enough while another enabled requirement is still undecided.
    for (auto& r : m_requiredToFail)
        if (r && r->m_enabled && (r->m_state == GestureState::Possible || r->m_waiting))
            return;
    m_waiting = false;
    // Goes past setState because mayBegin was already asked when the request was parked.
    enterRecognizing(m_pendingState);
}

void GestureRecognizer::sendActions()
{
    QPointer<GestureRecognizer> guard(this);
    // An action may add or remove targets, so the loop runs over a copy. A target removed during
    // the pass still gets this call if it is alive.
    const auto targets = m_targets;
    for (const Target& t : targets) {
        if (!guard)
            return;
        if (t.guard.alive())
            t.action(this);
    }
}

// ---------------------------------------------------------------- tap

TapGestureRecognizer::~TapGestureRecognizer()
{
    Scheduler::shared().cancel(m_timer);
}

void TapGestureRecognizer::touchesBegan(const TouchSet& touches, const Event*)
{
    // The next tap has arrived in time, so the time-out between taps no longer applies.
    Scheduler::shared().cancel(m_timer);
    m_timer = 0;
    m_maxTouches = std::max(m_maxTouches, numberOfTouches());
    if (numberOfTouches() > m_touchesRequired) {
        fail();
        return;
    }
    // Later taps keep the first one's start: with a first tap at x = 100, a second finger movement
    // to x = 111 is 11 points away and fails.
    if (m_taps == 0)
        m_start = touches.anyObject()->m_location;
}

void TapGestureRecognizer::touchesMoved(const TouchSet& touches, const Event*)
{
    for (Touch* t : touches) {
        const double dx = t->m_location.x - m_start.x;
        const double dy = t->m_location.y - m_start.y;
        if (std::hypot(dx, dy) > 10) {
            fail();
            return;
        }
    }
}

void TapGestureRecognizer::touchesEnded(const TouchSet& touches, const Event*)
{
    if (state() != GestureState::Possible)
        return;
    // Every finger of the tap must have lifted.
    if (numberOfTouches() > touches.count())
        return;
    // m_maxTouches remembers the peak, since fingers may lift one by one. In a two-finger tap the
    // first lift returns above with 2 > 1; at the second lift one touch is left, but the peak of 2
    // still matches.
    if (m_maxTouches != m_touchesRequired) {
        fail();
        return;
    }
    m_taps += 1;
    m_maxTouches = 0;
    if (m_taps >= m_tapsRequired) {
        setState(GestureState::Recognized);
        return;
    }
    QPointer<TapGestureRecognizer> guard(this);
    // The next tap has 0.35 seconds to begin. Failing afterwards also releases a single tap that
    // waits for this double tap, and reset sets the tap count back to zero.
    m_timer = Scheduler::shared().schedule(0.35, [guard] {
        if (guard && guard->state() == GestureState::Possible) {
            guard->m_timer = 0;
            guard->fail();
        }
    });
}

void TapGestureRecognizer::touchesCancelled(const TouchSet&, const Event*)
{
    fail();
}

void TapGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    Scheduler::shared().cancel(m_timer);
    m_timer = 0;
    m_taps = 0;
    m_maxTouches = 0;
}

// ---------------------------------------------------------------- swipe

void SwipeGestureRecognizer::touchesBegan(const TouchSet& touches, const Event*)
{
    if (numberOfTouches() > m_touchesRequired) {
        fail();
        return;
    }
    // Each finger that joins restarts both distance and clock, so the time limit runs from the
    // last one to land.
    m_start = touches.anyObject()->m_location;
    m_startTime = Scheduler::shared().now();
}

void SwipeGestureRecognizer::touchesMoved(const TouchSet& touches, const Event*)
{
    if (state() != GestureState::Possible)
        return;
    const Point p = touches.anyObject()->m_location;
    const double dx = p.x - m_start.x;
    const double dy = p.y - m_start.y;
    if (Scheduler::shared().now() - m_startTime > kMaximumDuration) {
        fail();
        return;
    }
    unsigned dir = 0;
    double along = 0;
    double across = 0;
    // The larger component picks the direction and the smaller one is the drift; y grows
    // downwards. A movement of (40, -12) is Right with 40 along and 12 across.
    if (std::abs(dx) >= std::abs(dy)) {
        dir = dx > 0 ? SwipeDirectionRight : SwipeDirectionLeft;
        along = std::abs(dx);
        across = std::abs(dy);
    } else {
        dir = dy > 0 ? SwipeDirectionDown : SwipeDirectionUp;
        along = std::abs(dy);
        across = std::abs(dx);
    }
    if (along < kMinimumDistance)
        return;
    // m_direction is a mask, so several directions may be allowed. Drift may reach half the
    // distance: 40 along permits 20 across, so 12 passes and 25 fails.
    if (!(dir & m_direction) || across > along * 0.5) {
        fail();
        return;
    }
    // Checked only once the distance is covered, which leaves time for the remaining fingers to
    // land.
    if (numberOfTouches() != m_touchesRequired) {
        fail();
        return;
    }
    setState(GestureState::Recognized);
}

void SwipeGestureRecognizer::touchesEnded(const TouchSet&, const Event*)
{
    // A swipe that was recognised but must wait is also Possible here; setState ignores the
    // failure in that case.
    if (state() == GestureState::Possible)
        fail();
}

void SwipeGestureRecognizer::touchesCancelled(const TouchSet&, const Event*)
{
    if (state() == GestureState::Possible)
        fail();
}

// ---------------------------------------------------------------- pan

Point PanGestureRecognizer::centroidInWindow() const
{
    return locationInView(nullptr);
}

void PanGestureRecognizer::touchesBegan(const TouchSet&, const Event*)
{
    // Too many fingers stop a pan that has not begun, while a running one carries on.
    if (numberOfTouches() > m_maxTouches) {
        if (state() == GestureState::Possible)
            fail();
        return;
    }
    // A new finger shifts the centroid, so the origin is taken afresh; translation restarts from
    // zero instead of jumping.
    m_origin = centroidInWindow();
    m_lastPoint = m_origin;
    m_lastTime = Scheduler::shared().now();
    m_velocity = Point();
}

void PanGestureRecognizer::touchesMoved(const TouchSet&, const Event*)
{
    const Point p = centroidInWindow();
    const double now = Scheduler::shared().now();
    const double dt = now - m_lastTime;
    // Two events with the same time would divide by zero, so the earlier velocity is kept. Moving
    // 5 points in 0.01 seconds gives 500 points per second.
    if (dt > 0)
        m_velocity = Point((p.x - m_lastPoint.x) / dt, (p.y - m_lastPoint.y) / dt);
    m_lastPoint = p;
    m_lastTime = now;
    if (state() == GestureState::Possible) {
        if (numberOfTouches() < m_minTouches)
            return;
        // A movement of (6, 8) is exactly 10 points and begins the pan. m_origin stays put, so the
        // first translation includes this distance.
        if (std::hypot(p.x - m_origin.x, p.y - m_origin.y) < kHysteresis)
            return;
        setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PanGestureRecognizer::touchesEnded(const TouchSet& touches, const Event*)
{
    if (numberOfTouches() > touches.count())
        return;
    // A finger that rested for more than 0.1 seconds before lifting has no speed left. This is
    // settled before Ended is sent, so the action reads the final velocity.
    if (Scheduler::shared().now() - m_lastTime > 0.1)
        m_velocity = Point();
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Ended);
    else if (state() == GestureState::Possible)
        fail();
}

void PanGestureRecognizer::touchesCancelled(const TouchSet&, const Event*)
{
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else if (state() == GestureState::Possible)
        fail();
}

void PanGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    m_velocity = Point();
}

Point PanGestureRecognizer::translationInView(const View* view) const
{
    const Point now = hasActiveTouches() ? centroidInWindow() : m_lastPoint;
    if (!view)
        return Point(now.x - m_origin.x, now.y - m_origin.y);
    // Both points are converted before subtracting, so the view's own position cancels out and its
    // scale or rotation still counts.
    const Point a = view->convertPointFromView(m_origin, nullptr);
    const Point b = view->convertPointFromView(now, nullptr);
    return Point(b.x - a.x, b.y - a.y);
}

void PanGestureRecognizer::setTranslation(Point translation, const View* view)
{
    const Point now = hasActiveTouches() ? centroidInWindow() : m_lastPoint;
    if (!view) {
        // Moves the origin so that translationInView gives the wanted value: with the centroid at
        // (50, 80) and a translation of (10, 0), the origin becomes (40, 80).
        m_origin = Point(now.x - translation.x, now.y - translation.y);
        return;
    }
    const Point b = view->convertPointFromView(now, nullptr);
    m_origin = view->convertPointToView(Point(b.x - translation.x, b.y - translation.y), nullptr);
}

Point PanGestureRecognizer::velocityInView(const View* view) const
{
    if (!view)
        return m_velocity;
    // A velocity has no position, so the converted zero point is subtracted to remove the view's
    // offset.
    const Point a = view->convertPointFromView(Point(0, 0), nullptr);
    const Point b = view->convertPointFromView(m_velocity, nullptr);
    return Point(b.x - a.x, b.y - a.y);
}

// ---------------------------------------------------------------- long press

LongPressGestureRecognizer::~LongPressGestureRecognizer()
{
    Scheduler::shared().cancel(m_timer);
}

void LongPressGestureRecognizer::touchesBegan(const TouchSet& touches, const Event*)
{
    if (numberOfTouches() > m_touchesRequired) {
        if (state() == GestureState::Possible)
            fail();
        return;
    }
    m_start = touches.anyObject()->m_location;
    // The clock starts when the last required finger lands, not with the first.
    if (numberOfTouches() == m_touchesRequired) {
        QPointer<LongPressGestureRecognizer> guard(this);
        Scheduler::shared().cancel(m_timer);
        m_timer = Scheduler::shared().schedule(m_duration, [guard] {
            // After too much movement the timer may still be pending; the state is then no longer
            // Possible and nothing happens.
            if (guard && guard->state() == GestureState::Possible && guard->hasActiveTouches()) {
                guard->m_timer = 0;
                guard->setState(GestureState::Began);
            }
        });
    }
}

void LongPressGestureRecognizer::touchesMoved(const TouchSet& touches, const Event*)
{
    const Point p = touches.anyObject()->m_location;
    if (state() == GestureState::Possible) {
        if (std::hypot(p.x - m_start.x, p.y - m_start.y) > m_allowable)
            fail();
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        // Once the press has begun, m_allowable no longer applies and the finger may travel any
        // distance.
        setState(GestureState::Changed);
    }
}

void LongPressGestureRecognizer::touchesEnded(const TouchSet&, const Event*)
{
    // Lifting any one finger ends the press, even if others stay down.
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Ended);
    else if (state() == GestureState::Possible)
        fail();
}

void LongPressGestureRecognizer::touchesCancelled(const TouchSet&, const Event*)
{
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else if (state() == GestureState::Possible)
        fail();
}

void LongPressGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    // A timer left over from an earlier press would find the next one Possible with touches down,
    // and begin it too soon.
    Scheduler::shared().cancel(m_timer);
    m_timer = 0;
}

// ---------------------------------------------------------------- pinch

double PinchGestureRecognizer::spread() const
{
    const auto& t = trackedTouches();
    if (t.size() < 2)
        return 0;
    return std::hypot(t[0]->m_location.x - t[1]->m_location.x, t[0]->m_location.y - t[1]->m_location.y);
}

void PinchGestureRecognizer::setScale(double scale)
{
    // The next movement continues from this scale.
    m_scaleBase = scale;
    m_scale = scale;
    // The current distance becomes the new reference: after setScale(1) at a spread of 150, moving
    // to 165 gives 1.1. Without two touches it is 0 and touchesMoved ignores movements until two
    // fingers begin again.
    m_startSpread = spread();
}

void PinchGestureRecognizer::touchesBegan(const TouchSet&, const Event*)
{
    if (numberOfTouches() > 2) {
        if (state() == GestureState::Possible)
            fail();
        return;
    }
    if (numberOfTouches() == 2) {
        m_startSpread = spread();
        m_scaleBase = m_scale;
        m_lastTime = Scheduler::shared().now();
    }
}

void PinchGestureRecognizer::touchesMoved(const TouchSet&, const Event*)
{
    // Two fingers on the same spot give a start spread of 0, which cannot be divided by.
    if (numberOfTouches() != 2 || m_startSpread <= 0)
        return;
    const double now = Scheduler::shared().now();
    // From a base of 1 and a start spread of 200, a spread of 212 gives 1.06, past kThreshold, so
    // the pinch begins.
    const double next = m_scaleBase * spread() / m_startSpread;
    if (now > m_lastTime)
        m_velocity = (next - m_scale) / (now - m_lastTime);
    m_lastTime = now;
    m_scale = next;
    if (state() == GestureState::Possible) {
        if (std::abs(m_scale - 1) >= kThreshold)
            setState(GestureState::Began);
    } else if (state() == GestureState::Began || state() == GestureState::Changed) {
        setState(GestureState::Changed);
    }
}

void PinchGestureRecognizer::touchesEnded(const TouchSet&, const Event*)
{
    // Lifting either finger ends the pinch.
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Ended);
    else if (state() == GestureState::Possible)
        fail();
}

void PinchGestureRecognizer::touchesCancelled(const TouchSet&, const Event*)
{
    if (state() == GestureState::Began || state() == GestureState::Changed)
        setState(GestureState::Cancelled);
    else if (state() == GestureState::Possible)
        fail();
}

bool PinchGestureRecognizer::pinchBy(double factor)
{
    // Writing the test as !(factor > 0) rejects NaN as well as zero and negatives. A recogniser
    // that is tracking touches refuses, so the two sources do not mix in one scale.
    if (!isEnabled() || hasActiveTouches() || !(factor > 0) || !std::isfinite(factor))
        return false;
    const GestureState before = state();
    if (before != GestureState::Possible && before != GestureState::Began && before != GestureState::Changed)
        return false;
    const double now = Scheduler::shared().now();
    const double next = m_scale * factor;
    // The first step reports 0, because m_lastTime may belong to an earlier gesture. Two steps of
    // 1.1 take the scale from 1 to 1.1 and then 1.21; kThreshold plays no part here.
    m_velocity = now > m_lastTime && before != GestureState::Possible ? (next - m_scale) / (now - m_lastTime) : 0;
    m_lastTime = now;
    m_scale = next;
    setState(before == GestureState::Possible ? GestureState::Began : GestureState::Changed);
    // setState returns nothing, so the resulting state shows whether the step was taken.
    if (state() == GestureState::Began || state() == GestureState::Changed)
        return true;
    // Refused, or left waiting for a recogniser that watches no touches now.
    reset();
    return false;
}

void PinchGestureRecognizer::endPinch()
{
    // With no touches tracked, setState sends the action and then resets at once, so the action
    // sees the final scale before it returns to 1.
    if (!hasActiveTouches() && (state() == GestureState::Began || state() == GestureState::Changed))
        setState(GestureState::Ended);
}

void PinchGestureRecognizer::reset()
{
    GestureRecognizer::reset();
    m_scale = 1;
    m_scaleBase = 1;
    m_velocity = 0;
    m_startSpread = 0;
}

} // namespace platform::ui
