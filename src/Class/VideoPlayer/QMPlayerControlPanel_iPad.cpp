/*
 * Builds and drives the tablet player's bottom bar of controls. A layout pass takes a style from
 * the controller's view mode and live state, sets the panel's frame, then lets the play type
 * decide which controls are created, moved or dropped. Taps, and the callbacks of the child views,
 * become playback commands, log entries and requests to the controller, or to its host interface
 * when it has one. The definition list, the settings board and the inline AirPlay view lie on the
 * controller's overlay rather than in the panel, so the panel removes them itself when it leaves
 * its parent or is destroyed.
 */
#include "Class/VideoPlayer/QMPlayerControlPanel_iPad.h"

#include "Class/VideoPlayer/QMAirplayControl.h"
#include "Class/VideoPlayer/QMPlayerControlPanelHost.h"
#include "Class/VideoPlayer/QMPlayerProgressBar_iPad.h"
#include "Class/VideoPlayer/QMVideoDefinitionListView_iPad.h"
#include "Class/VideoPlayer/QMVideoPlayerTracker+QM_iPad.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/VideoPlayer/Controls/QMPlayerControlsSupport.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"

#include <cmath>

using namespace platform::ui;
using namespace LogCenterVideoPlayerExtend;

namespace {

// A set bit only permits a widget: its layout method can still drop it for the current style. Type
// 16 has PreviousNextWidget set, for example, yet inline styles 8 and 12 show no previous or next
// button.
enum WidgetBit : unsigned {
    SettingWidget = 1 << 0,
    PreviousNextWidget = 1 << 1,
    DefinitionWidget = 1 << 2,
    ProgressBarWidget = 1 << 3,
    VolumeWidget = 1 << 4,
    TypeBadgeWidget = 1 << 5,
    AirPlayWidget = 1 << 6,
};

// The widgets laid out for a play type (the whole value decides).
unsigned widgetsForPlayerType(int type)
{
    // Cases match exact values, not flags. Type 36 (32 + 4) gets volume, AirPlay and definition,
    // but 20 (16 + 4) matches no case and falls to the default, which permits every widget.
    switch (type) {
    case 4: case 12: case 36: case 132:
        return VolumeWidget | AirPlayWidget | DefinitionWidget;
    case 16:
        return SettingWidget | PreviousNextWidget | DefinitionWidget | ProgressBarWidget | VolumeWidget | TypeBadgeWidget;
    case 34:
        return SettingWidget | DefinitionWidget | ProgressBarWidget | VolumeWidget;
    case 130:
        return SettingWidget | DefinitionWidget | ProgressBarWidget | VolumeWidget | PreviousNextWidget;
    default:
        return SettingWidget | PreviousNextWidget | DefinitionWidget | ProgressBarWidget | VolumeWidget |
               TypeBadgeWidget | AirPlayWidget;
    }
}

// Layout passes call this for each widget that is not wanted, so a null pointer must be accepted.
// Clearing the pointer makes the next layout method see the widget as absent and build a new one,
// without depending on when the old view is destroyed.
template <class T>
void dropView(QPointer<T>& view)
{
    if (view) {
        view->removeAndDelete();
    }
    view = nullptr;
}

void postShowOverlay(const void* object = nullptr)
{
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QMVideoPlayerShowOverlayNotification), object);
}

} // namespace

QMPlayerControlPanel_iPad::QMPlayerControlPanel_iPad(QMVideoPlayerViewController* controller)
    : QMPlayerControlPanel(controller)
{
}

// The list, the board and the inline AirPlay view are children of the overlay, so destroying the
// panel would not take them along. After a normal removal willMoveToSuperview has already cleared
// these pointers and the calls do nothing.
QMPlayerControlPanel_iPad::~QMPlayerControlPanel_iPad()
{
    dropDefinitionList();
    dropView(m_settingBoard);
    removeAirPlayView();
}

// The host interface is not a base of the shared controller type, so the cast has to be checked at
// run time. It gives null for a controller that does not adopt the interface and also when there
// is no controller; callers test the result before each use.
QMPlayerControlPanelHost* QMPlayerControlPanel_iPad::host() const
{
    return dynamic_cast<QMPlayerControlPanelHost*>(videoPlayerVC());
}

