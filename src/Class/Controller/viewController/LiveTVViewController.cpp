/*
 * Runs the live TV page: a channel list on the left, the player on the right and the chosen
 * channel's programmes below it. The views are built when the page appears with a network and
 * deleted after it disappears. The channel list is requested once the page has appeared; its
 * answer fills the list, picks a channel and starts the player, and the pick requests that
 * channel's programmes. Answers arrive as notifications and count only if they carry the id of the
 * request still awaited, 0 meaning none. The player is shared with other pages, so its type is
 * checked before it is hidden, switched or destroyed.
 */
#include "Class/Controller/viewController/LiveTVViewController.h"

#include "Class/Controller/Logging.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "modules/DataCenter/DataCenter/DataCenter+LiveExtend.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/Utility/Classes/Additions/ImageAdditions.h"
#include "modules/VideoPlayer/QMPlayerTypeBits.h"
#include "platform/foundation/Scheduler.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/TabBarController.h"
#include "platform/ui/ViewControllerRegistry.h"

using namespace platform::ui;

namespace {
constexpr double kChannelRowHeight = 70;
constexpr int kProgramsAsked = 100;
// Seconds before the programme list already received is loaded into the panel again.
constexpr double kProgramRecheckSeconds = 180;
// How far the list must be dragged past its end before letting go asks for the next page.
constexpr double kLoadMoreDistance = 65;
const char* const kChannelCellIdentifier = "liveTableViewcell";
const char* const kLastPageText = "已翻至尾页";
const char* const kPullUpText = "上拉加载更多";
const char* const kReleaseText = "松开加载更多";
const char* const kLoadingText = "正在加载...";

QString liveText(const char* utf8)
{
    return QString::fromUtf8(utf8);
}

// Entries that don't hold a channel come out of the variant as null and are dropped, so code that
// uses the result needn't expect null channels. Row numbers refer to this filtered list.
QList<LiveVideoItemPtr> liveChannelsOf(const QVariantList& list)
{
    QList<LiveVideoItemPtr> out;
    for (const QVariant& v : list)
        if (auto channel = v.value<LiveVideoItemPtr>())
            out.append(channel);
    return out;
}

// Whether the shared player runs a live channel inline: its type holds the
// live and inline bits. A channel the service reserves for its web page adds
// the web-only bit and stays this page's live player all the same.
bool isLiveInlinePlayer(const LiveTVPlayer& player)
{
    constexpr int kLiveInline = QMPlayerTypeLive | QMPlayerTypeInline;
    // Comparing with the whole mask requires both bits; a nonzero test would also accept a player
    // that is live but not inline.
    return (player.videoPlayerType() & kLiveInline) == kLiveInline;
}

// Filters programmes the same way as liveChannelsOf filters channels.
LiveProgramList liveProgramsOf(const QVariantList& list)
{
    LiveProgramList out;
    for (const QVariant& v : list)
        if (auto program = v.value<LiveProgramItemPtr>())
            out.append(program);
    return out;
}
} // namespace

// Takes the weekday bar's choices for the page.
class LiveTVViewController::WeekdayBarReceiver : public DownloadQualitySelectionDelegate {
public:
    explicit WeekdayBarReceiver(LiveTVViewController* page) : m_page(page) {}
    void didSelectQualityWithIndex(int index) override
    {
        if (m_page)
            m_page->didSelectQualityWithIndex(index);
    }

private:
    QPointer<LiveTVViewController> m_page;
};

// Takes the retry of a channel's failure tip for the page.
class LiveTVViewController::ChannelRetryReceiver : public CustomNetWorkErrTipViewDelegate {
public:
    explicit ChannelRetryReceiver(LiveTVViewController* page) : m_page(page) {}
    void reTryButtonClicked() override
    {
        // The null table marks this as no tap by the user, so no click is logged. The current
        // channel is started again and its programmes are requested anew.
        if (m_page)
            m_page->didSelectChannel(nullptr, m_page->curSelectedIndex());
    }
    // The retry is the one operation this receiver declares that it handles.
    bool answers(Operation op) const override { return op == Operation::ReTryButtonClicked; }

private:
    QPointer<LiveTVViewController> m_page;
};

