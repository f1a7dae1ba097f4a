// The login overlay and its registration page against the sample service's
// user centre, in a panel laid out as the application shell lays it out:
// the form's rules and the passport completion, a login's answers and the
// broadcasts in their order, dismissal, the provider buttons, the sign-up
// with its check code, its alerts and the login that follows; and pictures.
// The application's side (providers, player, alert) is a recorded double.
#include "modules/UserCenter/UserCenterTestSupport.h"

#include "Class/Controller/viewController/CustomAlertViewController.h"
#include "Class/Controller/viewController/QVLoginViewController.h"
#include "Class/Controller/viewController/RegistrationViewController.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/UserCenter/UserCenter/DataCenter+UserCenterExtend.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "routes/usercenter_accounts.h"
#include "support/ScreenPictures.h"

#include <QCoreApplication>

using namespace platform::ui;

namespace {

// The application's side of the overlay.
struct LoginOverlayShellDouble : LoginOverlayShell {
    // Hands out whatever the test has put in the list. An empty list matters: it is what makes the
    // overlay ask for a reload when it is shown.
    QVariantList providerList() const override { return providers; }
    void reloadProviderList() override { calls << "reload providers"; }
    void cannotConnectAlert() override { calls << "cannot connect"; }
    void pausePlayer(View*) override { calls << "pause"; }
    void resumePlayer(View*) override { calls << "resume"; }
    QVariantList providers;
    // One list for all the calls, so that their order can be checked as well as their presence.
    QStringList calls;
};

// The icon's address is built on the sample service's base, so the button loads its picture over
// HTTP from the running service and the tests have to wait for it.
ProviderItemPtr loginOverlayProvider(const QString& code, const QString& base)
{
    return std::make_shared<ProviderItem>(
        QVariantMap{{"provider", code},
                    {"name", code + "登录"},
                    {"shareName", code},
                    {"iconLoginSmall", base + "/passport/third/icons/" + code + ".png"}});
}

// Gives a test a window with a root view, a recorded shell and a list of the overlay's broadcasts
// in the order they came. The overlay itself is not created in SetUp: a test calls showOverlay()
// once it has prepared the providers or the scripted answers, since the overlay looks at the
// shell's list as it is shown.
class LoginOverlayTest : public UserCenterFixture {
protected:
    void SetUp() override
    {
        UserCenterFixture::SetUp();
        // The application and the custom alert keep state for the whole process, so they are reset
        // both before and after a test; otherwise an alert or a focus left by one test could reach
        // the next.
        Application::shared().resetForTesting();
        CustomAlertViewController::resetForTesting();
        // The panel's flips and moves take effect at once.
        View::setAnimationsEnabled(false);
        shell = std::make_shared<LoginOverlayShellDouble>();
        // Installed before any overlay exists. The pointer is shared with the service registry, so
        // the test goes on reading the same object's calls.
        platform::Services::root().install<LoginOverlayShell>(shell);
        window = std::make_unique<Window>();
        window->setRootViewController(&root);
        window->makeKeyAndVisible();
        root.view()->setFrame(Rect(0, 0, 1024, 768));
        root.view()->setBackgroundColor(QColor(60, 64, 72));
        UserCenter::shareInstance();
        // A failure here ends SetUp and skips the test body, but TearDown still runs. It therefore
        // has to cope with an overlay and a panel that were never made; resetting an empty pointer
        // and deleting null do nothing.
        ASSERT_TRUE(waitForTimestamp());
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const char* name :
             {QVLoginViewController::kLoginSuccessNotification, QVLoginViewController::kDismissedNotification,
              QVLoginViewController::kDidRemoveUINotification})
            observers.push_back(center.addObserver(name, nullptr, [this](const platform::Notification& n) {
                events << n.name;
            }));
        // The overlay's own keyboard-did-hide (the keyboard's carries its frames).
        observers.push_back(center.addObserver(UIKeyboardDidHideNotification, nullptr,
                                               [this](const platform::Notification& n) {
                                                   if (n.userInfo.isEmpty())
                                                       events << "keyboard hidden";
                                               }));
    }
    void TearDown() override
    {
        // The controller goes before the panel that holds its views, and the observers after both,
        // so that whatever is broadcast on the way out still finds its list.
        overlay.reset();
        delete panel.data();
        observers.clear();
        for (AlertView* alert : uitest::findViews<AlertView>())
            alert->dismissWithClickedButtonIndex(0, false);
        // Objects given to deleteLater() go only when their event is delivered. No event loop runs
        // here, so the pending deletions are delivered by hand while the window still exists.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // The root controller is a member of the fixture and outlives the window, so it is
        // detached before the window is destroyed.
        window->setRootViewController(nullptr);
        window.reset();
        CustomAlertViewController::resetForTesting();
        View::setAnimationsEnabled(true);
        Application::shared().resetForTesting();
        UserCenterFixture::TearDown();
    }

