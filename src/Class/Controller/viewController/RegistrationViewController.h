#pragma once
// The registration page, the second face of the login overlay's panel: an
// account name (the service's mail domain is fixed behind it), a password
// typed twice, the check code of a picture the service draws, and the
// acceptance of the user agreement, which the page shows in a web page of
// its own. The sign-up and its checks of the name are the user centre's;
// after a success the page hands the new passport and password to the
// overlay, which logs in with them, and flips back to the login form.
// Main thread only.
#include "Class/Controller/viewController/CustomAlertViewController.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <vector>

namespace platform::ui {
class Button;
class ImageView;
}
class LoginTextField;
class RegistrationViewControllerDelegate;

// The page of the user agreement, with a title bar and a back button whose
// action the registration page sets.
class RegisterProtocolView : public platform::ui::View {
    Q_OBJECT
public:
    RegisterProtocolView(const platform::ui::Rect& frame, const QString& address);
    platform::ui::Button* backButton() const { return m_backButton; }
    // The web view (none when the application makes none).
    platform::ui::View* webView() const { return m_webView; }
    // The agreement's address for the current configuration.
    static QString agreementAddress();

private:
    platform::ui::Button* m_backButton = nullptr;
    platform::ui::View* m_webView = nullptr;
};

class RegistrationViewController : public platform::ui::ViewController,
                                   public platform::ui::TextFieldDelegate,
                                   public CustomAlertViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr const char* kRegisterNotification = "QV_user_register_notification";
    static constexpr int kMinimumPasswordLength = 6;
    static constexpr int kMaximumPasswordLength = 15;

    RegistrationViewController();
    ~RegistrationViewController() override;

    static double getRegistrationViewHeight() { return 380; }

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    // Not owned; the overlay outlives its page.
    void setDelegate(RegistrationViewControllerDelegate* delegate) { m_delegate = delegate; }
    RegistrationViewControllerDelegate* delegate() const { return m_delegate; }

    // The controls.
    void doRegister();
    void agree();
    void showRegisterProtocol();
    void backToRegister();
    void textDidChange();
    bool textFieldShouldReturn(platform::ui::TextField* field) override;
    void customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController* alert, int index) override;
    // Flips back to the login form.
    void back();
    // Cancels the page's requests and the check-code picture.
    void cancel();
    void getCheckcodeImage();
    // Enables the register button when every rule holds.
    void toggleRegisterButton();
    // The rule of the register button, for the button and the return key.
    bool registerAllowed() const;

    platform::ui::TextField* emailTextField() const;
    platform::ui::TextField* pwdTextField() const;
    platform::ui::TextField* pwdConfirmTextField() const;
    platform::ui::TextField* checkcodeTextField() const;
    platform::ui::Button* checkcodeImageView() const { return m_checkcodeImageView; }
    platform::ui::Button* registerButton() const { return m_registerButton; }
    platform::ui::Button* agreeButton() const { return m_agreeButton; }
    platform::ui::Button* protocolButton() const { return m_protocolButton; }
    platform::ui::Button* backToLoginButton() const { return m_backToLoginButton; }
    platform::ui::View* waitingView() const { return m_waitingView.data(); }
    RegisterProtocolView* protocolView() const { return m_protocolView.data(); }
    bool agrees() const { return m_agrees; }

private:
    void onCheckCodeSucceed(const ResponseItemPtr& response);
    void onRegisterNotification(const QVariantMap& userInfo);
    void addWaitingView();
    void removeWaitingView();
    void popView(platform::ui::View* view);
    platform::ui::View* panel() const;
    QString passport() const;

    platform::Guard m_guard;
    RegistrationViewControllerDelegate* m_delegate = nullptr;
    LoginTextField* m_emailTextField = nullptr;
    LoginTextField* m_pwdTextField = nullptr;
    LoginTextField* m_pwdConfirmTextField = nullptr;
    LoginTextField* m_checkcodeTextField = nullptr;
    platform::ui::Button* m_checkcodeImageView = nullptr;
    platform::ui::Button* m_registerButton = nullptr;
    platform::ui::Button* m_agreeButton = nullptr;
    platform::ui::Button* m_protocolButton = nullptr;
    platform::ui::Button* m_backToLoginButton = nullptr;
    QPointer<platform::ui::View> m_waitingView;
    QPointer<RegisterProtocolView> m_protocolView;
    bool m_agrees = true;
    std::vector<platform::ObserverToken> m_observers;
};
