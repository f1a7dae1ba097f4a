/*
 * Lays full-screen pictures side by side in a paging strip and keeps the page dots and the strip
 * in step in both directions: scrolling sets the dots, a tap on the dots scrolls the strip. The
 * owner calls setImages for the pages and setPageControlPageNumbers for the dots, as neither call
 * sets the other's count. The close button and a long pull past the last page both end in close(),
 * which fades the view out and then destroys it.
 */
#include "Class/View/OtherViews/IntroView.h"

#include "Class/View/CustomView/CustomPageControl.h"
#include "platform/foundation/Bundle.h"
#include "platform/ui/ImageView.h"

#include <cmath>

using namespace platform::ui;

IntroView::IntroView(const Rect& frame) : View(frame)
{
    m_introScrollView = new ScrollView(bounds());
    m_introScrollView->setDelegate(this, this);
    m_introScrollView->setPagingEnabled(true);
    m_introScrollView->setShowsHorizontalScrollIndicator(false);
    addSubview(m_introScrollView);

    m_pageControl = new CustomPageControl(Rect(0, 700, 160, 40));
    // Only x changes here: the 160-point control is centred across the view and keeps the height
    // given above.
    m_pageControl->setCenter(Point(center().x, m_pageControl->center().y));
    m_pageControl->addTarget(this, [this](Control*, const Event*) { pageControlValueChanged(); },
                             ControlEventValueChanged);
    addSubview(m_pageControl);
}

IntroView::~IntroView()
{
    m_images.clear();
}

void IntroView::setImages(const QList<Image>& images)
{
    // Setting the same list again would otherwise stack a second set of pages on the first.
    if (images == m_images && !images.isEmpty())
        return;  // the pictures already shown
    m_images = images;
    for (int i = 0; i < images.size(); ++i) {
        auto* page = new ImageView(images[i]);
        page->setFrame(Rect(i * kPageWidth, 0, kPageWidth, kPageHeight));
        page->setUserInteractionEnabled(true);
        addCloseBtnOnView(page);
        m_introScrollView->addSubview(page);
    }
    m_introScrollView->setContentSize(Size(images.size() * kPageWidth, kPageHeight));
}

void IntroView::setPageControlPageNumbers(int pages)
{
    m_pageControl->setNumberOfPages(pages);
    m_pageControl->setSelectedIndex(0);
}

void IntroView::addCloseBtnOnView(View* view)
{
    // Read as files of the bundle; a missing picture gives a zero-size button.
    const platform::Bundle& bundle = platform::Bundle::main();
    const Image normal = Image::fromFile(bundle.pathForResource("introViewClose_normal", "png"));
    const Image highlighted = Image::fromFile(bundle.pathForResource("introViewClose_highlight", "png"));
    auto* button = new Button(Rect(Point(928, 53), normal.size()));
    button->setImage(normal, ControlStateNormal);
    button->setImage(highlighted, ControlStateHighlighted);
    button->setShowsTouchWhenHighlighted(true);
    button->addTarget(this, [this](Control*, const Event*) { close(); }, ControlEventTouchUpInside);
    view->addSubview(button);
}

void IntroView::close()
{
    // A pull can end, or the button be tapped, while the fade is still running; one fade and one
    // removal must remain.
    if (m_closing)
        return;
    m_closing = true;
    View::beginAnimations(QStringLiteral("close"));
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    View::setAnimationDuration(0.5);
    View::setAnimationDidStopCallback(this, [this](const QString&, bool, void*) {
        removeFromSuperview();
        // Deferred, because the view is still running its own callback here. The owner must not
        // use its pointer after the fade.
        deleteLater();
    });
    setAlpha(0);
    View::commitAnimations();
}

void IntroView::pageControlValueChanged()
{
    const Size s = m_introScrollView->frame().size;
    m_introScrollView->scrollRectToVisible(Rect(m_pageControl->selectedIndex() * s.width, 0, s.width, s.height), true);
}

void IntroView::scrollViewDidScroll(ScrollView* scrollView)
{
    const double width = scrollView->frame().size.width;
    if (width <= 0)
        return;
    // Rounds to the nearest page: at width 1024, offset 500 gives floor(-0.01) + 1 = 0 and offset
    // 600 gives floor(0.09) + 1 = 1, so the dot changes at the half-way point.
    const int page = int(std::floor((scrollView->contentOffset().x - width / 2) / width)) + 1;
    m_pageControl->setSelectedIndex(page);
}

void IntroView::scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate)
{
    Q_UNUSED(willDecelerate);
    // The last page rests at content width minus one page. Three pictures rest at 3072 - 1024 =
    // 2048, so letting go at 2108 or beyond closes.
    const double limit = scrollView->contentSize().width - scrollView->frame().size.width + kCloseDragDistance;
    if (scrollView->contentOffset().x >= limit)
        close();
}
