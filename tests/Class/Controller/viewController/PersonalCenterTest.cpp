// The personal centre: its first display, entry logs, the hosting of its
// pages (stand-ins for those built later), the one web page of two rows,
// the "new" marks, the tab bar's entry to a row through a page's header
// bar, the rating button, and pictures of the centre with its settings and
// about pages.
#include "PersonalCenterTestSupport.h"

#include "Class/Controller/viewController/PersonalCenterStandInPage.h"
#include "Class/Controller/viewController/PersonalSettingViewController.h"
#include "Class/PersonalCenter/About/PersonalCenterAboutViewController.h"
#include "Class/Utility/UnavailablePages.h"
#include "Class/View/OtherViews/_QVHeaderBar.h"
#include "modules/DataCenter/DataCenter/SupportManager/ConfigurationCenter.h"
#include "platform/ui/AlertView.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/Testing.h"
#include "support/ScreenPictures.h"
#include "support/TestEnvironment.h"

#include <QCoreApplication>
#include <QUrl>
#include <QUrlQuery>

#include <gtest/gtest.h>

using namespace platform::ui;

namespace {

// Common ground for the tests: Application is reset, the shell is replaced by a double and the
// configuration gets fixed values. The centre itself is built only when a test calls open(), so a
// test can first change the shell or the configuration and have the first display pick that up.
class PersonalCenterTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        Application::shared().resetForTesting();
        // Keeps each address and answers true, which the rating button takes as success and so
        // shows no alert. The lambda holds this, so it must not be called once the fixture is
        // gone.
        Application::shared().setOpenURLHandler([this](const QString& url) {
            opened << url;
            return true;
        });
        View::setAnimationsEnabled(false);
        platform::Services::root().install<PersonalCenterShell>(shell);
        captureUserActionLogs(logs);
        auto& config = ConfigurationCenter::sharedCenter();
        // The address tests spell these values out: 6.1 becomes sysver, 3.6 becomes both sver and
        // the part after the #, and iPad 2G becomes pu. Change one here and the expected strings
        // must change too.
        config.setUrlBase(QStringLiteral("http://m.tv.example/mobile/"));
        config.setAppVersion(QStringLiteral("3.6"));
        config.setSystemVersion(QStringLiteral("6.1"));
        config.setHardwarePlatform(QStringLiteral("iPad 2G"));
        config.setUpdateState(0);
    }
    void TearDown() override
    {
        // The window and its centre go first, while Application is still set up. Qt destroys
        // objects given to deleteLater only when their DeferredDelete events are delivered, and no
        // event loop runs in these tests, so the events are sent by hand before the reset.
        screen.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        Application::shared().resetForTesting();
        View::setAnimationsEnabled(true);
    }
    // The returned pointer belongs to screen and is valid only until screen is reset. It is
    // null-free only after the window has been built, as the centre is found through
    // sharedInstance().
    PersonalCenterViewController* open()
    {
        screen = std::make_unique<PersonalCenterOnScreen>();
        return screen->centre();
    }
    // Selects the row without animation, then calls the delegate method by hand. The tests that
    // expect exactly one log entry per tap rely on the selection alone not reaching the delegate.
    static void tapRow(PersonalCenterViewController* centre, int row)
    {
        centre->tableView()->selectRowAtIndexPath(IndexPath::forRow(row, 0), false);
        centre->didSelectRowAtIndexPath(centre->tableView(), IndexPath::forRow(row, 0));
    }
    // Gives null when the current page is of another class, as on row 5 with the settings page, so
    // tests use it both to reach the page and to check its type.
    static PersonalCenterStandInPage* standIn(PersonalCenterViewController* centre)
    {
        return dynamic_cast<PersonalCenterStandInPage*>(centre->curCtrl());
    }

    // Members are destroyed in reverse order, so the temporary home and the virtual time, declared
    // first, outlive the shell, the records and the screen.
    testing_support::TemporaryHome home;
    testing_support::VirtualTime time;
    std::shared_ptr<PersonalCenterShellDouble> shell = std::make_shared<PersonalCenterShellDouble>();
    QStringList logs;
    QStringList opened;
    std::unique_ptr<PersonalCenterOnScreen> screen;
};

