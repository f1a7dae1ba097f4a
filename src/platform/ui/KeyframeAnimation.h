#pragma once
// Key-frame animations of a view's position, on the platform clock: the
// view's centre runs through a list of points, evenly spaced in time over
// the duration, repeated a number of times (infinity: without end). Each
// animation is kept on its view under a key; adding one under a key that is
// taken replaces it. Removing the animations puts the centre back where it
// was when the first of them began. Main thread only.
#include "platform/ui/View.h"

#include <QString>

#include <vector>

namespace platform::ui::keyframes {

void addPositionAnimation(View* view, const QString& key, std::vector<Point> path, double duration,
                          double repeatCount);
void removeAllAnimations(View* view);
// The keys of the view's running animations.
std::vector<QString> animationKeys(const View* view);

} // namespace platform::ui::keyframes
