#pragma once
// The account page of the personal centre. It shows one of three views by
// the kind of the current account: the logged-out view with its login
// button, the view of an account of the service's own passport (details and
// provider bindings) or the view of an account that logged in through an
// outside provider (details and the provider it came through). Both
// logged-in views carry the logout button, which asks first. The page
// follows logins and logouts by broadcasts. Main thread only.
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/PersonalCenter/UserInfo/UserInfoIconLoader.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/View.h"
#include "platform/ui/ViewBound.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

#include <memory>
#include <vector>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}
class UserBindView;
class UserInfoView_Quma;
class UserInfoView_Other;

class UserLoginViewDelegate {
public:
    virtual ~UserLoginViewDelegate() = default;
    virtual void didClickLoginBt() {}
};

class UserLoggedOnViewDelegate {
public:
    virtual ~UserLoggedOnViewDelegate() = default;
    virtual void didClickLogoutBt() {}
};

// Nobody logged in: what logging in brings, and the login button.
class UserLoginView : public platform::ui::View {
    Q_OBJECT
public:
    explicit UserLoginView(const platform::ui::Rect& frame);
    void setDelegate(UserLoginViewDelegate* delegate) { m_delegate = delegate; }
    platform::ui::Button* loginBt() const { return m_loginBt; }
    platform::ui::Label* benefitLabel() const { return m_benefitLabel; }

private:
    platform::ui::ImageView* m_loginBenefitView = nullptr;
    platform::ui::Button* m_loginBt = nullptr;
    platform::ui::Label* m_benefitLabel = nullptr;
    UserLoginViewDelegate* m_delegate = nullptr;
};

// What both logged-in views share: the top and bottom pictures and the
// logout button.
class UserLoggedOnView : public platform::ui::View {
    Q_OBJECT
public:
    explicit UserLoggedOnView(const platform::ui::Rect& frame);
    void setDelegate(UserLoggedOnViewDelegate* delegate) { m_delegate = delegate; }
    virtual void reload() = 0;
    platform::ui::Button* logoutBt() const { return m_logoutBt; }

protected:
    void setupPictures();
    void setupLogoutButton();

private:
    platform::ui::ImageView* m_topImageView = nullptr;
    platform::ui::ImageView* m_bottomImageView = nullptr;
    platform::ui::Button* m_logoutBt = nullptr;
    UserLoggedOnViewDelegate* m_delegate = nullptr;
};

// An account of the service's own passport: details and binding row.
class UserLoggedOnWithQumaPassportView : public UserLoggedOnView {
    Q_OBJECT
public:
    explicit UserLoggedOnWithQumaPassportView(const platform::ui::Rect& frame);
    void reload() override;
    void reloadBindView();
    UserInfoView_Quma* userInfoView() const { return m_userInfoView; }
    UserBindView* bindView() const { return m_bindView; }

private:
    void makeParts();

    UserInfoView_Quma* m_userInfoView = nullptr;
    UserBindView* m_bindView = nullptr;
    platform::ObserverToken m_bindListObserver;
};

// An account that logged in through an outside provider: details and the
// provider's icon with "此账号通过%@注册".
class UserLoggedOnWithOtherPassportView : public UserLoggedOnView {
    Q_OBJECT
public:
    explicit UserLoggedOnWithOtherPassportView(const platform::ui::Rect& frame);
    ~UserLoggedOnWithOtherPassportView() override;
    void reload() override;
    void reloadIconPic();
    UserInfoView_Other* userInfoView() const { return m_userInfoView; }
    platform::ui::Label* infoLabel() const { return m_infoLabel; }
    platform::ui::ImageView* thirdPartImageView() const { return m_thirdPartImageView; }
    bool isLoadingIcon() const { return m_iconLoader.isLoading(); }

private:
    void makeParts();

    UserInfoView_Other* m_userInfoView = nullptr;
    platform::ui::Label* m_infoLabel = nullptr;
    platform::ui::ImageView* m_thirdPartImageView = nullptr;
    UserInfoIconLoader m_iconLoader;
};

class UserInfoViewController : public platform::ui::ViewController,
                               public PersonalCenterHostedPage,
                               public UserLoginViewDelegate,
                               public UserLoggedOnViewDelegate {
    Q_OBJECT
public:
    enum ViewType { ViewTypeNone = 0, ViewTypeLoggedOut = 1, ViewTypeOwnPassport = 2, ViewTypeOtherPassport = 3 };

    UserInfoViewController();
    ~UserInfoViewController() override;

    void viewDidLoad() override;
    void viewDidUnload() override;
    void myViewWillAppear() override;
    void myViewWillDisappear() override {}

    // Shows the view of the current account's kind and asks for the providers again.
    void reload();
    static ViewType getNeedsDisplayViewType();
    void loadViewAsViewType(ViewType type);

    void didClickLoginBt() override;
    void didClickLogoutBt() override;

    ViewType currentViewType() const { return m_currentViewType; }
    UserLoginView* userLoginView() const { return m_userLoginView.data(); }
    UserLoggedOnWithQumaPassportView* userLoggedOnWithQumaPassportView() const
    {
        return m_userLoggedOnWithQumaPassportView.data();
    }
    UserLoggedOnWithOtherPassportView* userLoggedOnWithOtherPassportView() const
    {
        return m_userLoggedOnWithOtherPassportView.data();
    }

private:
    void dropView(ViewType type);

    QPointer<UserLoginView> m_userLoginView;
    // The kind of view shown in the page's view: none once that went.
    platform::ui::ViewBound<ViewType> m_currentViewType{this, ViewTypeNone};
    QPointer<UserLoggedOnWithQumaPassportView> m_userLoggedOnWithQumaPassportView;
    QPointer<UserLoggedOnWithOtherPassportView> m_userLoggedOnWithOtherPassportView;
    std::vector<platform::ObserverToken> m_observers;
};
