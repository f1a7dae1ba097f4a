// The sort tab bar, the button group and the network tips.
#include "ViewTestSupport.h"

#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/View/WebPageNetworkTip.h"
#include "Class/View/CustomView/buttonGroupView.h"
#include "Class/View/OtherViews/VideoSortsView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "support/ScrollPulls.h"

using namespace platform::ui;

namespace {
// The tests work out expected tab positions from this: the title's width in Arial 16 plus 25
// points. The bar's own font and padding must agree with it, or the position, content width and
// scroll checks all fail together.
double tabWidth(const QString& t)
{
    return textSize(t, fonts::fontWithName("Arial", 16), Size(1000, 1000)).width + 25;
}

// Keeps each call as {new index, old index} in the order received, so one comparison checks the
// values, the order and the number of calls.
struct SortRecorder : VideoSortsViewDelegate {
    std::vector<std::pair<int, int>> clicks;
    void videoSortButtonClicked(VideoSortsView*, int i, int old) override { clicks.push_back({i, old}); }
};

// The two callbacks are recorded apart because they differ for a tap on the button already
// selected: it is reported as clicked but not for the log.
struct GroupRecorder : IButtonGroupViewDelegate {
    std::vector<std::pair<int, int>> logged;
    std::vector<std::pair<int, int>> clicked;
    void buttonGroupViewClickedForLog(buttonGroupView*, int i, int old) override { logged.push_back({i, old}); }
    void buttonGroupViewClicked(buttonGroupView*, int i, int old) override { clicked.push_back({i, old}); }
};
} // namespace

class SortBarTest : public UiTest {
protected:
    // The delegate is set before the titles, so a click reported while the tabs are being built
    // would land in the recorder and upset the exact lists compared later. The arrow setting also
    // precedes the titles, so it is in place when the tabs are laid out.
    VideoSortsView* make(double width, bool icons = true)
    {
        auto* bar = new VideoSortsView(Rect(10, 100, width, 40));
        bar->setShowScrollableIcon(icons);
        window->addSubview(bar);
        bar->setDelegate(&recorder);
        bar->setTitles(titles);
        return bar;
    }
    const QStringList titles{"最新", "最多播放", "评分最高的"};
    SortRecorder recorder;
};

TEST_F(SortBarTest, TabsFitWithoutScrollingOrArrows)
{
    VideoSortsView* bar = make(400);
    double x = 0;
    for (int i = 0; i < 3; ++i) {
        Button* tab = bar->arrayBtns()[size_t(i)];
        // Tags count from 1 while getIndex() and the delegate count from 0: the last tab has tag 3
        // and is reported as 2.
        EXPECT_EQ(tab->tag(), i + 1);
        EXPECT_EQ(tab->superview(), bar->scrollView());
        EXPECT_DOUBLE_EQ(tab->frame().x(), x);
        EXPECT_DOUBLE_EQ(tab->frame().width(), tabWidth(titles[i]));
        x += tab->frame().width();
    }
    EXPECT_FALSE(bar->scrollView()->isScrollEnabled());
    // Arrows are allowed here, yet none is created while the tabs fit. Code that uses these
    // pointers must expect null, not just a hidden view.
    EXPECT_EQ(bar->scrollableIconLeft(), nullptr);
    EXPECT_EQ(bar->scrollableIconRight(), nullptr);
    EXPECT_EQ(bar->getIndex(), 0u);
    EXPECT_TRUE(bar->arrayBtns()[0]->isSelected());
    EXPECT_EQ(bar->arrayBtns()[0]->backgroundImageForState(ControlStateNormal).isNull(), false);

    uitest::tap(bar->arrayBtns()[2]);
    EXPECT_EQ(bar->getIndex(), 2u);
    // The background image marks the selected tab, so it must leave the old tab when the selection
    // moves.
    EXPECT_TRUE(bar->arrayBtns()[0]->backgroundImageForState(ControlStateNormal).isNull());
    // A second tap on the selected tab is still reported, with both indexes equal: {2, 2}.
    uitest::tap(bar->arrayBtns()[2]);
    EXPECT_EQ(recorder.clicks, (std::vector<std::pair<int, int>>{{2, 0}, {2, 2}}));
    // With three tabs, 7 is out of range. The call must do no harm, and the valid index set after
    // it must hold.
    bar->setIndex(7);
    bar->setIndex(2);
    EXPECT_EQ(bar->getIndex(), 2u);
}

