#pragma once
// What the personal centre's tests share: a shell that records what the
// pages ask of the application, a capture of the Log center's user-action
// ids (UserActionLogCapture.h), and a window that shows the centre as the header bar opens it.
#include "Class/Controller/viewController/PersonalCenterViewController.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/UserActionLogCapture.h"
#include "platform/foundation/Services.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/Window.h"

#include <QStringList>

#include <memory>
#include <vector>

class PersonalCenterShellDouble : public PersonalCenterShell {
public:
    QString passport() const override { return m_passport; }
    bool bSubscribeUpdate() const override { return m_subscribeUpdate; }
    void showLoginView() override { calls << QStringLiteral("login"); }
    platform::ui::View* rootView() override { return m_root; }
    void showAppStoreUpdateVC() override { calls << QStringLiteral("store update"); }
    bool showAppStoreConnectWithiTunesUrl(const QString& url) override
    {
        calls << QStringLiteral("store ") + url;
        return m_acceptsStore;
    }
    void clearCache() override
    {
        calls << QStringLiteral("clear cache");
        PersonalCenterShell::clearCache();
    }
    void setCurrentPopover(platform::ui::PopoverController* popover) override { m_popover = popover; }

    QStringList calls;
    QString m_passport;
    bool m_subscribeUpdate = false;
    bool m_acceptsStore = false;
    platform::ui::View* m_root = nullptr;
    platform::ui::PopoverController* m_popover = nullptr;
};

// Shows the centre in a window of its own, as the header bar lays it over a page.
struct PersonalCenterOnScreen {
    PersonalCenterOnScreen()
    {
        window = std::make_unique<platform::ui::Window>();
        nav = PersonalCenterViewController::makeNavigationController();
        window->setRootViewController(nav);
        window->makeKeyAndVisible();
        nav->view()->setFrame(platform::ui::Rect(0, 20, 1024, 692));
        centre()->view()->layoutIfNeeded();
    }
    ~PersonalCenterOnScreen()
    {
        window->setRootViewController(nullptr);
        delete nav.data();
        window.reset();
    }
    PersonalCenterViewController* centre() const { return PersonalCenterViewController::sharedInstance(); }

    std::unique_ptr<platform::ui::Window> window;
    QPointer<platform::ui::NavigationController> nav;
};
