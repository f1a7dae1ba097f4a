// Guidance flags, the overlay hint and the first-run guide on real widgets.
#include "Class/UserGuidance/UGOverlayView.h"
#include "Class/UserGuidance/UGUserGuidanceViewController.h"
#include "Class/UserGuidance/UGUtil.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/AnimationClock.h"
#include "platform/ui/Button.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/Application.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Window.h"
#include "support/TestEnvironment.h"
#include "support/ScreenPictures.h"

#include <QCoreApplication>
#include <QPointer>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Runs the guidance flags, the tap-through overlay and the first-run guide in a real window, with
// virtual time driving fades, slides and timers. The fixture supplies a key window with a root
// view; tests put guidance views into it, send taps or swipes and advance the clock before looking
// at the result. What has been shown is kept in UGUtil's domain as the application version it was
// shown for, so the configured version and the debug switch decide what is due. Deferred deletions
// need their posted events sent by hand before a view counts as gone.
const QString kHomeOverlayFlag = QStringLiteral("UGHaveShowUserGuidance-Guide-Cache.png");

class UserGuidanceTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared().resetForTesting();
        config().setAppVersion("3.2.0");
        config().setIsDeubgUserGuidance(false);
        window = std::make_unique<Window>();
        window->makeKeyAndVisible();
        // The fixture never deletes root itself; it goes with the window in TearDown, so tests
        // must leave it in the window's tree.
        root = new View(Rect(0, 0, 1024, 768));
        window->addSubview(root);
    }
    void TearDown() override
    {
        // The hold callback is static and may still capture a vector local to the finished test,
        // so it is cleared before anything else is torn down.
        UGUserGuidanceViewController::setPushMessageHold({});
        window.reset();
        // With the window gone, ten virtual seconds let leftover timers and animations run out
        // while the virtual clock still exists.
        time.advance(10);
        // A null receiver means every object. No event loop is running here to handle
        // DeferredDelete, so without this call such objects would live on into the next test.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application::shared().resetForTesting();
        config().setIsDeubgUserGuidance(false);
    }
    static ConfigurationCenter& config() { return ConfigurationCenter::sharedCenter(); }

    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    std::unique_ptr<Window> window;
    View* root = nullptr;
};

// Counts the overlay's farewell calls. The owner is a local of the test and dies before TearDown
// drops the window, so the overlay can outlive it; that is why setDelegate gets a guard of the
// same lifetime along with the pointer.
struct OverlayOwner : UGOverlayViewDelegate {
    platform::Guard guard;
    int disappeared = 0;
    void userGuidanceOverlayViewDelegateOverlayDidDisappear(UGOverlayView*) override { ++disappeared; }
};

} // namespace

TEST_F(UserGuidanceTest, TheHomeOverlayIsDueOncePerBundleVersion)
{
    // The temporary home starts without any flags, which is what makes both the guide and the
    // overlay due here.
    EXPECT_TRUE(UGUtil::domain().isEmpty());
    EXPECT_TRUE(UGUtil::shouldShowUserGuidance());
    UGOverlayView* overlay = UGUserGuidanceViewController::shouldShowUserGuidanceOverlayView({"Guide-Cache.png"});
    ASSERT_TRUE(overlay);
    overlay->setFrame(Rect(0, 0, 1024, 768));
    root->addSubview(overlay);  // marked at once, before any tap
    EXPECT_EQ(UGUtil::domain().value(kHomeOverlayFlag).toString(), "3.2.0");
    // The stored flag equals the current version, so the factory yields null instead of a view;
    // callers have to check for that.
    EXPECT_EQ(UGUserGuidanceViewController::shouldShowUserGuidanceOverlayView({"Guide-Cache.png"}), nullptr);

    // Another version text, higher or lower, makes it due again.
    for (const char* version : {"3.3.0", "3.1.9"}) {
        // The stored version is compared for equality, not order: with 3.2.0 stored, both 3.3.0
        // and 3.1.9 are due. Asking writes nothing, so going back to 3.2.0 below finds the overlay
        // already shown.
        config().setAppVersion(version);
        EXPECT_TRUE(UGUtil::shouldShowOverlay("Guide-Cache.png")) << version;
    }
    config().setAppVersion("3.2.0");
    EXPECT_FALSE(UGUtil::shouldShowOverlay("Guide-Cache.png"));

    // The debug switch offers it every time and makes the guide due.
    UGUtil::markHaveShowUserGuidance(true);
    EXPECT_FALSE(UGUtil::shouldShowUserGuidance());
    config().setIsDeubgUserGuidance(true);
    EXPECT_TRUE(UGUtil::shouldShowUserGuidance());
    // This overlay is never added to a superview, so no view tree owns it and the test has to free
    // it.
    std::unique_ptr<UGOverlayView> again(UGUserGuidanceViewController::shouldShowUserGuidanceOverlayView({"Guide-Cache.png"}));
    EXPECT_TRUE(again);
    config().setIsDeubgUserGuidance(false);

    // Unmarking the guide makes it due again; the overlay's flag stays.
    UGUtil::markHaveShowUserGuidance(false);
    EXPECT_TRUE(UGUtil::shouldShowUserGuidance());
    EXPECT_TRUE(UGUtil::domain().contains(kHomeOverlayFlag));
    // The controller's question is not the same as UGUtil's: it answers false even while the
    // guide's flag is unmarked.
    EXPECT_FALSE(UGUserGuidanceViewController::shouldShowUserGuidance());
}

