/*
 * Keeps a list of target actions and turns a touch's began, moved, ended or cancelled steps into
 * control events for them. Tracking starts only on an enabled control, and the later steps do
 * nothing without it. The state setters act only on a change: they call stateDidChange and ask for
 * a redraw. Actions may delete the control, so the touch handlers hold a QPointer to it and stop
 * once that is null.
 */
#include "platform/ui/Control.h"

namespace platform::ui {

Control::Control(const Rect& frame) : View(frame) {}

Control::~Control() = default;

void Control::addTarget(QObject* target, Action action, unsigned events)
{
    // Calling an empty std::function throws, so none is stored. Nothing checks for duplicates: a
    // target added twice for an event is called twice, in the order added.
    if (!action || events == 0)
        return;
    TargetAction ta;
    ta.guard = LifeGuard(target);
    ta.action = std::move(action);
    ta.events = events;
    m_actions.push_back(std::move(ta));
}

void Control::removeTarget(QObject* target, unsigned events)
{
    for (auto it = m_actions.begin(); it != m_actions.end();) {
        if (!target || it->guard.object() == target) {
            // Only the named bits go. An action for touch down and up inside (0x41) that loses up
            // inside (0x40) stays for 0x01; at 0 its entry is erased.
            it->events &= ~events;
            if (it->events == 0) {
                it = m_actions.erase(it);
                continue;
            }
        }
        ++it;
    }
}

bool Control::hasActionsForControlEvents(unsigned events) const
{
    for (const auto& a : m_actions)
        if ((a.events & events) && a.guard.alive())
            return true;
    return false;
}

void Control::sendActionsForControlEvents(unsigned events, const Event* event)
{
    QPointer<Control> self(this);
    // An action may add or remove targets, which would invalidate a loop over m_actions itself.
    // One removed meanwhile still runs from this copy, but the guard is asked just before each
    // call, so a target deleted by an earlier action is skipped.
    const auto actions = m_actions;
    for (const auto& a : actions) {
        if (!self)
            return;
        if (!(a.events & events))
            continue;
        if (a.guard.alive())
            a.action(this, event);
    }
}

void Control::setEnabled(bool enabled)
{
    if (m_enabled == enabled)
        return;
    m_enabled = enabled;
    // Set directly, not through setHighlighted, so one stateDidChange covers both changes.
    if (!enabled)
        m_highlighted = false;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setSelected(bool selected)
{
    if (m_selected == selected)
        return;
    m_selected = selected;
    stateDidChange();
    setNeedsDisplay();
}

void Control::setHighlighted(bool highlighted)
{
    if (m_highlighted == highlighted)
        return;
    m_highlighted = highlighted;
    stateDidChange();
    setNeedsDisplay();
}

unsigned Control::state() const
{
    unsigned s = ControlStateNormal;
    if (m_highlighted)
        s |= ControlStateHighlighted;
    if (!m_enabled)
        s |= ControlStateDisabled;
    if (m_selected)
        s |= ControlStateSelected;
    return s;
}

bool Control::pointInside(Point point, const Event*) const
{
    return touchArea().contains(point);
}

bool Control::touchIsInside(const Touch* touch) const
{
    const Point p = touch->locationInView(this);
    // Negative insets grow the area: with bounds of 100 by 40 at 0,0, x counts from -70 up to 170
    // and y from -70 up to 110. pointInside has no such margin.
    return touchArea().insetBy(-kTouchSlop, -kTouchSlop).contains(p);
}

bool Control::beginTrackingWithTouch(Touch*, const Event*) { return true; }
bool Control::continueTrackingWithTouch(Touch*, const Event*) { return true; }
void Control::endTrackingWithTouch(Touch*, const Event*) {}
void Control::cancelTrackingWithEvent(const Event*) {}

void Control::touchesBegan(const TouchSet& touches, const Event* event)
{
    Touch* t = touches.anyObject();
    if (!t || !m_enabled)
        return;
    QPointer<Control> self(this);
    m_tracking = true;
    m_touchInside = true;
    setHighlighted(true);
    if (t->tapCount() > 1)
        sendActionsForControlEvents(ControlEventTouchDownRepeat, event);
    if (!self)
        return;
    sendActionsForControlEvents(ControlEventTouchDown, event);
    if (!self)
        return;
    // False only stops the calls to continueTrackingWithTouch; drag and up events still go out.
    m_continueTracking = beginTrackingWithTouch(t, event);
}

void Control::touchesMoved(const TouchSet& touches, const Event* event)
{
    Touch* t = touches.anyObject();
    if (!t || !m_tracking)
        return;
    QPointer<Control> self(this);
    const bool inside = touchIsInside(t);
    const bool was = m_touchInside;
    m_touchInside = inside;
    setHighlighted(inside);
    if (inside != was)
        sendActionsForControlEvents(inside ? ControlEventTouchDragEnter : ControlEventTouchDragExit, event);
    if (!self)
        return;
    sendActionsForControlEvents(inside ? ControlEventTouchDragInside : ControlEventTouchDragOutside, event);
    if (!self)
        return;
    if (m_continueTracking)
        m_continueTracking = continueTrackingWithTouch(t, event);
}

void Control::touchesEnded(const TouchSet& touches, const Event* event)
{
    Touch* t = touches.anyObject();
    if (!t || !m_tracking)
        return;
    QPointer<Control> self(this);
    const bool inside = touchIsInside(t);
    // Cleared first, so the hook and the up actions already see isTracking() false.
    m_tracking = false;
    m_touchInside = inside;
    endTrackingWithTouch(t, event);
    if (!self)
        return;
    setHighlighted(false);
    sendActionsForControlEvents(inside ? ControlEventTouchUpInside : ControlEventTouchUpOutside, event);
}

void Control::touchesCancelled(const TouchSet&, const Event* event)
{
    if (!m_tracking)
        return;
    QPointer<Control> self(this);
    m_tracking = false;
    cancelTrackingWithEvent(event);
    if (!self)
        return;
    setHighlighted(false);
    sendActionsForControlEvents(ControlEventTouchCancel, event);
}

} // namespace platform::ui
