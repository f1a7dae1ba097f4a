// Filter rows and panels: geometry by view type, the head panel driving the
// body panel, folding, and the draggable highlight bar.
#include "ViewTestSupport.h"

#include "Class/View/CustomView/categorySortGrpView.h"

#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ScrollView.h"

#include <QPointer>

#include <functional>

using namespace platform::ui;

namespace {
// Checks categorySortView rows and the categorySortGrpView panels built from them, reading back
// frames, indexes and rendered pixels after taps and drags. The main fixture links a head panel
// and a body panel in both directions: a recommended title in the head selects in the body, and a
// tap in the body clears the head's highlight. Both report to one RecordingPage, whose records
// tell by panel pointer and update flag where a choice came from. View types are set before
// titles, since the expected geometry differs by type. The search row with its draggable bar is
// tested alone, with its own recorder.
struct Choice {
    categorySortGrpView* panel;
    int row;
    int index;
    int old;
    bool update;
    bool operator==(const Choice&) const = default;
};

// GoogleTest finds this by argument lookup and uses it in failure messages. The panel is compared
// but not printed, so two choices that look the same in a message may still differ in their panel.
void PrintTo(const Choice& c, std::ostream* os)
{
    *os << "{row " << c.row << ", index " << c.index << ", old " << c.old << ", update " << c.update << "}";
}

struct RecordingPage : categorySortGrpViewDelegate {
    std::vector<Choice> choices;
    std::vector<Size> folds;
    std::vector<Size> swipes;
    // Runs before the choice is stored, so a test can look at the panels as they stand at the
    // moment of the report.
    std::function<void()> onChoice;
    void categorySortGrpViewSelected(categorySortGrpView* p, int row, int index, int old, bool update) override
    {
        if (onChoice)
            onChoice();
        choices.push_back({p, row, index, old, update});
    }
    void categorySortGrpViewTranslate(categorySortGrpView*, Size offset) override { folds.push_back(offset); }
    void swipeCategorySortGrpView(categorySortGrpView*, Size offset) override { swipes.push_back(offset); }
};

// Each row is wrapped in a QVariant because streaming one QVariantList into another would append
// its elements and flatten the rows.
QVariantList rows(std::initializer_list<QVariantList> list)
{
    QVariantList out;
    for (const auto& r : list)
        out << QVariant(r);
    return out;
}

// Measures with the function and font the rows offer, so the expected positions hold whichever
// font is installed.
double titleWidth(const QString& t)
{
    return categorySortView::getProperStringSize(t, categorySortView::getFont()).width;
}
} // namespace

class FilterPanelTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        head = new categorySortGrpView(Rect(0, 0, 1024, 56));
        head->setViewType(0);
        head->setCategorySortGrpTitles(rows({{"最新", "最热"}, {"全部", "动作", "喜剧", "爱情"}}));
        body = new categorySortGrpView(Rect(0, 56, 1024, 168));
        body->setCategorySortGrpTitles(
            rows({{"全部", "动作", "喜剧", "爱情"}, {"全部", "内地", "香港", "美国"}, {"全部", 2013, 2012}}));
        // Linked both ways, as each panel changes the other: the head passes a recommended choice
        // on, the body turns off the head's highlight and shares its folded state.
        head->setBodySortGrpView(body);
        body->setHeadSortGrpView(head);
        head->setSortGrpViewDelegate(&page);
        body->setSortGrpViewDelegate(&page);
        window->addSubview(head);
        window->addSubview(body);
    }
    categorySortView* recommended() const { return head->arrCategoryView()[1]; }
    Button* bodyButton(int row, int i) const { return body->arrCategoryView()[size_t(row)]->sortBtnArray()[size_t(i)]; }

    categorySortGrpView* head = nullptr;
    categorySortGrpView* body = nullptr;
    RecordingPage page;
};

