/*
 * Watches playback for stalls and slides a notice band in and out over the player. A load state
 * notification starts or ends a stall and sets its kind from the tracker's buffer count; a
 * one-second timer then decides when to show the band and when to take it away. Both phases share
 * m_tickCount: it measures the wait while the band is hidden and the time on show afterwards, so
 * it must be reset at each change. Showing and removing both clear the stall state first, so a
 * band that timed out returns only after another stall report.
 */
#include "Class/VideoPlayer/Notice/QMVPBufferNoticeViewController.h"

#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/Label.h"
#include "platform/ui/Text.h"

#include <QPointer>

using namespace platform::ui;

namespace {

// A stall is sorted into a kind only while the tracker's lifecycle event has this value.
constexpr int kTracedStallEvent = 7;

// Holds the controller through a guarded pointer, so once the controller is deleted the reads fall
// back to false, 0 or null.
class ControllerPlayer : public QMVPBufferNoticePlayer {
public:
    explicit ControllerPlayer(QMVideoPlayerViewController* c) : m_controller(c) {}
    bool hasMoviePlayer() const override { return m_controller && m_controller->videoPlayer(); }
    int playerLoadState() const override
    {
        // Without a movie player the 0 differs from kPlayerLoadStateStalled, so it reads as not
        // stalled.
        return hasMoviePlayer() ? m_controller->videoPlayer()->getPlayerLoadState() : 0;
    }
    bool preLoadDidFinsih() const override { return hasMoviePlayer() && m_controller->videoPlayer()->preLoadDidFinsih(); }
    std::optional<int> currentVideoDefinition() const override
    {
        const QMPlayerVideoItemPtr item = hasMoviePlayer() ? m_controller->videoPlayer()->playerItem() : nullptr;
        if (!item)
            return std::nullopt;
        return item->currentVideoDefinition();
    }
    bool isPlayerShowing() const override { return QMVideoPlayerViewController::isBeingShowed(); }
    bool isLivePlay() const override { return m_controller && m_controller->isLivePlay(); }
    View* playerView() const override { return m_controller ? m_controller->view() : nullptr; }
    View* overlayView() const override { return m_controller ? m_controller->overlay() : nullptr; }
    void showOverlayView() override
    {
        if (m_controller)
            m_controller->showOverlayView(true);
    }
    int curLifecycleEvent() const override { return QMVideoPlayerTracker::currentPlayerTracker().curLifecycleEvent(); }
    int bufferCount() const override { return QMVideoPlayerTracker::currentPlayerTracker().bufferCount(); }

private:
    QPointer<QMVideoPlayerViewController> m_controller;
};

} // namespace

std::unique_ptr<QMVPBufferNoticePlayer> QMVPBufferNoticePlayer::forController(QMVideoPlayerViewController* controller)
{
    return std::make_unique<ControllerPlayer>(controller);
}

QMVPBufferNoticeViewController::QMVPBufferNoticeViewController(std::unique_ptr<QMVPBufferNoticePlayer> player)
    : m_player(std::move(player))
{
    // The notification serves only as a trigger; the handler reads the state from its own player.
    m_loadStateObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QMVideoPlayerLoadStateDidChangeNotification, nullptr,
        [this](const platform::Notification&) { playerLoadStateDidChange(); });
    registerTimer();
}

QMVPBufferNoticeViewController::~QMVPBufferNoticeViewController()
{
    // Both callbacks capture this, so they are stopped before the members they use are destroyed.
    m_loadStateObserver.reset();
    m_boardTimer.invalidate();
}

void QMVPBufferNoticeViewController::registerTimer()
{
    // A second call leaves the running timer and its count alone.
    if (m_boardTimer.isValid())
        return;
    m_tickCount = 0;
    m_boardTimer.start(1.0, [this] { tick(); });
}

void QMVPBufferNoticeViewController::resetNoticeBoardState()
{
    // Clears only the stall state; a band on screen stays there until removeBoard().
    m_tickCount = 0;
    m_activing = false;
    m_kind = QMVPBufferNoticeNone;
}

bool QMVPBufferNoticeViewController::getNoticeBoardIsShowing()
{
    // Stays true during the 0.1 s fade-out, because the view leaves its parent only when that
    // animation ends.
    return isViewLoaded() && view()->superview();
}

QString QMVPBufferNoticeViewController::noticeText() const
{
    const std::optional<int> definition = m_player ? m_player->currentVideoDefinition() : std::nullopt;
    if (!definition)
        return QString();
    // Only these two definitions add the advice to switch definition; without an item the text is
    // empty.
    if (*definition == 1 || *definition == 8)
        return QStringLiteral("播放不流畅?试试暂停一会再看,或者切换至高清.");
    return QStringLiteral("播放不流畅?试试暂停一会再看.");
}

