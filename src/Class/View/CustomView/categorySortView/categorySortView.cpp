/*
 * Builds a row of title buttons in a scroll view and keeps one of them marked as selected.
 * setSortTitles turns titles into buttons laid out and styled by kind(), so the view type, filter
 * type and bottom-line flag must be set before it runs. A button's tag is its index, and
 * m_nCurrBtnIndex names the selected one; touches, bar drags and the programmatic setters all work
 * through that index. The touch handlers report to the delegate before they change the selection.
 * The highlight bar is created when first needed and then moved between buttons.
 */
#include "Class/View/CustomView/categorySortView/categorySortView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/Text.h"

#include <QBrush>
#include <QPainter>

#include <cmath>
#include <limits>

using namespace platform::ui;

namespace {
const QColor kTitle(62, 62, 62);
const QColor kOrderSelected(66, 66, 66);
const QColor kCategorySelected(198, 5, 9);

// Returns a view without a parent, which the caller must add to one. A picture that cannot be
// found gives the view an empty image instead of stretching a null one.
ImageView* stretchedPicture(const QString& name, int leftCap, int topCap, const Rect& frame)
{
    auto* view = new ImageView(frame);
    const Image image = Image::named(name);
    view->setImage(image.isNull() ? Image() : image.stretchable(leftCap, topCap));
    return view;
}

// Order rows mark the chosen of their first three (channel) or four (rank)
// buttons with a white pill on the row's grey track, as the recommended row
// marks its chosen title; the pill keeps its rounded ends at any width.
constexpr int kSegmentPillCap = 16;

int lastSegment(int viewType)
{
    return viewType == 3 ? 3 : 2;
}

// The chosen-segment picture of button `i` of an order row, none past the run.
QString segmentPicture(int viewType, int i)
{
    return i <= lastSegment(viewType) ? QStringLiteral("ChannelClassifyRank-BtnBg-Selected.png") : QString();
}
} // namespace

namespace VerticalSplitted {
void addVerticalSplittedImageView(Button* button)
{
    // The line sits on the right edge of the button to its left. On a button 88 wide and 40 high
    // it takes x 87 and runs from y 1 to y 38.
    const Rect b = button->bounds();
    auto* line = stretchedPicture(QStringLiteral("ChannelClassifyRank-Line.png"), 1, 1,
                                  Rect(b.width() - 1, 1, 1, b.height() - 3));
    line->setTag(categorySortView::kSeparatorTag);
    button->addSubview(line);
}

void removeVerticalSplittedImage(Button* button)
{
    // The comparison with the button covers a lookup that yields the receiver itself, so a button
    // is not deleted as its own line.
    if (View* line = button->viewWithTag(categorySortView::kSeparatorTag); line && line != button) {
        line->removeAndDelete();
    }
}
} // namespace VerticalSplitted

categorySortView::categorySortView(const Rect& frame) : View(frame)
{
    // The scroll view takes the row's size here, and setSortTitles later takes the button height
    // from it.
    m_sortScrollView = new ScrollView(bounds());
    addSubview(m_sortScrollView);
    m_nCurrBtnIndex = 0;
}

categorySortView::~categorySortView() = default;

QFont categorySortView::getFont()
{
    return fonts::fontWithName(QStringLiteral("Arial"), 17);
}

Size categorySortView::getProperStringSize(const QString& text, const QFont& font)
{
    // Tests for null, not for empty: an empty but non-null text is still measured.
    if (text.isNull())
        return Size();
    return textSize(text, font, Size(9999, 9999), LineBreakMode::TailTruncation);
}

categorySortView::Kind categorySortView::kind() const
{
    // Filter type 1 splits view types 0 and 3: it gives buttons as wide as their titles with a
    // highlight bar, while other values give fixed-width segments that touch. Three segments in
    // view type 0 start at 0, 88 and 176. A zero buttonWidth makes setSortTitles measure the
    // title.
    switch (m_viewType) {
    case 0:
        return m_filterType == 1 ? Kind{24, 0, 40, 20, true, false} : Kind{0, 88, 0, 0, false, true};
    case 2:
        return Kind{20, 0, 40, 0, true, false};
    case 3:
        return m_filterType == 1 ? Kind{24, 0, 40, 0, true, false} : Kind{0, 109, 0, 0, false, true};
    default:
        return Kind{20, 0, 37, 20, false, false};
    }
}

