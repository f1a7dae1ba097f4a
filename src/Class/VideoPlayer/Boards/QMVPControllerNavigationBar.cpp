/*
 * Runs the player's top bar and the two list boards that slide in beneath it from the right. The
 * bar decides from the playing album which list button to offer, and decides again when album
 * information arrives by notification. A tap to open only records the wish in m_beVideoListShowing
 * and asks the host for a new layout, while a tap to close slides the board out directly.
 * showBoard makes a board on first use, keeps it while hidden and sets the bar as its delegate, so
 * choices made in a list come back here and go on to the manager or host. The boards' views live
 * in the player's overlay, not in the bar.
 */
#include "Class/VideoPlayer/Boards/QMVPControllerNavigationBar.h"

#include "Class/VideoPlayer/QMVideoPlayerTracker+QM_iPad.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/VideoPlayer/QMVideoPlayerTracker.h"
#include "modules/VideoPlayer/QMVideoPlayerUtil.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <cmath>

using namespace platform::ui;

namespace {

constexpr double kBarHeight = 54;
constexpr int kPlayerTypeInline = 0x8;

Button* buttonWithFrame(const Rect& frame)
{
    auto* button = new Button(frame, ButtonType::Custom);
    button->setAutoresizingMask(45);
    button->titleLabel()->setFont(fonts::systemFont(18));
    button->setTitleColor(Qt::gray, ControlStateDisabled);
    button->setExclusiveTouch(true);
    return button;
}

// The aid and vid of an item as whole numbers ("%d" and "%i" print alike).
template <class Item>
QString aidText(const Item* item)
{
    // A null item gives "0", so the log calls get a number even when nothing is playing.
    return QString::number(item ? item->aid : 0);
}

template <class Item>
QString vidText(const Item* item)
{
    return QString::number(item ? item->vid : 0);
}

} // namespace

// ------------------------------------------------------------------ list button

QMNavigationBarListButton::QMNavigationBarListButton(const Rect& frame) : Button(frame, ButtonType::Custom)
{
    addTarget(this, [this](Control*, const Event*) { onTouch(); }, ControlEventTouchUpInside);
}

std::optional<QString> QMNavigationBarListButton::listTitle() const
{
    // Empty until a first title has been set; the label does not exist before that.
    if (!m_titleLabel)
        return std::nullopt;
    return m_titleLabel->text();
}

void QMNavigationBarListButton::setListTitle(const QString& title)
{
    // An empty title is ignored, so a title once set cannot be cleared this way.
    if (title.isEmpty())
        return;
    if (!m_titleLabel) {
        m_titleLabel = new Label(bounds());
        // Font and colour are copied from the button only once, when the label is made. Callers
        // must set both on the button before the first setListTitle, as layoutListButton does.
        m_titleLabel->setFont(titleLabel()->font());
        m_titleLabel->setTextColor(titleColorForState(ControlStateNormal));
        m_titleLabel->setNumberOfLines(0);
        m_titleLabel->setBackgroundColor(Qt::transparent);
        m_titleLabel->setUserInteractionEnabled(false);
        addSubview(m_titleLabel);
    }
    m_titleLabel->setText(title);
    m_titleLabel->sizeToFit();
    layoutListContent();
}

std::optional<Image> QMNavigationBarListButton::listIcon() const
{
    if (!m_iconView)
        return std::nullopt;
    return m_iconView->image();
}

void QMNavigationBarListButton::setListIcon(const Image& icon)
{
    // A null picture is ignored and leaves the present icon in place.
    if (icon.isNull())
        return;
    if (!m_iconView) {
        m_iconView = new ImageView(Rect());
        m_iconView->setUserInteractionEnabled(false);
        addSubview(m_iconView);
    }
    m_iconView->setImage(icon);
    m_iconView->sizeToFit();
    layoutListContent();
}

void QMNavigationBarListButton::setListAction(std::function<void(QMNavigationBarListButton*)> action)
{
    m_action = std::move(action);
}

void QMNavigationBarListButton::onTouch()
{
    if (!m_action)
        return;
    // The action may delete this button, as resetRecommendedVideoListView does with the list
    // buttons, so it is checked before being touched again.
    QPointer<QMNavigationBarListButton> self(this);
    m_action(this);
    if (self)
        markShow(!m_beShowing);
}

