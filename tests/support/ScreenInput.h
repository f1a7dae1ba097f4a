#pragma once
// Keys and mouse clicks sent to the main screen's surface, as a keyboard and
// a mouse send them (header only: the tests that use them link the kit; the
// support library does not).
#include "platform/ui/Geometry.h"
#include "platform/ui/Screen.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QString>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

namespace testing_support {

// A key pressed and let go on the main screen's surface; `text` is what it
// types (empty for keys that type nothing: arrows, Home, Backspace...).
inline void pressKey(int code, Qt::KeyboardModifiers modifiers = Qt::NoModifier, const QString& text = {})
{
    QWidget* surface = platform::ui::Screen::mainScreen()->surface();
    for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
        QKeyEvent key(type, code, modifiers, text);
        QCoreApplication::sendEvent(surface, &key);
    }
}

// Each character of `text` typed as a key of its own.
inline void typeKeys(const QString& text)
{
    for (const QChar c : text)
        pressKey(0, Qt::NoModifier, QString(c));
}

// The left mouse button pressed and let go at a point of the main screen
// (in screen points: the surface may show the screen scaled and set in).
inline void clickAt(platform::ui::Point at)
{
    platform::ui::Screen* screen = platform::ui::Screen::mainScreen();
    QWidget* surface = screen->surface();
    const QPointF setIn = screen->surfaceRect(platform::ui::Rect(0, 0, 1, 1)).topLeft();
    const QPointF onSurface = setIn + at.toQt() * screen->surfaceScale();
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, onSurface, surface->mapToGlobal(onSurface), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier);
        QCoreApplication::sendEvent(surface, &e);
    }
}

// A turn of a mouse wheel (`angleDelta`, 120 a notch) or a touchpad's scroll
// (`pixelDelta`, with its phase) at a point of the main screen, sent to the
// surface's window as the platform sends it: Qt hands it to the widget
// there (a web page's engine over its page, else the surface itself).
inline void wheelAt(platform::ui::Point at, QPoint angleDelta, QPoint pixelDelta = {},
                    Qt::ScrollPhase phase = Qt::NoScrollPhase, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
{
    platform::ui::Screen* screen = platform::ui::Screen::mainScreen();
    QWidget* surface = screen->surface();
    const QPointF setIn = screen->surfaceRect(platform::ui::Rect(0, 0, 1, 1)).topLeft();
    const QPointF onSurface = setIn + at.toQt() * screen->surfaceScale();
    QWheelEvent e(onSurface, surface->mapToGlobal(onSurface), pixelDelta, angleDelta, Qt::NoButton, modifiers,
                  phase, false);
    QObject* window = surface->windowHandle();
    QCoreApplication::sendEvent(window ? window : surface, &e);
}

} // namespace testing_support
