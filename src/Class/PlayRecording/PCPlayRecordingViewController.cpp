/*
 * Shows the play history as a paged table, inside a page with an edit button, a login tip and
 * loading, empty and failure views. Joining the page starts the list's first load; each answer is
 * grouped by day, the table is reloaded and the page is told which view to show. The request item,
 * the loading flag and the page number together decide which answer counts and what is asked next.
 * Deleted records leave the rows at once but are sent to the service in one batch when editing
 * ends. A reload ends editing first, then starts again from page 1, keeping the old rows until the
 * answer comes.
 */
#include "Class/PlayRecording/PCPlayRecordingViewController.h"


#include "Class/Controller/viewController/PageServices.h"
#include "Class/PlayRecording/Logging.h"
#include "Class/PlayRecording/PRPlayRecordingViewManager.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "modules/LogCenter/LogCenter+InitExtend.h"
#include "modules/UserCenter/UserCenter/UserCenter.h"
#include "modules/VideoPlayer/QMVideoPlayerViewController.h"
#include "platform/ui/Image.h"
#include "platform/ui/ImageView.h"

using namespace platform::ui;

namespace {

const QString kPCPageDayKeyOld = QStringLiteral("2");

} // namespace

// ==================================================================== the list

PCPlayRecordingListView::PCPlayRecordingListView(const Rect& frame) : TableView(frame, TableViewStyle::Plain)
{
    setBackgroundColor(Qt::transparent);
    setSeparatorStyle(TableViewCellSeparatorStyle::None);
    setDataSource(this, this);
    setDelegate(this, this);
    layoutQUMALogo();
    layoutTimeLine();
}

PCPlayRecordingListView::~PCPlayRecordingListView()
{
    // The answer callbacks hold a bare pointer to this list, so a request still out has to be
    // cancelled before the list goes.
    cancelRequest();
}

void PCPlayRecordingListView::cancelRequest()
{
    if (m_loading)
        UserCenter::shareInstance().cancelUserCenterRequestViaOwner(RequestOwner(this));
    // No request is out now: an answer of the cancelled one that comes all
    // the same is dropped.
    m_request.reset();
    m_loading = false;
}

void PCPlayRecordingListView::layoutQUMALogo()
{
    // Above the content: seen when the list is pulled down past its top.
    auto* logo = new ImageView(Image::named(QStringLiteral("Default-Logo.png")));
    // Centred one logo height above the top: a logo 40 high covers y -60 to -20, leaving a gap of
    // 20 over the first row.
    logo->setCenter(Point(bounds().width() / 2, -logo->bounds().height()));
    addSubview(logo);
}

void PCPlayRecordingListView::layoutTimeLine()
{
    auto* background = new View(bounds());
    background->setBackgroundColor(Qt::transparent);
    // The line belongs to the background view and shows through the rows, whose own backgrounds
    // are clear. Its middle, x 42, matches the rows' day marker.
    auto* line = new ImageView(Rect(40, 0, 4, bounds().height() - 20));
    line->setImage(Image::named(QStringLiteral("Myspace-Hirstroy-TimelineBg.png")).resizable(EdgeInsets(1, 3, 1, 3)));
    background->addSubview(line);
    setBackgroundView(background);
}

void PCPlayRecordingListView::didMoveToSuperview()
{
    TableView::didMoveToSuperview();
    // Also called when the list is taken out of its parent; no load may start then.
    if (!superview())
        return;
    askPage(3);
    loadPlayRecordingData();
}

void PCPlayRecordingListView::askPage(int state)
{
    // The list sends 0 when it has records to show, 2 when it has none, 3 when it starts loading
    // with nothing on screen, and kLoadFailed after a failure without records. Without a page the
    // state is lost.
    if (PCPlayRecordingListViewDelegate* page = m_delegate.get())
        page->playRecordingShowLoadingTip(state);
}

void PCPlayRecordingListView::loadPlayRecordingData()
{
    // One load at a time: a trigger while one is out (the footer's, late,
    // beside a reload) leaves it to go on.
    if (!m_hasMore || m_loading)
        return;
    // Counted anew for each load and not for each page, so pages chained from the answer handler
    // still run into the kPagesPerLoad limit.
    m_pagesThisLoad = 0;
    requestPage();
}

