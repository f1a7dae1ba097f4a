/*
 * Steers the extra views laid over the player while a contest song plays: a mask before the user
 * has voted, a detail board after, and a replay button at the song's end. The contestant travels
 * on the video manager, and its beenHaveWanted flag decides which view is due.
 * layoutSingerDetailBoard must have made the board before showSingerDetailBoard can slide it in,
 * and removing the mask leads on to that slide. The methods that change these views do nothing
 * unless the player is of the contest type.
 */
#include "Class/VideoPlayer/Contest/RurodAvuvuAddition.h"

#include "Class/VideoPlayer/Boards/QMPlayerBoardsHost.h"
#include "Class/VideoPlayer/Logging.h"
#include "Class/VideoPlayer/QMPlayerVideoManager_iPad.h"
#include "Class/VideoPlayer/QMVideoPlayerTracker+QM_iPad.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {

// Looks up the controller anew on each call through a guarded host, so after the host has gone the
// questions answer false or null and the commands do nothing.
class HostPlayer : public RurodAvuvuPlayer {
public:
    explicit HostPlayer(QMPlayerBoardsHost* host) : m_host(host) {}
    QMVideoPlayerViewController* controller() const { return m_host ? m_host->playerViewController() : nullptr; }
    bool isVideoPlayerType(int mask) const override { return controller() && controller()->isVideoPlayerType(mask); }
    CVSingerItemPtr singerItem() const override
    {
        // Only the tablet manager carries a contestant; with another kind the cast gives null and
        // no contestant is reported.
        auto manager = m_host ? std::dynamic_pointer_cast<QMPlayerVideoManager_iPad>(m_host->playerVideoManager())
                              : nullptr;
        return manager ? manager->singerItem : nullptr;
    }
    View* overlay() const override { return controller() ? controller()->overlay() : nullptr; }
    View* controlPanel() const override { return m_host ? m_host->controlPanel() : nullptr; }
    void resetViewTimerCount() override
    {
        if (controller())
            controller()->timerCount = 0;
    }
    void replay() override
    {
        if (controller())
            controller()->replay();
    }
    void showLoadingView(QMPlayerLoadingKind state, const QString& tip, bool indicator) override
    {
        if (controller())
            controller()->showLoadingView(state, tip, indicator);
    }
    void playVideoWithManager(QMPlayerDataManagerPtr manager) override
    {
        if (controller())
            controller()->playVideoWithManager(std::move(manager), {});
    }

private:
    platform::GuardedPtr<QMPlayerBoardsHost> m_host;
};

} // namespace

std::unique_ptr<RurodAvuvuPlayer> RurodAvuvuPlayer::forHost(QMPlayerBoardsHost* host)
{
    return std::make_unique<HostPlayer>(host);
}

RurodAvuvuAddition::RurodAvuvuAddition(std::unique_ptr<RurodAvuvuPlayer> player)
    : m_player(std::move(player)),
      m_boardFactory([](const CVSingerItemPtr& item) { return new CVSingerDetailBoard(item); })
{
}

RurodAvuvuAddition::~RurodAvuvuAddition()
{
    // Deleting null is harmless, so it does not matter if a view was never made or has already
    // gone.
    delete m_singerDetailBoard.data();
    delete m_mask.data();
}

bool RurodAvuvuAddition::active() const
{
    // The type is asked each time and not stored, so a change of player type takes effect at the
    // next call.
    return m_player && m_player->isVideoPlayerType(kRurodAvuvuPlayerType);
}

