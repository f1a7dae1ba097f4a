// Toasts, the loading overlay and the spinner on real views, on virtual time.
#include "platform/ui/UiTestSupport.h"

#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/Utility/Classes/GrowlView/QVActivityIndicatorView.h"
#include "modules/Utility/Classes/GrowlView/QVLoadingView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Testing.h"
#include "support/LogCapture.h"
#include "support/ScreenPictures.h"

#include <QLoggingCategory>

#include <QPointer>

#include <cmath>

using namespace platform::ui;

class ToastTest : public UiTest {
protected:
    void TearDown() override
    {
        GrowlView::clearMessages();
        GrowlView::setUseMessageStack(false);
        UiTest::TearDown();
    }
    static bool visible(GrowlView* toast) { return toast && toast->superview() && toast->alpha() > 0; }
};

TEST_F(ToastTest, ANewToastReplacesTheShownOneWithoutItsCompletion)
{
    int firstCompletions = 0;
    QPointer<GrowlView> first = GrowlView::showMessage("第一条", true);
    first->setCompletion([&] { ++firstCompletions; });
    EXPECT_TRUE(visible(first));
    EXPECT_EQ(first->superview(), window.get());
    EXPECT_EQ(first->duration(), 1.2);
    EXPECT_TRUE(first->getSize().width >= 200);  // the minimum box width

    QPointer<GrowlView> second = GrowlView::showMessage("第二条", true);
    EXPECT_FALSE(first && first->superview());  // hidden at once
    EXPECT_EQ(firstCompletions, 0);
    EXPECT_EQ(GrowlView::growlViews(), std::vector<GrowlView*>{second.data()});
    EXPECT_NE(uitest::findViewWithText("第二条"), nullptr);
    EXPECT_EQ(uitest::findViewWithText("第一条"), nullptr);

    time.advance(1.3);
    EXPECT_FALSE(second && second->superview());  // gone after its duration
    time.advance(0.3);
    flushDeletes();
    EXPECT_TRUE(GrowlView::growlViews().empty());
    EXPECT_FALSE(second);
    EXPECT_FALSE(first);
}

TEST_F(ToastTest, WithTheMessageStackToastsShowOneAfterAnother)
{
    GrowlView::setUseMessageStack(true);
    QPointer<GrowlView> a = GrowlView::showMessage("一", true);
    QPointer<GrowlView> b = GrowlView::showMessage("二", true);
    QPointer<GrowlView> c = GrowlView::showMessage("三", true);
    EXPECT_EQ(GrowlView::growlViews().size(), 3u);
    EXPECT_TRUE(visible(a));
    EXPECT_FALSE(visible(b));
    time.advance(1.25);  // a hides after 1.2 s, its completion follows (not animated: at once)
    EXPECT_FALSE(a && a->superview());
    EXPECT_TRUE(visible(b));
    EXPECT_FALSE(visible(c));
    time.advance(1.25);
    EXPECT_TRUE(visible(c));
    time.advance(1.25);
    EXPECT_TRUE(GrowlView::growlViews().empty());

    // A waiting modal toast that is cleared before it shows leaves its host
    // too, instead of staying there invisible and taking every touch.
    QPointer<GrowlView> shown = GrowlView::showMessage("四", true);
    QPointer<GrowlView> waiting = GrowlView::showMessage("五", true);
    waiting->setModal(true);
    GrowlView::clearMessages();
    EXPECT_FALSE(waiting && waiting->superview());
    EXPECT_FALSE(shown && shown->superview());
}

// Each toast says in the log when it shows, not when it is queued: the
// witness for those who cannot tell it from a video playing under it.
TEST_F(ToastTest, EachToastLogsItsTextWhenItShows)
{
    QLoggingCategory::setFilterRules(QStringLiteral("nimb.utility.debug=true"));
    testing_support::LogCapture capture;
    const auto shownLines = [&] {
        QStringList out;
        for (const auto& line : capture.lines(QtDebugMsg, QStringLiteral("nimb.utility")))
            if (line.text.startsWith(QStringLiteral("toast shown: ")))
                out.append(line.text);
        return out;
    };
    GrowlView::setUseMessageStack(true);
    GrowlView::showMessage("甲", true);
    GrowlView::showMessage("乙", true);
    EXPECT_EQ(shownLines(), QStringList{QStringLiteral("toast shown: 甲")});
    time.advance(1.25);
    EXPECT_EQ(shownLines(), (QStringList{QStringLiteral("toast shown: 甲"), QStringLiteral("toast shown: 乙")}));
    QLoggingCategory::setFilterRules(QString());
}

