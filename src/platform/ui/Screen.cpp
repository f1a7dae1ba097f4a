#include "platform/ui/Screen.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewInternals.h"
#include "platform/ui/Window.h"

#include <QDateTime>
#include <QGuiApplication>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace platform::ui {

namespace {
struct Registry {
    Screen* main = nullptr;
    std::vector<Screen*> external;
    std::map<QScreen*, QPointer<Screen>> systemScreens;
    bool watching = false;
};

Registry& registry()
{
    static Registry r;
    return r;
}

void watchSystemScreens()
{
    Registry& r = registry();
    if (r.watching || !qGuiApp)
        return;
    r.watching = true;
    // A display attached to the machine beyond the first shows as an external screen.
    const auto all = QGuiApplication::screens();
    auto add = [](QScreen* qs) {
        if (qs == QGuiApplication::primaryScreen())
            return;
        const QRect g = qs->geometry();
        registry().systemScreens[qs] = Screen::connectScreen(Size(g.width(), g.height()), qs->name());
    };
    for (QScreen* qs : all)
        add(qs);
    QObject::connect(qGuiApp, &QGuiApplication::screenAdded, qGuiApp, add);
    QObject::connect(qGuiApp, &QGuiApplication::screenRemoved, qGuiApp, [](QScreen* qs) {
        auto it = registry().systemScreens.find(qs);
        if (it == registry().systemScreens.end())
            return;
        if (it->second)
            Screen::disconnectScreen(it->second);
        registry().systemScreens.erase(it);
    });
}
} // namespace

// The Qt widget that shows a screen: it paints the screen's windows scaled to
// fit, turns the mouse into touches and typed keys into text for the first responder.
class ScreenSurface : public QWidget {
public:
    explicit ScreenSurface(Screen* screen) : m_screen(screen)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled);
        setMouseTracking(false);
        const Size s = screen->currentMode();
        resize(int(s.width), int(s.height));
        setWindowTitle(screen->name());
    }

    Point toScreen(const QPointF& p) const
    {
        double s;
        QPointF offset;
        geometryFor(s, offset);
        return Point((p.x() - offset.x()) / s, (p.y() - offset.y()) / s);
    }

    void geometryFor(double& s, QPointF& offset) const
    {
        const Size mode = m_screen->currentMode();
        s = std::min(width() / mode.width, height() / mode.height);
        if (s <= 0)
            s = 1;
        offset = QPointF((width() - mode.width * s) / 2, (height() - mode.height * s) / 2);
    }

    // The region being painted, while a paint runs.
    const QRegion* paintingRegion() const { return m_painting; }

    // The marked area of the screen in the widget's pixels, with a margin.
    QRect toWidget(const Rect& area) const
    {
        double s;
        QPointF offset;
        geometryFor(s, offset);
        const QRectF r(offset.x() + area.x() * s, offset.y() + area.y() * s, area.width() * s, area.height() * s);
        return r.toAlignedRect().adjusted(-kPaintMargin, -kPaintMargin, kPaintMargin, kPaintMargin);
    }

protected:
    // Only the marked region is painted (the painter clips to it); views
    // wholly outside it are not drawn at all.
    void paintEvent(QPaintEvent* e) override
    {
        QPainter painter(this);
        painter.fillRect(e->rect(), Qt::black);
        double s;
        QPointF offset;
        geometryFor(s, offset);
        painter.translate(offset);
        painter.scale(s, s);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_painting = &e->region();
        m_screen->paintScreen(painter);
        m_painting = nullptr;
    }


    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_screen->touchBegan(0, toScreen(e->position()));
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if (e->buttons() & Qt::LeftButton)
            m_screen->touchMoved(0, toScreen(e->position()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton)
            m_screen->touchEnded(0, toScreen(e->position()));
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        Responder* r = Responder::currentFirstResponder();
        if (!r) {
            QWidget::keyPressEvent(e);
            return;
        }
        switch (e->key()) {
        case Qt::Key_Backspace:
            r->deleteBackward();
            return;
        case Qt::Key_Return:
        case Qt::Key_Enter:
            r->returnKeyPressed();
            return;
        default:
            break;
        }
        if (!e->text().isEmpty() && e->text().at(0).isPrint())
            r->insertText(e->text());
    }
    // Text composed by an input method (Chinese input) arrives whole.
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        if (Responder* r = Responder::currentFirstResponder())
            if (!e->commitString().isEmpty())
                r->insertText(e->commitString());
        e->accept();
    }

