/*
 * Runs a keyword search in two stages and shows both answers in one table: exact matches in
 * section 0 (a found artist first, then albums), general results in rows of tiles in section 1. A
 * first-page load asks for the exact matches, and their answer, good or bad, sends the general
 * request; later pages send the general request alone. Answers come back as notifications, and a
 * request ID of 0 means nothing is awaited, so the two search handlers drop an answer that finds
 * its ID at 0. Tapped results go to the playing controller, as a detail page or straight into
 * playback, or to a web page once the site's address has been fetched; the choice is logged on the
 * way.
 */
#include "Class/Search/SearchResViewController.h"

#include "Class/Controller/Search/SearchKeywordState.h"
#include "Class/Search/Logging.h"
#include "Class/Controller/viewController/HomePageServices.h"
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Search/AccurateSearchCell.h"
#include "Class/Search/SearchResultLogging.h"
#include "Class/View/BaseView/ChannelCustomCell.h"
#include "Class/VideoPlayer/QMVideoPlayerViewController_iPad.h"
#include "Class/View/VideoViews/VideoPosterView.h"
#include "modules/DataCenter/DataCenter/DataCenter+SearchExtend.h"
#include "modules/DataCenter/DataCenter/DataCenter.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/LogCenter/LogCenter+Browsing.h"
#include "modules/Utility/Classes/GrowlView/GrowlView.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/foundation/Services.h"
#include "platform/ui/Fonts.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"

#include <cmath>

using namespace platform::ui;

namespace {

const QColor kSearchResNoticeGrey = QColor::fromRgbF(0.41f, 0.41f, 0.41f);
// The two sections use separate reuse identifiers because their cells are of different classes;
// cellForRowAtIndexPath casts what it dequeues and builds a new cell when the cast gives null.
const QString kSearchResAccurateCellId = QStringLiteral("accurateSearchCell");
const QString kSearchResGeneralCellId = QStringLiteral("ChannelCustomCellForSearch");

// The shared player gives way to the detail page.
void searchResDestroySharedPlayer()
{
    // Does nothing unless the player is showing. No completion callback is passed, so callers are
    // not told when the teardown has ended.
    if (QMVideoPlayerViewController::isBeingShowed())
        QMVideoPlayerViewController_iPad::defaultVideoPlayerViewController()->destoryVideoPlayerWithCompletion(nullptr);
}

// Unwraps the albums in their order. An entry of another type, or one holding a null pointer, is
// left out, so the result can be shorter than the input: three entries with one null give two
// albums.
VideoAlbumList searchResAlbumsOf(const QVariantList& list)
{
    VideoAlbumList albums;
    for (const QVariant& v : list)
        if (auto album = v.value<VideoAlbumPtr>())
            albums.append(album);
    return albums;
}

} // namespace

SearchResViewController::SearchResViewController() = default;

SearchResViewController::~SearchResViewController()
{
    cancelSearchRequests();
    // The web address request has an ID of its own that cancelSearchRequests does not touch, so it
    // is cancelled separately.
    if (m_got3rdPartPlayInfoRequestID != 0)
        DataCenter::sharedCenter().cancelDataRequestWithRequestID(m_got3rdPartPlayInfoRequestID);
    // The observer handles go while the other members are still alive, instead of at their turn in
    // the members' destruction.
    m_observers.clear();
}

// ------------------------------------------------------------ life cycle

void SearchResViewController::viewDidLoad()
{
    BaseControl::viewDidLoad();
    m_videosTotalCount = 0;
    ViewController::view()->setFrame(Rect(0, 54, 1024, 756));
    setVideoType(-2);
    setOrderType(unsigned(getDefaultOrderType()));
    tableView()->setSeparatorStyle(TableViewCellSeparatorStyle::None);
    // Leaves the wait view showing over an empty table; no request is sent from here, loading
    // starts with loadSearchVideoList or loadVideos.
    prepareToReloadData();
    resetSearchResultArray();
    m_accurateSearchRequestID = 0;
    m_ambiguouseSearchRequestID = 0;
    m_got3rdPartPlayInfoRequestID = 0;
    tableView()->setTableHeaderView(nullptr);
}

void SearchResViewController::viewDidUnload()
{
    // Cancelling sets both search IDs to 0 before the data is cleared, so a late answer is dropped
    // instead of refilling the emptied lists.
    cancelSearchRequests();
    BaseControl::viewDidUnload();
    clearDataAndViews();
}

