#pragma once
// The results of a search, laid into the search overlay below its header
// bar: a paged list with two sections. The first holds the exact results
// (one row per album, with the sites that offer it, and a person's row with
// their videos first when one was found); the second the general results,
// five posters to a row, loaded twenty at a time, the next page when the
// list is pulled up past its end.
//
// Every search sends the exact request and, when it answers (well or not),
// the general request for the first page. Results open through the page
// that opened the search: the detail page, the player, or (for a video only
// other sites offer) the site's play address in a web page presented over
// the tab bar. Answers are taken while a request of their kind is
// outstanding. Main thread only.
#include "Class/Controller/Search/SearchResultsOpening.h"
#include "Class/Controller/viewController/BaseControl.h"
#include "Class/Controller/viewController/WebPages/WebViewController.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/ArtistItem.h"
#include "modules/DataCenter/DataCenter/VideoAlbum/SearchVideoAlbum.h"

#include <QPointer>
#include <QString>

inline constexpr const char* kNotificationTouchVideoViewEnterMidpage = "touchVideoViewEnterMidpageNotification";
inline constexpr const char* kNotificationSegmentCyrlSetDefaultIndex = "segmentCyrlSetDefaultIndex";

// Enter-source codes of detail pages opened from the results.
inline constexpr const char* kSearchEnterSourceAccurate = "1000080001";
inline constexpr const char* kSearchEnterSourceGeneral = "1000080002";

class SearchResViewController : public BaseControl, public SearchResultsPage, public WebViewControllerDelegate {
    Q_OBJECT
public:
    static constexpr int kPageSize = 20;
    static constexpr int kColumns = 5;
    static constexpr int kNoResultLabelTag = 3001;
    static constexpr int kNoResultImageTag = 3002;

    SearchResViewController();
    // Cancels the outstanding requests.
    ~SearchResViewController() override;

    // --- as the search overlay drives it ---
    platform::ui::View* view() override { return ViewController::view(); }
    void setPlayingVideoController(VideoPlayBaseController* page) override { m_playingVideoController = page; }
    VideoPlayBaseController* playingVideoController() const { return m_playingVideoController.data(); }
    void setKeyword(const QString& keyword) override { m_keyword = keyword; }
    QString keyword() const { return m_keyword; }
    void resetToResearch() override;
    void loadSearchVideoList() override;

    // --- life cycle and hooks of the base ---
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override { Q_UNUSED(animated); }
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override { Q_UNUSED(animated); }
    void registerNotifications() override;
    unsigned getVideoCountPerPage() const override { return kPageSize; }
    bool needsHeadBar() const override { return false; }
    bool needsButtomMask() const override { return true; }
    int getColumnCountPerRow() const override { return kColumns; }
    int getDefaultOrderType() const override { return 4; }
    void loadCategoriesData() override {}
    void reLoadCategoriesData() override {}
    void setupSortHeadGrpView() override {}
    // Index 1, 2 and 3 are the order types 1, 2 and 3; anything else 4.
    void setVideoOrderType(int index) override;
    static QStringList getDefaultRankTitles();
    bool isLastPage(const VideoAlbumList& videos, bool hasVideos) const override;
    int getRowCount() const override;
    void loadVideos() override;
    void _updateTableView() override;
    void noVideoAlertShow(bool show) override;
    void clearAllVisibleTableViewCell() override;

    // --- operations of the page ---
    void prepareToReloadData();
    void resetSearchResultArray();
    void clearDataAndViews();
    void reloadVideoes();
    void closeSearchView();
    void adjustTableView();
    void JsonDataRequestFinished(const VideoAlbumList& list, int total);

    // --- answers ---
    void accurateSearchResultDidFinish(const ResponseItemPtr& response);
    void ambiguouseSearchResultDidFinish(const ResponseItemPtr& response);
    void got3rdPartVideoPlayInfo(const ResponseItemPtr& response);

    // --- opening results, always through the page that opened the search;
    // these hide the base page's own operations of the same names ---
    void enterMidPageWithVideoAlbum(const VideoAlbumPtr& album, bool animated, const QString& enterSource);
    // With animation and the exact result's enter source.
    void enterMidPageWithVideoAlbum(const VideoAlbumPtr& album);
    void playVideoWithVideoAlbum(const VideoAlbumPtr& album);
    void videoViewTouched(platform::ui::View* tile, const QString& enterSource) override;

    // --- the table ---
    int numberOfSectionsInTableView(platform::ui::TableView* table) override;
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                      const platform::ui::IndexPath& path) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& path) override;
    double heightForHeaderInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForHeaderInSection(platform::ui::TableView* table, int section) override;
    double heightForFooterInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForFooterInSection(platform::ui::TableView* table, int section) override;
    void willDisplayCell(platform::ui::TableView* table, platform::ui::TableViewCell* cell,
                         const platform::ui::IndexPath& path) override;
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& path) override;

    // --- the web page of an outside site ---
    bool webViewControllerShouldStartLoad(WebViewController* page, const platform::ui::WebRequest& request,
                                          platform::ui::WebNavigationType type) override;

    // --- state ---
    int accurateSearchRequestID() const { return m_accurateSearchRequestID; }
    int ambiguouseSearchRequestID() const { return m_ambiguouseSearchRequestID; }
    int got3rdPartPlayInfoRequestID() const { return m_got3rdPartPlayInfoRequestID; }
    int videosTotalCount() const { return m_videosTotalCount; }
    ArtistItemPtr artistItem() const { return m_artistItem; }
    const QList<std::shared_ptr<SearchVideoAlbum>>& accurateVideosArray() const { return m_accurateVideosArray; }
    // The web page opened last for an outside site, while it exists.
    WebViewController* outsideSitePage() const { return m_outsideSitePage.data(); }

private:
    bool hasNetwork() const;
    void showNetworkNotice(bool show);
    void sendAmbiguouseSearchRequest(int feeType, int orderType);
    void cancelSearchRequests();
    // Asks for the play address of the chosen site's first video; false
    // when that site offers no video (nothing asked).
    bool openOutsideSiteAlbum(const std::shared_ptr<SearchVideoAlbum>& album);
    void openWebPlayAddress(const QString& address);
    QString trimmedKeyword() const;
    // The 1-based place of the album in the general results by its video id; 1 when absent.
    int generalResultPosition(const VideoAlbumPtr& album) const;

    QString m_keyword;
    QPointer<VideoPlayBaseController> m_playingVideoController;
    int m_accurateSearchRequestID = 0;
    int m_ambiguouseSearchRequestID = 0;
    int m_got3rdPartPlayInfoRequestID = 0;
    int m_videosTotalCount = 0;
    ArtistItemPtr m_artistItem;
    QList<std::shared_ptr<SearchVideoAlbum>> m_accurateVideosArray;
    // A search of this first page that got no answer: with nothing found
    // to show, the offline tip stands for the results.
    bool m_searchFailed = false;
    QPointer<platform::ui::View> m_tableHeaderPlaceholder;
    QPointer<WebViewController> m_outsideSitePage;
};

// The results pages the search overlay makes.
class SearchResultsPages : public SearchResultsOpening {
public:
    std::unique_ptr<SearchResultsPage> makeSearchResultsPage() override;
};
