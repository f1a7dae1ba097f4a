// What the screen paints: a still screen nothing, a change the area it
// touches, an animation its own rectangle, a scroll view dragged over one
// colour, or a strip of opaque pictures paged under a rounded clip, a frame
// and a dimmed alert, what comes into view (its drawn pixels move); an
// endless animation painted nowhere schedules nothing until drawn again; the
// pixels left on the surface after painting only what changed are those of
// painting it all, also when a paint comes late on the real clock and a
// view moving in an animation is then hidden, removed or sent elsewhere.
// Pictures drawn at another size are scaled once and give the pixels that
// scaling at every paint gives; a drawing kept as pixels (an alert's panel)
// gives the pixels of drawing it in place; labels draw their text anew after
// a change, and text drawn from its kept glyphs gives the pixels of drawing
// it anew.
#include "UiTestSupport.h"
#include "support/ScreenPictures.h"
#include "support/ViewWaits.h"

#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/KeptDrawing.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScaledImageCache.h"
#include "platform/ui/Screen.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Testing.h"
#include "platform/ui/Text.h"

#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QPointer>
#include <QPixmap>
#include <QRandomGenerator>
#include <QThread>
#include <QWidget>

#include <cmath>
#include <functional>
#include <memory>
#include <string>

using namespace platform::ui;

namespace {

// The regions the surface was asked to paint.
class PaintLog : public QObject {
public:
    std::vector<QRegion> regions;
    QRegion all() const
    {
        QRegion r;
        for (const QRegion& p : regions)
            r += p;
        return r;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() == QEvent::Paint)
            regions.push_back(static_cast<QPaintEvent*>(event)->region());
        return QObject::eventFilter(watched, event);
    }
};

QImage noisePicture(QSize size)
{
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    QRandomGenerator random(7);
    for (int y = 0; y < size.height(); ++y)
        for (int x = 0; x < size.width(); ++x)
            image.setPixelColor(x, y, QColor(int(random.bounded(256)), x * 255 / size.width(), y * 255 / size.height(),
                                             128 + int(random.bounded(128))));
    return image;
}

// The box of the pixels where two pictures of the screen differ; empty when none do.
std::string differingBox(const QImage& a, const QImage& b)
{
    QRect box;
    for (int y = 0; y < std::min(a.height(), b.height()); ++y)
        for (int x = 0; x < std::min(a.width(), b.width()); ++x)
            if (a.pixel(x, y) != b.pixel(x, y))
                box |= QRect(x, y, 1, 1);
    return box.isEmpty() ? std::string() : QStringLiteral("%1,%2 %3x%4").arg(box.x()).arg(box.y()).arg(box.width()).arg(box.height()).toStdString();
}

class ScreenPaintTest : public UiTest {
protected:
    void SetUp() override
    {
        UiTest::SetUp();
        Application::shared().setStatusBarHidden(true);
        window->setBackgroundColor(QColor(30, 60, 90));
        surface = Screen::mainScreen()->surface();
        settle();
        surface->installEventFilter(&log);
    }
    void TearDown() override
    {
        surface->removeEventFilter(&log);
        UiTest::TearDown();
    }
    static void settle() { testing_support::paintPosted(); }
    static QImage shown() { return testing_support::surfacePixels(); }
    static QImage whole() { return testing_support::wholeScreenPixels(); }
    // How many pixels the logged paints covered.
    long long paintedPixels() const
    {
        long long painted = 0;
        for (const QRect& r : log.all())
            painted += 1LL * r.width() * r.height();
        return painted;
    }

    QWidget* surface = nullptr;
    PaintLog log;
};

TEST_F(ScreenPaintTest, AStillScreenPaintsNothingAndAChangePaintsItsOwnArea)
{
    auto* label = new Label(Rect(40, 40, 200, 30));
    label->setText("first");
    window->addSubview(label);
    auto* picture = new ImageView(Rect(300, 300, 120, 90));
    picture->setImage(Image(noisePicture(QSize(60, 45))));
    window->addSubview(picture);
    settle();
    log.regions.clear();

    time.advance(5);
    settle();
    EXPECT_TRUE(log.regions.empty()) << "a still screen painted " << log.regions.size() << " times";

    label->setText("second");
    settle();
    ASSERT_FALSE(log.regions.empty());
    const QRect labelArea = QRect(40, 40, 200, 30).adjusted(-4, -4, 4, 4);
    EXPECT_TRUE(labelArea.contains(log.all().boundingRect())) << "painted beyond the label";
}

