/*
 * Builds the download sheet's episode lists as a vertical table whose rows each hold several
 * tiles. Videos arrive through showVideos(), which appends or replaces m_allVideos, reloads the
 * table and then scrolls to the playing item on a later turn. Tile taps and the ticked or
 * downloaded state go out to the delegate, so the lists keep no selection of their own. The number
 * list asks for its next page while scrolling, whereas the poster and month lists change page
 * through the strip, with m_currentSectitonIndex holding the page. Setup methods can run again,
 * because they reuse the views that already exist.
 */
#include "Class/MidPage/VideoListViews/Download/MidPageVideoListBaseDownloadView.h"

#include "modules/Utility/Classes/GrowlView/QVActivityIndicatorView.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "platform/foundation/Scheduler.h"
#include "platform/foundation/Services.h"
#include "platform/ui/GestureRecognizer.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {
Image downloadListPanelImage()
{
    // Insets of 10 keep the corners at their drawn size and stretch just the middle, so the same
    // image serves panels of different heights.
    return Image::named(QStringLiteral("DetailsPage-AlertRange-Bg.png")).resizable(EdgeInsets(10, 10, 10, 10));
}
} // namespace

// ---------------------------------------------------------------- the sheet's strip

MidPageIndexSelectionViewDownload::MidPageIndexSelectionViewDownload(const Rect& frame)
    : MidPageIndexSelectionView(frame)
{
}

void MidPageIndexSelectionViewDownload::setupDetailView()
{
    // The base call has to come first: it creates the detail image view, whose image is then
    // replaced by the one with this sheet's insets.
    MidPageIndexSelectionView::setupDetailView();
    detailImageView()->setImage(downloadListPanelImage());
}

// ---------------------------------------------------------------- the base of the three lists

MidPageVideoListBaseDownloadView::MidPageVideoListBaseDownloadView(const Rect& frame)
    : MidPageVideoListBaseView(frame)
{
}

MidPageVideoListBaseDownloadView::~MidPageVideoListBaseDownloadView()
{
    // The table holds this object as data source and delegate. Both are cleared here so that a
    // table still alive later in destruction does not call into an object that is partly gone.
    if (TableView* table = downloadTableView()) {
        table->setDataSource(nullptr);
        table->setDelegate(nullptr);
    }
}

TableView* MidPageVideoListBaseDownloadView::downloadTableView() const
{
    // Gives null both when the table is gone and when m_tableView holds some other kind of scroll
    // view, so callers test the result before using it.
    return qobject_cast<TableView*>(m_tableView.data());
}

void MidPageVideoListBaseDownloadView::setupViews()
{
    setupTableView();
}

void MidPageVideoListBaseDownloadView::setupTableView()
{
    // Creation and attachment are checked separately: a second call keeps the table with its rows,
    // and adds it again only if it has been taken out of this view.
    if (!m_tableView) {
        auto* table = new TableView(Rect(0, 0, bounds().width(), bounds().height()));
        table->setDataSource(this, this);
        table->setDelegate(this, this);
        table->setBackgroundColor(Qt::transparent);
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        m_tableView = table;
    }
    if (m_tableView->superview() != this)
        addSubview(m_tableView);
}

void MidPageVideoListBaseDownloadView::setupBackgroundView()
{
    if (!m_backgroundView) {
        auto* background = new ImageView(Rect(0, 0, bounds().width(), bounds().height()));
        background->setUserInteractionEnabled(true);
        background->setBackgroundColor(Qt::transparent);
        background->setImage(downloadListPanelImage());
        m_backgroundView = background;
    }
    // A panel already in place keeps its frame, so later changes to the table's frame are not
    // followed from here.
    if (m_backgroundView->superview() == this)
        return;
    // The panel has to lie under the table, or it would cover the tiles. With no table attached
    // yet it simply fills the view.
    if (m_tableView && m_tableView->superview() == this) {
        m_backgroundView->setFrame(m_tableView->frame());
        insertSubviewBelow(m_backgroundView, m_tableView);
    } else {
        m_backgroundView->setFrame(Rect(0, 0, bounds().width(), bounds().height()));
        addSubview(m_backgroundView);
    }
}

