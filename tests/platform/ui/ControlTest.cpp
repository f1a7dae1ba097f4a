#include "UiTestSupport.h"

#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/PageControl.h"
#include "platform/ui/ProgressView.h"
#include "platform/ui/Testing.h"

#include <QStringList>

#include <optional>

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

// A button that takes no tap looks so: its title, image and background
// fade to half unless it has its own for the disabled state or is told not
// to adjust; enabled again, it looks as before.
TEST_F(ControlTest, ADisabledButtonLooksDisabled)
{
    struct Case {
        const char* name;
        bool ownDisabledColour;
        bool adjusts;
        double titleAlpha;
        double imageAlpha;
    };
    const Case cases[] = {
        {"plain", false, true, 0.5, 0.5},
        {"own disabled colour", true, true, 1.0, 0.5},
        {"not adjusting", false, false, 1.0, 1.0},
    };
    QImage pixels(20, 10, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Button button(Rect(0, 0, 200, 44));
        button.setTitle("爱情");
        button.setTitleColor(Qt::black);
        button.setImage(Image(pixels));
        if (c.ownDisabledColour)
            button.setTitleColor(Qt::black, ControlStateDisabled);
        button.setAdjustsImageWhenDisabled(c.adjusts);
        button.setEnabled(false);
        EXPECT_NEAR(button.titleLabel()->textColor().alphaF(), c.titleAlpha, 0.01);
        EXPECT_EQ(button.titleLabel()->textColor().rgb(), QColor(Qt::black).rgb());
        EXPECT_EQ(button.imageView()->alpha(), c.imageAlpha);
        button.setEnabled(true);
        EXPECT_EQ(button.titleLabel()->textColor(), QColor(Qt::black));
        EXPECT_EQ(button.imageView()->alpha(), 1.0);
    }

    // On the screen: the disabled title is drawn lighter than the enabled one.
    auto* button = new Button(Rect(0, 0, 200, 44));
    button->setBackgroundColor(Qt::white);
    button->setTitle("爱情");
    button->setTitleColor(Qt::black);
    window->addSubview(button);
    const auto darkest = [&] {
        const QImage shot = window->snapshot(1).convertToFormat(QImage::Format_ARGB32);
        int gray = 255;
        for (int y = 0; y < 44; ++y)
            for (int x = 0; x < 200; ++x)
                gray = std::min(gray, qGray(shot.pixel(x, y)));
        return gray;
    };
    const int live = darkest();
    button->setEnabled(false);
    const int dimmed = darkest();
    EXPECT_LT(live, 40);
    EXPECT_GT(dimmed, live + 50);
}

namespace {
// The middle of the pixels of `colour` that the window shows outside the
// view's frame: where a person sees that part of the view drawn.
std::optional<Point> middleOfColourOutside(Window* window, const View* view, QColor colour)
{
    const QImage shot = window->snapshot(1).convertToFormat(QImage::Format_ARGB32);
    const Rect frame = view->frame();
    double sx = 0, sy = 0;
    int n = 0;
    for (int y = 0; y < shot.height(); ++y)
        for (int x = 0; x < shot.width(); ++x)
            if (QColor(shot.pixel(x, y)) == colour && !frame.contains(Point(x + 0.5, y + 0.5))) {
                sx += x + 0.5;
                sy += y + 0.5;
                ++n;
            }
    if (n < 10)
        return std::nullopt;
    return Point(sx / n, sy / n);
}
} // namespace

// A button whose title or image is drawn past its frame takes a tap where
// that part shows; a sibling drawn above it there still comes first, and a
// button that clips what it draws takes only its frame.
TEST_F(ControlTest, AButtonTakesATapWhereItsTitleOrImageShowsOutsideItsFrame)
{
    QImage pixels(35, 30, QImage::Format_ARGB32);
    pixels.fill(Qt::blue);
    struct Case {
        const char* name;
        EdgeInsets imageInsets;
        QColor outside; // the colour of the part drawn outside the frame
    };
    const Case cases[] = {
        // An image as wide as the frame pushes the title out beside it.
        {"title beside a full image", EdgeInsets(), Qt::red},
        // Image insets move the image past the frame's left edge.
        {"image moved out", EdgeInsets(0, -80, 0, 80), Qt::blue},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QStringList log;
        Fixture f = makeButtonOverView(window.get(), &log);
        f.button->setFrame(Rect(150, 150, 35, 30));
        f.button->setImage(Image(pixels));
        f.button->setTitle(QStringLiteral("Cancel"));
        f.button->setTitleColor(Qt::red);
        f.button->setTitleShadowColor(QColor());
        f.button->setImageEdgeInsets(c.imageInsets);
        f.button->addTarget(nullptr, [&](Control*, const Event*) { log << "button"; }, ControlEventTouchUpInside);
        const std::optional<Point> shown = middleOfColourOutside(window.get(), f.button, c.outside);
        ASSERT_TRUE(shown);
        uitest::tapAt(*shown);
        EXPECT_EQ(log, QStringList({"button"}));

        // A sibling above the button over that part takes the tap there.
        log.clear();
        auto* above = new Button(Rect(shown->x - 5, shown->y - 5, 10, 10));
        above->addTarget(nullptr, [&](Control*, const Event*) { log << "above"; }, ControlEventTouchUpInside);
        window->addSubview(above);
        uitest::tapAt(*shown);
        EXPECT_EQ(log, QStringList({"above"}));
        delete above;

        // Clipped to its frame, the part is not drawn there and the tap goes below.
        log.clear();
        f.button->setClipsToBounds(true);
        EXPECT_FALSE(middleOfColourOutside(window.get(), f.button, c.outside));
        uitest::tapAt(*shown);
        EXPECT_EQ(log, QStringList({"below"}));
        delete f.button;
        delete f.under;
    }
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
