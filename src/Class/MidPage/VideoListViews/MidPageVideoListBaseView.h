#pragma once
// The paged list view of the detail page's episode lists: one album page at
// a time in a horizontally paged row of screens (an empty leading screen,
// then the videos, four to a screen), the page selector strip above it, a
// dot page control, a loading spinner and an error button. Dragging past the
// last screen asks for the next album page and dragging into the leading
// screen for the previous one. The number-button, poster, year-month and
// download-selection lists derive from it and override the marked hooks.
// Main thread only.
#include "Class/MidPage/VideoListViews/MidPageIndexSelectionView.h"
#include "Class/MidPage/VideoListViews/MidPageYearMonthIndex.h"
#include "Class/View/CustomView/CustomPageControl.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/VideoInfo.h"
#include "modules/Utility/Classes/GrowlView/QVActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/foundation/Guard.h"
#include "platform/ui/ScrollView.h"

#include <QPointer>
#include <QStringList>
#include <QVariantList>

#include <map>
#include <optional>
#include <vector>

class MidPageVideoListBaseView;
class MidPageVideoListCell;

// What the list asks of its owner (the episode list's controller or the
// download sheet). The optional operations do nothing by default.
class MidPageVideoListViewDelegateProtocol : public platform::Guarded {
public:
    virtual void retryToLoadVideoList(MidPageVideoListBaseView* listView) = 0;
    virtual void videoPageChanged(int page) = 0;
    virtual bool isLoadingPageVideos() = 0;
    virtual void videoShouldBePlayedWithPage(int page, int videoIndex) { Q_UNUSED(page); Q_UNUSED(videoIndex); }
    virtual bool videoIsDownloaded(const VideoItemPtr& video) { Q_UNUSED(video); return false; }
    virtual void videoDidClick(const VideoItemPtr& video) { Q_UNUSED(video); }
    virtual bool videoIsSelected(const VideoItemPtr& video) { Q_UNUSED(video); return false; }
    virtual void videoIndexingValueChanged(int index) { Q_UNUSED(index); }
};

// What the list reads from its owner; an empty answer means the owner does
// not answer that question.
class MidPageVideoListViewDataSourceProtocol : public platform::Guarded {
public:
    // Play orders (numbers) of the album's videos already played.
    virtual std::optional<QVariantList> getPlayedVideos() { return std::nullopt; }
    // The vid of the page's current episode (0 none): the one answer the
    // list's marks, its scrolling to the current episode and its guard
    // against replaying a tapped current episode all take. An owner that
    // does not answer has none.
    virtual std::optional<int> getCurVideoVid() { return std::nullopt; }
    // The album's years and months ({"year", "month"} dictionaries).
    virtual std::optional<QVariantList> getIndexingData() { return std::nullopt; }
    virtual std::optional<bool> hasNextPage() { return std::nullopt; }
};

// What a row asks of its list.
class MidPageVideoListCellDelegate {
public:
    virtual ~MidPageVideoListCellDelegate() = default;
    virtual void didClickVideoItemWithCurrentPageIndex(int index) = 0;
    virtual bool isVideoItemPlayed(const VideoItemPtr& video) = 0;
    virtual bool isVideoItemPlaying(const VideoItemPtr& video) = 0;
};

