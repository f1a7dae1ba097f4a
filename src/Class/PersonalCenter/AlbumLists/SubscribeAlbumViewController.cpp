/*
 * Loads the logged-in user's subscribed albums page by page, shows them as poster rows, and lets
 * the user open or unsubscribe them. Requests leave through requestPage and are settled in
 * requestSubscribedVideosFinished, which appends the albums, picks list or guide and sets the
 * footer; a pushed first page enters at the same point. updateSubscribeTableView redraws from
 * shared state, namely the album list, the edit flag and the selection in
 * m_disSubscribeAlbumVideos, so these are changed before it is called.
 * m_isEnterBriefViewController and m_currIndexRow carry the user's place across a visit to a
 * detail page.
 */
#include "Class/PersonalCenter/AlbumLists/SubscribeAlbumViewController.h"

#include "Class/Controller/viewController/PersonalCenterViewController.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/PersonalCenter/Logging.h"
#include "Class/PersonalCenter/NoLoginViewController.h"
#include "Class/View/BaseView/ChannelCustomCell.h"
#include "Class/View/VideoViews/VideoPosterViewKinds.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/LogCenter/LogCenter+PersonalCenter.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/UserCenter/UserCenter/UserCenterSubscribeManager.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/foundation/ApplicationNotifications.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"

using namespace platform::ui;

namespace {

const char* const kSubscribeCellIdentifier = "FavouriteCell";

// 0 stands for an album that is null or has no album info.
int subscribeAidOf(const VideoAlbumPtr& album)
{
    return album && album->albumInfo ? album->albumInfo->aid : 0;
}

// Entries that are null or of another type are dropped, so callers may dereference what they get.
// A value that is not a list gives an empty result.
QList<SubscribeItemPtr> subscribeItemsOf(const QVariant& list)
{
    QList<SubscribeItemPtr> items;
    for (const QVariant& entry : list.toList())
        if (auto item = entry.value<SubscribeItemPtr>())
            items << item;
    return items;
}

} // namespace

SubscribeAlbumViewController::SubscribeAlbumViewController()
    : PersonalAlbumListPage(NoLoginViewController::kSubscriptions)
{
    // The page's view from the start, with its guide on it.
    view();
}

SubscribeAlbumViewController::~SubscribeAlbumViewController()
{
    // Cancels by owner, which also covers the consume and unsubscribe requests that no member
    // holds.
    UserCenter::shareInstance().cancelUserCenterRequestViaOwner(RequestOwner(this));
}

void SubscribeAlbumViewController::viewDidLoad()
{
    // The base goes first because buildListViews uses its table without a null test.
    BaseControl::viewDidLoad();
    buildListViews();
}

void SubscribeAlbumViewController::viewWillDisappear(bool animated)
{
    Q_UNUSED(animated);
    myViewWillDisappear();
}

void SubscribeAlbumViewController::registerNotifications()
{
    auto observe = [this](const QString& name, std::function<void(const platform::Notification&)> handle) {
        observeNotification(name, std::move(handle));
    };
    observe(QString::fromLatin1(kQVUserLoginNotification), [this](const platform::Notification&) {
        // A page that is neither in a view tree nor marked as current ignores the login;
        // refreshData loads it when it is next shown.
        if (!(view()->superview() || m_isInSubscribeAlbumView) || !UserCenter::shareInstance().getCurrentUser())
            return;
        hideGuide();
        setHeaderViewHidden(false);
        requestPage(int(currentPageNum()), kPageSize);
    });
    // Runs whether or not the page is showing. The request is cancelled before the list is
    // emptied, so a late answer cannot fill it with the former user's albums.
    observe(QString::fromLatin1(kQVUserLogoutNotification), [this](const platform::Notification&) {
        m_disSubscribeAlbumVideos.clear();
        if (m_subscribeVideosRequestItem)
            UserCenter::shareInstance().cancelUserCenterRequest(m_subscribeVideosRequestItem);
        m_subscribeVideosRequestItem.reset();
        removeWaitingView();
        clearSubscriptionList();
        // The next login starts the list over.
        setCurrentPageNum(1);
        setHeaderViewHidden(true);
        showNotLoggedInGuide();
    });
    // Edit mode survives the background, so the rows and the delete button are drawn again from
    // the selection that was kept.
    observe(platform::UIApplicationWillEnterForegroundNotification, [this](const platform::Notification&) {
        if (m_isEditing)
            updateSubscribeTableView();
    });
    observe(QString::fromLatin1(kNotificationUpdateSubscribeFirstPage), [this](const platform::Notification& n) {
        // The finishing step appends, so without this the pushed first page would be added behind
        // the albums already shown.
        mutableVideoAlbums().clear();
        clearAllVisibleTableViewCell();
        requestSubscribedVideosFinished(subscribeItemsOf(n.userInfo.value(QStringLiteral("subscribedAlbums"))),
                                        n.userInfo.value(QStringLiteral("totalCount")).toInt(), 0);
    });
}

