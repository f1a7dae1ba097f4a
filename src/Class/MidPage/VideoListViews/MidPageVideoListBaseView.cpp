/*
 * Shows one page of episodes as a sideways row of screen-wide cells, under a strip that selects
 * the page. A selection in the strip reaches the delegate, and showVideos then rebuilds the row
 * with the new videos. Dragging past either end takes the same path, through dragTurnedPage and
 * changeSectionIndex. Table row 0 is an empty leading row, so the videos' row r sits at table row
 * r + 1, and offsets are measured from there. m_isLoadingData stops a second turn by dragging
 * while a page is on its way.
 */
#include "Class/MidPage/VideoListViews/MidPageVideoListBaseView.h"

#include "Class/MidPage/VideoListViews/MidPageVideoListCell.h"
#include "Class/View/CustomView/CustomPageControl.h"
#include "modules/Utility/Classes/GrowlView/QVActivityIndicatorView.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Button.h"

#include <cmath>

using namespace platform::ui;

MidPageVideoListBaseView::MidPageVideoListBaseView(const Rect& frame) : View(frame) {}

MidPageVideoListBaseView::~MidPageVideoListBaseView()
{
    // The delayed calls capture a bare this, so none may run after the view is gone.
    platform::cancelPreviousPerformRequests(m_guard);
    if (m_tableView)
        m_tableView->setDelegate(nullptr);
}

void MidPageVideoListBaseView::setupViews()
{
    setupTableView();
}

// The width less 8 points on each side, cut to a whole number: a view 720 wide gives rows of 704.
// Row positions and page arithmetic all build on this value.
int MidPageVideoListBaseView::rowLength() const
{
    return int(bounds().width() - 16);
}

void MidPageVideoListBaseView::setupTableView()
{
    if (m_tableView)
        return;
    auto* table = new ScrollView(Rect(8, kListTop, bounds().width() - 16, kListHeight));
    table->setPagingEnabled(true);
    table->setShowsHorizontalScrollIndicator(false);
    table->setShowsVerticalScrollIndicator(false);
    table->setBackgroundColor(Qt::transparent);
    table->setDelegate(this, this);
    m_tableView = table;
    // The strip carries the panel that lies behind the list, so the row must be above it.
    if (m_indexSelectionView)
        insertSubviewAbove(table, m_indexSelectionView);
    else
        addSubview(table);
}

void MidPageVideoListBaseView::discardTableView()
{
    // The cells live in the paged row and go with it.
    m_visibleRows.clear();
    m_reusableCells.clear();
    if (m_tableView) {
        // Detached before the deletion, so that no scroll report from the dying row reaches
        // layoutVisibleRows.
        m_tableView->setDelegate(nullptr);
        m_tableView->removeAndDelete();
    }
}

// Set the type before rows or the strip are made: a cell and the strip receive it only at their
// creation. A type other than 0, 1 or 2 leaves the number of videos per cell as it was.
void MidPageVideoListBaseView::setListType(int type)
{
    m_listType = type;
    if (type == 1 || type == 2)
        m_videoNumPerCell = 4;
    else if (type == 0)
        m_videoNumPerCell = 10;
}

// Returns whether the page count changed. The count per page is stored only together with a new
// page count.
bool MidPageVideoListBaseView::setVideoTotalCount(int total, int totalPage, int countPerPage)
{
    Q_UNUSED(total);
    // The counts come from the service: the list shows no more pages than its strip holds.
    totalPage = std::min(totalPage, MidPageIndexSelectionView::kMostButtons);
    if (totalPage == m_pageCount)
        return false;
    m_pageCount = totalPage;
    m_videoCountPerPage = countPerPage;
    return true;
}

