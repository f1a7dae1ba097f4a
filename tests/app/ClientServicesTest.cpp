// The client's own start-up leaves no part of the client at a do-nothing
// default: the player screen reaches the application's window, root tab bar
// and web page, the engine pauses the shared player, the tab bar answers
// which channels have a page, the web-page statistics have their hidden
// page, the crash reporter and the user centre's token login are there.
#include "AppCrashReporter.h"
#include "AppPlayerShell.h"
#include "AppStatisticsPage.h"
#include "ClientStartup.h"
#include "QViPadAppDelegate.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Controller/viewController/WebPages/WebViewController.h"
#include "modules/ActionCenter/ActionCenter/ActionManager.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/View.h"

namespace {

using testing_support::runUntil;

class ClientServicesTest : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        SampleServiceFixture::SetUp();
        platform::ui::Application::shared().resetForTesting();
        platform::ui::View::setAnimationsEnabled(false);
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        client.setReadsSystemNetwork(false);
    }
    void TearDown() override
    {
        client.stop();
        SampleServiceFixture::TearDown();
        platform::ui::View::setAnimationsEnabled(true);
        platform::ui::Application::shared().resetForTesting();
    }

    testing_support::TemporaryHome home;
    ClientStartup client;
};

TEST_F(ClientServicesTest, ThePlayerAndThePagesReachTheApplicationThroughTheInstalledParts)
{
    client.start();
    QViPadAppDelegate* app = client.delegate();
    ASSERT_TRUE(app);
    ASSERT_TRUE(runUntil([&] { return app->tabBarController() != nullptr; }, 20000));
    STTabBarController* bar = app->tabBarController();

    auto& root = platform::Services::root();
    EXPECT_TRUE(std::dynamic_pointer_cast<AppPlayerScreen>(root.installed<QMPlayerScreen>()));
    EXPECT_TRUE(std::dynamic_pointer_cast<AppCrashReporter>(root.installed<CrashReporter>()));
    EXPECT_TRUE(std::dynamic_pointer_cast<AppStatisticsWebViews>(root.installed<StatisticsWebViewMaker>()));
    const auto actions = std::dynamic_pointer_cast<ActionManager>(root.installed<ActionURLService>());
    ASSERT_TRUE(actions);
    EXPECT_TRUE(actions->targets().hasClassOperation("UserCenter", "doLoginWithPassport:token:sourceData:"));

    const auto shell = platform::service<QMPlayerAppShell>();
    EXPECT_EQ(shell->tabBarController(), bar);
    EXPECT_EQ(shell->window(), app->window());
    EXPECT_FALSE(shell->isMoreNavigationController());
    const auto channels = platform::service<RelativeChannelLookup>();
    EXPECT_TRUE(channels->hasRelativeChannelWithCatecode(STTabBarController::kRankCode));
    EXPECT_FALSE(channels->hasRelativeChannelWithCatecode(987654));

    // A video that plays only on the web opens the web page over the tab bar.
    const QString page = QString::fromStdString(service.baseUrl()) + QStringLiteral("/static/web/page.html");
    shell->presentWebPage(page);
    auto* web = dynamic_cast<WebViewController*>(bar->presentedViewController());
    ASSERT_TRUE(web);
    EXPECT_TRUE(web->webUrl().startsWith(page)) << web->webUrl().toStdString();
    EXPECT_TRUE(web->showsAddressField());
}

} // namespace