    // The overlay in its panel over the root view, as the application shell shows it.
    void showOverlay(int type = 0)
    {
        // Replaces the earlier controller but not the earlier panel. A test that shows the overlay
        // more than once has to reset the overlay and delete the panel in between.
        overlay = std::make_unique<QVLoginViewController>(type);
        panel = new View(Rect(0, 0, 617, 430));
        panel->setCenter(Point(512, 300));
        panel->setClipsToBounds(true);
        panel->setCornerRadius(9);
        auto* background = new ImageView(Rect(0, 0, 617, 430));
        background->setImage(Image::named("Login-Bg.png").stretchable(50, 35));
        background->setTag(QVLoginViewController::kPanelBackgroundTag);
        panel->addSubview(background);
        overlay->view()->setFrame(panel->bounds());
        panel->addSubview(overlay->view());
        // The close button is a sibling of the form's view and not its child, so hiding the form
        // for another page does not hide the button.
        panel->addSubview(overlay->closeBtn());
        // The mask goes in before the panel and so lies under it: a tap on the panel reaches the
        // form, and a tap beside it reaches the mask.
        root.view()->addSubview(overlay->maskView());
        root.view()->addSubview(panel);
        // Called last, when the views are in the window: this is where the tests expect the
        // passport field to take the focus and the keyboard to move the panel.
        overlay->myViewDidAppear();
    }
    // Inserts into the text already there and replaces nothing, so a caller that reuses a field
    // has to empty it first. The focus moves to the field as it would for a user.
    static void type(TextField* field, const QString& text)
    {
        field->becomeFirstResponder();
        field->insertText(text);
    }
    // Gives the first alert found, or null when there is none, so it serves both as a condition to
    // wait for and as the alert to inspect.
    static AlertView* alert()
    {
        const auto alerts = uitest::findViews<AlertView>();
        return alerts.empty() ? nullptr : alerts.front();
    }
    static void closeAlert()
    {
        if (AlertView* shown = alert())
            shown->dismissWithClickedButtonIndex(0, false);
        // Without this the dismissed alert could still be found by the next alert(), and a check
        // for a new alert would pass on the old one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    static void savePanelPicture(const QString& name)
    {
        EXPECT_FALSE(testing_support::saveScreenPicture(name).isEmpty());
    }
    bool waitForEvent(const QString& name)
    {
        // Returns at once if the name has already been recorded. A test that waits for a fresh
        // broadcast therefore clears the events first.
        return testing_support::runUntil([&] { return events.contains(name); }, 8000);
    }
    QString base() const { return QString::fromStdString(service.baseUrl()); }

    std::shared_ptr<LoginOverlayShellDouble> shell;
    std::unique_ptr<Window> window;
    ViewController root;
    std::unique_ptr<QVLoginViewController> overlay;
    // Becomes null by itself when the panel is deleted, so the delete in TearDown does no harm
    // after a test has deleted its panel.
    QPointer<View> panel;
    QStringList events;
    std::vector<platform::ObserverToken> observers;
};

TEST_F(LoginOverlayTest, TheFormsRulesAndThePassportCompletion)
{
    showOverlay();
    EXPECT_TRUE(overlay->passportField()->isFirstResponder());
    // The reload comes first, and only because the provider list is empty here; the player is
    // paused after it.
    EXPECT_EQ(shell->calls.join(","), "reload providers,pause");
    EXPECT_EQ(overlay->view()->tag(), QVLoginViewController::kLoginFormTag);
    EXPECT_EQ(overlay->closeBtn()->frame(), Rect(575, 12, 43, 43));
    EXPECT_EQ(overlay->loginTitleLabel()->text(), platform::localizedString("Login Tips"));
    // The keyboard moved the panel up.
    EXPECT_EQ(panel->center(), Point(512, 250));

    // The login button: both fields hold more than spaces and tabs.
    const struct {
        const char* passport;
        const char* password;
        bool enabled;
    } rules[] = {
        {"abc", "secret", true}, {"", "secret", false}, {" \t ", "secret", false},
        {"abc", "", false},      {"abc", "  ", false},  {" a", "\tb", true},
    };
    for (const auto& c : rules) {
        // The texts are set directly and not typed, so textDidChange() is called by hand to have
        // the rule applied. Blanks at the edge do not count against a field: \" a\" with a tab and
        // \"b\" is enough, while blanks alone are not.
        overlay->passportField()->setText(c.passport);
        overlay->pwdField()->setText(c.password);
        overlay->textDidChange();
        EXPECT_EQ(overlay->loginBtn()->isEnabled(), c.enabled) << c.passport << "/" << c.password;
    }
    // The passport is completed when the focus moves on, not before.
    const struct {
        const char* typed;
        const char* completed;
    } completions[] = {{"abc", "abc@quma.com"}, {"viewer@example.com", "viewer@example.com"}, {"", ""}};
    for (const auto& c : completions) {
        // Typing inserts, so what the previous round left has to go first.
        overlay->passportField()->setText(QString());
        type(overlay->passportField(), c.typed);
        EXPECT_EQ(overlay->passportField()->text(), QString::fromUtf8(c.typed));
        overlay->passportField()->returnKeyPressed();
        // Return in the passport field is what moves the focus, and with it comes the completion:
        // \"abc\" gains the mail domain, a text that already has an @ stays as it is, and an empty
        // one stays empty.
        EXPECT_TRUE(overlay->pwdField()->isFirstResponder());
        EXPECT_EQ(overlay->passportField()->text(), QString::fromUtf8(c.completed)) << c.typed;
    }
    // The check boxes only follow each other.
    overlay->checkAutologin();
    // Ticking automatic login also ticks remembering the password, and unticking the latter
    // unticks the former, so automatic login does not stay on without a remembered password.
    EXPECT_TRUE(overlay->rememberPwdButton()->isSelected());
    overlay->checkRememberPwd();
    EXPECT_FALSE(overlay->autologinButton()->isSelected());
}

TEST_F(LoginOverlayTest, ASuccessfulLoginTellsInOrderAndRemovesThePanel)
{
    showOverlay();
    type(overlay->passportField(), "viewer@example.com");
    // The password is full of characters that have a meaning in a query (&, #, =, +, %), so it
    // would break the request if it were put there as typed.
    type(overlay->pwdField(), "p&ss#w0rd=+%");
    overlay->textDidChange();
    ASSERT_TRUE(overlay->loginBtn()->isEnabled());
    uitest::tap(overlay->loginBtn());
    // Both hold as soon as the tap returns, before any answer: the form is locked, which keeps a
    // second tap from sending a second login.
    EXPECT_TRUE(overlay->waitingView());
    EXPECT_FALSE(overlay->view()->isUserInteractionEnabled());
    // Cleared after the tap and before the event loop runs again, so the list holds only what the
    // answer brings about.
    events.clear();
    ASSERT_TRUE(waitForEvent(QVLoginViewController::kDidRemoveUINotification));
    // The order is part of the contract: listeners hear of the login while the panel is still
    // there, then the keyboard goes, and the removal is told last.
    EXPECT_EQ(events.join(",").toStdString(), "KLoginSuccessNotification,keyboard hidden,kLoginViewDidRemoveUI");
    EXPECT_EQ(shell->calls.last(), "resume");
    EXPECT_FALSE(panel->superview());
    EXPECT_FALSE(overlay->maskView()->superview());
    EXPECT_FALSE(overlay->waitingView());
    EXPECT_TRUE(UserCenter::shareInstance().currentUserIsValid());
    // Only the digest travelled.
    const auto sent = sample::usercenter::receivedOn("/passport/login.json");
    ASSERT_EQ(sent.size(), 1u);
    EXPECT_EQ(sent.front().target.find("p&ss"), std::string::npos);
}

TEST_F(LoginOverlayTest, AFailedLoginShowsTheAlertAndKeepsTheForm)
{
    showOverlay();
    type(overlay->passportField(), "viewer@example.com");
    type(overlay->pwdField(), "wrong");
    uitest::tap(overlay->loginBtn());
    ASSERT_TRUE(testing_support::runUntil([] { return alert() != nullptr; }, 8000));
    EXPECT_EQ(alert()->title(), "登录失败");
    EXPECT_EQ(alert()->message(), "密码错误");
    EXPECT_EQ(alert()->buttonTitleAtIndex(0), "确定");
    EXPECT_TRUE(panel->superview());
    // The refused password stays in the field so that it can be corrected, and the form accepts
    // input again.
    EXPECT_EQ(overlay->pwdField()->text(), "wrong");
    EXPECT_TRUE(overlay->view()->isUserInteractionEnabled());
    EXPECT_FALSE(overlay->waitingView());
    closeAlert();

    // Return in the password field sends the login even with an empty
    // passport; the user centre's own refusal carries no "msg".
    overlay->passportField()->setText(QString());
    overlay->textDidChange();
    EXPECT_FALSE(overlay->loginBtn()->isEnabled());
    overlay->pwdField()->becomeFirstResponder();
    // The return key does not go through the button, so the disabled state just checked does not
    // stop it. The alert is expected at once, without waiting, because the refusal is made
    // locally.
    overlay->pwdField()->returnKeyPressed();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "登录失败");
    // With no message to show, the title's text serves as the message too. Compare the wrong
    // password above, where the service's own reason appears.
    EXPECT_EQ(alert()->message(), "登录失败");
    EXPECT_TRUE(panel->superview());
    EXPECT_FALSE(events.contains("KLoginSuccessNotification"));
    EXPECT_FALSE(events.contains("kLoginViewDidRemoveUI"));
}

