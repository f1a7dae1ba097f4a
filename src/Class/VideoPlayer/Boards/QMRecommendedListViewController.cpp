#include "Class/VideoPlayer/Boards/QMRecommendedListViewController.h"

#include "Class/VideoPlayer/Boards/QMBoardLook.h"
#include "Class/VideoPlayer/Boards/QMPlayerBoardsHost.h"
#include "Class/VideoPlayer/Boards/QMRecommendedListCell.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/ImageView.h"

#include <algorithm>

using namespace platform::ui;

namespace {

const QString kCellIdentifier = QStringLiteral("QMRecommendedListCell");

} // namespace

QMRecommendedListViewController::QMRecommendedListViewController(QMPlayerVideoManagerPtr manager)
    : m_playerManager(std::move(manager))
{
}

QMRecommendedListViewController::~QMRecommendedListViewController() = default;

void QMRecommendedListViewController::viewDidLoad()
{
    auto* board = new QMPlayerBoards::BoardView(Rect(878, 0, 146, 768));
    board->setBackgroundColor(QColor(0, 0, 0, 204));
    board->setClipsToBounds(true);
    setView(board);
    board->addSubview(QMPlayerBoards::boardBackground(board->bounds()));
}

void QMRecommendedListViewController::viewWillAppear(bool animated)
{
    ViewController::viewWillAppear(animated);
    layoutVideoListView();
}

void QMRecommendedListViewController::viewDidUnload()
{
    if (m_tableView) {
        m_tableView->removeFromSuperview();
        delete m_tableView;
        m_tableView = nullptr;
    }
    ViewController::viewDidUnload();
}

void QMRecommendedListViewController::layoutVideoListView()
{
    if (!m_tableView) {
        View* board = view();
        m_tableView = new TableView(Rect(0, 0, 146, board->bounds().height()), TableViewStyle::Plain);
        m_tableView->setBackgroundColor(Qt::transparent);
        m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        m_tableView->setClipsToBounds(false);
        m_tableView->setRowHeight(145);
        m_tableView->setDataSource(this, this);
        m_tableView->setDelegate(this, this);
        board->addSubview(m_tableView);
        if (!m_mask)
            m_mask = QMPlayerBoards::boardMask(m_tableView->frame());
        board->addSubview(m_mask);
    }
    requestRecommenedVideoData();
}

void QMRecommendedListViewController::requestRecommenedVideoData()
{
    if (m_recommendedVideosData)
        return;
    const VideoAlbumPtr album = m_playerManager ? m_playerManager->videoAlbum() : nullptr;
    if (!album)
        return;
    const VideoItemPtr current = album->currVideoItem();
    platform::GuardedPtr<QMRecommendedListViewController> self(this);
    album->loadRecommendWithVid(current ? current->vid : album->currVid(), kRecommendedVideosRequestSize,
                                [self](VideoAlbum&, const VideoAlbumList& albums, int, bool success) {
                                    if (!self)
                                        return;
                                    if (success) {
                                        self->m_recommendedVideosData = albums;
                                        if (self->m_tableView)
                                            self->m_tableView->reloadData();
                                        return;
                                    }
                                    QMPlayerBoards::showPlayerGrowlViewWithMessage(QStringLiteral("暂无相关视频"));
                                    if (self->m_delegate && self->m_delegate->answersRequestFailed())
                                        self->m_delegate->recommendedListViewControllerDelegateRequestRecommendedVideosDataFailed(
                                            self.get());
                                });
}

int QMRecommendedListViewController::numberOfRowsInSection(TableView*, int)
{
    if (!m_recommendedVideosData)
        return 0;
    return std::min(int(m_recommendedVideosData->size()), kRecommendedVideosRequestSize);
}

TableViewCell* QMRecommendedListViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<QMRecommendedListCell*>(table->dequeueReusableCellWithIdentifier(kCellIdentifier));
    if (!cell)
        cell = new QMRecommendedListCell(kCellIdentifier);
    if (m_recommendedVideosData && indexPath.row < m_recommendedVideosData->size())
        cell->resetWithRecommendedVideoData(m_recommendedVideosData->at(indexPath.row));
    return cell;
}

double QMRecommendedListViewController::heightForHeaderInSection(TableView*, int)
{
    return m_delegate ? m_delegate->recommendedListViewControllerDelegateHeightForHeaderView(this).value_or(0) : 0;
}

double QMRecommendedListViewController::heightForFooterInSection(TableView*, int)
{
    return m_delegate ? m_delegate->recommendedListViewControllerDelegateHeightForFooterView(this).value_or(0) : 0;
}

View* QMRecommendedListViewController::viewForHeaderInSection(TableView* table, int)
{
    return QMPlayerBoards::emptyBand(
        table->bounds().width(),
        m_delegate ? m_delegate->recommendedListViewControllerDelegateHeightForHeaderView(this) : std::nullopt);
}

View* QMRecommendedListViewController::viewForFooterInSection(TableView* table, int)
{
    return QMPlayerBoards::emptyBand(
        table->bounds().width(),
        m_delegate ? m_delegate->recommendedListViewControllerDelegateHeightForFooterView(this) : std::nullopt);
}

void QMRecommendedListViewController::didSelectRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<QMRecommendedListCell*>(table->cellForRowAtIndexPath(indexPath));
    if (!cell)
        return;
    cell->selectedVideo(true);
    if (m_delegate && m_delegate->answersPlayCategoryVideo())
        m_delegate->recommendedListViewControllerDelegate(this, cell->baseVideoAlbum());
}

void QMRecommendedListViewController::scrollViewDidScroll(ScrollView*)
{
    platform::NotificationCenter::defaultCenter().post(QMVideoPlayerShowOverlayNotification);
}
