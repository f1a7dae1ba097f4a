/*
 * Runs the login form of an overlay panel: it builds the form, hands passport and password to
 * UserCenter and acts on the answer, which arrives as a notification and not as a return value.
 * The panel is the superview of this controller's view; the registration page and a provider's web
 * page are put into it beside the form, and the panel flips to them. Form and web page are given
 * the same finish notification, so onLoginNotification handles both. The observers are registered
 * in viewDidLoad and dropped on unload or destruction, and their callbacks check a guard before
 * touching the controller.
 */
#include "Class/Controller/viewController/QVLoginViewController.h"

#include "Class/Controller/viewController/RegistrationViewController.h"
#include "Class/View/ProviderViews/OtherLoginView.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/Utility/Classes/GrowlView/QVActivityIndicatorView.h"
#include "platform/foundation/Bundle.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Keyboard.h"
#include "platform/ui/Label.h"

#include <algorithm>

using namespace platform::ui;

namespace {

const QColor kLoginTitleGrey = QColor::fromRgbF(0.38, 0.38, 0.38);
const QColor kLoginCaptionColour = QColor::fromRgbF(0.27, 0.28, 0.33);
const QColor kLoginLabelGrey = QColor::fromRgbF(0.45, 0.45, 0.45);

TextField* loginOverlayField(const Rect& frame, const QString& placeholder, bool secure)
{
    auto* field = new TextField(frame);
    field->setPlaceholder(placeholder);
    field->setFont(fonts::systemFont(18));
    field->setSecureTextEntry(secure);
    field->setClearButtonMode(TextFieldViewMode::WhileEditing);
    return field;
}

Button* loginOverlayCheckBox(const Rect& frame, const QString& title)
{
    auto* box = new Button(frame);
    box->setImage(Image::named(QStringLiteral("Checkbox-Normal.png")));
    box->setImage(Image::named(QStringLiteral("Checkbox-Selected.png")), ControlStateSelected);
    // The leading space keeps the title a little away from the box image.
    box->setTitle(QStringLiteral(" ") + title);
    box->setTitleColor(kLoginLabelGrey);
    box->titleLabel()->setFont(fonts::systemFont(15));
    return box;
}

} // namespace

// ------------------------------------------------------------ look shared with the registration page

Label* LoginOverlayLook::label(const Rect& frame, const QString& text, const QFont& font, const QColor& colour)
{
    auto* label = new Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setText(text);
    label->setFont(font);
    label->setTextColor(colour);
    return label;
}

Button* LoginOverlayLook::button(View* host, const Rect& frame, const QString& title, const QFont& font,
                                 const QColor& colour)
{
    auto* button = new Button(frame);
    button->setTitle(title);
    button->setTitleColor(colour);
    button->titleLabel()->setFont(font);
    host->addSubview(button);
    return button;
}

// The field must already be in its superview, because the box is inserted there as a sibling
// beneath it; without a superview nothing happens.
void LoginOverlayLook::addFieldBackground(TextField* field)
{
    View* host = field ? field->superview() : nullptr;
    if (!host)
        return;
    // The box is drawn 7 points beyond the field on every side; the field
    // takes the clicks in all of it.
    constexpr double kMargin = 7;
    // A negative inset enlarges the rectangle: a field of 330 x 40 at (140, 110) gets a box of 344
    // x 54 at (133, 103).
    auto* background = new ImageView(field->frame().insetBy(-kMargin, -kMargin));
    background->setImage(Image::named(QStringLiteral("Login-TxtField-Bg.png")).stretchable(7, 7));
    host->insertSubviewBelow(background, field);
    field->setTouchOutsets(EdgeInsets(kMargin, kMargin, kMargin, kMargin));
}

// Only spaces and tabs count as blank, so a line break makes the text non-blank. Empty text is
// blank, since the loop never runs.
bool LoginOverlayLook::isBlank(const QString& text)
{
    for (const QChar c : text)
        if (c != QLatin1Char(' ') && c != QLatin1Char('\t'))
            return false;
    return true;
}

