// The client's own alert on a real window: one on screen at a time, the
// forced replacement, the button layouts, taps during the bounce, the
// password field's return; the tip toast's layout.
#include "Class/Controller/viewController/CustomAlertViewController.h"
#include "Class/Controller/viewController/PersonalSettingViewController.h"
#include "Class/Controller/viewController/PromptViewController.h"
#include "Class/View/CustomView/customVideoDownloadTipView.h"
#include "platform/foundation/Shutdown.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Index 1 stands for the cancel button and 2 for the other one. Taps are kept in order of arrival,
// so an empty list proves that no callback came.
struct Recorder : QObject, CustomAlertViewControllerDelegate {
    void customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController*, int index) override
    {
        taps << index;
    }
    QList<int> taps;
};

// The application's side of the alert: the root controller and the alert on screen.
struct Host : QObject, CustomAlertHost {
    ViewController* rootViewController() override { return root; }
    CustomAlertViewController* lastAlertViewController() override { return last; }
    void setLastAlertViewController(CustomAlertViewController* alert) override { last = alert; }
    bool hasKeyboard() override { return false; }
    ViewController* root = nullptr;
    // Goes null by itself when the alert is deleted, so the next alert asking for the last one
    // never gets a dangling pointer.
    QPointer<CustomAlertViewController> last;
};

class CustomAlertTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared().resetForTesting();
        CustomAlertViewController::resetForTesting();
        // The bounce must really run, since the tests step through it with virtual time.
        View::setAnimationsEnabled(true);
        window.makeKeyAndVisible();
        window.setRootViewController(&root);
        host.root = &root;
        CustomAlertViewController::setHost(&host, &host);
    }
    void TearDown() override
    {
        time.advance(2);
        // No event loop runs here, so objects released with deleteLater are destroyed by hand,
        // while the host is still set.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        CustomAlertViewController::setHost(nullptr);
        // root is declared after window and so is destroyed before it; detaching it keeps the
        // window from pointing at a dead controller.
        window.setRootViewController(nullptr);
        CustomAlertViewController::resetForTesting();
    }
    // Hands out a raw pointer. Tests whose alert is refused or left up wrap it in a unique_ptr. A
    // null title stands for a button that is left out.
    CustomAlertViewController* make(const QString& cancel, const QString& other, bool force = false)
    {
        auto* alert = new CustomAlertViewController("Title", "Message", &recorder, cancel, other);
        alert->setDelegate(&recorder, &recorder);
        alert->setForceDismissEnabled(force);
        return alert;
    }
    // Fires the button's control event directly, without a touch at a point on the window.
    static void tap(CustomAlertViewController* alert, int index)
    {
        alert->buttonAtIndex(index)->sendActionsForControlEvents(ControlEventTouchUpInside);
    }

    // Declared first, so virtual time is in place before the window and controllers are built and
    // outlasts them.
    testing_support::VirtualTime time;
    Window window;
    ViewController root;
    Host host;
    Recorder recorder;
};

TEST_F(CustomAlertTest, OneAtATimeUnlessForcedAndTheReplacedOneHearsCancel)
{
    CustomAlertViewController* first = make("No", "Yes");
    ASSERT_TRUE(first->showAlertView());
    EXPECT_EQ(host.last, first);
    EXPECT_EQ(first->backdrop()->superview(), root.view());
    std::unique_ptr<CustomAlertViewController> refused(make("No", "Yes"));
    EXPECT_FALSE(refused->showAlertView());
    EXPECT_FALSE(refused->backdrop());

    // A second recorder keeps the two owners apart: the replaced alert reports 1 to recorder, the
    // forced one 2 to this.
    Recorder other;
    CustomAlertViewController* forced = make("No", "Yes", true);
    forced->setDelegate(&other, &other);
    ASSERT_TRUE(forced->showAlertView());
    EXPECT_FALSE(first->isAlertShown());
    EXPECT_EQ(recorder.taps, QList<int>({1}));  // the replaced alert's owner hears "cancel"
    EXPECT_EQ(host.last, forced);
    time.advance(1);
    tap(forced, 2);
    EXPECT_EQ(other.taps, QList<int>({2}));
    EXPECT_FALSE(CustomAlertViewController::isAnyAlertShown());
}

// An alert still up when the program's services end (a client stopped and
// started again in one process) keeps no later alert from showing.
TEST_F(CustomAlertTest, AnAlertLeftUpAtTheEndOfTheServicesBlocksNoAlertAfterThem)
{
    std::unique_ptr<CustomAlertViewController> leftUp(make("No", "Yes"));
    ASSERT_TRUE(leftUp->showAlertView());
    // leftUp is still alive at this point, so the shown state has to be cleared by the shutdown
    // itself and not by the alert's destructor.
    platform::shutdown::runAll();
    EXPECT_FALSE(CustomAlertViewController::isAnyAlertShown());
    std::unique_ptr<CustomAlertViewController> next(make("OK", QString()));
    EXPECT_TRUE(next->showAlertView());
}

