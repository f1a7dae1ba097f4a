#pragma once
// The personal centre's favourites page: the logged-in user's favourites as
// rows of four posters, page by page from the user centre, with an edit
// mode to select several and delete them on the service, and a tap that
// opens a favourite's detail page. Not logged in, or with no favourites,
// the log-in-first guide stands in for the list. The centre makes a new
// page each time its favourites row is chosen and drops it when another
// row is. Main thread only.
#include "Class/PersonalCenter/AlbumLists/PersonalAlbumListPage.h"
#include "Class/View/VideoViews/PosterHosts.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "platform/ui/AlertView.h"

#include <QList>
#include <QPointer>

class FavouriteViewController : public PersonalAlbumListPage, public PosterViewForFavouriteDelegate {
    Q_OBJECT
public:
    static constexpr const char* kEnterSource = "1000050002";

    FavouriteViewController();
    ~FavouriteViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    void registerNotifications() override;
    void networkChangedReachable() override { refreshData(); }

    // --- the personal centre's protocol ---
    void refreshData() override;
    void cancelEdit() override;
    void myViewWillDisappear() override;
    // A long press on a poster: edit mode, recorded as coming from the gesture.
    void startEdit();

    // --- loading ---
    void loadVideos() override;
    void onRequestFavouriteVideosSucceed(const ResponseItemPtr& response);
    void onRequestFavouriteVideosFailed(const ResponseItemPtr& response);
    void configueListData();

    // --- edit mode and deleting ---
    void edit();
    void deleteSelected();
    void onRemoveFavouriteVideosSucceed(const ResponseItemPtr& response);
    void onRemoveFavouriteVideosFailed(const ResponseItemPtr& response);
    bool isInSelectedArray(const VideoAlbumPtr& album) override;
    void videoViewTouched(platform::ui::View* tile, const QString& enterSource) override;

    // --- table ---
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                      const platform::ui::IndexPath& path) override;
    void willDisplayCell(platform::ui::TableView* table, platform::ui::TableViewCell* cell,
                         const platform::ui::IndexPath& path) override;

    // --- state ---
    const QList<int>& favouriteIDs() const { return m_favouriteIDs; }
    const QList<int>& selectedArray() const { return m_selectedArray; }
    // The expired-login alert while it is shown.
    platform::ui::AlertView* expiredLoginAlert() const { return m_expiredLoginAlert.data(); }

protected:
    void onEditButton() override { edit(); }
    void onDeleteButton() override { deleteSelected(); }

private:
    // Empties the list and the ids and clears the visible posters.
    void clearList();
    // The favourite id at the album's place in the list; 0 for none.
    int favouriteIdOf(const VideoAlbumPtr& album) const;
    void clearSelection();
    void showExpiredLoginAlert();

    QList<int> m_favouriteIDs;
    QList<int> m_selectedArray;
    VideoAlbumList m_selectedItems;
    RequestItemPtr m_listRequest;
    QPointer<platform::ui::AlertView> m_expiredLoginAlert;
};
