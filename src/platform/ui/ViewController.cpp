/*
 * Runs the life of a page: it builds its view on first request, lets it go again, links
 * controllers into parent, child and presenter chains, and tells them when they come and go.
 * Appearance is a state per controller, moved by a begin and an end call that pass from a
 * controller to the children whose views lie inside its own. Presenting and dismissing put a view
 * into the window or take it out, wrapped in those two calls, and finish in a `done` step shared
 * by the animated and the immediate path. Hooks and callbacks may delete controllers, so guarded
 * pointers are checked after many of them.
 */
#include "platform/ui/ViewController.h"

#include "platform/ui/Application.h"
#include "platform/ui/Logging.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace platform::ui {

ViewRecord::ViewRecord(ViewController* owner) : m_owner(owner)
{
    // The owner's list holds plain pointers, so a record has to take itself out again when it
    // dies. A record that is a member of a derived controller dies before the base class's list
    // does.
    if (owner)
        owner->m_viewRecords.push_back(this);
}

ViewRecord::~ViewRecord()
{
    // An owner still there drops it from its list; one gone first has none.
    if (ViewController* owner = m_owner.data()) {
        auto& records = owner->m_viewRecords;
        records.erase(std::remove(records.begin(), records.end(), this), records.end());
    }
}

ViewController::ViewController()
{
    // The callback captures this controller, so the registration must not outlive it; the token is
    // kept for that.
    m_memoryWarningToken = NotificationCenter::defaultCenter().addObserver(
        UIApplicationDidReceiveMemoryWarningNotification, nullptr,
        [this](const Notification&) { didReceiveMemoryWarning(); });
}

// The order matters: the callback goes first, then the links other controllers hold to this one,
// and the view last.
ViewController::~ViewController()
{
    m_memoryWarningToken.reset();
    // The presenter's link is cleared only if it still names this controller, since it may be
    // presenting another by now.
    if (m_presenting && m_presenting->m_presented == this)
        m_presenting->m_presented = nullptr;
    if (m_dimmingView)
        delete m_dimmingView.data();
    // The owned controller's destructor reaches back through its presenter link, so it is
    // destroyed while this object's members still stand.
    m_ownedPresented.reset();
    if (m_parent) {
        auto& list = m_parent->m_children;
        list.erase(std::remove(list.begin(), list.end(), this), list.end());
    }
    if (m_view) {
        // The link is cut before the delete, so that the dying view no longer leads to a
        // controller that is half destroyed.
        m_view->setViewController(nullptr);
        delete m_view.data();
    }
}

// ---------------------------------------------------------------- the view

View* ViewController::view()
{
    // Loading sets the view before viewDidLoad runs, so that hook may call view() freely. An
    // override of loadView must not call it before setView: the view is still null there and
    // loading would start over.
    if (!m_view) {
        loadView();
        if (!m_view)
            setView(new View(Screen::mainScreen()->applicationFrame()));
        viewDidLoad();
    }
    return m_view.data();
}

bool ViewController::isViewLoaded() const
{
    return bool(m_view);
}

// Takes ownership of the new view and deletes the old one with its subviews. Null just lets the
// view go; no load or unload hook is called from here.
void ViewController::setView(View* view)
{
    if (m_view == view)
        return;
    if (m_view) {
        View* old = m_view.data();
        old->setViewController(nullptr);
        // Cleared before the delete, so that isViewLoaded() is already false while the old view is
        // being destroyed.
        m_view = nullptr;
        delete old;
    }
    m_view = view;
    if (view)
        view->setViewController(this);
}

void ViewController::loadView()
{
    auto* v = new View(Screen::mainScreen()->applicationFrame());
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    setView(v);
}

namespace {
// The controllers whose views lie inside `view` (not its own), deepest first.
void controllersInside(const View* view, std::vector<QPointer<ViewController>>& found)
{
    for (View* sub : view->subviews()) {
        // Going down before recording gives the order: for a view holding B, which holds C, the
        // list is C, B.
        controllersInside(sub, found);
        if (ViewController* c = sub->viewController())
            found.emplace_back(c);
    }
}
} // namespace

