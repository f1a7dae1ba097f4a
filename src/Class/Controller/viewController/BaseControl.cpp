/*
 * Runs a channel page: a table of video posters that grows page by page, filter panels in the
 * list's section header, and a strip of suggestions in a section above when there are any. A list
 * request takes its page number, order and filters from the fields; its answer is matched by
 * request ID, stored in m_videoAlbums by replaceVideos, and the table is reloaded from there.
 * While that list is empty one loading row stands in for it and hosts the wait view, the no-video
 * label or the offline tip. A request ID of 0 means nothing is in flight, and the failure paths
 * step m_currentPageNum back so that a lost page can be asked for again. The panels and the wait
 * view belong to the page while no view holds them, so rebuilding or unloading has to take them
 * out and delete them in the right order.
 */
#include "Class/Controller/viewController/BaseControl.h"

#include "Class/View/BaseView/ChannelCustomCell.h"
#include "Class/View/CustomView/CustomRemindView.h"
#include "Class/View/CustomView/categorySortView/categorySortView.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "modules/DataCenter/DataCenter/DataCenter+OpenChannelExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataManager/ChannelDataManager.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/NimbHTTPRequest/NimbServiceRecovery.h"
#include "modules/Utility/Classes/M9/M9AlertView.h"
#include "platform/foundation/LocalizedStrings.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationBar.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/TableViewCell.h"
#include "platform/ui/Text.h"
#include "platform/ui/ViewControllerRegistry.h"

#include <algorithm>
#include <cmath>
#include <utility>

using namespace platform::ui;

namespace {

constexpr int kBodyPanelTag = 2000;
constexpr int kHeadPanelTag = 2001;
constexpr int kBottomMaskTag = 2002;
// This label and the footer spinner are kept in no field: they are found again by tag when they
// have to be removed, so these two values must stay unique among the views searched.
constexpr int kNoVideoLabelTag = 3001;
constexpr int kFooterSpinnerTag = 4040;
// How far past the end of the content the list must be pulled before a release loads the next
// page. With 2000 points of content and a table 700 high, the offset has to pass 2000 + 80 - 700 =
// 1380.
constexpr double kPullDistance = 80;
// Also the height the strip is made with and the offset that scrolls it out of sight in
// startFilterAnimationWithScrollToRightSection, so the three change together.
constexpr double kSuggestionRowHeight = 232;
// The offline tip's size where the page has room for it.
constexpr double kOfflineTipWidth = 460;
constexpr double kOfflineTipHeight = 420;
// Suggestions older than this are loaded again.
constexpr double kSuggestionLifetime = 1800;

const QColor kTextColour(117, 118, 123);

// The table deletes the section header views it was given; the filter
// header lives as long as the page, so the table gets a holder that lets go
// of it first.
class FilterHeaderHolder : public View {
public:
    explicit FilterHeaderHolder(View* held) : View(held->frame()), m_held(held)
    {
        setBackgroundColor(Qt::transparent);
        // The held header may still sit in an earlier holder. Taking it out here means that holder
        // finds another superview when it is deleted and leaves the header alone. The origin is
        // then reset to 0,0, since the holder itself has taken over the old frame.
        held->removeFromSuperview();
        held->setFrame(Rect(0, 0, held->frame().width(), held->frame().height()));
        addSubview(held);
    }
    ~FilterHeaderHolder() override
    {
        // The header is let go only if this holder still has it; a newer holder may have taken it
        // over already, and removing it then would empty the section header on screen.
        if (m_held && m_held->superview() == this)
            m_held->removeFromSuperview();
    }

private:
    // The page can delete the filter header before the table deletes this holder; the pointer then
    // reads null and the destructor has nothing to do.
    QPointer<View> m_held;
};

QString text(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Entries that hold no album pointer, or a null one, are dropped, so the result can be shorter
// than the list received.
VideoAlbumList albumsOf(const QVariantList& list)
{
    VideoAlbumList videos;
    for (const QVariant& v : list)
        if (auto album = v.value<VideoAlbumPtr>())
            videos.append(album);
    return videos;
}

// The width of a text laid out within 1000 x 1000 points; 0 for none.
double getStringWidth(const QString& string, const QFont& font)
{
    if (string.isEmpty())
        return 0;
    return std::min(1000.0, textSize(string, font).width);
}

} // namespace

BaseControl::BaseControl() = default;

// Requests are cancelled first because their callbacks lead back to this object. The table,
// refresh header and tip may outlive this part of the object, so their pointers to it are cleared
// before the base class is destroyed.
BaseControl::~BaseControl()
{
    DataCenter::sharedCenter().cancelDataRequest(RequestOwner(this));
    releasePageOwnedViews();
    // viewWillUnload takes the strip out of its cell, after which no view would delete it. While
    // it has a superview it is left to that view.
    if (m_suggestionsView && !m_suggestionsView->superview())
        delete m_suggestionsView.data();
    if (m_refreshHeaderView)
        m_refreshHeaderView->setDelegate(nullptr);
    if (m_tableView) {
        m_tableView->setDataSource(nullptr);
        m_tableView->setDelegate(nullptr);
    }
    if (m_offlineTipView)
        m_offlineTipView->setDelegate(nullptr);
}

// Sorts return codes into the few results the page acts on: 0 for success, 2 for a time-out,
// network error or code from 400 up, 1 for no data, 4 for the rest. So 404 gives 2. Result 2 lets
// networkChangedReachable load again, 1 shows the no-video label, and both 2 and 4 let the same
// filter choice be tapped again as a retry.
int BaseControl::convertResponseErrToJsonDataErr(int returnCode)
{
    if (returnCode == 0)
        return 0;
    if (returnCode == RequestReturnCodeTimeOut || returnCode == RequestReturnCodeNetworkError || returnCode >= 400)
        return 2;
    if (returnCode == RequestReturnCodeNoData)
        return 1;
    return 4;
}

// ------------------------------------------------------------ life cycle

void BaseControl::loadView()
{
    VideoPlayBaseController::loadView();
    // The page makes its own table over the whole page.
    m_tableView = new TableView(view()->bounds());
    m_tableView->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view()->addSubview(m_tableView);
}

// The order of the steps matters. The header bar comes before configTableView, which reads its
// height, and loadCategoriesData comes before setupSortHeadGrpView, which links the head panel to
// the body panel made there.
void BaseControl::viewDidLoad()
{
    VideoPlayBaseController::viewDidLoad();
    if (needsBackgroundImage())
        addBackgroundImageView();
    if (needsHeadBar())
        addHeaderBar();
    if (needsHeaderRefreshView())
        addRefreshHeaderView();
    configTableView();
    if (needsButtomMask())
        addBottomMaskView();
    if (needsHeadFooterView()) {
        addHeadTableView();
        addFooterTableView();
    }
    createWaitDataView();
    m_nVideoCountPerPage = getVideoCountPerPage();
    m_videoAlbums.clear();
    m_headIndexArray.clear();
    m_currentPageNum = 1;
    // Stands for a total not known yet. It is so large that the loaded count does not reach it and
    // getPageTotalCount stays above the current page, so paging remains open until an answer
    // brings a positive count.
    m_videoTotalCount = 0xFFFFFFFFu;
    m_videoListRequestId = 0;
    m_videoRequestRes = 0;
    m_bHasMoreVideos = false;
    m_nOrderType = 1;
    m_bNeedCategoryData = true;
    loadCategoriesData();
    setupSortHeadGrpView();
    m_bEnterVideoPlayerView = false;
}

// The lists hold QPointer copies taken before the first deletion. The filter header goes first and
// may take the panels inside it along; their copies then read null and are skipped instead of
// being deleted twice.
void BaseControl::releasePageOwnedViews()
{
    // The filter panels, their header and the waiting view belong to the
    // page while no view holds them.
    for (QPointer<View> v : {QPointer<View>(m_filtersView.data()), QPointer<View>(m_sortHeadGrpView.data()),
                             QPointer<View>(m_sortGrpView.data()), QPointer<View>(m_waitDataView.data())})
        if (v && !v->superview())
            delete v.data();
    // What is left is still held by some view, such as a table's header holder or the loading row.
    // It is deleted once control is back in the event loop; Qt drops the pending deletion if a
    // parent destroys the view earlier.
    for (QPointer<View> v : {QPointer<View>(m_filtersView.data()), QPointer<View>(m_sortHeadGrpView.data()),
                             QPointer<View>(m_sortGrpView.data()), QPointer<View>(m_waitDataView.data())})
        if (v)
            v->deleteLater();
    m_filtersView = nullptr;
    m_sortHeadGrpView = nullptr;
    m_sortGrpView = nullptr;
    m_waitDataView = nullptr;
}

void BaseControl::viewDidUnload()
{
    VideoPlayBaseController::viewDidUnload();
    releasePageOwnedViews();
    // Remembered until the next myViewWillAppear, which then loads the list anew. The held place
    // is not cleared here: viewWillUnload took it for exactly that load.
    m_bViewCleared = true;
    m_categoryFilterArray.clear();
    m_videoAlbums.clear();
    m_headIndexArray.clear();
    if (m_refreshHeaderView)
        m_refreshHeaderView->setDelegate(nullptr);
    m_refreshHeaderView = nullptr;
    removeNotifications();
    // Cancels by owner, so list and suggestion requests go together. The IDs are zeroed after it,
    // since a stale suggestion ID would keep shouldReloadChannelSuggestionsView answering false.
    DataCenter::sharedCenter().cancelDataRequest(RequestOwner(this));
    m_videoListRequestId = 0;
    m_topicSuggestionVideoListRequestId = 0;
}

void BaseControl::registerNotifications()
{
    // The list pages observe their channel's filter updates instead of the
    // network's return.
    const platform::GuardRef guard = this->guard().ref();
    // The handlers test the guard before they touch this, so a notification that arrives after the
    // page is gone does nothing. Which channel the news is about is sorted out in the handler
    // itself.
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        kNotificaitonChannelFilterInfoUpdate, nullptr, [this, guard](const platform::Notification& n) {
            if (guard)
                onLoadCategoriesDataFinish(static_cast<const ChannelItem*>(n.object));
        }));
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        kNotificationChannelTopicInfoUpdate, nullptr, [this, guard](const platform::Notification& n) {
            if (guard)
                channelTopicListDidUpdate(static_cast<const ChannelItem*>(n.object));
        }));
    // The suggestion request sets no delegate target, so its answer comes in by this notification.
    // Answers to other requests can come the same way, which is why the handler compares request
    // IDs.
    m_observers.push_back(platform::NotificationCenter::defaultCenter().addObserver(
        kNotificationGotVideoList, nullptr, [this, guard](const platform::Notification& n) {
            if (guard)
                onLoadTopicSuggestionVideo(responseItemFromUserInfo(n.userInfo));
        }));
}

// Loads again only for a page in sight whose last load failed for the network (result 2) and which
// has nothing to show. An empty channel (result 1) or a list with albums is left alone.
void BaseControl::networkChangedReachable()
{
    if (m_bEnterView && m_videoRequestRes == 2 && m_videoAlbums.isEmpty()) {
        startLoadVideoList();
        reLoadCategoriesData();
    }
}

