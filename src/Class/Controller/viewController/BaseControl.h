#pragma once
// The base of every paged, filterable list of posters: the albums of one
// channel in a table, several posters to a row, loaded page by page from the
// data centre's channel album search with the filters and order the user
// picked; a drag past the end loads the next page; a waiting view, an empty
// label and an offline tip stand in for an empty list; channels with topics
// show a strip of suggested videos above the list. Main thread only.
#include "Class/Controller/viewController/ChannelSuggestionView.h"
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/View/OtherViews/RefreshTableHeaderView.h"
#include "Class/View/CustomNetWorkErrTipView.h"
#include "Class/View/CustomView/categorySortGrpView.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "platform/ui/ActivityIndicatorView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/TableView.h"
#include "platform/ui/TableViewCell.h"

#include <QPointer>

#include <functional>
#include <optional>

#include <vector>

inline constexpr const char* kFooterDragText = "拖动刷新列表";
inline constexpr const char* kFooterReleaseText = "释放刷新列表";
inline constexpr const char* kFooterLoadingFormat = "正在加载第%1页";
inline constexpr const char* kFooterLastPageText = "已到末页";

class BaseControl : public VideoPlayBaseController,
                    public platform::ui::TableViewDataSource,
                    public platform::ui::TableViewDelegate,
                    public categorySortGrpViewDelegate,
                    public CustomNetWorkErrTipViewDelegate,
                    public ChannelSuggestionViewDelegate,
                    public RefreshTableHeaderViewDelegate {
    Q_OBJECT
public:
    BaseControl();
    ~BaseControl() override;

    // Maps a request's return code to the page's outcome code: 0 success,
    // 2 time-out, network error or HTTP 400 and above, 1 no data, 4 others.
    static int convertResponseErrToJsonDataErr(int returnCode);

    // --- life cycle ---
    void loadView() override;
    void viewDidLoad() override;
    void viewWillUnload() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void registerNotifications() override;
    void networkChangedReachable() override;
    // Chosen again while its offline tip stands for the list: the retry.
    void tabSelectedAgain() override;

    // --- hooks ---
    virtual void myViewWillAppear();
    virtual void myViewWillDisappear();
    virtual bool needsHeadBar() const { return true; }
    virtual bool needsHeaderRefreshView() const { return false; }
    virtual bool needsButtomMask() const { return true; }
    virtual bool needsHeadFooterView() const { return true; }
    virtual bool needsBackgroundImage() const { return true; }
    virtual int getColumnCountPerRow() const { return 6; }
    virtual bool isVerticalPosterViewMode() const { return false; }
    virtual unsigned getVideoCountPerPage() const { return 30; }
    virtual int getDefaultOrderType() const { return 1; }
    virtual void reLoadCategoriesData() {}
    virtual void clearCacheMemory() {}
    virtual void setBasicInfoForRequestItem(ChannelRequestItem& item);
    virtual void configRequestItem(ChannelRequestItem& item);
    void loggingVideoViewTouch(platform::ui::View* tile) override;
    PosterHostPageKind posterHostPageKind() const override { return PosterHostPageKind::ListPage; }

    // --- loading ---
    void startLoadVideoList();
    void prepareForLoad();
    void resetControlInfo();
    virtual void loadVideos();
    // Sends the page's list request for the current page and filters and
    // answers its id (0 when refused); the base asks the channel search.
    virtual int requestVideoList();
    void getNextPageVideo();
    void cancelLoadingVideos();
    void onLoadingVideosFinish(const ResponseItemPtr& response);
    void onLoadingVideosFail(const ResponseItemPtr& response);
    void loadSuccessWithErrorResponse(const ResponseItemPtr& response);
    void loadFailed();
    void replaceVideos(const VideoAlbumList& videos, bool hasVideos);
    void updateTableViewState(const VideoAlbumList& videos, bool hasVideos);
    virtual bool isLastPage(const VideoAlbumList& videos, bool hasVideos) const;
    unsigned getPageTotalCount() const;
    void setHaveMoreVideos();
    void setHaveNoMoreVideos();
    void updatePageInfoLabel();
    void errNotice();
    bool isChannelChanged() const;
    void tabChannelChange();

    // --- filters ---
    virtual void loadCategoriesData();
    // Asks the channel manager for the channel's filters while the channel
    // has none and the page still waits for them.
    void refreshChannelFiltersWhenMissing();
    // Whether the page still waits for its channel's filters: set when the
    // view loads, cleared once filters were applied.
    bool needsCategoriesData() const { return m_bNeedCategoryData; }
    std::vector<QStringList> getVideoChannelCategoryName() const;
    QStringList getRootFilterCategory() const;
    // The recommended titles that fit in one row: a running width of 4
    // points, each title adding its width in the row font plus 40; the
    // first title that brings it to 633 or more ends the row.
    QStringList getRecomFilterTitles() const;
    void createCategoryView(const std::vector<QStringList>& rows);
    virtual void setupSortHeadGrpView();
    void initIndexArray(const ChannelFilterList& filters);
    virtual void initHeadIndexArray();
    void setIndexArray(int row, int index);
    void setHeadIndexArray(int row, int index);
    void autoResetIndexArray();
    void initOrderType();
    virtual void setVideoOrderType(int index);
    void categorySortGrpViewSelected(categorySortGrpView* panel, int row, int index, int oldFocusIndex,
                                     bool updateIndexArray) override;
    void onLoadCategoriesDataFinish(const ChannelItem* channel);
    void categorySortGrpViewTranslate(categorySortGrpView* panel, platform::ui::Size offset) override;
    void swipeCategorySortGrpView(categorySortGrpView* panel, platform::ui::Size offset) override;
    void startFilterAnimationWithScrollToRightSection(bool scrollToFilters);
    // After a choice: a list scrolled past its start comes back to it, so
    // that its first row shows whole below the filters.
    void bringListStartToTheFilters();
    void translateView(platform::ui::View* view, platform::ui::Size offset);
    void adjustWaitDataViewFrameWithAnimation(bool animated);
    void adjustWaitDataViewFrameWithOffset(platform::ui::Size offset, bool animated);

    // --- suggestions and refresh ---
    bool shouldShowChannelSuggestionsView() const;
    bool shouldReloadChannelSuggestionsView() const;
    void loadTopicSuggestionVideos();
    void onLoadTopicSuggestionVideo(const ResponseItemPtr& response);
    void reloadChannelSuggestVideosWithVideos(const VideoAlbumList& videos, bool isLoadingFailed);
    void channelTopicListDidUpdate(const ChannelItem* channel);
    void didClickCateVideoItem(const VideoAlbumPtr& album, const QString& enterSource) override;
    void didClickSuggestionRetryBt() override;
    void refreshVideoList();
    void refreshTableHeaderDidTriggerRefresh() override { refreshVideoList(); }
    bool refreshTableHeaderDataSourceIsLoading() const override { return false; }
    QDateTime refreshTableHeaderDataSourceLastUpdated() const override;
    ChannelSuggestionView* suggestionsView() const { return m_suggestionsView.data(); }
    RefreshTableHeaderView* refreshHeaderView() const { return m_refreshHeaderView.data(); }
    int topicSuggestionVideoListRequestId() const { return m_topicSuggestionVideoListRequestId; }

    // --- views and states ---
    platform::ui::TableView* tableView() const { return m_tableView.data(); }
    platform::ui::Button* footerButton() const { return m_footer.data(); }
    void setTableFooterViewVisible(bool visible);
    void setTableFooterViewTitle(const QString& title);
    void addLoadingIndicator();
    void removeTableFooterIndicatorView();
    // Pages with a waiting view of their own turn the base's off.
    virtual void showWaitView(bool show);
    virtual void noVideoAlertShow(bool show);
    // The words of the empty list's notice: the channel has no videos, or
    // none match the filters chosen.
    QString noVideoText() const;
    void showNoVideoAlert();
    void cannotGetVideoInfoAlert();
    void createOfflineTipView();
    // Fits the offline tip whole into the room it has: the part of the
    // loading row in sight below the filters, open or folded, and the strip
    // above them (scrolled away first where that part is too low for the
    // tip), or else the page.
    void placeOfflineTipView();
    // Where the wait view, the empty list's notice and the offline tip
    // show: the list's loading row while the list shows, else the page.
    platform::ui::View* loadingHost();
    void removeOfflineTipView();
    void offlineButtonClicked() override;
    // The user's retry: lets a kept reload go and loads the list again.
    void reTryButtonClicked() override;
    // Loads the list again after it got no answer, once the service
    // answers again: as the retry does, but with the tip left in place
    // until the list comes.
    void reloadFailedList();

    // --- the list loaded again when the service answers again ---
    // The end of the page's list request. While the page shows and nothing
    // of its list is shown, a list the service gave no answer to (no
    // connection, or its time ran out) is kept to be loaded again by
    // `reload` once the service answers or the network comes back; any
    // other end (a list, a refusal) lets it go. The page going and the
    // user's own retry let it go too.
    void settleListReload(const ResponseItemPtr& response, bool nothingShown, std::function<void()> reload);
    void dropListReload();
    bool isListReloadKept() const;
    int getLoadingViewHeight() const;
    virtual int getRowCount() const;
    VideoAlbumList getVideosAtIndexPath(const platform::ui::IndexPath& path, int columnCount) const;
    void updateTableView();
    virtual void _updateTableView();
    void clearData();
    virtual void clearAllVisibleTableViewCell();
    void adjustTableViewContentInset();
    void adjustTableViewContentInsetAfterGotVideosWithAnimation(bool animated);
    // The room below the list that lets the filters reach the top above a
    // short list, under the strip; negative where the rule does not apply.
    double shortListBottomRoom() const;

    // --- table ---
    int numberOfSectionsInTableView(platform::ui::TableView* table) override;
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                      const platform::ui::IndexPath& path) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& path) override;
    double heightForHeaderInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForHeaderInSection(platform::ui::TableView* table, int section) override;
    void willDisplayCell(platform::ui::TableView* table, platform::ui::TableViewCell* cell,
                         const platform::ui::IndexPath& path) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;
    void scrollViewDidEndDragging(platform::ui::ScrollView* scrollView, bool willDecelerate) override;
    // The list's section: 1 below the suggestion strip, else 0.
    int listSection() const { return shouldShowChannelSuggestionsView() ? 1 : 0; }

    // --- state ---
    const VideoAlbumList& videoAlbums() const { return m_videoAlbums; }
    unsigned currentPageNum() const { return m_currentPageNum; }
    unsigned videoTotalCount() const { return m_videoTotalCount; }
    int videoListRequestId() const { return m_videoListRequestId; }
    int videoRequestRes() const { return m_videoRequestRes; }
    void setVideoRequestRes(int code) { m_videoRequestRes = code; }
    unsigned nOrderType() const { return m_nOrderType; }
    bool bHasMoreVideos() const { return m_bHasMoreVideos; }
    bool bEnterView() const { return m_bEnterView; }
    const std::vector<int>& indexArray() const { return m_indexArray; }
    const std::vector<int>& headIndexArray() const { return m_headIndexArray; }
    const ChannelFilterList& recomFilterArray() const { return m_recomFilterArray; }
    categorySortGrpView* sortGrpView() const { return m_sortGrpView.data(); }
    categorySortGrpView* sortHeadGrpView() const { return m_sortHeadGrpView.data(); }
    CustomNetWorkErrTipView* offlineTipView() const { return m_offlineTipView.data(); }
    platform::ui::View* waitDataView() const { return m_waitDataView.data(); }
    platform::ui::View* filtersView() const { return m_filtersView.data(); }
    bool arrowTurned() const { return m_arrowTurned; }

