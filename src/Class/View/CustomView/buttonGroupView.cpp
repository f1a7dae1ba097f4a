/*
 * Shows a row of text buttons in a scroll view, with one highlight image lying under the selected
 * button. Each button's tag is its index, and m_nCurrBtnIndex finds the selected one through that
 * tag. A tap and a drag of the highlight both end in btnTouchedUp, which restyles the buttons and
 * leads to notifyDelegate, where the index changes and the delegate hears of it.
 * changeCurrBtnIndex selects from code without telling the delegate. Button width and spacing have
 * to be set before the titles, as buttons take them when built.
 */
#include "Class/View/CustomView/buttonGroupView.h"

#include "Class/View/CustomView/categorySortView/categorySortView.h"

#include "platform/foundation/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>
#include <limits>

using namespace platform::ui;

buttonGroupView::buttonGroupView(const Rect& frame) : View(frame)
{
    m_buttons.reserve(7);
    // Added before the scroll view so that it lies behind the buttons.
    addBackgroundImageView(Rect(0, 0, frame.width(), frame.height()));
    addScrollView();
    setClipsToBounds(true);
}

buttonGroupView::~buttonGroupView()
{
    // A report delayed by btnTouchedUp may still be waiting and must not reach a destroyed view.
    platform::cancelPreviousPerformRequests(this);
    m_scrollView->setDelegate(nullptr);
}

QFont buttonGroupView::getFont()
{
    return fonts::fontWithName(QStringLiteral("Arial"), 16);
}

Size buttonGroupView::getProperStringSize(const QString& text, const QFont& font)
{
    // The filter rows' measure: within 9999 x 9999, tail truncation.
    return categorySortView::getProperStringSize(text, font);
}

void buttonGroupView::addBackgroundImageView(const Rect& rect)
{
    auto* bg = new ImageView(rect);
    const Image image = Image::named(QStringLiteral("buttonGroupView_bg.png"));
    // The 20 points at the left and right ends keep their shape while the middle stretches.
    bg->setImage(image.isNull() ? Image() : image.resizable(EdgeInsets(0, 20, 0, 20)));
    bg->setTag(kBackgroundTag);
    addSubview(bg);
}

void buttonGroupView::addScrollView()
{
    if (m_scrollView)
        return;
    const Rect b = bounds();
    // Leaves 2 points free on each side; adjustButtonGrpViewFrame uses the same inset.
    m_scrollView = new ScrollView(Rect(2, 0, b.width() - 4, b.height()));
    m_scrollView->setBackgroundColor(Qt::transparent);
    m_scrollView->setClipsToBounds(true);
    m_scrollView->setUserInteractionEnabled(true);
    m_scrollView->setCornerRadius(16);
    m_scrollView->setDelegate(this, this);
    addSubview(m_scrollView);
}

ImageView* buttonGroupView::shadowView(int tag, const QString& picture)
{
    // An existing shadow is used again, so setting titles repeatedly does not pile up shadows.
    for (View* v : subviews())
        if (v->tag() == tag)
            if (auto* shadow = qobject_cast<ImageView*>(v))
                return shadow;
    auto* shadow = new ImageView(Image::named(picture));
    shadow->setTag(tag);
    addSubview(shadow);
    return shadow;
}

void buttonGroupView::addLeftBgImgView()
{
    bringSubviewToFront(shadowView(kLeftShadowTag, QStringLiteral("buttonGrp_leftBg.png")));
}

void buttonGroupView::addRightBgImgView()
{
    ImageView* shadow = shadowView(kRightShadowTag, QStringLiteral("buttonGrp_RightBg.png"));
    shadow->setOrigin(Point(bounds().width() - shadow->frame().width(), 0));
    bringSubviewToFront(shadow);
}

// Only creates the image view; setBtnHighlightState inserts it, because it needs a button to go
// under.
void buttonGroupView::initHighlightImageView()
{
    if (m_highlight)
        return;
    m_highlight = new ImageView(Rect());
    const Image image = Image::named(QStringLiteral("buttonGroupView_Button.png"));
    m_highlight->setImage(image.isNull() ? Image() : image.resizable(EdgeInsets(0, 15, 0, 15)));
}

