#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Testing.h"

#include <QStringList>

using namespace platform::ui;

using ControlTest = UiTest;

namespace {
// A page object that receives a button's actions.
class TargetPage : public QObject {
public:
    void tapped() { log << "tapped"; }
    void tappedBy(Button* b) { log << "tappedBy:" + b->currentTitle(); }
    QStringList log;
};

struct Fixture {
    View* under = nullptr;
    Button* button = nullptr;
};

Fixture makeButtonOverView(Window* window, QStringList* log)
{
    Fixture f;
    // A control below the button catches what the button lets through.
    auto* below = new Button(Rect(0, 0, 400, 400));
    below->addTarget(nullptr, [log](Control*, const Event*) { *log << "below"; }, ControlEventTouchUpInside);
    window->addSubview(below);
    f.under = below;
    f.button = new Button(Rect(100, 100, 120, 44));
    f.button->setTitle("OK");
    window->addSubview(f.button);
    return f;
}
} // namespace

TEST_F(ControlTest, ButtonSendsTouchDownAndUpInsideToItsTargets)
{
    QStringList log;
    Fixture f = makeButtonOverView(window.get(), &log);
    TargetPage page;
    f.button->addTarget(&page, &TargetPage::tapped, ControlEventTouchUpInside);
    f.button->addTarget(&page, &TargetPage::tappedBy, ControlEventTouchUpInside);
    f.button->addTarget(nullptr, [&](Control* sender, const Event* e) {
        log << "down";
        EXPECT_EQ(sender, f.button);
        ASSERT_NE(e, nullptr);
        EXPECT_EQ(e->allTouches().count(), 1);
        EXPECT_TRUE(sender->isHighlighted());
    }, ControlEventTouchDown);

    ASSERT_TRUE(uitest::tap(f.button));
    EXPECT_EQ(page.log, QStringList({"tapped", "tappedBy:OK"}));
    EXPECT_EQ(log, QStringList({"down"}));
    EXPECT_FALSE(f.button->isHighlighted());
}

TEST_F(ControlTest, HiddenNonInteractiveOrDisabledButtonsGetNoTouch)
{
    QStringList log;
    Fixture f = makeButtonOverView(window.get(), &log);
    f.button->addTarget(nullptr, [&](Control*, const Event*) { log << "button"; }, ControlEventTouchUpInside);
    const Point at = uitest::screenPointOf(f.button);

    f.button->setHidden(true);
    uitest::tapAt(at);
    f.button->setHidden(false);
    f.button->setUserInteractionEnabled(false);
    uitest::tapAt(at);
    f.button->setUserInteractionEnabled(true);
    f.button->setAlpha(0);
    uitest::tapAt(at);
    f.button->setAlpha(1);
    // Hidden, non-interactive and transparent buttons let the touch through to the view below.
    EXPECT_EQ(log, QStringList({"below", "below", "below"}));

    // A disabled button takes the touch but does nothing with it.
    log.clear();
    f.button->setEnabled(false);
    uitest::tapAt(at);
    EXPECT_TRUE(log.isEmpty());
    f.button->setEnabled(true);
    uitest::tapAt(at);
    EXPECT_EQ(log, QStringList({"button"}));
}

TEST_F(ControlTest, ReleasingFarOutsideFiresTheOutsideActionAndDragsReportEnterAndExit)
{
    QStringList log;
    Fixture f = makeButtonOverView(window.get(), &log);
    auto record = [&](const char* name) {
        return [&log, name](Control*, const Event*) { log << name; };
    };
    f.button->addTarget(nullptr, record("inside"), ControlEventTouchUpInside);
    f.button->addTarget(nullptr, record("outside"), ControlEventTouchUpOutside);
    f.button->addTarget(nullptr, record("exit"), ControlEventTouchDragExit);
    f.button->addTarget(nullptr, record("enter"), ControlEventTouchDragEnter);

    const Point start = uitest::screenPointOf(f.button);
    uitest::pressAt(start);
    uitest::moveTo(Point(start.x + 300, start.y));
    EXPECT_FALSE(f.button->isHighlighted());
    uitest::moveTo(Point(start.x + 10, start.y));
    EXPECT_TRUE(f.button->isHighlighted());
    uitest::moveTo(Point(start.x + 300, start.y + 200));
    uitest::releaseAt(Point(start.x + 300, start.y + 200));
    EXPECT_EQ(log, QStringList({"exit", "enter", "exit", "outside"}));

    // Just outside the bounds still counts as inside, as on the tablet.
    log.clear();
    uitest::pressAt(start);
    uitest::releaseAt(Point(start.x + 80, start.y));
    EXPECT_EQ(log, QStringList({"inside"}));
}

