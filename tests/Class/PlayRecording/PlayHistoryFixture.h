#pragma once
// What the play-history screens' tests share: the sample service's user
// centre, a channel page on screen as the root tab bar's selected page,
// doubles of the application's shells (which record the login overlay
// asked for), of the shared player screen (the real one needs the tablet
// player; this records what a record hands it) and of the detail page
// maker, the logged-out history written through the real user centre, and
// the real download engine holding a fixture task list.
#include "Class/Controller/viewController/BaseControl.h"
#include "Class/Controller/viewController/PageServices.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/PlayRecording/PlayRecordingShell.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/ImageDownloader/QVWebImageCache.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenterTestSupport.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "Class/Model/PlayRecording/PRPlayRecordingItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "routes/endpoints.h"
#include "routes/history.h"

#include <QCoreApplication>

struct PlayHistoryShellDouble : PersonalCenterShell {
    QString passport() const override { return passportValue; }
    void showLoginView() override { ++logins; }
    platform::ui::View* rootView() override { return root; }
    QString passportValue;
    platform::ui::View* root = nullptr;
    int logins = 0;
};

struct PlayHistoryPageShellDouble : PlayRecordingShell {
    VideoPlayBaseController* selectedPage() override { return page; }
    VideoPlayBaseController* page = nullptr;
};

struct PlayHistoryPlayerDouble : VideoPlayerScreen {
    void presentVideoPlayerWithUserInfo(VideoPlayBaseController* page, const VideoAlbumPtr& album, int playerType,
                                        const QVariantMap& userInfo) override
    {
        pages.push_back(page);
        albums.push_back(album);
        types.push_back(playerType);
        infos.push_back(userInfo);
    }
    std::vector<VideoPlayBaseController*> pages;
    std::vector<VideoAlbumPtr> albums;
    std::vector<int> types;
    std::vector<QVariantMap> infos;
};

// A detail page that only records how it was opened.
struct PlayHistoryDetailDouble : MidPageSkeletonViewController {
    void setBaseViewContrller(VideoPlayBaseController* p) override { page = p; }
    void setEnterPlayerSource(const QString& s) override { source = s; }
    void openWithVideoAlbum(const VideoAlbumPtr& a, bool) override { album = a; }
    void closeWithAnimation(bool) override {}
    bool isTopViewController() const override { return false; }
    VideoPlayBaseController* page = nullptr;
    QString source;
    VideoAlbumPtr album;
};

struct PlayHistoryDetailMaker : MidPageFactory {
    std::shared_ptr<MidPageSkeletonViewController> makeMidPage() override
    {
        made.push_back(std::make_shared<PlayHistoryDetailDouble>());
        return made.back();
    }
    std::vector<std::shared_ptr<PlayHistoryDetailDouble>> made;
};

inline const QString kPlayHistoryViewer = QStringLiteral("viewer@example.com");

