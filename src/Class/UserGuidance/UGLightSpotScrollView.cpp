/*
 * Builds a horizontally paged guide and drives its motion. Being added to a superview makes the
 * inner parallax scroll view once, filled either with layered pictures or with one animated page,
 * as the type set by then says. That page lays itself out when added, and its background and
 * container then move into the scroll view. Scroll callbacks turn the offset into a page number
 * kept in m_curLightSpotImageNum, start the page's animation when the last page is reached going
 * forward, and tell the delegate when scrolling settles there. The enter button reports by
 * notification instead.
 */
#include "Class/UserGuidance/UGLightSpotScrollView.h"

#include "Class/UserGuidance/UGUtil.h"
#include "Class/View/CustomView/CustomPageControl.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Application.h"
#include "platform/ui/Image.h"

#include <cmath>

using namespace platform::ui;

inline constexpr const char* kNotificationCloseGuidance = "kNotificationCloseGuidance";

// --- UGLightSpotAnimateView ---

UGLightSpotAnimateView::UGLightSpotAnimateView(const Rect& frame) : View(frame)
{
    setBackgroundColor(QColor());
}

// Leaving a superview stops the animation but keeps the subviews. The layout runs on the first
// adding alone, so moving the view between superviews doesn't build its pictures twice.
void UGLightSpotAnimateView::willMoveToSuperview(View* newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    if (!newSuperview) {
        stop();
        return;
    }
    if (!m_laidOut) {
        m_laidOut = true;
        layoutAnimateViews();
    }
}

// Needs the layout to have run, since the background and the container are null until then and
// would be skipped. Both are placed in this view's coordinates, so its x is added before they
// change parent.
void UGLightSpotAnimateView::setupToScrollView(ParallaxScrollView* scrollView, int pageIndex)
{
    if (!scrollView)
        return;
    const double x = frame().origin.x;
    if (m_background) {
        m_background->setOrigin(Point(m_background->frame().origin.x + x, m_background->frame().origin.y));
        scrollView->addSubview(m_background, Point(1, 1));
    }
    if (m_animationContainer) {
        const Rect f = m_animationContainer->frame();
        // A view with factor 1.5 travels 1.5 times the scroll offset, so it must start that much
        // further out. With a width of 1024 and page 2, x is 2048 and the extra shift 2 * 1024 *
        // 0.5 = 1024, which gives 3072 = 1.5 * 2048. For page 0 nothing is added.
        m_animationContainer->setOrigin(
            Point(f.origin.x + x + pageIndex * scrollView->frame().size.width * 0.5, f.origin.y));
        scrollView->addSubview(m_animationContainer, Point(1.5, 1));
    }
}

// --- UGLightSpotGuide_C ---

UGLightSpotGuide_C::UGLightSpotGuide_C(const Rect& frame) : UGLightSpotAnimateView(frame) {}

void UGLightSpotGuide_C::layoutAnimateViews()
{
    const Image back = Image::named("guide3-1.png");
    m_background = new ImageView(back);
    m_background->setFrame(Rect(Point(), back.size()));
    // The enter button is a child of this image view, and a view with interaction off would keep
    // touches from its children too.
    m_background->setUserInteractionEnabled(true);
    addSubview(m_background);

    const Size bs = m_background->bounds().size;
    m_enterButton = new Button(Rect(bs.width - 111, bs.height - 63, 111, 63));
    m_enterButton->setImage(Image::named("guide3-3.png"), ControlStateNormal);
    m_enterButton->setImage(Image::named("guide3-3.png"), ControlStateSelected);
    // Touching the button closes nothing by itself; it posts the notification and leaves the
    // closing to whoever observes it.
    m_enterButton->addTarget(this, [](Control*, const Event*) {
        platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kNotificationCloseGuidance));
    }, ControlEventTouchUpInside);
    m_background->addSubview(m_enterButton);

    const Image pictureImage = Image::named("guide3-2.png");
    m_animationContainer = new View(Rect(Point(), pictureImage.size()));
    // The container is just as large as the picture, which sits 20 below its middle and starts at
    // three times its size, so clipping would cut it off.
    m_animationContainer->setClipsToBounds(false);
    m_animationContainer->setCenter(Point(bs.width / 2, bs.height / 2 + 40));
    addSubview(m_animationContainer);
    m_picture = new ImageView(pictureImage);
    m_picture->setFrame(Rect(Point(), pictureImage.size()));
    const Size cs = m_animationContainer->bounds().size;
    m_picture->setCenter(Point(cs.width / 2, cs.height / 2 + 20));
    m_animationContainer->addSubview(m_picture);
}

