/*
 * Drives a screen the way a finger would and looks things up in its view tree. Touches on a view
 * are turned into screen points and sent through the same press, move and release calls as touches
 * at plain points, so the screen decides who receives them. Drags let time pass between moves
 * through the shared scheduler, if its clock is virtual. The finders by tag, text and title walk
 * the list made by allViews(), front to back, and return the first match or null.
 */
#include "platform/ui/Testing.h"

#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Window.h"

#include <QImage>

#include <functional>

namespace platform::ui::uitest {

namespace {
Screen* orMain(Screen* s)
{
    return s ? s : Screen::mainScreen();
}

// On a real clock this returns at once and does not sleep, so the moves of a drag then follow each
// other without a gap.
void pause(double seconds)
{
    auto& sched = Scheduler::shared();
    if (sched.isVirtual())
        sched.advance(seconds);
}
} // namespace

void pressAt(Point point, int touchId, Screen* screen)
{
    orMain(screen)->touchBegan(touchId, point);
}

void moveTo(Point point, int touchId, Screen* screen)
{
    orMain(screen)->touchMoved(touchId, point);
}

void releaseAt(Point point, int touchId, Screen* screen)
{
    orMain(screen)->touchEnded(touchId, point);
}

void cancelTouch(int touchId, Screen* screen)
{
    orMain(screen)->touchCancelled(touchId);
}

void tapAt(Point point, Screen* screen)
{
    pressAt(point, 0, screen);
    releaseAt(point, 0, screen);
}

// Goes from the view to its root, then takes off the root's bounds origin and adds its frame
// origin. For a window framed at (10, 100) with bounds from (0, 0), the point (50, 20) in it
// becomes (60, 120).
Point screenPointOf(const View* view, std::optional<Point> local)
{
    const Point p = local ? *local : view->bounds().center();
    const Point inWindow = view->convertPointToView(p, nullptr);
    const View* root = view;
    while (root->superview())
        root = root->superview();
    const Rect f = root->frame();
    // Windows are placed on their screen by their frame.
    return Point(inWindow.x - root->bounds().x() + f.x(), inWindow.y - root->bounds().y() + f.y());
}

namespace {
// Null when the topmost ancestor is not a window. press() and release() then fall back to the main
// screen, while tap() refuses.
Screen* screenOf(const View* view)
{
    const View* root = view;
    while (root->superview())
        root = root->superview();
    if (auto* w = qobject_cast<const Window*>(root))
        return w->screen();
    return nullptr;
}
} // namespace

void press(View* view, std::optional<Point> local)
{
    pressAt(screenPointOf(view, local), 0, screenOf(view));
}

// Works out the point afresh, so if the press moved the view, the finger lifts at its new place.
void release(View* view, std::optional<Point> local)
{
    releaseAt(screenPointOf(view, local), 0, screenOf(view));
}

// True means that the touch was sent, not that this view got it: whatever lies in front at that
// point may take it.
bool tap(View* view, std::optional<Point> local)
{
    if (!view || !isShown(view) || !screenOf(view))
        return false;
    press(view, local);
    release(view, local);
    return true;
}

View* viewAt(Point screenPoint, Screen* screen)
{
    return orMain(screen)->hitTest(screenPoint).view;
}

void drag(Point from, Point delta, int steps, double secondsPerStep, bool fling, Screen* screen)
{
    steps = std::max(1, steps);
    pressAt(from, 0, screen);
    for (int i = 1; i <= steps; ++i) {
        pause(secondsPerStep);
        // Each position is computed from the start, so no rounding adds up and the last move ends
        // exactly at the release point. A delta of 100 in 10 steps moves 10 at a time.
        moveTo(Point(from.x + delta.x * i / steps, from.y + delta.y * i / steps), 0, screen);
    }
    if (!fling)
        pause(0.2);
    releaseAt(Point(from.x + delta.x, from.y + delta.y), 0, screen);
}

// The content follows the finger, so the finger moves against the wanted offset. To grow y by 100
// in a view whose bounds run from 0 to 400, it starts at 395 and ends at 295.
void dragScrollView(ScrollView* scrollView, Point offsetDelta, int steps, bool fling)
{
    // Start where the finger can travel the whole way inside the view.
    const Rect b = scrollView->bounds();
    Point local = b.center();
    if (offsetDelta.y > 0)
        local.y = b.maxY() - 5;
    else if (offsetDelta.y < 0)
        local.y = b.minY() + 5;
    if (offsetDelta.x > 0)
        local.x = b.maxX() - 5;
    else if (offsetDelta.x < 0)
        local.x = b.minX() + 5;
    drag(screenPointOf(scrollView, local), Point(-offsetDelta.x, -offsetDelta.y), steps, 0.016, fling,
         screenOf(scrollView));
}

// Lists a view before its subviews, and the last subview before its earlier siblings. Hidden views
// are included; callers that mind must test isShown().
std::vector<View*> allViews(Screen* screen)
{
    std::vector<View*> out;
    std::function<void(View*)> walk = [&](View* v) {
        out.push_back(v);
        const auto subs = v->subviews();
        for (auto it = subs.rbegin(); it != subs.rend(); ++it)
            walk(*it);
    };
    const auto windows = orMain(screen)->windows();
    for (auto it = windows.rbegin(); it != windows.rend(); ++it)
        walk(*it);
    return out;
}

// Tests each alpha by itself, not their product. It does not ask for a window either, so a
// detached view can pass; tap() checks the screen separately for that reason.
bool isShown(const View* view)
{
    for (const View* v = view; v; v = v->superview())
        if (v->isHidden() || v->alpha() <= 0.01)
            return false;
    return true;
}

// Finds hidden views too, unlike the searches by text and title.
View* findViewWithTag(int tag, Screen* screen)
{
    for (View* v : allViews(screen))
        if (v->tag() == tag)
            return v;
    return nullptr;
}

View* findViewWithText(const QString& text, Screen* screen)
{
    for (View* v : allViews(screen))
        if (v->accessibleText() == text && isShown(v))
            return v;
    return nullptr;
}

Button* findButtonWithTitle(const QString& title, Screen* screen)
{
    for (View* v : allViews(screen))
        if (auto* b = qobject_cast<Button*>(v))
            if (b->currentTitle() == title && isShown(b))
                return b;
    return nullptr;
}

bool renderToPng(View* view, const QString& path, double scale)
{
    if (!view)
        return false;
    return view->snapshot(scale).save(path, "PNG");
}

bool renderScreenToPng(const QString& path, Screen* screen, double scale)
{
    return orMain(screen)->render(scale).save(path, "PNG");
}

// The clock moves between the two calls, so whatever falls due runs while the application is in
// the background.
void backgroundFor(double seconds)
{
    auto& app = Application::shared();
    app.enterBackground();
    Scheduler::shared().advance(seconds);
    app.enterForeground();
}

} // namespace platform::ui::uitest
