/*
 * Turns events of the session, the push side and URL opening into calls on one delegate, with
 * life-cycle changes also posted as notifications. The four methods that move between active,
 * inactive and background return at once when the current state does not fit, so a repeated system
 * event is told once. Each sets the new state first, then calls the delegate, then posts, so both
 * listeners already read the new state. The delegate is looked up afresh for every call, and
 * without one the notifications still go out.
 */
#include "platform/ui/Application.h"

#include "platform/foundation/Bundle.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Image.h"
#include "platform/ui/Logging.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

#include <QGuiApplication>

#include <cstdlib>

namespace platform::ui {

Application& Application::shared()
{
    // Created on first use and not deleted, so the reference stays valid while other static
    // objects are destroyed at exit.
    static Application* app = new Application();
    return *app;
}

void Application::setDelegate(ApplicationDelegate* delegate, QObject* guard)
{
    m_delegate.set(delegate, guard);
}

ApplicationDelegate* Application::delegate() const
{
    return m_delegate.get();
}

void Application::post(const QString& name)
{
    NotificationCenter::defaultCenter().post(name, this);
}

// Only the first call does the work; later ones return true whatever the delegate answered then. A
// delegate that returns false does not stop the launch: the notification and becomeActive still
// follow, and the false goes back to the caller.
bool Application::launch(const QVariantMap& options)
{
    if (m_launched)
        return true;
    // Set before the delegate runs, so a launch called from inside its callback returns at once.
    m_launched = true;
    m_state = ApplicationState::Inactive;
    bool ok = true;
    if (ApplicationDelegate* d = delegate())
        ok = d->applicationDidFinishLaunching(this, options);
    post(UIApplicationDidFinishLaunchingNotification);
    becomeActive();
    return ok;
}

void Application::becomeActive()
{
    if (m_state == ApplicationState::Active)
        return;
    m_state = ApplicationState::Active;
    qCDebug(lcUi) << "application active";
    if (ApplicationDelegate* d = delegate())
        d->applicationDidBecomeActive(this);
    post(UIApplicationDidBecomeActiveNotification);
}

void Application::resignActive()
{
    if (m_state != ApplicationState::Active)
        return;
    m_state = ApplicationState::Inactive;
    qCDebug(lcUi) << "application inactive";
    if (ApplicationDelegate* d = delegate())
        d->applicationWillResignActive(this);
    post(UIApplicationWillResignActiveNotification);
}

void Application::enterBackground()
{
    if (m_state == ApplicationState::Background)
        return;
    // Has to run before the state becomes Background, because resignActive acts only while Active.
    // From Active the delegate hears of resigning and then of the background; from Inactive it
    // hears only of the background.
    resignActive();
    m_state = ApplicationState::Background;
    if (ApplicationDelegate* d = delegate())
        d->applicationDidEnterBackground(this);
    post(UIApplicationDidEnterBackgroundNotification);
}

void Application::enterForeground()
{
    if (m_state != ApplicationState::Background)
        return;
    // The delegate sees Inactive while it prepares; becomeActive below then makes the second step
    // to Active.
    m_state = ApplicationState::Inactive;
    if (ApplicationDelegate* d = delegate())
        d->applicationWillEnterForeground(this);
    post(UIApplicationWillEnterForegroundNotification);
    becomeActive();
}

void Application::terminate()
{
    if (ApplicationDelegate* d = delegate())
        d->applicationWillTerminate(this);
    post(UIApplicationWillTerminateNotification);
}

void Application::receiveMemoryWarning()
{
    // The cache is emptied before the delegate is told, so images it loads again in its callback
    // are not dropped by this warning.
    Image::clearCache();
    if (ApplicationDelegate* d = delegate())
        d->applicationDidReceiveMemoryWarning(this);
    post(UIApplicationDidReceiveMemoryWarningNotification);
}

void Application::followSystemState()
{
    // The connections are made once. Without a Qt application the flag stays false, so a later
    // call can still connect.
    if (m_following || !qGuiApp)
        return;
    m_following = true;
    QObject::connect(qGuiApp, &QGuiApplication::applicationStateChanged, this, [this](Qt::ApplicationState s) {
        switch (s) {
        case Qt::ApplicationActive:
            // From the background the way leads through enterForeground, since becomeActive alone
            // would skip the delegate's applicationWillEnterForeground and its notification.
            if (m_state == ApplicationState::Background)
                enterForeground();
            else
                becomeActive();
            break;
        case Qt::ApplicationInactive:
            // Does nothing in the background, so an inactive report there leaves the state at
            // Background.
            resignActive();
            break;
        case Qt::ApplicationHidden:
        case Qt::ApplicationSuspended:
            enterBackground();
            break;
        }
    });
    QObject::connect(qGuiApp, &QGuiApplication::aboutToQuit, this, [this] { terminate(); });
}

bool Application::deliverURL(const QString& url, const QString& sourceApplication, const QVariant& annotation)
{
    if (ApplicationDelegate* d = delegate())
        return d->applicationOpenURL(this, url, sourceApplication, annotation);
    return false;
}

void Application::registerForRemoteNotificationTypes(int types)
{
    // Counted on every call, with or without a token; the types of the last call replace the
    // earlier ones.
    ++m_pushRegistrations;
    m_pushTypes = types;
    if (m_deviceToken.isEmpty())
        return;
    const QByteArray token = m_deviceToken;
    // The lambda holds its own copy of the token, so a later setDeviceToken does not change this
    // answer. Passing this as the owner lets resetForTesting cancel the delivery while it waits.
    Scheduler::shared().schedule(0, [this, token] { deliverDeviceToken(token); }, this);
}

void Application::deliverDeviceToken(const QByteArray& token)
{
    if (ApplicationDelegate* d = delegate())
        d->applicationDidRegisterForRemoteNotifications(this, token);
}

void Application::deliverRemoteNotification(const QVariantMap& payload)
{
    if (ApplicationDelegate* d = delegate())
        d->applicationDidReceiveRemoteNotification(this, payload);
}

void Application::deliverLocalNotification(const QVariantMap& userInfo)
{
    if (ApplicationDelegate* d = delegate())
        d->applicationDidReceiveLocalNotification(this, userInfo);
}

QString Application::deviceTokenDescription(const QByteArray& token)
{
    QString out = QStringLiteral("<");
    const QByteArray hex = token.toHex();
    // Eight hex digits are four bytes. The six bytes 01 to 06 give "01020304" at i = 0 and " 0506"
    // at i = 8, so "<01020304 0506>"; an empty token gives "<>".
    for (int i = 0; i < hex.size(); i += 8) {
        if (i > 0)
            out += QLatin1Char(' ');
        out += QString::fromLatin1(hex.mid(i, 8));
    }
    return out + QLatin1Char('>');
}

QString Application::storeProductAddress(const QString& itemIdentifier)
{
    const QString host = Bundle::main().stringForInfoDictionaryKey(QStringLiteral("AppStoreHost"));
    if (host.isEmpty())
        return QStringLiteral("store://product/id") + itemIdentifier;
    return QStringLiteral("https://%1/app/id%2").arg(host, itemIdentifier);
}

bool Application::openStoreProduct(const QString& itemIdentifier)
{
    return openURL(storeProductAddress(itemIdentifier));
}

void Application::exitProcess(int status)
{
    // An installed handler takes the place of ending the process, and control returns to the
    // caller.
    if (m_exitHandler) {
        m_exitHandler(status);
        return;
    }
    // With a Qt application this only asks the event loop to leave and returns, so callers must
    // expect code after the call to run; std::exit does not return.
    if (QCoreApplication::instance())
        QCoreApplication::exit(status);
    else
        std::exit(status);
}

bool Application::openURL(const QString& url)
{
    // Tested before the handler, so the application's own addresses reach the delegate even when
    // no handler is installed.
    if (isOwnURL(url))
        return deliverURL(url);
    if (url.isEmpty() || !m_openURLHandler)
        return false;
    return m_openURLHandler(url);
}

bool Application::canOpenURL(const QString& url) const
{
    if (isOwnURL(url))
        return true;
    return !url.isEmpty() && m_openURLHandler && (!m_openableURLCheck || m_openableURLCheck(url));
}

// By the text's scheme: action addresses nest other addresses and need not
// parse as one URL.
bool Application::isOwnURL(const QString& url) const
{
    const qsizetype colon = url.indexOf(QLatin1Char(':'));
    if (colon <= 0)
        return false;
    const QString scheme = url.left(colon);
    for (const QString& own : m_ownSchemes)
        if (scheme.compare(own, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void Application::setStatusBarHidden(bool hidden, bool)
{
    if (m_statusBarHidden == hidden)
        return;
    m_statusBarHidden = hidden;
    Screen::mainScreen()->update();
}

void Application::setStatusBarOrientation(InterfaceOrientation orientation, bool)
{
    m_orientation = orientation;
}

Rect Application::statusBarFrame() const
{
    if (m_statusBarHidden)
        return Rect();
    return Rect(0, 0, Screen::mainScreen()->bounds().width(), Screen::kStatusBarHeight);
}

Window* Application::keyWindow() const
{
    return Window::keyWindow();
}

std::vector<Window*> Application::windows() const
{
    return Screen::mainScreen()->windows();
}

void Application::resetForTesting()
{
    // Members go back to their initial values except m_following: the connections to the Qt
    // application stay, and clearing the flag would let followSystemState connect a second time.
    m_delegate.set(nullptr);
    m_state = ApplicationState::Inactive;
    m_launched = false;
    m_statusBarHidden = false;
    m_orientation = InterfaceOrientation::LandscapeRight;
    m_badge = 0;
    m_idleTimerDisabled = false;
    m_networkActivity = false;
    m_receivingRemoteControlEvents = false;
    m_ignoring = 0;
    m_openURLHandler = nullptr;
    m_openableURLCheck = nullptr;
    m_ownSchemes.clear();
    m_exitHandler = nullptr;
    m_pushRegistrations = 0;
    m_pushTypes = 0;
    m_deviceToken.clear();
    // Drops a device token delivery still waiting from registerForRemoteNotificationTypes, which
    // would otherwise reach the next test's delegate.
    Scheduler::shared().cancelOwner(this);
}

} // namespace platform::ui
