#pragma once
// The application delegate: the one object the application calls for its
// life cycle and that the rest of the client reaches through
// getAppDelegate(). It starts the client in a fixed order (window, root tab
// bar, launch picture, start-up requests), follows becoming active, the
// background and the foreground, keeps the network flags and answers the
// version check with the update alerts, asks before traffic-heavy work over
// a cellular network, takes opened URLs, device tokens, push messages and
// local notifications, lays the login and bind overlays over any page,
// keeps the outside-provider list, clears the caches and asks the user about
// wireless-share invitations. Parts of the client built elsewhere are
// reached through the services root (their interfaces in AppNeighbours.h).
// Main thread only, except the cache
// clearing, which runs on a worker thread of its own (see clearCache).
#include "modules/MessagingShare/MessagingShare/MessagingShareNotifications.h"
#include "AppNeighbours.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/Controller/Manager/ActionAssistance_iPad.h"
#include "Class/Controller/viewController/CustomAlertViewController.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadNotifications.h"
#include "platform/net/NetworkStatus.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterNotifications.h"
#include "platform/foundation/Guard.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/WorkerThread.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"

#include <QDateTime>
#include <QObject>
#include <QPointer>

#include <atomic>
#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <vector>

namespace platform::ui {
class ImageView;
class Window;
}
class VideoBatchUploadViewController;
class CarrierPurchaseDialog;

inline constexpr const char* kReinitializeServiceNotification = "reinitialize_service";
inline constexpr const char* kNotificationCloseAllPopUpViews = "kNotificationCloseAllPopUpViews";
inline constexpr const char* kNotificationDidUpdateBindList = "kNotificationDidUpdateBindList";
inline constexpr const char* kNotificationGotThirdPartyList = "kNotificationGotThirdPartyList";
inline constexpr const char* kWirelessShareDidReceiveConnectionRequest =
    "WirelessShareDidReceiveConnectionRequestNotification";
inline constexpr const char* kWirelessShareDidAcceptConnectionRequest =
    "WirelessShareDidAcceptConnectionRequestNotification";
inline constexpr const char* kWirelessShareWasCancelledBySender = "WirelessShareWasCancelledBySender";
inline constexpr const char* kNotificationDidClickQVStatusBar = "kNotificationDidClickQVStatusBar";

