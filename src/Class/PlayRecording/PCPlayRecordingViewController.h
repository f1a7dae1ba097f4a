#pragma once
// The personal centre's play-history page: the user's whole play history as
// posters, two to a row, on a time line grouped by day. The list loads 20
// records a page; pulling it up past its end loads the next page into the
// "两天前" group (later pages join the record list, so the empty state, the
// footer and the logged tap position count every record shown). An edit
// mode deletes records, sent in one removal when edit mode ends (by the
// button, by leaving the page or by a reload). A logged-out user sees the
// login tip in the header; after a login through it the list reloads. A
// tapped record opens through PRPlayRecordingViewManager. Main thread only.
#include "Class/Model/PlayRecording/PRPlayRecordingItem.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/PlayRecording/PCPlayRecordingListCell.h"
#include "Class/PlayRecording/PRHistoryTipViews.h"
#include "Class/PlayRecording/PlayRecordingLists.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/VideoPlayer/Boards/QMVPVideoListRefreshView.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class PCPlayRecordingListView;

// The page, as its list reports to it.
class PCPlayRecordingListViewDelegate : public virtual platform::Guarded {
public:
    virtual ~PCPlayRecordingListViewDelegate() = default;
    virtual void playRecordingListViewDidSelectedRecordItem(PCPlayRecordingListView* list,
                                                            const PRPlayRecordingItemPtr& item) = 0;
    // The state of a first page that could not be loaded.
    static constexpr int kLoadFailed = 4;
    // 0 the list shows, 2 empty, 3 loading, kLoadFailed failed.
    virtual void playRecordingShowLoadingTip(int state) = 0;
};

class PCPlayRecordingListView : public platform::ui::TableView,
                                public platform::ui::TableViewDataSource,
                                public platform::ui::TableViewDelegate,
                                public PCPlayRecordingListCellDelegate,
                                public QMVPVideoListRefreshViewDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    // More records than this show the pull-up footer.
    static constexpr int kFooterThreshold = 10;
    // The most pages one load asks for in a row: its page and the pages
    // that follow one folded to nothing. Past them the list shows what it
    // has and keeps its footer, so that pulling it up goes on from there.
    static constexpr int kPagesPerLoad = 10;

    explicit PCPlayRecordingListView(const platform::ui::Rect& frame);
    ~PCPlayRecordingListView() override;

    void setPlayRecordingDelegate(PCPlayRecordingListViewDelegate* delegate) { m_delegate = delegate; }
    void loadPlayRecordingData();
    void historyDataRequestFinished(const ResponseItemPtr& response);
    // From page 1 again; the rows stay until the answer replaces them,
    // but for those whose removal waits to reach the service.
    void reloadRecordingData();
    void cleanupRecordingData();
    void showEditState(bool on);
    void deletePlayRecordingItems();

    // --- state, for the page and tests ---
    const QList<PRPlayRecordingItemPtr>& recordingData() const { return m_recordingData; }
    const QStringList& sectionKeys() const { return m_days.keys; }
    QList<PRPlayRecordingItemPtr> recordsOfSection(int section) const;
    const QList<PRPlayRecordingItemPtr>& pendingDeletions() const { return m_pending; }
    int pageNumber() const { return m_pageNum; }
    bool hasMore() const { return m_hasMore; }
    bool isLoading() const { return m_loading; }
    bool isEditState() const { return m_editing; }
    QMVPVideoListFooterRefreshView* footerView() const { return m_footer.data(); }

    int numberOfSectionsInTableView(platform::ui::TableView* table) override;
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    using platform::ui::TableView::cellForRowAtIndexPath;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(platform::ui::TableView* table, int section) override;
    double heightForFooterInSection(platform::ui::TableView* table, int section) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override;

    void playRecordingListCellDidDeletedRecordingItem(PCPlayRecordingListCell* cell,
                                                      const PRPlayRecordingItemPtr& item) override;
    void playRecordingListCellDidSelectedRecordingItem(PCPlayRecordingListCell* cell,
                                                       const PRPlayRecordingItemPtr& item) override;
    void videoListRefreshViewDidTriggerRefresh(QMVPVideoListRefreshView* footer) override;
    std::optional<bool> videoListRefreshViewDataSourceIsLoading(QMVPVideoListRefreshView* footer) override;
    std::optional<bool> videoListRefreshViewDataSourceHaveMore(QMVPVideoListRefreshView* footer) override;