// ------------------------------------------------------------ the personal centre's protocol

void SubscribeAlbumViewController::clearSubscriptionList()
{
    tabChannelChange();
    updateSubscribeTableView();
}

void SubscribeAlbumViewController::refreshData()
{
    // The reload is skipped in one case only: the page is marked as current while its view has no
    // superview. Edit mode is ended either way.
    if (!(m_isInSubscribeAlbumView && !view()->superview())) {
        m_disSubscribeAlbumVideos.clear();
        if (m_subscribeVideosRequestItem)
            UserCenter::shareInstance().cancelUserCenterRequest(m_subscribeVideosRequestItem);
        m_subscribeVideosRequestItem.reset();
        clearAllVisibleTableViewCell();
        if (m_isEnterBriefViewController) {
            // Back from a detail page opened here: the same albums again, updated.
            reloadAllAlbumVideos();
            m_isEnterBriefViewController = false;
        } else {
            // A fresh entry forgets the remembered row and starts at page 1, whereas the return
            // from a detail page keeps both the number of albums and the row.
            clearSubscriptionList();
            setCurrentPageNum(1);
            m_currIndexRow.reset();
            loadVideos();
        }
        m_isInSubscribeAlbumView = true;
    }
    cancelEdit();
}

void SubscribeAlbumViewController::refreshSubscribedAlbumVideos()
{
    const PersonalCenterViewController* centre = PersonalCenterViewController::existingInstance();
    // Without a centre the reload goes ahead; only a centre that reports an arrived push holds it
    // back.
    if (centre && centre->chanelVideosUpdaePushArrive())
        return;
    reloadAllAlbumVideos();
}

void SubscribeAlbumViewController::myViewWillDisappear()
{
    if (view()->superview()) {
        // Covered, not taken out.
        m_isInSubscribeAlbumView = true;
        return;
    }
    // Taken out of the view tree: clearing the mark lets the next refreshData load again, and
    // whatever the page still has under way is cancelled.
    m_isInSubscribeAlbumView = false;
    clearAllVisibleTableViewCell();
    m_subscribeVideosRequestItem.reset();
    UserCenter::shareInstance().cancelUserCenterRequestViaOwner(RequestOwner(this));
}

void SubscribeAlbumViewController::startEdit()
{
    // onEdit is a toggle, so without this test a second long press would leave edit mode.
    if (m_isEditing)
        return;
    // Set before the call, because onEdit reads the flag for the log and clears it.
    m_isUseGestureToEdit = true;
    onEdit();
}

void SubscribeAlbumViewController::cancelEdit()
{
    // The test makes repeated calls harmless, since onEdit would otherwise switch edit mode on.
    if (m_isEditing)
        onEdit();
}

// ------------------------------------------------------------ loading

void SubscribeAlbumViewController::showNotLoggedInGuide()
{
    showGuide(true, "No Login SubscribeAlbum Title", "No Login SubscribeAlbum video");
}

void SubscribeAlbumViewController::showNoSubscriptionsGuide()
{
    setHeaderViewHidden(true);
    showGuide(false, "No SubscribeAlbum Video Title", "No SubscribeAlbum Video");
}

void SubscribeAlbumViewController::pollUpdateState()
{
    platform::service<STTabBarNeighbours>()->requestVideosUpdateStatus();
}

void SubscribeAlbumViewController::reloadAllAlbumVideos()
{
    // Every album shown in one page, in whole pages of 20.
    int size = int(videoAlbums().size());
    // Rounded up to whole pages: 45 albums ask for 60, 40 stay at 40, and an empty list asks for
    // 20. The size is taken before the list is reset below.
    if (size % kPageSize != 0 || size == 0)
        size = (size / kPageSize + 1) * kPageSize;
    m_disSubscribeAlbumVideos.clear();
    tabChannelChange();
    removeLogoView();
    requestPage(1, size);
}