// While the offline tip is up, a second tap on the tab works like the tip's own retry button;
// otherwise it does nothing.
void BaseControl::tabSelectedAgain()
{
    if (m_bEnterView && m_offlineTipView)
        reTryButtonClicked();
}

void BaseControl::viewWillAppear(bool animated)
{
    VideoPlayBaseController::viewWillAppear(animated);
    if (NavigationController* navigation = navigationController())
        navigation->setNavigationBarHidden(true);
    navigationItem()->setTitle(QString());
    // Set before loading starts, because the failure paths show their tips only while this flag is
    // up. The wait view shown next is either left for the load that myViewWillAppear starts or
    // hidden there when albums are already at hand.
    m_bEnterView = true;
    showWaitView(true);
    reLoadCategoriesData();
    myViewWillAppear();
}

void BaseControl::myViewWillAppear()
{
    if (m_bViewCleared) {
        startLoadVideoList();
        // startLoadVideoList reads this flag to decide whether the filter choices go back to their
        // defaults, so it is cleared after the call and not before.
        m_bViewCleared = false;
    } else if (m_videoAlbums.isEmpty()) {
        startLoadVideoList();
    } else {
        showWaitView(false);
        _updateTableView();
    }
}

void BaseControl::viewWillDisappear(bool animated)
{
    VideoPlayBaseController::viewWillDisappear(animated);
    m_bEnterView = false;
    // Shown again, the page asks for its list itself.
    dropListReload();
    cancelLoadingVideos();
    myViewWillDisappear();
}

void BaseControl::myViewWillDisappear()
{
    // Tells a page covered by the player from one left for another tab: viewDidDisappear keeps the
    // list when it is set.
    m_bEnterVideoPlayerView = platform::service<VideoPlayerScreen>()->isBeingShowed();
}

void BaseControl::viewDidDisappear(bool animated)
{
    VideoPlayBaseController::viewDidDisappear(animated);
    if (isChannelChanged() && !m_bEnterVideoPlayerView) {
        // The place is taken before tabChannelChange empties the album list, since holdListPlace
        // records nothing for an empty list.
        holdListPlace();
        tabChannelChange();
    }
    removeOfflineTipView();
    // Clears the posters of the rows on screen. The reload in myViewWillAppear fills them again
    // through willDisplayCell.
    clearAllVisibleTableViewCell();
}

bool BaseControl::isChannelChanged() const
{
    const auto* tabs = dynamic_cast<const TabBarController*>(navigationController() ? navigationController()->parentViewController() : nullptr);
    if (!tabs)
        return false;
    ViewController* selected = tabs->selectedViewController();
    // A tab usually holds a navigation stack, and its first page decides the channel, whatever has
    // been pushed on top. Outside a tab bar, or when that first page is of another kind, the
    // answer is false and the list is kept.
    if (auto* nav = dynamic_cast<NavigationController*>(selected); nav && !nav->viewControllers().empty())
        selected = nav->viewControllers().front();
    auto* page = dynamic_cast<VideoPlayBaseController*>(selected);
    return page && page->channelID() != channelID();
}

void BaseControl::tabChannelChange()
{
    clearCacheMemory();
    m_videoAlbums.clear();
    updateTableView();
    setTableHeaderAndFooterHidden();
    removeTableFooterIndicatorView();
}

// ------------------------------------------------------------ request

void BaseControl::setBasicInfoForRequestItem(ChannelRequestItem& item)
{
    item.useDelegate = true;
    const platform::GuardRef guard = this->guard().ref();
    // Both callbacks check the guard first, as an answer can come after the page is gone, and both
    // handlers then compare the request ID with the one last stored.
    item.setDelegateTarget(
        RequestOwner(this),
        [this, guard](const ResponseItemPtr& r) { if (guard) onLoadingVideosFinish(r); },
        [this, guard](const ResponseItemPtr& r) { if (guard) onLoadingVideosFail(r); });
    item.categoryID = QString::number(videoType());
    item.cateCode = channelID();
    item.orderValue = QString::number(m_nOrderType);
    item.page = QString::number(m_currentPageNum);
    // A held place asks for its pages in one request: with 20 videos a page and 3 pages held, page
    // 1 is requested with size 60. takeHeldPages turns the answer back into a page number.
    item.size = QString::number(m_nVideoCountPerPage * (m_heldPlace ? m_heldPlace->pages : 1));
    item.shouldParseResult = true;
}

// Builds the filter dictionary from filter i and the index chosen in row i, stopping at the
// shorter of the two arrays. An index outside the filter's values leaves that filter out of the
// request. The head panel's indexes are not read here.
void BaseControl::configRequestItem(ChannelRequestItem& item)
{
    QVariantMap filters;
    for (int i = 0; i < m_categoryFilterArray.size() && size_t(i) < m_indexArray.size(); ++i) {
        const ChannelFilterItemPtr& filter = m_categoryFilterArray.at(i);
        const int chosen = m_indexArray[size_t(i)];
        if (filter && chosen >= 0 && chosen < filter->subFilterValues.size())
            filters.insert(filter->filterValue, filter->subFilterValues.at(chosen));
    }
    item.filterDict = filters;
}

// Keeps at most one list request current: the earlier one is cancelled and its ID overwritten, so
// a late answer to it fails the ID check. The result is reset before the request, and page number,
// order and filters must be final by now.
void BaseControl::loadVideos()
{
    auto& dc = DataCenter::sharedCenter();
    if (m_videoListRequestId != 0)
        dc.cancelDataRequestWithRequestID(m_videoListRequestId);
    m_videoRequestRes = 0;
    m_videoListRequestId = requestVideoList();
}

int BaseControl::requestVideoList()
{
    auto item = ChannelRequestItem::requestItemWithOwner(RequestOwner(this));
    // The basic fields are filled first, so what configRequestItem sets stands over them.
    setBasicInfoForRequestItem(*item);
    configRequestItem(*item);
    return OpenChannelExtend::requestOpenSearchVideoList(DataCenter::sharedCenter(), item);
}

// Asks for the channel's filters only while none are known and no filter rows have been built. The
// rows are made later, in onLoadCategoriesDataFinish, when the filter update is announced.
void BaseControl::refreshChannelFiltersWhenMissing()
{
    const ChannelItemPtr channel = channelItem();
    if (channel && channel->filterItems.isEmpty() && m_bNeedCategoryData)
        ChannelDataManager::sharedInstance().updateChannelInfoWithChannelItem(channel);
}

void BaseControl::setSortHeadGrpView(categorySortGrpView* panel)
{
    // The filter header holds both panels: they come out of it before it is
    // freed, so that a kept panel does not go with it.
    if (m_filtersView) {
        if (m_sortGrpView && m_sortGrpView->superview() == m_filtersView)
            m_sortGrpView->removeFromSuperview();
        if (m_sortHeadGrpView && m_sortHeadGrpView->superview() == m_filtersView)
            m_sortHeadGrpView->removeFromSuperview();
        // Once the header is deleted its pointer reads null, and that is what makes
        // viewForHeaderInSection build a new one around the new panel.
        m_filtersView->removeAndDelete();
    }
    // Passing the panel already in use keeps it; without the comparison it would be deleted and
    // then stored.
    if (m_sortHeadGrpView && m_sortHeadGrpView != panel)
        m_sortHeadGrpView->removeAndDelete();
    m_sortHeadGrpView = panel;
}

void BaseControl::onLoadingVideosFinish(const ResponseItemPtr& response)
{
    if (!response || !response->requestItem || response->requestItem->requestID != m_videoListRequestId)
        return;
    m_videoListRequestId = 0;
    // Taken out of the field before the outcome is known, so the place serves one answer and its
    // larger request size does not carry over to the next request.
    const std::optional<ListPlace> place = std::exchange(m_heldPlace, std::nullopt);
    if (m_refreshHeaderView)
        m_refreshHeaderView->refreshScrollViewDataSourceDidFinishedLoading(m_tableView);
    if (response->returnCode != 0) {
        m_videoRequestRes = convertResponseErrToJsonDataErr(response->returnCode);
        // Empties the list when page 1 failed, and that decides the branch loadFailed takes: an
        // empty list gets the offline tip, while a list with earlier pages stays and has its page
        // number stepped back.
        replaceVideos({}, false);
        loadFailed();
        settleListReload(response, m_videoAlbums.isEmpty(), [this] { reloadFailedList(); });
        return;
    }
    dropListReload();
    const QVariantMap data = response->responseDictionary();
    // This channel's answer is the bare array of albums without a total, so it is accepted for
    // being non-empty alone. Other channels wrap the albums in a dictionary with a count, which
    // must be above zero too.
    const bool rank = channelID() == QLatin1String("100001");
    const VideoAlbumList videos =
        albumsOf(rank ? response->responseArray() : data.value(QStringLiteral("videos")).toList());
    const qint64 count = data.value(QStringLiteral("count")).toLongLong();
    if (!rank && count > 0)
        m_videoTotalCount = unsigned(count);
    if ((rank || count > 0) && !videos.isEmpty()) {
        removeOfflineTipView();
        // Comes before replaceVideos, which clears the old albums only on page 1. The page number
        // set here may be 3, and without the clearing done in takeHeldPages the albums would be
        // appended to the old ones.
        if (place && !rank)
            takeHeldPages(*place, unsigned(videos.size()));
        replaceVideos(videos, true);
        if (!rank)
            adjustTableViewContentInsetAfterGotVideosWithAnimation(true);
        // Comes last because the offset is clamped to the size and inset of the table as reloaded
        // with the new rows.
        if (place)
            returnToListPlace(*place);
    } else {
        m_videoRequestRes = 1;
        loadSuccessWithErrorResponse(response);
    }
}

// Unlike a bad return code in onLoadingVideosFinish, this path leaves the albums in place, so a
// failed refresh keeps the old list on screen. The held place also stays, and the next try asks
// for the same pages.
void BaseControl::onLoadingVideosFail(const ResponseItemPtr& response)
{
    if (!response || !response->requestItem || response->requestItem->requestID != m_videoListRequestId)
        return;
    m_videoListRequestId = 0;
    m_videoRequestRes = convertResponseErrToJsonDataErr(response->returnCode);
    loadFailed();
    // Runs after loadFailed, because the test for an empty list has to see what that left behind.
    settleListReload(response, m_videoAlbums.isEmpty(), [this] { reloadFailedList(); });
}

namespace {
const QString kListReload = QStringLiteral("channel page list");
} // namespace

// Passes the reload on with a condition: the request went unanswered, the page is in sight and the
// list is empty. The guard and the key together name the entry, and dropListReload and
// isListReloadKept use the same pair to reach it.
void BaseControl::settleListReload(const ResponseItemPtr& response, bool nothingShown, std::function<void()> reload)
{
    NimbServiceRecovery::shared().settle(guard().ref(), kListReload,
                                         isUnanswered(response.get()) && m_bEnterView && nothingShown,
                                         std::move(reload));
}

void BaseControl::dropListReload()
{
    NimbServiceRecovery::shared().drop(guard().ref(), kListReload);
}

bool BaseControl::isListReloadKept() const
{
    return NimbServiceRecovery::shared().isKept(guard().ref(), kListReload);
}