// The format must hold exactly one integer conversion, as in "%d" or "%i", because the id is the
// sole argument. Without a controller or a current item the id is 0 and the text becomes "0".
QString QMPlayerControlPanel_iPad::aidText(const char* format) const
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    const QMPlayerVideoItemPtr item = vc ? vc->currentPlayerVideoItem() : nullptr;
    return QString::asprintf(format, item ? item->aid : 0);
}

QString QMPlayerControlPanel_iPad::vidText(const char* format) const
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    const QMPlayerVideoItemPtr item = vc ? vc->currentPlayerVideoItem() : nullptr;
    return QString::asprintf(format, item ? item->vid : 0);
}

// Maps view mode and live state to the style number that the layout methods switch on: full screen
// gives 2, or 6 when live; inline gives 8, or 12 when live. With no controller or another view
// mode the result is -9999, which matches no style, so position switches leave their widget where
// it is.
int QMPlayerControlPanel_iPad::currentControlPanelStype() const
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!vc)
        return -9999;
    const bool live = vc->isLivePlay();
    switch (vc->viewMode()) {
    case 1: return live ? 6 : 2;
    case 0: return live ? 12 : 8;
    default: return -9999;
    }
}

Button* QMPlayerControlPanel_iPad::buttonWithFrame(const Rect& frame)
{
    auto* button = new Button(frame, ButtonType::Custom);
    button->titleLabel()->setFont(fonts::systemFont(16));
    return button;
}

// Null when there is no bar or when the bar is of another class. Live styles 6 and 12 never get a
// bar from layoutPlayerProgressBar, so callers must expect null.
QMPlayerProgressBar_iPad* QMPlayerControlPanel_iPad::tabletProgressBar() const
{
    return qobject_cast<QMPlayerProgressBar_iPad*>(progressBar());
}

// ---------------------------------------------------------------- layout

void QMPlayerControlPanel_iPad::didMoveToSuperview()
{
    QMPlayerControlPanel::didMoveToSuperview();
    // This also runs after the panel has been taken off its parent, when there is nothing to lay
    // out.
    if (!superview())
        return;
    layoutBackgroundView();
    setNeedsLayout();
}

void QMPlayerControlPanel_iPad::willMoveToSuperview(View* newSuperview)
{
    QMPlayerControlPanel::willMoveToSuperview(newSuperview);
    // Continues only when the panel leaves a parent for none. Moving to another parent, or a call
    // while already detached, keeps the assistant views.
    if (newSuperview || !superview())
        return;
    if (QMPlayerProgressBar_iPad* bar = tabletProgressBar()) {
        bar->removeSkipVideoHeadAndTailPrompt();
        bar->removeSkipVideoHTSetting();
    }
    dropDefinitionList();
    dropView(m_settingBoard);
    removeAirPlayView();
}

// Every layout pass ends by closing the definition list and the settings board, since both were
// placed for the previous geometry. Code that asks for a layout while one of them is open
// therefore closes it.
void QMPlayerControlPanel_iPad::layoutSubviews()
{
    QMPlayerControlPanel::layoutSubviews();
    layoutWidgets();
    updatePlayBtnState();
    removeAssistantViews();
}

// Chooses the picture when the panel enters a view; later layout passes only move it through
// placeBackground.
void QMPlayerControlPanel_iPad::layoutBackgroundView()
{
    dropView(m_background);
    const int style = currentControlPanelStype();
    auto* background = new ImageView(Rect());
    if (style == 2 || style == 6)
        background->setImage(Image::named(QStringLiteral("PlayerFullScreen-bg01.png")));
    else
        background->setImage(Image::named(QStringLiteral("PlayerInLine-bg01.png")).resizable(EdgeInsets(10, 1, 10, 1)));
    background->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Index 0 puts the picture beneath controls that already exist, which would otherwise be
    // covered when the panel is added to a view again.
    insertSubview(background, 0);
    m_background = background;
    placeBackground();
}

// Full screen: the picture unscaled on the panel's bottom edge; inline: filling the panel.
void QMPlayerControlPanel_iPad::placeBackground()
{
    if (!m_background)
        return;
    const int style = currentControlPanelStype();
    if (style == 2 || style == 6) {
        auto* picture = qobject_cast<ImageView*>(m_background.data());
        const Image image = picture ? picture->image() : Image();
        const Size s = image.isNull() ? Size() : image.size();
        // The picture may be taller than the panel: one 160 points high on the 142-point panel
        // starts at y = -18 and rises above the panel's top edge. A missing picture gives an empty
        // frame.
        m_background->setFrame(Rect(0, bounds().size.height - s.height, s.width, s.height));
    } else {
        m_background->setFrame(bounds());
    }
}

