/*
 * Feeds one episode list view with an album's videos, one page at a time. A load starts in
 * reloadData, videoPageChanged or locateCurrentEpisode and goes through loadPage, which registers
 * as the album's observer before it asks for the page. The answer ends in
 * videoAlbumLoadVideoItems, which fills the list or shows its error. m_listType decides which view
 * class is built, and judgeToResetVideoListView swaps the view when the album's type no longer
 * fits it. The view can be missing, so the steps that use it test the pointer first.
 */
#include "Class/MidPage/VideoListViews/MidPageVideoListViewControllerImpl.h"

#include "Class/MidPage/MidPageDetailsViewController.h"
#include "Class/MidPage/VideoListRecommendWindowController.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListViews.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "platform/foundation/NotificationCenter.h"

using namespace platform::ui;

MidPageVideoListViewControllerImpl::MidPageVideoListViewControllerImpl() = default;

MidPageVideoListViewControllerImpl::~MidPageVideoListViewControllerImpl()
{
    // The album can outlive this controller, so it must not keep it as an observer.
    stopObservingAlbum();
    dropListView();
}

int MidPageVideoListViewControllerImpl::viewHeightOfListType(int listType)
{
    return VideoListRecommendWindowController::videoListHeight(listType);
}

void MidPageVideoListViewControllerImpl::setVideoAlbum(const VideoAlbumPtr& album)
{
    // A new album is not observed here: loadPage does that at the first load. Setting the same
    // album again keeps the observation and just reads the list type anew; a null album leaves the
    // last list type in place.
    if (album != videoAlbum()) {
        stopObservingAlbum();
        MidPageVideoListViewController::setVideoAlbum(album);
    }
    if (album)
        m_listType = getVideoListType();
}

void MidPageVideoListViewControllerImpl::viewDidLoad()
{
    MidPageVideoListViewController::viewDidLoad();
    loadingViewShow(true);
    if (m_listView)
        m_listView->showVideoPlayList();
    view()->setAutoresizingMask(AutoresizingNone);
}

void MidPageVideoListViewControllerImpl::viewDidUnload()
{
    dropListView();
    MidPageVideoListViewController::viewDidUnload();
}

void MidPageVideoListViewControllerImpl::setupViews()
{
    loadVideoListView();
}

void MidPageVideoListViewControllerImpl::loadVideoListView()
{
    // A view that exists is kept even if m_listType has changed since, so a caller that wants
    // another kind must call dropListView first, as judgeToResetVideoListView does.
    if (!m_listView) {
        const Rect frame(0, 0, view()->bounds().width(), view()->bounds().height());
        switch (m_listType) {
        case MidPageVideoListTypeNumberButtons: m_listView = new MidPageVideoListSeriesView(frame); break;
        case MidPageVideoListTypePosters: m_listView = new MidPageVideoListListView(frame); break;
        case MidPageVideoListTypeYearMonth: m_listView = new MidPageVideoIndexingListView(frame); break;
        default: break;
        }
    }
    if (!m_listView)
        return;
    m_listView->setDelegate(this);
    m_listView->setDataSource(this);
    m_listView->setListType(m_listType);
    view()->setBackgroundColor(Qt::transparent);
    // A repeated call finds the view in place and must not add it twice.
    if (m_listView->superview() != view())
        view()->addSubview(m_listView);
    m_listView->setNeedsPageControl(m_listType != MidPageVideoListTypeNumberButtons);
}

// The class is compared exactly. A qobject_cast would take the month list for a poster list,
// because it derives from it, and the view would not be swapped. Without a view the three known
// types give false, which leads to a new one; an unknown type gives true, so nothing is rebuilt
// for it.
bool MidPageVideoListViewControllerImpl::listViewMatches(int listType) const
{
    const QMetaObject* meta = m_listView ? m_listView->metaObject() : nullptr;
    switch (listType) {
    case MidPageVideoListTypeNumberButtons: return meta == &MidPageVideoListSeriesView::staticMetaObject;
    case MidPageVideoListTypePosters: return meta == &MidPageVideoListListView::staticMetaObject;
    case MidPageVideoListTypeYearMonth: return meta == &MidPageVideoIndexingListView::staticMetaObject;
    default: return true;
    }
}

void MidPageVideoListViewControllerImpl::dropListView()
{
    // m_listView is not reset by hand: the QPointer turns null when the view is destroyed, and
    // loadVideoListView builds a new view only when it is null.
    if (m_listView)
        m_listView->removeAndDelete();
}

