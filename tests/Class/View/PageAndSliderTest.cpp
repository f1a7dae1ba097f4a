// Page controls and sliders: dot layout and taps, the titled slider's
// segments and delegate, the continuous slider's range.
#include "ViewTestSupport.h"

#include "Class/View/CustomView/CustomPageControl.h"
#include "Class/View/CustomView/CustomSliderView.h"
#include "Class/View/CustomView/QVSlider.h"

#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using namespace platform::ui;

class PageControlTest : public UiTest {};

TEST_F(PageControlTest, WidthAndDotCentresFollowPicturesAndGap)
{
    struct Case {
        int type;
        int pages;
        double dot;
        double gap;
    };
    // The type decides the dot size and the gap. For type 2 with five pages the width is 5 * 8 + 4
    // * 14 + 40 = 136, where 40 is a margin of 20 at each end. Its second dot is centred at 14 +
    // 20 + 1.5 * 8 = 46.
    const Case cases[] = {{2, 5, 8, 14}, {0, 3, 10, 6}, {3, 4, 8, 8}};
    for (const auto& c : cases) {
        auto* pc = CustomPageControl::initWithNumberOfPages(c.pages, c.type);
        window->addSubview(pc);
        EXPECT_EQ(pc->frame().width(), c.dot * c.pages + c.gap * (c.pages - 1) + 40) << c.type;
        ASSERT_EQ(int(pc->dotArray().size()), c.pages);
        for (int i = 0; i < c.pages; ++i)
            EXPECT_EQ(pc->dotArray()[size_t(i)]->center(), Point(i * c.gap + 20 + (i + 0.5) * c.dot, 14));
        // The last subview is drawn on top, so the highlight covers the dot below it.
        EXPECT_EQ(pc->subviews().back(), pc->highlightImageView());
    }
    // The edge case of the guidance pages: 136 points, dots at 24 and 112.
    auto* guide = CustomPageControl::initWithNumberOfPages(5, 2);
    window->addSubview(guide);
    EXPECT_EQ(guide->frame().width(), 136);
    EXPECT_EQ(guide->dotArray().front()->center().x, 24);
    EXPECT_EQ(guide->dotArray().back()->center().x, 112);
    // A count of 0 is ignored and the five dots stay.
    guide->setNumberOfPages(0);
    EXPECT_EQ(guide->dotArray().size(), 5u);
}

TEST_F(PageControlTest, TapsMoveOnePageAndReport)
{
    auto* pc = CustomPageControl::initWithNumberOfPages(5, 2);
    pc->setOrigin(Point(100, 100));
    window->addSubview(pc);
    int events = 0;
    pc->addTarget(nullptr, [&](Control*, const Event*) { ++events; }, ControlEventValueChanged);
    // An empty list of moves makes the stroke a plain tap. Points are in the control's own
    // coordinates, so its origin at (100, 100) plays no part.
    viewtest::stroke(pc, Point(130, 14), {});  // no page selected yet
    EXPECT_EQ(events, 0);
    // Valid indexes run from 0 to 4. The index 5 leaves the selection at -1, the value for no page
    // selected.
    pc->setSelectedIndex(5);  // ignored
    EXPECT_EQ(pc->getSelectedIndex(), -1);
    pc->setSelectedIndex(4);
    EXPECT_EQ(pc->highlightImageView()->center(), pc->dotArray()[4]->center());
    // Page 4 is the last one, so a tap to its right has nowhere to go and sends no event.
    viewtest::stroke(pc, Point(134, 14), {});  // right of the last dot
    EXPECT_EQ(pc->getSelectedIndex(), 4);
    EXPECT_EQ(events, 0);
    // The tap lies beyond the first dot, yet the control moves from 4 to 3 and not to 0: the side
    // of the tap gives the direction, and the step is one page.
    viewtest::stroke(pc, Point(2, 14), {});  // far left: one page back
    EXPECT_EQ(pc->getSelectedIndex(), 3);
    EXPECT_EQ(events, 1);
    viewtest::stroke(pc, pc->dotArray()[3]->center(), {});  // on the selected dot
    EXPECT_EQ(pc->getSelectedIndex(), 3);
    EXPECT_EQ(events, 1);
}

TEST_F(PageControlTest, ColourPageControlShowsItsPicturesAndTellsItsDelegate)
{
    struct Recorder : ColorPageControlDelegate {
        int told = 0;
        void selectCurrPage(ColorPageControl*) override { ++told; }
    } recorder;
    auto* pc = new ColorPageControl(Rect(100, 200, 200, 30));
    window->addSubview(pc);
    pc->setNumberOfPages(3);
    const Image lit = Image::named("selected_point.png");
    pc->setImagePageStateHighlighted(lit);
    // Page 0 is current from the start. No picture was set for the normal state, so the other two
    // entries are empty images.
    EXPECT_EQ(pc->dotImages(), (std::vector<Image>{lit, Image(), Image()}));
    pc->setDelegate(&recorder);
    // Near the right end of a control 200 wide, this still moves by one page, from 0 to 1.
    viewtest::stroke(pc, Point(190, 15), {});
    EXPECT_EQ(pc->currentPage(), 1);
    EXPECT_EQ(pc->dotImages(), (std::vector<Image>{Image(), lit, Image()}));
    EXPECT_EQ(recorder.told, 1);
}