void PCPlayRecordingListView::requestPage()
{
    ++m_pagesThisLoad;
    m_loading = true;
    // A fresh item for each page: its identity is what tells one request's answer from another's.
    m_request = std::make_shared<RequestItem>();
    // Only the answer to the request out is taken: one to a request a
    // reload cancelled, should it still come, is dropped.
    const std::weak_ptr<RequestItem> asked = m_request;
    const auto answer = [this, asked](const ResponseItemPtr& response) {
        // The null test is needed besides the comparison: after a cancel both pointers can be null
        // and would compare equal. The callback holds the item weakly, so that the item is not
        // kept alive by its own callbacks.
        if (!m_request || asked.lock() != m_request) {
            qCDebug(lcPlayRecording) << "dropped the answer to a history request no longer out";
            return;
        }
        historyDataRequestFinished(response);
    };
    // Success and failure share one callback; historyDataRequestFinished tells them apart by the
    // records and the return code.
    m_request->setDelegateTarget(RequestOwner(this), answer, answer);
    UserCenter::shareInstance().getHistoryListWithRequestItem(m_request, m_pageNum, kPageSize);
}

void PCPlayRecordingListView::dropRecords()
{
    m_recordingData.clear();
    // layoutRefreshView makes a new footer if the records that follow are enough to need one.
    if (m_footer)
        m_footer->removeAndDelete();
    m_days.clear();
}

void PCPlayRecordingListView::historyDataRequestFinished(const ResponseItemPtr& response)
{
    // From here there are three ways on: a page that folded to nothing leads to the next page, a
    // page with records replaces or extends the list, and anything else ends the listing as empty
    // or failed.
    const PlayRecordingPage page = playRecordingPageOfAnswer(response);
    QList<PRPlayRecordingItemPtr> items = page.items;
    bool failed = false;
    // Page 1 starts a new listing, so the count from the previous one must not carry over into the
    // comparison with the total.
    if (m_pageNum == 1)
        m_entriesReceived = 0;
    m_entriesReceived += items.size();
    // The listing's total counts its entries: once they have all come, no
    // further page can hold one.
    const bool totalReached = page.total > 0 && m_entriesReceived >= page.total;
    if (page.foldedAway() && !totalReached) {
        // Every record of the page belonged to an album shown already: the
        // list goes on with the next page at once, as if this one had
        // brought its records. The service ends the chain with an empty
        // page; a load asks kPagesPerLoad pages at most, whatever total the
        // service gives, and then the list waits for the user to pull again.
        ++m_pageNum;
        if (m_pagesThisLoad < kPagesPerLoad) {
            qCDebug(lcPlayRecording) << "a history page folded to nothing; asking page" << m_pageNum;
            // This has already put a new item into m_request. The return must follow directly: the
            // reset at the end of this method would clear that item and its answer would be
            // dropped.
            requestPage();
            return;
        }
        // m_hasMore stays true and m_replaceNext is left alone, so the next load goes on from this
        // page number and can still replace old rows.
        qCDebug(lcPlayRecording) << "history pages folded to nothing" << m_pagesThisLoad
                                 << "times in a row; page" << m_pageNum << "waits for the next pull";
    } else if (!items.isEmpty()) {
        ++m_pageNum;
        m_hasMore = !totalReached;
        const int day = m_days.keys.isEmpty() ? PRPlayRecordingItem::Today : PRPlayRecordingItem::TwoDaysAgo;
        for (const PRPlayRecordingItemPtr& item : std::as_const(items))
            item->historyDays = day;
        // Sorts just this page. Further pages are appended behind the earlier ones, so the list is
        // ordered within pages and by page, not as a whole.
        PRPlayRecordingItem::sortByViewTime(items);
        if (m_recordingData.isEmpty() || m_replaceNext) {
            m_replaceNext = false;
            dropRecords();
            m_recordingData = items;
            cleanupRecordingData();
        } else {
            // A further page: its records join the record list and go to
            // "两天前", refilling that group's half-filled last row.
            m_recordingData += items;
            // The lookup creates an empty group if there is none. Sections are counted from the
            // keys, so the key has to be added as well or the group would not show.
            QList<PRPlayRecordingItemPtr>& old = m_days.groups[kPCPageDayKeyOld];
            if (!m_days.keys.contains(kPCPageDayKeyOld))
                m_days.keys << kPCPageDayKeyOld;
            old += items;
        }
        // The kit's table lays the changed rows out again.
        reloadData();
    } else {
        // An answer without records can be an empty history or a failure; a missing response
        // counts as a failure.
        failed = !response || response->returnCode != RequestReturnCodeSuccess;
        if (failed)
            qCDebug(lcPlayRecording) << "the history page's list failed with" << (response ? response->returnCode : -1);
        // A reload that brings no records clears the old rows, even on failure. A further page
        // that fails finds this flag off, so the rows already loaded stay and the page is told 0.
        if (m_replaceNext) {
            m_replaceNext = false;
            dropRecords();
            reloadData();
        }
        // No further page is asked for until the next reload.
        m_hasMore = false;
    }
    // A list that could not be loaded says so, never "nothing here".
    askPage(!m_recordingData.isEmpty() ? 0 : failed ? PCPlayRecordingListViewDelegate::kLoadFailed : 2);
    if (m_recordingData.size() > kFooterThreshold) {
        // Has to come first, as it creates the footer used by the next call. It also moves an
        // existing footer below the new rows.
        layoutRefreshView();
        m_footer->refreshScrollViewDataSourceDidFinishedLoading(this);
    }
    // With the item reset, a second answer to the same request is dropped. The loading flag is
    // cleared last, so a trigger raised by the steps above starts no second load.
    m_request.reset();
    m_loading = false;
}

