// The screen's side of the side panel: making, sliding and dropping the
// column, and the download and share actions it asks for.
#include "Class/VideoPlayer/GrowlView+PlayerGrowlViewAddition.h"
#include "Class/VideoPlayer/QMAirplayControl.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/SearchVideoAlbum.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/ImageView.h"

using platform::ui::Rect;
using platform::ui::View;

namespace {

// The column's y in the overlay; sliding changes only x and keeps it.
constexpr double kColumnTop = 126;

} // namespace

// ==================================================================== the column

void QMVideoPlayerViewController_iPad::initAdditionFunctionalityView()
{
    const VideoAlbumPtr album = videoManager() ? videoManager()->videoAlbum() : nullptr;
    auto* column = new QMPlayerSettingAdditionFunctionalityView(album, isVideoPlayerType(QMPlayerTypeDownloaded));
    // The guard's reference goes along with the delegate, as it does with the video player below,
    // since the column is a separate object from this screen.
    column->setDelegate(this, guard().ref());
    // The AirPlay tap's log names this screen's current video.
    if (QMAirplayControl_iPad* airplay = column->airplayControl())
        airplay->setVideoPlayer(videoPlayer(), guard().ref());
    m_settingAdditionView = column;
}

// Showing first makes sure that a column exists and sits in the current overlay, which needs view
// mode 1, a video that is not live, and an album. The slide below then works on whatever column
// there is, so hiding before the first showing does nothing.
void QMVideoPlayerViewController_iPad::showAdditionFunctionaltyView(bool show)
{
    if (show && viewMode() == 1 && !isLivePlay() && overlay()) {
        if (!videoManager() || !videoManager()->videoAlbum())
            return;
        if (!m_settingAdditionView) {
            initAdditionFunctionalityView();
            // Starts one full width left of the overlay, so that the first slide brings it in from
            // the edge.
            m_settingAdditionView->setOrigin({-QMPlayerSettingAdditionFunctionalityView::kWidth, kColumnTop});
        }
        // Also moves an existing column over when the overlay is no longer its parent.
        if (m_settingAdditionView->superview() != overlay())
            overlay()->addSubview(m_settingAdditionView.data());
    }
    // The animation holds a QPointer copy: if the column is destroyed before the closure runs, the
    // closure does nothing.
    QPointer<QMPlayerSettingAdditionFunctionalityView> column = m_settingAdditionView;
    if (!column)
        return;
    // Hidden means shifted left by its own width: a column 200 wide ends at x = -200.
    const double x = show ? 0 : -column->frame().width();
    View::animate(0.3, [column, x] {
        if (column)
            column->setOrigin({x, column->frame().y()});
    });
}

void QMVideoPlayerViewController_iPad::destoryAdditionFunctionaltyView()
{
    if (m_settingAdditionView) {
        m_settingAdditionView->removeFromSuperview();
        // Deleted later, because the call may come from one of the column's own actions. The
        // pointer is cleared at once, and the next showing builds a new column.
        m_settingAdditionView->deleteLater();
        m_settingAdditionView = nullptr;
    }
}

void QMVideoPlayerViewController_iPad::showTipView(const QString& text, bool successed)
{
    // A failure message has no icon.
    View* icon = successed ? new platform::ui::ImageView(ImageNamed::ImageWithResourceName(QStringLiteral("downloadTip.png")))
                           : nullptr;
    PlayerGrowlViewAddition::showPlayerGrowlViewWithMessage(text, icon);
}

bool QMVideoPlayerViewController_iPad::playerSettingAdditionFunctionalityViewDelegateCurrentVideoDownloadState()
{
    const QMPlayerVideoItemPtr item = currentPlayerVideoItem();
    // Without a current item the answer is true, but with an item and no tablet manager it is
    // false.
    if (!item)
        return true;
    const auto manager = tabletVideoManager();
    return manager && manager->isVideoItemDownloadable(item->vid);
}

void QMVideoPlayerViewController_iPad::playerSettingAdditionFunctionalityViewDelegateDownloadVideo(
    QMPlayerSettingAdditionFunctionalityView*)
{
    if (currentPlayerVideoItem())
        showMidPageDownloadSelectionVC();
}

void QMVideoPlayerViewController_iPad::playerVideoFavouriteStatusChanged(bool changed)
{
    // The change is kept as a flag on the manager; without a manager it is dropped.
    if (const auto manager = tabletVideoManager())
        manager->happenFavouriteEvent = changed;
}

void QMVideoPlayerViewController_iPad::playerVideoSubscribedStatusChanged(bool changed)
{
    if (const auto manager = tabletVideoManager())
        manager->happenSubscribeEvent = changed;
}

// ==================================================================== share board

