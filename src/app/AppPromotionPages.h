#pragma once
// The application's answers to promotion items and push messages: the
// pages they open over the root tab bar and the shared player
// (PromotionPages), and the push manager as the application delegate
// reaches it (RemoteNotificationService). Main thread only.
#include "AppNeighbours.h"
#include "Class/Utility/PromotionPages.h"

class AppPromotionPages : public PromotionPages {
public:
    void destroyVideoPlayer(std::function<void()> completion) override;
    void presentVideoPlayer(const VideoAlbumPtr& album, int playerType, const QVariantMap& userInfo) override;
    void enterMidPage(const VideoAlbumPtr& album) override;
    void enterMidPageFromPush(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                              const QString& enterSource) override;
    platform::ui::ViewController* selectedPage() override;
    void enterPersonalCenterHotAppPage() override;
    void enterPersonalCenterSubscribePage(bool fromPush) override;
    void closeAllPopUpViews() override;
    void setChannelVideosUpdatePushArrive(bool arrived) override;
    // The home page opens it (a web page, or the action of an action address).
    void openActivityWebPage(const QString& url, const QString& title) override;
};

class AppRemoteNotifications : public RemoteNotificationService {
public:
    void registerForRemoteNotification() override;
    void registerDeviceToken(const QString& token, const QString& passport) override;
    void didReceiveRemoteNotification(const QVariantMap& payload) override;
    void didFinishLaunchingWithOptions(const QVariantMap& options) override;
};