void MidPageVideoListViewControllerImpl::judgeToResetVideoListView()
{
    m_listType = getVideoListType();
    // While the album has no list type yet, the present view stays.
    if (m_listType == MidPageVideoListTypeNone || listViewMatches(m_listType))
        return;
    // The height must be set before setupViews, because loadVideoListView takes the new list's
    // size from the bounds of this view.
    const Rect frame = view()->frame();
    view()->setFrame(Rect(frame.x(), frame.y(), frame.width(), viewHeightOfListType(m_listType)));
    dropListView();
    setupViews();
}

void MidPageVideoListViewControllerImpl::observeAlbum()
{
    const VideoAlbumPtr album = videoAlbum();
    // Returning here for the same album keeps this controller registered once, however many pages
    // are loaded.
    if (album == m_observedAlbum)
        return;
    stopObservingAlbum();
    if (!album)
        return;
    album->addObserver(this);
    m_observedAlbum = album;
}

void MidPageVideoListViewControllerImpl::stopObservingAlbum()
{
    if (m_observedAlbum)
        m_observedAlbum->removeObserver(this);
    m_observedAlbum.reset();
}

void MidPageVideoListViewControllerImpl::loadPage(int page)
{
    // The answer comes through the observer, also for a page already held.
    observeAlbum();
    if (const VideoAlbumPtr album = videoAlbum())
        album->loadVideoItemsOfPageIndex(page);
}

void MidPageVideoListViewControllerImpl::reloadData()
{
    // The list view may be replaced here, so the spinner and the page index below must be taken
    // from the view that is left afterwards.
    judgeToResetVideoListView();
    loadingViewShow(true);
    if (!m_listView)
        return;
    if (CustomPageControl* dots = m_listView->pageContrl())
        dots->setHidden(true);
    loadPage(m_listView->currentSectitonIndex());
}

void MidPageVideoListViewControllerImpl::loadingViewShow(bool show)
{
    if (m_listView)
        m_listView->loadingViewShow(show);
}

void MidPageVideoListViewControllerImpl::networkErrShow(bool show)
{
    if (m_listView)
        m_listView->networkErrShow(show);
}

void MidPageVideoListViewControllerImpl::stopWaitingForThePlayer()
{
    QVActivityIndicatorView* spinner = m_listView ? m_listView->loadingIndicator() : nullptr;
    // A spinner that turns while the album loads the shown page is ended by
    // videoAlbumLoadVideoItems. With no such load under way that answer will not come, so the wait
    // ends in the error view.
    if (spinner && !spinner->isHidden() && !isLoadingPageVideos())
        m_listView->networkErrShow(true);
}

void MidPageVideoListViewControllerImpl::refreshVideoList()
{
    // The numbers follow the current episode to its range; the posters,
    // which a user turns screen by screen while the episodes play on, keep
    // the screen they show and mark the episode where it is.
    const VideoAlbumPtr album = videoAlbum();
    // With m_locatedVid 100 and a current vid of 101 the list turns and loads that page, whose
    // answer renews the marks. The next call finds 101 in both and goes on to the marking below.
    // If the episode's place is unknown, m_locatedVid stays 100 and the next refresh tries again.
    if (m_listType == MidPageVideoListTypeNumberButtons && album && album->currVid() != 0
        && album->currVid() != m_locatedVid && locateCurrentEpisode(album))
        return;
    if (m_listView)
        m_listView->showVideoPlayList();
}

void MidPageVideoListViewControllerImpl::locateCurrentPageAndCurrentIndexWithVideoAlbum(const VideoAlbumPtr& album)
{
    locateCurrentEpisode(album);
}

bool MidPageVideoListViewControllerImpl::locateCurrentEpisode(const VideoAlbumPtr& album)
{
    if (!album || !m_listView || m_listType == MidPageVideoListTypeNone)
        return false;
    const OptionalIndexPath path = album->currIndexPath();
    if (!path)
        return false;
    m_locatedVid = album->currVid();
    // The section must be set before the page is loaded: videoAlbumLoadVideoItems drops an answer
    // for a page other than the list's current one.
    m_listView->setCurrentSectitonIndex(path->page);
    m_listView->setCurrentPlayingVideoIndex(path->index);
    m_listView->setShouldScrollToCurrentPlayingVideo(true);
    loadPage(path->page);
    return true;
}

// ---------------------------------------------------------------- the list's questions

void MidPageVideoListViewControllerImpl::retryToLoadVideoList(MidPageVideoListBaseView* listView)
{
    // A retry from a view that has since been replaced is ignored.
    if (listView != m_listView)
        return;
    reloadData();
    // The list's error may stand for the album's information, which the
    // page needs to play, download and share: the page loads that again.
    const VideoAlbumPtr album = videoAlbum();
    if (MidPageDetailsViewController* body = detailsPage();
        body && album && album->albumInfoLoadStatus() == VideoAlbumLoadStatusFailed)
        body->retryLoadingData();
}