// Sets the panel's frame first, because the background and several controls are placed from
// bounds(). Each widget then goes one of two ways: a permitted one to its layout method, which
// creates it if needed and positions it, and any other is dropped.
void QMPlayerControlPanel_iPad::layoutWidgets()
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!vc)
        return;
    const int style = currentControlPanelStype();
    View* playerView = vc->videoPlayerView();
    const Size pv = playerView ? playerView->bounds().size : Size(1024, 768);
    switch (style) {
    // Full-screen frames are fixed and both end at y = 748 (606 + 142 and 636 + 112). Inline, the
    // panel takes the bottom 62 points of the player view: a view 400 points high puts it at y =
    // 338.
    case 2: setFrame(Rect(0, 606, 1024, 142)); break;
    case 6: setFrame(Rect(0, 636, 1024, 112)); break;
    case 8:
    case 12: setFrame(Rect(0, pv.height - 62, pv.width, 62)); break;
    default: break;
    }
    placeBackground();
    const unsigned widgets = widgetsForPlayerType(vc->videoPlayerType());
    if (widgets & PreviousNextWidget)
        layoutPlayNxtAndPreBtn();
    else {
        dropView(m_preBtn);
        dropView(m_nxtBtn);
    }
    if (widgets & DefinitionWidget)
        layoutDefinitionBtn();
    else
        dropView(m_definitionBtn);
    // Type 16 shows the definition button but disabled. The pointer is tested again because
    // layoutDefinitionBtn drops the button in the inline styles.
    if (m_definitionBtn)
        m_definitionBtn->setEnabled(vc->videoPlayerType() != 16);
    if (widgets & ProgressBarWidget)
        layoutPlayerProgressBar();
    else
        dropView(m_progressBar);
    if (widgets & VolumeWidget)
        layoutVolumeSlider();
    else
        dropView(m_volumeView);
    if (widgets & TypeBadgeWidget)
        layoutPlayerTypeLabel();
    else
        dropView(m_typeLabel);
    if (widgets & AirPlayWidget)
        layoutAirPlayBtn();
    else
        removeAirPlayView();
    // No widget bit governs these two: the play button is laid out for every type, and the
    // view-mode button checks the type on its own.
    layoutPlayBtn();
    layoutSwitchViewModeButton();
}

// Creates the button once and afterwards only moves it. In style 2 the centre is (512, 90) on the
// 1024-point panel, in style 6 it is (512, 56), and inline it stays 42 points from the left edge.
void QMPlayerControlPanel_iPad::layoutPlayBtn()
{
    if (!m_playBtn) {
        m_playBtn = buttonWithFrame(Rect(0, 0, 88, 88));
        m_playBtn->setExclusiveTouch(false);
        m_playBtn->addTarget(this, &QMPlayerControlPanel_iPad::onPlay, ControlEventTouchUpInside);
        addSubview(m_playBtn);
    }
    const Size s = bounds().size;
    switch (currentControlPanelStype()) {
    case 2: m_playBtn->setCenter(Point(s.width / 2, 90)); break;
    case 6: m_playBtn->setCenter(Point(s.width / 2, s.height / 2)); break;
    case 8:
    case 12: m_playBtn->setCenter(Point(42, s.height / 2)); break;
    default: break;
    }
}

void QMPlayerControlPanel_iPad::layoutDefinitionBtn()
{
    const int style = currentControlPanelStype();
    if (style == 8 || style == 12) {
        dropView(m_definitionBtn);
        return;
    }
    if (!m_definitionBtn) {
        m_definitionBtn = buttonWithFrame(Rect(0, 0, 60, 60));
        QMVideoPlayerViewController* vc = videoPlayerVC();
        const QMPlayerVideoItemPtr item = vc ? vc->currentPlayerVideoItem() : nullptr;
        // The title is set only when the button is created, from the current item or else from the
        // stored default quality. Later choices reach it through selectVideoDefinition.
        m_definitionBtn->setTitle(DefinitionStr(item ? item->currentVideoDefinition()
                                                     : ConfigurationCenter::sharedCenter().defaultPlayQuality()));
        m_definitionBtn->setTitleColor(QColor(127, 127, 127));
        m_definitionBtn->setTitleColor(QColor(198, 43, 45), ControlStateHighlighted);
        m_definitionBtn->setBackgroundImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-Clarity-Normal.png")));
        m_definitionBtn->setBackgroundImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-Clarity-Highted.png")),
                                            ControlStateHighlighted);
        m_definitionBtn->setTitleEdgeInsets(EdgeInsets(-2, 0, 0, 0));
        m_definitionBtn->addTarget(this, &QMPlayerControlPanel_iPad::onSelectVideoDefinition,
                                   ControlEventTouchUpInside);
        addSubview(m_definitionBtn);
    }
    m_definitionBtn->setCenter(style == 6 ? Point(204, 56) : Point(164, 86));
}