private:
    Screen* m_screen;
    const QRegion* m_painting = nullptr;
};

Screen::Screen(Size size, QString name, bool main)
    : m_mode(size), m_modes{size}, m_name(std::move(name)), m_main(main)
{
}

Screen::~Screen() = default;

Screen* Screen::mainScreen()
{
    Registry& r = registry();
    if (!r.main) {
        r.main = new Screen(Size(1024, 768), QStringLiteral("Tablet"), true);
        watchSystemScreens();
    }
    return r.main;
}

std::vector<Screen*> Screen::screens()
{
    std::vector<Screen*> out{mainScreen()};
    for (Screen* s : registry().external)
        out.push_back(s);
    return out;
}

Screen* Screen::connectScreen(Size size, const QString& name)
{
    mainScreen();
    auto* s = new Screen(size, name.isEmpty() ? QStringLiteral("External") : name, false);
    registry().external.push_back(s);
    NotificationCenter::defaultCenter().post(UIScreenDidConnectNotification, s);
    return s;
}

void Screen::disconnectScreen(Screen* screen)
{
    auto& ext = registry().external;
    auto it = std::find(ext.begin(), ext.end(), screen);
    if (it == ext.end())
        return;
    ext.erase(it);
    NotificationCenter::defaultCenter().post(UIScreenDidDisconnectNotification, screen);
    for (auto& w : screen->m_windows)
        if (w)
            w->setScreen(nullptr);
    screen->deleteLater();
}

Rect Screen::applicationFrame() const
{
    Rect b = bounds();
    if (m_main && !Application::shared().isStatusBarHidden())
        return Rect(0, kStatusBarHeight, b.size.width, b.size.height - kStatusBarHeight);
    return b;
}

double Screen::scale() const
{
    return m_main ? platform::Device::current().facts().screenScale : 1.0;
}

bool Screen::isMain() const
{
    return m_main;
}

void Screen::setCurrentMode(Size mode)
{
    m_mode = mode;
    if (std::find(m_modes.begin(), m_modes.end(), mode) == m_modes.end())
        m_modes.push_back(mode);
    NotificationCenter::defaultCenter().post(UIScreenModeDidChangeNotification, this);
    update();
}

std::vector<Window*> Screen::windows() const
{
    std::vector<Window*> out;
    for (auto& w : m_windows)
        if (w)
            out.push_back(w);
    std::stable_sort(out.begin(), out.end(),
                     [](Window* a, Window* b) { return a->windowLevel() < b->windowLevel(); });
    return out;
}

Window* Screen::windowAtPoint(Point point) const
{
    // The topmost window with a view at the point: overlays let the rest through.
    const auto all = windows();
    for (auto it = all.rbegin(); it != all.rend(); ++it) {
        Window* w = *it;
        if (w->isHidden() || !w->isUserInteractionEnabled() || !w->frame().contains(point))
            continue;
        if (w->hitTest(w->pointFromSuperview(point)))
            return w;
    }
    return nullptr;
}

void Screen::registerWindow(Window* window)
{
    for (auto& w : m_windows)
        if (w == window)
            return;
    m_windows.emplace_back(window);
    update();
}

void Screen::unregisterWindow(Window* window)
{
    m_windows.erase(std::remove_if(m_windows.begin(), m_windows.end(),
                                   [&](const QPointer<Window>& w) { return !w || w == window; }),
                    m_windows.end());
    for (auto it = m_touchWindows.begin(); it != m_touchWindows.end();) {
        if (!it->second || it->second == window)
            it = m_touchWindows.erase(it);
        else
            ++it;
    }
    update();
}

void Screen::raiseWindow(Window* window)
{
    unregisterWindow(window);
    registerWindow(window);
}

QRect Screen::surfaceRect(const Rect& area) const
{
    if (!m_surface)
        return QRect(int(area.x()), int(area.y()), int(area.width()), int(area.height()));
    double s;
    QPointF offset;
    m_surface->geometryFor(s, offset);
    return QRectF(offset.x() + area.x() * s, offset.y() + area.y() * s, area.width() * s, area.height() * s)
        .toAlignedRect();
}

QWidget* Screen::surface()
{
    if (!m_surface) {
        m_surface = std::make_unique<ScreenSurface>(this);
        if (m_main)
            scheduleClockTick();
    }
    return m_surface.get();
}

bool Screen::hasSurface() const
{
    return bool(m_surface);
}

void Screen::update()
{
    if (m_surface)
        m_surface->update();
}