void QMNavigationBarListButton::markShow(bool show)
{
    // Without an icon, or with no change of state, there is nothing to turn and only the flag is
    // stored.
    if (!m_iconView || m_beShowing == show) {
        m_beShowing = show;
        return;
    }
    // The button stays disabled for the half turn of the icon, which keeps a second tap from
    // arriving midway. m_beShowing changes only when the turn has ended.
    setEnabled(false);
    QPointer<QMNavigationBarListButton> self(this);
    View::animate(
        0.2, [this, show] { m_iconView->setTransform(show ? Transform().rotateRadians(M_PI) : Transform()); },
        [self, show](bool) {
            if (!self)
                return;
            self->setEnabled(true);
            self->m_beShowing = show;
        });
}

void QMNavigationBarListButton::didMoveToSuperview()
{
    Button::didMoveToSuperview();
    layoutListContent();
}

void QMNavigationBarListButton::layoutListContent()
{
    // Centres title, a gap of 4 and icon as one group. In a button 105 wide with a 36-wide title
    // and a 12-wide icon, start is 52.5 - 26 = 26.5, the title ends at 62.5, and the icon runs
    // from 66.5 to 78.5, which leaves 26.5 on the right as well.
    const double titleWidth = m_titleLabel ? m_titleLabel->bounds().width() + 4 : 0;
    const double iconWidth = m_iconView ? m_iconView->bounds().width() : 0;
    const double start = bounds().width() / 2 - (titleWidth + iconWidth) / 2;
    const double midY = bounds().height() / 2;
    if (m_titleLabel)
        m_titleLabel->setCenter(Point(start + m_titleLabel->bounds().width() / 2, midY));
    if (m_iconView) {
        const double x = m_titleLabel ? m_titleLabel->frame().maxX() + 4 : start;
        m_iconView->setCenter(Point(x + iconWidth / 2, midY));
    }
}

// ------------------------------------------------------------------ base bar

QMVPControllerNavigationBar::QMVPControllerNavigationBar(QMVideoPlayerViewController* controller)
    : View(Rect()), m_videoPlayerVC(controller)
{
    setBackgroundColor(Qt::transparent);
    setClipsToBounds(false);
    setAutoresizingMask(AutoresizingNone);
    setUserInteractionEnabled(true);
}

QMVPControllerNavigationBar::~QMVPControllerNavigationBar() = default;

void QMVPControllerNavigationBar::back()
{
    QMVideoPlayerViewController* player = m_videoPlayerVC.data();
    if (!player)
        return;
    // An inline player in view mode 1 goes back to mode 0 and stays alive; in every other case the
    // player is dismissed.
    if ((player->videoPlayerType() & kPlayerTypeInline) && player->viewMode() == 1)
        player->switchViewMode(0);
    else
        player->dismissPlayerViewControllerWithCompletion({});
}

// ------------------------------------------------------------------ tablet bar

QMVPControllerNavigationBar_iPad::QMVPControllerNavigationBar_iPad(QMVideoPlayerViewController* controller,
                                                                   QMPlayerBoardsHost* host)
    : QMVPControllerNavigationBar(controller), m_host(host)
{
    setAutoresizingMask(63);
    // The frame must be set before the layout helpers below run, because they size their views
    // from bounds().
    setFrame(Rect(0, 0, 1024, kBarHeight));
    // Starts from the stored setting; taps on the list buttons change it, and
    // removeFromSuperviewStoringState writes it back.
    m_beVideoListShowing = QMVideoPlayerSetting::shouldShowVideoList();
    layoutBackgroundImage();
    layoutBackButton();
    auto& center = platform::NotificationCenter::defaultCenter();
    // Album information can arrive after the bar has been laid out, so both notifications repeat
    // the choice of list button.
    for (const char* name : {QMPlayerVideoManagerCategoryInfoRequestFinished,
                             QMPlayerVideoManagerUpdateLocalVideoAlbumNotification})
        m_observers.push_back(center.addObserver(QString::fromLatin1(name), nullptr,
                                                 [this](const platform::Notification&) {
                                                     shouldShowVideoCorrelativeListButton();
                                                 }));
}

QMVPControllerNavigationBar_iPad::~QMVPControllerNavigationBar_iPad()
{
    // The handlers capture this, so they go first; then the boards, whose delegate is this bar.
    m_observers.clear();
    m_videoList.reset();
    m_recommendedList.reset();
}