// Lets the registry create the page from its class name.
void LiveTVViewController::registerTabPage()
{
    registry::registerClass(QStringLiteral("LiveTVViewController"), [] { return new LiveTVViewController(); });
}

LiveTVViewController::LiveTVViewController()
    : m_weekdayBarReceiver(std::make_unique<WeekdayBarReceiver>(this)),
      m_channelRetryReceiver(std::make_unique<ChannelRetryReceiver>(this))
{
    setVideoType(9002);
}

LiveTVViewController::~LiveTVViewController()
{
    // Delayed calls go first, since they refer to this page; then the pending requests, then the
    // views.
    platform::cancelPreviousPerformRequests(this);
    cancelAllRequests();
    clearData();
}

bool LiveTVViewController::hasNetwork() const
{
    return ConfigurationCenter::sharedCenter().currentReachabilityStatus() != platform::NotReachable;
}

// ------------------------------------------------------------ life cycle

void LiveTVViewController::viewDidLoad()
{
    BaseControl::viewDidLoad();
    // The base's poster list stays hidden: the page lays out its own views.
    if (tableView())
        tableView()->setHidden(true);
    // createLiveVideoPlayer() refuses to start a player until this is set.
    m_canStartLoadPlayer = true;
    setWaitViewOffset(Size(380, 40));
}

void LiveTVViewController::viewDidUnload()
{
    clearData();
    m_curSelectedIndex = IndexPath{0, 0};
    BaseControl::viewDidUnload();
}

void LiveTVViewController::registerNotifications()
{
    BaseControl::registerNotifications();
    auto& center = platform::NotificationCenter::defaultCenter();
    // The handlers capture the page itself, so each is wrapped in a check of this guard and is
    // skipped once the page has been destroyed.
    const platform::GuardRef guard = this->guard().ref();
    auto observe = [&](const char* name, std::function<void(const platform::Notification&)> fn) {
        m_observers.push_back(center.addObserver(QString::fromLatin1(name), nullptr,
                                                 [guard, fn](const platform::Notification& n) {
                                                     if (guard)
                                                         fn(n);
                                                 }));
    };
    // These notifications are not tied to one request, so the handlers compare request ids
    // themselves.
    observe(kNotificationGotLiveTVList, [this](const platform::Notification& n) {
        liveTvListDataRequestFinished(responseItemFromUserInfo(n.userInfo));
    });
    observe(kNotificationGotLiveTVInfo, [this](const platform::Notification& n) {
        liveTvInfoDataRequestFinished(responseItemFromUserInfo(n.userInfo));
    });
}

void LiveTVViewController::viewWillAppear(bool animated)
{
    // While another controller is presented over it, the page keeps its views, player and
    // requests; the other appearance methods make the same check.
    if (presentedViewController())
        return;
    BaseControl::viewWillAppear(animated);
    // Only builds the views; the channels are requested in viewDidAppear.
    if (hasNetwork()) {
        loadViews();
        return;
    }
    createOfflineTipView();
    if (m_tableMask)
        m_tableMask->setHidden(true);
    // No request is started on this path, so the wait view would have nothing to wait for.
    showWaitView(false);
}

void LiveTVViewController::viewDidAppear(bool animated)
{
    BaseControl::viewDidAppear(animated);
    if (presentedViewController())
        return;
    // A video another page left paused (a detail page under another tab)
    // still holds the one shared player: it goes, and the channels load
    // once it has, or the page would stay empty.
    const auto player = platform::service<LiveTVPlayer>();
    if (player->isBeingShowed() && player->isHeld() && !isLiveInlinePlayer(*player)) {
        qCInfo(lcController) << "live page lets a held video go";
        QPointer<LiveTVViewController> self(this);
        player->destroyVideoPlayer([self] {
            // Asked again because the page may have been left, or another player shown, while the
            // old one was being destroyed.
            if (self && self->isVisible() && self->shouldReloadView())
                self->startLoadLiveTVList();
        });
        return;
    }
    // A player that is already showing and not on its way out means the channels needn't be loaded
    // again.
    if (!shouldReloadView())
        return;
    startLoadLiveTVList();
}

