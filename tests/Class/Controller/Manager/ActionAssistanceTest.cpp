// The action layer's assistant: which controllers it closes, and clearing
// the way (the shared player) before a page is pushed.
#include "Class/Controller/Manager/ActionAssistance_iPad.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "platform/ui/NavigationController.h"

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Stands in for the application around the assistant. Having no tab bar is a fixed condition here,
// so every test exercises the branch without one.
struct Services : ActionAssistanceServices {
    STTabBarController* tabBarController() override { return nullptr; }
    ViewController* personalCenterViewController() override { return nullptr; }
    bool isPlayerShown() override { return playerShown; }
    void destroyPlayer() override
    {
        ++destroyed;
        // Destroying also hides the player, as the next isPlayerShown answer has to reflect it;
        // otherwise a second preparation would destroy it again.
        playerShown = false;
    }
    bool isPlayerController(ViewController* c) override { return c == player; }
    bool playerShown = false;
    int destroyed = 0;
    ViewController* player = nullptr;
};

// The page is handed to the assistant as a ViewController, and the second base is what marks it as
// closable. Each close notes whether it was animated.
struct DetailPage : ViewController, DetailPageRole {
    void closeWithAnimation(bool animated) override { closes << animated; }
    QList<bool> closes;
};

TEST(ActionAssistanceTest, ClosesDetailPagesAndThePlayerOnly)
{
    Services services;
    ViewController player, plain;
    DetailPage detail;
    services.player = &player;
    ActionAssistance_iPad assistant(&services);
    // A plain controller and a null one are both ignored: neither the player nor the detail page
    // is touched.
    assistant.closeViewController(&plain);
    assistant.closeViewController(nullptr);
    EXPECT_EQ(services.destroyed, 0);
    EXPECT_TRUE(detail.closes.isEmpty());
    assistant.closeViewController(&detail);
    EXPECT_EQ(detail.closes, QList<bool>({false}));
    assistant.closeViewController(&player);
    EXPECT_EQ(services.destroyed, 1);
    EXPECT_FALSE(assistant.hasAvailableTabs());
}

TEST(ActionAssistanceTest, PreparingForANewPageDestroysAShownPlayer)
{
    Services services;
    services.playerShown = true;
    ActionAssistance_iPad assistant(&services);
    EXPECT_EQ(assistant.prepareToPresentNewViewController(), nullptr);  // no tab bar: nowhere to open
    // The player is destroyed even though no page can be opened afterwards. The second call finds
    // none shown, so the count stays at 1.
    EXPECT_EQ(services.destroyed, 1);
    EXPECT_EQ(assistant.prepareToPresentNewViewController(), nullptr);
    EXPECT_EQ(services.destroyed, 1);
}

} // namespace