// The same words told by several parts of a page at once show once, with
// or without the message stack; other words, or the same ones once the
// first toast has gone, show as usual.
TEST_F(ToastTest, TheSameMessageIsNotStackedAgain)
{
    QLoggingCategory::setFilterRules(QStringLiteral("nimb.utility.debug=true"));
    for (const bool stack : {false, true}) {
        SCOPED_TRACE(stack ? "with the message stack" : "without the message stack");
        testing_support::LogCapture capture;
        const auto shown = [&](const QString& text) {
            int count = 0;
            for (const auto& line : capture.lines(QtDebugMsg, QStringLiteral("nimb.utility")))
                count += line.text == QStringLiteral("toast shown: ") + text;
            return count;
        };
        GrowlView::setUseMessageStack(stack);
        const QString failure = QStringLiteral("网络不给力，获取收藏状态失败");
        QPointer<GrowlView> first = GrowlView::showMessage(failure, true);
        QPointer<GrowlView> again = GrowlView::showMessage(failure, true);
        QPointer<GrowlView> third = GrowlView::showMessage(failure, true);
        EXPECT_EQ(GrowlView::growlViews(), std::vector<GrowlView*>{first.data()});
        EXPECT_TRUE(visible(first));
        EXPECT_EQ(shown(failure), 1);
        flushDeletes();
        EXPECT_FALSE(again);
        EXPECT_FALSE(third);

        // The same message with other details is other words.
        QPointer<GrowlView> detailed = GrowlView::showMessage(failure, QStringLiteral("请稍后再试"), true);
        EXPECT_TRUE(detailed);
        EXPECT_EQ(GrowlView::growlViews().size(), stack ? 2u : 1u);

        // Once the toasts have gone, the words show again.
        time.advance(3);
        flushDeletes();
        ASSERT_TRUE(GrowlView::growlViews().empty());
        QPointer<GrowlView> later = GrowlView::showMessage(failure, true);
        EXPECT_TRUE(visible(later));
        EXPECT_EQ(shown(failure), 3); // the first, the one with details, and this one
        GrowlView::clearMessages();
        flushDeletes();
    }
    QLoggingCategory::setFilterRules(QString());
}

// A toast that belongs to a page goes with it, shown or waiting, when the
// page is covered by another, popped or freed, and the next toast shows; a
// toast of no page stays for its time. The page is the one on screen: a
// child that never appeared stands for the page around it, and so does a
// view inside the page.
TEST_F(ToastTest, AToastOfAPageGoesWithThePageAndTheNextOneShows)
{
    View::setAnimationsEnabled(false);
    auto* first = new ViewController();
    NavigationController nav(first);
    window->setRootViewController(&nav);
    ASSERT_TRUE(first->isVisible());
    GrowlView::setUseMessageStack(true);
    const auto toastOf = [](const QString& text, ViewController* page) {
        return QPointer<GrowlView>(GrowlView::showGrowlViewSetting([&](GrowlView* toast) {
            toast->setMessage(text);
            toast->setDuration(3);
            if (page)
                toast->setPage(page);
        }));
    };
    QLoggingCategory::setFilterRules(QStringLiteral("nimb.utility.debug=true"));
    testing_support::LogCapture capture;
    QPointer<GrowlView> shown = toastOf("本页的", first);
    QPointer<GrowlView> waiting = toastOf("本页等候的", first);
    QPointer<GrowlView> unowned = toastOf("不属哪一页的", nullptr);
    EXPECT_EQ(shown->page(), first);
    EXPECT_TRUE(visible(shown));

    // Covered by another page: both of the first page go, the other shows.
    auto* second = new ViewController();
    nav.pushViewController(second, false);
    ASSERT_FALSE(first->isVisible());
    EXPECT_FALSE(shown && shown->superview());
    EXPECT_EQ(GrowlView::growlViews(), std::vector<GrowlView*>{unowned.data()});
    EXPECT_TRUE(visible(unowned));
    flushDeletes();
    EXPECT_FALSE(shown);
    EXPECT_FALSE(waiting);
    int goneLines = 0;
    for (const auto& line : capture.lines(QtDebugMsg, QStringLiteral("nimb.utility")))
        goneLines += line.text.startsWith(QStringLiteral("toast gone with its page: 本页"));
    EXPECT_EQ(goneLines, 2) << "each toast that went with its page says so once";
    QLoggingCategory::setFilterRules(QString());
    time.advance(3.1);
    EXPECT_TRUE(GrowlView::growlViews().empty());

    // A child that never appeared, and a view of the page, stand for the
    // page on screen; popped (and freed), it takes its toast along.
    ViewController child;
    second->view()->addSubview(child.view());
    QPointer<GrowlView> ofChild = toastOf("子页的", &child);
    EXPECT_EQ(ofChild->page(), second);
    auto* inside = new View(Rect(0, 0, 10, 10));
    child.view()->addSubview(inside);
    QPointer<GrowlView> ofView = GrowlView::showGrowlViewSetting([&](GrowlView* toast) {
        toast->setMessage("视图的");
        toast->setPageOfView(inside);
    });
    EXPECT_EQ(ofView->page(), second);
    child.view()->removeFromSuperview();
    QPointer<ViewController> popped = second;
    nav.popViewControllerAnimated(false);
    EXPECT_TRUE(GrowlView::growlViews().empty());
    flushDeletes();
    EXPECT_FALSE(popped);
    EXPECT_FALSE(ofChild);
    EXPECT_FALSE(ofView);

    // A page freed while shown takes its toast along.
    auto* freed = new ViewController();
    nav.pushViewController(freed, false);
    QPointer<GrowlView> ofFreed = toastOf("将被释放页的", freed);
    ASSERT_TRUE(visible(ofFreed));
    nav.setViewControllers({first}, false);
    flushDeletes();
    EXPECT_TRUE(GrowlView::growlViews().empty());
    EXPECT_FALSE(ofFreed && ofFreed->superview());

    // The page that stays keeps its toast for its time.
    QPointer<GrowlView> staying = toastOf("留下的", first);
    time.advance(2.9);
    EXPECT_TRUE(visible(staying));
    time.advance(0.2);
    EXPECT_FALSE(staying && staying->superview());
    window->setRootViewController(nullptr);
    View::setAnimationsEnabled(true);
}

