/*
 * Fills a table with an album's episodes and keeps the row of the current video marked. A request
 * goes through loadVidoListData to the page store, and its answer comes back to
 * refreshVideoListViewWithVideo, which replaces m_data and inserts the new rows. Notifications and
 * the view's appearance renew the mark or the list, while scrolling asks for the neighbouring
 * pages. m_loading holds back a second request while one is out, and m_selectedVideoIndexPath
 * remembers which row to unmark when the video changes.
 */
#include "Class/VideoPlayer/Boards/QMVPVideoListViewController.h"

#include "Class/VideoPlayer/Boards/QMBoardLook.h"
#include "Class/VideoPlayer/Boards/QMRecommendedListCell.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {

const QString kVideoListCellIdentifier = QStringLiteral("QMVideosListCell");

} // namespace

QMVPVideoListViewController::QMVPVideoListViewController(QMPlayerVideoManagerPtr manager)
    : m_videoManager(std::move(manager))
{
    // Without a manager there is neither a page store nor an observer, which is why the methods
    // below test both pointers before use.
    if (!m_videoManager)
        return;
    m_dataManager = std::make_unique<QMVideoListDataMananger>(m_videoManager->videoAlbum());
    auto& center = platform::NotificationCenter::defaultCenter();
    // The callbacks capture a bare this, so they must not run once the controller is gone; their
    // tokens live in m_observers for that reason.
    m_observers.push_back(center.addObserver(QMVideoPlayerVideoItemDidLoadNotification, nullptr,
                                             [this](const platform::Notification&) { updateVideoListSelectedVideo(); }));
    m_observers.push_back(center.addObserver(QMPlayerVideoManagerUpdateLocalVideoAlbumNotification, nullptr,
                                             [this](const platform::Notification&) { updateVideoList(); }));
}

QMVPVideoListViewController::~QMVPVideoListViewController() = default;

// The subviews stack in the order they are added: background, table, then the mask over the table.
// The first load comes last because refreshVideoListViewWithVideo drops a page that arrives while
// there is no table.
void QMVPVideoListViewController::viewDidLoad()
{
    auto* board = new QMPlayerBoards::BoardView(Rect(0, 0, 146, 768));
    board->setBackgroundColor(QColor(0, 0, 0, 204));
    setView(board);
    board->addSubview(QMPlayerBoards::boardBackground(board->bounds()));

    m_videoListView = new TableView(board->bounds(), TableViewStyle::Plain);
    m_videoListView->setBackgroundColor(Qt::transparent);
    m_videoListView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // At 140 a row, the 768 high board shows about five and a half episodes.
    m_videoListView->setRowHeight(140);
    m_videoListView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    m_videoListView->setDataSource(this, this);
    m_videoListView->setDelegate(this, this);
    board->addSubview(m_videoListView);
    board->addSubview(QMPlayerBoards::boardMask(m_videoListView->frame()));

    loadVidoListData(QMVideoListPageOrderReload);
}

void QMVPVideoListViewController::viewDidAppear(bool animated)
{
    ViewController::viewDidAppear(animated);
    // Catches up with a video change that came before the table existed, when the notification's
    // call had returned early.
    updateVideoListSelectedVideo();
}

void QMVPVideoListViewController::updateVideoList()
{
    if (!m_videoListView)
        return;
    // The table is brought down to no rows before the request, because an arriving page is
    // inserted as new rows and not shown by a reload.
    m_data.clear();
    m_videoListView->reloadData();
    loadVidoListData(QMVideoListPageOrderReload);
}

// Does nothing for an album that is not a series or while another request is out. An empty answer,
// which also stands for a failed load, is reported to the delegate only if the list has no rows
// yet; with rows on show it passes silently.
void QMVPVideoListViewController::loadVidoListData(int order)
{
    if (!m_videoManager || !m_dataManager || !m_videoManager->isSeriesVideo() || m_loading)
        return;
    // Set before the call, so that an answer given inside the call can clear it again; set
    // afterwards, it would stay on.
    m_loading = true;
    platform::GuardedPtr<QMVPVideoListViewController> self(this);
    m_dataManager->loadListDataWithPageOrder(order, [self](int page, const VideoItemList& items) {
        if (!self)
            return;
        if (!items.isEmpty())
            self->refreshVideoListViewWithVideo(items, page);
        else if (self->m_data.isEmpty() && self->m_delegate && self->m_delegate->answersRequestDataFailed())
            self->m_delegate->videoListDelgateRequestDataFailed(self.get());
        // Cleared after the rows are in, so a scroll callback during the insertion cannot start
        // another request, and before the post, so an observer may start one.
        self->m_loading = false;
        platform::NotificationCenter::defaultCenter().post(
            QMPlayerVideoManagerNotificationNameVideoSeriesUpdateFinished, self.get());
    });
}

