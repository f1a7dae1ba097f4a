#include "modules/VideoPlayer/Controls/QMPlayerControlPanel.h"

#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/VideoPlayer/Controls/QMVideoDefinitionListView.h"
#include "modules/VideoPlayer/QMPlayerVideoManager.h"
#include "platform/foundation/IdleTimer.h"
#include "platform/ui/Button.h"

using namespace platform::ui;

QMPlayerControlPanel::QMPlayerControlPanel(QMVideoPlayerViewController* controller) : m_videoPlayerVC(controller)
{
    setBackgroundColor(Qt::transparent);
    setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleRightMargin |
                        AutoresizingFlexibleTopMargin | AutoresizingFlexibleBottomMargin);
    setUserInteractionEnabled(true);
    // A failed video's controls offer to play it again.
    if (controller && controller->isPlaybackFailed())
        m_userPlaybackState = kUserPaused;
    else
        m_userPlaybackState =
            controller && controller->isPlayerPreloadDidFinished() ? controller->currentPlayerPlayState() : kUserPlaying;

    auto& center = platform::NotificationCenter::defaultCenter();
    QPointer<QMPlayerControlPanel> self(this);
    auto on = [&](const char* name, std::function<void(QMPlayerControlPanel*)> fn) {
        m_observers.push_back(center.addObserver(QString::fromLatin1(name), nullptr,
                                                 [self, fn](const platform::Notification&) {
                                                     if (self)
                                                         fn(self.data());
                                                 }));
    };
    on(QMVideoPlayerPlaybackStateDidChangeNotification, [](auto* p) { p->playerPlaybackStateDidChanged(); });
    on(QMPlayerVideoManagerNotificationNameVideoSeriesUpdateFinished, [](auto* p) { p->updatePreAndNxtBtnState(); });
    on(QMVideoPlayerVideoItemDefinitionDidChangeNotification, [](auto* p) { p->videoDefinitionDidChange(); });
    on(QMVideoPlayerVideoItemPlaybackDidFailedNotfication, [](auto* p) { p->playerPlaybackDidFail(); });
}

QMPlayerControlPanel::~QMPlayerControlPanel()
{
    m_observers.clear();
}

QMPlayerVideoManager* QMPlayerControlPanel::playManager() const
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    auto* request = vc ? dynamic_cast<QMPlayerVideoManagerRequest*>(vc->videoManager().get()) : nullptr;
    return request ? request->manager().get() : nullptr;
}

void QMPlayerControlPanel::playControl(int command)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMVideoPlayerShowOverlayNotification));
    switch (command) {
    case QMPlayerControlNextVideo:
    case QMPlayerControlPreviousVideo:
        selectVideo(command);
        break;
    case QMPlayerControlPlay:
    case QMPlayerControlPause:
        play(command);
        break;
    default:
        break;
    }
}

void QMPlayerControlPanel::play(int command)
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!vc)
        return;
    if (command == QMPlayerControlPause) {
        if (vc->isPlayerPreloadDidFinished()) {
            platform::idletimer::setDisabled(false);
            m_userPlaybackState = kUserPaused;
            vc->pause();
        }
    } else if (command == QMPlayerControlPlay) {
        if (vc->isPlayerActiviting()) {
            m_userPlaybackState = kUserPlaying;
            if (vc->isPlayerPreloadDidFinished()) {
                platform::idletimer::setDisabled(true);
                vc->play();
            } else {
                vc->resume();
            }
        }
        if (vc->isPlayerStopped()) {
            if (QMPlayerVideoManager* manager = playManager())
                manager->shouldGetHistoryPlaybackTime = true;
            vc->replay();
            return;
        }
    }
    updatePlayBtnState();
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMVideoPlayerShowOverlayNotification), this);
    if (QMPlayerControlPanelDelegate* d = delegate())
        d->controlPanelDelegatePlaybackStateDidChange(this);
}