// With 65 videos at 30 a page, (65 + 29) / 30 gives 3 titles: 1-30, 31-60 and 61-65. With 61
// videos the last title is just 61. The sums use 64 bits so that a huge total cannot overflow.
QStringList MidPageVideoListBaseView::getSelectionTitlesWithTotalCount(int total, int countPerPage)
{
    QStringList titles;
    if (countPerPage <= 0 || total <= 0)
        return titles;
    // At most the strip's buttons, whatever the service counts.
    const int count = int(std::min<qint64>((qint64(total) + countPerPage - 1) / countPerPage,
                                           MidPageIndexSelectionView::kMostButtons));
    for (int k = 0; k < count; ++k) {
        const qint64 first = qint64(k) * countPerPage + 1;
        const qint64 last = std::min<qint64>(first + countPerPage - 1, total);
        titles << (first == last ? QString::number(first) : QStringLiteral("%1-%2").arg(first).arg(last));
    }
    return titles;
}

// Rounds up and leaves out the empty leading row: 30 videos at 4 a cell make 33 / 4 = 8 rows.
int MidPageVideoListBaseView::getTotalRowNumber() const
{
    if (m_videoNumPerCell <= 0)
        return 0;
    return (int(m_allVideos.size()) + m_videoNumPerCell - 1) / m_videoNumPerCell;
}

VideoItemList MidPageVideoListBaseView::getVideosByRowIndex(int row) const
{
    if (m_videoNumPerCell <= 0 || row < 0)
        return {};
    // The last row may be short: with 30 videos at 4 a cell, row 7 starts at 28 and gets two. A
    // row past the end gets none.
    return m_allVideos.mid(row * m_videoNumPerCell, m_videoNumPerCell);
}

int MidPageVideoListBaseView::getRowHeight() const
{
    return rowLength();
}

MidPageVideoListCell* MidPageVideoListBaseView::cellForRow(int row) const
{
    const auto found = m_visibleRows.find(row);
    return found == m_visibleRows.end() ? nullptr : found->second;
}

// Keeps cells only for the rows in view. Rows that left are released first, so that the second
// loop can reuse their cells before it makes new ones. Rows that stay are not refilled; reloadRows
// does that.
void MidPageVideoListBaseView::layoutVisibleRows()
{
    ScrollView* table = m_tableView;
    if (!table)
        return;
    const int length = rowLength();
    if (length <= 0)
        return;
    const int rows = getTotalRowNumber() + 1;
    const double left = table->contentOffset().x;
    const int first = std::max(0, int(std::floor(left / length)));
    // The 1 taken off keeps a row that only touches the right edge out. With rows and table 704
    // wide, offset 704 gives 1407 / 704, so row 1 alone is in view; offset 1056 gives rows 1 and
    // 2.
    const int last = std::min(rows - 1, int(std::floor((left + table->bounds().width() - 1) / length)));
    for (auto it = m_visibleRows.begin(); it != m_visibleRows.end();) {
        if (it->first < first || it->first > last) {
            it->second->setHidden(true);
            m_reusableCells.push_back(it->second);
            it = m_visibleRows.erase(it);
        } else {
            ++it;
        }
    }
    for (int row = first; row <= last; ++row) {
        if (m_visibleRows.count(row))
            continue;
        MidPageVideoListCell* cell = nullptr;
        if (!m_reusableCells.empty()) {
            cell = m_reusableCells.back();
            m_reusableCells.pop_back();
            cell->setHidden(false);
        } else {
            cell = new MidPageVideoListCell(Rect(0, 0, length, kListHeight));
            cell->setListType(m_listType);
            table->addSubview(cell);
        }
        cell->setFrame(Rect(row * length, 0, length, kListHeight));
        cell->setDelegate(this);
        // Cells count from the first row of videos, so the leading row gets index -1 and an empty
        // list.
        cell->setCurrentRowIndex(row - 1);
        cell->updateContentWithVideos(row == 0 ? VideoItemList() : getVideosByRowIndex(row - 1));
        m_visibleRows[row] = cell;
    }
}

// Refreshes just the cells in view; the others take current videos when layoutVisibleRows brings
// them in.
void MidPageVideoListBaseView::reloadRows()
{
    for (auto& [row, cell] : m_visibleRows)
        cell->updateContentWithVideos(row == 0 ? VideoItemList() : getVideosByRowIndex(row - 1));
}

void MidPageVideoListBaseView::scrollToTableRow(int row, bool animated)
{
    if (m_tableView)
        m_tableView->setContentOffset(Point(double(row) * rowLength(), 0), animated);
}