// Lays everything out in fifths of the frame image's height: for a height of 100 the spinner is
// centred at 40 and the caption takes 60 to 80. The sign is already in the host and spinning on
// return; the caller keeps the pointer to remove it later.
ImageView* LoginOverlayLook::makeWaitingView(View* host, const QString& caption)
{
    auto* sign = new ImageView(Image::named(QStringLiteral("login_waiting_frame.png")));
    const Size size = sign->image().size();
    const double w = size.width;
    const double h = size.height;
    sign->setFrame(Rect(0, 0, w, h));
    sign->setCenter(Point(host->bounds().width() / 2, host->bounds().height() / 2));
    auto* label = LoginOverlayLook::label(Rect(0, 3 * h / 5, w, h / 5), caption, fonts::systemFont(15), Qt::white);
    label->setTextAlignment(TextAlignment::Center);
    sign->addSubview(label);
    auto* spinner = new QVActivityIndicatorView();
    spinner->setCenter(Point(w / 2, 2 * h / 5));
    sign->addSubview(spinner);
    spinner->startAnimating();
    host->addSubview(sign);
    return sign;
}

void LoginOverlayLook::movePanel(View* panel, double centreY)
{
    // The weak pointer covers a panel that is deleted before the animation block runs, and also
    // lets callers pass null. The x of 512 is the middle of a 1024-point-wide screen.
    QPointer<View> host(panel);
    View::animate(0.25, [host, centreY] {
        if (host)
            host->setCenter(Point(512, centreY));
    });
}

// Raises the panel by 50 points while the keyboard is up, from a centre of 300 to 250. The panel
// is asked for at each notification and not stored, since it may change or be absent. The
// observers last as long as their tokens stay in the caller's vector.
void LoginOverlayLook::followKeyboard(std::vector<platform::ObserverToken>& observers,
                                      const platform::GuardRef& alive, std::function<View*()> panel)
{
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const auto& [name, centreY] : {std::pair{UIKeyboardWillShowNotification, 250.0},
                                        std::pair{UIKeyboardWillHideNotification, 300.0}})
        observers.push_back(center.addObserver(name, nullptr, [alive, panel, centreY](const platform::Notification&) {
            // The guard has to be tested before panel() is called, because that function may reach
            // into an owner that no longer exists.
            if (alive.alive())
                movePanel(panel(), centreY);
        }));
}

// Swaps the two faces inside the transition, so that the animation turns from one to the other.
// Neither view leaves the panel, which allows flipping back with the arguments exchanged. Either
// face may be null or already deleted.
void LoginOverlayLook::flip(View* panel, View* hidden, View* shown)
{
    if (!panel)
        return;
    QPointer<View> before(hidden);
    QPointer<View> after(shown);
    View::transitionWithView(panel, 0.5, ViewTransition::FlipFromRight, [before, after] {
        if (before)
            before->setHidden(true);
        if (after)
            after->setHidden(false);
    });
}

void LoginOverlayLook::pushView(View* panel, View* from, View* page)
{
    if (!panel || !page)
        return;
    // A page that already has a superview is only flipped to. A new one goes beneath the close
    // button, which therefore stays visible and clickable on every face; only direct children of
    // the panel are searched for its tag.
    if (!page->superview()) {
        View* close = nullptr;
        for (View* layer : panel->subviews())
            if (layer->tag() == QVLoginViewController::kCloseButtonTag)
                close = layer;
        if (close)
            panel->insertSubviewBelow(page, close);
        else
            panel->addSubview(page);
    }
    flip(panel, from, page);
}

// ------------------------------------------------------------ the overlay

QVLoginViewController::QVLoginViewController(int loginType) : m_loginType(loginType) {}

// The observers go first so that no notification can reach a controller being torn down, and the
// pending login is cancelled while its guard still exists. The close button and the mask are not
// put into a view by this class, so they are deleted here; their weak pointers are null if
// something else deleted them before.
QVLoginViewController::~QVLoginViewController()
{
    m_observers.clear();
    cancelLogin();
    m_regisViewController.reset();
    removeOtherLoginView();
    delete m_closeBtn.data();
    delete m_maskView.data();
}

bool QVLoginViewController::checkBlankTextField(const QString& text)
{
    return LoginOverlayLook::isBlank(text);
}

QString QVLoginViewController::mailDomain()
{
    return platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("PassportMailDomain"));
}