protected:
    // The no pull-up footer hook: the base adds its paging footer.
    virtual void addFooterTableView();
    // Pages that build their own head panel hand it to the base, which
    // shows it as the list section's header.
    void setSortHeadGrpView(categorySortGrpView* panel);
    // Moves the wait view away from where the base places it.
    void setWaitViewOffset(platform::ui::Size offset) { m_waitViewOffset = offset; }
    std::vector<int>& mutableHeadIndexArray() { return m_headIndexArray; }
    // Pages that load their lists from elsewhere keep them in the base's
    // fields, which its table, paging footer and row helpers read.
    VideoAlbumList& mutableVideoAlbums() { return m_videoAlbums; }
    void setCurrentPageNum(unsigned page) { m_currentPageNum = page; }
    void setVideoTotalCount(unsigned count) { m_videoTotalCount = count; }
    void setCategoryFilterArray(const ChannelFilterList& filters) { m_categoryFilterArray = filters; }
    const ChannelFilterList& categoryFilterArray() const { return m_categoryFilterArray; }
    void setIndexArrayValues(const std::vector<int>& indexes) { m_indexArray = indexes; }
    void setVideoCountPerPage(unsigned count) { m_nVideoCountPerPage = count; }
    void setOrderType(unsigned type) { m_nOrderType = type; }
    bool bViewCleared() const { return m_bViewCleared; }
    void setViewCleared(bool cleared) { m_bViewCleared = cleared; }
    bool bEnterVideoPlayerView() const { return m_bEnterVideoPlayerView; }
    unsigned nVideoCountPerPage() const { return m_nVideoCountPerPage; }

    QPointer<platform::ui::TableView> m_tableView;