void SearchResViewController::viewWillDisappear(bool animated)
{
    BaseControl::viewWillDisappear(animated);
}

void SearchResViewController::registerNotifications()
{
    auto& center = platform::NotificationCenter::defaultCenter();
    // Each handler captures this together with the guard and tests the guard first, so a
    // notification that arrives after the page is gone does not touch it.
    const platform::GuardRef guard = this->guard().ref();
    // The album travels in the user info. A missing or wrongly typed entry turns into a null
    // pointer, which enterMidPageWithVideoAlbum ignores.
    m_observers.push_back(center.addObserver(
        QString::fromUtf8(kNotificationTouchVideoViewEnterMidpage), nullptr, [this, guard](const platform::Notification& n) {
            if (guard)
                enterMidPageWithVideoAlbum(n.userInfo.value(QStringLiteral("videoAlbum")).value<VideoAlbumPtr>());
        }));
    m_observers.push_back(center.addObserver(
        QString::fromUtf8(kNotificationGotAcuurateSearchResult), nullptr, [this, guard](const platform::Notification& n) {
            if (guard)
                accurateSearchResultDidFinish(responseItemFromUserInfo(n.userInfo));
        }));
    m_observers.push_back(center.addObserver(
        QString::fromUtf8(kNotificationGotAmbiguouseSearchResult), nullptr,
        [this, guard](const platform::Notification& n) {
            if (guard)
                ambiguouseSearchResultDidFinish(responseItemFromUserInfo(n.userInfo));
        }));
    m_observers.push_back(center.addObserver(
        QString::fromUtf8(kNotificationGot3rdPartVideoPlayInfo), nullptr, [this, guard](const platform::Notification& n) {
            if (guard)
                got3rdPartVideoPlayInfo(responseItemFromUserInfo(n.userInfo));
        }));
}

// ------------------------------------------------------------ searches

void SearchResViewController::prepareToReloadData()
{
    // Puts paging back to the start and empties the data before updateTableView, so the table
    // reloads with no rows from the former search; the wait view then covers the gap until an
    // answer comes.
    setCurrentPageNum(1);
    m_videosTotalCount = 0;
    setVideoCountPerPage(kPageSize);
    clearCacheMemory();
    mutableVideoAlbums().clear();
    m_accurateVideosArray.clear();
    m_artistItem.reset();
    updateTableView();
    showWaitView(true);
}

void SearchResViewController::resetSearchResultArray()
{
    // Touches the data only: the table, the counts and the page number stay as they are, which is
    // why callers that need those reset do so themselves.
    mutableVideoAlbums().clear();
    m_accurateVideosArray.clear();
    m_artistItem.reset();
}

void SearchResViewController::clearDataAndViews()
{
    m_keyword.clear();
    // The shared keyword goes together with the page's own, because the artist's video strips log
    // their clicks with the shared one.
    platform::service<SearchKeywordState>()->setKeyWord(QString());
    resetSearchResultArray();
    m_videosTotalCount = 0;
    setVideoTotalCount(0);
}

void SearchResViewController::resetToResearch()
{
    ViewController::view();
    setVideoType(-2);
    setOrderType(4);
    resetSearchResultArray();
    prepareToReloadData();
    // Sets both IDs to 0, so answers still on their way for the former keyword are dropped and
    // cannot fill the lists just emptied.
    cancelSearchRequests();
}

void SearchResViewController::reloadVideoes()
{
    // Only the general results are emptied here. The exact albums and the artist stay on the page
    // until the new answer replaces them.
    mutableVideoAlbums().clear();
    showWaitView(true);
    setTableFooterViewVisible(false);
    setCurrentPageNum(1);
    // The largest unsigned value stands for a total not yet known: isLastPage compares the loaded
    // count with it, so no list counts as complete until an answer brings the real total.
    setVideoTotalCount(0xFFFFFFFFu);
    loadVideos();
}

void SearchResViewController::closeSearchView()
{
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNSNotificationCloseSearchView), nullptr,
                                                       {{QStringLiteral("object"), true}});
}

void SearchResViewController::loadSearchVideoList()
{
    // The result is unused; the call makes sure the view exists first, since viewDidLoad resets
    // the lists and request IDs and must not do so after a load has begun.
    ViewController::view();
    if (bViewCleared()) {
        // A cleared view is loaded anew even when coming back from the player, because this test
        // precedes the player's; the flag is then taken back so that the next call can reuse the
        // results.
        startLoadVideoList();
        setViewCleared(false);
    } else if (bEnterVideoPlayerView() && !videoAlbums().isEmpty()) {
        // Back from the player: the results are shown again as they were.
        showWaitView(false);
        // Redraws from the lists in memory, without a request.
        _updateTableView();
    } else {
        startLoadVideoList();
    }
}