void SubscribeAlbumViewController::loadVideos()
{
    requestPage(int(currentPageNum()), kPageSize);
    pollUpdateState();
}

void SubscribeAlbumViewController::requestPage(int page, int pageSize)
{
    // Header and guide are both hidden while loading; the finishing step brings back the one that
    // fits the result.
    setHeaderViewHidden(true);
    hideGuide();
    // Without a user nothing is sent: the list and the selection are emptied and the guide asks
    // for a login.
    if (!UserCenter::shareInstance().getCurrentUser()) {
        mutableVideoAlbums().clear();
        m_disSubscribeAlbumVideos.clear();
        updateSubscribeTableView();
        showNotLoggedInGuide();
        return;
    }
    // Only a first page blocks the view; a further page loads behind the footer's own spinner and
    // leaves the list usable.
    if (page <= 1)
        addWaitingView(QStringLiteral("正在加载..."));
    // Kept in a member so that a logout or a refresh can cancel this load alone.
    m_subscribeVideosRequestItem = makeUserCenterRequest(
        [this](const ResponseItemPtr& r) { onRequestSubscribeVideosSucceed(r); },
        [this](const ResponseItemPtr& r) { onRequestSubscribeVideosFailed(r); });
    UserCenter::shareInstance().getSubscribedAlbumsListWithRequestItem(m_subscribeVideosRequestItem, page, pageSize);
}

void SubscribeAlbumViewController::onRequestSubscribeVideosSucceed(const ResponseItemPtr& response)
{
    if (!response || response->returnCode != 0 || !response->hasResponseDictionary())
        return;
    m_subscribeVideosRequestItem.reset();
    const QVariantMap data = response->responseDictionary();
    requestSubscribedVideosFinished(subscribeItemsOf(data.value(QStringLiteral("subscribedAlbums"))),
                                    data.value(QStringLiteral("totalCount")).toInt(), 0);
}

void SubscribeAlbumViewController::onRequestSubscribeVideosFailed(const ResponseItemPtr& response)
{
    m_subscribeVideosRequestItem.reset();
    // A time-out is a network failure as much as a lost connection: the
    // list is kept and the tip says so, rather than the empty-list guide.
    const int code = response ? response->returnCode : RequestReturnCodeUnknownError;
    const bool network = code == RequestReturnCodeNetworkError || code == RequestReturnCodeTimeOut;
    requestSubscribedVideosFinished(std::nullopt, 0, network ? kListNetworkError : kListFailed);
}

void SubscribeAlbumViewController::requestSubscribedVideosFinished(
    const std::optional<QList<SubscribeItemPtr>>& albums, int totalCount, int errorCode)
{
    // Comes before the error checks because the waiting view turns touches off, and the failure
    // paths must give them back too.
    removeWaitingView();
    // Both failure branches below return early, so the page counter is stepped back here for
    // either of them.
    if (errorCode != 0)
        giveBackFailedPage();
    // A failed load is said as such, whatever failed: an empty-list guide
    // would tell the user there are no subscriptions.
    if (errorCode == kListFailed) {
        showFailedLoad(QStringLiteral("获取订阅失败"));
        return;
    }
    if (errorCode != 0) {
        showFailedLoad(QStringLiteral("网络不给力啊"), true);
        return;
    }
    const QList<SubscribeItemPtr> received = albums.value_or(QList<SubscribeItemPtr>());
    // Albums are added to those shown, so whoever loads from the first page must have emptied the
    // list before.
    for (const SubscribeItemPtr& item : received)
        mutableVideoAlbums().append(item);
    // The guide stands in only when nothing at all is shown.
    if (!videoAlbums().isEmpty()) {
        hideGuide();
        setHeaderViewHidden(false);
    } else {
        showNoSubscriptionsGuide();
    }
    setVideoTotalCount(unsigned(totalCount));
    updateSubscribeTableView();
    // The block holds a QPointer, so a table destroyed before it runs is skipped.
    QPointer<TableView> table = m_tableView;
    View::animate(0.3, [table] {
        if (table)
            table->setContentInset(EdgeInsets{});
    });
    // The last-page test takes a list of the base album type, so the received items are copied
    // into one.
    VideoAlbumList receivedAlbums;
    for (const SubscribeItemPtr& item : received)
        receivedAlbums << item;
    // An empty list counts as a short page and so ends the paging, while a missing list leaves the
    // decision to the total alone.
    const bool lastPage = receivedLastPage(albums ? &receivedAlbums : nullptr, totalCount);
    updateFooterAfterPage(lastPage);

    // Looks at every album shown, not just the page that arrived, because earlier pages may hold
    // news too.
    const bool anyUpdated = std::any_of(videoAlbums().begin(), videoAlbums().end(), [](const VideoAlbumPtr& album) {
        const auto* item = dynamic_cast<const SubscribeItem*>(album.get());
        return item && item->isSubscribeVideoItemUpdated();
    });
    auto& centre = platform::NotificationCenter::defaultCenter();
    if (anyUpdated)
        centre.post(QString::fromLatin1(kSubscribedAlbumVideoUpdated), nullptr);
    else if (lastPage)
        centre.post(QString::fromLatin1(kSubscribedAlbumVideoUnUpdated), nullptr);
}