// Runs once in the page's life, because m_begun is never cleared, and does nothing before the
// layout has made the picture. The picture fades in while shrinking from three times its size and
// sinking by 6; then the container swells to 1.2 while the picture rises by 6 again, and last the
// container returns to its own size. The picture's centre thus ends where it started.
void UGLightSpotGuide_C::begin()
{
    if (m_begun || m_animating || !m_picture)
        return;
    m_begun = true;
    m_animating = true;
    ImageView* picture = m_picture;
    View* container = m_animationContainer;
    picture->setAlpha(0);
    picture->setTransform(makeScale(3, 3));
    const platform::GuardRef alive = m_guard.ref();
    View::animate(0.1, 0.2, AnimationOptionNone, [picture] {
        picture->setAlpha(1);
        picture->setTransform(Transform());
        picture->setCenter(Point(picture->center().x, picture->center().y + 6));
    }, [this, alive, picture, container](bool) {
        // The completion can come after the page is gone, so the guard is asked before any member
        // is read. A stop() during the drop has cleared m_animating, and the chain then ends here.
        if (!alive.alive() || !m_animating)
            return;
        m_animating = false;
        View::animate(0.1, [picture, container] {
            container->setTransform(makeScale(1.2, 1.2));
            picture->setCenter(Point(picture->center().x, picture->center().y - 6));
        }, [alive, container](bool) {
            if (!alive.alive())
                return;
            View::animate(0.2, [container] { container->setTransform(makeScale(1, 1)); },
                          [alive, container](bool) {
                              if (alive.alive())
                                  container->setTransform(Transform());
                          });
        });
    });
}

void UGLightSpotGuide_C::stop()
{
    if (m_animationContainer) {
        m_animationContainer->removeAllAnimations();
        m_animationContainer->setTransform(Transform());
    }
    // m_begun stays set, so a later begin() won't play the drop again.
    m_animating = false;
}

// --- UGLightSpotGuide_A ---

UGLightSpotGuide_A::UGLightSpotGuide_A(const Rect& frame) : UGLightSpotAnimateView(frame) {}

void UGLightSpotGuide_A::layoutAnimateViews()
{
    const Image back = Image::named("guide1-1.png");
    m_background = new ImageView(back);
    m_background->setFrame(Rect(Point(), back.size()));
    addSubview(m_background);

    const Image containerImage = Image::named("guide1-2.png");
    auto* container = new ImageView(containerImage);
    container->setFrame(Rect(Point(), containerImage.size()));
    // Background and container are siblings, so the centre of one can be used for the other as it
    // is.
    container->setCenter(m_background->center());
    addSubview(container);
    m_animationContainer = container;

    // The wheel turns as a layer of the container; the pictures on it stay upright.
    m_layers = std::make_unique<LayerHost>(container);
    m_wheel = Layer::withContents(Image::named("guide1-3.png"));
    // The wheel and the pictures lie inside the container, so this middle is in the container's
    // own coordinates, unlike the centre used above.
    const Point middle(container->bounds().size.width / 2, container->bounds().size.height / 2);
    m_wheel->setPosition(middle);
    m_layers->rootLayer()->addSublayer(m_wheel);
    for (const char* name : {"guide1-4.png", "guide1-5-1.png"}) {
        auto* picture = new ImageView(Image::named(QString::fromLatin1(name)));
        picture->setFrame(Rect(Point(), picture->image().size()));
        picture->setCenter(middle);
        container->addSubview(picture);
        // Ends up as the second picture, the one stop() acts on.
        m_lastPicture = picture;
    }
    addRotation();
    m_activeObserver = platform::NotificationCenter::defaultCenter().addObserver(
        UIApplicationDidBecomeActiveNotification, nullptr, [this](const platform::Notification&) { addRotation(); });
}

void UGLightSpotGuide_A::addRotation()
{
    if (!m_wheel)
        return;
    LayerAnimation turn;
    turn.keyPath = QStringLiteral("transform.rotation.z");
    turn.fromValue = 0;
    turn.toValue = 2 * M_PI;
    turn.duration = 3;
    // At 3 seconds a turn this count lasts about 200 years, in effect without end.
    turn.repeatCount = 2147483648.0;
    m_wheel->addAnimation(turn, QStringLiteral("rotationAnimation"));
}

void UGLightSpotGuide_A::stop()
{
    if (m_wheel)
        m_wheel->removeAllAnimations();
    if (m_lastPicture)
        m_lastPicture->stopAnimating();
}

// --- UGLightSpotGuide_B ---

namespace {
constexpr double kFirstBarX = 216, kFirstBarY = 65, kSecondBarX = 169, kSecondBarY = 128;
}

