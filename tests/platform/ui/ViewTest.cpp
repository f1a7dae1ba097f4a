/*
 * Checks the view tree from the outside: order and search of subviews, hooks and ownership on
 * moving, resizing, coordinate conversion, hit testing, the responder chain and drawing. Tests
 * build small trees with plain frames, act on them and compare results that can be worked out by
 * hand; those that need a window use the fixture's. Views are made with new and handed to a
 * superview, so a test deletes one itself only after taking it out of the tree again.
 */
#include "UiTestSupport.h"

#include "platform/ui/Testing.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QStringList>

using namespace platform::ui;

using ViewTest = UiTest;

namespace {
// A view that records its hierarchy hooks.
class HookView : public View {
public:
    explicit HookView(QStringList* log, const Rect& f = Rect()) : View(f), m_log(log) {}
    // The hooks log whether they were given a target or null, so one list shows both the order of
    // calls and the direction of the move.
    void willMoveToSuperview(View* s) override { *m_log << (s ? "willMoveToSuperview" : "willMoveToNoSuperview"); }
    void didMoveToSuperview() override { *m_log << "didMoveToSuperview"; }
    void willMoveToWindow(Window* w) override { *m_log << (w ? "willMoveToWindow" : "willMoveToNoWindow"); }
    void didMoveToWindow() override { *m_log << "didMoveToWindow"; }
    void layoutSubviews() override { *m_log << "layoutSubviews"; }

private:
    // Borrowed from the test, so the list must outlive the view.
    QStringList* m_log;
};

// Lists the tags in the order of subviews(), back to front, so an expected list reads as the
// stacking order.
std::vector<int> tags(const View* v)
{
    std::vector<int> out;
    for (View* s : v->subviews())
        out.push_back(s->tag());
    return out;
}

// A view that deletes another view it owns when it goes, wherever that one lies.
class OwningView : public View {
public:
    explicit OwningView(View* owned) : m_owned(owned) {}
    ~OwningView() override { delete m_owned.data(); }

private:
    // Turns null if the other view is deleted first, which makes the delete in the destructor do
    // nothing instead of freeing it twice.
    QPointer<View> m_owned;
};

// The caller owns the view until it is added to a superview.
View* tagged(int tag, const Rect& f = Rect(0, 0, 10, 10))
{
    auto* v = new View(f);
    v->setTag(tag);
    return v;
}
} // namespace

TEST_F(ViewTest, SubviewsKeepTheirOrderThroughInsertBelowAboveAndBringToFront)
{
    View root(Rect(0, 0, 100, 100));
    View* a = tagged(1);
    View* b = tagged(2);
    View* c = tagged(3);
    root.addSubview(a);
    root.addSubview(b);
    root.insertSubview(c, 0);
    EXPECT_EQ(tags(&root), (std::vector<int>{3, 1, 2}));
    // A view already in the tree is moved, not added twice: from 3, 1, 2 the view 3 leaves its
    // place and lands after 2, giving 1, 2, 3.
    root.insertSubviewAbove(c, b);
    EXPECT_EQ(tags(&root), (std::vector<int>{1, 2, 3}));
    root.insertSubviewBelow(c, a);
    EXPECT_EQ(tags(&root), (std::vector<int>{3, 1, 2}));
    root.bringSubviewToFront(c);
    EXPECT_EQ(tags(&root), (std::vector<int>{1, 2, 3}));
    root.sendSubviewToBack(b);
    EXPECT_EQ(tags(&root), (std::vector<int>{2, 1, 3}));
    // Adding a subview again moves it to the front.
    root.addSubview(b);
    EXPECT_EQ(tags(&root), (std::vector<int>{1, 3, 2}));

    a->removeFromSuperview();
    EXPECT_EQ(a->superview(), nullptr);
    EXPECT_EQ(tags(&root), (std::vector<int>{3, 2}));
    delete a;

    // A view cannot become its own ancestor.
    b->addSubview(&root);
    // The view b is still inside root here, so accepting root as its subview would close a loop;
    // the call leaves root without a superview.
    EXPECT_EQ(root.superview(), nullptr);
}

