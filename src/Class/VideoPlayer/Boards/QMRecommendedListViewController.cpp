/*
 * Fills a side column with related albums and, separately, lays out a small card with a title and
 * stars. The table is built when the board is about to appear, and the same step asks the playing
 * album for its related ones unless an answer is already held. The answer arrives in a callback
 * that stores the list and reloads the table, or shows a message and tells the delegate. Header
 * and footer heights come from the delegate, so that rows can clear whatever overlaps the board.
 * The card does its layout when it enters a superview, title first, because the stars are placed
 * from the title's frame.
 */
#include "Class/VideoPlayer/Boards/QMRecommendedListViewController.h"

#include "Class/VideoPlayer/Boards/QMBoardLook.h"
#include "Class/VideoPlayer/Boards/QMPlayerBoardsHost.h"
#include "Class/VideoPlayer/Boards/QMRecommendedListCell.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "Class/View/CustomView/StarView.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

#include <QPointer>

#include <algorithm>

using namespace platform::ui;

namespace {

const QString kRecommendedCellIdentifier = QStringLiteral("QMRecommendedListCell");

} // namespace

QMRecommendedListViewController::QMRecommendedListViewController(QMPlayerVideoManagerPtr manager)
    : m_playerManager(std::move(manager))
{
}

QMRecommendedListViewController::~QMRecommendedListViewController() = default;

void QMRecommendedListViewController::viewDidLoad()
{
    // Docked to the right edge of a 1024 by 768 screen: 878 + 146 = 1024. Alpha 204 of 255 leaves
    // the board 80 percent opaque.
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
        m_tableView->removeAndDelete();
        m_tableView = nullptr;
    }
    ViewController::viewDidUnload();
}

void QMRecommendedListViewController::layoutVideoListView()
{
    // viewDidUnload deletes the table and clears the pointer, so the next appearance builds a new
    // one here.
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
        // Added after the table so that it lies over the rows.
        board->addSubview(m_mask);
    }
    requestRecommenedVideoData();
}

void QMRecommendedListViewController::requestRecommenedVideoData()
{
    // An empty but successful answer also counts as held and is not asked for again. After a
    // failure the optional stays unset, so the next appearance sends a new request.
    if (m_recommendedVideosData)
        return;
    const VideoAlbumPtr album = m_playerManager ? m_playerManager->videoAlbum() : nullptr;
    if (!album)
        return;
    const VideoItemPtr current = album->currVideoItem();
    // The answer can arrive after the board has been destroyed, so the callback holds a guarded
    // pointer instead of this.
    platform::GuardedPtr<QMRecommendedListViewController> self(this);
    album->loadRecommendWithVid(current ? current->vid : album->currVid(), kRecommendedVideosRequestSize,
                                [self](VideoAlbum&, const VideoAlbumList& albums, int, bool success) {
                                    if (!self)
                                        return;
                                    if (success) {
                                        self->m_recommendedVideosData = albums;
                                        // The view may have been unloaded while waiting; the
                                        // stored list then serves the next table.
                                        if (self->m_tableView)
                                            self->m_tableView->reloadData();
                                        return;
                                    }
                                    QMPlayerBoards::showPlayerGrowlViewWithMessage(QStringLiteral("暂无相关视频"));
                                    // Last step of the callback, since the delegate may close the
                                    // board in response.
                                    if (self->m_delegate && self->m_delegate->answersRequestFailed())
                                        self->m_delegate->recommendedListViewControllerDelegateRequestRecommendedVideosDataFailed(
                                            self.get());
                                });
}

int QMRecommendedListViewController::numberOfRowsInSection(TableView*, int)
{
    if (!m_recommendedVideosData)
        return 0;
    // Caps the rows even if the answer holds more than was asked for: 25 albums give 17 rows, 5
    // give 5.
    return std::min(int(m_recommendedVideosData->size()), kRecommendedVideosRequestSize);
}

TableViewCell* QMRecommendedListViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    auto* cell = qobject_cast<QMRecommendedListCell*>(table->dequeueReusableCellWithIdentifier(kRecommendedCellIdentifier));
    if (!cell)
        cell = new QMRecommendedListCell(kRecommendedCellIdentifier);
    if (m_recommendedVideosData && indexPath.row < m_recommendedVideosData->size())
        cell->resetWithRecommendedVideoData(m_recommendedVideosData->at(indexPath.row));
    return cell;
}