QString QVLoginViewController::findPasswordAddress()
{
    return platform::Bundle::main().stringForInfoDictionaryKey(QStringLiteral("PassportMobileSiteBase"))
        + QStringLiteral("/f");
}

void QVLoginViewController::loadView()
{
    // The form as the layout resource lays it out.
    auto* root = new View(Rect(0, 0, 617, 430));
    root->setBackgroundColor(Qt::transparent);

    m_headerBGImageView = new ImageView(Rect(18, 64, 582, 2));
    m_headerBGImageView->setBackgroundColor(QColor(216, 216, 216));
    root->addSubview(m_headerBGImageView);
    m_loginTitleLabel = LoginOverlayLook::label(Rect(29, 16, 420, 34), QString(), fonts::systemFont(22), kLoginTitleGrey);
    root->addSubview(m_loginTitleLabel);
    m_descriptionLabel = LoginOverlayLook::label(Rect(29, 72, 560, 22), QString(), fonts::systemFont(15), kLoginLabelGrey);
    root->addSubview(m_descriptionLabel);

    root->addSubview(LoginOverlayLook::label(Rect(60, 110, 70, 40), QStringLiteral("账号"), fonts::boldSystemFont(18),
                                       kLoginLabelGrey));
    m_passportField = loginOverlayField(Rect(140, 110, 330, 40), QStringLiteral("用户名或邮箱"), false);
    m_passportField->setKeyboardType(KeyboardType::EmailAddress);
    m_passportField->setReturnKeyType(ReturnKeyType::Next);
    root->addSubview(m_passportField);
    root->addSubview(LoginOverlayLook::label(Rect(60, 168, 70, 40), QStringLiteral("密码"), fonts::boldSystemFont(18),
                                       kLoginLabelGrey));
    m_pwdField = loginOverlayField(Rect(140, 168, 330, 40), QStringLiteral("密码"), true);
    m_pwdField->setReturnKeyType(ReturnKeyType::Go);
    root->addSubview(m_pwdField);

    m_autologinButton = loginOverlayCheckBox(Rect(138, 218, 110, 24), QStringLiteral("自动登录"));
    m_autologinButton->addTarget(this, &QVLoginViewController::checkAutologin, ControlEventTouchUpInside);
    root->addSubview(m_autologinButton);
    m_rememberPwdButton = loginOverlayCheckBox(Rect(258, 218, 110, 24), QStringLiteral("记住密码"));
    m_rememberPwdButton->addTarget(this, &QVLoginViewController::checkRememberPwd, ControlEventTouchUpInside);
    root->addSubview(m_rememberPwdButton);
    m_findPwdBtn = LoginOverlayLook::button(root, Rect(378, 218, 96, 24), QStringLiteral("忘记密码？"),
                                            fonts::systemFont(15), QColor(40, 110, 200));
    m_findPwdBtn->addTarget(this, &QVLoginViewController::forgetPwd, ControlEventTouchUpInside);
    m_loginBtn = LoginOverlayLook::button(root, Rect(140, 252, 155, 44), QStringLiteral("登录"),
                                          fonts::boldSystemFont(20), Qt::white);
    m_loginBtn->addTarget(this, &QVLoginViewController::loginClicked, ControlEventTouchUpInside);
    m_registerBtn = LoginOverlayLook::button(root, Rect(315, 252, 155, 44), QStringLiteral("注册新账号"),
                                             fonts::boldSystemFont(20), QColor::fromRgbF(0.3, 0.3, 0.3));
    m_registerBtn->setTitleShadowColor(Qt::white);
    m_registerBtn->titleLabel()->setShadowOffset(Size(0, 1));
    m_registerBtn->addTarget(this, &QVLoginViewController::registerClicked, ControlEventTouchUpInside);

    // Both fields report to this controller: as delegate for the Return key and the end of
    // editing, and on each edit to refresh the login button.
    for (TextField* field : {m_passportField, m_pwdField}) {
        field->setDelegate(this, this);
        field->addTarget(this, &QVLoginViewController::textDidChange, ControlEventEditingChanged);
    }
    setView(root);
}

