/*
 * Shows the logged-in user's favourites page by page and lets the user pick and delete some.
 * refreshData is the centre: login, the end of a sync upload and a successful deletion lead back
 * to it; it empties the list and, once the favourites are synchronised, loads page one. Each
 * answer adds albums and their favourite IDs to two lists matched by position, so the two must
 * grow and be emptied together. Edit mode gathers a selection of IDs, which deleteSelected sends
 * to the user centre.
 */
#include "Class/PersonalCenter/AlbumLists/FavouriteViewController.h"

#include "Class/PersonalCenter/NoLoginViewController.h"
#include "Class/View/BaseView/ChannelCustomCell.h"
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/UserCenter/UserCenter/DataParser+UserCenter.h"
#include "modules/UserCenter/UserCenter/FavoriteItem.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterFavouriteManager.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

namespace {

const char* const kFavouriteCellIdentifier = "FavouriteCell";
// The user centre's error code for an account that is not valid or whose token expired.
constexpr int kFavouriteExpiredLoginCode = 4;

} // namespace

FavouriteViewController::FavouriteViewController() : PersonalAlbumListPage(NoLoginViewController::kFavourites)
{
    // The page's view from the start, with its guide on it.
    view();
}

// The answer callbacks hold a plain this, so requests still out under this owner are cancelled
// before the page goes.
FavouriteViewController::~FavouriteViewController()
{
    UserCenter::shareInstance().cancelUserCenterRequestViaOwner(RequestOwner(this));
}

// refreshData comes last because it works on the table, header and guide, which buildListViews has
// to set up first.
void FavouriteViewController::viewDidLoad()
{
    BaseControl::viewDidLoad();
    buildListViews();
    m_favouriteIDs.clear();
    m_selectedArray.clear();
    m_selectedItems.clear();
    refreshData();
}

// Does the same clean-up as the personal centre's own call, so the page is left in one state
// whichever of the two arrives.
void FavouriteViewController::viewWillDisappear(bool animated)
{
    Q_UNUSED(animated);
    myViewWillDisappear();
}

void FavouriteViewController::viewDidDisappear(bool animated)
{
    // The base class is told only when the page's view has really been taken out of its parent;
    // while it still has one, the call is swallowed.
    if (!view()->superview())
        BaseControl::viewDidDisappear(animated);
}

void FavouriteViewController::registerNotifications()
{
    VideoPlayBaseController::registerNotifications(); // the network's return refreshes
    auto observe = [this](const char* name, std::function<void()> handle) {
        observeNotification(QString::fromLatin1(name), [handle](const platform::Notification&) { handle(); });
    };
    // A login notice without a current user is ignored; otherwise refreshData would put up the
    // login guide again.
    observe(kQVUserLoginNotification, [this] {
        if (!UserCenter::shareInstance().getCurrentUser())
            return;
        hideGuide();
        setHeaderViewHidden(false);
        refreshData();
    });
    observe(kQVUserLogoutNotification, [this] {
        // The list asked for is dropped. A deletion still on its way is
        // not: the user centre logs an expired account out before it
        // answers, and that answer is what asks the user to log in again.
        if (m_listRequest)
            UserCenter::shareInstance().cancelUserCenterRequest(m_listRequest);
        m_listRequest.reset();
        removeWaitingView();
        clearList();
        configueListData();
    });
    observe(kNotificationFavoriteUploadFinish, [this] { refreshData(); });
    observe(kNotificationFavoriteUploadFailed, [this] {
        setHeaderViewHidden(true);
        showGuide(true, "No Login Favourite Title", "No Login Favourite Video");
    });
}

// ------------------------------------------------------------ the personal centre's protocol

void FavouriteViewController::clearList()
{
    // Albums and IDs go together: favouriteIdOf pairs them by position, and emptying just one
    // would give later albums the wrong IDs.
    mutableVideoAlbums().clear();
    m_favouriteIDs.clear();
    clearAllVisibleTableViewCell();
    if (m_tableView)
        m_tableView->reloadData();
}