TEST_F(ScreenPaintTest, PaintingOnlyWhatChangedLeavesThePixelsOfAWholePaint)
{
    auto* box = new View(Rect(100, 100, 200, 150));
    box->setBackgroundColor(Qt::yellow);
    auto* inner = new View(Rect(20, 20, 50, 50));
    inner->setBackgroundColor(Qt::red);
    box->addSubview(inner);
    // A child reaching out of its unclipped parent.
    auto* outside = new View(Rect(180, 130, 60, 60));
    outside->setBackgroundColor(Qt::green);
    box->addSubview(outside);
    window->addSubview(box);
    auto* label = new Label(Rect(500, 80, 240, 40));
    label->setText("some text");
    window->addSubview(label);
    auto* picture = new ImageView(Rect(600, 400, 130, 97));
    picture->setImage(Image(noisePicture(QSize(64, 48))));
    window->addSubview(picture);
    auto* gone = new View(Rect(50, 600, 80, 80));
    gone->setBackgroundColor(Qt::magenta);
    window->addSubview(gone);
    settle();
    ASSERT_EQ(shown(), whole());

    const std::vector<std::pair<const char*, std::function<void()>>> changes = {
        {"a moved view", [&] { box->setCenter(Point(420, 330)); }},
        {"a grown child", [&] { outside->setFrame(Rect(170, 120, 90, 90)); }},
        {"a turned view", [&] { inner->setTransform(makeRotation(0.3)); }},
        {"a hidden view", [&] { gone->setHidden(true); }},
        {"a new text", [&] { label->setText("other words here"); }},
        {"a new picture", [&] { picture->setImage(Image(noisePicture(QSize(30, 20)))); }},
        {"a view to the front", [&] { window->sendSubviewToBack(box); }},
        {"a removed view", [&] { label->removeFromSuperview(); }},
        {"a deleted view", [&] { delete outside; }},
    };
    for (const auto& [what, change] : changes) {
        log.regions.clear();
        change();
        settle();
        EXPECT_FALSE(log.regions.empty()) << what;
        ASSERT_EQ(differingBox(shown(), whole()), "") << "after " << what;
        EXPECT_LT(log.all().boundingRect().width() * log.all().boundingRect().height(), 1024 * 768 / 2) << what;
    }
    delete label;
}

TEST_F(ScreenPaintTest, AnAnimationPaintsOnlyItsOwnRectangleAndStopsPaintingWhenItEnds)
{
    auto* spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::Gray);
    spinner->setCenter(Point(200, 200));
    window->addSubview(spinner);
    auto* fading = new View(Rect(600, 500, 40, 40));
    fading->setBackgroundColor(Qt::white);
    window->addSubview(fading);
    settle();

    spinner->startAnimating();
    View::animate(0.5, [&] { fading->setAlpha(0.2); });
    log.regions.clear();
    for (int i = 0; i < 10; ++i) {
        time.advance(0.1);
        settle();
    }
    ASSERT_FALSE(log.regions.empty());
    const QRegion allowed = QRegion(QRect(190 - 4, 190 - 4, 20 + 8, 20 + 8)) + QRect(600 - 4, 500 - 4, 40 + 8, 40 + 8);
    EXPECT_TRUE((log.all() - allowed).isEmpty()) << "painted outside the animations";

    spinner->stopAnimating();
    settle();
    log.regions.clear();
    time.advance(3);
    settle();
    EXPECT_TRUE(log.regions.empty());
}

// On the real clock a paint comes some time after the frame that marked
// its areas (a busy loop, a slow display). A view hidden, removed or sent
// on by a new animation after such a paint is marked where that paint drew
// it, and the surface holds the pixels of a whole paint when it all ends.
TEST_F(ScreenPaintTest, AViewChangedInFlightAfterALatePaintLeavesNoPixelsWhereThatPaintDrewIt)
{
    struct Change {
        const char* name;
        std::function<void(View*)> apply;
    };
    const Change changes[] = {
        {"hidden", [](View* v) { v->setHidden(true); }},
        {"removed", [](View* v) { v->removeFromSuperview(); }},
        {"sent on by a new animation",
         [](View* v) { View::animate(0.2, [v] { v->setCenter(Point(1000, 300)); }); }},
    };
    platform::Scheduler::shared().useRealTime();
    for (const Change& change : changes) {
        auto* moving = new View(Rect(100, 280, 40, 40));
        moving->setBackgroundColor(Qt::blue);
        window->addSubview(moving);
        settle();
        View::animate(0.6, [moving] { moving->setCenter(Point(900, 300)); });
        // A frame of the view on its way (off where it stood) is painted.
        const size_t paints = log.regions.size();
        ASSERT_TRUE(testing_support::runUntil(
            [&] { return moving->presentationCenter().x > 160 && log.regions.size() > paints; }));
        settle();
        // The frame shown is painted; the change comes well after it: the
        // main thread is held up on purpose, as a busy loop holds it.
        QThread::msleep(60);
        change.apply(moving);
        ASSERT_TRUE(testing_support::runUntilAnimationsEnd(moving));
        settle();
        EXPECT_EQ(shown(), whole()) << change.name;
        delete moving;
        settle();
    }
    platform::Scheduler::shared().useVirtualTime();
}

