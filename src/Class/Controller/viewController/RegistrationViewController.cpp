/*
 * Runs the sign-up form on the login panel and the agreement page that flips over it. loadView
 * builds the controls; viewDidLoad adds the observers, asks for the first check-code picture and
 * regroups the controls under one content view. Edits recheck whether the register button may be
 * pressed. doRegister sends the request, and the answer comes back by notification to
 * onRegisterNotification, which either reports the error and asks for a new picture or has the
 * delegate log in and flips back. Requests carry the guard as owner, so cancel can withdraw them
 * on unload or destruction.
 */
#include "Class/Controller/viewController/RegistrationViewController.h"

#include "Class/Controller/viewController/QVLoginViewController.h"
#include "Class/View/CustomView/LoginFields.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"

#include <QImage>
#include <QUrl>

using namespace platform::ui;

namespace {

const QColor kRegistrationLabelGrey = QColor::fromRgbF(0.45, 0.45, 0.45);
const QColor kRegistrationAgreeGrey = QColor::fromRgbF(0.443, 0.443, 0.443);

// Adds a caption at x 30 and a field at x 140 on the same line to the host. The returned pointer
// is good as long as the view lasts; viewDidUnload clears it without deleting the field.
LoginTextField* registrationField(View* host, double y, double width, const QString& caption,
                                  const QString& placeholder, bool secure)
{
    host->addSubview(LoginOverlayLook::label(Rect(30, y, 100, 34), caption, fonts::boldSystemFont(17),
                                       kRegistrationLabelGrey));
    auto* field = new LoginTextField(Rect(140, y, width, 34));
    field->setPlaceholder(placeholder);
    field->setFont(fonts::systemFont(17));
    field->setSecureTextEntry(secure);
    field->setBorderStyle(TextBorderStyle::None);
    host->addSubview(field);
    return field;
}

} // namespace

// ------------------------------------------------------------ the agreement page

QString RegisterProtocolView::agreementAddress()
{
    const ConfigurationCenter& config = ConfigurationCenter::sharedCenter();
    // Encoded so that a & or # inside a value cannot end its parameter or start the fragment
    // early.
    const auto part = [](const QString& text) { return QString::fromLatin1(QUrl::toPercentEncoding(text)); };
    // The values go in with one arg call because encoded texts hold percent signs themselves: with
    // chained calls the %2F of an encoded slash could be taken for placeholder 2. The application
    // version is used twice, as sver and as the fragment.
    return platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("MobileSiteBase"))
        + QStringLiteral("/upload/clientapp/agreement.html?uid=%1&sysver=%2&sver=%3&plat=1#%4")
              .arg(part(config.userID()), part(config.systemVersion()), part(config.appVersion()),
                   part(config.appVersion()));
}

RegisterProtocolView::RegisterProtocolView(const Rect& frame, const QString& address) : View(frame)
{
    setTag(QVLoginViewController::kAgreementTag);
    setBackgroundColor(Qt::white);
    const double w = frame.width();
    const double h = frame.height();
    // The bar reaches 16 points beyond the page on both sides. With y -20 and height 65 it ends at
    // y 45, and the web view starts at 46.
    auto* bar = new ImageView(Rect(-16, -20, w + 32, 65));
    bar->setImage(Image::named(QStringLiteral("AlertTopBar-Bg.png")).stretchable(40, 20));
    bar->setAutoresizingMask(AutoresizingFlexibleWidth);
    bar->setUserInteractionEnabled(true);
    bar->setTag(QVLoginViewController::kTitleBarTag);
    insertSubview(bar, 0);

    auto* title = LoginOverlayLook::label(Rect(0, 0, 200, 40), QStringLiteral("注册协议"), fonts::systemFont(20),
                                    QColor::fromRgbF(0.38, 0.37, 0.37));
    title->setCenter(Point(w / 2, 40));
    title->setShadowColor(Qt::white);
    title->setShadowOffset(Size(0, 1));
    title->setTextAlignment(TextAlignment::Center);
    bar->addSubview(title);
    m_backButton = new Button(Rect(32, 28, 33, 26));
    m_backButton->setImage(Image::named(QStringLiteral("Back.png")));
    bar->addSubview(m_backButton);

    // The shell may give no web view, as its default does; the page then has just its title bar.
    m_webView = platform::service<LoginOverlayShell>()->makeAgreementWebView(Rect(0, 46, w, h + 20), address);
    if (m_webView)
        addSubview(m_webView);
}