// The pair is created only in style 2 and dropped in both inline styles.
void QMPlayerControlPanel_iPad::layoutPlayNxtAndPreBtn()
{
    const int style = currentControlPanelStype();
    if (style == 8 || style == 12) {
        dropView(m_preBtn);
        dropView(m_nxtBtn);
        return;
    }
    if (style != 2)
        return;
    // Builds a button with one picture per control state if it is missing, then places it in
    // either case. Both buttons share one action, which tells them apart by comparing the sender
    // with m_nxtBtn.
    auto make = [this](QPointer<Button>& button, const QString& kind, Point centre) {
        if (!button) {
            button = buttonWithFrame(Rect(0, 0, 60, 60));
            for (const auto& [state, suffix] : {std::pair{unsigned(ControlStateNormal), "Normal"},
                                                std::pair{unsigned(ControlStateHighlighted), "Highlighted"},
                                                std::pair{unsigned(ControlStateDisabled), "Disabled"}})
                button->setImage(
                    Image::named(QStringLiteral("PlayerFullScreen-Btn-%1-%2.png").arg(kind, QLatin1String(suffix))),
                    state);
            button->addTarget(this, &QMPlayerControlPanel_iPad::onPlayNextOrPrevVideo, ControlEventTouchUpInside);
            addSubview(button);
        }
        button->setCenter(centre);
    };
    make(m_preBtn, QStringLiteral("Previous"), Point(365, 86));
    make(m_nxtBtn, QStringLiteral("Next"), Point(648, 86));
    updatePreAndNxtBtnState();
}

void QMPlayerControlPanel_iPad::removeAirPlayView()
{
    dropView(m_airPlayView);
}

// One pointer holds two kinds of view: in style 6 a control inside the panel, inline a sliding
// view on the overlay. The class casts below detect the kind left by another style and replace it;
// style 2 ends in the last branch and has neither.
void QMPlayerControlPanel_iPad::layoutAirPlayBtn()
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!vc || !QMAirplayControl::isSupportAirPlayVideo() || (vc->videoPlayerType() & QMPlayerControls::kContestModeType)) {
        removeAirPlayView();
        return;
    }
    const int style = currentControlPanelStype();
    if (style == 6) {
        if (!qobject_cast<QMAirplayControl_iPad*>(m_airPlayView.data())) {
            removeAirPlayView();
            auto* button = new Button(Rect(0, 0, 44, 41));
            button->setImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-Airplay-Normal.png")));
            button->setImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-Airplay-Selected.png")),
                             ControlStateHighlighted);
            auto* control = new QMAirplayControl_iPad(button, 1);
            // The control keeps a plain pointer to the movie player, so it also receives the
            // controller's guard and answers null once that guard is no longer alive.
            control->setVideoPlayer(vc->videoPlayer(), vc->guard().ref());
            addSubview(control);
            m_airPlayView = control;
        }
        // The static cast holds because the block above has replaced anything that was not a
        // QMAirplayControl_iPad.
        auto* control = static_cast<QMAirplayControl_iPad*>(m_airPlayView.data());
        if (control->airplayButton())
            control->airplayButton()->setSelected(vc->isAirPlayVideoActive());
        control->setCenter(Point(70, 56));
    } else if (style == 8 || style == 12) {
        View* overlay = vc->overlay();
        View* playerView = vc->videoPlayerView();
        if (!overlay || !playerView)
            return;
        if (!qobject_cast<QMAirPlayView*>(m_airPlayView.data())) {
            removeAirPlayView();
            auto* view = new QMAirPlayView(Rect(0, 0, 66, 52));
            view->setAutoresizingMask(AutoresizingFlexibleLeftMargin | AutoresizingFlexibleTopMargin);
            overlay->addSubview(view);
            if (view->airPlayControl())
                view->airPlayControl()->setVideoPlayer(vc->videoPlayer(), vc->guard().ref());
            m_airPlayView = view;
        }
        // Leaves a 2-point gap on two sides of the 66 by 52 view. With an overlay 700 wide, a
        // player 400 high and a 62-point panel the origin is (632, 284): the view ends at x = 698
        // and at y = 336, just above the panel's top at 338.
        m_airPlayView->setOrigin(Point(overlay->bounds().size.width - 68,
                                       playerView->bounds().size.height - bounds().size.height - 54));
    } else {
        removeAirPlayView();
    }
}