MidPageIndexSelectionView* MidPageVideoListBaseDownloadView::makeIndexSelectionView(const Rect& frame)
{
    // The frame passed in is ignored. The height of 333 has room for the strip's detail panel in
    // list form, which starts at 43 and is 289 high, so it ends at 332.
    Q_UNUSED(frame);
    return new MidPageIndexSelectionViewDownload(Rect(0, 0, bounds().width(), 333));
}

void MidPageVideoListBaseDownloadView::setListType(int type)
{
    // Sets the number of tiles in a row: 4 for posters and months, 10 for numbers. The divisors in
    // the scrollToCurrentPlayingItem() methods must match these. Any other type leaves the earlier
    // number in place.
    m_listType = type;
    if (type == 1 || type == 2)
        m_videoNumPerCell = 4;
    else if (type == 0)
        m_videoNumPerCell = 10;
}

Point MidPageVideoListBaseDownloadView::getLoadingViewCenter() const
{
    // Half the table's size without its origin, so the point is in the table's own coordinates.
    // The int casts keep it on whole points.
    const Rect table = m_tableView ? m_tableView->frame() : bounds();
    return Point(int(table.width() / 2), int(table.height() / 2));
}

int MidPageVideoListBaseDownloadView::getRowNumberPerPage() const
{
    // Guards the division and the remainder below against a zero divisor.
    if (m_videoNumPerCell <= 0)
        return 0;
    const int rows = m_videoCountPerPage / m_videoNumPerCell;
    return m_videoCountPerPage % m_videoNumPerCell == 0 ? rows + 1 : rows;
}

void MidPageVideoListBaseDownloadView::addVideos(const VideoItemList& videos, int page)
{
    // A page number already recorded is ignored, so a page delivered twice does not double its
    // tiles. Pages are appended in order of arrival and are not sorted by number.
    const QString key = QString::number(page);
    if (m_pageIndexes.contains(key))
        return;
    m_pageIndexes << key;
    m_allVideos += videos;
}

void MidPageVideoListBaseDownloadView::showVideos(const VideoItemList& videos, int page)
{
    if (m_tableView)
        m_tableView->setContentInset(EdgeInsets());
    // The answer is optional: with no value, the earlier m_hasMorePage stays as it was. The call
    // is virtual, so the number list also updates its spinner here.
    if (MidPageVideoListViewDataSourceProtocol* source = m_dataSource.get())
        if (const std::optional<bool> more = source->hasNextPage())
            setHasMorePage(*more);
    // Paging lists grow by the new page and may ask for another from now on. The others show one
    // page at a time, so the new videos take the place of the old.
    if (supportPaging()) {
        addVideos(videos, page);
        m_paging = false;
    } else {
        m_allVideos = videos;
    }
    loadingViewShow(false);
    // The only video of a first poster page starts ticked unless it is in
    // the download list already.
    if (page == 0 && videos.size() == 1 && m_listType == 1 && videos.first()
        && !platform::service<QMPlayerDownloads>()->hasDownloadTaskForVideoID(videos.first()->vid))
        platform::performAfterDelay(m_guard, 0, [this] { selectTheFirstItem(); });
    // Reloads after m_allVideos has changed, since the row count and the cells' videos are read
    // from it.
    if (TableView* table = downloadTableView())
        table->reloadData();
    // Put off to a later turn so that the scroll works on the reloaded rows and not on the old
    // ones.
    platform::performAfterDelay(m_guard, 0, [this] { scrollToRightPlace(); });
}

void MidPageVideoListBaseDownloadView::selectTheFirstItem()
{
    // Goes through the same path as a tap, so the delegate records the tick. The table is then
    // reloaded, because the tiles read their ticked state from the delegate when filled.
    didClickVideoItemWithIndex(0);
    if (TableView* table = downloadTableView())
        table->reloadData();
}

void MidPageVideoListBaseDownloadView::scrollToRightPlace()
{
    // The flag stands for a scroll still owed, so pages shown after it has been met leave the
    // user's position alone.
    if (!m_shouldScrollToCurrentPlayingVideo)
        return;
    scrollToCurrentPlayingItem();
    // Brings the strip to the current page without reporting a page change, which would ask for
    // the videos again.
    selectPageByPageIndexWithoutAction(m_currentSectitonIndex);
    // The number list keeps the flag, because the playing video may be on a page not loaded yet.
    // Its own scrollToCurrentPlayingItem() clears the flag once the row exists.
    if (m_listType != 0)
        m_shouldScrollToCurrentPlayingVideo = false;
}