void FavouriteViewController::refreshData()
{
    // A page still on its way would be added to the fresh list.
    if (m_listRequest)
        UserCenter::shareInstance().cancelUserCenterRequest(m_listRequest);
    m_listRequest.reset();
    clearList();
    setHeaderViewHidden(true);
    hideGuide();
    UserCenter& users = UserCenter::shareInstance();
    if (!users.getCurrentUser()) {
        removeWaitingView();
        showGuide(true, "No Login Favourite Title", "No Login Favourite Video");
        return;
    }
    // Set before loadVideos, which takes from it both the page to ask for and whether to show the
    // waiting view.
    setCurrentPageNum(1);
    switch (users.getFavoriteSyncStatus()) {
    case UserCenterSyncStatus::Waiting:
        // The upload's end refreshes again.
        removeWaitingView();
        users.favoriteSynchronous();
        break;
    case UserCenterSyncStatus::Done:
        loadVideos();
        break;
    // Nothing is asked for while the upload runs; the finish notification calls refreshData again,
    // which then reads the new status.
    case UserCenterSyncStatus::Uploading:
        removeWaitingView();
        break;
    }
}

// Cancelling by owner reaches beyond the list request, so that one is merely released here and not
// cancelled by itself.
void FavouriteViewController::myViewWillDisappear()
{
    clearList();
    m_listRequest.reset();
    UserCenter::shareInstance().cancelUserCenterRequestViaOwner(RequestOwner(this));
}

// edit() toggles, so calling it while already editing would leave edit mode; hence the check. The
// flag must be set before the call, because edit() reads and resets it.
void FavouriteViewController::startEdit()
{
    if (m_isEditing)
        return;
    m_isUseGestureToEdit = true;
    edit();
}

void FavouriteViewController::cancelEdit()
{
    if (m_isEditing)
        edit();
}

// ------------------------------------------------------------ loading

void FavouriteViewController::loadVideos()
{
    // Only the first page covers the list with the waiting view; later pages are added to a list
    // the user is already looking at.
    if (currentPageNum() <= 1)
        addWaitingView(QStringLiteral("正在加载..."));
    // Stored before it is sent: an answer resets m_listRequest, and storing it afterwards would
    // bring back a finished request. refreshData and the logout handler use it to cancel a page
    // still on its way.
    m_listRequest = makeUserCenterRequest([this](const ResponseItemPtr& r) { onRequestFavouriteVideosSucceed(r); },
                                          [this](const ResponseItemPtr& r) { onRequestFavouriteVideosFailed(r); });
    UserCenter::shareInstance().getFavouriteListWithRequestItem(m_listRequest, int(currentPageNum()), kPageSize);
}

void FavouriteViewController::onRequestFavouriteVideosSucceed(const ResponseItemPtr& response)
{
    if (!response || response->returnCode != 0 || !response->hasResponseDictionary())
        return;
    m_listRequest.reset();
    removeWaitingView();
    const QVariantMap data = response->responseDictionary();
    const int total = data.value(QStringLiteral("favoriteItemsCount")).toInt();
    setVideoTotalCount(unsigned(total));
    const QVariant listValue = data.value(QStringLiteral("favoriteItemsList"));
    // Holds this page's albums alone, since the last-page check below needs them apart from the
    // whole list.
    VideoAlbumList received;
    for (const QVariant& entry : listValue.toList()) {
        const FavoriteItemPtr item = entry.value<FavoriteItemPtr>();
        // An unreadable entry is skipped before either list grows, so positions stay matched: of
        // three entries with the second unreadable, two IDs and two albums are added.
        if (!item)
            continue;
        m_favouriteIDs.append(item->favorId);
        received.append(item->convertToVideoAlbum());
    }
    mutableVideoAlbums().append(received);
    // Must follow the append, as it chooses between list and empty guide by whether there are
    // albums.
    configueListData();
    _updateTableView();
    // An answer without the list passes null and one with an empty list passes an empty page, so
    // receivedLastPage can tell the two apart.
    updateFooterAfterPage(receivedLastPage(listValue.isValid() ? &received : nullptr, total));
}