bool SearchResViewController::hasNetwork() const
{
    // Status 0 is the only one taken as offline; any other kind of connection counts as a network.
    return ConfigurationCenter::sharedCenter().currentReachabilityStatus() != 0;
}

void SearchResViewController::showNetworkNotice(bool show)
{
    // The lists' offline tip, with its retry, stands for the results.
    if (show)
        createOfflineTipView();
    else
        removeOfflineTipView();
}

void SearchResViewController::loadVideos()
{
    if (!hasNetwork()) {
        // Offline, no request goes out and so no answer would take the wait view down; it has to
        // be hidden here, next to the notice with its retry.
        showNetworkNotice(true);
        showWaitView(false);
        return;
    }
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kNotificationSegmentCyrlSetDefaultIndex));
    showNetworkNotice(false);
    setVideoRequestRes(0);
    // Without a keyword nothing is asked, though the offline notice has been removed by now.
    if (m_keyword.isEmpty())
        return;
    auto& dc = DataCenter::sharedCenter();
    // Page 1 starts the two-stage search: only the exact request is sent here, and
    // accurateSearchResultDidFinish sends the general one. From page 2 on the exact matches are
    // already there, so just the next general page is asked for.
    if (currentPageNum() <= 1) {
        // Cleared only at the start of a search, so a failure in either stage is still known when
        // adjustTableView chooses between the two notices.
        m_searchFailed = false;
        if (m_accurateSearchRequestID != 0)
            dc.cancelDataRequestWithRequestID(m_accurateSearchRequestID);
        m_accurateSearchRequestID = SearchExtend::requestAccurateSearchResultByKeyword(dc, m_keyword, 2, 1);
    } else {
        sendAmbiguouseSearchRequest(2, -1);
    }
}

// Asks for the page that currentPageNum names, so callers set the page number first. An earlier
// general request still waiting is cancelled, leaving at most one in flight.
void SearchResViewController::sendAmbiguouseSearchRequest(int feeType, int orderType)
{
    auto& dc = DataCenter::sharedCenter();
    if (m_ambiguouseSearchRequestID != 0)
        dc.cancelDataRequestWithRequestID(m_ambiguouseSearchRequestID);
    m_ambiguouseSearchRequestID = SearchExtend::requestAmbiguouseSearchResultByKeyword(
        dc, m_keyword, feeType, orderType, int(currentPageNum()), kPageSize);
}

void SearchResViewController::cancelSearchRequests()
{
    auto& dc = DataCenter::sharedCenter();
    if (m_accurateSearchRequestID != 0)
        dc.cancelDataRequestWithRequestID(m_accurateSearchRequestID);
    if (m_ambiguouseSearchRequestID != 0)
        dc.cancelDataRequestWithRequestID(m_ambiguouseSearchRequestID);
    // Zeroing matters as much as cancelling: the answer handlers take 0 as nothing awaited and
    // return at once.
    m_accurateSearchRequestID = 0;
    m_ambiguouseSearchRequestID = 0;
}

// ------------------------------------------------------------ answers

void SearchResViewController::accurateSearchResultDidFinish(const ResponseItemPtr& response)
{
    // The notification reaches whoever observes it, so an ID of 0 means the answer is not for a
    // search this page is waiting on.
    if (m_accurateSearchRequestID == 0 || !response)
        return;
    m_accurateSearchRequestID = 0;
    const QVariantMap data = response->responseDictionary();
    // A converted error of 2 marks the search as failed, which makes adjustTableView offer a retry
    // instead of saying that nothing was found.
    m_searchFailed = convertResponseErrToJsonDataErr(response->returnCode) == 2;
    if (response->returnCode == 0 && !data.isEmpty()) {
        // An answer without the albums key leaves the array alone; one with the key replaces it,
        // even by an empty list. Albums that are not of the search type are skipped, since the
        // cells and the outside-site path need its sources.
        if (data.contains(QString::fromUtf8(kAccurateSearchResultKeyAlbums))) {
            m_accurateVideosArray.clear();
            for (const VideoAlbumPtr& album :
                 searchResAlbumsOf(data.value(QString::fromUtf8(kAccurateSearchResultKeyAlbums)).toList()))
                if (auto found = std::dynamic_pointer_cast<SearchVideoAlbum>(album))
                    m_accurateVideosArray.append(found);
        }
        if (auto star = data.value(QString::fromUtf8(kAccurateSearchResultKeyStar)).value<ArtistItemPtr>())
            m_artistItem = star;
        // The exact matches are shown at once, without waiting for the general ones.
        _updateTableView();
        showWaitView(false);
    }
    // The general results follow the exact ones, found or not.
    sendAmbiguouseSearchRequest(0, 0);
    // The general request has just been given its ID, so the no-result part of adjustTableView is
    // passed over and only the table's layout is set.
    adjustTableView();
}

