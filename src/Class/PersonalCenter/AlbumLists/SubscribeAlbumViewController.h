#pragma once
// The personal centre's subscriptions page: the albums the logged-in user
// subscribed to as rows of four posters, page by page from the user
// centre, the albums with new videos marked; an edit mode to select several
// and unsubscribe them; a tap that drops an album's mark, tells the service
// its news were seen (saying so when the service did not take it) and opens
// its detail page. It broadcasts whether any album shown has news
// ("subscribedAlbumVideoUpdated" / "subscribedAlbumVideoUnUpdated"). The
// centre makes it once and keeps it, refreshing it each time its row is
// chosen; coming back from a detail page opened here reloads the albums
// shown and scrolls back to the tapped row.
// Main thread only.
#include "Class/PersonalCenter/AlbumLists/PersonalAlbumListPage.h"
#include "Class/View/VideoViews/PosterHosts.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "modules/UserCenter/UserCenter/SubscribeItem.h"

#include <QList>

#include <optional>

class SubscribeAlbumViewController : public PersonalAlbumListPage, public PosterViewForSubscribeAlbumDelegate {
    Q_OBJECT
public:
    static constexpr const char* kEnterSource = "1000050003";
    // Error codes of a list answer.
    static constexpr int kListNetworkError = 3;
    static constexpr int kListFailed = 5;
    // Said when the service did not take that an album's news were seen.
    static constexpr const char* kConsumeFailedText = "网络不给力，更新提醒未能消除";

    SubscribeAlbumViewController();
    ~SubscribeAlbumViewController() override;

    void viewDidLoad() override;
    void viewWillDisappear(bool animated) override;
    void registerNotifications() override;
    void networkChangedReachable() override {}

    // --- the personal centre's protocol ---
    void refreshData() override;
    void refreshSubscribedAlbumVideos() override;
    void cancelEdit() override;
    void myViewWillDisappear() override;
    // A long press on a poster: edit mode, recorded as coming from the gesture.
    void startEdit();

    // --- loading ---
    void loadVideos() override;
    void reloadAllAlbumVideos();
    void onRequestSubscribeVideosSucceed(const ResponseItemPtr& response);
    void onRequestSubscribeVideosFailed(const ResponseItemPtr& response);
    // A list answer: the albums received (none for a failure), the total and
    // the error code (0 success, 3 network error, 5 other failures).
    void requestSubscribedVideosFinished(const std::optional<QList<SubscribeItemPtr>>& albums, int totalCount,
                                         int errorCode);
    void updateSubscribeTableView();

    // --- taps, edit mode and unsubscribing ---
    void videoViewTouched(platform::ui::View* tile, const QString& enterSource) override;
    bool isSubscribePosterViewSelected(const VideoAlbumPtr& album) override;
    void onEdit();
    void onDelete();
    void dissubscribeVideoFinished(bool succeeded);

    // --- table ---
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                      const platform::ui::IndexPath& path) override;
    void willDisplayCell(platform::ui::TableView* table, platform::ui::TableViewCell* cell,
                         const platform::ui::IndexPath& path) override;

    // --- state ---
    const QList<SubscribeItemPtr>& disSubscribeAlbumVideos() const { return m_disSubscribeAlbumVideos; }
    bool isInSubscribeAlbumView() const { return m_isInSubscribeAlbumView; }
    bool isEnterBriefViewController() const { return m_isEnterBriefViewController; }
    std::optional<int> currIndexRow() const { return m_currIndexRow; }

protected:
    void onEditButton() override { onEdit(); }
    void onDeleteButton() override { onDelete(); }

private:
    // Asks for a page of that size; the guide for a login stands in without a user.
    void requestPage(int page, int pageSize);
    void showNotLoggedInGuide();
    void showNoSubscriptionsGuide();
    void clearSubscriptionList();
    SubscribeItemPtr itemWithAid(int aid, qsizetype* index = nullptr) const;
    void consumeUpdate(const SubscribeItemPtr& item);
    void consumeUpdateFailed(int aid, const ResponseItemPtr& response);
    void pollUpdateState();

    QList<SubscribeItemPtr> m_disSubscribeAlbumVideos;
    // The page shown in the centre, and a detail page opened from it: of
    // the view shown, so a view made again starts without either.
    platform::ui::ViewBound<bool> m_isInSubscribeAlbumView{this, false};
    platform::ui::ViewBound<bool> m_isEnterBriefViewController{this, false};
    std::optional<int> m_currIndexRow;
    RequestItemPtr m_subscribeVideosRequestItem;
};
