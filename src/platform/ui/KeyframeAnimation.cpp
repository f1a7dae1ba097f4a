/*
 * Moves a view's centre along paths of points, using a helper object attached to the view that
 * holds its animations in the order added. The last one still running sets the centre; when none
 * is left, the centre goes back to where it was before the first. Positions come from the
 * scheduler's clock, so a late step does not slow the movement.
 */
#include "platform/ui/KeyframeAnimation.h"

#include "platform/foundation/Scheduler.h"

#include <cmath>
#include <utility>

namespace platform::ui::keyframes {

namespace {

struct Animation {
    // Centres handed to setCenter() as they stand, not offsets from the resting place.
    std::vector<Point> path;
    double duration = 0;
    double repeatCount = 0;
    double start = 0;
};

// The animations of one view; a child of the view, so it goes with it.
class ViewAnimations : public QObject {
public:
    explicit ViewAnimations(View* view) : QObject(view), m_view(view) { setObjectName(kName); }

    static constexpr const char* kName = "platform.keyframes";

    void add(const QString& key, Animation a)
    {
        // Taken only while nothing runs; later on the centre is a point of some path, and the view
        // would come to rest there.
        if (m_animations.empty())
            m_restCenter = m_view->center();
        a.start = Scheduler::shared().now();
        // A key used again replaces its animation and moves to the end of the list, where it takes
        // the lead.
        std::erase_if(m_animations, [&](const auto& e) { return e.first == key; });
        m_animations.emplace_back(key, std::move(a));
        if (!m_timer.isValid())
            m_timer.start(1.0 / 60, [this] { step(); });
        // Puts the view on the path now instead of a tick later.
        step();
    }

    void clear()
    {
        // With nothing running the remembered centre may be old or never set, and restoring it
        // would move the view.
        if (m_animations.empty())
            return;
        m_animations.clear();
        m_timer.invalidate();
        m_view->setCenter(m_restCenter);
    }

    std::vector<QString> keys() const
    {
        std::vector<QString> out;
        for (const auto& [k, a] : m_animations)
            out.push_back(k);
        return out;
    }

private:
    // Sets the centre from the animation added last that still runs.
    void step()
    {
        const double now = Scheduler::shared().now();
        for (auto it = m_animations.begin(); it != m_animations.end();) {
            const Animation& a = it->second;
            // A repeat count of 0 or less plays once, and fractions work: 2 s repeated 2.5 times
            // ends after 5 s.
            const double total = a.duration * (a.repeatCount > 0 ? a.repeatCount : 1);
            if (now - a.start >= total)
                it = m_animations.erase(it);
            else
                ++it;
        }
        if (m_animations.empty()) {
            m_timer.invalidate();
            m_view->setCenter(m_restCenter);
            return;
        }
        // When the leading animation ends, an earlier one that still runs takes over at its own
        // elapsed time.
        const Animation& a = m_animations.rbegin()->second;
        m_view->setCenter(positionAt(a, now - a.start));
    }

    static Point positionAt(const Animation& a, double elapsed)
    {
        if (a.path.size() < 2 || a.duration <= 0)
            return a.path.empty() ? Point() : a.path.front();
        // Each segment takes equal time, whatever its length. With 5 points, 2 s and 2.75 s
        // elapsed, t is 0.375 and pos 1.5: halfway from point 1 to point 2. The index is capped so
        // that i + 1 stays in the path.
        const double t = std::fmod(elapsed, a.duration) / a.duration;
        const double segments = double(a.path.size() - 1);
        const double pos = t * segments;
        const size_t i = std::min(size_t(pos), a.path.size() - 2);
        const double f = pos - double(i);
        const Point p = a.path[i];
        const Point q = a.path[i + 1];
        return Point(p.x + (q.x - p.x) * f, p.y + (q.y - p.y) * f);
    }

    View* m_view;
    Point m_restCenter;
    std::vector<std::pair<QString, Animation>> m_animations;
    RepeatingTimer m_timer;
};

ViewAnimations* animationsOf(const View* view, bool create)
{
    if (!view)
        return nullptr;
    // The class has no Q_OBJECT, so the type alone does not tell it from other QObject children;
    // the name does.
    if (auto* found = view->findChild<ViewAnimations*>(QString::fromLatin1(ViewAnimations::kName),
                                                       Qt::FindDirectChildrenOnly))
        return found;
    return create ? new ViewAnimations(const_cast<View*>(view)) : nullptr;
}

} // namespace

void addPositionAnimation(View* view, const QString& key, std::vector<Point> path, double duration,
                          double repeatCount)
{
    if (auto* a = animationsOf(view, true))
        a->add(key, Animation{std::move(path), duration, repeatCount, 0});
}

void removeAllAnimations(View* view)
{
    // Looks without creating, so a view that was never animated gets no helper.
    if (auto* a = animationsOf(view, false))
        a->clear();
}

std::vector<QString> animationKeys(const View* view)
{
    auto* a = animationsOf(view, false);
    return a ? a->keys() : std::vector<QString>();
}

} // namespace platform::ui::keyframes
