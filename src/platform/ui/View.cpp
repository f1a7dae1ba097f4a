/*
 * Implements the tree of views: geometry, hierarchy, layout, painting, hit testing, coordinate
 * conversion and gestures. A view's place is held as bounds, centre and transform, and the frame
 * is derived from them. Setters change these model values and mark the screen; layoutIfNeeded
 * later runs the pending layouts from the top down, and renderTree places a view in its superview
 * before its content is drawn. Painting reads the presentation values, while hit testing and point
 * conversion read the model values. A view deletes the subviews it still holds, and since
 * callbacks may delete views too, several methods guard themselves with QPointer.
 */
#include "platform/ui/View.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/ViewInternals.h"
#include "platform/ui/Window.h"

#include <QPainter>
#include <QPainterPath>
#include <QRegion>

#include <algorithm>
#include <cmath>
#include <optional>
#include <typeinfo>
#include <unordered_map>
#include <utility>

namespace platform::ui {

View::View(const Rect& frame)
{
    // The bounds start at origin (0, 0); the frame's position goes into the centre alone.
    m_bounds = Rect(0, 0, frame.size.width, frame.size.height);
    m_center = frame.isNull() ? Point() : frame.center();
}

View::~View()
{
    // The place is marked while the view is still linked to its superview. By now the subclass
    // parts are gone, so virtual calls made from here reach View's own versions.
    if (m_superview)
        requestRedraw();
    AnimationState::removeAll(this, true);
    if (isFirstResponder())
        resignFirstResponder();
    // Children first, while this view is still whole, one at a time: a
    // child's owner may delete or take away a later sibling meanwhile (a
    // controller's view held by another child), which then leaves this
    // list as it goes and is not deleted twice.
    while (!m_subviews.empty()) {
        // The child is unlinked from both sides before the delete, so its destructor neither marks
        // the screen nor searches this list.
        View* s = m_subviews.front();
        m_subviews.erase(m_subviews.begin());
        s->m_superview = nullptr;
        delete s;
    }
    // A view deleted directly takes itself out of its superview's list, so no dangling pointer
    // stays there. The willRemoveSubview and didMoveToSuperview callbacks are not sent on this
    // path.
    if (m_superview) {
        auto& list = m_superview->m_subviews;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
        m_superview = nullptr;
    }
}

// ---------------------------------------------------------------- geometry

Rect View::frame() const
{
    // The rectangle is laid around (0, 0) so that the transform acts about the view's centre, then
    // moved to that centre. Bounds of 100 x 40 with the centre at (60, 30) give the frame (10, 10,
    // 100, 40). The origin of the bounds plays no part.
    const Size s = m_bounds.size;
    Rect local(-s.width / 2, -s.height / 2, s.width, s.height);
    if (!m_transform.isIdentity())
        local = applyTransform(local, m_transform);
    return local.offsetBy(m_center.x, m_center.y);
}

void View::setFrame(const Rect& f)
{
    if (f.isNull())
        return;
    // A negative width or height is turned into a positive one first. The frame is then split into
    // a centre and a size; the origin of the bounds is kept, so a scrolled view stays scrolled.
    const Rect r = f.standardized();
    setCenter(r.center());
    Rect b = m_bounds;
    b.size = r.size;
    setBounds(b);
}

void View::setBounds(const Rect& b)
{
    if (b.isNull() || b == m_bounds)
        return;
    // The presentation value is handed over before m_bounds is overwritten; read afterwards it
    // could already reflect the new bounds.
    notePropertyChange(PropBounds, QVariant::fromValue(presentationBounds().toQt()));
    const Size old = m_bounds.size;
    // The screen is marked on both sides of the change: here for the place the view leaves, at the
    // end for the one it takes.
    requestRedraw();
    m_bounds = b;
    // A change of origin alone skips this block. The subviews are autoresized before the layout
    // requested below, so layoutSubviews finds their frames already adjusted and has the last
    // word.
    if (!(old == b.size)) {
        autoresizeSubviews(old);
        boundsSizeChanged(old);
        if (m_contentMode == ContentMode::Redraw)
            setNeedsDisplay();
    }
    setNeedsLayout();
    requestRedraw();
}

void View::setCenter(Point c)
{
    if (c == m_center)
        return;
    notePropertyChange(PropCenter, QVariant::fromValue(presentationCenter().toQt()));
    requestRedraw();
    m_center = c;
    requestRedraw();
}

void View::setTransform(const Transform& t)
{
    // There is no test for an equal value here, unlike in setCenter: each call notes a change and
    // marks the screen twice.
    notePropertyChange(PropTransform, QVariant::fromValue(presentationTransform()));
    requestRedraw();
    m_transform = t;
    requestRedraw();
}

void View::setOrigin(Point origin)
{
    Rect f = frame();
    f.origin = origin;
    setFrame(f);
}

void View::setSize(Size size)
{
    Rect f = frame();
    f.size = size;
    setFrame(f);
}

void View::autoresizeSubviews(Size old)
{
    // Shares a change of size among the flexible margins and sizes of each subview, one axis at a
    // time. It needs the old size, because the right and bottom margins are measured against it,
    // and m_bounds must already hold the new one.
    if (!m_autoresizesSubviews)
        return;
    const Size now = m_bounds.size;
    const double dw = now.width - old.width;
    const double dh = now.height - old.height;
    for (View* s : m_subviews) {
        const unsigned mask = s->m_autoresizingMask;
        if (mask == AutoresizingNone)
            continue;
        Rect f = s->frame();
        auto distribute = [](double delta, double total, bool flexA, double a, bool flexB, double b,
                             bool flexC, double c, double& outA, double& outB) {
            Q_UNUSED(total);
            // Share the change among the flexible parts in proportion to their size,
            // or equally when they are all zero.
            double sum = (flexA ? a : 0) + (flexB ? b : 0) + (flexC ? c : 0);
            // Counts the flexible parts. With none, both outputs stay 0 and the subview keeps its
            // distance from the left or top edge.
            int n = int(flexA) + int(flexB) + int(flexC);
            outA = 0;
            outB = 0;
            if (n == 0)
                return;
            // Take a width going from 100 to 140 and a subview with left margin 20, width 60 and
            // right margin 20. With all three flexible the sum is 100, so the left margin grows by
            // 8 and the width by 24. The remaining 8 falls to the right margin, which needs no
            // output because it follows from the other two.
            if (sum > 0) {
                if (flexA)
                    outA = delta * a / sum;
                if (flexB)
                    outB = delta * b / sum;
            } else {
                // With all flexible parts at zero there is no proportion to keep: a change of 30
                // over three parts gives 10 to each.
                if (flexA)
                    outA = delta / n;
                if (flexB)
                    outB = delta / n;
            }
        };
        if (dw != 0) {
            double dLeft = 0;
            double dWidth = 0;
            distribute(dw, old.width, mask & AutoresizingFlexibleLeftMargin, f.origin.x,
                       mask & AutoresizingFlexibleWidth, f.size.width,
                       mask & AutoresizingFlexibleRightMargin, old.width - f.maxX(), dLeft, dWidth);
            f.origin.x += dLeft;
            f.size.width += dWidth;
        }
        if (dh != 0) {
            double dTop = 0;
            double dHeight = 0;
            distribute(dh, old.height, mask & AutoresizingFlexibleTopMargin, f.origin.y,
                       mask & AutoresizingFlexibleHeight, f.size.height,
                       mask & AutoresizingFlexibleBottomMargin, old.height - f.maxY(), dTop, dHeight);
            f.origin.y += dTop;
            f.size.height += dHeight;
        }
        // setFrame runs setBounds on the subview, so a changed size carries on to its own subviews
        // in the same way.
        s->setFrame(f);
    }
}

// ---------------------------------------------------------------- hierarchy

Window* View::window() const
{
    // The window is not stored but found by climbing to the root. The cast gives null when the
    // root is not a Window, which is the case for a detached tree.
    const View* v = this;
    while (v->m_superview)
        v = v->m_superview;
    return qobject_cast<Window*>(const_cast<View*>(v));
}

void View::propagateWindow(Window* oldWindow, Window* newWindow, bool before)
{
    // Tells a whole subtree about a change of window, each view ahead of its subviews. Callers run
    // it twice, with `before` true while the old links stand and false once the new ones do. A
    // move within one window sends nothing.
    if (oldWindow == newWindow)
        return;
    if (before) {
        willMoveToWindow(newWindow);
    } else {
        // A view that leaves for no window gives up first responder before it hears of the move.
        if (!newWindow && isFirstResponder())
            resignFirstResponder();
        didMoveToWindow();
    }
    // The loop runs over a copy, since the callbacks may add or remove subviews and so invalidate
    // iterators into m_subviews.
    const auto subs = m_subviews;
    for (View* s : subs)
        if (s)
            s->propagateWindow(oldWindow, newWindow, before);
}

void View::attachTo(View* superview, int index)
{
    // The common path of addSubview and insertSubview, for new views and for ones already here.
    // Callers must have ruled out null and cycles. Both windows are looked up before any link
    // changes, because window() follows m_superview.
    QPointer<View> guard(this);
    Window* oldWindow = window();
    Window* newWindow = superview->window();
    if (m_superview != superview)
        willMoveToSuperview(superview);
    propagateWindow(oldWindow, newWindow, true);
    if (m_superview) {
        auto& list = m_superview->m_subviews;
        // Moving within the same superview is a change of order: the willRemoveSubview,
        // didMoveToSuperview and didAddSubview callbacks are skipped.
        if (m_superview != superview)
            m_superview->willRemoveSubview(this);
        // Marks the old place while the view still hangs in the old tree.
        requestRedraw();
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    const bool moved = m_superview != superview;
    m_superview = superview;
    auto& list = superview->m_subviews;
    // Clamped after the removal above, which may have shortened this very list; an index that is
    // too large puts the view in front.
    index = std::clamp(index, 0, int(list.size()));
    list.insert(list.begin() + index, this);
    // The QObject parent follows the superview, so Qt's ownership and the view tree agree.
    if (parent() != superview)
        setParent(superview);
    if (moved)
        didMoveToSuperview();
    // didMoveToSuperview may have deleted this view; its members must not be touched after that.
    if (!guard)
        return;
    propagateWindow(oldWindow, newWindow, false);
    if (moved)
        superview->didAddSubview(this);
    // A view adding subviews in its own layout pass needs no second pass
    // (nor the paint of all of it that a pass asks for).
    if (!superview->m_inLayout)
        superview->setNeedsLayout();
    setNeedsLayout();
    requestRedraw();
}

void View::addSubview(View* view)
{
    // The last test keeps the tree free of cycles: a view cannot be added to itself or to one of
    // its descendants.
    if (!view || view == this || isDescendantOfView(view))
        return;
    int index = int(m_subviews.size());
    // attachTo takes the view out before inserting it, so the last index is one lower for a view
    // already here. Adding A to [A, B, C] asks for index 2 and gives [B, C, A].
    if (view->m_superview == this)
        index -= 1;
    view->attachTo(this, index);
}

void View::insertSubview(View* view, int index)
{
    if (!view || view == this || isDescendantOfView(view))
        return;
    if (view->m_superview == this) {
        auto it = std::find(m_subviews.begin(), m_subviews.end(), view);
        // The index counts positions in the list as the caller sees it, with the view still in it.
        // Inserting A at 2 in [A, B, C] becomes 1 after A is taken out and gives [B, A, C].
        if (int(it - m_subviews.begin()) < index)
            index -= 1;
    }
    view->attachTo(this, index);
}

void View::insertNextTo(View* view, View* sibling, int offset)
{
    // Without a usable sibling the view goes to the front.
    if (!sibling || sibling->m_superview != this || view == sibling) {
        addSubview(view);
        return;
    }
    if (view && view->m_superview == this) {
        // Already here: only the order changes.
        auto& l = m_subviews;
        // The sibling is looked up after the erase because its position may have shifted. Putting
        // A above B in [A, B, C] leaves [B, C], finds B at 0 and inserts at 1, giving [B, A, C].
        // Neither callbacks nor a layout follow.
        l.erase(std::remove(l.begin(), l.end(), view), l.end());
        l.insert(std::find(l.begin(), l.end(), sibling) + offset, view);
        view->requestRedraw();
        return;
    }
    const int index = int(std::find(m_subviews.begin(), m_subviews.end(), sibling) - m_subviews.begin());
    insertSubview(view, index + offset);
}

void View::insertSubviewBelow(View* view, View* sibling)
{
    // Subviews are drawn from the first to the last, so the place just before the sibling in the
    // list lies beneath it.
    insertNextTo(view, sibling, 0);
}

void View::insertSubviewAbove(View* view, View* sibling)
{
    insertNextTo(view, sibling, 1);
}

void View::bringSubviewToFront(View* view)
{
    // The superview test comes before back(): a view that is a child here proves that the list is
    // not empty.
    if (!view || view->m_superview != this || m_subviews.back() == view)
        return;
    auto& l = m_subviews;
    l.erase(std::remove(l.begin(), l.end(), view), l.end());
    l.push_back(view);
    view->requestRedraw();
}

void View::sendSubviewToBack(View* view)
{
    if (!view || view->m_superview != this)
        return;
    auto& l = m_subviews;
    l.erase(std::remove(l.begin(), l.end(), view), l.end());
    l.insert(l.begin(), view);
    view->requestRedraw();
}

void View::exchangeSubviews(int a, int b)
{
    const int n = int(m_subviews.size());
    // An index out of range leaves the order alone. Equal indices swap a view with itself and
    // merely mark it.
    if (a < 0 || b < 0 || a >= n || b >= n)
        return;
    std::swap(m_subviews[size_t(a)], m_subviews[size_t(b)]);
    m_subviews[size_t(a)]->requestRedraw();
    m_subviews[size_t(b)]->requestRedraw();
}

void View::removeFromSuperview()
{
    if (!m_superview)
        return;
    // The order mirrors attachTo: the `will` callbacks and the redraw mark come while the view is
    // still linked, the `did` callbacks once it is detached. The guard covers a didMoveToSuperview
    // that deletes the view.
    QPointer<View> guard(this);
    View* old = m_superview;
    Window* oldWindow = window();
    willMoveToSuperview(nullptr);
    propagateWindow(oldWindow, nullptr, true);
    old->willRemoveSubview(this);
    requestRedraw();
    auto& l = old->m_subviews;
    l.erase(std::remove(l.begin(), l.end(), this), l.end());
    m_superview = nullptr;
    // A QObject parent other than the old superview is left in place.
    if (parent() == old)
        setParent(nullptr);
    didMoveToSuperview();
    if (guard)
        propagateWindow(oldWindow, nullptr, false);
}

std::unique_ptr<View> View::takeFromSuperview()
{
    removeFromSuperview();
    // Any remaining QObject parent is dropped too, so that the returned unique_ptr is the one
    // owner.
    setParent(nullptr);
    return std::unique_ptr<View>(this);
}

void View::removeAndDelete()
{
    removeFromSuperview();
    delete this;
}

bool View::isDescendantOfView(const View* view) const
{
    // A view counts as its own descendant, which endEditing relies on when the view itself is
    // being edited.
    for (const View* v = this; v; v = v->m_superview)
        if (v == view)
            return true;
    return false;
}

View* View::viewWithTag(int tag) const
{
    // Searches depth first, this view before its subviews; with duplicate tags the first one met
    // in that order wins.
    if (m_tag == tag)
        return const_cast<View*>(this);
    for (View* s : m_subviews)
        if (View* found = s->viewWithTag(tag))
            return found;
    return nullptr;
}

// ---------------------------------------------------------------- appearance

void View::setHidden(bool hidden)
{
    if (m_hidden == hidden)
        return;
    m_hidden = hidden;
    // A hidden view does not keep the keyboard focus. This looks at the view itself; a first
    // responder among its subviews is left as it is.
    if (hidden && (isFirstResponder()))
        resignFirstResponder();
    requestRedraw();
}

void View::setAlpha(double alpha)
{
    alpha = std::clamp(alpha, 0.0, 1.0);
    // The change is noted before m_alpha is assigned, from the presentation value, as the geometry
    // setters do.
    notePropertyChange(PropAlpha, presentationAlpha());
    m_alpha = alpha;
    requestRedraw();
}

void View::setBackgroundColor(const QColor& color)
{
    notePropertyChange(PropBackground, presentationBackgroundColor());
    m_backgroundColor = color;
    requestRedraw();
}

void View::setClipsToBounds(bool clips)
{
    // A scroll view always clips its content to its bounds: what lies
    // outside them is scrolled away and would be drawn over its neighbours.
    m_clipsToBounds = clips || qobject_cast<const ScrollView*>(this);
    requestRedraw();
}

void View::setContentMode(ContentMode mode)
{
    m_contentMode = mode;
    requestRedraw();
}

void View::setCornerRadius(double radius)
{
    m_cornerRadius = radius;
    requestRedraw();
}

void View::setBorder(double width, const QColor& color)
{
    m_borderWidth = width;
    m_borderColor = color;
    requestRedraw();
}

// ---------------------------------------------------------------- layout and drawing

void View::setNeedsLayout()
{
    // A full request cancels the scroll-only mark, so the coming pass ends with a redraw of the
    // view.
    m_needsLayout = true;
    m_layoutOnlyScrolled = false;
    requestScreenLayout(this);
}

void View::setNeedsLayoutAfterScroll()
{
    // Worked out before setNeedsLayout, which overwrites both flags. A pending full layout must
    // stay full: with m_needsLayout true and m_layoutOnlyScrolled false the result is false, and
    // the redraw is not lost.
    const bool onlyScrolled = !m_needsLayout || m_layoutOnlyScrolled;
    setNeedsLayout();
    m_layoutOnlyScrolled = onlyScrolled;
}

void View::moveBoundsOrigin(Point origin)
{
    if (origin == m_bounds.origin)
        return;
    // Moves the content without the two redraw marks of setBounds. The layout it asks for is
    // scroll-only, so layoutIfNeeded adds no redraw for it either, and the caller has to see to
    // the screen.
    notePropertyChange(PropBounds, QVariant::fromValue(presentationBounds().toQt()));
    m_bounds.origin = origin;
    setNeedsLayoutAfterScroll();
}

void View::layoutIfNeeded()
{
    QPointer<View> guard(this);
    // m_inLayout stops a nested call from starting a second pass on this view; its subviews are
    // still visited below.
    if (m_needsLayout && !m_inLayout) {
        // The flag is cleared before the pass, so a setNeedsLayout made during it survives and is
        // served by a later call.
        m_needsLayout = false;
        const bool onlyScrolled = std::exchange(m_layoutOnlyScrolled, false);
        m_inLayout = true;
        // A controller's root view lets its controller join the layout pass.
        QPointer<ViewController> controller = viewController();
        if (controller)
            controller->viewWillLayoutSubviews();
        // The controller's callback or the layout itself may delete this view, so the guard is
        // tested before members are used again.
        if (!guard)
            return;
        layoutSubviews();
        if (controller)
            controller->viewDidLayoutSubviews();
        if (!guard)
            return;
        m_inLayout = false;
        // What a view draws may follow its layout without a change of
        // geometry; content that only moved was marked (or moved) already.
        if (!onlyScrolled)
            requestRedraw();
    }
    const auto subs = m_subviews;
    // Laying out one subview can delete or move another. A deleted one reads null here, and one
    // that has moved elsewhere fails the superview test; both are skipped.
    std::vector<QPointer<View>> guarded(subs.begin(), subs.end());
    for (auto& s : guarded)
        if (s && s->m_superview == this)
            s->layoutIfNeeded();
}

Size View::sizeThatFits(Size) const
{
    // Ignores the offered size and answers the current one, so by default sizeToFit keeps the
    // size.
    return m_bounds.size;
}

void View::sizeToFit()
{
    const Size s = sizeThatFits(m_bounds.size);
    // The frame's origin stays and the centre moves: (10, 10, 100, 40) fitted to 60 x 20 takes the
    // centre from (60, 30) to (40, 20).
    Rect f = frame();
    f.size = s;
    setFrame(f);
}

void View::setNeedsDisplay()
{
    requestRedraw();
}

void View::requestRedraw()
{
    requestScreenUpdate(this);
}

View::OwnDrawing View::backgroundDrawing() const
{
    // Sorts what the view paints under its subviews. The order of the tests matters: a hook or a
    // border counts even without a background, while rounded corners count only once there is a
    // visible colour to round.
    if (m_drawHook || m_borderWidth > 0)
        return OwnDrawing::Other;
    const QColor bg = presentationBackgroundColor();
    if (!bg.isValid() || bg.alpha() == 0)
        return OwnDrawing::Nothing;
    if (m_cornerRadius > 0)
        return OwnDrawing::Other;
    return bg.alpha() == 255 ? OwnDrawing::OneOpaqueColour : OwnDrawing::OneColour;
}

View::OwnDrawing View::ownDrawing() const
{
    // A subclass may draw in drawRect: only a plain view is known to draw
    // its background alone.
    return typeid(*this) == typeid(View) ? backgroundDrawing() : OwnDrawing::Other;
}

void View::drawRect(QPainter& painter, const Rect& rect)
{
    if (m_drawHook)
        m_drawHook(painter, rect);
}

void View::drawBackgroundAndBorder(QPainter& painter)
{
    // Fills the background alone. The border is stroked in render after the subviews, so that they
    // do not cover it.
    const QColor bg = presentationBackgroundColor();
    const Rect b = presentationBounds();
    if (bg.isValid() && bg.alpha() > 0) {
        if (m_cornerRadius > 0) {
            QPainterPath path;
            path.addRoundedRect(b.toQt(), m_cornerRadius, m_cornerRadius);
            painter.fillPath(path, bg);
        } else {
            painter.fillRect(b.toQt(), bg);
        }
    }
}

namespace {
// Whether a rounded clip of the bounds cuts nothing more than a plain one
// within the region being painted: its edges lie on whole device pixels
// and the region reaches none of its corners. A plain clip keeps the
// raster engine on its direct paths (see ScreenSurface::paintEvent).
bool roundedClipIsPlainWithin(const QPainter& painter, const Rect& b, double radius)
{
    const QRegion* dirty = paintRegionOf(painter);
    const QTransform m = painter.transform();
    // Beyond a scale, the transform turns, shears or projects, and the bounds are no longer an
    // upright rectangle on the device.
    if (!dirty || m.type() > QTransform::TxScale)
        return false;
    const QRectF device = m.mapRect(b.toQt());
    const auto whole = [](double v) { return std::abs(v - std::round(v)) < 1e-6; };
    if (!whole(device.left()) || !whole(device.top()) || !whole(device.right()) || !whole(device.bottom()))
        return false;
    // Each corner square is rounded out to whole pixels and widened by the paint margin, which
    // errs towards keeping the rounded clip.
    for (const Rect& corner : roundedClipCorners(b, radius)) {
        const QRect square = m.mapRect(corner.toQt()).toAlignedRect();
        if (dirty->intersects(square.adjusted(-kPaintMargin, -kPaintMargin, kPaintMargin, kPaintMargin)))
            return false;
    }
    return true;
}
} // namespace

namespace {
// On a screen painting only what changed: the bounding rectangle of the
// region being painted in the painter's coordinates (a view's bounds), with
// the margin of what is drawn just outside bounds and a pixel more; none
// when the whole is painted or the painter turns the drawing.
std::optional<QRectF> paintedPieceHere(const QPainter& painter)
{
    const QRegion* dirty = paintRegionOf(painter);
    const QTransform m = painter.transform();
    // An empty result makes render visit all its visible subviews, so it is the answer whenever
    // the piece cannot be mapped back simply.
    if (!dirty || m.type() > QTransform::TxScale || !m.isInvertible())
        return std::nullopt;
    const int margin = kPaintMargin + 1;
    return m.inverted().mapRect(QRectF(dirty->boundingRect().adjusted(-margin, -margin, margin, margin)));
}

// Whether two rectangles meet, edges and empty ones included.
bool meets(const QRectF& a, const QRectF& b)
{
    // QRectF::intersects answers false for an empty rectangle; this test keeps a subview of zero
    // size, whose drawing may still reach outside it.
    return a.left() <= b.right() && b.left() <= a.right() && a.top() <= b.bottom() && b.top() <= a.bottom();
}
} // namespace

void View::render(QPainter& painter)
{
    // Paints in the view's own bounds coordinates, which the caller has set up. From bottom to top
    // come background, drawRect, subviews, overlay and border, all within the clip if there is
    // one. The inner save and restore pairs keep painter changes made in drawRect and drawOverlay
    // from leaking into what follows.
    painter.save();
    const Rect b = presentationBounds();
    if (m_clipsToBounds) {
        if (m_cornerRadius > 0 && !roundedClipIsPlainWithin(painter, b, m_cornerRadius)) {
            QPainterPath path;
            path.addRoundedRect(b.toQt(), m_cornerRadius, m_cornerRadius);
            painter.setClipPath(path, Qt::IntersectClip);
        } else {
            painter.setClipRect(b.toQt(), Qt::IntersectClip);
        }
    }
    drawBackgroundAndBorder(painter);
    painter.save();
    drawRect(painter, b);
    painter.restore();
    // The piece being painted is brought into this view's coordinates once,
    // and a subview is looked at only when its painted rectangle meets it:
    // a small piece does not walk every view of the screen.
    const std::optional<QRectF> piece = paintedPieceHere(painter);
    for (View* s : m_subviews)
        if (!s->m_hidden && (!piece || meets(*piece, paintedRectInSuperview(s).toQt())))
            s->renderTree(painter);
    painter.save();
    drawOverlay(painter, b);
    painter.restore();
    if (m_borderWidth > 0 && m_borderColor.isValid()) {
        QPen pen(m_borderColor, m_borderWidth);
        painter.setPen(pen);
        painter.setBrush(Qt::NoBrush);
        // A pen is centred on its path, so the path is moved in by half the width: a border of 2
        // on a width of 100 runs from 1 to 99 and inks 0 to 2 and 98 to 100.
        const QRectF r = b.toQt().adjusted(m_borderWidth / 2, m_borderWidth / 2, -m_borderWidth / 2,
                                           -m_borderWidth / 2);
        if (m_cornerRadius > 0)
            painter.drawRoundedRect(r, m_cornerRadius, m_cornerRadius);
        else
            painter.drawRect(r);
    }
    painter.restore();
}

void View::renderTree(QPainter& painter)
{
    const double a = presentationAlpha();
    if (m_hidden || a <= 0.0)
        return;
    // On a screen painting only what changed, a view that reaches nowhere
    // into the marked region is not drawn.
    if (const QRegion* dirty = paintRegionOf(painter)) {
        // A margin for what is drawn just outside the bounds (antialiased
        // edges, a text shadow).
        const QRect area = painter.transform()
                               .mapRect(paintedRectInSuperview(this).toQt())
                               .toAlignedRect()
                               .adjusted(-kPaintMargin, -kPaintMargin, kPaintMargin, kPaintMargin);
        if (!dirty->intersects(area))
            return;
        // What this paint covers of the view's place is its drawn place until
        // a change of the view marks it.
        DrawnPlace::note(this, painter, area & dirty->boundingRect());
    }
    painter.save();
    const Rect b = presentationBounds();
    const Point c = presentationCenter();
    // Painter calls apply to points in reverse order: the middle of the bounds goes to (0, 0), the
    // transform acts there, then the centre is added. With bounds (0, 100, 200, 400) and centre
    // (100, 200), the point (0, 100) becomes (-100, -200) and lands at (0, 0).
    painter.translate(c.x, c.y);
    const Transform t = presentationTransform();
    if (!t.isIdentity())
        painter.setTransform(t, true);
    painter.translate(-b.size.width / 2 - b.origin.x, -b.size.height / 2 - b.origin.y);
    // Multiplied with the inherited opacity, so 0.5 inside 0.5 draws at 0.25.
    painter.setOpacity(painter.opacity() * a);
    renderContentOrTransition(painter);
    painter.restore();
}

Rect boundsRectToSuperview(const View* view, const Rect& rect)
{
    // Follows the same steps as renderTree with the same presentation values. The two must stay in
    // step, or the regions marked and tested would not match what is drawn.
    const Rect b = view->presentationBounds();
    const Point c = view->presentationCenter();
    Rect r = rect.offsetBy(-b.origin.x - b.size.width / 2, -b.origin.y - b.size.height / 2);
    const Transform t = view->presentationTransform();
    if (!t.isIdentity())
        r = applyTransform(r, t);
    return r.offsetBy(c.x, c.y);
}

namespace {
// The painted rectangles worked out in the paint pass running now.
std::unordered_map<const View*, Rect>* g_paintPassRects = nullptr;

Rect computePaintedRectInSuperview(const View* view);
} // namespace

// Only the outermost pass creates the table and deletes it; nested passes share it.
PaintPass::PaintPass() : m_outermost(!g_paintPassRects)
{
    if (m_outermost)
        g_paintPassRects = new std::unordered_map<const View*, Rect>();
}

PaintPass::~PaintPass()
{
    if (!m_outermost)
        return;
    delete g_paintPassRects;
    g_paintPassRects = nullptr;
}

std::array<Rect, 4> roundedClipCorners(const Rect& b, double radius)
{
    // The extra pixel takes in the antialiased edge, and half the side keeps the squares from
    // overlapping. Radius 8 gives squares of 9 on bounds of 100 x 50, but of 5 on 10 x 10.
    const double r = std::min({radius + 1, b.width() / 2, b.height() / 2});
    return {Rect(b.x(), b.y(), r, r), Rect(b.maxX() - r, b.y(), r, r), Rect(b.x(), b.maxY() - r, r, r),
            Rect(b.maxX() - r, b.maxY() - r, r, r)};
}

Rect paintedRectInSuperview(const View* view)
{
    // Working out one rectangle walks the subtree of a view that does not clip. Without the table,
    // painting would repeat that walk at each level of the tree.
    if (!g_paintPassRects)
        return computePaintedRectInSuperview(view);
    const auto kept = g_paintPassRects->find(view);
    if (kept != g_paintPassRects->end())
        return kept->second;
    const Rect r = computePaintedRectInSuperview(view);
    g_paintPassRects->emplace(view, r);
    return r;
}

namespace {
Rect computePaintedRectInSuperview(const View* view)
{
    Rect r = view->presentationBounds();
    // While an animation changes the bounds, a view that draws itself in
    // bounds() (most do, and their autoresized subviews stand in the new
    // ones) draws in the model bounds, laid where the presentation puts the
    // view: its place holds both. A view that clips draws in the
    // presentation's alone.
    if (!view->clipsToBounds() && view->hasRunningAnimations())
        r = r.united(view->bounds());
    if (!view->clipsToBounds()) {
        for (const View* s : view->subviews()) {
            if (s->isHidden())
                continue;
            // Recurses through the caching function, so a subview's result is ready when that
            // subview is painted. Bounds of (0, 0, 100, 50) with a subview painted at (80, 40, 40,
            // 40) give (0, 0, 120, 80).
            const Rect sub = paintedRectInSuperview(s);
            if (!sub.isEmpty())
                r = r.united(sub);
        }
    }
    return boundsRectToSuperview(view, r);
}
} // namespace

Rect paintedRectOnScreen(const View* view)
{
    return superviewRectOnScreen(view, paintedRectInSuperview(view));
}

Rect boundsRectOnScreen(const View* view, const Rect& rect)
{
    Rect r = boundsRectToSuperview(view, rect);
    // The view's own clip is applied here because superviewRectOnScreen starts clipping at the
    // superview.
    if (view->clipsToBounds())
        r = r.intersected(boundsRectToSuperview(view, view->presentationBounds()));
    return superviewRectOnScreen(view, r);
}

Rect superviewRectOnScreen(const View* view, Rect r)
{
    // At the top of each round r is in v's bounds coordinates, so the clip must come before the
    // mapping to v's superview. The root is mapped as well, and an empty rectangle ends the climb.
    for (const View* v = view->superview(); v && !r.isEmpty(); v = v->superview()) {
        if (v->clipsToBounds())
            r = r.intersected(v->presentationBounds());
        if (!r.isNull())
            r = boundsRectToSuperview(v, r);
    }
    return r;
}

QImage View::snapshot(double scale)
{
    layoutIfNeeded();
    const Size s = m_bounds.size;
    // Rounded up so that no part is cut: a width of 10.2 at scale 1.5 gives 16 pixels. A view
    // without size still gives an image of 1 x 1.
    QImage image(std::max(1, int(std::ceil(s.width * scale))), std::max(1, int(std::ceil(s.height * scale))),
                 QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    // Brings the origin of the bounds to the image's first pixel. As render is called directly,
    // the view's own centre, transform and alpha do not enter the picture.
    painter.translate(-m_bounds.origin.x, -m_bounds.origin.y);
    if (!m_hidden)
        render(painter);
    // The painter is ended before the image is returned, since it must not stay active on a device
    // handed to the caller.
    painter.end();
    return image;
}

// ---------------------------------------------------------------- hit testing

View* View::hitTest(Point point, const Event* event)
{
    if (m_hidden || !m_userInteractionEnabled || m_alpha < 0.01)
        return nullptr;
    // Subviews are not asked about a point outside this view, even where they reach beyond its
    // bounds and are drawn there.
    if (!pointInside(point, event))
        return nullptr;
    // Runs from the last subview to the first, so the one drawn on top gets the point. A subview
    // that declines lets the next one below it try.
    for (auto it = m_subviews.rbegin(); it != m_subviews.rend(); ++it) {
        View* s = *it;
        if (View* hit = s->hitTest(s->pointFromSuperview(point), event))
            return hit;
    }
    return this;
}

bool View::pointInside(Point point, const Event*) const
{
    return m_bounds.contains(point);
}

Point View::pointToSuperview(Point p) const
{
    // The point is taken relative to the middle of the bounds, where the transform acts. With
    // bounds (0, 100, 200, 400) and centre (100, 200), the point (10, 120) goes to (10, 20).
    const double lx = p.x - m_bounds.origin.x - m_bounds.size.width / 2;
    const double ly = p.y - m_bounds.origin.y - m_bounds.size.height / 2;
    QPointF q(lx, ly);
    if (!m_transform.isIdentity())
        q = m_transform.map(q);
    return Point(q.x() + m_center.x, q.y() + m_center.y);
}

Point View::pointFromSuperview(Point p) const
{
    // Undoes the steps of pointToSuperview in reverse. For a transform that cannot be inverted,
    // such as a scale of 0, Qt's inverted() gives the identity.
    QPointF q(p.x - m_center.x, p.y - m_center.y);
    if (!m_transform.isIdentity())
        q = m_transform.inverted().map(q);
    return Point(q.x() + m_bounds.origin.x + m_bounds.size.width / 2,
                 q.y() + m_bounds.origin.y + m_bounds.size.height / 2);
}

namespace {
const View* rootOf(const View* v)
{
    while (v->superview())
        v = v->superview();
    return v;
}
} // namespace

Point View::convertPointToView(Point point, const View* view) const
{
    Point p = point;
    const View* v = this;
    for (; v->m_superview; v = v->m_superview)
        p = v->pointToSuperview(p);
    // p is now in the root's coordinates.
    if (!view)
        return p;
    // v is the root here, so the nested call climbs no further and the mutual recursion ends.
    return view->convertPointFromView(p, v);
}

Point View::convertPointFromView(Point point, const View* view) const
{
    // Bring the point into this view's root coordinates.
    const View* myRoot = rootOf(this);
    Point p = point;
    if (view) {
        p = view->convertPointToView(point, nullptr);
        const View* otherRoot = rootOf(view);
        if (otherRoot != myRoot) {
            // Different windows: go through screen coordinates.
            p = otherRoot->pointToSuperview(p);
            p = myRoot->pointFromSuperview(p);
        }
    }
    // The climb yields the views from the bottom up, but the point must come down from the root,
    // so they are collected and walked in reverse. The root is left out, as p is already in its
    // coordinates. With a null view the point is taken to be in those coordinates from the start.
    std::vector<const View*> chain;
    for (const View* v = this; v->m_superview; v = v->m_superview)
        chain.push_back(v);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it)
        p = (*it)->pointFromSuperview(p);
    return p;
}

namespace {
// The bounding box of a rectangle's four corners after mapping each.
template <class Map>
Rect mapRectCorners(const Rect& rect, Map map)
{
    if (rect.isNull())
        return rect;
    const Rect r = rect.standardized();
    // All four corners are mapped because a turn can make any of them the outermost. A 10 x 10
    // square turned by 45 degrees gives a box about 14.14 wide, so converting back may yield a
    // larger rectangle than the first.
    const Point corners[4] = {map(r.origin), map(Point(r.maxX(), r.origin.y)), map(Point(r.origin.x, r.maxY())),
                              map(Point(r.maxX(), r.maxY()))};
    double x1 = corners[0].x, y1 = corners[0].y, x2 = x1, y2 = y1;
    for (const Point& p : corners) {
        x1 = std::min(x1, p.x);
        y1 = std::min(y1, p.y);
        x2 = std::max(x2, p.x);
        y2 = std::max(y2, p.y);
    }
    return Rect(x1, y1, x2 - x1, y2 - y1);
}
} // namespace

Rect View::convertRectToView(const Rect& rect, const View* view) const
{
    return mapRectCorners(rect, [&](Point p) { return convertPointToView(p, view); });
}

Rect View::convertRectFromView(const Rect& rect, const View* view) const
{
    return mapRectCorners(rect, [&](Point p) { return convertPointFromView(p, view); });
}

// ---------------------------------------------------------------- responder chain

Responder* View::nextResponder() const
{
    // A view that has a controller passes events to it ahead of the superview.
    if (m_viewController)
        return m_viewController.data();
    return m_superview;
}

ViewController* View::viewController() const
{
    return static_cast<ViewController*>(m_viewController.data());
}

void View::setViewController(ViewController* controller)
{
    m_viewController = controller;
}

bool View::endEditing(bool force)
{
    Responder* current = Responder::currentFirstResponder();
    auto* v = qobject_cast<View*>(current);
    // True also means that there was nothing to end: no first responder, one that is not a view,
    // or one outside this subtree. Force skips the question whether the view is willing, yet the
    // result is still that of resignFirstResponder.
    if (!v || !v->isDescendantOfView(this))
        return true;
    if (force || v->canResignFirstResponder())
        return v->resignFirstResponder();
    return false;
}

// ---------------------------------------------------------------- gestures

void View::addGestureRecognizer(GestureRecognizer* recognizer)
{
    if (!recognizer)
        return;
    // A recognizer belongs to one view at a time, so it leaves its former view before it joins
    // this one. Adding it twice to the same view changes nothing.
    if (recognizer->view() && recognizer->view() != this)
        recognizer->view()->removeGestureRecognizer(recognizer);
    for (auto& r : m_recognizers)
        if (r == recognizer)
            return;
    m_recognizers.emplace_back(recognizer);
    // As its QObject parent, the view deletes the recognizer along with itself unless it is
    // removed first.
    recognizer->setParent(this);
    recognizer->attachToView(this);
}

void View::removeGestureRecognizer(GestureRecognizer* recognizer)
{
    auto it = std::find(m_recognizers.begin(), m_recognizers.end(), recognizer);
    if (it == m_recognizers.end())
        return;
    m_recognizers.erase(it);
    recognizer->attachToView(nullptr);
    // After this the recognizer has no parent and its deletion is up to the caller. A parent other
    // than this view is kept.
    if (recognizer->parent() == this)
        recognizer->setParent(nullptr);
}

std::vector<GestureRecognizer*> View::gestureRecognizers() const
{
    std::vector<GestureRecognizer*> out;
    // Entries that read null are left out, so the result may be shorter than the stored list.
    for (auto& r : m_recognizers)
        if (r)
            out.push_back(r.data());
    return out;
}

void View::notePropertyChange(int property, const QVariant& from)
{
    AnimationState::noteChange(this, property, from);
}

} // namespace platform::ui
