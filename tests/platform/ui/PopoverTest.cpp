/*
 * Presents one popover twice and checks its placement and the ways it closes. Its content
 * controller writes appearance callbacks into a list owned by the test, while a delegate with a
 * switchable answer decides whether an outside touch may close it and counts the dismissals
 * reported. The steps build on each other: the list and the count are not reset between them, so
 * later expectations include what earlier taps caused.
 */
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewController.h"

#include <QStringList>

using namespace platform::ui;

namespace {
class Content : public ViewController {
public:
    explicit Content(QStringList* log) : m_log(log) { setContentSizeForViewInPopover(Size(300, 200)); }
    void viewWillAppear(bool) override { *m_log << "willAppear"; }
    void viewDidDisappear(bool) override { *m_log << "didDisappear"; }

private:
    // Borrowed, not owned: the test declares the list before the popover, so the list is destroyed
    // after it.
    QStringList* m_log;
};

class PopoverWatcher : public QObject, public PopoverControllerDelegate {
public:
    bool popoverControllerShouldDismissPopover(PopoverController*) override { return allow; }
    void popoverControllerDidDismissPopover(PopoverController*) override { ++dismissed; }
    bool allow = true;
    int dismissed = 0;
};
} // namespace

using PopoverTest = UiTest;

TEST_F(PopoverTest, APopoverPointsAtItsAnchorAndATouchOutsideDismissesIt)
{
    QStringList log;
    PopoverWatcher watcher;
    auto* anchor = new Button(Rect(800, 30, 80, 30));
    auto* other = new Button(Rect(20, 600, 80, 40));
    int otherTaps = 0;
    other->addTarget(nullptr, [&](Control*, const Event*) { ++otherTaps; }, ControlEventTouchUpInside);
    window->addSubview(anchor);
    window->addSubview(other);

    PopoverController popover(new Content(&log));
    popover.setDelegate(&watcher, &watcher);
    popover.setPassthroughViews({other});
    popover.presentPopoverFromRect(anchor->bounds(), anchor, PopoverArrowDirectionAny, false);
    EXPECT_TRUE(popover.isPopoverVisible());
    EXPECT_EQ(log, QStringList({"willAppear"}));
    // Below the anchor, pointing up at it, inside the screen.
    EXPECT_EQ(popover.popoverArrowDirection(), PopoverArrowDirectionUp);
    const Rect box = popover.popoverView()->frame();
    // The anchor covers y 30 to 60, so the box starts exactly at its lower edge.
    EXPECT_EQ(box.y(), 60);
    EXPECT_LE(box.maxX(), 1024);
    EXPECT_EQ(popover.contentViewController()->view()->frame().size, Size(300, 200));

    // The pass-through button still works and the popover stays.
    uitest::tap(other);
    EXPECT_EQ(otherTaps, 1);
    EXPECT_TRUE(popover.isPopoverVisible());
    // A refusing delegate keeps it open; then a touch elsewhere closes it.
    watcher.allow = false;
    // This point lies outside both the popover and the pass-through button, so the delegate's
    // answer alone decides between the two identical taps.
    uitest::tapAt(Point(500, 500));
    EXPECT_TRUE(popover.isPopoverVisible());
    watcher.allow = true;
    uitest::tapAt(Point(500, 500));
    EXPECT_FALSE(popover.isPopoverVisible());
    // The refused tap added nothing; only the allowed one was reported.
    EXPECT_EQ(watcher.dismissed, 1);
    EXPECT_EQ(log, QStringList({"willAppear", "didDisappear"}));
    flushDeletes();

    // Only the left side allowed: the popover opens left of the anchor; in code it closes silently.
    popover.presentPopoverFromRect(Rect(900, 300, 40, 40), window.get(), PopoverArrowDirectionRight, false);
    EXPECT_EQ(popover.popoverArrowDirection(), PopoverArrowDirectionRight);
    // The anchor's left edge is at x 900, and a right-pointing arrow puts the whole box before it.
    EXPECT_LE(popover.popoverView()->frame().maxX(), 900);
    popover.dismissPopoverAnimated(false);
    // Still 1 from the earlier tap, as dismissing in code does not notify the delegate.
    EXPECT_EQ(watcher.dismissed, 1);
    flushDeletes();
}
