#pragma once
// The client's own alert: a title, a message, up to two buttons (index 1
// cancel, 2 confirm), optionally a user-name and a password field and a view
// of the caller's, shown with a bounce over a dimmed backdrop in the root
// controller's view (or in the controller it presents). One such alert is on
// screen at a time. Once shown the alert owns itself until its fade-out ends;
// callers let go of it right after showing. Main thread only.
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/WeakRef.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariant>

namespace platform::ui {
class Button;
class TextField;
class View;
class ViewController;
}

class CustomAlertViewController;

class CustomAlertViewControllerDelegate {
public:
    virtual ~CustomAlertViewControllerDelegate() = default;
    virtual void customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController* alert, int index)
    {
        Q_UNUSED(alert); Q_UNUSED(index);
    }
};

// What the alert asks of the application: the root controller it is laid
// over, the alert on screen, and whether the keyboard is shown.
class CustomAlertHost {
public:
    virtual ~CustomAlertHost() = default;
    virtual platform::ui::ViewController* rootViewController() = 0;
    virtual CustomAlertViewController* lastAlertViewController() = 0;
    virtual void setLastAlertViewController(CustomAlertViewController* alert) = 0;
    virtual bool hasKeyboard() = 0;
};

class CustomAlertViewController : public QObject {
    Q_OBJECT
public:
    static constexpr int kCancelButtonIndex = 1;
    static constexpr int kConfirmButtonIndex = 2;
    static constexpr int kBackgroundTag = 3333;
    static constexpr int kTitleTag = 1111;
    static constexpr int kMessageTag = 2222;
    static constexpr int kUserNameFieldTag = 4444;
    static constexpr int kPasswordFieldTag = 5555;

    CustomAlertViewController(const QString& title, const QString& message, CustomAlertViewControllerDelegate* delegate,
                              const QString& cancelButtonTitle, const QString& otherButtonTitle);
    ~CustomAlertViewController() override;

    // The application (not owned); without one the key window's root controller hosts.
    static void setHost(CustomAlertHost* host, QObject* guard = nullptr);
    static CustomAlertHost* host();
    // Whether any alert of this kind is on screen.
    static bool isAnyAlertShown();
    // Back to no alert on screen (tests).
    static void resetForTesting();

    CustomAlertViewControllerDelegate* delegate() const { return m_delegate.get(); }
    void setDelegate(CustomAlertViewControllerDelegate* delegate, QObject* guard = nullptr)
    {
        m_delegate.set(delegate, guard);
    }
    QString title() const { return m_title; }
    void setTitle(const QString& title) { m_title = title; }
    QString message() const { return m_message; }
    void setMessage(const QString& message) { m_message = message; }
    QString cancelButtonTitle() const { return m_cancelTitle; }
    void setCancelButtonTitle(const QString& title) { m_cancelTitle = title; }
    QString otherButtonTitle() const { return m_otherTitle; }
    void setOtherButtonTitle(const QString& title) { m_otherTitle = title; }
    int cancelButtonIndex() const { return kCancelButtonIndex; }
    int confirmButtonIndex() const { return kConfirmButtonIndex; }
    bool needsTextFields() const { return m_needsTextFields; }
    void setNeedsTextFields(bool on) { m_needsTextFields = on; }
    void setUserNamePlaceHolder(const QString& text) { m_userNamePlaceHolder = text; }
    void setPasswordPlaceHolder(const QString& text) { m_passwordPlaceHolder = text; }
    // The fields' current texts (null without fields).
    QString userNameText() const;
    void setUserNameText(const QString& text) { m_userNameText = text; }
    QString passwordText() const;
    void setPasswordText(const QString& text) { m_passwordText = text; }
    QVariant userInfo() const { return m_userInfo; }
    void setUserInfo(const QVariant& info) { m_userInfo = info; }
    bool isForceDismissEnabled() const { return m_forceDismissEnabled; }
    void setForceDismissEnabled(bool on) { m_forceDismissEnabled = on; }
    platform::ui::View* customerView() const { return m_customerView.data(); }
    void setCustomerView(platform::ui::View* view);
    platform::ui::Rect customerTitleRect() const { return m_customerTitleRect; }
    void setCustomerTitleRect(const platform::ui::Rect& rect) { m_customerTitleRect = rect; }

    // Answers whether it was shown.
    bool showAlertView();
    // Hides it without telling the delegate.
    void dismissAlertView();
    // A button was tapped: hides the alert and reports the button's tag.
    void dismissAlertView(platform::ui::Button* button);
    void adjustFrameWithKeyboard(bool shown);
    bool isAlertShown() const { return m_isAlertShown; }

    // The parts, while shown.
    platform::ui::View* backdrop() const { return m_backdrop.data(); }
    platform::ui::View* alertView() const { return m_alertView.data(); }
    platform::ui::Button* buttonAtIndex(int index) const;
    platform::ui::TextField* userNameField() const;
    platform::ui::TextField* passwordField() const;

    // Lays the box out by its content.
    void layoutSubviews();
    // A controller was presented (object: it) or dismissed (null).
    void modalViewPresented(platform::ui::ViewController* presented);
    // A rotation for the status bar's orientation.
    static platform::ui::Transform transformForOrientation(int statusBarOrientation);

private:
    void addTextFields();
    void alertViewIsRemoved();
    platform::ui::ViewController* hostController() const;

    platform::ui::WeakRef<CustomAlertViewControllerDelegate> m_delegate;
    QString m_title, m_message, m_cancelTitle, m_otherTitle;
    bool m_needsTextFields = false;
    QString m_userNamePlaceHolder, m_passwordPlaceHolder, m_userNameText, m_passwordText;
    QVariant m_userInfo;
    bool m_forceDismissEnabled = false;
    QPointer<platform::ui::View> m_customerView;
    platform::ui::Rect m_customerTitleRect;
    bool m_isAlertShown = false;
    QPointer<platform::ui::View> m_backdrop;
    QPointer<platform::ui::View> m_alertView;
    platform::ObserverToken m_modalObserver;
};
