/*
 * Keeps a stack of child view controllers and shows the top one's view in a container under the
 * bar. Before the view loads, stack changes move no views; viewDidLoad() then fills the bar and
 * places the top view. Afterwards push, pop and set follow one order: change the stack, sync the
 * bar, then call transition(), which swaps the views and releases the dropped controllers when it
 * ends. The stack holds weak pointers, so readers skip controllers that have been destroyed.
 */
#include "platform/ui/NavigationController.h"

#include "platform/ui/NavigationBar.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace platform::ui {

NavigationController::NavigationController(ViewController* root)
{
    if (root) {
        adopt(root);
        m_stack.emplace_back(root);
    }
}

NavigationController::~NavigationController() = default;

void NavigationController::adopt(ViewController* vc)
{
    addChildViewController(vc);
}

void NavigationController::setDelegate(NavigationControllerDelegate* delegate, QObject* guard)
{
    m_delegate.set(delegate, guard);
}

NavigationControllerDelegate* NavigationController::delegate() const
{
    return m_delegate.get();
}

std::vector<ViewController*> NavigationController::viewControllers() const
{
    std::vector<ViewController*> out;
    for (auto& c : m_stack)
        if (c)
            out.push_back(c.data());
    return out;
}

ViewController* NavigationController::topViewController() const
{
    for (auto it = m_stack.rbegin(); it != m_stack.rend(); ++it)
        if (*it)
            return it->data();
    return nullptr;
}

ViewController* NavigationController::visibleViewController() const
{
    ViewController* top = topViewController();
    if (presentedViewController())
        return presentedViewController();
    if (top && top->presentedViewController())
        return top->presentedViewController();
    return top;
}

NavigationBar* NavigationController::navigationBar()
{
    // The bar is made in loadView(), so asking for the view first gets it loaded.
    view();
    return m_bar;
}

Rect NavigationController::contentFrame() const
{
    const Rect b = m_container ? m_container->bounds() : Rect();
    return b;
}

void NavigationController::loadView()
{
    auto* root = new View(Screen::mainScreen()->applicationFrame());
    root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->setBackgroundColor(Qt::black);
    const Rect b = root->bounds();
    m_container = new View(Rect(0, NavigationBar::kHeight, b.width(), b.height() - NavigationBar::kHeight));
    m_container->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_container->setClipsToBounds(true);
    root->addSubview(m_container);
    m_bar = new NavigationBar(Rect(0, 0, b.width(), NavigationBar::kHeight));
    m_bar->setAutoresizingMask(AutoresizingFlexibleWidth);
    QPointer<NavigationController> self(this);
    m_bar->setBackAction([self] {
        if (self)
            self->popViewControllerAnimated(true);
    });
    root->addSubview(m_bar);
    setView(root);
    // Has to follow setView(), because it reads view(); it also applies a hidden state chosen
    // before loading.
    setNavigationBarHidden(m_barHidden, false);
}

void NavigationController::viewDidLoad()
{
    syncBar();
    if (ViewController* top = topViewController()) {
        View* v = top->view();
        v->setFrame(contentFrame());
        v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        m_container->addSubview(v);
    }
}

void NavigationController::syncBar()
{
    if (!m_bar)
        return;
    std::vector<NavigationItem*> items;
    for (ViewController* c : viewControllers())
        items.push_back(c->navigationItem());
    m_bar->setItems(items);
}

void NavigationController::setNavigationBarHidden(bool hidden, bool)
{
    m_barHidden = hidden;
    if (!m_bar)
        return;
    m_bar->setHidden(hidden);
    const Rect b = view()->bounds();
    // In a view 748 high the container starts at 44 and is 704 high, or fills all 748 from 0 when
    // the bar is hidden.
    const double top = hidden ? 0 : NavigationBar::kHeight;
    m_container->setFrame(Rect(0, top, b.width(), b.height() - top));
}

std::vector<ViewController*> NavigationController::appearanceChildren() const
{
    std::vector<ViewController*> out;
    if (ViewController* top = topViewController())
        if (top->isViewLoaded() && isViewLoaded())
            out.push_back(top);
    return out;
}

void NavigationController::pushViewController(ViewController* vc, bool animated)
{
    if (!vc || vc == this)
        return;
    for (auto& c : m_stack)
        if (c == vc)
            return;
    // Read before the stack changes, since afterwards the top is already vc.
    ViewController* from = topViewController();
    adopt(vc);
    m_stack.emplace_back(vc);
    syncBar();
    if (isViewLoaded())
        transition(from, vc, true, animated, {});
}

// The root stays: with fewer than two controllers nothing is popped. The returned controller may
// already be scheduled for deletion when no animation runs, so callers should not keep the pointer
// past the current event.
ViewController* NavigationController::popViewControllerAnimated(bool animated)
{
    const auto all = viewControllers();
    if (all.size() < 2)
        return nullptr;
    ViewController* from = all.back();
    m_stack.pop_back();
    syncBar();
    // Without a loaded view, two null controllers skip the view work and go straight to releasing
    // the popped one.
    if (isViewLoaded())
        transition(from, topViewController(), false, animated, {from});
    else
        transition(nullptr, nullptr, false, false, {from});
    return from;
}