// A login that never reached the service (the service away) is said to
// have failed, the form kept for another try.
TEST_F(LoginOverlayTest, ALoginTheServiceDidNotAnswerIsSaidAndKeepsTheForm)
{
    showOverlay();
    // The answer is an HTTP error with a body that is no JSON, so there is no reason to read from
    // it and the overlay shows its general network message.
    sample::usercenter::scriptNext("/passport/login.json", {502, "service away", 0});
    type(overlay->passportField(), "viewer@example.com");
    type(overlay->pwdField(), "p&ss#w0rd=+%");
    uitest::tap(overlay->loginBtn());
    ASSERT_TRUE(testing_support::runUntil([] { return alert() != nullptr; }, 8000)) << "the failed login was not said";
    EXPECT_EQ(alert()->title(), "登录失败");
    EXPECT_EQ(alert()->message(), "网络不给力，请稍后再试");
    EXPECT_TRUE(panel->superview());
    EXPECT_EQ(overlay->passportField()->text(), "viewer@example.com");
    EXPECT_EQ(overlay->pwdField()->text(), "p&ss#w0rd=+%");
    EXPECT_FALSE(overlay->waitingView());
    closeAlert();
    EXPECT_FALSE(UserCenter::shareInstance().currentUserIsValid());
}

TEST_F(LoginOverlayTest, ATapOnTheDimmedScreenDismissesAndCancelsTheLogin)
{
    showOverlay();
    // The answer is held back so that the dismissal falls while the login is still under way.
    sample::usercenter::scriptNext("/passport/login.json", {200, "", 1500});
    type(overlay->passportField(), "viewer@example.com");
    type(overlay->pwdField(), "p&ss#w0rd=+%");
    uitest::tap(overlay->loginBtn());
    // Waits until the service has the request; a tap made earlier could dismiss the overlay before
    // there was anything to cancel.
    ASSERT_TRUE(testing_support::runUntil([] { return !sample::usercenter::receivedOn("/passport/login.json").empty(); }));
    events.clear();
    // The panel covers about 204 to 820 across and 35 to 465 down once the keyboard has moved it,
    // so this point lies on the mask.
    uitest::tapAt(Point(60, 700));
    // Guards the cut below, which takes the last three events and so allows for others before
    // them. Nothing is waited for: the dismissal tells everything within the tap.
    ASSERT_GE(events.size(), 3);
    EXPECT_EQ(events.mid(events.size() - 3).join(","),
              "keyboard hidden,kLoginViewDidRemoveUI,kLoginViewDissmissed_notification");
    EXPECT_FALSE(panel->superview());
    // The delayed answer has to be over before the next two checks, which would otherwise pass
    // merely because it had not come yet.
    ASSERT_TRUE(requestsEnded());
    EXPECT_FALSE(UserCenter::shareInstance().currentUserIsValid());
    EXPECT_FALSE(events.contains("KLoginSuccessNotification"));
}

