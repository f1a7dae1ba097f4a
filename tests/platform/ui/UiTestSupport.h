/*
 * Gives UI tests a fixture that resets the shared application before and after each test and shows
 * a key window in between, with printers that make failed comparisons readable. A derived fixture
 * overriding set-up or tear-down must call these versions too, since they make and drop the
 * window.
 */
#pragma once
// A window on the main screen, virtual time and a clean kit state for each test.
#include "platform/ui/Application.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QEvent>

#include <gtest/gtest.h>

#include <memory>

inline void PrintTo(const QString& s, std::ostream* os)
{
    *os << '"' << s.toStdString() << '"';
}

namespace platform::ui {
// GoogleTest finds a printer by the argument's namespace, so this one must stand beside Rect.
inline void PrintTo(const Rect& r, std::ostream* os)
{
    *os << toString(r).toStdString();
}
inline void PrintTo(const Point& p, std::ostream* os)
{
    *os << "(" << p.x << ", " << p.y << ")";
}
} // namespace platform::ui

// A recogniser's state as the tests' logs name it.
inline const char* gestureStateName(platform::ui::GestureState s)
{
    using platform::ui::GestureState;
    switch (s) {
    case GestureState::Possible: return "possible";
    case GestureState::Began: return "began";
    case GestureState::Changed: return "changed";
    case GestureState::Ended: return "ended";
    case GestureState::Cancelled: return "cancelled";
    case GestureState::Failed: return "failed";
    }
    return "?";
}

class UiTest : public ::testing::Test {
protected:
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

    void SetUp() override
    {
        platform::ui::Application::shared().resetForTesting();
        platform::ui::View::setAnimationsEnabled(true);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        // The window goes first, so that callbacks run by the clock and deletions they post are
        // finished before the application is reset.
        window.reset();
        time.advance(10);  // let pending callbacks run
        flushDeletes();
        platform::ui::Application::shared().resetForTesting();
    }

    // Declared before the window, so it is destroyed after it.
    testing_support::VirtualTime time;
    std::unique_ptr<platform::ui::Window> window;
};