int MidPageVideoListBaseDownloadView::numberOfRowsInSection(TableView* table, int section)
{
    Q_UNUSED(table);
    Q_UNUSED(section);
    return getTotalRowNumber();
}

TableViewCell* MidPageVideoListBaseDownloadView::cellForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    const QString identifier = QString::fromLatin1(kCellIdentifier);
    auto* cell = qobject_cast<MidPageVideoListDownloadCell*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        // The list type is given only to new cells. Reused ones come from this same table and have
        // it already.
        cell = new MidPageVideoListDownloadCell(identifier);
        cell->setListType(m_listType);
    }
    // A reused cell still carries another row's state, so the row, the delegate and the videos are
    // set on both new and reused cells.
    cell->setCurrentRowIndex(indexPath.row);
    cell->setDelegate(this);
    cell->updateContentWithVideos(getVideosByRowIndex(indexPath.row));
    return cell;
}

double MidPageVideoListBaseDownloadView::heightForRowAtIndexPath(TableView* table, const IndexPath& indexPath)
{
    Q_UNUSED(table);
    Q_UNUSED(indexPath);
    return getDownloadRowHeight();
}

double MidPageVideoListBaseDownloadView::heightForFooterInSection(TableView* table, int section)
{
    Q_UNUSED(table);
    Q_UNUSED(section);
    return 10;
}

View* MidPageVideoListBaseDownloadView::viewForFooterInSection(TableView* table, int section)
{
    Q_UNUSED(section);
    // The height matches the 10 returned by heightForFooterInSection(), and the clear view leaves
    // a gap below the last row.
    auto* footer = new View(Rect(0, 0, table->bounds().width(), 10));
    footer->setBackgroundColor(Qt::transparent);
    return footer;
}

void MidPageVideoListBaseDownloadView::didClickVideoItemWithIndex(int index)
{
    // The index counts through the whole of m_allVideos, not within a row. An index out of range,
    // or a missing delegate, makes the tap do nothing.
    MidPageVideoListViewDelegateProtocol* d = m_delegate.get();
    if (d && index >= 0 && index < m_allVideos.size())
        d->videoDidClick(m_allVideos.at(index));
}

bool MidPageVideoListBaseDownloadView::isVideoItemSelected(const VideoItemPtr& video)
{
    MidPageVideoListViewDelegateProtocol* d = m_delegate.get();
    // Without a delegate nothing counts as ticked.
    return d && d->videoIsSelected(video);
}

bool MidPageVideoListBaseDownloadView::isVideoItemDownloaded(const VideoItemPtr& video)
{
    MidPageVideoListViewDelegateProtocol* d = m_delegate.get();
    return d && d->videoIsDownloaded(video);
}

bool MidPageVideoListBaseDownloadView::isVideoItemPlaying(const VideoItemPtr& video)
{
    // The base class has to be named here, since an unqualified call would come back to this
    // method without end.
    return MidPageVideoListBaseView::isVideoItemPlaying(video);
}

// ---------------------------------------------------------------- numbers (list type 0)

MidPageVideoListDownloadSeriesView::MidPageVideoListDownloadSeriesView(const Rect& frame)
    : MidPageVideoListBaseDownloadView(frame)
{
    // The type goes first so that the tiles per row and the row height are settled before the
    // views exist. Inside a constructor, setupViews() runs this class's version and not that of a
    // class derived from it.
    setListType(0);
    setupViews();
}

void MidPageVideoListDownloadSeriesView::setupViews()
{
    setupTableView();
    setupBackgroundView();
    // The panel reaches 3 points past the table at the top and at the bottom, hence the offset of
    // -3 and the 6 added to the height.
    const double height = m_tableView->frame().height();
    m_backgroundView->setFrame(Rect(0, -3, bounds().width(), height + 6));
}

void MidPageVideoListDownloadSeriesView::setupTableView()
{
    MidPageVideoListBaseDownloadView::setupTableView();
    if (supportPaging())
        createTableFooterView();
}