TEST_F(LoginOverlayTest, ProviderButtons)
{
    // Three providers give only two buttons: the row has room at 315 and, 120 points further, at
    // 435, and the third is left out.
    const struct {
        int providers;
        std::vector<double> xs;
    } cases[] = {{3, {315, 435}}, {1, {315}}, {0, {}}};
    for (const auto& c : cases) {
        shell->providers.clear();
        for (int i = 0; i < c.providers; ++i)
            shell->providers << QVariant::fromValue(loginOverlayProvider(i ? "qq" : "sina", base()));
        showOverlay();
        std::vector<double> xs;
        for (const auto& button : overlay->providerViews())
            xs.push_back(button->frame().x());
        EXPECT_EQ(xs, c.xs) << c.providers;
        EXPECT_TRUE(uitest::findViewWithText("您也可使用以下账号登录："));
        // The reload is asked for only when the list is empty. The calls are cleared after each
        // round so that an earlier one is not counted.
        EXPECT_EQ(shell->calls.contains("reload providers"), c.providers == 0);
        shell->calls.clear();
        // The same order as in TearDown, controller before panel, so that the next round starts
        // with no panel on the root view.
        overlay.reset();
        delete panel.data();
    }
    // Without a list yet the buttons come with the list.
    showOverlay();
    // The last round above had no providers and left the shell's list empty, which is the starting
    // point needed here.
    EXPECT_TRUE(overlay->providerViews().empty());
    shell->providers = {QVariant::fromValue(loginOverlayProvider("sina", base())),
                        QVariant::fromValue(loginOverlayProvider("qq", base()))};
    // The broadcast carries no list; the overlay reads the shell's again, so the providers have to
    // be in place before the post. The buttons are there when it returns.
    platform::NotificationCenter::defaultCenter().post(QVLoginViewController::kDidUpdateBindListNotification);
    ASSERT_EQ(overlay->providerViews().size(), 2u);
    ProviderView* qq = overlay->providerViews()[1];
    EXPECT_EQ(qq->frame(), Rect(435, 320, 56, 56));
    EXPECT_EQ(qq->textlabel()->text(), "qq登录");
    EXPECT_EQ(qq->textlabel()->frame().origin, Point(50, 15));
    EXPECT_TRUE(qq->selectedImage()->isHidden());
    ASSERT_TRUE(testing_support::runUntil(
        [&] {
            // The icons load one by one, so the wait ends only when no button is left without a
            // picture.
            for (const auto& button : overlay->providerViews())
                if (button->iconView()->image().isNull())
                    return false;
            return true;
        },
        8000));
    // Each icon is a sign with the provider's name on it: white strokes
    // across the middle of its coloured disc.
    for (const auto& button : overlay->providerViews()) {
        const QImage icon = button->iconView()->image().pixels().convertToFormat(QImage::Format_RGB32);
        // The middle is half the width and a third of the height. For an icon of 56 by 56 it would
        // start at 14, 18 and measure 28 by 18, that is 504 pixels, of which more than 63 have to
        // be nearly white. A plain disc would have none.
        const QRect middle(icon.width() / 4, icon.height() / 3, icon.width() / 2, icon.height() / 3);
        int strokes = 0;
        for (int y = middle.top(); y <= middle.bottom(); ++y)
            for (int x = middle.left(); x <= middle.right(); ++x)
                strokes += icon.pixelColor(x, y).lightness() > 220;
        EXPECT_GT(strokes, middle.width() * middle.height() / 8) << button->textlabel()->text().toStdString();
    }
    overlay->descriptionLabel()->setText("登录后可以收藏视频");
    savePanelPicture("login-overlay");

    // A provider button opens the provider's page over the form; without a
    // network it opens nothing.
    platform::NetworkMonitor::shared().setStatus(0);
    overlay->providerViewClicked(qq);
    EXPECT_EQ(shell->calls.last(), "cannot connect");
    EXPECT_FALSE(overlay->otherLoginView());
    // Restored for the click that follows, and because the monitor is shared by the whole process.
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    overlay->providerViewClicked(qq);
    ASSERT_TRUE(overlay->otherLoginView());
    EXPECT_EQ(overlay->otherLoginView()->tag(), QVLoginViewController::kProviderPageTag);
    EXPECT_EQ(overlay->otherLoginView()->frame(), Rect(0, 10, 617, 410));
    // The provider's page sits beside the form in the panel and the form is only hidden, so what
    // was typed there is kept while the page is open.
    EXPECT_EQ(overlay->otherLoginView()->superview(), panel.data());
    EXPECT_TRUE(overlay->view()->isHidden());
    EXPECT_EQ(overlay->otherLoginView()->webView()->callBackNotification(), "QV_user_loginFinish_notification");
    // Its back button flips back to the form.
    overlay->otherLoginView()->back();
    EXPECT_FALSE(overlay->view()->isHidden());
    // Going back hides the page but does not destroy it; the overlay still hands it out.
    EXPECT_TRUE(overlay->otherLoginView()->isHidden());
}