TEST_F(SortBarTest, NarrowBarScrollsWithArrows)
{
    const double content = tabWidth(titles[0]) + tabWidth(titles[1]) + tabWidth(titles[2]);
    // Sizing the bar 60 points short of its measured content forces scrolling whatever widths the
    // font gives on this machine.
    VideoSortsView* bar = make(content - 60);
    EXPECT_TRUE(bar->scrollView()->isScrollEnabled());
    EXPECT_DOUBLE_EQ(bar->scrollView()->contentSize().width, content);
    ASSERT_NE(bar->scrollableIconRight(), nullptr);
    EXPECT_FALSE(bar->scrollableIconRight()->isHidden());
    const double arrow = bar->scrollableIconRight()->frame().width();
    // The right arrow takes its own width plus 10 points from the scroll view. For an arrow of
    // width w the visible part is content - 70 - w, so the farthest offset is 70 + w.
    EXPECT_DOUBLE_EQ(bar->scrollView()->frame().width(), content - 60 - (arrow + 10));
    // Scrolled to the far right: the right arrow hides, the left one shows and
    // the scroll view moves right once.
    bar->scrollView()->setContentOffset(Point(content - bar->scrollView()->frame().width(), 0));
    // Called directly so that the arrows are worked out for the offset just set, without a
    // gesture.
    bar->showScrollableIconIfNeed(bar->scrollView());
    EXPECT_TRUE(bar->scrollableIconRight()->isHidden());
    ASSERT_NE(bar->scrollableIconLeft(), nullptr);
    EXPECT_FALSE(bar->scrollableIconLeft()->isHidden());
    EXPECT_DOUBLE_EQ(bar->scrollView()->frame().x(), bar->scrollableIconLeft()->frame().width() + 10);
}

namespace {
using testing_support::PullWay;

// SortBarTest already brings in the GoogleTest base class, so only the parameter interface is
// added; TestWithParam would bring in that base a second time.
class SortBarWaysTest : public SortBarTest, public ::testing::WithParamInterface<PullWay> {};
} // namespace

// Pulled past its right end the bar rests at the end it had and shows the
// left arrow (which narrows it, so the right one shows on: more lies that
// way now); pulled past its left end it rests at its start with the right
// arrow alone. The same for a finger, a wheel's burst and a touchpad.
TEST_P(SortBarWaysTest, EveryWayPastAnEndRestsThereWithItsArrows)
{
    const double content = tabWidth(titles[0]) + tabWidth(titles[1]) + tabWidth(titles[2]);
    VideoSortsView* bar = make(content - 60);
    ScrollView* tabs = bar->scrollView();
    // Read before the pull, because the left arrow then narrows the scroll view and so raises its
    // maximum offset. The bar must rest at the end it had before that.
    const Point end = tabs->maximumContentOffset();
    testing_support::pullScrollView(tabs, GetParam(), Point(150, 0));
    // Gives the spring back from the end time to finish; the next check makes sure that the offset
    // is not read in mid-movement.
    time.advance(1);
    EXPECT_FALSE(tabs->isDragging() || tabs->isDecelerating());
    EXPECT_EQ(tabs->contentOffset(), end);
    ASSERT_TRUE(bar->scrollableIconLeft() && bar->scrollableIconRight());
    EXPECT_FALSE(bar->scrollableIconLeft()->isHidden());
    EXPECT_FALSE(bar->scrollableIconRight()->isHidden());

    testing_support::pullScrollView(tabs, GetParam(), Point(-150, 0));
    time.advance(1);
    EXPECT_FALSE(tabs->isDragging() || tabs->isDecelerating());
    EXPECT_EQ(tabs->contentOffset(), Point());
    // Once created, the left arrow is hidden at the start of the bar and not removed, so here it
    // is a hidden view where a bar that fits has null.
    EXPECT_TRUE(bar->scrollableIconLeft()->isHidden());
    EXPECT_FALSE(bar->scrollableIconRight()->isHidden());
}

// Runs the test once for each value from pullWays(). GoogleTest uses wayName for the end of each
// test's name, so its results must be unique and valid in a test name.
INSTANTIATE_TEST_SUITE_P(Ways, SortBarWaysTest, testing_support::pullWays(), testing_support::wayName);

