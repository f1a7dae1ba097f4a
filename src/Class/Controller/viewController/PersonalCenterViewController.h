#pragma once
// The personal centre: one shared screen with a menu of nine rows on the
// left (account, play history, favourites, uploads, subscriptions,
// settings, feedback, about, app centre) and the page of the chosen row on
// the right. It creates, shows, refreshes and drops the pages under the
// hosting protocol (PersonalCenterHostedPage), moves the selection plate,
// shows the "new" marks of the subscriptions and about rows, logs each
// entry the user makes and offers the rating button. The header bar opens
// it over the page in front, wrapped in a navigation controller
// (makeNavigationController), and closes it. Main thread only.
#include "Class/Controller/viewController/STTabBarController.h"
#include "Class/Controller/viewController/VideoPlayBaseController.h"
#include "Class/PersonalCenter/PersonalCenterShell.h"
#include "platform/foundation/Services.h"
#include "platform/ui/TableView.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/NavigationController.h"
#include "platform/ui/ViewBound.h"

#include <QPointer>
#include <QStringList>

#include <array>
#include <memory>


// Makes the pages of rows built elsewhere (0 account, 1 play history, 2
// favourites, 3 uploads, 4 subscriptions, 6 and 8 the web page). A slot of
// the services root; the default makes none, and the centre shows a
// stand-in page that answers the hosting protocol. A page made must also be
// a PersonalCenterHostedPage; the centre owns it.
class PersonalCenterPageMaker {
public:
    virtual ~PersonalCenterPageMaker() = default;
    virtual platform::ui::ViewController* makePage(int row, const QString& passport)
    {
        Q_UNUSED(row); Q_UNUSED(passport);
        return nullptr;
    }
};

// A menu row: its icon at x 55 (the selected picture on the current row)
// and its title 50 points right of where the standard row puts it.
class PersonalCenterTableViewCell : public platform::ui::TableViewCell {
    Q_OBJECT
public:
    explicit PersonalCenterTableViewCell(const QString& reuseIdentifier);
    platform::ui::ImageView* iconView() const { return m_icon; }
    void setIcons(const platform::ui::Image& normal, const platform::ui::Image& selected);
    void setIconHighlighted(bool on);
    bool iconHighlighted() const;
    void layoutSubviews() override;

private:
    platform::ui::ImageView* m_icon = nullptr;
};

