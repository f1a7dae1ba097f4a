/*
 * Keeps one process-wide key window, hosts a root controller's view and turns a screen's touch
 * calls into phased events. beginTouch makes a Touch and keeps it by id in m_touches; moveTouch
 * updates it, and endTouch or cancelTouch takes it out and destroys it. Each phase passes through
 * deliver, which serves the gesture recognisers before the hit view. Both constructors register
 * the window with the main screen, and the destructor cancels open touches before it leaves its
 * screen.
 */
#include "platform/ui/Window.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Logging.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewController.h"

#include <QWidget>

#include <cmath>

namespace platform::ui {

namespace {
// A QPointer, so the slot reads as null once the key window is destroyed.
QPointer<Window>& keyWindowSlot()
{
    static QPointer<Window> slot;
    return slot;
}
} // namespace

Window::Window() : View(Screen::mainScreen()->bounds())
{
    init();
}

Window::Window(const Rect& frame) : View(frame)
{
    init();
}

void Window::init()
{
    // makeKeyAndVisible relies on this: only a hidden window is raised and runs its root's
    // appearance.
    setHidden(true);
    m_screen = Screen::mainScreen();
    m_screen->registerWindow(this);
}

Window::~Window()
{
    // Comes first, while the window's views and members still exist for the handlers that the
    // cancellation calls.
    cancelAllTouches();
    if (m_root && m_root->isViewLoaded() && m_root->view()->superview() == this)
        m_root->view()->removeFromSuperview();
    if (m_screen)
        m_screen->unregisterWindow(this);
    // Cleared by hand because a QPointer lets go only in QObject's destructor: until then
    // keyWindow() would return a half-destroyed window.
    if (keyWindowSlot() == this)
        keyWindowSlot() = nullptr;
}

void Window::makeKeyAndVisible()
{
    makeKeyWindow();
    if (isHidden()) {
        setHidden(false);
        if (m_screen)
            m_screen->raiseWindow(this);
        if (m_root)
            m_root->runAppearance(true, false, [] {});
    }
    if (m_screen)
        m_screen->surface()->show();
}

void Window::makeKeyWindow()
{
    const QPointer<Window> previous = keyWindowSlot();
    // Set before the notification is posted, so an observer asking keyWindow() gets the new
    // window. Nothing is posted when no window was key or this one already was.
    keyWindowSlot() = this;
    if (previous && previous != this)
        platform::NotificationCenter::defaultCenter().post(UIWindowDidResignKeyNotification, previous.data());
}

bool Window::isKeyWindow() const
{
    return keyWindowSlot() == this;
}

Window* Window::keyWindow()
{
    return keyWindowSlot().data();
}

ViewController* Window::rootViewController() const
{
    return m_root.data();
}

void Window::setRootViewController(ViewController* controller)
{
    if (controller == m_root)
        return;
    const bool visible = !isHidden();
    if (m_root && m_root->isViewLoaded() && m_root->view()->superview() == this) {
        // The old view disappears while it is still in the window. A hidden window skips this, as
        // its root's appearance runs only when the window is shown.
        if (visible)
            m_root->runAppearance(false, false, [] {});
        m_root->view()->removeFromSuperview();
    }
    m_root = controller;
    if (!controller)
        return;
    View* v = controller->view();
    Rect frame = bounds();
    // The bar's height is taken off the top: were it 20 points, a 320 by 480 window would give the
    // view (0, 20, 320, 460). This is worked out only here, when the controller is set.
    if (m_screen && m_screen->isMain() && !controller->wantsFullScreenLayout()
        && !Application::shared().isStatusBarHidden())
        frame = Rect(0, Screen::kStatusBarHeight, frame.size.width, frame.size.height - Screen::kStatusBarHeight);
    v->setFrame(frame);
    v->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    addSubview(v);
    if (visible)
        controller->runAppearance(true, false, [] {});
}

Screen* Window::screen() const
{
    return m_screen.data();
}

void Window::setScreen(Screen* screen)
{
    if (m_screen == screen)
        return;
    if (m_screen)
        m_screen->unregisterWindow(this);
    m_screen = screen;
    if (screen)
        screen->registerWindow(this);
}

void Window::setWindowLevel(double level)
{
    m_level = level;
    if (m_screen)
        m_screen->update();
}

Responder* Window::nextResponder() const
{
    return &Application::shared();
}

// ---------------------------------------------------------------- touches

void Window::beginTouch(int id, Point point, View* hit, Qt::KeyboardModifiers modifiers)
{
    // An id still in use means its old touch never ended: its receivers are told of a cancellation
    // before the entry is replaced.
    if (m_touches.count(id))
        cancelTouch(id);
    auto touch = std::make_unique<Touch>();
    Touch* t = touch.get();
    t->identifier = id;
    t->m_window = this;
    t->m_location = point;
    t->m_previousLocation = point;
    t->m_timestamp = Scheduler::shared().now();
    t->m_modifiers = modifiers;
    // Taps close in time and place count up.
    if (m_lastTapTime >= 0 && t->m_timestamp - m_lastTapTime <= 0.35
        && std::hypot(point.x - m_lastTapPoint.x, point.y - m_lastTapPoint.y) <= 20)
        t->m_tapCount = m_lastTapCount + 1;
    t->m_view = hit;
    // Recognisers are gathered once, innermost view first, and stay with the touch for its life:
    // one enabled or added later does not join it. A null hit gathers none.
    for (View* v = hit; v; v = v->superview()) {
        for (GestureRecognizer* r : v->gestureRecognizers()) {
            if (!r->isEnabled())
                continue;
            if (GestureRecognizerDelegate* d = r->delegate())
                if (!d->gestureRecognizerShouldReceiveTouch(r, t))
                    continue;
            t->m_recognizers.emplace_back(r);
        }
    }
    m_touches[id] = std::move(touch);
    deliver(t, TouchPhase::Began);
}

void Window::moveTouch(int id, Point point)
{
    auto it = m_touches.find(id);
    if (it == m_touches.end())
        return;
    Touch* t = it->second.get();
    t->m_previousLocation = t->m_location;
    t->m_location = point;
    t->m_timestamp = Scheduler::shared().now();
    deliver(t, TouchPhase::Moved);
}

void Window::endTouch(int id, Point point)
{
    auto it = m_touches.find(id);
    if (it == m_touches.end())
        return;
    // Out of the map before delivery, so a handler that begins or cancels touches cannot destroy
    // this one; the local pointer keeps it until the method returns.
    std::unique_ptr<Touch> touch = std::move(it->second);
    m_touches.erase(it);
    Touch* t = touch.get();
    t->m_previousLocation = t->m_location;
    t->m_location = point;
    t->m_timestamp = Scheduler::shared().now();
    deliver(t, TouchPhase::Ended);
    // Whoever drives the program from outside sees each tap arrive, and
    // whether a view took it or it went up to the application unanswered.
    if (lcUi().isDebugEnabled()) {
        const Point onScreen = uitest::screenPointOf(this, point);
        const QMetaObject* taker = t->m_endedAt;
        const QString takenBy = taker ? QString::fromLatin1(taker->className()) : QStringLiteral("nothing");
        // An application's class is told with the kit's class it is made from.
        QString kitClass;
        // Climbs to the nearest kit class: an application class made from platform::ui::View is
        // logged with ", a platform::ui::View" after its name. A taker that is itself a kit class
        // gets no addition.
        for (const QMetaObject* meta = taker; meta && kitClass.isEmpty() && !takenBy.startsWith(QLatin1String("platform::ui::"));
             meta = meta->superClass())
            if (QLatin1String(meta->className()).startsWith(QLatin1String("platform::ui::")))
                kitClass = QString::fromLatin1(meta->className());
        qCDebug(lcUi).noquote() << QStringLiteral("touch ended at %1,%2 on %3, taken by %4%5")
                                       .arg(qRound(onScreen.x))
                                       .arg(qRound(onScreen.y))
                                       .arg(QLatin1String(t->m_view ? t->m_view->metaObject()->className() : "nothing"),
                                            takenBy, kitClass.isEmpty() ? QString() : QStringLiteral(", a ") + kitClass);
    }
    // The next beginTouch compares with these. After a first tap ending at 10.0 s at (100, 100), a
    // press at 10.3 s at (112, 116) is 0.3 s later and exactly 20 points away, so it counts as tap
    // 2. Cancelled touches leave these values alone.
    m_lastTapTime = t->m_timestamp;
    m_lastTapPoint = point;
    m_lastTapCount = t->m_tapCount;
}

void Window::cancelTouch(int id)
{
    auto it = m_touches.find(id);
    if (it == m_touches.end())
        return;
    std::unique_ptr<Touch> touch = std::move(it->second);
    m_touches.erase(it);
    deliver(touch.get(), TouchPhase::Cancelled);
}

void Window::cancelAllTouches()
{
    // The ids are copied because cancelTouch erases from the map, which would break a loop over
    // it.
    std::vector<int> ids;
    for (auto& [id, t] : m_touches)
        ids.push_back(id);
    for (int id : ids)
        cancelTouch(id);
}

void Window::deliver(Touch* t, TouchPhase phase)
{
    QPointer<Window> self(this);
    t->m_phase = phase;
    std::vector<Touch*> all;
    for (auto& [id, other] : m_touches)
        if (other.get() != t)
            all.push_back(other.get());
    // Added by hand because an ending or cancelled touch has already left the map. With touches 1
    // and 2 down and 1 ending, the event holds both while the set holds only 1.
    all.push_back(t);
    const TouchSet set({t});
    const Event event{TouchSet(all), t->m_timestamp};

    // A copy, so handlers may change the touch's own list during the loop; entries are checked for
    // null as a recogniser may be destroyed meanwhile.
    const auto recognizers = t->m_recognizers;
    for (auto& r : recognizers) {
        if (!r || !r->isEnabled())
            continue;
        switch (phase) {
        case TouchPhase::Began:
            r->noteTouchesBegan(set);
            if (!r->isDone())
                r->touchesBegan(set, &event);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            if (r->isTracking(t) && !r->isDone())
                r->touchesMoved(set, &event);
            break;
        case TouchPhase::Ended:
            if (r->isTracking(t) && !r->isDone())
                r->touchesEnded(set, &event);
            break;
        case TouchPhase::Cancelled:
            if (r->isTracking(t) && !r->isDone())
                r->touchesCancelled(set, &event);
            break;
        }
    }
    // Read after the recognisers have run, so a change they make to it already counts for this
    // phase.
    if (t->m_deliverToView && t->m_view) {
        t->m_phase = phase;
        View* v = t->m_view;
        switch (phase) {
        case TouchPhase::Began:
            v->touchesBegan(set, &event);
            break;
        case TouchPhase::Moved:
        case TouchPhase::Stationary:
            v->touchesMoved(set, &event);
            break;
        case TouchPhase::Ended:
            // Noted before the call, and as a class rather than a view, because the handler may
            // delete the view and endTouch logs the name afterwards.
            t->m_endedAt = v->metaObject();
            v->touchesEnded(set, &event);
            break;
        case TouchPhase::Cancelled:
            v->touchesCancelled(set, &event);
            break;
        }
    }
    if (phase == TouchPhase::Ended || phase == TouchPhase::Cancelled) {
        for (auto& r : recognizers) {
            if (!r)
                continue;
            r->noteTouchesEnded(set);
            // A finished recogniser is reset only once its last touch is gone, and after the view
            // has had its event.
            if (r->isDone() && !r->hasActiveTouches())
                r->reset();
        }
    }
    Q_UNUSED(self);
}

} // namespace platform::ui