void PCPlayRecordingListView::layoutRefreshView()
{
    if (!m_footer) {
        m_footer = new QMVPVideoListFooterRefreshView(Rect(0, 0, bounds().width(), PCPlayRecordingListCell::kRowHeight));
        m_footer->setBackgroundColor(Qt::transparent);
        m_footer->setDelegate(this);
        addSubview(m_footer);
    }
    // Brings the content height up to date after a table reload; otherwise the footer could be
    // placed at the end of the old rows.
    layoutIfNeeded();
    m_footer->setOrigin(Point(0, contentSize().height));
}

void PCPlayRecordingListView::takeRecord(const PRPlayRecordingItemPtr& item)
{
    // Walks a copy of the keys, because a group that becomes empty is removed together with its
    // key, leaving no section without rows. The table is not reloaded here; callers do that once
    // they have taken all they need.
    for (const QString& key : QStringList(m_days.keys)) {
        QList<PRPlayRecordingItemPtr>& group = m_days.groups[key];
        if (!group.removeOne(item))
            continue;
        if (group.isEmpty()) {
            m_days.groups.remove(key);
            m_days.keys.removeOne(key);
        }
        break;
    }
    m_recordingData.removeOne(item);
}

void PCPlayRecordingListView::leaveOutRecordsAwaitingRemoval()
{
    const QSet<qint64> removing = UserCenter::shareInstance().historyVideosAwaitingRemoval();
    bool taken = false;
    // Iterates over a copy, as takeRecord removes from m_recordingData itself.
    for (const PRPlayRecordingItemPtr& item : QList<PRPlayRecordingItemPtr>(m_recordingData)) {
        if (removing.contains(item->videoID)) {
            takeRecord(item);
            taken = true;
        }
    }
    if (!taken)
        return;
    reloadData();
    // Fewer rows make the content shorter, so an existing footer moves up. The test keeps this
    // step from creating one.
    if (m_footer)
        layoutRefreshView();
}

void PCPlayRecordingListView::reloadRecordingData()
{
    // Comes first because leaving edit mode sends the collected deletions, which then go out
    // before page 1 is asked for again.
    showEditState(false);
    cancelRequest();
    // The rows on screen stay until the answer replaces them, except those
    // deleted elsewhere (on the board) whose removal has not reached the
    // service yet: the answer leaves them out, and so do the rows meanwhile.
    leaveOutRecordsAwaitingRemoval();
    m_pageNum = 1;
    // The last listing may have ended with this off, and loadPlayRecordingData would then return
    // without asking.
    m_hasMore = true;
    m_loading = false;
    m_replaceNext = true;
    // With rows still on screen no loading view is shown over them.
    if (m_recordingData.isEmpty())
        askPage(3);
    loadPlayRecordingData();
}

void PCPlayRecordingListView::cleanupRecordingData()
{
    m_days.regroup(m_recordingData);
}

QList<PRPlayRecordingItemPtr> PCPlayRecordingListView::recordsOfSection(int section) const
{
    return m_days.section(section);
}

void PCPlayRecordingListView::showEditState(bool on)
{
    // Kept for rows created or reused later, which take their edit state from it in
    // cellForRowAtIndexPath.
    m_editing = on;
    playRecordingShowEditState<PCPlayRecordingListCell>(*this, on);
    if (!on && !m_pending.isEmpty())
        deletePlayRecordingItems();
}