QMPlayerVideoManagerPtr QMVPControllerNavigationBar_iPad::manager() const
{
    // The host's manager takes precedence over the controller's. The result can be null, and
    // callers check for that.
    if (auto* host = m_host.get())
        return host->playerVideoManager();
    return QMPlayerBoards::managerOf(videoPlayerVC());
}

View* QMVPControllerNavigationBar_iPad::overlayView() const
{
    QMVideoPlayerViewController* player = videoPlayerVC();
    // The slides are measured against this view. Without a player overlay it is the bar's own
    // superview, which is null while the bar is not on screen.
    return player && player->overlay() ? player->overlay() : superview();
}

void QMVPControllerNavigationBar_iPad::layoutBackgroundImage()
{
    auto* background = new ImageView(bounds());
    background->setImage(
        Image::named(QStringLiteral("PlayerFullScreen-TopBar-Bg.png")).resizable(EdgeInsets(2, 1, 2, 1)));
    background->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    // Index 0 keeps the background beneath the buttons and the title.
    insertSubview(background, 0);
}

void QMVPControllerNavigationBar_iPad::layoutBackButton()
{
    // The tag doubles as the mark that the button exists, so repeated layout does not add a second
    // one. The title and list buttons use the same test.
    if (viewWithTag(kNavigationBarBackButtonTag))
        return;
    Button* back = buttonWithFrame(Rect(0, 0, 40, bounds().height()));
    back->setCenter(Point(52, bounds().height() / 2));
    back->setTag(kNavigationBarBackButtonTag);
    back->setImage(Image::named(QStringLiteral("PlayerFullScreen-Btn-Back-Normal.png")));
    back->addTarget(this, [this](Control*, const Event*) { this->back(); }, ControlEventTouchUpInside);
    addSubview(back);
}

void QMVPControllerNavigationBar_iPad::layoutTitleLabel()
{
    if (viewWithTag(kNavigationBarTitleLabelTag))
        return;
    // Spans 208 to 816, so its middle is 512, the centre of the 1024-wide bar. The text stays
    // empty until reloadData fills it.
    auto* title = new Label(Rect(208, 0, 608, bounds().height()));
    title->setTag(kNavigationBarTitleLabelTag);
    title->setFont(fonts::fontWithName(QStringLiteral("Arial"), 20));
    title->setTextColor(Qt::white);
    title->setTextAlignment(TextAlignment::Center);
    title->setBackgroundColor(Qt::transparent);
    title->setText(QString());
    addSubview(title);
}

void QMVPControllerNavigationBar_iPad::layoutListButton(int tag, const QString& title)
{
    if (viewWithTag(tag))
        return;
    // Both list buttons use this same place at the right edge: 919 + 105 = 1024.
    auto* button = new QMNavigationBarListButton(Rect(919, 0, 105, bounds().height() - 2));
    button->setAutoresizingMask(45);
    // Font and title colour come before setListTitle, which copies them into its own label.
    button->titleLabel()->setFont(fonts::systemFont(18));
    button->setTitleColor(Qt::white);
    button->setExclusiveTouch(true);
    button->setBackgroundImage(
        Image::named(QStringLiteral("PlayerEpisode-Btn-Normal.png")).resizable(EdgeInsets(0, 8, 0, 0)));
    button->setBackgroundImage(
        Image::named(QStringLiteral("PlayerEpisode-Btn-Selected.png")).resizable(EdgeInsets(0, 8, 0, 0)),
        ControlStateSelected);
    button->setTag(tag);
    button->setListTitle(title);
    if (tag == kNavigationBarVideoListButtonTag)
        button->setListAction([this](QMNavigationBarListButton*) { onShowVideoSeries(); });
    else
        button->setListAction([this](QMNavigationBarListButton*) { onShowRecommendedVideosListViewController(); });
    addSubview(button);
}

QMNavigationBarListButton* QMVPControllerNavigationBar_iPad::listButton(int tag) const
{
    return qobject_cast<QMNavigationBarListButton*>(viewWithTag(tag));
}