// Does not test active(), unlike the methods that change the views: it needs just a player and a
// contestant.
void RurodAvuvuAddition::playRurodAvuvuVideo(const CVSingerItemPtr& item)
{
    if (!m_player || !item)
        return;
    const VideoAlbumPtr album = VideoAlbum::videoAlbumWithAid(item->sid, item->vid, item->cid);
    auto manager = QMPlayerVideoManager::create<QMPlayerVideoManager_iPad>(
        album, 264, QVariantMap{{QString::fromLatin1(kUserInfoKeyPlayerSourceID), QStringLiteral("10007")}});
    // Must be set before playback starts, because HostPlayer::singerItem later reads the
    // contestant from the manager that is playing.
    manager->singerItem = item;
    QM_iPad::videoPlayerActionTrack(QMVideoPlayerTracker::currentPlayerTracker(), QM_iPad::QMPlayActionFromList);
    m_player->showLoadingView(QMPlayerLoadingKind::Tip, QStringLiteral("视频加载中..."), true);
    // The callback holds the manager weakly, so it does not keep the manager alive by itself; if
    // the manager has gone, no play record is saved.
    auto request = std::make_shared<QMPlayerVideoManagerRequest>(
        manager, [tablet = std::weak_ptr<QMPlayerVideoManager_iPad>(manager)](const QMPlayerVideoItemPtr& played,
                                                                                int reason, int seconds) {
            if (auto m = tablet.lock())
                m->saveVideoPlayRecord(played, reason, seconds);
        });
    m_player->playVideoWithManager(request);
}

void RurodAvuvuAddition::layoutSingerDetailBoard()
{
    if (!active())
        return;
    const CVSingerItemPtr item = m_player->singerItem();
    View* overlay = m_player->overlay();
    if (!item || !overlay)
        return;
    // An existing board is only refilled; it keeps its place, whether on show or below the edge.
    if (m_singerDetailBoard) {
        m_singerDetailBoard->resetContentWithSingerItem(item);
        return;
    }
    m_singerDetailBoard = m_boardFactory(item);
    // A player narrower than the board (the contest page's) has it narrowed
    // to its width, so that its lines stay centred and whole.
    const Size board = m_singerDetailBoard->bounds().size;
    // The top edge lies at the overlay's bottom, so the board waits out of sight until it is slid
    // up. In an overlay 500 wide the board becomes 500 wide and its labels 400. The frame has to
    // be set before addSubview, since the board lays out its labels on entering the parent.
    m_singerDetailBoard->setFrame(
        Rect(0, overlay->bounds().height(), std::min(board.width, overlay->bounds().width()), board.height));
    overlay->addSubview(m_singerDetailBoard);
}

// Swaps the control panel and the detail board in two steps: one slides down out of the overlay in
// 0.3 s, then the other rises in 0.7 s. Without a vote or without a board nothing moves.
void RurodAvuvuAddition::showSingerDetailBoard(bool show)
{
    if (!active())
        return;
    const CVSingerItemPtr item = m_player->singerItem();
    View* overlay = m_player->overlay();
    if (!item || !item->beenHaveWanted || !m_singerDetailBoard || !overlay)
        return;
    m_player->resetViewTimerCount();
    // Swaps follow each other closely (the end of a song hides the overlay
    // and then asks for the control panel): the last one asked for wins,
    // and an earlier one still sliding brings nothing up.
    const quint64 swap = ++m_boardSwaps;
    // Held weakly, because either view may be deleted while an animation runs; each step then
    // skips it.
    QPointer<View> panel(m_player->controlPanel());
    QPointer<View> board(m_singerDetailBoard.data());
    QPointer<View> leaving = show ? panel : board;
    QPointer<View> arriving = show ? board : panel;
    // In an overlay 600 high the leaving view goes down to y 600, and the 84 high board comes to
    // rest at 516.
    const double bottom = overlay->bounds().height();
    View::animate(
        0.3, [leaving, bottom] { if (leaving) leaving->setOrigin(Point(leaving->frame().x(), bottom)); },
        [self = platform::GuardedPtr<RurodAvuvuAddition>(this), swap, leaving, arriving, bottom, show](bool) {
            if (!self || self->m_boardSwaps != swap)
                return;
            if (show && arriving) {
                if (View* parent = arriving->superview())
                    parent->bringSubviewToFront(arriving);
                // The panel is hidden once it has slid away and shown again only when it is the
                // one to arrive, in the branch below.
                if (leaving)
                    leaving->setHidden(true);
            } else if (!show && arriving) {
                arriving->setHidden(false);
            }
            View::animate(0.7, [arriving, bottom] {
                if (arriving)
                    arriving->setOrigin(Point(arriving->frame().x(), bottom - arriving->bounds().height()));
            });
        });
}

