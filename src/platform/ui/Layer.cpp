/*
 * Keeps a tree of layers, paints it with QPainter and finds the layer under a point. Setters store
 * model values; what is drawn comes from the presentation functions, which work out animated
 * values from the scheduler's clock on demand and never write them back. render maps each layer
 * into its superlayer and descends in drawing order, while hitTest takes the inverse mapping and
 * goes front to back. The scheduler's timers only end animations and report it. LayerHost ties a
 * tree to a view through a draw hook and asks for redraws while something moves.
 */
#include "platform/ui/Layer.h"

#include "platform/ui/View.h"
#include "platform/ui/ViewInternals.h"

#include <QImage>
#include <QPainter>

#include <algorithm>
#include <cmath>

namespace platform::ui {

// --- LayerAnimation ---

double LayerAnimation::totalDuration() const
{
    // With a duration of 0.25, autoreverse and a repeat count of 2, a cycle is 0.5 and the total
    // 1.5. A negative count is taken as 0.
    const double cycle = duration * (autoreverses ? 2 : 1);
    if (std::isinf(repeatCount))
        return forever;
    return cycle * (1 + std::max(0.0, repeatCount));
}

// Folds the time into one cycle and reflects the way back: from 0 to 10 over 1 second with
// autoreverse, 1.25 gives phase 0.75 and so 7.5. The end is tested first because fmod would wrap
// it round to the start value. A duration of zero or less goes straight to the end value, which
// also avoids dividing by it.
double LayerAnimation::valueAt(double seconds) const
{
    if (duration <= 0)
        return autoreverses ? fromValue : toValue;
    const double total = totalDuration();
    if (seconds >= total)
        return autoreverses ? fromValue : toValue;
    const double cycle = duration * (autoreverses ? 2 : 1);
    double phase = std::fmod(std::max(0.0, seconds), cycle);
    if (phase > duration)
        phase = cycle - phase;
    return fromValue + (toValue - fromValue) * (phase / duration);
}

// --- Layer ---

LayerPtr Layer::create()
{
    return LayerPtr(new Layer());
}

LayerPtr Layer::withContents(const Image& image)
{
    LayerPtr layer = create();
    layer->setContents(image);
    layer->setFrame(Rect(Point(), image.size()));
    return layer;
}

// Pending end timers are cancelled without calling didStop. Sublayers may live on through other
// owners, so their plain back pointers are cleared.
Layer::~Layer()
{
    for (Entry& e : m_animations)
        Scheduler::shared().cancel(e.endTimer);
    for (const LayerPtr& s : m_sublayers)
        s->m_superlayer = nullptr;
}

// Leaves the transform out: position (50, 50), a centred anchor and size 20 x 10 give the origin
// (40, 45).
Rect Layer::frame() const
{
    const Size s = m_bounds.size;
    return Rect(m_position.x - m_anchor.x * s.width, m_position.y - m_anchor.y * s.height, s.width, s.height);
}

// The bounds' origin is left as it is. The position depends on the anchor, so set the anchor
// before the frame.
void Layer::setFrame(const Rect& frame)
{
    m_bounds.size = frame.size;
    m_position = Point(frame.origin.x + m_anchor.x * frame.size.width,
                       frame.origin.y + m_anchor.y * frame.size.height);
}

void Layer::setContentView(View* view)
{
    m_contentView = view;
}

void Layer::addSublayer(const LayerPtr& layer)
{
    insertSublayer(layer, int(m_sublayers.size()));
}

void Layer::insertSublayer(const LayerPtr& layer, int index)
{
    if (!layer || layer.get() == this)
        return;
    // The argument may refer to an element of the very list it is removed from, so a copy holds
    // the layer through the move.
    const LayerPtr keep = layer;
    keep->removeFromSuperlayer();
    // Clamped after the removal, which may have shortened this same list: moving one of three
    // sublayers to index 3 puts it at 2.
    index = std::clamp(index, 0, int(m_sublayers.size()));
    m_sublayers.insert(m_sublayers.begin() + index, keep);
    keep->m_superlayer = this;
}

void Layer::removeFromSuperlayer()
{
    Layer* super = m_superlayer;
    if (!super)
        return;
    m_superlayer = nullptr;
    // The superlayer's reference may be the last one: erase it last.
    auto it = std::find_if(super->m_sublayers.begin(), super->m_sublayers.end(),
                           [this](const LayerPtr& p) { return p.get() == this; });
    if (it != super->m_sublayers.end()) {
        // Once `keep` goes out of scope this layer may be destroyed, so no member may be touched
        // after it.
        LayerPtr keep = std::move(*it);
        super->m_sublayers.erase(it);
    }
}

// The stable sort keeps insertion order among equal z positions. It compares model values, so
// during a transition the new order holds from the start. The pointers are not owning and last
// only as long as the sublayers do.
std::vector<Layer*> Layer::sublayersInDrawingOrder() const
{
    std::vector<Layer*> out;
    out.reserve(m_sublayers.size());
    for (const LayerPtr& s : m_sublayers)
        out.push_back(s.get());
    std::stable_sort(out.begin(), out.end(),
                     [](const Layer* a, const Layer* b) { return a->m_zPosition < b->m_zPosition; });
    return out;
}

Transform3D Layer::transformToSuperlayer() const
{
    // The anchor is moved to the origin, the transform applied there, and the result carried to
    // the position. For bounds of 100 x 50 with a centred anchor, (50, 25) goes to (0, 0) and then
    // lands on the position, whatever the turn.
    const Point a(m_bounds.origin.x + m_anchor.x * m_bounds.size.width,
                  m_bounds.origin.y + m_anchor.y * m_bounds.size.height);
    Transform3D t = Transform3D::makeTranslation(-a.x, -a.y, 0);
    t = Transform3D::concat(t, presentationTransform());
    const Point p = presentationPosition();
    t = Transform3D::concat(t, Transform3D::makeTranslation(p.x, p.y, presentationZPosition()));
    if (m_superlayer && !m_superlayer->m_sublayerTransform.isIdentity()) {
        const Layer* s = m_superlayer;
        // The same bracket around the superlayer's anchor point, so a perspective vanishes towards
        // that point and not towards the origin of its bounds.
        const Point c(s->m_bounds.origin.x + s->m_anchor.x * s->m_bounds.size.width,
                      s->m_bounds.origin.y + s->m_anchor.y * s->m_bounds.size.height);
        t = Transform3D::concat(t, Transform3D::makeTranslation(-c.x, -c.y, 0));
        t = Transform3D::concat(t, s->m_sublayerTransform);
        t = Transform3D::concat(t, Transform3D::makeTranslation(c.x, c.y, 0));
    }
    return t;
}

QTransform Layer::projectiveToSuperlayer() const
{
    return transformToSuperlayer().toProjective2D();
}

// Multiplies from the inside out, as QTransform applies the left factor first. The walk ends at a
// layer without a superlayer, so the root's own transform is not included.
QTransform Layer::projectiveToAncestor(const Layer* ancestor) const
{
    QTransform t;
    for (const Layer* l = this; l && l != ancestor && l->m_superlayer; l = l->m_superlayer)
        t = t * l->projectiveToSuperlayer();
    return t;
}

std::optional<Point> Layer::convertFromSuperlayer(Point point) const
{
    bool invertible = false;
    const QTransform inv = projectiveToSuperlayer().inverted(&invertible);
    if (!invertible)
        return std::nullopt;
    return Point(inv.map(point.toQt()));
}

bool Layer::containsPoint(Point local) const
{
    return m_bounds.contains(local);
}

// A hidden or fully transparent layer takes its whole subtree out of the search. Sublayers are
// asked before the layer itself, and also for points outside its bounds unless it masks to them.
// Only geometry counts: a layer without contents can be hit.
Layer* Layer::hitTest(Point pointInSuperlayer)
{
    if (m_hidden || presentationOpacity() <= 0)
        return nullptr;
    const std::optional<Point> local = convertFromSuperlayer(pointInSuperlayer);
    if (!local)
        return nullptr;
    if (m_masksToBounds && !containsPoint(*local))
        return nullptr;
    const std::vector<Layer*> order = sublayersInDrawingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (Layer* hit = (*it)->hitTest(*local))
            return hit;
    return containsPoint(*local) ? this : nullptr;
}

// --- animations ---

void Layer::addAnimation(LayerAnimation animation, const QString& key)
{
    // The old animation goes first, so its didStop runs before the new one is in the list.
    removeAnimationForKey(key);
    Entry e;
    e.key = key;
    e.serial = ++m_serial;
    e.animation = std::move(animation);
    e.animation.beginTime = Scheduler::shared().now();
    const double total = e.animation.totalDuration();
    if (!std::isinf(total)) {
        // The timer holds the layer weakly, so a pending animation does not keep it alive. The
        // serial tells apart animations that had the same key, so a timer can end only the one it
        // was made for.
        std::weak_ptr<Layer> weak = weak_from_this();
        const unsigned serial = e.serial;
        e.endTimer = Scheduler::shared().schedule(total, [weak, key, serial] {
            if (LayerPtr self = weak.lock())
                self->finishAnimation(key, serial);
        });
    }
    m_animations.push_back(std::move(e));
}

void Layer::finishAnimation(const QString& key, unsigned serial)
{
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](const Entry& e) { return e.key == key && e.serial == serial; });
    if (it == m_animations.end())
        return;
    // Zero marks the end as already reported, for an animation that stays in the list.
    it->endTimer = 0;
    // A copy, because the erase destroys the entry and didStop may change the list. The call comes
    // last, so the callback can add a new animation under the same key.
    const LayerAnimation done = it->animation;
    if (done.removedOnCompletion)
        m_animations.erase(it);
    if (done.didStop && done.didStopGuard.alive())
        done.didStop(done, true);
}

