// Pinches as people make them on the desktop: two fingers on a touch
// screen, a wheel turned with Ctrl held, a touchpad's zoom. Real Qt events
// sent to the screen's surface window, as the platform sends them (touches
// through Qt's own test aid, which takes the platform's path), on real views.
#include "UiTestSupport.h"

#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/PinchRouter.h"
#include "platform/ui/Responder.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Testing.h"
#include "support/ScreenInput.h"

#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QStringList>
#include <QTest>

#include <vector>

using namespace platform::ui;
using testing_support::wheelAt;

namespace {

// The main screen's surface and a point of the screen in its pixels.
QWidget* pinchSurface()
{
    return Screen::mainScreen()->surface();
}

QPoint onPinchSurface(Point at)
{
    Screen* screen = Screen::mainScreen();
    const QPointF setIn = screen->surfaceRect(Rect(0, 0, 1, 1)).topLeft();
    return (setIn + at.toQt() * screen->surfaceScale()).toPoint();
}

// A touch screen and a touchpad, as the platform registers them.
QPointingDevice* touchScreen()
{
    static QPointingDevice* device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchScreen);
    return device;
}

QPointingDevice* touchpad()
{
    static QPointingDevice* device = QTest::createTouchDevice(QInputDevice::DeviceType::TouchPad);
    return device;
}

void nativeGestureAt(Point at, Qt::NativeGestureType type, double value = 0)
{
    const QPointF p = onPinchSurface(at);
    QWidget* surface = pinchSurface();
    QNativeGestureEvent e(type, touchpad(), 2, p, p, surface->mapToGlobal(p), value, {});
    QObject* window = surface->windowHandle();
    QCoreApplication::sendEvent(window ? window : surface, &e);
}

// One step of a pinch, from the view's centre (screen points).
struct PinchStep {
    enum Kind { Fingers, CtrlWheel, Zoom, ZoomEnd, Wait } kind;
    // Fingers: where the two fingers are put (or moved), each `spread`
    // points either side of the centre across; lifted when `lift`.
    double spread = 0;
    bool lift = false;
    // CtrlWheel: notches (turned away is up); Zoom: the change of scale.
    double amount = 0;
    // Wait: seconds on the platform clock.
    double seconds = 0;
};

PinchStep fingersAt(double spread) { return {PinchStep::Fingers, spread}; }
PinchStep fingersLiftAt(double spread) { return {PinchStep::Fingers, spread, true}; }
PinchStep ctrlWheel(double notches) { return {PinchStep::CtrlWheel, 0, false, notches}; }
PinchStep zoom(double change) { return {PinchStep::Zoom, 0, false, change}; }
PinchStep zoomEnd() { return {PinchStep::ZoomEnd}; }
PinchStep wait(double seconds) { return {PinchStep::Wait, 0, false, 0, seconds}; }

struct PinchCase {
    const char* name;
    std::vector<PinchStep> steps;
    // What the recogniser's action saw, the waits marked between.
    QStringList log;
    // Spread (scale above 1 when it ended) or closed (below).
    bool spread;
};

// Below the quiet time, then past it.
const double kBrief = PinchRouter::kWheelPause / 3;
const double kQuiet = PinchRouter::kWheelPause * 2;

// Each finger's move is a change of its own.
const QStringList kTwoFingerMoves{"began", "changed", "changed", "changed", "ended"};

const std::vector<PinchCase> kPinchCases = {
    {"two fingers spread", {fingersAt(50), fingersAt(60), fingersAt(100), fingersLiftAt(100)}, kTwoFingerMoves, true},
    {"two fingers close", {fingersAt(100), fingersAt(80), fingersAt(40), fingersLiftAt(40)}, kTwoFingerMoves, false},
    {"Ctrl and the wheel turned away, a run of notches ended by a pause",
     {ctrlWheel(1), wait(kBrief), ctrlWheel(1), wait(kBrief), wait(kQuiet)},
     {"began", "wait", "changed", "wait", "ended", "wait"}, true},
    {"Ctrl and the wheel turned back", {ctrlWheel(-1), wait(kBrief), ctrlWheel(-1), wait(kQuiet)},
     {"began", "wait", "changed", "ended", "wait"}, false},
    {"a smooth wheel's part of a notch", {ctrlWheel(1.0 / 3), ctrlWheel(1.0 / 3), wait(kQuiet)},
     {"began", "changed", "ended", "wait"}, true},
    {"a touchpad's zoom out", {zoom(0.1), zoom(0.2), wait(kQuiet), zoomEnd()},
     {"began", "changed", "wait", "ended"}, true},
    {"a touchpad's zoom in", {zoom(-0.1), zoom(-0.2), zoomEnd()}, {"began", "changed", "ended"}, false},
};

void PrintTo(const PinchCase& c, std::ostream* os)
{
    *os << c.name;
}

std::string pinchRowName(const ::testing::TestParamInfo<PinchCase>& info)
{
    QString name = QString::fromUtf8(info.param.name);
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
    return name.toStdString();
}

// A view that notes the touches it is given.
class TouchNotingView : public View {
public:
    using View::View;
    void touchesBegan(const TouchSet& touches, const Event*) override
    {
        for (Touch* t : touches)
            log << QString("began %1").arg(t->identifier);
    }
    void touchesEnded(const TouchSet& touches, const Event*) override
    {
        for (Touch* t : touches)
            log << QString("ended %1").arg(t->identifier);
    }
    QStringList log;
};