// A view moving in an animation inside a list is cut short on its way, once
// a frame of it has been painted: its list scrolls under it (the screen
// moves the list's drawn pixels, the view's with them), its animations are
// stopped, it is laid out again elsewhere, taken away, or hidden by a reload
// of its list. Wherever it was drawn last is painted again: the surface
// ends with the pixels of painting it all.
TEST_F(ScreenPaintTest, AViewCutShortOnItsWayLeavesNoPixelsWhereItWasDrawnLast)
{
    struct Scene {
        ScrollView* list = nullptr;
        View* row = nullptr;
        View* moving = nullptr;
    };
    struct Interruption {
        const char* name;
        std::function<void(Scene&)> apply;
    };
    const Interruption interruptions[] = {
        {"its list scrolled under it",
         [](Scene& s) { s.list->setContentOffset(Point(0, s.list->contentOffset().y + 37)); }},
        {"its animations stopped", [](Scene& s) { s.moving->removeAllAnimations(); }},
        {"laid out again", [](Scene& s) { s.moving->setFrame(Rect(40, 200, 40, 40)); }},
        {"taken away", [](Scene& s) { s.moving->removeFromSuperview(); }},
        {"its row hidden by a reload", [](Scene& s) { s.row->setHidden(true); }},
    };
    platform::Scheduler::shared().useRealTime();
    for (const Interruption& interruption : interruptions) {
        Scene s;
        // A list over one colour, whose drawn pixels the screen moves when it scrolls.
        s.list = new ScrollView(Rect(100, 100, 700, 500));
        s.list->setBackgroundColor(QColor(235, 235, 238));
        s.list->setContentSize(Size(700, 2000));
        s.list->setShowsVerticalScrollIndicator(false);
        s.row = new View(Rect(0, 100, 700, 300));
        s.list->addSubview(s.row);
        s.moving = new View(Rect(20, 40, 40, 40));
        s.moving->setBackgroundColor(QColor(240, 130, 30));
        s.row->addSubview(s.moving);
        window->addSubview(s.list);
        settle();
        View* moving = s.moving;
        View::animate(0.8, [moving] { moving->setCenter(Point(640, 60)); });
        // A frame of the view on its way is painted.
        const size_t paints = log.regions.size();
        ASSERT_TRUE(testing_support::runUntil(
            [&] { return moving->presentationCenter().x > 120 && log.regions.size() > paints; }))
            << interruption.name;
        settle();
        interruption.apply(s);
        settle();
        ASSERT_TRUE(testing_support::runUntilAnimationsEnd(moving)) << interruption.name;
        settle();
        EXPECT_EQ(differingBox(shown(), whole()), "") << interruption.name;
        if (!moving->superview())
            delete moving;
        delete s.list;
        settle();
    }
    platform::Scheduler::shared().useVirtualTime();
}

// A picture that grows as it slides (a selection line going to a longer
// title) draws itself in its final bounds while its frames show it
// narrower. What is behind it is repainted once on the way (a list reloaded
// under it), and on a busy machine its frames come far apart: nothing of
// what it drew stays where it went past.
TEST_F(ScreenPaintTest, AViewGrowingOnItsWayLeavesNothingWhereItWentPast)
{
    QImage orange(QSize(20, 2), QImage::Format_ARGB32_Premultiplied);
    orange.fill(QColor(240, 130, 30));
    platform::Scheduler::shared().useRealTime();
    auto* behind = new View(Rect(0, 250, 1024, 100));
    behind->setBackgroundColor(QColor(238, 239, 241));
    window->addSubview(behind);
    auto* line = new ImageView(Rect(40, 300, 30, 2));
    line->setImage(Image(orange));
    window->addSubview(line);
    settle();
    View::animate(0.4, [line] { line->setFrame(Rect(900, 300, 120, 2)); });
    bool repainted = false;
    // The main thread is held up between the frames, as a busy loop holds it.
    ASSERT_TRUE(testing_support::runUntil([&] {
        QThread::msleep(30);
        if (!repainted && line->presentationCenter().x > 150) {
            behind->setNeedsDisplay();
            repainted = true;
        }
        settle();
        return !line->hasRunningAnimations();
    }));
    settle();
    EXPECT_EQ(differingBox(shown(), whole()), "");
    delete behind;
    delete line;
    settle();
    platform::Scheduler::shared().useVirtualTime();
}

// A paint may also come before an animation's first frame: it draws the view
// where it stood. A page sliding away leaves no strip of itself there.
TEST_F(ScreenPaintTest, AViewPaintedBeforeItsAnimationsFirstFrameLeavesNoPixelsWhereItStood)
{
    platform::Scheduler::shared().useRealTime();
    auto* page = new View(Rect(0, 100, 1024, 500));
    page->setBackgroundColor(Qt::red);
    window->addSubview(page);
    settle();
    View::animate(0.3, [page] { page->setFrame(Rect(1024, 100, 1024, 500)); });
    settle();
    ASSERT_TRUE(testing_support::runUntilAnimationsEnd(page));
    settle();
    EXPECT_EQ(shown(), whole());
    delete page;
    settle();
    platform::Scheduler::shared().useVirtualTime();
}

