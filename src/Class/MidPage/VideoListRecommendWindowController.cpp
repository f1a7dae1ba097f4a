/*
 * Keeps an optional episode list above the recommended videos in one scroll view, whose content
 * height is the sum of the two. setupUi() matches the child controllers to the album's current
 * list type and can be run again at any time; the reload methods call it first, so a list can
 * appear or vanish between albums. The list may therefore be absent and is checked before use,
 * while the recommendations, once made, stay until destruction. adjustFrame() does the stacking
 * from the heights the child views have at that moment.
 */
#include "Class/MidPage/VideoListRecommendWindowController.h"

#include "Class/MidPage/MidPageParts.h"
#include "Class/MidPage/RecommendVideosViewController.h"
#include "platform/foundation/Services.h"
#include "platform/ui/ScrollView.h"

using namespace platform::ui;

VideoListRecommendWindowController::VideoListRecommendWindowController() = default;

// Defined here and not in the header, which just forward-declares the two child classes:
// unique_ptr needs the complete types to delete them.
VideoListRecommendWindowController::~VideoListRecommendWindowController()
{
    m_recVideosCtrl.reset();
    m_videoListViewCtrl.reset();
}

// Used when setupUi() makes the list; afterwards adjustFrame() keeps whatever height the list's
// view has.
int VideoListRecommendWindowController::videoListHeight(int listType)
{
    switch (listType) {
    case MidPageVideoListTypeNumberButtons: return 200;
    case MidPageVideoListTypePosters:
    case MidPageVideoListTypeYearMonth: return 230;
    default: return 0;
    }
}

void VideoListRecommendWindowController::loadView()
{
    auto* scroll = new ScrollView(Rect(0, 0, 725, 228));
    scroll->setBackgroundColor(Qt::transparent);
    scroll->setShowsHorizontalScrollIndicator(false);
    // The scroll view is also the controller's root view, so the children added to view() in
    // setupUi() scroll together.
    m_scrollView = scroll;
    setView(scroll);
}

void VideoListRecommendWindowController::viewDidLoad()
{
    MidPageCommonViewController::viewDidLoad();
    setupUi();
}

void VideoListRecommendWindowController::setupUi()
{
    // Fetched before the checks below: if this call loads the view, viewDidLoad() runs setupUi()
    // in full, and the checks then find the children already made.
    View* root = view();
    const int listType = getVideoListType();
    const double width = root->bounds().width();
    if (listType != MidPageVideoListTypeNone && !m_videoListViewCtrl) {
        m_videoListViewCtrl = platform::service<MidPageParts>()->makeVideoList();
        // The maker may give no controller. The window then shows the recommendations alone, and
        // the next setupUi() asks again.
        if (m_videoListViewCtrl) {
            // The links and the album are set before the first view() call, so they are in place
            // for anything that loading the list's view sets off.
            m_videoListViewCtrl->setSuperViewCtrl(this);
            m_videoListViewCtrl->setBaseSkeletonVC(baseSkeletonVC());
            m_videoListViewCtrl->setVideoAlbum(videoAlbum());
            m_videoListViewCtrl->view()->setFrame(Rect(0, 0, width, videoListHeight(listType)));
            root->addSubview(m_videoListViewCtrl->view());
            m_videoListViewCtrl->setupViews();
            m_videoListViewCtrl->loadingViewShow(true);
        }
    }
    // The album's type can turn to none after a list was made. The view leaves the scroll view
    // before its controller is destroyed.
    if (listType == MidPageVideoListTypeNone && m_videoListViewCtrl) {
        m_videoListViewCtrl->view()->removeFromSuperview();
        m_videoListViewCtrl.reset();
    }
    // Made once for any list type. The album is not passed here but in reloadRemommendVideos().
    if (!m_recVideosCtrl) {
        m_recVideosCtrl = std::make_unique<RecommendVideosViewController>();
        m_recVideosCtrl->setBaseSkeletonVC(baseSkeletonVC());
        root->addSubview(m_recVideosCtrl->view());
    }
    adjustFrame();
}

void VideoListRecommendWindowController::adjustFrame()
{
    // With a list 230 high and recommendations 400 high, the recommendations start at 230 and the
    // content is 630 high; without a list they start at 0.
    const double width = view()->bounds().width();
    double listHeight = 0;
    if (m_videoListViewCtrl) {
        View* list = m_videoListViewCtrl->view();
        listHeight = list->frame().height();
        list->setFrame(Rect(0, 0, width, listHeight));
    }
    double recommendHeight = 0;
    if (m_recVideosCtrl) {
        View* recommendations = m_recVideosCtrl->view();
        recommendHeight = recommendations->frame().height();
        recommendations->setFrame(Rect(0, listHeight, width, recommendHeight));
    }
    if (m_scrollView)
        m_scrollView->setContentSize(Size(width, listHeight + recommendHeight));
}

void VideoListRecommendWindowController::reloadRemommendVideos()
{
    // Guarantees that m_recVideosCtrl exists for the unchecked calls below. When reached from
    // reloadData() this is the second run, which restacks the views with the height the list has
    // after its own reload.
    setupUi();
    m_recVideosCtrl->setVideoAlbum(videoAlbum());
    m_recVideosCtrl->reloadData();
}

void VideoListRecommendWindowController::reloadData()
{
    setupUi();
    if (m_videoListViewCtrl) {
        m_videoListViewCtrl->setVideoAlbum(videoAlbum());
        m_videoListViewCtrl->reloadData();
    }
    reloadRemommendVideos();
}

void VideoListRecommendWindowController::refreshVideoList()
{
    if (m_videoListViewCtrl)
        m_videoListViewCtrl->refreshVideoList();
}

void VideoListRecommendWindowController::locateCurrentPageAndCurrentIndexWithVideoAlbum(const VideoAlbumPtr& album)
{
    if (!m_videoListViewCtrl)
        return;
    m_videoListViewCtrl->judgeToResetVideoListView();
    // Restacked between the two calls, so a list height changed by the reset is taken up before
    // the list looks for its page and index.
    adjustFrame();
    m_videoListViewCtrl->locateCurrentPageAndCurrentIndexWithVideoAlbum(album);
}

void VideoListRecommendWindowController::loadingDataErr()
{
    if (m_videoListViewCtrl)
        m_videoListViewCtrl->networkErrShow(true);
}

void VideoListRecommendWindowController::playerVideoFailed()
{
    // Has to come before the check, since it may drop the list or make one.
    setupUi();
    if (m_videoListViewCtrl)
        m_videoListViewCtrl->stopWaitingForThePlayer();
}

void VideoListRecommendWindowController::cancelLoadingData()
{
    // Does not go through setupUi(), so cancelling builds nothing.
    if (m_recVideosCtrl)
        m_recVideosCtrl->cancelLoadingData();
}