void categorySortView::sendSelected(int index, int oldIndex)
{
    // The guarded pointer can be empty, in which case the touch is simply not reported.
    categoryViewDelegate* d = m_delegate.get();
    if (d && d->adoptsProtocol() && d->answers(categoryViewDelegate::Operation::ViewSelected))
        d->categoryViewSelected(this, index, oldIndex);
}

void categorySortView::setSortTitles(const QStringList& titles)
{
    QVariantList list;
    for (const QString& t : titles)
        list << t;
    setSortTitles(list);
}

// Rebuilds the buttons but keeps m_nCurrBtnIndex and an existing highlight bar, and does not tell
// the delegate. If the kept index lies past the new titles, no button is marked and
// getCurrSelectedButton returns null until a valid index is set.
void categorySortView::setSortTitles(const QVariantList& titles)
{
    removeSortButtons();
    const Rect b = bounds();
    // View type 1 gets no background. The picture of a bar row is inset vertically: in a row 50
    // high it covers y 2 to y 46.
    if (m_viewType == 0 || m_viewType == 2 || m_viewType == 3) {
        removeBackgroundImage();
        // An order row without titles (a channel that only has recommended
        // titles keeps one) draws no empty segment box.
        if (!(isOrderRow() && titles.isEmpty()))
            addBackgroundImageView(isOrderRow() ? b : Rect(0, 2, b.width(), b.height() - 6));
    }
    if (m_bNeedBotoomView) {
        removeBottomImage();
        addBottomImageView(Rect(0, b.height() - 2, 1024, 2));
    }
    const Kind k = kind();
    double x = k.firstX;
    const QFont font = getFont();
    const double height = std::trunc(m_sortScrollView->bounds().height());
    const int count = int(titles.size());
    for (int i = 0; i < count; ++i) {
        const QVariant& t = titles[i];
        // A value that is not a text goes through toInt, so the number 2012 shows as "2012" and
        // one that cannot be converted shows as "0".
        const QString title = t.typeId() == QMetaType::QString ? t.toString() : QString::asprintf("%d", t.toInt());
        const double width = k.buttonWidth > 0 ? k.buttonWidth : getProperStringSize(title, font).width;
        // Only the frame is truncated while x keeps its fraction, so rounding does not add up
        // along the row. With x 20, a title 40.6 wide and a gap of 37, the button is 40 wide and
        // the next starts at 97, from 97.6.
        auto* button = new Button(Rect(std::trunc(x), 0, std::trunc(width), height), ButtonType::Custom);
        button->setExclusiveTouch(true);
        button->setTag(i);
        button->titleLabel()->setFont(font);
        button->setTitleColor(kTitle);
        button->setTitle(title);
        setBtnNormalState(button);
        button->setBackgroundColor(Qt::transparent);
        if (k.orderRow) {
            if (i < count - 1) {
                VerticalSplitted::removeVerticalSplittedImage(button);
                VerticalSplitted::addVerticalSplittedImageView(button);
            }
            const QString picture = segmentPicture(m_viewType, i);
            // Pills start out hidden; the selection step below reveals the one at the current
            // index. Buttons past the run get none and show their selection by title colour alone.
            if (!picture.isEmpty()) {
                addHeadSelectedImageView(button, picture);
                button->viewWithTag(kSegmentTag)->setHidden(true);
            }
        }
        button->removeTarget(this);
        if (m_viewType == 0 && m_filterType == 1)
            button->addTarget(this, &categorySortView::btnHeadTouchedUp, ControlEventTouchUpInside);
        else
            button->addTarget(this, &categorySortView::btnTouchedUp, ControlEventTouchUpInside);
        m_sortScrollView->addSubview(button);
        m_buttons.push_back(button);
        // Restores the look of the kept selection. In a bar row this slides the surviving bar to
        // the new button, or creates the bar if there is none.
        if (i == m_nCurrBtnIndex) {
            if (k.highlightBar) {
                setBtnHighlightState(button, 0.5);
            } else if (m_viewType == 1) {
                button->setTitleColor(kCategorySelected);
            } else if (View* segment = button->viewWithTag(kSegmentTag); segment && segment != button) {
                segment->setHidden(false);
                button->setTitleColor(kOrderSelected);
            } else {
                button->setTitleColor(kOrderSelected);
            }
        }
        x += width;
        // The gap goes between buttons and not after the last, where the trailing space follows
        // instead. In view type 1, titles 40 and 60 wide start at 20 and 97, and the content width
        // is 97 + 60 + 20 = 177.
        if (i < count - 1)
            x += k.gap;
    }
    if (k.orderRow)
        hideSeparatorsBesidePill(m_nCurrBtnIndex);
    x += k.trailing;
    reLayoutSortScrollView(x);
}

