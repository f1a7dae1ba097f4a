#pragma once
// The login overlay: a panel in the middle of the screen over a dimmed
// layer with a passport and a password field, a login button, a register
// button that flips the panel over to the registration page, a
// find-password link and up to two buttons of outside providers that flip
// it over to the provider's login web page. It never logs in by itself: it
// hands passport and password to the user centre and acts on the answer.
// The application shell builds the panel around the overlay's view
// (background tag 1111, close button above the view) and adds the dimming
// layer under it; the overlay removes both itself after a successful login
// or when the user dismisses it, and tells the client by broadcasts.
// Main thread only.
#include "Class/View/ProviderViews/OtherLoginView.h"
#include "Class/View/ProviderViews/ProviderView.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/ui/TextField.h"
#include "platform/ui/ViewBound.h"
#include "platform/ui/ViewController.h"

#include <QPointer>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}
class RegistrationViewController;

// What the overlay and the registration page ask of the application: the
// outside providers, the cannot-connect alert, the shared player and the
// agreement's web view. The default knows no provider, shows no alert,
// has no player and makes no web view.
class LoginOverlayShell {
public:
    virtual ~LoginOverlayShell() = default;
    // The providers the service offers (ProviderItemPtr values) as last
    // fetched; empty before the first list arrived.
    virtual QVariantList providerList() const { return {}; }
    // Asks the service for the list again; "kNotificationDidUpdateBindList" follows.
    virtual void reloadProviderList() {}
    virtual void cannotConnectAlert() {}
    // The login board's panel lies over the shared player, which waits
    // (pausePlayer), and is gone, which lets it play again (resumePlayer).
    virtual void pausePlayer(platform::ui::View* panel) { Q_UNUSED(panel); }
    virtual void resumePlayer(platform::ui::View* panel) { Q_UNUSED(panel); }
    // A web view of the frame loading the address (no cache beyond the
    // protocol's, 15 s time-out); none by default.
    virtual platform::ui::View* makeAgreementWebView(const platform::ui::Rect& frame, const QString& address)
    {
        Q_UNUSED(frame); Q_UNUSED(address);
        return nullptr;
    }
};

// What the registration page asks of the overlay that opened it.
class RegistrationViewControllerDelegate {
public:
    virtual ~RegistrationViewControllerDelegate() = default;
    virtual void doLoginFromOutsideWithPassport(const QString& passport, const QString& password) = 0;
    virtual platform::ui::TextField* passportField() const = 0;
};