void MidPageVideoListDownloadSeriesView::createTableFooterView()
{
    TableView* table = downloadTableView();
    // An existing footer is kept, so running setupTableView() again does not add a second spinner.
    if (!table || table->tableFooterView())
        return;
    const double width = table->frame().width();
    auto* footer = new View(Rect(0, 0, width, 30));
    footer->setBackgroundColor(Qt::transparent);
    auto* spinner = new QVActivityIndicatorView();
    // Centred in the footer, with 15 being half its height of 30. It stays hidden until
    // setHasMorePage() learns that more pages exist.
    spinner->setCenter(Point(int(width / 2), 15));
    spinner->setHidden(true);
    footer->addSubview(spinner);
    m_loadingInd = spinner;
    table->setTableFooterView(footer);
}

void MidPageVideoListDownloadSeriesView::setHasMorePage(bool more)
{
    if (!supportPaging())
        return;
    m_hasMorePage = more;
    if (!m_loadingInd)
        return;
    // The spinner turns for as long as further pages exist, not just while one is loading, so it
    // is already moving when the user reaches the end.
    m_loadingInd->setHidden(!more);
    if (more)
        m_loadingInd->startAnimating();
    else
        m_loadingInd->stopAnimating();
}

void MidPageVideoListDownloadSeriesView::showVideos(const VideoItemList& videos, int page)
{
    MidPageVideoListBaseDownloadView::showVideos(videos, page);
    // Comes before the request for the second page, which raises the flag again. In the other
    // order, scrolling could ask for that page twice.
    m_paging = false;
    // The second page is asked for at once.
    if (page == 0 && m_hasMorePage)
        askNextPage(1);
}

void MidPageVideoListDownloadSeriesView::askNextPage(int page)
{
    // Blocks further requests from scrolling until showVideos() lowers the flag.
    m_paging = true;
    MidPageVideoListViewDelegateProtocol* d = m_delegate.get();
    if (!d || d->isLoadingPageVideos())
        return;
    // Moved on before the delegate is told, so that code run by the delegate already sees the new
    // page, and the next scroll asks for the one after it.
    m_currentSectitonIndex = page;
    d->videoPageChanged(page);
}

void MidPageVideoListDownloadSeriesView::scrollViewDidScroll(ScrollView* scrollView)
{
    if (scrollView != m_tableView || m_paging || !m_hasMorePage)
        return;
    const double y = scrollView->contentOffset().y;
    const double height = scrollView->frame().height();
    const int rows = getTotalRowNumber();
    const int perPage = getRowNumberPerPage();
    // Asks early, once the visible bottom comes within half a page of the end. With 20 rows of 40
    // points and 6 rows a page, the limit is 40 * (20 - 3) = 680.
    if (y + height > double(getDownloadRowHeight()) * (rows - perPage / 2))
        askNextPage(m_currentSectitonIndex + 1);
}

void MidPageVideoListDownloadSeriesView::scrollToCurrentPlayingItem()
{
    const int index = m_currentPlayingVideoIndex;
    TableView* table = downloadTableView();
    if (index < 0 || !table)
        return;
    if (index < m_allVideos.size()) {
        // Ten numbers to a row, so video 37 is in row 3. Lowering the flag and setting the index
        // to -1 afterwards ends the search, and later pages do not move the list.
        table->scrollToRowAtIndexPath(IndexPath::forRow(index / 10, 0), TableViewScrollPosition::Middle, true);
        m_shouldScrollToCurrentPlayingVideo = false;
        m_currentPlayingVideoIndex = -1;
        return;
    }
    // Not shown yet: to the bottom, so that the next pages load.
    const int rows = getTotalRowNumber();
    // The index and the flag are left alone here. Reaching the bottom sets off
    // scrollViewDidScroll(), which asks for the next page, and showing that page brings control
    // back here for another try.
    if (rows > 0)
        table->scrollToRowAtIndexPath(IndexPath::forRow(rows - 1, 0), TableViewScrollPosition::Bottom, true);
}

// ---------------------------------------------------------------- posters (list type 1)

MidPageVideoListDownloadListView::MidPageVideoListDownloadListView(const Rect& frame)
    : MidPageVideoListBaseDownloadView(frame)
{
    setListType(1);
    setupViews();
}

MidPageVideoListDownloadListView::~MidPageVideoListDownloadListView()
{
    // Done while the table is still there, since the recognizers are attached to it and their
    // callbacks use this object.
    removeSwipeRecognizers();
}