UGLightSpotGuide_B::UGLightSpotGuide_B(const Rect& frame) : UGLightSpotAnimateView(frame) {}

UGLightSpotGuide_B::~UGLightSpotGuide_B()
{
    // The timer's callback captures this, so it must not fire once the page is destroyed.
    m_timer.invalidate();
}

void UGLightSpotGuide_B::layoutAnimateViews()
{
    const Image back = Image::named("guide2-1.png");
    m_background = new ImageView(back);
    m_background->setFrame(Rect(Point(), back.size()));
    addSubview(m_background);

    const Image containerImage = Image::named("guide2-2.png");
    auto* container = new ImageView(containerImage);
    container->setFrame(Rect(Point(), containerImage.size()));
    container->setCenter(m_background->center());
    container->setClipsToBounds(true);
    addSubview(container);
    m_animationContainer = container;

    m_bars[0] = new View(Rect(kFirstBarX, kFirstBarY, 86, 10));
    m_bars[0]->setBackgroundColor(QColor(126, 97, 63));
    m_bars[1] = new View(Rect(kSecondBarX, kSecondBarY, 176, 19));
    m_bars[1]->setBackgroundColor(QColor(77, 86, 77));
    container->addSubview(m_bars[0]);
    container->addSubview(m_bars[1]);
    // Added after the bars, so it is drawn over them and they run beneath it.
    auto* over = new ImageView(Image::named("guide2-4.png"));
    over->setFrame(Rect(0, 0, 443, 282));
    container->addSubview(over);
    // Comes last because step() uses both bars without a null check; the timer may start only once
    // they exist.
    begin();
}

void UGLightSpotGuide_B::begin()
{
    m_animating = true;
    // stop() leaves the timer running and step() merely returns while m_animating is false, so a
    // later begin() often finds a valid timer and must not start a second one.
    if (!m_timer.isValid())
        m_timer.start(0.1, [this] { step(); });
}

void UGLightSpotGuide_B::step()
{
    if (!m_animating)
        return;
    const double starts[2][2] = {{kFirstBarX, kFirstBarY}, {kSecondBarX, kSecondBarY}};
    for (int i = 0; i < 2; ++i) {
        View* bar = m_bars[i];
        const Rect f = bar->frame();
        // A bar goes back once it has moved more than its own width. The first one, 86 wide, runs
        // from 216 to 303 in 87 ticks and returns to 216 on the 88th, a round of 8.8 seconds at
        // 0.1 a tick.
        if (f.origin.x - starts[i][0] > f.size.width)
            bar->setOrigin(Point(starts[i][0], starts[i][1]));
        else
            bar->setOrigin(Point(f.origin.x + 1, f.origin.y));
    }
}

void UGLightSpotGuide_B::stop()
{
    m_animating = false;
    // Both bars are made together in the layout, so testing the first covers the second; before
    // the layout there is nothing to put back.
    if (m_bars[0]) {
        m_bars[0]->setOrigin(Point(kFirstBarX, 64));
        m_bars[1]->setOrigin(Point(kSecondBarX, kSecondBarY));
    }
}

// --- UGLightSpotScrollView ---

UGLightSpotScrollView::UGLightSpotScrollView(const Rect& frame, UGLightSpotScrollViewDelegate* delegate,
                                             const platform::Guard& delegateOwner)
    : View(frame), m_delegate(delegate), m_delegateGuard(delegateOwner.ref())
{
    setBackgroundColor(Qt::black);
}

void UGLightSpotScrollView::willMoveToSuperview(View* newSuperview)
{
    View::willMoveToSuperview(newSuperview);
    if (newSuperview)
        setUpOnce();
}

