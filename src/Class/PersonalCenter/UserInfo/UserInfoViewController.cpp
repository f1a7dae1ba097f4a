/*
 * Shows the account page as one of three views chosen by the current account and keeps it in step
 * with logins and logouts. A login or logout broadcast, or the page appearing, runs the
 * controller's reload(), which refreshes the shown view when its kind still fits, replaces it
 * otherwise, and then asks the shell for a fresh provider list. When that list arrives, the
 * own-passport view updates its binding row by itself. Taps on the login and logout buttons travel
 * back through delegates to the controller.
 */
#include "Class/PersonalCenter/UserInfo/UserInfoViewController.h"

#include "Class/PersonalCenter/UserInfo/UserBindView.h"
#include "Class/PersonalCenter/UserInfo/UserInfoView_Quma.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "modules/UserCenter/UserCenter/UserInterface.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QImage>

using namespace platform::ui;

namespace {
// Posted by the login overlay after a successful login.
const QString kUserInfoLoginSuccess = QStringLiteral("KLoginSuccessNotification");
// Posted by the application shell when the provider list arrives.
const QString kUserInfoBindListUpdated = QStringLiteral("kNotificationDidUpdateBindList");
} // namespace

// ==================================================================== logged out

UserLoginView::UserLoginView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
    m_benefitLabel = new Label(Rect(161, 60, 500, 32));
    m_benefitLabel->setTextAlignment(TextAlignment::Center);
    m_benefitLabel->setFont(fonts::systemFont(20));
    m_benefitLabel->setTextColor(QColor::fromRgbF(0.247f, 0.247f, 0.247f));
    m_benefitLabel->setBackgroundColor(Qt::transparent);
    m_benefitLabel->setText(QStringLiteral("登录后您可以享受以下特权"));
    addSubview(m_benefitLabel);

    m_loginBenefitView = new ImageView(Rect(26, 121, 770.5, 424));
    m_loginBenefitView->setImage(Image::named(QStringLiteral("MyspaceNoLogin-Bg.png")));
    addSubview(m_loginBenefitView);

    // The button's frame lies inside the picture's (y 168 to 216 within 121 to 545), so it is
    // added after the picture to stand on top of it and receive the taps.
    m_loginBt = new Button(Rect(299, 168, 224, 48), ButtonType::Custom);
    m_loginBt->titleLabel()->setFont(fonts::systemFont(21));
    m_loginBt->setTitle(QStringLiteral("登录"));
    m_loginBt->setTitleColor(Qt::white);
    m_loginBt->setTitleShadowColor(QColor::fromRgbF(0.431f, 0.047f, 0.027f));
    m_loginBt->titleLabel()->setShadowOffset(Size(0, -1));
    m_loginBt->setBackgroundImage(Image::named(QStringLiteral("BtnBg-Warm.png")).stretchable(10, 0));
    m_loginBt->addTarget(this, [this](Control*, const Event*) {
        if (m_delegate)
            m_delegate->didClickLoginBt();
    }, ControlEventTouchUpInside);
    addSubview(m_loginBt);
}

// ==================================================================== logged in

UserLoggedOnView::UserLoggedOnView(const Rect& frame) : View(frame)
{
    setBackgroundColor(Qt::transparent);
}

void UserLoggedOnView::setupPictures()
{
    // The two pictures join without a gap: the upper one starts at 40, is 263 high and ends at
    // 303, where the lower one starts. A change to one frame needs the matching change to the
    // other.
    if (!m_topImageView) {
        m_topImageView = new ImageView(Rect(40, 40, 740, 263));
        m_topImageView->setImage(Image::named(QStringLiteral("UserInfo-TopBg.png")).stretchable(20, 20));
        addSubview(m_topImageView);
    }
    if (!m_bottomImageView) {
        m_bottomImageView = new ImageView(Rect(40, 303, 740, 285));
        m_bottomImageView->setImage(Image::named(QStringLiteral("UserInfo-BottomBg.png")).stretchable(20, 20));
        addSubview(m_bottomImageView);
    }
}

void UserLoggedOnView::setupLogoutButton()
{
    if (m_logoutBt)
        return;
    m_logoutBt = new Button(Rect(306, 500, 210, 60), ButtonType::Custom);
    m_logoutBt->titleLabel()->setFont(fonts::systemFont(23));
    m_logoutBt->setTitle(QStringLiteral("退出账号"));
    m_logoutBt->setTitleColor(QColor::fromRgbF(0.376f, 0.38f, 0.38f));
    m_logoutBt->setTitleShadowColor(QColor::fromRgbF(0.91f, 0.91f, 0.91f));
    m_logoutBt->titleLabel()->setShadowOffset(Size(0, 1));
    m_logoutBt->setBackgroundImage(Image::named(QStringLiteral("UserInfo-BtnBg-Cancel.png")).stretchable(20, 0));
    m_logoutBt->addTarget(this, [this](Control*, const Event*) {
        if (m_delegate)
            m_delegate->didClickLogoutBt();
    }, ControlEventTouchUpInside);
    addSubview(m_logoutBt);
}

