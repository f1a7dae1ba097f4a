#pragma once
// The application object: its life cycle (launched, active, resigned, in the
// background, back in the foreground, terminating, memory warnings) told to
// the application delegate and posted as notifications, the status bar, the
// icon badge, the windows and URL opening. The launcher drives the life
// cycle from the session's state; tests drive it directly.
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Responder.h"
#include "platform/ui/WeakRef.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVariantMap>

#include <functional>
#include <vector>

namespace platform::ui {

class Application;
class Window;

// The life-cycle notification names (platform/foundation/ApplicationNotifications.h).
using platform::UIApplicationDidBecomeActiveNotification;
using platform::UIApplicationDidEnterBackgroundNotification;
using platform::UIApplicationDidFinishLaunchingNotification;
using platform::UIApplicationDidReceiveMemoryWarningNotification;
using platform::UIApplicationWillEnterForegroundNotification;
using platform::UIApplicationWillResignActiveNotification;
using platform::UIApplicationWillTerminateNotification;

// Keys of the launch options handed to the delegate.
inline const QString UIApplicationLaunchOptionsURLKey = QStringLiteral("UIApplicationLaunchOptionsURLKey");
inline const QString UIApplicationLaunchOptionsSourceApplicationKey =
    QStringLiteral("UIApplicationLaunchOptionsSourceApplicationKey");
inline const QString UIApplicationLaunchOptionsRemoteNotificationKey =
    QStringLiteral("UIApplicationLaunchOptionsRemoteNotificationKey");
inline const QString UIApplicationLaunchOptionsLocalNotificationKey =
    QStringLiteral("UIApplicationLaunchOptionsLocalNotificationKey");

// Kinds of remote notifications an application registers for.
enum RemoteNotificationType { RemoteNotificationTypeBadge = 1, RemoteNotificationTypeSound = 2,
                              RemoteNotificationTypeAlert = 4 };

enum class ApplicationState { Active, Inactive, Background };

class ApplicationDelegate {
public:
    virtual ~ApplicationDelegate() = default;
    virtual bool applicationDidFinishLaunching(Application* app, const QVariantMap& options)
    {
        Q_UNUSED(app); Q_UNUSED(options); return true;
    }
    virtual void applicationDidBecomeActive(Application* app) { Q_UNUSED(app); }
    virtual void applicationWillResignActive(Application* app) { Q_UNUSED(app); }
    virtual void applicationDidEnterBackground(Application* app) { Q_UNUSED(app); }
    virtual void applicationWillEnterForeground(Application* app) { Q_UNUSED(app); }
    virtual void applicationWillTerminate(Application* app) { Q_UNUSED(app); }
    virtual void applicationDidReceiveMemoryWarning(Application* app) { Q_UNUSED(app); }
    // The address as text, exactly as it came (action addresses nest "qva://").
    virtual bool applicationOpenURL(Application* app, const QString& url, const QString& sourceApplication,
                                    const QVariant& annotation)
    {
        Q_UNUSED(app); Q_UNUSED(url); Q_UNUSED(sourceApplication); Q_UNUSED(annotation); return false;
    }
    // The push service answered a registration with this device's token.
    virtual void applicationDidRegisterForRemoteNotifications(Application* app, const QByteArray& deviceToken)
    {
        Q_UNUSED(app); Q_UNUSED(deviceToken);
    }
    virtual void applicationDidFailToRegisterForRemoteNotifications(Application* app, const QString& error)
    {
        Q_UNUSED(app); Q_UNUSED(error);
    }
    virtual void applicationDidReceiveRemoteNotification(Application* app, const QVariantMap& payload)
    {
        Q_UNUSED(app); Q_UNUSED(payload);
    }
    // A local notification's user info.
    virtual void applicationDidReceiveLocalNotification(Application* app, const QVariantMap& userInfo)
    {
        Q_UNUSED(app); Q_UNUSED(userInfo);
    }
};

class Application : public Responder {
    Q_OBJECT
public:
    static Application& shared();

    // Not owned; with a guard, a delegate whose guard is gone is not called.
    void setDelegate(ApplicationDelegate* delegate, QObject* guard = nullptr);
    ApplicationDelegate* delegate() const;

    ApplicationState applicationState() const { return m_state; }
    // Finishes launching (delegate, notification), then becomes active.
    bool launch(const QVariantMap& options = {});
    void becomeActive();
    void resignActive();
    // Resigns first when active.
    void enterBackground();
    // Comes back and becomes active.
    void enterForeground();
    void terminate();
    void receiveMemoryWarning();
    // Follows the Qt session's active, inactive and hidden states.
    void followSystemState();

