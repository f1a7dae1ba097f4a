#pragma once
// The boards' fixture: the sample service with a tablet play request, a
// shown window holding a stand-in overlay, the navigation bar on it and the
// tablet player screen's part that the boards ask for (a double: that
// screen is built elsewhere), with user actions captured from the Log center.
#include "../PlayRequestSupport.h"

#include "Class/VideoPlayer/Boards/QMVPControllerNavigationBar.h"
#include "Class/VideoPlayer/QMVideoPlayerTracker+QM_iPad.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "modules/LogCenter/LogCenter.h"
#include "modules/LogCenter/LogItem/DMLogItem.h"
#include "modules/VideoPlayer/TrackerDoubles.h"
#include "platform/ui/Application.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"

namespace boards_test {

using namespace player_test;

// The tablet player screen as the boards see it.
struct HostDouble : QMPlayerBoardsHost {
    QMVideoPlayerViewController* playerViewController() override { return player; }
    QMPlayerVideoManagerPtr playerVideoManager() override { return manager ? manager : QMPlayerBoardsHost::playerVideoManager(); }
    void layoutWidgetsForStyle(int style) override
    {
        styles << style;
        if (bar && style == 3)
            bar->showVideoListViewController(true);
    }
    platform::ui::View* controlPanel() const override { return panel; }
    void playRecommandCategoryVideo(const VideoAlbumPtr& album, std::function<void()> completion) override
    {
        played << album;
        if (completion)
            completion();
    }
    void showPlayerGrowlViewWithMessage(const QString& message) override { toasts << message; }

    QMVideoPlayerViewController* player = nullptr;
    QMPlayerVideoManagerPtr manager;
    QMVPControllerNavigationBar_iPad* bar = nullptr;
    platform::ui::View* panel = nullptr;
    QList<int> styles;
    QList<VideoAlbumPtr> played;
    QStringList toasts;
};

class Boards : public PlayRequest {
protected:
    void SetUp() override
    {
        PlayRequest::SetUp();
        QVWebImageCache::releaseShared();
        platform::ui::Application::shared().resetForTesting();
        platform::ui::View::setAnimationsEnabled(false);
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        overlay = new platform::ui::View(platform::ui::Rect(0, 0, 1024, 768));
        window->addSubview(overlay);
        auto& center = LogCenter::sharedCenter();
        center.setDMManager(std::make_unique<CapturingSender>(sent));
        center.setDMRealTimeLogManager(std::make_unique<CapturingSender>(sent));
        QMPlayerBoards::setToastHost(&host);
    }
    void TearDown() override
    {
        QMPlayerBoards::setToastHost(nullptr);
        delete host.bar;
        host.bar = nullptr;
        window.reset();
        auto& center = LogCenter::sharedCenter();
        center.setDMRealTimeLogManager(nullptr);
        center.setDMManager(nullptr);
        QVWebImageCache::releaseShared();
        platform::ui::View::setAnimationsEnabled(true);
        platform::ui::Application::shared().resetForTesting();
        PlayRequest::TearDown();
    }
    // Opens the album at the remembered episode and puts the bar on the overlay.
    void openAt(int aid, int vid)
    {
        remember(aid, vid, 0);
        open(aid);
        ASSERT_EQ(load(QMPlayerVideoOrderCurrent), vid);
        host.manager = manager;
        host.bar = new QMVPControllerNavigationBar_iPad(nullptr, &host);
        overlay->addSubview(host.bar);
        host.bar->layoutWidgets();
    }
    // The decimal action ids of the user actions logged so far.
    QStringList actions() const
    {
        QStringList ids;
        for (const auto& item : sent)
            if (auto action = std::dynamic_pointer_cast<DMUserActionLogItem>(item))
                ids << action->actionID;
        return ids;
    }

    std::unique_ptr<platform::ui::Window> window;
    platform::ui::View* overlay = nullptr;
    HostDouble host;
    std::vector<std::shared_ptr<LogItem>> sent;
};

} // namespace boards_test
