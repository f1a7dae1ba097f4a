/*
 * Draws one album's episodes as posters, months or numbers on top of a shared base view. Totals
 * come in through setVideoTotalCount, which fills the strip of section buttons, and showVideos
 * then brings the items of one page. The poster and month lists leave their rows to the base
 * class, while the number list keeps a paged scroll view of its own and adds the buttons of each
 * album page once. In the number list a strip touch or a swipe first moves m_currentSectitonIndex
 * and then asks the delegate for the page.
 */
#include "Class/MidPage/VideoListViews/MidPageVideoListViews.h"

#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

// ---------------------------------------------------------------- posters (list type 1)

MidPageVideoListListView::MidPageVideoListListView(const Rect& frame) : MidPageVideoListBaseView(frame)
{
    setListType(1);
    setupViews();
}

bool MidPageVideoListListView::setVideoTotalCount(int total, int totalPage, int countPerPage)
{
    if (!MidPageVideoListBaseView::setVideoTotalCount(total, totalPage, countPerPage))
        return false;
    m_countPerPage = countPerPage;
    // A strip with another number of buttons is thrown away and built anew: going from 3 pages to
    // 5 does so. Going to a single page keeps the strip and reloads it with one button.
    if (m_indexSelectionView && m_indexSelectionView->btnCount() != totalPage && totalPage != 1)
        discardIndexSelectionView();
    setupIndexSelectionView();
    m_indexSelectionView->reloadDataWithBtnCount(totalPage, getSelectionTitlesWithTotalCount(total, countPerPage));
    m_indexSelectionView->setIsListView(true);
    return true;
}

void MidPageVideoListListView::scrollToCurrentPlayingItem()
{
    const int index = m_currentPlayingVideoIndex;
    if (index >= 0 && index < m_allVideos.size()) {
        // Four posters share a row, and table rows run one ahead of the page dots: video 5 is in
        // row 2 and at dot 1.
        scrollToTableRow(index / 4 + 1, false);
        if (m_pageContrl)
            m_pageContrl->setSelectedIndex(index / 4);
    }
    // The request is used up even if the index was out of range, so that a later reload does not
    // pull the user away from the row being looked at.
    m_shouldScrollToCurrentPlayingVideo = false;
    m_currentPlayingVideoIndex = -1;
}

void MidPageVideoListListView::showVideoPlayList()
{
    reloadRows();
}

// ---------------------------------------------------------------- months (list type 2)

MidPageVideoIndexingListView::MidPageVideoIndexingListView(const Rect& frame) : MidPageVideoListListView(frame)
{
    // The poster constructor has already run setupViews with list type 1 by now; this changes the
    // type alone.
    setListType(2);
}

bool MidPageVideoIndexingListView::setVideoTotalCount(int total, int totalPage, int countPerPage)
{
    if (!setMonthTotals(totalPage, countPerPage))
        return false;
    m_countPerPage = countPerPage;
    // The strip has one button for each month title, whatever the page count is. Without titles it
    // gets one button with the range of the first page: 5 videos at 20 a page give 1-5, 50 videos
    // give 1-20.
    const QStringList titles = getBtTitles();
    if (!titles.isEmpty())
        m_indexSelectionView->reloadDataWithBtnCount(int(titles.size()), titles);
    else
        m_indexSelectionView->reloadDataWithBtnCount(
            1, {total == 1 ? QStringLiteral("1") : QStringLiteral("1-%1").arg(std::min(countPerPage, total))});
    m_indexSelectionView->setIsListView(true);
    return true;
}

int MidPageVideoIndexingListView::pageLimitForDragging() const
{
    // Without month data the limit is 0.
    return m_indexDataArray ? int(m_indexDataArray->size()) : 0;
}

void MidPageVideoIndexingListView::didSelectPageIndex(int index, int oldIndex)
{
    selectMonth(index, oldIndex, true);
}