void QMVPControllerNavigationBar_iPad::reloadData()
{
    QMVideoPlayerViewController* player = videoPlayerVC();
    if (!player || !player->videoPlayer())
        return;
    // Has to run before the title is looked up, since it makes the label on the first call. With
    // no current item the title is emptied, not left at the old text.
    layoutWidgets();
    const QMPlayerVideoManagerPtr m = manager();
    const QMPlayerVideoItemPtr item = m ? m->currentVideoItem() : nullptr;
    if (auto* title = qobject_cast<Label*>(viewWithTag(kNavigationBarTitleLabelTag)))
        title->setText(item ? item->videoTitle : QString());
}

void QMVPControllerNavigationBar_iPad::layoutWidgets()
{
    layoutTitleLabel();
    QMVideoPlayerViewController* player = videoPlayerVC();
    // Players of these three types get the title, but this path adds no list button for them.
    if (player && (player->isVideoPlayerType(0x4) || player->isVideoPlayerType(0x20) || player->isVideoPlayerType(0x80)))
        return;
    shouldShowVideoCorrelativeListButton();
}

void QMVPControllerNavigationBar_iPad::shouldShowVideoCorrelativeListButton()
{
    QMVideoPlayerViewController* player = videoPlayerVC();
    const QMPlayerVideoManagerPtr m = manager();
    if (!m || (player && player->isVideoPlayerType(0x4)))
        return;
    // A series takes precedence and gets the episode button. Type 0x10 rules out only the related
    // button, which also needs an album with a current vid of at least 1. Buttons are only added
    // here; resetRecommendedVideoListView removes them.
    if (m->isSeriesVideo()) {
        layoutListButton(kNavigationBarVideoListButtonTag, QStringLiteral("剧集"));
        return;
    }
    if (player && player->isVideoPlayerType(0x10))
        return;
    if (m->videoAlbum() && m->videoAlbum()->currVid() >= 1)
        layoutListButton(kNavigationBarRecommendedListButtonTag, QStringLiteral("相关"));
}

void QMVPControllerNavigationBar_iPad::showVideoListViewController(bool show)
{
    // The button that exists decides which board is meant, the episode list first; with neither
    // button the call does nothing.
    if (viewWithTag(kNavigationBarVideoListButtonTag))
        showSeriesVideosListViewController(show);
    else if (viewWithTag(kNavigationBarRecommendedListButtonTag))
        showRecommendedVideosListViewController(show);
}

void QMVPControllerNavigationBar_iPad::slideIn(ViewController* board)
{
    View* overlay = overlayView();
    if (!overlay)
        return;
    View* boardView = board->view();
    // Starts just outside the right edge and ends flush with it: with an overlay 1024 wide and a
    // board 146 wide, x goes from 1024 to 878.
    boardView->setOrigin(Point(overlay->bounds().width(), 0));
    // Begun before the view is added and ended when the slide finishes, so the appearance calls
    // enclose the whole movement.
    board->beginAppearanceTransition(true, true);
    if (superview() == overlay)
        overlay->insertSubviewBelow(boardView, this);
    else
        overlay->addSubview(boardView);
    const double x = overlay->bounds().width() - boardView->bounds().width();
    QPointer<View> target(boardView);
    QPointer<ViewController> controller(board);
    View::animate(
        0.2, [target, x] { if (target) target->setOrigin(Point(x, target->frame().y())); },
        [controller](bool) {
            if (controller)
                controller->endAppearanceTransition();
        });
}

void QMVPControllerNavigationBar_iPad::slideOut(ViewController* board)
{
    View* overlay = overlayView();
    // A board whose view was never loaded is not loaded merely to be hidden.
    View* boardView = board->isViewLoaded() ? board->view() : nullptr;
    if (!boardView || !overlay)
        return;
    const double x = overlay->bounds().width();
    QPointer<View> target(boardView);
    QPointer<ViewController> controller(board);
    board->beginAppearanceTransition(false, true);
    View::animate(
        0.3, [target, x] { if (target) target->setOrigin(Point(x, target->frame().y())); },
        [target, controller](bool) {
            // The view leaves its parent only after the slide. Board and view may be deleted
            // meanwhile, hence the two weak pointers.
            if (target)
                target->removeFromSuperview();
            if (controller)
                controller->endAppearanceTransition();
        });
}