TEST_F(ViewTest, ViewWithTagSearchesDepthFirstIncludingNegativeTagsAndItself)
{
    View root(Rect(0, 0, 100, 100));
    root.setTag(5);
    View* first = tagged(1);
    View* deep = tagged(-7);
    View* second = tagged(-7);
    first->addSubview(deep);
    root.addSubview(first);
    root.addSubview(second);
    EXPECT_EQ(root.viewWithTag(5), &root);
    EXPECT_EQ(root.viewWithTag(-7), deep);  // the first subview's subtree comes before the second subview
    EXPECT_EQ(root.viewWithTag(42), nullptr);
    EXPECT_EQ(second->viewWithTag(-7), second);
}

TEST_F(ViewTest, HooksRunWhenAViewMovesIntoAndOutOfTheWindow)
{
    QStringList log;
    auto* v = new HookView(&log, Rect(0, 0, 10, 10));
    window->addSubview(v);
    // Both "will" hooks come before both "did" hooks. Layout is not part of the move: it waits for
    // layoutIfNeeded below.
    EXPECT_EQ(log, QStringList({"willMoveToSuperview", "willMoveToWindow", "didMoveToSuperview", "didMoveToWindow"}));
    EXPECT_EQ(v->window(), window.get());
    log.clear();
    window->layoutIfNeeded();
    EXPECT_EQ(log, QStringList({"layoutSubviews"}));
    log.clear();
    v->removeFromSuperview();
    // The "did" hooks carry no argument and run on leaving as well, so a view must ask for its
    // superview or window to tell the two cases apart.
    EXPECT_EQ(log, QStringList({"willMoveToNoSuperview", "willMoveToNoWindow", "didMoveToSuperview", "didMoveToWindow"}));
    EXPECT_EQ(v->window(), nullptr);
    // Removal only detaches the view, so the test has to free it.
    delete v;
}

TEST_F(ViewTest, ATakenViewOutlivesItsOldSuperviewAndARemovedOneIsFreedWithItsSubviews)
{
    auto* parent = new View(Rect(0, 0, 100, 100));
    window->addSubview(parent);
    auto* kept = tagged(1);
    auto* dropped = tagged(2);
    auto* child = tagged(3);
    parent->addSubview(kept);
    parent->addSubview(dropped);
    dropped->addSubview(child);

    std::unique_ptr<View> taken = kept->takeFromSuperview();
    ASSERT_EQ(taken.get(), kept);
    EXPECT_EQ(kept->superview(), nullptr);
    // The QObject parent must be cleared too, or deleting the old superview would delete the taken
    // view with it.
    EXPECT_EQ(kept->parent(), nullptr);

    // These guards turn null on destruction, so the checks below never touch freed memory.
    QPointer<View> droppedGuard(dropped), childGuard(child);
    dropped->removeAndDelete();
    EXPECT_TRUE(droppedGuard.isNull());
    EXPECT_TRUE(childGuard.isNull());
    EXPECT_EQ(tags(parent), std::vector<int>());

    // The taken view lives on after its old superview is gone, and can be put back elsewhere.
    parent->removeAndDelete();
    EXPECT_EQ(taken->tag(), 1);
    // Ownership passes back to the tree through release(); kept still points to the same view and
    // stays usable.
    window->addSubview(taken.release());
    EXPECT_EQ(kept->window(), window.get());
}