TEST_F(FilterPanelTest, RowsAreLaidOutByViewType)
{
    EXPECT_EQ(head->arrCategoryView()[0]->frame(), Rect(10, 7, 176, 39));
    // Two order segments of 88 make 176; with 10 points before and after, the next row starts at
    // 196. Three segments give 10 + 264 + 10 = 284 below.
    EXPECT_EQ(recommended()->frame(), Rect(196, 5, 633, 44));
    EXPECT_EQ(recommended()->filterType(), 1);
    EXPECT_TRUE(recommended()->bRecomViewEnabled());
    EXPECT_EQ(recommended()->tag(), 1001);
    categorySortGrpView three(Rect(0, 0, 1024, 56));
    three.setViewType(0);
    three.setCategorySortGrpTitles(rows({{"a", "b", "c"}, {"x"}}));
    EXPECT_EQ(three.arrCategoryView()[1]->frame().x(), 284);
    categorySortGrpView rank(Rect(0, 0, 1024, 56));
    rank.setViewType(3);
    rank.setCategorySortGrpTitles(rows({{"a", "b", "c", "d", "e"}, {"x"}}));
    // Type 3 uses segments of 109, but the row is no wider than four of them: five titles still
    // give 10 + 436 + 10 = 456, not 565.
    EXPECT_EQ(rank.arrCategoryView()[1]->frame().x(), 456);

    // Worked out from the titles alone, 56 for each of three rows; it is static, so a caller can
    // size a panel before it exists.
    EXPECT_EQ(categorySortGrpView::calcuSortGrpViewTotalHeight(body->arrCategoryTitles()), 168);
    for (int i = 0; i < 3; ++i) {
        categorySortView* row = body->arrCategoryView()[size_t(i)];
        EXPECT_EQ(row->frame(), Rect(0, 56 * i, 997, 56));
        EXPECT_EQ(row->viewWithTag(categorySortView::kBottomLineTag) != nullptr, i < 2) << i;
    }
    // The title was given as the number 2013 and comes back as text; a row past the last gives a
    // null string rather than an error.
    EXPECT_EQ(body->getSortGrpTitle(2, 1), "2013");
    EXPECT_TRUE(body->getSortGrpTitle(3, 0).isNull());
    ASSERT_NE(head->ascendButton(), nullptr);
    EXPECT_EQ(head->ascendButton()->frame(), Rect(928, 5, 86, 41));
    EXPECT_EQ(head->ascendButton()->currentTitle(), QStringLiteral("更多分类"));
    EXPECT_NE(head->viewWithTag(categorySortGrpView::kHeadBackgroundTag), nullptr);
    EXPECT_NE(body->viewWithTag(categorySortGrpView::kBodyBackgroundTag), nullptr);
}