class QViPadAppDelegate : public QObject,
                          public platform::ui::ApplicationDelegate,
                          public platform::ui::AlertViewDelegate,
                          public CustomAlertViewControllerDelegate,
                          public CustomAlertHost,
                          public LogCenterDelegate,
                          public ActionAssistanceServices {
    Q_OBJECT
public:
    // Tags of the views the delegate lays out.
    static constexpr int kLaunchImageTag = -1001;
    static constexpr int kLoginBackgroundTag = 1111;
    // Seconds in the background after which becoming active re-initialises the service.
    static constexpr double kReinitializeAfter = 1800;
    // The optional update alert comes back no earlier than this after the first.
    static constexpr double kUpdateAlertAgainAfter = 259200;

    // Makes the window (hidden until launch) and installs itself as the
    // application's delegate, the alert host and the action assistant's services.
    QViPadAppDelegate();
    ~QViPadAppDelegate() override;

    static QViPadAppDelegate* getAppDelegate();

    // --- launch ---
    bool applicationDidFinishLaunching(platform::ui::Application* app, const QVariantMap& options) override;
    void addDefaultImageView();
    void removeDefaultImageView();
    void setupTabBarController();
    void startupDownloadCenter();

    // --- life cycle ---
    void becomeActive();
    void applicationWillResignActive(platform::ui::Application* app) override;
    void applicationDidEnterBackground(platform::ui::Application* app) override;
    void applicationWillEnterForeground(platform::ui::Application* app) override;
    void applicationWillTerminate(platform::ui::Application* app) override;
    void applicationDidReceiveMemoryWarning(platform::ui::Application* app) override;
    void checkIfNeedsToInitService();
    void didClickQVStatusBar(const QVariantMap& userInfo);
    void requestVideosUpdateStatus();
    void cancelRequestVideosUpdateStatus();
    void onRequestSubscribeUpdateSucceed(const ResponseItemPtr& response);
    void onRequestSubscribeUpdateFailed(const ResponseItemPtr& response);

    // --- network, cellular and update alerts ---
    void checkReachability();
    void reachabilityChanged(const void* sender);
    void didGetUpdateState(const QVariantMap& userInfo);
    void updateUserNotice();
    void AppUpdate();
    void optionalUpdateNewAppAlert();
    void imperativeUpdateNewAppAlert();
    void notSupport3GNetworkAlert();
    void UserUse3GNetworkAlert();
    void showWifiTo3GAlert();
    void networkOfflineAlert();
    void netWorkChangedAlert() {}
    void CannotConnectToQumaVideoAlert();
    void CannotConnectToQumaVideoAlert(const QVariant& ignored);
    void alertViewClickedButtonAtIndex(platform::ui::AlertView* alert, int index) override;
    // Asks before playing, downloading or uploading over a cellular network;
    // every caller is answered with the user's choice, also those who ask
    // while the question is already open.
    void showHugeAction3GAlertWithCallBack(std::function<void(bool)> callback);
    bool isUserUse3GNetwork() const;
    void showAppStoreUpdateVC();
    bool showAppStoreConnectWithiTunesUrl(const QString& url);
    // The store item of a store address: the text before its last "?" part,
    // then what follows its last "id".
    static QString storeItemIdentifierFromUrl(const QString& url);
    void productViewControllerDidFinish();
    void enterItunesConnect();

    // --- URL, push and local notifications ---
    // The entry for every URL that reaches the client: from other
    // applications and from the client's own pages (the header bar's links).
    bool openURL(const QString& url, const QString& sourceApplication = QString());
    bool applicationOpenURL(platform::ui::Application* app, const QString& url, const QString& sourceApplication,
                            const QVariant& annotation) override;
    void applicationDidRegisterForRemoteNotifications(platform::ui::Application* app,
                                                      const QByteArray& deviceToken) override;
    void saveRemoteNotificationDeviceToken(const QString& token);
    void applicationDidReceiveRemoteNotification(platform::ui::Application* app, const QVariantMap& payload) override;
    void applicationDidReceiveLocalNotification(platform::ui::Application* app, const QVariantMap& userInfo) override;

    // --- account overlays, login state, providers ---
    void showLoginViewWithController(platform::ui::ViewController* controller, platform::ui::View* view,
                                     const QString& description);
    void showRegisterViewWithSubscribeRemind(bool remind, platform::ui::ViewController* controller,
                                             platform::ui::View* view);
    void closeLoginView();
    void onLoginNotification(const QVariantMap& userInfo);
    void onLogoutNotification();
    void showBindViewWithProviderItem(const QVariant& provider, platform::ui::ViewController* controller);
    void closeThirdPartBindView();
    void reloadProviderList();
    void providersRequestFinished(const QVariantMap& userInfo);
    // A user-centre request of the start that got no answer is asked again
    // once the service answers; any other end lets it go.
    void askAgainWhenUnanswered(const QString& name, const ResponseItemPtr& response, std::function<void()> ask);
    QVariantList providerList() const { return m_providerList; }
    bool isRequestingBindList() const { return m_requestBindListId != 0; }
    void closeAllPopUpViews();
    // The carrier package's purchase dialogue, shown and closed on the
    // carrier cooperation's events; one at a time.
    void showPurchaseDialog();
    void closePurchaseDialog();
    CarrierPurchaseDialog* purchaseDialog() const;
    int getAppSubState();
    bool isPlayingVideo() override;
    LoginPanel* loginCtrl() const { return m_loginCtrl.get(); }
    BindPanel* userBindView() const { return m_userBindView.get(); }

    // --- cache clearing and wireless-share invitations ---
    // Clears on a worker thread and returns at once; the hint and
    // "kNotificationDidClearCache" follow on the main thread.
    void clearCache();
    void clearCacheOnThread();
    static bool directoryShouldBeRemoved(const QString& name);
    void showSuccessClearCacheHint();
    void removeCacheHint(platform::ui::View* hint);
    // Waits until every clearing thread has ended (shutdown, tests).
    void joinCacheClearing();
    void wirelessShareDidReceiveConnectionRequest(const QVariantMap& userInfo);
    void wirelessShareDidAcceptConnectionRequest(const QVariantMap& userInfo);
    void wirelessShareWasCancelledBySender();
    void customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController* alert, int index) override;

    // --- shared values and small operations ---
    platform::ui::Window* window() const { return m_window.get(); }
    STTabBarController* tabBarController() override { return m_tabBarController.get(); }
    QString passport() const;
    void setPassport(const QString& passport);
    QString getPassport() override { return passport(); }
    QString autoLoginPassport() override;
    QString getSubscribePassportStr() const;
    void downloadHistoryWithPassport(const QString& passport);
    bool networkReachable() const { return m_networkReachable.load(); }
    void setNetworkReachable(bool on) { m_networkReachable.store(on); }
    bool bOfflineState() const { return m_bOfflineState; }
    bool is3GNetwork() const { return m_is3GNetwork; }
    bool bWiFiNetwork() const { return m_bWiFiNetwork; }
    bool bAppActive() const { return m_bAppActive; }
    int lastMissedAlert() const { return m_lastMissedAlert; }
    platform::NetworkStatus networkStatusPrev() const { return m_networkStatusPrev; }
    bool needAutoLoginWhenInternetConnect() const { return m_needAutoLogin; }
    void setNeedAutoLoginWhenInternetConnect(bool on) { m_needAutoLogin = on; }
    bool bSubscribeUpdate() const { return m_bSubscribeUpdate; }
    void setBSubscribeUpdate(bool on) { m_bSubscribeUpdate = on; }
    std::optional<QDateTime> enterBackgroundTime() const { return m_enterBackgroundTime; }
    int lastFocusIndex() const { return m_lastFocusIndex; }
    void setLastFocusIndex(int index) { m_lastFocusIndex = index; }
    QString historyThemeListUrl() const { return m_historyThemeListUrl; }
    void setHistoryThemeListUrl(const QString& url) { m_historyThemeListUrl = url; }
    QString keyWord() const { return m_keyWord; }
    void setKeyWord(const QString& word) { m_keyWord = word; }
    void setSearchState(int state) { m_searchState = state; }
    bool wirelessShareCanceledBySender() const { return m_wirelessShareCanceledBySender; }
    CustomAlertViewController* currentWirelessShareViewController() const { return m_currentWirelessShare.data(); }
    CustomAlertViewController* offlineAlert() const { return m_offlineAlert.data(); }
    platform::ui::AlertView* optionalUpdateAlertView() const { return m_optionalUpdateAlertView.data(); }
    platform::ui::AlertView* imperativeUpdateAlertView() const { return m_imperativeUpdateAlertView.data(); }
    platform::ui::AlertView* network3GAlert() const { return m_network3GAlert.data(); }
    platform::ui::AlertView* networkNotWifiAlertView() const { return m_networkNotWifiAlertView.data(); }
    M9AlertView* hugeFlowActionAlert() const { return m_hugeFlowActionAlert.data(); }
    void enterPersonalCenter();
    void enterUpdateVideo();
    void enableTabbar(bool enable);
    void hideStatusBar();

    // CustomAlertHost
    platform::ui::ViewController* rootViewController() override { return m_tabBarController.get(); }
    CustomAlertViewController* lastAlertViewController() override { return m_lastAlertViewController.data(); }
    void setLastAlertViewController(CustomAlertViewController* alert) override { m_lastAlertViewController = alert; }
    bool hasKeyboard() override { return m_hasKeyboard; }

    // ActionAssistanceServices
    platform::ui::ViewController* personalCenterViewController() override;
    bool isPlayerShown() override;
    void destroyPlayer() override;
    bool isPlayerController(platform::ui::ViewController* controller) override;