TEST_F(CustomAlertTest, ButtonLayoutsAndTapsDuringTheBounce)
{
    // Two buttons span 11 to 138 and 146 to 273, with a gap of 8; a single one takes the whole 262
    // from 11 to 273. The y of 0 is only a filler, and an empty rectangle marks a missing button.
    const struct {
        QString cancel, other;
        Rect cancelFrame, otherFrame;
    } cases[] = {
        {"No", "Yes", Rect(11, 0, 127, 43), Rect(146, 0, 127, 43)},
        {"No", QString(), Rect(11, 0, 262, 43), Rect()},
        {QString(), "Yes", Rect(), Rect(11, 0, 262, 43)},
    };
    for (const auto& c : cases) {
        CustomAlertViewController* alert = make(c.cancel, c.other);
        ASSERT_TRUE(alert->showAlertView());
        Button* cancel = alert->buttonAtIndex(1);
        Button* other = alert->buttonAtIndex(2);
        // A missing button has y 0, so the larger value is the visible button's; with two buttons
        // this also requires both to share one row.
        const double y = std::max(cancel->frame().y(), other->frame().y());
        EXPECT_EQ(cancel->frame(), c.cancelFrame.isEmpty() ? Rect() : Rect(c.cancelFrame.x(), y, c.cancelFrame.width(), 43));
        EXPECT_EQ(other->frame(), c.otherFrame.isEmpty() ? Rect() : Rect(c.otherFrame.x(), y, c.otherFrame.width(), 43));
        EXPECT_EQ(alert->alertView()->center(), Point(512, 374));
        // Taps during the bounce are ignored.
        EXPECT_FALSE((c.cancel.isEmpty() ? other : cancel)->isEnabled());
        time.advance(0.6);
        EXPECT_TRUE((c.cancel.isEmpty() ? other : cancel)->isEnabled());
        alert->dismissAlertView();
        // The dismissal must finish before the next round, whose unforced alert would otherwise be
        // refused.
        time.advance(1);
    }
    EXPECT_TRUE(recorder.taps.isEmpty());
}

TEST_F(CustomAlertTest, ReturnInThePasswordFieldConfirms)
{
    CustomAlertViewController* alert = make("Cancel", "Log in");
    // Asked for before showing; the fields are checked once the alert is up.
    alert->setNeedsTextFields(true);
    alert->setUserNameText("me");
    ASSERT_TRUE(alert->showAlertView());
    ASSERT_TRUE(alert->userNameField());
    ASSERT_TRUE(alert->passwordField());
    EXPECT_EQ(alert->userNameText(), "me");
    EXPECT_TRUE(alert->passwordField()->isSecureTextEntry());
    // With text fields the alert sits 125 points higher than the plain one, at 249 instead of 374.
    EXPECT_EQ(alert->alertView()->center(), Point(512, 249));
    time.advance(1);
    // Calls the delegate as the return key would; the owner then hears index 2, just as for a tap
    // on "Log in".
    alert->passwordField()->delegate()->textFieldShouldReturn(alert->passwordField());
    EXPECT_EQ(recorder.taps, QList<int>({2}));
}

TEST(TipToastTest, LaysOutItsLabelAndIcon)
{
    customVideoDownloadTipView tip(Rect(0, 0, 180, 130), QString::fromUtf8("清除成功"));
    // The label leaves 10 points at each side of the 180 wide tip, and the icon is centred across
    // it at 90.
    EXPECT_EQ(tip.tipLabel()->frame(), Rect(10, 79, 160, 30));
    EXPECT_EQ(tip.iconView()->center(), Point(90, 55));
}

} // namespace

TEST(PromptSheetTest, TheSheetSitsAtTheGoldenSectionWithoutAMargin)
{
    using Sheet = PersonalSettingViewController;
    // The free height is 748 - 240 = 508, and 508 * 0.382 = 194.056; the tolerance only absorbs
    // floating-point rounding.
    EXPECT_NEAR(Sheet::sheetTop(748, 240, Sheet::kNoTopMargin), 194.056, 1e-9);
    // A given margin is returned unchanged, whatever the golden section would yield.
    EXPECT_EQ(Sheet::sheetTop(748, 240, 30), 30);
    PromptViewController prompt;
    EXPECT_EQ(prompt.view()->frame(), Rect(0, 0, 390, 240));
    std::unique_ptr<BarButtonItem> item(PromptViewController::generateBarButtonItemWithLongTitle("OK", nullptr, {}));
    EXPECT_EQ(item->customView()->frame(), Rect(0, 0, 87, 35));
}