void QMPlayerControlPanel_iPad::layoutSwitchViewModeButton()
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!vc)
        return;
    const int type = vc->videoPlayerType();
    // Here the type is read as flags, unlike in widgetsForPlayerType: bit 8 must be set and the
    // contest mode must be off. Type 12 (8 + 4) gets the button, type 34 (32 + 2) does not.
    if (!(type & 8) || (type & QMPlayerControls::kContestModeType)) {
        dropView(m_viewModeBtn);
        return;
    }
    if (!m_viewModeBtn) {
        m_viewModeBtn = buttonWithFrame(Rect(0, 0, 60, 60));
        m_viewModeBtn->setExclusiveTouch(true);
        m_viewModeBtn->addTarget(this, &QMPlayerControlPanel_iPad::onSwitchViewMode, ControlEventTouchUpInside);
        addSubview(m_viewModeBtn);
    }
    View* playerView = vc->videoPlayerView();
    const double width = playerView ? playerView->bounds().size.width : bounds().size.width;
    const bool full = vc->viewMode() == 1;
    const QString prefix = full ? QStringLiteral("PlayerFullScreen-Btn-SmallScreen-")
                                : QStringLiteral("DetailsPageLive-Btn-FullScreen-");
    // One button serves both view modes, so its pictures are set on every pass. In full screen the
    // height follows bit 4 of the type: type 12 is centred at y = 56, type 8 at y = 86.
    m_viewModeBtn->setImage(Image::named(prefix + QStringLiteral("Normal.png")));
    m_viewModeBtn->setImage(Image::named(prefix + QStringLiteral("Highlighted.png")), ControlStateHighlighted);
    if (full)
        m_viewModeBtn->setCenter(Point(width - 40, (type & 4) ? 56 : 86));
    else
        m_viewModeBtn->setCenter(Point(width - 30, bounds().size.height / 2));
}

void QMPlayerControlPanel_iPad::layoutPlayerTypeLabel()
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!vc || currentControlPanelStype() != 2) {
        dropView(m_typeLabel);
        return;
    }
    // A local video shows the badge of type 16 whatever type the controller reports.
    // videoDefinitionDidChange applies the same rule and must stay in step with this line.
    const int type = vc->isLocaPlay() ? 16 : vc->videoPlayerType();
    if (m_typeLabel) {
        m_typeLabel->redrawLabelImage(type);
        return;
    }
    m_typeLabel = new QMVideoPlayerTypeLabel(type);
    m_typeLabel->setOrigin(Point(30, 30));
    addSubview(m_typeLabel);
}

// The bar is made anew for each panel style and movie player. Making it on
// every layout pass would ask for another pass each time (adding a subview
// lays its superview out again), so the panel would never settle.
void QMPlayerControlPanel_iPad::layoutPlayerProgressBar()
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    const int style = currentControlPanelStype();
    // Compares the movie player as well as the style, since a bar made for an earlier player would
    // keep driving that one.
    if (m_progressBar && vc && m_progressBar->videoPlayer() == vc->videoPlayer() && m_progressBarStyle == style)
        return;
    dropView(m_progressBar);
    if (!vc || !vc->videoPlayer() || (style != 2 && style != 8))
        return;
    m_progressBarStyle = style;
    // Inline, the bar ends where the view-mode button's place begins (60
    // points from the panel's right edge), or 10 points from that edge in a
    // player without the button (the contest's narrower one): never past the
    // panel, where the player's edge would cut its time label.
    const int type = vc->videoPlayerType();
    const bool viewModeButton = (type & 8) && !(type & QMPlayerControls::kContestModeType);
    // The bar starts at x = 78, right of the play button. On a panel 700 points wide it is 562
    // wide and ends at 640 beside the view-mode button, or 612 wide and ends at 690 without it.
    const double inlineWidth = bounds().size.width - 78 - (viewModeButton ? 60 : 10);
    auto* bar = new QMPlayerProgressBar_iPad(vc->videoPlayer(), vc->guard().ref(), vc->viewMode(), inlineWidth);
    bar->setOrigin(style == 2 ? Point(0, 0) : Point(78, 0));
    bar->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    bar->setDelegate(this, this);
    addSubview(bar);
    m_progressBar = bar;
}