TEST_F(ScreenPaintTest, AnEndlessAnimationPaintedNowhereSchedulesNothingAndGoesOnFromTheClockWhenDrawnAgain)
{
    // Three pictures of one colour each, a tenth of a second apiece.
    std::vector<Image> pictures;
    for (const QColor colour : {QColor(Qt::red), QColor(Qt::green), QColor(Qt::blue)}) {
        QImage pixels(QSize(20, 20), QImage::Format_ARGB32_Premultiplied);
        pixels.fill(colour);
        pictures.push_back(Image(pixels));
    }
    struct Kind {
        const char* name;
        std::function<View*()> makeStarted;
        std::function<bool(View*)> ticking;
        std::function<int(View*)> frame;
        double frameSeconds;
        int frames;
    };
    const Kind kinds[] = {
        {"spinner",
         [] {
             auto* spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::Gray);
             spinner->startAnimating();
             return spinner;
         },
         [](View* v) { return static_cast<ActivityIndicatorView*>(v)->isAnimationTicking(); },
         [](View* v) { return static_cast<ActivityIndicatorView*>(v)->currentStep(); }, 1.0 / 12, 12},
        {"picture frames",
         [&pictures] {
             auto* frames = new ImageView(Rect(0, 0, 20, 20));
             frames->setAnimationImages(pictures);
             frames->setAnimationDuration(0.3);
             frames->startAnimating();
             return frames;
         },
         [](View* v) { return static_cast<ImageView*>(v)->isAnimationTicking(); },
         [](View* v) { return static_cast<ImageView*>(v)->currentFrameIndex(); }, 0.1, 3},
    };
    // A paged strip with the animation in the middle of its second page.
    struct Scene {
        ScrollView* strip;
        View* page;
        std::unique_ptr<View> taken;
    };
    struct Way {
        const char* name;
        std::function<void(Scene&)> away;
        std::function<void(Scene&)> back;
    };
    const Way ways[] = {
        {"its page scrolled out of view", [](Scene& s) { s.strip->setContentOffset(Point(0, 0)); },
         [](Scene& s) { s.strip->setContentOffset(Point(300, 0)); }},
        {"its page hidden", [](Scene& s) { s.page->setHidden(true); }, [](Scene& s) { s.page->setHidden(false); }},
        {"its page in no window", [](Scene& s) { s.taken = s.page->takeFromSuperview(); },
         [](Scene& s) { s.strip->addSubview(s.taken.release()); }},
    };
    for (const Kind& kind : kinds) {
        for (const Way& way : ways) {
            const std::string what = std::string(kind.name) + ", " + way.name;
            Scene scene;
            scene.strip = new ScrollView(Rect(100, 100, 300, 200));
            scene.strip->setContentSize(Size(600, 200));
            scene.strip->setPagingEnabled(true);
            scene.strip->setShowsHorizontalScrollIndicator(false);
            scene.strip->setShowsVerticalScrollIndicator(false);
            scene.strip->setContentOffset(Point(300, 0));
            scene.page = new View(Rect(300, 0, 300, 200));
            scene.strip->addSubview(scene.page);
            window->addSubview(scene.strip);
            settle();
            const int idle = platform::Scheduler::shared().pendingCount();

            View* animated = kind.makeStarted();
            const double start = platform::Scheduler::shared().now();
            animated->setCenter(Point(150, 100));
            scene.page->addSubview(animated);
            time.advance(kind.frameSeconds);
            settle();
            EXPECT_TRUE(kind.ticking(animated)) << what;

            way.away(scene);
            settle();
            time.advance(kind.frameSeconds);  // the timer finds its view painted nowhere
            settle();
            log.regions.clear();
            time.advance(1.05);
            settle();
            EXPECT_FALSE(kind.ticking(animated)) << what;
            EXPECT_EQ(platform::Scheduler::shared().pendingCount(), idle) << what;
            EXPECT_TRUE(log.regions.empty()) << what;

            way.back(scene);
            settle();
            EXPECT_TRUE(kind.ticking(animated)) << what;
            EXPECT_EQ(platform::Scheduler::shared().pendingCount(), idle + 1) << what;
            const double now = platform::Scheduler::shared().now();
            const int played = int(std::floor((now - start) / kind.frameSeconds + 1e-6));
            EXPECT_EQ(kind.frame(animated), played % kind.frames) << what;
            EXPECT_EQ(shown(), whole()) << what;
            delete scene.strip;
            settle();
        }
    }
}

