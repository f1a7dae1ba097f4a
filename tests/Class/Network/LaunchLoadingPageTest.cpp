// The launch loading page on virtual time, against the sample service (the
// schedule of loading pictures): a cached launch advert shows for its time
// with its tracking; without a picture the launch image's bar ends the page
// on its tick count; offline no page shows.
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Network/DataService/LaunchLoadingPage.h"
#include "Class/Network/DataService/LoadingView.h"
#include "Class/View/CustomView/TintedProgressView.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertManagerImpl.h"
#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertResourceCache.h"
#include "modules/DataCenter/SampleServiceFixture.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/net/NetworkMonitor.h"
#include "platform/ui/Application.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/Utility/Classes/Additions/StringAdditions.h"
#include "platform/media/MoviePlayer.h"

#include <QDir>
#include <QFile>
#include <QImage>
#include <QPointer>

using namespace platform::ui;

namespace {

class LaunchLoadingTestHost : public LaunchLoadingHost {
public:
    View* coveredView() override { return covered; }
    bool isOffline() const override { return offline; }
    void requestContent() override { ++contentRequests; }
    void loadingDidFinish() override { ++finished; }
    View* covered = nullptr;
    bool offline = false;
    int contentRequests = 0;
    int finished = 0;
};

// The advert system's launch answer, given by the test.
class LaunchLoadingAdverts : public ASAdvertManager {
public:
    void startRequestInitADPic() override
    {
        ASAdvertInitPicDelegate* delegate = initPicDelegate();
        if (!delegate)
            return;
        if (answer)
            delegate->receiveADItem(answer);
        else
            delegate->requestInitADItemFailed();
    }
    void postAdvertTrack(const ASAdvertItemPtr& item, int type) override { tracks.emplace_back(item, type); }
    ASAdvertItemPtr answer;
    std::vector<std::pair<ASAdvertItemPtr, int>> tracks;
};

class LaunchLoadingPageTest : public SampleServiceFixture {
protected:
    void SetUp() override
    {
        SampleServiceFixture::SetUp();
        platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
        adverts = std::make_shared<LaunchLoadingAdverts>();
        platform::Services::root().install<ASAdvertManager>(adverts);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        host.covered = new View(Rect(0, 0, 1024, 768));
        window->addSubview(host.covered);
        finishedNote = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromUtf8(kLILoadingViewDidFinishedNotification), nullptr,
            [this](const platform::Notification&) { ++finishedNotes; });
    }
    void TearDown() override
    {
        page.reset();
        window.reset();
        SampleServiceFixture::TearDown();
    }
    void launch()
    {
        page = std::make_unique<LaunchLoadingPage>(host);
        LoadingImageController::sharedController().downloadNewLoadingResource();
    }

    testing_support::VirtualTime time;
    std::shared_ptr<LaunchLoadingAdverts> adverts;
    std::unique_ptr<Window> window;
    LaunchLoadingTestHost host;
    std::unique_ptr<LaunchLoadingPage> page;
    platform::ObserverToken finishedNote;
    int finishedNotes = 0;
};

TEST_F(LaunchLoadingPageTest, ACachedAdvertShowsForItsTimeWithItsTracking)
{
    QImage picture(1024, 748, QImage::Format_RGB32);
    picture.fill(QColor(20, 120, 200));
    const QString file = QDir(home.path()).filePath(QStringLiteral("advert.png"));
    ASSERT_TRUE(picture.save(file));
    adverts->answer = std::make_shared<ASAdvertItem>();
    adverts->answer->localURL = file;
    adverts->answer->advertURL = QStringLiteral("http://127.0.0.1/ad");
    adverts->answer->showSeconds = 5; // more than the limit of 3

    launch();
    ASSERT_TRUE(page->isLoading());
    EXPECT_TRUE(LoadingImageController::loadingImageHadShown());
    EXPECT_FALSE(page->needsLoadingProgress());
    ASSERT_EQ(adverts->tracks.size(), 1u);
    EXPECT_EQ(adverts->tracks[0].second, 1);
    EXPECT_EQ(host.contentRequests, 1);
    time.advance(1);
    const QImage screen = Screen::mainScreen()->render();
    EXPECT_EQ(QColor(screen.pixel(500, 400)), QColor(20, 120, 200));
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("loading-page")).isEmpty());

    time.advance(1.9);
    EXPECT_TRUE(page->isLoading());
    time.advance(0.2);
    EXPECT_FALSE(page->isLoading());
    EXPECT_TRUE(page->loadingViewFinished());
    EXPECT_TRUE(page->haveEnteredHomePage());
    ASSERT_EQ(adverts->tracks.size(), 2u);
    EXPECT_EQ(adverts->tracks[1].second, 4);
    EXPECT_EQ(finishedNotes, 1);
    EXPECT_EQ(host.finished, 1);
    time.advance(1);
    EXPECT_EQ(page->loadingPage(), nullptr);
    EXPECT_EQ(page->launchImageCover(), nullptr);
}

