#pragma once
// The detail page's episode list: picks the list view of the album's list
// type (numbers, posters or months), loads the album's videos page by page
// into it, marks the played and the playing videos, and turns a touched
// video into the page's play notification. Main thread only.
#include "Class/MidPage/MidPageParts.h"
#include "Class/MidPage/VideoListViews/MidPageVideoListBaseView.h"

class MidPageDetailsViewController;

class MidPageVideoListViewControllerImpl : public MidPageVideoListViewController,
                                           public VideoAlbumObserver,
                                           public MidPageVideoListViewDelegateProtocol,
                                           public MidPageVideoListViewDataSourceProtocol {
    Q_OBJECT
public:
    MidPageVideoListViewControllerImpl();
    ~MidPageVideoListViewControllerImpl() override;

    void setVideoAlbum(const VideoAlbumPtr& album) override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void setupViews() override;
    void loadVideoListView();
    void judgeToResetVideoListView() override;
    // Loads the page the list shows.
    void reloadData() override;
    void loadingViewShow(bool show) override;
    void networkErrShow(bool show) override;
    void stopWaitingForThePlayer() override;
    // Marks the current episode again; when it is another one than the
    // number list last turned to, the list turns to the range that holds it
    // first.
    void refreshVideoList() override;
    void locateCurrentPageAndCurrentIndexWithVideoAlbum(const VideoAlbumPtr& album) override;
    // The current episode the list last turned to (0 none yet).
    int locatedVid() const { return m_locatedVid; }

    int listType() const { return m_listType; }
    MidPageVideoListBaseView* listView() const { return m_listView.data(); }
    // The height of the controller's view for a list type (0 for none).
    static int viewHeightOfListType(int listType);

    // The list's questions.
    void retryToLoadVideoList(MidPageVideoListBaseView* listView) override;
    void videoPageChanged(int page) override;
    bool isLoadingPageVideos() override;
    void videoShouldBePlayedWithPage(int page, int videoIndex) override;
    std::optional<QVariantList> getPlayedVideos() override;
    // The page's current episode: the album's.
    std::optional<int> getCurVideoVid() override;
    std::optional<QVariantList> getIndexingData() override;
    std::optional<bool> hasNextPage() override { return true; }

    // The album's answers.
    bool videoAlbumShouldClearVideoItems(VideoAlbum&) override { return false; }
    void videoAlbumLoadVideoItems(VideoAlbum& album, const VideoItemList& items, int pageIndex, bool success) override;

private:
    // The detail body holding the list's window, or null.
    MidPageDetailsViewController* detailsPage() const;
    // Whether the present list view is the one of the list type.
    bool listViewMatches(int listType) const;
    void dropListView();
    void observeAlbum();
    void stopObservingAlbum();
    // Passes the album's totals to the list (a total of 0: what was received, as one page).
    void passTotals(VideoAlbum& album, int received);
    void loadPage(int page);
    // Turns the list to the album page of the album's current episode and
    // marks it; NO while that episode's place is not known yet.
    bool locateCurrentEpisode(const VideoAlbumPtr& album);

    int m_listType = MidPageVideoListTypeNone;
    QPointer<MidPageVideoListBaseView> m_listView;
    // The album this list observes (kept alive by the page's album pointer).
    VideoAlbumPtr m_observedAlbum;
    // The current episode whose page the list was last turned to: another
    // current episode turns the list again, the same one leaves the page
    // the user chose alone.
    int m_locatedVid = 0;
};