QString categorySortView::getSortViewTitle(int index) const
{
    if (index < 0 || index >= int(m_buttons.size()))
        return QString();
    return m_buttons[size_t(index)]->titleForState(ControlStateNormal);
}

Button* categorySortView::getCurrSelectedButton() const
{
    // Finds the button by tag, which setSortTitles sets to the index. Null means there are no
    // buttons or the index lies past them.
    for (Button* b : m_buttons)
        if (b->tag() == m_nCurrBtnIndex)
            return b;
    return nullptr;
}

void categorySortView::setCurrBtnIndex(int index)
{
    // An index without a button is ignored, so before the first setSortTitles this call has no
    // effect.
    if (index == m_nCurrBtnIndex || index < 0 || index >= int(m_buttons.size()))
        return;
    // The old button must be restored before the index changes, because the lookup goes by
    // m_nCurrBtnIndex. This also makes it touchable again after setBtnHighlightState. Marking the
    // new button is left to the caller.
    if (Button* selected = getCurrSelectedButton())
        setBtnNormalState(selected);
    m_nCurrBtnIndex = index;
}

void categorySortView::reSetCurrBtnIndex(int index)
{
    // Taken before the index changes, since setBtnTitleColorState needs the old button to clear
    // its red title.
    Button* before = getCurrSelectedButton();
    setCurrBtnIndex(index);
    Button* selected = getCurrSelectedButton();
    if (!selected)
        return;
    // An index that setCurrBtnIndex refused leaves the selection as it was, and that selection is
    // marked again here. The 0.01 seconds make an existing bar jump, where a touch lets it slide
    // for half a second.
    if (m_viewType == 1) {
        setBtnTitleColorState(selected, before);
    } else if (m_viewType == 0 || m_viewType == 3) {
        if (m_filterType == 1)
            setBtnHighlightState(selected, 0.01);
        else
            setHeadSelectedImageView(selected);
    }
}

void categorySortView::autoResetCurrBtnIndex()
{
    if (m_nCurrBtnIndex != 0)
        reSetCurrBtnIndex(0);
}

void categorySortView::disableAllButtons()
{
    // The enabled flag is separate from the user interaction flag that setBtnHighlightState
    // clears, so enabling the buttons again does not make the selected one touchable.
    for (Button* b : m_buttons)
        if (b->isEnabled())
            b->setEnabled(false);
}

void categorySortView::enableAllButtons()
{
    for (Button* b : m_buttons)
        if (!b->isEnabled())
            b->setEnabled(true);
}

void categorySortView::removeHighlightBar()
{
    // The pointer must become null, because setBtnHighlightState decides by it whether to create a
    // bar or move the existing one.
    if (m_highlightImgView) {
        m_highlightImgView->removeAndDelete();
        m_highlightImgView = nullptr;
    }
}

// Leaves the row with no visible selection although the index goes back to 0. The old button is
// restored first, while the index still finds it.
void categorySortView::resetRecomViewState()
{
    m_bRecomViewEnabled = false;
    if (Button* selected = getCurrSelectedButton())
        setBtnNormalState(selected);
    removeHighlightBar();
    m_nCurrBtnIndex = 0;
}