// The type, the page control switch and the bounds are read here and not again, so they must be
// set before the view is added to a superview.
void UGLightSpotScrollView::setUpOnce()
{
    if (m_setUp)
        return;
    m_setUp = true;
    m_scrollView = new ParallaxScrollView(bounds());
    m_scrollView->setDelegate(this, this);
    m_scrollView->setPagingEnabled(true);
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setBounces(false);
    m_scrollView->setBackgroundColor(QColor());
    m_scrollView->setClipsToBounds(false);
    m_scrollView->setCenter(Point(bounds().size.width / 2, bounds().size.height / 2));
    addSubview(m_scrollView);
    // Replaces the initial -9999, so that the first scroll events compare against page 0 and don't
    // count resting there as a step forward.
    m_curLightSpotImageNum = 0;
    const int pages = UGUtil::lightSpotCount();
    m_scrollView->setContentSize(Size(pages * m_scrollView->bounds().size.width, m_scrollView->bounds().size.height));

    if (m_showPageControl && pages > 1) {
        m_pageControl = CustomPageControl::initWithNumberOfPages(pages, 2);
        m_pageControl->setCenter(Point(bounds().size.width / 2,
                                       bounds().size.height - m_pageControl->bounds().size.height / 2 - 20));
        m_pageControl->setUserInteractionEnabled(false);
        m_pageControl->setSelectedIndex(m_curLightSpotImageNum);
        addSubview(m_pageControl);
    }

    if (m_spotScrollType == 0) {
        struct Pic { const char* name; double y; double accel; };
        // The table has four pages whatever lightSpotCount() returns, while the content width
        // follows that count, so the two have to be changed together. Within a page, later
        // pictures are added later and lie above the earlier ones.
        const std::vector<std::vector<Pic>> pagesOfPictures = {
            {{"Guide1-1.png", 0, 1}, {"Guide1-2.png", 356, 1.5}, {"Guide1-3.png", 278, 2}},
            {{"Guide2-1.png", 0, 1}, {"Guide2-2.png", 142, 1.5}, {"Guide2-3.png", 280, 2}},
            {{"Guide3-1.png", 0, 1}, {"Guide3-2.png", 204, 1.5}, {"Guide3-3.png", 343, 2}},
            {{"Guide4-1.png", 0, 1}, {"Guide4-2.png", 140, 1.5}, {"Guide4-3.png", 284, 2}, {"Guide4-4.png", 660, 2.5}},
        };
        const double width = m_scrollView->bounds().size.width;
        for (int page = 0; page < int(pagesOfPictures.size()); ++page)
            for (const Pic& pic : pagesOfPictures[size_t(page)]) {
                const Image image = Image::named(QString::fromLatin1(pic.name));
                auto* view = new ImageView(image);
                // The factor scales the start as well as the speed, so the layers of a page meet
                // at the left edge when it is reached. With a width of 1024, a picture of page 2
                // with factor 1.5 starts at 3072, and an offset of 2048 moves it by just that
                // much. Halfway there, faster layers are still further to the right.
                view->setFrame(Rect(pic.accel * page * width, pic.y, image.size().width, image.size().height));
                m_scrollView->addSubview(view, Point(pic.accel, 1));
            }
    } else if (m_spotScrollType == 1) {
        m_animatedPage = new UGLightSpotGuide_C(Rect(0, 0, 1024, bounds().size.height));
        // Adding the page makes it lay itself out, which creates the views that the next call
        // moves into the scroll view; in the reverse order that call would find them null and do
        // nothing.
        m_scrollView->addSubview(m_animatedPage);
        m_animatedPage->setupToScrollView(m_scrollView, 0);
    }
}

int UGLightSpotScrollView::currentPage()
{
    const double width = m_scrollView->frame().size.width;
    // Rounds to the nearest page: the offset in tenths of a page, plus 5, is cut to a whole number
    // and divided by 10. With a width of 1024, an offset of 500 gives 9 / 10 = 0 and 512 gives 10
    // / 10 = 1. A width of zero counts as page 0 rather than dividing by it.
    int page = width > 0 ? int(m_scrollView->contentOffset().x / width * 10 + 5) / 10 : 0;
    page = std::clamp(page, 0, UGUtil::lightSpotCount());
    m_curLightSpotImageNum = page;
    return page;
}

void UGLightSpotScrollView::scrollViewDidScroll(ScrollView*)
{
    // Must be read first, because currentPage() overwrites the field; afterwards no step forward
    // could be seen.
    const int before = m_curLightSpotImageNum;
    const int page = currentPage();
    if (m_pageControl)
        m_pageControl->setSelectedIndex(page);
    // Pages are rounded, so the animation starts when the last page is half in view, not when
    // scrolling stops. Scrolling back never starts it, and begin() itself ignores repeats.
    if (page > before && page == UGUtil::lightSpotCount() - 1 && m_animatedPage)
        m_animatedPage->begin();
}

void UGLightSpotScrollView::scrollViewDidEndDecelerating(ScrollView*)
{
    if (currentPage() < UGUtil::lightSpotCount() - 1) {
        m_scrollState = 0;
        return;
    }
    // Counts the times scrolling has settled at the last page, up to 2, and settling on an earlier
    // page sets it back to 0. It is updated before the delegate is called, so the delegate reads
    // the new value.
    if (m_scrollState < 2)
        ++m_scrollState;
    // The delegate is a plain pointer that may outlive its object; the guard tells whether its
    // owner still exists.
    if (m_delegate && m_delegateGuard.alive())
        m_delegate->lightSpotScrollViewDelegateScrollToEnd(this);
}