// Replaces the albums on page 1 and appends them on later pages: with 40 albums loaded, 20 more on
// page 3 make 60. An empty later page leaves table and footer as they are, so the caller has to
// settle the footer.
void BaseControl::replaceVideos(const VideoAlbumList& videos, bool hasVideos)
{
    if (m_currentPageNum == 1)
        m_videoAlbums.clear();
    m_videoAlbums.append(videos);
    adjustTableViewContentInsetAfterGotVideosWithAnimation(true);
    if (m_currentPageNum == 1 || !videos.isEmpty())
        updateTableViewState(videos, hasVideos);
}

void BaseControl::updateTableViewState(const VideoAlbumList& videos, bool hasVideos)
{
    if (!m_tableView || !m_tableView->dataSource() || !m_tableView->tableDelegate())
        return;
    updateTableView();
    if (isLastPage(videos, hasVideos))
        setHaveNoMoreVideos();
    else
        setHaveMoreVideos();
}

// Two tests, because neither covers every total. With 20 a page and 45 videos, page 3 brings 5 and
// the loaded count reaches 45, so the first holds. With exactly 20 videos, page 1 is full and not
// beyond the first page, so the first fails and the second finds 20 * 1 == 20.
bool BaseControl::isLastPage(const VideoAlbumList& videos, bool hasVideos) const
{
    const unsigned loaded = unsigned(m_videoAlbums.size());
    if (hasVideos && (unsigned(videos.size()) < m_nVideoCountPerPage || m_currentPageNum > 1) && loaded >= m_videoTotalCount)
        return true;
    return m_nVideoCountPerPage * m_currentPageNum == m_videoTotalCount;
}

// With 45 videos at 20 a page the quotient is 2 with a rest of 5, which gives 3 pages. Adding 19
// before dividing would wrap the unknown count round to 18 and give 0 pages.
unsigned BaseControl::getPageTotalCount() const
{
    if (m_nVideoCountPerPage == 0)
        return 0;
    // Rounded up in unsigned arithmetic, as the unknown count 0xFFFFFFFF is.
    return m_videoTotalCount / m_nVideoCountPerPage + (m_videoTotalCount % m_nVideoCountPerPage ? 1 : 0);
}

// Handles an answer that arrived well but holds no videos. The cached copy is cleared, and the
// steps differ by page: page 1 hides the footer, a later page keeps the list and offers itself
// again.
void BaseControl::loadSuccessWithErrorResponse(const ResponseItemPtr& response)
{
    DataCenter::sharedCenter().clearCacheWithResponseItem(response);
    replaceVideos({}, false);
    if (m_currentPageNum == 1) {
        setTableFooterViewVisible(false);
    } else {
        // Page 3 came back empty, so the number returns to 2 and the next pull asks for 3 again.
        --m_currentPageNum;
        setTableFooterViewVisible(true);
        setHaveMoreVideos();
    }
    adjustTableViewContentInsetAfterGotVideosWithAnimation(true);
    errNotice();
}

void BaseControl::errNotice()
{
    if (m_videoAlbums.isEmpty())
        noVideoAlertShow(true);
    else if (m_bEnterView)
        createNetworkErrTipView();
}

void BaseControl::loadFailed()
{
    // With albums shown, a later page failed: the list stays and the page
    // is offered again. With none, the offline tip and its retry stand in
    // for the list, whatever count came before: a list whose first page
    // failed would otherwise go on showing its wait view for ever.
    if (m_videoTotalCount != 0 && !m_videoAlbums.isEmpty()) {
        // The unknown total passes this test too. A failed page 3 sets the number back to 2, and
        // the footer returns to its drag text, so the same pull asks for page 3 once more.
        if (getPageTotalCount() >= m_currentPageNum) {
            if (m_currentPageNum > 1)
                --m_currentPageNum;
            updatePageInfoLabel();
            setHaveMoreVideos();
        }
        if (m_bEnterView)
            createNetworkErrTipView();
        adjustTableViewContentInsetAfterGotVideosWithAnimation(true);
        return;
    }
    if (m_bEnterView) {
        const platform::GuardRef guard = this->guard().ref();
        // Waits a moment so that the reload below can bring in the loading row, which loadingHost
        // prefers as the place for the tip. The conditions are tested again when the block runs,
        // as a new load may have begun by then.
        platform::performAfterDelay(this, 0.1, [this, guard] {
            // Not over a load started meanwhile (a retry, a new choice).
            if (guard && m_videoListRequestId == 0 && m_videoAlbums.isEmpty())
                createOfflineTipView();
        });
        showWaitView(false);
    }
    m_videoAlbums.clear();
    updateTableView();
    setTableHeaderAndFooterHidden();
}

void BaseControl::cancelLoadingVideos()
{
    if (m_videoListRequestId != 0) {
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_videoListRequestId);
        m_videoListRequestId = 0;
        // The list shows what it had; a page being loaded is given back.
        _updateTableView();
        // A page that was still loading is given back, so that coming back and pulling again asks
        // for the same page. setHaveMoreVideos also takes the spinner out of the footer and
        // restores its drag text.
        if (m_currentPageNum >= 2) {
            setHaveMoreVideos();
            if (getPageTotalCount() >= m_currentPageNum)
                --m_currentPageNum;
        }
    }
    if (m_topicSuggestionVideoListRequestId != 0) {
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_topicSuggestionVideoListRequestId);
        // The zero also lets shouldReloadChannelSuggestionsView answer true again, since it
        // refuses while a suggestion request is out.
        m_topicSuggestionVideoListRequestId = 0;
    }
}

void BaseControl::setHaveMoreVideos()
{
    m_bHasMoreVideos = true;
    // The footer's title is the state of paging: drag text, then release text once pulled far
    // enough, then loading text. scrollViewDidScroll and getNextPageVideo compare titles, so a
    // wording shown to the user must be the very constant they test for.
    setTableFooterViewTitle(text(kFooterDragText));
    updatePageInfoLabel();
}

// Ends paging by giving the footer a title that is neither the drag nor the release text, so no
// pull can load again. A list that ended on page 1 hides the footer; later ones show the last-page
// text. After a failed or empty answer the footer is hidden and the matching notice shown instead.
void BaseControl::setHaveNoMoreVideos()
{
    m_bHasMoreVideos = false;
    if (!m_footer || m_tableView->tableFooterView() != m_footer)
        return;
    if (m_videoRequestRes != 0) {
        setTableHeaderAndFooterHidden();
        if (m_bEnterView)
            showNoVideoAlert();
    } else {
        if (m_currentPageNum >= 2) {
            removeTableFooterIndicatorView();
            m_footer->setTitle(text(kFooterLastPageText));
        } else {
            m_footer->setTitle(QString());
            m_footer->setHidden(true);
        }
        updatePageInfoLabel();
    }
    if (m_arrow)
        m_arrow->setHidden(true);
}

void BaseControl::updatePageInfoLabel()
{
    if (m_videoTotalCount != 0 && m_sortGrpView)
        m_sortGrpView->setCategorySortViewLabelString(QStringLiteral(""));
}

void BaseControl::startLoadVideoList()
{
    setTableHeaderAndFooterHidden();
    // With both flags set the user's choices are kept; otherwise the filter and head indexes
    // return to the channel's defaults before the request reads them.
    if (!(m_bViewCleared && m_bEnterVideoPlayerView)) {
        if (m_sortGrpView) {
            initIndexArray(m_categoryFilterArray);
            initHeadIndexArray();
            m_sortGrpView->setCategoryIndexes(m_indexArray);
            if (m_sortHeadGrpView) {
                m_sortHeadGrpView->setCategoryIndexes(m_headIndexArray);
                m_sortHeadGrpView->resetRecomCategoryView();
            }
            m_sortGrpView->swipeUpGesture();
        } else if (m_sortHeadGrpView) {
            initHeadIndexArray();
            m_sortHeadGrpView->setCategoryIndexes(m_headIndexArray);
        }
    }
    if (m_sortGrpView)
        m_sortGrpView->setCategorySortViewLabelString(QString());
    // The order of these three steps counts: prepareForLoad restores page 1 and the default order,
    // the held place is then compared with the choices as they now stand, and loadVideos sizes its
    // request by the place if it is still there.
    prepareForLoad();
    forgetPlaceUnderOtherChoices();
    loadVideos();
    if (shouldReloadChannelSuggestionsView())
        loadTopicSuggestionVideos();
}

// Without albums an earlier place is left as it was. When the page is left for another channel the
// place is taken and the list emptied; a later viewWillUnload therefore does not overwrite it with
// an empty list's offset.
void BaseControl::holdListPlace()
{
    if (m_videoAlbums.isEmpty() || !m_tableView)
        return;
    m_heldPlace = ListPlace{m_tableView->contentOffset().y, std::max(1u, m_currentPageNum), m_indexArray,
                            m_headIndexArray, m_nOrderType};
}

void BaseControl::forgetPlaceUnderOtherChoices()
{
    // A list loaded again starts under the channel's own filters and order;
    // a place the user left under other choices belongs to another list, and
    // this one starts at its top.
    if (m_heldPlace
        && (m_heldPlace->indexes != m_indexArray || m_heldPlace->headIndexes != m_headIndexArray
            || m_heldPlace->orderType != m_nOrderType))
        m_heldPlace.reset();
}

void BaseControl::takeHeldPages(const ListPlace& place, unsigned received)
{
    // The pages asked for at once count as loaded, so that paging goes on after them.
    const unsigned perPage = std::max(1u, m_nVideoCountPerPage);
    m_videoAlbums.clear();
    // Rounds the received albums up to whole pages, within 1 and the pages held. At 20 a page with
    // 3 pages held, 45 albums count as 3 pages and 25 as 2, so the next pull asks for page 4 or
    // page 3.
    m_currentPageNum = std::max(1u, std::min(place.pages, (received + perPage - 1) / perPage));
}

void BaseControl::returnToListPlace(const ListPlace& place)
{
    if (!m_tableView)
        return;
    // The content height must be that of the new rows before the range is worked out. With 2000
    // points of content, a bottom inset of 65 and a table 700 high the lowest offset is 1365, so a
    // held 1500 becomes 1365. The outer max keeps the range valid when the list is shorter than
    // the table.
    m_tableView->layoutIfNeeded();
    const double top = -m_tableView->contentInset().top;
    const double bottom = std::max(top, m_tableView->contentSize().height + m_tableView->contentInset().bottom
                                            - m_tableView->bounds().height());
    m_tableView->setContentOffset(Point(m_tableView->contentOffset().x, std::clamp(place.offsetY, top, bottom)));
}

void BaseControl::prepareForLoad()
{
    m_currentPageNum = 1;
    m_videoTotalCount = 0xFFFFFFFFu;
    initOrderType();
}

// Used after the user picked a filter or order. Unlike prepareForLoad it leaves the order type
// alone, which has just been chosen, and it drops the held place, which belongs to the former
// list.
void BaseControl::resetControlInfo()
{
    m_heldPlace.reset();
    m_currentPageNum = 1;
    m_videoTotalCount = 0xFFFFFFFFu;
    m_bHasMoreVideos = false;
}

