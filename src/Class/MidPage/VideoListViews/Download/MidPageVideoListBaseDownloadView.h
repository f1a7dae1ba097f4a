#pragma once
// The episode lists of the download-selection sheet: ticking tiles in an
// ordinary vertical table, under a page selector strip of the sheet's own
// geometry. The number list (list type 0) grows page by page as it scrolls;
// the poster list (1) and the year-month list (2) show one page or month at
// a time, chosen on the strip or by swiping. The sheet is their delegate and
// data source. Main thread only.
#include "Class/MidPage/VideoListViews/Download/MidPageDownloadViewInCell.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListBaseView.h"
#include "Class/MidPage/VideoListViews/MidPageYearMonthIndex.h"
#include "platform/ui/TableView.h"

#include <optional>

namespace platform::ui {
class ImageView;
class SwipeGestureRecognizer;
}

// The strip of the sheet: the same strip with the sheet's geometry.
class MidPageIndexSelectionViewDownload : public MidPageIndexSelectionView {
    Q_OBJECT
public:
    explicit MidPageIndexSelectionViewDownload(const platform::ui::Rect& frame);

    double getTriViewTopCap() const override { return 14; }
    double getSectionViewWidth() const override { return 520; }
    double getSectionViewHeight() const override { return 50; }
    double getTriViewLeftCap() const override { return 28; }
    double getSectionBtTopCap() const override { return 9; }
    double getSectionBtWidth_normal() const override { return 104; }
    double getSectionBtCap() const override { return 0; }
    double getDetailViewLeftCap() const override { return 0; }
    double getDetailViewTopCap() const override { return 43; }
    double getDetailViewWidth() const override { return bounds().width() - 2 * getDetailViewLeftCap(); }
    double getDetailViewHeight_series() const override { return 136; }
    double getDetailViewHeight_list() const override { return 289; }
    double getDetailViewTriTopCap() const override { return 8; }
    QString getDetailViewBgImage() const override { return QStringLiteral("DetailsPage-AlertRange-Bg.png"); }
    QColor getTextColor_normal() const override { return QColor(110, 112, 113); }
    QColor getTextColor_selected() const override { return QColor(110, 112, 113); }

protected:
    void setupDetailView() override;
};

class MidPageVideoListBaseDownloadView : public MidPageVideoListBaseView,
                                         public platform::ui::TableViewDataSource,
                                         public platform::ui::TableViewDelegate,
                                         public MidPageDownloadCellDelegate {
    Q_OBJECT
public:
    static constexpr const char* kCellIdentifier = "videolist cell";

    explicit MidPageVideoListBaseDownloadView(const platform::ui::Rect& frame);
    ~MidPageVideoListBaseDownloadView() override;

    void setupViews() override;
    void setupTableView() override;
    bool supportPaging() const override { return true; }
    void setListType(int type) override;
    platform::ui::Point getLoadingViewCenter() const override;
    void showVideos(const VideoItemList& videos, int page) override;
    void scrollToRightPlace() override;
    virtual void setHasMorePage(bool more) { m_hasMorePage = more; }
    // Appends a page once (pages are recorded in pageIndexes()).
    void addVideos(const VideoItemList& videos, int page);
    // Ticks the only video of a first page (see showVideos()).
    void selectTheFirstItem();
    void setupBackgroundView();
    int getDownloadRowHeight() const { return m_listType == 0 ? 40 : 145; }
    // Rows a page of the album fills (one more when the page fills its rows exactly).
    int getRowNumberPerPage() const;
    platform::ui::TableView* downloadTableView() const;
    platform::ui::ImageView* backgroundView() const { return m_backgroundView.data(); }

    // Table.
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    double heightForFooterInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForFooterInSection(platform::ui::TableView* table, int section) override;
    // Dragging turns no page here.
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override { Q_UNUSED(scrollView); }
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override
    {
        Q_UNUSED(scrollView); Q_UNUSED(willDecelerate);
    }
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* scrollView) override { Q_UNUSED(scrollView); }

    // Tiles.
    void didClickVideoItemWithIndex(int index) override;
    bool isVideoItemSelected(const VideoItemPtr& video) override;
    bool isVideoItemDownloaded(const VideoItemPtr& video) override;
    bool isVideoItemPlaying(const VideoItemPtr& video) override;

protected:
    MidPageIndexSelectionView* makeIndexSelectionView(const platform::ui::Rect& frame) override;

    QPointer<platform::ui::ImageView> m_backgroundView;
};

// List type 0: every page shown so far in one list of numbers.
class MidPageVideoListDownloadSeriesView : public MidPageVideoListBaseDownloadView {
    Q_OBJECT
public:
    explicit MidPageVideoListDownloadSeriesView(const platform::ui::Rect& frame);

    void setupViews() override;
    void setupTableView() override;
    void setHasMorePage(bool more) override;
    void showVideos(const VideoItemList& videos, int page) override;
    void scrollToCurrentPlayingItem() override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    QVActivityIndicatorView* loadingInd() const { return m_loadingInd.data(); }

private:
    void createTableFooterView();
    // Asks for the page after the current one (the list grows).
    void askNextPage(int page);

    QPointer<QVActivityIndicatorView> m_loadingInd;
};

// List type 1: one page of posters at a time.
class MidPageVideoListDownloadListView : public MidPageVideoListBaseDownloadView {
    Q_OBJECT
public:
    explicit MidPageVideoListDownloadListView(const platform::ui::Rect& frame);
    ~MidPageVideoListDownloadListView() override;

    void setupViews() override;
    bool supportPaging() const override { return false; }
    bool setVideoTotalCount(int total, int totalPage, int countPerPage) override;
    void scrollToCurrentPlayingItem() override;
    platform::ui::Point getLoadingViewCenter() const override;
    void addSwipeRecognizers();
    void removeSwipeRecognizers();
    void swipeLeftGesture();
    void swipeRightGesture();
    bool hasSwipeRecognizers() const { return m_swipeLeftRecognizer != nullptr; }

protected:
    platform::ui::SwipeGestureRecognizer* m_swipeLeftRecognizer = nullptr;
    platform::ui::SwipeGestureRecognizer* m_swipeRightRecognizer = nullptr;
};

// List type 2: one month of posters at a time.
class MidPageVideoListDownloadIndexListView : public MidPageVideoListDownloadListView {
    Q_OBJECT
public:
    explicit MidPageVideoListDownloadIndexListView(const platform::ui::Rect& frame);

    void setupViews() override;
    bool setVideoTotalCount(int total, int totalPage, int countPerPage) override;
    platform::ui::Point getLoadingViewCenter() const override;
    void didSelectPageIndex(int index, int oldIndex) override;
    void didSelectPageIndexWithoutAction(int index, int oldIndex) override;
    void didClickVideoItemWithCurrentPageIndex(int index) override { Q_UNUSED(index); }
    void setupIndexData();
    QStringList getBtTitles() const;
    const std::optional<std::vector<MidPageYearMonthEntry>>& indexDataArray() const { return m_indexDataArray; }

private:
    void retitle(int index, int oldIndex);

    std::optional<std::vector<MidPageYearMonthEntry>> m_indexDataArray;
};
