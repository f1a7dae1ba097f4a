#include "platform/ui/ControlsReport.h"

#include "platform/ui/Button.h"
#include "platform/ui/Control.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Logging.h"
#include "platform/ui/OnSignal.h"
#include "platform/ui/OverlayPanel.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <algorithm>
#include <csignal>
#include <optional>

namespace platform::ui::controlsreport {

namespace {

// The kit's own classes: a view of one of them that is hit where it shows
// is no control unless it is one of the kinds named below.
bool isKitClass(const View* view)
{
    return QLatin1String(view->metaObject()->className()).startsWith(QLatin1String("platform::ui::"));
}

// The kind of control the view is, or null when it is none.
const char* controlKind(const View* view)
{
    if (const auto* control = qobject_cast<const Control*>(view)) {
        if (!control->isEnabled())
            return nullptr;
        if (qobject_cast<const TextField*>(view))
            return "field";
        return qobject_cast<const Button*>(view) ? "button" : "control";
    }
    if (qobject_cast<const TableViewCell*>(view)) {
        for (const View* up = view->superview(); up; up = up->superview())
            if (const auto* table = qobject_cast<const TableView*>(up))
                return table->allowsSelection() ? "cell" : nullptr;
        return nullptr;
    }
    for (GestureRecognizer* recognizer : view->gestureRecognizers())
        if (recognizer->isEnabled() && qobject_cast<TapGestureRecognizer*>(recognizer))
            return "tap";
    return nullptr;
}

QRect screenRectOf(const View* view)
{
    const Point topLeft = uitest::screenPointOf(view, view->bounds().origin);
    const Size size = view->bounds().size;
    return QRectF(topLeft.x, topLeft.y, size.width, size.height).toAlignedRect();
}

// The part of the view that shows: inside every ancestor that clips, and the screen.
QRect shownPart(const View* view, const QRect& screenArea)
{
    QRect part = screenRectOf(view) & screenArea;
    for (const View* up = view->superview(); up && !part.isEmpty(); up = up->superview())
        if (up->clipsToBounds())
            part &= screenRectOf(up);
    return part;
}

// What a tap at the screen point reaches first.
View* hitAt(Screen* screen, QPoint point)
{
    return uitest::viewAt(Point(point.x(), point.y()), screen);
}

// Whether a touch on `hit` goes up to `view` unanswered: `hit` is the view,
// or lies inside it with only the kit's plain views on the way (a picture
// that takes touches for a long press of its own passes a tap up). A
// control, even a disabled one, keeps the touch: a dimmed button over the
// view is not a way to it.
bool passesUpTo(const View* hit, const View* view)
{
    for (const View* v = hit; v; v = v->superview()) {
        if (v == view)
            return true;
        if (!isKitClass(v) || qobject_cast<const Control*>(v) || controlKind(v) || qobject_cast<const ScrollView*>(v))
            return false;
    }
    return false;
}

// Where a tap reaches the view: at its shown part's centre, else at one of
// its quarters; a control inside it, hit there, is a control of its own.
// `ownView`: a view of the application's own, reached only where no view
// of the application's own inside it is hit first.
std::optional<QPoint> tapPoint(Screen* screen, View* view, const QRect& part, bool ownView)
{
    const QPoint centre(part.x() + part.width() / 2, part.y() + part.height() / 2);
    const int dx = part.width() / 4;
    const int dy = part.height() / 4;
    for (const QPoint at : {centre, centre + QPoint(-dx, 0), centre + QPoint(dx, 0), centre + QPoint(0, -dy),
                            centre + QPoint(0, dy)}) {
        View* hit = hitAt(screen, at);
        if (!hit || (ownView ? !passesUpTo(hit, view) : (hit != view && !hit->isDescendantOfView(view))))
            continue;
        bool insideControl = false;
        for (View* v = hit; v && v != view; v = v->superview())
            insideControl = insideControl || controlKind(v);
        if (!insideControl)
            return at;
    }
    return std::nullopt;
}

QString quoted(QString text)
{
    text.replace(QLatin1Char('\n'), QLatin1Char(' '));
    text.replace(QLatin1Char('"'), QLatin1Char('\''));
    return QLatin1Char('"') + text + QLatin1Char('"');
}

} // namespace

void report(Screen* screen)
{
    if (!lcUi().isDebugEnabled())
        return;
    if (!screen)
        screen = Screen::mainScreen();
    if (!screen)
        return;
    // Places as the next paint shows them: what waits for its layout pass
    // is laid out before any view's place is read (each tap point is found
    // by the screen's hit test, which lays out too).
    screen->layoutIfNeeded();
    const Size mode = screen->bounds().size;
    const QRect screenArea(0, 0, int(mode.width), int(mode.height));
    const std::vector<View*> views = uitest::allViews(screen);
    // The pages shown and the panels over them, front first.
    for (View* view : views) {
        if (!view->window() || !uitest::isShown(view))
            continue;
        if (ViewController* controller = view->viewController())
            qCDebug(lcUi).noquote() << "shown page" << controller->metaObject()->className();
        else if (qobject_cast<OverlayPanel*>(view))
            qCDebug(lcUi).noquote() << "shown panel" << view->metaObject()->className();
    }
    int listed = 0;
    // The application's views listed so far: a view of its own inside one
    // of them (a poster's title) takes the same tap and is not listed.
    std::vector<const View*> ownViewsListed;
    for (View* view : views) {
        if (!view->window() || !view->isUserInteractionEnabled() || !uitest::isShown(view))
            continue;
        const char* kind = controlKind(view);
        // The application's own views that a tap reaches where they show;
        // a scroll view's own space (between its rows) takes only drags,
        // and a row of a table that selects none is no control itself.
        const bool ownView = !kind && !isKitClass(view) && !qobject_cast<ScrollView*>(view)
            && !qobject_cast<TableViewCell*>(view);
        if (!kind && !ownView)
            continue;
        if (ownView && std::any_of(ownViewsListed.begin(), ownViewsListed.end(),
                                   [&](const View* listedView) { return view->isDescendantOfView(listedView); }))
            continue;
        const QRect part = shownPart(view, screenArea);
        if (part.width() < 2 || part.height() < 2)
            continue;
        const std::optional<QPoint> at = tapPoint(screen, view, part, ownView);
        if (!at)
            continue;
        ++listed;
        if (ownView)
            ownViewsListed.push_back(view);
        qCDebug(lcUi).noquote() << QStringLiteral("control %1 %2 at %3,%4 in %5,%6 %7x%8 %9")
                                       .arg(QLatin1String(kind ? kind : "view"),
                                            QLatin1String(view->metaObject()->className()))
                                       .arg(at->x())
                                       .arg(at->y())
                                       .arg(part.x())
                                       .arg(part.y())
                                       .arg(part.width())
                                       .arg(part.height())
                                       .arg(quoted(view->accessibleText()));
    }
    qCDebug(lcUi).noquote() << "controls listed" << listed;
}

void listenForSignal()
{
    runOnSignal(SIGUSR1, [] { report(); });
}

} // namespace platform::ui::controlsreport