// Brings the mask up for a contestant not yet voted for. Any other case takes an existing mask
// away, even with show set: a vote cast in the meantime, for instance, ends it.
void RurodAvuvuAddition::showRurodAvuvuMask(bool show)
{
    if (!active())
        return;
    const CVSingerItemPtr item = m_player->singerItem();
    View* overlay = m_player->overlay();
    if (!overlay)
        return;
    if (item && !item->beenHaveWanted && show) {
        if (!m_mask) {
            m_mask = new ImageView(Image::named(QStringLiteral("CVVideoPlayerViewController_bg_loading.png")));
            m_mask->setBackgroundColor(Qt::transparent);
        }
        // Centred on each call, so a mask kept from before fits an overlay whose size has changed.
        m_mask->setCenter(overlay->bounds().center());
        overlay->addSubview(m_mask);
        // The mask was just put on top, so a panel in the same overlay is raised again to stay
        // above it.
        if (View* panel = m_player->controlPanel())
            if (panel->superview() == overlay)
                overlay->bringSubviewToFront(panel);
        return;
    }
    // Done even when there is no mask, so that a board already on show picks up the new vote
    // count.
    if (item && m_singerDetailBoard)
        m_singerDetailBoard->resetContentWithSingerItem(item);
    // Without a mask the method ends here, so the detail board is not slid in either.
    if (!m_mask)
        return;
    m_player->resetViewTimerCount();
    QPointer<ImageView> mask(m_mask.data());
    const double height = overlay->bounds().height();
    // The mask leaves upwards, and only when it has gone does the board come in. The mask is
    // deleted even if the addition itself no longer exists by then.
    View::animate(
        0.8, [mask, height] { if (mask) mask->setOrigin(Point(mask->frame().x(), -height)); },
        [self = platform::GuardedPtr<RurodAvuvuAddition>(this), mask](bool) {
            if (self)
                self->showSingerDetailBoard(true);
            if (mask) {
                mask->removeAndDelete();
            }
        });
}

void RurodAvuvuAddition::showRurodAvuvuReplayLoadingView()
{
    if (!active())
        return;
    const CVSingerItemPtr item = m_player->singerItem();
    // Without a vote, or without a contestant, the song starts again at once and no button is
    // offered.
    if (!item || !item->beenHaveWanted) {
        qCDebug(lcPlayerScreen) << "contest song" << (item ? item->vid : 0) << "ended without a vote: playing it again";
        m_player->replay();
        return;
    }
    qCDebug(lcPlayerScreen) << "contest song" << item->vid << "ended: the replay button waits";
    showSingerDetailBoard(false);
    View* overlay = m_player->overlay();
    // The tag shows whether a button is already there, so repeated endings do not pile up buttons.
    if (!overlay || overlay->viewWithTag(kRurodAvuvuReplayButtonTag))
        return;
    auto* replay = new Button(Rect(), ButtonType::Custom);
    replay->setTag(kRurodAvuvuReplayButtonTag);
    replay->setImage(Image::named(QStringLiteral("CVRurodAvuvuViewController_btn_replay_a.png")));
    replay->setImage(Image::named(QStringLiteral("CVRurodAvuvuViewController_btn_replay_b.png")), ControlStateSelected);
    // Starts from an empty frame and takes its size from the image, which must be set before this
    // and before the centring below.
    replay->sizeToFit();
    replay->setExclusiveTouch(true);
    // The button belongs to the overlay and can outlive the addition, so the handler tests the
    // guard before it uses the player.
    replay->addTarget(
        replay,
        [self = platform::GuardedPtr<RurodAvuvuAddition>(this)](Control*, const Event*) {
            if (self)
                self->m_player->replay();
        },
        ControlEventTouchUpInside);
    replay->setCenter(overlay->bounds().center());
    overlay->addSubview(replay);
}

void RurodAvuvuAddition::removeRurodAvuvuView()
{
    if (!active())
        return;
    // An animation still running holds these views weakly, so its later steps find null and skip
    // them.
    delete m_singerDetailBoard.data();
    delete m_mask.data();
    // No pointer to the replay button is kept; its tag is the way to find it again.
    if (View* overlay = m_player->overlay())
        if (View* replay = overlay->viewWithTag(kRurodAvuvuReplayButtonTag)) {
            replay->removeAndDelete();
        }
}