// ------------------------------------------------------------ the page

RegistrationViewController::RegistrationViewController() = default;

// The agreement page is laid on the panel, not in this controller's view, so it has to be removed
// here. Observers and requests go first, so that no answer reaches an object being destroyed.
RegistrationViewController::~RegistrationViewController()
{
    m_observers.clear();
    cancel();
    if (m_protocolView)
        m_protocolView->removeAndDelete();
}

TextField* RegistrationViewController::emailTextField() const
{
    return m_emailTextField;
}

TextField* RegistrationViewController::pwdTextField() const
{
    return m_pwdTextField;
}

TextField* RegistrationViewController::pwdConfirmTextField() const
{
    return m_pwdConfirmTextField;
}

TextField* RegistrationViewController::checkcodeTextField() const
{
    return m_checkcodeTextField;
}

void RegistrationViewController::loadView()
{
    // The form as the layout resource lays it out.
    auto* root = new View(Rect(0, 0, 617, 430));
    root->addSubview(LoginOverlayLook::label(Rect(29, 16, 420, 34), QStringLiteral("注册新账号"), fonts::systemFont(22),
                                       QColor::fromRgbF(0.38, 0.38, 0.38)));
    auto* rule = new View(Rect(18, 64, 582, 2));
    rule->setBackgroundColor(QColor(216, 216, 216));
    root->addSubview(rule);

    m_emailTextField = registrationField(root, 78, 330, QStringLiteral("账号"), QStringLiteral("4~16个字符"), false);
    m_emailTextField->setKeyboardType(KeyboardType::EmailAddress);
    m_pwdTextField = registrationField(root, 132, 330, QStringLiteral("密码"), QStringLiteral("6~15个字符"), true);
    m_pwdConfirmTextField =
        registrationField(root, 186, 330, QStringLiteral("确认密码"), QStringLiteral("再输入一次密码"), true);
    m_checkcodeTextField =
        registrationField(root, 240, 180, QStringLiteral("验证码"), QStringLiteral("图中的字符"), false);
    // The return keys match textFieldShouldReturn: the first three fields lead on to the next one,
    // and the last one signs up.
    for (LoginTextField* field : {m_emailTextField, m_pwdTextField, m_pwdConfirmTextField})
        field->setReturnKeyType(ReturnKeyType::Next);
    m_checkcodeTextField->setReturnKeyType(ReturnKeyType::Join);

    m_checkcodeImageView = new Button(Rect(345, 237, 100, 40));
    m_checkcodeImageView->setBackgroundColor(QColor(236, 236, 236));
    m_checkcodeImageView->addTarget(this, &RegistrationViewController::getCheckcodeImage, ControlEventTouchUpInside);
    root->addSubview(m_checkcodeImageView);
    root->addSubview(LoginOverlayLook::label(Rect(455, 237, 140, 40), QStringLiteral("看不清？点图换一张"),
                                       fonts::systemFont(12), kRegistrationLabelGrey));

    const QColor link(40, 110, 200);
    m_agreeButton = LoginOverlayLook::button(root, Rect(138, 290, 150, 26), QStringLiteral(" 我已阅读并同意"),
                                             fonts::systemFont(15), kRegistrationAgreeGrey);
    m_agreeButton->addTarget(this, &RegistrationViewController::agree, ControlEventTouchUpInside);
    m_protocolButton = LoginOverlayLook::button(root, Rect(288, 290, 110, 26), QStringLiteral("《用户协议》"),
                                                fonts::systemFont(15), link);
    m_protocolButton->addTarget(this, &RegistrationViewController::showRegisterProtocol, ControlEventTouchUpInside);
    m_registerButton = LoginOverlayLook::button(root, Rect(140, 326, 155, 44), QStringLiteral("注册"),
                                                fonts::boldSystemFont(20), QColor::fromRgbF(0.3, 0.3, 0.3));
    m_registerButton->setTitleColor(QColor::fromRgbF(0.65, 0.65, 0.65), ControlStateDisabled);
    m_registerButton->addTarget(this, &RegistrationViewController::doRegister, ControlEventTouchUpInside);
    m_backToLoginButton = LoginOverlayLook::button(root, Rect(315, 326, 155, 44), QStringLiteral("已有账号，去登录"),
                                                   fonts::systemFont(16), link);
    m_backToLoginButton->addTarget(this, &RegistrationViewController::back, ControlEventTouchUpInside);

    for (LoginTextField* field : {m_emailTextField, m_pwdTextField, m_pwdConfirmTextField, m_checkcodeTextField}) {
        field->setDelegate(this, this);
        field->addTarget(this, &RegistrationViewController::textDidChange, ControlEventEditingChanged);
    }
    setView(root);
}

