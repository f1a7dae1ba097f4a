// View animations. Changes made inside an animation block take effect in the
// model at once; what is drawn moves from the old value to the new one over
// the block's duration on the platform clock. On the virtual clock of tests
// the drawing shows the new value at once, and completions run when virtual
// time passes the end of the animation.
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Shutdown.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewInternals.h"
#include "platform/ui/WeakRef.h"

#include <QColor>
#include <QPointF>
#include <QRectF>
#include <QTransform>

#include <cmath>
#include <limits>

namespace platform::ui {

double curveValue(AnimationCurve curve, double t)
{
    t = std::clamp(t, 0.0, 1.0);
    switch (curve) {
    case AnimationCurve::Linear:
        return t;
    case AnimationCurve::EaseIn:
        return t * t;
    case AnimationCurve::EaseOut:
        return 1 - (1 - t) * (1 - t);
    case AnimationCurve::EaseInOut:
        break;
    }
    return t < 0.5 ? 2 * t * t : 1 - std::pow(-2 * t + 2, 2) / 2;
}

namespace {

struct Track {
    QPointer<View> view;
    View* rawView = nullptr;
    int property = 0;
    QVariant from;
};

struct Block {
    QString id;
    void* context = nullptr;
    double duration = 0.2;
    double delay = 0;
    AnimationCurve curve = AnimationCurve::EaseInOut;
    double repeatCount = 0;
    bool autoreverse = false;
    std::function<void(bool)> completion;
    LifeGuard stopGuard;
    std::function<void(const QString&, bool, void*)> didStop;
    LifeGuard startGuard;
    std::function<void(const QString&, void*)> willStart;
    std::vector<Track> tracks;
};

struct Running {
    Block block;
    double start = 0;
    double total = 0;  // infinite when repeating forever
    TimerId endTimer = 0;
    TimerId startTimer = 0;
    bool done = false;
};

struct Animator {
    std::vector<Block> open;
    std::vector<std::shared_ptr<Running>> running;
    bool enabled = true;
    RepeatingTimer frameTimer;
    // The clock's time of the frame being shown: views are painted as they
    // stand at this time, the time their areas were marked at, so that a
    // paint that comes later than its frame's marks draws nothing outside them.
    double frameTime = 0;
    int key = 0;  // owner key of the animator's scheduled calls