std::vector<ViewController*> NavigationController::popToViewController(ViewController* target, bool animated)
{
    std::vector<ViewController*> popped;
    const auto all = viewControllers();
    auto it = std::find(all.begin(), all.end(), target);
    if (it == all.end() || target == all.back())
        return popped;
    ViewController* from = all.back();
    std::vector<QPointer<ViewController>> released;
    while (topViewController() != target) {
        // Inserting at the front keeps stack order: popping A, B, C, D to B returns C, D.
        popped.insert(popped.begin(), topViewController());
        released.emplace_back(topViewController());
        m_stack.pop_back();
    }
    syncBar();
    transition(isViewLoaded() ? from : nullptr, isViewLoaded() ? target : nullptr, false, animated, released);
    return popped;
}

std::vector<ViewController*> NavigationController::popToRootViewControllerAnimated(bool animated)
{
    const auto all = viewControllers();
    if (all.empty())
        return {};
    return popToViewController(all.front(), animated);
}

void NavigationController::setViewControllers(const std::vector<ViewController*>& controllers, bool animated)
{
    ViewController* from = topViewController();
    std::vector<QPointer<ViewController>> released;
    // Only controllers missing from the new list are released: going from A, B, C to A, D releases
    // B and C.
    for (ViewController* old : viewControllers())
        if (std::find(controllers.begin(), controllers.end(), old) == controllers.end())
            released.emplace_back(old);
    m_stack.clear();
    for (ViewController* c : controllers) {
        if (!c)
            continue;
        adopt(c);
        m_stack.emplace_back(c);
    }
    syncBar();
    ViewController* to = topViewController();
    // An unchanged top needs no view swap, but dropped controllers below it still have to be
    // released.
    if (isViewLoaded() && from != to)
        transition(from, to, true, animated, released);
    else
        transition(nullptr, nullptr, true, false, released);
}

// The finish lambda does the closing work for both kinds of change: at once when there is no
// target or no animation, otherwise when the animation completes. It holds weak pointers, because
// a controller can be destroyed while the animation runs.
void NavigationController::transition(ViewController* from, ViewController* to, bool pushing, bool animated,
                                      std::vector<QPointer<ViewController>> released)
{
    QPointer<NavigationController> self(this);
    QPointer<ViewController> guardFrom(from);
    QPointer<ViewController> guardTo(to);
    // Taken once and captured, so that each beginAppearanceTransition() below is matched by an end
    // call even if visibility changes meanwhile.
    const bool onScreen = isVisible();
    animated = animated && onScreen && View::areAnimationsEnabled();
    auto finish = [self, guardFrom, guardTo, onScreen, animated, released](bool) {
        if (!self)
            return;
        // Another push may have brought the outgoing controller back to the top during the
        // animation; its view must then stay.
        if (guardFrom && guardFrom != self->topViewController() && guardFrom->isViewLoaded()
            && guardFrom->view()->superview() == self->m_container)
            guardFrom->view()->removeFromSuperview();
        if (onScreen) {
            if (guardFrom)
                guardFrom->endAppearanceTransition();
            if (guardTo)
                guardTo->endAppearanceTransition();
        }
        self->m_transitioning = false;
        for (auto& r : released) {
            if (!r)
                continue;
            // A controller put back on the stack since the pop is kept.
            bool stillThere = false;
            for (auto& c : self->m_stack)
                if (c == r)
                    stillThere = true;
            if (stillThere)
                continue;
            // Read before the removal, which may clear the parent. Only a controller owned here is
            // deleted.
            const bool owned = r->parent() == self.data();
            r->removeFromParentViewController();
            if (owned)
                r->deleteLater();
        }
        if (guardTo)
            if (NavigationControllerDelegate* d = self->delegate())
                d->didShowViewController(self, guardTo, animated);
    };
    if (!to) {
        finish(true);
        return;
    }
    m_transitioning = true;
    if (NavigationControllerDelegate* d = delegate())
        d->willShowViewController(this, to, animated);
    // The delegate's code may have destroyed this controller.
    if (!self)
        return;
    View* toView = to->view();
    const Rect frame = contentFrame();
    toView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, animated);
        to->beginAppearanceTransition(true, animated);
    }
    if (!animated) {
        toView->setFrame(frame);
        m_container->addSubview(toView);
        finish(true);
        return;
    }
    View* fromView = from && from->isViewLoaded() ? from->view() : nullptr;
    const double w = frame.width();
    // Sets the starting place without animating it. With a width of 900, a push starts 900 to the
    // right and a pop 300 to the left.
    View::performWithoutAnimation([&] {
        toView->setFrame(frame.offsetBy(pushing ? w : -w / 3, 0));
    });
    // A pushed view slides in over the old one; a popped-to view goes beneath, so the outgoing one
    // uncovers it.
    if (pushing)
        m_container->addSubview(toView);
    else if (fromView)
        m_container->insertSubviewBelow(toView, fromView);
    else
        m_container->addSubview(toView);
    // The first block captures locals by reference, so it must run before this call returns; the
    // completion block may outlive the call and copies what it needs.
    View::animate(kTransitionDuration, 0, AnimationOptionCurveEaseInOut, [&] {
        toView->setFrame(frame);
        if (fromView)
            fromView->setFrame(frame.offsetBy(pushing ? -w / 3 : w, 0));
    }, [finish, fromView = QPointer<View>(fromView), frame](bool f) {
        // Undoes the slide, so the outgoing view is left at its normal frame.
        if (fromView)
            View::performWithoutAnimation([&] { fromView->setFrame(frame); });
        finish(f);
    });
}

} // namespace platform::ui