namespace {
// Stands in for a delegate whose protocol and answered methods can be switched off one by one, so
// the slider's choice between the short and the long call can be seen in the recorded numbers.
struct SliderRecorder : CustomSliderViewProtocol {
    std::vector<std::pair<int, int>> changes;
    bool adopts = true;
    bool answersShort = true;
    void customSliderViewIndexChanged(int n, int o) override { changes.push_back({n, o}); }
    // The long form is recorded 100 higher, to tell the two apart.
    void customSliderViewIndexChanged(CustomSliderView*, int n, int o) override
    {
        changes.push_back({n + 100, o + 100});
    }
    // Refuses the short form alone, and only while answersShort is off; the other operations are
    // answered either way.
    bool answers(Operation op) const override { return op != Operation::IndexChangedOldIndex || answersShort; }
    bool adoptsProtocol() const override { return adopts; }
};
} // namespace

class SliderTest : public UiTest {
protected:
    // With the default figures each segment is (204 - 4) / 4 = 50 wide, with 2 points left free at
    // either end. The delegate is set last, so nothing from the set-up reaches the recorder.
    CustomSliderView* make(double width = 204, int titles = 4)
    {
        auto* s = new CustomSliderView(Rect(100, 100, width, 31));
        QStringList list;
        for (int i = 0; i < titles; ++i)
            list << QStringLiteral("T%1").arg(i);
        s->setTitles(list);
        window->addSubview(s);
        s->setDelegate(&recorder);
        return s;
    }
    // Shared by every slider a test makes, so tests clear the changes before the step they want to
    // observe.
    SliderRecorder recorder;
};

TEST_F(SliderTest, HeightOutsideItsRangeBecomes31)
{
    // The fraction is cut off before the range is checked: 50.9 becomes 50 and is accepted, and
    // 20.7 becomes 20. The heights 60 and 19 lie outside and are replaced by 31.
    const std::pair<double, double> cases[] = {{60, 31}, {20.7, 20}, {19, 31}, {50.9, 50}};
    for (auto [given, height] : cases) {
        CustomSliderView s(Rect(0, 0, 100, given));
        EXPECT_EQ(s.frame().height(), height) << given;
    }
}

TEST_F(SliderTest, TapSelectsTheSegmentAndTellsNewAndOld)
{
    struct Case {
        int from;
        double x;
        int selected;
        std::vector<std::pair<int, int>> told;
    };
    // The segment is (x - 2) / 50 without its fraction: 160 gives 3.16 and so 3, and 199 gives
    // 3.94 and also 3. In the last case 60 gives 1, which is already selected, so nothing is told.
    const Case cases[] = {
        {2, 160, 3, {{3, 2}}}, {0, 199, 3, {{3, 0}}}, {3, 10, 0, {{0, 3}}}, {1, 60, 1, {}},
    };
    for (const auto& c : cases) {
        CustomSliderView* s = make();
        s->setIndex(c.from);
        // setIndex tells the delegate as well, so its entry is removed before the tap.
        recorder.changes.clear();
        const double before = s->thumbBtn()->center().x;
        viewtest::stroke(s, Point(c.x, 15), {});
        EXPECT_EQ(s->index(), c.selected) << c.x;
        EXPECT_EQ(recorder.changes, c.told) << c.x;
        // The thumb centres on the segment: i * 50 + 25 + 2.
        EXPECT_EQ(s->thumbBtn()->center().x, c.selected * 50 + 27);
        if (c.from == 2) {
            EXPECT_EQ(s->thumbBtn()->center().x - before, 50);
        }
        EXPECT_EQ(qobject_cast<Label*>(s->viewWithTag(100 + c.selected))->textColor(), QColor(Qt::white));
        // Removes this slider from the window, as the next case puts its own at the same place.
        delete s;
    }
}

TEST_F(SliderTest, DelegateMustDeclareTheProtocolAndAnswer)
{
    CustomSliderView* s = make();
    // A delegate that does not adopt the protocol hears nothing, even though answers() would say
    // yes. The index still changes, which is why the later call reports 2 as the old one.
    recorder.adopts = false;
    s->setIndex(2);
    EXPECT_TRUE(recorder.changes.empty());
    recorder.adopts = true;
    recorder.answersShort = false;  // only the long form is answered
    s->setIndex(1);
    // With the short form refused the slider uses the long one, recorded as 1 + 100 and 2 + 100.
    // When both are answered the short form alone is called, as the tap test shows.
    EXPECT_EQ(recorder.changes, (std::vector<std::pair<int, int>>{{101, 102}}));
}

