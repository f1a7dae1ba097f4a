/*
 * Builds the full-screen player's button column and keeps each button's picture and enabled state
 * in step with the album. A press runs from cellBtnSelect to notifyViewDelegate, which calls the
 * delegate for download and share, and the favourite or subscribe manager for the other two once a
 * user is logged in. The managers answer later through the callbacks at the end, which update the
 * marks in m_selectMap, redraw the row and show a toast. Each status read also stores a starting
 * value, against which later successes tell the delegate whether the status really changed.
 */
#include "Class/VideoPlayer/QMPlayerSettingAdditionFunctionalityView.h"

#include "Class/VideoPlayer/GrowlView+PlayerGrowlViewAddition.h"
#include "Class/VideoPlayer/QMAirplayControl.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "modules/LogCenter/LogCenter+Player.h"
#include "modules/Utility/Classes/Additions/ImageAdditions.h"
#include "modules/Utility/Classes/Additions/ImageNamed.h"
#include "modules/VideoPlayer/QMPlayerServices.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

using platform::ui::Button;
using platform::ui::Rect;
using platform::ui::View;

namespace {

// The side of the AirPlay control the route picker opens at.
constexpr unsigned kAirplayPickerPointsRight = 8;

// One row's title and picture names. The title is read as UTF-8 and the picture names as Latin-1,
// so file names outside Latin-1 would not load.
struct RowLook {
    const char* title;
    const char* normal;
    const char* selected; // selected or highlighted; may be empty
    // The sign in the column's dim grey. Half of the light sign, which a
    // button shows when it has no disabled picture, stands as bright as
    // the enabled rows, so that a disabled row seems to ignore its taps.
    const char* disabled;
};

// Indexed by the Row enum, so the entries must stand in the enum's order. A row added to the enum
// without an entry here would hold null pointers, which picture() dereferences.
const RowLook kRows[QMPlayerSettingAdditionFunctionalityView::RowCount] = {
    {"缓存", "PlayerFullScreen-Btn-Download-Normal.png", "PlayerFullScreen-Btn-Download-Highlighted.png",
     "PlayerFullScreen-Btn-Download-Disable.png"},
    {"收藏", "PlayerFullScreen-Btn-Favourite.png", "PlayerFullScreen-Btn-Favourited.png",
     "PlayerFullScreen-Btn-Favourite-Disable.png"},
    {"订阅", "PlayerFullScreen-Btn-Subscribe.png", "PlayerFullScreen-Btn-Subscribed.png",
     "PlayerFullScreen-Btn-Subscribe-Disable.png"},
    {"分享", "PlayerFullScreen-Btn-Share-Normal.png", "", "PlayerFullScreen-Btn-Share-Disable.png"},
    {"AirPlay", "PlayerFullScreen-Btn-Airplay-Normal.png", "PlayerFullScreen-Btn-Airplay-Highlighted.png",
     "PlayerFullScreen-Btn-Airplay-Disable.png"},
};

// An empty name gives an empty image without a resource lookup. The name itself must not be null.
platform::ui::Image picture(const char* name)
{
    return *name ? ImageNamed::ImageWithResourceName(QString::fromLatin1(name)) : platform::ui::Image();
}

View* tipIcon()
{
    return new platform::ui::ImageView(ImageNamed::ImageWithResourceName(QStringLiteral("downloadTip.png")));
}

void toast(const QString& text, bool withIcon = false)
{
    PlayerGrowlViewAddition::showPlayerGrowlViewWithMessage(text, withIcon ? tipIcon() : nullptr);
}

QString text(int value)
{
    return QString::number(value);
}

} // namespace

