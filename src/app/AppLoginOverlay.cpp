/*
 * Joins the login overlay to the login controller, the application delegate and the player.
 * AppLoginPanel wraps one controller that it alone owns and passes the overlay's calls on to it.
 * AppLoginOverlayShell fetches the delegate on each call and does without it when it is null,
 * while pausing and resuming go through the shared covers service.
 */
#include "AppLoginOverlay.h"

#include "QViPadAppDelegate.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "modules/UserCenter/UserCenter/Web/UserCenterWebView.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"

#include <QUrl>

using namespace platform::ui;

std::unique_ptr<LoginPanel> PersonalCenterService::makeLoginPanel()
{
    // Each call makes a new panel with a controller of its own, owned by the caller.
    return std::make_unique<AppLoginPanel>();
}

AppLoginPanel::AppLoginPanel() : m_controller(std::make_unique<QVLoginViewController>(0)) {}

AppLoginPanel::~AppLoginPanel() = default;

View* AppLoginPanel::view()
{
    return m_controller->view();
}

View* AppLoginPanel::closeButton()
{
    // The result is dropped on purpose: asking for the view first gives the controller the chance
    // to build it before its parts are read. maskView and setDescription do the same.
    m_controller->view();
    return m_controller->closeBtn();
}

View* AppLoginPanel::maskView()
{
    m_controller->view();
    return m_controller->maskView();
}

void AppLoginPanel::setDescription(const QString& text)
{
    m_controller->view();
    m_controller->descriptionLabel()->setText(text);
}

void AppLoginPanel::viewDidAppear()
{
    // The overlay has to report the appearance itself through this call, which passes it on to the
    // controller.
    m_controller->myViewDidAppear();
}

void AppLoginPanel::cancelLogin()
{
    m_controller->cancelLogin();
}

void AppLoginPanel::switchToRegistration()
{
    m_controller->registerClicked();
}

QVariantList AppLoginOverlayShell::providerList() const
{
    QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate();
    // Without a delegate the overlay gets an empty list.
    return app ? app->providerList() : QVariantList();
}

void AppLoginOverlayShell::reloadProviderList()
{
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->reloadProviderList();
}

void AppLoginOverlayShell::cannotConnectAlert()
{
    if (QViPadAppDelegate* app = QViPadAppDelegate::getAppDelegate())
        app->CannotConnectToQumaVideoAlert();
}

void AppLoginOverlayShell::pausePlayer(View* panel)
{
    // The cover is registered under the panel, so resumePlayer needs the same panel to lift it.
    platform::service<QMPlayerCovers>()->cover(panel);
}

void AppLoginOverlayShell::resumePlayer(View* panel)
{
    platform::service<QMPlayerCovers>()->lift(panel);
}

View* AppLoginOverlayShell::makeAgreementWebView(const Rect& frame, const QString& address)
{
    auto* web = new UserCenterWebView(frame);
    // The load starts before the view is returned, so the caller only has to place it.
    WebRequest request;
    request.url = QUrl(address);
    request.timeoutInterval = 15;
    web->loadRequest(request);
    return web;
}