// Expects a page at either end of the stored range, already put into the store, which the store
// does before it calls the completion.
void QMVPVideoListViewController::refreshVideoListViewWithVideo(const VideoItemList& items, int pageIndex)
{
    if (!m_videoListView || items.isEmpty())
        return;
    const VideoItemList all = m_dataManager->allVideos();
    const auto pages = m_dataManager->pageIndexList();
    const bool lowest = pages && !pages->isEmpty() && pages->first() == pageIndex;
    // With pages of 20, page 1 arriving below a stored page 2 takes rows 0 to 19; page 3 arriving
    // after them makes 60 episodes and takes rows 40 to 59.
    const int first = lowest ? 0 : int(all.size() - items.size());
    // The table counts its rows through m_data, so the list must have grown before the insertion
    // is announced.
    m_data = all;
    std::vector<IndexPath> rows;
    for (int i = 0; i < items.size(); ++i)
        rows.push_back(IndexPath::forRow(first + i, 0));
    m_videoListView->beginUpdates();
    m_videoListView->insertRowsAtIndexPaths(rows, TableViewRowAnimation::None);
    m_videoListView->endUpdates();
    // Equal sizes mean that this page is the whole list. Later pages skip the call, since it
    // scrolls to the playing row and would pull the list away from where the user is.
    if (m_data.size() == items.size())
        updateVideoListSelectedVideo();
}

// Looks for a video id, not a position. The walk runs to the end, so the last of several equal ids
// wins: ids 5, 7, 7 asked for 7 give row 2. Null items are passed over.
int QMVPVideoListViewController::vidoCellRowForOrder(int vid) const
{
    int row = kVideoListRowUnset;
    for (int i = 0; i < m_data.size(); ++i)
        if (m_data.at(i) && m_data.at(i)->vid == vid)
            row = i;
    return row;
}

void QMVPVideoListViewController::updateVideoListSelectedVideo()
{
    const QMPlayerVideoItemPtr current = m_videoManager ? m_videoManager->currentVideoItem() : nullptr;
    if (!current || !m_videoListView)
        return;
    const int row = vidoCellRowForOrder(current->vid);
    // The old mark goes before the new row is checked, so no visible cell keeps it when the
    // current video is not in the list. A row without a cell is passed over.
    if (m_selectedVideoIndexPath)
        if (auto* cell = qobject_cast<QMRecommendedListCell*>(m_videoListView->cellForRowAtIndexPath(*m_selectedVideoIndexPath)))
            cell->selectedVideo(false);
    if (row == kVideoListRowUnset || m_data.isEmpty())
        return;
    const IndexPath path = IndexPath::forRow(row, 0);
    m_selectedVideoIndexPath = path;
    if (auto* cell = qobject_cast<QMRecommendedListCell*>(m_videoListView->cellForRowAtIndexPath(path)))
        cell->selectedVideo(true);
    m_videoListView->selectRowAtIndexPath(path, true, TableViewScrollPosition::Middle);
    // The row may have come into view only now.
    if (auto* cell = qobject_cast<QMRecommendedListCell*>(m_videoListView->cellForRowAtIndexPath(path)))
        cell->selectedVideo(true);
}

TableViewCell* QMVPVideoListViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<QMVideosListCell*>(table->dequeueReusableCellWithIdentifier(kVideoListCellIdentifier));
    if (!cell)
        cell = new QMVideosListCell(kVideoListCellIdentifier);
    const QMPlayerVideoItemPtr current = m_videoManager ? m_videoManager->currentVideoItem() : nullptr;
    // With no current video, or a row past the end of m_data, the cell goes back unfilled.
    if (!current || indexPath.row >= m_data.size())
        return cell;
    const VideoAlbumPtr album = m_videoManager->videoAlbum();
    // A missing album or album info counts as 0, which is neither of the two values tested next.
    const int cid = album && album->albumInfo ? album->albumInfo->cid : 0;
    cell->setIsSeriesVideo(cid == 2 || cid == 16);
    const VideoItemPtr& item = m_data.at(indexPath.row);
    cell->resetVideoWithData(item);
    // Marks a playing row that scrolls into view after updateVideoListSelectedVideo ran, and
    // records its path so that the next change can unmark it.
    if (item && item->vid == current->vid) {
        cell->selectedVideo(true);
        m_selectedVideoIndexPath = indexPath;
    }
    return cell;
}

