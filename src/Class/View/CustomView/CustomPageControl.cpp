/*
 * Lays out and updates two kinds of page indicator. In the first, setNumberOfPages replaces the
 * dot views and resizes the control, and setSelectedIndex then centres the highlight view on one
 * of them, so dots must exist before a page can be selected. A touch goes through the same
 * setSelectedIndex and then sends ValueChanged, which a direct call does not. In the second, a new
 * picture or page makes updateDots rebuild a list with one picture per dot, and drawRect paints
 * from that list.
 */
#include "Class/View/CustomView/CustomPageControl.h"

#include "platform/ui/ImageView.h"

#include <QPainter>

using namespace platform::ui;

CustomPageControl::CustomPageControl(const Rect& frame) : Control(frame)
{
    setClipsToBounds(true);
    setExclusiveTouch(true);
    m_dotNormal = QStringLiteral("unselected_point.png");
    m_dotHighlighted = QStringLiteral("selected_point.png");
    m_dotGap = 14;
    m_highlight = new ImageView(Image::named(m_dotHighlighted));
    addSubview(m_highlight);
}

CustomPageControl::CustomPageControl(const Rect& frame, int pageType) : CustomPageControl(frame)
{
    m_pageType = pageType;
    switch (pageType) {
    case 0:
        m_dotNormal = QStringLiteral("HomepageFoucus-Flipover-Normal.png");
        m_dotHighlighted = QStringLiteral("HomepageFoucus-Flipover-SelectedHighlighted.png");
        m_dotGap = 6;
        break;
    case 3:
        m_dotNormal = QStringLiteral("Theme-Icon-Point-Normal.png");
        m_dotHighlighted = QStringLiteral("Theme-Icon-Point-Selected.png");
        m_dotGap = 8;
        break;
    default:
        break;
    }
    // The delegated constructor has already made a highlight view with the default picture, so it
    // is swapped here for one with this page type's picture.
    replaceHighlight(m_dotHighlighted);
}

CustomPageControl* CustomPageControl::initWithNumberOfPages(int pages, int pageType)
{
    // The width starts at 0 because addDotViews works it out; the height of 28 is kept, and the
    // dots are centred in it.
    auto* control = new CustomPageControl(Rect(0, 0, 0, 28), pageType);
    control->setNumberOfPages(pages);
    return control;
}

CustomPageControl::~CustomPageControl() = default;

void CustomPageControl::replaceHighlight(const QString& picture)
{
    if (m_highlight) {
        m_highlight->removeAndDelete();
    }
    m_highlight = new ImageView(Image::named(picture));
    addSubview(m_highlight);
}

void CustomPageControl::setNumberOfPages(int pages)
{
    // A count of 0 or less leaves the present dots and the stored count as they are.
    if (pages <= 0)
        return;
    removeDotViews();
    addDotViews(pages);
    // The new dots were added after the highlight, so it is raised again to lie over them.
    bringSubviewToFront(m_highlight);
}

void CustomPageControl::removeDotViews()
{
    for (ImageView* dot : m_dots) {
        dot->removeAndDelete();
    }
    m_dots.clear();
}

void CustomPageControl::addDotViews(int n)
{
    m_numberOfPages = n;
    const Image dot = Image::named(m_dotNormal);
    const double w = dot.size().width;
    const Rect f = frame();
    // The 40 is a margin of 20 at each end. With 3 dots 10 wide and a gap of 6 the width is 12 +
    // 30 + 40 = 82, and the centres below fall at 25, 41 and 57.
    setFrame(Rect(f.x(), f.y(), m_dotGap * (n - 1) + w * n + 40, f.height()));
    m_dots.clear();
    for (int i = 0; i < n; ++i) {
        auto* view = new ImageView(dot);
        view->setCenter(Point(i * m_dotGap + 20 + (i + 0.5) * w, f.height() / 2));
        m_dots.push_back(view);
        addSubview(view);
    }
}

void CustomPageControl::setSelectedIndex(int index)
{
    if (m_numberOfPages < 1 || m_dots.empty() || index < 0 || index >= int(m_dots.size()))
        return;
    m_selectedIndex = index;
    m_highlight->setCenter(m_dots[size_t(index)]->center());
}