void ViewController::unloadView()
{
    if (!m_view)
        return;
    // The views of other controllers inside this one's (the page a
    // navigation stack shows, a page's parts) go with it: those controllers
    // unload theirs first, deepest first, so that each is told and builds
    // its view anew when it is asked for again, rather than finding it gone.
    std::vector<QPointer<ViewController>> inside;
    controllersInside(m_view.data(), inside);
    for (const QPointer<ViewController>& c : inside)
        if (c && c != this)
            c->unloadView();
    // The hooks of the inner controllers have run by now and may have let this view go too, so it
    // is checked again.
    if (!m_view)
        return;
    viewWillUnload();
    setView(nullptr);
    // Runs after the view is deleted but before the records are reset, so an override can still
    // read what they held.
    viewDidUnload();
    // What the controller recorded of the view went with it: the view made
    // again is built as at first, not taken as showing what it showed.
    for (ViewRecord* record : std::vector<ViewRecord*>(m_viewRecords))
        record->forget();
    qCDebug(lcUi).noquote() << "let its view go:" << metaObject()->className();
}

void ViewController::didReceiveMemoryWarning()
{
    // A view inside another one is left alone even off screen; it goes when the controller around
    // it unloads and collects the controllers inside.
    if (m_view && !m_view->window() && !m_view->superview())
        unloadView();
}

void ViewController::setTitle(const QString& title)
{
    m_title = title;
    // The item is made on first request and copies the title then, so without an item it is enough
    // to store the title.
    if (m_navigationItem)
        m_navigationItem->setTitle(title);
}

NavigationItem* ViewController::navigationItem()
{
    if (!m_navigationItem) {
        m_navigationItem = std::make_unique<NavigationItem>();
        m_navigationItem->setTitle(m_title);
    }
    return m_navigationItem.get();
}

NavigationController* ViewController::navigationController() const
{
    // The search starts at the parent, so a navigation controller asked for its own gets the one
    // around it, or null.
    for (ViewController* p = m_parent.data(); p; p = p->m_parent.data())
        if (auto* nav = qobject_cast<NavigationController*>(p))
            return nav;
    return nullptr;
}

bool ViewController::shouldAutorotateToInterfaceOrientation(InterfaceOrientation orientation) const
{
    return orientation == InterfaceOrientation::LandscapeLeft || orientation == InterfaceOrientation::LandscapeRight;
}

Responder* ViewController::nextResponder() const
{
    // Events climb the view tree first. The presenter, and after it the parent, serve a controller
    // whose view is not loaded or has no superview.
    if (m_view && m_view->superview())
        return m_view->superview();
    if (m_presenting)
        return m_presenting.data();
    return m_parent.data();
}

// ---------------------------------------------------------------- containment

std::vector<ViewController*> ViewController::childViewControllers() const
{
    std::vector<ViewController*> out;
    for (auto& c : m_children)
        if (c)
            out.push_back(c.data());
    return out;
}

void ViewController::addChildViewController(ViewController* child)
{
    if (!child || child == this || child->m_parent == this)
        return;
    // Leaving the old parent first keeps a controller in one list of children at a time, and frees
    // its QObject parent if that was the old one.
    child->removeFromParentViewController();
    child->willMoveToParentViewController(this);
    m_children.emplace_back(child);
    child->m_parent = this;
    // A child that already has another QObject parent keeps that owner; otherwise this controller
    // will delete it.
    if (!child->parent())
        child->setParent(this);
}

void ViewController::removeFromParentViewController()
{
    ViewController* old = m_parent.data();
    if (!old)
        return;
    auto& list = old->m_children;
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
    m_parent = nullptr;
    // If the old parent owned the child, nobody does from here on: the caller has to keep,
    // re-parent or delete it.
    if (parent() == old)
        setParent(nullptr);
    didMoveToParentViewController(nullptr);
}