// A page's header may own a panel shown beside the page in the same superview:
// freeing the superview frees the header's panel once, through its owner.
TEST_F(ViewTest, AChildWhoseOwnerDeletesALaterSiblingIsFreedOnceWithItsSuperview)
{
    // While the parent frees its subviews, the owner goes first and deletes the panel, a sibling
    // not yet reached. The parent must notice that the panel has gone, and still go on to free the
    // last one.
    auto* parent = new View(Rect(0, 0, 100, 100));
    auto* panel = tagged(2);
    auto* owner = new OwningView(panel);
    auto* last = tagged(3);
    parent->addSubview(owner);
    parent->addSubview(panel);
    parent->addSubview(last);
    QPointer<View> ownerGuard(owner), panelGuard(panel), lastGuard(last);
    delete parent;
    EXPECT_TRUE(ownerGuard.isNull());
    EXPECT_TRUE(panelGuard.isNull());
    EXPECT_TRUE(lastGuard.isNull());
}

TEST_F(ViewTest, AutoresizingMasksShareASizeChangeAmongTheFlexibleParts)
{
    View parent(Rect(0, 0, 200, 100));
    auto* fixed = new View(Rect(10, 10, 50, 20));
    auto* stretch = new View(Rect(10, 10, 180, 80));
    stretch->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    auto* pinnedRight = new View(Rect(150, 10, 40, 20));
    pinnedRight->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleBottomMargin);
    auto* centred = new View(Rect(50, 40, 100, 20));
    centred->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin);
    for (View* v : {fixed, stretch, pinnedRight, centred})
        parent.addSubview(v);
    // The parent grows by 100 across and 50 down. The stretching view takes it all (180 + 100, 80
    // + 50), the pinned one moves its left edge from 150 to 250, and the centred one splits the
    // 100 between its two margins, moving from 50 to 100. Without a mask, a frame stays as it is.
    parent.setFrame(Rect(0, 0, 300, 150));
    EXPECT_EQ(fixed->frame(), Rect(10, 10, 50, 20));
    EXPECT_EQ(stretch->frame(), Rect(10, 10, 280, 130));
    EXPECT_EQ(pinnedRight->frame(), Rect(250, 10, 40, 20));
    EXPECT_EQ(centred->frame(), Rect(100, 40, 100, 20));

    parent.setAutoresizesSubviews(false);
    parent.setFrame(Rect(0, 0, 100, 100));
    EXPECT_EQ(stretch->frame(), Rect(10, 10, 280, 130));
}

TEST_F(ViewTest, PointsAndRectsConvertBetweenViewsThroughBoundsOriginsAndTransforms)
{
    auto* outer = new View(Rect(100, 50, 400, 300));
    auto* inner = new View(Rect(20, 30, 100, 100));
    outer->addSubview(inner);
    window->addSubview(outer);
    // Null stands for the window's coordinates: 1 + 20 + 100 = 121 across and 2 + 30 + 50 = 82
    // down.
    EXPECT_EQ(inner->convertPointToView(Point(1, 2), nullptr), Point(121, 82));
    EXPECT_EQ(inner->convertPointFromView(Point(121, 82), nullptr), Point(1, 2));
    EXPECT_EQ(inner->convertRectToView(Rect(0, 0, 10, 10), outer), Rect(20, 30, 10, 10));

    // Scrolling the outer view (its bounds origin) moves what it shows.
    Rect b = outer->bounds();
    b.origin = Point(0, 30);
    outer->setBounds(b);
    // The bounds origin is subtracted on the way out: 30 - 30 + 50 = 50 down, while across it
    // stays 20 + 100.
    EXPECT_EQ(inner->convertPointToView(Point(0, 0), nullptr), Point(120, 50));

    // A half turn about the centre maps the top left corner to the bottom right.
    inner->setTransform(makeRotation(M_PI));
    const Point p = inner->convertPointToView(Point(0, 0), outer);
    // The inner view covers 20 to 120 across and 30 to 130 down in the outer one. The sine of M_PI
    // is not exactly zero in floating point, hence the tolerance.
    EXPECT_NEAR(p.x, 120, 1e-9);
    EXPECT_NEAR(p.y, 130, 1e-9);
    const Point back = inner->convertPointFromView(p, outer);
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 0, 1e-9);
    inner->setTransform(makeScale(2, 2));
    // Scaling keeps the centre at (70, 80), so the doubled size of 200 starts at 70 - 100 = -30
    // and 80 - 100 = -20.
    EXPECT_EQ(inner->frame(), Rect(-30, -20, 200, 200));
}