View* buttonGroupView::getBackgroundImgView() const
{
    for (View* v : subviews())
        if (v->tag() == kBackgroundTag)
            return v;
    return nullptr;
}

void buttonGroupView::setButtonTitles(const QStringList& titles)
{
    removeAllButtons();
    double x = 0;
    for (int i = 0; i < int(titles.size()); ++i) {
        // With width 100 and spacing 5 the buttons start at 0, 105 and 210.
        auto* button = new Button(Rect(std::trunc(x), 0, m_btnWidth, frame().height()), ButtonType::Custom);
        button->setExclusiveTouch(true);
        button->titleLabel()->setFont(getFont());
        button->addTarget(this, &buttonGroupView::btnTouchedUp, ControlEventTouchUpInside);
        button->setTag(i);
        button->setTitle(titles[i]);
        setBtnNormalState(button);
        // Has to come before the highlight step below, which inserts the highlight under this
        // button in the scroll view.
        m_scrollView->addSubview(button);
        m_buttons.push_back(button);
        if (i == m_nCurrBtnIndex)
            setBtnHighlightState(button, false);
        x += m_btnWidth + m_btnSpace;
    }
    if (titles.size() > 4) {
        m_scrollView->setAlwaysBounceHorizontal(true);
        // Drops the space after the last button: five buttons of 100 with spacing 5 leave x at 525
        // and a content width of 520.
        m_scrollView->setContentSize(Size(x - m_btnSpace, m_scrollView->bounds().height()));
    } else {
        m_scrollView->setAlwaysBounceHorizontal(false);
        m_scrollView->setBounces(false);
    }
    m_scrollView->setShowsHorizontalScrollIndicator(false);
    m_scrollView->setShowsVerticalScrollIndicator(false);
    addLeftBgImgView();
    addRightBgImgView();
    // Called by hand to set the shadows' visibility before the first scroll.
    scrollViewDidScroll(m_scrollView);
}

// Buttons already built keep their frames until setButtonTitles runs again.
void buttonGroupView::setBtnWidthAndSpace(int width, int space)
{
    if (width != m_btnWidth)
        m_btnWidth = width;
    if (space != m_btnSpace)
        m_btnSpace = space;
}

QString buttonGroupView::getTitleAtIndex(int index) const
{
    if (index < 0 || index >= int(m_buttons.size()))
        return QString();
    return m_buttons[size_t(index)]->titleForState(ControlStateNormal);
}

void buttonGroupView::setTitleAtIndex(const QString& title, int index)
{
    // An empty title is ignored, so a button cannot be blanked this way.
    if (title.isEmpty() || index < 0 || index >= int(m_buttons.size()))
        return;
    Button* b = m_buttons[size_t(index)];
    if (b->titleForState(ControlStateNormal) != title)
        b->setTitle(title);
}

Button* buttonGroupView::getCurrSelectedButton() const
{
    for (Button* b : m_buttons)
        if (b->tag() == m_nCurrBtnIndex)
            return b;
    return nullptr;
}

void buttonGroupView::changeCurrBtnIndex(int index, bool animated)
{
    // The old button is restyled before the index changes, because the lookup goes by the current
    // index.
    if (Button* selected = getCurrSelectedButton()) {
        setBtnNormalState(selected);
        selected->setBackgroundImage(Image());
    }
    // Stored even when no button has this index yet; setButtonTitles highlights the matching
    // button once it is built.
    m_nCurrBtnIndex = index;
    if (Button* now = getCurrSelectedButton())
        setBtnHighlightState(now, animated);
}

double buttonGroupView::calcuWidthOfBtnGroupView(const QStringList& titles) const
{
    if (titles.isEmpty())
        return 3;
    // Four titles at width 100 and spacing 5 give 4 * 105 + 3 = 423.
    return double(titles.size()) * (m_btnWidth + m_btnSpace) + 3;
}

