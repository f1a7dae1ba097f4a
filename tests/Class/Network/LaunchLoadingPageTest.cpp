// The launch loading page on virtual time, against the sample service (the
// schedule of loading pictures): a cached launch advert shows for its time
// with its tracking; without a picture the launch image's bar ends the page
// on its tick count; offline no page shows.
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Network/DataService/LaunchLoadingPage.h"
#include "Class/Network/DataService/LoadingView.h"
#include "Class/View/CustomView/TintedProgressView.h"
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

#include <QDir>
#include <QImage>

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

} // namespace
