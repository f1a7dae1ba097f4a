#include "platform/ui/Screen.h"

#include "platform/foundation/Device.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/CompositionEcho.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/PinchRouter.h"
#include "platform/ui/SelfMovingReport.h"
#include "platform/ui/TextEditing.h"
#include "platform/ui/ViewInternals.h"
#include "platform/ui/WheelRouter.h"
#include "platform/ui/Window.h"

#include <QCloseEvent>
#include <QDateTime>
#include <QFontMetricsF>
#include <QGuiApplication>
#include <QInputMethod>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QNativeGestureEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QScreen>
#include <QTouchEvent>
#include <QTransform>
#include <QWheelEvent>
#include <QWidget>

#include <algorithm>
#include <cmath>
#include <functional>
#include <optional>
#include <typeinfo>
#include <utility>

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
// The widget that takes the keys lent to `widget`: its focus proxy, where it has one.
QWidget* screenKeyTarget(QWidget* widget)
{
    return widget && widget->focusProxy() ? widget->focusProxy() : widget;
}
} // namespace

// The Qt widget that shows a screen: it paints the screen's windows scaled to
// fit, turns a touch screen's fingers and the mouse into touches, a
// touchpad's zoom and a wheel turned with Ctrl into pinches, and typed keys
// into text for the first responder.
class ScreenSurface : public QWidget {
public:
    explicit ScreenSurface(Screen* screen) : m_screen(screen)
    {
        setAttribute(Qt::WA_OpaquePaintEvent);
        setFocusPolicy(Qt::StrongFocus);
        setAttribute(Qt::WA_InputMethodEnabled);
        setMouseTracking(false);
        setAttribute(Qt::WA_AcceptTouchEvents);
        const Size s = screen->currentMode();
        resize(int(s.width), int(s.height));
        setWindowTitle(screen->name());
    }

    Screen* screen() const { return m_screen; }

    // What the input method sends again of a composition it was asked to commit.
    CompositionEcho& compositionEcho() { return m_compositionEcho; }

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