// Children with no view loaded, or with a view outside this one's, are skipped, so passing on an
// appearance does not load views.
std::vector<ViewController*> ViewController::appearanceChildren() const
{
    std::vector<ViewController*> out;
    if (!m_view)
        return out;
    for (auto& c : m_children)
        if (c && c->m_view && c->m_view->isDescendantOfView(m_view))
            out.push_back(c.data());
    return out;
}

// ---------------------------------------------------------------- appearance

void ViewController::beginAppearanceTransition(bool appearing, bool animated)
{
    QPointer<ViewController> self(this);
    if (appearing) {
        // A repeated begin is dropped, but one in the opposite direction is taken midway. After
        // begin(false), begin(true) and two ends, the first end reports viewDidAppear and the
        // second finds nothing pending.
        if (m_appearance == Appearance::Appearing || m_appearance == Appearance::Appeared)
            return;
        // Loads the view first, so viewDidLoad comes before viewWillAppear.
        view();
        m_appearance = Appearance::Appearing;
        m_appearAnimated = animated;
        viewWillAppear(animated);
    } else {
        if (m_appearance == Appearance::Disappeared || m_appearance == Appearance::Disappearing)
            return;
        m_appearance = Appearance::Disappearing;
        m_appearAnimated = animated;
        viewWillDisappear(animated);
    }
    // The hook just called may have deleted this controller.
    if (!self)
        return;
    for (ViewController* c : appearanceChildren())
        c->beginAppearanceTransition(appearing, animated);
}

void ViewController::endAppearanceTransition()
{
    QPointer<ViewController> self(this);
    if (m_appearance == Appearance::Appearing) {
        // The state changes before the hook, so an end call made from inside the hook finds
        // nothing left to do.
        m_appearance = Appearance::Appeared;
        // Which page came, for anyone reading the log (and the journeys
        // that follow the client from outside).
        qCDebug(lcUi).noquote() << "appeared" << metaObject()->className();
        viewDidAppear(m_appearAnimated);
    } else if (m_appearance == Appearance::Disappearing) {
        m_appearance = Appearance::Disappeared;
        viewDidDisappear(m_appearAnimated);
    } else {
        return;
    }
    if (!self)
        return;
    NotificationCenter::defaultCenter().post(QString::fromLatin1(m_appearance == Appearance::Appeared
                                                                     ? ViewControllerDidAppearNotification
                                                                     : ViewControllerDidDisappearNotification),
                                             this);
    if (!self)
        return;
    // Held as guarded pointers, since one child's hooks may delete another before its turn.
    std::vector<QPointer<ViewController>> children;
    for (ViewController* c : appearanceChildren())
        children.emplace_back(c);
    if (m_appearance == Appearance::Disappeared) {
        // Children that left the view while it disappeared still hear of it.
        for (auto& c : m_children)
            if (c && c->m_appearance == Appearance::Disappearing
                && std::find(children.begin(), children.end(), c) == children.end())
                children.push_back(c);
    }
    for (auto& c : children)
        if (c)
            c->endAppearanceTransition();
}

// For changes that are done when `between` returns; an animated change calls begin and end itself,
// the latter on completion.
void ViewController::runAppearance(bool appearing, bool animated, const std::function<void()>& between)
{
    beginAppearanceTransition(appearing, animated);
    if (between)
        between();
    endAppearanceTransition();
}

// ---------------------------------------------------------------- presentation

Rect ViewController::presentationFrame(ModalPresentationStyle style, const Rect& wb, bool fullScreenLayout)
{
    const double bar = Application::shared().isStatusBarHidden() ? 0 : Screen::kStatusBarHeight;
    // With window bounds of 1024 by 768 and a bar of 20, `app` is 1024 by 748 at y 20. A form
    // sheet then stands at x (1024 - 540) / 2 = 242 and y 20 + (748 - 620) / 2 = 84, a page sheet
    // at x 128 and y 20.
    const Rect app(wb.x(), wb.y() + bar, wb.width(), wb.height() - bar);
    switch (style) {
    case ModalPresentationStyle::PageSheet:
        return Rect(app.x() + (app.width() - 768) / 2, app.y(), 768, app.height());
    case ModalPresentationStyle::FormSheet:
        return Rect(app.x() + (app.width() - 540) / 2, app.y() + (app.height() - 620) / 2, 540, 620);
    case ModalPresentationStyle::FullScreen:
    case ModalPresentationStyle::CurrentContext:
        break;
    }
    return fullScreenLayout ? wb : app;
}