// Brings buttons, rows, logo and remembered row in line with the album list. It also ends the
// waiting view, so touches work again afterwards.
void SubscribeAlbumViewController::updateSubscribeTableView()
{
    const bool hasAlbums = !videoAlbums().isEmpty();
    if (editButton())
        editButton()->setEnabled(hasAlbums);
    updateDeleteButton(!m_disSubscribeAlbumVideos.isEmpty());
    _updateTableView();
    removeWaitingView();
    if (hasAlbums)
        addLogoView();
    // With an empty list the remembered row is kept, so a later update that has albums can still
    // return to it.
    if (!m_currIndexRow || !hasAlbums || !m_tableView)
        return;
    // Back to the row of the album whose detail page was opened.
    const int rows = m_tableView->numberOfRowsInSection(0);
    // If the list has shrunk the last row is taken: with row 5 remembered and 4 rows left, row 3
    // is selected. A single remaining row that does not match is not selected.
    if (*m_currIndexRow < rows)
        m_tableView->selectRowAtIndexPath(IndexPath::forRow(*m_currIndexRow, 0), false, TableViewScrollPosition::Bottom);
    else if (rows >= 2)
        m_tableView->selectRowAtIndexPath(IndexPath::forRow(rows - 1, 0), false, TableViewScrollPosition::Bottom);
    // Used once, so later redraws do not move the list under the user.
    m_currIndexRow.reset();
}

// ------------------------------------------------------------ taps, edit mode and unsubscribing

SubscribeItemPtr SubscribeAlbumViewController::itemWithAid(int aid, qsizetype* index) const
{
    // Gives the first subscription with that aid. The index is written only on a match, so the
    // caller sets its own value for none.
    const VideoAlbumList& albums = videoAlbums();
    for (qsizetype i = 0; i < albums.size(); ++i)
        if (subscribeAidOf(albums[i]) == aid)
            if (auto item = std::dynamic_pointer_cast<SubscribeItem>(albums[i])) {
                if (index)
                    *index = i;
                return item;
            }
    return nullptr;
}

void SubscribeAlbumViewController::consumeUpdate(const SubscribeItemPtr& item)
{
    // The answer handlers capture the aid and not the item, because the list may have been loaded
    // again by the time they run.
    const int aid = subscribeAidOf(item);
    UserCenter::shareInstance().consumeSubscribeRecordWithRequestItem(
        makeUserCenterRequest(
            [this, aid](const ResponseItemPtr& r) {
                // An answer can arrive as a success and still carry a non-zero return code, which
                // is treated as a failure.
                if (r && r->returnCode == 0)
                    pollUpdateState();
                else
                    consumeUpdateFailed(aid, r);
            },
            [this, aid](const ResponseItemPtr& r) { consumeUpdateFailed(aid, r); }),
        {QString::number(aid)});
}

void SubscribeAlbumViewController::consumeUpdateFailed(int aid, const ResponseItemPtr& response)
{
    // The service still counts the news as unseen: its mark comes back with
    // the next list, and the user is told that the tap did not clear it.
    qCWarning(lcPersonalCenter) << "the service did not take that the news of album" << aid
                                << "were seen; return code" << (response ? response->returnCode : -1);
    // Of no page: the tap opened the detail page, over which the answer comes.
    GrowlView::showMessage(QString::fromUtf8(kConsumeFailedText), true);
}