// Adds the registration page on top of an open overlay, along with helpers for its two
// asynchronous parts: the check code's picture and the custom alert.
class RegistrationPageTest : public LoginOverlayTest {
protected:
    void openRegistration()
    {
        showOverlay();
        overlay->registerClicked();
        page = overlay->regisViewController();
        ASSERT_TRUE(page);
        // Waits for the picture because the service knows a check code only after it has been
        // asked for one, and fill() reads that code. A failed assertion here leaves only this
        // helper; the calling test goes on.
        ASSERT_TRUE(testing_support::runUntil([&] { return !page->checkcodeImageView()->currentImage().isNull(); }));
    }
    // Fills the form with the service's current check code.
    void fill(const QString& name, const QString& password, const QString& confirmation)
    {
        // type() inserts, so a second call would otherwise append to the first one's texts. The
        // check code is read anew at each call, since a refused sign-up brings a new one.
        for (TextField* field :
             {page->emailTextField(), page->pwdTextField(), page->pwdConfirmTextField(), page->checkcodeTextField()})
            field->setText(QString());
        type(page->emailTextField(), name);
        type(page->pwdTextField(), password);
        type(page->pwdConfirmTextField(), confirmation);
        type(page->checkcodeTextField(),
             QString::fromStdString(sample::usercenter::lastAuthCode(UserCenterExtend::gid().toStdString())));
    }
    // Taps the client alert's button once its bounce is over (it takes no
    // taps before), and waits until it has gone.
    static void closeCustomAlert()
    {
        ASSERT_TRUE(testing_support::runUntil([] {
            Button* ok = uitest::findButtonWithTitle("好的");
            return ok && ok->isEnabled();
        }));
        uitest::tap(uitest::findButtonWithTitle("好的"));
        ASSERT_TRUE(testing_support::runUntil([] { return !CustomAlertViewController::isAnyAlertShown(); }));
    }
    // Counts the requests for a check code, so that a test can tell a newly fetched one from the
    // one it started with.
    static size_t captchas() { return sample::usercenter::receivedOn("/passport/authcode.json").size(); }
    // A borrowed pointer, set by openRegistration() or by the test itself and not to be used once
    // the overlay is gone.
    RegistrationViewController* page = nullptr;
};