// A page's notice: its words alone, a little right of and above the middle,
// for 2 s, of the page it is given (the one on screen around it), or of no
// page; it goes with its page.
TEST_F(ToastTest, APageToastShowsRightOfAndAboveTheMiddleForTwoSecondsWithItsPage)
{
    View::setAnimationsEnabled(false);
    auto* first = new ViewController();
    NavigationController nav(first);
    window->setRootViewController(&nav);
    ViewController child;
    first->view()->addSubview(child.view());
    const struct {
        const char* text;
        ViewController* given;
        ViewController* page;
    } rows[] = {{"本页的", first, first}, {"子页的", &child, first}, {"不属哪一页的", nullptr, nullptr}};
    for (const auto& row : rows) {
        SCOPED_TRACE(row.text);
        QPointer<GrowlView> toast = GrowlView::showPageToast(QString::fromUtf8(row.text), row.given);
        ASSERT_TRUE(visible(toast));
        EXPECT_EQ(toast->message(), QString::fromUtf8(row.text));
        EXPECT_TRUE(toast->details().isEmpty());
        EXPECT_EQ(toast->offset(), Point(55, -100));
        EXPECT_EQ(toast->duration(), 2.0);
        EXPECT_EQ(toast->page(), row.page);
        time.advance(1.9);
        EXPECT_TRUE(visible(toast));
        time.advance(0.2);
        EXPECT_FALSE(toast && toast->superview());
    }
    QPointer<GrowlView> leaving = GrowlView::showPageToast(QStringLiteral("随页而去的"), first);
    nav.pushViewController(new ViewController(), false);
    EXPECT_FALSE(leaving && leaving->superview());
    window->setRootViewController(nullptr);
    View::setAnimationsEnabled(true);
}

TEST_F(ToastTest, ZeroDurationStaysUntilClearedAndModalTakesTouches)
{
    auto* page = new Button(Rect(0, 0, 1024, 768));
    int taps = 0;
    page->addTarget(nullptr, [&](Control*, const Event*) { ++taps; }, ControlEventTouchUpInside);
    window->addSubview(page);

    QPointer<GrowlView> toast = GrowlView::showMessage("常驻", QString(), nullptr, Point(0, 0), 0, false);
    time.advance(100);
    EXPECT_TRUE(visible(toast));
    uitest::tapAt(Point(512, 384));
    EXPECT_EQ(taps, 1);  // not modal: the page below gets the tap

    toast->setModal(true);
    uitest::tapAt(Point(512, 384));
    EXPECT_EQ(taps, 1);

    GrowlView::clearMessages();
    EXPECT_FALSE(toast && toast->superview());
    EXPECT_TRUE(GrowlView::growlViews().empty());
}