private:
    // Where the user left the list when it went (another channel's tab
    // chosen, or the view let go at rest): how far it was scrolled, how
    // many pages it showed and the choices it was shown under. The list
    // loaded again from its first page under the same choices asks for as
    // many albums and comes back to the same place.
    struct ListPlace {
        double offsetY = 0;
        unsigned pages = 1;
        std::vector<int> indexes;
        std::vector<int> headIndexes;
        unsigned orderType = 1;
    };
    void holdListPlace();
    void forgetPlaceUnderOtherChoices();
    void takeHeldPages(const ListPlace& place, unsigned received);
    void returnToListPlace(const ListPlace& place);

    void addBackgroundImageView();
    void addRefreshHeaderView();
    void addBottomMaskView();
    void addHeadTableView();
    void releasePageOwnedViews();
    void configTableView();
    void createWaitDataView();
    void setTableHeaderAndFooterHidden();
    void turnArrow(bool turned);
    // A stretch from `top` to `bottom` of a view, in its points.
    struct Span {
        double top = 0;
        double bottom = 0;
        double height() const { return bottom - top; }
    };
    // The part of the loading row that shows, in the row's points: below
    // the filter header and above the list's bottom edge.
    Span shownPartOfLoadingRow();
    // Scrolls the list's start (the filters) up to the top where the strip
    // still shows above it; false when it is there already.
    bool bringLoadingRowUp();

    VideoAlbumList m_videoAlbums;
    std::optional<ListPlace> m_heldPlace;
    unsigned m_nVideoCountPerPage = 30;
    unsigned m_currentPageNum = 1;
    unsigned m_videoTotalCount = 0xFFFFFFFFu;
    int m_videoListRequestId = 0;
    int m_videoRequestRes = 0;
    bool m_bEnterView = false;
    bool m_bViewCleared = false;
    bool m_bHasMoreVideos = false;
    bool m_bEnterVideoPlayerView = false;
    bool m_bNeedCategoryData = false;
    platform::ui::Size m_waitViewOffset;
    unsigned m_nOrderType = 1;
    bool m_arrowTurned = false;

    ChannelFilterList m_categoryFilterArray;
    std::vector<int> m_indexArray;
    std::vector<int> m_headIndexArray;
    ChannelFilterList m_recomFilterArray;
    QPointer<categorySortGrpView> m_sortGrpView;
    QPointer<categorySortGrpView> m_sortHeadGrpView;
    QPointer<platform::ui::View> m_filtersView;

    QPointer<platform::ui::Button> m_footer;
    QPointer<platform::ui::ImageView> m_arrow;
    QPointer<platform::ui::View> m_waitDataView;
    QPointer<platform::ui::ActivityIndicatorView> m_waitDataActivity;
    QPointer<platform::ui::Label> m_waitLabel;
    QPointer<CustomNetWorkErrTipView> m_offlineTipView;
    QPointer<platform::ui::TableViewCell> m_loadingCell;

    QPointer<RefreshTableHeaderView> m_refreshHeaderView;
    QPointer<ChannelSuggestionView> m_suggestionsView;
    int m_topicSuggestionVideoListRequestId = 0;
    // When suggestions last arrived (seconds on the scheduler's clock), or
    // negative while none did.
    double m_lastLoadChannelSuggestionDate = -1;
};

// Registers the plain list under its class name.
void registerBaseControlTabPages();