TEST_F(UserGuidanceTest, OverlayKeysJoinAndEscapeThePictureNames)
{
    EXPECT_EQ(UGUtil::overlayKey({"Guide-Cache.png"}), "Guide-Cache.png");
    // Each name is percent-escaped as UTF-8 and the names are then joined with a bare &: the space
    // becomes %20 and the two Chinese characters become three escaped bytes apiece.
    EXPECT_EQ(UGUtil::overlayKey({"a b.png", "引导.png"}), "a%20b.png&%E5%BC%95%E5%AF%BC.png");
}

TEST_F(UserGuidanceTest, TwoPicturesNeedTwoTapsThenTheOverlayFadesAndTellsItsOwner)
{
    OverlayOwner owner;
    UGOverlayView* overlay = UGOverlayView::userGuidanceOverlayView({"Guide-Cache.png", "guide3-3.png"});
    overlay->setDelegate(&owner, owner.guard);
    // The anchor has to be set before the overlay enters a superview, since that is when the first
    // picture is placed. It serves once and falls back to (-9999, -9999), so the second picture
    // sits in the middle of the frame, at (512, 384).
    overlay->setAnchorPosition(Point(868, 701));
    overlay->setFrame(Rect(0, 0, 1024, 768));
    root->addSubview(overlay);
    ASSERT_TRUE(overlay->overlayImageView());
    EXPECT_EQ(overlay->overlayImageView()->center(), Point(868, 701));
    EXPECT_EQ(overlay->anchorPosition(), Point(-9999, -9999));
    EXPECT_EQ(overlay->dismissBtn()->frame(), Rect(0, 0, 1024, 768));
    EXPECT_EQ(UGUtil::domain().value("UGHaveShowUserGuidance-Guide-Cache.png&guide3-3.png").toString(), "3.2.0");

    EXPECT_FALSE(testing_support::saveViewPicture("guide-overlay", root).isEmpty());
    // The point is far from the picture at (868, 701); the dismiss button covers the whole
    // overlay, so the tap still moves on to the second picture.
    uitest::tapAt(Point(20, 20));  // anywhere counts
    EXPECT_EQ(overlay->overlayImageView()->image().size(), Size(111, 63));
    EXPECT_EQ(overlay->overlayImageView()->center(), Point(512, 384));
    EXPECT_EQ(owner.disappeared, 0);

    // The overlay deletes itself after fading, so only a QPointer may be used to ask about it
    // afterwards.
    QPointer<UGOverlayView> watched(overlay);
    uitest::tapAt(Point(500, 300));
    time.advance(0.1);
    // Half the alpha is gone after 0.1 s, which fits a fade of 0.2 s. The next step brings the
    // total to 0.25 s, past the end, and only then is the owner told.
    EXPECT_NEAR(animatedAlphaOnClock(overlay), 0.5, 0.05);
    time.advance(0.15);
    EXPECT_EQ(owner.disappeared, 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(watched.isNull());
}

TEST_F(UserGuidanceTest, AnOverlayWithoutPicturesFadesAtTheFirstTap)
{
    OverlayOwner owner;
    UGOverlayView* overlay = UGOverlayView::userGuidanceOverlayView({});
    overlay->setDelegate(&owner, owner.guard);
    overlay->setFrame(Rect(0, 0, 1024, 768));
    root->addSubview(overlay);
    // An empty list makes no image view, but the dismiss button is still there, so the first tap
    // already counts as the last one.
    EXPECT_EQ(overlay->overlayImageView(), nullptr);
    uitest::tapAt(Point(100, 100));
    time.advance(0.3);
    EXPECT_EQ(owner.disappeared, 1);
}

TEST_F(UserGuidanceTest, AMovedOverlayFreesItsOldButtonAndOneDeletedWhileFadingEndsQuietly)
{
    OverlayOwner owner;
    UGOverlayView* overlay = UGOverlayView::userGuidanceOverlayView({});
    overlay->setDelegate(&owner, owner.guard);
    overlay->setFrame(Rect(0, 0, 1024, 768));
    root->addSubview(overlay);
    // Entering another superview builds a new dismiss button. The old one is freed by deferred
    // deletion, so this pointer turns null only after the posted events are sent.
    QPointer<Button> first(overlay->dismissBtn());
    auto* other = new View(Rect(0, 0, 1024, 768));
    window->addSubview(other);
    other->addSubview(overlay);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(first);
    ASSERT_TRUE(overlay->dismissBtn());

    uitest::tapAt(Point(100, 100));
    time.advance(0.1);
    // The fade has run for 0.1 s when the overlay goes. Advancing past its normal end must neither
    // touch the deleted view nor call the owner, so the count stays 0.
    overlay->removeAndDelete();  // the owner lets go while it fades
    time.advance(0.3);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_EQ(owner.disappeared, 0);
}

TEST_F(UserGuidanceTest, TheGuideEndsOnALeftSwipeOrTheNextButtonAndPostsItsNotification)
{
    for (const bool bySwipe : {true, false}) {
        std::vector<bool> holds;
        UGUserGuidanceViewController::setPushMessageHold([&](bool hold) { holds.push_back(hold); });
        // Both rounds share one domain, so the flag is cleared first; the version found at the end
        // was then written by this round.
        UGUtil::markHaveShowUserGuidance(false);
        auto guide = std::make_unique<UGUserGuidanceViewController>();
        View* view = guide->view();
        view->setFrame(Rect(0, 20, 1024, 748));
        root->addSubview(view);
        int completions = 0;
        guide->showUserGuidanceView();
        // Setting the completion after the guide is already showing is early enough, because it is
        // called only when the guide ends.
        guide->setCompletion([&] { ++completions; });
        EXPECT_TRUE(UGUserGuidanceViewController::userGuidanceViewControllerBeingShown());
        EXPECT_EQ(guide->curUserGuidaceStep(), 1);
        EXPECT_TRUE(guide->openButton()->isHidden());
        ASSERT_TRUE(qobject_cast<UGLightSpotScrollView*>(guide->currentPageView()));
        EXPECT_EQ(holds, std::vector<bool>{true});

        std::vector<const void*> finished;
        // No sender filter is given, so posts from any object are recorded; comparing with the
        // guide's address later proves both the sender and that there was exactly one post.
        auto token = platform::NotificationCenter::defaultCenter().addObserver(
            UGUserGuidanceViewControllerUserGuidanceDidFinished, nullptr,
            [&](const platform::Notification& n) { finished.push_back(n.object); });

        // A right swipe does nothing.
        uitest::drag(Point(300, 400), Point(200, 0), 4, 0.02);
        // A whole second would be enough for the slide to finish, so an empty list means that the
        // right swipe never started one.
        time.advance(1);
        EXPECT_TRUE(finished.empty());

        if (bySwipe)
            uitest::drag(Point(700, 400), Point(-200, 0), 4, 0.02);
        else
            uitest::tap(guide->nextButton());
        // The button is disabled as soon as the guide begins to end, while the view is still
        // sliding, so a second press cannot end it twice.
        EXPECT_FALSE(guide->nextButton()->isEnabled());
        time.advance(0.55);  // the guide slides out to the left
        EXPECT_EQ(finished, std::vector<const void*>{guide.get()}) << bySwipe;
        EXPECT_EQ(completions, 1);
        EXPECT_EQ(view->superview(), nullptr);
        EXPECT_FALSE(UGUserGuidanceViewController::userGuidanceViewControllerBeingShown());
        EXPECT_EQ(UGUtil::domain().value("UGHaveShowUserGuidance").toString(), "3.2.0");
        ASSERT_FALSE(holds.empty());
        EXPECT_FALSE(holds.back());  // push messages are acted on again
    }
}

TEST_F(UserGuidanceTest, AnUnloadedGuideLetsItsViewAndSwipesGo)
{
    UGUserGuidanceViewController guide;
    std::vector<QPointer<GestureRecognizer>> swipes;
    for (GestureRecognizer* r : guide.view()->gestureRecognizers())
        swipes.emplace_back(r);
    ASSERT_EQ(swipes.size(), 2u);
    // The view has no superview, which is what allows the warning to unload it. The recognizers
    // must go at once: no posted events are sent before the check.
    guide.didReceiveMemoryWarning();  // off screen: the view is unloaded
    EXPECT_FALSE(guide.isViewLoaded());
    for (const auto& r : swipes)
        EXPECT_TRUE(r.isNull());
    // Calling view() again loads a fresh view, so the swipes have to be attached on each load, not
    // once per controller.
    EXPECT_EQ(guide.view()->gestureRecognizers().size(), 2u);  // a new view brings its own
}

TEST_F(UserGuidanceTest, TheEnterButtonOfTheLastPageEndsTheGuide)
{
    auto guide = std::make_unique<UGUserGuidanceViewController>();
    root->addSubview(guide->view());
    guide->showUserGuidanceView();
    auto* spot = qobject_cast<UGLightSpotScrollView*>(guide->currentPageView());
    ASSERT_TRUE(spot && spot->animatedPage());
    EXPECT_FALSE(testing_support::saveViewPicture("guide-page", root).isEmpty());
    // With one light spot the first page, index 0, is also the last, and the content is exactly
    // one page of 1024 wide.
    EXPECT_EQ(spot->curLightSpotImageNum(), 0);
    EXPECT_EQ(spot->innerScrollView()->contentSize(), Size(1024, 748));
    int finished = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        UGUserGuidanceViewControllerUserGuidanceDidFinished, guide.get(),
        [&](const platform::Notification&) { ++finished; });
    ASSERT_TRUE(spot->animatedPage()->enterButton());
    spot->animatedPage()->enterButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    time.advance(0.6);
    EXPECT_EQ(finished, 1);

    // A light-spot view moved to a second superview keeps its first layout.
    UGLightSpotScrollView second(Rect(0, 0, 1024, 748), nullptr, platform::Guard());
    auto* a = new View(Rect(0, 0, 10, 10));
    auto* b = new View(Rect(0, 0, 10, 10));
    root->addSubview(a);
    root->addSubview(b);
    auto* moving = new UGLightSpotScrollView(Rect(0, 0, 1024, 748), nullptr, platform::Guard());
    moving->setSpotScrollType(1);
    a->addSubview(moving);
    // Taken after the first superview has triggered the layout. Moving on to b must find that
    // layout and keep it; a second run would replace this pointer or add a second subview.
    ParallaxScrollView* first = moving->innerScrollView();
    b->addSubview(moving);
    EXPECT_EQ(moving->innerScrollView(), first);
    EXPECT_EQ(moving->subviews().size(), 1u);
}