TEST_F(PersonalCenterTest, FirstDisplayShowsTheAccountRowWithoutALogAndATapLogsIt)
{
    PersonalCenterViewController* centre = open();
    EXPECT_EQ(centre->tableView()->numberOfRowsInSection(0), 9);
    EXPECT_EQ(centre->currentIndex(), 0);
    ASSERT_TRUE(standIn(centre));
    EXPECT_EQ(standIn(centre)->name(), QStringLiteral("账号"));
    EXPECT_EQ(centre->curCtrl()->view()->frame(), Rect(204, 52, 823, 640));
    EXPECT_EQ(centre->curCtrl()->view()->superview(), centre->view());
    EXPECT_EQ(centre->selectionImageView()->frame(), Rect(1, -8, 202, 75));
    EXPECT_TRUE(logs.isEmpty());
    EXPECT_EQ(centre->headerBar()->headerBarType(), 5);

    // Tapping the current row refreshes its page and logs the entry.
    const int before = standIn(centre)->appearances();
    // The first display has already counted as an appearance, so the check compares with the count
    // taken just before the tap instead of a fixed number.
    tapRow(centre, 0);
    EXPECT_EQ(standIn(centre)->appearances(), before + 1);
    EXPECT_EQ(logs, QStringList{QStringLiteral("12001")});

    tapRow(centre, 5);
    EXPECT_EQ(centre->currentIndex(), 5);
    // The selection picture moves 62 points per row and starts 8 points above it: row 0 gives -8,
    // row 5 gives 62 * 5 - 8 = 302.
    EXPECT_EQ(centre->selectionImageView()->frame(), Rect(1, 62 * 5 - 8, 202, 75));
    EXPECT_TRUE(dynamic_cast<PersonalSettingViewController*>(centre->curCtrl()));
    EXPECT_EQ(logs.last(), QStringLiteral("12006"));
    // Both cells are fetched after the tap, to show that the highlight and the darker text reached
    // row 5 and also left row 0.
    auto* row5 = dynamic_cast<PersonalCenterTableViewCell*>(centre->tableView()->cellForRowAtIndexPath(IndexPath::forRow(5, 0)));
    auto* row0 = dynamic_cast<PersonalCenterTableViewCell*>(centre->tableView()->cellForRowAtIndexPath(IndexPath::forRow(0, 0)));
    ASSERT_TRUE(row5 && row0);
    EXPECT_TRUE(row5->iconHighlighted());
    EXPECT_FALSE(row0->iconHighlighted());
    EXPECT_EQ(row5->textLabel()->textColor(), QColor(80, 82, 85));
    EXPECT_EQ(row0->textLabel()->textColor(), QColor(120, 121, 123));
}

TEST_F(PersonalCenterTest, EachRowLogsItsEntry)
{
    PersonalCenterViewController* centre = open();
    // Indexed by row, and the ids do not follow row order: row 1 logs 12013, and row 3 logs 12004
    // before row 4 logs 12003. 12008 is absent because the rating button logs it.
    const char* expected[] = {"12001", "12013", "12002", "12004", "12003", "12006", "12005", "12007", "12009"};
    for (int row = 0; row < 9; ++row) {
        // Emptied for each row, so the comparison also fails if a tap logs twice. Row 0 is current
        // already and must still log.
        logs.clear();
        tapRow(centre, row);
        EXPECT_EQ(logs, QStringList{QString::fromUtf8(expected[row])}) << row;
        EXPECT_EQ(centre->curCtrl()->view()->frame(), Rect(204, 52, 823, 640)) << row;
    }
}

TEST_F(PersonalCenterTest, FeedbackAndAppCentreShareOneWebPageAndOnlyTheAddressChanges)
{
    ConfigurationCenter::sharedCenter().setUrlBase(QStringLiteral("http://m.tv.example/mobile/"));
    // Read from the configuration so that the expected addresses hold for whatever id it returns.
    const QString uid = ConfigurationCenter::sharedCenter().userID();
    EXPECT_EQ(PersonalCenterViewController::feedbackUrl(),
              QStringLiteral("http://m.tv.example/mobile/feedback-ipad/index.shtml?uid=%1&sysver=6.1&sver=3.6"
                             "&pu=iPad 2G&plat=1#3.6").arg(uid));
    EXPECT_EQ(PersonalCenterViewController::appCentreUrl(),
              QStringLiteral("http://m.tv.example/mobile/rec-ipad/index.shtml?uid=%1&sysver=6.1&sver=3.6&plat=1#3.6")
                  .arg(uid));

    PersonalCenterViewController* centre = open();
    tapRow(centre, 6);
    PersonalCenterStandInPage* web = standIn(centre);
    ASSERT_TRUE(web);
    EXPECT_EQ(web->urls(), QStringList{PersonalCenterViewController::feedbackUrl()});
    EXPECT_EQ(web->appearances(), 1);
    tapRow(centre, 8);
    // The same object must serve both rows. The second tap adds an address but no appearance, so
    // the count stays at 1, unlike a repeated tap on row 0, which raises it.
    EXPECT_EQ(standIn(centre), web);
    EXPECT_EQ(web->urls().last(), PersonalCenterViewController::appCentreUrl());
    EXPECT_EQ(web->appearances(), 1);
    EXPECT_EQ(centre->webViewCtrl(), web);
}

