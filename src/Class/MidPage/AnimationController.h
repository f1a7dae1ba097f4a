#pragma once
// The poster fly animation: a view (the source) fades in over 0.2 s, then
// flies along one cubic Bezier curve to the centre of another view (the
// destination, the tab bar's personal-centre icon) in 0.7 s, eased in and
// out, shrinking to a fifth of its size; a delegate hears when the flight
// starts and ends. The curve's two control points depend on the place of
// the personal-centre icon on the tab bar; for a place outside 2..7 (no
// icon, or one of the first two places) there is no curve: nothing flies,
// the source is hidden and the end is reported at once.
//
// Runs on the platform clock (virtual time in tests). Main thread only.
#include "modules/Utility/Classes/M9/Singleton.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Geometry.h"

#include <QPointer>

#include <memory>

namespace platform::ui {
class View;
}

class AnimationDelegate {
public:
    virtual ~AnimationDelegate() = default;
    // Whether the receiver adopts the protocol; a delegate that does not is never called.
    virtual bool conformsToAnimationDelegate() const { return true; }
    virtual void animationDidStart() {}
    virtual void animationDidStop() {}
};

// sharedInstance() makes the one instance on first use; releaseInstance()
// drops it, and the next sharedInstance() makes a new one.
class AnimationController : public m9::PlainSingleton<AnimationController> {
    friend class m9::PlainSingleton<AnimationController>;

public:
    ~AnimationController();

    platform::ui::View* srcView() const { return m_srcView.data(); }
    void setSrcView(platform::ui::View* view) { m_srcView = view; }
    platform::ui::View* desView() const { return m_desView.data(); }
    void setDesView(platform::ui::View* view) { m_desView = view; }
    AnimationDelegate* delegate() const { return m_delegate; }
    // Not owned; a delegate that goes away first sets it to null.
    void setDelegate(AnimationDelegate* delegate) { m_delegate = delegate; }
    bool isAnimating() const { return m_isAnimating; }
    bool bStopAnimating() const { return m_bStopAnimating; }
    void setBStopAnimating(bool stop) { m_bStopAnimating = stop; }
    bool bShouldCallBack() const { return m_bShouldCallBack; }

    void doAnimation();
    // Stops a fade or flight under way and reports its end.
    void stopAnimation();

    // The control points of the curve from `start` for an icon position, or
    // false when the position has none (outside 2..7).
    static bool controlPoints(int iconPosition, platform::ui::Point start, platform::ui::Point* first,
                              platform::ui::Point* second);
    // The point of the cubic curve at t (0..1).
    static platform::ui::Point bezierPoint(platform::ui::Point p0, platform::ui::Point p1, platform::ui::Point p2,
                                           platform::ui::Point p3, double t);
    // The path of the flight under way: start, the two control points, end.
    platform::ui::Point pathPoint(int index) const { return m_path[index]; }

    static constexpr double kFadeDuration = 0.2;
    static constexpr double kFlightDuration = 0.7;
    static constexpr double kEndScale = 0.2;

private:
    AnimationController();
    void fadeDidStop();
    void flightStep();
    void flightDidStop();
    void reportStop();

    QPointer<platform::ui::View> m_srcView;
    QPointer<platform::ui::View> m_desView;
    AnimationDelegate* m_delegate = nullptr;
    bool m_isAnimating = false;
    bool m_bStopAnimating = false;
    bool m_bShouldCallBack = false;
    platform::ui::Point m_path[4];
    double m_flightStart = 0;
    platform::RepeatingTimer m_flightTimer;
    platform::Guard m_guard;
};