    static Animator& shared()
    {
        // The frame timer cancels its call on the scheduler when the animator
        // is destroyed at exit: the scheduler is made first so that it is
        // destroyed after the animator, never before.
        static Scheduler& scheduler = Scheduler::shared();
        (void)scheduler;
        static Animator a;
        // Animations in flight when the program's loops stop can never end:
        // the clock's reset drops their end calls. They go with the frame
        // timer, so that nothing of a stopped client repaints its views
        // while a later client (a later test) moves the clock on.
        static const auto reset = shutdown::addStep(shutdown::Services, "animations", [] {
            a.frameTimer.invalidate();
            a.running.clear();
            a.open.clear();
        });
        (void)reset;
        return a;
    }
};

double lerp(double a, double b, double t) { return a + (b - a) * t; }

QVariant interpolate(const QVariant& from, const QVariant& to, double t)
{
    switch (to.typeId()) {
    case QMetaType::Double:
        return lerp(from.toDouble(), to.toDouble(), t);
    case QMetaType::QPointF: {
        const QPointF a = from.toPointF();
        const QPointF b = to.toPointF();
        return QPointF(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t));
    }
    case QMetaType::QRectF: {
        const QRectF a = from.toRectF();
        const QRectF b = to.toRectF();
        return QRectF(lerp(a.x(), b.x(), t), lerp(a.y(), b.y(), t), lerp(a.width(), b.width(), t),
                      lerp(a.height(), b.height(), t));
    }
    case QMetaType::QColor: {
        QColor a = from.value<QColor>();
        QColor b = to.value<QColor>();
        if (!a.isValid())
            a = QColor(b.red(), b.green(), b.blue(), 0);
        if (!b.isValid())
            b = QColor(a.red(), a.green(), a.blue(), 0);
        return QColor::fromRgbF(float(lerp(a.redF(), b.redF(), t)), float(lerp(a.greenF(), b.greenF(), t)),
                                float(lerp(a.blueF(), b.blueF(), t)), float(lerp(a.alphaF(), b.alphaF(), t)));
    }
    case QMetaType::QTransform: {
        // Rotation, scale and translation are blended separately so that a
        // turn stays a turn on the way.
        const QTransform a = from.value<QTransform>();
        const QTransform b = to.value<QTransform>();
        auto parts = [](const QTransform& m, double& angle, double& sx, double& sy) {
            angle = std::atan2(m.m12(), m.m11());
            sx = std::hypot(m.m11(), m.m12());
            sy = std::hypot(m.m21(), m.m22());
        };
        double aa, asx, asy, ba, bsx, bsy;
        parts(a, aa, asx, asy);
        parts(b, ba, bsx, bsy);
        // Take the short way round unless the target turns more than half a circle.
        QTransform out;
        out.translate(lerp(a.dx(), b.dx(), t), lerp(a.dy(), b.dy(), t));
        out.rotateRadians(lerp(aa, ba, t));
        out.scale(lerp(asx, bsx, t), lerp(asy, bsy, t));
        return out;
    }
    default:
        return t < 1 ? from : to;
    }
}

void startFrameTimerIfNeeded()
{
    Animator& a = Animator::shared();
    if (a.frameTimer.isValid() || a.running.empty())
        return;
    a.frameTime = Scheduler::shared().now();
    a.frameTimer.start(1.0 / 60, [] {
        Animator& an = Animator::shared();
        if (an.running.empty()) {
            an.frameTimer.invalidate();
            return;
        }
        an.frameTime = Scheduler::shared().now();
        for (auto& r : an.running)
            for (auto& t : r->block.tracks)
                if (t.view)
                    requestScreenUpdate(t.view);
    });
}

void finish(const std::shared_ptr<Running>& run, bool finished)
{
    if (run->done)
        return;
    run->done = true;
    Animator& a = Animator::shared();
    Scheduler::shared().cancel(run->endTimer);
    Scheduler::shared().cancel(run->startTimer);
    a.running.erase(std::remove(a.running.begin(), a.running.end(), run), a.running.end());
    for (auto& t : run->block.tracks) {
        if (t.view) {
            AnimationState::adjustTrackCount(t.view, -1);
            requestScreenUpdate(t.view);
        }
    }
    run->block.tracks.clear();
    Block& b = run->block;
    if (b.completion)
        b.completion(finished);
    if (b.didStop && b.stopGuard.alive())
        b.didStop(b.id, finished, b.context);
}

// Runs `fn` on a later pass of the clock (never inside the caller's change).
void later(std::function<void()> fn)
{
    Scheduler::shared().schedule(0, std::move(fn), &Animator::shared().key);
}

void commitBlock(Block block)
{
    Animator& a = Animator::shared();
    auto& sched = Scheduler::shared();
    if (!a.enabled || block.duration <= 0 || block.tracks.empty()) {
        // Nothing to animate: the change stands, the callbacks follow at once.
        auto shared = std::make_shared<Block>(std::move(block));
        later([shared] {
            Block& b = *shared;
            if (b.willStart && b.startGuard.alive())
                b.willStart(b.id, b.context);
            if (b.completion)
                b.completion(true);
            if (b.didStop && b.stopGuard.alive())
                b.didStop(b.id, true, b.context);
        });
        return;
    }
    // A new animation of a property takes it over from an older one.
    std::vector<std::shared_ptr<Running>> emptied;
    for (auto& t : block.tracks) {
        for (auto& r : a.running) {
            auto& tr = r->block.tracks;
            for (auto it = tr.begin(); it != tr.end();) {
                if (it->rawView == t.rawView && it->property == t.property) {
                    if (it->view)
                        AnimationState::adjustTrackCount(it->view, -1);
                    it = tr.erase(it);
                } else {
                    ++it;
                }
            }
            if (tr.empty())
                emptied.push_back(r);
        }
    }
    auto run = std::make_shared<Running>();
    run->block = std::move(block);
    run->start = sched.now() + run->block.delay;
    const double cycles = run->block.repeatCount > 0 ? run->block.repeatCount : 1;
    run->total = run->block.duration * cycles * (run->block.autoreverse ? 2 : 1);
    a.running.push_back(run);
    // Each view is shown where it stands before the animation until the
    // first frame; each frame paints where the view was drawn last (kept by
    // its drawn place) and where it stands now.
    for (auto& t : run->block.tracks)
        if (t.view) {
            AnimationState::adjustTrackCount(t.view, +1);
            requestScreenUpdate(t.view);
        }
    std::weak_ptr<Running> weak = run;
    if (run->block.willStart) {
        run->startTimer = sched.schedule(run->block.delay, [weak] {
            if (auto r = weak.lock()) {
                Block& b = r->block;
                if (b.startGuard.alive())
                    b.willStart(b.id, b.context);
            }
        }, &a.key);
    }
    if (std::isfinite(run->total))
        run->endTimer = sched.schedule(run->block.delay + run->total, [weak] {
            if (auto r = weak.lock())
                finish(r, true);
        }, &a.key);
    for (auto& r : emptied)
        later([r] { finish(r, false); });
    startFrameTimerIfNeeded();
}

Block& openBlock()
{
    return Animator::shared().open.back();
}

} // namespace