void MidPageVideoListViewControllerImpl::videoPageChanged(int page)
{
    loadingViewShow(true);
    if (m_listView)
        if (CustomPageControl* dots = m_listView->pageContrl())
            dots->setHidden(true);
    const VideoAlbumPtr album = videoAlbum();
    // The list view has to move its own section index before it reports the change, since the
    // answer is matched against that index and not against the page passed here.
    if (album)
        loadPage(page);
    LogCenterVideoDetailExtend::loggingMiddlePageClickGetMoreVideoListWithAid(
        QString::number(album ? album->aid : 0), QString::number(album ? album->currVid() : 0));
}

bool MidPageVideoListViewControllerImpl::isLoadingPageVideos()
{
    // Just the shown page counts; a load of another page gives false.
    const VideoAlbumPtr album = videoAlbum();
    return album && m_listView
           && album->videoItemsLoadStatusForPageIndex(m_listView->currentSectitonIndex()) == VideoAlbumLoadStatusLoading;
}

void MidPageVideoListViewControllerImpl::videoShouldBePlayedWithPage(int page, int videoIndex)
{
    const VideoAlbumPtr album = videoAlbum();
    // Pages count from 0, so an album of 3 pages accepts 0 to 2.
    if (!album || page < 0 || page >= album->videoItemsPageCount())
        return;
    platform::NotificationCenter::defaultCenter().post(
        kVideoListPlayCurrentVideoNoti, nullptr,
        QVariantMap{{QStringLiteral("indexPath"), QVariant::fromValue(VideoIndexPath::indexPathWithPage(page, videoIndex))}});
}

MidPageDetailsViewController* MidPageVideoListViewControllerImpl::detailsPage() const
{
    // The page is two controllers up: this one sits in the window controller, and that one in the
    // detail page. If either parent is missing or of another class, the result is null.
    auto* window = qobject_cast<VideoListRecommendWindowController*>(superViewCtrl());
    return window ? qobject_cast<MidPageDetailsViewController*>(window->superViewCtrl()) : nullptr;
}

std::optional<QVariantList> MidPageVideoListViewControllerImpl::getPlayedVideos()
{
    MidPageDetailsViewController* body = detailsPage();
    if (!body)
        return std::nullopt;
    return body->playedVideos();
}

// The page's current episode is the album's: the player sets it as it
// plays, and it stays when the player closes. The marks follow it alone, so
// that they show what the title, the tool bar and the play button mean.
std::optional<int> MidPageVideoListViewControllerImpl::getCurVideoVid()
{
    const VideoAlbumPtr album = videoAlbum();
    return album ? album->currVid() : 0;
}

std::optional<QVariantList> MidPageVideoListViewControllerImpl::getIndexingData()
{
    const VideoAlbumPtr album = videoAlbum();
    // No value means that there are no months to offer, which differs from an empty list of
    // months.
    if (!album || album->cid() != 7 || !album->albumInfo)
        return std::nullopt;
    return album->albumInfo->sortedYearsAndMonths;
}

// ---------------------------------------------------------------- the album's answers

void MidPageVideoListViewControllerImpl::passTotals(VideoAlbum& album, int received)
{
    // While the album reports a total of 0, the videos received stand in for it: 12 items give a
    // total of 12 on 1 page. The caller must have checked m_listView.
    int total = album.videoItemsCount();
    int pages = album.videoItemsPageCount();
    if (total == 0) {
        total = received;
        pages = 1;
    }
    m_listView->setVideoTotalCount(total, pages, album.videoItemsPageSize());
}

void MidPageVideoListViewControllerImpl::videoAlbumLoadVideoItems(VideoAlbum& album, const VideoItemList& items,
                                                                  int pageIndex, bool success)
{
    // Answers can come late. If the user turned from page 2 to page 3 before page 2 arrived, page
    // 2 is dropped here; turning back to it asks the album again.
    if (&album != videoAlbum().get() || !m_listView || pageIndex != m_listView->currentSectitonIndex())
        return;
    if (success) {
        loadingViewShow(false);
        // The totals go before the videos: the number list sets up its scroll view and its width
        // from them, and showVideos then adds the buttons to it.
        passTotals(album, int(items.size()));
        m_listView->showVideos(items, pageIndex);
        return;
    }
    // A variety album still gets its months, so that another can be chosen.
    if (m_listType == MidPageVideoListTypeYearMonth && !m_listView->indexSelectionView())
        passTotals(album, 0);
    // The order matters for the number list, where both calls set whether the numbers are hidden:
    // the first shows them again and the second hides them behind the error. Swapped, the numbers
    // would stay visible with the error.
    loadingViewShow(false);
    m_listView->networkErrShow(true);
}