    // Marks a region for the next paint, and keeps it: what is marked but not
    // painted yet moves along when drawn pixels are moved.
    void mark(const QRegion& region)
    {
        m_marked += region;
        update(region);
    }
    void markAll()
    {
        m_marked = rect();
        update();
    }
    const QRegion& marked() const { return m_marked; }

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
        // What is marked while this paint runs is painted next time.
        m_marked -= e->region();
        QPainter painter(this);
        double s;
        QPointF offset;
        geometryFor(s, offset);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        m_screen->layoutIfNeeded();
        const PaintPass pass;
        for (const QRegion& band : bandsOf(e->region())) {
            // A small region is painted a rectangle at a time: under a clip
            // of one rectangle the raster engine copies or blends a
            // picture's rows directly; under a clip of several it goes
            // through its general span filler, which hands the rows to its
            // worker threads and waits for them. The pixels are the same.
            const bool large = band.rectCount() == 1 || band.boundingRect().height() > kBandLines;
            std::vector<QRegion> pieces;
            if (large)
                pieces.push_back(band);
            else
                for (const QRect& r : band)
                    pieces.emplace_back(r);
            for (const QRegion& piece : pieces) {
                painter.save();
                if (piece.rectCount() == 1)
                    painter.setClipRect(piece.boundingRect(), Qt::IntersectClip);
                else
                    painter.setClipRegion(piece, Qt::IntersectClip);
                painter.fillRect(piece.boundingRect(), Qt::black);
                painter.translate(offset);
                painter.scale(s, s);
                m_painting = &piece;
                m_screen->paintWindows(painter);
                m_painting = nullptr;
                painter.restore();
            }
        }
        if (m_screen->isMain()) {
            const Rect clock = m_screen->statusBarClockArea();
            m_selfMoving.screenPainted(clock.isEmpty() ? std::nullopt : std::optional<QRect>(clock.toQt().toAlignedRect()));
        }
        Q_EMIT m_screen->painted();
    }

    // Qt's raster engine hands a drawing over many scan lines to its worker
    // threads; for a small region, waking them costs more than the drawing
    // (a scrolled view's strips, a moving indicator). A small region is
    // painted in bands of fewer lines than that, a large one at once.
    static constexpr int kBandLines = 80;
    std::vector<QRegion> bandsOf(const QRegion& region) const
    {
        long long area = 0;
        for (const QRect& r : region)
            area += 1LL * r.width() * r.height();
        const QRect all = region.boundingRect();
        if (area * 4 > 1LL * width() * height() || all.height() <= kBandLines)
            return {region};
        std::vector<QRegion> bands;
        for (int y = all.top(); y <= all.bottom(); y += kBandLines) {
            const QRegion band = region & QRect(all.left(), y, all.width(), kBandLines);
            if (!band.isEmpty())
                bands.push_back(band);
        }
        return bands;
    }


    bool event(QEvent* e) override
    {
        switch (e->type()) {
        case QEvent::TouchBegin:
        case QEvent::TouchUpdate:
        case QEvent::TouchEnd:
        case QEvent::TouchCancel:
            return touchEvent(static_cast<QTouchEvent*>(e));
        case QEvent::NativeGesture: {
            auto* gesture = static_cast<QNativeGestureEvent*>(e);
            e->setAccepted(m_pinch.routeGesture(*m_screen, toScreen(gesture->position()), *gesture));
            return true;
        }
        default:
            return QWidget::event(e);
        }
    }
    // The mouse is touch 0; what the platform makes of a finger on a touch
    // screen (a mouse of that screen's) is left out: the finger comes as a
    // touch of its own.
    static bool isMouse(const QMouseEvent* e)
    {
        return e->pointingDevice() == nullptr
            || e->pointingDevice()->type() != QInputDevice::DeviceType::TouchScreen;
    }
    void mousePressEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && isMouse(e))
            m_screen->touchBegan(0, toScreen(e->position()), e->modifiers());
    }
    void mouseMoveEvent(QMouseEvent* e) override
    {
        if ((e->buttons() & Qt::LeftButton) && isMouse(e))
            m_screen->touchMoved(0, toScreen(e->position()));
    }
    void mouseReleaseEvent(QMouseEvent* e) override
    {
        if (e->button() == Qt::LeftButton && isMouse(e))
            m_screen->touchEnded(0, toScreen(e->position()));
    }
    // A touch screen's fingers, each a touch of its own (ids from 1: the
    // mouse is 0). A touchpad's fingers are not on the screen: they are
    // left to the platform, which makes scrolls and gestures of them.
    bool touchEvent(QTouchEvent* e)
    {
        if (!e->pointingDevice() || e->pointingDevice()->type() != QInputDevice::DeviceType::TouchScreen) {
            e->ignore();
            return false;
        }
        if (e->type() == QEvent::TouchCancel) {
            for (const auto& [finger, id] : std::exchange(m_fingers, {}))
                m_screen->touchCancelled(id);
            e->accept();
            return true;
        }
        for (const QEventPoint& p : e->points()) {
            const Point at = toScreen(p.position());
            switch (p.state()) {
            case QEventPoint::State::Pressed:
                m_screen->touchBegan(fingerId(p.id()), at, e->modifiers());
                break;
            case QEventPoint::State::Updated:
                if (const auto it = m_fingers.find(p.id()); it != m_fingers.end())
                    m_screen->touchMoved(it->second, at);
                break;
            case QEventPoint::State::Released:
                if (const auto it = m_fingers.find(p.id()); it != m_fingers.end()) {
                    const int id = it->second;
                    m_fingers.erase(it);
                    m_screen->touchEnded(id, at);
                }
                break;
            default:
                break;
            }
        }
        e->accept();
        return true;
    }
    // Our id for a finger the platform numbers: the smallest not in use.
    int fingerId(int finger)
    {
        if (const auto it = m_fingers.find(finger); it != m_fingers.end())
            return it->second;
        int id = 1;
        while (std::any_of(m_fingers.begin(), m_fingers.end(), [id](const auto& f) { return f.second == id; }))
            ++id;
        m_fingers[finger] = id;
        return id;
    }
    // A wheel's or touchpad's scroll that no widget on the surface (a web
    // page's engine) took; turned with Ctrl, a pinch where a view under
    // the pointer pinches.
    void wheelEvent(QWheelEvent* e) override
    {
        const Point at = toScreen(e->position());
        e->setAccepted(m_pinch.routeWheel(*m_screen, at, *e) || m_wheel.route(*m_screen, at, *e));
    }
    void keyPressEvent(QKeyEvent* e) override
    {
        const KeyHolder holder = keyHolder();
        if (holder.widget) {
            QCoreApplication::sendEvent(holder.widget, e);
            return;
        }
        Responder* r = holder.responder;
        if (!r) {
            QWidget::keyPressEvent(e);
            return;
        }
        if (r->keyPressed(*e))
            return;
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
        if (isTypedText(e->text()))
            r->insertText(e->text());
    }
    void keyReleaseEvent(QKeyEvent* e) override
    {
        if (QWidget* widget = keyHolder().widget)
            QCoreApplication::sendEvent(widget, e);
        else
            QWidget::keyReleaseEvent(e);
    }
    // Closing the main screen's window (its close button, the window
    // manager's WM_DELETE_WINDOW) ends the program the way a stop signal
    // does: the main loop is asked to end at once and the shutdown order runs
    // with the window still up. Accepted, the close would first hide the
    // window and end the loop through Qt's last-window-closed quit, which
    // asks every window to close again, a path of its own before the same
    // shutdown. Another screen's window just closes.
    void closeEvent(QCloseEvent* e) override
    {
        if (!m_screen->isMain()) {
            QWidget::closeEvent(e);
            return;
        }
        e->ignore();
        Application::shared().exitProcess(0);
    }
    // Text composed by an input method (Chinese input): what it composes
    // shows at the caret, what it commits goes in.
    void inputMethodEvent(QInputMethodEvent* e) override
    {
        if (m_compositionEcho.isEcho(*e)) {
            e->accept();
            return;
        }
        const KeyHolder holder = keyHolder();
        if (holder.widget) {
            QCoreApplication::sendEvent(holder.widget, e);
            return;
        }
        QPointer<Responder> r = holder.responder;
        if (r && (!e->commitString().isEmpty() || e->replacementLength() > 0))
            r->commitText(e->commitString(), e->replacementStart(), e->replacementLength());
        if (r && takesComposition(holder)) {
            int cursor = int(e->preeditString().size());
            for (const QInputMethodEvent::Attribute& a : e->attributes())
                if (a.type == QInputMethodEvent::Cursor)
                    cursor = a.start;
            r->setMarkedText(e->preeditString(), cursor);
        }
        e->accept();
    }
    // The input method asks whoever holds the keys (see holderAnswer).
    QVariant inputMethodQuery(Qt::InputMethodQuery query) const override
    {
        const KeyHolder holder = keyHolder();
        if (!holder.widget && !holder.responder)
            return query == Qt::ImEnabled ? QVariant(false) : QWidget::inputMethodQuery(query);
        if (query == Qt::ImEnabled)
            return takesComposition(holder);
        return holderAnswer(holder, query);
    }

