/*
 * Keeps the state of inline and full-screen play in one named child object of the host view, and
 * uses it to move the player's view between the host and a separate window. Registration creates
 * that window, subscribes to notifications and places the video view; the notification handlers
 * then find the state again through the host, and removal hands the view back in a fixed order. A
 * non-null player window is the mark of full screen, and the work on the windows depends on it.
 * The controller, the page and the earlier key window are held weakly, while the player window is
 * owned by the state object.
 */
#include "modules/VideoPlayer/QMVideoPlayerHostView.h"

#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QPointer>

using platform::ui::Rect;
using platform::ui::View;
using platform::ui::ViewController;
using platform::ui::Window;

namespace {

// The values kept on a host view, as a child object found by its name.
class HostValues : public QObject, public platform::Guarded {
public:
    // Parenting to the host ties these values, with the window and observer tokens they own, to
    // the host's lifetime, because Qt deletes children with their parent.
    explicit HostValues(View* host) : QObject(host) { setObjectName(kName); }
    // The name is the key of the lookup, so no other direct child of a host may carry it.
    static constexpr const char* kName = "QMVideoPlayerHostValues";

    QPointer<QMVideoPlayerViewController> controller;
    QPointer<ViewController> parentPage;
    std::unique_ptr<Window> playerWindow;
    // The key window at the moment of going full screen. It belongs elsewhere and may be gone by
    // the time of the return, hence the weak pointer.
    QPointer<Window> originWindow;
    // The status-bar orientation last acted on: set when the window is created, then replaced when
    // a landscape turn brings a different one.
    int originOrientation = 0;
    // The window, device and application events followed while full screen.
    std::vector<platform::ObserverToken> observers;
};

HostValues* valuesOf(const View* host)
{
    // Only direct children are searched, so a host nested inside this one cannot lend it its
    // values.
    return host ? host->findChild<HostValues*>(QLatin1String(HostValues::kName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

// The host must not be null: values made without a parent could not be found again and would not
// be deleted with a host.
HostValues* makeValues(View* host)
{
    HostValues* values = valuesOf(host);
    return values ? values : new HostValues(host);
}

} // namespace

namespace QMVideoPlayerHostView {

QMVideoPlayerViewController* videoPlayerViewController(const View* host)
{
    const HostValues* v = valuesOf(host);
    return v ? v->controller.data() : nullptr;
}

void setVideoPlayerViewController(View* host, QMVideoPlayerViewController* controller)
{
    if (host)
        makeValues(host)->controller = controller;
}

ViewController* parentViewController(const View* host)
{
    const HostValues* v = valuesOf(host);
    return v ? v->parentPage.data() : nullptr;
}

void setParentViewController(View* host, ViewController* page)
{
    if (host)
        makeValues(host)->parentPage = page;
}

Window* playerWindow(const View* host)
{
    const HostValues* v = valuesOf(host);
    return v ? v->playerWindow.get() : nullptr;
}

Window* originWindow(const View* host)
{
    const HostValues* v = valuesOf(host);
    return v ? v->originWindow.data() : nullptr;
}

int originOrientation(const View* host)
{
    const HostValues* v = valuesOf(host);
    return v ? v->originOrientation : 0;
}

// The sides swap in both rotated cases and only the origin differs. With a 768 × 1024 window and r
// = (100, 200, 300, 150), orientation 3 gives (200, 768 − 300 − 100 = 368, 150, 300) and
// orientation 4 gives (1024 − 150 − 200 = 674, 100, 150, 300).
Rect inlinePlayerViewRect(const Rect& r, platform::ui::Size window, int orientation)
{
    const double x = r.x(), y = r.y(), w = r.width(), h = r.height();
    switch (orientation) {
    case 2:
    case 3:
        return Rect(y, window.width - w - x, h, w);
    case 1:
    case 4:
        return Rect(window.height - h - y, x, h, w);
    default:
        return r;
    }
}

Rect getInlinePlayerViewRect(const View* host)
{
    if (!host)
        return Rect();
    // The frame is in the superview's coordinates, so it is the superview that converts it; a host
    // without one has its frame used as it stands.
    const Rect inWindow = host->superview() ? host->superview()->convertRectToView(host->frame(), nullptr)
                                            : host->frame();
    // The full-screen window is not rotated on this landscape screen.
    const Window* window = playerWindow(host);
    const Rect frame = window ? window->frame() : platform::ui::Screen::mainScreen()->bounds();
    // Orientation 0 takes the default case, so the rectangle comes back unchanged and the window
    // size has no effect on it.
    return inlinePlayerViewRect(inWindow, frame.size, 0);
}

platform::ui::Transform fullScreenTransform(int orientation)
{
    Q_UNUSED(orientation);
    return platform::ui::Transform();
}

namespace {

int statusBarOrientation()
{
    return int(platform::ui::Application::shared().statusBarOrientation());
}

void observeWhileFullScreen(View* host, HostValues* v)
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    // The callback holds the host weakly and does nothing once it is destroyed.
    QPointer<View> weakHost = host;
    auto on = [&](const QString& name, void (*handler)(View*)) {
        v->observers.push_back(centre.addObserver(name, nullptr, [weakHost, handler](const platform::Notification&) {
            if (weakHost)
                handler(weakHost.data());
        }));
    };
    on(platform::UIDeviceOrientationDidChangeNotification, &deviceOrientationDidChange);
    on(platform::ui::UIApplicationDidBecomeActiveNotification, &appsDidEnterForground);
    on(platform::ui::UIWindowDidResignKeyNotification, &playerWindowDidResignKey);
}

} // namespace

void registerModelPlayerViewController(View* host, QMVideoPlayerViewController* controller)
{
    if (!host || !controller)
        return;
    HostValues* v = makeValues(host);
    if (!v->playerWindow) {
        // This must be read before makeKeyAndVisible below, after which the key window would be
        // the player's own and there would be no window to return to.
        v->originWindow = platform::ui::Application::shared().keyWindow();
        auto window = std::make_unique<Window>(platform::ui::Screen::mainScreen()->bounds());
        window->setBackgroundColor(Qt::transparent);
        window->setWindowLevel(platform::ui::WindowLevelNormal);
        window->setRootViewController(controller);
        controller->view()->setFrame(window->bounds());
        controller->view()->setBackgroundColor(Qt::transparent);
        window->addSubview(controller->view());
        window->makeKeyAndVisible();
        v->playerWindow = std::move(window);
        v->originOrientation = statusBarOrientation();
    }
    View* view = controller->view();
    if (view->transform().isIdentity()) {
        view->setTransform(fullScreenTransform(statusBarOrientation()));
        const Rect window = v->playerWindow->bounds();
        if (!view->transform().isIdentity())
            view->setBounds(Rect(0, 0, window.height(), window.width()));
        view->setFrame(window);
    }
    platform::Device& device = platform::Device::current();
    if (!device.isGeneratingDeviceOrientationNotifications())
        device.beginGeneratingDeviceOrientationNotifications();
    // Registration may run again while the window exists; subscribing only when the list is empty
    // keeps each notification from being handled twice.
    if (v->observers.empty())
        observeWhileFullScreen(host, v);
    // The video view starts at the host's own rectangle inside the full-screen view, so it appears
    // where inline play showed it.
    controller->videoPlayerView()->setFrame(getInlinePlayerViewRect(host));
}

void removeModelPlayerViewController(View* host, QMVideoPlayerViewController* controller)
{
    HostValues* v = valuesOf(host);
    if (!v || !v->playerWindow || !controller)
        return;
    // Following stops first, so that making the origin window key further down does not reach
    // playerWindowDidResignKey, which would try to take key status back.
    v->observers.clear();
    v->playerWindow->setRootViewController(nullptr);
    View* view = controller->view();
    view->setTransform(platform::ui::Transform());
    view->setFrame(host->bounds());
    controller->videoPlayerView()->setFrame(host->bounds());
    // The view goes back under the host before the window that held it is destroyed below.
    host->addSubview(view);
    if (v->originWindow)
        v->originWindow->makeKeyAndVisible();
    v->playerWindow.reset();
    v->originWindow = nullptr;
}

void deviceOrientationDidChange(View* host)
{
    HostValues* v = valuesOf(host);
    if (!v)
        return;
    const int device = platform::Device::current().orientation();
    const bool landscape = device == 3 || device == 4;
    const int status = statusBarOrientation();
    // Face-up, portrait and unknown device positions change nothing. Storing the new value at once
    // means the page is mended once per change and not on repeated notifications for the same
    // side.
    if (landscape && status != v->originOrientation) {
        v->originOrientation = status;
        rectifyParentViewControllerOrigin(host);
    }
    const QString system = platform::Device::current().facts().systemVersion;
    QMVideoPlayerViewController* controller = v->controller.data();
    if (QMVideoPlayerUtil::compareVersions(system, QStringLiteral("6.0")) >= 0 || !v->playerWindow || !controller
        || !landscape)
        return;
    // Older systems do not turn the full-screen window by themselves.
    QPointer<Window> window = v->playerWindow.get();
    // The animation callbacks can run after full screen has ended, so both the view and the window
    // are held weakly.
    QPointer<View> view = controller->view();
    const platform::ui::Transform target = fullScreenTransform(status);
    window->setBackgroundColor(Qt::black);
    View::animate(
        2 * platform::ui::Application::shared().statusBarOrientationAnimationDuration(), 0.2,
        platform::ui::AnimationOptionAllowUserInteraction,
        [view, target] {
            if (view)
                view->setTransform(target);
        },
        [window](bool) {
            if (window)
                window->setBackgroundColor(Qt::transparent);
        });
}

void rectifyParentViewControllerOrigin(View* host)
{
    HostValues* v = valuesOf(host);
    if (!v || !v->playerWindow || !v->parentPage || v->parentPage->wantsFullScreenLayout()
        || !platform::ui::Application::shared().isStatusBarHidden())
        return;
    View* page = v->parentPage->view();
    Rect frame = page->frame();
    // The whole origin is replaced, x included, and the size is kept: (0, 0, 1024, 748) becomes
    // (0, 20, 1024, 748). A page already at 20 or lower is left alone.
    if (frame.y() < 20) {
        frame.origin = platform::ui::Point(0, 20);
        page->setFrame(frame);
    }
}

void appsDidEnterForground(View* host)
{
    HostValues* v = valuesOf(host);
    if (!v || !v->playerWindow)
        return;
    QPointer<View> weakHost = host;
    platform::Scheduler::shared().schedule(
        0.1,
        [weakHost] {
            // Full screen may have ended during the delay, so the values and the window are looked
            // up afresh; valuesOf also accepts the null host of a destroyed view.
            HostValues* values = valuesOf(weakHost.data());
            if (!values || !values->playerWindow)
                return;
            values->playerWindow->makeKeyAndVisible();
            if (QMVideoPlayerViewController* controller = values->controller.data())
                controller->presentAgain();
        },
        v->guard().ref());
}

void playerWindowDidResignKey(View* host)
{
    HostValues* v = valuesOf(host);
    // The observer is registered for any sender, so this also runs when some other window resigns;
    // nothing is needed while the player window is still key.
    if (!v || !v->playerWindow || v->playerWindow->isKeyWindow())
        return;
    QPointer<View> weakHost = host;
    platform::Scheduler::shared().schedule(
        0,
        [weakHost] {
            HostValues* values = valuesOf(weakHost.data());
            if (values && values->playerWindow && !values->playerWindow->isKeyWindow())
                values->playerWindow->makeKeyAndVisible();
        },
        v->guard().ref());
}

void videoPlayerWillMoveToPlayerView(View* host)
{
    Q_UNUSED(host);
}

void videoPlayerDidEndShow(View* host)
{
    // Only the page is dropped; the controller and any player window stay. Without a page,
    // rectifyParentViewControllerOrigin returns early.
    if (HostValues* v = valuesOf(host))
        v->parentPage = nullptr;
}

} // namespace QMVideoPlayerHostView