// The order matters here. The field boxes need the fields in place, the move into the content view
// must follow the last addSubview on the root, and the observers must exist before the provider
// list is requested.
void QVLoginViewController::viewDidLoad()
{
    View* root = view();
    root->setClipsToBounds(true);
    root->setTag(kLoginFormTag);

    // The mask survives viewDidUnload and is made only once. It dims the 1024 x 768 screen, and a
    // tap on it does the same as the close button.
    if (!m_maskView) {
        auto* mask = new View(Rect(0, 0, 1024, 768));
        mask->setBackgroundColor(QColor::fromRgbF(0, 0, 0, 0.2));
        auto* tapArea = new Button(Rect(0, 0, 1024, 768));
        tapArea->setBackgroundColor(Qt::transparent);
        tapArea->addTarget(this, &QVLoginViewController::back, ControlEventTouchUpInside);
        mask->addSubview(tapArea);
        m_maskView = mask;
    }

    m_loginTitleLabel->setTextColor(kLoginTitleGrey);
    m_loginTitleLabel->setFont(fonts::systemFont(22));
    m_loginTitleLabel->setTextAlignment(TextAlignment::Left);
    m_loginTitleLabel->setText(platform::localizedString(QStringLiteral("Login Tips")));

    // The last account's passport, when it logged in with the service's own passport.
    const QList<UserInterfacePtr> users = UserCenter::shareInstance().getUserList();
    if (!users.isEmpty()) {
        const UserInterfacePtr last = users.last();
        const QString passport = last ? last->getModelPassport() : QString();
        // A null last account leaves the passport empty, so the condition stops before using the
        // pointer and the field is cleared.
        m_passportField->setText(!passport.isEmpty() && last->getModelLoginTpye() == 1 ? passport : QString());
    }
    m_pwdField->setText(QString());

    LoginOverlayLook::addFieldBackground(m_passportField);
    LoginOverlayLook::addFieldBackground(m_pwdField);
    m_loginBtn->setBackgroundImage(Image::named(QStringLiteral("BtnBg-Warm.png")).stretchable(10, 10));
    // Must run after both texts are set. The password has just been emptied, so the button starts
    // disabled even when a passport was filled in.
    checkLoginBtnEnabledState();
    m_registerBtn->setBackgroundImage(Image::named(QStringLiteral("BtnBg-Common.png")).stretchable(10, 10));

    auto* band = new ImageView(Rect(18, 309, 582, 95));
    band->setImage(Image::named(QStringLiteral("Login-BottomBg.png")).stretchable(10, 10));
    root->addSubview(band);
    auto* caption = LoginOverlayLook::label(Rect(55, 332, 250, 21), QStringLiteral("您也可使用以下账号登录："),
                                      fonts::boldSystemFont(18), kLoginCaptionColour);
    caption->setShadowColor(Qt::white);
    caption->setShadowOffset(Size(0, 1));
    root->addSubview(caption);

    if (m_loginType == 1)
        root->addSubview(LoginOverlayLook::label(Rect(29, 45, 300, 30),
                                           platform::localizedString(QStringLiteral("LoginUpadateInfo")),
                                           fonts::systemFont(14), Qt::white));

    auto* close = new Button(Rect(575, 12, 43, 43));
    close->setImage(Image::named(QStringLiteral("DetailsPageTV-AddCache-Exit.png")));
    // The button is not added to the root: pushView looks for this tag among the panel's own
    // children.
    close->setTag(kCloseButtonTag);
    close->addTarget(this, &QVLoginViewController::back, ControlEventTouchUpInside);
    m_closeBtn = close;

    auto* content = new View(Rect(0, 0, 587, 430));
    content->setBackgroundColor(Qt::transparent);
    content->setTag(kContentTag);
    // This is a copy of the list, because moving a child changes the root's own list during the
    // loop. The order is kept, so the stacking stays the same, for example each field above its
    // box.
    const std::vector<View*> children = root->subviews();
    for (View* child : children)
        if (child->tag() != kTitleBarTag) {
            child->removeFromSuperview();
            content->addSubview(child);
        }
    root->insertSubview(content, 0);

    auto& center = platform::NotificationCenter::defaultCenter();
    // The callbacks capture a bare this, so each one asks the guard whether the controller still
    // exists before using it.
    const platform::GuardRef alive = m_guard.ref();
    m_observers.push_back(center.addObserver(QString::fromLatin1(kLoginFinishNotification), nullptr,
                                             [this, alive](const platform::Notification& n) {
                                                 if (alive.alive())
                                                     onLoginNotification(n.userInfo);
                                             }));
    LoginOverlayLook::followKeyboard(m_observers, alive, [this] { return panel(); });
    m_observers.push_back(center.addObserver(QString::fromLatin1(kDidUpdateBindListNotification), nullptr,
                                             [this, alive](const platform::Notification&) {
                                                 if (alive.alive())
                                                     loadBindView();
                                             }));

    // A list that is already known is drawn at once. Otherwise a reload is requested, and the
    // bind-list observer registered above draws the buttons when its notification comes.
    const auto shell = platform::service<LoginOverlayShell>();
    if (!shell->providerList().isEmpty())
        loadBindView();
    else
        shell->reloadProviderList();
}

