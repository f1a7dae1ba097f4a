#include "Class/MidPage/VideoListViews/MidPageIndexSelectionView.h"

#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

#include <cmath>

using namespace platform::ui;

MidPageIndexSelectionView::MidPageIndexSelectionView(const Rect& frame) : View(frame) {}

MidPageIndexSelectionView::~MidPageIndexSelectionView()
{
    if (m_sectionsScrollView)
        m_sectionsScrollView->setDelegate(nullptr);
}

void MidPageIndexSelectionView::reloadDataWithBtnCount(int count, const QStringList& titles)
{
    m_btnCount = count;
    m_btnTitles = titles;
    cleareBtns();
    setupViews();
    addSectionsBtns();
    adjustTriViews();
    selectSectionWithIndex(0);
}

void MidPageIndexSelectionView::setupDetailView()
{
    if (m_detailImageView)
        return;
    m_detailImageView = new ImageView(
        Rect(getDetailViewLeftCap(), getDetailViewTopCap(), getDetailViewWidth(), getDetailViewHeight_series()));
    m_detailImageView->setUserInteractionEnabled(false);
    const Image panel = Image::named(getDetailViewBgImage());
    const int half = int(panel.size().height / 2);
    m_detailImageView->setImage(panel.resizable(EdgeInsets(half, 5, half - 1, 5)));
    insertSubview(m_detailImageView, 0);
}

void MidPageIndexSelectionView::setupViews()
{
    setupDetailView();
    if (!m_sectionsScrollView) {
        m_selectionViewWidth = getSectionViewWidth();
        const double left = getTriViewLeftCap();
        m_sectionsScrollView = new ScrollView(Rect(left + 11, 0, m_selectionViewWidth, getSectionViewHeight()));
        m_sectionsScrollView->setShowsHorizontalScrollIndicator(false);
        m_sectionsScrollView->setShowsVerticalScrollIndicator(false);
        m_sectionsScrollView->setBackgroundColor(Qt::transparent);
        m_sectionsScrollView->setDelegate(this, this);
        addSubview(m_sectionsScrollView);
        m_leftTriImageView = new ImageView(Rect(left, getTriViewTopCap(), 8, 15));
        addSubview(m_leftTriImageView);
        m_rightTriImageView = new ImageView(Rect(left + 11 + m_selectionViewWidth + 4, getTriViewTopCap(), 8, 15));
        addSubview(m_rightTriImageView);
        m_triImageView = new ImageView(Rect(42, 56, 60, 2));
        m_triImageView->setImage(Image::named(getDetailViewTriImage()).resizable(EdgeInsets(10, 10, 10, 10)));
        m_sectionsScrollView->addSubview(m_triImageView);
        m_currentSectitonIndex = 0;
    }
}

void MidPageIndexSelectionView::setIsListView(bool isListView)
{
    if (!m_detailImageView)
        return;
    Rect f = m_detailImageView->frame();
    f.size.height = isListView ? getDetailViewHeight_list() : getDetailViewHeight_series();
    m_detailImageView->setFrame(f);
}

std::vector<double> MidPageIndexSelectionView::buttonWidths() const
{
    std::vector<double> widths;
    for (int i = 0; i < m_btnCount; ++i) {
        if (m_listType != 2) {
            widths.push_back(getSectionBtWidth_normal());
            continue;
        }
        const QString title = getBtnTitlesByIndex(i);
        widths.push_back(title.isNull() || title.contains(QString::fromUtf8("年")) ? getSectionBtWidth_selected()
                                                                                   : getSectionBtWidth_normal());
    }
    return widths;
}

void MidPageIndexSelectionView::cleareBtns()
{
    for (Button* button : m_sectionBtnsArray)
        button->removeAndDelete();
    m_sectionBtnsArray.clear();
}

