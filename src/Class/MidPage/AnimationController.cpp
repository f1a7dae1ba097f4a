/*
 * Runs one fade and flight at a time as a chain: doAnimation starts the fade, its completion
 * enters fadeDidStop, which fixes the four path points and starts the timer, and flightStep moves
 * the view until flightDidStop. Both a finished and a stopped run end in reportStop, which tells
 * the delegate and forgets both views and the delegate. The caller therefore sets all three anew
 * before each doAnimation. A guard keeps the completion of an abandoned fade from starting a
 * flight.
 */
#include "Class/MidPage/AnimationController.h"

#include "Class/MidPage/MidPageParts.h"
#include "platform/foundation/Services.h"
#include "platform/ui/View.h"

#include <cmath>

using namespace platform::ui;

namespace {

// Offsets of the curve's two control points from the source's centre, by
// the personal-centre icon's place on the tab bar (2 to 7).
constexpr double kAnimationControllerOffsets[6][4] = {
    {93, -146, 235, -132}, {83, -137, 350, -135}, {91, -147, 332, -149},
    {100, -144, 319, -143}, {103, -158, 400, -116}, {90, -147, 392, -129},
};
// The destination point lies this far from the destination's centre.
constexpr double kAnimationControllerEndDx = 4;
// The two offsets are added to the destination's centre: a centre of (500, 740) gives an end point
// of (504, 750).
constexpr double kAnimationControllerEndDy = 10;
// Steps of the flight per second.
constexpr double kAnimationControllerStep = 1.0 / 60.0;

// Ease in and out, as the platform's curve of that name.
double animationControllerEase(double t)
{
    // Both halves meet at 0.5: t = 0.25 gives 0.125, and t = 0.75 gives 1 - 0.25 / 2 = 0.875.
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

} // namespace

AnimationController::AnimationController() = default;

AnimationController::~AnimationController()
{
    m_flightTimer.invalidate();
}

// Either output may be null and is then skipped. Position 2 uses row 0, so a start of (100, 300)
// gives (193, 154) and (335, 168).
bool AnimationController::controlPoints(int iconPosition, Point start, Point* first, Point* second)
{
    if (iconPosition < 2 || iconPosition > 7)
        return false;
    const double* row = kAnimationControllerOffsets[iconPosition - 2];
    if (first)
        *first = Point(start.x + row[0], start.y + row[1]);
    if (second)
        *second = Point(start.x + row[2], start.y + row[3]);
    return true;
}

Point AnimationController::bezierPoint(Point p0, Point p1, Point p2, Point p3, double t)
{
    const double u = 1 - t;
    // The four weights sum to 1, so t = 0 gives p0 and t = 1 gives p3 exactly; at 0.5 they are
    // 0.125, 0.375, 0.375 and 0.125.
    const double a = u * u * u, b = 3 * u * u * t, c = 3 * u * t * t, d = t * t * t;
    return Point(a * p0.x + b * p1.x + c * p2.x + d * p3.x, a * p0.y + b * p1.y + c * p2.y + d * p3.y);
}

void AnimationController::doAnimation()
{
    m_bStopAnimating = false;
    View* src = m_srcView.data();
    if (!src || !m_desView)
        return;
    // A new run replaces the old one: the timer ends a flight, and the guard disowns the
    // completion of a fade.
    m_flightTimer.invalidate();
    m_guard.invalidate();
    m_bShouldCallBack = false;
    src->setAlpha(0);
    src->setHidden(false);
    // The fade starts: the start is reported once, here.
    if (m_delegate && m_delegate->conformsToAnimationDelegate()) {
        // The flag is set only where a start was reported, so reportStop sends no end without a
        // start.
        m_delegate->animationDidStart();
        m_isAnimating = true;
    }
    const platform::GuardRef alive = m_guard.ref();
    QPointer<View> fading = src;
    View::animate(
        kFadeDuration, 0, AnimationOptionCurveLinear, [fading] { if (fading) fading->setAlpha(1); },
        [this, alive](bool) {
            if (alive)
                fadeDidStop();
        });
}

void AnimationController::fadeDidStop()
{
    m_bShouldCallBack = true;
    View* src = m_srcView.data();
    View* des = m_desView.data();
    if (!src || !des) {
        flightDidStop();
        return;
    }
    // The two centres are used without conversion, so both views must be placed in the same
    // coordinate space.
    const Point start = src->center();
    const Point end(des->center().x + kAnimationControllerEndDx, des->center().y + kAnimationControllerEndDy);
    const int position = platform::service<MidPageShell>()->personalCenterIconPosition();
    Point first, second;
    if (!controlPoints(position, start, &first, &second)) {
        // No curve for that place: nothing flies.
        flightDidStop();
        return;
    }
    m_path[0] = start;
    m_path[1] = first;
    m_path[2] = second;
    m_path[3] = end;
    m_flightStart = platform::Scheduler::shared().now();
    m_flightTimer.start(kAnimationControllerStep, [this] { flightStep(); });
}

void AnimationController::flightStep()
{
    View* src = m_srcView.data();
    if (!src) {
        m_flightTimer.invalidate();
        flightDidStop();
        return;
    }
    const double elapsed = platform::Scheduler::shared().now() - m_flightStart;
    // Time, not the number of ticks, sets the place, so late ticks shorten nothing. At 0.35 s t
    // and the eased value are both 0.5, and the scale is 0.6.
    const double t = std::min(1.0, elapsed / kFlightDuration);
    const double eased = animationControllerEase(t);
    src->setCenter(bezierPoint(m_path[0], m_path[1], m_path[2], m_path[3], eased));
    const double scale = 1.0 + (kEndScale - 1.0) * eased;
    src->setTransform(makeScale(scale, scale));
    if (t >= 1.0) {
        m_flightTimer.invalidate();
        flightDidStop();
    }
}

void AnimationController::flightDidStop()
{
    if (View* src = m_srcView.data())
        src->setHidden(true);
    m_bShouldCallBack = false;
    reportStop();
}

// Unlike a finished flight, a stopped one leaves the source visible where it is. Setting
// bStopAnimating beforehand keeps the delegate from hearing of it; the next doAnimation clears
// that flag.
void AnimationController::stopAnimation()
{
    if (!m_srcView)
        return;
    m_flightTimer.invalidate();
    m_guard.invalidate();
    m_bShouldCallBack = false;
    reportStop();
}

void AnimationController::reportStop()
{
    const bool wasAnimating = m_isAnimating;
    m_isAnimating = false;
    // State is cleared and copied before the call, so the delegate already sees isAnimating() as
    // false.
    AnimationDelegate* delegate = m_delegate;
    const bool silenced = m_bStopAnimating;
    // The delegate reads the source view in its answer; both are forgotten after it.
    if (wasAnimating && !silenced && delegate && delegate->conformsToAnimationDelegate())
        delegate->animationDidStop();
    m_srcView = nullptr;
    m_desView = nullptr;
    m_delegate = nullptr;
}