TEST_F(FilterPanelTest, ContentWidthsFollowTheMeasuredTitles)
{
    struct Case {
        categorySortView* row;
        QStringList titles;
        double firstX;
        double gap;
    };
    const Case cases[] = {
        {recommended(), {"全部", "动作", "喜剧", "爱情"}, 24, 40},
        {body->arrCategoryView()[0], {"全部", "动作", "喜剧", "爱情"}, 20, 37},
    };
    for (const auto& c : cases) {
        // x keeps its fraction from button to button and is truncated just for the comparison.
        // Adding up truncated widths instead would drift: with widths of 30.6 and a gap of 40, the
        // third button stands at 24 + 141.2, so 165, not 164.
        double x = c.firstX;
        for (int i = 0; i < c.titles.size(); ++i) {
            Button* b = c.row->sortBtnArray()[size_t(i)];
            EXPECT_EQ(b->frame().x(), std::trunc(x)) << i;
            EXPECT_EQ(b->frame().width(), std::trunc(titleWidth(c.titles[i])));
            x += titleWidth(c.titles[i]) + c.gap;
        }
    }
    // A category row wider than its scroll view scrolls over its whole content.
    categorySortView wide(Rect(0, 0, 200, 56));
    wide.setViewType(1);
    const QStringList titles{"全部", "动作片", "喜剧片", "爱情片", "科幻片"};
    wide.setSortTitles(titles);
    // 20 points at each end and four gaps of 37 make 188, to which the measured titles are added
    // without truncation.
    double content = 20 + 20 + 37 * (titles.size() - 1);
    for (const QString& t : titles)
        content += titleWidth(t);
    EXPECT_DOUBLE_EQ(wide.sortScrollView()->contentSize().width, content);
    EXPECT_TRUE(wide.sortScrollView()->isScrollEnabled());
    // An order row of two titles: 88-point segments, each with the chosen pill.
    categorySortView* order = head->arrCategoryView()[0];
    EXPECT_EQ(order->sortBtnArray()[1]->frame(), Rect(88, 0, 88, 39));
    auto* segment = qobject_cast<ImageView*>(order->sortBtnArray()[1]->viewWithTag(categorySortView::kSegmentTag));
    ASSERT_NE(segment, nullptr);
    EXPECT_EQ(segment->image().name(), "ChannelClassifyRank-BtnBg-Selected.png");
    EXPECT_NE(order->sortBtnArray()[0]->viewWithTag(categorySortView::kSeparatorTag), nullptr);
    EXPECT_EQ(order->sortBtnArray()[1]->viewWithTag(categorySortView::kSeparatorTag), nullptr);

    // A rank order row of five: 109-point segments, pictures on the first
    // four, separators on all but the last.
    categorySortView rank(Rect(0, 0, 436, 39));
    rank.setViewType(3);
    rank.setSortTitles(QStringList{"日", "周", "月", "年", "总"});
    const char* pictures[] = {"ChannelClassifyRank-BtnBg-Selected.png", "ChannelClassifyRank-BtnBg-Selected.png",
                              "ChannelClassifyRank-BtnBg-Selected.png", "ChannelClassifyRank-BtnBg-Selected.png",
                              nullptr};
    for (int i = 0; i < 5; ++i) {
        Button* b = rank.sortBtnArray()[size_t(i)];
        EXPECT_EQ(b->frame(), Rect(109 * i, 0, 109, 39));
        auto* seg = qobject_cast<ImageView*>(b->viewWithTag(categorySortView::kSegmentTag));
        EXPECT_EQ(seg ? seg->image().name() : QString(), pictures[i] ? QString(pictures[i]) : QString()) << i;
        EXPECT_EQ(b->viewWithTag(categorySortView::kSeparatorTag) != nullptr, i < 4) << i;
    }
}

TEST_F(FilterPanelTest, RecommendedTitleSelectsTheMatchingBodyCell)
{
    uitest::tap(recommended()->sortBtnArray()[1]);  // "动作"
    // The head reports, yet the row and the old index are those of the body: row 0 went from 0 to
    // 1. The last field is true in these reports from the head and false in those from the body.
    EXPECT_EQ(page.choices, (std::vector<Choice>{{head, 0, 1, 0, true}}));
    EXPECT_EQ(body->arrCategoryView()[0]->getCurrBtnIndex(), 1);
    EXPECT_EQ(bodyButton(0, 1)->currentTitleColor(), QColor(198, 5, 9));
    EXPECT_EQ(body->sortViewIndex(), (std::vector<int>{1, 0, 0}));
    EXPECT_EQ(recommended()->getCurrBtnIndex(), 1);

    // The same title again, as the only body selection, changes nothing.
    page.choices.clear();
    recommended()->btnHeadTouchedUp(recommended()->sortBtnArray()[1]);
    EXPECT_TRUE(page.choices.empty());

    // With another body row chosen too, the same title resets that row and
    // is reported again.
    uitest::tap(bodyButton(1, 2));
    page.choices.clear();
    uitest::tap(recommended()->sortBtnArray()[1]);
    // Old and new index are both 1, since body row 0 already stood there; the change is in row 1,
    // which goes back to 0.
    EXPECT_EQ(page.choices, (std::vector<Choice>{{head, 0, 1, 1, true}}));
    EXPECT_EQ(body->arrCategoryView()[1]->getCurrBtnIndex(), 0);
    EXPECT_EQ(body->arrCategoryView()[0]->getCurrBtnIndex(), 1);
}