// Volume appears in the full-screen styles only; inline the view is dropped even though the type
// permits it.
void QMPlayerControlPanel_iPad::layoutVolumeSlider()
{
    const int style = currentControlPanelStype();
    if (style != 2 && style != 6) {
        dropView(m_volumeView);
        return;
    }
    if (!m_volumeView) {
        m_volumeView = new QMPlayerVolumeView_iPad();
        m_volumeView->setDelegate(this, this);
        addSubview(m_volumeView);
    }
    m_volumeView->setCenter(style == 2 ? Point(830, 88) : Point(830, 58));
}

// ---------------------------------------------------------------- actions

void QMPlayerControlPanel_iPad::onPlay()
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    const int command = m_userPlaybackState == kUserPlaying ? QMPlayerControlPause : QMPlayerControlPlay;
    if (vc && vc->viewMode() == 1) {
        if (command == QMPlayerControlPause) {
            if (QMPlayerControlPanelHost* h = host())
                h->showPauseAdvertBoard(true);
            loggingPlayerClickPauseBtWithAid(aidText("%d"), vidText("%d"));
        } else {
            if (QMPlayerControlPanelHost* h = host())
                h->layoutWidgetsForStyle(0);
            loggingPlayerClickPlayBtWithAid(aidText("%d"), vidText("%d"));
        }
    }
    playControl(command);
}

void QMPlayerControlPanel_iPad::onPlayNextOrPrevVideo(Button* button)
{
    const QDateTime now = platform::Scheduler::shared().currentDate();
    // Both buttons share a one-second lock, and an ignored tap does not extend it: of taps at 0,
    // 600 and 1100 ms the first and third act. The absolute value keeps a clock set far back from
    // locking the buttons until it catches up.
    if (m_btnActiveDate.isValid() && std::abs(m_btnActiveDate.msecsTo(now)) < 1000)
        return;
    m_btnActiveDate = now;
    const bool next = button == m_nxtBtn.data();
    QMVideoPlayerViewController* vc = videoPlayerVC();
    const QMPlayerVideoItemPtr item = vc ? vc->currentPlayerVideoItem() : nullptr;
    // Title and ids are read before the command goes out, so the log names the video being left
    // rather than the one about to start.
    const QString title = item ? item->videoTitle : QString();
    if (next)
        loggingPlayNextVideo(title, aidText("%d"), vidText("%d"));
    else
        loggingPlayPreviousVideo(title, aidText("%d"), vidText("%d"));
    QM_iPad::videoPlayerActionTrack(QMVideoPlayerTracker::currentPlayerTracker(),
                                    next ? QM_iPad::QMPlayActionNextButton : QM_iPad::QMPlayActionPreviousButton);
    // The source id is stored before playControl so that it is already in place when the change of
    // video begins.
    if (QMPlayerVideoManager* manager = playManager())
        manager->setUserInfoValue(next ? QStringLiteral("1000070002") : QStringLiteral("1000070003"),
                                  QStringLiteral("kUserInfoKeyTmpPlayerSourceID"));
    playControl(next ? QMPlayerControlNextVideo : QMPlayerControlPreviousVideo);
}

void QMPlayerControlPanel_iPad::dropDefinitionList()
{
    if (!m_definitionList)
        return;
    // Clearing the delegate first keeps the list from calling back into the panel while it is
    // being removed, which matters most when the destructor calls this.
    m_definitionList->setDelegate(nullptr, nullptr);
    m_definitionList->removeAndDelete();
    m_definitionList = nullptr;
}