double QMRecommendedListViewController::heightForHeaderInSection(TableView*, int)
{
    // No delegate and a delegate without an answer both mean a height of 0; the matching view
    // method hands the same optional to emptyBand.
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
    // A row without a cell at this moment is ignored. The mark is set before the delegate is told,
    // because playing the album can end with this board being deleted.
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

// ------------------------------------------------------------------ detail card

QMRecommendedDetailView::QMRecommendedDetailView(const std::optional<QVariantMap>& detailData)
    : View(Rect(0, 0, 146, 140)), m_detailData(detailData)
{
}

Label* QMRecommendedDetailView::recommendedLabelWithText(const QString& text)
{
    auto* label = new Label();
    label->setBackgroundColor(Qt::transparent);
    label->setFont(fonts::systemFont(12));
    label->setNumberOfLines(0);
    label->setTextColor(Qt::white);
    label->setTextAlignment(TextAlignment::Right);
    label->setText(text);
    return label;
}

Size QMRecommendedDetailView::labelString(const QString& text, Size size, const std::optional<QFont>& font)
{
    // Measures with a practically unlimited height and caps afterwards: within 126 by 70, a text
    // that wraps to 90 high gives 70, and one that needs 30 gives 30. The returned width is the
    // fitted one, not the width passed in.
    if (text.isEmpty() || !font)
        return size;
    const Size fitted = textSize(text, *font, Size(size.width, 1e7), LineBreakMode::WordWrap);
    return Size(fitted.width, std::min(fitted.height, size.height));
}

void QMRecommendedDetailView::resetWithDetailData(const std::optional<QVariantMap>& detailData)
{
    if (!detailData)
        return;
    m_detailData = detailData;
    // The title has to come first because layoutScoreView reads its frame. A missing key gives an
    // empty title or a score of 0.
    layoutTitleLabel(detailData->value(QString::fromLatin1(_QMRecommendedDetailViewDataKeyTitle)).toString());
    layoutScoreView(detailData->value(QString::fromLatin1(_QMRecommendedDetailViewDataKeyScore)).toFloat());
}

void QMRecommendedDetailView::layoutTitleLabel(const QString& title)
{
    if (!m_titleLabel) {
        m_titleLabel = recommendedLabelWithText(title);
        addSubview(m_titleLabel);
    }
    m_titleLabel->setText(title);
    const double width = bounds().width() - 20;
    const Size size = labelString(title, Size(width, bounds().height() / 2), fonts::systemFont(12));
    // Centres title, a gap of 10 and the 22-high stars as one block. With a 30-high title in the
    // 140-high card, y is (140 - 30 - 22 - 10) / 2 = 39, the stars run from 79 to 101, and 39
    // remains below. An empty title still takes the full 70.
    m_titleLabel->setFrame(Rect(10, (bounds().height() - size.height - 22 - 10) / 2, width, size.height));
}

void QMRecommendedDetailView::layoutScoreView(float score)
{
    const Rect place(10, m_titleLabel ? m_titleLabel->frame().maxY() + 10 : 10, bounds().width() - 20, 22);
    if (!m_starView) {
        m_starView = new StarView(place);
        m_starView->setStarInterval(2);
        addSubview(m_starView);
    }
    m_starView->resetStarImgs();
    // The dash in the picture's name is the full-width U+FF0D; a plain hyphen would name a
    // different file.
    m_starView->setScore(score, Image::named(QString::fromUtf8("yellow star 17\uFF0D17.png")));
    m_starView->setFrame(place);
}

void QMRecommendedDetailView::showToPosition(Point point, bool animated)
{
    setAlpha(1);
    if (animated) {
        // A hidden card starts from x 0 at the target height; one already showing slides on from
        // where it is.
        if (!m_showing)
            setOrigin(Point(0, point.y));
        QPointer<View> self(this);
        View::animate(0.2, [self, point] { if (self) self->setOrigin(point); });
    } else {
        setOrigin(point);
    }
    m_showing = true;
}

void QMRecommendedDetailView::dismiss()
{
    // The flag drops at once rather than after the animation, so a show during the fade starts
    // again from x 0.
    m_showing = false;
    if (View* parent = superview())
        parent->sendSubviewToBack(this);
    QPointer<View> self(this);
    View::animate(0.2, [self] {
        if (!self)
            return;
        self->setAlpha(0);
        if (self->superview())
            self->setOrigin(Point(0, self->frame().y()));
    });
}

void QMRecommendedDetailView::didMoveToSuperview()
{
    View::didMoveToSuperview();
    if (!superview())
        return;
    setBackgroundColor(Qt::transparent);
    // The constructor only stores the data; the labels and stars are made here. Without data the
    // card stays empty.
    resetWithDetailData(m_detailData);
}
