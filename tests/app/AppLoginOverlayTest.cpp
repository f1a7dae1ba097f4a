// The login overlay as the application makes it, with the provider pages of
// the program: a provider button opens the provider's login page over the
// form, the page passes the sample service's stand-in provider and its
// callback, and the answer closes the overlay.
#include "modules/UserCenter/UserCenterTestSupport.h"

#include "AppLoginOverlay.h"
#include "AppProviderPages.h"
#include "Class/View/ProviderViews/OtherLoginView.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/Label.h"
#include "platform/ui/Window.h"
#include "routes/usercenter_accounts.h"

#include <QCoreApplication>

using namespace platform::ui;

namespace {

struct AppLoginOverlayProviders : LoginOverlayShell {
    QVariantList providerList() const override { return providers; }
    QVariantList providers;
};

class AppLoginOverlayTest : public UserCenterFixture {
protected:
    void SetUp() override
    {
        UserCenterFixture::SetUp();
        Application::shared().resetForTesting();
        View::setAnimationsEnabled(false);
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        platform::Services::root().install<ProviderWebPages>(std::make_shared<AppProviderWebPages>());
        shell = std::make_shared<AppLoginOverlayProviders>();
        for (const char* code : {"sina", "qq"})
            shell->providers << QVariant::fromValue(std::make_shared<ProviderItem>(
                QVariantMap{{"provider", code}, {"name", QString(code) + "登录"}, {"shareName", code}}));
        platform::Services::root().install<LoginOverlayShell>(shell);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        UserCenter::shareInstance();
        ASSERT_TRUE(waitForTimestamp());
        auto& center = platform::NotificationCenter::defaultCenter();
        for (const char* name :
             {QVLoginViewController::kLoginSuccessNotification, QVLoginViewController::kDidRemoveUINotification})
            observers.push_back(center.addObserver(name, nullptr, [this](const platform::Notification& n) {
                events << n.name;
            }));
    }
    void TearDown() override
    {
        observers.clear();
        panel.reset();
        delete container.data();
        window.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        View::setAnimationsEnabled(true);
        Application::shared().resetForTesting();
        UserCenterFixture::TearDown();
    }

    std::shared_ptr<AppLoginOverlayProviders> shell;
    std::unique_ptr<Window> window;
    std::unique_ptr<LoginPanel> panel;
    QPointer<View> container;
    QStringList events;
    std::vector<platform::ObserverToken> observers;
};

TEST_F(AppLoginOverlayTest, AProviderLoginThroughItsPagesClosesTheOverlay)
{
    panel = PersonalCenterService().makeLoginPanel();
    auto* overlay = dynamic_cast<AppLoginPanel*>(panel.get());
    ASSERT_TRUE(overlay);
    container = new View(Rect(0, 0, 617, 430));
    container->setCenter(Point(512, 300));
    panel->view()->setFrame(container->bounds());
    panel->setDescription("登录后同步");
    container->addSubview(panel->view());
    container->addSubview(panel->closeButton());
    window->addSubview(panel->maskView());
    window->addSubview(container);
    panel->viewDidAppear();
    EXPECT_EQ(overlay->controller()->descriptionLabel()->text(), "登录后同步");

    QVLoginViewController* form = overlay->controller();
    ASSERT_EQ(form->providerViews().size(), 2u);
    form->providerViewClicked(form->providerViews()[1]);
    OtherLoginView* page = form->otherLoginView();
    ASSERT_TRUE(page);
    EXPECT_TRUE(qobject_cast<UserCenterProviderPage*>(page->webView()));
    ASSERT_TRUE(testing_support::runUntil([&] { return events.contains("kLoginViewDidRemoveUI"); }, 20000));
    EXPECT_EQ(events.join(",").toStdString(), "KLoginSuccessNotification,kLoginViewDidRemoveUI");
    EXPECT_FALSE(container->superview());
    EXPECT_FALSE(panel->maskView()->superview());
    const UserInterfacePtr user = UserCenter::shareInstance().getCurrentUser();
    ASSERT_TRUE(user);
    EXPECT_EQ(user->getModelPassport(), QString::fromStdString(sample::usercenter::providerAccountPassport("qq")));
    EXPECT_EQ(sample::usercenter::receivedOn("/passport/third/outside/authorize").size(), 1u);
}

} // namespace