class MidPageVideoListBaseView : public platform::ui::View,
                                 public MidPageIndexSelectionViewDelegate,
                                 public MidPageVideoListCellDelegate,
                                 public platform::ui::ScrollViewDelegate {
    Q_OBJECT
public:
    static constexpr double kListTop = 56;
    static constexpr double kListHeight = 160;
    static constexpr double kStripHeight = 200;

    explicit MidPageVideoListBaseView(const platform::ui::Rect& frame);
    ~MidPageVideoListBaseView() override;

    // Builds the views (called by the subclasses' constructors, which own
    // the hooks it calls).
    virtual void setupViews();
    virtual void setupTableView();
    virtual bool supportPaging() const { return false; }
    virtual void setListType(int type);
    int listType() const { return m_listType; }
    // The album's totals; NO when the number of pages is unchanged.
    virtual bool setVideoTotalCount(int total, int totalPage, int countPerPage);
    // "1-30", "31-60", ..., the last one ending at the total.
    static QStringList getSelectionTitlesWithTotalCount(int total, int countPerPage);
    virtual void showVideos(const VideoItemList& videos, int page);
    virtual void loadingViewShow(bool show);
    virtual void networkErrShow(bool show);
    virtual void scrollToRightPlace();
    virtual void scrollToCurrentPlayingItem();
    virtual platform::ui::Point getLoadingViewCenter() const;
    virtual void showVideoPlayList() {}
    virtual void showVideoDownloadList() {}
    void selectPageByPageIndexWithoutAction(int index);
    void changeSectionIndex(int index);
    void retryLoadingList();
    // The videos of a row (0-based among the video rows).
    VideoItemList getVideosByRowIndex(int row) const;
    int getTotalRowNumber() const;
    int getRowHeight() const;
    void setupIndexSelectionView();
    void setupPageControl();
    void adjustPageCount();

    // Strip.
    void didSelectPageIndex(int index, int oldIndex) override;
    // Rows.
    void didClickVideoItemWithCurrentPageIndex(int index) override;
    bool isVideoItemPlayed(const VideoItemPtr& video) override;
    bool isVideoItemPlaying(const VideoItemPtr& video) override;
    // The paged row of screens.
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override;
    void scrollViewDidEndDecelerating(platform::ui::ScrollView* scrollView) override;

    // The page's current episode, as its owner answers (0 none). Every
    // mark, scroll and guard of the list asks this.
    int markedVid();
    // Whether a tap on this video should start nothing: it is the current
    // episode and the shared player is on it, and its load did not fail (a
    // failed one is tried again).
    bool isCurrentEpisodeUnderWay(int vid);

    void setDelegate(MidPageVideoListViewDelegateProtocol* delegate) { m_delegate = delegate; }
    MidPageVideoListViewDelegateProtocol* delegate() const { return m_delegate.get(); }
    void setDataSource(MidPageVideoListViewDataSourceProtocol* dataSource) { m_dataSource = dataSource; }
    MidPageVideoListViewDataSourceProtocol* dataSource() const { return m_dataSource.get(); }

    int currentSectitonIndex() const { return m_currentSectitonIndex; }
    void setCurrentSectitonIndex(int index) { m_currentSectitonIndex = index; }
    const VideoItemList& allVideos() const { return m_allVideos; }
    bool hasMorePage() const { return m_hasMorePage; }
    platform::ui::ScrollView* tableView() const { return m_tableView.data(); }
    bool needsPageControl() const { return m_needsPageControl; }
    void setNeedsPageControl(bool on) { m_needsPageControl = on; }
    bool paging() const { return m_paging; }
    void setPaging(bool on) { m_paging = on; }
    CustomPageControl* pageContrl() const { return m_pageContrl.data(); }
    platform::ui::Button* errRemindView() const { return m_errRemindView.data(); }
    QVActivityIndicatorView* loadingIndicator() const { return m_loadingIndicator.data(); }
    int videoCountPerPage() const { return m_videoCountPerPage; }
    MidPageIndexSelectionView* indexSelectionView() const { return m_indexSelectionView.data(); }
    bool isLoadingData() const { return m_isLoadingData; }
    bool shouldScrollToLastPage() const { return m_shouldScrollToLastPage; }
    void setShouldScrollToLastPage(bool on) { m_shouldScrollToLastPage = on; }
    int pageCount() const { return m_pageCount; }
    int videoNumPerCell() const { return m_videoNumPerCell; }
    int currentPlayingVideoIndex() const { return m_currentPlayingVideoIndex; }
    void setCurrentPlayingVideoIndex(int index) { m_currentPlayingVideoIndex = index; }
    bool shouldScrollToCurrentPlayingVideo() const { return m_shouldScrollToCurrentPlayingVideo; }
    void setShouldScrollToCurrentPlayingVideo(bool on) { m_shouldScrollToCurrentPlayingVideo = on; }
    const QStringList& pageIndexes() const { return m_pageIndexes; }
    // The row shown at a table row (row 0 is the empty leading screen);
    // null for a row out of view.
    MidPageVideoListCell* cellForRow(int row) const;
    // One screen of the paged row.
    int rowLength() const;
    // The months of a variety album (year-month lists; none before their totals).
    const std::optional<std::vector<MidPageYearMonthEntry>>& indexDataArray() const { return m_indexDataArray; }
    QStringList getBtTitles() const;
    // Reads the album's months from the data source, once.
    void setupIndexData();

protected:
    // Makes the strip (a subclass gives another geometry).
    virtual MidPageIndexSelectionView* makeIndexSelectionView(const platform::ui::Rect& frame);
    // Discards the strip (the number of pages changed).
    void discardIndexSelectionView();
    // Shows the rows of the paged row that lie in view, reusing cells.
    void layoutVisibleRows();
    // Asks every row in view again for its videos and their marks.
    void reloadRows();
    // Drops the rows and the paged row itself.
    void discardTableView();
    // Scrolls the paged row to a table row (each row is one screen).
    void scrollToTableRow(int row, bool animated);
    // Turns the album page by dragging (targets from 0 below pageLimitForDragging()).
    void dragTurnedPage(int target);
    virtual int pageLimitForDragging() const { return m_pageCount; }
    // The totals of a year-month list: NO when the number of pages is
    // unchanged; otherwise the pages are kept, the months and the strip are
    // dropped when the number of strip buttons no longer fits, and the
    // months read and the strip made when missing.
    bool setMonthTotals(int totalPage, int countPerPage);
    // A month chosen on the strip (asking for it only `withAction`): it shows
    // its year, the one before gets back its title.
    void selectMonth(int index, int oldIndex, bool withAction);
    std::optional<std::vector<MidPageYearMonthEntry>> m_indexDataArray;

    QVActivityIndicatorView* ensureLoadingIndicator();
    platform::ui::Button* ensureErrRemindView();

    QPointer<QVActivityIndicatorView> m_loadingIndicator;
    int m_currentSectitonIndex = 0;
    VideoItemList m_allVideos;
    bool m_hasMorePage = false;
    QPointer<platform::ui::ScrollView> m_tableView;
    bool m_needsPageControl = false;
    bool m_paging = false;
    QPointer<CustomPageControl> m_pageContrl;
    QPointer<platform::ui::Button> m_errRemindView;
    int m_videoCountPerPage = 0;
    QPointer<MidPageIndexSelectionView> m_indexSelectionView;
    bool m_isLoadingData = false;
    bool m_shouldScrollToLastPage = false;
    int m_pageCount = 0;
    int m_videoNumPerCell = 0;
    int m_currentPlayingVideoIndex = -1;
    bool m_shouldScrollToCurrentPlayingVideo = false;
    QStringList m_pageIndexes;
    int m_listType = 0;
    platform::GuardedPtr<MidPageVideoListViewDelegateProtocol> m_delegate;
    platform::GuardedPtr<MidPageVideoListViewDataSourceProtocol> m_dataSource;
    platform::Guard m_guard;

private:
    // Rows in view by table row, and cells waiting for reuse.
    std::map<int, MidPageVideoListCell*> m_visibleRows;
    std::vector<MidPageVideoListCell*> m_reusableCells;
};