// Callers take the entry out of the list beforehand, so the callback may add or remove animations
// freely.
void Layer::stopEntry(Entry& entry, bool finished)
{
    Scheduler::shared().cancel(entry.endTimer);
    entry.endTimer = 0;
    if (entry.animation.didStop && entry.animation.didStopGuard.alive())
        entry.animation.didStop(entry.animation, finished);
}

void Layer::removeAnimationForKey(const QString& key)
{
    auto it = std::find_if(m_animations.begin(), m_animations.end(),
                           [&](const Entry& e) { return e.key == key; });
    if (it == m_animations.end())
        return;
    Entry e = std::move(*it);
    m_animations.erase(it);
    // An animation kept after its end has no timer left, so it is not told a second time.
    if (e.endTimer)
        stopEntry(e, false);
}

void Layer::removeAllAnimations()
{
    // The list is emptied before any callback runs; animations added by a callback go into the new
    // list and survive.
    std::vector<Entry> all = std::move(m_animations);
    m_animations.clear();
    for (Entry& e : all)
        if (e.endTimer)
            stopEntry(e, false);
}

// The pointer leads into the animation list and is good only until an animation is added or
// removed.
const LayerAnimation* Layer::animationForKey(const QString& key) const
{
    for (const Entry& e : m_animations)
        if (e.key == key)
            return &e.animation;
    return nullptr;
}

