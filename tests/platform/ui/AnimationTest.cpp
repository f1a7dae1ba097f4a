/*
 * Checks that an animated change sets the view's value at once while its completion waits for the
 * clock. Tests add a view to the fixture's window, start an animation, then advance virtual time
 * to just before and just after the expected end. Two tests switch the shared scheduler to real
 * time, where the picture does lag behind the value, and switch it back before they end. Image
 * frames, the spinner and view transitions are checked against the same clock.
 */
#include "UiTestSupport.h"

#include "platform/foundation/Scheduler.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Screen.h"

#include <QStringList>

using namespace platform::ui;

using AnimationTest = UiTest;

TEST_F(AnimationTest, ChangesTakeEffectAtOnceAndTheCompletionWaitsForTheDuration)
{
    auto* v = new View(Rect(0, 0, 100, 100));
    window->addSubview(v);
    bool done = false;
    bool finishedFlag = false;
    View::animate(0.5, 0.2, AnimationOptionCurveEaseIn, [&] {
        v->setAlpha(0.5);
        v->setFrame(Rect(50, 50, 200, 100));
    }, [&](bool finished) {
        done = true;
        finishedFlag = finished;
    });
    EXPECT_EQ(v->alpha(), 0.5);
    EXPECT_EQ(v->frame(), Rect(50, 50, 200, 100));
    EXPECT_EQ(v->presentationAlpha(), 0.5);  // on the test clock the picture follows at once
    EXPECT_TRUE(v->hasRunningAnimations());
    // The 0.5 s and 0.2 s arguments add up to 0.7 s, so 0.69 s is just short of the end and 0.71 s
    // just past it.
    time.advance(0.69);
    EXPECT_FALSE(done);
    time.advance(0.02);
    EXPECT_TRUE(done);
    EXPECT_TRUE(finishedFlag);
    EXPECT_FALSE(v->hasRunningAnimations());
}

TEST_F(AnimationTest, BeginAndCommitBlocksCallTheirDidStopCallbackWithNameAndContext)
{
    auto* v = new View(Rect(0, 0, 100, 100));
    window->addSubview(v);
    QStringList log;
    // The callback gets only the address of this variable and reads it when the animation ends, so
    // it has to live until then.
    int context = 7;
    QObject guard;
    View::beginAnimations("fade", &context);
    View::setAnimationDuration(0.3);
    View::setAnimationCurve(AnimationCurve::Linear);
    View::setAnimationDidStopCallback(&guard, [&](const QString& name, bool finished, void* ctx) {
        // The flag is written as a number, so a finished run named fade with a context of 7 logs
        // as fade:1:7.
        log << QString("%1:%2:%3").arg(name).arg(finished).arg(*static_cast<int*>(ctx));
    });
    v->setTransform(makeRotation(M_PI / 2));
    View::commitAnimations();
    time.advance(0.3);
    EXPECT_EQ(log, QStringList({"fade:1:7"}));

    // A guard that is gone by then silences the callback.
    auto gone = std::make_unique<QObject>();
    View::beginAnimations("again");
    View::setAnimationDuration(0.3);
    View::setAnimationDidStopCallback(gone.get(), [&](const QString&, bool, void*) { log << "late"; });
    v->setAlpha(0.2);
    View::commitAnimations();
    // The guard goes after the commit but before the 0.3 s are over, so the callback is already
    // registered when it is silenced.
    gone.reset();
    time.advance(1);
    EXPECT_EQ(log.size(), 1);
}

TEST_F(AnimationTest, RepeatsAutoreversesTakeoversAndSwitchingAnimationsOff)
{
    auto* v = new View(Rect(0, 0, 10, 10));
    window->addSubview(v);
    std::vector<bool> results;
    View::beginAnimations("pulse");
    View::setAnimationDuration(0.25);
    View::setAnimationRepeatCount(3);
    View::setAnimationRepeatAutoreverses(true);
    // With a null guard the callback is tied to no object's life and still runs.
    View::setAnimationDidStopCallback(nullptr, [&](const QString&, bool f, void*) { results.push_back(f); });
    v->setTransform(makeScale(1.2, 1.2));
    View::commitAnimations();
    // Three repeats of two 0.25 s legs make 1.5 s; 1.49 s falls just short and the next 0.02 s
    // crosses it. The callback comes once for the whole run, not once per repeat.
    time.advance(1.49);
    EXPECT_TRUE(results.empty());  // 3 times there and back of 0.25 s each
    time.advance(0.02);
    EXPECT_EQ(results, std::vector<bool>{true});

    // A newer animation of the same property takes over: the older one stops unfinished.
    std::vector<bool> first;
    View::animate(1.0, [&] { v->setAlpha(0.0); }, [&](bool f) { first.push_back(f); });
    View::animate(1.0, [&] { v->setAlpha(1.0); }, [&](bool f) { first.push_back(f); });
    // Advancing by nothing runs what is already due: the overtaken animation reports false without
    // waiting out its second, and the newer one reports true when its own is over.
    time.advance(0);
    EXPECT_EQ(first, std::vector<bool>{false});
    time.advance(1.0);
    EXPECT_EQ(first, (std::vector<bool>{false, true}));

    // Switched off, changes are immediate and the completion follows at once.
    View::setAnimationsEnabled(false);
    bool done = false;
    View::animate(5.0, [&] { v->setCenter(Point(300, 300)); }, [&](bool) { done = true; });
    EXPECT_FALSE(v->hasRunningAnimations());
    time.advance(0);
    EXPECT_TRUE(done);
    // The switch belongs to the View class, not to one view, so left off it would reach into later
    // tests.
    View::setAnimationsEnabled(true);
}