// Each field of the login form and of the registration page is drawn on a
// box 7 points larger on every side: a click anywhere in the box edits the
// field, whichever field had the keys before.
TEST_F(RegistrationPageTest, AClickInAFieldsBoxEditsThatField)
{
    const auto clicksInTheBoxes = [](const std::vector<TextField*>& fields) {
        for (TextField* field : fields) {
            const double w = field->bounds().width();
            const double h = field->bounds().height();
            // Four points lie 4 outside the middle of a side and four lie 6 outside a corner, all
            // within the 7 points of the box but outside the field's own bounds.
            const Point band[] = {{-4, h / 2}, {w + 4, h / 2}, {w / 2, -4}, {w / 2, h + 4},
                                  {-6, -6},    {w + 6, h + 6}, {-6, h + 6}, {w + 6, -6}};
            // Another field is given the focus before each click, so a field that already had it
            // cannot pass by keeping it.
            TextField* before = field == fields.front() ? fields.back() : fields.front();
            for (const Point at : band) {
                ASSERT_TRUE(uitest::tap(before));
                ASSERT_TRUE(before->isFirstResponder());
                EXPECT_EQ(uitest::viewAt(uitest::screenPointOf(field, at)), field) << at.x << "," << at.y;
                uitest::tap(field, at);
                EXPECT_TRUE(field->isFirstResponder()) << field->placeholder().toStdString() << " " << at.x << ","
                                                       << at.y;
            }
        }
    };
    showOverlay();
    clicksInTheBoxes({overlay->passportField(), overlay->pwdField()});
    overlay->registerClicked();
    // openRegistration() is not used, as it would show a second overlay; nor is the check code's
    // picture needed for clicks.
    page = overlay->regisViewController();
    ASSERT_TRUE(page);
    clicksInTheBoxes(
        {page->emailTextField(), page->pwdTextField(), page->pwdConfirmTextField(), page->checkcodeTextField()});
}