double QMVPVideoListViewController::heightForHeaderInSection(TableView*, int)
{
    // No delegate and an unanswered question both give a height of 0. viewForHeaderInSection puts
    // the same question, so the band and its height agree; the footer pair works alike.
    const auto h = m_delegate ? m_delegate->videoListViewControllerHeightForHeaderView(this) : std::nullopt;
    return h.value_or(0);
}

double QMVPVideoListViewController::heightForFooterInSection(TableView*, int)
{
    const auto h = m_delegate ? m_delegate->videoListViewControllerHeightForFooterView(this) : std::nullopt;
    return h.value_or(0);
}

View* QMVPVideoListViewController::viewForHeaderInSection(TableView* table, int)
{
    return QMPlayerBoards::emptyBand(table->bounds().width(),
                                     m_delegate ? m_delegate->videoListViewControllerHeightForHeaderView(this)
                                                : std::nullopt);
}

View* QMVPVideoListViewController::viewForFooterInSection(TableView* table, int)
{
    return QMPlayerBoards::emptyBand(table->bounds().width(),
                                     m_delegate ? m_delegate->videoListViewControllerHeightForFooterView(this)
                                                : std::nullopt);
}

void QMVPVideoListViewController::didSelectRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    // A tap on the marked row neither logs nor reaches the delegate, so the playing episode is not
    // started over.
    if (m_selectedVideoIndexPath && *m_selectedVideoIndexPath == indexPath)
        return;
    if (m_selectedVideoIndexPath)
        if (auto* old = qobject_cast<QMRecommendedListCell*>(table->cellForRowAtIndexPath(*m_selectedVideoIndexPath)))
            old->selectedVideo(false);
    auto* cell = qobject_cast<QMRecommendedListCell*>(table->cellForRowAtIndexPath(indexPath));
    if (cell)
        cell->selectedVideo(true);
    m_selectedVideoIndexPath = indexPath;

    // Read before the delegate hears of the tap, so the log names the video being left, not the
    // tapped one; 0 stands for none.
    const VideoAlbumPtr album = m_videoManager ? m_videoManager->videoAlbum() : nullptr;
    const VideoItemPtr playing = album ? album->currVideoItem() : nullptr;
    LogCenterVideoPlayerExtend::loggingPlayerClickAlbumVideoWithAid(QString::number(playing ? playing->aid : 0),
                                                                    QString::number(playing ? playing->vid : 0));
    // A row that has no cell falls back to m_data, and one beyond its end gives a null item, which
    // the delegate must be ready for.
    const VideoItemPtr tapped = cell ? cell->baseVideoItem()
                                     : (indexPath.row < m_data.size() ? m_data.at(indexPath.row) : nullptr);
    if (m_delegate && m_delegate->answersDidSelectedVideo())
        m_delegate->videoListDelegateDidSelectedVideo(this, tapped);
}

void QMVPVideoListViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    platform::NotificationCenter::defaultCenter().post(QMVideoPlayerShowOverlayNotification, this);
    // Until a first page is stored pageIndexList is nullopt, so there is no neighbour to ask for.
    if (!m_loading && m_dataManager && m_dataManager->pageIndexList() && m_dataManager->havePreviousVideosPage()
        && scrollView->contentOffset().y <= 0)
        loadVidoListData(QMVideoListPageOrderPrevious);
}

void QMVPVideoListViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    platform::NotificationCenter::defaultCenter().post(QMVideoPlayerShowOverlayNotification, this);
    // Twenty rows without bands are 2800 high, so in a 768 high table the next page is asked for
    // from offset 2032 on. If the rows do not fill the table the limit is negative, and a drag
    // released at offset 0 is enough.
    if (!m_loading && m_dataManager && m_dataManager->pageIndexList() && m_dataManager->haveNextVideosPage()
        && scrollView->contentOffset().y >= scrollView->contentSize().height - scrollView->bounds().height())
        loadVidoListData(QMVideoListPageOrderNext);
}

// The completion normally clears m_loading. This also frees it when the list comes to rest with no
// completion pending, as after a store without an album has dropped the request.
void QMVPVideoListViewController::scrollViewDidEndDecelerating(ScrollView* scrollView)
{
    // A page still on its way keeps the flag: a second request would take
    // over the first one's completion and its rows would never be shown.
    if (!scrollView->isDecelerating() && !(m_dataManager && m_dataManager->isLoading()))
        m_loading = false;
}
