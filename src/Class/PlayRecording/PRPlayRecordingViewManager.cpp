/*
 * Puts the board on a full-size mask over the root view, takes both away again and opens tapped
 * records. Showing runs setup, which places the mask, and then creates the board on it; dismissing
 * fades the board, lets it send its deletions, destroys it and takes the mask back for reuse. The
 * mask's ownership moves between m_detachedMask and the root view, while m_mask points to it in
 * both cases and turns null if the root view is destroyed with it. m_fading keeps a second
 * dismissal from starting during the fade.
 */
#include "Class/PlayRecording/PRPlayRecordingViewManager.h"

#include "Class/Controller/viewController/PageServices.h"
#include "Class/Controller/viewController/PersonalCenterViewController.h"
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/PlayRecording/Logging.h"
#include "Class/PlayRecording/PRPlayRecordingViewController.h"
#include "Class/PlayRecording/PlayRecordingShell.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadAdapter.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "modules/VideoPlayer/QMPlayerCovers.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/Services.h"
#include "platform/ui/View.h"

using namespace platform::ui;

namespace {

// The board's left edge leaves it 8 points before the right edge of the
// 1024-point landscape screen.
constexpr double kPRManagerScreenWidth = 1024;
constexpr double kPRManagerBoardTop = 75;
// Player type of a downloaded video.
constexpr int kPRManagerDownloadedPlayerType = 16;
// Watched seconds below this start the downloaded copy from its beginning.
constexpr int kPRManagerResumeFrom = 30;

} // namespace

// Prepares the mask without placing it, and closes the board whenever the player is about to be
// presented.
PRPlayRecordingViewManager::PRPlayRecordingViewManager()
{
    registerGestureRecognizer();
    m_playerObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QMVideoPlayerViewControllerWillBePresentedNotification), nullptr,
        [this](const platform::Notification&) { dismissPlayRecordingViewController(); });
}

// The observer goes first so that no notification reaches a half-destroyed manager, then the
// board, whose view lies on the mask. A detached mask is freed through its owner; one on the root
// view has to be removed from there.
PRPlayRecordingViewManager::~PRPlayRecordingViewManager()
{
    m_playerObserver.reset();
    m_board.reset();
    if (m_detachedMask)
        m_detachedMask.reset();
    else if (m_mask)
        m_mask->removeAndDelete();
}

// The order matters: setup puts the mask on the root view, and without that no board is created.
void PRPlayRecordingViewManager::showPlayRecordingBoard()
{
    auto& manager = currentPlayRecordingViewManager();
    manager.setup();
    manager.showPlayRecordingViewController();
}

void PRPlayRecordingViewManager::dismissPlayRecordingBoard()
{
    currentPlayRecordingViewManager().dismissPlayRecordingViewController();
}

// Creates the mask with its tap recognizer. It is called again when an earlier mask was destroyed
// along with its root view.
void PRPlayRecordingViewManager::registerGestureRecognizer()
{
    m_detachedMask = std::make_unique<View>();
    m_mask = m_detachedMask.get();
    m_mask->setBackgroundColor(QColor(255, 255, 255, 0));
    auto* tap = new TapGestureRecognizer(&m_context, [this](GestureRecognizer* g) { onDismiss(g); });
    tap->setNumberOfTapsRequired(1);
    tap->setNumberOfTouchesRequired(1);
    tap->setDelegate(this, &m_context);
    m_mask->addGestureRecognizer(tap);
}

void PRPlayRecordingViewManager::layoutMaskView()
{
    if (View* root = platform::service<PersonalCenterShell>()->rootView())
        m_mask->setFrame(root->bounds());
}

// Brings the mask to the front of the current root view. Without a root view nothing is changed.
void PRPlayRecordingViewManager::setup()
{
    View* root = platform::service<PersonalCenterShell>()->rootView();
    if (!root)
        return;
    if (!m_mask) // its root view went away with it
        registerGestureRecognizer();
    // Done at each showing, as the root view may have changed its size or been replaced since the
    // last one.
    layoutMaskView();
    // A detached mask is handed over, which leaves m_detachedMask null; a mask on another view is
    // moved; one already in place is raised above views added since.
    if (m_detachedMask)
        root->addSubview(m_detachedMask.release());
    else if (m_mask->superview() != root)
        root->addSubview(m_mask->takeFromSuperview().release());
    else
        root->bringSubviewToFront(m_mask);
}