void PCPlayRecordingListView::deletePlayRecordingItems()
{
    const QVariantList removals = playRecordingRemovals(m_pending);
    // Emptied before the request is made, so that ending edit mode again cannot send the same
    // records twice.
    m_pending.clear();
    if (!removals.isEmpty())
        UserCenter::shareInstance().removeHistoryRecords(removals);
}

int PCPlayRecordingListView::numberOfSectionsInTableView(TableView*)
{
    return int(m_days.keys.size());
}

int PCPlayRecordingListView::numberOfRowsInSection(TableView*, int section)
{
    // Two records to a row, rounded up: 3 records give (3 + 1) / 2 = 2 rows, 4 also give 2, and 5
    // give 3.
    return int((recordsOfSection(section).size() + 1) / 2);
}

TableViewCell* PCPlayRecordingListView::cellForRowAtIndexPath(TableView*, const IndexPath& indexPath)
{
    const QList<PRPlayRecordingItemPtr> group = recordsOfSection(indexPath.section);
    // Row 1 of a group of 3 takes mid(2, 2), which yields just the third record, and the cell then
    // hides its right poster.
    const QList<PRPlayRecordingItemPtr> records = group.mid(2 * indexPath.row, 2);
    auto* cell = qobject_cast<PCPlayRecordingListCell*>(
        dequeueReusableCellWithIdentifier(PCPlayRecordingListCell::reuseIdentifier()));
    if (cell) {
        cell->resetWithCellData(records);
    } else {
        cell = new PCPlayRecordingListCell(records);
        cell->setDelegate(this);
    }
    // These three calls must follow the refill, since it switches all three states off. In a group
    // of 3 records, row 0 gets the day marker and row 1 the bottom line.
    cell->showDayView(indexPath.row == 0);
    cell->showBottomLine(indexPath.row == numberOfRowsInSection(this, indexPath.section) - 1);
    cell->showEditState(m_editing);
    return cell;
}

double PCPlayRecordingListView::heightForRowAtIndexPath(TableView*, const IndexPath&)
{
    return PCPlayRecordingListCell::kRowHeight;
}

double PCPlayRecordingListView::heightForHeaderInSection(TableView*, int section)
{
    // Space above the first day and below the last one only; days in between follow each other
    // without a gap.
    return section == 0 ? 10 : 0;
}

double PCPlayRecordingListView::heightForFooterInSection(TableView*, int section)
{
    return section == m_days.keys.size() - 1 ? 30 : 0;
}

void PCPlayRecordingListView::scrollViewDidScroll(ScrollView* scrollView)
{
    if (m_footer)
        m_footer->refreshScrollViewDidScroll(scrollView);
}

void PCPlayRecordingListView::scrollViewDidEndDragging(ScrollView* scrollView, bool)
{
    if (m_footer)
        m_footer->refreshScrollViewDidEndDragging(scrollView);
}

void PCPlayRecordingListView::playRecordingListCellDidDeletedRecordingItem(PCPlayRecordingListCell* cell,
                                                                           const PRPlayRecordingItemPtr& item)
{
    const std::optional<IndexPath> path = indexPathForCell(cell);
    // A tap can come from a cell that is no longer in the table, or for a record already taken
    // out. Both are ignored, so a record is not queued twice.
    if (!path || path->section >= m_days.keys.size())
        return;
    if (!m_days.groups.value(m_days.keys.at(path->section)).contains(item))
        return;
    takeRecord(item);
    // The service is told when edit mode ends; until then the record is kept here.
    m_pending << item;
    reloadData();
    if (m_recordingData.isEmpty())
        askPage(2);
}

void PCPlayRecordingListView::playRecordingListCellDidSelectedRecordingItem(PCPlayRecordingListCell*,
                                                                            const PRPlayRecordingItemPtr& item)
{
    if (PCPlayRecordingListViewDelegate* page = m_delegate.get())
        page->playRecordingListViewDidSelectedRecordItem(this, item);
    // The logged position counts from 1 across all loaded records, not within the day: the record
    // at index 4 is logged as 5.
    LogCenterPlayingHistory::loggingPlayingHistoryTapVideoWithAid(
        QString::number(item->categoryID), QString::number(item->videoID), int(m_recordingData.indexOf(item)) + 1);
}