void BaseControl::getNextPageVideo()
{
    // Goes on only from the release text. The title is changed to the loading text below, so a
    // second release during the load stops here and cannot skip a page.
    if (!m_footer || m_tableView->tableFooterView() != m_footer || m_footer->titleForState(ControlStateNormal) != text(kFooterReleaseText))
        return;
    // Raised before loadVideos, which puts the number into the request. The failure, empty and
    // cancel paths lower it again.
    ++m_currentPageNum;
    m_footer->setHidden(false);
    m_footer->setTitle(text(kFooterLoadingFormat).arg(m_currentPageNum));
    if (m_arrow)
        m_arrow->setHidden(true);
    addLoadingIndicator();
    clearCacheMemory();
    updatePageInfoLabel();
    loadVideos();
    LogCenterChannelExtend::loggingChannelLoadMoreVideosWithChannelID(channelID(), int(m_currentPageNum));
}

// A tile without an album, or an album without its info, is logged with 0 for both IDs.
void BaseControl::loggingVideoViewTouch(View* tile)
{
    const VideoAlbumPtr album = albumOfTappedTile(tile);
    const auto info = album ? album->albumInfo : nullptr;
    LogCenterChannelExtend::loggingChannelVideoSelectionWithChannelID(
        channelID(), QStringLiteral("1"), QString::number(info ? info->aid : 0), QString::number(info ? info->vid : 0));
}

// ------------------------------------------------------------ paging trigger

void BaseControl::scrollViewDidScroll(ScrollView* scrollView)
{
    if (scrollView != m_tableView)
        return;
    // Limits how far the list can be pulled down, a little less while it is empty. The comparison
    // is strict, so an offset set to the limit itself passes if the change leads back into this
    // method.
    const double limit = m_videoAlbums.isEmpty() ? -140 : -160;
    if (scrollView->contentOffset().y < limit) {
        scrollView->setContentOffset(Point(0, limit));
        return;
    }
    if (!m_footer || m_tableView->tableFooterView() != m_footer)
        return;
    const double reach = scrollView->contentOffset().y + scrollView->bounds().height();
    const double end = scrollView->contentSize().height + kPullDistance;
    const QString title = m_footer->titleForState(ControlStateNormal);
    // Moves between drag and release text as the pull crosses the threshold in either direction.
    // The loading text, the last-page text and an empty title match neither branch, so they stay
    // whatever the scrolling does.
    if (title == text(kFooterDragText) && reach > end) {
        m_footer->setTitleColor(kTextColour);
        m_footer->setTitle(text(kFooterReleaseText));
        turnArrow(true);
    } else if (title == text(kFooterReleaseText) && reach < end) {
        turnArrow(false);
        m_footer->setTitle(text(kFooterDragText));
    }
    if (m_refreshHeaderView)
        m_refreshHeaderView->refreshScrollViewDidScroll(scrollView);
}

void BaseControl::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    if (scrollView != m_tableView || !m_bHasMoreVideos)
        return;
    const double y = scrollView->contentOffset().y;
    // A short list passes the second test even at rest: 100 points of content in a table 700 high
    // give 700 > 180. Requiring an offset above 0 makes sure that the user really pulled.
    if (y > 0 && y + scrollView->bounds().height() > scrollView->contentSize().height + kPullDistance) {
        if (!m_footer || m_footer->isHidden())
            return;
        getNextPageVideo();
        turnArrow(false);
        // The block holds a QPointer and not the page, so a table deleted before it runs is simply
        // skipped.
        QPointer<TableView> table = m_tableView;
        View::animate(0.2, [table] {
            if (table)
                table->setContentInset(EdgeInsets{0, 0, 65, 0});
        });
        return;
    }
    if (m_refreshHeaderView)
        m_refreshHeaderView->refreshScrollViewDidEndDragging(scrollView);
}

void BaseControl::turnArrow(bool turned)
{
    m_arrowTurned = turned;
    if (!m_arrow)
        return;
    // Half a turn in 0.2 s towards "release"; back at once.
    if (turned) {
        QPointer<ImageView> arrow = m_arrow;
        View::animate(0.2, [arrow] {
            if (arrow)
                arrow->setTransform(Transform().rotate(180));
        });
    } else {
        // The former setting is put back instead of switching animations on, so a caller that had
        // turned them off keeps them off.
        const bool enabled = View::areAnimationsEnabled();
        View::setAnimationsEnabled(false);
        m_arrow->setTransform(Transform());
        View::setAnimationsEnabled(enabled);
    }
}

// ------------------------------------------------------------ filters

void BaseControl::loadCategoriesData()
{
    m_categoryFilterArray = channelItem() ? channelItem()->filterItems : ChannelFilterList();
    const auto rows = getVideoChannelCategoryName();
    // Returns before m_bNeedCategoryData is lowered, so refreshChannelFiltersWhenMissing may still
    // ask for the filters of a channel that has none yet.
    if (m_categoryFilterArray.isEmpty() || rows.empty())
        return;
    // The indexes come first because createCategoryView hands them to the new panel.
    initIndexArray(m_categoryFilterArray);
    initOrderType();
    if (!m_sortGrpView)
        createCategoryView(rows);
    m_bNeedCategoryData = false;
}

std::vector<QStringList> BaseControl::getVideoChannelCategoryName() const
{
    std::vector<QStringList> rows;
    for (const ChannelFilterItemPtr& f : m_categoryFilterArray) {
        if (!f)
            continue;
        QStringList names = f->subFilterNames;
        // The first choice of a row carries the filter's name after its own, so that the row tells
        // what it filters: with the name Area, the choices All and Europe become AllArea and
        // Europe. The change is made on a copy, and the channel's own names stay as they were.
        if (!names.isEmpty())
            names[0] = names[0] + f->filterName;
        rows.push_back(names);
    }
    return rows;
}

QStringList BaseControl::getRootFilterCategory() const
{
    const auto channel = channelItem();
    return channel && channel->sortFilterItem ? channel->sortFilterItem->subFilterNames : QStringList();
}

// Does nothing while a panel exists, so a caller that wants new rows must delete the old one
// first. The panel is 56 points high a row, 168 for three, and is not put into a view here:
// viewForHeaderInSection does that, and until then the page owns it.
void BaseControl::createCategoryView(const std::vector<QStringList>& rows)
{
    if (m_sortGrpView || rows.empty())
        return;
    auto* panel = new categorySortGrpView(Rect(0, 55, view()->bounds().width(), double(rows.size()) * 56));
    panel->setCategorySortGrpTitles(rows);
    panel->setCategoryIndexes(m_indexArray);
    panel->setSortGrpViewDelegate(this);
    panel->setTag(kBodyPanelTag);
    m_sortGrpView = panel;
}

QStringList BaseControl::getRecomFilterTitles() const
{
    static constexpr double kRowWidth = 633;
    QStringList titles;
    double width = 4;
    const QFont font = categorySortView::getFont();
    for (const ChannelFilterItemPtr& f : m_recomFilterArray) {
        const QString name = f ? f->subFilterNames.value(0) : QString();
        // Adds up what the row needs until it is full. With titles 60 points wide the sum runs
        // 104, 204, up to 604 for the sixth, and the seventh would make 704, past 633, so six are
        // kept. Stopping at the first that does not fit, and keeping an empty title for a null
        // filter, leaves position i in step with m_recomFilterArray.
        width += categorySortView::getProperStringSize(name, font).width + 40;
        if (width >= kRowWidth)
            break;
        titles << name;
    }
    return titles;
}

void BaseControl::setupSortHeadGrpView()
{
    if (m_sortHeadGrpView)
        m_sortHeadGrpView->removeAndDelete();
    // The filter header is built again around the new panel.
    if (m_filtersView) {
        // The body panel is taken out first, because the filter header is deleted with what it
        // holds and this method keeps the body panel.
        if (m_sortGrpView && m_sortGrpView->superview() == m_filtersView)
            m_sortGrpView->removeFromSuperview();
        m_filtersView->removeAndDelete();
    }
    const auto channel = channelItem();
    m_recomFilterArray = channel ? channel->recomFilterItems : ChannelFilterList();
    // Needs the recommended filters assigned on the line before: whether a second index is added
    // depends on the titles that fit.
    initHeadIndexArray();
    const QStringList orderNames = getRootFilterCategory();
    const QStringList recomTitles = getRecomFilterTitles();
    // Cut before the early return below, so that in a channel without head rows the body panel is
    // not left pointing at the head panel just deleted.
    if (m_sortGrpView)
        m_sortGrpView->setHeadSortGrpView(nullptr);
    if (orderNames.isEmpty() && recomTitles.isEmpty())
        return;
    // The recommended row is the panel's second row; a channel without order
    // names keeps an empty first row so that its titles still pick filters
    // instead of being taken for orders.
    std::vector<QStringList> rows{orderNames};
    if (!recomTitles.isEmpty())
        rows.push_back(recomTitles);
    auto* head = new categorySortGrpView(Rect(0, 0, view()->bounds().width(), 55));
    head->setViewType(0);
    head->setCategorySortGrpTitles(rows);
    head->setCategoryIndexes(m_headIndexArray);
    head->setSortGrpViewDelegate(this);
    head->setBodySortGrpView(m_sortGrpView);
    if (m_sortGrpView && !m_recomFilterArray.isEmpty())
        m_sortGrpView->setHeadSortGrpView(head);
    head->setTag(kHeadPanelTag);
    m_sortHeadGrpView = head;
}

// A null filter still gets an entry of 0, so that index i goes on belonging to filter i, which
// configRequestItem relies on.
void BaseControl::initIndexArray(const ChannelFilterList& filters)
{
    m_indexArray.clear();
    for (const ChannelFilterItemPtr& f : filters)
        m_indexArray.push_back(f ? f->defaultIndex : 0);
}

void BaseControl::initHeadIndexArray()
{
    // One entry for each row the head panel has: the order row, then the
    // recommended row when any recommended title fits.
    m_headIndexArray.clear();
    const auto channel = channelItem();
    m_headIndexArray.push_back(channel && channel->sortFilterItem ? channel->sortFilterItem->defaultIndex : 0);
    if (!getRecomFilterTitles().isEmpty())
        m_headIndexArray.push_back(0);
}

void BaseControl::setIndexArray(int row, int index)
{
    // A row the array does not have is ignored, so the array keeps the length initIndexArray gave
    // it.
    if (row >= 0 && size_t(row) < m_indexArray.size())
        m_indexArray[size_t(row)] = index;
}

void BaseControl::setHeadIndexArray(int row, int index)
{
    if (row >= 0 && size_t(row) < m_headIndexArray.size())
        m_headIndexArray[size_t(row)] = index;
}

// Sets the body rows back to their first choice, not to the channel's default indexes as
// initIndexArray does. The head panel's indexes are left alone.
void BaseControl::autoResetIndexArray()
{
    std::fill(m_indexArray.begin(), m_indexArray.end(), 0);
}

// Takes the order from the channel's default index, or from the first value when that index is out
// of range. A channel without order values leaves m_nOrderType as it was, which is 1 after
// viewDidLoad.
void BaseControl::initOrderType()
{
    const auto channel = channelItem();
    if (!channel || !channel->sortFilterItem || channel->sortFilterItem->subFilterValues.isEmpty())
        return;
    const auto& values = channel->sortFilterItem->subFilterValues;
    int index = channel->sortFilterItem->defaultIndex;
    if (index < 0 || index >= values.size())
        index = 0;
    m_nOrderType = values.at(index).toUInt();
}