private:
    void registerObservers();
    void observe(const char* name, std::function<void(const platform::Notification&)> handler);
    void stopUploads();
    void registerPushIfNoToken();
    platform::ui::AlertView* showSystemAlert(const QString& title, const QString& message,
                                             const QStringList& buttons, bool withDelegate = true);
    void answerHugeFlowCallers(bool goOn);

    std::unique_ptr<platform::ui::Window> m_window;
    std::unique_ptr<STTabBarController> m_tabBarController;
    std::unique_ptr<LoginPanel> m_loginCtrl;
    QPointer<platform::ui::View> m_loginContainer;
    std::unique_ptr<BindPanel> m_userBindView;
    std::atomic<bool> m_networkReachable{false};
    bool m_bAppActive = false;
    int m_lastMissedAlert = 0;
    QPointer<platform::ui::AlertView> m_networkNotWifiAlertView, m_optionalUpdateAlertView,
        m_imperativeUpdateAlertView, m_network3GAlert;
    QPointer<M9AlertView> m_hugeFlowActionAlert;
    std::vector<std::function<void(bool)>> m_hugeFlowCallers;
    QPointer<CustomAlertViewController> m_offlineAlert;
    bool m_bWiFiNetwork = false, m_is3GNetwork = false, m_bOfflineState = false;
    mutable std::mutex m_passportLock;
    QString m_passport;
    QPointer<CustomAlertViewController> m_currentWirelessShare;
    bool m_hasKeyboard = false;
    bool m_wirelessShareCanceledBySender = false;
    bool m_needAutoLogin = false;
    QPointer<CustomAlertViewController> m_lastAlertViewController;
    int m_lastFocusIndex = 0;
    QVariantList m_providerList;
    std::optional<QDateTime> m_enterBackgroundTime;
    QString m_keyWord;
    int m_searchState = 0;
    platform::NetworkStatus m_networkStatusPrev = platform::NotReachable;
    bool m_bSubscribeUpdate = false;
    QString m_historyThemeListUrl;
    int m_subscribeUpdateRequestId = 0;
    int m_requestBindListId = 0;
    std::vector<platform::ObserverToken> m_observers;
    std::unique_ptr<platform::WorkerThread> m_clearThread;
    QPointer<platform::ui::View> m_launchImage;
    QPointer<CarrierPurchaseDialog> m_purchaseDialog;
    platform::Guard m_guard;
};

// The root tab bar's neighbours as the application delegate answers them:
// its offline state, whether the shared player is on screen, the question
// which subscriptions were updated, and the personal centre (dropped when
// the bar is rebuilt, opened on a row; AppPersonalCenter.cpp). Without a
// delegate the answers are the neutral ones. Installed by installServices()
// (ClientStartup.cpp).
class AppTabBarNeighbours : public STTabBarNeighbours {
public:
    AppTabBarNeighbours();
    ~AppTabBarNeighbours() override;
    bool isOfflineState() const override;
    bool isPlayerShown() const override;
    void requestVideosUpdateStatus() override;
    void releasePersonalCenter() override;
    void enterPersonalCenterSubPage(int row) override;
    void closePersonalCenterDetailPage() override;
    // The batch-upload panel, made at the first library check and kept.
    void checkVideoLibaryForBatchUpload() override;
    void showVideoBatchUploadView(platform::ui::View* view) override;

private:
    std::unique_ptr<VideoBatchUploadViewController> m_batchUpload;
};