TEST_F(ScreenPaintTest, ADraggedScrollViewMovesItsDrawnPixelsOverOneColourAndPaintsWhatComesIntoView)
{
    QImage grey(QSize(4, 4), QImage::Format_ARGB32_Premultiplied);
    grey.fill(QColor(238, 239, 241));
    struct Case {
        const char* name;
        Image backdrop;
        bool pixelsMove;
    };
    const Case cases[] = {
        {"over one colour", Image(grey), true},
        // The picture behind does not move with the content: all is painted.
        {"over a picture", Image(noisePicture(QSize(64, 48))), false},
    };
    for (const Case& c : cases) {
        auto* page = new View(window->bounds());
        auto* backdrop = new ImageView(page->bounds());
        backdrop->setImage(c.backdrop);
        page->addSubview(backdrop);
        auto* scroll = new ScrollView(Rect(100, 80, 600, 500));
        scroll->setContentSize(Size(600, 2000));
        for (int i = 0; i < 20; ++i) {
            auto* row = new View(Rect(10, i * 100 + 5, 560, 90));
            row->setBackgroundColor(QColor(40, 90, 200, 60 + i * 9));
            auto* label = new Label(Rect(130, 20, 300, 40));
            label->setText(QStringLiteral("Row %1 of the list").arg(i));
            row->addSubview(label);
            auto* picture = new ImageView(Rect(10, 10, 107.5, 70));
            picture->setImage(Image(noisePicture(QSize(43, 28))));
            row->addSubview(picture);
            scroll->addSubview(row);
        }
        page->addSubview(scroll);
        // A bar over the top of the list, and one on the side above it.
        auto* bar = new View(Rect(0, 60, 1024, 33));
        bar->setBackgroundColor(QColor(250, 250, 250, 200));
        page->addSubview(bar);
        auto* side = new View(Rect(650, 300, 120, 60));
        side->setBackgroundColor(QColor(200, 30, 30));
        page->addSubview(side);
        window->addSubview(page);
        settle();
        ASSERT_EQ(shown(), whole()) << c.name;

        Point at(400, 500);
        uitest::pressAt(at);
        settle();
        int moves = 0;
        for (int i = 0; i < 16; ++i) {
            // Up, then back down past the top (the content bounces).
            at.y += i < 8 ? -7 : 11;
            const Point before = scroll->contentOffset();
            log.regions.clear();
            uitest::moveTo(at);
            settle();
            ASSERT_EQ(shown(), whole()) << c.name << ", move " << i;
            if (scroll->contentOffset() == before)
                continue;
            ++moves;
            // Past the edge the content follows the finger by halves, on
            // whole pixels: there too the drawn pixels move.
            const double step = scroll->contentOffset().y - before.y;
            EXPECT_EQ(step, std::round(step)) << c.name << ", move " << i;
            if (c.pixelsMove) {
                EXPECT_LT(paintedPixels(), 600 * 500 / 5) << c.name << ", move " << i;
            } else {
                EXPECT_GE(paintedPixels(), 600 * 500) << c.name << ", move " << i;
            }
        }
        EXPECT_GT(moves, 10) << c.name;
        // Let go: the content springs back on whole pixels, moving its drawn
        // pixels at every frame; the indicators go.
        uitest::releaseAt(at);
        settle();
        int springs = 0;
        for (int i = 0; i < 40; ++i) {
            const Point before = scroll->contentOffset();
            log.regions.clear();
            time.advance(1.0 / 60);
            settle();
            ASSERT_EQ(shown(), whole()) << c.name << ", frame " << i << " after the release";
            if (scroll->contentOffset() == before)
                continue;
            ++springs;
            const double step = scroll->contentOffset().y - before.y;
            EXPECT_EQ(step, std::round(step)) << c.name << ", frame " << i << " after the release";
            if (c.pixelsMove) {
                EXPECT_LT(paintedPixels(), 600 * 500 / 5) << c.name << ", frame " << i << " after the release";
            }
        }
        EXPECT_GT(springs, 5) << c.name;
        EXPECT_FALSE(scroll->isDecelerating()) << c.name;
        EXPECT_EQ(shown(), whole()) << c.name;
        delete page;
        settle();
    }
}