void CustomPageControl::setDotImgName(const QString& name, int state)
{
    if (name.isEmpty())
        return;
    // The centre is saved and put back, so a picture of another size stays in its dot's place. The
    // control's width and the dot spacing are not worked out again.
    auto refit = [](ImageView* view, const Image& image) {
        const Point c = view->center();
        view->setImage(image);
        view->setSize(image.size());
        view->setCenter(c);
    };
    if (state == 1) {
        if (name == m_dotHighlighted)
            return;
        m_dotHighlighted = name;
        refit(m_highlight, Image::named(name));
    } else if (state == 0) {
        if (name == m_dotNormal)
            return;
        m_dotNormal = name;
        const Image image = Image::named(name);
        for (ImageView* dot : m_dots)
            refit(dot, image);
    }
}

void CustomPageControl::touchesEnded(const TouchSet& touches, const Event*)
{
    Touch* touch = touches.anyObject();
    // The selected index is not reset when the dots are rebuilt, so it may lie past the end of a
    // shorter row; such a touch is ignored.
    if (!touch || m_selectedIndex < 0 || m_selectedIndex >= int(m_dots.size()))
        return;
    const double x = touch->locationInView(this).x;
    const Rect d = m_dots[size_t(m_selectedIndex)]->frame();
    // Only the side of the selected dot counts, not the distance: with that dot spanning 36 to 46,
    // a touch at 5 or at 30 goes back one page, and one at 40 does nothing.
    if (m_selectedIndex > 0 && x < d.minX()) {
        setSelectedIndex(m_selectedIndex - 1);
        sendActionsForControlEvents(ControlEventValueChanged);
        return;
    }
    if (m_selectedIndex < m_numberOfPages - 1 && x > d.maxX()) {
        setSelectedIndex(m_selectedIndex + 1);
        sendActionsForControlEvents(ControlEventValueChanged);
    }
}

// ------------------------------------------------------------ ColorPageControl

ColorPageControl::ColorPageControl(const Rect& frame) : PageControl(frame)
{
}

void ColorPageControl::setImagePageStateNormal(const Image& image)
{
    m_normal = image;
    updateDots();
}

void ColorPageControl::setImagePageStateHighlighted(const Image& image)
{
    m_highlighted = image;
    updateDots();
}

void ColorPageControl::setCurrentPage(int page)
{
    // The page is stored first, because updateDots compares each dot with currentPage().
    PageControl::setCurrentPage(page);
    updateDots();
}

void ColorPageControl::updateDots()
{
    if (m_normal.isNull() && m_highlighted.isNull())
        return;
    m_dotImages.clear();
    for (int i = 0; i < numberOfPages(); ++i)
        m_dotImages.push_back(i == currentPage() ? m_highlighted : m_normal);
    setNeedsDisplay();
}

void ColorPageControl::endTrackingWithTouch(Touch* touch, const Event* event)
{
    PageControl::endTrackingWithTouch(touch, event);
    updateDots();
    // The delegate is told at the end of each tracked touch, whether or not the page changed.
    if (auto* d = m_delegate.get(); d && d->answers(ColorPageControlDelegate::Operation::SelectCurrPage))
        d->selectCurrPage(this);
}

void ColorPageControl::drawRect(QPainter& painter, const Rect& rect)
{
    // With pictures set, each dot shows the picture updateDots chose for it,
    // centred on the kit's place for that dot.
    if (m_dotImages.empty()) {
        PageControl::drawRect(painter, rect);
        return;
    }
    // Calling View's version rather than PageControl's skips the kit's own dots, which would
    // otherwise show beneath the pictures.
    View::drawRect(painter, rect);
    // The list dates from the last updateDots, so both limits are needed in case the page count
    // has changed since.
    for (int i = 0; i < int(m_dotImages.size()) && i < numberOfPages(); ++i) {
        const Image& image = m_dotImages[size_t(i)];
        if (image.isNull())
            continue;
        const Point c = rectForDot(i).center();
        image.draw(painter, Rect(c.x - image.size().width / 2, c.y - image.size().height / 2, image.size().width,
                                 image.size().height));
    }
}
