/*
 * Shows a content controller's view in an overlay window that holds a full-size backdrop with the
 * box in front. Presenting turns the anchor into screen coordinates, builds the window and calls
 * layout(), which picks a side, sizes the box and hands it the arrow to draw. A later change of
 * content or size while visible runs layout() again from the stored anchor. Touches on the
 * backdrop come back through outsideTouched(), which asks the delegate, dismisses and reports.
 * Each dismissal drops the window, and the next presentation builds a new one.
 */
#include "platform/ui/PopoverController.h"

#include "platform/ui/OverlayWindow.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPainter>
#include <QPainterPath>

namespace platform::ui {

// Takes the touches around the popover, except over pass-through views.
class PopoverBackdrop : public View {
public:
    PopoverBackdrop(const Rect& frame, PopoverController* owner) : View(frame), m_owner(owner) {}
    bool pointInside(Point point, const Event* event) const override
    {
        if (m_owner && m_owner->isPassthroughPoint(point))
            return false;
        return View::pointInside(point, event);
    }
    void touchesBegan(const TouchSet&, const Event*) override
    {
        if (m_owner)
            m_owner->outsideTouched();
    }

private:
    // Guarded because a dismissed window is deleted later and can outlive the controller.
    QPointer<PopoverController> m_owner;
};

namespace {
// The box: a dark rounded body with an arrow towards the anchor.
class PopoverBox : public View {
public:
    using View::View;
    void drawRect(QPainter& painter, const Rect& rect) override
    {
        View::drawRect(painter, rect);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(body.toQt(), 10, 10);
        if (arrow != PopoverArrowDirectionUnknown) {
            const double a = PopoverController::kArrowSize;
            QPolygonF tri;
            // The base lies one point inside the body so that the two shapes overlap instead of
            // merely touching. With an arrow size of 13 the base is 26 wide.
            if (arrow == PopoverArrowDirectionUp)
                tri << QPointF(tip.x - a, body.minY() + 1) << tip.toQt() << QPointF(tip.x + a, body.minY() + 1);
            else if (arrow == PopoverArrowDirectionDown)
                tri << QPointF(tip.x - a, body.maxY() - 1) << tip.toQt() << QPointF(tip.x + a, body.maxY() - 1);
            else if (arrow == PopoverArrowDirectionLeft)
                tri << QPointF(body.minX() + 1, tip.y - a) << tip.toQt() << QPointF(body.minX() + 1, tip.y + a);
            else
                tri << QPointF(body.maxX() - 1, tip.y - a) << tip.toQt() << QPointF(body.maxX() - 1, tip.y + a);
            QPainterPath arrowPath;
            arrowPath.addPolygon(tri);
            // Joined into one path, since the fill is slightly translucent and two separate fills
            // would show darker where they overlap.
            path = path.united(arrowPath);
        }
        painter.fillPath(path, QColor(20, 30, 50, 245));
    }
    // Body and tip are in the box's own coordinates; layout() sets them before asking for a
    // redraw.
    Rect body;
    Point tip;
    unsigned arrow = PopoverArrowDirectionUnknown;
};
} // namespace

PopoverController::PopoverController(ViewController* content)
{
    setContentViewController(content);
}

PopoverController::~PopoverController()
{
    // Dismissing first gives the content its disappearance calls and takes its view out of the box
    // before the window goes.
    if (m_visible)
        dismissPopoverAnimated(false);
    if (m_window)
        delete m_window.data();
}

void PopoverController::setContentViewController(ViewController* content, bool)
{
    if (content == m_content)
        return;
    ViewController* old = m_content.data();
    // The old content leaves completely, with its appearance calls paired, before the new one is
    // stored and shown.
    if (old && m_visible) {
        old->beginAppearanceTransition(false, false);
        if (old->isViewLoaded())
            old->view()->removeFromSuperview();
        old->endAppearanceTransition();
    }
    // Only a controller the popover owns is deleted; one with another parent is just let go.
    if (old && old->parent() == this)
        old->deleteLater();
    m_content = content;
    if (content && !content->parent())
        content->setParent(this);
    if (m_visible && content) {
        content->beginAppearanceTransition(true, false);
        m_box->addSubview(content->view());
        content->endAppearanceTransition();
        layout();
    }
}

Size PopoverController::popoverContentSize() const
{
    if (m_sizeSet)
        return m_size;
    return m_content ? m_content->contentSizeForViewInPopover() : Size(320, 480);
}

void PopoverController::setPopoverContentSize(Size size, bool)
{
    // From here on this size wins over the content's own, also after the content is replaced.
    m_size = size;
    m_sizeSet = true;
    if (m_visible)
        layout();
}

void PopoverController::setPassthroughViews(const std::vector<View*>& views)
{
    m_passthrough.clear();
    for (View* v : views)
        if (v)
            m_passthrough.emplace_back(v);
}

std::vector<View*> PopoverController::passthroughViews() const
{
    std::vector<View*> out;
    // Views destroyed since they were set have turned null and are left out.
    for (auto& v : m_passthrough)
        if (v)
            out.push_back(v.data());
    return out;
}

View* PopoverController::popoverView() const
{
    return m_box.data();
}

bool PopoverController::isPassthroughPoint(Point screenPoint) const
{
    for (auto& v : m_passthrough) {
        if (!v || !v->window() || v->isHidden())
            continue;
        // Converting to no view gives window coordinates; the window's origin then makes them
        // screen ones. A view at (10, 20) in a window at (100, 0) is tested at (110, 20).
        const Rect inWindow = v->convertRectToView(v->bounds(), nullptr);
        const Rect w = v->window()->frame();
        if (inWindow.offsetBy(w.x(), w.y()).contains(screenPoint))
            return true;
    }
    return false;
}

void PopoverController::presentPopoverFromRect(const Rect& rect, View* inView, unsigned arrowDirections, bool animated)
{
    if (!m_content)
        return;
    // Without a view the rectangle is taken as screen coordinates already.
    Rect anchor = inView ? inView->convertRectToView(rect, nullptr) : rect;
    if (inView && inView->window()) {
        const Rect w = inView->window()->frame();
        anchor = anchor.offsetBy(w.x(), w.y());
    }
    m_anchor = anchor;
    // No direction at all counts as any.
    m_allowed = arrowDirections ? arrowDirections : PopoverArrowDirectionAny;
    // Already open: the box only moves to the new anchor, with no second window and no further
    // appearance calls.
    if (m_visible) {
        layout();
        return;
    }
    // One level below alerts, so that an alert still covers the popover.
    m_window = new OverlayWindow(WindowLevelAlert - 1);
    // Added before the box, so it lies behind and gets only the touches the box does not cover.
    m_window->addSubview(new PopoverBackdrop(m_window->bounds(), this));
    // The size is a placeholder until layout() below sets the real frame.
    auto* box = new PopoverBox(Rect(0, 0, 10, 10));
    box->setBackgroundColor(QColor());
    m_box = box;
    m_window->addSubview(box);
    m_visible = true;
    ViewController* content = m_content.data();
    content->beginAppearanceTransition(true, animated);
    box->addSubview(content->view());
    layout();
    m_window->showAbove();
    if (animated && View::areAnimationsEnabled()) {
        View::performWithoutAnimation([box] { box->setAlpha(0); });
        // The content may be destroyed before the fade ends, and its appearance transition
        // finishes only then.
        QPointer<ViewController> guard(content);
        View::animate(0.2, [box] { box->setAlpha(1); }, [guard](bool) {
            if (guard)
                guard->endAppearanceTransition();
        });
    } else {
        content->endAppearanceTransition();
    }
}

void PopoverController::layout()
{
    auto* box = static_cast<PopoverBox*>(m_box.data());
    if (!box)
        return;
    const Rect area = Screen::mainScreen()->applicationFrame().insetBy(5, 5);
    Size s = popoverContentSize();
    // Keeps the body within the area, with height to spare for an arrow. The clamps below rely on
    // it, as std::clamp needs its lower bound not above its upper. In an area 310 wide the content
    // gets at most 294, making a body of 310.
    s.width = std::min(s.width, area.width() - 2 * kBorder);
    s.height = std::min(s.height, area.height() - 2 * kBorder - kArrowSize);
    const double bw = s.width + 2 * kBorder;
    const double bh = s.height + 2 * kBorder;
    const Rect a = m_anchor;
    auto clampX = [&](double x) { return std::clamp(x, area.minX(), area.maxX() - bw); };
    auto clampY = [&](double y) { return std::clamp(y, area.minY(), area.maxY() - bh); };
    struct Option {
        unsigned dir;
        Rect body;
    };
    // Listed by preference: below the anchor, above it, to its right, to its left. The direction
    // is the arrow's, so Up means a body below: an anchor ending at y 100 puts its top at 113.
    const Option options[] = {
        {PopoverArrowDirectionUp, Rect(clampX(a.midX() - bw / 2), a.maxY() + kArrowSize, bw, bh)},
        {PopoverArrowDirectionDown, Rect(clampX(a.midX() - bw / 2), a.minY() - kArrowSize - bh, bw, bh)},
        {PopoverArrowDirectionLeft, Rect(a.maxX() + kArrowSize, clampY(a.midY() - bh / 2), bw, bh)},
        {PopoverArrowDirectionRight, Rect(a.minX() - kArrowSize - bw, clampY(a.midY() - bh / 2), bw, bh)},
    };
    const Option* chosen = nullptr;
    for (const Option& o : options)
        if ((m_allowed & o.dir) && area.contains(o.body)) {
            chosen = &o;
            break;
        }
    Rect body;
    if (chosen) {
        body = chosen->body;
        m_arrow = chosen->dir;
    } else {
        // Nowhere fits whole: the first allowed side, kept on screen.
        for (const Option& o : options)
            if (m_allowed & o.dir) {
                // Moved back into the area even if the body then covers part of the anchor.
                body = Rect(std::clamp(o.body.x(), area.minX(), std::max(area.minX(), area.maxX() - bw)),
                            std::clamp(o.body.y(), area.minY(), std::max(area.minY(), area.maxY() - bh)), bw, bh);
                m_arrow = o.dir;
                break;
            }
    }
    // The box spans the body and the arrow.
    Rect frame = body;
    Point tip;
    switch (m_arrow) {
    case PopoverArrowDirectionUp:
        frame = Rect(body.x(), body.y() - kArrowSize, bw, bh + kArrowSize);
        // The tip follows the anchor's middle but stays 20 points from the body's ends: for a body
        // from 200 to 400 and a middle at 205 it sits at 220.
        tip = Point(std::clamp(a.midX(), body.minX() + 20, body.maxX() - 20), body.y() - kArrowSize);
        break;
    case PopoverArrowDirectionDown:
        frame = Rect(body.x(), body.y(), bw, bh + kArrowSize);
        tip = Point(std::clamp(a.midX(), body.minX() + 20, body.maxX() - 20), body.maxY() + kArrowSize);
        break;
    case PopoverArrowDirectionLeft:
        frame = Rect(body.x() - kArrowSize, body.y(), bw + kArrowSize, bh);
        tip = Point(body.x() - kArrowSize, std::clamp(a.midY(), body.minY() + 20, body.maxY() - 20));
        break;
    default:
        frame = Rect(body.x(), body.y(), bw + kArrowSize, bh);
        tip = Point(body.maxX() + kArrowSize, std::clamp(a.midY(), body.minY() + 20, body.maxY() - 20));
        break;
    }
    // Keeps the move out of any animation the caller has under way.
    View::performWithoutAnimation([&] { box->setFrame(frame); });
    // From screen to box coordinates. With an Up arrow and a body at y 113 the frame starts at
    // 100, so the body is at 13 and the tip at 0.
    box->body = body.offsetBy(-frame.x(), -frame.y());
    box->tip = Point(tip.x - frame.x(), tip.y - frame.y());
    box->arrow = m_arrow;
    if (m_content && m_content->isViewLoaded())
        m_content->view()->setFrame(box->body.insetBy(kBorder, kBorder));
    box->setNeedsDisplay();
}

void PopoverController::outsideTouched()
{
    // The delegate may delete the popover in either the question or the dismissal, so it is
    // checked after each.
    QPointer<PopoverController> self(this);
    if (PopoverControllerDelegate* d = delegate())
        if (!d->popoverControllerShouldDismissPopover(this))
            return;
    if (!self)
        return;
    dismissPopoverAnimated(true);
    // The delegate is fetched again, as it may have changed or gone during the dismissal.
    if (self)
        if (PopoverControllerDelegate* d = delegate())
            d->popoverControllerDidDismissPopover(this);
}

void PopoverController::dismissPopoverAnimated(bool)
{
    if (!m_visible)
        return;
    // Cleared before the appearance calls, so a dismissal made from inside them returns at once.
    m_visible = false;
    m_arrow = PopoverArrowDirectionUnknown;
    ViewController* content = m_content.data();
    if (content) {
        content->beginAppearanceTransition(false, false);
        // The view is removed only while it is still in this box; it may have been moved elsewhere
        // since.
        if (content->isViewLoaded() && m_box && content->view()->superview() == m_box)
            content->view()->removeFromSuperview();
        content->endAppearanceTransition();
    }
    if (m_window) {
        m_window->setHidden(true);
        // Deleted later because the touch that led here may still be in the hands of the window's
        // backdrop.
        m_window->deleteLater();
        m_window = nullptr;
    }
}

} // namespace platform::ui