// The order matters: buildRows reads the titles from m_tblDatas, adds its views to m_tblView and
// asks m_favouriteMgr for the album's status, so all three must exist before it runs.
QMPlayerSettingAdditionFunctionalityView::QMPlayerSettingAdditionFunctionalityView(const VideoAlbumPtr& album,
                                                                                   bool local)
    : View(Rect(0, 0, kWidth, kHeight)), m_videoAlbum(album), m_localPlayerType(local)
{
    auto* background = new platform::ui::ImageView(Rect(0, 0, kWidth, kHeight));
    background->setImage(ImageAdditions::stretchImage(QStringLiteral("PlayerFullScreen-bg-left.png"), {20, 20, 20, 20}));
    background->setAutoresizingMask(18);
    addSubview(background);
    setClipsToBounds(false);
    for (const RowLook& row : kRows)
        m_tblDatas << QString::fromUtf8(row.title);
    m_tblView = new View(Rect(0, 0, kWidth, kHeight));
    m_tblView->setBackgroundColor(Qt::transparent);
    addSubview(m_tblView);
    m_favouriteMgr = std::make_unique<FavouriteManager>(this);
    m_subscribeMgr = std::make_unique<SubscribeManager>(this);
    buildRows();
    // The first subscribe check waits 0.1 seconds, while the favourite check starts inside
    // buildRows. The guard stops the callback from touching a panel destroyed in the meantime.
    const platform::GuardRef alive = m_life.ref();
    platform::performAfterDelay(m_life, 0.1, [alive, this] {
        if (alive.alive())
            checkCategoryVideoSubscribeStatus();
    });
    registerObservers();
}

// Cuts the ways back into this object before its members go: notifications, the delayed check,
// subscribe requests, and lastly the managers' delegate pointers, so that a late answer has no
// panel to call.
QMPlayerSettingAdditionFunctionalityView::~QMPlayerSettingAdditionFunctionalityView()
{
    m_observers.clear();
    platform::cancelPreviousPerformRequests(m_life);
    m_subscribeMgr->cancelAllNetworkTasks();
    m_favouriteMgr->setMgrDelegate(nullptr);
    m_subscribeMgr->setMgrDelegate(nullptr);
}

// Every row is evaluated again because the download row gets its enabled state from the delegate.
// Until this call that row stays disabled, as buildRows runs in the constructor, before a delegate
// can be set.
void QMPlayerSettingAdditionFunctionalityView::setDelegate(QMPlayerSettingAdditionFunctionalityViewDelegate* delegate,
                                                           platform::GuardRef alive)
{
    m_delegate = delegate;
    m_delegateAlive = std::move(alive);
    for (int row = 0; row < RowCount; ++row)
        updateCellBtnState(row);
}

// Code here must reach the delegate through this method and test for null; m_delegate itself may
// dangle once its guard is gone.
QMPlayerSettingAdditionFunctionalityViewDelegate* QMPlayerSettingAdditionFunctionalityView::delegate() const
{
    return m_delegateAlive.alive() ? m_delegate : nullptr;
}

void QMPlayerSettingAdditionFunctionalityView::registerObservers()
{
    auto& centre = platform::NotificationCenter::defaultCenter();
    const platform::GuardRef alive = m_life.ref();
    // Wraps a handler so that it runs only while the panel lives. The handler is copied into the
    // observer because it must outlast this function; the returned token is kept in m_observers
    // until the destructor clears it.
    auto on = [&](const char* name, std::function<void()> handler) {
        m_observers.push_back(centre.addObserver(QString::fromLatin1(name), nullptr,
                                                 [alive, handler](const platform::Notification&) {
                                                     if (alive.alive())
                                                         handler();
                                                 }));
    };
    // A newly loaded item or another definition can change the delegate's answer on whether the
    // video can be downloaded, so the row asks again.
    on(QMVideoPlayerVideoItemDidLoadNotification, [this] { updateAdditionFunctionality(RowDownload); });
    // The screen posts this name when the definition has changed.
    on(QMVideoPlayerVideoItemDefinitionDidChangeNotification, [this] { updateAdditionFunctionality(RowDownload); });
    on(QMPlayerVideoManagerNotificationNameVideoSeriesUpdateFinished, [this] { checkCategoryVideoSubscribeStatus(); });
    // Checks again only for an album that has info, a type of at least 1 and a total count of 0.
    // Other albums keep the status they already have.
    on(QMPlayerVideoManagerCategoryInfoRequestFinished, [this] {
        const VideoAlbumInfoPtr info = m_videoAlbum ? m_videoAlbum->albumInfo : nullptr;
        if (info && info->albumType >= 1 && info->videoTotalCount == 0)
            checkCategoryVideoSubscribeStatus();
    });
}

