// Whole-view transitions. The view's look before the change is kept as a
// picture; while the transition runs (on the real clock) the view draws the
// old picture and its new content blended, flipped or slid by the progress.
#include "platform/foundation/Scheduler.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewInternals.h"

#include <QImage>
#include <QPainter>

#include <cmath>

namespace platform::ui {

// What one running transition keeps between frames. The view shares ownership of it through
// m_transition while the end timer holds it weakly, so a transition that was cut short is not kept
// alive by its own timer.
struct TransitionOverlay {
    QImage before;
    ViewTransition kind = ViewTransition::None;
    double start = 0;
    double duration = 0;
    RepeatingTimer repaint;
    TimerId end = 0;

    // Paints one frame from the clock alone, so a late or skipped paint only changes how far the
    // picture has come. The duration must be above zero because the progress is divided by it;
    // renderContentOrTransition checks that.
    static void draw(View* view, QPainter& painter)
    {
        // Shares ownership for the whole paint, so the picture outlives a reset of m_transition
        // while the content renders.
        const auto t = view->m_transition;
        const Rect b = view->presentationBounds();
        // Started at 10 with a duration of 0.4, a paint at 10.1 gives 0.25. The clamp covers a
        // paint that comes after the duration but before the end timer has run.
        const double p = std::clamp((Scheduler::shared().now() - t->start) / t->duration, 0.0, 1.0);
        const QRectF area = b.toQt();
        auto drawBefore = [&](double opacity) {
            painter.save();
            // Multiplied with the painter's own opacity, so a fade already set by the caller still
            // applies.
            painter.setOpacity(painter.opacity() * opacity);
            painter.drawImage(area, t->before);
            painter.restore();
        };
        auto drawAfter = [&] {
            painter.save();
            view->render(painter);
            painter.restore();
        };
        const double w = b.width();
        switch (t->kind) {
        case ViewTransition::FlipFromLeft:
        case ViewTransition::FlipFromRight: {
            // The old face narrows to an edge, then the new face widens from it.
            const double k = p < 0.5 ? 1 - 2 * p : 2 * p - 1;
            painter.save();
            painter.translate(b.midX(), 0);
            // Scaling happens about the vertical middle line. At p = 0.5 k is 0, and the floor
            // keeps the transform invertible.
            painter.scale(std::max(k, 0.001), 1);
            painter.translate(-b.midX(), 0);
            if (p < 0.5)
                drawBefore(1);
            else
                drawAfter();
            painter.restore();
            break;
        }
        case ViewTransition::MoveIn:
        case ViewTransition::MoveInFromLeft:
        case ViewTransition::Push:
        case ViewTransition::PushFromLeft:
        case ViewTransition::Reveal:
        case ViewTransition::RevealFromLeft: {
            const bool fromLeft = t->kind == ViewTransition::MoveInFromLeft || t->kind == ViewTransition::PushFromLeft
                || t->kind == ViewTransition::RevealFromLeft;
            // With a width of 300 and p = 0.25, a push from the right draws the old picture at -75
            // and the new content at 225, edge to edge; from the left both signs turn.
            const double dir = fromLeft ? -1 : 1;
            const bool reveal = t->kind == ViewTransition::Reveal || t->kind == ViewTransition::RevealFromLeft;
            const bool push = t->kind == ViewTransition::Push || t->kind == ViewTransition::PushFromLeft;
            painter.save();
            // Keeps the shifted faces from painting outside the view's bounds.
            painter.setClipRect(area, Qt::IntersectClip);
            if (reveal) {
                // The old picture slides away uncovering the new content.
                drawAfter();
                painter.translate(-dir * p * w, 0);
                drawBefore(1);
            } else {
                // The inner save confines the old picture's shift; otherwise the new content's
                // offset would add to it.
                painter.save();
                painter.translate(push ? -dir * p * w : 0, 0);
                drawBefore(1);
                painter.restore();
                painter.translate(dir * (1 - p) * w, 0);
                drawAfter();
            }
            painter.restore();
            break;
        }
        default:
            // Cross-fades (and curls, drawn as fades).
            drawAfter();
            drawBefore(1 - p);
            break;
        }
    }
};

void View::renderContentOrTransition(QPainter& painter)
{
    // On the virtual clock no picture was taken, so the content is drawn directly.
    if (m_transition && !Scheduler::shared().isVirtual() && m_transition->duration > 0)
        TransitionOverlay::draw(this, painter);
    else
        render(painter);
}

void View::transitionWithView(View* view, double duration, ViewTransition transition,
                              const std::function<void()>& changes, std::function<void(bool)> completion)
{
    if (!view) {
        if (changes)
            changes();
        return;
    }
    auto& sched = Scheduler::shared();
    // The changes are the caller's code and may delete the view, so it is checked again after them
    // and in both timers.
    QPointer<View> guard(view);
    if (view->m_transition) {
        // A running transition ends where it is.
        sched.cancel(view->m_transition->end);
        view->m_transition.reset();
    }
    const bool animate = areAnimationsEnabled() && duration > 0 && transition != ViewTransition::None;
    QImage before;
    // Must come before the changes run, or the picture would already show the new look.
    if (animate && !sched.isVirtual())
        before = view->snapshot(1.0);
    if (changes)
        changes();
    if (!guard)
        return;
    if (!animate) {
        sched.schedule(0, [completion = std::move(completion)] {
            if (completion)
                completion(true);
        });
        return;
    }
    auto overlay = std::make_shared<TransitionOverlay>();
    overlay->before = before;
    overlay->kind = transition;
    overlay->start = sched.now();
    overlay->duration = duration;
    if (!sched.isVirtual())
        overlay->repaint.start(1.0 / 60, [guard] {
            if (guard)
                requestScreenUpdate(guard);
        });
    std::weak_ptr<TransitionOverlay> weak = overlay;
    overlay->end = sched.schedule(duration, [guard, weak, completion = std::move(completion)] {
        // Ends only the transition that scheduled this timer: if another has taken its place, the
        // pointers differ and it stays.
        if (guard && guard->m_transition && guard->m_transition == weak.lock()) {
            guard->m_transition.reset();
            requestScreenUpdate(guard);
        }
        // Answers false when the view was destroyed before the end.
        if (completion)
            completion(bool(guard));
    });
    view->m_transition = overlay;
    requestScreenUpdate(view);
}

} // namespace platform::ui