void LiveTVViewController::viewWillDisappear(bool animated)
{
    if (presentedViewController())
        return;
    cancelAllRequests();
    BaseControl::viewWillDisappear(animated);
    const auto player = platform::service<LiveTVPlayer>();
    // A shared player of another type is left alone here.
    if (isLiveInlinePlayer(*player)) {
        if (player->viewMode() == 0)
            if (View* shown = player->playerView())
                shown->removeFromSuperview();
        player->destroyVideoPlayer();
    }
}

void LiveTVViewController::viewDidDisappear(bool animated)
{
    if (presentedViewController())
        return;
    BaseControl::viewDidDisappear(animated);
    const platform::GuardRef guard = this->guard().ref();
    // The zero delay deletes the views after the current event has been handled, not in the middle
    // of the disappearance.
    platform::performAfterDelay(this, 0, [this, guard] {
        if (guard)
            clearData();
    });
}

// ------------------------------------------------------------ views

void LiveTVViewController::addView(View* added)
{
    // Below the header bar, over which the search overlay and the personal
    // centre open.
    View* root = view();
    // Inserting below the header works only when both have the same superview; otherwise the view
    // is simply added on top.
    if (headerBar() && headerBar()->superview() == root)
        root->insertSubviewBelow(added, headerBar());
    else
        root->addSubview(added);
}

// Creates just the parts that are missing, but resets the paging, the request ids and the
// selection on each call. The order matters: the footer needs the table, and the shadow is
// inserted relative to the player area.
void LiveTVViewController::loadViews()
{
    if (!m_channelTable) {
        auto* table = new TableView(Rect(0, 53, 245, 700), TableViewStyle::Plain);
        table->setBackgroundColor(Qt::transparent);
        table->setSeparatorStyle(TableViewCellSeparatorStyle::None);
        auto* background = new View(table->bounds());
        background->setBackgroundColor(QColor(220, 220, 220, int(0.35 * 255)));
        background->setAlpha(0.8);
        table->setBackgroundView(background);
        table->setRowHeight(kChannelRowHeight);
        table->setDataSource(this, this);
        table->setDelegate(this, this);
        m_channelTable = table;
        addView(table);
    }
    if (!m_tableMask) {
        m_tableMask = new ImageView(Rect(239, 53, 8, 700));
        m_tableMask->setImage(Image::named(QStringLiteral("DetailsPage-LeftLine.png")));
        addView(m_tableMask);
    }
    // Page 1 makes the next answer replace the channels instead of adding to them. Zeroed ids make
    // late answers to earlier requests go unused.
    m_currentPageNum = 1;
    m_liveTVRequestID = 0;
    m_liveTVInfoRequestID = 0;
    if (!m_loadMoreLabel) {
        // The load-more footer: its status text under the last channel.
        auto* footer = new Label(Rect(0, 0, 245, 50));
        footer->setBackgroundColor(Qt::transparent);
        footer->setTextAlignment(TextAlignment::Center);
        footer->setFont(fonts::systemFont(14));
        footer->setTextColor(QColor(117, 118, 123));
        m_loadMoreLabel = footer;
        m_channelTable->setTableFooterView(footer);
    }
    setLoadMoreText();
    if (!m_livePlayerView) {
        // The area starts where the 245 wide channel list ends, and 245 + 779 gives 1024. Its
        // lower edge, 52 + 382 = 434, is the top of the programme panel, so these frames must
        // change together.
        auto* area = new View(Rect(245, 52, 779, 382));
        area->setBackgroundColor(Qt::black);
        area->setUserInteractionEnabled(true);
        auto* picture = new ImageView(Image::named(QStringLiteral("QMPlayerLoadingView_bg_iPad.png")));
        picture->setUserInteractionEnabled(false);
        // The centre is in the area's own coordinates: (389.5, 191) for 779 by 382.
        picture->setCenter(Point(area->bounds().width() / 2, area->bounds().height() / 2));
        area->addSubview(picture);
        m_livePlayerView = area;
        addView(area);
    }
    if (!m_programListView) {
        auto* programs = new LiveProgramListView(Rect(245, 434, 779, 262));
        // The weekday bar reports to its own receiver, while the panel's other events come
        // straight to the page.
        programs->setDownloadQualityDelegate(m_weekdayBarReceiver.get());
        programs->setDelegate(this);
        m_programListView = programs;
        addView(programs);
    }
    if (!m_playerShadowImageView) {
        m_playerShadowImageView = new ImageView(Rect(245, 434, 779, 8));
        m_playerShadowImageView->setImage(
            ImageAdditions::stretchImage(QStringLiteral("LivePlayer-Shadow.png"), EdgeInsets(0, 20, 0, 20)));
        view()->insertSubviewBelow(m_playerShadowImageView, m_livePlayerView);
    }
    // Hides the parts and shows the wait view until the channel list's answer arrives.
    showLiveView(false);
    m_curSelectedIndex = IndexPath{0, 0};
}