void SearchResViewController::ambiguouseSearchResultDidFinish(const ResponseItemPtr& response)
{
    if (m_ambiguouseSearchRequestID == 0 || !response)
        return;
    // Has to be 0 before adjustTableView runs below, because its no-result check asks that neither
    // request is pending.
    m_ambiguouseSearchRequestID = 0;
    const QVariantMap data = response->responseDictionary();
    // An empty answer with return code 0 does not count as a result either and goes to the
    // branches further down.
    if (response->returnCode == 0 && !data.isEmpty()) {
        const VideoAlbumList list =
            searchResAlbumsOf(data.value(QString::fromUtf8(kAmbiguouseSearchResultKeyVideoList)).toList());
        // Pages add up in the album list, while JsonDataRequestFinished is handed only the new
        // page.
        mutableVideoAlbums().append(list);
        const int total = data.value(QString::fromUtf8(kAmbiguouseSearchResultKeyTotalCount)).toInt();
        // When the answer gives no total, the number loaded so far stands in. With total 0 and 7
        // albums the total becomes 7, and isLastPage then holds.
        m_videosTotalCount = total != 0 ? total : int(videoAlbums().size());
        JsonDataRequestFinished(list, m_videosTotalCount);
    } else if (currentPageNum() > 1) {
        // A later page that failed is given back: the next pull asks again.
        setCurrentPageNum(currentPageNum() - 1);
        removeTableFooterIndicatorView();
        setHaveMoreVideos();
    } else if (convertResponseErrToJsonDataErr(response->returnCode) == 2) {
        m_searchFailed = true;
    }
    if (m_accurateVideosArray.isEmpty())
        LogCenterSearchExtend::loggingSearchNoResultWithHotWord(m_keyword);
    // Logs the number of exact albums and of all general albums loaded so far, not of the latest
    // page alone.
    LogCenterSearchExtend::loggingSearchGotResultWithHotWord(m_keyword, QString::number(m_accurateVideosArray.size()),
                                                             QString::number(videoAlbums().size()));
    adjustTableView();
}

void SearchResViewController::JsonDataRequestFinished(const VideoAlbumList& list, int total)
{
    if (total > 0) {
        // Set before the table state is updated, since isLastPage compares the loaded count with
        // this total.
        setVideoTotalCount(unsigned(total));
        updatePageInfoLabel();
        // A total above 0 with an empty page is marked through the request result, and the table
        // state is told that nothing new came.
        if (list.isEmpty())
            setVideoRequestRes(1);
        updateTableViewState(list, !list.isEmpty());
    } else {
        mutableVideoAlbums().clear();
        updateTableView();
    }
    noVideoAlertShow(videoAlbums().isEmpty());
}

void SearchResViewController::adjustTableView()
{
    // The notices wait until both stages are over and nothing at all was found: no general album,
    // no exact album and no artist. One earlier answer that is empty must not raise them while the
    // other is pending.
    if (m_accurateSearchRequestID == 0 && m_ambiguouseSearchRequestID == 0 && videoAlbums().isEmpty()
        && m_accurateVideosArray.isEmpty() && !m_artistItem) {
        // Not found, or not asked: a search that got no answer found nothing
        // either, and its retry is offered.
        noVideoAlertShow(!m_searchFailed);
        showWaitView(false);
        showNetworkNotice(m_searchFailed);
    }
    TableView* table = tableView();
    if (!table)
        return;
    table->setContentInset(EdgeInsets{0, 0, -40, 0});
    table->setFrame(Rect(0, -1, table->frame().width(), 635));
    // This runs after each answer, so the comparison keeps the header from being rebuilt every
    // time; it is set again only if another header has taken its place.
    if (!m_tableHeaderPlaceholder || table->tableHeaderView() != m_tableHeaderPlaceholder) {
        auto* placeholder = new View(Rect(0, 0, 10, 10));
        placeholder->setBackgroundColor(Qt::transparent);
        table->setTableHeaderView(placeholder);
        m_tableHeaderPlaceholder = placeholder;
    }
}