namespace {
ViewController* topAncestor(ViewController* c)
{
    while (c->parentViewController())
        c = c->parentViewController();
    return c;
}

// A covering style makes the presenter's side disappear and come back; the sheets leave it showing
// behind a dimming view and send it no appearance calls.
bool coversPresenter(ModalPresentationStyle style)
{
    return style == ModalPresentationStyle::FullScreen || style == ModalPresentationStyle::CurrentContext;
}
} // namespace

void ViewController::presentViewController(std::unique_ptr<ViewController> controller, bool animated,
                                           std::function<void()> completion)
{
    ViewController* c = controller.get();
    // When refused, `controller` is destroyed on return and the completion is not called.
    if (!c || m_presented)
        return;
    m_ownedPresented = std::move(controller);
    presentViewController(c, animated, std::move(completion));
}

void ViewController::presentViewController(ViewController* vc, bool animated, std::function<void()> completion)
{
    if (!vc || vc == this || m_presented || vc->m_presenting)
        return;
    // isViewLoaded() is asked first so that looking for the window does not load the presenter's
    // view.
    Window* w = isViewLoaded() ? view()->window() : nullptr;
    if (!w)
        w = Window::keyWindow();
    if (!w) {
        // Only a controller handed over for ownership is dropped here; a caller of the plain
        // pointer form keeps its own.
        if (m_ownedPresented.get() == vc)
            m_ownedPresented.reset();
        return;
    }
    // Linked before the view loads, so viewDidLoad can already see the presenter.
    m_presented = vc;
    vc->m_presenting = this;
    vc->m_beingPresented = true;
    const ModalPresentationStyle style = vc->m_presentationStyle;
    const Rect target = presentationFrame(style, w->bounds(), vc->wantsFullScreenLayout());
    if (!coversPresenter(style)) {
        auto* dim = new View(w->bounds());
        dim->setBackgroundColor(QColor(0, 0, 0, 102));
        dim->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
        // Added before the presented view, so it lies behind the sheet and above what was there.
        w->addSubview(dim);
        vc->m_dimmingView = dim;
    }
    View* v = vc->view();
    v->setFrame(target);
    w->addSubview(v);
    // The outermost container is told, not just this page, because the whole of it is covered; it
    // passes the call down to its children.
    ViewController* host = topAncestor(this);
    const bool covers = coversPresenter(style);
    vc->beginAppearanceTransition(true, animated);
    if (covers)
        host->beginAppearanceTransition(false, animated);
    QPointer<ViewController> guardVc(vc);
    QPointer<ViewController> guardHost(host);
    auto done = [guardVc, guardHost, covers, completion = std::move(completion)](bool) {
        if (guardVc) {
            guardVc->m_beingPresented = false;
            guardVc->endAppearanceTransition();
        }
        if (covers && guardHost)
            guardHost->endAppearanceTransition();
        if (completion)
            completion();
    };
    if (animated && View::areAnimationsEnabled()) {
        Rect start = target;
        // Starts just below the window: with bounds 768 high, a view bound for y 20 slides up from
        // y 768.
        start.origin.y = w->bounds().maxY();
        // The starting place must be set at once; inside a caller's animation block it would
        // itself be animated.
        View::performWithoutAnimation([&] { v->setFrame(start); });
        if (vc->m_dimmingView)
            View::performWithoutAnimation([&] { vc->m_dimmingView->setAlpha(0); });
        QPointer<View> dim = vc->m_dimmingView;
        QPointer<View> guardView(v);
        View::animate(kTransitionDuration, [&] {
            v->setFrame(target);
            if (dim)
                dim->setAlpha(1);
        }, done);
    } else {
        // Without animation everything, the completion included, has run before this method
        // returns.
        done(true);
    }
}