TEST_F(ToastTest, HideOfAHiddenOverlayDoesNothingAndTapsReachTheCallback)
{
    auto* hud = new CustomProgressHUD(window.get());
    window->addSubview(hud);
    hud->setRemoveFromSuperViewOnHide(true);
    hud->hide(false);  // never shown
    EXPECT_EQ(hud->superview(), window.get());
    int taps = 0;
    hud->setTapCallback([&](CustomProgressHUD* h) { EXPECT_EQ(h, hud); ++taps; });
    hud->setLabelText("点我");
    hud->show(false);
    uitest::tapAt(Point(512, 384));
    EXPECT_EQ(taps, 1);
    EXPECT_TRUE(hud->isShowing());
    // The border surrounds the box by half its width.
    const Rect box = hud->boxRect();
    EXPECT_DOUBLE_EQ(hud->borderRect().x(), box.x() - 1.5);
    EXPECT_DOUBLE_EQ(hud->borderRect().width(), box.width() + 3);
    hud->hide(false);
    EXPECT_FALSE(hud->isShowing());
}

TEST_F(ToastTest, LoadingOverlayStartsAndStopsItsPicture)
{
    auto* loading = new QVLoadingView(window.get());
    window->addSubview(loading);
    EXPECT_EQ(loading->labelText(), "加载中");
    EXPECT_EQ(loading->customView()->bounds().size, Size(79, 61));
    loading->show(false);
    EXPECT_TRUE(loading->isAnimating());
    loading->hide(false);
    EXPECT_FALSE(loading->isAnimating());
    std::unique_ptr<ImageView> spinner(ImageViewAdditions::activityIndicatorView());
    EXPECT_EQ(spinner->bounds().size, Size(30, 30));
    EXPECT_DOUBLE_EQ(spinner->animationDuration(), 0.7);
}

TEST_F(ToastTest, PictureOfAToastOverASampleScreen)
{
    auto* header = new Label(Rect(0, 0, 1024, 60));
    header->setText("首页  电影  电视剧  综艺");
    header->setBackgroundColor(QColor(40, 110, 200));
    header->setTextColor(Qt::white);
    window->addSubview(header);
    window->setBackgroundColor(QColor(235, 235, 235));
    GrowlView::showMessage("已加入收藏", "可在个人中心查看", false);
    const QString path = testing_support::saveScreenPicture("toast");
    ASSERT_FALSE(path.isEmpty());
    const QImage shot(path);
    // The dark box sits in the middle of the grey page.
    EXPECT_LT(shot.pixelColor(512, 384).lightness(), 100);
    EXPECT_GT(shot.pixelColor(100, 700).lightness(), 200);
}

using SpinnerTest = UiTest;

TEST_F(SpinnerTest, KeepsItsAngleWhenMovedToAnotherView)
{
    auto* a = new View(Rect(0, 0, 100, 100));
    auto* b = new View(Rect(200, 0, 100, 100));
    window->addSubview(a);
    window->addSubview(b);
    auto* spinner = new QVActivityIndicatorView();
    EXPECT_TRUE(spinner->isHidden());  // hidden while stopped
    a->addSubview(spinner);
    spinner->startAnimating();
    spinner->startAnimating();
    EXPECT_EQ(spinner->rotationAnimationCount(), 1);
    EXPECT_FALSE(spinner->isHidden());
    time.advance(0.35);  // half a turn
    const double angle = spinner->rotationAngle();
    EXPECT_NEAR(angle, M_PI, 1e-6);

    spinner->removeFromSuperview();  // off screen: paused
    time.advance(0.2);
    EXPECT_TRUE(spinner->isPaused());
    b->addSubview(spinner);
    EXPECT_FALSE(spinner->isPaused());
    EXPECT_NEAR(spinner->rotationAngle(), angle, 1e-6);  // continues from the same angle
    time.advance(0.175);
    EXPECT_NEAR(spinner->rotationAngle(), 1.5 * M_PI, 1e-4);

    Application::shared().enterBackground();
    const double inBackground = spinner->rotationAngle();
    time.advance(0.3);
    EXPECT_NEAR(spinner->rotationAngle(), inBackground, 1e-6);
    Application::shared().enterForeground();
    EXPECT_TRUE(spinner->isAnimating());

    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(spinner->rotationAnimationCount(), 0);
}
