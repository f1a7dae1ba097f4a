#pragma once
// The three ways a person moves a scroll view's content: a finger's drag, a
// burst of mouse-wheel notches, a touchpad's two-finger gesture; for tests
// that check a page ends the same whichever moved it (header only, like
// ScreenInput.h: the tests that use it link the kit).
#include "support/ScreenInput.h"

#include "platform/ui/ScrollView.h"
#include "platform/ui/Testing.h"

#include <gtest/gtest.h>

#include <optional>
#include <ostream>
#include <string>

namespace testing_support {

enum class PullWay { Finger, Wheel, Touchpad };

inline const char* nameOf(PullWay way)
{
    return way == PullWay::Finger ? "Finger" : way == PullWay::Wheel ? "Wheel" : "Touchpad";
}

inline void PrintTo(PullWay way, std::ostream* os)
{
    *os << nameOf(way);
}

// How a test pulls: `notches` wheel notches make the wheel's burst (a
// paging view turns a page for each); the hand acts at `from`, a point of
// what the view shows from its top left, or the finger starts where it can
// travel the whole way inside the view and the wheel turns over its middle.
struct PullOptions {
    int notches = 3;
    std::optional<platform::ui::Point> from = {};
};

// Moves the content `points` on (or back, below 0) along one axis (or
// mostly one, drifting a little along the other), the way given: a finger's drag of that length; a burst of wheel notches that way;
// or a touchpad's gesture of that length from its start to its lift. The
// wheel's burst ends at its pause and the drags settle on the platform
// clock: the caller waits for what it looks for.
inline void pullScrollView(platform::ui::ScrollView* view, PullWay way, platform::ui::Point points,
                           const PullOptions& options = {})
{
    const platform::ui::Rect shown = view->bounds();
    const platform::ui::Point at = options.from
        ? platform::ui::uitest::screenPointOf(view, platform::ui::Point(shown.x() + options.from->x, shown.y() + options.from->y))
        : platform::ui::uitest::screenPointOf(view);
    const auto notchOf = [](double v) { return v > 0 ? -120 : v < 0 ? 120 : 0; };
    switch (way) {
    case PullWay::Finger:
        if (options.from)
            platform::ui::uitest::drag(at, platform::ui::Point(-points.x, -points.y));
        else
            platform::ui::uitest::dragScrollView(view, points);
        return;
    case PullWay::Wheel:
        for (int notch = 0; notch < options.notches; ++notch)
            wheelAt(at, QPoint(notchOf(points.x), notchOf(points.y)));
        return;
    case PullWay::Touchpad:
        wheelAt(at, {}, {}, Qt::ScrollBegin);
        for (int move = 0; move < 4; ++move)
            wheelAt(at, {}, QPoint(int(-points.x / 4), int(-points.y / 4)), Qt::ScrollUpdate);
        wheelAt(at, {}, {}, Qt::ScrollEnd);
        return;
    }
}

// The ways, as a parameterised test's values, and its name for each.
inline auto pullWays()
{
    return ::testing::Values(PullWay::Finger, PullWay::Wheel, PullWay::Touchpad);
}

inline std::string wayName(const ::testing::TestParamInfo<PullWay>& info)
{
    return nameOf(info.param);
}

} // namespace testing_support