void MidPageVideoIndexingListView::didSelectPageIndexWithoutAction(int index, int oldIndex)
{
    selectMonth(index, oldIndex, false);
}

// ---------------------------------------------------------------- numbers (list type 0)

MidPageVideoListSeriesView::MidPageVideoListSeriesView(const Rect& frame) : MidPageVideoListBaseView(frame)
{
    setListType(0);
    setupViews();
}

MidPageVideoListSeriesView::~MidPageVideoListSeriesView()
{
    // The scroll view is destroyed later, by the base classes, when this part of the object is
    // gone. Without a delegate it cannot call back into it.
    if (m_seriesScrollView)
        m_seriesScrollView->setDelegate(nullptr);
}

void MidPageVideoListSeriesView::setupSeriesScrollView()
{
    // Both setVideoTotalCount and setupVideoBtnsOnPage call this, whichever comes first; a second
    // scroll view would leave the buttons already added in the old one.
    if (m_seriesScrollView)
        return;
    // The view leaves 12 at the left and right. Its height of 137 is what addOneVideoBtn shares
    // out among the rows and the spaces around them.
    auto* screens = new ScrollView(Rect(12, 58, bounds().width() - 24, 137));
    screens->setPagingEnabled(true);
    screens->setScrollEnabled(true);
    screens->setShowsHorizontalScrollIndicator(false);
    screens->setShowsVerticalScrollIndicator(false);
    screens->setBackgroundColor(Qt::transparent);
    screens->setDelegate(this, this);
    addSubview(screens);
    m_seriesScrollView = screens;
}

bool MidPageVideoListSeriesView::setVideoTotalCount(int total, int totalPage, int countPerPage)
{
    if (!MidPageVideoListBaseView::setVideoTotalCount(total, totalPage, countPerPage))
        return false;
    // The page count is worked out here by rounding up, and totalPage goes only to the base class:
    // 45 videos at 30 a page give (45 + 29) / 30 = 2. The sum is done in 64 bits so that a huge
    // total cannot overflow, the result is capped at the most buttons the strip can have, and a
    // page size of 0 gives no pages instead of a division by zero.
    const int pages = countPerPage > 0 && total > 0
        ? int(std::min<qint64>((qint64(total) + countPerPage - 1) / countPerPage, MidPageIndexSelectionView::kMostButtons))
        : 0;
    if (m_indexSelectionView && m_indexSelectionView->btnCount() != pages && pages != 1)
        discardIndexSelectionView();
    setupIndexSelectionView();
    m_indexSelectionView->reloadDataWithBtnCount(pages, getSelectionTitlesWithTotalCount(total, countPerPage));
    setupSeriesScrollView();
    const Rect screen = m_seriesScrollView->frame();
    // One screen width per page must agree with the page * width offset in addOneVideoBtn.
    m_seriesScrollView->setContentSize(Size(screen.width() * pages, screen.height()));
    return true;
}

void MidPageVideoListSeriesView::showVideos(const VideoItemList& videos, int page)
{
    MidPageVideoListBaseView::showVideos(videos, page);
    if (m_seriesScrollView)
        m_seriesScrollView->setHidden(false);
    // A page beyond the count has no screen to put buttons on.
    if (page >= m_pageCount)
        return;
    // Buttons of earlier pages stay in the scroll view, so a page that arrives again must not get
    // a second set on top of the first. Its marks are still renewed below.
    if (!isPageAdded(page))
        setupVideoBtnsOnPage(page, videos);
    highlightPlayedVideos(true);
}

bool MidPageVideoListSeriesView::isPageAdded(int page) const
{
    return m_pageIndexes.contains(QString::number(page));
}

void MidPageVideoListSeriesView::setupVideoBtnsOnPage(int page, const VideoItemList& videos)
{
    setupSeriesScrollView();
    for (int i = 0; i < videos.size(); ++i)
        if (videos.at(i))
            addOneVideoBtn(videos.at(i), page * m_videoCountPerPage + i);
    m_pageIndexes << QString::number(page);
}