void BaseControl::setVideoOrderType(int index)
{
    const auto channel = channelItem();
    if (!channel || !channel->sortFilterItem)
        return;
    const auto& values = channel->sortFilterItem->subFilterValues;
    if (index >= 0 && index < values.size())
        m_nOrderType = values.at(index).toUInt();
}

void BaseControl::categorySortGrpViewSelected(categorySortGrpView* panel, int row, int index, int oldFocusIndex,
                                              bool updateIndexArray)
{
    if (!panel)
        return;
    // A second tap on the current choice is ignored unless the last load ended in result 2 or 4,
    // when it serves as a retry. A call with updateIndexArray set goes on in any case.
    if (!updateIndexArray && index == oldFocusIndex && m_videoRequestRes != 2 && m_videoRequestRes != 4)
        return;
    // A head panel of view type 3 (the rank bar) has the sort filter in its
    // first row and the channel's filters after it.
    const bool rankBar = panel->viewType() == 3;
    auto logFilter = [this, rankBar](int filterRow, int valueIndex) {
        ChannelFilterItemPtr filter;
        if (rankBar && filterRow == 0) {
            filter = channelItem() ? channelItem()->sortFilterItem : nullptr;
        } else {
            // Shifts the rank bar's rows past its sort row: row 2 of the bar is entry 1 of the
            // channel's filters. In the other panels row and entry are the same.
            const int i = rankBar ? filterRow - 1 : filterRow;
            filter = i >= 0 && i < m_categoryFilterArray.size() ? m_categoryFilterArray.at(i) : nullptr;
        }
        const QVariant group = filter ? QVariant(filter->filterValue) : QVariant();
        const QVariant value = filter && valueIndex >= 0 && valueIndex < filter->subFilterValues.size()
            ? QVariant(filter->subFilterValues.at(valueIndex))
            : QVariant();
        LogCenterChannelExtend::loggingChannelCategorySelectionWithChannelID(channelID(), group, value);
    };
    if (updateIndexArray)
        autoResetIndexArray();
    // Tells a filter choice from an order choice. View type 0 and row 0 of type 3 choose an order;
    // the other rows choose a filter. With updateIndexArray set the choice counts as a filter
    // whatever the panel, and the body rows have just been put back to 0.
    if (updateIndexArray || (panel->viewType() != 0 && !(panel->viewType() == 3 && row == 0))) {
        if (panel->viewType() == 3)
            setHeadIndexArray(row, index);
        else
            setIndexArray(row, index);
        logFilter(row, index);
    } else if (panel->viewType() == 3) {
        logFilter(0, index);
        setVideoOrderType(index);
    } else {
        // The three log calls go by position alone, while the order actually requested is the
        // value the channel lists at that index.
        if (index == 0)
            LogCenterChannelExtend::loggingChannelSelectNewVideosWithChannelID(channelID());
        else if (index == 1)
            LogCenterChannelExtend::loggingChannelSelectHotVideosWithChannelID(channelID());
        else if (index == 2)
            LogCenterChannelExtend::loggingChannelSelectGoodVideosWithChannelID(channelID());
        setVideoOrderType(index);
    }
    // clearData brings the loading row and its height, which the next step needs to find the
    // list's start. resetControlInfo comes before loadVideos, because page number and held place
    // go into the request.
    clearData();
    bringListStartToTheFilters();
    resetControlInfo();
    loadVideos();
}

void BaseControl::bringListStartToTheFilters()
{
    if (!m_tableView)
        return;
    // Scrolled past the list's start, the filter header stays pinned at the
    // top over the rows; the new list's first row (a short result's only
    // one) would start under it. The list comes back to its start, the
    // filters above it as laid out and the strip above them still scrolled
    // away; a list resting above its start keeps its place.
    const double start = m_tableView->rectForSection(listSection()).y() - m_tableView->contentInset().top;
    if (m_tableView->contentOffset().y > start)
        m_tableView->setContentOffset(Point(m_tableView->contentOffset().x, start));
}

void BaseControl::onLoadCategoriesDataFinish(const ChannelItem* channel)
{
    // The lines below use channelItem() without a check, so they rely on takeChannelNews having
    // answered true for a channel this page has.
    if (!takeChannelNews(channel))
        return;
    m_categoryFilterArray = channelItem()->filterItems;
    const auto rows = getVideoChannelCategoryName();
    if (!rows.empty()) {
        initIndexArray(m_categoryFilterArray);
        initOrderType();
        // createCategoryView keeps an existing panel, so the old one has to go before rows can be
        // built from the new filters. Panel and header go together, and setupSortHeadGrpView then
        // makes a head panel linked to the new body panel.
        if (m_sortGrpView)
            m_sortGrpView->removeAndDelete();
        if (m_filtersView)
            m_filtersView->removeAndDelete();
        createCategoryView(rows);
        m_bNeedCategoryData = false;
        setupSortHeadGrpView();
        // The indexes are back at the defaults of the new filters, so the list is asked for again
        // to match them.
        loadVideos();
    } else if (!m_sortGrpView) {
        loadFailed();
        setTableHeaderAndFooterHidden();
    }
}

// ------------------------------------------------------------ views

void BaseControl::addBackgroundImageView()
{
    auto* bg = new ImageView(view()->bounds());
    const Image image = Image::named("Bg.png");
    if (!image.isNull())
        bg->setImage(image);
    else
        bg->setBackgroundColor(QColor(238, 239, 241));
    bg->setAutoresizingMask(AutoresizingFlexibleWidth | AutoresizingFlexibleHeight);
    view()->insertSubview(bg, 0);
}

void BaseControl::configTableView()
{
    m_tableView->setBackgroundColor(Qt::transparent);
    m_tableView->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    m_tableView->setDataSource(this, this);
    m_tableView->setDelegate(this, this);
    // The table moves down and gives up the same height, so its bottom edge stays. With a header
    // bar 50 high both change by 47: the first 3 points lie under the bar, which is brought to the
    // front to cover them.
    const double top = headerBar() ? headerBar()->frame().height() - 3 : -3;
    Rect f = m_tableView->frame();
    m_tableView->setFrame(Rect(f.x(), f.y() + top, f.width(), f.height() - top));
    if (headerBar())
        view()->bringSubviewToFront(headerBar());
}

void BaseControl::addRefreshHeaderView()
{
    if (m_refreshHeaderView || !m_tableView)
        return;
    // Placed above the content, so it shows when the list is pulled down. The width falls back to
    // the table's own while the content has none yet, and touches pass through it to the table.
    auto* header = new RefreshTableHeaderView(Rect(0, -40, m_tableView->contentSize().width > 0 ? m_tableView->contentSize().width : m_tableView->bounds().width(), 50), 0);
    header->setBackgroundColor(Qt::transparent);
    // Set before refreshLastUpdatedDate, so that the header can ask this page for the date.
    header->setDelegate(this);
    header->setUserInteractionEnabled(false);
    m_tableView->addSubview(header);
    m_refreshHeaderView = header;
    header->refreshLastUpdatedDate();
}

void BaseControl::addBottomMaskView()
{
    auto* mask = new ImageView(Rect(0, 680, 1024, 28));
    mask->setImage(Image::named("bottom-Mask.png"));
    mask->setTag(kBottomMaskTag);
    mask->setUserInteractionEnabled(false);
    view()->addSubview(mask);
}

void BaseControl::addHeadTableView()
{
    // The logo stands above the list's content, seen when the list is
    // pulled down.
    const Image logo = Image::named("Default-Logo.png");
    const Size size = logo.size();
    auto* logoView = new ImageView(Rect(0, 0, size.width, size.height));
    logoView->setImage(logo);
    logoView->setUserInteractionEnabled(false);
    // The centre is set just to work out x; the next line keeps it and sets y. In a table 1024
    // wide a logo of 200 x 60 gets x 412 and stands from -90 to -30, clear of the first row.
    logoView->setCenter(Point(m_tableView->bounds().width() / 2, 0));
    logoView->setFrame(Rect(logoView->frame().x(), -30 - size.height, size.width, size.height));
    m_tableView->addSubview(logoView);
}

void BaseControl::viewWillUnload()
{
    VideoPlayBaseController::viewWillUnload();
    // Has to run here, while the table still has its offset and the albums are still loaded;
    // viewDidUnload empties the list.
    holdListPlace();
    // The suggestion strip lives as long as the page, not as its table.
    if (m_suggestionsView)
        m_suggestionsView->removeFromSuperview();
}

void BaseControl::addFooterTableView()
{
    // A table that already has a footer keeps it. m_footer is then not the table's footer, and the
    // methods that page or hide compare the two before they act.
    if (m_tableView->tableFooterView())
        return;
    auto* button = new Button(Rect(0, 0, m_tableView->bounds().width(), 52));
    button->setBackgroundColor(Qt::transparent);
    button->setTitleColor(kTextColour);
    button->setTitle(text(kFooterDragText));
    // The pull-to-refresh header's arrow, left of the title.
    const Image picture = RefreshTableHeaderView::arrowImage();
    const Size a = picture.isNull() ? Size(20, 30) : picture.size();
    auto* arrow = new ImageView(Rect(0, 0, a.width, a.height));
    arrow->setImage(picture);
    arrow->setContentMode(ContentMode::ScaleAspectFit);
    arrow->setUserInteractionEnabled(false);
    const Rect b = button->bounds();
    const double titleWidth = getStringWidth(button->titleForState(ControlStateNormal), button->titleLabel()->font());
    // Measured from the centred title, so the title must be set before this. With a button 1024
    // wide, a title of 100 and an arrow of 20, x is 462 - 20 - 10 = 432.
    arrow->setFrame(Rect(std::trunc((b.width() - titleWidth) / 2 - a.width - 10), (b.height() - a.height) / 2, a.width, a.height));
    button->addSubview(arrow);
    m_arrow = arrow;
    m_footer = button;
    m_tableView->setTableFooterView(button);
    button->setHidden(true);
}

void BaseControl::setTableHeaderAndFooterHidden()
{
    if (m_tableView && m_tableView->tableHeaderView())
        m_tableView->tableHeaderView()->setHidden(true);
    setTableFooterViewVisible(false);
}

void BaseControl::setTableFooterViewVisible(bool visible)
{
    if (!m_footer || !m_tableView || m_tableView->tableFooterView() != m_footer)
        return;
    m_footer->setHidden(!visible);
    if (m_arrow)
        m_arrow->setHidden(!visible);
    // Clearing the title also disarms paging, as an empty title matches neither drag nor release
    // text. Showing the footer does not bring the title back: setHaveMoreVideos has to do that.
    if (!visible)
        m_footer->setTitle(QString());
}

void BaseControl::setTableFooterViewTitle(const QString& title)
{
    if (!m_footer)
        return;
    removeTableFooterIndicatorView();
    m_footer->setHidden(false);
    m_footer->setTitleColor(kTextColour);
    m_footer->setTitle(title);
    if (m_arrow)
        m_arrow->setHidden(false);
}