template <class Board>
void QMVPControllerNavigationBar_iPad::showBoard(std::unique_ptr<Board>& board, int buttonTag, bool show)
{
    if (auto* button = listButton(buttonTag)) {
        button->markShow(show);
        button->setSelected(show);
    }
    // Hiding keeps the board object, so a related list already loaded is there when it opens
    // again.
    if (!show) {
        if (board)
            slideOut(board.get());
        return;
    }
    // Already on screen; a second slide would restart it from outside the edge.
    if (board && board->isViewLoaded() && board->view()->superview())
        return;
    if (!board) {
        const QMPlayerVideoManagerPtr m = manager();
        if (!m)
            return;
        board = std::make_unique<Board>(m);
        // Set before slideIn loads the view, because the table asks the delegate for its header
        // and footer heights.
        board->setDelegate(this);
    }
    slideIn(board.get());
}

void QMVPControllerNavigationBar_iPad::showSeriesVideosListViewController(bool show)
{
    showBoard(m_videoList, kNavigationBarVideoListButtonTag, show);
}

void QMVPControllerNavigationBar_iPad::showRecommendedVideosListViewController(bool show)
{
    showBoard(m_recommendedList, kNavigationBarRecommendedListButtonTag, show);
}

void QMVPControllerNavigationBar_iPad::resetRecommendedVideoListView()
{
    if (m_recommendedList) {
        // Board and button go together. The button's tag would otherwise stop layoutListButton
        // from making a new one for the next album.
        m_recommendedList.reset();
        if (View* button = viewWithTag(kNavigationBarRecommendedListButtonTag)) {
            button->removeAndDelete();
        }
    }
    if (m_videoList) {
        m_videoList.reset();
        if (View* button = viewWithTag(kNavigationBarVideoListButtonTag)) {
            button->removeAndDelete();
        }
    }
}

void QMVPControllerNavigationBar_iPad::removeFromSuperviewStoringState()
{
    m_videoList.reset();
    m_recommendedList.reset();
    // Saves the last choice made by tapping, through the same settings class the constructor reads
    // from.
    QMVideoPlayerSetting::setRemmberVideoListShowState(m_beVideoListShowing);
    // Without this, a later album notification could still add buttons to a bar that is off
    // screen.
    m_observers.clear();
    removeFromSuperview();
}

void QMVPControllerNavigationBar_iPad::onShowVideoSeries()
{
    platform::NotificationCenter::defaultCenter().post(QMVideoPlayerShowOverlayNotification, this);
    // On screen means loaded and in a superview, since a hidden board is kept. Closing is done
    // here directly; opening goes through the host's layout with style 3.
    if (m_videoList && m_videoList->isViewLoaded() && m_videoList->view()->superview()) {
        m_beVideoListShowing = false;
        showSeriesVideosListViewController(false);
    } else {
        m_beVideoListShowing = true;
        if (auto* host = m_host.get())
            host->layoutWidgetsForStyle(3);
    }
    const QMPlayerVideoManagerPtr m = manager();
    const QMPlayerVideoItemPtr item = m ? m->currentVideoItem() : nullptr;
    // Logged for opening and closing alike, unlike the related button, which logs only when it
    // opens.
    LogCenterVideoPlayerExtend::loggingPlayerClickAlbumVideoListBtWithVideoAid(aidText(item.get()),
                                                                               vidText(item.get()));
}

void QMVPControllerNavigationBar_iPad::onShowRecommendedVideosListViewController()
{
    platform::NotificationCenter::defaultCenter().post(QMVideoPlayerShowOverlayNotification, this);
    if (m_recommendedList && m_recommendedList->isViewLoaded() && m_recommendedList->view()->superview()) {
        m_beVideoListShowing = false;
        showRecommendedVideosListViewController(false);
        return;
    }
    // A list that was loaded but came back empty counts as no data.
    const bool haveData = m_recommendedList && m_recommendedList->recommendedVideosData()
                          && !m_recommendedList->recommendedVideosData()->isEmpty();
    // Only an offline tap with nothing loaded is refused, and it leaves m_beVideoListShowing as it
    // was. A list loaded earlier still opens without a network.
    if (ConfigurationCenter::sharedCenter().currentReachabilityStatus() == platform::NotReachable && !haveData) {
        if (auto* host = m_host.get())
            host->showPlayerGrowlViewWithMessage(QStringLiteral("因网络原因，暂无法为您显示相关内容"));
        else
            QMPlayerBoards::showPlayerGrowlViewWithMessage(QStringLiteral("因网络原因，暂无法为您显示相关内容"));
        return;
    }
    m_beVideoListShowing = true;
    if (auto* host = m_host.get())
        host->layoutWidgetsForStyle(3);
    const QMPlayerVideoManagerPtr m = manager();
    const VideoItemPtr playing = m && m->videoAlbum() ? m->videoAlbum()->currVideoItem() : nullptr;
    LogCenterVideoPlayerExtend::loggingPlayerShowRecommendSuccessedWithAid(aidText(playing.get()),
                                                                          vidText(playing.get()));
}

