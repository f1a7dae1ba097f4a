/*
 * Shows alerts and action sheets over a window, operates them by simulated taps or from code, and
 * checks which delegate calls arrive and in what order. A shared listener class writes each call
 * with its button index into a log. Dismissal takes time on the fixture's clock and deletion is
 * deferred, so tests that follow an overlay to its end advance the clock and then flush the
 * deletes.
 */
#include "UiTestSupport.h"

#include "platform/ui/ActionSheet.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"
#include "platform/ui/TextField.h"

#include <QStringList>

using namespace platform::ui;

namespace {
// Serves as delegate for both kinds of overlay, so the calls of either end up in one log in the
// order they came.
class Listener : public QObject, public AlertViewDelegate, public ActionSheetDelegate {
public:
    void alertViewClickedButtonAtIndex(AlertView* a, int i) override
    {
        log << "clicked:" + QString::number(i);
        // The click is reported while the alert is still up, before its dismissal starts.
        EXPECT_TRUE(a->isVisible());
    }
    void alertViewWillDismissWithButtonIndex(AlertView*, int i) override { log << "willDismiss:" + QString::number(i); }
    void alertViewDidDismissWithButtonIndex(AlertView*, int i) override { log << "didDismiss:" + QString::number(i); }
    void actionSheetClickedButtonAtIndex(ActionSheet*, int i) override { log << "sheet:" + QString::number(i); }
    void actionSheetCancel(ActionSheet*) override { log << "sheetCancel"; }
    QStringList log;
};
} // namespace

using OverlayTest = UiTest;

TEST_F(OverlayTest, PressingAnAlertButtonReachesTheDelegateWithItsIndex)
{
    Listener listener;
    // A button on the page below must not be reachable while the alert shows.
    auto* pageButton = new Button(Rect(0, 0, 1024, 768));
    int pageTaps = 0;
    pageButton->addTarget(nullptr, [&](Control*, const Event*) { ++pageTaps; }, ControlEventTouchUpInside);
    window->addSubview(pageButton);

    // The guarded pointer turns null when the alert is deleted, which is how the release is
    // observed further down. The cancel button takes index 0 and the others follow in the order
    // given, so "重试" is 1 and "设置" is 2.
    QPointer<AlertView> alert = new AlertView("提示", "网络不可用", &listener, &listener, "取消", {"重试", "设置"});
    EXPECT_EQ(alert->cancelButtonIndex(), 0);
    EXPECT_EQ(alert->firstOtherButtonIndex(), 1);
    EXPECT_EQ(alert->numberOfButtons(), 3);
    alert->show();
    EXPECT_TRUE(alert->isVisible());
    EXPECT_NE(uitest::findViewWithText("网络不可用"), nullptr);

    uitest::tapAt(Point(5, 760));  // the dimmed page around the alert takes no touch
    EXPECT_EQ(pageTaps, 0);
    EXPECT_TRUE(listener.log.isEmpty());

    Button* retry = uitest::findButtonWithTitle("重试");
    ASSERT_NE(retry, nullptr);
    EXPECT_EQ(retry, alert->buttonAtIndex(1));
    ASSERT_TRUE(uitest::tap(retry));
    // The first two calls arrive within the tap itself. The third has to wait until the clock has
    // carried the dismissal through.
    EXPECT_EQ(listener.log, QStringList({"clicked:1", "willDismiss:1"}));
    time.advance(0.2);
    flushDeletes();
    EXPECT_EQ(listener.log, QStringList({"clicked:1", "willDismiss:1", "didDismiss:1"}));
    EXPECT_FALSE(alert);  // a shown alert is released after its dismissal

    // The same touch that was swallowed before now reaches the page, so nothing of the overlay
    // remains in the way.
    uitest::tapAt(Point(5, 760));
    EXPECT_EQ(pageTaps, 1);
}

TEST_F(OverlayTest, AlertsWithTextFieldsAndDismissalInCode)
{
    Listener listener;
    auto* alert = new AlertView("登录", QString(), &listener, &listener, "取消", {"确定"});
    alert->setAlertViewStyle(AlertViewStyle::LoginAndPasswordInput);
    alert->show();
    TextField* name = alert->textFieldAtIndex(0);
    TextField* password = alert->textFieldAtIndex(1);
    ASSERT_TRUE(name && password);
    EXPECT_TRUE(name->isFirstResponder());
    EXPECT_TRUE(password->isSecureTextEntry());
    name->insertText("user");
    EXPECT_EQ(name->text(), "user");
    // Dismissal in code tells will/did dismiss but not clicked.
    alert->dismissWithClickedButtonIndex(0, false);
    // Without animation both calls are made before the method returns, so the clock need not move.
    EXPECT_EQ(listener.log, QStringList({"willDismiss:0", "didDismiss:0"}));
    // The name field had taken the focus when the alert opened; closing the alert must give it up.
    EXPECT_FALSE(Responder::currentFirstResponder());
}

TEST_F(OverlayTest, ActionSheetIndexesAndCancellingByTouchingOutside)
{
    Listener listener;
    auto* anchor = new View(Rect(800, 100, 100, 40));
    window->addSubview(anchor);
    auto* sheet = new ActionSheet("分享到", &listener, &listener, "取消", "删除", {"私信", "邮件"});
    // A sheet numbers the destructive button first, then the others, then cancel. Here that is 0,
    // 1 and 2, and 3. The cancel button keeps its index although it is not drawn.
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    EXPECT_EQ(sheet->firstOtherButtonIndex(), 1);
    EXPECT_EQ(sheet->cancelButtonIndex(), 3);
    sheet->showFromRect(anchor->bounds(), anchor, true);
    // The sheet opens below what it came from; the cancel button is not drawn.
    EXPECT_GT(sheet->frame().y(), 140);
    EXPECT_EQ(uitest::findButtonWithTitle("取消"), nullptr);
    ASSERT_TRUE(uitest::tap(uitest::findButtonWithTitle("邮件")));
    EXPECT_EQ(listener.log, QStringList({"sheet:2"}));
    time.advance(0.3);
    flushDeletes();

    listener.log.clear();
    auto* second = new ActionSheet(QString(), &listener, &listener, "取消", QString(), {"A"});
    second->showInView(window.get());
    uitest::tapAt(Point(10, 700));
    // With no destructive title, "A" takes index 0 and cancel moves to 1. Touching outside calls
    // the cancel method first and then reports a click with the cancel button's index.
    EXPECT_EQ(listener.log, QStringList({"sheetCancel", "sheet:1"}));
}
