#pragma once
// A popover: a controller's view shown in a floating box that points with an
// arrow at a rectangle of a view. A touch outside the box dismisses it (when
// the delegate agrees) unless it lands on one of the pass-through views,
// which keep working while the popover is open.
#include "platform/ui/Geometry.h"
#include "platform/ui/WeakRef.h"

#include <QObject>
#include <QPointer>

#include <vector>

namespace platform::ui {

class OverlayWindow;
class PopoverController;
class View;
class ViewController;

enum PopoverArrowDirection : unsigned {
    PopoverArrowDirectionUp = 1u << 0,
    PopoverArrowDirectionDown = 1u << 1,
    PopoverArrowDirectionLeft = 1u << 2,
    PopoverArrowDirectionRight = 1u << 3,
    PopoverArrowDirectionAny = 0xFu,
    PopoverArrowDirectionUnknown = 0xFFFFFFFFu,
};

class PopoverControllerDelegate {
public:
    virtual ~PopoverControllerDelegate() = default;
    virtual bool popoverControllerShouldDismissPopover(PopoverController* popover)
    {
        Q_UNUSED(popover); return true;
    }
    // Told only when a touch outside dismissed the popover, not after a dismissal in code.
    virtual void popoverControllerDidDismissPopover(PopoverController* popover) { Q_UNUSED(popover); }
};

class PopoverController : public QObject {
    Q_OBJECT
public:
    static constexpr double kArrowSize = 13;
    static constexpr double kBorder = 8;

    // A content controller without an owner becomes owned by the popover.
    explicit PopoverController(ViewController* content);
    ~PopoverController() override;

    ViewController* contentViewController() const { return m_content.data(); }
    void setContentViewController(ViewController* content, bool animated = false);
    // The content's size; by default the content controller's popover size.
    Size popoverContentSize() const;
    void setPopoverContentSize(Size size, bool animated = false);
    void setDelegate(PopoverControllerDelegate* delegate, QObject* guard = nullptr) { m_delegate.set(delegate, guard); }
    PopoverControllerDelegate* delegate() const { return m_delegate.get(); }
    void setPassthroughViews(const std::vector<View*>& views);
    std::vector<View*> passthroughViews() const;

    void presentPopoverFromRect(const Rect& rect, View* inView, unsigned arrowDirections, bool animated);
    void dismissPopoverAnimated(bool animated);
    bool isPopoverVisible() const { return m_visible; }
    // The direction the arrow points in while shown.
    unsigned popoverArrowDirection() const { return m_arrow; }
    // The box around the content (screen coordinates), for tests and overlays.
    View* popoverView() const;

private:
    void layout();
    void outsideTouched();
    bool isPassthroughPoint(Point screenPoint) const;
    friend class PopoverBackdrop;

    QPointer<ViewController> m_content;
    Size m_size;
    bool m_sizeSet = false;
    WeakRef<PopoverControllerDelegate> m_delegate;
    std::vector<QPointer<View>> m_passthrough;
    QPointer<OverlayWindow> m_window;
    QPointer<View> m_box;
    Rect m_anchor;  // screen coordinates
    unsigned m_allowed = PopoverArrowDirectionAny;
    unsigned m_arrow = PopoverArrowDirectionUnknown;
    bool m_visible = false;
};

} // namespace platform::ui