// With the observers gone first, no callback can run on the cleared control pointers. The mask and
// the close button are kept.
void QVLoginViewController::viewDidUnload()
{
    m_observers.clear();
    removeWaitingView();
    m_headerBGImageView = nullptr;
    m_loginTitleLabel = m_descriptionLabel = nullptr;
    m_passportField = m_pwdField = nullptr;
    m_findPwdBtn = m_loginBtn = m_registerBtn = m_autologinButton = m_rememberPwdButton = nullptr;
}

// Null until the form is loaded and placed in a superview. The loaded check comes first so that
// asking for the panel does not itself load the form.
View* QVLoginViewController::panel() const
{
    return isViewLoaded() ? const_cast<QVLoginViewController*>(this)->view()->superview() : nullptr;
}

// ------------------------------------------------------------ the form

void QVLoginViewController::myViewDidAppear()
{
    // Makes sure that the form is loaded, since m_passportField is null before loadView has run.
    view();
    m_passportField->becomeFirstResponder();
    platform::service<LoginOverlayShell>()->pausePlayer(panel());
}

// Both fields need some text other than spaces and tabs; a password of one space leaves the button
// disabled. The colours are set per control state, but the label has a single shadow offset, so
// this must run again whenever the state may change.
void QVLoginViewController::checkLoginBtnEnabledState()
{
    if (!m_loginBtn)
        return;
    const bool enabled = !checkBlankTextField(m_passportField->text()) && !checkBlankTextField(m_pwdField->text());
    m_loginBtn->setEnabled(enabled);
    // White on a dark-red shadow one point up; pale red on a pale shadow one point down.
    m_loginBtn->setTitleColor(Qt::white);
    m_loginBtn->setTitleShadowColor(QColor::fromRgbF(0.63, 0, 0));
    m_loginBtn->setTitleColor(QColor::fromRgbF(0.78, 0.47, 0.47), ControlStateDisabled);
    m_loginBtn->setTitleShadowColor(QColor::fromRgbF(0.92, 0.6, 0.6), ControlStateDisabled);
    m_loginBtn->titleLabel()->setShadowOffset(Size(0, enabled ? -1 : 1));
}

void QVLoginViewController::textDidChange()
{
    checkLoginBtnEnabledState();
}

// Completes a bare user name when the passport field loses focus: the configured domain is
// appended as it stands, with no "@" put in between. Text that contains "@" is left alone, and an
// empty field stays empty instead of turning into a lone domain.
void QVLoginViewController::verificatePassport(TextField* field)
{
    const QString text = field->text();
    if (!text.isEmpty() && !text.contains(QLatin1Char('@')))
        field->setText(text + mailDomain());
}

void QVLoginViewController::textFieldDidEndEditing(TextField* field)
{
    if (field == m_passportField)
        verificatePassport(field);
}

bool QVLoginViewController::textFieldShouldReturn(TextField* field)
{
    if (field == m_passportField)
        m_pwdField->becomeFirstResponder();
    else if (field == m_pwdField)
        doLogin();
    return true;
}

void QVLoginViewController::loginClicked()
{
    doLogin();
}

void QVLoginViewController::doLogin()
{
    // The sign goes up before the request is sent, so that even an immediate answer finds it and
    // can take it down.
    addWaitingView();
    login(m_passportField->text(), m_pwdField->text());
}