void SearchResViewController::got3rdPartVideoPlayInfo(const ResponseItemPtr& response)
{
    // The request is over whether it succeeded or not, so the ID is dropped before the checks and
    // a later tap has nothing to cancel.
    m_got3rdPartPlayInfoRequestID = 0;
    if (!response || response->returnCode != 0)
        return;
    const VideoItemPtr video = response->responseData.value<VideoItemPtr>();
    if (!video)
        return;
    SearchResultLogging::logPlayedOnWeb(video->webPlayUriString);
    openWebPlayAddress(video->webPlayUriString);
}

void SearchResViewController::openWebPlayAddress(const QString& address)
{
    // The tab bar controller presents the page, or the playing controller when there is none. With
    // neither the method returns before creating the page, so nothing is left without an owner.
    ViewController* presenter = platform::service<HomePageShell>()->tabBarController();
    if (!presenter)
        presenter = m_playingVideoController.data();
    if (!presenter)
        return;
    WebViewController* page = WebViewController::withAddrSwitch(true, true);
    page->setDelegate(this, this);
    // The plain pointer is kept before the next line passes ownership to the presenter; it is this
    // class's reference and not its to delete.
    m_outsideSitePage = page;
    presenter->presentViewController(std::unique_ptr<ViewController>(page), true);
    page->openUrl(address);
}

bool SearchResViewController::webViewControllerShouldStartLoad(WebViewController*, const WebRequest& request,
                                                               WebNavigationType type)
{
    // Only links the user follows are logged here, as the first address was logged by
    // got3rdPartVideoPlayInfo before the page opened.
    if (type == WebNavigationType::LinkClicked)
        SearchResultLogging::logPlayedOnWeb(request.url.toString());
    return true;
}

// ------------------------------------------------------------ hooks of the base

void SearchResViewController::setVideoOrderType(int index)
{
    // Indexes 1 to 3 are order types as they stand; anything else, 0 and negative values included,
    // becomes 4, the order that resetToResearch also sets.
    setOrderType(index == 1 || index == 2 || index == 3 ? unsigned(index) : 4u);
}

QStringList SearchResViewController::getDefaultRankTitles()
{
    return {QStringLiteral(" 相关度 "), QStringLiteral("  最新  "), QStringLiteral("  最热  "), QStringLiteral("  好评  ")};
}

bool SearchResViewController::isLastPage(const VideoAlbumList&, bool) const
{
    // Judged by the totals, so both arguments are ignored: with 45 found, 20 loaded means more to
    // come and 45 loaded means the end.
    return unsigned(videoAlbums().size()) >= videoTotalCount();
}

int SearchResViewController::getRowCount() const
{
    // Rounds up so that a partly filled last row still counts: one album more than kColumns gives
    // 2 rows, and no albums give 0.
    return (int(videoAlbums().size()) + kColumns - 1) / kColumns;
}

void SearchResViewController::_updateTableView()
{
    TableView* table = tableView();
    if (!table)
        return;
    table->reloadData();
    // Only a first page goes back to the top; when a later page is added the reader's place is
    // kept.
    if (currentPageNum() == 1 && !videoAlbums().isEmpty()) {
        // Section 0 is empty when there are no exact matches, and scrolling needs a row that
        // exists. Section 1 has one, as the general list was just found not to be empty.
        const int section = numberOfRowsInSection(table, 0) > 0 ? 0 : 1;
        table->scrollToRowAtIndexPath(IndexPath{section, 0}, TableViewScrollPosition::Top, false);
        // The row scroll puts the first row at the top edge; offset 0 then also brings the header
        // above it into sight.
        table->setContentOffset(Point(0, 0));
    }
}