TEST_F(SliderTest, DragEndingOnItsSegmentSnapsBackQuietly)
{
    CustomSliderView* s = make();
    s->setIndex(1);
    recorder.changes.clear();
    // The drag ends at 95, and (95 - 2) / 50 = 1.86 is still segment 1. The thumb therefore
    // returns to the centre, 50 + 27 = 77, and no change is reported.
    viewtest::stroke(s, Point(70, 15), {Point(90, 15), Point(95, 15)});
    EXPECT_EQ(s->index(), 1);
    EXPECT_EQ(s->thumbBtn()->center().x, 77);
    EXPECT_TRUE(recorder.changes.empty());
}

TEST_F(SliderTest, EmptyTitlesLeaveNoLabelsAndNoTouches)
{
    auto* s = new CustomSliderView(Rect(0, 0, 200, 31));
    window->addSubview(s);
    s->setTitles({});
    EXPECT_EQ(s->index(), -1);
    EXPECT_EQ(s->viewWithTag(100), nullptr);
    EXPECT_FALSE(s->isUserInteractionEnabled());
    // An empty list of titles switches touches off, but enabling the slider switches them on again
    // without looking at the titles.
    s->setEnabled(false);
    s->setEnabled(true);
    EXPECT_TRUE(s->isUserInteractionEnabled());
}

TEST_F(SliderTest, ContinuousSliderMapsValuesWithinItsRange)
{
    auto* s = new QVSlider(Rect(100, 300, 224, 24), 0);
    window->addSubview(s);
    const double tw = s->thumbView()->frame().width();
    EXPECT_EQ(s->thumbView()->frame().x(), 6);  // a range of 0 keeps the thumb at 6
    s->setMinValue(10);
    s->setMaxValue(20);
    struct Case {
        double set;
        double value;
        double fraction;
    };
    // Values outside 10 to 20 are pulled to the nearer end, so 5 becomes 10 and 25 becomes 20. The
    // fraction is the share of the range: (12.5 - 10) / 10 = 0.25.
    const Case cases[] = {{15, 15, 0.5}, {5, 10, 0}, {25, 20, 1}, {12.5, 12.5, 0.25}};
    for (const auto& c : cases) {
        s->setValue(c.set);
        EXPECT_EQ(s->value(), c.value);
        EXPECT_DOUBLE_EQ(s->getValueInternal(), c.fraction);
        // The thumb's left edge runs from 6 to 224 - tw - 4, so it keeps a small inset at both
        // ends.
        EXPECT_DOUBLE_EQ(s->thumbView()->frame().x(), c.fraction * (224 - tw - 10) + 6);
        // And back: the point at that fraction of the track reads the value.
        EXPECT_DOUBLE_EQ(s->getValueByPoint(Point(tw / 2 + c.fraction * (224 - tw), 0)), c.value);
    }

    int downs = 0;
    int changes = 0;
    int ups = 0;
    s->addTarget(nullptr, [&](Control*, const Event*) { ++downs; }, ControlEventTouchDown);
    s->addTarget(nullptr, [&](Control*, const Event*) { ++changes; }, ControlEventValueChanged);
    s->addTarget(nullptr, [&](Control*, const Event*) { ++ups; }, ControlEventTouchUpInside);
    // Setting the value from code sends no event, so the counters are still 0 when the first
    // stroke begins.
    s->setValue(10);
    const double thumbX = s->thumbView()->center().x;
    // The distance at touch down decides for the whole stroke: the move that follows is ignored
    // too.
    viewtest::stroke(s, Point(thumbX + 40, 12), {Point(200, 12)});  // 30 or more away: ignored
    EXPECT_EQ(downs + changes + ups, 0);
    // Starts on the thumb, so the single move gives one change between one down and one up. It
    // ends halfway along the track, which is 15.
    viewtest::stroke(s, Point(thumbX, 12), {Point(tw / 2 + 0.5 * (224 - tw), 12)});
    EXPECT_EQ(downs, 1);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(ups, 1);
    EXPECT_DOUBLE_EQ(s->value(), 15);
}

TEST_F(SliderTest, VerticalSliderRunsBottomToTop)
{
    auto* s = new QVSlider(Rect(100, 300, 24, 224), 1);
    window->addSubview(s);
    // The creation layout is horizontal; a vertical host sizes the thumb itself.
    s->thumbView()->setFrame(Rect(0, 0, 24, 24));
    s->setIsVertical(true);
    s->setMinValue(0);
    s->setMaxValue(10);
    const double th = s->thumbView()->frame().height();
    s->setValue(10);
    // y grows downwards while the value grows upwards, so the maximum puts the thumb's centre at
    // th / 2 and the minimum at 224 - th / 2.
    EXPECT_DOUBLE_EQ(s->thumbView()->center().y, th / 2);
    s->setValue(0);
    EXPECT_DOUBLE_EQ(s->thumbView()->center().y, 224 - th / 2);
    // A drag from the thumb up to the top sets the maximum.
    viewtest::stroke(s, s->thumbView()->center(), {Point(12, 100), Point(12, -5)});
    // The drag ends at y = -5, above the track, and the value stops at the maximum.
    EXPECT_EQ(s->value(), 10);
    EXPECT_DOUBLE_EQ(s->getValueByPoint(Point(0, 224 - th / 2 - 0.5 * (224 - th))), 5);
}