void QMVPControllerNavigationBar_iPad::videoListDelegateDidSelectedVideo(QMVPVideoListViewController*,
                                                                         const VideoItemPtr& video)
{
    if (!video)
        return;
    QMVideoPlayerViewController* player = videoPlayerVC();
    // Playback of the current video is left before the manager is told to load the next one.
    if (player && player->videoPlayer())
        player->videoPlayer()->exitPlayer(2);
    QM_iPad::videoPlayerActionTrack(QMVideoPlayerTracker::currentPlayerTracker(), QM_iPad::QMPlayActionFromList);
    if (const QMPlayerVideoManagerPtr m = manager()) {
        // Stored before the load call, so the value is already in place when loading starts.
        m->setUserInfoValue(QStringLiteral("1000070004"), QString::fromLatin1(kUserInfoKeyPlayerSourceID));
        m->loadPlayerItemWithVideoID(video->vid);
    }
}

double QMVPControllerNavigationBar_iPad::footerBand() const
{
    QMPlayerBoardsHost* host = m_host.get();
    View* panel = host ? host->controlPanel() : nullptr;
    // The band below the last row lets it scroll clear of the control panel: a panel 80 high gives
    // 94. Without a host or panel there is no band.
    return panel ? panel->bounds().height() + 14 : 0;
}

std::optional<double> QMVPControllerNavigationBar_iPad::videoListViewControllerHeightForHeaderView(
    QMVPVideoListViewController*)
{
    // The board lies under the bar from y 0, so the first row starts below it: 54 + 4 = 58.
    return bounds().height() + 4;
}

std::optional<double> QMVPControllerNavigationBar_iPad::videoListViewControllerHeightForFooterView(
    QMVPVideoListViewController*)
{
    return footerBand();
}

void QMVPControllerNavigationBar_iPad::recommendedListViewControllerDelegate(QMRecommendedListViewController*,
                                                                             const VideoAlbumPtr& album)
{
    if (!album)
        return;
    LogCenterVideoPlayerExtend::loggingPlayerClickRecommendVideoWithAid(QString::number(album->aid),
                                                                        QString::number(album->currVid()));
    if (const QMPlayerVideoManagerPtr m = manager())
        m->setUserInfoValue(QStringLiteral("1000070005"), QString::fromLatin1(kUserInfoKeyTmpPlayerSourceID));
    QMPlayerBoardsHost* host = m_host.get();
    if (!host)
        return;
    // The host may call back after the bar is gone, so the callback checks a guarded pointer; it
    // holds its own reference to the album.
    platform::GuardedPtr<QMVPControllerNavigationBar_iPad> self(this);
    host->playRecommandCategoryVideo(album, [self, album] {
        if (!self)
            return;
        // The related list belongs to the previous album. It is dropped only in this callback, so
        // the next opening makes a new board that asks again.
        self->resetRecommendedVideoListView();
        if (auto* title = qobject_cast<Label*>(self->viewWithTag(kNavigationBarTitleLabelTag)))
            title->setText(album->albumInfo ? album->albumInfo->albumTitle : QString());
    });
}

std::optional<double> QMVPControllerNavigationBar_iPad::recommendedListViewControllerDelegateHeightForHeaderView(
    QMRecommendedListViewController*)
{
    return bounds().height() + 4;
}

std::optional<double> QMVPControllerNavigationBar_iPad::recommendedListViewControllerDelegateHeightForFooterView(
    QMRecommendedListViewController*)
{
    return footerBand();
}

void QMVPControllerNavigationBar_iPad::recommendedListViewControllerDelegateRequestRecommendedVideosDataFailed(
    QMRecommendedListViewController*)
{
    // Slides the empty board out and unmarks its button. The board is kept without data, so
    // opening it again repeats the request.
    showRecommendedVideosListViewController(false);
}