void RegistrationViewController::viewDidLoad()
{
    View* root = view();
    root->setBackgroundColor(Qt::transparent);
    auto& center = platform::NotificationCenter::defaultCenter();
    // Tested when a broadcast comes in, so that a late one does not use a deleted controller.
    const platform::GuardRef alive = m_guard.ref();
    m_observers.push_back(center.addObserver(QString::fromLatin1(kRegisterNotification), nullptr,
                                             [this, alive](const platform::Notification& n) {
                                                 if (alive.alive())
                                                     onRegisterNotification(n.userInfo);
                                             }));
    // The panel is looked up at the time of the keyboard event, since this view need not lie on
    // one yet while it loads.
    LoginOverlayLook::followKeyboard(m_observers, alive, [this] { return panel(); });
    m_agrees = true;
    root->setTag(QVLoginViewController::kRegistrationTag);

    auto* domain = LoginOverlayLook::label(Rect(420, 0, 100, 30), QVLoginViewController::mailDomain(),
                                     fonts::systemFont(17), kRegistrationLabelGrey);
    // The mail domain is shown beside the text but is not part of it; passport() joins the two.
    m_emailTextField->setRightView(domain);
    m_emailTextField->setRightViewMode(TextFieldViewMode::Always);

    // Done before the regrouping below, so that the backgrounds move into the content view
    // together with their fields.
    for (LoginTextField* field : {m_emailTextField, m_pwdTextField, m_pwdConfirmTextField, m_checkcodeTextField})
        LoginOverlayLook::addFieldBackground(field);
    m_registerButton->setBackgroundImage(Image::named(QStringLiteral("BtnBg-Common.png")).stretchable(10, 10));
    m_registerButton->setEnabled(false);

    getCheckcodeImage();

    auto* content = new View(Rect(0, 0, 617, getRegistrationViewHeight()));
    content->setBackgroundColor(Qt::transparent);
    content->setTag(QVLoginViewController::kContentTag);
    // A copy of the list, because removing children changes the view's own list during the loop.
    // The order is kept, so what lay under a field still does.
    const std::vector<View*> children = root->subviews();
    for (View* child : children)
        if (child->tag() != QVLoginViewController::kTitleBarTag) {
            child->removeFromSuperview();
            content->addSubview(child);
        }
    root->insertSubview(content, 0);

    m_agreeButton->setSelected(m_agrees);
    m_agreeButton->setTitleColor(kRegistrationAgreeGrey);
    m_agreeButton->setTitleColor(kRegistrationAgreeGrey, ControlStateHighlighted);
    m_agreeButton->setImage(Image::named(QStringLiteral("Checkbox-Selected.png")));
}

// The controls go with the view, so their pointers are cleared; the answer handlers and the button
// check test for null before they use them.
void RegistrationViewController::viewDidUnload()
{
    m_observers.clear();
    cancel();
    removeWaitingView();
    m_emailTextField = m_pwdTextField = m_pwdConfirmTextField = m_checkcodeTextField = nullptr;
    m_checkcodeImageView = m_registerButton = m_agreeButton = m_protocolButton = m_backToLoginButton = nullptr;
}

View* RegistrationViewController::panel() const
{
    return isViewLoaded() ? const_cast<RegistrationViewController*>(this)->view()->superview() : nullptr;
}

// ------------------------------------------------------------ the form

bool RegistrationViewController::registerAllowed() const
{
    // Needs the agreement ticked, four fields that are not blank and a first password within the
    // length limits, both ends included. The length counts UTF-16 units, spaces too. Whether the
    // two passwords match is left to doRegister, so the button can be on while they differ.
    if (!m_agreeButton || !m_agreeButton->isSelected())
        return false;
    for (const TextField* field : {m_emailTextField, m_pwdTextField, m_pwdConfirmTextField, m_checkcodeTextField})
        if (LoginOverlayLook::isBlank(field->text()))
            return false;
    const qsizetype length = m_pwdTextField->text().size();
    return length >= kMinimumPasswordLength && length <= kMaximumPasswordLength;
}

