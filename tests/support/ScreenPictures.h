#pragma once
// savePicture() for a screen or a view of the UI kit, and the pixels a
// screen's surface holds (header only: the tests that render screens link
// the kit; the support library does not).
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/ui/View.h"
#include "support/Pictures.h"

#include <QCoreApplication>
#include <QImage>
#include <QScreen>
#include <QWidget>
#include <QWindow>

#include <cstdlib>
#include <utility>

namespace testing_support {

// Runs what is posted, the surface's paints included.
inline void paintPosted()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents();
        QCoreApplication::processEvents();
    }
}

// The pixels the main screen's surface holds now: what its paints of the
// changed areas left there.
inline QImage surfacePixels()
{
    QWidget* surface = platform::ui::Screen::mainScreen()->surface();
    return surface->windowHandle()->screen()->grabWindow(surface->winId()).toImage().convertToFormat(
        QImage::Format_RGB32);
}

// The main screen drawn whole now: what surfacePixels() must equal.
inline QImage wholeScreenPixels()
{
    return platform::ui::Screen::mainScreen()->render(1.0).convertToFormat(QImage::Format_RGB32);
}

// The whole screen (the main one unless given) as the picture `name`.
inline QString saveScreenPicture(const QString& name, platform::ui::Screen* screen = nullptr)
{
    return savePicture(name, [screen](const QString& path) {
        return platform::ui::uitest::renderScreenToPng(path, screen);
    });
}

// The view and what it holds as the picture `name`.
inline QString saveViewPicture(const QString& name, platform::ui::View* view, double scale = 1.0)
{
    return savePicture(name, [view, scale](const QString& path) {
        return platform::ui::uitest::renderToPng(view, path, scale);
    });
}

// How many pixels of the view's area on the screen (less `inset` points at
// each edge, every `step`-th pixel each way) change when a vivid sheet is
// slipped under it: none for a view that paints the whole of its area.
inline int pixelsShowingThrough(platform::ui::View* view, double inset = 0, int step = 2)
{
    using namespace platform::ui;
    View* parent = view ? view->superview() : nullptr;
    if (!parent)
        return -1;
    Screen* screen = Screen::mainScreen();
    const QImage before = screen->render();
    auto* under = new View(parent->bounds());
    under->setBackgroundColor(QColor(255, 0, 255));
    parent->insertSubviewBelow(under, view);
    const QImage after = screen->render();
    under->removeAndDelete();
    const Point origin = uitest::screenPointOf(view, Point(0, 0));
    const Size size = view->bounds().size;
    int through = 0;
    for (int y = int(origin.y + inset); y < int(origin.y + size.height - inset); y += step)
        for (int x = int(origin.x + inset); x < int(origin.x + size.width - inset); x += step)
            through += before.pixel(x, y) != after.pixel(x, y);
    return through;
}

// The main screen drawn as it is, then with `view` hidden (and shown again
// as it was after).
inline std::pair<QImage, QImage> screenWithAndWithout(platform::ui::View* view)
{
    platform::ui::Screen* screen = platform::ui::Screen::mainScreen();
    QImage shown = screen->render().convertToFormat(QImage::Format_RGB32);
    const bool wasHidden = view->isHidden();
    view->setHidden(true);
    QImage hidden = screen->render().convertToFormat(QImage::Format_RGB32);
    view->setHidden(wasHidden);
    return {std::move(shown), std::move(hidden)};
}

// How many pixels of the screen the words of `ink` (a label, or a button's
// title label) change by at least `atLeast` in lightness (0 to 255) against
// the screen drawn with them hidden: none for words in the colour of what
// lies under them.
inline int pixelsStandingOut(platform::ui::View* ink, int atLeast = 80)
{
    if (!ink)
        return -1;
    const auto [shown, hidden] = screenWithAndWithout(ink);
    int standing = 0;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            standing += std::abs(shown.pixelColor(x, y).lightness() - hidden.pixelColor(x, y).lightness()) >= atLeast;
    return standing;
}

// The box, in the view's own points, of the screen's pixels inside the
// view's area that are darker than `below` in lightness (0 to 255): where
// its dark words or marks lie. Null when there are none.
inline QRect darkPixelsBox(platform::ui::View* view, int below = 160)
{
    using namespace platform::ui;
    if (!view)
        return {};
    const QImage screen = Screen::mainScreen()->render().convertToFormat(QImage::Format_RGB32);
    const Point origin = uitest::screenPointOf(view, Point(0, 0));
    const QRect area = QRect(int(origin.x), int(origin.y), int(view->bounds().width()), int(view->bounds().height()))
                           .intersected(screen.rect());
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (screen.pixelColor(x, y).lightness() < below)
                box |= QRect(x - area.left(), y - area.top(), 1, 1);
    return box;
}

// The box, in screen points, of the pixels that `view` changes on the
// screen: what it draws over what lies under it. Null when it changes none.
inline QRect pixelsChangedBy(platform::ui::View* view)
{
    if (!view)
        return {};
    const auto [shown, hidden] = screenWithAndWithout(view);
    QRect box;
    for (int y = 0; y < shown.height(); ++y)
        for (int x = 0; x < shown.width(); ++x)
            if (shown.pixel(x, y) != hidden.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box;
}

} // namespace testing_support
