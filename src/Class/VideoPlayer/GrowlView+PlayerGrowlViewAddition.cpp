/*
 * Builds the video player's toasts and queues them. Each show function passes through a create
 * function, which sets text, icon, timing and animation on a toast from createPlayerGrowlView, and
 * then pushes the result to GrowlView's queue. Window and page are worked out from the default
 * player when the toast is created, and nothing here updates them if the player changes state
 * later.
 */
#include "Class/VideoPlayer/GrowlView+PlayerGrowlViewAddition.h"

#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "modules/VideoPlayer/QMVideoPlayerHostView.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/Window.h"

using platform::ui::Point;
using platform::ui::Size;
using platform::ui::View;

namespace PlayerGrowlViewAddition {

View* getPlayerGrowlViewSuperView()
{
    QMVideoPlayerViewController* player = QMVideoPlayerViewController::defaultVideoPlayer();
    // All five conditions must hold before the full-screen window is looked up. If playerWindow
    // still returns null, control falls through to the application's window.
    if (player && QMVideoPlayerViewController::isBeingShowed() && player->isVideoPlayerType(QMPlayerTypeInline)
        && player->viewMode() == 1 && player->containerView()) {
        if (platform::ui::Window* fullScreen = QMVideoPlayerHostView::playerWindow(player->containerView()))
            return fullScreen;
    }
    if (platform::ui::Window* window = platform::service<QMPlayerAppShell>()->window())
        return window;
    return platform::ui::Window::keyWindow();
}

platform::ui::ViewController* getPlayerGrowlViewPage()
{
    QMVideoPlayerViewController* player = QMVideoPlayerViewController::defaultVideoPlayer();
    if (!QMVideoPlayerViewController::isBeingShowed())
        return nullptr;
    return pageOfPlayer(player);
}

platform::ui::ViewController* pageOfPlayer(QMVideoPlayerViewController* player)
{
    if (!player)
        return nullptr;
    // Here the container view alone decides that a player counts as inline; its type and view mode
    // are not consulted, unlike in the choice of window.
    if (player->containerView())
        return player->hostPage();
    return player;
}

GrowlView* createPlayerGrowlView()
{
    GrowlView* toast = GrowlView::growlViewWithWindow(getPlayerGrowlViewSuperView());
    toast->setPage(getPlayerGrowlViewPage());
    return toast;
}

GrowlView* createPlayerGestureGrowlViewWithMessage(const QString& message, View* icon)
{
    GrowlView* toast = createPlayerGrowlView();
    toast->setMessage(message);
    toast->setCustomView(icon);
    toast->setOffset(Point(0, 0));
    toast->setDuration(0.6);
    toast->setAnimated(true);
    toast->setAnimatedWhenHide(true);
    toast->setMinSize(Size(150, 130));
    toast->setMinShowTime(0);
    return toast;
}

GrowlView* createPlayerGrowlViewWithMessage(const QString& message, View* icon, double duration)
{
    GrowlView* toast = createPlayerGrowlView();
    toast->setMessage(message);
    toast->setCustomView(icon);
    toast->setAnimated(true);
    toast->setOffset(Point(0, 0));
    toast->setDuration(duration);
    toast->setAnimatedWhenHide(false);
    return toast;
}

GrowlView* showPlayerGrowlViewWithMessage(const QString& message)
{
    // The 1.2 default is repeated in the overload with an icon, so change both together.
    return showPlayerGrowlViewWithMessage(message, nullptr, 1.2);
}

GrowlView* showPlayerGrowlViewWithMessage(const QString& message, View* icon)
{
    return showPlayerGrowlViewWithMessage(message, icon, 1.2);
}

// A double as second argument selects this overload and a View pointer the one above. A bare
// literal 0 would be ambiguous between them.
GrowlView* showPlayerGrowlViewWithMessage(const QString& message, double duration)
{
    return showPlayerGrowlViewWithMessage(message, nullptr, duration);
}

GrowlView* showPlayerGrowlViewWithMessage(const QString& message, View* icon, double duration)
{
    // The ordinary show overloads all end here, so the toast is fully set up before it enters the
    // queue.
    GrowlView* toast = createPlayerGrowlViewWithMessage(message, icon, duration);
    GrowlView::pushGrowlView(toast);
    return toast;
}

GrowlView* showPlayerGestureGrowlViewWithMessage(const QString& message, View* icon)
{
    GrowlView* toast = createPlayerGestureGrowlViewWithMessage(message, icon);
    GrowlView::pushGrowlView(toast);
    return toast;
}

} // namespace PlayerGrowlViewAddition
