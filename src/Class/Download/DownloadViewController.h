#pragma once
// The download page: every task of the download engine as a poster tile,
// five to a row, the tasks of one album gathered behind a folder tile that
// opens below its row (DownloadFolderView); edit mode with delete buttons,
// start-all or pause-all, the wireless-share button, the engine's alerts and
// the storage bar at the foot.
//
// One page for the process (sharedInstance), made at start-up: it is the
// engine's delegate from then on and raises the engine's disk-space alert
// also while it is not on screen; other engine events change the screen
// only while the page is shown.
//
// The list is copied on the main thread, where the engine changes it, and
// grouped on a worker of the shared pool; the groups come back to the main
// thread. At most one load runs; a load asked for meanwhile is dropped.
//
// Main thread only, but for the grouping.
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/Download/DownloadPageNeighbours.h"
#include "Class/Download/CapacityView.h"
#include "Class/Download/DownloadFolderView.h"
#include "Class/Download/DownloadView.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "platform/ui/TableView.h"

#include <QPointer>

#include <memory>

class MidPageDownloadSelectionViewControlller;

class DownloadViewController : public VideoPlayBaseController,
                               public platform::ui::TableViewDataSource,
                               public platform::ui::TableViewDelegate,
                               public DownloadCellDelegate,
                               public DownloadManagerDelegate,
                               public QMPlayerDownloadSelectionSheetDelegate {
    Q_OBJECT
public:
    static constexpr int kAllStartPauseMode = 100;
    static constexpr int kAllStartStartMode = 300;

    static DownloadViewController* sharedInstance();
    static bool hasInstance();
    // The view the page lays its overlays on: the root view controller's
    // view of the key window (the tab bar's).
    static platform::ui::View* rootView();

    // --- life cycle ---
    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void myViewWillAppear();
    void myViewWillDisappear();
    void networkChangedReachable() override;

    // --- the list ---
    void reloadDataSourceAndRefreshUI();
    const DownloadTaskList& listData() const { return m_listData; }
    const QList<DownloadTaskList>& categorizedList() const { return m_categorizedList; }
    bool isLoadingData() const { return m_isLoadingData; }
    bool isFirstLoadData() const { return m_isFirstLoadData; }
    bool isShowing() const { return m_isShowing; }

    // --- edit mode and buttons ---
    bool isEditing() const { return m_isEditing; }
    bool isActiveToEdit() const { return m_isActiveToEdit; }
    void startEdit();
    void cancelEdit();
    void didClickEdit();
    void didClickAllStartButton();
    void didClickShare();
    void adjustControlButtons();

    // --- tiles ---
    void downloadAction(const DownloadTaskPtr& task) override;
    void openFolder(DownloadCell* cell) override;
    void didClickAddMoreDownloadTasksBt(DownloadCell* cell) override;
    void deleteAlbumn(DownloadView* view);
    void deleteSingleDownloadTaskOfDownloadView(DownloadView* view);
    void refreshDownloadViewByDownloadTask(const DownloadTaskPtr& task);

    // --- the album folder ---
    bool isFolderOpened() const { return m_isFolderOpened; }
    int currentOpenedCellIndex() const { return m_currentOpenedCellIndex; }
    const DownloadTaskList& downloadTasksInFolder() const { return m_downloadTasksInFolder; }
    DownloadFolderView* folderView() const { return m_folderView.data(); }
    double folderHeight() const { return m_folderHeight; }
    double tableViewOffsetBeforeOpenFolder() const { return m_tableViewOffsetBeforeOpenFolder; }
    void closeFolder();
    void refreshFolderView();

    // --- wireless share and the dimming layer ---
    platform::ui::ViewController* wirelessNavigator() const { return m_wirelessNavigator.data(); }
    // Takes the navigator (the page deletes it when it lets go).
    void setWirelessNavigator(platform::ui::ViewController* navigator);
    void safeReleaseNavigator();
    platform::ui::View* maskView() const { return m_maskView.data(); }
    void setMaskView(platform::ui::View* mask);
    void startWirelessService();
    void endWirelessService();

    // --- the detail page's episode-selection sheet, opened from a folder ---
    void closeDownloadSelectionViewController() override;
    void showTipView(const QString& text, bool successed) override;
    MidPageDownloadSelectionViewControlller* downloadSelectionViewCtrl() const
    {
        return m_downloadSelectionViewCtrl.get();
    }

    // --- views ---
    CapacityView* capacityView() const { return m_capacityView.data(); }
    platform::ui::View* headerView() const { return m_headerView.data(); }
    platform::ui::Button* editButton() const { return m_editButton.data(); }
    platform::ui::Button* wirelessShareButton() const { return m_wirelessShareButton.data(); }
    platform::ui::Button* allStartButton() const { return m_allStartButton.data(); }
    platform::ui::TableView* downloadTableView() const { return m_downloadTableView.data(); }
    platform::ui::View* remindView() const { return m_remindView.data(); }
    platform::ui::ImageView* logoView() const { return m_logoView.data(); }
    platform::ui::ImageView* waitDataActivity() const { return m_waitDataActivity.data(); }

    // --- engine callbacks ---
    void downloadManagerDidUpdateStatusOfDownloadTask(DownloadManager& manager, const DownloadTaskPtr& task) override;
    void downloadManagerDidUpdateDownloadProgressOfDownloadTask(DownloadManager& manager,
                                                                const DownloadTaskPtr& task) override;
    void downloadManagerDidAddOneNewDownloadTask(DownloadManager& manager, const DownloadTaskPtr& task) override;
    void downloadManagerDidUpdateStatusOfDownloadTasks(DownloadManager& manager,
                                                       const DownloadTaskList& tasks) override;
    void downloadManagerDidRemoveDownloadTasks(DownloadManager& manager) override;

    // --- table ---
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                        const platform::ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    double heightForFooterInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForFooterInSection(platform::ui::TableView* table, int section) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;

private:
    DownloadViewController();
    ~DownloadViewController() override;
    static void releaseInstance();

    void applyGroups(const DownloadTaskList& list, const QList<DownloadTaskList>& groups);
    void refreshUI();
    void buildViews();
    void refreshAllStartButton();
    void setAllStartMode(int tag);
    void showSpinner(bool shown);
    void judgeToStartDownloadTask(const DownloadTaskPtr& task);
    void playOneDownloadedVideo(const DownloadTaskPtr& task);
    void showFolderMaskView();
    void setupFolderViewWithOpenedFolderIndex(int index);
    void startOpenFolderAnimationWithDownloadCell(DownloadCell* cell);
    int folderPlaces() const;
    void releaseFolderViews();

    // Alerts.
    void showDiskSpaceAlert();
    void showNoNetworkAlert();
    void showDeleteOfferAlert(const QString& title, const char* messageKey, const DownloadTaskPtr& task);

    DownloadTaskList m_listData;
    QList<DownloadTaskList> m_categorizedList;
    bool m_isEditing = false;
    bool m_isActiveToEdit = false;
    bool m_isShowing = false;
    bool m_isLoadingData = false;
    bool m_isFirstLoadData = true;
    bool m_isFolderOpened = false;
    int m_currentOpenedCellIndex = -1;
    DownloadTaskList m_downloadTasksInFolder;
    QPointer<DownloadFolderView> m_folderView;
    double m_folderHeight = 0;
    double m_tableViewOffsetBeforeOpenFolder = -1.0;
    QPointer<platform::ui::View> m_maskView;
    QPointer<platform::ui::ViewController> m_wirelessNavigator;
    std::unique_ptr<MidPageDownloadSelectionViewControlller> m_downloadSelectionViewCtrl;
    QPointer<CapacityView> m_capacityView;
    QPointer<platform::ui::View> m_headerView;
    QPointer<platform::ui::Button> m_editButton;
    QPointer<platform::ui::Button> m_wirelessShareButton;
    QPointer<platform::ui::Button> m_allStartButton;
    QPointer<platform::ui::TableView> m_downloadTableView;
    QPointer<platform::ui::ImageView> m_bgImageView;
    QPointer<platform::ui::ImageView> m_logoView;
    QPointer<platform::ui::View> m_remindView;
    QPointer<platform::ui::ImageView> m_waitDataActivity;
    platform::Guard m_loadGuard;
};