TEST_F(FilterPanelTest, BodyTapClearsTheRecommendedHighlightFirst)
{
    // Makes sure there is a highlight to lose; otherwise the check for null in the callback would
    // pass by itself.
    ASSERT_NE(recommended()->highlightImgView(), nullptr);
    bool clearedBeforeReport = false;
    // Checked inside the report, as looking after the tap could not tell which came first, the
    // clearing or the call to the delegate.
    page.onChoice = [&] {
        clearedBeforeReport = !recommended()->bRecomViewEnabled() && recommended()->highlightImgView() == nullptr;
    };
    uitest::tap(bodyButton(1, 2));  // "香港"
    EXPECT_TRUE(clearedBeforeReport);
    EXPECT_EQ(page.choices, (std::vector<Choice>{{body, 1, 2, 0, false}}));
    EXPECT_EQ(bodyButton(1, 2)->currentTitleColor(), QColor(198, 5, 9));

    // Now the first recommended button reports: every body row back to 0.
    page.onChoice = nullptr;
    page.choices.clear();
    uitest::tap(recommended()->sortBtnArray()[0]);
    // Index and old are both 0 because they describe body row 0, though it was row 1 that moved
    // from 2 back to 0.
    EXPECT_EQ(page.choices, (std::vector<Choice>{{head, 0, 0, 0, true}}));
    EXPECT_EQ(body->arrCategoryView()[1]->getCurrBtnIndex(), 0);
    EXPECT_EQ(bodyButton(1, 2)->currentTitleColor(), QColor(62, 62, 62));
    // With every body row at 0 it does nothing.
    recommended()->resetRecomViewState();
    page.choices.clear();
    uitest::tap(recommended()->sortBtnArray()[0]);
    EXPECT_TRUE(page.choices.empty());
}

TEST_F(FilterPanelTest, TappingTheSelectedCategoryReportsItUnchanged)
{
    uitest::tap(bodyButton(0, 0));
    // Unlike a repeated recommended title, a repeated body choice is still reported, with index
    // and old equal, so a delegate has to expect that.
    EXPECT_EQ(page.choices, (std::vector<Choice>{{body, 0, 0, 0, false}}));
    EXPECT_EQ(body->arrCategoryView()[0]->getCurrBtnIndex(), 0);
}

TEST_F(FilterPanelTest, AscendButtonFoldsAndFlipsItsArrow)
{
    Button* ascend = head->ascendButton();
    uitest::tap(ascend);
    // Opening and closing send the same Size(0, 1); the direction has to be read from bAscend(),
    // which changes in both panels together.
    EXPECT_EQ(page.folds, std::vector<Size>{Size(0, 1)});
    EXPECT_EQ(ascend->currentImage().name(), "ChannelClassify-Up.png");
    EXPECT_TRUE(head->bAscend());
    EXPECT_TRUE(body->bAscend());
    EXPECT_FALSE(recommended()->sortBtnArray()[2]->isEnabled());
    uitest::tap(ascend);
    EXPECT_EQ(page.folds, (std::vector<Size>{Size(0, 1), Size(0, 1)}));
    EXPECT_EQ(ascend->currentImage().name(), "ChannelClassify-Down.png");
    EXPECT_TRUE(recommended()->sortBtnArray()[2]->isEnabled());

    // A swipe folds only an open panel; the head's arrow and recommended
    // row follow it, and the next tap opens the panel again.
    body->swipeUpGesture();
    EXPECT_TRUE(page.swipes.empty());
    uitest::tap(ascend);
    body->swipeUpGesture();
    EXPECT_EQ(page.swipes, std::vector<Size>{Size(0, 1)});
    EXPECT_FALSE(body->bAscend());
    EXPECT_FALSE(head->bAscend());
    EXPECT_EQ(ascend->currentImage().name(), "ChannelClassify-Down.png");
    EXPECT_TRUE(recommended()->sortBtnArray()[2]->isEnabled());
    // Resetting with the panel closed already must leave it closed, not toggle it.
    head->resetRecomCategoryView();
    EXPECT_FALSE(head->bAscend());
    EXPECT_EQ(ascend->currentImage().name(), "ChannelClassify-Down.png");
    uitest::tap(ascend);
    EXPECT_TRUE(body->bAscend());
    EXPECT_EQ(ascend->currentImage().name(), "ChannelClassify-Up.png");
    EXPECT_FALSE(recommended()->sortBtnArray()[2]->isEnabled());
}