UserLoggedOnWithQumaPassportView::UserLoggedOnWithQumaPassportView(const Rect& frame) : UserLoggedOnView(frame)
{
    // The observer is registered before the parts are built. The broadcast refreshes the binding
    // row alone, and the constructor itself fills only the details.
    m_bindListObserver = platform::NotificationCenter::defaultCenter().addObserver(
        kUserInfoBindListUpdated, nullptr, [this](const platform::Notification&) { reloadBindView(); });
    makeParts();
    m_userInfoView->reload();
}

// Builds only what is missing, so it can run ahead of every reload. The order sets the stacking:
// the binding row starts at y 293 while the details reach down to 400, so the row has to be added
// later to lie above them, and the logout button comes last.
void UserLoggedOnWithQumaPassportView::makeParts()
{
    setupPictures();
    if (!m_userInfoView) {
        m_userInfoView = new UserInfoView_Quma(Rect(0, 0, 823, 400));
        addSubview(m_userInfoView);
    }
    if (!m_bindView) {
        m_bindView = new UserBindView(Rect(0, 293, 823, 200));
        addSubview(m_bindView);
    }
    setupLogoutButton();
}

void UserLoggedOnWithQumaPassportView::reload()
{
    makeParts();
    m_userInfoView->reload();
    m_bindView->reload();
}

// Leaves the details alone on purpose: their reload() puts the stored nickname back into the field
// and closes open pop-ups, which would disturb a user who is editing when a provider list arrives.
void UserLoggedOnWithQumaPassportView::reloadBindView()
{
    makeParts();
    m_bindView->reload();
}

UserLoggedOnWithOtherPassportView::UserLoggedOnWithOtherPassportView(const Rect& frame) : UserLoggedOnView(frame)
{
    makeParts();
    // A virtual call inside a constructor reaches this class's own version, so the label and the
    // icon are filled before the view is shown.
    reload();
}

UserLoggedOnWithOtherPassportView::~UserLoggedOnWithOtherPassportView() = default;

void UserLoggedOnWithOtherPassportView::makeParts()
{
    setupPictures();
    if (!m_userInfoView) {
        m_userInfoView = new UserInfoView_Other(Rect(0, 0, 823, 400));
        addSubview(m_userInfoView);
    }
    setupLogoutButton();
    if (!m_infoLabel) {
        m_infoLabel = new Label(Rect(193, 335, 500, 19));
        m_infoLabel->setTextColor(Qt::black);
        m_infoLabel->setBackgroundColor(Qt::transparent);
        m_infoLabel->setTextAlignment(TextAlignment::Left);
        addSubview(m_infoLabel);
    }
    if (!m_thirdPartImageView) {
        m_thirdPartImageView = new ImageView(Rect(125, 322, 48, 48));
        addSubview(m_thirdPartImageView);
    }
}

void UserLoggedOnWithOtherPassportView::reload()
{
    makeParts();
    m_userInfoView->reload();
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    const ProviderItemPtr provider = user ? user->providerItem() : nullptr;
    // Without an account or a provider item the name is an empty text, and the sentence is shown
    // with nothing in the name's place.
    m_infoLabel->setText(QStringLiteral("此账号通过%1注册").arg(provider ? provider->loginName : QString()));
    reloadIconPic();
}

void UserLoggedOnWithOtherPassportView::reloadIconPic()
{
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    const ProviderItemPtr provider = user ? user->providerItem() : nullptr;
    const QString address = provider ? provider->iconLoginLarge : QString();
    // Without an address no load starts, and the image view keeps what it shows.
    if (address.isEmpty())
        return;
    // The loader is a member of this view and a load whose loader has gone tells nobody, so `this`
    // still exists whenever the callback runs. A null picture, the sign of a failed load, leaves
    // the image as it was.
    m_iconLoader.load(address, [this](const QImage& picture) {
        if (!picture.isNull())
            m_thirdPartImageView->setImage(Image(picture));
    });
}

// ==================================================================== the page

UserInfoViewController::UserInfoViewController() = default;

UserInfoViewController::~UserInfoViewController()
{
    // The observers go first, so that no broadcast can start reload() while the views are being
    // taken down. All three kinds are then dropped, not just the current one; a kind without a
    // view is skipped.
    m_observers.clear();
    for (ViewType type : {ViewTypeLoggedOut, ViewTypeOwnPassport, ViewTypeOtherPassport})
        dropView(type);
}

void UserInfoViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setBackgroundColor(Qt::transparent);
    // The personal centre's content area; the centre places it.
    view()->setFrame(Rect(view()->frame().origin, Size(823, 640)));
    auto& center = platform::NotificationCenter::defaultCenter();
    for (const QString& name : {kUserInfoLoginSuccess, QString::fromLatin1(kQVUserLogoutNotification)})
        m_observers.push_back(
            center.addObserver(name, nullptr, [this](const platform::Notification&) { reload(); }));
    reload();
}

