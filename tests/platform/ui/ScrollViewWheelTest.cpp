// Mouse wheels and touchpads over scroll views: Qt's wheel events sent to
// the screen's surface window, as the platform sends them, on real views.
#include "ScrollViewWatcher.h"
#include "UiTestSupport.h"

#include "platform/ui/Application.h"
#include "platform/ui/PickerView.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Testing.h"
#include "support/ScreenInput.h"
#include "support/ScrollPulls.h"

#include <QStringList>

#include <vector>

using namespace platform::ui;
using testing_support::wheelAt;

namespace {

// One event of a wheel or touchpad, then the seconds that pass before the next.
struct WheelInput {
    QPoint angle;
    QPoint pixels;
    Qt::ScrollPhase phase = Qt::NoScrollPhase;
    Qt::KeyboardModifiers modifiers = Qt::NoModifier;
    double then = 0.02;
};

WheelInput notch(QPoint angle, Qt::KeyboardModifiers modifiers = Qt::NoModifier, double then = 0.02)
{
    return {angle, {}, Qt::NoScrollPhase, modifiers, then};
}

WheelInput touchpad(Qt::ScrollPhase phase, QPoint pixels = {}, double then = 0.02)
{
    return {{}, pixels, phase, Qt::NoModifier, then};
}

const QStringList kWheelDrag{"willBeginDragging", "didEndDragging:0"};
const QStringList kWheelSettle{"willBeginDragging", "didEndDragging:1", "willBeginDecelerating", "didEndDecelerating"};

struct WheelCase {
    const char* name;
    Size content;
    bool paging;
    Point start;
    std::vector<WheelInput> inputs;
    Point expected;
    // The farthest the content went on the way (past an edge, when pulled).
    Point farthest;
    QStringList log;
};

// A scroll view of 500 x 400 points.
const std::vector<WheelCase> kWheelCases = {
    {"a notch down moves a notch, one drag ended by the pause", {500, 2000}, false, {},
     {notch({0, -120})}, {0, 60}, {0, 60}, kWheelDrag},
    {"a notch up moves back", {500, 2000}, false, {0, 300},
     {notch({0, 120})}, {0, 240}, {0, 300}, kWheelDrag},
    {"notches in a burst are one drag", {500, 2000}, false, {},
     {notch({0, -120}), notch({0, -120}), notch({0, -120})}, {0, 180}, {0, 180}, kWheelDrag},
    {"a pixel delta moves its pixels", {500, 2000}, false, {},
     {{{}, {0, -45}}}, {0, 45}, {0, 45}, kWheelDrag},
    {"a smooth wheel's third of a notch moves a third", {500, 2000}, false, {},
     {notch({0, -40})}, {0, 20}, {0, 20}, kWheelDrag},
    {"Shift turns a vertical wheel sideways", {2000, 400}, false, {},
     {notch({0, -120}, Qt::ShiftModifier)}, {60, 0}, {60, 0}, kWheelDrag},
    {"a sideways wheel moves across", {2000, 400}, false, {},
     {notch({-120, 0})}, {60, 0}, {60, 0}, kWheelDrag},
    {"a vertical wheel over content that moves only across moves nothing", {2000, 400}, false, {},
     {notch({0, -120})}, {0, 0}, {0, 0}, {}},
    {"a notch that reaches the end stops there", {500, 2000}, false, {0, 1580},
     {notch({0, -120})}, {0, 1600}, {0, 1600}, kWheelDrag},
    {"notches at the end pull past it, halved as a finger's pull, and spring back", {500, 2000}, false, {0, 1600},
     {notch({0, -120}), notch({0, -120}), notch({0, -120})}, {0, 1600}, {0, 1690}, kWheelSettle},
    {"a paging view moves one page per notch", {2000, 400}, true, {},
     {notch({-120, 0})}, {500, 0}, {500, 0}, kWheelSettle},
    {"a paging view turned with Shift moves a page", {2000, 400}, true, {},
     {notch({0, -120}, Qt::ShiftModifier)}, {500, 0}, {500, 0}, kWheelSettle},
    {"two quick notches move two pages", {2000, 400}, true, {},
     {notch({-120, 0}), notch({-120, 0})}, {1000, 0}, {1000, 0},
     {"willBeginDragging", "didEndDragging:1", "willBeginDecelerating", "willBeginDragging", "didEndDragging:1",
      "willBeginDecelerating", "didEndDecelerating"}},
    {"a smooth wheel's thirds of a notch step one page", {2000, 400}, true, {},
     {notch({-40, 0}), notch({-40, 0}), notch({-40, 0})}, {500, 0}, {500, 0}, kWheelSettle},
    // The first notch leads the content 40 points on and settles it on the
    // last page in 0.3 s; the second comes when it is a few points short.
    {"a notch that finds the last page's settle within the lead still settles", {2000, 400}, true, {1000, 0},
     {notch({-120, 0}, Qt::NoModifier, 0.25), notch({-120, 0})}, {1500, 0}, {1500, 0},
     {"willBeginDragging", "didEndDragging:1", "willBeginDecelerating", "willBeginDragging", "didEndDragging:1",
      "willBeginDecelerating", "didEndDecelerating"}},
    {"a paging view on its last page pulls past it and springs back", {2000, 400}, true, {1500, 0},
     {notch({-120, 0})}, {1500, 0}, {1530, 0}, kWheelSettle},
    {"a touchpad's gesture is a drag from its start to its lift", {500, 2000}, false, {},
     {touchpad(Qt::ScrollBegin), touchpad(Qt::ScrollUpdate, {0, -30}), touchpad(Qt::ScrollUpdate, {0, -30}),
      touchpad(Qt::ScrollUpdate, {0, -30}), touchpad(Qt::ScrollEnd)},
     {0, 90}, {0, 90}, kWheelDrag},
    {"a touchpad's momentum is the deceleration", {500, 2000}, false, {},
     {touchpad(Qt::ScrollBegin), touchpad(Qt::ScrollUpdate, {0, -30}), touchpad(Qt::ScrollMomentum, {0, -20}),
      touchpad(Qt::ScrollMomentum, {0, -20}), touchpad(Qt::ScrollEnd)},
     {0, 70}, {0, 70}, kWheelSettle},
    {"a touchpad's momentum stops at the end", {500, 2000}, false, {0, 1550},
     {touchpad(Qt::ScrollBegin), touchpad(Qt::ScrollUpdate, {0, -30}), touchpad(Qt::ScrollMomentum, {0, -40}),
      touchpad(Qt::ScrollMomentum, {0, -40}), touchpad(Qt::ScrollEnd)},
     {0, 1600}, {0, 1600}, kWheelSettle},
    {"a touchpad's quick swipe on a paging view settles a page on", {2000, 400}, true, {},
     {touchpad(Qt::ScrollBegin, {}, 0.01), touchpad(Qt::ScrollUpdate, {-40, 0}, 0.01),
      touchpad(Qt::ScrollUpdate, {-40, 0}, 0.01), touchpad(Qt::ScrollEnd)},
     {500, 0}, {500, 0}, kWheelSettle},
};

// A table row's name as a test's name.
template <typename Case>
std::string rowName(const ::testing::TestParamInfo<Case>& info)
{
    QString name = QString::fromUtf8(info.param.name);
    name.replace(QRegularExpression("[^A-Za-z0-9]+"), "_");
    return name.toStdString();
}

void PrintTo(const WheelCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScrollViewWheelTest : public UiTest, public ::testing::WithParamInterface<WheelCase> {};

// Each deceleration the delegate hears begin, it hears end, unless a new
// drag catches the content first.
void expectDecelerationsEnd(const QStringList& log)
{
    for (qsizetype i = 0; i < log.size(); ++i) {
        if (log[i] != "willBeginDecelerating")
            continue;
        SCOPED_TRACE(log.join(", ").toStdString());
        ASSERT_LT(i + 1, log.size());
        EXPECT_TRUE(log[i + 1] == "didEndDecelerating" || log[i + 1] == "willBeginDragging");
    }
}

} // namespace

TEST_P(ScrollViewWheelTest, MovesAsADragWouldAndTellsTheDelegate)
{
    const WheelCase& c = GetParam();
    ScrollViewWatcher watcher;
    auto* scrollView = new ScrollView(Rect(100, 100, 500, 400));
    scrollView->setContentSize(c.content);
    scrollView->setPagingEnabled(c.paging);
    scrollView->setContentOffset(c.start);
    scrollView->setDelegate(&watcher, &watcher);
    window->addSubview(scrollView);
    watcher.farthest = c.start;

    const Point at = uitest::screenPointOf(scrollView);
    for (const WheelInput& input : c.inputs) {
        wheelAt(at, input.angle, input.pixels, input.phase, input.modifiers);
        time.advance(input.then);
    }
    time.advance(1);
    EXPECT_EQ(scrollView->contentOffset(), c.expected);
    EXPECT_EQ(watcher.farthest, c.farthest);
    EXPECT_EQ(watcher.log, c.log);
    expectDecelerationsEnd(watcher.log);
    EXPECT_FALSE(scrollView->isDragging());
    EXPECT_FALSE(scrollView->isDecelerating());
    EXPECT_EQ(watcher.scrolls > 0, !(c.expected == c.start && c.farthest == c.start));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollViewWheelTest, ::testing::ValuesIn(kWheelCases),
                         rowName<WheelCase>);

namespace {
using ScrollViewWheelRoutingTest = UiTest;
} // namespace

// A page that scrolls down, holding a row that scrolls across and a short
// list that scrolls down: the innermost that can move the wheel's way takes
// it, else the nearest one around it that can.
TEST_F(ScrollViewWheelRoutingTest, TheInnermostViewThatCanMoveThatWayTakesTheScroll)
{
    auto* page = new ScrollView(Rect(0, 20, 800, 600));
    page->setContentSize(Size(800, 3000));
    auto* row = new ScrollView(Rect(0, 0, 800, 200));
    row->setContentSize(Size(3000, 200));
    auto* list = new ScrollView(Rect(0, 300, 400, 200));
    list->setContentSize(Size(400, 320));
    auto* plain = new View(Rect(600, 300, 100, 100));
    page->addSubview(row);
    page->addSubview(list);
    page->addSubview(plain);
    window->addSubview(page);
    // Where each shows now (the page moves them).
    const auto overRow = [&] { return uitest::screenPointOf(row); };
    const auto overList = [&] { return uitest::screenPointOf(list); };
    const auto overPlain = [&] { return uitest::screenPointOf(plain); };
    const auto rest = [&] { time.advance(1); };

    // Down over the row: the row cannot move down, the page does.
    wheelAt(overRow(), QPoint(0, -120));
    rest();
    EXPECT_EQ(row->contentOffset(), Point(0, 0));
    EXPECT_EQ(page->contentOffset(), Point(0, 60));
    // With Shift, or a sideways wheel, the row moves.
    wheelAt(overRow(), QPoint(0, -120), {}, Qt::NoScrollPhase, Qt::ShiftModifier);
    rest();
    wheelAt(overRow(), QPoint(-120, 0));
    rest();
    EXPECT_EQ(row->contentOffset(), Point(120, 0));
    EXPECT_EQ(page->contentOffset(), Point(0, 60));

    // Over a plain view in the page: the page.
    wheelAt(overPlain(), QPoint(0, -120));
    rest();
    EXPECT_EQ(page->contentOffset(), Point(0, 120));

    // Down over the short list: the list, to its end; once it rests there,
    // the page.
    wheelAt(overList(), QPoint(0, -120));
    rest();
    EXPECT_EQ(list->contentOffset(), Point(0, 60));
    wheelAt(overList(), QPoint(0, -120));
    rest();
    EXPECT_EQ(list->contentOffset(), Point(0, 120));
    EXPECT_EQ(page->contentOffset(), Point(0, 120));
    wheelAt(overList(), QPoint(0, -120));
    rest();
    EXPECT_EQ(list->contentOffset(), Point(0, 120));
    EXPECT_EQ(page->contentOffset(), Point(0, 180));
    // Up over the list: the list again, it can move up.
    wheelAt(overList(), QPoint(0, 120));
    rest();
    EXPECT_EQ(list->contentOffset(), Point(0, 60));
    EXPECT_EQ(page->contentOffset(), Point(0, 180));

    // A page whose scrolling is off does not move.
    page->setScrollEnabled(false);
    wheelAt(overPlain(), QPoint(0, -120));
    rest();
    EXPECT_EQ(page->contentOffset(), Point(0, 180));
    page->setScrollEnabled(true);

    // While the application ignores touches, it ignores the wheel too.
    Application::shared().beginIgnoringInteractionEvents();
    wheelAt(overPlain(), QPoint(0, -120));
    rest();
    EXPECT_EQ(page->contentOffset(), Point(0, 180));
    Application::shared().endIgnoringInteractionEvents();
    wheelAt(overPlain(), QPoint(0, -120));
    rest();
    EXPECT_EQ(page->contentOffset(), Point(0, 240));
}

// A touchpad's gesture stays with the view it began on, even when that one
// reaches its end under the fingers; and a finger on the content keeps it.
TEST_F(ScrollViewWheelRoutingTest, AGestureStaysWhereItBeganAndAFingerKeepsTheContent)
{
    auto* page = new ScrollView(Rect(0, 20, 800, 600));
    page->setContentSize(Size(800, 3000));
    auto* list = new ScrollView(Rect(0, 100, 400, 200));
    list->setContentSize(Size(400, 260));
    page->addSubview(list);
    window->addSubview(page);
    const Point overList = uitest::screenPointOf(list);

    wheelAt(overList, {}, {}, Qt::ScrollBegin);
    for (int i = 0; i < 4; ++i) {
        wheelAt(overList, {}, QPoint(0, -30), Qt::ScrollUpdate);
        time.advance(0.02);
    }
    // Pulled past its end under the fingers; the page did not move.
    EXPECT_GT(list->contentOffset().y, 60);
    EXPECT_EQ(page->contentOffset(), Point(0, 0));
    wheelAt(overList, {}, {}, Qt::ScrollEnd);
    time.advance(1);
    EXPECT_EQ(list->contentOffset(), Point(0, 60));
    EXPECT_EQ(page->contentOffset(), Point(0, 0));

    // A finger holds the page: the wheel leaves it where the finger has it.
    const Point overPage = uitest::screenPointOf(page, Point(600, 500));
    uitest::pressAt(overPage);
    for (int y = 10; y <= 50; y += 10) {
        time.advance(0.016);
        uitest::moveTo(overPage - Point(0, y));
    }
    const Point held = page->contentOffset();
    EXPECT_GT(held.y, 0);
    wheelAt(overPage - Point(0, 50), QPoint(0, -120));
    time.advance(0.5);
    EXPECT_EQ(page->contentOffset(), held);
    uitest::releaseAt(overPage - Point(0, 50));
    time.advance(1);
}

namespace {
// A touchpad's gesture over a paging strip of three pages of 800 points
// that lies across the top of a list scrolling down, both at rest (the list
// at its top): the way it goes (points, as a finger's drag would take
// them), and where the list and the strip stand at the lift.
struct AxisCase {
    const char* name;
    double stripAt;
    Point pull;
    Point list;
    Point strip;
};

const std::vector<AxisCase> kAxisCases = {
    {"a pull down drifting past the strip's end pulls the list", 1600, {12, -160}, {0, -80}, {1600, 0}},
    {"a pull down drifting back along the strip pulls the list", 1600, {-12, -160}, {0, -80}, {1600, 0}},
    {"a pull down drifting along the strip's middle pulls the list", 800, {12, -160}, {0, -80}, {800, 0}},
    {"a pull across drifting down pulls the strip past its end", 1600, {160, -12}, {0, 0}, {1680, 0}},
};

void PrintTo(const AxisCase& c, std::ostream* os)
{
    *os << c.name;
}

class ScrollViewWheelAxisTest : public UiTest, public ::testing::WithParamInterface<AxisCase> {};
} // namespace

// A touchpad's pull goes to a view that scrolls along its main axis; a
// little drift across it chooses nothing.
TEST_P(ScrollViewWheelAxisTest, ATouchpadPullFollowsItsMainAxis)
{
    const AxisCase& c = GetParam();
    auto* list = new ScrollView(Rect(0, 20, 800, 600));
    list->setContentSize(Size(800, 3000));
    auto* strip = new ScrollView(Rect(0, 0, 800, 200));
    strip->setContentSize(Size(2400, 200));
    strip->setPagingEnabled(true);
    strip->setContentOffset(Point(c.stripAt, 0));
    list->addSubview(strip);
    window->addSubview(list);

    testing_support::pullScrollView(strip, testing_support::PullWay::Touchpad, c.pull);
    EXPECT_EQ(list->contentOffset(), c.list);
    EXPECT_EQ(strip->contentOffset(), c.strip);
    time.advance(1);
    EXPECT_EQ(list->contentOffset(), Point());
    EXPECT_EQ(strip->contentOffset(), Point(c.stripAt, 0));
}

INSTANTIATE_TEST_SUITE_P(Cases, ScrollViewWheelAxisTest, ::testing::ValuesIn(kAxisCases),
                         rowName<AxisCase>);

namespace {
class WheelPickerRows : public QObject, public PickerViewDataSource, public PickerViewDelegate {
public:
    int numberOfComponentsInPickerView(PickerView*) override { return 1; }
    int numberOfRowsInComponent(PickerView*, int) override { return 10; }
    void didSelectRow(PickerView*, int row, int) override { chosen.push_back(row); }
    std::vector<int> chosen;
};

class WheelTableRows : public QObject, public TableViewDataSource {
public:
    int numberOfRowsInSection(TableView*, int) override { return 200; }
    TableViewCell* cellForRowAtIndexPath(TableView* table, const IndexPath&) override
    {
        TableViewCell* cell = table->dequeueReusableCellWithIdentifier("wheel");
        return cell ? cell : new TableViewCell(TableViewCellStyle::Default, "wheel");
    }
};
} // namespace

// A picker turns one row per notch and picks the row it rests on.
TEST_F(ScrollViewWheelRoutingTest, APickerTurnsOneRowPerNotch)
{
    WheelPickerRows rows;
    auto* picker = new PickerView(Rect(100, 100, 320, PickerView::kDefaultHeight));
    picker->setDataSource(&rows, &rows);
    picker->setDelegate(&rows, &rows);
    window->addSubview(picker);
    picker->reloadAllComponents();
    picker->selectRow(0, 0, false);
    const Point at = uitest::screenPointOf(picker);

    wheelAt(at, QPoint(0, -120));
    time.advance(1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 1);
    for (int i = 0; i < 3; ++i) {
        wheelAt(at, QPoint(0, -120));
        time.advance(0.05);
    }
    time.advance(1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 4);
    wheelAt(at, QPoint(0, 120));
    time.advance(1);
    EXPECT_EQ(picker->selectedRowInComponent(0), 3);
    EXPECT_EQ(rows.chosen, std::vector<int>({1, 4, 3}));
    EXPECT_EQ(picker->wheel(0)->contentOffset().y, 3 * 44 - picker->wheel(0)->contentInset().top);
}

// A table lays out the rows the wheel brings into view.
TEST_F(ScrollViewWheelRoutingTest, ATableShowsTheRowsTheWheelBrings)
{
    WheelTableRows rows;
    auto* table = new TableView(Rect(0, 20, 600, 440));
    table->setDataSource(&rows, &rows);
    window->addSubview(table);
    table->layoutIfNeeded();
    const Point at = uitest::screenPointOf(table);
    for (int i = 0; i < 10; ++i) {
        wheelAt(at, QPoint(0, -120));
        time.advance(0.05);
    }
    time.advance(1);
    EXPECT_EQ(table->contentOffset(), Point(0, 600));
    table->layoutIfNeeded();
    ASSERT_FALSE(table->indexPathsForVisibleRows().empty());
    EXPECT_EQ(table->indexPathsForVisibleRows().front().row, 600 / 44);
}