public:
    // The caret of the widget lent the keys, in screen points, on the
    // path the input method's rectangles take (see Screen::keyWidgetCaret).
    std::optional<Rect> keyWidgetCaret() const
    {
        const KeyHolder holder = keyHolder();
        if (!holder.widget || !holderAnswer(holder, Qt::ImEnabled).toBool())
            return std::nullopt;
        const QVariant caret = holderAnswer(holder, Qt::ImCursorRectangle);
        if (!caret.canConvert<QRectF>() || caret.toRectF().isNull())
            return std::nullopt;
        const QRectF onSurface = caret.toRectF();
        double s;
        QPointF offset;
        geometryFor(s, offset);
        return Rect((onSurface.x() - offset.x()) / s, (onSurface.y() - offset.y()) / s, onSurface.width() / s,
                    onSurface.height() / s);
    }

private:
    // Who holds the screen's keys (see Screen::setKeyWidget): one of the two, or neither.
    struct KeyHolder {
        Responder* responder = nullptr;
        QWidget* widget = nullptr;
    };
    KeyHolder keyHolder() const
    {
        if (Responder* r = Responder::currentFirstResponder())
            return {r, nullptr};
        return {nullptr, screenKeyTarget(m_screen->keyWidget())};
    }
    // The holder's answer to the input method, as it is told on: the
    // rectangles (the caret's, so that the candidate window opens beside
    // it) in the surface's pixels, a responder's screen points scaled, a
    // widget's own pixels moved by where it sits on the surface.
    QVariant holderAnswer(const KeyHolder& holder, Qt::InputMethodQuery query) const
    {
        QVariant answer;
        if (holder.widget) {
            QInputMethodQueryEvent asked(query);
            QCoreApplication::sendEvent(holder.widget, &asked);
            answer = asked.value(query);
        } else if (holder.responder) {
            answer = holder.responder->inputMethodQuery(query);
        }
        if ((query == Qt::ImCursorRectangle || query == Qt::ImAnchorRectangle
             || query == Qt::ImInputItemClipRectangle)
            && answer.canConvert<QRectF>())
            answer = toSurface(holder).mapRect(answer.toRectF());
        return answer;
    }
    // A field that hides its text (a password), one of ours or a page's,
    // takes keys as they are typed, never through a composition, as the
    // desktop's own password fields do: the input method could otherwise
    // show the secret in its candidate window and learn it. It is told not
    // to compose there, and a composition sent anyway is not shown.
    bool takesComposition(const KeyHolder& holder) const
    {
        return holderAnswer(holder, Qt::ImEnabled).toBool()
            && !(Qt::InputMethodHints(holderAnswer(holder, Qt::ImHints).toInt()) & Qt::ImhHiddenText);
    }
    // From the holder's coordinates to the surface's pixels.
    QTransform toSurface(const KeyHolder& holder) const
    {
        if (holder.widget) {
            // Through the display's coordinates: on a real display the
            // widget may sit in a native window of its own inside the surface's.
            const QPointF at = mapFromGlobal(holder.widget->mapToGlobal(QPointF()));
            return QTransform::fromTranslate(at.x(), at.y());
        }
        double s;
        QPointF offset;
        geometryFor(s, offset);
        return QTransform(s, 0, 0, s, offset.x(), offset.y());
    }

    Screen* m_screen;
    const QRegion* m_painting = nullptr;
    QRegion m_marked;
    SelfMovingReport m_selfMoving;
    CompositionEcho m_compositionEcho;
    WheelRouter m_wheel;
    PinchRouter m_pinch;
    // The touch screen's fingers down now: the platform's id, ours.
    std::map<int, int> m_fingers;
};