// Changes this view and its background only; adjustButtonGrpViewFrame also fits the scroll view
// and the right shadow.
void buttonGroupView::reSetBtnGroupViewFrame(const QStringList& titles)
{
    const double w = calcuWidthOfBtnGroupView(titles);
    const Rect f = frame();
    setFrame(Rect(f.x(), f.y(), w, f.height()));
    if (View* bg = getBackgroundImgView())
        bg->setFrame(Rect(0, 0, w, f.height()));
}

void buttonGroupView::adjustButtonGrpViewFrame(const Rect& rect)
{
    setFrame(rect);
    if (View* bg = getBackgroundImgView())
        bg->setFrame(Rect(0, 0, rect.width(), rect.height()));
    m_scrollView->setFrame(Rect(2, 0, rect.width() - 4, rect.height()));
    for (View* v : subviews())
        if (v->tag() == kRightShadowTag)
            v->setOrigin(Point(rect.width() - v->frame().width(), v->frame().y()));
}

void buttonGroupView::removeAllButtons()
{
    for (Button* b : m_buttons) {
        b->removeFromSuperview();
        // Deletion waits for the event loop, since a delegate may rebuild the row while a button
        // is still handling its own click.
        b->deleteLater();
    }
    m_buttons.clear();
}

void buttonGroupView::setBtnHighlightState(Button* button, bool animated)
{
    const Rect bf = button->frame();
    const Rect target(bf.x(), bf.y(), bf.width(), 32);
    // On first use there is no earlier position to move from, so the highlight is placed without
    // animation.
    if (!m_highlight) {
        initHighlightImageView();
        m_scrollView->insertSubviewBelow(m_highlight, button);
        m_highlight->setFrame(target);
    } else if (animated && !m_bMoved) {
        View::animate(0.3, 0, AnimationOptionCurveEaseInOut, [&] { m_highlight->setFrame(target); });
    } else {
        m_highlight->setFrame(target);
    }
    const Rect h = m_highlight->frame();
    // Asks for 10 points more on the left: a highlight from 210 to 310 brings 200 to 310 into
    // view.
    m_scrollView->scrollRectToVisible(Rect(h.x() - 10, h.y(), h.width() + 10, 32), true);
    button->setTitleColor(Qt::white, ControlStateNormal);
    button->setTitleColor(Qt::gray, ControlStateHighlighted);
}

void buttonGroupView::setBtnNormalState(Button* button)
{
    button->setTitleColor(Qt::gray, ControlStateNormal);
    button->setTitleColor(Qt::white, ControlStateHighlighted);
}

void buttonGroupView::btnTouchedUp(Button* button)
{
    // Clearing the old selection first matters when the selected button is tapped again: it ends
    // up highlighted, not normal.
    if (Button* selected = getCurrSelectedButton()) {
        selected->setBackgroundImage(Image());
        setBtnNormalState(selected);
    }
    setBtnHighlightState(button, true);
    const int index = button->tag();
    // A tap reports at once, while a drag reports only after kDragReportDelay.
    if (!m_bMoved) {
        notifyDelegate(index);
        return;
    }
    const platform::GuardRef alive = m_guard.ref();
    // The index is copied, so the button may be gone by the time this runs.
    platform::performAfterDelay(this, kDragReportDelay, [this, alive, index] {
        if (alive)
            notifyDelegate(index);
    });
}

void buttonGroupView::notifyDelegate(int index)
{
    const int previous = m_nCurrBtnIndex;
    // Set before the calls, so a delegate that asks for the selected button gets the new one.
    m_nCurrBtnIndex = index;
    IButtonGroupViewDelegate* d = m_delegate.get();
    if (!d || !d->adoptsProtocol())
        return;
    // The log call is made only for a real change; the click call below also comes for a repeated
    // tap.
    if (index != previous && d->answers(IButtonGroupViewDelegate::Operation::ClickedForLog))
        d->buttonGroupViewClickedForLog(this, index, previous);
    // Fetched again because the log call may have changed the delegate.
    if (IButtonGroupViewDelegate* again = m_delegate.get();
        again && again->answers(IButtonGroupViewDelegate::Operation::Clicked))
        again->buttonGroupViewClicked(this, index, previous);
}