class PersonalCenterViewController : public VideoPlayBaseController,
                                     public PersonalCenterPageRole,
                                     public platform::ui::TableViewDataSource,
                                     public platform::ui::TableViewDelegate {
    Q_OBJECT
public:
    static constexpr int kRowCount = 9;
    static constexpr double kRowHeight = 62;
    static constexpr int kSubscribeRow = 4;
    static constexpr int kAboutRow = 7;
    static constexpr platform::ui::Rect kPageFrame{204, 52, 823, 640};
    static constexpr platform::ui::Rect kMenuFrame{0, 52, 204, 640};

    // The one instance, made on first use; releaseInstance() drops it.
    static PersonalCenterViewController* sharedInstance();
    static void releaseInstance();
    static bool hasInstance();
    // The instance when there is one, without making one.
    static PersonalCenterViewController* existingInstance();
    // A new navigation controller around the shared instance (its bar
    // hidden) that tells the centre it appears; it does not own the centre
    // and gives its view back when it is deleted.
    static platform::ui::NavigationController* makeNavigationController();

    // The row titles, the icon names (normal, selected), the addresses of rows 6 and 8.
    static QStringList rowTitles();
    static std::pair<QString, QString> rowIconNames(int row);
    static QString feedbackUrl();
    static QString appCentreUrl();
    // The selection plate's frame in the menu for a row.
    static platform::ui::Rect selectionFrame(int row);

    // --- what other parts drive ---
    // The tab bar's entry to a row: closes a detail page on top of the tab
    // page's stack, opens the centre through the tab page's header bar when
    // it is not open, then enters the row.
    static void openOnRow(platform::ui::NavigationController* tabStack, int row);
    void enterSubViewControllerWithType(int row);
    void myViewWillAppear();
    void myViewWillDisappear() {}
    void refreshSubscribedAlbumVideosOnPushNotification();
    void subscribedAlbumUpdated();
    void subscribedAlbumUnUpdated();
    void gradeButtonClicked();
    bool chanelVideosUpdaePushArrive() const { return m_chanelVideosUpdaePushArrive; }
    void setChanelVideosUpdaePushArrive(bool on) { m_chanelVideosUpdaePushArrive = on; }

    // --- state ---
    int currentIndex() const { return m_currentIndex; }
    platform::ui::ViewController* curCtrl() const { return m_curCtrl.data(); }
    platform::ui::ViewController* pageInSlotOfRow(int row) const;
    platform::ui::ViewController* favouriteViewCtrl() const { return pageInSlotOfRow(2); }
    platform::ui::ViewController* postMediaViewCtrl() const { return pageInSlotOfRow(3); }
    platform::ui::ViewController* subscribeAlbumViewCtrl() const { return pageInSlotOfRow(4); }
    platform::ui::ViewController* settingViewCtrl() const { return pageInSlotOfRow(5); }
    platform::ui::ViewController* webViewCtrl() const { return pageInSlotOfRow(6); }
    platform::ui::ViewController* abountViewCtrl() const { return pageInSlotOfRow(7); }
    bool bSubscribeUpdate() const { return m_bSubscribeUpdate; }
    bool bTabAutoSelected() const { return m_bTabAutoSelected; }
    bool isActive() const { return m_isActive; }
    platform::ui::TableView* tableView() const { return m_tableView.data(); }
    platform::ui::ImageView* selectionImageView() const { return m_selectionImageView.data(); }
    platform::ui::ImageView* subscribeNewImageView() const { return m_subscribeNewImageView.data(); }
    platform::ui::ImageView* updateNewImageView() const { return m_updateNewImageView.data(); }
    platform::ui::Button* gradeButton() const { return m_gradeButton.data(); }
    const std::vector<QPointer<platform::ui::ImageView>>& sepLines() const { return m_sepLines; }

    // --- life cycle ---
    void loadView() override;
    void viewDidLoad() override;
    void viewDidUnload() override;
    void viewWillAppear(bool animated) override;
    void viewWillDisappear(bool animated) override;
    void registerNotifications() override;
    void addHeaderBar() override;
    QString getChannelTitle() const override { return QStringLiteral("个人空间"); }
    void backButtonDidClick(QObject* sender) override { Q_UNUSED(sender); }

    // --- the menu ---
    int numberOfRowsInSection(platform::ui::TableView* table, int section) override;
    platform::ui::TableViewCell* cellForRowAtIndexPath(platform::ui::TableView* table,
                                                       const platform::ui::IndexPath& indexPath) override;
    double heightForRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    double heightForFooterInSection(platform::ui::TableView* table, int section) override;
    double heightForHeaderInSection(platform::ui::TableView* table, int section) override;
    platform::ui::View* viewForFooterInSection(platform::ui::TableView* table, int section) override;
    void willDisplayCell(platform::ui::TableView* table, platform::ui::TableViewCell* cell,
                         const platform::ui::IndexPath& indexPath) override;
    void didSelectRowAtIndexPath(platform::ui::TableView* table, const platform::ui::IndexPath& indexPath) override;
    void scrollViewDidScroll(platform::ui::ScrollView* scrollView) override;

    ~PersonalCenterViewController() override;

private:
    PersonalCenterViewController();

    static int slotOfRow(int row);
    void selectRow(int row);
    void showOrRefresh(int row);
    void removeCurrentPage();
    platform::ui::ViewController* makePage(int row);
    void logEntry(int row);
    void moveSelection(int row);
    void reStack();
    void reloadAboutRow();
    void updateMarks(platform::ui::TableViewCell* cell, int row);
    void setMark(QPointer<platform::ui::ImageView>& mark, platform::ui::TableViewCell* cell, bool shown);
    void releasePages();

    QStringList m_rootArray;
    int m_currentIndex = 0;
    QPointer<platform::ui::ViewController> m_curCtrl;
    // Slots 0 account, 1 play history, 2 favourites, 3 uploads,
    // 4 subscriptions, 5 settings, 6 web page (rows 6 and 8), 7 about.
    std::array<std::unique_ptr<platform::ui::ViewController>, 8> m_pages;
    bool m_bSubscribeUpdate = false;
    bool m_bTabAutoSelected = false;
    bool m_isActive = false;
    bool m_chanelVideosUpdaePushArrive = false;
    QPointer<platform::ui::TableView> m_tableView;
    QPointer<platform::ui::ImageView> m_selectionImageView;
    // The menu's separator lines, made with each view.
    platform::ui::ViewBound<std::vector<QPointer<platform::ui::ImageView>>> m_sepLines{this, {}};
    QPointer<platform::ui::ImageView> m_leftBgImageView;
    QPointer<platform::ui::ImageView> m_rightBgImageView;
    QPointer<platform::ui::ImageView> m_subscribeNewImageView;
    QPointer<platform::ui::ImageView> m_updateNewImageView;
    QPointer<platform::ui::Button> m_gradeButton;
};