void Screen::update(const Rect& area)
{
    if (m_surface && !area.isEmpty())
        m_surface->update(m_surface->toWidget(area));
}

void Screen::setNeedsLayout()
{
    if (!m_surface || m_layoutPending)
        return;
    m_layoutPending = true;
    QMetaObject::invokeMethod(
        this,
        [this] {
            m_layoutPending = false;
            layoutWindows();
        },
        Qt::QueuedConnection);
}

void Screen::layoutWindows()
{
    for (Window* w : windows())
        if (!w->isHidden())
            w->layoutIfNeeded();
}

void Screen::scheduleClockTick()
{
    auto& scheduler = Scheduler::shared();
    if (scheduler.isVirtual())
        return;
    const QTime now = scheduler.currentDate().toLocalTime().time();
    const double toNextMinute = 60.0 - now.second() - now.msec() / 1000.0;
    scheduler.schedule(toNextMinute + 0.05, [this] {
        update(Rect(0, 0, m_mode.width, kStatusBarHeight));
        scheduleClockTick();
    }, m_guard.ref());
}

void Screen::paintScreen(QPainter& painter)
{
    layoutWindows();
    for (Window* w : windows())
        if (!w->isHidden())
            w->renderTree(painter);
    if (m_main && !Application::shared().isStatusBarHidden()) {
        const QRectF bar(0, 0, m_mode.width, kStatusBarHeight);
        painter.fillRect(bar, Qt::black);
        painter.setPen(Qt::white);
        QFont f = painter.font();
        f.setPixelSize(12);
        f.setBold(true);
        painter.setFont(f);
        painter.drawText(bar, Qt::AlignCenter,
                         Scheduler::shared().currentDate().toLocalTime().toString(QStringLiteral("HH:mm")));
    }
}

QImage Screen::render(double scale)
{
    QImage image(int(m_mode.width * scale), int(m_mode.height * scale), QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::black);
    QPainter painter(&image);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.setRenderHint(QPainter::TextAntialiasing);
    painter.scale(scale, scale);
    paintScreen(painter);
    painter.end();
    return image;
}

void Screen::touchBegan(int id, Point point)
{
    if (Application::shared().isIgnoringInteractionEvents())
        return;
    Window* w = windowAtPoint(point);
    if (!w)
        return;
    m_touchWindows[id] = w;
    w->beginTouch(id, w->pointFromSuperview(point));
}

void Screen::touchMoved(int id, Point point)
{
    auto it = m_touchWindows.find(id);
    if (it == m_touchWindows.end() || !it->second)
        return;
    Window* w = it->second;
    w->moveTouch(id, w->pointFromSuperview(point));
}

QPointer<Window> Screen::takeTouchWindow(int id)
{
    auto it = m_touchWindows.find(id);
    if (it == m_touchWindows.end())
        return nullptr;
    QPointer<Window> w = it->second;
    m_touchWindows.erase(it);
    return w;
}

void Screen::touchEnded(int id, Point point)
{
    if (QPointer<Window> w = takeTouchWindow(id))
        w->endTouch(id, w->pointFromSuperview(point));
}

void Screen::touchCancelled(int id)
{
    if (QPointer<Window> w = takeTouchWindow(id))
        w->cancelTouch(id);
}

namespace {
// The screen whose surface shows the view now: none when the view is in no
// window, in a hidden view, or on a screen without a surface.
Screen* paintingScreen(View* view)
{
    View* root = view;
    for (View* v = view->superview(); v; v = v->superview()) {
        if (v->isHidden())
            return nullptr;
        root = v;
    }
    auto* w = qobject_cast<Window*>(root);
    Screen* s = w ? w->screen() : nullptr;
    return s && s->hasSurface() ? s : nullptr;
}
} // namespace

void requestScreenUpdate(View* view, Rect* shown)
{
    if (!view)
        return;
    Screen* s = paintingScreen(view);
    if (!s)
        return;
    const Rect now = paintedRectOnScreen(view);
    s->update(now);
    if (shown) {
        s->update(*shown);
        *shown = now;
    }
}

const QRegion* paintRegionOf(const QPainter& painter)
{
    const auto* surface = dynamic_cast<const ScreenSurface*>(painter.device());
    return surface ? surface->paintingRegion() : nullptr;
}

void requestScreenLayout(View* view)
{
    if (!view)
        return;
    if (Screen* s = paintingScreen(view))
        s->setNeedsLayout();
}

} // namespace platform::ui
