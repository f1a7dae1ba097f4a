#pragma once
// The download-selection sheet: a full-screen sheet in which the user picks
// a download quality and one or more episodes of an album and adds them to
// the download list. The detail tool bar opens it with the fly-to-download
// animation; the player screen and the download page open it without. The
// opener removes its view when told to close. Main thread only.
#include "Class/MidPage/MidPageCommonViewController.h"
#include "Class/MidPage/VideoListViews/Download/MidPageVideoListBaseDownloadView.h"
#include "Class/View/CustomView/MidPageDownloadQualitySelectionView.h"
#include "Class/VideoPlayer/QMPlayerTabletNeighbours.h"
#include "modules/DownloadCenter/DownloadCenter/DownloadManager.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"

#include <QList>
#include <QPointer>

#include <functional>

namespace platform::ui {
class Button;
class ImageView;
class Label;
}

// Qualities offered by the sheet, in this order.
inline constexpr int kDownloadSheetQualities[] = {4, 2, 1};

// What the sheet asks of the application: the question before heavy
// traffic on a cellular network. The default asks nothing; the answer is "no".
class DownloadSheetShell {
public:
    virtual ~DownloadSheetShell() = default;
    virtual void showHugeAction3GAlertWithCallBack(std::function<void(bool goOn)> callback) { callback(false); }
};

// The user text of an add-download answer; none for unknown codes.
QString downloadSheetTipOfAnswer(int code);
// The quality a sheet starts on for the configured default and the album's quality bits.
int downloadSheetDefaultQuality(int defaultQuality, int albumQualities);

class MidPageDownloadSelectionViewControlller : public MidPageCommonViewController,
                                               public QMPlayerDownloadSelectionSheet,
                                               public VideoAlbumObserver,
                                               public DownloadQualitySelectionDelegate,
                                               public MidPageVideoListViewDelegateProtocol,
                                               public MidPageVideoListViewDataSourceProtocol {
    Q_OBJECT
public:
    MidPageDownloadSelectionViewControlller();
    ~MidPageDownloadSelectionViewControlller() override;

    void loadView() override;
    void viewDidLoad() override;

    // QMPlayerDownloadSelectionSheet
    platform::ui::View* view() override { return ViewController::view(); }
    void setShouldShowDownloadAnimation(bool show) override { m_shouldShowDownloadAnimation = show; }
    void setVideoAlbum(const VideoAlbumPtr& album) override;
    void setupUi() override;
    void reloadData() override;

    QMPlayerDownloadSelectionSheetDelegate* sheetDelegate() const { return m_delegate; }
    void setSheetDelegate(QMPlayerDownloadSelectionSheetDelegate* delegate) { m_delegate = delegate; }
    bool shouldShowDownloadAnimation() const { return m_shouldShowDownloadAnimation; }
    bool shouldSaveDefalutQuality() const { return m_shouldSaveDefalutQuality; }
    // The base list type with a single video (3) shown as a list (1).
    int listType() const { return m_listType; }

    void closeDownloadPage();
    void didClickCommitBt();
    void downloadVideosWithAnimation();
    void showAddDownloadTaskTipe(int code);
    int getDefaultQualityIndex() const;
    QStringList getAvaliableDownloadQualityNames() const;
    QList<int> getAvaliableDownloadQuality() const;

    // The list's data source and delegate.
    void videoDidClick(const VideoItemPtr& item) override;
    bool videoIsSelected(const VideoItemPtr& item) override;
    bool videoIsDownloaded(const VideoItemPtr& item) override;
    void retryToLoadVideoList(MidPageVideoListBaseView* listView) override;
    void videoPageChanged(int page) override;
    bool isLoadingPageVideos() override;
    std::optional<QVariantList> getIndexingData() override;
    std::optional<bool> hasNextPage() override;
    // The page's current episode: the album's, unless the sheet's opener
    // has none (the download page), when no episode is marked.
    std::optional<int> getCurVideoVid() override;
    void setMarksAlbumsCurrentEpisode(bool marks) { m_marksAlbumsCurrentEpisode = marks; }
    // The quality bar's delegate.
    void didSelectQualityWithIndex(int index) override;

    const QList<VideoItemPtr>& selectedDetailItems() const { return m_selectedDetailItems; }
    platform::ui::Button* commitBt() const { return m_commitBt; }
    platform::ui::Button* closeBt() const { return m_closeBt; }
    platform::ui::View* selectionView() const { return m_selectionView; }
    platform::ui::ImageView* cacheNumberBgView() const { return m_cacheNumberBgView; }
    platform::ui::Label* cacheNumberLabel() const { return m_cacheNumberLabel; }
    MidPageDownloadQualitySelectionView* qualitySelectionView() const { return m_qualitySelectionView; }
    // The quality the tasks are added with: the bar's chosen one, else 0.
    int chosenQuality() const;
    bool hasQualityBar() const { return m_qualitySelectionView; }
    MidPageVideoListBaseDownloadView* listView() const { return m_listView; }

    // VideoAlbumObserver
    bool videoAlbumShouldClearVideoItems(VideoAlbum&) override { return false; }
    void videoAlbumLoadAlbumInfo(VideoAlbum& album, const VideoAlbumInfoPtr& info, bool success) override;
    void videoAlbumLoadVideoItems(VideoAlbum& album, const VideoItemList& items, int page, bool success) override;

private:
    void setupBackgroundView();
    void setupSelectionView();
    void loadVideoListView();
    void setupButtons();
    void setupQualitySelectionView();
    void addCacheNumberView(int count);
    void removeCacheNumberView();
    void downloadAnimation();
    platform::ui::View* holderView();

    QMPlayerDownloadSelectionSheetDelegate* m_delegate = nullptr;
    bool m_shouldShowDownloadAnimation = false;
    bool m_shouldSaveDefalutQuality = false;
    bool m_marksAlbumsCurrentEpisode = true;
    int m_listType = 1;
    VideoAlbum* m_observed = nullptr;
    QList<VideoItemPtr> m_selectedDetailItems;
    std::optional<QList<qint64>> m_downloadedVids;
    QPointer<platform::ui::View> m_maskView;
    QPointer<platform::ui::ImageView> m_backgroundImageView;
    QPointer<platform::ui::View> m_selectionView;
    QPointer<MidPageVideoListBaseDownloadView> m_listView;
    QPointer<platform::ui::Button> m_closeBt;
    QPointer<platform::ui::Button> m_commitBt;
    QPointer<platform::ui::ImageView> m_cacheNumberBgView;
    QPointer<platform::ui::Label> m_cacheNumberLabel;
    QPointer<MidPageDownloadQualitySelectionView> m_qualitySelectionView;
    platform::ObserverToken m_closeAllObserver;
};
