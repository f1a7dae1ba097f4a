/*
 * Checks layers from the bare matrix arithmetic up to pixels in a snapshot. A transform maps
 * points as row vectors, a superlayer's sublayer transform adds perspective about its anchor, and
 * depth decides the drawing order. Animations and geometry transitions leave the set values alone
 * and show through the presentation getters, which follow the fixture's clock. Each test builds
 * its own layers, and the expected numbers can be worked out by hand.
 */
#include "UiTestSupport.h"
#include "platform/ui/Layer.h"
#include "platform/ui/Transform3D.h"

#include <QImage>
#include <QPainter>

#include <cmath>

using namespace platform::ui;

using LayerTest = UiTest;

TEST(Transform3DTest, RotationScaleAndPerspectiveMapAsNumbers)
{
    // A quarter turn about z takes x to y (row vectors, y pointing down).
    const Point p = Transform3D::makeRotation(M_PI / 2, 0, 0, 1).map(Point(1, 0));
    EXPECT_NEAR(p.x, 0, 1e-12);
    EXPECT_NEAR(p.y, 1, 1e-12);

    // Rotated first, then scaled: the scale applies to the turned point.
    const Transform3D turned = Transform3D().rotated(0.2, 0, 1, 0).scaled(0.7, 1.15, 1);
    const Point3 q = turned.map(Point3{100, 10, 0});
    // The x factor 0.7 turns up in z as well, although the z factor is 1. The point's x is thus
    // shortened from 100 to 70 first, and the turn by 0.2 then splits it into 70 cos 0.2 and -70
    // sin 0.2. In y, 10 * 1.15 = 11.5.
    EXPECT_NEAR(q.x, 0.7 * 100 * std::cos(0.2), 1e-9);
    EXPECT_NEAR(q.y, 11.5, 1e-9);
    EXPECT_NEAR(q.z, -0.7 * 100 * std::sin(0.2), 1e-9);

    // m34 = -0.01: a point 20 behind the plane shrinks by 1 / 1.2.
    Transform3D eye;
    // This entry feeds z into the divisor: w = 1 + (-20) * (-0.01) = 1.2, so 120 becomes 100 and
    // 60 becomes 50.
    eye.set(3, 4, -0.01);
    const Point3 far = eye.map(Point3{120, 60, -20});
    EXPECT_NEAR(far.x, 100, 1e-9);
    EXPECT_NEAR(far.y, 50, 1e-9);

    // The flattened 2-D form agrees with the 3-D one in the plane z = 0.
    const Transform3D both = Transform3D::concat(Transform3D().rotated(0.3, 0, 1, 0), eye);
    // The flat form has no z input, so it can stand in for the full matrix only for points that
    // start at z = 0.
    const QPointF flat = both.toProjective2D().map(QPointF(80, 40));
    EXPECT_NEAR(flat.x(), both.map(Point(80, 40)).x, 1e-9);
    EXPECT_NEAR(flat.y(), both.map(Point(80, 40)).y, 1e-9);
}

TEST_F(LayerTest, SublayerTransformAppliesAboutTheSuperlayersAnchorAndZOrdersDrawing)
{
    LayerPtr root = Layer::create();
    root->setBounds(Rect(100, 0, 200, 100));  // a scrolled plane: anchor at (200, 50)
    Transform3D eye;
    eye.set(3, 4, -0.01);
    root->setSublayerTransform(eye);

    LayerPtr back = Layer::create();
    back->setBounds(Rect(0, 0, 20, 20));
    back->setPosition(Point(260, 50));
    back->setZPosition(-20);
    LayerPtr front = Layer::create();
    front->setBounds(Rect(0, 0, 20, 20));
    front->setPosition(Point(260, 50));
    // The nearer layer is added first on purpose. By order of adding it would be drawn first, so
    // only the z positions can put it last.
    root->addSublayer(front);
    root->addSublayer(back);

    // The far layer's centre comes 1 / 1.2 closer to the anchor.
    const QPointF c = back->projectiveToSuperlayer().map(QPointF(10, 10));
    // The layer's centre lies 60 right of the anchor at x = 200. Divided by 1.2 that is 50, so it
    // appears at x = 250.
    EXPECT_NEAR(c.x(), 200 + 60 / 1.2, 1e-9);
    EXPECT_NEAR(c.y(), 50, 1e-9);
    // The near one stays where it is.
    const QPointF f = front->projectiveToSuperlayer().map(QPointF(10, 10));
    EXPECT_NEAR(f.x(), 260, 1e-9);

    const std::vector<Layer*> order = root->sublayersInDrawingOrder();
    ASSERT_EQ(order.size(), 2u);
    EXPECT_EQ(order[0], back.get());
    EXPECT_EQ(order[1], front.get());
    // Hit testing finds the front layer first.
    Layer* hit = nullptr;
    // Drawing runs from far to near, so the walk goes backwards to meet the topmost layer first
    // and stops at the first hit.
    for (auto it = order.rbegin(); it != order.rend() && !hit; ++it)
        hit = (*it)->hitTest(Point(262, 52));
    EXPECT_EQ(hit, front.get());

    front->removeFromSuperlayer();
    // The local pointer still holds the layer after its removal, so it can be asked for its
    // superlayer.
    EXPECT_EQ(front->superlayer(), nullptr);
    EXPECT_EQ(root->sublayers().size(), 1u);
}