void QMPlayerControlPanel::selectVideo(int order)
{
    if (QMVideoPlayerViewController* vc = videoPlayerVC())
        vc->playVideoWithOrder(order);
    if (QMPlayerControlPanelDelegate* d = delegate())
        d->controlPanelDidSelectVideoItem(this, nullptr);
}

void QMPlayerControlPanel::selectAirPlay()
{
    if (QMPlayerControlPanelDelegate* d = delegate())
        d->controlPanelDidSelectAirPlay(this);
}

void QMPlayerControlPanel::selectVideoDefinition(int definition)
{
    if (m_progressBar)
        m_progressBar->removeSkipVideoHeadAndTailPrompt();
    if (QMVideoPlayerViewController* vc = videoPlayerVC())
        vc->videoPlayerSwitchVideoDefinition(definition);
    if (QMPlayerControlPanelDelegate* d = delegate())
        d->controlPanelDidSelectDefinition(this, definition);
}

bool QMPlayerControlPanel::isControlPanelActivating() const
{
    return m_definitionList || (m_progressBar && m_progressBar->isProgressBarDragging());
}

void QMPlayerControlPanel::videoDefinitionDidChange()
{
    if (m_definitionBtn)
        m_definitionBtn->setTitle(DefinitionStr(ConfigurationCenter::sharedCenter().defaultPlayQuality()));
}

void QMPlayerControlPanel::playerPlaybackStateDidChanged()
{
    if (QMVideoPlayerViewController* vc = videoPlayerVC())
        m_userPlaybackState = vc->currentPlayerPlayState();
    updatePlayBtnState();
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMPlayerControlPanelPlaybackStateDidChange),
                                                       this);
}

void QMPlayerControlPanel::playerPlaybackDidFail()
{
    m_userPlaybackState = kUserPaused;
    updatePlayBtnState();
}

void QMPlayerControlPanel::updatePlayBtnState()
{
    if (!m_playBtn)
        return;
    QMVideoPlayerViewController* vc = videoPlayerVC();
    const bool full = vc && vc->viewMode() == 1;
    const QString kind = m_userPlaybackState == kUserPlaying ? QStringLiteral("Pause") : QStringLiteral("Play");
    const QString prefix = full ? QStringLiteral("PlayerFullScreen-Btn-") : QStringLiteral("PlayerInLine-Btn-");
    m_playBtn->setImage(Image::named(prefix + kind + QStringLiteral("-Normal.png")), ControlStateNormal);
    m_playBtn->setImage(Image::named(prefix + kind + QStringLiteral("-Highlighted.png")), ControlStateHighlighted);
}

void QMPlayerControlPanel::updatePreAndNxtBtnState()
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!m_preBtn || !m_nxtBtn || !vc)
        return;
    const int type = vc->videoPlayerType();
    if (type == 4 || type == 34 || type == 36)
        return;
    QMPlayerVideoManager* manager = playManager();
    const bool next = manager ? manager->haveNextVideo() : (vc->videoManager() && vc->videoManager()->haveNextVideo());
    const bool previous = manager && manager->havePreviousVideo();
    if (m_nxtBtn->isEnabled() != next)
        m_nxtBtn->setEnabled(next);
    if (m_preBtn->isEnabled() != previous)
        m_preBtn->setEnabled(previous);
}

void QMPlayerControlPanel::playerProgressBarDidChangePlaybackTime(QMPlayerProgressBar* bar)
{
    Q_UNUSED(bar);
    if (QMVideoPlayerViewController* vc = videoPlayerVC())
        vc->timerCount = 0;
}

float QMPlayerControlPanel::currentPlayerPlaybackTime() const
{
    if (m_progressBar && m_progressBar->playbackTime() >= 0)
        return m_progressBar->playbackTime();
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (vc) {
        const float t = vc->currentPlayerPlaybackTime();
        if (t >= 0)
            return t;
    }
    return 0;
}
