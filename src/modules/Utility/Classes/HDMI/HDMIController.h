#pragma once
// Watches the screen list and, while a second screen is attached, owns a
// window on it and tells its delegate (the player) about the window and
// whether external output is on.
#include "modules/Utility/Classes/M9/Singleton.h"

#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Geometry.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"
#include "platform/ui/WeakRef.h"

#include <QPointer>

#include <memory>
#include <vector>

class PresoModeViewDelegate {
public:
    virtual ~PresoModeViewDelegate() = default;
    // Whether the delegate takes each notice (its methods are optional).
    virtual bool answersExternalWindow() const { return true; }
    virtual bool answersPresoMode() const { return true; }
    // The external window, or null when output ends.
    virtual void externalWindow(platform::ui::Window* window) { Q_UNUSED(window); }
    virtual void presoMode(bool on) { Q_UNUSED(on); }
    virtual void setMode() {}
};

class HDMIController : public m9::PlainSingleton<HDMIController> {
    friend class m9::PlainSingleton<HDMIController>;

public:
    ~HDMIController();

    void startHDMIMonitor();
    void stopHDMIMonitor();
    bool getHDMIOn() const { return m_bHDMIOn; }
    // Hands the current window to the delegate (when there is one).
    void externalWindow();
    // Hands the on/off state to the delegate.
    void presoMode();

    // Not owned; with a guard it is not called once the guard is gone.
    void setPmvDelegate(PresoModeViewDelegate* delegate, QObject* guard = nullptr);
    PresoModeViewDelegate* pmvDelegate() const { return m_pmvDelegate.get(); }
    platform::ui::Screen* extScreen() const { return m_extScreen.data(); }
    platform::ui::Window* extWindow() const { return m_extWindow.get(); }
    std::vector<platform::ui::Size> availableModes() const { return m_availableModes; }

    void screenDidChange();

private:
    HDMIController() = default;
    void registerNotifications();
    void removeNotifications();
    void HDMIOutput();
    void releaseExtScreen();

    QPointer<platform::ui::Screen> m_extScreen;
    std::unique_ptr<platform::ui::Window> m_extWindow;
    std::vector<platform::ui::Size> m_availableModes;
    platform::ui::WeakRef<PresoModeViewDelegate> m_pmvDelegate;
    bool m_bHDMIOn = false;
    platform::ObserverToken m_connect;
    platform::ObserverToken m_disconnect;
};