TEST_F(LayerTest, OpacityAndRotationAnimationsRunOnThePlatformClock)
{
    LayerPtr layer = Layer::create();
    layer->setFrame(Rect(0, 0, 10, 10));
    std::vector<bool> stops;
    platform::Guard guard;

    LayerAnimation pulse;
    pulse.keyPath = "opacity";
    pulse.fromValue = 1;
    pulse.toValue = 0.4;
    pulse.duration = 0.8;
    // Reversing doubles the running time: 0.8 s down and 0.8 s back make 1.6 s in all.
    pulse.autoreverses = true;
    pulse.didStop = [&](const LayerAnimation& a, bool finished) {
        EXPECT_EQ(a.keyPath, "opacity");
        stops.push_back(finished);
    };
    pulse.didStopGuard = guard.ref();
    layer->addAnimation(pulse, "");

    LayerAnimation spin;
    spin.keyPath = "transform.rotation.z";
    // No start value is given, so the turn begins at the layer's own angle of 0 and runs at -pi
    // per second.
    spin.toValue = -2 * M_PI;
    spin.duration = 2.0;
    spin.repeatCount = LayerAnimation::forever;
    spin.removedOnCompletion = false;
    layer->addAnimation(spin, "small");

    time.advance(0.4);
    // Half of the 0.8 s has passed, and halfway from 1 to 0.4 is 0.7. At 1.2 s the way back is at
    // its middle and gives 0.7 again.
    EXPECT_NEAR(layer->presentationOpacity(), 0.7, 1e-5);
    EXPECT_NEAR(layer->presentationRotationZ(), -0.4 * M_PI, 1e-5);
    time.advance(0.8);  // on the way back
    EXPECT_NEAR(layer->presentationOpacity(), 0.7, 1e-5);
    time.advance(0.5);  // 1.7 s: the pulse has ended
    EXPECT_EQ(stops, std::vector<bool>{true});
    EXPECT_EQ(layer->animationForKey(""), nullptr);
    // Once the pulse is over, the layer shows its own opacity again; the animation never changed
    // that value.
    EXPECT_EQ(layer->presentationOpacity(), 1.0);
    time.advance(2.0);  // the rings go on turning
    // 3.7 s into turns of 2 s is 1.7 s into the second turn, so the angle is -1.7 pi.
    EXPECT_NEAR(layer->presentationRotationZ(), -2 * M_PI * std::fmod(3.7, 2.0) / 2.0, 1e-5);

    // Removing an animation early reports it unfinished.
    layer->addAnimation(pulse, "");
    // Both the new pulse and the spin are removed, but the spin has no stop callback, so just one
    // more entry appears.
    layer->removeAllAnimations();
    EXPECT_EQ(stops, (std::vector<bool>{true, false}));
    EXPECT_FALSE(layer->hasAnimations());
}

