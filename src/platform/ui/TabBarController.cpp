/*
 * Shows one of several pages in a container above a bar of buttons and swaps them as tabs are
 * tapped or the selection is set. Selection runs through show(), which swaps the views and sends
 * the appearance calls, and rebuildBar() then makes the buttons anew to match. When there are more
 * pages than the bar has room for, the last tab stands for the rest. A navigation controller among
 * those is shown by lending its stack to one shared More navigation controller, and the stack has
 * to go back before another is lent or the pages change.
 */
#include "platform/ui/TabBarController.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Screen.h"
#include "platform/ui/View.h"

namespace platform::ui {

TabBarController::TabBarController() = default;

TabBarController::~TabBarController()
{
    moveStackBackFromMore();
    releaseDetachedBar();
}

void TabBarController::releaseDetachedBar()
{
    // A bar taken out of the controller's view has no owner but this controller.
    if (m_bar && !m_bar->superview())
        delete m_bar.data();
}

std::vector<ViewController*> TabBarController::viewControllers() const
{
    std::vector<ViewController*> out;
    for (auto& p : m_pages)
        if (p)
            out.push_back(p.data());
    return out;
}

ViewController* TabBarController::selectedViewController() const
{
    if (m_selected < 0 || m_selected >= int(m_pages.size()))
        return nullptr;
    return m_pages[size_t(m_selected)].data();
}

void TabBarController::setViewControllers(const std::vector<ViewController*>& controllers, bool)
{
    // Stacks lent to the More navigation controller go home first.
    moveStackBackFromMore();
    ViewController* previous = selectedViewController();
    const bool onScreen = isVisible();
    // Pages that leave: off screen first, then out of the family (deleted when owned).
    for (ViewController* old : viewControllers()) {
        if (std::find(controllers.begin(), controllers.end(), old) != controllers.end())
            continue;
        // Only the page on show has a view to take down and appearance calls to get. Clearing
        // previous makes the first of the new pages the selected one below.
        if (old == previous) {
            if (onScreen)
                old->beginAppearanceTransition(false, false);
            if (old->isViewLoaded())
                old->view()->removeFromSuperview();
            if (onScreen)
                old->endAppearanceTransition();
            previous = nullptr;
        }
        // Read before the removal, which ends the parenthood it tests.
        const bool owned = old->parent() == this;
        old->removeFromParentViewController();
        if (owned)
            old->deleteLater();
    }
    m_pages.clear();
    for (ViewController* c : controllers) {
        if (!c)
            continue;
        addChildViewController(c);
        m_pages.emplace_back(c);
    }
    if (previous) {
        // The page shown stays shown, at its new place.
        const auto all = viewControllers();
        // With A, B, C and B shown, setting B, C moves the selection from 1 to 0 without a swap of
        // views.
        m_selected = int(std::find(all.begin(), all.end(), previous) - all.begin());
    } else {
        // The old index would now point into the new pages, and show() would take that page for
        // the one being left.
        m_selected = -1;
        if (!m_pages.empty())
            show(0);
    }
    rebuildBar();
}

void TabBarController::setSelectedViewController(ViewController* controller)
{
    const auto all = viewControllers();
    auto it = std::find(all.begin(), all.end(), controller);
    if (it != all.end())
        setSelectedIndex(int(it - all.begin()));
}

void TabBarController::setSelectedIndex(int index)
{
    if (index < 0 || index >= int(m_pages.size()) || index == m_selected)
        return;
    show(index);
    rebuildBar();
}

// The controller whose view stands for the page: the More navigation controller for a navigation
// controller in the More list, otherwise the page itself. Null for an index out of range, such as
// -1 for no selection.
ViewController* TabBarController::shownController(int index) const
{
    if (index < 0 || index >= int(m_pages.size()))
        return nullptr;
    ViewController* page = m_pages[size_t(index)].data();
    if (isInMoreList(index) && qobject_cast<NavigationController*>(page) && m_moreNavigation)
        return m_moreNavigation.data();
    return page;
}

void TabBarController::show(int index)
{
    // Looked up before m_selected changes, as the answer depends on it.
    ViewController* from = shownController(m_selected);
    const bool leavingMore = from && from == m_moreNavigation.data();
    // Has to come before the lookup of the new controller: lending the stack creates the More
    // navigation controller if need be, and shownController() answers with it only once it exists.
    if (isInMoreList(index))
        moveStackIntoMore(index);
    m_selected = index;
    ViewController* to = shownController(index);
    if (from == to)
        return;  // nothing, or from one page of the More list to another: only the stacks moved
    // Without a view there is nothing to swap; the index is kept and viewDidLoad() shows the page
    // later.
    if (!isViewLoaded() || !to) {
        if (leavingMore)
            moveStackBackFromMore();
        return;
    }
    const bool onScreen = isVisible();
    View* v = to->view();
    if (onScreen) {
        if (from)
            from->beginAppearanceTransition(false, false);
        to->beginAppearanceTransition(true, false);
    }
    if (from && from->isViewLoaded() && from->view()->superview() == m_container)
        from->view()->removeFromSuperview();
    v->setFrame(contentFrame());
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_container->addSubview(v);
    if (onScreen) {
        if (from)
            from->endAppearanceTransition();
        to->endAppearanceTransition();
    }
    // Only now, with More's view out of the container, does the lent stack go home, so the swap
    // runs with the stack still in place.
    if (leavingMore)
        moveStackBackFromMore();
}

NavigationController* TabBarController::moreNavigationController()
{
    if (!m_moreNavigation) {
        auto* list = new ViewController;
        list->setTitle(QStringLiteral("More"));
        // The list controller is the root of this stack and stays at its bottom; lent controllers
        // go above it.
        m_moreNavigation = new NavigationController(list);
        m_moreNavigation->setTitle(QStringLiteral("More"));
        addChildViewController(m_moreNavigation);
    }
    return m_moreNavigation.data();
}

bool TabBarController::isInMoreList(int index) const
{
    const int n = int(m_pages.size());
    // If kMaxVisibleTabs were 5, seven pages would put indices 4, 5 and 6 in the list, as the More
    // tab takes the fifth place; five pages would put none there.
    return n > kMaxVisibleTabs && index >= kMaxVisibleTabs - 1 && index < n;
}

std::vector<ViewController*> TabBarController::moreListViewControllers() const
{
    std::vector<ViewController*> out;
    for (int i = 0; i < int(m_pages.size()); ++i)
        if (isInMoreList(i) && m_pages[size_t(i)])
            out.push_back(m_pages[size_t(i)].data());
    return out;
}

// Detaches the controllers from their navigation controller without
// deleting them, so that another one can take them.
static std::vector<ViewController*> takeStack(NavigationController* nav, size_t from)
{
    auto all = nav->viewControllers();
    // The min keeps the iterators in range when the stack is shorter than from; nothing is taken
    // then.
    std::vector<ViewController*> taken(all.begin() + std::min(from, all.size()), all.end());
    std::vector<ViewController*> kept(all.begin(), all.begin() + std::min(from, all.size()));
    // Each one leaves its parent before nav gets the shorter stack, so it is no longer nav's child
    // when it drops out of it.
    for (ViewController* c : taken)
        c->removeFromParentViewController();
    nav->setViewControllers(kept);
    return taken;
}

// Lends the page's whole stack to More; a page that isn't a navigation controller, or whose stack
// is there already, is left alone. The index must be within m_pages, which show() ensures through
// isInMoreList().
void TabBarController::moveStackIntoMore(int index)
{
    auto* page = qobject_cast<NavigationController*>(m_pages[size_t(index)].data());
    if (!page || page == m_pageInMore)
        return;
    moveStackBackFromMore();
    NavigationController* more = moreNavigationController();
    auto stack = takeStack(page, 0);
    // A page's stack of A, B becomes list, A, B in More, and the page's own is empty until the
    // stack returns.
    std::vector<ViewController*> moreStack{more->viewControllers().front()};
    moreStack.insert(moreStack.end(), stack.begin(), stack.end());
    more->setViewControllers(moreStack);
    m_pageInMore = page;
}

// Does nothing when no stack is lent, so callers needn't check. The page gets the stack as it
// stands now: if B was popped from list, A, B, it gets A alone.
void TabBarController::moveStackBackFromMore()
{
    auto* page = qobject_cast<NavigationController*>(m_pageInMore.data());
    m_pageInMore = nullptr;
    if (!page || !m_moreNavigation)
        return;
    page->setViewControllers(takeStack(m_moreNavigation.data(), 1));
}

Rect TabBarController::contentFrame() const
{
    return m_container ? m_container->bounds() : Rect();
}

View* TabBarController::tabBar()
{
    // Loads the view if need be, since loadView() is what creates the bar.
    view();
    return m_bar.data();
}

void TabBarController::setTabBarHidden(bool hidden)
{
    // Kept even without a view; loadView() applies it at its end.
    m_tabBarHidden = hidden;
    if (!isViewLoaded())
        return;
    const Rect b = view()->bounds();
    m_bar->setHidden(hidden);
    m_container->setFrame(pageAreaFrame(b, hidden));
}

Rect TabBarController::pageAreaFrame(const Rect& bounds, bool barHidden) const
{
    // Were the bar 50 points high, bounds of 480 would leave the pages 430, or all 480 with the
    // bar hidden.
    return Rect(0, 0, bounds.width(), bounds.height() - (barHidden ? 0 : kTabBarHeight));
}

void TabBarController::loadView()
{
    auto* root = new View(Screen::mainScreen()->applicationFrame());
    root->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->setBackgroundColor(Qt::black);
    const Rect b = root->bounds();
    m_container = new View(pageAreaFrame(b, false));
    m_container->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    root->addSubview(m_container);
    // A bar left over from an earlier view would lose its last pointer when m_bar is set below.
    releaseDetachedBar();
    m_bar = new View(Rect(0, b.height() - kTabBarHeight, b.width(), kTabBarHeight));
    m_bar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleTopMargin);
    m_bar->setBackgroundColor(QColor(30, 30, 30));
    root->addSubview(m_bar);
    setView(root);
    // Comes after setView(), because without a loaded view it would only store the flag.
    setTabBarHidden(m_tabBarHidden);
}