void categorySortView::showRecomSelection(int index)
{
    if (index < 0 || index >= int(m_buttons.size()))
        return;
    // The previous button is not reset: it only stops being the selection.
    m_nCurrBtnIndex = index;
    setBtnHighlightState(m_buttons[size_t(index)], 0.5);
    // From now on btnHeadTouchedUp skips a touch on the selected button and changes the selection
    // through setCurrBtnIndex.
    m_bRecomViewEnabled = true;
}

void categorySortView::btnTouchedUp(Button* button)
{
    const int tag = button->tag();
    // Sent before the early return, so touching the selected button again is reported too, with
    // both indexes equal.
    sendSelected(tag, m_nCurrBtnIndex);
    if (tag == m_nCurrBtnIndex)
        return;
    Button* old = getCurrSelectedButton();
    setCurrBtnIndex(tag);
    if (m_viewType == 2) {
        setBtnHighlightState(button, 0.5);
    } else if (m_viewType == 1) {
        setBtnTitleColorState(button, old);
    } else if (m_viewType == 0 || m_viewType == 3) {
        if (m_filterType == 0)
            setHeadSelectedImageView(button);
        else
            setBtnHighlightState(button, 0.5);
    }
}

void categorySortView::btnHeadTouchedUp(Button* button)
{
    const int tag = button->tag();
    // While no recommended selection is active, a touch is reported even if its tag equals the
    // current index. Without this, a first touch on button 0 would go unnoticed, since the index
    // starts at 0.
    if (tag != m_nCurrBtnIndex || !m_bRecomViewEnabled) {
        categoryViewDelegate* d = m_delegate.get();
        if (d && d->adoptsProtocol() && d->answers(categoryViewDelegate::Operation::HeadViewSelected))
            d->categoryHeadViewSelected(this, button->titleForState(ControlStateNormal), tag == 0);
    }
    if (!m_bRecomViewEnabled) {
        showRecomSelection(tag);
    } else if (tag != m_nCurrBtnIndex) {
        setCurrBtnIndex(tag);
        setBtnHighlightState(button, 0.5);
    }
}

void categorySortView::setBtnNormalState(Button* button)
{
    // Undoes the interaction lock that setBtnHighlightState puts on the selected button.
    button->setUserInteractionEnabled(true);
    button->setTitleColor(kTitle);
}

// Puts the bar behind the button, creating it on first use. The duration matters only when a bar
// already exists, since a new one is placed without animation.
void categorySortView::setBtnHighlightState(Button* button, double seconds)
{
    button->setTitleColor(kTitle, ControlStateNormal);
    button->setTitleColor(kTitle, ControlStateHighlighted);
    // The selected button stops taking touches, so that a drag can start on the bar beneath it.
    button->setUserInteractionEnabled(false);
    const Rect bf = button->frame();
    if (!m_highlightImgView) {
        // The bar reaches 20 points left and 17 right of the button. A first recommended button at
        // x 24 with a width of 50 gets a bar from 4 to 91, while the next button's bar would start
        // at 94.
        m_highlightImgView = new ImageView(Rect(bf.x() - 20, 1, bf.width() + 37, 44));
        auto* pan = new PanGestureRecognizer();
        pan->addTarget(this, &categorySortView::panHighlightImgView);
        m_highlightImgView->addGestureRecognizer(pan);
        m_highlightImgView->setUserInteractionEnabled(true);
        if (View* parent = button->superview())
            parent->insertSubview(m_highlightImgView, 0);
    } else {
        View::beginAnimations(QStringLiteral("Translation"));
        View::setAnimationCurve(AnimationCurve::EaseInOut);
        View::setAnimationDuration(seconds);
        // Animated because it lies between beginAnimations and commitAnimations; the scrolling
        // after them has an animation of its own.
        m_highlightImgView->setFrame(Rect(std::trunc(bf.x() - 20), 1, std::trunc(bf.width() + 37), 44));
        View::commitAnimations();
        m_sortScrollView->scrollRectToVisible(Rect(bf.x() - 10, bf.y(), bf.width() + 10, bf.height()), true);
    }
    m_highlightImgView->setImage(Image::named(QStringLiteral("ChannelClassify-SliderBtn.png")).stretchable(19, 22));
}

