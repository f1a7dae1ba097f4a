// The two switches: dragging across the threshold, taps, and who is told.
#include "ViewTestSupport.h"

#include "Class/View/CustomView/CustomSwitch.h"
#include "Class/View/CustomView/QVSwitch.h"

#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {
struct RecordingSwitchDelegate : CustomSwitchDelegate {
    std::vector<bool> selected;
    int changed = 0;
    bool answersSelected = true;
    void customSWitchSelected(bool on) override { selected.push_back(on); }
    void customSwitchChanged(CustomSwitch*) override { ++changed; }
    bool answers(Operation op) const override { return op != Operation::SWitchSelected || answersSelected; }
};
} // namespace

class SwitchTest : public UiTest {
protected:
    CustomSwitch* make(bool on)
    {
        auto* sw = CustomSwitch::initWithOn(on);
        sw->setOrigin(Point(100, 100));
        window->addSubview(sw);
        sw->setDelegate(&delegate);
        return sw;
    }
    RecordingSwitchDelegate delegate;
};

TEST_F(SwitchTest, BuiltOnWithKnobAtTheRightAndTheOnBackground)
{
    CustomSwitch* sw = make(true);
    EXPECT_EQ(sw->frame(), Rect(100, 100, 75, 36));
    ASSERT_NE(sw->switchImgView(), nullptr);
    const double knob = sw->switchImgView()->frame().width();
    EXPECT_EQ(sw->switchImgView()->frame(), Rect(75 - knob, 0, knob, 36));
    ASSERT_NE(sw->switchOnImgView(), nullptr);
    EXPECT_EQ(sw->switchOnImgView()->frame(), Rect(0, 0, 75, 36));
    EXPECT_EQ(sw->switchOffImgView(), nullptr);

    sw->setOn(false);  // in code: moves at once, tells nobody
    EXPECT_EQ(sw->switchImgView()->frame().x(), 0);
    EXPECT_EQ(sw->switchOnImgView(), nullptr);
    EXPECT_NE(sw->switchOffImgView(), nullptr);
    EXPECT_TRUE(delegate.selected.empty());
    EXPECT_EQ(delegate.changed, 0);
}

TEST_F(SwitchTest, DragAcrossTheThresholdFlipsOnceAndTellsTheDelegateOnce)
{
    struct Case {
        bool startOn;
        double endFraction;
        bool endOn;
    };
    const Case cases[] = {
        {true, 0.31, true}, {true, 0.30, false}, {false, 0.69, false}, {false, 0.70, true},
    };
    for (const auto& c : cases) {
        delegate.selected.clear();
        delegate.changed = 0;
        CustomSwitch* sw = make(c.startOn);
        const Point knob = sw->switchImgView()->center();
        const Point end(75 * c.endFraction, 18);
        viewtest::stroke(sw, knob, {Point((knob.x + end.x) / 2, 18), end});
        const bool flipped = c.startOn != c.endOn;
        EXPECT_EQ(sw->getCurrState(), c.endOn) << c.endFraction;
        EXPECT_EQ(delegate.selected, flipped ? std::vector<bool>{c.endOn} : std::vector<bool>{}) << c.endFraction;
        EXPECT_EQ(delegate.changed, flipped ? 1 : 0);
        // The knob snaps to its end and one background fills the switch.
        const double knobW = sw->switchImgView()->frame().width();
        EXPECT_EQ(sw->switchImgView()->frame().x(), c.endOn ? 75 - knobW : 0);
        EXPECT_EQ((c.endOn ? sw->switchOffImgView() : sw->switchOnImgView()), nullptr);
        delete sw;
    }
}

TEST_F(SwitchTest, TapsFlipOnlyWhenTheyEndInside)
{
    CustomSwitch* sw = make(false);
    viewtest::stroke(sw, Point(40, 18), {});
    EXPECT_TRUE(sw->on());
    EXPECT_EQ(delegate.selected, std::vector<bool>{true});

    // A touch that ends outside without a move leaves the state.
    uitest::pressAt(uitest::screenPointOf(sw, Point(40, 18)));
    uitest::releaseAt(uitest::screenPointOf(sw, Point(40, 60)));
    EXPECT_TRUE(sw->on());
    EXPECT_EQ(delegate.changed, 1);

    // A delegate that does not answer the state report hears only the change.
    delegate.answersSelected = false;
    viewtest::stroke(sw, Point(40, 18), {});
    EXPECT_FALSE(sw->on());
    EXPECT_EQ(delegate.selected.size(), 1u);
    EXPECT_EQ(delegate.changed, 2);
}

