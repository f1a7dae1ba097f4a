#pragma once
// What the personal centre's favourites and subscriptions pages share: a
// paged poster list of four posters a row on the list pages' base (its
// table, album list, page counter and pull-up footer, without its header
// bar, mask, filters, background and wait indicator), the bar above the
// list with the edit and delete buttons, the log-in-first guide over the
// page, the logo above the first row, the dark waiting view that turns
// touches off, and the transient network tip. Each page loads its records
// from the user centre and answers the edit mode itself. Main thread only.
#include "Class/Controller/viewController/BaseControl.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "platform/ui/ViewBound.h"

#include <functional>

#include <QPointer>

#include <memory>

class NoLoginViewController;

class PersonalAlbumListPage : public BaseControl, public PersonalCenterHostedPage {
    Q_OBJECT
public:
    static constexpr platform::ui::Rect kGuideFrame{0, 0, 823, 640};
    static constexpr platform::ui::Rect kTableFrame{0, 60, 823, 580};
    static constexpr platform::ui::Rect kEditButtonFrame{727, 10, 86, 38};
    static constexpr platform::ui::Rect kDeleteButtonFrame{626, 10, 86, 38};
    static constexpr int kPostersPerRow = 4;
    static constexpr int kPageSize = 20;
    static constexpr int kWaitingLabelTag = 111;

    // The guide of that list type (2 favourites, 4 subscriptions) is made
    // at once; each view the page makes has it on top (buildListViews).
    explicit PersonalAlbumListPage(int guideType);
    ~PersonalAlbumListPage() override;

    // --- the base's features this page does without ---
    bool needsHeadBar() const override { return false; }
    bool needsButtomMask() const override { return false; }
    bool needsHeadFooterView() const override { return false; }
    bool needsBackgroundImage() const override { return false; }
    int getColumnCountPerRow() const override { return kPostersPerRow; }
    unsigned getVideoCountPerPage() const override { return kPageSize; }
    void loadCategoriesData() override {}
    void setupSortHeadGrpView() override {}
    void initHeadIndexArray() override {}
    void showWaitView(bool show) override { Q_UNUSED(show); }
    // The offline tip's retry loads the list from its start.
    void reTryButtonClicked() override;
    void myViewWillAppear() override {}

    // --- table: one section under a clear 823 x 20 header ---
    int numberOfSectionsInTableView(platform::ui::TableView* table) override;
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& path) override;
    double heightForHeaderInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForHeaderInSection(platform::ui::TableView* table, int section) override;

    // --- views ---
    NoLoginViewController* noLoginVC() const { return m_noLoginVC.get(); }
    platform::ui::View* headerView() const { return m_headerView.data(); }
    platform::ui::Button* editButton() const { return m_editButton.data(); }
    platform::ui::Button* deleteButton() const { return m_deleteButton.data(); }
    platform::ui::ImageView* logoView() const { return m_logoView.data(); }
    platform::ui::ImageView* waitingView() const { return m_waitingView.data(); }
    // The waiting view's text; empty while none is shown.
    QString waitingText() const;
    bool isEditing() const { return m_isEditing; }

    void addWaitingView(const QString& text);
    void removeWaitingView();
    // The tip in its connection-failure form, 197 points left of and 30
    // above the page's centre.
    void showNetworkErrTip(const QString& text);

protected:
    // Table, header bar and footer, and the guide over the whole page: the
    // parts of each view the page makes (viewDidLoad).
    void buildListViews();
    void setHeaderViewHidden(bool hidden);
    // The guide shown or hidden; when shown, with these texts and the
    // login button as asked.
    void showGuide(bool withLoginButton, const char* titleKey, const char* textKey);
    void hideGuide();
    // A list that could not be loaded: the tip with the failure, and, while
    // the list shows nothing, the guide saying so instead of an empty page
    // (never the guide's "nothing here yet"); when the service could not be
    // reached, the list's offline tip with its retry instead of the guide.
    void showFailedLoad(const QString& failure, bool unreachable = false);
    // A further page that could not be loaded is given back: the footer
    // leaves its "loading" state and spinner for the pull prompt, and the
    // next pull asks for that page again.
    void giveBackFailedPage();
    void addLogoView();
    void removeLogoView();
    // The edit button's picture for edit mode or not.
    void setEditButtonEditing(bool editing);
    // The delete button shown only in edit mode, enabled as asked.
    void updateDeleteButton(bool enabled);
    // The poster tapped, when it is one of a list in edit mode.
    static bool posterIsEditing(platform::ui::View* tile);
    // The personal centre opens detail pages; a page shown without it opens them itself.
    void openDetailPage(const VideoAlbumPtr& album, const QString& enterSource);
    // Whether a page is the last of the list, from the count received and the total.
    bool receivedLastPage(const VideoAlbumList* received, int total) const;
    // The base's footer state after a page arrived.
    void updateFooterAfterPage(bool lastPage);
    // Observes the notification until the page's observers are removed;
    // the handler is not called once the page is gone.
    void observeNotification(const QString& name, std::function<void(const platform::Notification&)> handle);
    // A user-centre request owned by the page; its answers reach the page
    // while it exists.
    RequestItemPtr makeUserCenterRequest(std::function<void(const ResponseItemPtr&)> succeeded,
                                         std::function<void(const ResponseItemPtr&)> failed);

    virtual void onEditButton() = 0;
    virtual void onDeleteButton() = 0;

    // Edit mode shows on the list; the view made again shows none.
    platform::ui::ViewBound<bool> m_isEditing{this, false};
    bool m_isUseGestureToEdit = false;

private:
    std::unique_ptr<NoLoginViewController> m_noLoginVC;
    QPointer<platform::ui::View> m_headerView;
    QPointer<platform::ui::Button> m_editButton;
    QPointer<platform::ui::Button> m_deleteButton;
    QPointer<platform::ui::ImageView> m_logoView;
    QPointer<platform::ui::ImageView> m_waitingView;
};

// Localised texts of the pages (the key itself when the table lacks it).
QString personalAlbumListText(const char* key);