TEST_F(UserGuidanceTest, TheLightSpotViewShowsNoPageDotsForItsOnePage)
{
    auto* spot = new UGLightSpotScrollView(Rect(0, 0, 1024, 748), nullptr, platform::Guard());
    // Set before the view gets its superview, because the layout is built at that moment. Even
    // when asked for, the dots are left out for a single page.
    spot->setShowPageControl(true);
    root->addSubview(spot);
    ASSERT_EQ(UGUtil::lightSpotCount(), 1);
    EXPECT_EQ(spot->pageControl(), nullptr);
    EXPECT_EQ(spot->subviews().size(), 1u);  // the inner scroll view alone
}

TEST_F(UserGuidanceTest, NextStepsFollowTheSupportedBits)
{
    UGUserGuidanceViewController guide;
    guide.view();
    EXPECT_EQ(guide.nextUserGuidanceStepAble(), 1);  // from step 0
    guide.showUserGuidanceView();
    EXPECT_EQ(guide.nextUserGuidanceStepAble(), 16);  // every other step ends
    EXPECT_EQ(UGUtil::lightSpotCount(), 1);
    EXPECT_EQ(UGUtil::lightSpotImageName(0), "LightSpot_intro_1.png");
    // An index past the end gives an empty name instead of failing.
    EXPECT_TRUE(UGUtil::lightSpotImageName(1).isEmpty());
}