std::vector<QString> Layer::animationKeys() const
{
    std::vector<QString> keys;
    for (const Entry& e : m_animations)
        keys.push_back(e.key);
    return keys;
}

bool Layer::treeHasAnimations() const
{
    if (!m_animations.empty() || isInGeometryTransition())
        return true;
    return std::any_of(m_sublayers.begin(), m_sublayers.end(),
                       [](const LayerPtr& s) { return s->treeHasAnimations(); });
}

// Entries are not summed: the last one added for the key path wins, and the model value stands
// when there is none.
double Layer::presentationValue(const QString& keyPath, double modelValue) const
{
    double value = modelValue;
    const double now = Scheduler::shared().now();
    for (const Entry& e : m_animations)
        if (e.animation.keyPath == keyPath)
            value = e.animation.valueAt(now - e.animation.beginTime);
    return value;
}

double Layer::presentationOpacity() const
{
    return presentationValue(QStringLiteral("opacity"), m_opacity);
}

// The model value is 0 because this is a turn on top of the layer's transform, not the transform's
// own rotation.
double Layer::presentationRotationZ() const
{
    return presentationValue(QStringLiteral("transform.rotation.z"), 0);
}

void Layer::beginGeometryTransition(double duration, AnimationCurve curve)
{
    GeometryTransition t;
    // All three starting values are read while the previous transition is still in place, so one
    // begun midway continues from what is drawn.
    t.fromPosition = presentationPosition();
    t.fromZ = presentationZPosition();
    // The animated turn is taken out here, since presentationTransform adds it again after
    // blending; otherwise it would count twice.
    t.fromTransform = presentationTransform().rotated(-presentationRotationZ(), 0, 0, 1);
    t.begin = Scheduler::shared().now();
    t.duration = duration;
    t.curve = curve;
    // A duration of zero or less drops any running transition, and the model values show at once.
    m_transition = duration > 0 ? std::optional<GeometryTransition>(t) : std::nullopt;
}