void FavouriteViewController::onRequestFavouriteVideosFailed(const ResponseItemPtr& response)
{
    m_listRequest.reset();
    removeWaitingView();
    giveBackFailedPage();
    // Without a response the failure does not count as unreachable; only a return code that
    // converts to 2 does.
    const bool unreachable = response && convertResponseErrToJsonDataErr(response->returnCode) == 2;
    showFailedLoad(QStringLiteral("网络不给力，获取收藏视频失败"), unreachable);
}

// Brings everything around the table in line with the album list. With albums, editing is possible
// and the guide is hidden; without them, the edit button is disabled, header and footer are hidden
// and the guide for an empty list appears. It has to be called after each change of the list.
void FavouriteViewController::configueListData()
{
    if (!videoAlbums().isEmpty()) {
        editButton()->setEnabled(true);
        setHeaderViewHidden(false);
        hideGuide();
        addLogoView();
    } else {
        editButton()->setEnabled(false);
        removeLogoView();
        setTableFooterViewVisible(false);
        setHeaderViewHidden(true);
        showGuide(false, "No Favourite Video Title", "No Favourite Video");
    }
    updateDeleteButton(!m_selectedArray.isEmpty());
}

// ------------------------------------------------------------ edit mode and deleting

void FavouriteViewController::clearSelection()
{
    m_selectedArray.clear();
    m_selectedItems.clear();
}

void FavouriteViewController::edit()
{
    m_isEditing = !m_isEditing;
    // Copied and reset at once, so a gesture marks only the entry it caused; the next entry by the
    // button is logged as no gesture.
    const bool gesture = m_isUseGestureToEdit;
    m_isUseGestureToEdit = false;
    if (m_isEditing) {
        LogCenterFavouriteExtend::loggingFavouriteEnterEditEventUseGesture(gesture);
    } else {
        // Cleared before the table is updated below, so rows asking isInSelectedArray find nothing
        // selected.
        clearSelection();
    }
    setEditButtonEditing(m_isEditing);
    _updateTableView();
    updateDeleteButton(false);
}

// Finds the album's position and takes the ID at the same one: the album at index 7 has the ID at
// index 7. The result 0 stands for no ID (a null album, one no longer in the list, or a missing
// entry), and callers must test for it.
int FavouriteViewController::favouriteIdOf(const VideoAlbumPtr& album) const
{
    if (!album)
        return 0;
    const qsizetype index = videoAlbums().indexOf(album);
    return index >= 0 && index < m_favouriteIDs.size() ? m_favouriteIDs.at(index) : 0;
}

bool FavouriteViewController::isInSelectedArray(const VideoAlbumPtr& album)
{
    if (!album || m_selectedArray.isEmpty())
        return false;
    const int id = favouriteIdOf(album);
    // An ID of 0 never counts as selected, so albums without an ID cannot be taken for one
    // another.
    return id != 0 && m_selectedArray.contains(id);
}

// Outside edit mode a tap opens the album. In edit mode it toggles the selection: a first tap on
// the album with ID 12 adds 12, a second removes it, and the delete button goes off when no ID is
// left.
void FavouriteViewController::videoViewTouched(View* tile, const QString& enterSource)
{
    auto* poster = dynamic_cast<VideoPosterViewForFavourite*>(tile);
    const VideoAlbumPtr album = poster ? poster->videoAlbum() : nullptr;
    if (!m_isEditing) {
        openDetailPage(album, enterSource);
        return;
    }
    if (!poster || !posterIsEditing(poster))
        return;
    const int id = favouriteIdOf(album);
    if (id != 0 && m_selectedArray.contains(id)) {
        m_selectedArray.removeAll(id);
        m_selectedItems.removeAll(album);
        if (m_selectedArray.isEmpty())
            deleteButton()->setEnabled(false);
    } else {
        if (id != 0)
            m_selectedArray.append(id);
        m_selectedItems.append(album);
        deleteButton()->setEnabled(true);
    }
    // Comes after the selection has changed, so the poster can draw the new state.
    poster->updateEditState(album);
}