// Keeps at most one board: while one is still on screen a further call does nothing.
void PRPlayRecordingViewManager::showPlayRecordingViewController()
{
    // A board whose view went with the root view is forgotten.
    if (m_board && (!m_board->isViewLoaded() || !m_board->view()->superview()))
        m_board.reset();
    if (m_board)
        return;
    if (!m_mask || !m_mask->superview()) {
        qCDebug(lcPlayRecording) << "no root view to show the play-history board over";
        return;
    }
    m_board = std::make_unique<PRPlayRecordingViewController>();
    View* board = m_board->view();
    // With the board 376 wide the left edge is 1024 - 376 - 8 = 640.
    board->setOrigin(Point(kPRManagerScreenWidth - board->bounds().width() - 8, kPRManagerBoardTop));
    m_mask->addSubview(board);
    // The board lies over the page: its video waits until the board goes.
    platform::service<QMPlayerCovers>()->cover(board);
}

// Closes the board in two steps: the fade starts here, and the deletions and clean-up follow in
// its completion. With no board up, just the mask is taken away.
void PRPlayRecordingViewManager::dismissPlayRecordingViewController()
{
    if (!m_board) {
        removeMask();
        return;
    }
    // A second tap or the player's notification can arrive during the 0.3 s fade; the board must
    // be lifted and closed just once.
    if (m_fading)
        return;
    m_fading = true;
    View* board = m_board->view();
    // Matches the cover call made when the board was shown, and needs the view while it still
    // exists.
    platform::service<QMPlayerCovers>()->lift(board);
    View::animate(kFadeSeconds, [board] { board->setAlpha(0); },
                  [this](bool) {
                      // Cleared before the early return, or later dismissals would be ignored for
                      // good.
                      m_fading = false;
                      if (!m_board)
                          return;
                      // Has to precede the reset, since the selected records live in the board.
                      m_board->closePlayRecordingBoard();
                      m_board.reset(); // takes its view off the mask
                      removeMask();
                  });
}

// Takes ownership back from the view the mask lies on, so the mask and its recognizer can be used
// for the next showing.
void PRPlayRecordingViewManager::removeMask()
{
    if (m_mask && m_mask->superview())
        m_detachedMask = m_mask->takeFromSuperview();
}

// Lets the tap begin only outside the board. Both the location and the board's frame are in the
// mask's coordinates: with the board at (640, 75), a touch at (700, 100) is left to the board and
// one at (100, 100) closes it.
bool PRPlayRecordingViewManager::gestureRecognizerShouldBegin(GestureRecognizer* recognizer)
{
    if (!m_board || !m_mask)
        return true;
    // Touches on the board reach the board.
    return !m_board->view()->frame().contains(recognizer->locationInView(m_mask));
}

void PRPlayRecordingViewManager::onDismiss(GestureRecognizer* recognizer)
{
    if (recognizer->state() == GestureState::Ended && m_mask)
        dismissPlayRecordingViewController();
}

// Chooses between the online page and the downloaded copy. Without a selected page or a record it
// does nothing.
void PRPlayRecordingViewManager::playVideoWithRecordingItem(const PRPlayRecordingItemPtr& item,
                                                            const QString& enterSource)
{
    VideoPlayBaseController* page = platform::service<PlayRecordingShell>()->selectedPage();
    if (!page || !item)
        return;
    // A status of 0 takes the offline path below; each other status opens the detail page.
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() != 0) {
        const VideoAlbumPtr album = VideoAlbumPlayRecording::videoAlbumWithPlayRecordingItem(*item);
        VideoPlayBaseController* target = page;
        // While the personal centre is open over the page, the detail page has to be entered from
        // there instead of from the page beneath.
        if (page->headerBar() && page->headerBar()->personalCenterController())
            target = PersonalCenterViewController::sharedInstance();
        target->enterMidPageWithVideoAlbum(album, true, enterSource);
        return;
    }
    const DownloadTaskPtr task = DownloadManager::sharedInstance().getDownloadTaskByVideoID(item->videoID);
    const VideoAlbumPtr album = task ? DownloadAdapter::getVideoAlbumWithDownloadTask(task) : nullptr;
    // Reached both when the video has no download task and when its task yields no album.
    if (!album) {
        GrowlView::showDetails(kToastNoPlay, true);
        return;
    }
    // The player is given the start as text: 29 watched seconds become "0", while 30 become "30".
    const QString start = item->videoPlayDuration >= kPRManagerResumeFrom ? QString::number(item->videoPlayDuration)
                                                                          : QStringLiteral("0");
    const QVariantMap userInfo{{QString::fromLatin1(kUserInfoKeyPlayerSourceID), enterSource},
                               {QString::fromLatin1(kUserInfoKeyInitialPlayTime), start}};
    platform::service<VideoPlayerScreen>()->presentVideoPlayerWithUserInfo(page, album,
                                                                           kPRManagerDownloadedPlayerType, userInfo);
}