// A strip of pictures paged by an animation, as a carousel shows them:
// under a clip with rounded corners, a see-through panel over its end and a
// frame picture with a clear middle over all of it, in front of a picture.
TEST_F(ScreenPaintTest, APagedStripOfOpaquePicturesMovesItsDrawnPixelsUnderARoundedClipAFrameAndADimmedAlert)
{
    QImage framePixels(QSize(40, 40), QImage::Format_ARGB32_Premultiplied);
    framePixels.fill(Qt::transparent);
    {
        QPainter p(&framePixels);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(QColor(180, 182, 186), 1.5));
        p.drawRoundedRect(QRectF(1, 1, 38, 38), 6, 6);
    }
    const Image frame = Image(framePixels).stretchable(20, 20);
    QImage panelPixels(QSize(310, 330), QImage::Format_ARGB32_Premultiplied);
    panelPixels.fill(QColor(24, 26, 30, 180));
    struct Case {
        const char* name;
        bool opaquePictures;
        bool alert;
        bool pixelsMove;
    };
    const Case cases[] = {
        {"opaque pictures", true, false, true},
        {"opaque pictures under a dimmed alert", true, true, true},
        // The picture behind shows through and stays: all is painted.
        {"see-through pictures", false, false, false},
    };
    for (const Case& c : cases) {
        auto* page = new View(window->bounds());
        auto* backdrop = new ImageView(page->bounds());
        backdrop->setImage(Image(noisePicture(QSize(64, 48))));
        page->addSubview(backdrop);
        auto* clip = new View(Rect(8, 60, 1008, 330));
        clip->setCornerRadius(6);
        clip->setClipsToBounds(true);
        page->addSubview(clip);
        auto* strip = new ScrollView(Rect(0, 0, 798, 330));
        strip->setPagingEnabled(true);
        strip->setContentSize(Size(4 * 798, 330));
        for (int i = 0; i < 4; ++i) {
            auto* picture = new ImageView(Rect(i * 798, 0, 798, 330));
            const QImage noise = noisePicture(QSize(100 + i, 41));
            picture->setImage(Image(c.opaquePictures ? noise.convertToFormat(QImage::Format_RGB32) : noise));
            strip->addSubview(picture);
        }
        clip->addSubview(strip);
        auto* panel = new ImageView(Rect(698, 0, 310, 330));
        panel->setImage(Image(panelPixels));
        clip->addSubview(panel);
        auto* outline = new ImageView(Rect(8, 60, 1008, 333));
        outline->setImage(frame);
        page->addSubview(outline);
        window->addSubview(page);
        QPointer<AlertView> alert;
        if (c.alert) {
            alert = new AlertView(QStringLiteral("Note"), QStringLiteral("A new version"), nullptr, nullptr,
                                  QString(), {QStringLiteral("Later")});
            alert->show();
            time.advance(1);
        }
        // Pictures drawn at another size come from their kept copies from
        // the second drawing on (the first, in place, may differ by a level
        // where a picture blends at an edge): all of it once more from those.
        settle();
        whole();
        Screen::mainScreen()->update();
        settle();
        ASSERT_EQ(shown(), whole()) << c.name;

        const long long area = 798 * 330;
        for (int step = 1; step <= 2; ++step) {
            strip->setContentOffset(Point(step * 798, 0), true);
            int frames = 0;
            for (int i = 0; i < 30 && !(strip->contentOffset() == Point(step * 798, 0)); ++i) {
                log.regions.clear();
                time.advance(1.0 / 60);
                settle();
                ++frames;
                ASSERT_EQ(shown(), whole()) << c.name << ", step " << step << ", frame " << i;
                if (c.pixelsMove) {
                    EXPECT_LT(paintedPixels(), area / 2) << c.name << ", step " << step << ", frame " << i;
                } else {
                    EXPECT_GE(paintedPixels(), area) << c.name << ", step " << step << ", frame " << i;
                }
            }
            EXPECT_GT(frames, 10) << c.name;
            EXPECT_EQ(strip->contentOffset(), Point(step * 798, 0)) << c.name;
        }
        if (alert)
            alert->dismissWithClickedButtonIndex(0, false);
        delete page;
        time.advance(1);
        settle();
    }
}