void MidPageIndexSelectionView::addSectionsBtns()
{
    const std::vector<double> widths = buttonWidths();
    double x = 0;
    for (int i = 0; i < m_btnCount; ++i) {
        const double width = widths[size_t(i)];
        const double left = m_listType == 2 ? x : (getSectionBtWidth_normal() + getSectionBtCap()) * i;
        auto* button = new Button(Rect(left, getSectionBtTopCap(), width, kButtonHeight));
        button->setTitle(getBtnTitlesByIndex(i));
        button->setBackgroundColor(Qt::transparent);
        button->titleLabel()->setTextAlignment(TextAlignment::Center);
        button->titleLabel()->setFont(platform::ui::fonts::systemFont(17));
        button->setExclusiveTouch(true);
        button->setTitleColor(i == 0 ? getTextColor_selected() : getTextColor_normal());
        button->setTag(kFirstButtonTag + i);
        button->addTarget(this, &MidPageIndexSelectionView::didClickSectionBt, ControlEventTouchUpInside);
        markYear(button, m_listType == 2 && width == getSectionBtWidth_selected());
        m_sectionsScrollView->addSubview(button);
        m_sectionBtnsArray.push_back(button);
        x += std::trunc(width);
    }
    double total = 0;
    for (double w : widths)
        total += w;
    m_sectionsScrollView->setContentSize(Size(total, m_sectionsScrollView->bounds().height()));
    m_sectionsScrollView->setContentOffset(Point(0, 0));
    if (Button* first = buttonAt(0))
        m_triImageView->setFrame(getTriImageViewRectWithButton(first));
    m_sectionsScrollView->bringSubviewToFront(m_triImageView);
}

void MidPageIndexSelectionView::adjustSectionBtnsFrame()
{
    if (m_listType != 2)
        return;
    const std::vector<double> widths = buttonWidths();
    double x = 0;
    double total = 0;
    for (size_t i = 0; i < m_sectionBtnsArray.size() && i < widths.size(); ++i) {
        Button* button = m_sectionBtnsArray[i];
        Rect f = button->frame();
        f.origin.x = x;
        f.size.width = widths[i];
        button->setFrame(f);
        markYear(button, widths[i] == getSectionBtWidth_selected());
        x += std::trunc(widths[i]);
        total += widths[i];
    }
    m_sectionsScrollView->setContentSize(Size(total, m_sectionsScrollView->bounds().height()));
}

void MidPageIndexSelectionView::markYear(Button* button, bool wide)
{
    // The year mark follows the title: only wide buttons (showing a year) carry it.
    View* mark = button->viewWithTag(kYearMarkTag);
    if (wide && !mark) {
        auto* yearMark = new ImageView(Rect(4, 5, 12, 18));
        yearMark->setImage(Image::named(QStringLiteral("DetailsPage-YearLine.png")));
        yearMark->setUserInteractionEnabled(false);
        yearMark->setTag(kYearMarkTag);
        button->addSubview(yearMark);
    } else if (!wide && mark) {
        mark->removeAndDelete();
    }
}

void MidPageIndexSelectionView::adjustTriViews()
{
    if (!m_sectionsScrollView)
        return;
    const double content = m_sectionsScrollView->contentSize().width;
    const double width = m_sectionsScrollView->frame().width();
    const bool hidden = content <= width;
    m_leftTriImageView->setHidden(hidden);
    m_rightTriImageView->setHidden(hidden);
    const double x = m_sectionsScrollView->contentOffset().x;
    m_leftTriImageView->setImage(Image::named(x <= 0 ? QStringLiteral("DetailsPageTV-Time-Icon-Left-Normal.png")
                                                     : QStringLiteral("DetailsPageTV-Time-Icon-Left-Selected.png")));
    m_rightTriImageView->setImage(Image::named(x + width - content >= 0
                                                   ? QStringLiteral("DetailsPageTV-Time-Icon-Right-Normal.png")
                                                   : QStringLiteral("DetailsPageTV-Time-Icon-Right-Selected.png")));
}