void MidPageVideoListBaseView::showVideos(const VideoItemList& videos, int page)
{
    Q_UNUSED(page);
    // Each page replaces the previous one on a new paged row.
    discardTableView();
    setupTableView();
    m_allVideos = videos;
    const int rows = getTotalRowNumber();
    if (m_tableView) {
        // Rows of one screen each after the empty leading row, and a 1-point footer.
        m_tableView->setContentSize(Size((rows + 1) * rowLength() + 1, kListHeight));
        m_tableView->setContentOffset(Point(0, 0));
        layoutVisibleRows();
    }
    m_isLoadingData = false;
    loadingViewShow(false);
    if (m_needsPageControl) {
        if (rows >= 2)
            setupPageControl();
        adjustPageCount();
    } else if (m_pageContrl) {
        m_pageContrl->removeAndDelete();
    }
    // Delayed so that the scroll to the opening row comes after the new row, its dots and the
    // loading state are in place.
    platform::performAfterDelay(m_guard, 0, [this] { scrollToRightPlace(); });
}

// Picks the opening row: the playing video when asked for, else the last row after a backward
// drag, else the first row of videos.
void MidPageVideoListBaseView::scrollToRightPlace()
{
    if (m_shouldScrollToCurrentPlayingVideo) {
        selectPageByPageIndexWithoutAction(m_currentSectitonIndex);
        scrollToCurrentPlayingItem();
        m_shouldScrollToCurrentPlayingVideo = false;
        return;
    }
    if (m_shouldScrollToLastPage) {
        // Must be cleared before the scroll: while it is set, scrollViewDidScroll puts the row
        // back to the first videos.
        m_shouldScrollToLastPage = false;
        scrollToTableRow(getTotalRowNumber(), false);
    } else {
        scrollToTableRow(1, false);
    }
}

void MidPageVideoListBaseView::scrollToCurrentPlayingItem()
{
    // The first video that plays now.
    for (int i = 0; i < m_allVideos.size(); ++i) {
        if (!isVideoItemPlaying(m_allVideos.at(i)))
            continue;
        // With four videos to a row, video 9 has 9 / 4 = 2, so it is in table row 3, behind the
        // leading row, and under dot 2.
        scrollToTableRow(i / 4 + 1, true);
        if (m_pageContrl)
            m_pageContrl->setSelectedIndex(i / 4);
        return;
    }
}

void MidPageVideoListBaseView::selectPageByPageIndexWithoutAction(int index)
{
    if (m_indexSelectionView)
        m_indexSelectionView->selectSectionWithIndexWithoutAction(index);
}

// The strip treats this as a touch and reports back to didSelectPageIndex, which asks the delegate
// for the page.
void MidPageVideoListBaseView::changeSectionIndex(int index)
{
    m_isLoadingData = true;
    if (m_indexSelectionView)
        m_indexSelectionView->selectSectionWithIndex(index);
}

QVActivityIndicatorView* MidPageVideoListBaseView::ensureLoadingIndicator()
{
    if (!m_loadingIndicator) {
        m_loadingIndicator = new QVActivityIndicatorView();
        addSubview(m_loadingIndicator);
    }
    return m_loadingIndicator;
}

// Makes the retry button once, hidden, and centres it again at each call; networkErrShow uncovers
// it.
Button* MidPageVideoListBaseView::ensureErrRemindView()
{
    if (!m_errRemindView) {
        const Image picture = Image::named(QStringLiteral("DetailsPageTV-Time-Icon-CacheError.png"));
        auto* button = new Button(Rect(Point(0, 0), picture.size()));
        button->setImage(picture);
        button->setBackgroundColor(Qt::transparent);
        button->setHidden(true);
        button->addTarget(this, &MidPageVideoListBaseView::retryLoadingList, ControlEventTouchUpInside);
        addSubview(button);
        m_errRemindView = button;
    }
    m_errRemindView->setCenter(getLoadingViewCenter());
    return m_errRemindView;
}

// Without a table the size is the one setupTableView would give it, so the centre is the same
// before the row exists.
Point MidPageVideoListBaseView::getLoadingViewCenter() const
{
    const double width = m_tableView ? m_tableView->frame().width() : bounds().width() - 16;
    const double height = m_tableView ? m_tableView->frame().height() : kListHeight;
    return Point(int(width / 2), int(height / 2) + kListTop);
}

