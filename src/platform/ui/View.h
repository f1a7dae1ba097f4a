#pragma once
// The base of everything on screen: a rectangle in its superview with
// ordered subviews, drawn back to front. Geometry is in points; `center`,
// `bounds` and `transform` are stored, `frame` is derived from them. A view
// belongs to its superview (its QObject parent); a view taken out of its
// superview belongs to whoever holds it.
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"

#include <QColor>
#include <QRect>

#include <functional>
#include <memory>
#include <vector>

class QImage;
class QPainter;

namespace platform::ui {

class GestureRecognizer;
class ViewController;
class Window;
struct AnimationState;
struct DrawnPlace;
struct TransitionOverlay;

enum AutoresizingMask : unsigned {
    AutoresizingNone = 0,
    AutoresizingFlexibleLeftMargin = 1 << 0,
    AutoresizingFlexibleWidth = 1 << 1,
    AutoresizingFlexibleRightMargin = 1 << 2,
    AutoresizingFlexibleTopMargin = 1 << 3,
    AutoresizingFlexibleHeight = 1 << 4,
    AutoresizingFlexibleBottomMargin = 1 << 5,
};

enum class ContentMode {
    ScaleToFill, ScaleAspectFit, ScaleAspectFill, Redraw, Center,
    Top, Bottom, Left, Right, TopLeft, TopRight, BottomLeft, BottomRight
};

enum class AnimationCurve { EaseInOut, EaseIn, EaseOut, Linear };

// Whole-view transitions: flips, a curl, a cross-fade and the layer kinds
// (moving in, pushing, revealing, from the right unless said otherwise).
enum class ViewTransition {
    None, FlipFromLeft, FlipFromRight, CurlUp, CurlDown, CrossDissolve,
    MoveIn, MoveInFromLeft, Push, PushFromLeft, Reveal, RevealFromLeft
};

// Options of block animations.
enum AnimationOptions : unsigned {
    AnimationOptionNone = 0,
    AnimationOptionLayoutSubviews = 1 << 0,
    AnimationOptionAllowUserInteraction = 1 << 1,
    AnimationOptionBeginFromCurrentState = 1 << 2,
    AnimationOptionRepeat = 1 << 3,
    AnimationOptionAutoreverse = 1 << 4,
    AnimationOptionCurveEaseInOut = 0 << 16,
    AnimationOptionCurveEaseIn = 1 << 16,
    AnimationOptionCurveEaseOut = 2 << 16,
    AnimationOptionCurveLinear = 3 << 16,
};

class View : public Responder {
    Q_OBJECT
public:
    explicit View(const Rect& frame = Rect());
    ~View() override;

    // --- geometry ---
    Rect frame() const;
    virtual void setFrame(const Rect& frame);
    Rect bounds() const { return m_bounds; }
    virtual void setBounds(const Rect& bounds);
    Point center() const { return m_center; }
    void setCenter(Point center);
    Transform transform() const { return m_transform; }
    void setTransform(const Transform& t);
    // Change one half of the frame and keep the other.
    void setOrigin(Point origin);
    void setSize(Size size);

    // --- hierarchy ---
    View* superview() const { return m_superview; }
    // Back to front.
    const std::vector<View*>& subviews() const { return m_subviews; }
    void addSubview(View* view);
    void insertSubview(View* view, int index);
    void insertSubviewBelow(View* view, View* sibling);
    void insertSubviewAbove(View* view, View* sibling);
    void bringSubviewToFront(View* view);
    void sendSubviewToBack(View* view);
    void exchangeSubviews(int index1, int index2);
    // Takes the view out of its superview; whoever holds it then owns it.
    // Prefer the two below, which say what becomes of it.
    void removeFromSuperview();
    // Takes the view out of its superview and hands it to the caller.
    [[nodiscard]] std::unique_ptr<View> takeFromSuperview();
    // Takes the view out of its superview and deletes it (with its subviews)
    // at once; the caller must not touch it afterwards.
    void removeAndDelete();
    bool isDescendantOfView(const View* view) const;
    // This view or the first descendant (depth first) with the tag; null when none.
    View* viewWithTag(int tag) const;
    Window* window() const;

