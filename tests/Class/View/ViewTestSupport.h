#pragma once
// Touch helpers for the shared views: a finger at points in a view's own
// coordinates, moved in steps and lifted, through the real screen.
#include "platform/ui/Testing.h"
#include "platform/ui/UiTestSupport.h"

#include <vector>

namespace viewtest {

// Presses at `from`, moves through `via` and lifts at the last point (all
// in the view's coordinates).
inline void stroke(platform::ui::View* view, platform::ui::Point from, const std::vector<platform::ui::Point>& via)
{
    using namespace platform::ui;
    uitest::pressAt(uitest::screenPointOf(view, from));
    for (const Point& p : via)
        uitest::moveTo(uitest::screenPointOf(view, p));
    uitest::releaseAt(uitest::screenPointOf(view, via.empty() ? from : via.back()));
}

} // namespace viewtest