void SubscribeAlbumViewController::videoViewTouched(View* tile, const QString& enterSource)
{
    // Forgets the previous visit first, so a tap in edit mode does not make the next refresh act
    // as a return from a detail page.
    m_isEnterBriefViewController = false;
    m_currIndexRow.reset();
    auto* poster = dynamic_cast<VideoPosterViewForSubScribe*>(tile);
    const VideoAlbumPtr album = poster ? poster->videoAlbum() : nullptr;
    qsizetype index = -1;
    // The list's own item is looked up by aid, so clearing its update state below changes the
    // object that the table draws from.
    const SubscribeItemPtr item = album ? itemWithAid(subscribeAidOf(album), &index) : nullptr;
    if (!m_isEditing) {
        // The item must have unseen updates and the poster must show the mark; otherwise there is
        // nothing to clear or to report.
        if (item && item->albumInfo && item->albumInfo->videoUpdateCount > 0 && poster
            && poster->isPosterViewForSubscribeAlbumLatestUpdate()) {
            // The mark goes at once, without waiting for the service. With no user logged in,
            // nothing is sent.
            poster->removeSubscribeAlbumNewImageView();
            item->clearSubscribeUpdateState();
            if (UserCenter::shareInstance().getCurrentUser())
                consumeUpdate(item);
        }
        if (item)
            openDetailPage(item, enterSource);
        // Makes the next refreshData load the same albums again instead of starting over at page
        // 1.
        m_isEnterBriefViewController = true;
        // Turns the album's place into its table row: index 9 with four posters a row gives row 2.
        // An album that was not found falls back to row 0.
        m_currIndexRow = item ? int(index / kPostersPerRow) : 0;
        return;
    }
    if (!poster || !posterIsEditing(poster))
        return;
    if (item) {
        // A tap toggles the album, matched by aid because a reload can replace the item objects.
        // The delete button is enabled exactly while something is selected.
        const int aid = subscribeAidOf(item);
        const auto selected = std::find_if(m_disSubscribeAlbumVideos.begin(), m_disSubscribeAlbumVideos.end(),
                                           [aid](const SubscribeItemPtr& s) { return subscribeAidOf(s) == aid; });
        if (selected != m_disSubscribeAlbumVideos.end()) {
            m_disSubscribeAlbumVideos.erase(selected);
            if (m_disSubscribeAlbumVideos.isEmpty())
                deleteButton()->setEnabled(false);
        } else {
            m_disSubscribeAlbumVideos << item;
            deleteButton()->setEnabled(true);
        }
    }
    // Comes after the selection has changed, so that the poster can show the new state.
    poster->updateEditState(album);
}

bool SubscribeAlbumViewController::isSubscribePosterViewSelected(const VideoAlbumPtr& album)
{
    const int aid = subscribeAidOf(album);
    // The null test keeps a missing album, whose aid reads as 0, from matching a selected item
    // without album info.
    return album && std::any_of(m_disSubscribeAlbumVideos.begin(), m_disSubscribeAlbumVideos.end(),
                                [aid](const SubscribeItemPtr& s) { return subscribeAidOf(s) == aid; });
}

void SubscribeAlbumViewController::onEdit()
{
    m_isEditing = !m_isEditing;
    // Read and cleared in one go, so a later press of the edit button is not logged as a gesture.
    const bool gesture = m_isUseGestureToEdit;
    m_isUseGestureToEdit = false;
    setEditButtonEditing(m_isEditing);
    if (m_isEditing)
        LogCenterSubscribeExtend::loggingSubscribeVideosEnterEditEventUseGesture(gesture);
    else
        m_disSubscribeAlbumVideos.clear();
    updateSubscribeTableView();
    // Runs after the redraw so that the delete button ends up disabled: shown on entering until a
    // poster is chosen, hidden on leaving.
    updateDeleteButton(false);
}