Button* buttonGroupView::getNearestButtonFromHighlightImgView() const
{
    if (!m_highlight)
        return nullptr;
    Button* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (Button* b : m_buttons) {
        const double d = std::abs(b->frame().midX() - m_highlight->frame().midX());
        // Compares centres, and on a tie the earlier button wins. With centres at 50 and 155, a
        // highlight centred at 110 is 60 and 45 away and picks the second.
        if (d < best) {
            best = d;
            nearest = b;
        }
    }
    return nearest;
}

Button* buttonGroupView::getCurrClickedButton(Point p) const
{
    for (Button* b : m_buttons)
        if (b->frame().insetBy(0, -8).contains(p))
            return b;
    return nullptr;
}

Point buttonGroupView::contentPoint(const Touch* touch) const
{
    // Buttons and highlight have their frames in the scroll view's coordinates, so touches are
    // converted before they are compared.
    return touch->locationInView(m_scrollView);
}

View* buttonGroupView::hitTest(Point point, const Event* event)
{
    View* hit = View::hitTest(point, event);
    // Touches on the highlight go to this view instead of the button above it; otherwise the touch
    // methods below could not drag it.
    if (hit && m_highlight && !m_highlight->isHidden()
        && m_highlight->frame().contains(convertPointToView(point, m_scrollView)))
        return this;
    return hit;
}

void buttonGroupView::touchesBegan(const TouchSet& touches, const Event*)
{
    m_bTouchValid = false;
    m_bMoved = false;
    Touch* t = touches.anyObject();
    if (!t || touches.count() >= 2)
        return;
    m_ptTouchStart = contentPoint(t);
    // Only a single finger that starts on the highlight may drag it.
    m_bTouchValid = m_highlight && m_highlight->frame().contains(m_ptTouchStart);
}

void buttonGroupView::touchesMoved(const TouchSet& touches, const Event*)
{
    m_bMoved = true;
    Touch* t = touches.anyObject();
    if (!t || !m_bTouchValid || touches.count() != 1)
        return;
    const Point p = contentPoint(t);
    const double x = m_highlight->frame().x() + (p.x - m_ptTouchStart.x);
    // In a view 423 wide a highlight of 100 can move between 0 and 320; a step beyond that is
    // skipped.
    if (x >= 0 && x <= bounds().width() - 3 - m_highlight->frame().width())
        m_highlight->setOrigin(Point(x, m_highlight->frame().y()));
    // Each move is measured from the previous one, so the reference point follows the finger even
    // when a step was skipped.
    m_ptTouchStart = p;
}

void buttonGroupView::touchesEnded(const TouchSet& touches, const Event*)
{
    Touch* t = touches.anyObject();
    if (!t)
        return;
    // After a drag the button nearest the highlight is chosen, after a tap the one under the
    // finger; if there is none, the selection stays.
    Button* target = m_bMoved ? getNearestButtonFromHighlightImgView() : getCurrClickedButton(contentPoint(t));
    if (target)
        btnTouchedUp(target);
    // A later tap on a button reports at once again.
    m_bMoved = false;
}

void buttonGroupView::scrollViewDidScroll(ScrollView* scrollView)
{
    // The left shadow appears after more than 6 points of scrolling. The right one goes at the end
    // of the content: with 520 of content in a view 400 wide, from offset 120.
    const double x = scrollView->contentOffset().x;
    for (View* v : subviews()) {
        if (v->tag() == kLeftShadowTag)
            v->setHidden(x <= 6);
        else if (v->tag() == kRightShadowTag)
            v->setHidden(x >= scrollView->contentSize().width - bounds().width());
    }
}

ButtonGroupViewForMidPage::ButtonGroupViewForMidPage(const Rect& frame) : buttonGroupView(frame)
{
    // Set in the constructor so that they are in place before any titles arrive; each title then
    // takes up 105 points.
    setBtnWidth(100);
    setBtnSpace(5);
}