void BaseControl::addLoadingIndicator()
{
    if (!m_footer)
        return;
    auto* spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::Gray);
    // The arrow is hidden by now but keeps its frame, so the spinner takes its place beside the
    // title.
    const Rect a = m_arrow ? m_arrow->frame() : Rect();
    spinner->setFrame(Rect(a.x(), a.y() + 5, 25, 25));
    spinner->setTag(kFooterSpinnerTag);
    spinner->startAnimating();
    m_footer->addSubview(spinner);
}

void BaseControl::removeTableFooterIndicatorView()
{
    if (!m_footer)
        return;
    if (View* spinner = m_footer->viewWithTag(kFooterSpinnerTag))
        spinner->removeAndDelete();
}

void BaseControl::createWaitDataView()
{
    const Rect t = m_tableView->bounds();
    auto* container = new View(Rect(0, 0, t.width(), t.height()));
    container->setBackgroundColor(Qt::transparent);
    container->setUserInteractionEnabled(false);
    auto* spinner = new ActivityIndicatorView(ActivityIndicatorViewStyle::Gray);
    spinner->setFrame(Rect(0, 0, 30, 30));
    spinner->setCenter(Point(t.width() / 2 - 30, t.height() / 2));
    spinner->startAnimating();
    // Starts 45 points right of the spinner's left edge, which leaves a gap of 15 after its width
    // of 30. In a table of 1024 x 700 the spinner stands at 467, 335 and the label at 512, 330.
    auto* label = new Label(Rect(std::trunc(spinner->frame().x()) + 45, std::trunc(spinner->frame().y()) - 5, 150, 40));
    label->setText(QStringLiteral("正在载入..."));
    label->setTextColor(kTextColour);
    label->setBackgroundColor(Qt::transparent);
    container->addSubview(spinner);
    container->addSubview(label);
    // Not added to a view yet: the page owns it until showWaitView puts it into the loading row or
    // the page.
    m_waitDataView = container;
    m_waitDataActivity = spinner;
    m_waitLabel = label;
}

// Gives the loading row its height, and the wait view and the label are centred by it as well. For
// a table 700 high the base is 600; an open body panel ending at 220 leaves 380, and folded, with
// the head panel ending at 53, the result is 600 - 53 + 50 = 597.
int BaseControl::getLoadingViewHeight() const
{
    int height = m_tableView ? int(m_tableView->bounds().height()) - 100 : int(const_cast<BaseControl*>(this)->view()->bounds().height()) - 155;
    if (m_sortGrpView && m_sortGrpView->bAscend())
        height -= int(m_sortGrpView->frame().y() + m_sortGrpView->frame().height());
    else if (m_sortHeadGrpView)
        height = height - int(m_sortHeadGrpView->frame().y() + m_sortHeadGrpView->frame().height()) + 50;
    return height;
}

void BaseControl::showWaitView(bool show)
{
    if (!m_waitDataView)
        return;
    if (!show) {
        m_waitDataView->setHidden(true);
        // Out of its host the view is the page's own again, so a loading row that goes away does
        // not take it along, and releasePageOwnedViews deletes it at once.
        m_waitDataView->removeFromSuperview();
        if (m_waitDataActivity)
            m_waitDataActivity->stopAnimating();
        return;
    }
    const double width = m_tableView ? m_tableView->bounds().width() : view()->bounds().width();
    m_waitDataView->setCenter(Point(std::trunc(width / 2) + m_waitViewOffset.width,
                                    getLoadingViewHeight() / 2 - 10 + m_waitViewOffset.height));
    m_waitDataView->setHidden(false);
    if (m_waitLabel)
        m_waitLabel->setHidden(false);
    View* host = loadingHost();
    // The host can change between the page and a loading row, so the view is moved when it sits in
    // the wrong one. The no-video label is then taken away, since the two stand in the same place.
    if (m_waitDataView->superview() != host)
        host->addSubview(m_waitDataView);
    if (m_waitDataActivity) {
        m_waitDataActivity->startAnimating();
        m_waitDataActivity->setHidden(false);
    }
    noVideoAlertShow(false);
}

void BaseControl::noVideoAlertShow(bool show)
{
    View* label = view()->viewWithTag(kNoVideoLabelTag);
    // The loading row may be out of the page's view tree when the table is not using it, so the
    // label is looked for there as well; otherwise a second one could be made.
    if (!label && m_loadingCell)
        label = m_loadingCell->viewWithTag(kNoVideoLabelTag);
    if (!show) {
        if (label)
            label->removeAndDelete();
        return;
    }
    if (!label) {
        auto* remind = new CustomRemindView(noVideoText(), 20);
        remind->setTag(kNoVideoLabelTag);
        label = remind;
    }
    label->setCenter(Point(512, getLoadingViewHeight() / 2));
    if (View* host = loadingHost(); host != view()) {
        if (label->superview() != host)
            host->addSubview(label);
    } else {
        view()->addSubview(label);
    }
}

QString BaseControl::noVideoText() const
{
    // A list narrowed by a filter choice (any but a row's first, its 全部)
    // is empty for the choice, not for want of videos in the channel.
    const bool filtered = std::any_of(m_indexArray.begin(), m_indexArray.end(), [](int index) { return index > 0; });
    return platform::localizedString(filtered ? QStringLiteral("HaveNoFilteredVideo") : QStringLiteral("HaveNoVideo"),
                                     QString());
}

// Result 2 brings the network alert and result 1 the no-video label; result 4 shows nothing here.
void BaseControl::showNoVideoAlert()
{
    if (m_videoRequestRes == 2) {
        noVideoAlertShow(false);
        cannotGetVideoInfoAlert();
    } else if (m_videoRequestRes == 1) {
        noVideoAlertShow(true);
    }
}

void BaseControl::cannotGetVideoInfoAlert()
{
    auto* alert = new M9AlertView(QStringLiteral("提示"), QStringLiteral("由于网络原因,暂时无法获取数据"));
    alert->addCancelButtonWithTitle(QStringLiteral("好的"));
    alert->show();
    if (m_waitLabel)
        m_waitLabel->setHidden(true);
    if (m_waitDataActivity)
        m_waitDataActivity->stopAnimating();
}

void BaseControl::createOfflineTipView()
{
    if (m_offlineTipView)
        return;
    auto* tip = new CustomNetWorkErrTipView(Rect(0, 0, kOfflineTipWidth, kOfflineTipHeight), 0, QString());
    tip->setDelegate(this);
    m_offlineTipView = tip;
    // The tip is stored and put into its host before it is placed, because placeOfflineTipView
    // reads the field and judges by the superview whether to measure the loading row or the whole
    // page.
    loadingHost()->addSubview(tip);
    placeOfflineTipView();
}

void BaseControl::placeOfflineTipView()
{
    if (!m_offlineTipView)
        return;
    // In the part of the loading row the page leaves in sight, below the
    // filters (open or folded) and the strip of suggestions above them, and
    // above the list's bottom edge, where the tab bar begins: as tall as
    // that part lets it be, never taller, so that the whole tip and every
    // point of its buttons show inside the row, which alone takes their taps.
    const bool inRow = m_offlineTipView->superview() != view();
    Span shown = inRow ? shownPartOfLoadingRow() : Span{0, view()->bounds().height()};
    // Too little room for even the compact tip: the list is scrolled so that the loading row
    // rises, and the part in sight is measured again because the offset has changed.
    if (inRow && shown.height() < CustomNetWorkErrTipView::kOfflineTipCompactHeight && bringLoadingRowUp())
        shown = shownPartOfLoadingRow();
    const double room = shown.height();
    const double width = m_tableView ? std::trunc(m_tableView->bounds().width()) : view()->bounds().width();
    // With 600 points of room the tip has its full 420, its middle at 340, and runs from 130 to
    // 550. With 500 the middle is held at 290, so that the tip ends exactly at the lower edge.
    const double height = std::clamp(room, CustomNetWorkErrTipView::kOfflineTipCompactHeight, kOfflineTipHeight);
    // Somewhat below the middle of the room where there is room for it.
    const double middle = shown.top + std::min(std::trunc(room / 2) + 40, room - height / 2);
    m_offlineTipView->setFrame(Rect(std::trunc(width / 2 - kOfflineTipWidth / 2), std::trunc(middle - height / 2),
                                    kOfflineTipWidth, height));
}

BaseControl::Span BaseControl::shownPartOfLoadingRow()
{
    const double rowHeight = getLoadingViewHeight();
    if (!m_tableView)
        return {0, rowHeight};
    const Rect row = m_tableView->rectForRowAtIndexPath(IndexPath::forRow(0, listSection()));
    // A row the table has not laid out yet has no height; the whole row is then taken as shown.
    if (row.height() <= 0)
        return {0, rowHeight};
    // The filter header stands above the row, or is pinned over its top
    // once the list is scrolled past the header's place.
    const double viewTop = m_tableView->contentOffset().y + m_tableView->contentInset().top;
    const double headerBottom = viewTop + m_tableView->rectForHeaderInSection(listSection()).height();
    const double viewBottom = m_tableView->contentOffset().y + m_tableView->bounds().height();
    // Both edges are measured from the row's top. For a row at 282, 597 high, under a header 50
    // high in a table of 700: at offset 0 the part is 0 to 418, and at offset 300 the pinned
    // header covers the first 68, giving 68 to 597. The lower edge is clamped to at least the
    // upper one, so the height cannot be negative.
    const double top = std::clamp(headerBottom - row.y(), 0.0, row.height());
    const double bottom = std::clamp(viewBottom - row.y(), top, row.height());
    return {top, bottom};
}

bool BaseControl::bringLoadingRowUp()
{
    if (!m_tableView)
        return false;
    // The strip scrolled away, as opening the filters does: the filters at
    // the top and the loading row below them.
    const double start = m_tableView->rectForSection(listSection()).y() - m_tableView->contentInset().top;
    // A list already at or past this point stays where it is, and false tells the caller that
    // measuring again would change nothing.
    if (m_tableView->contentOffset().y >= start)
        return false;
    m_tableView->setContentOffset(Point(m_tableView->contentOffset().x, start));
    return true;
}

View* BaseControl::loadingHost()
{
    // A page that hides the list and lays out views of its own (the live
    // page) shows what stands for its content on the page itself: in the
    // hidden list's row it would show nothing.
    if (m_loadingCell && m_tableView && !m_tableView->isHidden())
        return m_loadingCell;
    return view();
}

void BaseControl::removeOfflineTipView()
{
    if (!m_offlineTipView)
        return;
    // The tip's own retry button comes here: it goes once the tap is over.
    m_offlineTipView->removeFromSuperview();
    m_offlineTipView->deleteLater();
    // Cleared at once and not when the view is deleted, so createOfflineTipView can make a new tip
    // in the meantime.
    m_offlineTipView = nullptr;
}

void BaseControl::offlineButtonClicked()
{
    // The downloads page belongs to the root tab bar, which is not this page's
    // to open; nothing to do until the application delegate exists.
}

void BaseControl::reloadFailedList()
{
    // Not asked by the user: the tip stays until the list comes, and no
    // wait view flashes while the service is still away.
    reLoadCategoriesData();
    if (shouldReloadChannelSuggestionsView())
        loadTopicSuggestionVideos();
    loadVideos();
}