// Loading hides both the list and the retry button. Ending it shows the list again and makes no
// indicator if there was none.
void MidPageVideoListBaseView::loadingViewShow(bool show)
{
    if (show) {
        QVActivityIndicatorView* spinner = ensureLoadingIndicator();
        spinner->setCenter(getLoadingViewCenter());
        bringSubviewToFront(spinner);
        spinner->startAnimating();
        if (m_errRemindView)
            m_errRemindView->setHidden(true);
    } else if (m_loadingIndicator) {
        m_loadingIndicator->stopAnimating();
    }
    if (m_loadingIndicator)
        m_loadingIndicator->setHidden(!show);
    if (m_tableView)
        m_tableView->setHidden(show);
}

void MidPageVideoListBaseView::networkErrShow(bool show)
{
    if (show) {
        ensureErrRemindView();
        // This uncovers the list, so the list has to be hidden after it, at the end of the method.
        loadingViewShow(false);
        // The failed load is over, so the block on turning pages by dragging is lifted.
        m_isLoadingData = false;
    }
    if (m_errRemindView)
        m_errRemindView->setHidden(!show);
    if (m_tableView)
        m_tableView->setHidden(show);
}

void MidPageVideoListBaseView::retryLoadingList()
{
    // The failed page may have been reached by dragging backwards; after a retry it opens at its
    // first row instead of its last.
    m_shouldScrollToLastPage = false;
    if (auto* d = m_delegate.get())
        d->retryToLoadVideoList(this);
}

MidPageIndexSelectionView* MidPageVideoListBaseView::makeIndexSelectionView(const Rect& frame)
{
    return new MidPageIndexSelectionView(frame);
}

void MidPageVideoListBaseView::setupIndexSelectionView()
{
    if (m_indexSelectionView)
        return;
    MidPageIndexSelectionView* strip = makeIndexSelectionView(Rect(0, 0, bounds().width(), kStripHeight));
    strip->setDelegate(this);
    strip->setListType(m_listType);
    m_indexSelectionView = strip;
    if (m_tableView && m_tableView->superview() == this)
        insertSubviewBelow(strip, m_tableView);
    else
        addSubview(strip);
}

void MidPageVideoListBaseView::discardIndexSelectionView()
{
    if (m_indexSelectionView)
        m_indexSelectionView->removeAndDelete();
}

// The dots only mark the position and take no touches.
void MidPageVideoListBaseView::setupPageControl()
{
    if (m_pageContrl)
        return;
    auto* dots = new CustomPageControl(Rect(0, 0, bounds().width(), 10));
    dots->setDotGap(6);
    dots->setDotImgName(QStringLiteral("Point-Normal.png"), 0);
    dots->setDotImgName(QStringLiteral("Point-Selected.png"), 1);
    dots->setBackgroundColor(Qt::transparent);
    dots->setUserInteractionEnabled(false);
    addSubview(dots);
    m_pageContrl = dots;
}

// Needs the new videos in place, since it counts their rows. The number of dots set here is also
// what the drag handlers take as the number of rows.
void MidPageVideoListBaseView::adjustPageCount()
{
    if (!m_pageContrl)
        return;
    const int rows = getTotalRowNumber();
    if (rows < 2) {
        m_pageContrl->removeAndDelete();
        return;
    }
    m_pageContrl->setNumberOfPages(rows);
    m_pageContrl->setSelectedIndex(0);
    // At the bottom of the view, inside it: the view's edge would cut the dots.
    m_pageContrl->setCenter(
        Point(int(bounds().width() / 2), int(bounds().height() - m_pageContrl->bounds().height() / 2)));
    m_pageContrl->setHidden(false);
}

void MidPageVideoListBaseView::didSelectPageIndex(int index, int oldIndex)
{
    Q_UNUSED(oldIndex);
    if (index == m_currentSectitonIndex)
        return;
    MidPageVideoListViewDelegateProtocol* d = m_delegate.get();
    if (!d)
        return;
    // Stored before the delegate is told, so that a delegate answering at once with showVideos
    // finds the new page current.
    m_currentSectitonIndex = index;
    m_paging = true;
    d->videoPageChanged(index);
}