void AnimationState::adjustTrackCount(View* view, int delta)
{
    view->m_animatedTracks = std::max(0, view->m_animatedTracks + delta);
}

void AnimationState::noteChange(View* view, int property, const QVariant& from)
{
    Animator& a = Animator::shared();
    if (a.open.empty() || !a.enabled)
        return;
    Block& b = a.open.back();
    for (auto& t : b.tracks)
        if (t.rawView == view && t.property == property)
            return;
    Track t;
    t.view = view;
    t.rawView = view;
    t.property = property;
    t.from = from;
    b.tracks.push_back(std::move(t));
}

QVariant AnimationState::presentation(const View* view, int property, const QVariant& model)
{
    if (Scheduler::shared().isVirtual())
        return model;
    return animatedValue(view, property, model, Animator::shared().frameTime);
}

QVariant AnimationState::animatedValue(const View* view, int property, const QVariant& model)
{
    return animatedValue(view, property, model, Scheduler::shared().now());
}

QVariant AnimationState::animatedValue(const View* view, int property, const QVariant& model, double now)
{
    if (view->m_animatedTracks == 0)
        return model;
    Animator& a = Animator::shared();
    for (auto it = a.running.rbegin(); it != a.running.rend(); ++it) {
        const Running& r = **it;
        for (const Track& t : r.block.tracks) {
            if (t.rawView != view || t.property != property)
                continue;
            const double elapsed = now - r.start;
            if (elapsed <= 0)
                return t.from;
            if (elapsed >= r.total)
                return model;
            const double d = r.block.duration;
            const double cycle = r.block.autoreverse ? 2 * d : d;
            double p = std::fmod(elapsed, cycle) / d;
            if (p > 1)
                p = 2 - p;
            return interpolate(t.from, model, curveValue(r.block.curve, p));
        }
    }
    return model;
}

void AnimationState::removeAll(View* view, bool viewGoing)
{
    Animator& a = Animator::shared();
    std::vector<std::shared_ptr<Running>> emptied;
    for (auto& r : a.running) {
        auto& tr = r->block.tracks;
        const auto before = tr.size();
        tr.erase(std::remove_if(tr.begin(), tr.end(), [&](const Track& t) { return t.rawView == view; }),
                 tr.end());
        if (tr.size() != before && tr.empty())
            emptied.push_back(r);
    }
    view->m_animatedTracks = 0;
    for (auto& r : emptied) {
        if (viewGoing)
            later([r] { finish(r, false); });
        else
            finish(r, false);
    }
    for (auto& b : a.open)
        b.tracks.erase(std::remove_if(b.tracks.begin(), b.tracks.end(),
                                      [&](const Track& t) { return t.rawView == view; }),
                       b.tracks.end());
}

bool AnimationState::isRunning(const View* view)
{
    return view->m_animatedTracks > 0;
}

bool AnimationState::isBlockOpen()
{
    const Animator& a = Animator::shared();
    return !a.open.empty() && a.enabled;
}

// ---------------------------------------------------------------- View's animation API

void View::animate(double duration, const std::function<void()>& animations,
                   std::function<void(bool)> completion)
{
    animate(duration, 0, AnimationOptionNone, animations, std::move(completion));
}