void BaseControl::reTryButtonClicked()
{
    // The user's retry takes the place of the reload kept for later; otherwise both could load the
    // list.
    dropListReload();
    removeOfflineTipView();
    showWaitView(true);
    reLoadCategoriesData();
    if (shouldReloadChannelSuggestionsView()) {
        loadTopicSuggestionVideos();
        if (m_sortGrpView)
            m_sortGrpView->swipeUpGesture();
    }
    loadVideos();
}

// ------------------------------------------------------------ table

int BaseControl::getRowCount() const
{
    const int columns = getColumnCountPerRow();
    // Rounds up: 7 albums in 4 columns make (7 + 3) / 4 = 2 rows. A column count of 0 gives no
    // rows instead of a division by zero.
    return columns > 0 ? (int(m_videoAlbums.size()) + columns - 1) / columns : 0;
}

VideoAlbumList BaseControl::getVideosAtIndexPath(const IndexPath& path, int columnCount) const
{
    // With 7 albums in 4 columns, row 1 covers positions 4 up to 7 and gets 3 albums. A row past
    // the end gets an empty list.
    const int from = path.row * columnCount;
    const int to = std::min(int(m_videoAlbums.size()), (path.row + 1) * columnCount);
    if (from >= to)
        return {};
    return m_videoAlbums.mid(from, to - from);
}

int BaseControl::numberOfSectionsInTableView(TableView*)
{
    return shouldShowChannelSuggestionsView() ? 2 : 1;
}

int BaseControl::numberOfRowsInSection(TableView*, int section)
{
    if (section < listSection())
        return 1;
    // An empty list still has one row, the loading row, which hosts the wait view, the tip or the
    // no-video label.
    const int rows = getRowCount();
    return rows == 0 ? 1 : rows;
}

TableViewCell* BaseControl::cellForRowAtIndexPath(TableView* table, const IndexPath& path)
{
    if (path.section < listSection()) {
        TableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("recomCell"));
        if (!cell) {
            cell = new TableViewCell(TableViewCellStyle::Default, QStringLiteral("recomCell"));
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
            cell->setBackgroundColor(Qt::transparent);
        }
        // There is one strip for the whole life of the page, so it is moved into whichever cell
        // the table uses for this row now.
        if (m_suggestionsView && m_suggestionsView->superview() != cell->contentView())
            cell->contentView()->addSubview(m_suggestionsView);
        return cell;
    }
    if (m_videoAlbums.isEmpty() && path.row == 0) {
        TableViewCell* cell = table->dequeueReusableCellWithIdentifier(QStringLiteral("loadingCell"));
        if (!cell) {
            cell = new TableViewCell(TableViewCellStyle::Default, QStringLiteral("loadingCell"));
            cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        }
        if (cell != m_loadingCell) {
            // What the loading row shows moves to the row the table now
            // uses: the offline tip, or the wait view while it shows.
            m_loadingCell = cell;
            if (m_offlineTipView && loadingHost() == cell) {
                cell->addSubview(m_offlineTipView);
                placeOfflineTipView();
            }
            else if (m_waitDataView && !m_waitDataView->isHidden())
                showWaitView(true);
        }
        return cell;
    }
    const bool vertical = isVerticalPosterViewMode();
    // The poster layout is fixed when a cell is made, so the two directions have their own
    // identifiers and a cell of one kind is not reused for the other.
    const QString identifier = vertical ? QStringLiteral("vCustomCell") : QStringLiteral("hCustomCell");
    auto* cell = dynamic_cast<ChannelCustomCell*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new ChannelCustomCell(TableViewCellStyle::Default, identifier);
        cell->setEnterSource(QStringLiteral("1000020002"));
        cell->setParentViewController(this);
        cell->addVideoPosterView(1, getColumnCountPerRow(), vertical);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        // The page's background shows between the posters.
        cell->setBackgroundColor(Qt::transparent);
    }
    // Returned without albums: willDisplayCell fills the posters, for new and reused cells alike.
    return cell;
}

double BaseControl::heightForRowAtIndexPath(TableView*, const IndexPath& path)
{
    if (path.section < listSection())
        return kSuggestionRowHeight;
    if (m_videoAlbums.isEmpty() && path.row == 0)
        return getLoadingViewHeight();
    // shortListBottomRoom works with row heights of 195 and 232 as well, so a change here concerns
    // it too.
    if (!isVerticalPosterViewMode())
        return 195;
    return channelID() == QLatin1String("106") ? 242 : 232;
}

View* BaseControl::viewForHeaderInSection(TableView*, int section)
{
    if (section < listSection())
        return new View(Rect(0, 0, 1, 1));
    // The container is built once and kept in m_filtersView; later calls wrap the same one in a
    // fresh holder, since the table deletes the holder it was given.
    if (!m_filtersView && m_sortHeadGrpView) {
        auto* container = new View(Rect(0, 0, 1, 1));
        container->setBackgroundColor(Qt::transparent);
        container->setClipsToBounds(true);
        m_sortHeadGrpView->setFrame(Rect(0, -2, 1024, m_sortHeadGrpView->frame().height()));
        container->addSubview(m_sortHeadGrpView);
        const double headBottom = m_sortHeadGrpView->frame().y() + m_sortHeadGrpView->frame().height();
        if (m_sortGrpView) {
            Rect f = m_sortGrpView->frame();
            // The body panel starts 5 points above the head panel's lower edge and lies beneath
            // it. For a head panel 55 high placed at -2 that edge is 53, so the body starts at 48.
            // The container is cut to 53 and clips the rest until the filters open.
            m_sortGrpView->setFrame(Rect(f.x(), headBottom - 5, f.width(), f.height()));
            container->insertSubviewBelow(m_sortGrpView, m_sortHeadGrpView);
        }
        container->setFrame(Rect(0, 0, m_sortHeadGrpView->frame().width(), headBottom));
        m_filtersView = container;
    }
    return m_filtersView ? new FilterHeaderHolder(m_filtersView) : nullptr;
}

double BaseControl::heightForHeaderInSection(TableView*, int section)
{
    if (section < listSection() || !m_sortHeadGrpView)
        return 0;
    // Open filters need the body panel's height and 55 for the head: three rows give 168 + 55 =
    // 223. The table has to ask again after the panel opens or folds.
    if (m_sortGrpView && m_sortGrpView->bAscend())
        return m_sortGrpView->frame().height() + 55;
    return 50;
}

void BaseControl::willDisplayCell(TableView*, TableViewCell* cell, const IndexPath& path)
{
    if (path.section < listSection())
        return;
    // The loading cell is not a poster row, so the cast gives null and it is passed over.
    if (auto* row = dynamic_cast<ChannelCustomCell*>(cell))
        row->updateCellWithVideos(getVideosAtIndexPath(path, getColumnCountPerRow()));
}

void BaseControl::updateTableView()
{
    _updateTableView();
    showWaitView(false);
}

void BaseControl::_updateTableView()
{
    if (m_tableView)
        m_tableView->reloadData();
}

void BaseControl::clearData()
{
    setTableHeaderAndFooterHidden();
    clearCacheMemory();
    // Emptied before the room is worked out, because shortListBottomRoom counts rows and has to
    // see the loading row alone.
    m_videoAlbums.clear();
    const bool enabled = View::areAnimationsEnabled();
    View::setAnimationsEnabled(false);
    // The list keeps its place while it loads again. The room below the
    // loading row grows before the row comes (from many rows, that row alone
    // is shorter than the screen below the filters) but shrinks only after
    // it (above a single row the room is larger than the loading row needs;
    // taken away first, it would leave the list shorter than its offset).
    // Either way the list would come to rest lower, uncovering the strip's
    // bottom under the header bar.
    if (m_tableView) {
        const double room = shortListBottomRoom();
        if (room > m_tableView->contentInset().bottom)
            m_tableView->setContentInset(EdgeInsets{0, 0, room, 0});
        // Reloads the list's section alone, so the strip above is not rebuilt when a filter is
        // chosen.
        m_tableView->reloadSections({listSection()}, TableViewRowAnimation::None);
        // The loading row's height comes into the content on layout.
        m_tableView->layoutIfNeeded();
    }
    adjustTableViewContentInsetAfterGotVideosWithAnimation(false);
    View::setAnimationsEnabled(enabled);
    removeOfflineTipView();
    if (m_sortGrpView)
        m_sortGrpView->setCategorySortViewLabelString(QString());
    showWaitView(true);
}

void BaseControl::clearAllVisibleTableViewCell()
{
    if (!m_tableView)
        return;
    for (TableViewCell* cell : m_tableView->visibleCells())
        if (auto* row = dynamic_cast<ChannelCustomCell*>(cell))
            row->clearVideoPosterView();
}

void BaseControl::adjustTableViewContentInset()
{
    QPointer<TableView> table = m_tableView;
    View::animate(0.2, [table] {
        if (table)
            table->setContentInset(EdgeInsets{0, 0, 65, 0});
    });
}

// Gives the bottom inset a short list needs, or -1 where the rule does not apply: no table, no
// strip, or more than two rows. With a table 700 high, one upright row of 232 and the folded head
// panel ending at 53 it is 700 - 36 - 232 - 53 = 379. As 0 is a real answer, the caller tests for
// 0 or more.
double BaseControl::shortListBottomRoom() const
{
    const int rows = getRowCount();
    if (!m_tableView || !shouldShowChannelSuggestionsView() || rows > 2)
        return -1;
    // The filters can still scroll to the top above one or two rows, and
    // stay there above the loading row while the list is emptied for a new
    // choice: that row alone is shorter than the screen below the filters,
    // and the list would come to rest lower, uncovering the strip's bottom
    // under the header bar.
    const double rowHeight = isVerticalPosterViewMode() ? 232 : 195;
    const double rowsHeight = rows == 0 ? getLoadingViewHeight() : rows * rowHeight;
    double panelBottom = 0;
    if (m_sortGrpView && m_sortGrpView->bAscend())
        panelBottom = std::trunc(m_sortGrpView->frame().y() + m_sortGrpView->frame().height());
    else if (m_sortHeadGrpView)
        panelBottom = std::trunc(m_sortHeadGrpView->frame().y() + m_sortHeadGrpView->frame().height());
    return std::max(0.0, (m_tableView->frame().height() - 36) - rowsHeight - panelBottom);
}

// Chooses among three insets: the room for a short list, set at once; otherwise a bottom of 65
// when animated, and none at all when not. A room of 0 or more also means there is a table, since
// without one the answer is -1.
void BaseControl::adjustTableViewContentInsetAfterGotVideosWithAnimation(bool animated)
{
    const double room = shortListBottomRoom();
    if (room >= 0) {
        m_tableView->setContentInset(EdgeInsets{0, 0, room, 0});
        return;
    }
    if (animated)
        adjustTableViewContentInset();
    else if (m_tableView)
        m_tableView->setContentInset(EdgeInsets{});
}

// ------------------------------------------------------------ filter panel moves

void BaseControl::categorySortGrpViewTranslate(categorySortGrpView* panel, Size offset)
{
    Q_UNUSED(panel);
    // Scrolls to the filters only when the strip is shown above them and the body panel is open; a
    // panel that folds leaves the list's offset alone.
    startFilterAnimationWithScrollToRightSection(shouldShowChannelSuggestionsView() && m_sortGrpView
                                                 && m_sortGrpView->bAscend());
    if (offset.height > 0 && channelItem())
        LogCenterChannelExtend::loggingChannelCategoryExpansionWithChannelID(channelID(), false);
}