// ==================================================================== rows

void QMPlayerSettingAdditionFunctionalityView::buildRows()
{
    // With a height of 392 and five rows this is 78.4 - 2 = 76.4, so the rows start at 0, 76.4,
    // 152.8, 229.2 and 305.6. The last label is centred at 367.6 and ends at 376.6, inside the
    // column.
    const double rowHeight = kHeight / double(int(RowCount)) - 2;
    for (int row = 0; row < RowCount; ++row) {
        const double top = row * rowHeight;
        auto* button = new Button(Rect(0, 0, 42, 42));
        button->setCenter({kWidth / 2, top + 36});
        // The tag is how the other methods find the button again and how a press is turned back
        // into a row: 100000 for download up to 100004 for AirPlay.
        button->setTag(kButtonTagBase + row);
        // The disabled sign never changes with the row's state.
        button->setImage(picture(kRows[row].disabled), platform::ui::ControlStateDisabled);
        m_tblView->addSubview(button);
        auto* label = new platform::ui::Label(Rect(0, 0, kWidth, 18));
        label->setCenter({kWidth / 2, top + 62});
        label->setFont(platform::ui::fonts::systemFont(14));
        label->setTextColor(QColor(128, 128, 128));
        label->setTextAlignment(platform::ui::TextAlignment::Center);
        label->setBackgroundColor(Qt::transparent);
        label->setText(m_tblDatas.at(row));
        m_tblView->addSubview(label);
        if (row == RowAirPlay) {
            // The AirPlay route control takes this button over at its place:
            // it enables the button only while a route exists (never on this
            // platform) and opens the route picker; the column gives it no action.
            button->setImage(picture(kRows[row].normal), platform::ui::ControlStateNormal);
            button->setImage(picture(kRows[row].selected), platform::ui::ControlStateHighlighted);
            // Read before the button is handed to the route control, which then takes the same
            // place. For this row the origin is (21, 320.6), from the centre (42, 341.6) less half
            // of 42.
            const platform::ui::Point origin = button->frame().origin;
            m_airplayControl = new QMAirplayControl_iPad(button, kAirplayPickerPointsRight);
            m_airplayControl->setOrigin(origin);
            m_tblView->addSubview(m_airplayControl);
            continue;
        }
        button->addTarget(this, &QMPlayerSettingAdditionFunctionalityView::cellBtnSelect,
                          platform::ui::ControlEventTouchUpInside);
        updateCellBtnState(row);
        // Must follow the creation of the button, since the manager's answer redraws this row by
        // looking the button up by its tag.
        if (row == RowFavourite)
            checkCategoryVideoFavouritedStatus();
    }
}

QMAirplayControl_iPad* QMPlayerSettingAdditionFunctionalityView::airplayControl() const
{
    return m_airplayControl.data();
}

// Takes a full tag, not a row number. Gives null when no view has the tag or when the view found
// is not a Button, so callers must test the result.
Button* QMPlayerSettingAdditionFunctionalityView::getButtonAccordingToBtnTag(int tag) const
{
    return qobject_cast<Button*>(m_tblView->viewWithTag(tag));
}

// Drops row numbers outside the enum, which would otherwise index past kRows.
void QMPlayerSettingAdditionFunctionalityView::updateAdditionFunctionality(int row)
{
    if (row >= 0 && row < RowCount)
        updateCellBtnState(row);
}

