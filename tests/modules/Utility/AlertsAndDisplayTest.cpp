// Block alerts, closing every shown alert or sheet, and the external display
// controller, on real overlays and screens.
#include "platform/ui/UiTestSupport.h"

#include "modules/Utility/Classes/HDMI/HDMIController.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "modules/Utility/Classes/M9/ShownInstances.h"

#include "platform/ui/Button.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"

#include <QDir>
#include <QStringList>

using namespace platform::ui;

// Tracking goes in after the base set-up and before a test body shows anything, because
// CloseAllShownAlertsAndSheets counts alerts through the lists it fills.
class AlertsTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        ShownInstances::installTracking();
    }
};

TEST_F(AlertsTest, ButtonsAnswerTheirIndexAndTitle)
{
    QStringList log;
    // Index and title go into one string, so a block called with the right index but another
    // button's title fails the comparison too.
    auto record = [&](int i, const QString& t) { log << QString::number(i) + ":" + t; };
    auto* alert = new M9AlertView("提示", "确定删除吗?");
    // The refused button uses up no index: the next one added still gets 0.
    EXPECT_EQ(alert->addButtonWithTitle(QString(), record), -1);  // no button, no block
    EXPECT_EQ(alert->addButtonWithTitle("删除", record), 0);
    EXPECT_EQ(alert->addCancelButtonWithTitle("取消", record), 1);
    EXPECT_EQ(alert->addButtonWithTitle("稍后"), 2);  // without a block
    // Three buttons but two blocks, and the count is 3: a button without a block still takes a
    // place, so callback positions and button indices stay in step.
    EXPECT_EQ(alert->callbackCount(), 3);
    alert->setDelegate(nullptr);  // ignored
    EXPECT_EQ(alert->delegate(), static_cast<AlertViewDelegate*>(alert));

    // No button was tapped and the alert is not yet shown, but the block of the cancel button runs
    // with its own index, 1.
    alert->alertViewCancel(alert);  // a cancel by the system
    EXPECT_EQ(log, QStringList({"1:取消"}));
    alert->show();
    ASSERT_TRUE(uitest::tap(uitest::findButtonWithTitle("删除")));
    EXPECT_EQ(log, QStringList({"1:取消", "0:删除"}));

    // Indices follow the order of adding here as well: destructive 0, 私信 1, cancel 2. That is why
    // the tap below logs 1.
    auto* sheet = new M9ActionSheet("分享到");
    sheet->addDestructiveButtonWithTitle("举报", record);
    sheet->addButtonWithTitle("私信", record);
    sheet->addCancelButtonWithTitle("取消", record);
    EXPECT_EQ(sheet->destructiveButtonIndex(), 0);
    sheet->show();
    ASSERT_TRUE(uitest::tap(uitest::findButtonWithTitle("私信")));
    EXPECT_EQ(log.last(), "1:私信");
}