TEST_F(SortBarTest, WithoutArrowsTabsStart12PointsLeftAndRetitlingKeepsWidths)
{
    const double content = tabWidth(titles[0]) + tabWidth(titles[1]) + tabWidth(titles[2]);
    VideoSortsView* bar = make(content - 60, false);
    EXPECT_EQ(bar->arrayBtns()[0]->frame().x(), -12);
    EXPECT_EQ(bar->scrollableIconRight(), nullptr);
    const double width0 = bar->arrayBtns()[0]->frame().width();
    bar->setTitles({"一个更长的标题", "二"});
    EXPECT_EQ(bar->arrayBtns().size(), 2u);
    EXPECT_EQ(bar->arrayBtns()[0]->currentTitle(), QStringLiteral("一个更长的标题"));
    // New titles reuse the old width: the first tab was laid out for a two-character title and
    // keeps that width for one of seven characters.
    EXPECT_EQ(bar->arrayBtns()[0]->frame().width(), width0);
}

class ButtonGroupTest : public UiTest {
protected:
    // The delegate is set after the titles, so the recorder starts empty whatever setting them
    // does. Both kinds of bar come back as the base type, which lets the same checks run on
    // either.
    buttonGroupView* make(bool midPage = false, int titles = 5)
    {
        buttonGroupView* bar = midPage ? new ButtonGroupViewForMidPage(Rect(50, 100, 500, 36))
                                       : new buttonGroupView(Rect(50, 100, 500, 36));
        QStringList list;
        for (int i = 0; i < titles; ++i)
            list << QStringLiteral("第%1集").arg(i + 1);
        bar->setButtonTitles(list);
        bar->setDelegate(&recorder);
        window->addSubview(bar);
        return bar;
    }
    GroupRecorder recorder;
};

TEST_F(ButtonGroupTest, ButtonsAndContentWidth)
{
    struct Case {
        bool midPage;
        int titles;
        double step;
        double content;  // 0: content size unchanged
        bool bounce;
    };
    // Buttons are 100 wide, so the steps leave gaps of 24 and 5 points. Five buttons need 4 * 124
    // + 100 = 596, or 4 * 105 + 100 = 520 on the middle page, both wider than the 500-point bar.
    // Four need 3 * 124 + 100 = 472, which fits, so the content size stays 0 and there is no
    // bounce.
    const Case cases[] = {{false, 5, 124, 596, true}, {true, 5, 105, 520, true}, {false, 4, 124, 0, false}};
    for (const auto& c : cases) {
        buttonGroupView* bar = make(c.midPage, c.titles);
        for (int i = 0; i < c.titles; ++i)
            EXPECT_EQ(bar->btnArray()[size_t(i)]->frame(), Rect(c.step * i, 0, 100, 36));
        EXPECT_EQ(bar->scrollView()->contentSize().width, c.content);
        EXPECT_EQ(bar->scrollView()->alwaysBounceHorizontal(), c.bounce);
        ASSERT_NE(bar->highlighImageView(), nullptr);
        EXPECT_EQ(bar->highlighImageView()->frame(), Rect(0, 0, 100, 32));
    }
    buttonGroupView* bar = make();
    // Both results agree with 124 points a title plus 3: 3 * 124 + 3 = 375, and 3 for an empty
    // list. This is not the content width above, which has no gap after the last button.
    EXPECT_EQ(bar->calcuWidthOfBtnGroupView({"a", "b", "c"}), 375);
    EXPECT_EQ(bar->calcuWidthOfBtnGroupView({}), 3);
}

TEST_F(ButtonGroupTest, TapsReportAtOnceAndTheSelectedOneOnlyAsClicked)
{
    buttonGroupView* bar = make();
    uitest::tap(bar->btnArray()[0]);
    EXPECT_TRUE(recorder.logged.empty());
    EXPECT_EQ(recorder.clicked, (std::vector<std::pair<int, int>>{{0, 0}}));
    uitest::tap(bar->btnArray()[3]);
    EXPECT_EQ(recorder.logged, (std::vector<std::pair<int, int>>{{3, 0}}));
    EXPECT_EQ(recorder.clicked.back(), std::make_pair(3, 0));
    EXPECT_EQ(bar->getCurrBtnIndex(), 3);
    // The callbacks were checked with no time passed; the highlight is given a second to reach the
    // button.
    time.advance(1);
    EXPECT_EQ(bar->highlighImageView()->frame().x(), bar->btnArray()[3]->frame().x());
}