bool Layer::isInGeometryTransition() const
{
    return transitionProgress().has_value();
}

std::optional<double> Layer::transitionProgress() const
{
    if (!m_transition)
        return std::nullopt;
    const double t = (Scheduler::shared().now() - m_transition->begin) / m_transition->duration;
    // From here on the model values apply. The finished transition stays stored until the next one
    // replaces it.
    if (t >= 1)
        return std::nullopt;
    return curveValue(m_transition->curve, t);
}

Point Layer::presentationPosition() const
{
    const std::optional<double> k = transitionProgress();
    if (!k)
        return m_position;
    const Point from = m_transition->fromPosition;
    // The target is the current model position, so a value set midway is still reached: from 10 to
    // 30 at progress 0.25 gives 15.
    return Point(from.x + (m_position.x - from.x) * *k, from.y + (m_position.y - from.y) * *k);
}

double Layer::presentationZPosition() const
{
    const std::optional<double> k = transitionProgress();
    if (!k)
        return m_zPosition;
    return m_transition->fromZ + (m_zPosition - m_transition->fromZ) * *k;
}

Transform3D Layer::presentationTransform() const
{
    Transform3D base = m_transform;
    if (const std::optional<double> k = transitionProgress()) {
        // Element by element: close enough for the small turns layers make.
        for (int r = 1; r <= 4; ++r)
            for (int c = 1; c <= 4; ++c) {
                const double from = m_transition->fromTransform.at(r, c);
                base.set(r, c, from + (m_transform.at(r, c) - from) * *k);
            }
    }
    const double angle = presentationRotationZ();
    if (angle == 0)
        return base;
    return base.rotated(angle, 0, 0, 1);
}

// --- drawing ---

void Layer::render(QPainter& painter) const
{
    const double opacity = presentationOpacity();
    if (m_hidden || opacity <= 0)
        return;
    painter.save();
    painter.setTransform(projectiveToSuperlayer(), true);
    // Multiplied into the painter's opacity, which sublayers inherit: 0.5 inside 0.5 draws at
    // 0.25.
    painter.setOpacity(painter.opacity() * std::min(1.0, opacity));
    renderContents(painter);
    painter.restore();
}