void PCPlayRecordingListView::videoListRefreshViewDidTriggerRefresh(QMVPVideoListRefreshView*)
{
    loadPlayRecordingData();
}

std::optional<bool> PCPlayRecordingListView::videoListRefreshViewDataSourceIsLoading(QMVPVideoListRefreshView*)
{
    return m_loading;
}

std::optional<bool> PCPlayRecordingListView::videoListRefreshViewDataSourceHaveMore(QMVPVideoListRefreshView*)
{
    return m_hasMore;
}

// ==================================================================== the page

PCPlayRecordingViewController::PCPlayRecordingViewController() = default;

PCPlayRecordingViewController::~PCPlayRecordingViewController() = default;

void PCPlayRecordingViewController::viewDidLoad()
{
    ViewController::viewDidLoad();
    view()->setClipsToBounds(true);
    // Reloads after playback, since watching changes the records' times and order.
    m_playerClosedObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QMVideoPlayerViewControllerHasBeenClosedNotification), nullptr,
        [this](const platform::Notification&) { shouldReloadRecordingListView(); });
}

void PCPlayRecordingViewController::myViewWillAppear()
{
    // The first appearance builds the header and the list, and the list loads by itself. Later
    // ones reload, except while the player is showing: its closing notification does that. The
    // login tip comes last because it is placed in the header.
    if (!m_list) {
        layoutHeaderView();
        layoutPlayRecordingTableView();
    } else if (!platform::service<VideoPlayerScreen>()->isBeingShowed()) {
        shouldReloadRecordingListView();
    }
    layoutLoginTipView();
}

void PCPlayRecordingViewController::myViewWillDisappear()
{
    // Leaving the page ends editing, which also sends the deletions collected so far.
    if (m_editing)
        onEdit();
}

void PCPlayRecordingViewController::layoutHeaderView()
{
    if (m_headerView)
        return;
    const double width = view()->bounds().width();
    m_headerView = new View(Rect(0, 0, width, kHeaderHeight));
    m_headerView->setBackgroundColor(Qt::transparent);
    auto* background = new ImageView(m_headerView->bounds());
    background->setImage(Image::named(QStringLiteral("MyspaceDownload-TopBarBg.png")).resizable(EdgeInsets(5, 5, 5, 5)));
    m_headerView->addSubview(background);
    m_editButton = new Button(Rect(width - 96, 10, 86, 38));
    m_editButton->setImage(Image::named(QStringLiteral("Myspace-Button-Editor-Normal.png")));
    m_editButton->setExclusiveTouch(true);
    m_editButton->addTarget(this, [this](Control*, const Event*) { onEdit(); }, ControlEventTouchUpInside);
    m_headerView->addSubview(m_editButton);
    view()->addSubview(m_headerView);
}

void PCPlayRecordingViewController::layoutLoginTipView()
{
    // Checked at each appearance, so a login made elsewhere removes the tip and a logout brings it
    // back.
    if (UserCenter::shareInstance().currentUserIsValid()) {
        if (m_loginTipView)
            m_loginTipView->removeAndDelete();
        return;
    }
    if (m_loginTipView || !m_headerView)
        return;
    m_loginTipView = new PRLoginTipView(PRLoginTipView::PageStyle);
    m_loginTipView->setDelegate(this);
    m_loginTipView->setOrigin(Point(0, (kHeaderHeight - m_loginTipView->bounds().height()) / 2));
    m_headerView->addSubview(m_loginTipView);
}

void PCPlayRecordingViewController::layoutPlayRecordingTableView()
{
    const Rect page = view()->bounds();
    auto* list = new PCPlayRecordingListView(Rect(0, kHeaderHeight, page.width(), page.height() - 20));
    // Must precede addSubview: joining the page makes the list report its loading state at once,
    // and without a delegate that report would be lost.
    list->setPlayRecordingDelegate(this);
    m_list = list;
    // Joining the page starts the first load.
    view()->addSubview(list);
}