TEST_F(ViewTest, HitTestingSkipsHiddenTransparentNonInteractiveAndOutOfBoundsViews)
{
    auto* base = new View(Rect(0, 0, 500, 500));
    auto* child = new View(Rect(10, 10, 100, 100));
    // In the window this covers 100 to 150 both ways, while its parent ends at 110: (105, 105)
    // lies in both, (130, 130) only in the grandchild.
    auto* grandchild = new View(Rect(90, 90, 50, 50));  // sticks out of its parent
    child->addSubview(grandchild);
    base->addSubview(child);
    window->addSubview(base);
    EXPECT_EQ(window->hitTest(Point(20, 20)), child);
    EXPECT_EQ(window->hitTest(Point(105, 105)), grandchild);
    // Outside its parent's bounds a subview is not hit, even when drawn there.
    EXPECT_EQ(window->hitTest(Point(130, 130)), base);
    child->setHidden(true);
    EXPECT_EQ(window->hitTest(Point(20, 20)), base);
    child->setHidden(false);
    child->setAlpha(0.0);
    EXPECT_EQ(window->hitTest(Point(20, 20)), base);
    child->setAlpha(1.0);
    child->setUserInteractionEnabled(false);
    // Switching off the child takes its whole subtree out of hit testing, though the grandchild
    // itself is still enabled.
    EXPECT_EQ(window->hitTest(Point(105, 105)), base);
    EXPECT_EQ(window->hitTest(Point(600, 600)), window.get());
}

TEST_F(ViewTest, TouchesAViewLeavesAloneGoUpTheResponderChainToItsController)
{
    class Recorder : public ViewController {
    public:
        void touchesBegan(const TouchSet& t, const Event*) override
        {
            ++began;
            // Keeps the count of the latest touch only, so the second tap overwrites the first
            // one's value.
            tapCount = t.anyObject()->tapCount();
        }
        void touchesEnded(const TouchSet&, const Event*) override { ++ended; }
        int began = 0;
        int ended = 0;
        int tapCount = 0;
    };
    Recorder controller;
    window->setRootViewController(&controller);
    auto* plain = new View(Rect(100, 100, 50, 50));
    controller.view()->addSubview(plain);
    EXPECT_EQ(plain->nextResponder(), controller.view());
    EXPECT_EQ(controller.view()->nextResponder(), &controller);
    EXPECT_EQ(controller.nextResponder(), window.get());

    uitest::tapAt(Point(120, 140));
    EXPECT_EQ(controller.began, 1);
    EXPECT_EQ(controller.ended, 1);
    // A second tap close by in time and place counts as a double tap.
    time.advance(0.1);
    uitest::tapAt(Point(122, 141));
    EXPECT_EQ(controller.tapCount, 2);
    // The controller lives on this test's stack and the window outlives it, so it is detached
    // before it goes.
    window->setRootViewController(nullptr);
}

TEST_F(ViewTest, ADrawHookPaintsIntoTheViewsOwnCoordinates)
{
    View v(Rect(0, 0, 40, 20));
    v.setBackgroundColor(Qt::white);
    v.setDrawHook([](QPainter& p, const Rect&) { p.fillRect(QRectF(20, 0, 20, 20), Qt::red); });
    // At scale 2 the 40 by 20 points become 80 by 40 pixels, while the hook still paints in
    // points: pixel (10, 10) is point (5, 5) on the white half, and pixel (70, 30) is point (35,
    // 15) on the red one.
    const QImage image = v.snapshot(2.0);
    EXPECT_EQ(image.size(), QSize(80, 40));
    EXPECT_EQ(QColor(image.pixel(10, 10)), QColor(Qt::white));
    EXPECT_EQ(QColor(image.pixel(70, 30)), QColor(Qt::red));
}