TEST(ScaledPictureTest, APictureDrawnAtAnotherSizeIsScaledOnceIntoTheSamePixels)
{
    QImage opaque = noisePicture(QSize(50, 40));
    opaque.fill(QColor(30, 160, 90));
    struct Case {
        const char* name;
        Image image;
        double opacity;
        QPointF at;
        int copies;
    };
    const Case cases[] = {
        {"stretched", Image(noisePicture(QSize(64, 48))), 1.0, {17, 23}, 1},
        {"stretched, half seen", Image(noisePicture(QSize(61, 50))), 0.55, {17, 23}, 1},
        {"stretched, off whole pixels", Image(noisePicture(QSize(64, 48))), 1.0, {17.5, 23.25}, 1},
        {"at its own size, off whole pixels", Image(noisePicture(QSize(151, 97))), 0.8, {17.5, 23.25}, 1},
        {"in nine slices", Image(noisePicture(QSize(40, 30))).resizable(EdgeInsets(10, 12, 9, 11)), 1.0, {17, 23}, 1},
        {"in nine slices, off whole pixels", Image(noisePicture(QSize(40, 30))).resizable(EdgeInsets(10, 12, 9, 11)),
         1.0, {17.5, 23}, 1},
        // Where slices meet between pixels, each covered the pixel there in
        // part and what was below showed through as a thin line: a picture of
        // one colour in nine slices gives the pixels of that colour stretched.
        {"one colour in nine slices, off whole pixels", Image(opaque).resizable(EdgeInsets(10, 12, 9, 11)), 1.0,
         {17.5, 23.25}, 1},
        {"one colour in nine slices, half seen", Image(opaque).resizable(EdgeInsets(10, 12, 9, 11)), 0.55,
         {17.5, 23.25}, 0}, // the copy above; drawn in place
        {"at twice the scale", Image(noisePicture(QSize(64, 48)), 2.0), 0.8, {17, 23}, 1},
        {"opaque", Image(opaque), 1.0, {17.5, 23}, 1},
        {"opaque, half seen", Image(opaque), 0.55, {17.5, 23}, 0}, // the copy above; drawn in place
    };
    for (const Case& c : cases) {
        auto paint = [&](bool viaImage) {
            QImage target(QSize(300, 200), QImage::Format_ARGB32_Premultiplied);
            target.fill(QColor(200, 120, 40));
            QPainter p(&target);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            p.translate(c.at);
            if (viaImage) {
                c.image.draw(p, Rect(0, 0, 151, 97), c.opacity);
            } else {
                // Scaling at every paint, as pictures were drawn before.
                p.setOpacity(c.opacity);
                p.drawImage(QRectF(0, 0, 151, 97), c.image.pixels());
            }
            p.end();
            return target;
        };
        // The first drawing at a size scales in place, the second keeps a
        // copy, the third draws the copy.
        const int made = ScaledImageCache::shared().madeCount();
        const QImage first = paint(true);
        const QImage second = paint(true);
        const QImage third = paint(true);
        EXPECT_EQ(ScaledImageCache::shared().madeCount(), made + c.copies) << c.name;
        EXPECT_EQ(first, second) << c.name;
        EXPECT_EQ(first, third) << c.name;
        if (!c.image.isStretchable() || c.image.oneColour()) {
            EXPECT_EQ(paint(false), third) << c.name;
        }
    }
}

TEST(KeptDrawingTest, KeptPixelsAreThoseOfTheDrawingInPlaceAndADrawingThatMovesKeepsNone)
{
    // A see-through gradient (worked out from device rows) under a
    // see-through border, as an alert's panel is drawn.
    const QRectF area(0, 0, 284, 161);
    const auto fill = [area](QPainter& p) {
        QPainterPath path;
        path.addRoundedRect(area.adjusted(1, 1, -1, -1), 10, 10);
        QLinearGradient g(0, 0, 0, area.height());
        g.setColorAt(0, QColor(40, 55, 95, 240));
        g.setColorAt(1, QColor(15, 25, 55, 240));
        p.fillPath(path, g);
    };
    const auto border = [area](QPainter& p) {
        QPainterPath path;
        path.addRoundedRect(area.adjusted(1, 1, -1, -1), 10, 10);
        p.setPen(QPen(QColor(255, 255, 255, 200), 2));
        p.drawPath(path);
    };
    struct Case {
        const char* name;
        double scale;
        QPointF at;
        QRegion clip; // in device pixels; none when empty
        QImage::Format format;
    };
    const Case cases[] = {
        {"on whole pixels", 1, {370, 303}, {}, QImage::Format_ARGB32_Premultiplied},
        {"at twice the scale", 2, {370, 303.5}, {}, QImage::Format_ARGB32_Premultiplied},
        {"off whole pixels", 1, {370.25, 303.5}, {}, QImage::Format_RGB32},
        {"under a clip of two rectangles", 1, {370, 303},
         QRegion(300, 290, 150, 200) + QRegion(500, 350, 200, 60), QImage::Format_RGB32},
    };
    for (const Case& c : cases) {
        const QImage under = noisePicture(QSize(int(1024 * c.scale), int(768 * c.scale))).convertToFormat(c.format);
        KeptDrawing keptFill;
        KeptDrawing keptBorder;
        const auto paint = [&](QPointF at, bool kept) {
            QImage target = under;
            QPainter p(&target);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::SmoothPixmapTransform);
            if (!c.clip.isEmpty())
                p.setClipRegion(c.clip);
            p.scale(c.scale, c.scale);
            p.translate(at);
            if (kept) {
                keptFill.draw(p, area, fill);
                keptBorder.draw(p, area.adjusted(-1, -1, 1, 1), border);
            } else {
                fill(p);
                border(p);
            }
            p.end();
            return target;
        };
        const QImage inPlace = paint(c.at, false);
        // In place the first time; kept the second time at the same place.
        EXPECT_EQ(paint(c.at, true), inPlace) << c.name;
        EXPECT_FALSE(keptFill.holdsPixels()) << c.name;
        EXPECT_EQ(paint(c.at, true), inPlace) << c.name;
        EXPECT_TRUE(keptFill.holdsPixels() && keptBorder.holdsPixels()) << c.name;
        EXPECT_EQ(paint(c.at, true), inPlace) << c.name;
        // Moving at every drawing (an alert bouncing in), nothing is kept.
        for (int i = 1; i <= 3; ++i) {
            const QPointF moved = c.at + QPointF(0, 0.5 * i);
            EXPECT_EQ(paint(moved, true), paint(moved, false)) << c.name << ", moved " << i;
            EXPECT_FALSE(keptFill.holdsPixels()) << c.name << ", moved " << i;
        }
    }
}

