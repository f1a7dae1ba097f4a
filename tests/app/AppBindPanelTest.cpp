// The application's bind panel: a bind through the sample service's pages
// (the user centre's web view passes the page standing for the provider)
// binds the account, asks for a fresh provider list and closes the page.
#include "AppPersonalCenter.h"
#include "AppProviderPages.h"
#include "Class/PersonalCenter/AccountPagesTestShell.h"
#include "modules/UserCenter/AccountTestSupport.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"
#include "platform/ui/Window.h"

namespace {

class AppBindPanelTest : public UserCenterAccountFixture {
protected:
    void SetUp() override
    {
        UserCenterAccountFixture::SetUp();
        platform::ui::Application::shared().resetForTesting();
        platform::Services::root().install<PersonalCenterShell>(shell);
        platform::Services::root().install<ProviderWebPages>(std::make_shared<AppProviderWebPages>());
        shell->fetch = false;
        window.makeKeyAndVisible();
    }
    void TearDown() override
    {
        panel.reset();
        platform::Services::root().install<PersonalCenterShell>(std::make_shared<PersonalCenterShell>());
        platform::Services::root().install<ProviderWebPages>(std::make_shared<ProviderWebPages>());
        UserCenterAccountFixture::TearDown();
    }

    std::shared_ptr<AccountPagesTestShell> shell = std::make_shared<AccountPagesTestShell>();
    platform::ui::Window window;
    std::unique_ptr<BindPanel> panel;
};

TEST_F(AppBindPanelTest, ABindThroughTheProvidersPagesBindsAndClosesThePage)
{
    logIn();
    panel = AppPersonalCenterService().makeBindPanel();
    ASSERT_TRUE(panel && panel->view() && panel->maskView());
    window.addSubview(panel->maskView());
    window.addSubview(panel->view());
    const auto sina = std::make_shared<ProviderItem>(QVariantMap{{"provider", "sina"}, {"siteId", 2}, {"shareName", "sina"}});
    panel->loadBindPage(QVariant::fromValue(ProviderItemPtr(sina)));
    ASSERT_TRUE(testing_support::runUntil([&] { return shell->bindPagesClosed > 0; }, 20000));
    EXPECT_EQ(shell->bindPagesClosed, 1);
    EXPECT_EQ(shell->reloads, 1);
    EXPECT_EQ(sample::usercenter::bindings(kViewer), std::vector<std::string>({"sina"}));
}

} // namespace
