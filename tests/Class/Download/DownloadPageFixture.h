#pragma once
// The download page on a key window of 1024 x 768 whose root view stands for
// the tab bar's, over the download engine of the engine tests (recording
// stages, a disk whose free and total space the test sets, Wi-Fi, virtual
// time) and the sample service, whose album pictures are the tiles'
// posters. The player is a double that writes down what the page hands over:
// the player screen is tested with its own screens, and a downloaded video
// here would need the whole screen's neighbours.
#include "../../modules/DownloadCenter/DownloadFixture.h"

#include "Class/Download/DownloadPageNeighbours.h"
#include "SampleService.h"
#include "Class/Download/DownloadViewController.h"
#include "platform/foundation/MainThread.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Testing.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Window.h"

#include <QDir>
#include <QFile>

class RecordingDownloadPagePlayer : public DownloadPagePlayer {
public:
    void presentVideoPlayerViewControllerWithVideoAlbum(platform::ui::ViewController* page, const VideoAlbumPtr& album,
                                                        int playerType, const QVariantMap& userInfo) override
    {
        Q_UNUSED(page);
        albums.push_back(album);
        types.push_back(playerType);
        userInfos.push_back(userInfo);
    }
    std::vector<VideoAlbumPtr> albums;
    std::vector<int> types;
    std::vector<QVariantMap> userInfos;
};

class SizedDiskSpace : public SettableDiskSpace {
public:
    SizedDiskSpace() { free = qint64(20) * 1024 * 1024 * 1024; }
    qint64 totalSpaceSize() const override { return total; }
    qint64 total = qint64(64) * 1024 * 1024 * 1024;
};

class DownloadPageFixture : public DownloadFixture {
protected:
    void SetUp() override
    {
        DownloadFixture::SetUp();
        ASSERT_TRUE(service.start());
        platform::Services::root().install<DownloadDiskSpace>(sizedDisk);
        platform::Services::root().install<DownloadPagePlayer>(player);
        auto& app = platform::ui::Application::shared();
        app.resetForTesting();
        app.becomeActive();
        window = std::make_unique<platform::ui::Window>();
        root = std::make_unique<platform::ui::ViewController>();
        window->setRootViewController(root.get());
        window->makeKeyAndVisible();
        page = DownloadViewController::sharedInstance();
        manager().setDelegate(page);
    }
    void TearDown() override
    {
        // No alert is left over the screens of later tests.
        for (auto* alert : platform::ui::uitest::findViews<platform::ui::AlertView>())
            alert->dismissWithClickedButtonIndex(0, false);
        if (page && page->isViewLoaded())
            page->view()->removeFromSuperview();
        window->setRootViewController(nullptr);
        root.reset();
        window.reset();
        platform::ui::Application::shared().resetForTesting();
        DownloadFixture::TearDown();
    }

    // Shows the page as the tab bar does and waits for its first load.
    void showPage()
    {
        page->view()->setFrame(platform::ui::Rect(0, 0, 1024, 692));
        root->view()->addSubview(page->view());
        page->viewWillAppear(false);
        time.advance(0.6);
        waitForLoad();
    }
    bool waitForLoad()
    {
        return testing_support::runUntil([&] { return !page->isLoadingData() && !page->isFirstLoadData(); });
    }
    // Shows the page again, as a later appearance, and waits for the load.
    void reloadPage()
    {
        page->reloadDataSourceAndRefreshUI();
        waitForLoad();
    }

    static DownloadTaskPtr pageTask(qint64 aid, qint64 vid, int state, qint64 order = 1, qint64 type = 2,
                                    bool serial = false)
    {
        auto task = makeTask(aid, vid, 1, order);
        task->downloadState = state;
        task->videoTypeID = type;
        task->isSerial = serial;
        task->categoryTitle = QStringLiteral("专辑%1").arg(aid);
        task->videoTitle = QStringLiteral("第%1个视频").arg(vid);
        task->totalSize = 200u * 1024 * 1024;
        return task;
    }
    // Gives the task the service's album posters: portrait for its album
    // tile, landscape for its own.
    void givePosters(const DownloadTaskPtr& task, int picture) const
    {
        const QString base = QString::fromStdString(service.baseUrl()) + QStringLiteral("/pictures/album/%1").arg(picture);
        task->defaultThumbnailURL = base + QStringLiteral("-v.bmp");
        task->thumbnailURL = base + QStringLiteral("-h.bmp");
    }
    // Waits until every shown tile of the table has its poster.
    static bool waitForPosters(platform::ui::TableView* table)
    {
        return testing_support::runUntil([table] {
            for (auto* cell : table->visibleCells())
                if (auto* row = qobject_cast<DownloadCell*>(cell))
                    for (DownloadView* tile : row->downloadViewList())
                        if (!tile->isHidden() && !tile->currentImageUrl().isEmpty() && !tile->isGotImage())
                            return false;
            return true;
        }, 10000);
    }
    // Writes a file where the task's finished video lies.
    static void writeVideoFile(const DownloadTaskPtr& task)
    {
        QDir().mkpath(folder());
        QFile file(task->savePathVideoFile());
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("mp4");
    }
    // The titles of the alerts on screen, once any shows.
    static QStringList alertTitles()
    {
        QStringList titles;
        testing_support::runUntil([&] {
            titles.clear();
            for (auto* alert : platform::ui::uitest::findViews<platform::ui::AlertView>())
                if (alert->isVisible())
                    titles << alert->title();
            return !titles.isEmpty();
        }, 1000);
        return titles;
    }
    DownloadCell* row(int index) const
    {
        return qobject_cast<DownloadCell*>(
            page->downloadTableView()->cellForRowAtIndexPath(platform::ui::IndexPath::forRow(index, 0)));
    }

    sample::SampleService service;
    std::shared_ptr<SizedDiskSpace> sizedDisk = std::make_shared<SizedDiskSpace>();
    std::shared_ptr<RecordingDownloadPagePlayer> player = std::make_shared<RecordingDownloadPagePlayer>();
    std::unique_ptr<platform::ui::Window> window;
    std::unique_ptr<platform::ui::ViewController> root;
    DownloadViewController* page = nullptr;
};