void TabBarController::viewDidLoad()
{
    rebuildBar();
    if (m_selected >= 0) {
        const int index = m_selected;
        // A page selected before the view loaded has not been put in the container. With the index
        // left as it was, show() would find the same controller on both sides and return early.
        m_selected = -1;
        show(index);
    }
}

void TabBarController::rebuildBar()
{
    if (!m_bar)
        return;
    const auto subs = m_bar->subviews();
    for (View* s : subs)
        delete s;
    const int n = int(m_pages.size());
    if (n == 0)
        return;
    const int tabs = std::min(n, kMaxVisibleTabs);
    // A bar 320 wide with five tabs gives each 64, so the third starts at 128.
    const double w = m_bar->bounds().width() / tabs;
    QPointer<TabBarController> self(this);
    for (int i = 0; i < tabs; ++i) {
        const bool moreTab = n > kMaxVisibleTabs && i == tabs - 1;
        auto* b = new Button(Rect(i * w, 0, w, kTabBarHeight));
        b->setTag(i);
        b->setTitle(moreTab ? QStringLiteral("More") : (m_pages[size_t(i)] ? m_pages[size_t(i)]->title() : QString()));
        b->titleLabel()->setFont(fonts::boldSystemFont(12));
        b->setTitleColor(QColor(150, 150, 150));
        b->setTitleColor(Qt::white, ControlStateSelected);
        // The More tab is lit for whichever page of its list is selected.
        b->setSelected(moreTab ? isInMoreList(m_selected) : i == m_selected);
        b->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleLeftMargin
                               | AutoresizingFlexibleRightMargin);
        b->addTarget(this, [self, i](Control*, const Event*) {
            if (self)
                self->barTapped(i);
        }, ControlEventTouchUpInside);
        m_bar->addSubview(b);
    }
}

// A tap on More carries the index of the first page in its list, so that page is the one the
// delegate is asked about and the one selected. With no delegate each tap is allowed.
void TabBarController::barTapped(int index)
{
    if (index < 0 || index >= int(m_pages.size()))
        return;
    QPointer<TabBarController> self(this);
    ViewController* vc = m_pages[size_t(index)].data();
    if (TabBarControllerDelegate* d = delegate())
        if (!d->tabBarControllerShouldSelectViewController(this, vc))
            return;
    // The delegate may have destroyed this controller while it was being asked.
    if (!self)
        return;
    // Returns at once for the page already selected, yet the delegate is still told of the tap.
    setSelectedIndex(index);
    if (TabBarControllerDelegate* d = delegate())
        d->tabBarControllerDidSelectViewController(this, vc);
}

// At most one controller: the one whose view is on show, which is More's while it stands in for a
// page.
std::vector<ViewController*> TabBarController::appearanceChildren() const
{
    std::vector<ViewController*> out;
    if (ViewController* c = shownController(m_selected))
        if (c->isViewLoaded() && isViewLoaded())
            out.push_back(c);
    return out;
}

} // namespace platform::ui