// A head panel with nothing to fold shows no ascend button: it would flip
// its arrow, disable the recommended row and open nothing.
TEST_F(FilterPanelTest, AHeadPanelWithoutABodyPanelShowsNoAscendButton)
{
    categorySortGrpView alone(Rect(0, 0, 1024, 55));
    alone.setViewType(0);
    alone.setCategorySortGrpTitles(rows({{"最新", "最热"}, {"x"}}));
    ASSERT_NE(alone.ascendButton(), nullptr);
    EXPECT_TRUE(alone.ascendButton()->isHidden());
    EXPECT_FALSE(head->ascendButton()->isHidden());
    // The button follows the link whenever it changes, not just when the titles are set: setting a
    // body shows it, and setting null on the other head hides that one.
    alone.setBodySortGrpView(body);
    EXPECT_FALSE(alone.ascendButton()->isHidden());
    head->setBodySortGrpView(nullptr);
    EXPECT_TRUE(head->ascendButton()->isHidden());
}

TEST(FilterPanel, TheSwipeRecognizerGoesWithThePanel)
{
    // QPointer turns null when its object is destroyed, so the last check shows that the
    // recognizer was deleted with the panel and did not live on.
    QPointer<SwipeGestureRecognizer> swipe;
    {
        categorySortGrpView panel(Rect(0, 0, 1024, 56));
        swipe = panel.swipeUpRecognizer();
        ASSERT_TRUE(swipe);
        EXPECT_EQ(swipe->view(), &panel);
    }
    EXPECT_TRUE(swipe.isNull());
}

TEST_F(FilterPanelTest, ADelegateThatDoesNotDeclareTheProtocolHearsNothing)
{
    struct Undeclared : RecordingPage {
        bool adoptsProtocol() const override { return false; }
    } quiet;
    body->setSortGrpViewDelegate(&quiet);
    uitest::tap(bodyButton(2, 1));
    EXPECT_TRUE(quiet.choices.empty());
    EXPECT_EQ(body->arrCategoryView()[2]->getCurrBtnIndex(), 1);  // the row still changes
    // The button row keeps its choice in itself, while the panel's list of indexes stays at 0 when
    // no delegate takes part.
    EXPECT_EQ(body->sortViewIndex()[2], 0);
}

TEST_F(FilterPanelTest, RowBackgroundPatternAndLabelRow)
{
    categorySortView row(Rect(0, 0, 300, 56));
    row.setSortViewBackgroundColor("ChannelClassifyRank-Line.png");
    EXPECT_EQ(row.snapshot().pixelColor(150, 20), QColor(205, 205, 205));
    // Only a row tagged 3000 shows a label; a panel's rows never are.
    row.setLabelString("共120部");
    EXPECT_EQ(row.sortScrollView()->viewWithTag(categorySortView::kLabelTag), nullptr);
    row.setTag(categorySortView::kLabelRowTag);
    row.setLabelString("共120部");
    View* label = row.sortScrollView()->viewWithTag(categorySortView::kLabelTag);
    ASSERT_NE(label, nullptr);
    EXPECT_EQ(label->frame().y(), 18);
    const double w = categorySortView::getProperStringSize("共120部", categorySortView::getFont()).width;
    // Right-aligned with 30 points to spare: a text 72.5 wide would start at 197. The height is
    // copied from the label, so it is not tested.
    EXPECT_EQ(label->frame(), Rect(std::trunc(300 - w - 30), 18, w, label->frame().height()));
}