TEST_F(UserGuidanceTest, TheUnusedPageKindsTurnTheirWheelAndRunTheirBars)
{
    auto* a = new UGLightSpotGuide_A(Rect(0, 0, 1024, 748));
    root->addSubview(a);
    ASSERT_TRUE(a->wheel());
    // The wheel turns steadily, and a quarter turn in 0.75 s makes 3 s for a full one. stop()
    // removes the animation, and the application becoming active puts it back.
    time.advance(0.75);
    EXPECT_NEAR(a->wheel()->presentationRotationZ(), M_PI / 2, 1e-4);
    a->stop();
    EXPECT_FALSE(a->wheel()->hasAnimations());
    platform::NotificationCenter::defaultCenter().post(UIApplicationDidBecomeActiveNotification);
    EXPECT_TRUE(a->wheel()->animationForKey("rotationAnimation"));

    auto* b = new UGLightSpotGuide_B(Rect(0, 0, 1024, 748));
    root->addSubview(b);
    // The bars move every 0.1 s, so five moves by now take x from 216 to 221. The extra 0.05 s
    // keeps the check clear of a timer edge.
    time.advance(0.55);
    EXPECT_EQ(b->firstBar()->frame().origin, Point(221, 65));
    time.advance(8.3);  // 88 moves in all: once past its width, the first bar starts over
    EXPECT_EQ(b->firstBar()->frame().origin.x, 216);
    b->stop();
    EXPECT_EQ(b->firstBar()->frame().origin, Point(216, 64));
    // stop() has put the bar back at its start; another second shows that its timer is no longer
    // running.
    time.advance(1);
    EXPECT_EQ(b->firstBar()->frame().origin, Point(216, 64));
}

