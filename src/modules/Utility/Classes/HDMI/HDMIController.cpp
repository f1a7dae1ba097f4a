/*
 * Keeps a window on the second screen in step with the screen list and reports it to a delegate.
 * Starting subscribes to the connect and disconnect notices and runs the same check once, so a
 * screen already attached is picked up. With a second screen, HDMIOutput() builds the window and
 * sends it before the on state. Stopping sends a null window, ends the notices, sends the off
 * state and then destroys the window.
 */
#include "modules/Utility/Classes/HDMI/HDMIController.h"

#include "platform/ui/Screen.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

using namespace platform::ui;

HDMIController::~HDMIController()
{
    removeNotifications();
    m_extWindow.reset();
    m_pmvDelegate.set(nullptr);
}

void HDMIController::setPmvDelegate(PresoModeViewDelegate* delegate, QObject* guard)
{
    m_pmvDelegate.set(delegate, guard);
}

void HDMIController::registerNotifications()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    auto changed = [this](const platform::Notification&) { screenDidChange(); };
    m_connect = centre.addObserver(UIScreenDidConnectNotification, nullptr, changed);
    m_disconnect = centre.addObserver(UIScreenDidDisconnectNotification, nullptr, changed);
}

void HDMIController::removeNotifications()
{
    m_connect = platform::ObserverToken();
    m_disconnect = platform::ObserverToken();
}

void HDMIController::startHDMIMonitor()
{
    registerNotifications();
    screenDidChange();
}

void HDMIController::screenDidChange()
{
    const std::vector<Screen*> screens = Screen::screens();
    if (screens.size() < 2) {
        m_extScreen = nullptr;
        m_extWindow.reset();
        m_availableModes.clear();
        externalWindow();
        m_bHDMIOn = false;
        presoMode();
        return;
    }
    // Index 1 is used as the external screen; further screens are ignored.
    m_extScreen = screens[1];
    m_availableModes = m_extScreen->availableModes();
    m_bHDMIOn = true;
    HDMIOutput();
}

void HDMIController::HDMIOutput()
{
    if (!m_extScreen)
        return;
    if (!m_availableModes.empty())
        m_extScreen->setCurrentMode(m_availableModes.back());
    // A window that already fits is kept and the delegate is not called again, so repeated notices
    // cause no rebuild.
    if (m_extWindow && m_extWindow->bounds() == m_extScreen->bounds() && m_extWindow->screen() == m_extScreen)
        return;
    m_extWindow.reset();
    m_extWindow = std::make_unique<Window>(m_extScreen->bounds());
    m_extWindow->setScreen(m_extScreen);
    auto* plain = new View(m_extWindow->frame());
    plain->setBackgroundColor(QColor(0, 0, 0, 0));
    m_extWindow->addSubview(plain);
    m_extWindow->setHidden(false);
    externalWindow();
    presoMode();
}

void HDMIController::externalWindow()
{
    PresoModeViewDelegate* d = m_pmvDelegate.get();
    if (m_extWindow && d && d->answersExternalWindow())
        d->externalWindow(m_extWindow.get());
}

void HDMIController::presoMode()
{
    PresoModeViewDelegate* d = m_pmvDelegate.get();
    if (d && d->answersPresoMode())
        d->presoMode(m_bHDMIOn);
}

void HDMIController::stopHDMIMonitor()
{
    // Sent directly, because externalWindow() skips a null window, and sent before
    // releaseExtScreen() destroys the window the delegate may still point to.
    PresoModeViewDelegate* d = m_pmvDelegate.get();
    if (d && d->answersExternalWindow())
        d->externalWindow(nullptr);
    removeNotifications();
    releaseExtScreen();
}

void HDMIController::releaseExtScreen()
{
    m_bHDMIOn = false;
    presoMode();
    if (m_extWindow)
        m_extWindow->setScreen(nullptr);
    m_extWindow.reset();
    m_extScreen = nullptr;
}