// Logs in with the given strings and not with the fields' text. No waiting sign is shown, and the
// passport is passed on without the mail domain being added.
void QVLoginViewController::doLoginFromOutsideWithPassport(const QString& passport, const QString& password)
{
    checkLoginBtnEnabledState();
    login(passport, password);
}

void QVLoginViewController::login(const QString& passport, const QString& password)
{
    auto item = std::make_shared<RequestItem>();
    // Tells UserCenter where to post the answer and marks the request as owned by this
    // controller's guard; cancelLogin finds it by the same guard.
    item->setNotificationName(QString::fromLatin1(kLoginFinishNotification), RequestOwner(m_guard));
    // The typed password goes to the login call and nowhere else.
    UserCenter::shareInstance().doLoginWithPassport(passport, password, item);
}

void QVLoginViewController::cancelLogin()
{
    UserCenter::shareInstance().cancelUserCenterRequestViaOwner(RequestOwner(m_guard));
}

void QVLoginViewController::onLoginNotification(const QVariantMap& userInfo)
{
    const ResponseItemPtr response = responseItemFromUserInfo(userInfo);
    if (!response)
        return;
    const int code = response->returnCode;
    auto& center = platform::NotificationCenter::defaultCenter();
    // Code 0 is success. For other codes a map in the response data counts as a refusal, whose
    // "msg" is shown, or the alert's title if that is empty. Without a map a cancelled request
    // stays silent, and any other code gets the network message.
    if (code == 0) {
        center.post(QString::fromLatin1(kLoginSuccessNotification));
    } else if (const bool refused = response->responseData.typeId() == QMetaType::QVariantMap;
               refused || code != RequestReturnCodeCancelled) {
        // The service's refusal says why; a request that never reached it
        // (the service away) says so too, the form kept for another try.
        const QString message = refused ? response->responseData.toMap().value(QStringLiteral("msg")).toString()
                                        : QStringLiteral("网络不给力，请稍后再试");
        auto* alert = new AlertView(QStringLiteral("登录失败"), message.isEmpty() ? QStringLiteral("登录失败") : message,
                                    nullptr, nullptr, QStringLiteral("确定"));
        alert->show();
    }
    removeWaitingView();
    // Success closes the overlay. A failure closes it only while a provider page is showing; on
    // the form itself the user stays and can try again.
    const bool providerPageShown = m_otherLoginView && !m_otherLoginView->isHidden();
    if (providerPageShown || code == 0)
        removeLoginUI();
}

// Takes the mask and the panel off the screen without deleting them. The panel is the one
// myViewDidAppear gave to pausePlayer, and it may be null here. The final notification is posted
// when the views are gone and the player has been told to resume.
void QVLoginViewController::removeLoginUI()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    center.post(UIKeyboardDidHideNotification);
    if (m_maskView)
        m_maskView->removeFromSuperview();
    View* host = panel();
    if (host)
        host->removeFromSuperview();
    platform::service<LoginOverlayShell>()->resumePlayer(host);
    center.post(QString::fromLatin1(kDidRemoveUINotification));
}

// Serves the close button and the mask. The pending request is cancelled before the panel goes,
// and the extra notification at the end tells a dismissal apart from a finished login, which does
// not post it.
void QVLoginViewController::back()
{
    cancelLogin();
    removeLoginUI();
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kDismissedNotification));
}

void QVLoginViewController::forgetPwd()
{
    LogCenterUserExtend::loggingUserFindPasspord();
    Application::shared().openURL(findPasswordAddress());
}

// Together with checkRememberPwd this keeps one rule: automatic login is never ticked without the
// remembered password. Ticking it ticks the other box too; clearing it leaves the other as it was.
void QVLoginViewController::checkAutologin()
{
    m_autologinButton->setSelected(!m_autologinButton->isSelected());
    if (m_autologinButton->isSelected())
        m_rememberPwdButton->setSelected(true);
}

// The reverse side of the rule: clearing this box also clears automatic login, while ticking it
// changes nothing else.
void QVLoginViewController::checkRememberPwd()
{
    m_rememberPwdButton->setSelected(!m_rememberPwdButton->isSelected());
    if (!m_rememberPwdButton->isSelected())
        m_autologinButton->setSelected(false);
}

// ------------------------------------------------------------ waiting sign and keyboard