void LiveTVViewController::clearData()
{
    m_liveVideoArray.clear();
    // The list holds weak pointers, so a part that is deleted along with an earlier one reads as
    // null here instead of being deleted twice.
    for (QPointer<View> part : {QPointer<View>(m_programListView.data()), QPointer<View>(m_channelTable.data()),
                                QPointer<View>(m_playerShadowImageView.data()), QPointer<View>(m_livePlayerView.data()),
                                QPointer<View>(m_tableMask.data())})
        if (part)
            part->removeAndDelete();
    // The footer belongs to the deleted table; a null label makes loadViews() create another.
    m_loadMoreLabel = nullptr;
}

// The wait view and the page's parts are switched in opposite directions. A caller that wants
// neither hides the wait view afterwards. The player's view is included only while it is a live
// inline player, so another page's video is not touched.
void LiveTVViewController::showLiveView(bool show)
{
    showWaitView(!show);
    for (View* part : {static_cast<View*>(m_tableMask.data()), static_cast<View*>(m_channelTable.data()),
                       m_livePlayerView.data(), static_cast<View*>(m_programListView.data()), getVideoPlayerView(),
                       static_cast<View*>(m_playerShadowImageView.data())})
        if (part)
            part->setHidden(!show);
}

void LiveTVViewController::reTryButtonClicked()
{
    // The user's retry replaces a reload under way: its answer would
    // show the channels in the middle of the retry's own loading.
    dropListReload();
    if (m_liveTVRequestID != 0) {
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_liveTVRequestID);
        // With the id at 0, an answer already on its way is ignored.
        m_liveTVRequestID = 0;
        m_reloading = false;
    }
    removeOfflineTipView();
    showLiveView(true);
    const platform::GuardRef guard = this->guard().ref();
    // The two delays must keep this order. viewWillAppear() leads to loadViews(), which sets the
    // request id to 0, so a list request sent before it would have its answer thrown away.
    platform::performAfterDelay(this, 0.5, [this, guard] {
        if (guard)
            viewWillAppear(false);
    });
    platform::performAfterDelay(this, 1.0, [this, guard] {
        if (guard)
            startLoadLiveTVList();
    });
}

// ------------------------------------------------------------ requests and answers

void LiveTVViewController::reloadFailedLiveList()
{
    // Not asked by the user: the tip stays until the channels come.
    m_currentPageNum = 1;
    startLoadLiveTVList();
}

void LiveTVViewController::startLoadLiveTVList()
{
    // Without a network the tip is shown and nothing is changed: neither the pending request nor
    // the loading flag.
    if (!hasNetwork()) {
        createNetworkErrTipView();
        return;
    }
    auto& dc = DataCenter::sharedCenter();
    // Only one list request is awaited at a time; a newer one replaces it.
    if (m_liveTVRequestID != 0)
        dc.cancelDataRequestWithRequestID(m_liveTVRequestID);
    // Keeps scrolling from asking for further pages until the answer comes.
    m_reloading = true;
    m_liveTVRequestID = LiveExtend::requestLiveTVListWithCount(dc, kChannelsPerPage, m_currentPageNum);
}

// The ids keep their values here; loadViews() sets both to 0 on the next appearance.
void LiveTVViewController::cancelAllRequests()
{
    auto& dc = DataCenter::sharedCenter();
    if (m_liveTVRequestID != 0)
        dc.cancelDataRequestWithRequestID(m_liveTVRequestID);
    if (m_liveTVInfoRequestID != 0)
        dc.cancelDataRequestWithRequestID(m_liveTVInfoRequestID);
}

