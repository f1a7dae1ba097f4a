/*
 * Feeds simulated touches to gesture recognisers on one shared surface and checks what they
 * report. The callbacks append words to a log local to the test, so both the set of events and
 * their order are compared. Delays pass by advancing the fixture's clock, which makes waiting for
 * a second tap or a long press exact. Touch positions are written in the surface's coordinates and
 * converted to the screen's before use.
 */
#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Testing.h"

#include <QStringList>

using namespace platform::ui;

class GestureTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        surface = new View(Rect(100, 100, 600, 400));
        window->addSubview(surface);
    }
    // Converts from the surface to the screen. With the window at the screen's origin, at(50, 50)
    // is (150, 150), because the surface starts at (100, 100).
    Point at(double x, double y) const { return uitest::screenPointOf(surface, Point(x, y)); }
    View* surface = nullptr;
};

TEST_F(GestureTest, ASingleTapWaitsForTheDoubleTapToFail)
{
    QStringList log;
    auto* single = new TapGestureRecognizer(nullptr, [&](GestureRecognizer* g) {
        log << "single@" + QString::number(g->locationInView(surface).x);
    });
    auto* twice = new TapGestureRecognizer(nullptr, [&](GestureRecognizer*) { log << "double"; });
    twice->setNumberOfTapsRequired(2);
    // Without this link the single tap would fire on the first release, before it is known whether
    // a second tap follows.
    single->requireGestureRecognizerToFail(twice);
    surface->addGestureRecognizer(single);
    surface->addGestureRecognizer(twice);

    uitest::tapAt(at(50, 50));
    EXPECT_TRUE(log.isEmpty());
    time.advance(0.4);  // no second tap came: the double tap fails, the single one fires
    EXPECT_EQ(log, QStringList({"single@50"}));

    log.clear();
    uitest::tapAt(at(50, 50));
    time.advance(0.1);
    // The second tap lands slightly off the first and still counts towards the same double tap.
    uitest::tapAt(at(52, 51));
    EXPECT_EQ(log, QStringList({"double"}));
    // Waiting past the double-tap interval shows that the held-back single tap was dropped, not
    // merely delayed.
    time.advance(1);
    EXPECT_EQ(log, QStringList({"double"}));

    // A tap on a button inside the view stays the button's.
    auto* button = new Button(Rect(300, 300, 60, 40));
    surface->addSubview(button);
    int buttonTaps = 0;
    button->addTarget(nullptr, [&](Control*, const Event*) { ++buttonTaps; }, ControlEventTouchUpInside);
    log.clear();
    // The button lies inside the surface, so both tap recognisers sit on its parent. The button's
    // action runs once and neither recogniser logs anything, even after the waiting time.
    uitest::tap(button);
    time.advance(1);
    EXPECT_EQ(buttonTaps, 1);
    EXPECT_TRUE(log.isEmpty());
}

TEST_F(GestureTest, SwipesAreRecognisedOnlyInTheirDirections)
{
    QStringList log;
    auto* right = new SwipeGestureRecognizer(nullptr, [&](GestureRecognizer*) { log << "right"; });
    right->setDirection(SwipeDirectionRight);
    auto* left = new SwipeGestureRecognizer(nullptr, [&](GestureRecognizer*) { log << "left"; });
    left->setDirection(SwipeDirectionLeft);
    auto* vertical = new SwipeGestureRecognizer(nullptr, [&](GestureRecognizer*) { log << "vertical"; });
    // Directions are flags, so one recogniser can accept several. Only the downward one is
    // exercised below.
    vertical->setDirection(SwipeDirectionUp | SwipeDirectionDown);
    for (auto* r : {right, left, vertical})
        surface->addGestureRecognizer(r);

    // A sideways drift of 5 over 120 points is tolerated, while the equal parts of the diagonal
    // drag below match no direction. The last drag covers the same 120 points in 60 steps of 0.05,
    // 3 s in place of 0.12 s.
    uitest::drag(at(300, 200), Point(120, 5), 6, 0.02, true);
    uitest::drag(at(300, 200), Point(-120, 0), 6, 0.02, true);
    uitest::drag(at(300, 200), Point(0, 120), 6, 0.02, true);
    uitest::drag(at(300, 200), Point(100, 100), 6, 0.02, true);  // diagonal: none
    uitest::drag(at(300, 200), Point(120, 0), 60, 0.05, true);   // too slow: none
    EXPECT_EQ(log, QStringList({"right", "left", "vertical"}));
}