// Sets a row's pictures and enabled state from the current album, marks and delegate. AirPlay is
// left out because its route control decides when that button is enabled.
void QMPlayerSettingAdditionFunctionalityView::updateCellBtnState(int row)
{
    Button* button = getButtonAccordingToBtnTag(kButtonTagBase + row);
    if (!button || row == RowAirPlay)
        return;
    bool enabled = false;
    switch (row) {
    case RowDownload: {
        button->setImage(picture(kRows[row].normal), platform::ui::ControlStateNormal);
        button->setImage(picture(kRows[row].selected), platform::ui::ControlStateHighlighted);
        // With no living delegate there is nobody to ask, so the button stays disabled.
        auto* d = delegate();
        enabled = d && d->playerSettingAdditionFunctionalityViewDelegateCurrentVideoDownloadState();
        break;
    }
    case RowFavourite:
        enabled = !m_localPlayerType && FavouriteManager::isVideoAlbumCanBeFavourited(m_videoAlbum);
        setButtonImage(row);
        break;
    case RowSubscribe:
        enabled = !m_localPlayerType && m_videoAlbum && m_videoAlbum->canBeSubscribed();
        setButtonImage(row);
        break;
    case RowShare:
        enabled = m_videoAlbum && m_videoAlbum->aid >= 0 && !m_localPlayerType;
        button->setImage(picture(kRows[row].normal), platform::ui::ControlStateNormal);
        // Share has no selected picture, so the normal one also serves while the button is
        // pressed; the empty name would give an empty image.
        button->setImage(picture(kRows[row].normal), platform::ui::ControlStateHighlighted);
        break;
    default:
        break;
    }
    // The album test covers the download row too, which looks at nothing but the delegate: with no
    // album it stays disabled even if the delegate answers true.
    button->setEnabled(enabled && m_videoAlbum);
}

void QMPlayerSettingAdditionFunctionalityView::setButtonImage(int row)
{
    Button* button = getButtonAccordingToBtnTag(kButtonTagBase + row);
    if (!button)
        return;
    // The mark is shown by swapping the normal-state picture, not through a selected state of the
    // button. Any change to a mark therefore needs a redraw to become visible.
    button->setImage(picture(isSelected(row) ? kRows[row].selected : kRows[row].normal),
                     platform::ui::ControlStateNormal);
    button->setImage(picture(kRows[row].selected), platform::ui::ControlStateHighlighted);
}

// Remembers whether favourite or subscribe was pressed last, at most one at a time, so that the
// action can be repeated after a login. Download and share leave both flags as they were.
void QMPlayerSettingAdditionFunctionalityView::cellBtnSelect(Button* button)
{
    const int row = button->tag() - kButtonTagBase;
    if (row == RowSubscribe) {
        m_bSubscribeBtnClicked = true;
        m_bFavouriteBtnClicked = false;
    } else if (row == RowFavourite) {
        m_bFavouriteBtnClicked = true;
        m_bSubscribeBtnClicked = false;
    }
    notifyViewDelegate(button->tag());
}

void QMPlayerSettingAdditionFunctionalityView::notifyViewDelegate(int tag)
{
    // A missing album is logged with 0 for both ids.
    const QString aid = text(m_videoAlbum ? m_videoAlbum->aid : 0);
    const QString vid = text(m_videoAlbum ? m_videoAlbum->currVid() : 0);
    const bool loggedIn = platform::service<QMPlayerUserCenter>()->currentUserIsValid();
    switch (tag - kButtonTagBase) {
    case RowDownload:
        if (auto* d = delegate())
            d->playerSettingAdditionFunctionalityViewDelegateDownloadVideo(this);
        break;
    case RowFavourite:
        LogCenterVideoPlayerExtend::loggingPlayerClickFavouriteWithAid(aid, vid);
        if (loggedIn) {
            // The mark decides between adding and removing. It is not changed here but in the
            // manager's callbacks, so the picture keeps the old state while the request runs.
            if (isSelected(RowFavourite))
                m_favouriteMgr->disFavouriteVideo(m_curVideoFavouriteID);
            else
                m_favouriteMgr->addFavouriteVideoWithVideoAlbum(m_videoAlbum);
        } else if (auto* player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController()) {
            // Without a valid user no request is sent. The login board opens instead, and
            // addFavouriteVideo or addSubscribeVideo can later repeat the press.
            player->showLoginBoard(QMVideoPlayerViewController_iPad::LoginReasonFavouriteOrSubscribe);
        }
        break;
    case RowSubscribe:
        LogCenterVideoPlayerExtend::loggingPlayerClickSubscribeWithAid(aid, vid);
        if (loggedIn) {
            if (isSelected(RowSubscribe))
                m_subscribeMgr->disSubscribeVideoAlbum(m_videoAlbum);
            else
                m_subscribeMgr->subscribeVideoAlbum(m_videoAlbum);
        } else if (auto* player = QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController()) {
            player->showLoginBoard(QMVideoPlayerViewController_iPad::LoginReasonFavouriteOrSubscribe);
        }
        break;
    case RowShare:
        LogCenterVideoPlayerExtend::loggingPlayerClickShareWithAid(aid, vid);
        if (auto* d = delegate())
            d->shareAlbum();
        break;
    default:
        break;
    }
}

