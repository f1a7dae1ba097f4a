#pragma once
// Internal glue between views, the animation engine and the screens.
#include <QVariant>

namespace platform::ui {

class View;

enum AnimatedProperty { PropCenter, PropBounds, PropAlpha, PropTransform, PropBackground };

struct AnimationState {
    // Records a change of an animatable property inside an open animation block.
    static void noteChange(View* view, int property, const QVariant& from);
    // The on-screen value of the property; `model` when nothing animates it.
    static QVariant presentation(const View* view, int property, const QVariant& model);
    // The value the running animations give at the clock's now, also on the
    // test clock (where presentation() answers the model value at once).
    static QVariant animatedValue(const View* view, int property, const QVariant& model);
    static void removeAll(View* view, bool viewGoing);
    static bool isRunning(const View* view);
    static void adjustTrackCount(View* view, int delta);
};

// The eased progress of an animation curve at linear progress t (0 to 1).
enum class AnimationCurve;
double curveValue(AnimationCurve curve, double t);

// Asks the screen showing the view to paint again.
void requestScreenUpdate(View* view);

} // namespace platform::ui