TEST_F(PersonalCenterTest, OnlyTheSubscriptionsPageIsKeptWhenLeft)
{
    PersonalCenterViewController* centre = open();
    tapRow(centre, 4);
    // A QPointer turns null when its object is destroyed, so the test can ask whether a page still
    // lives without touching freed memory.
    QPointer<ViewController> subscriptions = centre->curCtrl();
    EXPECT_EQ(standIn(centre)->refreshes(), 1);
    tapRow(centre, 5);
    QPointer<ViewController> settings = centre->curCtrl();
    EXPECT_EQ(standIn(centre), nullptr);
    ASSERT_TRUE(subscriptions);
    EXPECT_EQ(subscriptions->view()->superview(), nullptr);
    EXPECT_EQ(dynamic_cast<PersonalCenterStandInPage*>(subscriptions.data())->disappearances(), 1);
    // Coming back must reuse the kept page and refresh it again, which takes the count from 1 to
    // 2.
    tapRow(centre, 4);
    EXPECT_EQ(centre->curCtrl(), subscriptions.data());
    EXPECT_EQ(standIn(centre)->refreshes(), 2);
    // The settings page is destroyed only once its deferred deletion is delivered, so the null
    // check has to follow this call. The next tap on row 5 then needs a new page.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(settings);
    tapRow(centre, 5);
    EXPECT_NE(centre->curCtrl(), nullptr);
    EXPECT_TRUE(dynamic_cast<PersonalSettingViewController*>(centre->curCtrl()));
}

TEST_F(PersonalCenterTest, MarksFollowTheSubscriptionPollAndTheUpdateState)
{
    // Set before open(), because the marks are checked straight after the first display with no
    // notification posted.
    shell->m_subscribeUpdate = true;
    ConfigurationCenter::sharedCenter().setUpdateState(1);
    PersonalCenterViewController* centre = open();
    EXPECT_TRUE(centre->bSubscribeUpdate());
    auto cellOf = [centre](int row) { return centre->tableView()->cellForRowAtIndexPath(IndexPath::forRow(row, 0)); };
    ASSERT_TRUE(centre->subscribeNewImageView());
    EXPECT_EQ(centre->subscribeNewImageView()->superview(), cellOf(4)->contentView());
    // The mark is 30 wide and ends 32 points short of 204: its x is 204 - 30 - 32 = 142 and its
    // right edge 172.
    EXPECT_EQ(centre->subscribeNewImageView()->frame(), Rect(204 - 30 - 32, 9, 30, 16));
    ASSERT_TRUE(centre->updateNewImageView());
    EXPECT_EQ(centre->updateNewImageView()->superview(), cellOf(7)->contentView());

    // Starts from a visible mark, so this notification has to remove it and the next one has to
    // put it back in the cell of row 4.
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kSubscribedAlbumVideoUnUpdated));
    EXPECT_FALSE(centre->bSubscribeUpdate());
    EXPECT_FALSE(centre->subscribeNewImageView());
    platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(kSubscribedAlbumVideoUpdated));
    ASSERT_TRUE(centre->subscribeNewImageView());
    EXPECT_EQ(centre->subscribeNewImageView()->superview(), cellOf(4)->contentView());

    // The update mark follows the configuration the next time the centre appears.
    ConfigurationCenter::sharedCenter().setUpdateState(0);
    centre->myViewWillAppear();
    EXPECT_FALSE(centre->updateNewImageView());
}

// A minimal page that adds a header bar once the base class has loaded, since openOnRow() reaches
// the centre through the bar of the page being shown.
class PersonalCenterHostPage : public VideoPlayBaseController {
public:
    void viewDidLoad() override
    {
        VideoPlayBaseController::viewDidLoad();
        addHeaderBar();
    }
};