void MidPageVideoListDownloadListView::setupViews()
{
    setupTableView();
    // The table sits inside the strip's detail panel: it runs from 46 to 328, and the panel from
    // 43 to 332. Clipping stops scrolled rows from being drawn over the strip.
    m_tableView->setFrame(Rect(0, 46, bounds().width(), 282));
    m_tableView->setClipsToBounds(true);
}

bool MidPageVideoListDownloadListView::setVideoTotalCount(int total, int totalPage, int countPerPage)
{
    if (!MidPageVideoListBaseView::setVideoTotalCount(total, totalPage, countPerPage))
        return false;
    // A strip with a different number of buttons is thrown away and made afresh by the setup
    // below, except when the new total is a single page.
    if (m_indexSelectionView && m_indexSelectionView->btnCount() != totalPage && totalPage != 1)
        discardIndexSelectionView();
    setupIndexSelectionView();
    // The reload creates the detail panel, and setIsListView() does nothing without one, so the
    // taller list height has to be set after it.
    m_indexSelectionView->reloadDataWithBtnCount(totalPage, getSelectionTitlesWithTotalCount(total, countPerPage));
    m_indexSelectionView->setIsListView(true);
    // Swiping is useful only when the videos do not fit on one page. The check on the recognizer
    // keeps repeated calls from adding a second pair.
    if (countPerPage < total && !m_swipeLeftRecognizer)
        addSwipeRecognizers();
    return true;
}

void MidPageVideoListDownloadListView::addSwipeRecognizers()
{
    if (!m_tableView)
        return;
    if (!m_swipeLeftRecognizer) {
        m_swipeLeftRecognizer = new SwipeGestureRecognizer(this, [this](GestureRecognizer*) { swipeLeftGesture(); });
        m_swipeLeftRecognizer->setDirection(SwipeDirectionLeft);
        m_tableView->addGestureRecognizer(m_swipeLeftRecognizer);
    }
    if (!m_swipeRightRecognizer) {
        m_swipeRightRecognizer = new SwipeGestureRecognizer(this, [this](GestureRecognizer*) { swipeRightGesture(); });
        m_swipeRightRecognizer->setDirection(SwipeDirectionRight);
        m_tableView->addGestureRecognizer(m_swipeRightRecognizer);
    }
}

void MidPageVideoListDownloadListView::removeSwipeRecognizers()
{
    // Walks over the addresses of both members so that each can be set to null, after which
    // addSwipeRecognizers() is able to make new ones.
    for (SwipeGestureRecognizer** recognizer : {&m_swipeLeftRecognizer, &m_swipeRightRecognizer}) {
        if (*recognizer && m_tableView) {
            m_tableView->removeGestureRecognizer(*recognizer);
            delete *recognizer;
        }
        *recognizer = nullptr;
    }
}

void MidPageVideoListDownloadListView::swipeLeftGesture()
{
    // The page is changed through the strip, so the button colour, the underline and the page
    // change stay in step, as with a tap. On the last page the swipe does nothing.
    if (m_indexSelectionView && m_currentSectitonIndex + 1 < m_indexSelectionView->btnCount())
        m_indexSelectionView->selectSectionWithIndex(m_currentSectitonIndex + 1);
}

void MidPageVideoListDownloadListView::swipeRightGesture()
{
    if (m_indexSelectionView && m_currentSectitonIndex > 0)
        m_indexSelectionView->selectSectionWithIndex(m_currentSectitonIndex - 1);
}

void MidPageVideoListDownloadListView::scrollToCurrentPlayingItem()
{
    // Tried once only: the flag and index are cleared even when the video is not on the page
    // shown. With four posters to a row, video 9 is in row 2.
    const int index = m_currentPlayingVideoIndex;
    if (index < 0)
        return;
    if (index < m_allVideos.size())
        if (TableView* table = downloadTableView())
            table->scrollToRowAtIndexPath(IndexPath::forRow(index / 4, 0), TableViewScrollPosition::Middle, true);
    m_shouldScrollToCurrentPlayingVideo = false;
    m_currentPlayingVideoIndex = -1;
}

Point MidPageVideoListDownloadListView::getLoadingViewCenter() const
{
    // This centre includes the table's origin: for a table at 46 that is 282 high, y is 46 + 141 =
    // 187.
    const Point centre = m_tableView ? m_tableView->center() : Point(bounds().width() / 2, bounds().height() / 2);
    return Point(int(centre.x), int(centre.y));
}