void SearchResViewController::noVideoAlertShow(bool show)
{
    View* root = ViewController::view();
    // The label and picture are found by tag instead of being kept in members. They are built the
    // first time they are needed and afterwards only hidden and shown.
    auto* label = dynamic_cast<Label*>(root->viewWithTag(kNoResultLabelTag));
    auto* image = dynamic_cast<ImageView*>(root->viewWithTag(kNoResultImageTag));
    if (!show) {
        for (View* v : {static_cast<View*>(label), static_cast<View*>(image)})
            if (v) {
                root->sendSubviewToBack(v);
                v->setHidden(true);
            }
        return;
    }
    if (!label) {
        label = new Label(Rect(462, 180, 250, 140));
        label->setText(QStringLiteral("未能找到相关视频"));
        label->setFont(fonts::boldSystemFont(24));
        label->setTextColor(kSearchResNoticeGrey);
        label->setBackgroundColor(Qt::transparent);
        label->setTag(kNoResultLabelTag);
        root->addSubview(label);
    }
    if (!image) {
        image = new ImageView(Rect(320, 180, 129, 135));
        image->setImage(Image::named(QStringLiteral("Search－Icon-Nodecision.png")));
        image->setTag(kNoResultImageTag);
        root->addSubview(image);
    }
    // Brought to the front each time, since hiding sends them behind the other subviews.
    for (View* v : {static_cast<View*>(label), static_cast<View*>(image)}) {
        v->setHidden(false);
        root->bringSubviewToFront(v);
    }
}

void SearchResViewController::clearAllVisibleTableViewCell()
{
    if (!tableView())
        return;
    // Rows of the exact section fail the cast and keep their content.
    for (TableViewCell* cell : tableView()->visibleCells())
        if (auto* row = dynamic_cast<ChannelCustomCellForSearch*>(cell))
            row->clearVideoPosterView();
}

// ------------------------------------------------------------ opening results

QString SearchResViewController::trimmedKeyword() const
{
    // Used for the log entries of chosen results; the requests themselves send the keyword as it
    // was entered.
    return m_keyword.trimmed();
}

// Gives the place in the general results counted from 1, matched by vid: the third album gives 3.
// An album that is not in the list is reported as 1, and one without info is looked up as vid 0.
int SearchResViewController::generalResultPosition(const VideoAlbumPtr& album) const
{
    const int vid = album && album->albumInfo ? album->albumInfo->vid : 0;
    const VideoAlbumList& list = videoAlbums();
    for (int i = 0; i < list.size(); ++i)
        if (list.at(i) && list.at(i)->albumInfo && list.at(i)->albumInfo->vid == vid)
            return i + 1;
    return 1;
}

void SearchResViewController::enterMidPageWithVideoAlbum(const VideoAlbumPtr& album, bool animated,
                                                         const QString& enterSource)
{
    if (!album)
        return;
    // Without a playing controller no page opens, but the choice is still logged below. The shared
    // player is taken down first, so that it does not stay over the detail page.
    if (m_playingVideoController) {
        searchResDestroySharedPlayer();
        m_playingVideoController->enterMidPageWithVideoAlbum(album, animated, enterSource);
    }
    const int vid = album->albumInfo ? album->albumInfo->vid : 0;
    // This overload serves the general results: it logs order -1 with the page number, and names
    // the album by its vid, or by its aid text when the vid is 0.
    SearchResultLogging::logChosenResult({.order = QStringLiteral("-1"),
                                          .key = trimmedKeyword(),
                                          .page = QString::number(currentPageNum()),
                                          .rID = vid != 0 ? QString::number(vid) : SearchResultLogging::aidText(album)});
    SearchResultLogging::logAlbumAction(21007, {{QStringLiteral("playstyle"), QStringLiteral("0")}}, album);
}

// Serves the exact results and the tiles that post the touch notification. It differs from the
// overload above in its fixed enter source and in the log, which has order 1, no page and the aid
// text.
void SearchResViewController::enterMidPageWithVideoAlbum(const VideoAlbumPtr& album)
{
    if (!album)
        return;
    if (m_playingVideoController) {
        searchResDestroySharedPlayer();
        m_playingVideoController->enterMidPageWithVideoAlbum(album, true, QString::fromUtf8(kSearchEnterSourceAccurate));
    }
    SearchResultLogging::logChosenResult(
        {.order = QStringLiteral("1"), .key = trimmedKeyword(), .rID = SearchResultLogging::aidText(album)});
    SearchResultLogging::logAlbumAction(21007, {{QStringLiteral("playstyle"), QStringLiteral("0")}}, album);
}