void MidPageVideoListBaseView::didClickVideoItemWithCurrentPageIndex(int index)
{
    // The current episode's poster, as its number, does nothing while the
    // player is on it.
    const VideoItemPtr video = index >= 0 && index < m_allVideos.size() ? m_allVideos.at(index) : nullptr;
    if (video && isCurrentEpisodeUnderWay(video->vid))
        return;
    if (auto* d = m_delegate.get())
        d->videoShouldBePlayedWithPage(m_currentSectitonIndex, index);
}

// Matches by the video's playOrder, not its vid. Without a data source or a list from it, nothing
// counts as played.
bool MidPageVideoListBaseView::isVideoItemPlayed(const VideoItemPtr& video)
{
    MidPageVideoListViewDataSourceProtocol* source = m_dataSource.get();
    const std::optional<QVariantList> played = source ? source->getPlayedVideos() : std::nullopt;
    return video && played && played->contains(QVariant(video->playOrder));
}

// 0 stands for no current episode, and both callers treat it so: a video whose vid is 0 never
// matches.
int MidPageVideoListBaseView::markedVid()
{
    MidPageVideoListViewDataSourceProtocol* source = m_dataSource.get();
    return source ? source->getCurVideoVid().value_or(0) : 0;
}

bool MidPageVideoListBaseView::isCurrentEpisodeUnderWay(int vid)
{
    if (vid == 0 || vid != markedVid())
        return false;
    // A player that is not shown plays nothing; asking it would make one.
    if (!QMVideoPlayerViewController::isBeingShowed())
        return false;
    QMVideoPlayerViewController* player = QMVideoPlayerViewController::defaultVideoPlayer();
    // A failed player does not count, so a tap on the current episode still reaches the delegate
    // and can start it again.
    return player && !player->isPlaybackFailed();
}

// Compares only with the episode the data source names. Unlike isCurrentEpisodeUnderWay, it does
// not ask whether a player is shown.
bool MidPageVideoListBaseView::isVideoItemPlaying(const VideoItemPtr& video)
{
    const int vid = markedVid();
    return video && vid != 0 && video->vid == vid;
}

// ---------------------------------------------------------------- turning pages by dragging

void MidPageVideoListBaseView::scrollViewDidScroll(ScrollView* scrollView)
{
    if (scrollView != m_tableView)
        return;
    layoutVisibleRows();
    const double length = rowLength();
    // The distance from the first row of videos; negative means the empty leading row is coming
    // into view.
    const double p = scrollView->contentOffset().x - length;
    if (m_pageContrl) {
        // Picks the nearest row. With rows of 704, p = 300 gives -1 + 1 = dot 0, and p = 400 gives
        // 0 + 1 = dot 1.
        const int dot = int(std::floor((p - length / 2) / length)) + 1;
        if (dot >= 0 && dot != m_pageContrl->selectedIndex())
            m_pageContrl->setSelectedIndex(dot);
    }
    // Holds the list at the first videos in three cases: the first page has no page before it, a
    // backward turn is already waiting for its videos, or the leading row is more than half in
    // view.
    if ((m_currentSectitonIndex == 0 && p < 0) || m_shouldScrollToLastPage || p < -length / 2) {
        // Moving the offset reports a scroll again; this test ends that repeat once the list is in
        // place.
        if (scrollView->contentOffset().x != length)
            scrollView->setContentOffset(Point(length, 0));
    }
}