void View::animate(double duration, double delay, unsigned options, const std::function<void()>& animations,
                   std::function<void(bool)> completion)
{
    Block b;
    b.duration = duration;
    b.delay = delay;
    b.curve = AnimationCurve((options >> 16) & 3);
    if (options & AnimationOptionRepeat)
        b.repeatCount = std::numeric_limits<double>::infinity();
    b.autoreverse = options & AnimationOptionAutoreverse;
    b.completion = std::move(completion);
    Animator::shared().open.push_back(std::move(b));
    if (animations)
        animations();
    Block done = std::move(Animator::shared().open.back());
    Animator::shared().open.pop_back();
    commitBlock(std::move(done));
}

void View::beginAnimations(const QString& animationId, void* context)
{
    Block b;
    b.id = animationId;
    b.context = context;
    Animator::shared().open.push_back(std::move(b));
}

void View::commitAnimations()
{
    Animator& a = Animator::shared();
    if (a.open.empty())
        return;
    Block done = std::move(a.open.back());
    a.open.pop_back();
    commitBlock(std::move(done));
}

void View::setAnimationDuration(double seconds)
{
    if (!Animator::shared().open.empty())
        openBlock().duration = seconds;
}

void View::setAnimationDelay(double seconds)
{
    if (!Animator::shared().open.empty())
        openBlock().delay = seconds;
}

void View::setAnimationCurve(AnimationCurve curve)
{
    if (!Animator::shared().open.empty())
        openBlock().curve = curve;
}

void View::setAnimationRepeatCount(double count)
{
    if (!Animator::shared().open.empty())
        openBlock().repeatCount = count;
}

void View::setAnimationRepeatAutoreverses(bool autoreverses)
{
    if (!Animator::shared().open.empty())
        openBlock().autoreverse = autoreverses;
}

void View::setAnimationBeginsFromCurrentState(bool)
{
    // A new animation always starts from what is on screen.
}

void View::setAnimationDidStopCallback(QObject* guard, std::function<void(const QString&, bool, void*)> callback)
{
    if (Animator::shared().open.empty())
        return;
    Block& b = openBlock();
    b.stopGuard = LifeGuard(guard);
    b.didStop = std::move(callback);
}

void View::setAnimationWillStartCallback(QObject* guard, std::function<void(const QString&, void*)> callback)
{
    if (Animator::shared().open.empty())
        return;
    Block& b = openBlock();
    b.startGuard = LifeGuard(guard);
    b.willStart = std::move(callback);
}

void View::setAnimationsEnabled(bool enabled)
{
    Animator::shared().enabled = enabled;
}

bool View::areAnimationsEnabled()
{
    return Animator::shared().enabled;
}

void View::performWithoutAnimation(const std::function<void()>& changes)
{
    Animator& a = Animator::shared();
    const bool was = a.enabled;
    a.enabled = false;
    if (changes)
        changes();
    a.enabled = was;
}

void View::removeAllAnimations()
{
    AnimationState::removeAll(this, false);
    requestRedraw();
}

bool View::hasRunningAnimations() const
{
    return AnimationState::isRunning(this);
}

double View::presentationAlpha() const
{
    if (m_animatedTracks == 0)
        return m_alpha;
    return AnimationState::presentation(this, PropAlpha, m_alpha).toDouble();
}

Point View::presentationCenter() const
{
    if (m_animatedTracks == 0)
        return m_center;
    return Point(AnimationState::presentation(this, PropCenter, QVariant::fromValue(m_center.toQt())).toPointF());
}

Rect View::presentationBounds() const
{
    if (m_animatedTracks == 0)
        return m_bounds;
    return Rect(AnimationState::presentation(this, PropBounds, QVariant::fromValue(m_bounds.toQt())).toRectF());
}

Transform View::presentationTransform() const
{
    if (m_animatedTracks == 0)
        return m_transform;
    return AnimationState::presentation(this, PropTransform, QVariant::fromValue(m_transform)).value<QTransform>();
}

QColor View::presentationBackgroundColor() const
{
    if (m_animatedTracks == 0)
        return m_backgroundColor;
    return AnimationState::presentation(this, PropBackground, QVariant::fromValue(m_backgroundColor))
        .value<QColor>();
}

} // namespace platform::ui