TEST_F(AnimationTest, InRealTimeThePictureMovesBetweenTheOldAndNewValues)
{
    auto* v = new View(Rect(0, 0, 10, 10));
    window->addSubview(v);
    platform::Scheduler::shared().useRealTime();
    // The fade is long enough that hardly any of it has passed when the alpha is read on the next
    // line.
    View::animate(30.0, [&] { v->setAlpha(0.0); });
    const double shown = v->presentationAlpha();
    EXPECT_GT(shown, 0.9);
    EXPECT_EQ(v->alpha(), 0.0);
    // Removing the animation drops the picture straight to the value already set, with 30 s
    // nowhere near over.
    v->removeAllAnimations();
    EXPECT_EQ(v->presentationAlpha(), 0.0);
    platform::Scheduler::shared().useVirtualTime();
}

TEST_F(AnimationTest, ImageFramesAndTheSpinnerRunOnTheClock)
{
    auto* spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::WhiteLarge);
    window->addSubview(spinner);
    EXPECT_TRUE(spinner->isHidden());
    EXPECT_EQ(spinner->frame().size, Size(37, 37));
    spinner->startAnimating();
    EXPECT_FALSE(spinner->isHidden());
    time.advance(0.5);
    // Six steps in half a second is a rate of twelve a second.
    EXPECT_EQ(spinner->currentStep(), 6);
    spinner->stopAnimating();
    EXPECT_TRUE(spinner->isHidden());

    QImage a(4, 4, QImage::Format_ARGB32);
    a.fill(Qt::red);
    QImage b(4, 4, QImage::Format_ARGB32);
    b.fill(Qt::green);
    auto* frames = new ImageView(Rect(0, 0, 4, 4));
    frames->setAnimationImages({Image(a), Image(b)});
    frames->setAnimationDuration(1.0);
    frames->setAnimationRepeatCount(2);
    window->addSubview(frames);
    frames->startAnimating();
    EXPECT_EQ(frames->displayedImage().pixels().pixelColor(0, 0), QColor(Qt::red));
    // The duration covers one round of both images, so each shows for 0.5 s; two rounds end at 2
    // s, which the next advance reaches exactly.
    time.advance(0.5);
    EXPECT_EQ(frames->displayedImage().pixels().pixelColor(0, 0), QColor(Qt::green));
    time.advance(1.5);
    EXPECT_FALSE(frames->isAnimating());
}

TEST_F(AnimationTest, ViewTransitionsChangeAtOnceAndBlendTheOldLookAway)
{
    auto* card = new View(Rect(0, 100, 200, 200));
    card->setBackgroundColor(Qt::red);
    window->addSubview(card);
    bool done = false;
    View::transitionWithView(card, 1.0, ViewTransition::FlipFromRight, [&] { card->setBackgroundColor(Qt::blue); },
                             [&](bool finished) { done = finished; });
    EXPECT_EQ(card->backgroundColor(), QColor(Qt::blue));
    time.advance(0.9);
    EXPECT_FALSE(done);
    time.advance(0.2);
    EXPECT_TRUE(done);

    // On the real clock the old look shows first and fades.
    platform::Scheduler::shared().useRealTime();
    View::transitionWithView(card, 60.0, ViewTransition::CrossDissolve, [&] { card->setBackgroundColor(Qt::green); });
    // The card covers y from 100 to 300, so this is its middle; a 60 s blend has barely left the
    // old blue for green.
    const QColor shown = Screen::mainScreen()->render().pixelColor(100, 200);
    EXPECT_GT(shown.blue(), 200);
    EXPECT_LT(shown.green(), 60);
    delete card;
    platform::Scheduler::shared().useVirtualTime();
}