TEST_F(ButtonGroupTest, DraggedHighlightSelectsTheNearerButtonAfterADelay)
{
    buttonGroupView* bar = make(false, 4);
    ImageView* highlight = bar->highlighImageView();
    // From the highlight on button 0 to just past the middle between buttons 1 and 2.
    const Point from = uitest::screenPointOf(highlight, Point(50, 16));
    // The centres of buttons 1 and 2 are at 174 and 298, so the halfway point is 236. The
    // highlight's centre goes from 50 to 240, which leaves it 66 points from button 1 and 58 from
    // button 2.
    uitest::pressAt(from);
    for (int i = 1; i <= 10; ++i)
        uitest::moveTo(Point(from.x + 19.0 * i, from.y));  // 190 points: centre at 240, nearer 248
    uitest::releaseAt(Point(from.x + 190, from.y));
    EXPECT_TRUE(recorder.clicked.empty());
    // The two steps bracket the delay: nothing is chosen 0.05 seconds after the release, and the
    // choice has been made by 0.11.
    time.advance(0.05);
    EXPECT_TRUE(recorder.clicked.empty());
    time.advance(0.06);
    EXPECT_EQ(recorder.logged, (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_EQ(recorder.clicked, (std::vector<std::pair<int, int>>{{2, 0}}));
    EXPECT_EQ(highlight->frame().x(), bar->btnArray()[2]->frame().x());

    // A drag that starts off the highlight (between two buttons) does not
    // move it; the highlighted button is chosen again.
    const double before = highlight->frame().x();
    // Button 0 ends at 100 and button 1 starts at 124, so 112 lies in the gap, far from the
    // highlight at 248.
    viewtest::stroke(bar, Point(112, 18), {Point(90, 18), Point(60, 18)});
    EXPECT_EQ(highlight->frame().x(), before);
    time.advance(0.2);
    EXPECT_EQ(recorder.clicked.back(), std::make_pair(2, 2));
    // Choosing the same button again adds a click of {2, 2} but no log entry, just as a tap on the
    // selected button does.
    EXPECT_EQ(recorder.logged.size(), 1u);
}

class NetworkTipTest : public UiTest {};

TEST_F(NetworkTipTest, ConnectionFailureTextOrTheDefault)
{
    // A null string and an empty one are different values in Qt; both must give the default text.
    const std::pair<QString, QString> cases[] = {
        {QString(), QStringLiteral("网络不给力啊")}, {"", QStringLiteral("网络不给力啊")}, {"服务器忙", "服务器忙"}};
    for (const auto& [given, shown] : cases) {
        CustomNetWorkErrTipView tip(Rect(0, 0, 300, 160), CustomNetWorkErrTipView::ConnectionFailureTip, given);
        std::vector<Label*> labels = findSubviewsOfType<Label>(&tip);
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0]->text(), shown);
        EXPECT_EQ(labels[0]->frame(), Rect(0, 110, 300, 22));
        EXPECT_EQ(labels[0]->textColor(), QColor(Qt::white));
        EXPECT_EQ(tip.subviews().front()->frame(), Rect(0, 0, 300, 160));  // the stretched background
    }
    // This kind of tip builds no subviews, even when it is given a text.
    CustomNetWorkErrTipView data(Rect(0, 0, 300, 160), CustomNetWorkErrTipView::DataErrorTip, "x");
    EXPECT_TRUE(data.subviews().empty());
}