TEST_F(LayerTest, APerspectivePlaneIsDrawnNarrowerOnItsFarSideAndMasksCut)
{
    auto* host = new View(Rect(0, 0, 200, 100));
    window->addSubview(host);
    LayerHost layers(host);
    Transform3D eye;
    eye.set(3, 4, -0.01);
    layers.rootLayer()->setSublayerTransform(eye);

    LayerPtr plane = Layer::create();
    plane->setBounds(Rect(0, 0, 100, 60));
    plane->setPosition(Point(100, 50));
    plane->setBackgroundColor(Qt::red);
    plane->setTransform(Transform3D().rotated(0.5, 0, 1, 0));  // right edge turned away
    layers.rootLayer()->addSublayer(plane);

    const QImage shot = host->snapshot();
    // Measures the plane's height in one column by counting its strongly red pixels.
    auto columnHeight = [&](int x) {
        int n = 0;
        for (int y = 0; y < shot.height(); ++y)
            n += qRed(shot.pixel(x, y)) > 200 ? 1 : 0;
        return n;
    };
    // Points 2 inside the left and right edges, at mid-height, are mapped through the perspective
    // to find which columns to measure. The margin of 5 pixels below keeps rounding at the edges
    // from deciding the result.
    const QPointF left = plane->projectiveToSuperlayer().map(QPointF(2, 30));
    const QPointF right = plane->projectiveToSuperlayer().map(QPointF(98, 30));
    ASSERT_LT(left.x(), right.x());
    EXPECT_GT(columnHeight(int(left.x()) + 1), columnHeight(int(right.x()) - 1) + 5);
    EXPECT_EQ(layers.hitTest(Point(100, 50)), plane.get());

    // A mask with alpha only in its upper half keeps the upper half.
    QImage half(10, 10, QImage::Format_ARGB32);
    half.fill(Qt::transparent);
    // The temporary painter is destroyed at the end of this statement, so the drawing is complete
    // before the mask is made from it.
    QPainter(&half).fillRect(0, 0, 10, 5, Qt::black);
    plane->setTransform(Transform3D());
    plane->setMask(Image(half));
    const QImage masked = host->snapshot();
    // The flat plane covers y from 20 to 80 and the small mask is stretched over it, so the cut is
    // at 50. Row 30 keeps its red and row 70 loses it.
    EXPECT_GT(qRed(masked.pixel(100, 30)), 200);
    EXPECT_LT(qRed(masked.pixel(100, 70)), 50);
}

TEST_F(LayerTest, AGeometryTransitionMovesFromWhatIsDrawnToTheNewValues)
{
    LayerPtr layer = Layer::create();
    layer->setBounds(Rect(0, 0, 10, 10));
    layer->setPosition(Point(0, 0));
    layer->setZPosition(-20);
    // The transition has to begin before the new values are set: it takes its start from what is
    // shown now, and the setters after it supply the end.
    layer->beginGeometryTransition(0.4, AnimationCurve::Linear);
    layer->setPosition(Point(100, 40));
    layer->setZPosition(0);
    layer->setTransform(Transform3D::makeScale(2, 2, 1));
    EXPECT_TRUE(layer->treeHasAnimations());

    time.advance(0.1);
    // A quarter of the 0.4 s has passed, so each value has gone a quarter of its way: 100 to 25,
    // 40 to 10, -20 to -15, and the scale from 1 to 1.25.
    EXPECT_NEAR(layer->presentationPosition().x, 25, 1e-4);
    EXPECT_NEAR(layer->presentationPosition().y, 10, 1e-4);
    EXPECT_NEAR(layer->presentationZPosition(), -15, 1e-4);
    EXPECT_NEAR(layer->presentationTransform().at(1, 1), 1.25, 1e-4);

    // A new transition begins from the values drawn now.
    layer->beginGeometryTransition(0.4, AnimationCurve::EaseOut);
    layer->setPosition(Point(0, 0));
    // The start is the drawn 25, not the 100 set before, so the layer does not jump.
    EXPECT_NEAR(layer->presentationPosition().x, 25, 1e-4);
    time.advance(0.4);
    EXPECT_FALSE(layer->isInGeometryTransition());
    EXPECT_EQ(layer->presentationPosition(), Point(0, 0));
    // The transform was only partly there when the second transition began and was not set again.
    // It still arrives at the scale of 2 set earlier.
    EXPECT_EQ(layer->presentationTransform(), Transform3D::makeScale(2, 2, 1));
}