void SubscribeAlbumViewController::onDelete()
{
    addWaitingView(QStringLiteral("正在删除..."));
    // Both buttons stay disabled until dissubscribeVideoFinished enables them, so the selection
    // cannot be sent twice or dropped while the request is under way.
    deleteButton()->setEnabled(false);
    editButton()->setEnabled(false);
    if (!UserCenter::shareInstance().getCurrentUser() || m_disSubscribeAlbumVideos.isEmpty()) {
        // Nothing can be sent: the page is given back as it was.
        dissubscribeVideoFinished(false);
        return;
    }
    QStringList ids;
    QStringList titles;
    // The selection is only read here; dissubscribeVideoFinished needs it afterwards to know which
    // albums to take off the list.
    for (const SubscribeItemPtr& item : m_disSubscribeAlbumVideos) {
        ids << QString::number(subscribeAidOf(item));
        titles << (item->albumInfo ? item->albumInfo->displayTitle() : QString());
    }
    UserCenter::shareInstance().removeSubscribeRecordWithRequestItem(
        makeUserCenterRequest(
            [this](const ResponseItemPtr& r) { dissubscribeVideoFinished(r && r->returnCode == 0); },
            [this](const ResponseItemPtr&) { dissubscribeVideoFinished(false); }),
        ids);
    LogCenterSubscribeExtend::loggingSubscribeVideosClickDeleteBtWithVideoTitles(titles.join(QLatin1Char(',')));
}

void SubscribeAlbumViewController::dissubscribeVideoFinished(bool succeeded)
{
    // Done before the outcome is looked at, so success and failure both give the buttons and
    // touches back.
    deleteButton()->setEnabled(true);
    editButton()->setEnabled(true);
    removeWaitingView();
    if (!succeeded) {
        // On failure the albums stay in the list, but edit mode ends and the selection goes with
        // it.
        cancelEdit();
        showNetworkErrTip(QStringLiteral("网络不给力，删除订阅失败"));
        return;
    }
    bool removedNews = false;
    for (const SubscribeItemPtr& item : m_disSubscribeAlbumVideos) {
        // Noted while the selection still exists, since the removed albums can no longer be asked
        // about their news afterwards.
        removedNews = removedNews || item->isSubscribeVideoItemUpdated();
        const int aid = subscribeAidOf(item);
        // Removes by aid, so every entry of the same album goes, whichever object it is.
        mutableVideoAlbums().removeIf([aid](const VideoAlbumPtr& album) { return subscribeAidOf(album) == aid; });
    }
    m_disSubscribeAlbumVideos.clear();
    cancelEdit();
    // cancelEdit redraws only if edit mode was on, so the shortened list is drawn here in any
    // case.
    updateSubscribeTableView();
    if (!videoAlbums().isEmpty()) {
        hideGuide();
        setHeaderViewHidden(false);
        // With fewer than 20 albums left there is not even a full page, so the pull-up footer is
        // hidden.
        if (videoAlbums().size() < kPageSize)
            setTableFooterViewVisible(false);
        // The update state needs asking for again only if one of the removed albums had news.
        if (removedNews)
            pollUpdateState();
        return;
    }
    if (m_tableView && m_tableView->tableHeaderView())
        m_tableView->tableHeaderView()->setHidden(true);
    setTableFooterViewVisible(false);
    // No subscription is left that could have news, so this is announced without waiting for the
    // poll below.
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(kSubscribedAlbumVideoUnUpdated), nullptr);
    showNoSubscriptionsGuide();
    pollUpdateState();
}

// ------------------------------------------------------------ table

TableViewCell* SubscribeAlbumViewController::cellForRowAtIndexPath(TableView* table, const IndexPath&)
{
    // The posters are built once for each new cell. A reused cell comes back with its old albums,
    // and willDisplayCell fills in those of the row.
    const QString identifier = QString::fromLatin1(kSubscribeCellIdentifier);
    auto* cell = dynamic_cast<ChannelCustomCellForSubscribe*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new ChannelCustomCellForSubscribe(TableViewCellStyle::Default, identifier);
        cell->setEnterSource(QString::fromLatin1(kEnterSource));
        cell->setParentViewController(this);
        cell->addVideoPosterView(6, kPostersPerRow, false);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Qt::transparent);
    }
    return cell;
}

void SubscribeAlbumViewController::willDisplayCell(TableView*, TableViewCell* cell, const IndexPath& path)
{
    if (auto* row = dynamic_cast<ChannelCustomCellForSubscribe*>(cell))
        row->updateCellWithVideos(getVideosAtIndexPath(path, kPostersPerRow), m_isEditing);
}