// Hands the header bar the real centre and the view given in host. The pointer is not owned and
// starts null, so it must be set before the bar asks for it.
class PersonalCenterHeaderBarServices : public HeaderBarServices {
public:
    ViewController* makePersonalCenterController() override { return PersonalCenterViewController::makeNavigationController(); }
    View* tabBarView() override { return host; }
    View* host = nullptr;
};

TEST_F(PersonalCenterTest, TheTabBarOpensTheCentreOnARowThroughThePagesHeaderBar)
{
    Window window;
    auto* page = new PersonalCenterHostPage();
    NavigationController tab(page);
    window.setRootViewController(&tab);
    window.makeKeyAndVisible();
    auto services = std::make_shared<PersonalCenterHeaderBarServices>();
    services->host = window.rootViewController()->view();
    platform::Services::root().install<HeaderBarServices>(services);

    PersonalCenterViewController::openOnRow(&tab, 4);
    ASSERT_TRUE(page->headerBar()->bPersonalCenterShowing());
    PersonalCenterViewController* centre = PersonalCenterViewController::sharedInstance();
    EXPECT_EQ(centre->currentIndex(), 4);
    EXPECT_EQ(centre->subscribeAlbumViewCtrl(), centre->curCtrl());
    EXPECT_TRUE(centre->view()->window());
    // One entry only: opening directly on row 4 must log neither the default row 0 nor row 4
    // twice.
    EXPECT_EQ(logs, QStringList{QStringLiteral("12003")});

    // Open already: only the row changes.
    PersonalCenterViewController::openOnRow(&tab, 3);
    EXPECT_EQ(centre->currentIndex(), 3);
    platform::NotificationCenter::defaultCenter().post(kNSNotificationClosePersonalCenter);
    EXPECT_FALSE(page->headerBar()->bPersonalCenterShowing());
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // tab is a local declared after window, so it is destroyed first. Detaching it here keeps the
    // window from holding a root controller that no longer exists.
    window.setRootViewController(nullptr);
}

TEST_F(PersonalCenterTest, TheRatingButtonLogsAndOpensTheReviewPage)
{
    PersonalCenterViewController* centre = open();
    ASSERT_TRUE(centre->gradeButton());
    EXPECT_EQ(centre->gradeButton()->frame().size, Size(100, 40));
    centre->gradeButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    EXPECT_EQ(logs, QStringList{QStringLiteral("12008")});
    ASSERT_EQ(opened.size(), 1);
    EXPECT_TRUE(uitest::findViews<AlertView>().empty());

    // Without a store to open the review page in, the tap says so.
    Application::shared().setOpenURLHandler([](const QString&) { return false; });
    // The handler now refuses the address, so this second tap has to end in an alert.
    centre->gradeButton()->sendActionsForControlEvents(ControlEventTouchUpInside);
    const auto alerts = uitest::findViews<AlertView>();
    ASSERT_EQ(alerts.size(), 1u);
    EXPECT_EQ(alerts.front()->message(), UnavailablePages::storeMissingText(QStringLiteral("评分页面")));
    testing_support::saveScreenPicture(QStringLiteral("personal-centre-no-store"));
    // Dismissed without animation, then the deferred deletions are delivered, so that the search
    // below finds no alert left.
    alerts.front()->dismissWithClickedButtonIndex(0, false);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_TRUE(uitest::findViews<AlertView>().empty());
}

TEST_F(PersonalCenterTest, PicturesOfTheCentreWithItsSettingsAndAboutPages)
{
    ConfigurationCenter::sharedCenter().setUpdateState(1);
    ConfigurationCenter::sharedCenter().setLatestVersion(QStringLiteral("3.5"));
    shell->m_subscribeUpdate = true;
    PersonalCenterViewController* centre = open();
    tapRow(centre, 5);
    // Layout is forced before the picture is taken, so that it shows final frames. The test checks
    // only that a picture was saved, not what it looks like.
    centre->view()->layoutIfNeeded();
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("personal-centre-settings"), centre->view()).isEmpty());
    tapRow(centre, 7);
    centre->view()->layoutIfNeeded();
    EXPECT_FALSE(testing_support::saveViewPicture(QStringLiteral("personal-centre-about"), centre->view()).isEmpty());
}

} // namespace