Screen::Screen(Size size, QString name, bool main)
    : m_mode(size), m_modes{size}, m_name(std::move(name)), m_main(main)
{
}

Screen::~Screen()
{
    // Widgets that sit on this surface (a page's engine) are their web
    // views', not the surface's: they move to the main screen's, where the
    // views place them again.
    if (m_surface && !m_main && registry().main && registry().main != this) {
        QWidget* mainSurface = registry().main->surface();
        const QObjectList children = m_surface->children();
        for (QObject* child : children)
            if (auto* widget = qobject_cast<QWidget*>(child))
                widget->setParent(mainSurface);
    }
}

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

Screen::Hit Screen::hitTest(Point point)
{
    // A change waiting for its layout pass (a list reloaded when its answer
    // came, its rows and headers given up until then) is laid out first, so
    // the hit is what the next paint shows there, not the bare list.
    layoutIfNeeded();
    Window* w = windowAtPoint(point);
    return Hit{w, w ? w->hitTest(w->pointFromSuperview(point)) : nullptr};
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

double Screen::surfaceScale() const
{
    if (!m_surface)
        return 1.0;
    double s;
    QPointF offset;
    m_surface->geometryFor(s, offset);
    return s;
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

std::optional<Rect> Screen::keyWidgetCaret() const
{
    return m_surface ? m_surface->keyWidgetCaret() : std::nullopt;
}

void tellInputMethod(Qt::InputMethodQueries queries)
{
    if (QInputMethod* im = QGuiApplication::inputMethod())
        im->update(queries);
}

namespace {
void screenSendFocus(QWidget* widget, QEvent::Type type)
{
    if (QWidget* target = screenKeyTarget(widget)) {
        QFocusEvent focus(type, Qt::OtherFocusReason);
        QCoreApplication::sendEvent(target, &focus);
    }
}
} // namespace

void Screen::setKeyWidget(QWidget* widget)
{
    QWidget* old = m_keyWidget.data();
    if (old != widget) {
        // What is composed for the old holder goes into it, before the keys move.
        if (old && !Responder::currentFirstResponder())
            commitComposition();
        QObject::disconnect(m_keyWidgetGone);
        m_keyWidget = widget;
        screenSendFocus(old, QEvent::FocusOut);
        if (widget)
            m_keyWidgetGone = connect(widget, &QObject::destroyed, this, [] { tellInputMethod(Qt::ImQueryAll); });
        Q_EMIT keyWidgetChanged();
    }
    // Told again on every lend: a press may have taken Qt's focus from it meanwhile.
    screenSendFocus(widget, QEvent::FocusIn);
    tellInputMethod(Qt::ImQueryAll);
}

void Screen::commitComposition()
{
    QInputMethod* im = QGuiApplication::inputMethod();
    if (!im)
        return;
    QPointer<ScreenSurface> surface(m_surface.get());
    if (surface)
        surface->compositionEcho().commitBegins();
    im->commit();
    if (surface)
        surface->compositionEcho().commitEnds();
}

QWidget* Screen::keyWidget() const
{
    return m_keyWidget.data();
}

void Screen::update()
{
    if (m_surface)
        m_surface->markAll();
}

void Screen::update(const Rect& area)
{
    if (m_surface && !area.isEmpty())
        m_surface->mark(m_surface->toWidget(area));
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
            layoutIfNeeded();
        },
        Qt::QueuedConnection);
}

void Screen::layoutIfNeeded()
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

namespace {
// The status bar's clock: the hour and minute, bold, in the bar's middle.
QFont statusBarClockFont(QFont font)
{
    font.setPixelSize(12);
    font.setBold(true);
    return font;
}
QString statusBarClockText()
{
    return Scheduler::shared().currentDate().toLocalTime().toString(QStringLiteral("HH:mm"));
}
} // namespace

Rect Screen::statusBarClockArea() const
{
    if (!m_main || Application::shared().isStatusBarHidden() || !m_surface)
        return Rect();
    const QFontMetricsF metrics(statusBarClockFont(m_surface->font()));
    const QRectF bar(0, 0, m_mode.width, kStatusBarHeight);
    const QRectF text = metrics.boundingRect(bar, Qt::AlignCenter, statusBarClockText());
    return Rect(text.x(), text.y(), text.width(), text.height());
}

void Screen::paintScreen(QPainter& painter)
{
    layoutIfNeeded();
    paintWindows(painter);
}