void Layer::renderContents(QPainter& painter) const
{
    if (m_mask.isNull()) {
        renderSelf(painter);
        return;
    }
    // Draw into a picture of the bounds, keep it where the mask has alpha.
    const double scale = 2.0;
    // Two pixels per unit, rounded up: a width of 100.3 takes 201 pixels. Whatever lies outside
    // the bounds is cut off on this path, sublayers included.
    const QSize px(int(std::ceil(m_bounds.size.width * scale)), int(std::ceil(m_bounds.size.height * scale)));
    if (px.isEmpty())
        return;
    QImage picture(px, QImage::Format_ARGB32_Premultiplied);
    picture.fill(Qt::transparent);
    {
        // The inner block ends this painter before the picture is drawn with the outer one.
        QPainter p(&picture);
        p.setRenderHint(QPainter::SmoothPixmapTransform);
        p.scale(scale, scale);
        p.translate(-m_bounds.origin.x, -m_bounds.origin.y);
        renderSelf(p);
        // Back to pixel coordinates, so that the mask is stretched over the whole picture.
        // DestinationIn then multiplies what is drawn by the mask's alpha.
        p.resetTransform();
        p.setCompositionMode(QPainter::CompositionMode_DestinationIn);
        p.drawImage(QRect(QPoint(), px), m_mask.pixels());
    }
    painter.drawImage(m_bounds.toQt(), picture);
}

// Paints from back to front: background, contents, view, sublayers. The outer save and restore
// confine the clip to this layer and those below it.
void Layer::renderSelf(QPainter& painter) const
{
    painter.save();
    if (m_masksToBounds)
        painter.setClipRect(m_bounds.toQt(), Qt::IntersectClip);
    if (m_backgroundColor.isValid() && m_backgroundColor.alpha() > 0)
        painter.fillRect(m_bounds.toQt(), m_backgroundColor);
    if (!m_contents.isNull())
        m_contents.draw(painter, m_bounds);
    if (View* view = m_contentView.data()) {
        painter.save();
        // Laid out before its bounds are read and it is drawn, so pending changes show.
        view->layoutIfNeeded();
        const Rect vb = view->bounds();
        // Lines up the two bounds' origins: a view scrolled to y = 40 is shifted up by 40 in a
        // layer whose bounds start at 0.
        painter.translate(m_bounds.origin.x - vb.origin.x, m_bounds.origin.y - vb.origin.y);
        view->render(painter);
        painter.restore();
    }
    for (const Layer* s : sublayersInDrawingOrder())
        s->render(painter);
    painter.restore();
}

// --- LayerHost ---

LayerHost::LayerHost(View* view) : m_view(view), m_root(Layer::create())
{
    if (!view)
        return;
    // Only the root's sublayers are rendered, so its background and opacity do not show; its
    // sublayer transform still takes effect through theirs.
    view->setDrawHook([this](QPainter& painter, const Rect&) {
        Layer* root = syncedRoot();
        painter.save();
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.setRenderHint(QPainter::Antialiasing);
        for (const Layer* s : root->sublayersInDrawingOrder())
            s->render(painter);
        painter.restore();
    });
    // Animations draw frame by frame on a real clock; the test clock shows
    // values as numbers and needs no frames.
    if (!Scheduler::shared().isVirtual())
        m_frameTimer.start(1.0 / 30, [this] { tick(); });
}

// The timer and the hook both capture this object, so both must go before it does. The view may
// have gone earlier.
LayerHost::~LayerHost()
{
    m_frameTimer.invalidate();
    if (View* v = m_view.data())
        v->setDrawHook({});
}

Layer* LayerHost::syncedRoot()
{
    if (View* v = m_view.data()) {
        // The sublayer transform is centred on these bounds, so a perspective follows scrolling:
        // an offset of 200 in a view 400 high puts its centre at y = 400.
        m_root->setBounds(v->bounds());
        m_root->setPosition(Point(v->bounds().size.width / 2, v->bounds().size.height / 2));
    }
    return m_root.get();
}

// The root shares the view's bounds coordinates, so the point goes to its sublayers unmapped. The
// root itself is never the answer.
Layer* LayerHost::hitTest(Point point)
{
    Layer* root = syncedRoot();
    const std::vector<Layer*> order = root->sublayersInDrawingOrder();
    for (auto it = order.rbegin(); it != order.rend(); ++it)
        if (Layer* hit = (*it)->hitTest(point))
            return hit;
    return nullptr;
}

// Without animations in the tree a tick asks for no redraw.
void LayerHost::tick()
{
    if (View* v = m_view.data(); v && m_root->treeHasAnimations())
        v->setNeedsDisplay();
}

} // namespace platform::ui
