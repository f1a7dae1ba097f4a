#pragma once
// Where the player screen tests present the screen from: a key window whose
// root is a plain page, on a freshly reset and active application.
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <memory>

namespace player_test {

struct PresentingPage {
    void openPresentingPage()
    {
        platform::ui::Application::shared().resetForTesting();
        platform::ui::Application::shared().becomeActive();
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        page = std::make_unique<platform::ui::ViewController>();
        window->setRootViewController(page.get());
    }
    // After the screen is gone: takes the page and the window down, resets
    // the application and turns the movie player's outputs off again.
    void closePresentingPage()
    {
        window->setRootViewController(nullptr);
        page.reset();
        window.reset();
        platform::ui::Application::shared().resetForTesting();
        platform::media::MoviePlayer::setOutputs({false, false});
    }

    std::unique_ptr<platform::ui::Window> window;
    std::unique_ptr<platform::ui::ViewController> page;
};

} // namespace player_test