void FavouriteViewController::deleteSelected()
{
    if (m_selectedArray.isEmpty())
        return;
    addWaitingView(QStringLiteral("正在删除..."));
    // The albums are kept beside the IDs for these log titles; the deletion itself uses the IDs
    // alone. A null album or one without info is logged with an empty title.
    for (const VideoAlbumPtr& album : m_selectedItems)
        LogCenterFavouriteExtend::loggingFavouriteClickDeleteBtWithVideoTitles(
            album && album->albumInfo ? album->albumInfo->displayTitle() : QString());
    QStringList ids;
    for (int id : m_selectedArray)
        ids << QString::number(id);
    // The selection stays until the answer; success and failure handlers both clear it and leave
    // edit mode.
    UserCenter::shareInstance().removeFavouriteRecordWithRequestItem(
        makeUserCenterRequest([this](const ResponseItemPtr& r) { onRemoveFavouriteVideosSucceed(r); },
                              [this](const ResponseItemPtr& r) { onRemoveFavouriteVideosFailed(r); }),
        ids);
}

void FavouriteViewController::onRemoveFavouriteVideosSucceed(const ResponseItemPtr& response)
{
    if (!response || response->returnCode != 0)
        return;
    clearSelection();
    // Edit mode ends before the reload, so the fresh rows come up as ordinary ones.
    cancelEdit();
    if (m_tableView)
        m_tableView->setContentOffset(Point(0, 0));
    // The waiting view stays up until the first page of the fresh list arrives.
    refreshData();
}

void FavouriteViewController::onRemoveFavouriteVideosFailed(const ResponseItemPtr& response)
{
    removeWaitingView();
    clearSelection();
    cancelEdit();
    // Every failure the user centre marks as an account that is not valid
    // (or whose token expired) asks for a new login, whatever its return code.
    const int error = response && response->hasResponseDictionary()
        ? response->responseDictionary().value(QString::fromLatin1(kUserCenterReqestError)).toInt()
        : 0;
    // An answer without a dictionary or without the error entry yields 0 and so ends in the plain
    // network tip.
    if (error == kFavouriteExpiredLoginCode)
        showExpiredLoginAlert();
    else
        showNetworkErrTip(QStringLiteral("网络不给力，删除收藏失败"));
}

void FavouriteViewController::showExpiredLoginAlert()
{
    auto* alert = new M9AlertView(QStringLiteral("用户认证信息过期"), QStringLiteral("请您重新登陆，更新用户认证信息"));
    // The handler captures nothing of the page, so the button works even if the page is gone by
    // the time it is pressed.
    alert->addButtonWithTitle(QStringLiteral("立即登陆"),
                              [](int, const QString&) { platform::service<PersonalCenterShell>()->showLoginView(); });
    alert->addButtonWithTitle(QStringLiteral("取消"));
    m_expiredLoginAlert = alert;
    alert->show();
}

// ------------------------------------------------------------ table

TableViewCell* FavouriteViewController::cellForRowAtIndexPath(TableView* table, const IndexPath&)
{
    const QString identifier = QString::fromLatin1(kFavouriteCellIdentifier);
    // A reused cell of another type makes the cast null, and a new cell is built instead.
    auto* cell = dynamic_cast<ChannelCustomCellForFavourite*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new ChannelCustomCellForFavourite(TableViewCellStyle::Default, identifier);
        cell->setEnterSource(QString::fromLatin1(kEnterSource));
        cell->setParentViewController(this);
        // The cell gets as many posters as willDisplayCell asks albums for; both use
        // kPostersPerRow and must go on doing so.
        cell->addVideoPosterView(5, kPostersPerRow, false);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Qt::transparent);
    }
    return cell;
}

void FavouriteViewController::willDisplayCell(TableView*, TableViewCell* cell, const IndexPath& path)
{
    // Rows get their albums here and not when they are made, so a reused cell is refilled with its
    // new row's albums and the current edit state before it shows.
    if (auto* row = dynamic_cast<ChannelCustomCellForFavourite*>(cell))
        row->updateCellWithVideos(getVideosAtIndexPath(path, kPostersPerRow), m_isEditing);
}