void categorySortView::setHeadSelectedImageView(Button* button)
{
    for (Button* b : m_buttons) {
        const bool selected = b->tag() == button->tag();
        if (View* segment = b->viewWithTag(kSegmentTag); segment && segment != b)
            segment->setHidden(!selected);
        b->setTitleColor(selected ? kOrderSelected : kTitle);
    }
    // Must follow the loop, because it reads from the pill's hidden flag whether the pill shows.
    hideSeparatorsBesidePill(button->tag());
}

void categorySortView::hideSeparatorsBesidePill(int chosen)
{
    // A line beside the pill would cut it off from the track it lies on.
    bool pill = false;
    // Stays false if the chosen button has no pill, and then the separators are shown again.
    for (Button* b : m_buttons)
        if (View* segment = b->viewWithTag(kSegmentTag); b->tag() == chosen && segment && segment != b)
            pill = !segment->isHidden();
    for (Button* b : m_buttons)
        if (View* line = b->viewWithTag(kSeparatorTag); line && line != b)
            line->setHidden(pill && (b->tag() == chosen || b->tag() == chosen - 1));
}

void categorySortView::setBtnTitleColorState(Button* button, Button* oldButton)
{
    button->setTitleColor(kCategorySelected);
    // When the same index is set again, both pointers name one button; without the tag check its
    // red title would be lost at once.
    if (oldButton && oldButton->tag() != button->tag())
        oldButton->setTitleColor(kTitle);
}

void categorySortView::addHeadSelectedImageView(Button* button, const QString& picture)
{
    const Rect b = button->bounds();
    auto* view = new ImageView(Rect(0, 0, b.width(), b.height()));
    const Image image = Image::named(picture);
    view->setImage(image.isNull() ? Image() : image.stretchable(kSegmentPillCap, 19));
    view->setTag(kSegmentTag);
    // Index 0 keeps the pill below the button's other subviews.
    button->insertSubview(view, 0);
}

void categorySortView::addBackgroundImageView(const Rect& rect)
{
    const bool searchOrder = m_viewType == 2 && m_filterType == 0;
    ImageView* bg = isOrderRow()
        ? stretchedPicture(QStringLiteral("ChannelClassifyRank-BtnBg-Normal.png"), 8, 19, rect)
        : stretchedPicture(QStringLiteral("ChannelClassifyCommon-SliderBg.png"), searchOrder ? 8 : 6, 19, rect);
    bg->setTag(kBackgroundTag);
    // Goes beneath the scroll view. An earlier background has to be removed first, as
    // setSortTitles does, or the two would lie on top of each other with the same tag.
    insertSubview(bg, 0);
}

void categorySortView::removeBackgroundImage()
{
    if (View* bg = viewWithTag(kBackgroundTag); bg && bg != this) {
        bg->removeAndDelete();
    }
}

void categorySortView::addBottomImageView(const Rect& rect)
{
    auto* line = stretchedPicture(QStringLiteral("ChannelClassifyPulldown-Line.png"), 2, 1, rect);
    line->setTag(kBottomLineTag);
    addSubview(line);
}

void categorySortView::removeBottomImage()
{
    if (View* line = viewWithTag(kBottomLineTag); line && line != this) {
        line->removeAndDelete();
    }
}

void categorySortView::removeSortButtons()
{
    for (Button* b : m_buttons) {
        b->removeAndDelete();
    }
    // Drops the pointers together with the views, so that later lookups cannot reach a removed
    // button.
    m_buttons.clear();
}

void categorySortView::reLayoutSortScrollView(double contentWidth)
{
    const Rect b = m_sortScrollView->bounds();
    if (contentWidth > b.width()) {
        // Wide content scrolls except in view type 0, where the part beyond the row's width stays
        // out of reach of a swipe.
        m_sortScrollView->setScrollEnabled(m_viewType != 0);
        m_sortScrollView->setPagingEnabled(false);
        m_sortScrollView->setContentSize(Size(contentWidth, std::trunc(b.height())));
        m_sortScrollView->setShowsHorizontalScrollIndicator(false);
    } else {
        m_sortScrollView->setScrollEnabled(false);
    }
    // New titles start from the left edge, wherever the row had been scrolled to.
    m_sortScrollView->setContentOffset(Point(0, 0));
}