void LiveTVViewController::liveTvListDataRequestFinished(const ResponseItemPtr& response)
{
    // The handler may be told of answers that belong to other requests. The test for 0 also keeps
    // an answer with id 0 from matching when nothing is awaited.
    if (!response || !response->requestItem || m_liveTVRequestID == 0
        || response->requestItem->requestID != m_liveTVRequestID)
        return;
    m_liveTVRequestID = 0;
    m_reloading = false;
    const QVariantMap data = response->responseDictionary();
    const bool used = response->returnCode == 0 && !data.isEmpty();
    // Settled before the answer is shown: showing it may start a reload.
    settleListReload(response, !used && m_liveVideoArray.isEmpty(), [this] { reloadFailedLiveList(); });
    // There are three outcomes: a usable answer updates the list, a failure with no channels shows
    // the tip and returns, and a failure with channels on screen keeps them and goes on to refresh
    // the footer.
    if (used) {
        // The total the service reports; comparing it with the number loaded tells whether more
        // pages are left.
        m_tvListcount = data.value(QStringLiteral("count")).toInt();
        const QList<LiveVideoItemPtr> channels = liveChannelsOf(data.value(QStringLiteral("list")).toList());
        removeOfflineTipView();
        if (m_currentPageNum == 1)
            m_liveVideoArray = channels;
        else
            m_liveVideoArray.append(channels);
        if (m_channelTable)
            m_channelTable->reloadData();
    } else if (m_liveVideoArray.isEmpty()) {
        // Nothing to show: the offline tip and its retry stand in for the
        // page's empty views.
        showLiveView(false);
        showWaitView(false);
        if (bEnterView())
            createOfflineTipView();
        return;
    }
    if (m_channelTable) {
        // Picks the channel for a fresh first page only. Reloading the table drops its selection,
        // so without the page test each further page would start the current channel again.
        if (!m_channelTable->indexPathForSelectedRow() && m_liveVideoArray.size() >= 2 && m_currentPageNum == 1)
            didSelectChannel(nullptr, m_curSelectedIndex);
        // Brings back the highlight lost in the reload, without starting anything.
        if (m_curSelectedIndex.row < m_liveVideoArray.size())
            m_channelTable->selectRowAtIndexPath(m_curSelectedIndex, false, TableViewScrollPosition::None);
    }
    m_loadMorePulled = false;
    setLoadMoreText();
    // Must come before the player is created, since createLiveVideoPlayer() returns while the
    // player area is hidden. On a first load, the attempt made while picking the channel above
    // fails for that reason, and the call below starts the player.
    showLiveView(true);
    if (used)
        createLiveVideoPlayer();
}

void LiveTVViewController::setLoadMoreText()
{
    if (!m_loadMoreLabel)
        return;
    // The loading text is for further pages only. With a total of 45 and 20 channels loaded, the
    // footer asks to pull up or to let go; at 45 it says the last page is reached.
    if (m_reloading && m_currentPageNum > 1)
        m_loadMoreLabel->setText(liveText(kLoadingText));
    else if (m_liveVideoArray.size() >= m_tvListcount)
        m_loadMoreLabel->setText(liveText(kLastPageText));
    else
        m_loadMoreLabel->setText(liveText(m_loadMorePulled ? kReleaseText : kPullUpText));
}