TEST_F(ControlTest, ActionsOfATargetThatIsGoneAreSkippedAndRemovedTargetsStop)
{
    auto* button = new Button(Rect(0, 0, 50, 50));
    window->addSubview(button);
    int calls = 0;
    auto page = std::make_unique<TargetPage>();
    button->addTarget(page.get(), [&](Control*, const Event*) { ++calls; }, ControlEventTouchUpInside);
    uitest::tap(button);
    page.reset();
    uitest::tap(button);
    EXPECT_EQ(calls, 1);

    TargetPage other;
    button->addTarget(&other, &TargetPage::tapped, ControlEventTouchUpInside | ControlEventTouchDown);
    button->removeTarget(&other, ControlEventTouchUpInside);
    EXPECT_TRUE(button->hasActionsForControlEvents(ControlEventTouchDown));
    EXPECT_FALSE(button->hasActionsForControlEvents(ControlEventTouchUpInside));
    button->sendActionsForControlEvents(ControlEventTouchDown);
    EXPECT_EQ(other.log, QStringList({"tapped"}));
}

TEST_F(ControlTest, ButtonStatesFallBackToTheNormalValues)
{
    Button button(Rect(0, 0, 200, 44));
    button.setTitle("play");
    button.setTitle("pause", ControlStateSelected);
    button.setTitleColor(Qt::red, ControlStateHighlighted);
    EXPECT_EQ(button.currentTitle(), "play");
    button.setSelected(true);
    EXPECT_EQ(button.currentTitle(), "pause");
    button.setHighlighted(true);
    EXPECT_EQ(button.currentTitle(), "pause");  // selected and highlighted: the selected title
    EXPECT_EQ(button.currentTitleColor(), QColor(Qt::white));
    button.setSelected(false);
    EXPECT_EQ(button.currentTitle(), "play");
    EXPECT_EQ(button.currentTitleColor(), QColor(Qt::red));
    button.setHighlighted(false);
    EXPECT_EQ(button.titleLabel()->text(), "play");
    EXPECT_EQ(button.titleLabel()->textColor(), QColor(Qt::white));

    // Title and image sit side by side, centred, moved by their insets.
    QImage pixels(20, 10, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    button.setImage(Image(pixels));
    button.setTitle(QString());
    button.layoutIfNeeded();
    EXPECT_EQ(button.imageView()->frame(), Rect(90, 17, 20, 10));
    button.setImageEdgeInsets(EdgeInsets(0, 10, 0, -10));
    button.layoutIfNeeded();
    EXPECT_EQ(button.imageView()->frame(), Rect(100, 17, 20, 10));
}

TEST_F(ControlTest, APageControlMovesOnePageTowardsTheTappedSide)
{
    auto* dots = new PageControl(Rect(0, 0, 200, 36));
    dots->setNumberOfPages(5);
    dots->setCurrentPage(2);
    window->addSubview(dots);
    std::vector<int> pages;
    dots->addTarget(nullptr, [&](Control* c, const Event*) { pages.push_back(static_cast<PageControl*>(c)->currentPage()); },
                    ControlEventValueChanged);
    uitest::tap(dots, Point(190, 18));
    uitest::tap(dots, Point(190, 18));
    uitest::tap(dots, Point(190, 18));  // already at the last page: nothing
    uitest::tap(dots, Point(5, 18));
    EXPECT_EQ(pages, (std::vector<int>{3, 4, 3}));
    EXPECT_EQ(dots->sizeForNumberOfPages(5).width, 5 * 7 + 4 * 10);

    dots->setDefersCurrentPageDisplay(true);
    uitest::tap(dots, Point(5, 18));
    EXPECT_EQ(dots->currentPage(), 2);
    EXPECT_EQ(dots->displayedPage(), 3);
    dots->updateCurrentPageDisplay();
    EXPECT_EQ(dots->displayedPage(), 2);

    dots->setHidesForSinglePage(true);
    dots->setNumberOfPages(1);
    EXPECT_TRUE(dots->isHidden());
}

TEST_F(ControlTest, AProgressBarFillsItsShareOfTheTrack)
{
    ProgressView bar(Rect(0, 0, 200, 10));
    bar.setProgressTintColor(Qt::blue);
    bar.setTrackTintColor(Qt::gray);
    bar.setProgress(0.25);
    QImage shot = bar.snapshot();
    EXPECT_EQ(shot.pixelColor(40, 5), QColor(Qt::blue));
    EXPECT_EQ(shot.pixelColor(60, 5), QColor(Qt::gray));
    bar.setProgress(7);  // kept within 0 to 1
    EXPECT_EQ(bar.progress(), 1);
    bar.setProgress(-1);
    EXPECT_EQ(bar.progress(), 0);
    shot = bar.snapshot();
    EXPECT_EQ(shot.pixelColor(100, 5), QColor(Qt::gray));
}