void SearchResViewController::playVideoWithVideoAlbum(const VideoAlbumPtr& album)
{
    // Unlike the two methods above, nothing is logged when there is no controller to play with.
    if (!m_playingVideoController || !album)
        return;
    m_playingVideoController->playVideoWithVideoAlbum(album);
    const int vid = album->albumInfo ? album->albumInfo->vid : 0;
    SearchResultLogging::logChosenResult({.order = QStringLiteral("1"),
                                          .key = trimmedKeyword(),
                                          .page = QString::number(currentPageNum()),
                                          .rID = vid != 0 ? QString::number(vid) : SearchResultLogging::aidText(album)});
    SearchResultLogging::logAlbumAction(21007, {{QStringLiteral("playstyle"), QStringLiteral("3")}}, album);
}

void SearchResViewController::videoViewTouched(View* tile, const QString&)
{
    auto* poster = dynamic_cast<VideoPosterView*>(tile);
    const VideoAlbumPtr album = poster ? poster->videoAlbum() : nullptr;
    if (!album)
        return;
    if (album->hasCopyRight())
        enterMidPageWithVideoAlbum(album, true, QString::fromUtf8(kSearchEnterSourceGeneral));
    else
        playVideoWithVideoAlbum(album);
    // Logged after the opening, with the tile's place in the general results; the exact position
    // is left empty.
    LogCenterSearchExtend::loggingSearchClickSearchReasultWithAid(
        SearchResultLogging::aidText(album), SearchResultLogging::vidText(album), QVariant(), QVariant(), QVariant(),
        QString::number(generalResultPosition(album)), QVariant(), m_keyword);
}

// Starts the way to an outside site's page for the first video of the selected source. Returns
// false, with nothing logged or requested, when the source has no usable video, and the caller
// then falls back to the detail page.
bool SearchResViewController::openOutsideSiteAlbum(const std::shared_ptr<SearchVideoAlbum>& album)
{
    const SearchVideoSourcePtr source = album->selectedVideoSource();
    if (!source || !source->searchVideoItems || source->searchVideoItems->isEmpty()
        || !source->searchVideoItems->first())
        return false;
    const QString vid = QString::number(source->searchVideoItems->first()->vid);
    SearchResultLogging::logChosenResult({.order = QStringLiteral("1"),
                                          .key = trimmedKeyword(),
                                          .domain = source->nameEN,
                                          .rID = SearchResultLogging::aidText(album),
                                          .urlID = vid});
    SearchResultLogging::logAlbumAction(21007, {{QStringLiteral("playstyle"), QStringLiteral("1")}}, album, vid);
    // The position counts the exact albums from 1; an artist shown above them is not included.
    LogCenterSearchExtend::loggingSearchClickSearchReasultWithAid(
        SearchResultLogging::aidText(album), SearchResultLogging::vidText(album),
        QString::number(m_accurateVideosArray.indexOf(album) + 1), QVariant(), QStringLiteral("1"), QVariant(),
        QVariant(), m_keyword);
    auto& dc = DataCenter::sharedCenter();
    // Replaces a request still waiting, so of two quick taps only the later one should open a
    // page.
    if (m_got3rdPartPlayInfoRequestID != 0)
        dc.cancelDataRequestWithRequestID(m_got3rdPartPlayInfoRequestID);
    // The web page does not open here: got3rdPartVideoPlayInfo opens it when the address arrives.
    m_got3rdPartPlayInfoRequestID = SearchExtend::request3rdPartVideoPlayInfoByVideoId(dc, vid);
    // Of no page: it names the site whose web page opens over this one.
    GrowlView::showMessage(QStringLiteral("以下视频由%1提供").arg(source->nameEN), QString(), nullptr, Point(0, 0), 2.0,
                           true);
    return true;
}

// ------------------------------------------------------------ table

int SearchResViewController::numberOfSectionsInTableView(TableView*)
{
    return 2;
}

int SearchResViewController::numberOfRowsInSection(TableView*, int section)
{
    // The artist, if found, takes row 0 and moves the albums down by one: an artist and 3 albums
    // make 4 rows. The cell, height and selection methods rely on the same shift.
    if (section == 0)
        return int(m_accurateVideosArray.size()) + (m_artistItem ? 1 : 0);
    return getRowCount();
}