void LiveTVViewController::liveTvInfoDataRequestFinished(const ResponseItemPtr& response)
{
    if (!response || !response->requestItem || m_liveTVInfoRequestID == 0
        || response->requestItem->requestID != m_liveTVInfoRequestID)
        return;
    m_liveTVInfoRequestID = 0;
    LiveProgramListView* programs = m_programListView.data();
    if (!programs)
        return;
    // Resets the panel before the answer is judged, so the previous channel's state is gone
    // whether the answer succeeds or fails.
    programs->setDefault();
    const QVariantMap data = response->responseDictionary();
    if (response->returnCode != 0 || data.isEmpty()) {
        showChannelFailure();
        return;
    }
    removeChannelFailure();
    // A missing key also converts to 0, the value that stops a region-limited channel, so its
    // presence is noted separately.
    const bool nativeKnown = data.contains(QStringLiteral("isNativeIp"));
    m_isNativeIp = data.value(QStringLiteral("isNativeIp")).toInt();
    const LiveProgramList list = liveProgramsOf(data.value(QStringLiteral("menu")).toList());
    // A channel limited to some regions stops when the service says the
    // device's address is not one of its own (isNativeIp 0).
    if (nativeKnown && m_isNativeIp == 0 && programs->videoItem() && programs->videoItem()->ipLimit)
        platform::service<LiveTVPlayer>()->stop();
    // The weekday comes from the service's time, not from the device's clock.
    programs->selectedSegmentIndexFromServerDate(
        LiveProgramItem::intDateFromStringDate(data.value(QStringLiteral("time")).toString()));
    QPointer<LiveProgramListView> panel = programs;
    // Loaded in a later pass, after the reset and the weekday change have been handled. The panel
    // is held weakly because it may be deleted first.
    platform::performAfterDelay(programs, 0, [panel, list] {
        if (panel)
            panel->loadViewWithProgramList(list);
    });
    // Loads the same list again after 180 seconds, so what the panel derives from the current time
    // can move on. No new request is made.
    programs->checkProgramPlayingTimer().start(kProgramRecheckSeconds, [panel, list] {
        if (panel)
            panel->loadViewWithProgramList(list);
    });
}

void LiveTVViewController::showChannelFailure()
{
    LiveProgramListView* programs = m_programListView.data();
    if (!programs)
        return;
    // Nothing of the channel shown before stays under the tip.
    programs->setDefault();
    TableView* table = programs->getProgramTableView();
    // Reloaded after the reset so the old rows are gone before the table is hidden.
    table->reloadData();
    table->setHidden(true);
    programs->noDataLabel()->setHidden(true);
    // A repeated failure keeps the tip that is already there. The tip takes the table's frame, so
    // it stands exactly in the table's place.
    if (!m_channelFailureTip) {
        auto* tip = new CustomNetWorkErrTipView(table->frame(), CustomNetWorkErrTipView::OfflineTip, QString());
        // This receiver retries the channel alone; the page's own reTryButtonClicked() would load
        // the whole page again.
        tip->setDelegate(m_channelRetryReceiver.get());
        m_channelFailureTip = tip;
        programs->addSubview(tip);
    }
}

void LiveTVViewController::removeChannelFailure()
{
    // Also reached after answers that follow no failure, so there may be no tip to remove.
    if (m_channelFailureTip)
        m_channelFailureTip->removeAndDelete();
    if (m_programListView)
        m_programListView->getProgramTableView()->setHidden(false);
}

// ------------------------------------------------------------ channels and playing

void LiveTVViewController::didSelectChannel(TableView* table, const IndexPath& path)
{
    // A null table means the choice was made by code, not by a tap. An index outside the list, or
    // a deleted table, changes nothing.
    if (path.row < 0 || path.row >= m_liveVideoArray.size() || !m_channelTable)
        return;
    auto& dc = DataCenter::sharedCenter();
    if (m_liveTVInfoRequestID != 0)
        dc.cancelDataRequestWithRequestID(m_liveTVInfoRequestID);
    // Reloading shows the separators again that were hidden for the previously chosen row.
    m_channelTable->reloadData();
    // Choosing row 3 hides the lines of rows 3 and 4, the ones around the highlight. A row that is
    // off screen or past the end has no cell and is passed over.
    for (int row : {path.row, path.row + 1})
        if (auto* cell = dynamic_cast<LiveVideoTableViewCell*>(m_channelTable->cellForRowAtIndexPath(IndexPath{0, row})))
            if (cell->lineView())
                cell->lineView()->setHidden(true);
    // Selected after the reload, which would otherwise drop the highlight.
    m_channelTable->selectRowAtIndexPath(path, false, TableViewScrollPosition::None);
    m_curSelectedIndex = path;
    const LiveVideoItemPtr channel = m_liveVideoArray.at(path.row);
    if (table)
        LogCenterLiveExtend::loggingClickTVStationEventWithTVID(QString::number(channel->tvId), true);
    if (m_programListView) {
        // Set before playing, because createLiveVideoPlayer() takes the channel from the panel and
        // not from an argument.
        m_programListView->setVideoItem(channel);
        playLiveVideo(channel);
        m_programListView->segmentCtr()->setTag(100);
    }
    m_liveTVInfoRequestID = LiveExtend::requestLiveTVInfoWithCount(dc, kProgramsAsked, 1, channel->tvId, QString());
    // Taps are blocked for a second so that quick taps don't start one channel after another. The
    // delay ends the block, not the answer, so a failed request can't leave the list locked.
    m_channelTable->setUserInteractionEnabled(false);
    QPointer<TableView> channels = m_channelTable;
    platform::performAfterDelay(this, 1.0, [channels] {
        if (!channels)
            return;
        channels->setUserInteractionEnabled(true);
        qCDebug(lcController) << "live channels take taps again";
    });
}