TEST_F(ScreenPaintTest, AnAlertAtRestGivesThePixelsOfItsFirstDrawingAtEveryScale)
{
    auto* page = new ImageView(window->bounds());
    page->setImage(Image(noisePicture(QSize(64, 48))));
    window->addSubview(page);
    QPointer<AlertView> alert = new AlertView(QStringLiteral("Note"), QStringLiteral("A new version is ready"),
                                              nullptr, nullptr, QString(), {QStringLiteral("Later")});
    alert->show();
    time.advance(1);
    settle();
    // The surface drew it at scale 1: twice the scale first. The first
    // drawing at a place is in place, the later ones copy the panel's kept
    // pixels.
    for (double scale : {2.0, 1.0}) {
        const QImage first = Screen::mainScreen()->render(scale);
        EXPECT_EQ(Screen::mainScreen()->render(scale), first) << scale;
        EXPECT_EQ(Screen::mainScreen()->render(scale), first) << scale;
    }
    alert->dismissWithClickedButtonIndex(0, false);
    delete page;
    time.advance(1);
    settle();
}

TEST(LabelTextTest, ALabelDrawsItsTextAnewAfterItsTextFontOrWidthChanges)
{
    auto drawn = [](Label& label) { return label.snapshot(1.0); };
    auto fresh = [](const QString& text, const QFont& font, double width) {
        Label l(Rect(0, 0, width, 40));
        l.setText(text);
        l.setFont(font);
        return l.snapshot(1.0);
    };
    QFont big = fonts::systemFont(17);
    big.setPixelSize(24);
    Label label(Rect(0, 0, 160, 40));
    label.setText("A long line of text that is cut");
    drawn(label);
    label.setText("Another long line, cut elsewhere");
    EXPECT_EQ(drawn(label), fresh("Another long line, cut elsewhere", label.font(), 160));
    label.setFont(big);
    EXPECT_EQ(drawn(label), fresh("Another long line, cut elsewhere", big, 160));
    label.setSize(Size(260, 40));
    EXPECT_EQ(drawn(label), fresh("Another long line, cut elsewhere", big, 260));
}

TEST(LabelTextTest, TextDrawnFromItsKeptGlyphsGivesThePixelsOfDrawingItAnew)
{
    struct Case {
        const char* name;
        QString text;
        QFont font;
        double scale;
        QPointF at;
    };
    const Case cases[] = {
        {"latin", QStringLiteral("A new version is ready"), fonts::systemFont(14), 1, {10, 20}},
        {"latin, bold, off whole pixels", QStringLiteral("AV To. fi ffl"), fonts::boldSystemFont(22), 1, {10.25, 20.5}},
        {"chinese", QStringLiteral("发现新版本，是否更新？"), fonts::systemFont(17), 1, {10.5, 20}},
        {"mixed, twice the scale", QStringLiteral("Mixed 中文 text 123"), fonts::italicSystemFont(16), 2, {10.3, 20}},
        // Drawn as text: a tab.
        {"a tab", QStringLiteral("one\ttwo"), fonts::systemFont(14), 1, {10, 20}},
    };
    for (const Case& c : cases) {
        const auto paint = [&](bool kit) {
            QImage target(QSize(int(420 * c.scale), int(60 * c.scale)), QImage::Format_ARGB32_Premultiplied);
            target.fill(QColor(20, 40, 80));
            QPainter p(&target);
            p.setRenderHint(QPainter::Antialiasing);
            p.setRenderHint(QPainter::TextAntialiasing);
            p.scale(c.scale, c.scale);
            const QColor colour(255, 255, 255, 230);
            if (kit) {
                drawText(p, c.text, c.font, colour, Rect(c.at.x(), c.at.y(), 400, 40), TextAlignment::Left,
                         LineBreakMode::Clip, 1);
            } else {
                p.setFont(c.font);
                p.setPen(colour);
                p.setClipRect(QRectF(c.at.x(), c.at.y(), 400, 40));
                p.drawText(c.at + QPointF(0, QFontMetricsF(c.font).ascent()), c.text);
            }
            p.end();
            return target;
        };
        const QImage anew = paint(false);
        // The first drawing shapes the line and keeps its glyphs; the
        // second draws the kept glyphs.
        EXPECT_EQ(paint(true), anew) << c.name;
        EXPECT_EQ(paint(true), anew) << c.name;
    }
}

} // namespace
