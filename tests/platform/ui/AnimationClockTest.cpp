/*
 * Follows a linear fade on the virtual clock, where the alpha on the screen and the alpha worked
 * out for the clock's time differ.
 */
#include "UiTestSupport.h"
#include "platform/ui/AnimationClock.h"

using namespace platform::ui;

using AnimationClockTest = UiTest;

TEST_F(AnimationClockTest, AFadeCanBeFollowedStepByStepOnVirtualTime)
{
    auto* v = new View(Rect(0, 0, 10, 10));
    window->addSubview(v);
    v->setAlpha(0);
    View::beginAnimations("fade");
    View::setAnimationDuration(0.2);
    View::setAnimationCurve(AnimationCurve::Linear);
    v->setAlpha(1);
    View::commitAnimations();

    EXPECT_EQ(v->presentationAlpha(), 1.0); // the screen shows the end value at once
    EXPECT_NEAR(animatedAlphaOnClock(v), 0.0, 1e-9);
    time.advance(0.05);
    EXPECT_NEAR(animatedAlphaOnClock(v), 0.25, 1e-6);
    time.advance(0.1);
    // 0.05 s and 0.1 s make 0.15 s of a 0.2 s fade: 0.15 / 0.2 = 0.75.
    EXPECT_NEAR(animatedAlphaOnClock(v), 0.75, 1e-6);
    time.advance(0.1);
    EXPECT_EQ(animatedAlphaOnClock(v), 1.0);
    EXPECT_FALSE(v->hasRunningAnimations());
    EXPECT_EQ(animatedAlphaOnClock(nullptr), 0.0);
}