TEST_F(LaunchLoadingPageTest, WithoutAPictureTheBarEndsThePageOnItsTicks)
{
    launch(); // the advert request fails
    ASSERT_TRUE(page->isLoading());
    EXPECT_TRUE(page->needsLoadingProgress());
    ASSERT_NE(page->loadingPage(), nullptr);
    EXPECT_TRUE(adverts->tracks.empty());
    // The bar sits at the page's bottom edge.
    EXPECT_EQ(page->loadingPage()->progressView()->frame().y(), 748 - 4);
    // 0.8 s in ticks of 0.008 s: one at once, the page ends at the tick that
    // reads a full bar.
    time.advance(0.008 * 50);
    EXPECT_NEAR(page->loadingPage()->getProgress(), 0.51, 0.011);
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("loading-bar")).isEmpty());
    time.advance(0.008 * 48);
    EXPECT_TRUE(page->isLoading());
    time.advance(0.008 * 4);
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(finishedNotes, 1);
    EXPECT_TRUE(adverts->tracks.empty());
}

// The launch picture says the product's name under its play mark (light
// words on the dark picture, in the band under the mark).
TEST_F(LaunchLoadingPageTest, TheLaunchPictureNamesTheProduct)
{
    launch(); // the advert request fails: the launch picture with its bar
    ASSERT_TRUE(page->isLoading());
    time.advance(0.1);
    const QImage screen = Screen::mainScreen()->render().convertToFormat(QImage::Format_RGB32);
    const QRect band(380, 20 + 420, 264, 70);
    int light = 0;
    for (int y = band.top(); y <= band.bottom(); ++y)
        for (int x = band.left(); x <= band.right(); ++x)
            light += QColor(screen.pixel(x, y)).lightness() > 150;
    EXPECT_GT(light, band.width() * band.height() / 20);
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("loading-launch-picture")).isEmpty());
}

// The start-up picture of the service's schedule, fetched on one launch,
// shows on the next one in place of the launch picture.
TEST_F(LaunchLoadingPageTest, APictureFetchedOnOneLaunchShowsOnTheNext)
{
    launch(); // the advert request fails: the schedule is asked for
    ASSERT_TRUE(page->needsLoadingProgress());
    const QDir folder(LoadingImageController::getImageCachePath());
    ASSERT_TRUE(testing_support::runUntil([&] { return !folder.entryList(QDir::Files).isEmpty(); }, 10000));
    time.advance(2);
    ASSERT_FALSE(page->isLoading());

    // The next launch: a new page and controller over the same home.
    page.reset();
    LoadingImageController::releaseInstance();
    launch();
    ASSERT_TRUE(page->isLoading());
    EXPECT_FALSE(page->needsLoadingProgress()) << "the launch picture shows with its bar";
    time.advance(0.6);
    const QImage screen = Screen::mainScreen()->render().convertToFormat(QImage::Format_RGB32);
    const QImage fetched = QImage(folder.filePath(folder.entryList(QDir::Files).value(0)))
                               .scaled(1024, 748)
                               .convertToFormat(QImage::Format_RGB32);
    ASSERT_FALSE(fetched.isNull());
    EXPECT_EQ(QColor(screen.pixel(512, 20 + 200)), QColor(fetched.pixel(512, 200)));
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("loading-second-launch")).isEmpty());
}

// The service's start-up advert picture, not yet kept on the first launch
// (the schedule's picture stands in), is kept then and shows on the next
// launch.
TEST_F(LaunchLoadingPageTest, TheStartUpAdvertKeptOnOneLaunchShowsOnTheNext)
{
    platform::Services::root().install<ASAdvertManager>(ASAdvertManagerImpl::defaultAdvertManager());
    launch();
    ASSERT_TRUE(testing_support::runUntil([&] { return page->isLoading(); }, 10000));
    const QUrl picture(QString::fromStdString(service.baseUrl() + "/adverts/media/open.png"));
    ASSERT_TRUE(testing_support::runUntil(
        [&] { return !ASAdvertResourceCache::shareInstance().getCachePathViaAdvertUrl(picture).isEmpty(); }, 10000));
    time.advance(5);
    ASSERT_FALSE(page->isLoading());

    page.reset();
    LoadingImageController::releaseInstance();
    launch();
    ASSERT_TRUE(testing_support::runUntil([&] { return page->isLoading(); }, 10000));
    EXPECT_FALSE(page->needsLoadingProgress()) << "the launch picture shows with its bar";
    time.advance(0.6);
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("loading-second-launch-advert")).isEmpty());
    platform::Services::root().install<ASAdvertManager>(adverts);
}