// Does nothing unless favourite was the last of the two buttons pressed. It adds without looking
// at the mark, so unlike a press it cannot turn into a removal.
void QMPlayerSettingAdditionFunctionalityView::addFavouriteVideo()
{
    if (m_bFavouriteBtnClicked)
        m_favouriteMgr->addFavouriteVideoWithVideoAlbum(m_videoAlbum);
}

void QMPlayerSettingAdditionFunctionalityView::addSubscribeVideo()
{
    if (m_bSubscribeBtnClicked)
        m_subscribeMgr->subscribeVideoAlbum(m_videoAlbum);
}

// ==================================================================== favourites

void QMPlayerSettingAdditionFunctionalityView::checkCategoryVideoFavouritedStatus()
{
    if (!m_localPlayerType && FavouriteManager::isVideoAlbumCanBeFavourited(m_videoAlbum)) {
        // Until the manager answers through getFavouriteStatus, the album counts as not
        // favourited. This changes the mark alone; the answer redraws the button.
        setSelected(RowFavourite, false);
        m_favouriteMgr->requestFavouriteStatusWithVideoAlbum(m_videoAlbum);
    }
    m_bInitialFavouriteStatus = false;
}

// On an error the mark and the favourite id keep their last values and only a toast appears. On
// success the id is stored because removing the favourite later needs it.
void QMPlayerSettingAdditionFunctionalityView::getFavouriteStatus(int errorCode, bool status, const QString& favouriteID)
{
    if (errorCode != 0) {
        toast(QStringLiteral("网络不给力，获取收藏状态失败"));
    } else {
        m_curVideoFavouriteID = favouriteID;
        setSelected(RowFavourite, status);
        updateCellBtnState(RowFavourite);
    }
    m_bInitialFavouriteStatus = status;
}

void QMPlayerSettingAdditionFunctionalityView::addFavouriteVideoSuccess(const QString& favouriteID)
{
    m_curVideoFavouriteID = favouriteID;
    setSelected(RowFavourite, true);
    updateCellBtnState(RowFavourite);
    toast(QStringLiteral("已收藏"), true);
    // The flag compares with the status first read. If the album was not favourited then, adding
    // reports true; if it was, and the user removed it and now adds it again, the result is false,
    // as nothing has changed overall.
    if (auto* d = delegate())
        d->playerVideoFavouriteStatusChanged(!m_bInitialFavouriteStatus);
}

void QMPlayerSettingAdditionFunctionalityView::addFavouritVideoFailed(FavouriteFailure why)
{
    setSelected(RowFavourite, false);
    updateCellBtnState(RowFavourite);
    switch (why) {
    case FavouriteFailure::NoUser:
        toast(QStringLiteral("登陆后才能收藏"));
        break;
    case FavouriteFailure::RequestFailed:
        toast(QStringLiteral("网络不给力，操作失败"));
        break;
    case FavouriteFailure::AlreadyDone:
        toast(QStringLiteral("已收藏"), true);
        // The favourite already exists, but this failure brings no id. Asking for the status again
        // restores the mark cleared above and fetches the id needed to remove it.
        checkCategoryVideoFavouritedStatus();
        break;
    case FavouriteFailure::AuthorisationExpired:
        break;  // the manager asks for a new login
    }
}