TableViewCell* SearchResViewController::cellForRowAtIndexPath(TableView* table, const IndexPath& path)
{
    if (path.section == 0) {
        auto* cell = dynamic_cast<AccurateSearchCell*>(table->dequeueReusableCellWithIdentifier(kSearchResAccurateCellId));
        if (!cell)
            cell = new AccurateSearchCell(kSearchResAccurateCellId);
        // With an artist, row 0 gives -1 and means the artist, and row 1 gives album 0; without
        // one, row and album index are equal.
        const int albumRow = path.row - (m_artistItem ? 1 : 0);
        if (albumRow < 0) {
            cell->updataWithArtistItem(m_artistItem);
        } else if (albumRow < m_accurateVideosArray.size()) {
            const auto& album = m_accurateVideosArray.at(albumRow);
            cell->updataWithVideoAlbum(album, album->isFromQUMA() ? AccurateSearchCell::OwnAlbum
                                                                  : AccurateSearchCell::OutsideAlbum);
        }
        return cell;
    }
    auto* cell = dynamic_cast<ChannelCustomCellForSearch*>(table->dequeueReusableCellWithIdentifier(kSearchResGeneralCellId));
    if (!cell) {
        // What does not depend on the row is set once, at creation, and survives reuse. The albums
        // are filled in by willDisplayCell.
        cell = new ChannelCustomCellForSearch(TableViewCellStyle::Default, kSearchResGeneralCellId);
        cell->setEnterSource(QString::fromUtf8(kSearchEnterSourceGeneral));
        cell->setParentViewController(this);
        cell->addVideoPosterView(3, kColumns, false);
        cell->setSelectionStyle(TableViewCellSelectionStyle::None);
        cell->setBackgroundColor(Qt::transparent);
    }
    return cell;
}

double SearchResViewController::heightForRowAtIndexPath(TableView*, const IndexPath& path)
{
    // Only the artist's row has the tall height; without an artist, row 0 is an album row of 207
    // like the rest.
    if (path.section == 0)
        return m_artistItem && path.row == 0 ? 474 : 207;
    return 195;
}

double SearchResViewController::heightForHeaderInSection(TableView*, int)
{
    return 0;
}

View* SearchResViewController::viewForHeaderInSection(TableView*, int)
{
    return nullptr;
}

double SearchResViewController::heightForFooterInSection(TableView*, int section)
{
    return section == 0 ? 50 : 0;
}

View* SearchResViewController::viewForFooterInSection(TableView*, int section)
{
    if (section != 0)
        return nullptr;
    // An empty view that leaves a gap of 50 between the exact and the general results.
    auto* footer = new View(Rect(20, 0, 1024, 50));
    footer->setBackgroundColor(Qt::transparent);
    return footer;
}

void SearchResViewController::willDisplayCell(TableView*, TableViewCell* cell, const IndexPath& path)
{
    if (path.section != 1)
        return;
    if (auto* row = dynamic_cast<ChannelCustomCellForSearch*>(cell)) {
        row->updateCellWithVideos(getVideosAtIndexPath(path, kColumns));
        // Only the first row carries the total. The others are given an empty title, which clears
        // the one a reused cell may have shown as row 0.
        row->setSectionTitle(path.row == 0 ? QStringLiteral("共搜到 %1 个视频").arg(m_videosTotalCount) : QString());
    }
}

void SearchResViewController::didSelectRowAtIndexPath(TableView*, const IndexPath& path)
{
    if (path.section != 0)
        return;
    const int albumRow = path.row - (m_artistItem ? 1 : 0);
    // Leaves out the artist's row, whose index is -1, and a row beyond the current list.
    if (albumRow < 0 || albumRow >= m_accurateVideosArray.size())
        return;
    const auto album = m_accurateVideosArray.at(albumRow);
    // The order of the two tests matters: the service's own album never reaches
    // openOutsideSiteAlbum, which would log and send a request.
    if (!album->isFromQUMA() && openOutsideSiteAlbum(album))
        return;
    // The service's own album, and one whose sites offer no video to play
    // (without sites, or none the answer named): its detail page, where the
    // service tells what it has of it.
    if (album->aid <= 0) {
        qCWarning(lcSearch) << "a result without an album and without a site's video to play";
        return;
    }
    // The overload without a source is the one for exact results; the click is then logged with
    // the album's place counted from 1, leaving out the artist's row.
    enterMidPageWithVideoAlbum(album);
    LogCenterSearchExtend::loggingSearchClickSearchReasultWithAid(
        SearchResultLogging::aidText(album), SearchResultLogging::vidText(album), QString::number(albumRow + 1),
        QVariant(), QStringLiteral("1"), QVariant(), QVariant(), m_keyword);
}

// ------------------------------------------------------------ the opening

std::unique_ptr<SearchResultsPage> SearchResultsPages::makeSearchResultsPage()
{
    // Callers own the page and see it only through the SearchResultsPage interface, so they need
    // not know this class.
    return std::make_unique<SearchResViewController>();
}