TEST_F(NetworkTipTest, OfflineTipButtonsCallTheDelegateWhenItAnswers)
{
    struct Page : CustomNetWorkErrTipViewDelegate {
        int offline = 0;
        int retry = 0;
        bool answersRetry = true;
        void offlineButtonClicked() override { ++offline; }
        void reTryButtonClicked() override { ++retry; }
        // Stands for a delegate that leaves a method out: the tip must ask here before it calls.
        // Clearing answersRetry turns off the retry call alone.
        bool answers(Operation op) const override { return op != Operation::ReTryButtonClicked || answersRetry; }
    } page;
    auto* tip = new CustomNetWorkErrTipView(Rect(0, 0, 464, 500), CustomNetWorkErrTipView::OfflineTip, QString());
    window->addSubview(tip);
    tip->setDelegate(&page);
    EXPECT_TRUE(findSubviewsOfType<ImageView>(tip).size() == 1u);  // the icon; no background
    Button* offline = uitest::findButtonWithTitle(QStringLiteral("离线缓存"));
    Button* retry = uitest::findButtonWithTitle(QStringLiteral("重新再试"));
    ASSERT_NE(offline, nullptr);
    ASSERT_NE(retry, nullptr);
    // Side by side, 32 points apart, about the middle of the tip (98 and
    // 248 in the lists' 460-point tip).
    EXPECT_EQ(offline->frame(), Rect(100, 316, 118, 48));
    // The pair is 118 + 32 + 118 = 268 wide. Exact centring in 464 points would start it at 98;
    // the buttons stand 2 points right of that, at 100 and 250.
    EXPECT_EQ(retry->frame(), Rect(250, 316, 118, 48));
    EXPECT_NE(uitest::findViewWithText(QStringLiteral("试试离线缓存,没网也能看视频")), nullptr);
    uitest::tap(offline);
    uitest::tap(retry);
    page.answersRetry = false;
    uitest::tap(retry);
    EXPECT_EQ(page.offline, 1);
    EXPECT_EQ(page.retry, 1);
}

// A web page's tip: the lists' tip on their light ground, centred in the
// page's place as it grows, with its retry alone, which runs the retry given.
TEST_F(NetworkTipTest, AWebPagesTipHasTheRetryAloneAndRunsIt)
{
    int retried = 0;
    // The maker is a temporary that is gone after this statement, so the view must carry the retry
    // itself. The retry holds a reference to the counter, which must outlive any tap.
    View* ground = WebPageNetworkTips().makeFailureTip(Rect(0, 0, 820, 636), [&] { ++retried; });
    ASSERT_NE(ground, nullptr);
    window->addSubview(ground);
    EXPECT_EQ(ground->backgroundColor(), QColor(238, 239, 241));
    const std::vector<CustomNetWorkErrTipView*> tips = findSubviewsOfType<CustomNetWorkErrTipView>(ground);
    ASSERT_EQ(tips.size(), 1u);
    EXPECT_EQ(tips[0]->center(), Point(410, 318));
    EXPECT_EQ(uitest::findButtonWithTitle(QStringLiteral("离线缓存")), nullptr);
    EXPECT_NE(uitest::findViewWithText(QStringLiteral("网络连接失败")), nullptr);
    Button* retry = uitest::findButtonWithTitle(QStringLiteral("重新再试"));
    ASSERT_NE(retry, nullptr);
    // Without the offline button the retry is centred: 171 + 59 = 230, half of a 460-point tip.
    EXPECT_EQ(retry->frame(), Rect(171, 276, 118, 48));
    uitest::tap(retry);
    EXPECT_EQ(retried, 1);
    // The tip must follow the new size at once, since no time is advanced before its centre is
    // checked.
    ground->setFrame(Rect(0, 0, 1024, 640));
    EXPECT_EQ(tips[0]->center(), Point(512, 320));
}

// Only the writing of the picture is asserted; its content is not compared, so the look of the
// views has to be judged by eye.
TEST_F(NetworkTipTest, BarsAndTipsRenderedOffscreen)
{
    auto* page = new View(Rect(0, 0, 1024, 300));
    page->setBackgroundColor(QColor(120, 120, 120));
    window->addSubview(page);
    auto* sorts = new VideoSortsView(Rect(10, 10, 300, 40));
    page->addSubview(sorts);
    sorts->setTitles({"最新", "最多播放", "评分最高", "最多评论"});
    auto* group = new buttonGroupView(Rect(10, 70, 500, 36));
    // Six buttons need 5 * 124 + 100 = 720 points, so the picture shows a group that runs past its
    // 500-point bar.
    group->setButtonTitles({"第1集", "第2集", "第3集", "第4集", "第5集", "第6集"});
    page->addSubview(group);
    auto* tip = new CustomNetWorkErrTipView(Rect(0, 0, 200, 140), CustomNetWorkErrTipView::ConnectionFailureTip, "");
    tip->setOrigin(Point(600, 20));
    page->addSubview(tip);
    // Lets animations started during the setup settle before the picture is taken.
    time.advance(1);
    EXPECT_TRUE(uitest::renderToPng(page, "/tmp/views-bars.png", 1));
}