void MidPageIndexSelectionView::scrollViewDidScroll(ScrollView* scrollView)
{
    Q_UNUSED(scrollView);
    adjustTriViews();
}

Button* MidPageIndexSelectionView::buttonAt(int index) const
{
    return index >= 0 && index < int(m_sectionBtnsArray.size()) ? m_sectionBtnsArray[size_t(index)] : nullptr;
}

QString MidPageIndexSelectionView::getBtnTitlesByIndex(int index) const
{
    return index >= 0 && index < m_btnTitles.size() ? m_btnTitles.at(index) : QString();
}

void MidPageIndexSelectionView::setTitleOfButton(int index, const QString& title)
{
    if (index >= 0 && index < m_btnTitles.size())
        m_btnTitles[index] = title;
    if (Button* button = buttonAt(index))
        button->setTitle(title);
}

Rect MidPageIndexSelectionView::getTriImageViewRectWithButton(Button* button) const
{
    const Rect f = button->frame();
    const double t = textSize(button->currentTitle(), button->titleLabel()->font(), f.size).width;
    return Rect(f.x() + f.width() / 2 - t / 2, f.y() + f.height() + getDetailViewTriTopCap(), t, 2);
}

void MidPageIndexSelectionView::recolour(int oldIndex, int newIndex)
{
    if (Button* old = buttonAt(oldIndex))
        old->setTitleColor(getTextColor_normal());
    if (Button* now = buttonAt(newIndex))
        now->setTitleColor(getTextColor_selected());
}

void MidPageIndexSelectionView::selectSectionWithIndex(int index)
{
    if (Button* button = buttonAt(index))
        didClickSectionBt(button);
}

void MidPageIndexSelectionView::selectSectionWithIndexWithoutAction(int index)
{
    Button* button = buttonAt(index);
    if (!button)
        return;
    if (index != m_currentSectitonIndex) {
        const int old = m_currentSectitonIndex;
        recolour(old, index);
        m_currentSectitonIndex = index;
        if (auto* d = m_delegate.get())
            d->didSelectPageIndexWithoutAction(index, old);
    }
    startDetailTriAnimationWithBtn(buttonAt(index));
}

void MidPageIndexSelectionView::didClickSectionBt(Button* button)
{
    const int index = button->tag() - kFirstButtonTag;
    if (index != m_currentSectitonIndex) {
        const int old = m_currentSectitonIndex;
        recolour(old, index);
        m_currentSectitonIndex = index;
        if (auto* d = m_delegate.get())
            d->didSelectPageIndex(index, old);
    }
    // The delegate may have retitled or rebuilt the buttons.
    if (Button* now = buttonAt(index))
        startDetailTriAnimationWithBtn(now);
}

void MidPageIndexSelectionView::swipeLeftGesture()
{
    if (Button* next = buttonAt(m_currentSectitonIndex + 1))
        didClickSectionBt(next);
}

void MidPageIndexSelectionView::swipeRightGesture()
{
    if (m_currentSectitonIndex > 0)
        if (Button* previous = buttonAt(m_currentSectitonIndex - 1))
            didClickSectionBt(previous);
}

void MidPageIndexSelectionView::startDetailTriAnimationWithBtn(Button* button)
{
    if (m_isFirstLoad)
        m_isFirstLoad = false;
    else
        adjustSectionBtnsFrame();
    QPointer<Button> target(button);
    QPointer<MidPageIndexSelectionView> self(this);
    View::animate(0.3, [self, target] {
        if (!self || !target)
            return;
        self->m_triImageView->setFrame(self->getTriImageViewRectWithButton(target));
        ScrollView* strip = self->m_sectionsScrollView;
        const Rect f = target->frame();
        const double offset = strip->contentOffset().x;
        const double width = strip->frame().width();
        if (f.x() + f.width() > offset + width)
            strip->setContentOffset(Point(f.x() + f.width() - width, 0));
        else if (f.x() <= offset)
            strip->setContentOffset(Point(f.x(), 0));
    });
}
