#pragma once
// Internal glue between views, the animation engine and the screens.
#include <QVariant>

#include <array>
#include <vector>

class QImage;
class QPainter;
class QPoint;
class QRect;
class QRegion;

namespace platform::ui {

class View;
struct Point;
struct Rect;

enum AnimatedProperty { PropCenter, PropBounds, PropAlpha, PropTransform, PropBackground };

struct AnimationState {
    // Records a change of an animatable property inside an open animation block.
    static void noteChange(View* view, int property, const QVariant& from);
    // The on-screen value of the property; `model` when nothing animates it.
    // Animations stand still between frames: the value is that of the frame
    // whose areas were marked last, however late the paint comes.
    static QVariant presentation(const View* view, int property, const QVariant& model);
    // The value the running animations give at the clock's now, also on the
    // test clock (where presentation() answers the model value at once).
    static QVariant animatedValue(const View* view, int property, const QVariant& model);
    // The value the running animations give at the clock's time `now`.
    static QVariant animatedValue(const View* view, int property, const QVariant& model, double now);
    static void removeAll(View* view, bool viewGoing);
    static bool isRunning(const View* view);
    // Whether an animation block is open (changes made now animate).
    static bool isBlockOpen();
    static void adjustTrackCount(View* view, int delta);
};

// The eased progress of an animation curve at linear progress t (0 to 1).
enum class AnimationCurve;
double curveValue(AnimationCurve curve, double t);

// Asks the screen showing the view to paint again where the view and its
// subviews are drawn now, and where they were drawn since the last such ask
// (see DrawnPlace).
void requestScreenUpdate(View* view);

// Where a view was drawn, kept so that the place is painted again when the
// view changes, however it stands by then: the presentation of an animation
// cut short, a model value changed under a running animation, a scroll that
// moved its drawn pixels, a fraction rounded otherwise. Each view keeps the
// box of the surface pixels its paints covered since its place was last
// marked; an ancestor's box holds its descendants' (its painted rectangle
// holds theirs), so a change marks one box, the changed view's.
struct DrawnPlace {
    // A paint of the surface the painter draws on drew the view and its
    // subviews within `pixels` (the surface's).
    static void note(View* view, const QPainter& painter, const QRect& pixels);
    // Marks the view's drawn place for painting and forgets it, and those
    // of its subviews (they lie within it).
    static void mark(View* view);
    // The screen moved the pixels of a scroll view's content by `delta`
    // within `moved` (surface pixels): the drawn places of what is in it
    // move along, cut to `moved`.
    static void moveWithin(View* scrollView, const QRect& moved, QPoint delta);

private:
    static void forgetBelow(View* view);
};
// Asks the screen showing the view to paint again a rectangle of its bounds.
void requestScreenAreaUpdate(View* view, const Rect& rect);
// For a scroll view whose content moves by `delta` (points on screen): moves
// the pixels drawn of it on the screen's surface, and marks for painting
// what comes into view and what is drawn above it. False when the pixels
// cannot be moved: the caller marks the whole view.
bool moveScrolledPixels(View* scrollView, Point delta);
// Pixels of the surface showing the view per point of its screen (1 where
// no surface shows it).
double screenPixelsPerPoint(View* view);
// Asks the screen showing the view for a layout pass before its next paint.
void requestScreenLayout(View* view);
// Whether the view is painted on a screen's surface now: shown, in a window
// on a screen with a surface, not faded out, and not clipped away by its
// ancestors or off the screen.
bool isPaintedOnScreen(View* view);

// The area a view and its subviews draw in now, in its superview's
// coordinates (a window's: the screen's), and on its screen, cut to the
// ancestors that clip; a rectangle of a view's bounds in its superview's.
Rect paintedRectInSuperview(const View* view);
Rect paintedRectOnScreen(const View* view);
Rect boundsRectToSuperview(const View* view, const Rect& rect);
// A rectangle of a view's bounds, and one in its superview's coordinates,
// on its screen, cut to the ancestors that clip (the view itself too, for
// the first).
Rect boundsRectOnScreen(const View* view, const Rect& rect);
Rect superviewRectOnScreen(const View* view, Rect rect);
// The region a screen paints now when the painter draws on that screen's
// surface, in the painter's coordinates before any view's; null otherwise.
const QRegion* paintRegionOf(const QPainter& painter);
// The squares at the corners of a rounded clip of a view's bounds b (what
// is drawn there depends on the distance to the corner), in the view's
// coordinates.
std::array<Rect, 4> roundedClipCorners(const Rect& b, double radius);
// While a screen paints (its views' geometry stands still), each view's
// painted rectangle is worked out once and kept, however many pieces of
// the region are painted one after another.
class PaintPass {
public:
    PaintPass();
    ~PaintPass();
    PaintPass(const PaintPass&) = delete;
    PaintPass& operator=(const PaintPass&) = delete;

private:
    bool m_outermost = false;
};

// What a picture's alpha says, worked out once for its pixels and kept:
// whether every pixel is opaque, and how far in from the nearest edge its
// pixels that are not fully clear reach (in pixels; -1 when they reach the
// middle, a third of the way in or further, so that it is no frame).
struct PictureAlpha {
    bool opaque = false;
    int edgeBand = -1;
};
PictureAlpha pictureAlpha(const QImage& pixels);

// Pixels around a marked area that are painted with it: antialiased edges
// and shadows reach a little beyond a view's bounds.
constexpr int kPaintMargin = 2;

} // namespace platform::ui