TEST_F(LaunchLoadingPageTest, OfflineNoPageShows)
{
    host.offline = true;
    launch();
    EXPECT_FALSE(page->isLoading());
    EXPECT_EQ(page->loadingPage(), nullptr);
    EXPECT_EQ(host.contentRequests, 1);
    EXPECT_TRUE(page->haveEnteredHomePage());
    EXPECT_TRUE(LoadingImageController::sharedController().loadingImage().isNull());
}

// The loading video: downloaded once into its folder (the other files go),
// chosen from there, played over the covered view under the launch image
// for the display time, and the controller's end.
TEST_F(LaunchLoadingPageTest, TheLoadingVideoDownloadsPlaysForItsTimeAndEnds)
{
    page = std::make_unique<LaunchLoadingPage>(host);
    LoadingImageController& controller = LoadingImageController::sharedController();
    const QDir folder(LoadingImageController::getVideoCachePath());
    ASSERT_TRUE(folder.exists());
    QFile stale(folder.filePath(QStringLiteral("old.mp4")));
    ASSERT_TRUE(stale.open(QIODevice::WriteOnly));
    stale.close();
    int downloaded = 0;
    auto note = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kQVVideoLoadingFinishedNotification), nullptr,
        [&downloaded](const platform::Notification&) { ++downloaded; });

    // Offline nothing is fetched.
    controller.setResourceURL(QString::fromStdString(service.baseUrl() + "/videos/1/whole.mp4"));
    platform::NetworkMonitor::shared().setStatus(platform::NotReachable);
    controller.downloadLoadingVideo();
    EXPECT_EQ(controller.videoRequest(), nullptr);
    platform::NetworkMonitor::shared().setStatus(platform::ReachableViaWiFi);
    controller.downloadLoadingVideo();
    ASSERT_NE(controller.videoRequest(), nullptr);
    ASSERT_TRUE(testing_support::runUntil([&] { return downloaded == 1; }, 15000));
    EXPECT_TRUE(controller.didLoadResource());
    const QString name = StringAdditions::md5Hash(controller.resourceURL()) + ".mp4";
    EXPECT_EQ(folder.entryList(QDir::Files), QStringList{name});
    time.advance(0.1);
    EXPECT_EQ(controller.videoRequest(), nullptr);
    // The file is there: no second download.
    controller.downloadLoadingVideo();
    EXPECT_EQ(controller.videoRequest(), nullptr);

    controller.setTimeInterval(0.8);
    controller.getLocalLoadingVideoPath();
    EXPECT_EQ(controller.videoFilePath(), folder.filePath(name));
    EXPECT_EQ(controller.timeInterval(), ConfigurationCenter::sharedCenter().initAdvertPlayTimeLimit());

    int ended = 0;
    auto endNote = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromUtf8(kLoadingVideoDidFinishPlayingNotification), nullptr,
        [&ended](const platform::Notification&) { ++ended; });
    controller.playLoadingVideoWithPath();
    platform::media::MoviePlayer* player = controller.loadingPlayer();
    ASSERT_NE(player, nullptr);
    QPointer<View> video(player->view());
    ASSERT_EQ(video->superview(), host.covered);
    EXPECT_EQ(video->frame(), Rect(0, 20, 1024, 748));
    ASSERT_NE(video->viewWithTag(1111), nullptr);
    EXPECT_EQ(video->viewWithTag(1111)->frame().y(), -20);
    EXPECT_FALSE(testing_support::saveScreenPicture(QStringLiteral("loading-video")).isEmpty());
    time.advance(controller.timeInterval() - 0.1);
    EXPECT_EQ(ended, 0);
    time.advance(0.2);
    EXPECT_EQ(ended, 1);
    EXPECT_EQ(controller.loadingPlayer(), nullptr);
    time.advance(0.4);
    EXPECT_TRUE(!video || !video->superview());

    // Ended, the controller answers no schedule any more; the next one is new.
    LoadingImageController::releaseInstance();
    EXPECT_FALSE(LoadingImageController::hasInstance());
    EXPECT_FALSE(LoadingImageController::sharedController().didGetLoadingData());
}

} // namespace