void ViewController::dismissViewControllerAnimated(bool animated, std::function<void()> completion)
{
    dismissPresented(animated, std::move(completion));
}

// Takes the presented controller down and puts it up again at once, so its frame is worked out
// anew from its style and the window. Anything it was presenting itself is dismissed and does not
// return.
void ViewController::presentAgain()
{
    ViewController* vc = m_presented.data();
    if (!vc || vc->m_beingDismissed || vc->m_beingPresented)
        return;
    // Ownership is taken out first, because the dismissal schedules an owned controller for
    // deletion.
    std::unique_ptr<ViewController> owned;
    if (m_ownedPresented.get() == vc)
        owned = std::move(m_ownedPresented);
    dismissPresented(false, {});
    if (owned)
        presentViewController(std::move(owned), false);
    else
        presentViewController(vc, false);
}

void ViewController::dismissPresented(bool animated, std::function<void()> completion)
{
    if (!m_presented) {
        // Asked of the presented controller (or a child of it): its presenter dismisses it.
        for (ViewController* c = this; c; c = c->m_parent.data()) {
            // The presenter link sits on the controller that was presented. For a page inside a
            // presented navigation controller, the page has none, its parent has, and that
            // presenter does the dismissing.
            if (c->m_presenting) {
                c->m_presenting->dismissPresented(animated, std::move(completion));
                return;
            }
        }
        return;
    }
    ViewController* vc = m_presented.data();
    // A second request during a running dismissal is dropped together with its completion.
    if (vc->m_beingDismissed)
        return;
    // What `vc` presents hangs in the window, not in its view, so it must be taken down
    // separately, and first.
    if (vc->m_presented)
        vc->dismissPresented(false, {});
    vc->m_beingDismissed = true;
    const bool covers = coversPresenter(vc->m_presentationStyle);
    ViewController* host = topAncestor(this);
    vc->beginAppearanceTransition(false, animated);
    if (covers)
        host->beginAppearanceTransition(true, animated);
    QPointer<ViewController> self(this);
    QPointer<ViewController> guardVc(vc);
    QPointer<ViewController> guardHost(host);
    auto done = [self, guardVc, guardHost, covers, completion = std::move(completion)](bool) {
        if (guardVc) {
            // The view is taken out but not deleted: it stays with its controller, which can be
            // presented again with it.
            if (guardVc->m_view)
                guardVc->m_view->removeFromSuperview();
            if (guardVc->m_dimmingView)
                guardVc->m_dimmingView->deleteLater();
            guardVc->m_dimmingView = nullptr;
            // The presenter link and the dismissing mark are still set here, so viewDidDisappear
            // can find its presenter and another dismissal asked for there is ignored.
            guardVc->endAppearanceTransition();
            guardVc->m_beingDismissed = false;
            guardVc->m_presenting = nullptr;
        }
        if (covers && guardHost)
            guardHost->endAppearanceTransition();
        if (self) {
            self->m_presented = nullptr;
            if (self->m_ownedPresented && self->m_ownedPresented.get() == guardVc.data())
                // The controller may be inside one of its own calls: let that finish first.
                self->m_ownedPresented.release()->deleteLater();
        }
        // Called last, with the links cleared, so the completion can present another controller
        // right away.
        if (completion)
            completion();
    };
    // A view that is not in a window has nothing to slide out of, so the closing step runs
    // directly.
    if (animated && View::areAnimationsEnabled() && vc->m_view && vc->m_view->window()) {
        View* v = vc->m_view.data();
        QPointer<View> dim = vc->m_dimmingView;
        const double bottom = v->window()->bounds().maxY();
        View::animate(kTransitionDuration, [&] {
            Rect f = v->frame();
            f.origin.y = bottom;
            v->setFrame(f);
            if (dim)
                dim->setAlpha(0);
        }, done);
    } else {
        done(true);
    }
}

} // namespace platform::ui