void LiveTVViewController::playLiveVideo(const LiveVideoItemPtr& channel)
{
    if (!channel)
        return;
    const auto player = platform::service<LiveTVPlayer>();
    // A live inline player already on screen just switches channel. Otherwise a new one is asked
    // for, which is refused while a player of another type is showing.
    if (player->isBeingShowed() && isLiveInlinePlayer(*player))
        player->playLiveVideo(channel);
    else
        createLiveVideoPlayer();
}

void LiveTVViewController::createLiveVideoPlayer()
{
    const auto player = platform::service<LiveTVPlayer>();
    // Needs a visible player area, a loaded page, a chosen channel and no player on screen.
    // Callers may therefore try at any stage, and an attempt that comes too early has no effect.
    if (!m_livePlayerView || m_livePlayerView->isHidden() || !m_canStartLoadPlayer || !m_programListView
        || !m_programListView->videoItem() || player->isBeingShowed())
        return;
    player->showInlineLiveVideo(m_livePlayerView, this, m_programListView->videoItem(), 4,
                                {{QStringLiteral("kUserInfoKeyPlayerSourceID"), QStringLiteral("1000030001")}});
}

bool LiveTVViewController::shouldReloadView() const
{
    const auto player = platform::service<LiveTVPlayer>();
    // A player that is being destroyed counts as gone, although it may still be showing.
    return !player->isBeingShowed() || player->isDestroying();
}

View* LiveTVViewController::getVideoPlayerView() const
{
    const auto player = platform::service<LiveTVPlayer>();
    // Null for another type of player, so callers never handle a view that isn't this page's.
    return isLiveInlinePlayer(*player) ? player->playerView() : nullptr;
}

void LiveTVViewController::didSelectQualityWithIndex(int index)
{
    LiveProgramListView* programs = m_programListView.data();
    if (!programs)
        return;
    // The flag covers a single change of the bar: it is cleared here and that change makes no
    // request. The next one is treated as a real choice.
    if (programs->onlyResetSlider()) {
        programs->setOnlyResetSlider(false);
        return;
    }
    const QString day = programs->getDateStringWithSliderIndex(index);
    if (!hasNetwork()) {
        createNetworkErrTipView();
        return;
    }
    const LiveVideoItemPtr channel = programs->videoItem();
    if (!channel)
        return;
    auto& dc = DataCenter::sharedCenter();
    if (m_liveTVInfoRequestID != 0)
        dc.cancelDataRequestWithRequestID(m_liveTVInfoRequestID);
    // Shares its id with the request made on choosing a channel, so only the latest of the two is
    // answered.
    m_liveTVInfoRequestID = LiveExtend::requestLiveTVInfoWithCount(dc, kProgramsAsked, 1, channel->tvId, day);
}

void LiveTVViewController::liveProgramListViewScroll(ScrollView* scrollView)
{
    // Only a scroll of the programme table counts, and only while m_bViewAscend is set. Clearing
    // the flag below makes the channel list move once, not on each scroll event.
    if (!m_programListView || scrollView != m_programListView->getProgramTableView() || !m_bViewAscend)
        return;
    m_bViewAscend = false;
    if (m_channelTable) {
        QPointer<TableView> channels = m_channelTable;
        View::animate(0.2, [channels] {
            // Takes 80 off the offset; a list at 200 goes to 120.
            if (channels)
                channels->setContentOffset(Point(0, channels->contentOffset().y - 80));
        });
    }
}