TEST_F(AlertsTest, PictureOfAnAlertOverASampleScreen)
{
    window->setBackgroundColor(QColor(235, 235, 235));
    // The page covers x from 40 to 340 and y from 100 to 300, so the pixel sampled at (60, 120)
    // lies 20 inside its left and top edges.
    auto* page = new Button(Rect(40, 100, 300, 200));
    page->setTitle("热播电影");
    page->setBackgroundColor(QColor(40, 110, 200));
    window->addSubview(page);
    auto* alert = new M9AlertView("网络不可用", "请检查网络设置后重试");
    alert->addCancelButtonWithTitle("取消");
    alert->addButtonWithTitle("重试");
    alert->show();
    // Test time moves on before the picture is taken, so the alert is not caught while still
    // appearing.
    time.advance(0.5);
    const QString path = testing_support::saveScreenPicture("alert");
    ASSERT_FALSE(path.isEmpty());
    const QImage shot(path);
    ASSERT_EQ(shot.size(), QSize(1024, 768));
    // The page under the alert still shows blue, and the alert's title drew
    // dark glyphs on its light panel.
    const QColor under = shot.pixelColor(60, 120);
    // The page's own blue exceeds its red by 160 and the grey window's by 0. Dimming shrinks the
    // gap, at half strength to 80, so a margin of 40 accepts a dimmed page but not a bare window.
    EXPECT_GT(under.blue(), under.red() + 40);
    const Point titleAt = uitest::screenPointOf(uitest::findViewWithText("网络不可用"));
    // The box around the title holds 80 by 16, or 1280, pixels. Asking for just over 30 dark ones
    // proves that text was drawn without depending on the font.
    int dark = 0;
    for (int x = int(titleAt.x) - 40; x < int(titleAt.x) + 40; ++x)
        for (int y = int(titleAt.y) - 8; y < int(titleAt.y) + 8; ++y)
            if (shot.pixelColor(x, y).lightness() < 100)
                ++dark;
    EXPECT_GT(dark, 30);
    // Closed without animation, so no fade is left running when the test ends.
    alert->dismissWithClickedButtonIndex(0, false);
}

namespace {
// One log takes both kinds of callback. The prefix tells an alert's index from a sheet's.
class Listener : public QObject, public AlertViewDelegate, public ActionSheetDelegate {
public:
    void alertViewClickedButtonAtIndex(AlertView*, int i) override { log << "alert:" + QString::number(i); }
    void actionSheetClickedButtonAtIndex(ActionSheet*, int i) override { log << "sheet:" + QString::number(i); }
    QStringList log;
};
} // namespace

TEST_F(AlertsTest, CloseAllShownAlertsAndSheets)
{
    Listener listener, other;
    // QPointer turns null when its alert is deleted, so the checks after a dismissal test the
    // pointer before asking for visibility.
    std::vector<QPointer<AlertView>> alerts;
    for (int i = 0; i < 3; ++i) {
        auto* a = new AlertView("提示" + QString::number(i), QString(), i == 2 ? &other : &listener,
                                i == 2 ? &other : &listener, "取消", {"好"});
        a->show();
        alerts.push_back(a);
    }
    EXPECT_EQ(ShownInstances::Alerts::shownInstances().size(), 3u);

    // The third alert alone has this delegate, so the count goes from 3 to 2 and the two of the
    // first listener stay up.
    ShownInstances::Alerts::dismissShownInstancesForDelegate(&other, false);
    EXPECT_EQ(ShownInstances::Alerts::shownInstances().size(), 2u);
    EXPECT_FALSE(alerts[2] && alerts[2]->isVisible());

    ShownInstances::Alerts::dismissShownInstancesAnimated(true);
    // The list is already empty while alerts[1] is still fading: an alert leaves it when its
    // dismissal starts, not when it is off the screen.
    EXPECT_TRUE(ShownInstances::Alerts::shownInstances().empty());
    EXPECT_FALSE(alerts[0]->isVisible());  // not animated: gone at once
    EXPECT_TRUE(alerts[1]->isVisible());   // the last one fades out
    time.advance(0.3);
    EXPECT_FALSE(alerts[1] && alerts[1]->isVisible());
    EXPECT_TRUE(listener.log.isEmpty());   // delegates not told
    EXPECT_TRUE(window->isKeyWindow());

    auto* a = new AlertView("再次", QString(), &listener, &listener, "取消");
    a->show();
    // The second argument asks for the delegates to be told. Cancel is the alert's one button,
    // hence index 0.
    ShownInstances::Alerts::dismissShownInstancesAnimated(false, true);
    EXPECT_EQ(listener.log, QStringList({"alert:0"}));

    // There is no destructive title, so 收藏 gets index 0 and cancel comes after it as 1.
    auto* sheet = new ActionSheet("操作", &listener, &listener, "取消", QString(), {"收藏"});
    sheet->showInView(window.get());
    EXPECT_EQ(ShownInstances::Sheets::shownInstances().size(), 1u);
    // No second argument is given, yet the sheet's delegate is told, unlike the alerts' delegates
    // above.
    ShownInstances::Sheets::dismissShownInstancesAnimated(false);
    EXPECT_EQ(listener.log.last(), "sheet:1");  // notified with the cancel index
    EXPECT_EQ(ShownInstances::Sheets::shownInstances().size(), 1u);  // leaves on the next turn
    // The test clock and Qt's event queue are both moved on, since the sheet leaves its list in a
    // later turn of the loop.
    time.advance(0.01);
    QCoreApplication::processEvents();
    EXPECT_TRUE(ShownInstances::Sheets::shownInstances().empty());
}