// Works as a toggle: a tap with the list open closes it, and otherwise a new list is attached to
// the overlay next to the button.
void QMPlayerControlPanel_iPad::onSelectVideoDefinition()
{
    postShowOverlay();
    if (m_definitionList) {
        QPointer<QMVideoDefinitionListView> list(m_definitionList.data());
        // Forgetting the list before its closing animation lets another tap open a fresh one at
        // once. The completion holds a guarded pointer because the overlay may delete the list
        // before the animation ends.
        m_definitionList = nullptr;
        list->dismissWithCompletion([list] {
            if (list) {
                list->removeAndDelete();
            }
        });
        return;
    }
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!vc || !vc->overlay() || !m_definitionBtn)
        return;
    auto* list = new QMVideoDefinitionListView_iPad(vc->currentPlayerVideoItem());
    list->setDelegate(this, this);
    m_definitionList = list;
    list->attachToView(vc->overlay(), m_definitionBtn);
}

void QMPlayerControlPanel_iPad::videoDefinitionListViewDidSelectDefinition(QMVideoDefinitionListView* list)
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!list || !vc || !vc->isPlayerActiviting())
        return;
    // Read before the list is dismissed, because the completion deletes it.
    const int definition = list->selectedVideoDefinitionType();
    ConfigurationCenter::sharedCenter().setDefaultPlayQuality(definition);
    // A list that onSelectVideoDefinition is already closing no longer matches m_definitionList,
    // so it is not dismissed twice.
    if (list == m_definitionList.data()) {
        QPointer<QMVideoDefinitionListView> closing(m_definitionList.data());
        m_definitionList = nullptr;
        closing->dismissWithCompletion([closing] {
            if (closing) {
                closing->removeAndDelete();
            }
        });
    }
    selectVideoDefinition(definition);
    loggingPlaySelectedDefinition(QString::asprintf("%i", QMVideoPlayerUtil::videoQualityVersionValue(definition)),
                                  aidText("%i"), vidText("%i"));
}

void QMPlayerControlPanel_iPad::selectVideoDefinition(int definition)
{
    if (m_definitionBtn)
        m_definitionBtn->setTitle(DefinitionStr(definition));
    QMPlayerControlPanel::selectVideoDefinition(definition);
}

void QMPlayerControlPanel_iPad::onSwitchViewMode()
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!vc)
        return;
    if (vc->viewMode() == 0) {
        loggingPlayerEnterFullScreenWithAid(aidText("%i"), vidText("%i"));
        vc->switchViewModeGesture(1, false);
    } else {
        vc->switchViewModeGesture(0, false);
    }
}

// Works as a toggle, and the board's own close request ends up here too. Closing is left to the
// host, whose style 0 closes the board; m_settingBoard stays set until the board has been dropped.
void QMPlayerControlPanel_iPad::onSetting()
{
    postShowOverlay();
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (m_settingBoard) {
        m_settingBoard->setDelegate(nullptr, nullptr);
        if (QMPlayerControlPanelHost* h = host())
            h->layoutWidgetsForStyle(0);
        return;
    }
    if (!vc || !vc->overlay())
        return;
    auto* board = new QMPlayerSettingView(this, this);
    board->setAlpha(0.7);
    board->setCenter(vc->overlay()->bounds().center());
    vc->overlay()->addSubview(board);
    // Must be set before the host is told, because showSettingBoard returns at once while
    // m_settingBoard is null.
    m_settingBoard = board;
    if (QMPlayerControlPanelHost* h = host())
        h->layoutWidgetsForStyle(1);
    loggingPlayerClickSettingWithAid(aidText("%d"), vidText("%d"));
}

void QMPlayerControlPanel_iPad::showSettingBoard(bool show)
{
    if (!m_settingBoard)
        return;
    // The completion runs after the fade, when the panel or the board may be gone, so both are
    // held by guarded pointers.
    QPointer<QMPlayerControlPanel_iPad> self(this);
    QPointer<QMPlayerSettingView> board(m_settingBoard.data());
    View::animate(
        0.3, [board, show] { if (board) board->setAlpha(show ? 1 : 0); },
        [self, board, show](bool) {
            if (!self)
                return;
            QMVideoPlayerViewController* vc = self->videoPlayerVC();
            // Playback pauses once the board has faded in and resumes once it has faded out. If
            // the board was deleted in between, playback still resumes.
            if (show) {
                if (vc)
                    vc->playerPause();
                return;
            }
            if (vc)
                vc->playerPlay();
            // A new board may have been opened during the fade; only the one that was faded out is
            // dropped.
            if (board && board == self->m_settingBoard)
                dropView(self->m_settingBoard);
        });
}