    // Hands a URL to the delegate, as when another application opens it.
    bool deliverURL(const QString& url, const QString& sourceApplication = QString(),
                    const QVariant& annotation = {});
    // Opening a URL outside the application goes to the handler (none:
    // refused); one of the application's own schemes comes back to its
    // delegate as when another application opens it.
    void setOpenURLHandler(std::function<bool(const QString&)> handler) { m_openURLHandler = std::move(handler); }
    // Which addresses the handler takes (none: every one); canOpenURL asks it.
    void setOpenableURLCheck(std::function<bool(const QString&)> check) { m_openableURLCheck = std::move(check); }
    bool openURL(const QString& url);
    // The schemes the application answers itself ("qumavideohd", ...); none by default.
    void setOwnURLSchemes(const QStringList& schemes) { m_ownSchemes = schemes; }
    bool isOwnURL(const QString& url) const;
    bool canOpenURL(const QString& url) const;

    // Push registration. There is no push service on this platform: a
    // registration is recorded, and answered with the device token when one
    // was given (tests give one), on the next pass of the main loop.
    void registerForRemoteNotificationTypes(int types);
    int remoteNotificationRegistrationCount() const { return m_pushRegistrations; }
    int enabledRemoteNotificationTypes() const { return m_pushTypes; }
    void setDeviceToken(const QByteArray& token) { m_deviceToken = token; }
    // Delivery as from the push service and the local notification centre.
    void deliverDeviceToken(const QByteArray& token);
    void deliverRemoteNotification(const QVariantMap& payload);
    void deliverLocalNotification(const QVariantMap& userInfo);
    // The token's usual text form: lower-case hexadecimal in groups of four
    // bytes separated by blanks, inside angle brackets.
    static QString deviceTokenDescription(const QByteArray& token);

    // The store's page of an item: opened by its address (see storeProductAddress).
    bool openStoreProduct(const QString& itemIdentifier);
    // "https://<the bundle's AppStoreHost>/app/id<item>".
    static QString storeProductAddress(const QString& itemIdentifier);

    // Ends the process with the status: asks the main loop to quit, so that
    // the shutdown order still runs. Tests install a handler that records it.
    void exitProcess(int status);
    void setExitHandler(std::function<void(int)> handler) { m_exitHandler = std::move(handler); }

    bool isStatusBarHidden() const { return m_statusBarHidden; }
    void setStatusBarHidden(bool hidden, bool animated = false);
    // The client runs in landscape only; the orientation is kept for those who ask.
    InterfaceOrientation statusBarOrientation() const { return m_orientation; }
    void setStatusBarOrientation(InterfaceOrientation orientation, bool animated = false);
    // How long the status bar takes to turn with the interface.
    double statusBarOrientationAnimationDuration() const { return 0.3; }
    // The status bar's frame on the main screen; the zero rectangle while hidden.
    Rect statusBarFrame() const;
    int applicationIconBadgeNumber() const { return m_badge; }
    void setApplicationIconBadgeNumber(int number) { m_badge = std::max(0, number); }
    bool isIdleTimerDisabled() const { return m_idleTimerDisabled; }
    void setIdleTimerDisabled(bool disabled) { m_idleTimerDisabled = disabled; }
    bool isNetworkActivityIndicatorVisible() const { return m_networkActivity; }
    void setNetworkActivityIndicatorVisible(bool visible) { m_networkActivity = visible; }

    // Whether the media keys and other remote controls of playback are
    // taken by the application (a player asks while it plays).
    void beginReceivingRemoteControlEvents() { m_receivingRemoteControlEvents = true; }
    void endReceivingRemoteControlEvents() { m_receivingRemoteControlEvents = false; }
    bool isReceivingRemoteControlEvents() const { return m_receivingRemoteControlEvents; }

    // While ignoring, touches are dropped; calls nest.
    void beginIgnoringInteractionEvents() { ++m_ignoring; }
    void endIgnoringInteractionEvents() { m_ignoring = std::max(0, m_ignoring - 1); }
    bool isIgnoringInteractionEvents() const { return m_ignoring > 0; }

    Window* keyWindow() const;
    std::vector<Window*> windows() const;

    // Back to the state of a fresh start (tests).
    void resetForTesting();

private:
    Application() = default;
    void post(const QString& name);

    WeakRef<ApplicationDelegate> m_delegate;
    ApplicationState m_state = ApplicationState::Inactive;
    bool m_launched = false;
    bool m_statusBarHidden = false;
    InterfaceOrientation m_orientation = InterfaceOrientation::LandscapeRight;
    int m_badge = 0;
    bool m_idleTimerDisabled = false;
    bool m_networkActivity = false;
    bool m_receivingRemoteControlEvents = false;
    int m_ignoring = 0;
    bool m_following = false;
    std::function<bool(const QString&)> m_openURLHandler;
    std::function<bool(const QString&)> m_openableURLCheck;
    QStringList m_ownSchemes;
    std::function<void(int)> m_exitHandler;
    int m_pushRegistrations = 0;
    int m_pushTypes = 0;
    QByteArray m_deviceToken;
};

} // namespace platform::ui