class PinchInputTest : public UiTest, public ::testing::WithParamInterface<PinchCase> {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        area = new View(Rect(200, 150, 500, 400));
        window->addSubview(area);
        pinch = new PinchGestureRecognizer(nullptr, [this](GestureRecognizer* g) {
            log << gestureStateName(g->state());
            if (g->state() == GestureState::Ended)
                endedScale = static_cast<PinchGestureRecognizer*>(g)->scale();
        });
        area->addGestureRecognizer(pinch);
    }

    void run(const PinchStep& step)
    {
        const Point centre = uitest::screenPointOf(area);
        switch (step.kind) {
        case PinchStep::Fingers: {
            const QPoint left = onPinchSurface(Point(centre.x - step.spread, centre.y));
            const QPoint right = onPinchSurface(Point(centre.x + step.spread, centre.y));
            auto touches = QTest::touchEvent(pinchSurface(), touchScreen());
            if (!m_fingersDown)
                touches.press(1, left).press(2, right);
            else if (step.lift)
                touches.release(1, left).release(2, right);
            else
                touches.move(1, left).move(2, right);
            touches.commit();
            m_fingersDown = !step.lift;
            break;
        }
        case PinchStep::CtrlWheel:
            wheelAt(centre, QPoint(0, int(step.amount * 120)), {}, Qt::NoScrollPhase, Qt::ControlModifier);
            break;
        case PinchStep::Zoom:
            nativeGestureAt(centre, Qt::ZoomNativeGesture, step.amount);
            break;
        case PinchStep::ZoomEnd:
            nativeGestureAt(centre, Qt::EndNativeGesture);
            break;
        case PinchStep::Wait:
            time.advance(step.seconds);
            log << "wait";
            break;
        }
    }

    View* area = nullptr;
    PinchGestureRecognizer* pinch = nullptr;
    QStringList log;
    double endedScale = 1;

private:
    bool m_fingersDown = false;
};

} // namespace

TEST_P(PinchInputTest, ThePinchRecognizerSeesItsScaleAndItsEnd)
{
    const PinchCase& c = GetParam();
    for (const PinchStep& step : c.steps)
        run(step);
    EXPECT_EQ(log, c.log);
    if (c.spread)
        EXPECT_GT(endedScale, 1);
    else
        EXPECT_LT(endedScale, 1);
    EXPECT_EQ(pinch->state(), GestureState::Possible);  // ready for the next one
}

INSTANTIATE_TEST_SUITE_P(Cases, PinchInputTest, ::testing::ValuesIn(kPinchCases), pinchRowName);

namespace {
using PinchInputRoutingTest = UiTest;
} // namespace

// A finger on a touch screen is one touch, not a mouse's as well: neither
// Qt's mouse made of an unanswered touch nor the mouse a platform makes of
// each finger doubles it.
TEST_F(PinchInputRoutingTest, AFingerIsOneTouch)
{
    auto* view = new TouchNotingView(Rect(100, 100, 300, 300));
    window->addSubview(view);
    const QPoint at = onPinchSurface(uitest::screenPointOf(view));
    QTest::touchEvent(pinchSurface(), touchScreen()).press(7, at);
    // The mouse the platform makes of the finger, from the touch screen.
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, at, at, pinchSurface()->mapToGlobal(at), Qt::LeftButton,
                      type == QEvent::MouseButtonPress ? Qt::LeftButton : Qt::NoButton, Qt::NoModifier,
                      touchScreen());
        QCoreApplication::sendEvent(pinchSurface(), &e);
    }
    QTest::touchEvent(pinchSurface(), touchScreen()).release(7, at);
    EXPECT_EQ(view->log, QStringList({"began 1", "ended 1"}));
    // The mouse itself is touch 0.
    view->log.clear();
    testing_support::clickAt(uitest::screenPointOf(view));
    EXPECT_EQ(view->log, QStringList({"began 0", "ended 0"}));
}

// Ctrl and the wheel over a view that pinches inside a scroll view: the
// pinch takes it and nothing scrolls. Where no pinch recogniser under the
// pointer takes it (none there, or one that may not begin), it scrolls as
// a wheel does.
TEST_F(PinchInputRoutingTest, CtrlAndTheWheelScrollWhereNothingPinches)
{
    struct Refuse : GestureRecognizerDelegate {
        bool gestureRecognizerShouldBegin(GestureRecognizer*) override { return false; }
    } refuse;
    struct Case {
        const char* name;
        bool hasPinch;
        bool refuses;
        bool pinches;
    };
    for (const Case& c : {Case{"a pinching view", true, false, true}, Case{"a plain view", false, false, false},
                          Case{"a pinch that may not begin", true, true, false}}) {
        SCOPED_TRACE(c.name);
        auto* page = new ScrollView(Rect(0, 20, 800, 600));
        page->setContentSize(Size(800, 3000));
        auto* inner = new View(Rect(100, 100, 400, 300));
        page->addSubview(inner);
        window->addSubview(page);
        QStringList log;
        if (c.hasPinch) {
            auto* pinch = new PinchGestureRecognizer(
                nullptr, [&log](GestureRecognizer* g) { log << gestureStateName(g->state()); });
            if (c.refuses)
                pinch->setDelegate(&refuse);
            inner->addGestureRecognizer(pinch);
        }
        wheelAt(uitest::screenPointOf(inner), QPoint(0, -120), {}, Qt::NoScrollPhase, Qt::ControlModifier);
        time.advance(1);
        EXPECT_EQ(log, c.pinches ? QStringList({"began", "ended"}) : QStringList());
        EXPECT_EQ(page->contentOffset().y > 0, !c.pinches);
        page->removeFromSuperview();
        delete page;
    }
}