TEST_F(RegistrationPageTest, TheRegisterButtonsRuleHoldsForTheReturnKeyToo)
{
    openRegistration();
    EXPECT_TRUE(overlay->view()->isHidden());
    EXPECT_EQ(page->view()->tag(), QVLoginViewController::kRegistrationTag);
    EXPECT_TRUE(page->emailTextField()->isFirstResponder());
    EXPECT_FALSE(page->registerButton()->isEnabled());
    EXPECT_TRUE(page->agreeButton()->isSelected());

    const struct {
        // A password needs 6 to 15 characters: 5 and 16 are refused, 6 and 15 accepted. A leading
        // blank counts as a character, but six blanks alone are not enough, and without the
        // agreement no password is.
        const char* password;
        bool agreed;
        bool enabled;
    } cases[] = {
        {"12345", true, false},   {"123456", true, true},           {"123456789012345", true, true},
        {"1234567890123456", true, false}, {" abcde", true, true}, {"      ", true, false},
        {"123456", false, false},
    };
    // The refusal has to last for all the accepted cases: a sign-up that succeeded would log in
    // and remove the panel in the middle of the loop.
    sample::usercenter::scriptNext("/passport/signup.json",
                                   {200, R"({"status":200,"attachment":{"status":3,"msg":"taken"}})"}, 10);
    for (const auto& c : cases) {
        fill("newcomer", c.password, c.password);
        // agree() toggles, so it is called only when the box differs from what the case wants.
        if (page->agreeButton()->isSelected() != c.agreed)
            page->agree();
        EXPECT_EQ(page->registerButton()->isEnabled(), c.enabled) << c.password << c.agreed;
        // Return in the check-code field sends only what the button would.
        page->checkcodeTextField()->becomeFirstResponder();
        page->checkcodeTextField()->returnKeyPressed();
        // The waiting view stands for a request under way, so it shows whether the return key
        // really sent something.
        EXPECT_EQ(bool(page->waitingView()), c.enabled) << c.password << c.agreed;
        if (c.enabled) {
            ASSERT_TRUE(testing_support::runUntil([] { return CustomAlertViewController::isAnyAlertShown(); }, 8000));
            closeCustomAlert();
        }
        if (!page->agreeButton()->isSelected())
            page->agree();
    }
    // One for each of the three cases whose button was enabled; the other four sent nothing.
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/signup.json").size(), 3u);
}

TEST_F(RegistrationPageTest, DifferentPasswordsSendNothing)
{
    openRegistration();
    fill("newcomer", "secret1", "secret2");
    // Called directly, so the comparison of the passwords is tested in the sending step itself.
    // The alert comes at once, before any request.
    page->doRegister();
    ASSERT_TRUE(alert());
    EXPECT_EQ(alert()->title(), "");
    EXPECT_EQ(alert()->message(), "两次密码不一致");
    EXPECT_EQ(alert()->buttonTitleAtIndex(0), "确认");
    EXPECT_FALSE(page->waitingView());
    // Lets anything already sent finish first, so that an empty list means nothing was sent.
    ASSERT_TRUE(requestsEnded());
    EXPECT_TRUE(sample::usercenter::receivedOn("/passport/signup.json").empty());
}