class PlayHistoryFixture : public UserCenterFixture {
protected:
    void SetUp() override
    {
        sample::history::reset();
        UserCenterFixture::SetUp();
        QVWebImageCache::releaseShared();
        platform::ui::Application::shared().resetForTesting();
        platform::ui::View::setAnimationsEnabled(true);
        setNetwork(platform::ReachableViaWiFi);
        auto& root = platform::Services::root();
        root.install<PersonalCenterShell>(shell);
        root.install<PlayRecordingShell>(pageShell);
        root.install<VideoPlayerScreen>(player);
        root.install<MidPageFactory>(details);
        ConfigurationCenter::sharedCenter().setOpenAPIUrlBase(QString::fromStdString(service.baseUrl()));
        window = std::make_unique<platform::ui::Window>();
        window->makeKeyAndVisible();
        page = new BaseControl();
        auto channel = std::make_shared<ChannelItem>();
        channel->channelID = "100";
        channel->channelCid = "100";
        channel->channelName = QStringLiteral("电影");
        page->setChannelItem(channel);
        page->setVideoType(100);
        nav = std::make_unique<platform::ui::NavigationController>(page);
        window->setRootViewController(nav.get());
        time.advance(1);
        shell->root = nav->view();
        pageShell->page = page;
        UserCenter::shareInstance();
        ASSERT_TRUE(waitForTimestamp());
    }
    void TearDown() override
    {
        runUntil([&] { return page->videoListRequestId() == 0; });
        window->setRootViewController(nullptr);
        nav.reset();
        window.reset();
        time.advance(10);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVWebImageCache::releaseShared();
        setNetwork(platform::ReachableViaWiFi);
        sample::endpoints::failNext("/passport/his/list.json", 0);
        UserCenterFixture::TearDown();
        platform::ui::Application::shared().resetForTesting();
    }
    static bool runUntil(const std::function<bool()>& done) { return testing_support::runUntil(done, 8000); }
    static void setNetwork(int status)
    {
        platform::NetworkMonitor::shared().setStatus(status);
        platform::mainthread::drain();
    }
    void login()
    {
        UserCenterRequester requester;
        UserCenter::shareInstance().doLoginWithPassport(kPlayHistoryViewer, QStringLiteral("p&ss#w0rd=+%"),
                                                       requester.item);
        ASSERT_TRUE(requester.waitForAnswer());
        ASSERT_EQ(requester.answers.first()->returnCode, 0);
        // What the login sets off (the history's sync asks its first page)
        // ends before a test counts the requests of its own steps.
        ASSERT_TRUE(allRequestsEnded());
        shell->passportValue = kPlayHistoryViewer;
    }
    // Logged in, with one record on the service; the next listing is due
    // from the service and fails once.
    void loginWithTheNextListingFailing()
    {
        sample::history::setRecords(kPlayHistoryViewer.toStdString(),
                                    {{5003, 500301, 600, "Lantern Street", -1, -1, -1, 3, serviceTime(600)}});
        login();
        time.advance(301);
        sample::endpoints::failNext("/passport/his/list.json", 1);
    }
    // A view time `seconds` after the reference of the day groups, as the service writes it (UTC).
    static std::string serviceTime(double seconds)
    {
        return PRPlayRecordingItem::dayGroupReferenceTime().addMSecs(qint64(seconds * 1000)).toString(
            QStringLiteral("yyyy-MM-dd HH:mm:ss")).toStdString();
    }
    // The account's history on the service: `count` records, the first
    // `today` of them viewed today, the next `yesterday` yesterday, the rest
    // a week ago.
    static void serveHistory(int count, int today, int yesterday)
    {
        std::vector<sample::history::Record> records;
        for (int i = 0; i < count; ++i) {
            const double at = i < today ? 3600 - i : i < today + yesterday ? -3600 - i : -7 * 86400 - i;
            records.push_back({100 + i, 1000 + i, 60L * (i + 1), "记录" + std::to_string(i), -1, -1, -1, 2,
                               serviceTime(at)});
        }
        sample::history::setRecords(kPlayHistoryViewer.toStdString(), records);
    }
    // A play of the logged-out user, with the service's landscape poster of the album.
    QVariantMap localPlay(int aid, int vid, int seconds, double at, const QString& title, int length = 0,
                          int device = 2) const
    {
        return {{"video aid", aid},
                {"video playId", vid},
                {"videoPlayTimeLength", seconds},
                {"videoType", 2},
                {"videoTitle", title},
                {"title", title},
                {"tvLength", length},
                {"device", device},
                {"picUrl", QString::fromStdString(service.baseUrl()) + QStringLiteral("/pictures/album/%1-h.bmp").arg(aid % 40 + 1)},
                {"videoViewTime", QString::fromStdString(serviceTime(at))}};
    }
    // The pairs "vid|sid" of every removal the service received, one list a request.
    static std::vector<std::string> removalsSent()
    {
        std::vector<std::string> out;
        for (const auto& request : sample::usercenter::receivedOn("/passport/his/del.json")) {
            const auto it = request.params.find("vs");
            out.push_back(it == request.params.end() ? std::string() : it->second);
        }
        return out;
    }
    static DownloadManager& downloads() { return DownloadManager::sharedInstance(); }
    static DownloadTaskPtr downloadedTask(qint64 aid, qint64 vid, int state = DownloadTaskStateFinished)
    {
        auto task = DownloadTask::create();
        task->categoryID = aid;
        task->videoID = vid;
        task->videoTitle = QStringLiteral("第%1个视频").arg(vid);
        task->categoryTitle = QStringLiteral("专辑%1").arg(aid);
        task->videoPlayOrder = 1;
        task->hasAlbumInfo = true;
        task->videoDefinition = 2;
        task->downloadState = state;
        return task;
    }

    testing_support::VirtualTime time;
    std::shared_ptr<PlayHistoryShellDouble> shell = std::make_shared<PlayHistoryShellDouble>();
    std::shared_ptr<PlayHistoryPageShellDouble> pageShell = std::make_shared<PlayHistoryPageShellDouble>();
    std::shared_ptr<PlayHistoryPlayerDouble> player = std::make_shared<PlayHistoryPlayerDouble>();
    std::shared_ptr<PlayHistoryDetailMaker> details = std::make_shared<PlayHistoryDetailMaker>();
    std::unique_ptr<platform::ui::Window> window;
    std::unique_ptr<platform::ui::NavigationController> nav;
    BaseControl* page = nullptr;
};