namespace {
// Stands in for the player: its video view goes to the external window and back.
class Player : public QObject, public PresoModeViewDelegate {
public:
    explicit Player(View* home) : home(home), video(new View(Rect(0, 0, 320, 180))) { home->addSubview(video); }
    void externalWindow(Window* window) override
    {
        log << (window ? "window" : "no-window");
        // A null window is logged but moves nothing. Bringing the video home is left to
        // presoMode(false).
        if (window) {
            video->removeFromSuperview();
            window->addSubview(video);
        }
    }
    void presoMode(bool on) override
    {
        log << (on ? "on" : "off");
        // An "off" can arrive while the video is already at home, as it does at the start of
        // monitoring. The check keeps it from being taken out and added again.
        if (!on && video->superview() != home) {
            video->removeFromSuperview();
            home->addSubview(video);
        }
    }
    View* home;
    View* video;
    QStringList log;
};
} // namespace

TEST_F(AlertsTest, SecondScreenTakesThePlayerViewAndGivesItBack)
{
    Player player(window.get());
    auto hdmi = HDMIController::sharedInstance();
    // The delegate is set before monitoring starts, because the start itself reports the current
    // state.
    hdmi->setPmvDelegate(&player, &player);
    hdmi->startHDMIMonitor();
    EXPECT_FALSE(hdmi->getHDMIOn());
    EXPECT_EQ(player.log, QStringList({"off"}));
    player.log.clear();

    Screen* tv = Screen::connectScreen(Size(1920, 1080), "TV");
    ASSERT_TRUE(hdmi->getHDMIOn());
    ASSERT_NE(hdmi->extWindow(), nullptr);
    EXPECT_EQ(hdmi->extWindow()->screen(), tv);
    EXPECT_EQ(hdmi->extWindow()->bounds(), tv->bounds());
    EXPECT_EQ(tv->currentMode(), tv->availableModes().back());
    // The order matters: the player gets the window and moves its video there before it hears that
    // the mode is on.
    EXPECT_EQ(player.log, QStringList({"window", "on"}));
    EXPECT_EQ(player.video->window(), hdmi->extWindow());

    platform::NotificationCenter::defaultCenter().post(UIScreenDidConnectNotification, tv);
    EXPECT_EQ(player.log.size(), 2);  // same bounds: nothing sent

    // The video is taken out of the external window before the screen goes. The "off" that follows
    // then finds it at home and leaves it alone.
    player.video->removeFromSuperview();  // the player keeps its view when the window goes
    window->addSubview(player.video);
    player.log.clear();
    Screen::disconnectScreen(tv);
    EXPECT_EQ(player.log, QStringList({"off"}));
    EXPECT_FALSE(hdmi->getHDMIOn());
    EXPECT_EQ(hdmi->extWindow(), nullptr);
    EXPECT_EQ(player.video->superview(), window.get());

    player.log.clear();
    hdmi->stopHDMIMonitor();
    // Stopping sends a null window and then "off", even with no screen connected. The disconnect
    // above sent "off" alone.
    EXPECT_EQ(player.log, QStringList({"no-window", "off"}));
    // The controller is shared by the process while the player is a local of this test, so the
    // controller is released here rather than left for later tests.
    HDMIController::releaseInstance();
}
