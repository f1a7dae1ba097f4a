#pragma once
// The detail page's test fixture: the sample service with the player's
// neighbour doubles, a key window whose root is a navigation stack over a
// channel page, the real detail-page factory, a recorded application shell
// and the Log center's user-action records written down. The shared player
// is the real one (libmpv on the service's clip); real time with deadlines.
#include "Class/VideoPlayer/PlayRequestSupport.h"
#include "Class/UserActionLogCapture.h"

#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/MidPage/MidPageDetailsViewController.h"
#include "Class/MidPage/MidPageParts.h"
#include "Class/MidPage/MidPageSkeletonViewController.h"
#include "Class/MidPage/PlayWindowController.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "modules/ActionCenter/ActionCenter/ActionAssistance.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/LogCenter/LogSender.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/media/MoviePlayer.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/Window.h"

#include <QCoreApplication>

namespace midpage_test {

using testing_support::runUntil;

// The application shell as the detail page asks it.
class ShellDouble : public MidPageShell {
public:
    QString passport() const override { return passportText; }
    void showLoginView() override { ++logins; }
    platform::ui::ViewController* topBaseViewController() override { return top; }
    int personalCenterIconPosition() const override { return iconPosition; }
    void dismissPlayRecordingBoard() override { ++boardsDismissed; }

    QString passportText;
    platform::ui::ViewController* top = nullptr;
    int iconPosition = 2;
    int logins = 0;
    int boardsDismissed = 0;
};

// The action layer's helper over the test's navigation stack: an address
// opens its page on the stack's top.
struct MidPageActionAssistant : ActionAssistance {
    explicit MidPageActionAssistant(platform::ui::NavigationController* n) : nav(n) {}
    platform::ui::ViewController* topViewController() override { return nav->topViewController(); }
    void closeViewController(platform::ui::ViewController*) override {}
    platform::ui::ViewController* prepareToPresentNewViewController() override { return nav->topViewController(); }
    void pushNewViewController(platform::ui::ViewController*) override {}
    void closeAllDialogs() override {}
    platform::ui::ViewController* currentSelectedTab() override { return nav; }
    platform::ui::ViewController* bottomViewControllerInHeirachy() override { return nav->viewControllers().front(); }
    platform::ui::NavigationController* nav;
};

class ChannelPage : public VideoPlayBaseController {
public:
    ChannelPage()
    {
        auto channel = std::make_shared<ChannelItem>();
        channel->channelID = QStringLiteral("100");
        setChannelItem(channel);
    }
};

// What a page test with the shared player leaves behind: the player closed
// when it is on screen and its shared state reset, no toasts, the window and
// its navigation stack gone, the application and the player's outputs reset
// and the Log center's type back to 0.
inline void tearDownPlayerPage(QMVideoPlayerViewController_iPad* player, std::unique_ptr<platform::ui::Window>& window,
                               std::unique_ptr<platform::ui::NavigationController>& nav)
{
    if (QMVideoPlayerViewController::isBeingShowed()) {
        bool closed = false;
        player->destoryVideoPlayerWithCompletion([&] { closed = true; });
        EXPECT_TRUE(runUntil([&] { return closed; }, 8000));
    }
    QMVideoPlayerViewController::resetSharedForTesting();
    GrowlView::clearMessages();
    window->setRootViewController(nullptr);
    nav.reset();
    window.reset();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    platform::ui::Application::shared().resetForTesting();
    platform::media::MoviePlayer::setOutputs({false, false});
    LogCenter::sharedCenter().logType = 0;
}

class MidPageFixture : public player_test::PlayRequest {
protected:
    void SetUp() override
    {
        PlayRequest::SetUp();
        auto& app = platform::ui::Application::shared();
        app.resetForTesting();
        app.becomeActive();
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        base = new ChannelPage();
        nav = std::make_unique<platform::ui::NavigationController>(base);
        nav->setNavigationBarHidden(true);
        window->setRootViewController(nav.get());
        shell->top = base;
        auto& services = platform::Services::root();
        services.install<MidPageFactory>(std::make_shared<MidPageFactoryImpl>());
        services.install<MidPageShell>(shell);
        captureUserActionLogs(logs);
        player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController();
    }
    void TearDown() override
    {
        tearDownPlayerPage(player, window, nav);
        PlayRequest::TearDown();
    }
    MidPageSkeletonPage* topPage() const { return qobject_cast<MidPageSkeletonPage*>(nav->topViewController()); }
    MidPageDetailsViewController* body() const { return topPage() ? topPage()->currentDetailsPage() : nullptr; }
    int playingVid() const
    {
        const QMPlayerVideoItemPtr item = player->currentPlayerVideoItem();
        return player->isPlayerPreloadDidFinished() && item ? item->vid : 0;
    }
    // An album as a poster of a channel page holds it: its information only.
    static VideoAlbumPtr posterAlbum(int aid, int cid, const QString& title)
    {
        return VideoAlbum::videoAlbumWithAlbumInfoJSONDictionary(
            QVariantMap{{"sid", aid}, {"cid", cid}, {"tv_name", title}, {"albumTitle", title}, {"type", 1}});
    }

    std::shared_ptr<ShellDouble> shell = std::make_shared<ShellDouble>();
    std::unique_ptr<platform::ui::Window> window;
    std::unique_ptr<platform::ui::NavigationController> nav;
    ChannelPage* base = nullptr;
    QMVideoPlayerViewController_iPad* player = nullptr;
    QStringList logs;
};

} // namespace midpage_test