void QMVPBufferNoticeViewController::playerLoadStateDidChange()
{
    if (!m_player || !m_player->hasMoviePlayer())
        return;
    if (m_player->playerLoadState() != kPlayerLoadStateStalled) {
        // removeBoard() resets the state itself, so both branches end with it cleared.
        if (getNoticeBoardIsShowing())
            removeBoard();
        else
            resetNoticeBoardState();
        return;
    }
    m_activing = true;
    if (m_player->curLifecycleEvent() == kTracedStallEvent) {
        const int count = m_player->bufferCount();
        // Counts 1 and 2 lead to the long wait and 3 to the short one; 0 and -9999 switch the
        // notice off.
        if (count == 1 || count == 2) {
            m_kind = QMVPBufferNoticeEarlyStall;
        } else if (count != 0 && count != -9999) {
            m_kind = QMVPBufferNoticeRepeatedStall;
        } else {
            m_activing = false;
            m_kind = QMVPBufferNoticeNone;
        }
    }
    // While the band is hidden, each stall report restarts the wait. Once it is up, the count is
    // its time on show and must not be touched.
    if (!getNoticeBoardIsShowing())
        m_tickCount = 0;
}

void QMVPBufferNoticeViewController::tick()
{
    ++m_tickCount;
    if (!m_player || !m_player->isPlayerShowing() || !m_player->preLoadDidFinsih()) {
        resetNoticeBoardState();
    } else if (m_activing && !getNoticeBoardIsShowing()) {
        // One tick is a second, so a repeated stall shows the band on the 6th tick and an early
        // one on the 26th.
        if ((m_kind == QMVPBufferNoticeRepeatedStall && m_tickCount >= 6)
            || (m_kind == QMVPBufferNoticeEarlyStall && m_tickCount >= 26))
            showBoard();
    }
    // showBoard() has just set the count to 0, so a new band survives this check. It stays through
    // counts 1 to 5 and goes at 6; in live play it goes on the next tick.
    if (getNoticeBoardIsShowing() && (m_tickCount > 5 || (m_player && m_player->isLivePlay())))
        removeBoard();
}

void QMVPBufferNoticeViewController::layoutBoard()
{
    View* board = view();
    board->setBackgroundColor(Qt::black);
    board->setCornerRadius(8);
    // The label is rebuilt for every showing, as the text depends on the current definition.
    if (m_noticeLabel) {
        m_noticeLabel->removeAndDelete();
    }
    m_noticeLabel = new Label();
    m_noticeLabel->setFont(fonts::systemFont(20));
    m_noticeLabel->setTextColor(Qt::white);
    m_noticeLabel->setTextAlignment(TextAlignment::Center);
    m_noticeLabel->setNumberOfLines(0);
    m_noticeLabel->setBackgroundColor(Qt::transparent);
    m_noticeLabel->setText(noticeText());
    // The width limit is practically endless, so the text stays on one line and the band takes its
    // width from it.
    const Size size = textSize(m_noticeLabel->text(), m_noticeLabel->font(), Size(1e6, 88),
                               LineBreakMode::TailTruncation);
    m_noticeLabel->setFrame(Rect(6, 6, size.width, size.height));
    // Leaves a margin of 6 on each side: a text of 300 x 24 gives a band of 312 x 36.
    board->setBounds(Rect(0, 0, size.width + 12, size.height + 12));
    board->addSubview(m_noticeLabel);
}

void QMVPBufferNoticeViewController::showBoard()
{
    // Done before the checks, so a refused attempt also uses up the stall report.
    resetNoticeBoardState();
    if (!m_player || m_player->playerLoadState() != kPlayerLoadStateStalled || m_player->isLivePlay())
        return;
    layoutBoard();
    View* host = m_player->playerView();
    if (getNoticeBoardIsShowing() || !host)
        return;
    View* board = view();
    // Starts just above the top edge: a band 36 high is centred at -18 and reaches from -36 to 0.
    board->setCenter(Point(host->bounds().width() / 2, -board->bounds().height() / 2));
    host->addSubview(board);
    // The overlay is brought up before its top is read, since the band comes to rest 2 points
    // below that top.
    m_player->showOverlayView();
    View* overlay = m_player->overlayView();
    const double top = overlay ? overlay->convertRectToView(overlay->bounds(), host).y() : 0;
    QPointer<View> target(board);
    View::animate(0.7, [target, top] {
        if (target)
            target->setOrigin(Point(target->frame().x(), top + 2));
    });
}

void QMVPBufferNoticeViewController::removeBoard()
{
    resetNoticeBoardState();
    if (!getNoticeBoardIsShowing())
        return;
    QPointer<View> target(view());
    View::animate(
        0.1,
        [target] {
            if (!target)
                return;
            target->setOrigin(Point(target->frame().x(), -target->bounds().height()));
            target->setAlpha(0);
        },
        [target](bool) {
            if (!target)
                return;
            // The same view is used for the next showing, so its opacity is restored before it
            // leaves the parent.
            target->setAlpha(1);
            target->removeFromSuperview();
        });
}
