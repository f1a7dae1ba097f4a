#pragma once
// Controls: views that turn touches into events (touch down, up inside or
// outside, value changed, editing ...) and send them to target actions. A
// target action whose target object is gone is skipped.
#include "platform/ui/View.h"
#include "platform/ui/WeakRef.h"

#include <functional>
#include <vector>

namespace platform::ui {

enum ControlEvent : unsigned {
    ControlEventTouchDown = 1u << 0,
    ControlEventTouchDownRepeat = 1u << 1,
    ControlEventTouchDragInside = 1u << 2,
    ControlEventTouchDragOutside = 1u << 3,
    ControlEventTouchDragEnter = 1u << 4,
    ControlEventTouchDragExit = 1u << 5,
    ControlEventTouchUpInside = 1u << 6,
    ControlEventTouchUpOutside = 1u << 7,
    ControlEventTouchCancel = 1u << 8,
    ControlEventValueChanged = 1u << 12,
    ControlEventEditingDidBegin = 1u << 16,
    ControlEventEditingChanged = 1u << 17,
    ControlEventEditingDidEnd = 1u << 18,
    ControlEventEditingDidEndOnExit = 1u << 19,
    ControlEventAllTouchEvents = 0x00000FFFu,
    ControlEventAllEditingEvents = 0x000F0000u,
    ControlEventAllEvents = 0xFFFFFFFFu,
};

enum ControlState : unsigned {
    ControlStateNormal = 0,
    ControlStateHighlighted = 1u << 0,
    ControlStateDisabled = 1u << 1,
    ControlStateSelected = 1u << 2,
};

enum class ContentHorizontalAlignment { Center, Left, Right, Fill };
enum class ContentVerticalAlignment { Center, Top, Bottom, Fill };

class Control : public View {
    Q_OBJECT
public:
    using Action = std::function<void(Control* sender, const Event* event)>;

    explicit Control(const Rect& frame = Rect());
    ~Control() override;

    // `target` guards the action: once it is gone the action is skipped. A
    // null target never goes.
    void addTarget(QObject* target, Action action, unsigned events);
    template <class T>
    void addTarget(T* target, void (T::*method)(), unsigned events)
    {
        addTarget(target, [target, method](Control*, const Event*) { (target->*method)(); }, events);
    }
    template <class T, class S>
    void addTarget(T* target, void (T::*method)(S*), unsigned events)
    {
        addTarget(target, [target, method](Control* c, const Event*) { (target->*method)(static_cast<S*>(c)); },
                  events);
    }
    // Removes the target's actions for the events (a null target: every target's).
    void removeTarget(QObject* target, unsigned events = ControlEventAllEvents);
    // Whether an action is registered for any of the events.
    bool hasActionsForControlEvents(unsigned events) const;
    int targetActionCount() const { return int(m_actions.size()); }
    void sendActionsForControlEvents(unsigned events, const Event* event = nullptr);

    bool isEnabled() const { return m_enabled; }
    virtual void setEnabled(bool enabled);
    bool isSelected() const { return m_selected; }
    virtual void setSelected(bool selected);
    bool isHighlighted() const { return m_highlighted; }
    virtual void setHighlighted(bool highlighted);
    unsigned state() const;
    bool isTracking() const { return m_tracking; }
    bool isTouchInside() const { return m_touchInside; }

    ContentHorizontalAlignment contentHorizontalAlignment() const { return m_hAlign; }
    void setContentHorizontalAlignment(ContentHorizontalAlignment a) { m_hAlign = a; setNeedsLayout(); }
    ContentVerticalAlignment contentVerticalAlignment() const { return m_vAlign; }
    void setContentVerticalAlignment(ContentVerticalAlignment a) { m_vAlign = a; setNeedsLayout(); }

    // Tracking hooks for subclasses (sliders, switches).
    virtual bool beginTrackingWithTouch(Touch* touch, const Event* event);
    virtual bool continueTrackingWithTouch(Touch* touch, const Event* event);
    virtual void endTrackingWithTouch(Touch* touch, const Event* event);
    virtual void cancelTrackingWithEvent(const Event* event);

    void touchesBegan(const TouchSet& touches, const Event* event) override;
    void touchesMoved(const TouchSet& touches, const Event* event) override;
    void touchesEnded(const TouchSet& touches, const Event* event) override;
    void touchesCancelled(const TouchSet& touches, const Event* event) override;

    // How far outside its touch area a touch still counts as inside.
    static constexpr double kTouchSlop = 70;

    // The area, in bounds coordinates, that takes touches: the bounds, and
    // more where a control draws part of itself outside them.
    virtual Rect touchArea() const { return bounds(); }
    bool pointInside(Point point, const Event* event = nullptr) const override;

protected:
    virtual void stateDidChange() {}
    bool touchIsInside(const Touch* touch) const;

private:
    struct TargetAction {
        LifeGuard guard;
        Action action;
        unsigned events = 0;
    };
    std::vector<TargetAction> m_actions;
    bool m_enabled = true;
    bool m_selected = false;
    bool m_highlighted = false;
    bool m_tracking = false;
    bool m_touchInside = false;
    bool m_continueTracking = false;
    ContentHorizontalAlignment m_hAlign = ContentHorizontalAlignment::Center;
    ContentVerticalAlignment m_vAlign = ContentVerticalAlignment::Center;
};

} // namespace platform::ui