// Decides on a page turn from where the finger let go. Before the first videos means the previous
// page, past the last row the next one.
void MidPageVideoListBaseView::scrollViewDidEndDragging(ScrollView* scrollView, bool willDecelerate)
{
    Q_UNUSED(willDecelerate);
    if (scrollView != m_tableView)
        return;
    const double length = rowLength();
    const double p = scrollView->contentOffset().x - length;
    const int dots = m_pageContrl ? m_pageContrl->numberOfPages() : 1;
    const int videos = int(m_allVideos.size());
    std::optional<int> target;
    if (p < 0)
        target = m_currentSectitonIndex - 1;
    if (videos > 4 || videos == 0) {
        // True when p lies past the start of the last row: with 8 dots and rows of 704, when p > 7
        // * 704 = 4928. One to four videos fill a single row, so there any p above 0 is enough.
        if (length * dots < length + p)
            target = m_currentSectitonIndex + 1;
    } else if (p > 0) {
        target = m_currentSectitonIndex + 1;
    }
    if (target)
        dragTurnedPage(*target);
}

// Catches a fling that passes an end only after the finger has lifted. Pages of fewer than five
// videos are left to scrollViewDidEndDragging.
void MidPageVideoListBaseView::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    if (scrollView != m_tableView || m_allVideos.size() < 5)
        return;
    const int length = rowLength();
    const double p = scrollView->contentOffset().x - length;
    if (m_pageContrl && p >= 0)
        m_pageContrl->setSelectedIndex(int(p) / length);
    // The end of the drag may have turned the page already; without this test one fling could ask
    // twice.
    if (m_isLoadingData)
        return;
    const int dots = m_pageContrl ? m_pageContrl->numberOfPages() : 1;
    if (double(length) * dots < length + p)
        dragTurnedPage(m_currentSectitonIndex + 1);
    else if (p < 0)
        dragTurnedPage(m_currentSectitonIndex - 1);
}

// The one gate for turns by dragging: a target outside the pages, or a page still loading, is
// dropped. A backward turn, such as from page 3 to 2, opens at the last row, so the list reads on
// without a jump.
void MidPageVideoListBaseView::dragTurnedPage(int target)
{
    if (target < 0 || target >= pageLimitForDragging() || m_isLoadingData)
        return;
    m_shouldScrollToLastPage = target < m_currentSectitonIndex;
    m_isLoadingData = true;
    // Delayed because turning the page can replace the scroll view whose callback is still
    // running.
    platform::performAfterDelay(m_guard, 0, [this, target] { changeSectionIndex(target); });
}

// ---------------------------------------------------------------- months of a variety album

void MidPageVideoListBaseView::setupIndexData()
{
    if (m_indexDataArray)
        return;
    MidPageVideoListViewDataSourceProtocol* source = m_dataSource.get();
    const std::optional<QVariantList> data = source ? source->getIndexingData() : std::nullopt;
    m_indexDataArray = MidPageYearMonthIndex::buildEntries(data.value_or(QVariantList()));
}

QStringList MidPageVideoListBaseView::getBtTitles() const
{
    return m_indexDataArray ? MidPageYearMonthIndex::titlesOf(*m_indexDataArray) : QStringList();
}

bool MidPageVideoListBaseView::setMonthTotals(int totalPage, int countPerPage)
{
    totalPage = std::min(totalPage, MidPageIndexSelectionView::kMostButtons);
    if (totalPage == m_pageCount)
        return false;
    m_pageCount = totalPage;
    m_videoCountPerPage = countPerPage;
    if (m_indexSelectionView && m_indexSelectionView->btnCount() != totalPage && totalPage != 1) {
        // Both have to go: setupIndexData and setupIndexSelectionView do nothing while the old
        // entries and strip exist. A total of one page keeps them.
        m_indexDataArray.reset();
        discardIndexSelectionView();
    }
    setupIndexData();
    setupIndexSelectionView();
    return true;
}

// With action, a repeated selection or a missing delegate leaves both the index and the titles
// alone. Without action, the index moves and the delegate is not told. Retitling needs the old
// index as well as the new one, and entries from setupIndexData.
void MidPageVideoListBaseView::selectMonth(int index, int oldIndex, bool withAction)
{
    MidPageVideoListViewDelegateProtocol* d = m_delegate.get();
    if (withAction) {
        if (index == oldIndex || !d)
            return;
        m_currentSectitonIndex = index;
        d->videoPageChanged(index);
    } else {
        m_currentSectitonIndex = index;
    }
    if (m_indexDataArray)
        MidPageYearMonthIndex::retitleStrip(m_indexSelectionView, *m_indexDataArray, index, oldIndex);
}