class HighlightBarTest : public UiTest {
protected:
    categorySortView* makeSearchRow()
    {
        auto* row = new categorySortView(Rect(20, 300, 600, 44));
        row->setViewType(2);
        row->setSortTitles(QStringList{"全部", "电影", "电视剧", "综艺"});
        row->setSortViewDelegate(&recorder);
        window->addSubview(row);
        return row;
    }
    struct Recorder : categoryViewDelegate {
        std::vector<std::pair<int, int>> selected;
        void categoryViewSelected(categorySortView*, int i, int old) override { selected.push_back({i, old}); }
    } recorder;
};

TEST_F(HighlightBarTest, ReleasedBetweenTwoButtonsTheLeftOneWins)
{
    categorySortView* row = makeSearchRow();
    ImageView* bar = row->highlightImgView();
    ASSERT_NE(bar, nullptr);
    const Rect b0 = row->sortBtnArray()[0]->frame();
    // The bar reaches 20 points past the left of the title and 17 past the right, which makes the
    // added 37.
    EXPECT_EQ(bar->frame(), Rect(b0.x() - 20, 1, b0.width() + 37, 44));
    // The bar's middle lies over the selected button, so that button must not take touches if the
    // bar is to be dragged from there.
    EXPECT_FALSE(row->sortBtnArray()[0]->isUserInteractionEnabled());
    // Exactly halfway between the middles of buttons 1 and 2, to settle the tie: the lower index
    // wins.
    const double mid = (row->sortBtnArray()[1]->frame().midX() + row->sortBtnArray()[2]->frame().midX()) / 2;
    bar->setCenter(Point(mid, bar->center().y));
    row->moveHighlightImgViewToAndSelectClosedBtn();
    EXPECT_EQ(row->getCurrBtnIndex(), 1);
    EXPECT_EQ(recorder.selected, (std::vector<std::pair<int, int>>{{1, 0}}));

    // Nearest to the selected button: the bar goes back, nobody is told.
    bar->setCenter(Point(row->sortBtnArray()[1]->frame().midX() + 3, bar->center().y));
    row->moveHighlightImgViewToAndSelectClosedBtn();
    time.advance(1);
    EXPECT_EQ(recorder.selected.size(), 1u);
    EXPECT_EQ(bar->frame().x(), std::trunc(row->sortBtnArray()[1]->frame().x() - 20));
}

TEST_F(HighlightBarTest, DraggingTheBarSelectsWhereItIsReleased)
{
    categorySortView* row = makeSearchRow();
    ImageView* bar = row->highlightImgView();
    const Point from = uitest::screenPointOf(bar);
    // A distance, not a position: how far the bar must move for its middle to meet that of button
    // 2.
    const double target = row->sortBtnArray()[2]->frame().midX() - bar->center().x;
    uitest::drag(from, Point(target, 0), 10);
    EXPECT_EQ(row->getCurrBtnIndex(), 2);
    // One report, from 0 to 2, although the bar passes button 1 on the way.
    EXPECT_EQ(recorder.selected, (std::vector<std::pair<int, int>>{{2, 0}}));
    time.advance(1);
    EXPECT_EQ(bar->frame().x(), std::trunc(row->sortBtnArray()[2]->frame().x() - 20));
}

TEST_F(FilterPanelTest, PanelsRenderedOffscreen)
{
    // Hides the fixture's recording page by name; the panels still report to that one.
    auto* page = new View(Rect(0, 0, 1024, 230));
    page->setBackgroundColor(Qt::white);
    window->addSubview(page);
    // Both panels move to one white view, so a single picture holds them: 56 and 168 points make
    // 224 of its 230.
    head->removeFromSuperview();
    body->removeFromSuperview();
    page->addSubview(head);
    page->addSubview(body);
    uitest::tap(recommended()->sortBtnArray()[2]);  // the highlight bar and the body row it chose
    time.advance(1);
    EXPECT_TRUE(uitest::renderToPng(page, "/tmp/views-filter-recommended.png", 1));
    // A body tap takes away the recommended highlight, so the second picture shows the panels
    // without it.
    uitest::tap(bodyButton(1, 2));
    uitest::tap(bodyButton(2, 1));
    time.advance(1);
    EXPECT_TRUE(uitest::renderToPng(page, "/tmp/views-filter-panel.png", 1));
}

