#pragma once
// The settings page of the personal centre: skipping opening and closing
// titles, heavy traffic over the cellular network, receiving push messages
// with the daily period in which they may arrive, and clearing the caches,
// in a grouped list of five rows. The values live in the configuration
// centre's settings file; the push switch and the period are registered
// with the push server first and stored only once it has accepted them.
// The period is chosen on the period page, shown in a popover.
// Main thread only.
#include "Class/Controller/viewController/CustomAlertViewController.h"
#include "Class/Controller/viewController/PushHourSelectionViewController.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "Class/View/CustomView/CustomSwitch.h"
#include "modules/DataCenter/DataCenter/SupportModels/ResponseItem.h"
#include "platform/foundation/NotificationCenter.h"
#include "platform/ui/PopoverController.h"
#include "platform/ui/TableView.h"
#include "platform/ui/ViewBound.h"
#include "platform/ui/ViewController.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/NavigationController.h"

#include <QPointer>

#include <climits>
#include <functional>

#include <map>
#include <memory>


class PersonalSettingViewController : public platform::ui::ViewController,
                                      public PersonalCenterHostedPage,
                                      public platform::ui::TableViewDataSource,
                                      public platform::ui::TableViewDelegate,
                                      public CustomSwitchDelegate,
                                      public CustomAlertViewControllerDelegate,
                                      public PushHourSelectionDelegate,
                                      public platform::ui::PopoverControllerDelegate {
    Q_OBJECT
public:
    static constexpr double kRowHeight = 56;
    inline static const QString kSettingFailed = QStringLiteral("设置失败,请检查您的网络");
    inline static const QString kNotificationSettingsURL = QStringLiteral("prefs:root=NOTIFICATIONS_ID");

    PersonalSettingViewController();
    ~PersonalSettingViewController() override;

    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;

    // The hosting protocol: the switches follow the stored settings.
    void myViewWillAppear() override;
    bool answersMyViewWillDisappear() const override { return false; }

    // The period text of the stored period.
    static QString getPushTimeButtonTitle();

    // --- presenting a navigation controller that holds a prompt sheet (PromptViewController.cpp) ---
    static constexpr int kNoTopMargin = INT_MAX;
    // Always animated.
    static void presentFromViewController(platform::ui::NavigationController* sheet,
                                          platform::ui::ViewController* presenting, bool animated,
                                          std::function<void()> completion = {});
    static void presentFromViewController(platform::ui::NavigationController* sheet,
                                          platform::ui::ViewController* presenting, int topMargin, bool animated,
                                          std::function<void()> completion = {});
    static void dismiss(platform::ui::NavigationController* sheet);
    // The sheet's top: the margin, or without one 0.382 of the room left.
    static double sheetTop(double containerHeight, double contentHeight, int topMargin);

    platform::ui::TableView* tableView() const { return m_tableView.data(); }
    CustomSwitch* skipVideoTitlesSwitch() const { return m_skipVideoTitlesSwitch.data(); }
    CustomSwitch* allowHugeFlowActionSwitch() const { return m_allowHugeFlowActionSwitch.data(); }
    CustomSwitch* receivePushSwitch() const { return m_receivePushSwitch.data(); }
    platform::ui::Button* pushTimeBt() const { return m_pushTimeBt.data(); }
    platform::ui::Label* timeLabel() const { return m_timeLabel.data(); }
    platform::ui::ImageView* pushInd() const { return m_pushInd.data(); }
    platform::ui::ImageView* clearCacheInd() const { return m_clearCacheInd.data(); }
    int pushConfigReuqestID() const { return m_pushConfigReuqestID; }
    bool isPushRequestRunning() const { return m_pushRequestRunning; }
    PushHourSelectionViewController* hourSelectionViewController() const { return m_hourSelection.data(); }
    platform::ui::PopoverController* popTimeSettingVC() const { return m_popTimeSettingVC.get(); }
    platform::ui::ImageView* logoView() const { return m_logoView.data(); }
    CustomAlertViewController* shownAlert() const { return m_alert.data(); }

    // Table
    int numberOfSectionsInTableView(platform::ui::TableView* table) override;
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    double heightForHeaderInSection(platform::ui::TableView* table, int section) override;
    double heightForFooterInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForHeaderInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForFooterInSection(platform::ui::TableView* table, int section) override;
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;

    // Switches, alerts, the period page and its popover.
    void customSwitchChanged(CustomSwitch* sw) override;
    bool answers(Operation op) const override { return op == Operation::SwitchChanged; }
    void customAlertViewControllerClickedButtonAtIndex(CustomAlertViewController* alert, int index) override;
    void didClickDoneBt() override;
    void didClickCancelBt() override;
    void popoverControllerDidDismissPopover(platform::ui::PopoverController* popover) override;

    // The period row's action.
    void pushTimeSettingTapped();
    void pushSwitchSettingSuccess(const ResponseItemPtr& response);
    void pushSwitchSettingFailed(const ResponseItemPtr& response);
    void didGetRemoteNotificationConfiguration(const platform::Notification& note);
    void didClearCache();

private:
    void receivePushChanged(bool wish);
    void showNotificationAlert();
    void showClearCacheAlert();
    void closePeriodPopover();
    void cancelPushRequest();
    void stopObservingConfiguration();
    void resetPushIndicator();
    // Deletes the page's own views that no superview holds.
    void deleteLooseViews();
    void enableReceivePushSwitchLater();
    void setPeriodText();
    platform::ui::View* switchAccessory(int section, int row, CustomSwitch* sw);
    platform::ui::View* spinnerAccessory(QPointer<platform::ui::ImageView>& slot);
    platform::ui::View* arrowAccessory();
    void makePeriodButton();
    // Takes the page's own views back out of a cell before its accessory is replaced.
    void releaseAccessory(platform::ui::TableViewCell* cell);
    bool isPageView(platform::ui::View* view) const;

    QPointer<platform::ui::TableView> m_tableView;
    QPointer<CustomSwitch> m_skipVideoTitlesSwitch;
    QPointer<CustomSwitch> m_allowHugeFlowActionSwitch;
    QPointer<CustomSwitch> m_receivePushSwitch;
    QPointer<platform::ui::Button> m_pushTimeBt;
    QPointer<platform::ui::Label> m_timeLabel;
    QPointer<platform::ui::ImageView> m_pushInd;
    QPointer<platform::ui::ImageView> m_clearCacheInd;
    QPointer<platform::ui::ImageView> m_logoView;
    // The switch accessories of the view shown, by "group-row"; held by the
    // page, lent to the cells.
    platform::ui::ViewBound<std::map<QString, QPointer<platform::ui::View>>> m_settingViewDict{this, {}};
    int m_pushConfigReuqestID = 0;
    // A push request runs (its id may be 0 when the Data center refused it at once).
    bool m_pushRequestRunning = false;
    QPointer<PushHourSelectionViewController> m_hourSelection;
    std::unique_ptr<platform::ui::PopoverController> m_popTimeSettingVC;
    QPointer<CustomAlertViewController> m_alert;
    platform::ObserverToken m_configurationObserver;
    platform::ObserverToken m_clearCacheObserver;
};
