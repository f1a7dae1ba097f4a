#pragma once
// The login overlay as the application plugs it in: the panel controller
// the delegate lays out (PersonalCenterService::makeLoginPanel makes it),
// and what the overlay asks of the application (the delegate's provider
// list and its cannot-connect alert, the shared player, the agreement's web
// view). The player screen's way to the overlay is AppPlayerShell's.
// Installed by installServices() (ClientStartup.cpp). Main thread only.
#include "AppNeighbours.h"
#include "Class/Controller/viewController/QVLoginViewController.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"

#include <memory>

class AppLoginPanel : public LoginPanel {
public:
    AppLoginPanel();
    ~AppLoginPanel() override;
    platform::ui::View* view() override;
    platform::ui::View* closeButton() override;
    platform::ui::View* maskView() override;
    void setDescription(const QString& text) override;
    void viewDidAppear() override;
    void cancelLogin() override;
    void switchToRegistration() override;
    QVLoginViewController* controller() const { return m_controller.get(); }

private:
    std::unique_ptr<QVLoginViewController> m_controller;
};

class AppLoginOverlayShell : public LoginOverlayShell {
public:
    QVariantList providerList() const override;
    void reloadProviderList() override;
    void cannotConnectAlert() override;
    void pausePlayer(platform::ui::View* panel) override;
    void resumePlayer(platform::ui::View* panel) override;
    // The user centre's web view loading the agreement.
    platform::ui::View* makeAgreementWebView(const platform::ui::Rect& frame, const QString& address) override;
};