class QVLoginViewController : public platform::ui::ViewController,
                              public platform::ui::TextFieldDelegate,
                              public RegistrationViewControllerDelegate,
                              public ProviderViewDelegate {
    Q_OBJECT
public:
    // Layers of the panel, found again by tag.
    static constexpr int kPanelBackgroundTag = 1111;
    static constexpr int kLoginFormTag = 1112;
    static constexpr int kRegistrationTag = 1113;
    static constexpr int kAgreementTag = 1114;
    static constexpr int kProviderPageTag = 1115;
    static constexpr int kCloseButtonTag = 1116;
    static constexpr int kTitleBarTag = 2222;
    static constexpr int kContentTag = 3333;

    // Broadcasts of the overlay (object none, no user info) and the name of its login answers.
    static constexpr const char* kLoginSuccessNotification = "KLoginSuccessNotification";
    static constexpr const char* kDismissedNotification = "kLoginViewDissmissed_notification";
    static constexpr const char* kDidRemoveUINotification = "kLoginViewDidRemoveUI";
    static constexpr const char* kLoginFinishNotification = "QV_user_loginFinish_notification";
    static constexpr const char* kDidUpdateBindListNotification = "kNotificationDidUpdateBindList";

    // Type 0: the ordinary overlay; 1: with the line of "LoginUpadateInfo".
    explicit QVLoginViewController(int loginType = 0);
    ~QVLoginViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    int loginType() const { return m_loginType; }

    // The shell's calls: the panel is on screen; the form takes the focus
    // and the shared player pauses.
    void myViewDidAppear();
    // Cancels every user-centre request the overlay owns.
    void cancelLogin();
    void registerClicked();
    // Logs in with the values given (the registration page after a sign-up).
    void doLoginFromOutsideWithPassport(const QString& passport, const QString& password) override;

    // The controls.
    void loginClicked();
    void forgetPwd();
    void checkAutologin();
    void checkRememberPwd();
    // The close button and the dimming layer: cancels, removes the panel, tells.
    void back();
    void providerViewClicked(ProviderView* view) override;
    void textDidChange();
    bool textFieldShouldReturn(platform::ui::TextField* field) override;
    void textFieldDidEndEditing(platform::ui::TextField* field) override;

    // Whether both fields hold more than spaces and tabs; sets the login button.
    void checkLoginBtnEnabledState();
    void loadBindView();

    platform::ui::TextField* passportField() const override { return m_passportField; }
    platform::ui::TextField* pwdField() const { return m_pwdField; }
    platform::ui::Label* descriptionLabel() const { return m_descriptionLabel; }
    platform::ui::Label* loginTitleLabel() const { return m_loginTitleLabel; }
    platform::ui::Button* closeBtn() const { return m_closeBtn.data(); }
    platform::ui::View* maskView() const { return m_maskView.data(); }
    platform::ui::Button* loginBtn() const { return m_loginBtn; }
    platform::ui::Button* registerBtn() const { return m_registerBtn; }
    platform::ui::Button* findPwdBtn() const { return m_findPwdBtn; }
    platform::ui::Button* autologinButton() const { return m_autologinButton; }
    platform::ui::Button* rememberPwdButton() const { return m_rememberPwdButton; }
    platform::ui::ImageView* waitingView() const { return m_waitingView.data(); }
    RegistrationViewController* regisViewController() const { return m_regisViewController.get(); }
    OtherLoginView* otherLoginView() const { return m_otherLoginView.data(); }
    const std::vector<QPointer<ProviderView>>& providerViews() const { return m_providerViews; }

    // The text is absent or nothing but spaces and tabs.
    static bool checkBlankTextField(const QString& text);
    // The service's own mail domain with its at sign (a setting of the information file).
    static QString mailDomain();
    // The account service's password-recovery page.
    static QString findPasswordAddress();

private:
    void doLogin();
    void login(const QString& passport, const QString& password);
    void onLoginNotification(const QVariantMap& userInfo);
    void removeLoginUI();
    void addWaitingView();
    void removeWaitingView();
    void verificatePassport(platform::ui::TextField* field);
    void removeOtherLoginView();
    platform::ui::View* panel() const;

    int m_loginType = 0;
    platform::Guard m_guard;
    platform::ui::ImageView* m_headerBGImageView = nullptr;
    platform::ui::Label* m_loginTitleLabel = nullptr;
    platform::ui::Label* m_descriptionLabel = nullptr;
    platform::ui::TextField* m_passportField = nullptr;
    platform::ui::TextField* m_pwdField = nullptr;
    platform::ui::Button* m_findPwdBtn = nullptr;
    platform::ui::Button* m_loginBtn = nullptr;
    platform::ui::Button* m_registerBtn = nullptr;
    platform::ui::Button* m_autologinButton = nullptr;
    platform::ui::Button* m_rememberPwdButton = nullptr;
    // Laid on the panel and the host by the shell; the overlay deletes them with itself.
    QPointer<platform::ui::Button> m_closeBtn;
    QPointer<platform::ui::View> m_maskView;
    QPointer<platform::ui::ImageView> m_waitingView;
    std::unique_ptr<RegistrationViewController> m_regisViewController;
    QPointer<OtherLoginView> m_otherLoginView;
    // The providers' buttons on the view shown.
    platform::ui::ViewBound<std::vector<QPointer<ProviderView>>> m_providerViews{this, {}};
    std::vector<platform::ObserverToken> m_observers;
};

// Parts of the look and the panel's faces that the overlay and the
// registration page share.
namespace LoginOverlayLook {
// A clear label.
platform::ui::Label* label(const platform::ui::Rect& frame, const QString& text, const QFont& font,
                           const QColor& colour);
// A button with a title in one colour, added to the host.
platform::ui::Button* button(platform::ui::View* host, const platform::ui::Rect& frame, const QString& title,
                             const QFont& font, const QColor& colour);
// The stretchable field background laid under a field, 7 points larger on
// every side; a click anywhere in it edits the field.
void addFieldBackground(platform::ui::TextField* field);
// A text of spaces and tabs only (or none).
bool isBlank(const QString& text);
// A waiting sign centred on the view: the picture with the caption and a running spinner.
platform::ui::ImageView* makeWaitingView(platform::ui::View* host, const QString& caption);
// Moves the panel's centre to (512, y) in a 0.25 s animation (the keyboard comes or goes).
void movePanel(platform::ui::View* panel, double centreY);
// Registers the observers that move the panel (as `panel` finds it then) to
// y 250 when the keyboard will show and back to 300 when it will hide, while
// `alive` lasts.
void followKeyboard(std::vector<platform::ObserverToken>& observers, const platform::GuardRef& alive,
                    std::function<platform::ui::View*()> panel);
// Hides one face and shows another in a 0.5 s flip from the right on the panel.
void flip(platform::ui::View* panel, platform::ui::View* hidden, platform::ui::View* shown);
// Puts a face that is not yet in the panel just below the close button, then flips to it.
void pushView(platform::ui::View* panel, platform::ui::View* from, platform::ui::View* page);
} // namespace LoginOverlayLook