void QMVideoPlayerViewController_iPad::shareAlbum()
{
    // Posted before the checks, so it goes out even when the network is missing or a share is
    // already running.
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMVideoPlayerShowOverlayNotification), this);
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable) {
        platform::service<QMPlayerAppShell>()->CannotConnectToQumaVideoAlert();
        return;
    }
    // A share in progress keeps its controller; replacing it here would cut it off.
    if (m_shareMgrViewCtrl && m_shareMgrViewCtrl->sharing())
        return;
    if (!platform::service<QMPlayerDetailPageFactory>()->shareBoard)
        return;
    // The board's card lays itself over the player, which waits under it.
    m_shareBoardShowing = true;
    // The previous controller goes first, since closeShareBoard removes only its view. Each
    // opening thus gets a new one.
    drop(m_shareMgrViewCtrl);
    m_shareMgrViewCtrl = platform::service<QMPlayerDetailPageFactory>()->shareBoard(this);
    if (!m_shareMgrViewCtrl)
        return;
    View* board = m_shareMgrViewCtrl->view();
    // A board that already has a parent stays where it is; otherwise it fills the overlay.
    if (board && !board->superview() && overlay()) {
        board->setFrame(overlay()->bounds());
        overlay()->addSubview(board);
    }
    m_shareMgrViewCtrl->setVideoAlbum(videoManager() ? videoManager()->videoAlbum() : nullptr);
    m_shareMgrViewCtrl->showShareInfoView();
    m_shareMgrViewCtrl->setIsFromPlayer(true);
}

// Takes the view away but keeps the controller until the next shareAlbum. A second call finds the
// view without a parent and changes nothing more.
void QMVideoPlayerViewController_iPad::closeShareBoard()
{
    m_shareBoardShowing = false;
    if (m_shareMgrViewCtrl)
        if (View* board = m_shareMgrViewCtrl->view())
            board->removeFromSuperview();
}

void QMVideoPlayerViewController_iPad::userNotLogin()
{
    // The share board leaves before the login board comes up, so the two do not lie over each
    // other.
    closeShareBoard();
    showLoginBoard(LoginReasonShare);
    m_shareBoardShowing = false;
}

void QMVideoPlayerViewController_iPad::finishShare(const QString& message, bool successed)
{
    showTipView(message, successed);
    closeShareBoard();
}

void QMVideoPlayerViewController_iPad::shareSuccess()
{
    finishShare(QStringLiteral("分享成功"), true);
}

void QMVideoPlayerViewController_iPad::shareFailed()
{
    finishShare(QStringLiteral("对不起，分享失败!"), false);
}

void QMVideoPlayerViewController_iPad::shareManagerViewClosed()
{
    m_shareBoardShowing = false;
    closeShareBoard();
}

// ==================================================================== download sheet

void QMVideoPlayerViewController_iPad::showMidPageDownloadSelectionVC()
{
    // The controller is made once and used again until closeDownloadSelectionViewController drops
    // it. The factory's function is tested before the call because it may not be set.
    if (!m_downloadSelectionViewCtrl && platform::service<QMPlayerDetailPageFactory>()->downloadSelection) {
        m_downloadSelectionViewCtrl = platform::service<QMPlayerDetailPageFactory>()->downloadSelection(this);
        if (m_downloadSelectionViewCtrl) {
            m_downloadSelectionViewCtrl->setShouldShowDownloadAnimation(false);
            if (View* sheet = m_downloadSelectionViewCtrl->view())
                sheet->setFrame(Rect(0, 0, 1024, 768));
        }
    }
    if (!m_downloadSelectionViewCtrl)
        return;
    VideoAlbumPtr album = videoManager() ? videoManager()->videoAlbum() : nullptr;
    // A local album is swapped for one made from copied information with a total of 0. If the
    // local album counts 12 videos, it still counts 12 afterwards, and the sheet works with 0.
    if (std::dynamic_pointer_cast<LocalVideoAlbum>(album) && album->albumInfo) {
        // A copy of the information, so that the downloaded album keeps its count.
        auto info = std::make_shared<VideoAlbumInfo>(*album->albumInfo);
        info->videoTotalCount = 0;
        album = VideoAlbum::videoAlbumWithAlbumInfo(info);
    }
    m_downloadSelectionViewCtrl->setVideoAlbum(album);
    View* sheet = m_downloadSelectionViewCtrl->view();
    // Set up and filled only when the sheet is not on screen yet. For a sheet already showing, a
    // repeated request renews just the album and the cover.
    if (sheet && !sheet->superview()) {
        m_downloadSelectionViewCtrl->setupUi();
        m_downloadSelectionViewCtrl->reloadData();
        view()->addSubview(sheet);
    }
    // The sheet lies over the player, which waits under it.
    platform::service<QMPlayerCovers>()->cover(sheet);
}

void QMVideoPlayerViewController_iPad::downloadPlayerItem(const QMPlayerVideoItemPtr&, std::function<void()>)
{
    // Neither the item nor the callback is used: the choice is made on the sheet, and the callback
    // is not called here.
    showMidPageDownloadSelectionVC();
}

void QMVideoPlayerViewController_iPad::closeDownloadSelectionViewController()
{
    // Taken before the controller is dropped, because lift needs the same view that was covered.
    // The QPointer turns null if the view is deleted in between.
    QPointer<View> sheet = m_downloadSelectionViewCtrl ? m_downloadSelectionViewCtrl->view() : nullptr;
    dropLater(m_downloadSelectionViewCtrl);
    platform::service<QMPlayerCovers>()->lift(sheet);
}