void UserInfoViewController::viewDidUnload()
{
    // Pairs with the registration in viewDidLoad(): if the tokens stayed, loading the view again
    // would add a second set and each broadcast would reload the page twice.
    m_observers.clear();
    ViewController::viewDidUnload();
}

void UserInfoViewController::myViewWillAppear()
{
    reload();
}

void UserInfoViewController::reload()
{
    // The view is switched first, so that a newly built own-passport view already listens for the
    // list broadcast when the provider list is asked for.
    loadViewAsViewType(getNeedsDisplayViewType());
    platform::service<PersonalCenterShell>()->reloadProviderList();
}

// Without a current account the answer is the logged-out kind; ViewTypeNone is never returned and
// only marks a page that shows nothing yet.
UserInfoViewController::ViewType UserInfoViewController::getNeedsDisplayViewType()
{
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    if (!user)
        return ViewTypeLoggedOut;
    return user->isThirdPartyUser() ? ViewTypeOtherPassport : ViewTypeOwnPassport;
}

void UserInfoViewController::dropView(ViewType type)
{
    // The member is cleared before the view is deleted, so the accessors no longer hand out a view
    // that is on its way out.
    View* old = nullptr;
    switch (type) {
    case ViewTypeLoggedOut: old = m_userLoginView.data(); m_userLoginView = nullptr; break;
    case ViewTypeOwnPassport:
        old = m_userLoggedOnWithQumaPassportView.data();
        m_userLoggedOnWithQumaPassportView = nullptr;
        break;
    case ViewTypeOtherPassport:
        old = m_userLoggedOnWithOtherPassportView.data();
        m_userLoggedOnWithOtherPassportView = nullptr;
        break;
    case ViewTypeNone: break;
    }
    if (!old)
        return;
    // A view that is still in a view tree has to be taken out of it as it is deleted; one that was
    // never added can be deleted directly.
    if (old->superview())
        old->removeAndDelete();
    else
        delete old;
}

void UserInfoViewController::loadViewAsViewType(ViewType type)
{
    // The same kind keeps its view and only refreshes it, and the logged-out view has nothing to
    // refresh. After a login with an own passport the kind goes from 1 to 2, so the login view is
    // dropped and the new view is built, given its delegate and added.
    if (type == m_currentViewType) {
        if (type == ViewTypeOwnPassport && m_userLoggedOnWithQumaPassportView)
            m_userLoggedOnWithQumaPassportView->reload();
        else if (type == ViewTypeOtherPassport && m_userLoggedOnWithOtherPassportView)
            m_userLoggedOnWithOtherPassportView->reload();
        return;
    }
    dropView(m_currentViewType);
    m_currentViewType = type;
    // viewDidLoad() sets the size to 823 by 640 before its first reload(), so the views made there
    // fill that area.
    const Rect whole(0, 0, view()->bounds().width(), view()->bounds().height());
    View* shown = nullptr;
    switch (type) {
    case ViewTypeLoggedOut:
        if (!m_userLoginView) {
            m_userLoginView = new UserLoginView(whole);
            m_userLoginView->setDelegate(this);
        }
        shown = m_userLoginView;
        break;
    case ViewTypeOwnPassport:
        if (!m_userLoggedOnWithQumaPassportView) {
            m_userLoggedOnWithQumaPassportView = new UserLoggedOnWithQumaPassportView(whole);
            m_userLoggedOnWithQumaPassportView->setDelegate(this);
        }
        shown = m_userLoggedOnWithQumaPassportView;
        break;
    case ViewTypeOtherPassport:
        if (!m_userLoggedOnWithOtherPassportView) {
            m_userLoggedOnWithOtherPassportView = new UserLoggedOnWithOtherPassportView(whole);
            m_userLoggedOnWithOtherPassportView->setDelegate(this);
        }
        shown = m_userLoggedOnWithOtherPassportView;
        break;
    case ViewTypeNone: break;
    }
    if (shown && !shown->superview())
        view()->addSubview(shown);
}

void UserInfoViewController::didClickLoginBt()
{
    platform::service<PersonalCenterShell>()->showLoginView();
}

void UserInfoViewController::didClickLogoutBt()
{
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    QString name;
    // The own-passport view names the account by its passport, the other by its nickname; without
    // an account the name stays empty.
    if (user)
        name = m_currentViewType == ViewTypeOwnPassport ? user->getModelPassport() : user->getModelNickname();
    auto* alert = new M9AlertView(QStringLiteral("提示信息"), QStringLiteral("确定注销账号%1?").arg(name));
    // Only the confirming button logs out. Nothing here touches the shown view: the logout
    // broadcast runs reload(), which switches it. The handler captures nothing, so it does not
    // depend on this page still existing.
    alert->addButtonWithTitle(QStringLiteral("确定"),
                              [](int, const QString&) { UserCenter::shareInstance().logoutCurrentUser(); });
    alert->addCancelButtonWithTitle(QStringLiteral("取消"));
    alert->show();
}