// ---------------------------------------------------------------- months (list type 2)

MidPageVideoListDownloadIndexListView::MidPageVideoListDownloadIndexListView(const Rect& frame)
    : MidPageVideoListDownloadListView(frame)
{
    // The poster list's constructor has already built the views as type 1. This second pass
    // changes the type and reuses the same table.
    setListType(2);
    setupViews();
}

void MidPageVideoListDownloadIndexListView::setupViews()
{
    setupTableView();
    m_tableView->setFrame(Rect(0, 46, bounds().width(), 282));
    m_tableView->setClipsToBounds(false);
}

Point MidPageVideoListDownloadIndexListView::getLoadingViewCenter() const
{
    // Goes back to half the table's size without the origin, so y is 141 for the same table.
    return MidPageVideoListBaseDownloadView::getLoadingViewCenter();
}

void MidPageVideoListDownloadIndexListView::setupIndexData()
{
    // An optional tells "not built yet" from "built and empty". A missing data source gives an
    // empty list, which counts as built until setVideoTotalCount() resets it.
    if (m_indexDataArray)
        return;
    MidPageVideoListViewDataSourceProtocol* source = m_dataSource.get();
    const std::optional<QVariantList> data = source ? source->getIndexingData() : std::nullopt;
    m_indexDataArray = MidPageYearMonthIndex::buildEntries(data.value_or(QVariantList()));
}

QStringList MidPageVideoListDownloadIndexListView::getBtTitles() const
{
    return m_indexDataArray ? MidPageYearMonthIndex::titlesOf(*m_indexDataArray) : QStringList();
}

bool MidPageVideoListDownloadIndexListView::setVideoTotalCount(int total, int totalPage, int countPerPage)
{
    Q_UNUSED(total);
    // An unchanged page count means that the strip already fits, so nothing is rebuilt and the
    // caller is told so.
    if (totalPage == m_pageCount)
        return false;
    m_pageCount = totalPage;
    m_videoCountPerPage = countPerPage;
    if (m_indexSelectionView && m_indexSelectionView->btnCount() != totalPage && totalPage != 1) {
        // The month entries go together with the strip, otherwise setupIndexData() would keep the
        // old ones and the new strip would show outdated titles.
        m_indexDataArray.reset();
        discardIndexSelectionView();
    }
    setupIndexData();
    setupIndexSelectionView();
    const QStringList titles = getBtTitles();
    // The number of buttons comes from the month titles and not from totalPage, so there is a
    // title for each button.
    m_indexSelectionView->reloadDataWithBtnCount(int(titles.size()), titles);
    m_indexSelectionView->setIsListView(true);
    if (countPerPage < total && !m_swipeLeftRecognizer)
        addSwipeRecognizers();
    return true;
}

void MidPageVideoListDownloadIndexListView::retitle(int index, int oldIndex)
{
    if (!m_indexDataArray || !m_indexSelectionView)
        return;
    const auto& entries = *m_indexDataArray;
    // The chosen month gets its selected form of title and the one left behind gets its plain
    // title back. The two indexes are checked separately, so one out of range does not stop the
    // other.
    if (index >= 0 && size_t(index) < entries.size())
        m_indexSelectionView->setTitleOfButton(index, MidPageYearMonthIndex::selectedTitle(entries[size_t(index)]));
    if (oldIndex >= 0 && size_t(oldIndex) < entries.size())
        m_indexSelectionView->setTitleOfButton(oldIndex, entries[size_t(oldIndex)].title);
}

void MidPageVideoListDownloadIndexListView::didSelectPageIndex(int index, int oldIndex)
{
    MidPageVideoListViewDelegateProtocol* d = m_delegate.get();
    if (index == oldIndex || !d)
        return;
    // The index is stored before the delegate hears of the change. Retitling comes last and looks
    // up the entries and the strip again, so it works with whatever the delegate's handling left
    // in place.
    m_currentSectitonIndex = index;
    d->videoPageChanged(index);
    retitle(index, oldIndex);
}

void MidPageVideoListDownloadIndexListView::didSelectPageIndexWithoutAction(int index, int oldIndex)
{
    // Used when the strip is only brought into line with a page already shown: the titles change,
    // but the delegate is not asked for videos.
    m_currentSectitonIndex = index;
    retitle(index, oldIndex);
}
