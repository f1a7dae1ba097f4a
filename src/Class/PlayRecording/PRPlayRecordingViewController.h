#pragma once
// The play-history board: a 376 x 649 panel that drops over the page on
// screen with the first 20 records of the user's play history on a time
// line grouped by day. It shows "播放记录同步中..." while the history loads
// and "暂无播放记录" when there is none (or the request failed), offers the
// login tip to a user who is not logged in and loads again after a login
// through it, and lets the user delete records in an edit mode: the records
// deleted are sent in one removal when edit mode ends (by the button, at
// the 20th deletion, or when the board closes). A tapped record opens
// through PRPlayRecordingViewManager. Main thread only.
#include "Class/PlayRecording/PRHistoryTipViews.h"
#include "Class/PlayRecording/PRPlayRecordingTableView.h"
#include "modules/DataCenter/DataCenter/SupportModels/RequestItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/ViewController.h"

#include <QPointer>

class PRPlayRecordingViewController : public platform::ui::ViewController,
                                      public PRPlayRecordingTableViewDelegate,
                                      public PRLoginTipViewDelegate {
    Q_OBJECT
public:
    static constexpr double kBoardWidth = 376;
    static constexpr double kBoardHeight = 649;
    // The loading states of showLoadingView.
    static constexpr int kListShown = 0;
    static constexpr int kEmpty = 2;
    static constexpr int kLoading = 3;
    // Records shown, and deletions that end edit mode at once.
    static constexpr int kPageSize = 20;
    static inline const QString kEnterSource = QStringLiteral("1000010004");

    PRPlayRecordingViewController();
    ~PRPlayRecordingViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(platform::ui::InterfaceOrientation orientation) const override;

    void loadPlayRecordingData();
    void historyDataRequestFinished(const ResponseItemPtr& response);
    void showPlayRecordingListView();
    void showLoadingView(int state);
    void onEdit();
    void matchEditButtonState();
    // Sends the records selected for deletion in one removal and drops them.
    void deletePlayRecording();
    // The board closes: the deletions collected so far are sent.
    void closePlayRecordingBoard();
    void loginBoardDidRemove();

    void playRecordingTableViewDidSelectPlayRecording(PRPlayRecordingTableView* list,
                                                      const PRPlayRecordingItemPtr& item) override;
    void loginTipViewDelegateWillShowLoginBoard(PRLoginTipView* tip) override;

    // --- state, for the manager and tests ---
    const PRPlayRecordingList& playRecordingItems() const { return m_items; }
    bool isEditing() const { return m_editing; }
    const QList<PRPlayRecordingItemPtr>& selectedRecords() const { return m_selected; }
    PRPlayRecordingTableView* tableView() const { return m_tableView.data(); }
    PRLoadingView* loadingView() const { return m_loadingView.data(); }
    PRLoginTipView* loginTipView() const { return m_loginTipView.data(); }
    platform::ui::Button* editButton() const { return m_editButton.data(); }
    platform::ui::Label* titleLabel() const { return m_titleLabel.data(); }

private:
    void removeTableView();

    PRPlayRecordingList m_items;
    QList<PRPlayRecordingItemPtr> m_selected;
    bool m_editing = false;
    RequestItemPtr m_request;
    bool m_loading = false;
    QPointer<platform::ui::ImageView> m_backgroundView;
    QPointer<platform::ui::Label> m_titleLabel;
    QPointer<platform::ui::Button> m_editButton;
    QPointer<PRPlayRecordingTableView> m_tableView;
    QPointer<PRLoadingView> m_loadingView;
    QPointer<PRLoginTipView> m_loginTipView;
    platform::ObserverToken m_loginRemovedObserver;
};
