#include "modules/VideoPlayer/QMVideoPlayerHostView.h"

#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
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
class HostValues : public QObject {
public:
    explicit HostValues(View* host) : QObject(host) { setObjectName(kName); }
    static constexpr const char* kName = "QMVideoPlayerHostValues";

    QPointer<QMVideoPlayerViewController> controller;
    QPointer<ViewController> parentPage;
    std::unique_ptr<Window> playerWindow;
    QPointer<Window> originWindow;
    int originOrientation = 0;
};

HostValues* valuesOf(const View* host)
{
    return host ? host->findChild<HostValues*>(QLatin1String(HostValues::kName), Qt::FindDirectChildrenOnly)
                : nullptr;
}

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
    const Rect inWindow = host->superview() ? host->superview()->convertRectToView(host->frame(), nullptr)
                                            : host->frame();
    // The full-screen window is not rotated on this landscape screen.
    const Window* window = playerWindow(host);
    const Rect frame = window ? window->frame() : platform::ui::Screen::mainScreen()->bounds();
    return inlinePlayerViewRect(inWindow, frame.size, 0);
}

void registerModelPlayerViewController(View* host, QMVideoPlayerViewController* controller)
{
    if (!host || !controller)
        return;
    HostValues* v = makeValues(host);
    if (!v->playerWindow) {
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
        v->originOrientation = int(platform::ui::Application::shared().statusBarOrientation());
    }
    controller->videoPlayerView()->setFrame(getInlinePlayerViewRect(host));
}

void removeModelPlayerViewController(View* host, QMVideoPlayerViewController* controller)
{
    HostValues* v = valuesOf(host);
    if (!v || !v->playerWindow || !controller)
        return;
    v->playerWindow->setRootViewController(nullptr);
    View* view = controller->view();
    view->setTransform(platform::ui::Transform());
    view->setFrame(host->bounds());
    controller->videoPlayerView()->setFrame(host->bounds());
    host->addSubview(view);
    if (v->originWindow)
        v->originWindow->makeKeyAndVisible();
    v->playerWindow.reset();
    v->originWindow = nullptr;
}

void videoPlayerDidEndShow(View* host)
{
    if (HostValues* v = valuesOf(host))
        v->parentPage = nullptr;
}

} // namespace QMVideoPlayerHostView