void PCPlayRecordingViewController::showLoadingView(int state)
{
    // Any state but failure removes the failure tip, so it does not stay beside the loading view
    // or the records.
    if (state != PCPlayRecordingListViewDelegate::kLoadFailed && m_failureTip)
        m_failureTip->removeAndDelete();
    if (state == PCPlayRecordingListViewDelegate::kLoadFailed) {
        showFailureTip();
        return;
    }
    if (state == 0) {
        if (m_editButton)
            m_editButton->setHidden(false);
        if (m_list)
            m_list->setScrollEnabled(true);
        if (m_loadingView)
            m_loadingView->removeAndDelete();
        return;
    }
    // Other values change nothing more; from here on the state is loading or empty, and both use
    // the same view.
    if (state != PRLoadingView::kLoading && state != PRLoadingView::kEmpty)
        return;
    if (!m_loadingView) {
        m_loadingView = new PRLoadingView(PRLoadingView::PageStyle);
        m_loadingView->setCenter(view()->bounds().center());
        view()->addSubview(m_loadingView);
    }
    m_loadingView->showLoadingView(state);
    if (m_list)
        m_list->setScrollEnabled(false);
    // Nothing can be edited in an empty list. Loading leaves the button as it is, so once hidden
    // it returns with state 0.
    if (state == PRLoadingView::kEmpty && m_editButton)
        m_editButton->setHidden(true);
}

void PCPlayRecordingViewController::showFailureTip()
{
    if (m_loadingView)
        m_loadingView->removeAndDelete();
    if (m_editButton)
        m_editButton->setHidden(true);
    if (m_list)
        m_list->setScrollEnabled(false);
    // Repeated failures keep the one tip already on the page.
    if (m_failureTip)
        return;
    // The lists' network tip, with its retry alone: this page has no
    // offline list to send the user to.
    m_failureTip = CustomNetWorkErrTipView::addRetryTip(view(), view()->bounds().center(), this);
}

void PCPlayRecordingViewController::reTryButtonClicked()
{
    // The tip goes once its button's tap is over.
    CustomNetWorkErrTipView::removeRetryTip(m_failureTip);
    // The failure tip is shown when the list has no records, so this reload reports the loading
    // state before it sends its request.
    if (m_list)
        m_list->reloadRecordingData();
}

void PCPlayRecordingViewController::onEdit()
{
    if (!m_list)
        return;
    // A toggle, so callers that want to end editing check m_editing first. The list gets the new
    // state and sends its collected deletions when that is off.
    m_editing = !m_editing;
    m_editButton->setImage(Image::named(m_editing ? QStringLiteral("Myspace-Button-Cancel-Normal.png")
                                                  : QStringLiteral("Myspace-Button-Editor-Normal.png")));
    m_list->showEditState(m_editing);
}

void PCPlayRecordingViewController::shouldReloadRecordingListView()
{
    // The list's reload would end its own edit state alone; going through onEdit keeps the page's
    // flag and the button image in step.
    if (m_editing)
        onEdit();
    if (m_list)
        m_list->reloadRecordingData();
}

void PCPlayRecordingViewController::playRecordingListViewDidSelectedRecordItem(PCPlayRecordingListView*,
                                                                               const PRPlayRecordingItemPtr& item)
{
    if (!m_editing)
        PRPlayRecordingViewManager::playVideoWithRecordingItem(item, kEnterSource);
}

void PCPlayRecordingViewController::loginTipViewDelegateWillShowLoginBoard(PRLoginTipView*)
{
    // Observes the login board only from the moment it is about to open, and loginBoardDidRemove
    // drops the observer again after one closing.
    m_loginRemovedObserver = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kLoginViewDidRemoveUI), nullptr,
        [this](const platform::Notification&) { loginBoardDidRemove(); });
}

void PCPlayRecordingViewController::loginBoardDidRemove()
{
    m_loginRemovedObserver.reset();
    // A board closed without a login leaves the tip in place and the list untouched.
    if (!UserCenter::shareInstance().currentUserIsValid() || !m_loginTipView)
        return;
    // The animation may finish after the page is gone, so its end checks this before touching any
    // member.
    QPointer<PCPlayRecordingViewController> alive(this);
    PRLoginTipView* tip = m_loginTipView;
    // Slides the tip left by its own width: from x 0, a tip 400 wide ends at -400, just out of
    // view.
    View::animate(
        0.3, [tip] { tip->setOrigin(Point(tip->frame().x() - tip->bounds().width(), tip->frame().y())); },
        [this, alive](bool) {
            if (!alive)
                return;
            // Looked up again, because layoutLoginTipView may have removed the tip while it was
            // sliding.
            if (m_loginTipView)
                m_loginTipView->removeAndDelete();
            if (m_list)
                m_list->reloadRecordingData();
            else
                layoutPlayRecordingTableView();
        });
}