void MidPageVideoListSeriesView::addOneVideoBtn(const VideoItemPtr& video, int index)
{
    // At 30 a page, index 47 is on page 1 with k 17, which is row 1 and column 2. The lower bound
    // of 1 keeps the divisions valid before a page size is known.
    const int perPage = std::max(1, m_videoCountPerPage);
    const int width = int(m_seriesScrollView->frame().width());
    const int height = int(m_seriesScrollView->frame().height());
    const int page = index / perPage;
    const int k = index % perPage;
    const int row = k / kPerRow;
    const int column = k % kPerRow;
    // Fifteen buttons of 43 take 645, with 4 left free at each end and 14 gaps between them: a
    // width of 976 gives gaps of 23. For two rows of 38 in a height of 137, v is 61 / 3 = 20, used
    // above, between and below the rows.
    const int gap = (width - 8 - 645) / 14;
    const int v = (height - (perPage / kPerRow) * int(kButtonHeight)) / 3;
    auto* button = new Button(Rect(page * width + 4 + column * (gap + kButtonWidth), v + row * (v + kButtonHeight),
                                   kButtonWidth, kButtonHeight));
    button->setExclusiveTouch(true);
    button->setClipsToBounds(false);
    button->setTitle(QString::number(video->playOrder));
    button->titleLabel()->setTextAlignment(TextAlignment::Center);
    button->titleLabel()->setFont(fonts::systemFont(17));
    // The tag holds the index over the whole album, which videoBtnSelected turns back into an
    // index within the page.
    button->setTag(kFirstButtonTag + index);
    button->addTarget(this, &MidPageVideoListSeriesView::videoBtnSelected, ControlEventTouchUpInside);
    setState(0, button);
    m_seriesScrollView->addSubview(button);
    m_videoBtnsArray.push_back(button);
    // If two videos share a vid, this map finds the later button, while m_vidOfButton keeps the
    // vid for both, so both get marked as playing.
    m_videoIdBtnMap.insert(video->vid, button);
    m_vidOfButton.insert(button, video->vid);
}

void MidPageVideoListSeriesView::setState(int state, Button* button)
{
    // The mark is made the first time a button turns to playing and is then shown or hidden, found
    // again by its tag.
    View* mark = button->viewWithTag(kPlayingMarkTag);
    if (state == 2) {
        button->setTitleColor(Qt::white);
        button->titleLabel()->setShadowColor(QColor(110, 12, 7));
        button->titleLabel()->setShadowOffset(Size(0, -1));
        if (!mark) {
            auto* image = new ImageView(Rect(0, 0, 43, 43));
            image->setImage(Image::named(QStringLiteral("DetailsPageTV-Anthology-Btn.png")));
            image->setTag(kPlayingMarkTag);
            // Touches must reach the button and not the image lying on it.
            image->setUserInteractionEnabled(false);
            image->setCenter(Point(button->bounds().width() / 2, button->bounds().height() / 2));
            button->insertSubviewBelow(image, button->titleLabel());
            mark = image;
        }
        mark->setHidden(false);
        return;
    }
    // This also undoes the white title and the dark shadow of the playing state.
    button->setTitleColor(state == 1 ? QColor(151, 153, 158) : QColor(55, 56, 57));
    button->titleLabel()->setShadowColor(Qt::transparent);
    if (mark)
        mark->setHidden(true);
}

void MidPageVideoListSeriesView::highlightPlayedVideos(bool highlight)
{
    // The controller is both delegate and data source, so once the delegate is gone the data
    // source is not asked either.
    MidPageVideoListViewDataSourceProtocol* source = m_delegate ? m_dataSource.get() : nullptr;
    const QVariantList played = source ? source->getPlayedVideos().value_or(QVariantList()) : QVariantList();
    const int current = markedVid();
    for (Button* button : m_videoBtnsArray) {
        const int vid = m_vidOfButton.value(button);
        // Playing wins over played. The current episode is found by vid, but the played list is
        // compared with the number in the title: a button titled 12 turns to played if the list
        // holds 12, whatever its vid is.
        int state = 0;
        if (highlight && current != 0 && vid == current)
            state = 2;
        else if (highlight && played.contains(QVariant(button->currentTitle().toInt())))
            state = 1;
        setState(state, button);
    }
}