void RegistrationViewController::toggleRegisterButton()
{
    if (m_registerButton)
        m_registerButton->setEnabled(registerAllowed());
}

void RegistrationViewController::textDidChange()
{
    toggleRegisterButton();
}

void RegistrationViewController::agree()
{
    m_agreeButton->setSelected(!m_agreeButton->isSelected());
    m_agrees = m_agreeButton->isSelected();
    m_agreeButton->setImage(
        Image::named(m_agrees ? QStringLiteral("Checkbox-Selected.png") : QStringLiteral("Checkbox-Normal.png")));
    toggleRegisterButton();
}

bool RegistrationViewController::textFieldShouldReturn(TextField* field)
{
    if (field == m_emailTextField)
        m_pwdTextField->becomeFirstResponder();
    else if (field == m_pwdTextField)
        m_pwdConfirmTextField->becomeFirstResponder();
    else if (field == m_pwdConfirmTextField)
        m_checkcodeTextField->becomeFirstResponder();
    else if (field == m_checkcodeTextField && registerAllowed())
        // The register button's rule holds for the return key as well: no
        // sign-up without the agreement or with a password of the wrong length.
        doRegister();
    return true;
}

// Typing user1 gives user1 followed by the mail domain, at sign included. The sign-up and the
// login after it both build the name here, so they mean the same account.
QString RegistrationViewController::passport() const
{
    return m_emailTextField->text() + QVLoginViewController::mailDomain();
}

void RegistrationViewController::doRegister()
{
    // Checked before the waiting sign and the request, so a mismatch sends nothing and leaves the
    // form as it is.
    if (m_pwdConfirmTextField->text() != m_pwdTextField->text()) {
        auto* alert = new AlertView(QString(), QStringLiteral("两次密码不一致"), nullptr, nullptr, QStringLiteral("确认"));
        alert->show();
        return;
    }
    addWaitingView();
    auto item = std::make_shared<RequestItem>();
    // The name brings the answer to onRegisterNotification, and the owner lets cancel find the
    // request. The waiting sign stays until that answer or an unload.
    item->setNotificationName(QString::fromLatin1(kRegisterNotification), RequestOwner(m_guard));
    UserCenter::shareInstance().registerWithPassport(passport(), m_pwdTextField->text(), m_checkcodeTextField->text(),
                                                     item);
}

void RegistrationViewController::onRegisterNotification(const QVariantMap& userInfo)
{
    const ResponseItemPtr response = responseItemFromUserInfo(userInfo);
    // The button stands for the other controls here: viewDidUnload clears them together, so a null
    // button means the form is gone.
    if (!response || !m_registerButton)
        return;
    if (response->returnCode != 0) {
        // A failed try gets a new picture and an empty code field. The alert's user info keeps the
        // index of the focused field, for instance 2 for the confirmation or -1 for none, so that
        // closing the alert can give the focus back.
        getCheckcodeImage();
        m_checkcodeTextField->setText(QString());
        const TextField* fields[] = {m_emailTextField, m_pwdTextField, m_pwdConfirmTextField, m_checkcodeTextField};
        int focused = -1;
        for (int i = 0; i < 4 && focused < 0; ++i)
            if (fields[i]->isFirstResponder())
                focused = i;
        const QString message = response->responseDictionary().value(QStringLiteral("errorString")).toString();
        auto* alert = new CustomAlertViewController(QStringLiteral("提示信息"),
                                                    message.isEmpty() ? QStringLiteral("注册失败") : message, this,
                                                    QStringLiteral("好的"), QString());
        alert->setDelegate(this, this);
        alert->setUserInfo(focused);
        // A shown alert owns itself; one that could not be shown is ours to drop.
        if (!alert->showAlertView())
            delete alert;
    } else {
        // The login is handed over first, while the fields still hold the values; then the page
        // flips back to the login form.
        if (m_delegate)
            m_delegate->doLoginFromOutsideWithPassport(passport(), m_pwdTextField->text());
        LogCenterUserExtend::loggingUserRegisterSuccessed();
        back();
    }
    removeWaitingView();
    // Off after both outcomes. After a failure the code field is empty, and typing the new code
    // turns the button on again through textDidChange.
    m_registerButton->setEnabled(false);
}