void LiveTVViewController::loadNextChannelPage()
{
    if (m_liveVideoArray.size() >= m_tvListcount)
        return;
    // Raised before the request, which reads it; from page 1 this asks for page 2, whose channels
    // are then appended.
    ++m_currentPageNum;
    LogCenterLiveExtend::loggingLiveLoadMoreTVStationsWithNextPageNumber(m_currentPageNum);
    startLoadLiveTVList();
    // Comes after the request, because the loading text appears only once the loading flag is set.
    setLoadMoreText();
}

// ------------------------------------------------------------ the channel list

int LiveTVViewController::numberOfSectionsInTableView(TableView* table)
{
    // The base has a table of its own that uses the same callbacks, so these methods answer for
    // the channel table and pass other tables on to the base.
    return table == m_channelTable ? 1 : BaseControl::numberOfSectionsInTableView(table);
}

int LiveTVViewController::numberOfRowsInSection(TableView* table, int section)
{
    return table == m_channelTable ? int(m_liveVideoArray.size()) : BaseControl::numberOfRowsInSection(table, section);
}

TableViewCell* LiveTVViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& path)
{
    if (table != m_channelTable)
        return BaseControl::cellForRowAtIndexPath(table, path);
    const QString identifier = QString::fromLatin1(kChannelCellIdentifier);
    auto* cell = dynamic_cast<LiveVideoTableViewCell*>(table->dequeueReusableCellWithIdentifier(identifier));
    if (!cell) {
        cell = new LiveVideoTableViewCell(TableViewCellStyle::Default, identifier, int(kChannelRowHeight));
        // Added only when a cell is created; a reused cell already has its separator.
        cell->addSeparatorImage(Image::named(QStringLiteral("DetailsPage-Live-Line.png")), Size(300, 2));
    }
    // A row past the end of the array gives a cell with an empty name and no picture request.
    const LiveVideoItemPtr channel = path.row < m_liveVideoArray.size() ? m_liveVideoArray.at(path.row) : nullptr;
    cell->nameLabel()->setText(channel ? channel->name : QString());
    // A reused cell may have had its line hidden by didSelectChannel().
    if (cell->lineView())
        cell->lineView()->setHidden(false);
    if (channel)
        cell->imageLoader()->loadImageWithURL(channel->icoBigPic, cell);
    return cell;
}

double LiveTVViewController::heightForRowAtIndexPath(TableView* table, const IndexPath& path)
{
    return table == m_channelTable ? kChannelRowHeight : BaseControl::heightForRowAtIndexPath(table, path);
}

// Passing the table on marks the choice as a tap, which is then logged. Taps in other tables do
// nothing here.
void LiveTVViewController::didSelectRowAtIndexPath(TableView* table, const IndexPath& path)
{
    if (table == m_channelTable)
        didSelectChannel(table, path);
}

void LiveTVViewController::scrollViewDidScroll(ScrollView* scrollView)
{
    if (scrollView != m_channelTable || m_liveVideoArray.size() >= m_tvListcount || m_reloading)
        return;
    // How far the view's lower edge lies beyond the content. Twenty rows of 70 and the footer of
    // 50 make 1450; with a view 700 high, an offset of 820 gives 70, which is past the limit of
    // 65, while 810 gives 60, which is not.
    const double past = scrollView->contentOffset().y + scrollView->bounds().height() - scrollView->contentSize().height;
    const bool pulled = past > kLoadMoreDistance;
    // The footer's text is set only when the limit is crossed, not on each scroll event.
    if (pulled != m_loadMorePulled) {
        m_loadMorePulled = pulled;
        setLoadMoreText();
    }
}

// The next page is asked for when the finger lifts, if the list is still past the limit. Dragging
// back before letting go clears the flag and cancels the pull.
void LiveTVViewController::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    if (scrollView != m_channelTable || m_liveVideoArray.size() >= m_tvListcount || m_reloading)
        return;
    if (m_loadMorePulled)
        loadNextChannelPage();
}