// The chosen segment of an order row (最新/最热 on a channel page, the rank
// page's periods) is marked as the recommended row marks its chosen title:
// a white pill on the row's grey track, with no separator line beside it;
// the others show the track. The head panel is written to
// /tmp/views-order-row-<chosen>.png for each choice.
TEST_F(FilterPanelTest, TheChosenOrderSegmentIsAWhitePillOnTheGreyTrack)
{
    const QColor pill(255, 255, 255), track(225, 225, 225);
    // The colour inside a button's segment, clear of its title.
    const auto segmentColour = [](categorySortView* row, int i) {
        const Rect b = row->sortBtnArray()[size_t(i)]->frame();
        return row->snapshot().pixelColor(int(b.x() + 18), int(b.midY()));
    };
    // The colours of the columns on either side of the pill on button `i`
    // (the last of the segment before it and its own last), within the run.
    const auto besidePill = [](categorySortView* row, int i) {
        const QImage shot = row->snapshot();
        const Rect b = row->sortBtnArray()[size_t(i)]->frame();
        std::vector<QColor> sides;
        if (i > 0)
            sides.push_back(shot.pixelColor(int(b.x()) - 1, int(b.midY())));
        // An end button has a neighbour on one side only. In a row of two, choosing either button
        // gives the same column, 87, seen once from the right and once from the left.
        if (i + 1 < int(row->sortBtnArray().size()))
            sides.push_back(shot.pixelColor(int(b.maxX()) - 1, int(b.midY())));
        return sides;
    };
    auto* page = new View(Rect(0, 0, 1024, 56));
    page->setBackgroundColor(QColor(238, 238, 238));
    window->addSubview(page);
    head->removeFromSuperview();
    page->addSubview(head);
    uitest::tap(recommended()->sortBtnArray()[1]);
    categorySortView* order = head->arrCategoryView()[0];
    for (const int chosen : {1, 0}) {
        SCOPED_TRACE(chosen);
        ASSERT_TRUE(uitest::tap(order->sortBtnArray()[size_t(chosen)]));
        time.advance(1);
        EXPECT_EQ(order->getCurrBtnIndex(), chosen);
        for (int i = 0; i < 2; ++i)
            EXPECT_EQ(segmentColour(order, i), i == chosen ? pill : track) << i;
        for (const QColor& side : besidePill(order, chosen))
            EXPECT_EQ(side, track);
        EXPECT_TRUE(uitest::renderToPng(page, QStringLiteral("/tmp/views-order-row-%1.png").arg(chosen), 1));
    }
    // The rank page's row of four periods.
    auto* rank = new categorySortView(Rect(0, 0, 436, 39));
    rank->setViewType(3);
    rank->setSortTitles(QStringList{"每日排行", "每周排行", "每月排行", "总排行"});
    window->addSubview(rank);
    // The order matters: the loop must end with 1 chosen, since the check after it looks at column
    // 326, between segments 2 and 3, and both must be unchosen for the separator to show.
    for (const int chosen : {3, 1}) {
        SCOPED_TRACE(chosen);
        ASSERT_TRUE(uitest::tap(rank->sortBtnArray()[size_t(chosen)]));
        for (int i = 0; i < 4; ++i)
            EXPECT_EQ(segmentColour(rank, i), i == chosen ? pill : track) << i;
        for (const QColor& side : besidePill(rank, chosen))
            EXPECT_EQ(side, track);
    }
    // Between two segments not chosen the separator stays.
    EXPECT_NE(besidePill(rank, 3).front(), track);
    EXPECT_TRUE(uitest::renderToPng(rank, "/tmp/views-order-row-rank.png", 1));
}