// A tap anywhere on it reaches the switch itself, not a picture or the
// background inside it: it is hit as the control it is.
TEST_F(SwitchTest, ATapAnywhereOnItHitsTheSwitchItself)
{
    for (const bool on : {false, true}) {
        CustomSwitch* sw = make(on);
        for (const Point at : {Point(104, 118), Point(137, 118), Point(170, 130)})
            EXPECT_EQ(window->hitTest(at), sw) << "on " << on << " at " << at.x << ',' << at.y;
        sw->removeFromSuperview();
    }
}

TEST_F(SwitchTest, ADelegateThatIsGoneIsNotCalled)
{
    CustomSwitch* sw = make(false);
    {
        RecordingSwitchDelegate shortLived;
        sw->setDelegate(&shortLived);
    }
    EXPECT_EQ(sw->delegate(), nullptr);
    viewtest::stroke(sw, Point(40, 18), {});
    EXPECT_TRUE(sw->on());
}

TEST_F(SwitchTest, ColouredSwitchSendsValueChangedOnEveryChange)
{
    auto* sw = new QVSwitch(Rect(100, 300, 100, 40));
    window->addSubview(sw);
    int events = 0;
    sw->addTarget(nullptr, [&](Control*, const Event*) { ++events; }, ControlEventValueChanged);
    View* strip = sw->viewWithTag(QVSwitch::kStripTag);
    ASSERT_NE(strip, nullptr);
    EXPECT_TRUE(sw->getOn());
    EXPECT_EQ(strip->frame(), Rect(0, 0, 160, 40));
    EXPECT_EQ(sw->viewWithTag(QVSwitch::kKnobTag)->frame(), Rect(60, 0, 40, 40));

    sw->setOn(true);  // unchanged: no event
    EXPECT_EQ(events, 0);
    sw->setOn(false);
    EXPECT_EQ(events, 1);
    EXPECT_EQ(strip->center().x, 20);

    // A knob drag of 5 points snaps back; of 6 points switches.
    viewtest::stroke(sw, Point(20, 20), {Point(25, 20)});
    EXPECT_FALSE(sw->getOn());
    EXPECT_EQ(strip->center().x, 20);
    viewtest::stroke(sw, Point(20, 20), {Point(26, 20)});
    EXPECT_TRUE(sw->getOn());
    EXPECT_EQ(events, 2);

    // A swipe right that began off the knob of an on switch changes nothing;
    // a plain tap off the knob flips it.
    viewtest::stroke(sw, Point(30, 20), {Point(50, 20)});
    EXPECT_TRUE(sw->getOn());
    viewtest::stroke(sw, Point(30, 20), {});
    EXPECT_FALSE(sw->getOn());
    EXPECT_EQ(events, 3);
    EXPECT_EQ(sw->viewWithTag(QVSwitch::kKnobTag)->backgroundColor(), QColor(70, 70, 70));
}

TEST_F(SwitchTest, RenderedOffscreen)
{
    auto* panel = new View(Rect(0, 0, 300, 60));
    panel->setBackgroundColor(QColor(235, 235, 235));
    window->addSubview(panel);
    auto* on = CustomSwitch::initWithOn(true);
    on->setOrigin(Point(10, 12));
    panel->addSubview(on);
    auto* off = CustomSwitch::initWithOn(false);
    off->setOrigin(Point(100, 12));
    panel->addSubview(off);
    auto* coloured = new QVSwitch(Rect(190, 12, 90, 36));
    panel->addSubview(coloured);
    time.advance(1);
    EXPECT_TRUE(uitest::renderToPng(panel, "/tmp/views-switches.png", 2));
}