void MidPageVideoListSeriesView::videoBtnSelected(Button* button)
{
    // The current episode's number does nothing while the player is on it,
    // unless its load failed: then it is tried again.
    if (isCurrentEpisodeUnderWay(m_vidOfButton.value(button)))
        return;
    // Undoes the tag of addOneVideoBtn: tag 1848 on page 1 at 30 a page gives 1848 - 30 - 1801 =
    // 17.
    const int index = button->tag() - m_currentSectitonIndex * m_videoCountPerPage - kFirstButtonTag;
    if (auto* d = m_delegate.get())
        d->videoShouldBePlayedWithPage(m_currentSectitonIndex, index);
}

void MidPageVideoListSeriesView::switchSeriesScreen(bool forward, int pageCount, bool animated)
{
    m_currentSectitonIndex += forward ? pageCount : -pageCount;
    if (m_seriesScrollView)
        m_seriesScrollView->setContentOffset(
            Point(m_seriesScrollView->frame().width() * m_currentSectitonIndex, 0), animated);
}

void MidPageVideoListSeriesView::didSelectPageIndex(int index, int oldIndex)
{
    Q_UNUSED(oldIndex);
    if (index == m_currentSectitonIndex)
        return;
    // The section moves before the delegate is told, because the controller accepts an answer for
    // the current section alone. From 1 to 4 this is forward by 3.
    switchSeriesScreen(index > m_currentSectitonIndex, std::abs(index - m_currentSectitonIndex), true);
    if (auto* d = m_delegate.get()) {
        m_paging = true;
        d->videoPageChanged(index);
    }
}

void MidPageVideoListSeriesView::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    if (scrollView != m_seriesScrollView)
        return;
    const double width = scrollView->frame().width();
    // The offset is a whole number of screens once paging has settled: 1952 at a width of 976 is
    // page 2.
    m_currentSectitonIndex = width > 0 ? int(scrollView->contentOffset().x / width) : 0;
    // The index is already set here, so if the strip reports this selection back,
    // didSelectPageIndex sees no change and returns.
    if (m_indexSelectionView)
        m_indexSelectionView->selectSectionWithIndex(m_currentSectitonIndex);
    // A page whose buttons are already there needs no load after a swipe.
    if (isPageAdded(m_currentSectitonIndex))
        return;
    if (auto* d = m_delegate.get()) {
        m_paging = true;
        d->videoPageChanged(m_currentSectitonIndex);
    }
}

void MidPageVideoListSeriesView::scrollToCurrentPlayingItem()
{
    // All numbers of a page are on one screen, so turning to the page is enough to bring the
    // episode into view.
    if (m_seriesScrollView)
        m_seriesScrollView->setContentOffset(Point(m_seriesScrollView->frame().width() * m_currentSectitonIndex, 0));
}

Point MidPageVideoListSeriesView::getLoadingViewCenter() const
{
    // 126 is the middle of the scroll view's height: 58 + 137 / 2 in whole numbers.
    return Point(int(bounds().width() / 2), 126);
}

void MidPageVideoListSeriesView::loadingViewShow(bool show)
{
    MidPageVideoListBaseView::loadingViewShow(show);
    // networkErrShow sets the same flag, so the later of the two calls decides whether the numbers
    // are seen.
    if (m_seriesScrollView)
        m_seriesScrollView->setHidden(show);
}

void MidPageVideoListSeriesView::networkErrShow(bool show)
{
    MidPageVideoListBaseView::networkErrShow(show);
    if (m_seriesScrollView)
        m_seriesScrollView->setHidden(show);
}