    // --- appearance and behaviour ---
    int tag() const { return m_tag; }
    void setTag(int tag) { m_tag = tag; }
    bool isHidden() const { return m_hidden; }
    void setHidden(bool hidden);
    double alpha() const { return m_alpha; }
    void setAlpha(double alpha);
    bool isOpaque() const { return m_opaque; }
    void setOpaque(bool opaque) { m_opaque = opaque; }
    // An invalid or transparent colour is "clear".
    QColor backgroundColor() const { return m_backgroundColor; }
    void setBackgroundColor(const QColor& color);
    bool clipsToBounds() const { return m_clipsToBounds; }
    void setClipsToBounds(bool clips);
    bool isUserInteractionEnabled() const { return m_userInteractionEnabled; }
    void setUserInteractionEnabled(bool enabled) { m_userInteractionEnabled = enabled; }
    bool isMultipleTouchEnabled() const { return m_multipleTouchEnabled; }
    void setMultipleTouchEnabled(bool enabled) { m_multipleTouchEnabled = enabled; }
    bool isExclusiveTouch() const { return m_exclusiveTouch; }
    void setExclusiveTouch(bool exclusive) { m_exclusiveTouch = exclusive; }
    unsigned autoresizingMask() const { return m_autoresizingMask; }
    void setAutoresizingMask(unsigned mask) { m_autoresizingMask = mask; }
    bool autoresizesSubviews() const { return m_autoresizesSubviews; }
    void setAutoresizesSubviews(bool on) { m_autoresizesSubviews = on; }
    ContentMode contentMode() const { return m_contentMode; }
    void setContentMode(ContentMode mode);
    // Layer-like extras: a rounded, bordered outline.
    double cornerRadius() const { return m_cornerRadius; }
    void setCornerRadius(double radius);
    void setBorder(double width, const QColor& color);

    // --- layout and drawing ---
    virtual void layoutSubviews() {}
    void setNeedsLayout();
    void layoutIfNeeded();
    bool needsLayout() const { return m_needsLayout; }
    virtual Size sizeThatFits(Size size) const;
    void sizeToFit();
    void setNeedsDisplay();
    // Custom drawing: called with the painter in this view's bounds coordinates.
    virtual void drawRect(QPainter& painter, const Rect& rect);
    // Drawing above the subviews (scroll indicators and the like).
    virtual void drawOverlay(QPainter& painter, const Rect& rect) { Q_UNUSED(painter); Q_UNUSED(rect); }
    // The parts of the bounds that drawOverlay may draw on.
    virtual std::vector<Rect> overlayAreas() const { return {}; }
    // What the view draws itself, its subviews aside: a screen that moves a
    // scroll view's drawn pixels needs to know that what shows behind them
    // looks the same everywhere. A subclass that draws answers for itself;
    // Other when it cannot tell.
    enum class OwnDrawing { Nothing, OneColour, OneOpaqueColour, Other };
    virtual OwnDrawing ownDrawing() const;
    void setDrawHook(std::function<void(QPainter&, const Rect&)> hook) { m_drawHook = std::move(hook); }
    // Renders this view and its subviews (as they look now) into the painter,
    // in this view's bounds coordinates.
    void render(QPainter& painter);
    // A picture of the view at `scale` pixels per point.
    QImage snapshot(double scale = 1.0);

    // --- hierarchy hooks ---
    virtual void willMoveToSuperview(View* newSuperview) { Q_UNUSED(newSuperview); }
    virtual void didMoveToSuperview() {}
    virtual void willMoveToWindow(Window* newWindow) { Q_UNUSED(newWindow); }
    virtual void didMoveToWindow() {}
    virtual void didAddSubview(View* subview) { Q_UNUSED(subview); }
    virtual void willRemoveSubview(View* subview) { Q_UNUSED(subview); }

    // --- hit testing and conversion ---
    // The deepest visible, interactive descendant containing the point (in
    // this view's coordinates), or null.
    virtual View* hitTest(Point point, const Event* event = nullptr);
    virtual bool pointInside(Point point, const Event* event = nullptr) const;
    // A null view means the window's coordinates.
    Point convertPointToView(Point point, const View* view) const;
    Point convertPointFromView(Point point, const View* view) const;
    Rect convertRectToView(const Rect& rect, const View* view) const;
    Rect convertRectFromView(const Rect& rect, const View* view) const;

    // --- responder chain ---
    Responder* nextResponder() const override;
    // The controller whose root view this is (set by the controller).
    ViewController* viewController() const;
    void setViewController(ViewController* controller);
    bool endEditing(bool force);

    // --- gestures ---
    void addGestureRecognizer(GestureRecognizer* recognizer);
    void removeGestureRecognizer(GestureRecognizer* recognizer);
    std::vector<GestureRecognizer*> gestureRecognizers() const;

