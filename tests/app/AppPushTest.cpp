// The push manager and controller as the application plugs them in: the
// registration asks the platform for all three kinds, and a message opened
// from outside the client reaches the controller, is fed back to the push
// server and opens the store page through the open-URL entry. Without the
// root tab bar the pages a message asks for are simply not opened.
#include "AppPromotionPages.h"
#include "Class/Utility/PushMessageController.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/NetRequestManager.h"
#include "modules/MessageCenter/MessageCenter/RemoteNotificationManager.h"
#include "platform/foundation/MainThread.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Application.h"
#include "support/ScriptedHttpServer.h"
#include "support/TestEnvironment.h"

#include <gtest/gtest.h>

namespace {

using platform::ui::Application;

TEST(AppPush, MessagesReachThePushControllerThroughTheApplication)
{
    testing_support::TemporaryHome home;
    testing_support::ScriptedHttpServer service;
    service.setHandler([](const testing_support::RecordedRequest&) {
        testing_support::ScriptedResponse r;
        r.headers = {{"Content-Type", "application/json"}, {"Connection", "close"}};
        r.body = R"({"status": 200})";
        return r;
    });
    auto& app = Application::shared();
    app.resetForTesting();
    QStringList opened;
    app.setOpenURLHandler([&](const QString& url) {
        opened << url;
        return true;
    });
    auto& config = ConfigurationCenter::sharedCenter();
    config.setOpenAPIUrlBase(QString::fromStdString(service.url("")));
    config.setAppVersion("3.4");
    platform::Services::root().install<PromotionPages>(std::make_shared<AppPromotionPages>());
    auto push = std::make_shared<AppRemoteNotifications>();
    platform::Services::root().install<RemoteNotificationService>(push);
    const PushMessageController controller;

    platform::service<RemoteNotificationService>()->registerForRemoteNotification();
    EXPECT_EQ(app.remoteNotificationRegistrationCount(), 1);
    EXPECT_EQ(app.enabledRemoteNotificationTypes(), 7);

    app.enterBackground();
    platform::service<RemoteNotificationService>()->didReceiveRemoteNotification(
        {{"aps", QVariantMap{{"alert", "新版本 3.10"}}},
         {"usrdefined", QVariantMap{{"ptype", 1}, {"pushid", "77"}, {"ex1", "3.10"}}}});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(opened.first().endsWith("/cn/app/id" + RNPushMsg::clientAppleID() + "?mt=8"))
        << opened.first().toStdString();
    EXPECT_TRUE(testing_support::runUntil(
        [&] { return service.requestCount() == 1; }));
    EXPECT_NE(service.requests().front().target.find("/mobile_user/push/callback.json?"), std::string::npos);

    // A video without the tab bar: nothing opens, nothing breaks.
    platform::service<RemoteNotificationService>()->didReceiveRemoteNotification(
        {{"usrdefined", QVariantMap{{"ptype", 5}, {"pushid", "78"}, {"cid", 2}, {"vid", 42}}}});
    EXPECT_EQ(RemoteNotificationManager::sharedInstance().pushMsg()->processState, RNPushMsg::ProcessStateOpened);
    EXPECT_TRUE(testing_support::runUntil([&] { return service.requestCount() == 2; }));
    auto& engine = NetRequestManager::sharedManager();
    testing_support::runUntil([&] { return engine.getCurrentNetRequestCount() == 0 && engine.waitingCount() == 0; });
    platform::mainthread::drain();
    EXPECT_EQ(opened.size(), 1);
    app.resetForTesting();
    ConfigurationCenter::sharedCenter().load();
}

} // namespace