protected:
    void didMoveToSuperview() override;

private:
    void layoutQUMALogo();
    void layoutTimeLine();
    void layoutRefreshView();
    void dropRecords();
    // Takes the record out of its day group (an emptied group goes) and
    // out of the record list.
    void takeRecord(const PRPlayRecordingItemPtr& item);
    // The rows whose removal waits to reach the service go
    // (UserCenter::historyVideosAwaitingRemoval, what the lists' answers leave out).
    void leaveOutRecordsAwaitingRemoval();
    void askPage(int state);
    // Asks for the page m_pageNum, one more of the current load.
    void requestPage();
    void cancelRequest();

    PlayRecordingDays m_days;
    QList<PRPlayRecordingItemPtr> m_pending;
    QList<PRPlayRecordingItemPtr> m_recordingData;
    bool m_editing = false;
    int m_pageNum = 1;
    // The entries of the pages received since page 1, against the listing's total.
    qint64 m_entriesReceived = 0;
    // The pages asked for since the current load began.
    int m_pagesThisLoad = 0;
    bool m_hasMore = true;
    // A request is out; one at a time.
    bool m_loading = false;
    bool m_replaceNext = false;
    // The request out (null when none): only its answer is taken.
    RequestItemPtr m_request;
    QPointer<QMVPVideoListFooterRefreshView> m_footer;
    platform::GuardedPtr<PCPlayRecordingListViewDelegate> m_delegate;
};

class PCPlayRecordingViewController : public platform::ui::ViewController,
                                      public PersonalCenterHostedPage,
                                      public PCPlayRecordingListViewDelegate,
                                      public PRLoginTipViewDelegate,
                                      public CustomNetWorkErrTipViewDelegate {
    Q_OBJECT
public:
    static constexpr double kHeaderHeight = 58;
    static inline const QString kEnterSource = QStringLiteral("1000050001");

    PCPlayRecordingViewController();
    ~PCPlayRecordingViewController() override;

    void viewDidLoad() override;
    void myViewWillAppear() override;
    void myViewWillDisappear() override;

    void layoutHeaderView();
    void layoutLoginTipView();
    void layoutPlayRecordingTableView();
    void onEdit();
    void showLoadingView(int state);
    void loginBoardDidRemove();
    // The player has closed, or the page comes on screen again: edit mode
    // ends and the list loads from page 1.
    void shouldReloadRecordingListView();

    void playRecordingListViewDidSelectedRecordItem(PCPlayRecordingListView* list,
                                                    const PRPlayRecordingItemPtr& item) override;
    void playRecordingShowLoadingTip(int state) override { showLoadingView(state); }
    void loginTipViewDelegateWillShowLoginBoard(PRLoginTipView* tip) override;
    // The network tip's retry loads the list again.
    void reTryButtonClicked() override;

    // --- state, for tests ---
    bool isEditing() const { return m_editing; }
    PCPlayRecordingListView* listView() const { return m_list.data(); }
    platform::ui::Button* editButton() const { return m_editButton.data(); }
    PRLoginTipView* loginTipView() const { return m_loginTipView.data(); }
    PRLoadingView* loadingView() const { return m_loadingView.data(); }
    CustomNetWorkErrTipView* failureTip() const { return m_failureTip.data(); }
    platform::ui::View* headerView() const { return m_headerView.data(); }

private:
    // The lists' network tip in place of the records, for a first page that
    // could not be loaded.
    void showFailureTip();

    bool m_editing = false;
    QPointer<platform::ui::View> m_headerView;
    QPointer<platform::ui::Button> m_editButton;
    QPointer<PRLoginTipView> m_loginTipView;
    QPointer<PRLoadingView> m_loadingView;
    QPointer<CustomNetWorkErrTipView> m_failureTip;
    QPointer<PCPlayRecordingListView> m_list;
    platform::ObserverToken m_playerClosedObserver;
    platform::ObserverToken m_loginRemovedObserver;
};
