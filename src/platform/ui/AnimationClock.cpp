/*
 * Reads a view's alpha through its running animations; a null view gives 0.
 */
#include "platform/ui/AnimationClock.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewInternals.h"

namespace platform::ui {

double animatedAlphaOnClock(const View* view)
{
    return view ? AnimationState::animatedValue(view, PropAlpha, view->alpha()).toDouble() : 0.0;
}

} // namespace platform::ui