    // --- animations (all views; run on the platform clock) ---
    static void animate(double duration, const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void animate(double duration, double delay, unsigned options,
                        const std::function<void()>& animations,
                        std::function<void(bool finished)> completion = {});
    static void beginAnimations(const QString& animationId = QString(), void* context = nullptr);
    static void commitAnimations();
    static void setAnimationDuration(double seconds);
    static void setAnimationDelay(double seconds);
    static void setAnimationCurve(AnimationCurve curve);
    static void setAnimationRepeatCount(double count);
    static void setAnimationRepeatAutoreverses(bool autoreverses);
    static void setAnimationBeginsFromCurrentState(bool fromCurrent);
    // The did-stop callback of the block being built: (animation id, finished, context).
    // It is dropped when `guard` is gone by the time the animation stops.
    static void setAnimationDidStopCallback(QObject* guard,
                                            std::function<void(const QString&, bool, void*)> callback);
    static void setAnimationWillStartCallback(QObject* guard,
                                              std::function<void(const QString&, void*)> callback);
    // Makes `changes` to the view's content at once and shows them with a
    // transition over `duration` seconds; on the test clock only the
    // completion waits for the duration.
    static void transitionWithView(View* view, double duration, ViewTransition transition,
                                   const std::function<void()>& changes,
                                   std::function<void(bool finished)> completion = {});
    static void setAnimationsEnabled(bool enabled);
    static bool areAnimationsEnabled();
    static void performWithoutAnimation(const std::function<void()>& changes);
    // Stops the running animations of this view: they jump to their end and
    // report finished = false.
    void removeAllAnimations();
    bool hasRunningAnimations() const;

    // What is on screen now: the animated values while an animation runs.
    double presentationAlpha() const;
    Point presentationCenter() const;
    Rect presentationBounds() const;
    Transform presentationTransform() const;
    QColor presentationBackgroundColor() const;

protected:
    // A subclass that keeps its own state on a size change.
    virtual void boundsSizeChanged(Size oldSize) { Q_UNUSED(oldSize); }
    // What the background and border draw: the whole of a view of a class
    // that draws nothing else.
    OwnDrawing backgroundDrawing() const;
    // Moves the bounds' origin for a scroll view whose drawn pixels the screen
    // has moved already: nothing is marked for painting, and the layout pass
    // that follows paints only what the layout changes.
    void moveBoundsOrigin(Point origin);
    // Asks for a layout because the content moved; the pass paints only what
    // the layout changes (the moved content has been marked, or its pixels moved).
    void setNeedsLayoutAfterScroll();
    void drawBackgroundAndBorder(QPainter& painter);
    // Text that test helpers find a view by (labels, buttons, fields).
public:
    virtual QString accessibleText() const { return QString(); }

private:
    friend struct AnimationState;
    friend struct DrawnPlace;
    friend struct TransitionOverlay;
    // Draws the content, or the running transition's picture of it.
    void renderContentOrTransition(QPainter& painter);
    friend class Window;
    friend class Screen;
    void attachTo(View* superview, int index);
    void insertNextTo(View* view, View* sibling, int offset);
    void detach();
    void propagateWindow(Window* oldWindow, Window* newWindow, bool before);
    void autoresizeSubviews(Size oldSize);
    void renderTree(QPainter& painter);
    Point pointToSuperview(Point p) const;
    Point pointFromSuperview(Point p) const;
    void notePropertyChange(int property, const QVariant& from);
    void requestRedraw();

    View* m_superview = nullptr;
    std::vector<View*> m_subviews;
    Point m_center;
    Rect m_bounds;
    Transform m_transform;
    int m_tag = 0;
    bool m_hidden = false;
    double m_alpha = 1.0;
    bool m_opaque = true;
    QColor m_backgroundColor;
    bool m_clipsToBounds = false;
    bool m_userInteractionEnabled = true;
    bool m_multipleTouchEnabled = false;
    bool m_exclusiveTouch = false;
    unsigned m_autoresizingMask = AutoresizingNone;
    bool m_autoresizesSubviews = true;
    ContentMode m_contentMode = ContentMode::ScaleToFill;
    double m_cornerRadius = 0;
    double m_borderWidth = 0;
    QColor m_borderColor;
    bool m_needsLayout = true;
    bool m_inLayout = false;
    // The pending layout is only for a move of the content.
    bool m_layoutOnlyScrolled = false;
    std::function<void(QPainter&, const Rect&)> m_drawHook;
    QPointer<Responder> m_viewController;
    std::vector<QPointer<GestureRecognizer>> m_recognizers;
    int m_animatedTracks = 0;
    std::shared_ptr<TransitionOverlay> m_transition;
    // Where the view and its subviews were drawn on a screen's surface (in
    // its pixels) since that place was last marked for painting, and the
    // screen: a change marks it, wherever the view stands by then.
    QRect m_drawnPixels;
    QPointer<QObject> m_drawnOn;
};

// Finds views of a class below (and including) a root, front to back order not guaranteed.
template <class T>
std::vector<T*> findSubviewsOfType(View* root)
{
    std::vector<T*> out;
    if (!root)
        return out;
    std::function<void(View*)> walk = [&](View* v) {
        if (auto* t = qobject_cast<T*>(v))
            out.push_back(t);
        for (View* s : v->subviews())
            walk(s);
    };
    walk(root);
    return out;
}

} // namespace platform::ui
