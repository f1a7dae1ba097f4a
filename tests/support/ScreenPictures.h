#pragma once
// savePicture() for a screen or a view of the UI kit (header only: the tests
// that render screens link the kit; the support library does not).
#include "platform/ui/Testing.h"
#include "support/Pictures.h"

namespace testing_support {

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

} // namespace testing_support
