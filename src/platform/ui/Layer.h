#pragma once
// Layers: a tree of drawn planes with 3-D transforms, for views that need
// depth (perspective, turned planes, z order). A layer sits at `position`
// in its superlayer with its `anchorPoint` (unit coordinates of its bounds);
// its `transform` turns it about that point and `zPosition` moves it along z.
// A superlayer's `sublayerTransform` (perspective, typically) applies to its
// sublayers about its own anchor point; each layer is flattened into its
// superlayer's plane, so every level is one projective 2-D transform that
// QPainter draws with. Sublayers draw in order of z position, then of
// insertion. Animations of opacity and of the rotation about z run on the
// platform clock; their values at the clock's time are readable as numbers.
//
// Owned through shared pointers (a superlayer holds its sublayers). Main
// thread only.
#include "platform/foundation/Guard.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Image.h"
#include "platform/ui/Transform3D.h"
#include "platform/ui/View.h"

#include <QColor>
#include <QPointer>
#include <QString>

#include <functional>
#include <limits>
#include <optional>
#include <memory>
#include <vector>

class QPainter;

namespace platform::ui {

class View;
class Layer;
using LayerPtr = std::shared_ptr<Layer>;

// A property animation of one value from `fromValue` to `toValue`, linear.
struct LayerAnimation {
    static constexpr double forever = std::numeric_limits<double>::infinity();
    // "opacity" or "transform.rotation.z" (radians, about the anchor point).
    QString keyPath;
    double fromValue = 0;
    double toValue = 0;
    double duration = 0.25;
    // Extra runs after the first; `forever` repeats without end.
    double repeatCount = 0;
    bool autoreverses = false;
    // Kept after its end (holding its end value) unless removed on completion.
    bool removedOnCompletion = true;
    // Told once when the animation stops: finished is false when it was
    // removed before its end. Dropped when the guard's owner is gone.
    std::function<void(const LayerAnimation&, bool finished)> didStop;
    GuardRef didStopGuard;

    // Set when added to a layer.
    double beginTime = 0;
    // Seconds from begin to end (infinite when repeating forever).
    double totalDuration() const;
    // The animated value at `seconds` after begin.
    double valueAt(double seconds) const;
};

class Layer : public std::enable_shared_from_this<Layer> {
public:
    static LayerPtr create();
    // A layer showing a picture at its natural size (frame (0, 0, size)).
    static LayerPtr withContents(const Image& image);
    ~Layer();
    Layer(const Layer&) = delete;
    Layer& operator=(const Layer&) = delete;

    // --- geometry ---
    Rect bounds() const { return m_bounds; }
    void setBounds(const Rect& bounds) { m_bounds = bounds; }
    Point position() const { return m_position; }
    void setPosition(Point position) { m_position = position; }
    Point anchorPoint() const { return m_anchor; }
    void setAnchorPoint(Point anchor) { m_anchor = anchor; }
    double zPosition() const { return m_zPosition; }
    void setZPosition(double z) { m_zPosition = z; }
    Transform3D transform() const { return m_transform; }
    void setTransform(const Transform3D& t) { m_transform = t; }
    Transform3D sublayerTransform() const { return m_sublayerTransform; }
    void setSublayerTransform(const Transform3D& t) { m_sublayerTransform = t; }
    // The untransformed rectangle in the superlayer; setting it sets bounds
    // size and position.
    Rect frame() const;
    void setFrame(const Rect& frame);

    // --- appearance ---
    double opacity() const { return m_opacity; }
    void setOpacity(double opacity) { m_opacity = opacity; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden) { m_hidden = hidden; }
    bool masksToBounds() const { return m_masksToBounds; }
    void setMasksToBounds(bool on) { m_masksToBounds = on; }
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color) { m_backgroundColor = color; }
    Image contents() const { return m_contents; }
    void setContents(const Image& image) { m_contents = image; }
    // Alpha of this picture, stretched over the bounds, masks what the layer
    // and its sublayers draw (a reflection's fade, for instance).
    Image mask() const { return m_mask; }
    void setMask(const Image& mask) { m_mask = mask; }
    // A view drawn as the layer's content (in the layer's bounds), below the
    // sublayers; not owned.
    View* contentView() const { return m_contentView.data(); }
    void setContentView(View* view);
    QString name() const { return m_name; }
    void setName(const QString& name) { m_name = name; }