// Unlike a tap on the definition button, this removes the list at once instead of waiting for its
// closing animation, and clears the delegate so that a late choice is not reported. The settings
// board is closed through the host.
void QMPlayerControlPanel_iPad::removeAssistantViews()
{
    if (m_definitionList) {
        m_definitionList->setDelegate(nullptr, nullptr);
        QPointer<QMVideoDefinitionListView> list(m_definitionList.data());
        m_definitionList = nullptr;
        list->dismissWithCompletion({});
        list->removeAndDelete();
    }
    if (m_settingBoard)
        if (QMPlayerControlPanelHost* h = host())
            h->layoutWidgetsForStyle(0);
}

void QMPlayerControlPanel_iPad::setControlPanelPlaybackTime(float seconds)
{
    if (QMPlayerProgressBar_iPad* bar = tabletProgressBar())
        bar->setCurrentPlaybackTime(seconds);
}

QMPlayerVideoItemPtr QMPlayerControlPanel_iPad::getCurrentVideoItem()
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    return vc ? vc->currentPlayerVideoItem() : nullptr;
}

void QMPlayerControlPanel_iPad::layoutSubview(std::function<void()> layout, bool animate)
{
    if (!layout)
        return;
    if (!animate) {
        layout();
        return;
    }
    QMVideoPlayerViewController* vc = videoPlayerVC();
    // The duration comes from the controller so that these changes run for as long as its
    // view-mode switch, with 0.3 seconds when there is no controller. Touches stay enabled
    // meanwhile.
    View::animate(vc ? vc->switchViewModeAnimationDuration : 0.3, 0, AnimationOptionAllowUserInteraction, layout);
}

bool QMPlayerControlPanel_iPad::isControlPanelActivating() const
{
    if (QMPlayerControlPanel::isControlPanelActivating())
        return true;
    QMPlayerProgressBar_iPad* bar = tabletProgressBar();
    // Adds three cases to the shared ones: an open skip setting on the bar, the settings board,
    // which counts until its fade-out has ended, and an open route picker, whose flag is shared by
    // all AirPlay controls.
    return (bar && bar->skipVideoHTSetting()) || m_settingBoard ||
           QMAirplayControl::isAirplayPopoverControllerShowing();
}

void QMPlayerControlPanel_iPad::videoDefinitionDidChange()
{
    QMPlayerControlPanel::videoDefinitionDidChange();
    if (m_typeLabel)
        if (QMVideoPlayerViewController* vc = videoPlayerVC())
            m_typeLabel->redrawLabelImage(vc->isLocaPlay() ? 16 : vc->videoPlayerType());
}

void QMPlayerControlPanel_iPad::playerVolumeDidChange(QMPlayerVolumeView_iPad*)
{
    if (QMVideoPlayerViewController* vc = videoPlayerVC())
        vc->timerCount = 0;
}

// Only writes log entries. Without a current item both ids would read "0", so nothing is logged
// then.
void QMPlayerControlPanel_iPad::playerVolumeControlState(QMPlayerVolumeView_iPad*, int state)
{
    QMVideoPlayerViewController* vc = videoPlayerVC();
    if (!vc || !vc->currentPlayerVideoItem())
        return;
    switch (state) {
    case QMPlayerVolumeIncreased: loggingPlayerVolumeIncreaseWithAid(aidText("%i"), vidText("%i")); break;
    case QMPlayerVolumeDecreased: loggingPlayerVolumeDecreaseWithAid(aidText("%i"), vidText("%i")); break;
    case QMPlayerVolumeButtonTapped: loggingPlayerVolumeMuteWithAid(aidText("%i"), vidText("%i")); break;
    default: break;
    }
}

void QMPlayerControlPanel_iPad::playerSettingViewDelegateAutoSkipVideoHead(QMPlayerSettingView*)
{
    // The skip is bound to the bar that exists now. If a layout pass replaces that bar within the
    // 0.1 seconds, the call does nothing and the new bar is left alone.
    QPointer<QMPlayerProgressBar> bar(progressBar());
    platform::performAfterDelay(m_delayedCalls, 0.1, [bar] {
        if (bar)
            bar->automatciSkipVideoHeadAndTail();
    });
}

void QMPlayerControlPanel_iPad::playerSettingViewDelegateCloseBoard(QMPlayerSettingView*)
{
    // The board is open at this point, so the toggle takes its closing branch.
    onSetting();
}