// The array must keep the order used in onRegisterNotification, since the stored index is a place
// in it. The null test covers a form unloaded while the alert was open.
void RegistrationViewController::customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController* alert, int)
{
    TextField* fields[] = {m_emailTextField, m_pwdTextField, m_pwdConfirmTextField, m_checkcodeTextField};
    const int focused = alert ? alert->userInfo().toInt() : -1;
    if (focused >= 0 && focused < 4 && fields[focused])
        fields[focused]->becomeFirstResponder();
}

// ------------------------------------------------------------ check code

void RegistrationViewController::getCheckcodeImage()
{
    // Runs for the first picture, on a click on the picture and after a failed sign-up. A failure
    // has no handler, so the old picture stays.
    auto item = std::make_shared<RequestItem>();
    const platform::GuardRef alive = m_guard.ref();
    item->setDelegateTarget(
        RequestOwner(m_guard),
        [this, alive](const ResponseItemPtr& response) {
            if (alive.alive())
                onCheckCodeSucceed(response);
        },
        {});
    UserCenter::shareInstance().requestAuthCode(item);
}

void RegistrationViewController::onCheckCodeSucceed(const ResponseItemPtr& response)
{
    // Any other answer keeps the picture shown.
    if (!response || response->returnCode != 0 || !m_checkcodeImageView)
        return;
    // An answer that holds no image converts to a null one and is ignored as well.
    const QImage picture = response->responseData.value<QImage>();
    if (!picture.isNull())
        m_checkcodeImageView->setImage(Image(picture));
}

void RegistrationViewController::cancel()
{
    // The check-code request has its own cancel call, besides the one that goes by owner.
    UserCenter::shareInstance().cancelUserCenterRequestViaOwner(RequestOwner(m_guard));
    UserCenter::shareInstance().cancelAuthCodeRequest();
}

// ------------------------------------------------------------ waiting sign, keyboard, faces

void RegistrationViewController::addWaitingView()
{
    // Unlike the overlay's, this sign leaves the page taking touches.
    if (!m_waitingView)
        m_waitingView =
            LoginOverlayLook::makeWaitingView(view(), platform::localizedString(QStringLiteral("Registering")));
}

void RegistrationViewController::removeWaitingView()
{
    if (m_waitingView)
        m_waitingView->removeAndDelete();
    m_waitingView = nullptr;
}

void RegistrationViewController::back()
{
    // The login form is not known by pointer here: the first layer that is not the background,
    // this page or the agreement is taken for it. The search therefore relies on the form coming
    // before the close button among the layers. Without a panel nothing happens.
    View* host = panel();
    if (!host)
        return;
    for (View* layer : host->subviews()) {
        const int tag = layer->tag();
        if (tag != QVLoginViewController::kPanelBackgroundTag && tag != QVLoginViewController::kRegistrationTag
            && tag != QVLoginViewController::kAgreementTag) {
            popView(layer);
            return;
        }
    }
}

void RegistrationViewController::popView(View* target)
{
    LoginOverlayLook::flip(panel(), view(), target);
    if (m_delegate && m_delegate->passportField())
        m_delegate->passportField()->becomeFirstResponder();
}

void RegistrationViewController::showRegisterProtocol()
{
    // Made on first use and kept for later ones. A page at (0, 0) of 617 by 430 gives a frame at
    // (15, 25) of 587 by 440.
    if (!m_protocolView) {
        const Rect f = view()->frame();
        m_protocolView = new RegisterProtocolView(Rect(15, f.y() + 25, f.width() - 30, f.height() + 10),
                                                  RegisterProtocolView::agreementAddress());
        m_protocolView->backButton()->addTarget(this, &RegistrationViewController::backToRegister,
                                                ControlEventTouchUpInside);
    }
    LoginOverlayLook::pushView(panel(), view(), m_protocolView);
}

void RegistrationViewController::backToRegister()
{
    // The agreement page is hidden, not deleted, so showing it again needs no new web view.
    LoginOverlayLook::flip(panel(), m_protocolView, view());
}