void BaseControl::startFilterAnimationWithScrollToRightSection(bool scrollToFilters)
{
    if (m_sortGrpView)
        m_sortGrpView->setHidden(true);
    adjustTableViewContentInsetAfterGotVideosWithAnimation(false);
    // The block works on these copies and not on the page's fields, so it can run after the page
    // or one of the views is gone.
    QPointer<TableView> table = m_tableView;
    QPointer<View> filters = m_filtersView;
    QPointer<categorySortGrpView> body = m_sortGrpView;
    QPointer<categorySortGrpView> head = m_sortHeadGrpView;
    View::animate(0.3, [=] {
        if (table) {
            table->beginUpdates();
            // Moves the strip out of sight so that the open filters stand at the top; a list
            // scrolled further than that is not pulled back.
            if (scrollToFilters && table->contentOffset().y < kSuggestionRowHeight)
                table->setContentOffset(Point(0, kSuggestionRowHeight));
            table->endUpdates();
        }
        if (filters) {
            // The container clips its content, so it must grow with the body panel or the lower
            // rows would be cut off. A body panel at 48 and 168 high needs 216; folded, the head
            // panel's lower edge is enough.
            double height = filters->frame().height();
            if (body && body->bAscend())
                height = body->frame().y() + body->frame().height();
            else if (head)
                height = head->frame().y() + head->frame().height();
            const Rect f = filters->frame();
            filters->setFrame(Rect(f.x(), f.y(), f.width(), height));
        }
        if (body)
            body->setHidden(false);
    });
    // The loading row grew or shrank with the filters: the tip fits it again.
    placeOfflineTipView();
}

void BaseControl::swipeCategorySortGrpView(categorySortGrpView* panel, Size offset)
{
    Q_UNUSED(panel);
    translateView(m_tableView, offset);
    adjustWaitDataViewFrameWithOffset(offset, true);
    // The folded body panel leaves the filter header as the button folds it:
    // the header as high as the head panel again, its container clipped to
    // it. A header left high would go on drawing the body panel over the
    // list's first row, and the taps there would reach the posters under it.
    startFilterAnimationWithScrollToRightSection(false);
    if (offset.height > 0)
        LogCenterChannelExtend::loggingChannelCategoryExpansionWithChannelID(channelID(), true);
}

void BaseControl::translateView(View* moving, Size offset)
{
    if (!moving)
        return;
    QPointer<View> target = moving;
    const bool isTable = dynamic_cast<TableView*>(moving) != nullptr;
    View::beginAnimations(QStringLiteral("Translate"));
    View::setAnimationDuration(0.5);
    View::setAnimationCurve(AnimationCurve::EaseInOut);
    const Rect f = target->frame();
    // A table gives up in size what it moves, so its lower right corner stays: a frame of 0, 47,
    // 1024, 700 moved by a height of 100 becomes 0, 147, 1024, 600, still ending at 747. Other
    // views keep their size.
    target->setFrame(isTable ? Rect(f.x() + offset.width, f.y() + offset.height, f.width() - offset.width,
                                    f.height() - offset.height)
                             : Rect(f.x() + offset.width, f.y() + offset.height, f.width(), f.height()));
    View::commitAnimations();
}

void BaseControl::adjustWaitDataViewFrameWithAnimation(bool animated)
{
    if (!m_waitDataView)
        return;
    if (animated) {
        View::beginAnimations(QStringLiteral("Translate"));
        View::setAnimationDuration(0.5);
        View::setAnimationCurve(AnimationCurve::EaseInOut);
    }
    Rect frame = m_tableView ? m_tableView->frame() : view()->frame();
    // A table not laid out yet counts as having no size, and the wait view is then centred at x 0.
    if (frame.width() <= 1 || frame.height() <= 1)
        frame = Rect();
    m_waitDataView->setCenter(Point(std::trunc(frame.width() / 2), getLoadingViewHeight() / 2 - 10));
    if (animated)
        View::commitAnimations();
}

void BaseControl::adjustWaitDataViewFrameWithOffset(Size offset, bool animated)
{
    if (!m_waitDataView || !m_tableView)
        return;
    if (animated) {
        View::beginAnimations(QStringLiteral("Translate"));
        View::setAnimationDuration(0.5);
        View::setAnimationCurve(AnimationCurve::EaseInOut);
    }
    // The waiting view follows the table; its spinner and label move up so
    // they stay where they were on screen.
    m_waitDataView->setFrame(m_tableView->frame());
    for (View* part : {static_cast<View*>(m_waitDataActivity.data()), static_cast<View*>(m_waitLabel.data())}) {
        if (!part)
            continue;
        const Rect f = part->frame();
        part->setFrame(Rect(f.x(), f.y() - offset.height, f.width(), f.height()));
    }
    if (animated)
        View::commitAnimations();
}

// ------------------------------------------------------------ suggestions and refresh

bool BaseControl::shouldShowChannelSuggestionsView() const
{
    // The strip needs a topic in the channel, a view and videos in it. A change in one of these
    // changes the number of sections, so the table has to be reloaded after it.
    const ChannelItemPtr channel = channelItem();
    return channel && !channel->topicList.isEmpty() && m_suggestionsView
        && !m_suggestionsView->suggestionsVideos().isEmpty();
}

bool BaseControl::shouldReloadChannelSuggestionsView() const
{
    const ChannelItemPtr channel = channelItem();
    if (!channel || channel->topicList.isEmpty() || m_topicSuggestionVideoListRequestId != 0)
        return false;
    // A negative date means no suggestions have been loaded yet. A strip loaded at 1000 is still
    // good at 2800, exactly 1800 seconds later, and is asked for again after that. A failed load
    // does not move the date, so the next chance tries again.
    return m_lastLoadChannelSuggestionDate < 0
        || platform::Scheduler::shared().now() - m_lastLoadChannelSuggestionDate > kSuggestionLifetime;
}

void BaseControl::loadTopicSuggestionVideos()
{
    auto& dc = DataCenter::sharedCenter();
    if (m_topicSuggestionVideoListRequestId != 0) {
        dc.cancelDataRequestWithRequestID(m_topicSuggestionVideoListRequestId);
        m_topicSuggestionVideoListRequestId = 0;
    }
    const ChannelItemPtr channel = channelItem();
    const ChannelTopicItemPtr topic = channel && !channel->topicList.isEmpty() ? channel->topicList.first() : nullptr;
    if (!topic || topic->topicID.isEmpty())
        return;
    auto item = ChannelRequestItem::requestItemWithOwner(RequestOwner(this));
    item->cateCode = channelID();
    item->topicItem = topic;
    item->page = QString::number(m_currentPageNum);
    item->size = QString::number(m_nVideoCountPerPage);
    // The strip is emptied before the request, so suggestions of a former load do not stay up
    // while the new ones are on their way.
    reloadChannelSuggestVideosWithVideos({}, false);
    m_topicSuggestionVideoListRequestId = OpenChannelExtend::requestOpenVideoList(dc, item);
}

void BaseControl::onLoadTopicSuggestionVideo(const ResponseItemPtr& response)
{
    // The test for 0 keeps an answer whose own ID is 0 from matching while no suggestion request
    // is out.
    if (!response || !response->requestItem || m_topicSuggestionVideoListRequestId == 0
        || response->requestItem->requestID != m_topicSuggestionVideoListRequestId)
        return;
    m_topicSuggestionVideoListRequestId = 0;
    const QVariantMap data = response->responseDictionary();
    const VideoAlbumList videos = albumsOf(data.value(QStringLiteral("videos")).toList());
    if (response->returnCode == 0 && data.value(QStringLiteral("count")).toLongLong() > 0 && !videos.isEmpty()) {
        reloadChannelSuggestVideosWithVideos(videos, false);
        // Stored for a good answer only; after a failed or empty one the strip stays due for
        // loading.
        m_lastLoadChannelSuggestionDate = platform::Scheduler::shared().now();
    } else {
        reloadChannelSuggestVideosWithVideos({}, true);
    }
}

void BaseControl::reloadChannelSuggestVideosWithVideos(const VideoAlbumList& videos, bool isLoadingFailed)
{
    // The strip is made on first use. The result of make is checked before each use, so without a
    // view the page goes on and the section is left out.
    if (!m_suggestionsView) {
        m_suggestionsView = ChannelSuggestionView::make(Rect(0, 0, 1024, kSuggestionRowHeight));
        if (m_suggestionsView)
            m_suggestionsView->setDelegate(this);
    }
    if (m_suggestionsView)
        m_suggestionsView->reloadWithSuggestionsVideos(videos, isLoadingFailed);
    // The strip's section may have come or gone with this change, and the reload has the table
    // count its sections again.
    _updateTableView();
    // The strip came or went above the loading row: the tip fits the part
    // of the row in sight again.
    placeOfflineTipView();
}

void BaseControl::channelTopicListDidUpdate(const ChannelItem* channel)
{
    if (!takeChannelNews(channel))
        return;
    loadTopicSuggestionVideos();
}

void BaseControl::didClickCateVideoItem(const VideoAlbumPtr& album, const QString& enterSource)
{
    if (!album)
        return;
    const ChannelItemPtr channel = channelItem();
    const ChannelTopicItemPtr topic = channel && !channel->topicList.isEmpty() ? channel->topicList.first() : nullptr;
    const auto info = album->albumInfo;
    LogCenterChannelExtend::loggingChannelTapRecommendedVideoWithChannelID(
        channelID(), topic ? topic->topicID : QString(), QString::number(info ? info->aid : 0),
        QString::number(info ? info->vid : 0));
    // A suggestion with an action address is handed to the action service; the others open the
    // page of the video. The tap is logged in both cases.
    if (info && !info->actionUrl.isEmpty()) {
        platform::service<ActivityZoneAction>()->doActionWithActivityZoneInfo(info->actionUrl, info->videoTitle);
        return;
    }
    enterMidPageWithVideoAlbum(album, true, enterSource);
}

void BaseControl::didClickSuggestionRetryBt()
{
    if (shouldReloadChannelSuggestionsView())
        loadTopicSuggestionVideos();
}

// Starts again at page 1 but, unlike startLoadVideoList, keeps the chosen filters and order. The
// old list stays on screen until the answer replaces it. The suggestions are loaded again whatever
// their age, unless a request for them is already out.
void BaseControl::refreshVideoList()
{
    m_currentPageNum = 1;
    loadVideos();
    const ChannelItemPtr channel = channelItem();
    if (channel && !channel->topicList.isEmpty() && m_topicSuggestionVideoListRequestId == 0)
        loadTopicSuggestionVideos();
}

// The date is the moment of asking; no time of the last load is kept for the list.
QDateTime BaseControl::refreshTableHeaderDataSourceLastUpdated() const
{
    return platform::Scheduler::shared().currentDate();
}

// ------------------------------------------------------------ registration

void registerBaseControlTabPages()
{
    // Makes the page available under its class name unless the name is already registered; whoever
    // calls the factory gets a new, unshared page.
    registry::registerClassIfAbsent(QStringLiteral("BaseControl"), [] { return new BaseControl(); });
}
