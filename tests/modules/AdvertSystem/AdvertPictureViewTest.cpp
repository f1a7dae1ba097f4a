// The picture advert view (pause picture, banner) with the real advert
// manager, the advert media cache and the sample service.
#include "AdvertFixture.h"

#include "modules/AdvertSystem/AdvertSystem/Classes/ASAdvertPictureView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/ScreenPictures.h"

#include <algorithm>

using namespace platform::ui;

namespace {

using testing_support::runUntil;

class AdvertPictureView : public AdvertFixture {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(AdvertFixture::SetUp());
        window = new Window(Rect(0, 0, 1024, 768));
        window->setBackgroundColor(QColor(30, 30, 30));
        window->makeKeyAndVisible();
    }
    void TearDown() override
    {
        view.reset();
        delete window;
        AdvertFixture::TearDown();
    }
    void make(int type, const Rect& frame)
    {
        AdRequestItem request = requestOfType(type);
        if (type == ASAdvertTypeBanner)
            request.poscode = QStringLiteral("ba_ipad_1");
        view = std::make_unique<ASAdvertPictureView>(frame, request);
        window->addSubview(view->view());
        view->loaded = [this](ASAdvertView*) { ++loads; };
        view->clicked = [this](const QString& address) { clicks << address; };
        view->shouldBeRemoved = [this](ASAdvertView*) { ++removals; };
        view->requestFinished = [this](ASAdvertView*) { ++finished; };
        view->requestFailed = [this](ASAdvertView*) { ++failed; };
    }
    static long hitsOf(const std::string& name)
    {
        const auto names = sample::adverts::trackingNames();
        return std::count(names.begin(), names.end(), name);
    }

    Window* window = nullptr;
    std::unique_ptr<ASAdvertPictureView> view;
    int loads = 0;
    int removals = 0;
    int finished = 0;
    int failed = 0;
    QStringList clicks;
};

} // namespace

TEST_F(AdvertPictureView, APausePictureLoadsShowsItsCloseButtonAndReportsExposureClickAndClose)
{
    make(ASAdvertTypePause, Rect(317, 266, 390, 236));
    view->updateAdvertView();
    ASSERT_TRUE(runUntil([&] { return loads == 1; }, 8000));
    EXPECT_EQ(finished, 1);
    EXPECT_TRUE(view->imageIsLoaded());
    EXPECT_TRUE(view->advertImgBtn()->isEnabled());
    ASSERT_TRUE(view->closeBtn());
    // Its close button sits in the top-right corner.
    const Rect close = view->closeBtn()->frame();
    EXPECT_DOUBLE_EQ(close.maxX(), 390 - 2);
    EXPECT_DOUBLE_EQ(close.minY(), 4);
    ASSERT_TRUE(runUntil([] { return hitsOf("pad-exposure") == 1; }));
    testing_support::saveScreenPicture(QStringLiteral("advert-pause-picture"));

    // The same advert again: failed, the picture stays.
    view->updateAdvertView();
    ASSERT_TRUE(runUntil([&] { return failed == 1; }));
    EXPECT_TRUE(view->advertImgBtn()->isEnabled());

    // A tap on the picture: its click pingbacks and the click-through address.
    uitest::tap(view->advertImgBtn());
    ASSERT_EQ(clicks.size(), 1);
    EXPECT_TRUE(clicks.first().endsWith(QStringLiteral("/adverts/page.html")));
    ASSERT_TRUE(runUntil([] { return hitsOf("pad-click-pingback") == 1; }));

    // Closing reports the finish; taking the view off reports it again (a pause advert has no finish address).
    uitest::tap(view->closeBtn());
    EXPECT_EQ(removals, 1);
    view->view()->removeFromSuperview();
    EXPECT_EQ(hitsOf("pad-exposure"), 1);
}

TEST_F(AdvertPictureView, ABannerIgnoresPauseAdvertsAndDataThatIsNoPictureIsStillExposed)
{
    make(ASAdvertTypeBanner, Rect(0, 600, 700, 90));
    // A pause announcement is not for the banner.
    manager->requestAdvertInfo(requestOfType(ASAdvertTypePause));
    ASSERT_TRUE(runUntil([&] { return announced.size() == 1; }));
    EXPECT_EQ(finished + failed, 0);

    view->updateAdvertView();
    ASSERT_TRUE(runUntil([&] { return loads == 1; }, 8000));
    const auto requests = sample::adverts::requests();
    EXPECT_TRUE(std::any_of(requests.begin(), requests.end(), [](const std::string& target) {
        return target.find("pt=banner&") != std::string::npos && target.ends_with("&poscode=ba_ipad_1");
    }));
    ASSERT_TRUE(view->closeBtn());
    EXPECT_DOUBLE_EQ(view->closeBtn()->center().y, 45);

    // A new banner whose data is a web page: no picture, but the exposure.
    sample::adverts::setReply("banner", R"({"status": 1, "data": {"banner": "{base}/adverts/page.html",
        "bannerpingback": "{base}/adverts/track/banner-page-exposure"}})");
    Button* firstClose = view->closeBtn();
    view->updateAdvertView();
    ASSERT_TRUE(runUntil([] { return hitsOf("banner-page-exposure") == 1; }, 8000));
    EXPECT_FALSE(view->imageIsLoaded());
    EXPECT_FALSE(view->advertImgBtn()->isEnabled());
    EXPECT_EQ(view->closeBtn(), firstClose);
    EXPECT_EQ(loads, 1);
}