void QMPlayerSettingAdditionFunctionalityView::disFavouriteVideoSuccess()
{
    toast(QStringLiteral("已取消收藏"));
    // The mirror of the add case: removing counts as a change only if the album was favourited
    // when first read. The delegate is called before the mark is cleared, so isSelected still
    // gives the old value during the call.
    if (auto* d = delegate())
        d->playerVideoFavouriteStatusChanged(m_bInitialFavouriteStatus);
    setSelected(RowFavourite, false);
    updateCellBtnState(RowFavourite);
}

// The favourite still stands, so the mark is set again. Failures other than a failed request show
// no toast here.
void QMPlayerSettingAdditionFunctionalityView::disFavouriteVideoFailed(FavouriteFailure why)
{
    setSelected(RowFavourite, true);
    if (why == FavouriteFailure::RequestFailed)
        toast(QStringLiteral("网络不给力，操作失败"));
    updateCellBtnState(RowFavourite);
}

// ==================================================================== subscriptions

void QMPlayerSettingAdditionFunctionalityView::checkCategoryVideoSubscribeStatus()
{
    // A local video asks nothing. A missing album, or one that cannot be subscribed to, is
    // answered at once with "not subscribed" through the same callback the manager uses, so the
    // button is redrawn in that case too.
    if (!m_localPlayerType) {
        if (m_videoAlbum && m_videoAlbum->canBeSubscribed())
            m_subscribeMgr->requestVideoAlbumSubscribeStatus(m_videoAlbum);
        else
            getVideoSubscribeStatus(false, SubscribeStatusResult::Read);
    }
    m_bInitialSubscribeStatus = false;
}

// A result other than Read leaves the mark and picture alone, but the starting value still takes
// the status passed in.
void QMPlayerSettingAdditionFunctionalityView::getVideoSubscribeStatus(bool subscribed, SubscribeStatusResult result)
{
    if (result == SubscribeStatusResult::Read) {
        setSelected(RowSubscribe, subscribed);
        updateCellBtnState(RowSubscribe);
    }
    m_bInitialSubscribeStatus = subscribed;
}

void QMPlayerSettingAdditionFunctionalityView::subscribeVideoSuccess()
{
    setSelected(RowSubscribe, true);
    updateCellBtnState(RowSubscribe);
    toast(QStringLiteral("已订阅"), true);
    // Works as for favourites: with a starting value of false, subscribing reports true. No id is
    // stored, since unsubscribing passes the album itself.
    if (auto* d = delegate())
        d->playerVideoSubscribedStatusChanged(!m_bInitialSubscribeStatus);
}

// The mark is left untouched, because it was not changed when the request was sent. Reasons other
// than these two show nothing.
void QMPlayerSettingAdditionFunctionalityView::subscribeVideoFailed(FavouriteFailure why)
{
    if (why == FavouriteFailure::NoUser)
        toast(QStringLiteral("登陆后才能订阅"));
    else if (why == FavouriteFailure::RequestFailed)
        toast(QStringLiteral("网络不给力，操作失败"));
}

void QMPlayerSettingAdditionFunctionalityView::dissubscribeVideoSuccess()
{
    setSelected(RowSubscribe, false);
    updateCellBtnState(RowSubscribe);
    toast(QStringLiteral("已取消订阅"));
    // Reports true only if the album was subscribed when its status was read; subscribing and then
    // unsubscribing in one sitting gives false. Here the mark is already cleared when the delegate
    // is called.
    if (auto* d = delegate())
        d->playerVideoSubscribedStatusChanged(m_bInitialSubscribeStatus);
}

// Each reason gets the same message, and the mark stays set, so the next press tries to
// unsubscribe again.
void QMPlayerSettingAdditionFunctionalityView::dissubscribeVideoFailed(FavouriteFailure why)
{
    Q_UNUSED(why);
    toast(QStringLiteral("取消订阅失败,请稍后再试"));
}