void QVLoginViewController::addWaitingView()
{
    // Blocks touches on the whole form, so that a login cannot be started twice by clicking.
    // removeWaitingView turns them on again.
    view()->setUserInteractionEnabled(false);
    if (!m_waitingView)
        m_waitingView = LoginOverlayLook::makeWaitingView(view(), platform::localizedString(QStringLiteral("Logining")));
}

void QVLoginViewController::removeWaitingView()
{
    if (isViewLoaded())
        view()->setUserInteractionEnabled(true);
    // The sign is held weakly, so calling this with no sign up, or after it was deleted elsewhere,
    // does no harm.
    if (m_waitingView)
        m_waitingView->removeAndDelete();
    m_waitingView = nullptr;
}

// ------------------------------------------------------------ other faces of the panel

void QVLoginViewController::registerClicked()
{
    // Each click makes a new registration controller. The old page is taken out of the panel
    // first, before replacing the controller destroys its owner.
    if (m_regisViewController && m_regisViewController->isViewLoaded())
        m_regisViewController->view()->removeFromSuperview();
    m_regisViewController = std::make_unique<RegistrationViewController>();
    m_regisViewController->setDelegate(this);
    View* page = m_regisViewController->view();
    // The page gets the form's own frame, so both faces of the flip cover the same area.
    page->setFrame(view()->frame());
    LoginOverlayLook::pushView(panel(), view(), page);
    m_regisViewController->emailTextField()->becomeFirstResponder();
}

void QVLoginViewController::removeOtherLoginView()
{
    if (m_otherLoginView)
        m_otherLoginView->removeAndDelete();
    m_otherLoginView = nullptr;
}

void QVLoginViewController::providerViewClicked(ProviderView* button)
{
    const ProviderItemPtr provider = button ? button->providerItem() : nullptr;
    if (!provider)
        return;
    // Checked before the previous provider page is removed, so a click without a connection shows
    // the alert and leaves the panel as it is.
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == 0) {
        platform::service<LoginOverlayShell>()->cannotConnectAlert();
        return;
    }
    removeOtherLoginView();
    const Rect f = view()->frame();
    // The page is 10 points shorter than the form at the top and at the bottom: a form 430 high
    // gives a page of 410.
    auto* page = new OtherLoginView(Rect(f.x(), f.y() + 10, f.width(), f.height() - 20), 1);
    // Has to be remembered, because onLoginNotification looks at this page to decide whether a
    // failed login closes the overlay.
    m_otherLoginView = page;
    if (ProviderWebPage* web = page->webView())
        web->loadWebViewWithUrlString(UserCenter::shareInstance().constructLoginUrlWithProvider(provider), provider,
                                      QString::fromLatin1(kLoginFinishNotification));
    LoginOverlayLook::pushView(panel(), view(), page);
}

// Runs again at each bind-list notification, so the old buttons are deleted before new ones are
// made. A notification that comes while the form is not loaded is ignored.
void QVLoginViewController::loadBindView()
{
    if (!isViewLoaded())
        return;
    for (const QPointer<ProviderView>& old : m_providerViews.get())
        if (old)
            old->removeAndDelete();
    m_providerViews->clear();
    const QList<ProviderItemPtr> providers =
        ProviderView::providersOf(platform::service<LoginOverlayShell>()->providerList());
    // At most two providers fit, with their left edges at 315 and 435; further entries in the list
    // are dropped, and a shorter list simply gives fewer buttons.
    const qsizetype count = std::min<qsizetype>(providers.size(), 2);
    for (qsizetype i = 0; i < count; ++i) {
        const ProviderItemPtr& provider = providers.at(i);
        auto* button = new ProviderView(Rect(315 + 120 * double(i), 320, 56, 56), provider);
        button->setDelegate(this);
        button->selectedImage()->setHidden(true);
        button->loadImageViewWithUrlString(provider->iconLoginSmall);
        Label* name = button->textlabel();
        name->setText(provider->loginName);
        name->setTextAlignment(TextAlignment::Left);
        name->setFrame(Rect(50, 15, name->frame().width(), name->frame().height()));
        // Goes into the root and not into the content view, which lies at index 0, so the buttons
        // appear above the bottom band.
        view()->addSubview(button);
        m_providerViews->emplace_back(button);
    }
}