void categorySortView::panHighlightImgView(GestureRecognizer* recognizer)
{
    auto* pan = static_cast<PanGestureRecognizer*>(recognizer);
    if (!m_highlightImgView)
        return;
    const Point t = pan->translationInView(m_sortScrollView);
    const Rect bar = m_highlightImgView->frame();
    const Rect limits = m_sortScrollView->frame();
    const double left = bar.x() + t.x;
    // A step that would bring the bar to an edge of the scroll view is dropped, not shortened, so
    // the bar stops slightly before the edge.
    if (left + bar.width() < limits.maxX() && left > limits.minX())
        m_highlightImgView->setCenter(Point(m_highlightImgView->center().x + t.x, m_highlightImgView->center().y));
    // Setting the translation back to zero makes the next event deliver just the movement since
    // this one; otherwise earlier steps would be added again.
    pan->setTranslation(Point(0, 0), m_sortScrollView);
    if (pan->state() == GestureState::Ended)
        moveHighlightImgViewToAndSelectClosedBtn();
}

void categorySortView::moveHighlightImgViewToAndSelectClosedBtn()
{
    if (!m_highlightImgView || m_buttons.empty())
        return;
    // A resting bar's centre lies about 1.5 points left of its button's centre, because it extends
    // 20 to the left and 17 to the right.
    const double barCenter = m_highlightImgView->frame().midX();
    Button* nearest = nullptr;
    double best = std::numeric_limits<double>::infinity();
    for (Button* b : m_buttons) {
        const double d = std::abs(b->frame().midX() - barCenter);
        // The strict comparison lets the left button win a tie. With button centres at 49 and 139
        // and the bar's centre at 100, the distances are 51 and 39, so the second is chosen.
        if (d < best) {
            best = d;
            nearest = b;
        }
    }
    Button* selected = getCurrSelectedButton();
    if (selected)
        setBtnNormalState(selected);
    // Dropped nearest to the button it came from: the bar slides back and the delegate hears
    // nothing.
    if (nearest == selected) {
        setBtnHighlightState(nearest, 0.5);
        return;
    }
    // Passes the drop on as a touch on the nearest button, so the delegate call, the index and the
    // bar follow the same path as for a tap.
    if (m_viewType == 2 || m_viewType == 3)
        btnTouchedUp(nearest);
    else if (m_viewType == 0)
        btnHeadTouchedUp(nearest);
}

void categorySortView::setLabelString(const QString& text)
{
    if (tag() != kLabelRowTag)
        return;
    // Button tags are plain indexes in the same scroll view, so the cast keeps a button with this
    // tag from being taken for the label.
    auto* label = qobject_cast<Label*>(m_sortScrollView->viewWithTag(kLabelTag));
    if (!label) {
        label = new Label(Rect());
        label->setTag(kLabelTag);
        label->setFont(getFont());
        label->setTextColor(QColor(92, 93, 94));
        label->setBackgroundColor(Qt::transparent);
        m_sortScrollView->addSubview(label);
    }
    const Size s = getProperStringSize(text, getFont());
    label->setText(text);
    // The text ends 30 points before the right edge: in a row 320 wide, a text 60 wide starts at
    // 230. The frame is set again for each text because its width changes.
    label->setFrame(Rect(std::trunc(bounds().width() - s.width - 30), 18, s.width, s.height));
}

void categorySortView::setSortViewBackgroundColor(const QString& pictureFile)
{
    const Image picture = Image::named(pictureFile);
    if (picture.isNull()) {
        setDrawHook({});
        return;
    }
    // A pattern of the picture stands for the colour; it is drawn where the
    // background colour would be, under the row's subviews.
    setDrawHook([picture](QPainter& painter, const Rect& rect) {
        // The hook keeps its own copy of the image, so it does not depend on the local variable
        // after this method returns.
        painter.fillRect(rect.toQt(), QBrush(picture.pixels()));
    });
    setNeedsDisplay();
}