    // --- tree ---
    Layer* superlayer() const { return m_superlayer; }
    const std::vector<LayerPtr>& sublayers() const { return m_sublayers; }
    void addSublayer(const LayerPtr& layer);
    void insertSublayer(const LayerPtr& layer, int index);
    void removeFromSuperlayer();
    // Sublayers in drawing order: by z position, then by insertion.
    std::vector<Layer*> sublayersInDrawingOrder() const;

    // --- mapping ---
    // The 4 x 4 transform from this layer's bounds coordinates into its
    // superlayer's (the superlayer's sublayer transform included; identity
    // path when there is no superlayer).
    Transform3D transformToSuperlayer() const;
    // The flattened projective transform into the superlayer, and into an
    // ancestor (null: the root of the tree).
    QTransform projectiveToSuperlayer() const;
    QTransform projectiveToAncestor(const Layer* ancestor) const;
    // A point of the superlayer in this layer's coordinates (nothing when
    // the plane is seen edge-on there).
    std::optional<Point> convertFromSuperlayer(Point point) const;
    bool containsPoint(Point local) const;
    // The deepest visible layer under a point given in this layer's
    // superlayer coordinates: front sublayers first; null when none.
    Layer* hitTest(Point pointInSuperlayer);

    // --- animations ---
    // Adds (or replaces, stopping the old one) the animation under `key`.
    void addAnimation(LayerAnimation animation, const QString& key);
    void removeAnimationForKey(const QString& key);
    void removeAllAnimations();
    const LayerAnimation* animationForKey(const QString& key) const;
    std::vector<QString> animationKeys() const;
    bool hasAnimations() const { return !m_animations.empty(); }
    // Whether this layer or one below it is animating.
    bool treeHasAnimations() const;
    // Moves position, z position and transform from what is drawn now to the
    // values set after this call, over `duration` seconds with the curve
    // (call it, then set the new values).
    void beginGeometryTransition(double duration, AnimationCurve curve);
    bool isInGeometryTransition() const;

    // Values as drawn at the platform clock's time.
    Point presentationPosition() const;
    double presentationZPosition() const;
    double presentationOpacity() const;
    double presentationRotationZ() const;
    Transform3D presentationTransform() const;

    // --- drawing ---
    // Draws the layer and its sublayers; the painter is in the superlayer's
    // coordinates.
    void render(QPainter& painter) const;
    // Draws the content and sublayers in this layer's own coordinates.
    void renderContents(QPainter& painter) const;

private:
    Layer() = default;
    struct Entry {
        QString key;
        LayerAnimation animation;
        TimerId endTimer = 0;
        unsigned serial = 0;
    };
    void finishAnimation(const QString& key, unsigned serial);
    // The value of the last animation of the key path at the clock's time.
    double presentationValue(const QString& keyPath, double modelValue) const;
    void stopEntry(Entry& entry, bool finished);
    void renderSelf(QPainter& painter) const;
    // Progress of the geometry transition (eased), or nothing when none runs.
    std::optional<double> transitionProgress() const;
    struct GeometryTransition {
        Point fromPosition;
        double fromZ = 0;
        Transform3D fromTransform;
        double begin = 0;
        double duration = 0;
        AnimationCurve curve = AnimationCurve::EaseOut;
    };
    std::optional<GeometryTransition> m_transition;

    Rect m_bounds;
    Point m_position;
    Point m_anchor{0.5, 0.5};
    double m_zPosition = 0;
    Transform3D m_transform;
    Transform3D m_sublayerTransform;
    double m_opacity = 1;
    bool m_hidden = false;
    bool m_masksToBounds = false;
    QColor m_backgroundColor;
    Image m_contents;
    Image m_mask;
    QPointer<View> m_contentView;
    QString m_name;
    Layer* m_superlayer = nullptr;
    std::vector<LayerPtr> m_sublayers;
    std::vector<Entry> m_animations;
    unsigned m_serial = 0;
};

// Draws a root layer's sublayers over a view: the root layer takes the
// view's bounds at every drawing (so a scroll view's content offset moves
// the layers), and the view is redrawn on every frame while a layer of the
// tree animates on a real clock.
class LayerHost {
public:
    explicit LayerHost(View* view);
    ~LayerHost();
    LayerHost(const LayerHost&) = delete;
    LayerHost& operator=(const LayerHost&) = delete;
    const LayerPtr& rootLayer() const { return m_root; }
    // Keeps the root's bounds equal to the view's bounds; answers the root.
    Layer* syncedRoot();
    // The deepest layer under a point of the view's bounds coordinates.
    Layer* hitTest(Point point);

private:
    void tick();
    QPointer<View> m_view;
    LayerPtr m_root;
    RepeatingTimer m_frameTimer;
};

} // namespace platform::ui