TEST_F(UserGuidanceTest, APresentedGuideIsDismissedByItsContainerWhenItEnds)
{
    ViewController host;
    host.view()->setFrame(Rect(0, 0, 1024, 768));
    root->addSubview(host.view());
    // Declared after host, so the guide is destroyed first; by then the host must already have let
    // go of it, as checked at the end.
    auto owned = std::make_unique<UGUserGuidanceViewController>();  // the caller keeps the guide
    UGUserGuidanceViewController* guide = owned.get();
    std::unique_ptr<ViewController> other = std::make_unique<ViewController>();
    presentUserGuidanceViewController(&host, other.get());  // not a guide: ignored
    EXPECT_EQ(host.presentedViewController(), nullptr);
    presentUserGuidanceViewController(&host, guide);
    ASSERT_EQ(host.presentedViewController(), guide);
    EXPECT_EQ(guide->container(), &host);
    guide->showUserGuidanceView();

    int finished = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        UGUserGuidanceViewControllerUserGuidanceDidFinished, guide,
        [&](const platform::Notification&) { ++finished; });
    guide->onNext();
    time.advance(1);
    EXPECT_EQ(finished, 1);
    EXPECT_EQ(host.presentedViewController(), nullptr);
    EXPECT_FALSE(UGUserGuidanceViewController::userGuidanceViewControllerBeingShown());
}