TEST_F(RegistrationPageTest, AFailedSignUpGivesANewCodeAndTheFocusBack)
{
    openRegistration();
    fill("newcomer", "secret1", "secret1");
    sample::usercenter::scriptNext("/passport/signup.json",
                                   {200, R"({"status":200,"attachment":{"status":3,"msg":"taken"}})"});
    // Remembers a focus for the alert to give back. It is moved to the name field further down,
    // before the alert closes, so finding it here again shows that it was restored and not merely
    // left alone.
    page->pwdConfirmTextField()->becomeFirstResponder();
    const size_t before = captchas();
    uitest::tap(page->registerButton());
    ASSERT_TRUE(testing_support::runUntil([] { return CustomAlertViewController::isAnyAlertShown(); }, 8000));
    // The refusal empties the check code, and with that field empty the button is disabled until
    // the new code is typed.
    EXPECT_TRUE(page->checkcodeTextField()->text().isEmpty());
    EXPECT_FALSE(page->registerButton()->isEnabled());
    EXPECT_TRUE(uitest::findViewWithText("提示信息"));
    // The HTTP answer and the outer status say 200; the refusal is the inner status 3. The page
    // shows its own text for it and not the \"taken\" that the service sent.
    EXPECT_TRUE(uitest::findViewWithText("用户名已被注册，请换一个试试"));
    ASSERT_TRUE(testing_support::runUntil([&] { return captchas() > before; }));
    page->emailTextField()->becomeFirstResponder();
    closeCustomAlert();
    EXPECT_FALSE(CustomAlertViewController::isAnyAlertShown());
    EXPECT_TRUE(page->pwdConfirmTextField()->isFirstResponder());
    const auto sent = sample::usercenter::receivedOn("/passport/signup.json");
    ASSERT_EQ(sent.size(), 1u);
    // The name was typed without a domain and goes out completed, as the login form does with a
    // passport.
    EXPECT_EQ(queryOf(sent.front().target).value("passport"), "newcomer@quma.com");
    EXPECT_FALSE(events.contains("kLoginViewDidRemoveUI"));
}

TEST_F(RegistrationPageTest, ASuccessfulSignUpLogsInAndClosesThePanel)
{
    openRegistration();
    page->showRegisterProtocol();
    ASSERT_TRUE(page->protocolView());
    EXPECT_EQ(page->protocolView()->tag(), QVLoginViewController::kAgreementTag);
    EXPECT_EQ(page->protocolView()->superview(), panel.data());
    EXPECT_TRUE(page->view()->isHidden());
    EXPECT_TRUE(RegisterProtocolView::agreementAddress().contains("/upload/clientapp/agreement.html?uid="));
    page->backToRegister();
    EXPECT_FALSE(page->view()->isHidden());
    // As with the provider's page, the agreement is hidden and kept, and the registration page
    // comes back in its place.
    EXPECT_TRUE(page->protocolView()->isHidden());

    fill("newcomer", "secret1", "secret1");
    savePanelPicture("login-registration");
    uitest::tap(page->registerButton());
    events.clear();
    ASSERT_TRUE(waitForEvent(QVLoginViewController::kDidRemoveUINotification));
    // The same three broadcasts as a login from the form, in the same order, so a listener need
    // not know that a sign-up came first.
    EXPECT_EQ(events.join(",").toStdString(), "KLoginSuccessNotification,keyboard hidden,kLoginViewDidRemoveUI");
    // The registration page had hidden the form; it is shown again even though the panel has been
    // removed.
    EXPECT_FALSE(overlay->view()->isHidden());
    const auto logins = sample::usercenter::receivedOn("/passport/login.json");
    // The login after the sign-up is sent by the overlay itself, exactly once and with the
    // completed name; nothing was typed in the login form.
    ASSERT_EQ(logins.size(), 1u);
    EXPECT_EQ(queryOf(logins.front().target).value("passport"), "newcomer@quma.com");
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->getModelPassport(), "newcomer@quma.com");
}

} // namespace