TEST_F(GestureTest, APanReportsItsStatesTranslationAndVelocity)
{
    QStringList log;
    Point last;
    auto* pan = new PanGestureRecognizer(nullptr, [&](GestureRecognizer* g) {
        auto* p = static_cast<PanGestureRecognizer*>(g);
        log << gestureStateName(g->state());
        last = p->translationInView(surface);
    });
    pan->setMaximumNumberOfTouches(1);
    surface->addGestureRecognizer(pan);
    uitest::pressAt(at(100, 100));
    uitest::moveTo(at(105, 100));  // under the threshold: nothing yet
    EXPECT_TRUE(log.isEmpty());
    time.advance(0.1);
    uitest::moveTo(at(100, 130));
    time.advance(0.1);
    uitest::moveTo(at(100, 160));
    // Translation counts from where the finger went down, (100, 100), not from where the pan was
    // recognised.
    EXPECT_EQ(last, Point(0, 60));
    // The last move covered 30 points in 0.1 s, hence 300 points per second.
    EXPECT_NEAR(pan->velocityInView(surface).y, 300, 0.01);
    // Resetting the translation makes the current place the new zero. The next move, from (100,
    // 160) to (90, 170), therefore reads (-10, 10) and not (-10, 70).
    pan->setTranslation(Point(), surface);
    uitest::moveTo(at(90, 170));
    EXPECT_EQ(last, Point(-10, 10));
    uitest::releaseAt(at(90, 170));
    // The move to y = 130 begins the pan, the moves to 160 and 170 change it and the release ends
    // it. The first 5-point move left no entry.
    EXPECT_EQ(log, QStringList({"began", "changed", "changed", "ended"}));
    EXPECT_EQ(pan->state(), GestureState::Possible);  // ready for the next one

    // A pan that takes the touch cancels the view's own handling of it.
    class Counting : public View {
    public:
        using View::View;
        void touchesBegan(const TouchSet&, const Event*) override { ++began; }
        void touchesCancelled(const TouchSet&, const Event*) override { ++cancelled; }
        int began = 0;
        int cancelled = 0;
    };
    auto* inner = new Counting(Rect(0, 0, 200, 200));
    surface->addSubview(inner);
    // The pan recogniser is still attached to the surface, the parent of this view. The view gets
    // the touch first and loses it once the pan begins, so it sees one start and one cancellation.
    uitest::drag(at(50, 50), Point(0, 80));
    EXPECT_EQ(inner->began, 1);
    EXPECT_EQ(inner->cancelled, 1);
}

TEST_F(GestureTest, ALongPressBeginsAfterItsDurationUnlessTheFingerMoves)
{
    QStringList log;
    auto* press =
        new LongPressGestureRecognizer(nullptr, [&](GestureRecognizer* g) { log << gestureStateName(g->state()); });
    surface->addGestureRecognizer(press);
    uitest::pressAt(at(10, 10));
    time.advance(0.4);
    EXPECT_TRUE(log.isEmpty());
    // The clock now stands at 0.6 s after the press. Nothing had come at 0.4 s, so the required
    // duration lies between the two.
    time.advance(0.2);
    EXPECT_EQ(log, QStringList({"began"}));
    // Once the press has begun, moving 30 points is reported as a change and no longer makes it
    // fail.
    uitest::moveTo(at(40, 10));
    uitest::releaseAt(at(40, 10));
    EXPECT_EQ(log, QStringList({"began", "changed", "ended"}));

    log.clear();
    uitest::pressAt(at(10, 10));
    // Here 20 points of movement come before the press has begun. That rules it out for the whole
    // touch, so holding still for another second gives nothing.
    uitest::moveTo(at(30, 10));
    time.advance(1);
    uitest::releaseAt(at(30, 10));
    EXPECT_TRUE(log.isEmpty());

    // A delegate can keep a recogniser from beginning.
    struct No : GestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(GestureRecognizer*) override { return false; }
    } refuse;
    press->setDelegate(&refuse);
    uitest::pressAt(at(10, 10));
    time.advance(1);
    uitest::releaseAt(at(10, 10));
    EXPECT_TRUE(log.isEmpty());
    // The delegate is a local object, while the recogniser is attached to the fixture's surface
    // and outlives this function, so the pointer must be cleared.
    press->setDelegate(nullptr);
}

TEST_F(GestureTest, TwoFingersMovingApartMakeAPinchWithAScale)
{
    QStringList log;
    auto* pinch = new PinchGestureRecognizer(nullptr, [&](GestureRecognizer* g) {
        log << QString("%1:%2").arg(gestureStateName(g->state())).arg(static_cast<PinchGestureRecognizer*>(g)->scale());
    });
    surface->addGestureRecognizer(pinch);
    // The last argument tells the fingers apart. They start 100 points apart, and that distance is
    // the scale's unit.
    uitest::pressAt(at(200, 200), 1);
    uitest::pressAt(at(300, 200), 2);
    uitest::moveTo(at(302, 200), 2);  // 2 per cent: not yet
    EXPECT_TRUE(log.isEmpty());
    uitest::moveTo(at(350, 200), 2);
    uitest::moveTo(at(150, 200), 1);
    uitest::releaseAt(at(150, 200), 1);
    uitest::releaseAt(at(350, 200), 2);
    // Scale is the present distance over the starting one: 150 / 100 = 1.5 when the pinch begins,
    // then 200 / 100 = 2. It is not restarted at the point of recognition. Lifting both fingers
    // gives a single end.
    EXPECT_EQ(log, QStringList({"began:1.5", "changed:2", "ended:2"}));
    EXPECT_EQ(pinch->scale(), 1);  // ready for the next one
    // One finger alone never pinches.
    log.clear();
    uitest::drag(at(100, 100), Point(100, 0));
    EXPECT_TRUE(log.isEmpty());
}