void Screen::paintWindows(QPainter& painter)
{
    for (Window* w : windows())
        if (!w->isHidden())
            w->renderTree(painter);
    const QRectF bar(0, 0, m_mode.width, kStatusBarHeight);
    const QRegion* dirty = paintRegionOf(painter);
    if (m_main && !Application::shared().isStatusBarHidden()
        && (!dirty || dirty->intersects(painter.transform().mapRect(bar).toAlignedRect()))) {
        painter.fillRect(bar, Qt::black);
        painter.setPen(Qt::white);
        painter.setFont(statusBarClockFont(painter.font()));
        painter.drawText(bar, Qt::AlignCenter, statusBarClockText());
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

void Screen::touchBegan(int id, Point point, Qt::KeyboardModifiers modifiers)
{
    if (Application::shared().isIgnoringInteractionEvents())
        return;
    // A touch of the same id that never ended is cancelled before the hit
    // is taken, so the hit sees what its cancel changed.
    touchCancelled(id);
    const Hit hit = hitTest(point);
    if (!hit.window)
        return;
    m_touchWindows[id] = hit.window;
    hit.window->beginTouch(id, hit.window->pointFromSuperview(point), hit.view, modifiers);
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

namespace {
// The opacity a view is drawn with: its own and its ancestors' together.
double screenDrawnAlpha(const View* view)
{
    double alpha = 1;
    for (const View* v = view; v; v = v->superview())
        alpha *= v->presentationAlpha();
    return alpha;
}

// A rectangle grown by what is drawn just outside a view's bounds.
Rect screenWithMargin(const Rect& r)
{
    return Rect(r.x() - kPaintMargin, r.y() - kPaintMargin, r.width() + 2 * kPaintMargin,
                r.height() + 2 * kPaintMargin);
}

bool screenOverlaps(const Rect& a, const Rect& b)
{
    return !a.intersected(b).isEmpty();
}

bool screenIsWhole(double v)
{
    return std::abs(v - std::round(v)) < 1e-6;
}

// The whole surface pixels within an area of the screen (points).
QRect screenWholePixels(const Rect& area, double scale, QPointF offset)
{
    const QRectF pixels(offset.x() + area.x() * scale, offset.y() + area.y() * scale, area.width() * scale,
                        area.height() * scale);
    return QRect(QPoint(int(std::ceil(pixels.left() - 1e-6)), int(std::ceil(pixels.top() - 1e-6))),
                 QPoint(int(std::floor(pixels.right() + 1e-6)) - 1, int(std::floor(pixels.bottom() + 1e-6)) - 1));
}

// The squares at the corners of a view's rounded clip (what is drawn there
// depends on the distance to the corner), on the screen.
void screenRoundedCorners(const View* view, std::vector<Rect>& corners)
{
    for (const Rect& corner : roundedClipCorners(view->presentationBounds(), view->cornerRadius()))
        corners.push_back(boundsRectOnScreen(view, corner));
}

bool screenFillsBounds(const ImageView* view)
{
    return view->contentMode() == ContentMode::ScaleToFill || view->contentMode() == ContentMode::Redraw;
}

// Whether an image view's picture, stretched over its bounds, covers them
// with opaque pixels.
bool screenPictureIsOpaque(const ImageView* view)
{
    const Image image = view->displayedImage();
    return !image.isNull() && screenFillsBounds(view) && pictureAlpha(image.pixels()).opaque;
}

// The parts of an image view's bounds its picture draws on when it is a
// frame (a clear middle): bands along the edges; none when it is not.
std::optional<std::vector<Rect>> screenFrameParts(const ImageView* view)
{
    const Image image = view->displayedImage();
    if (image.isNull() || view->isAnimating() || !screenFillsBounds(view))
        return std::nullopt;
    const int pixels = pictureAlpha(image.pixels()).edgeBand;
    if (pixels < 0)
        return std::nullopt;
    // Caps that hold the band keep it as wide as in the picture; otherwise
    // it grows as the picture is stretched. A point more for smooth scaling
    // and for slice edges moved onto whole pixels.
    const double band = pixels / image.scale();
    const Rect b = view->bounds();
    const Size own = image.size();
    const EdgeInsets caps = image.capInsets();
    const auto width = [&](double drawn, double ownSize, double capLow, double capHigh) {
        const bool kept = image.isStretchable() && band <= capLow && band <= capHigh;
        return band * (kept ? 1.0 : std::max(1.0, drawn / ownSize)) + 1;
    };
    const double x = width(b.width(), own.width, caps.left, caps.right);
    const double y = width(b.height(), own.height, caps.top, caps.bottom);
    if (2 * x >= b.width() || 2 * y >= b.height())
        return std::nullopt;
    return std::vector<Rect>{Rect(b.x(), b.y(), b.width(), y), Rect(b.x(), b.maxY() - y, b.width(), y),
                             Rect(b.x(), b.y() + y, x, b.height() - 2 * y),
                             Rect(b.maxX() - x, b.y() + y, x, b.height() - 2 * y)};
}
} // namespace

bool Screen::coversOneColour(const View* view, const Rect& area, bool& opaque)
{
    opaque = false;
    const View::OwnDrawing own = view->ownDrawing();
    if (own == View::OwnDrawing::Nothing)
        return true;
    const Rect drawn = boundsRectOnScreen(view, view->presentationBounds());
    if (!screenOverlaps(screenWithMargin(drawn), area))
        return true;
    if (own == View::OwnDrawing::Other || !drawn.contains(area))
        return false;
    opaque = own == View::OwnDrawing::OneOpaqueColour && screenDrawnAlpha(view) >= 1;
    return true;
}

bool Screen::drawsOneColourOver(const View* view, const Rect& area, bool& opaque)
{
    opaque = false;
    if (view->isHidden() || view->presentationAlpha() <= 0
        || !screenOverlaps(screenWithMargin(paintedRectOnScreen(view)), area))
        return true;
    if (!view->presentationTransform().isIdentity() || view->m_transition || AnimationState::isRunning(view)
        || (view->clipsToBounds() && view->cornerRadius() > 0))
        return false;
    if (!coversOneColour(view, area, opaque))
        return false;
    for (const View* s : view->subviews()) {
        bool covers = false;
        if (!drawsOneColourOver(s, area, covers))
            return false;
        opaque = opaque || covers;
    }
    for (const Rect& r : view->overlayAreas())
        if (screenOverlaps(screenWithMargin(boundsRectOnScreen(view, r)), area))
            return false;
    return true;
}

bool Screen::backdropIsOneColour(const View* scrollView, const Rect& area)
{
    // The scroll view's background fills its bounds under the content.
    const View::OwnDrawing own = scrollView->backgroundDrawing();
    if (own == View::OwnDrawing::Other)
        return false;
    if (own == View::OwnDrawing::OneOpaqueColour && screenDrawnAlpha(scrollView) >= 1)
        return true;
    // Outwards: what each ancestor draws before the branch that holds the
    // scroll view (nearest first), then the ancestor itself.
    for (const View* v = scrollView;;) {
        const View* superview = v->superview();
        std::vector<const View*> below;
        if (superview) {
            for (const View* s : superview->subviews()) {
                if (s == v)
                    break;
                below.push_back(s);
            }
        } else {
            // The windows under the scroll view's window.
            const auto* window = qobject_cast<const Window*>(v);
            Screen* screen = window ? window->screen() : nullptr;
            if (!screen)
                return false;
            for (const Window* w : screen->windows()) {
                if (w == window)
                    break;
                below.push_back(w);
            }
        }
        bool opaque = false;
        for (auto it = below.rbegin(); it != below.rend(); ++it) {
            if (!drawsOneColourOver(*it, area, opaque))
                return false;
            if (opaque)
                return true;
        }
        if (!superview)
            return true; // the surface is filled black before any window
        if (!coversOneColour(superview, area, opaque))
            return false;
        if (opaque)
            return true;
        v = superview;
    }
}

bool Screen::drawnAbove(const View* scrollView, const Rect& area, std::vector<Rect>& above, bool wholeLayers) const
{
    // What a view and its subviews draw over the area: all it paints, or
    // only the parts its own drawing reaches (a frame picture's edges), and
    // unless asked nothing of one colour laid over all of the area (a
    // dimming layer looks the same over moved pixels as over painted ones).
    std::function<void(const View*)> addDrawn = [&](const View* view) {
        if (view->isHidden() || view->presentationAlpha() <= 0)
            return;
        const Rect painted = paintedRectOnScreen(view);
        if (!screenOverlaps(screenWithMargin(painted), area))
            return;
        if (!view->presentationTransform().isIdentity() || view->m_transition || AnimationState::isRunning(view)) {
            above.push_back(painted);
            return;
        }
        // A plain button without a background picture or glow draws its
        // background only (its title and picture are views of their own).
        const auto* button = typeid(*view) == typeid(Button) ? static_cast<const Button*>(view) : nullptr;
        const View::OwnDrawing own =
            button && button->buttonType() == ButtonType::Custom && button->currentBackgroundImage().isNull()
                    && !(button->showsTouchWhenHighlighted() && button->isHighlighted())
                ? view->backgroundDrawing()
                : view->ownDrawing();
        const auto* picture = qobject_cast<const ImageView*>(view);
        if (own == View::OwnDrawing::OneColour || own == View::OwnDrawing::OneOpaqueColour) {
            const Rect drawn = boundsRectOnScreen(view, view->presentationBounds());
            if (wholeLayers || !drawn.contains(area))
                above.push_back(drawn);
        } else if (own != View::OwnDrawing::Nothing) {
            const std::optional<std::vector<Rect>> parts =
                picture && view->backgroundDrawing() == View::OwnDrawing::Nothing ? screenFrameParts(picture)
                                                                                  : std::nullopt;
            if (!parts) {
                above.push_back(painted);
                return;
            }
            for (const Rect& r : *parts)
                above.push_back(boundsRectOnScreen(view, r));
        }
        for (const Rect& r : view->overlayAreas())
            above.push_back(boundsRectOnScreen(view, r));
        for (const View* s : view->subviews())
            addDrawn(s);
    };
    for (const View* v = scrollView; v; v = v->superview()) {
        for (const Rect& r : v->overlayAreas())
            above.push_back(boundsRectOnScreen(v, r));
        if (v->m_borderWidth > 0) {
            const Rect b = v->presentationBounds();
            const double w = v->m_borderWidth;
            for (const Rect& edge : {Rect(b.x(), b.y(), b.width(), w), Rect(b.x(), b.maxY() - w, b.width(), w),
                                     Rect(b.x(), b.y(), w, b.height()), Rect(b.maxX() - w, b.y(), w, b.height())})
                above.push_back(boundsRectOnScreen(v, edge));
        }
        std::vector<const View*> later;
        if (const View* superview = v->superview()) {
            const auto& siblings = superview->subviews();
            later.assign(std::find(siblings.begin(), siblings.end(), v), siblings.end());
        } else {
            const auto all = windows();
            const auto it = std::find(all.begin(), all.end(), v);
            if (it == all.end())
                return false;
            later.assign(it, all.end());
        }
        for (size_t i = 1; i < later.size(); ++i)
            addDrawn(later[i]);
    }
    if (m_main && !Application::shared().isStatusBarHidden())
        above.emplace_back(0, 0, m_mode.width, kStatusBarHeight);
    above.erase(std::remove_if(above.begin(), above.end(),
                               [&](const Rect& r) { return !screenOverlaps(screenWithMargin(r), area); }),
                above.end());
    return true;
}

bool Screen::areasDrawnOver(const View* view, std::vector<Rect>& above) const
{
    if (!view || paintingScreen(const_cast<View*>(view)) != this)
        return false;
    const Rect area = paintedRectOnScreen(view);
    // Turned, scaled or in a transition on the way to its window, the view
    // shows only as the surface draws it.
    for (const View* v = view; v; v = v->superview())
        if (!v->presentationTransform().isIdentity() || v->m_transition) {
            above.push_back(area);
            return true;
        }
    return drawnAbove(view, area, above, true);
}

bool Screen::moveDrawnPixels(View* scrollView, Point delta)
{
    Screen* screen = paintingScreen(scrollView);
    if (!screen || !screen->m_surface->isVisible() || AnimationState::isBlockOpen())
        return false;
    ScreenSurface* surface = screen->m_surface.get();
    double k;
    QPointF offset;
    surface->geometryFor(k, offset);
    // Pixels move by whole pixels only, and only where nothing on the way
    // to the window turns, scales or fades in or out. Under a rounded clip
    // they move as well, and the clip's corners are painted again.
    if (!screenIsWhole(delta.x * k) || !screenIsWhole(delta.y * k))
        return false;
    std::vector<Rect> corners;
    for (const View* v = scrollView; v; v = v->superview()) {
        if (!v->presentationTransform().isIdentity() || v->m_transition || AnimationState::isRunning(v))
            return false;
        if (v->clipsToBounds() && v->cornerRadius() > 0)
            screenRoundedCorners(v, corners);
    }
    const Rect area = paintedRectOnScreen(scrollView);
    if (area.isEmpty())
        return false;
    const QRectF pixels(offset.x() + area.x() * k, offset.y() + area.y() * k, area.width() * k, area.height() * k);
    // The whole pixels of the area are moved; those it covers in part are painted.
    const QRect inner = screenWholePixels(area, k, offset);
    const int dx = int(std::lround(delta.x * k));
    const int dy = int(std::lround(delta.y * k));
    if (inner.width() <= std::abs(dx) || inner.height() <= std::abs(dy))
        return false;
    // Widgets on the surface (a web page's) are drawn by themselves.
    for (const QObject* child : surface->children())
        if (const auto* w = qobject_cast<const QWidget*>(child); w && w->isVisible() && w->geometry().intersects(inner))
            return false;
    // Content of opaque pictures or colours hides what is behind it;
    // otherwise that must look the same everywhere, as it stays where it is.
    const auto contentHidesBackdrop = [&] {
        if (screenDrawnAlpha(scrollView) < 1)
            return false;
        QRegion covered;
        for (const View* s : scrollView->subviews()) {
            if (s->isHidden() || s->presentationAlpha() < 1 || !s->presentationTransform().isIdentity()
                || s->m_transition || AnimationState::isRunning(s) || (s->clipsToBounds() && s->cornerRadius() > 0))
                continue;
            const View::OwnDrawing background = s->backgroundDrawing();
            const auto* picture = qobject_cast<const ImageView*>(s);
            if (background == View::OwnDrawing::OneOpaqueColour
                || (background != View::OwnDrawing::Other && picture && screenPictureIsOpaque(picture)))
                covered += screenWholePixels(boundsRectOnScreen(s, s->presentationBounds()), k, offset);
        }
        return (QRegion(inner) - covered).isEmpty();
    };
    std::vector<Rect> above;
    if (!(contentHidesBackdrop() || backdropIsOneColour(scrollView, area))
        || !screen->drawnAbove(scrollView, area, above))
        return false;
    for (const Rect& r : corners)
        if (screenOverlaps(screenWithMargin(r), area))
            above.push_back(r);
    double covered = 0;
    for (const Rect& r : above)
        if (const Rect c = r.intersected(area); !c.isNull())
            covered += c.width() * c.height();
    if (covered * 2 > area.width() * area.height())
        return false; // mostly hidden: moving saves little

    const QRegion pending = surface->marked() & inner;
    surface->scroll(dx, dy, inner);
    // What was marked moved with the pixels; what comes into view and the
    // pixels the area covers in part are painted.
    QRegion paint = pending.translated(dx, dy) & inner;
    paint += QRegion(inner) - QRegion(inner.translated(dx, dy));
    paint += QRegion(pixels.toAlignedRect()) - QRegion(inner);
    surface->mark(paint);
    // What is drawn above the content stays: it is painted again where it
    // is and where its pixels went. What is drawn in the content went with
    // its pixels.
    for (const Rect& r : above) {
        screen->update(r.intersected(area));
        screen->update(r.offsetBy(delta.x, delta.y).intersected(area));
    }
    DrawnPlace::moveWithin(scrollView, inner, QPoint(dx, dy));
    return true;
}

void DrawnPlace::note(View* view, const QPainter& painter, const QRect& pixels)
{
    const auto* surface = dynamic_cast<const ScreenSurface*>(painter.device());
    if (!surface || pixels.isEmpty())
        return;
    if (view->m_drawnOn != surface->screen())
        mark(view);
    view->m_drawnOn = surface->screen();
    view->m_drawnPixels |= pixels;
}

void DrawnPlace::mark(View* view)
{
    const QRect pixels = std::exchange(view->m_drawnPixels, QRect());
    if (pixels.isEmpty())
        return;
    auto* screen = qobject_cast<Screen*>(view->m_drawnOn.data());
    if (screen && screen->hasSurface())
        static_cast<ScreenSurface*>(screen->surface())->mark(QRegion(pixels));
    forgetBelow(view);
}

void DrawnPlace::forgetBelow(View* view)
{
    // What the subviews drew lies within the view's place. A subview drawn
    // since its superview's place was last marked drew the superview with
    // it, so the walk ends at views with no drawn place.
    for (View* s : view->subviews())
        if (!std::exchange(s->m_drawnPixels, QRect()).isEmpty())
            forgetBelow(s);
}

void DrawnPlace::moveWithin(View* scrollView, const QRect& moved, QPoint delta)
{
    for (View* s : scrollView->subviews()) {
        s->m_drawnPixels = (s->m_drawnPixels & moved).translated(delta) & moved;
        moveWithin(s, moved, delta);
    }
}

void requestScreenUpdate(View* view)
{
    if (!view)
        return;
    // Where it was drawn, also when it shows nowhere now.
    DrawnPlace::mark(view);
    if (Screen* s = paintingScreen(view))
        s->update(paintedRectOnScreen(view));
}

bool isPaintedOnScreen(View* view)
{
    if (!view || view->isHidden())
        return false;
    Screen* s = paintingScreen(view);
    return s && screenDrawnAlpha(view) > 0 && screenOverlaps(paintedRectOnScreen(view), s->bounds());
}

void requestScreenAreaUpdate(View* view, const Rect& rect)
{
    if (!view)
        return;
    if (Screen* s = paintingScreen(view))
        s->update(boundsRectOnScreen(view, rect));
}

bool moveScrolledPixels(View* scrollView, Point delta)
{
    return scrollView && Screen::moveDrawnPixels(scrollView, delta);
}

const QRegion* paintRegionOf(const QPainter& painter)
{
    const auto* surface = dynamic_cast<const ScreenSurface*>(painter.device());
    return surface ? surface->paintingRegion() : nullptr;
}

double screenPixelsPerPoint(View* view)
{
    Screen* s = view ? paintingScreen(view) : nullptr;
    return s ? s->surfaceScale() : 1.0;
}

void requestScreenLayout(View* view)
{
    if (!view)
        return;
    if (Screen* s = paintingScreen(view))
        s->setNeedsLayout();
}

} // namespace platform::ui
