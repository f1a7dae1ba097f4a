#pragma once
// Helpers for tests of screens: touches at screen points or on views (sent
// through the screen, so overlays get theirs first), dragging, finding views
// by class, tag or text across the windows of a screen, and rendering a view
// or a whole screen to a PNG file.
#include "platform/ui/Geometry.h"
#include "platform/ui/View.h"

#include <optional>
#include <vector>

namespace platform::ui {
class Button;
class Screen;
class ScrollView;
}

namespace platform::ui::uitest {

// --- touches in screen points (main screen unless given) ---
void pressAt(Point point, int touchId = 0, Screen* screen = nullptr);
void moveTo(Point point, int touchId = 0, Screen* screen = nullptr);
void releaseAt(Point point, int touchId = 0, Screen* screen = nullptr);
void cancelTouch(int touchId = 0, Screen* screen = nullptr);
void tapAt(Point point, Screen* screen = nullptr);

// --- touches on a view (at a point in its own coordinates, its centre by default) ---
Point screenPointOf(const View* view, std::optional<Point> local = std::nullopt);
void press(View* view, std::optional<Point> local = std::nullopt);
void release(View* view, std::optional<Point> local = std::nullopt);
// Press and release on the view; answers whether the view is in a shown window.
bool tap(View* view, std::optional<Point> local = std::nullopt);
// What a finger put at the screen point reaches first (the screen's hit
// test, after laying out what waits for it); null where no window is.
View* viewAt(Point screenPoint, Screen* screen = nullptr);
// Moves a finger from `from` by `delta` (screen points) in `steps` moves, each
// `secondsPerStep` apart on the platform clock (advanced when it is virtual).
// Without `fling` the finger rests before lifting, so nothing coasts.
void drag(Point from, Point delta, int steps = 10, double secondsPerStep = 0.016, bool fling = false,
          Screen* screen = nullptr);
// Drags inside the scroll view so that its content offset grows by `offsetDelta`.
void dragScrollView(ScrollView* scrollView, Point offsetDelta, int steps = 10, bool fling = false);

// --- finding views (every window of the screen, front window first) ---
std::vector<View*> allViews(Screen* screen = nullptr);
template <class T>
std::vector<T*> findViews(Screen* screen = nullptr)
{
    std::vector<T*> out;
    for (View* v : allViews(screen))
        if (auto* t = qobject_cast<T*>(v))
            out.push_back(t);
    return out;
}
View* findViewWithTag(int tag, Screen* screen = nullptr);
// A visible view whose text (label, button title, field) is `text`.
View* findViewWithText(const QString& text, Screen* screen = nullptr);
Button* findButtonWithTitle(const QString& title, Screen* screen = nullptr);
// Visible in its window: it and its ancestors are shown, with some alpha.
bool isShown(const View* view);

// --- the application's life cycle ---
// Sends the application to the background, moves the virtual clock on by
// `seconds` (running what falls due) and brings it back to the foreground.
void backgroundFor(double seconds);

// --- pictures ---
bool renderToPng(View* view, const QString& path, double scale = 1.0);
bool renderScreenToPng(const QString& path, Screen* screen = nullptr, double scale = 1.0);

} // namespace platform::ui::uitest
